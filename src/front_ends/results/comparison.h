#pragma once
// What the command line and the MCP server show of a comparison: its JSON
// and the program's text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "outputs/combined_reports/combined_reports.h"
#include "records/project/project.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {

// How much of a comparison its JSON shows. Without a limit, every change and
// the counts; with one, a listing of at most that many changes with the
// total, whether it was cut and the changes' numbers, and the earlier
// versions' summaries in the listing's form.
struct ComparisonJsonOptions {
    std::optional<std::size_t> max_changes{};
    // A project comparison also names the versions by their titles.
    bool with_titles = false;
};

// The JSON of a comparison.
nlohmann::ordered_json comparison_json(const CompareDocumentsRequest& request, const Comparison& result,
                                       const ComparisonJsonOptions& options);

// The comparison's JSON with the versions' numbers (and, when asked, their
// titles).
nlohmann::ordered_json project_comparison_json(const Project& project, const ProjectVersions& versions,
                                               const CompareDocumentsRequest& request, const Comparison& result,
                                               const ComparisonJsonOptions& options);

// "Wrote {paths} ({counts})" and what was made without tracking, or the
// line of each comparison with an earlier version; the redline's notes as
// warnings.
Printout comparison_text(const CompareDocumentsRequest& request, const Comparison& result);

// The output path, then the PDF path, each when given, joined by " and ".
std::string written_paths(const std::optional<std::filesystem::path>& output,
                          const std::optional<std::filesystem::path>& pdf);

// The comparison's summary with every change, then "original",
// "original_title" and, when given, "original_version".
nlohmann::ordered_json earlier_comparison_row(const ComparisonSummary& comparison, const EarlierVersion& earlier,
                                              std::optional<std::uint64_t> version_number);

}  // namespace vantorel
