#pragma once
// The roads from two file paths to a written redline and/or PDF report: the
// ordinary comparison, the one that also marks the changes made without
// tracking, and the check of a returned draft for those changes. Each runs
// the comparison pipeline and writes its outputs after the checks that keep
// them off the inputs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "package/package.h"
#include "pipeline/pipeline.h"
#include "redline/options.h"
#include "redline/state.h"
#include "report/inputs.h"
#include "untracked/marks.h"
#include "untracked/untracked.h"

namespace vantorel {

// Author unchanged, the date given (checked) or now, formatting tracked
// unless ignored. Error: "date {quoted} is not of the form
// YYYY-MM-DDThh:mm:ssZ" above the parser's message.
Result<CompareOptions> comparison_options(const std::string& author, const std::optional<std::string>& date,
                                          bool ignore_formatting);

struct FileComparison {
    DocumentKind kind = DocumentKind::Word;
    RedlineSummary summary;  // of the redline, or of the slide comparison
    // Per listed change of two Word documents, when asked for: its numbered change.
    std::vector<std::optional<std::size_t>> change_numbers;
};

struct MarkedComparison {
    DocumentKind kind = DocumentKind::Word;
    RedlineSummary summary;                                  // of the ordinary comparison
    std::optional<UntrackedFindings> untracked;              // Word documents only
    std::vector<std::optional<std::size_t>> change_numbers;  // as in FileComparison
};

// Either path, both or neither may be given; an existing file there is
// replaced. An output that is the same file as an input, or as the other
// output, is refused before anything is read or written.
Result<FileComparison> compare_and_write(const std::filesystem::path& original, const std::filesystem::path& revised,
                                         const std::optional<std::filesystem::path>& output,
                                         const std::optional<std::filesystem::path>& pdf, const CompareOptions& options,
                                         const ReportOptions& report_options, bool number_changes = false);

// The ordinary comparison of the version sent with the draft that came back,
// its changes made without tracking marked (Word documents; presentations
// are compared as usual and not marked). Writes the redline, then the PDF
// report marking those changes "Untracked", when their paths are given.
Result<MarkedComparison> compare_files(const std::filesystem::path& original, const std::filesystem::path& revised,
                                       const std::optional<std::filesystem::path>& output,
                                       const std::optional<std::filesystem::path>& pdf, const CompareOptions& options,
                                       const ReportOptions& report_options, bool number_changes = false);

}  // namespace vantorel
