#pragma once
// The runners of `compare`: two files into a redline and/or a PDF report
// with a one-line summary or one JSON summary, and one revised file against
// several earlier versions in one report. Also the JSON rows that summarise
// one comparison of such a report, and the rules every comparison runner
// shares: the options built from the command line, the written paths and
// the merging of a caller's extra JSON fields.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "cli/records.h"
#include "main/console.h"
#include "project/project.h"
#include "redline/options.h"
#include "redline/state.h"
#include "report/inputs.h"
#include "rounds/rounds.h"

namespace vantorel {

// changes_only = pdf_changes_only; the Word comments unless pdf_no_comments.
ReportOptions comparison_report_options(const CompareOutput& output);

// The output path, then the PDF path, each when given, joined by " and ".
std::string written_paths(const std::optional<std::filesystem::path>& output,
                          const std::optional<std::filesystem::path>& pdf);

// Appends the extra fields in their order; a key already present keeps its
// place and takes the new value.
void merge_extra_fields(nlohmann::ordered_json& object, const std::optional<nlohmann::ordered_json>& extra_fields);

// "{} insertions, {} deletions, {} moves, {} formatting changes".
std::string counts_text(const RedlineSummary& summary);

// Prints its own failure ("error: ..." on standard error) and returns 1;
// else 0. With mark_untracked the changes made without tracking are marked.
std::uint32_t run_compare(const std::filesystem::path& original, const std::filesystem::path& revised,
                          CompareOutput output, const std::optional<nlohmann::ordered_json>& extra_fields,
                          bool mark_untracked, Console& console);

// Comparison i is the revised document against earlier[i]; all go into one
// PDF report, the redline of the first to the output path. Prints its own
// failure and returns 1; else 0.
std::uint32_t run_compare_with_earlier(const std::filesystem::path& revised, const std::vector<EarlierVersion>& earlier,
                                       CompareOutput output, const std::optional<nlohmann::ordered_json>& extra_fields,
                                       const std::optional<std::filesystem::path>& reviews,
                                       const std::optional<std::vector<std::uint64_t>>& version_numbers,
                                       Console& console);

// The comparison's summary with every change, then "original",
// "original_title" and, when given, "original_version".
nlohmann::ordered_json earlier_comparison_row(const ComparisonSummary& comparison, const EarlierVersion& earlier,
                                              std::optional<std::uint64_t> version_number);

// One compared document of a project report: the counts without the list of
// changes, then "document", "number" (position + 1), "original", "revised".
nlohmann::ordered_json project_report_row(std::size_t position, std::string_view name,
                                          const std::optional<std::string>& original_caption,
                                          const std::optional<std::string>& revised_caption,
                                          const ComparisonSummary& comparison);

}  // namespace vantorel
