#pragma once
// The lead entry of a report that leads with a comparison already made and
// shown (the window's open one), from what the window holds of it. The
// report itself is write_shown_comparison_report's.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/redline/state.h"
#include "outputs/report/inputs.h"

namespace vantorel {

struct ShownComparisonFacts {
    std::filesystem::path original{};
    std::filesystem::path revised{};
    std::string timestamp{};                        // when the export started; the entry is dated its day
    std::optional<std::string> original_caption{};  // the original's version caption, for a project's version
    std::optional<std::vector<bool>> untracked{};   // per change: made without tracking
    ChangeCounts counts{};
};

// The two file names, the date, the caption, the marks and the counts; the
// view, the Word comments and the review are left to add, since the window
// shares its view with the job that reads it.
ReportComparison shown_report_entry(const ShownComparisonFacts& shown);

}  // namespace vantorel
