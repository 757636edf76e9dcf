#pragma once
// compare_documents and the comparison arguments it shares with the tools
// that compare versions of a project: read and refused, then the comparison
// run and its result shaped by the operation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "outputs/combined_reports/combined_reports.h"
#include "records/project/project.h"
#include "support/base/result.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {

// The earlier versions a revised file is also compared with, their numbers
// when they are versions of a project, and the folder whose stored reviews
// the report shows.
struct EarlierVersions {
    std::vector<EarlierVersion> versions;  // at least one
    std::vector<std::uint64_t> numbers;
    std::optional<std::filesystem::path> reviews;
};

// A comparison's result as a tool shows it, and what carrying the comments
// did, which the tool adds last as "comments" (add_carried_comments).
struct ToolComparison {
    nlohmann::ordered_json json;
    std::optional<CarryReport> carried;
};

void add_carried_comments(ToolComparison& compared);

// Reads "also_against": without paths it runs the core with `untracked`
// (and the project and the comments to carry, as compare_files_tool takes them);
// with them, the original first and then those paths, the flag travelling in
// the original's entry. Errors: "also_against holds paths", "also_against
// must be an array of paths", and those of the core.
Result<ToolComparison> run_comparison_tool(const nlohmann::ordered_json& arguments, UntrackedChanges untracked,
                                           const Project* project, const std::optional<CommentCarry>& carry);

// The comparison's arguments read and refused in order (the documents, the
// outputs, the date, then the other options) into the request, whose
// unnamed outputs go beside the revised file; compare_documents runs it
// (writing it and carrying the comments when `carry` is given) and its
// result is shown. `untracked` counts
// only without earlier versions; `project`, when given, is the project whose
// versions are compared (held by the caller).
Result<ToolComparison> compare_files_tool(const nlohmann::ordered_json& arguments, UntrackedChanges untracked,
                                          const std::optional<EarlierVersions>& earlier, const Project* project,
                                          const std::optional<CommentCarry>& carry);

// "max_changes": 200 when not given, else a non-negative integer. Error:
// "max_changes must be a non-negative integer".
Result<std::size_t> max_changes_arg(const nlohmann::ordered_json& arguments);

}  // namespace vantorel
