#pragma once
// Several comparisons in one PDF: one document against each of several
// earlier versions (newest first), or every document of a project across two
// of its versions. Overview pages come first, then one complete comparison
// per entry.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outputs/report/block_layout.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/inputs.h"
#include "support/base/result.h"

namespace vantorel {

struct EntryOutcome {
    bool shown = false;  // the comparison has its own pages
    std::uint64_t first_page = 0;
    float y = 0;  // where its link jumps to
    bool operator==(const EntryOutcome&) const = default;
};

// A project name makes a project report; without one the entries are the
// comparisons of one document with its earlier versions.
Result<std::vector<std::uint8_t>> build_report(const std::vector<ReportComparison>& entries,
                                               const std::optional<std::string>& project_name,
                                               const ReportOptions& options);

// Draws the overview pages at the end of the writer.
void render_overview(ReportWriter& writer, const std::vector<ReportComparison>& entries,
                     const std::optional<std::string>& project_name, const std::vector<EntryOutcome>& outcomes);

bool is_reported(const ReportComparison& entry, const std::optional<std::string>& project_name);

std::vector<EntryOutcome> provisional_outcomes(const std::vector<ReportComparison>& entries,
                                               const std::optional<std::string>& project_name);

std::vector<std::optional<DocumentFonts>> entry_fonts(const std::vector<ReportComparison>& entries,
                                                      const std::optional<std::string>& project_name,
                                                      ReportFonts& fonts);

// "{n} since {caption}" for every earlier caption, in order, 0 included.
std::vector<std::string> since_counts(const ReportComparison& entry);

}  // namespace vantorel
