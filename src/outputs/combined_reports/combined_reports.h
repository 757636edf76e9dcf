#pragma once
// Several comparisons in one PDF report: one document against several
// earlier versions (newest first), each change of an older comparison marked
// with the newest version after which it was made; or each chosen document
// of a project across its pair of versions. Also the JSON summary of one
// comparison.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "comparison/pipeline/pipeline.h"
#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "engine/untracked/untracked_matching.h"
#include "office/package/package.h"
#include "outputs/report/inputs.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "records/review/review.h"
#include "support/base/result.h"

namespace vantorel {

struct EarlierVersion {
    std::filesystem::path path;
    std::optional<std::string> caption;                       // names the version in the report and the marks
    UntrackedChanges untracked = UntrackedChanges::Unmarked;  // also marked in its comparison
};

// One comparison of a report. (The report's own entry record is the
// report module's ReportComparison.)
struct ComparisonForReport {
    DisplayDocument preview;  // the redline read back, or the slide comparison's view
    RedlineSummary summary;
    std::vector<PlacedComment> comments;  // empty unless asked for
    std::optional<UntrackedFindings> untracked;
    std::optional<Review> review;
    std::optional<Package> redline;  // Word only
    bool presentation = false;
    // Why the Word comments, or the marks of an optional untracked check,
    // that were asked for are missing.
    std::optional<Error> comments_error{};
    std::optional<Error> untracked_error{};
};

// The earlier version's path and caption; it marks changes made without
// tracking when the revised version is a draft from the other side and this
// is our last version before it.
EarlierVersion earlier_version_entry(const Project& project, std::size_t document, std::size_t revised,
                                     std::size_t version);

// The caption, else the path's file name, else the empty text.
std::string earlier_version_label(const EarlierVersion& earlier);

// The path's file name, or the whole path when it names none.
std::string file_name_text(const std::filesystem::path& path);

// The marks of each comparison by the newer comparisons before it in the list.
std::vector<std::optional<RoundMarks>> round_changes(const std::vector<ComparisonForReport>& comparisons,
                                                     const std::vector<std::string>& names);

// The report entries of the comparisons with earlier versions, one per
// comparison in order: the earlier version's caption, the untracked and the
// round marks, the counts, the comments, the view and the review (moved out
// of the comparisons).
std::vector<ReportComparison> earlier_version_entries(const std::filesystem::path& revised,
                                                      const std::vector<EarlierVersion>& earlier,
                                                      std::vector<ComparisonForReport>& comparisons,
                                                      const std::vector<std::optional<RoundMarks>>& rounds,
                                                      const CompareOptions& options);

// The report entries of a project report, one per pair in order: the
// document's name, the pair's captions, the untracked marks, the counts, the
// comments, the view and the review (moved out of the comparisons).
std::vector<ReportComparison> project_report_entries(const std::vector<VersionPair>& pairs,
                                                     std::vector<ComparisonForReport>& comparisons,
                                                     const CompareOptions& options);

// The report of the comparisons with earlier versions (their entries, as
// earlier_version_entries gives them), as bytes.
Result<std::vector<std::uint8_t>> earlier_versions_report(const std::vector<ReportComparison>& entries,
                                                          const ReportOptions& options);

// {"insertions", "deletions", "formatting_changes", "moves", "changed_rows",
// "changed_since_newer", "total_changes", "changes_truncated", "changes"}
// and, with untracked marks, "untracked_changes", "untracked_rows",
// "sides_uncertain"; at most max_changes changes.
nlohmann::ordered_json comparison_summary_json(const ComparisonSummary& summary, std::size_t max_changes);

// "{} insertions, {} deletions, {} moves, {} formatting changes".
std::string counts_text(const RedlineSummary& summary);

// One document left out of a project report: "document", "number", "reason".
nlohmann::ordered_json skipped_document_row(const Project& project, std::size_t position, std::string_view reason);

}  // namespace vantorel
