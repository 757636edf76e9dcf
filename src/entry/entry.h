#pragma once
// The road from two file paths to a written redline and/or PDF report: opens
// both packages, tells Word from PowerPoint, compares, renders and writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "package/package.h"
#include "redline/options.h"
#include "redline/state.h"
#include "report/inputs.h"

namespace vantorel {

// Author unchanged, the date given (checked) or now, formatting tracked
// unless ignored. Error: "date {quoted} is not of the form
// YYYY-MM-DDThh:mm:ssZ" above the parser's message.
Result<CompareOptions> comparison_options(const std::string& author, const std::optional<std::string>& date,
                                          bool ignore_formatting);

struct FileComparison {
    DocumentKind kind = DocumentKind::Word;
    RedlineSummary summary;  // of the redline, or of the slide comparison
};

// The kind both packages share. Errors: "not a Word document or PowerPoint
// presentation" (the original examined first), "cannot compare a {} with a
// {}: both documents must be Word documents or both PowerPoint presentations".
Result<DocumentKind> package_kind(const Package& original, const Package& revised);

// Either path, both or neither may be given; an existing file there is
// replaced. An output that is the same file as an input, or as the other
// output, is refused before anything is read or written.
Result<FileComparison> compare_and_write(const std::filesystem::path& original, const std::filesystem::path& revised,
                                         const std::optional<std::filesystem::path>& output,
                                         const std::optional<std::filesystem::path>& pdf, const CompareOptions& options,
                                         const ReportOptions& report_options);

// The report's bytes written through a temporary file renamed over the
// path; a failure is "writing {path}" above the cause.
Status write_pdf(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Writing an output over an input, or one output over the other, would
// destroy a document the user still needs: refused with a message naming
// both files.
Status check_outputs(const std::filesystem::path& original, const std::filesystem::path& revised,
                     const std::optional<std::filesystem::path>& output,
                     const std::optional<std::filesystem::path>& pdf);

// Whether two paths name the same file: equivalent() when both exist, else
// their weakly canonical forms are equal.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vantorel
