#pragma once
// The carry-over of issues to the newest version of their documents: an
// issue whose paragraph reads the same is carried forward, an open issue
// whose paragraph changed takes the new wording, and an agreed issue whose
// clause changed or was taken out gets a drift, which is cleared again
// when a later version reads as agreed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "outputs/version_comparison/version_comparison.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

struct CheckedVersion {
    std::string document;  // the document's folder
    std::string version;   // the newest version's file name

    bool operator==(const CheckedVersion&) const = default;
};

// What one carry-over did; issue numbers in the order they were handled.
struct CheckReport {
    std::vector<CheckedVersion> checked_against;
    std::vector<std::uint32_t> carried;   // reads the same; now anchored in the newest version
    std::vector<std::uint32_t> followed;  // open, changed: holds the new wording
    std::vector<std::uint32_t> flagged;   // agreed, changed or taken out: a drift recorded
    std::vector<std::uint32_t> cleared;   // reads as agreed again: the drift removed
    std::vector<std::uint32_t> lost;      // the paragraph is not in the anchored version
    std::vector<std::string> errors;      // one per comparison that could not be made

    bool operator==(const CheckReport&) const = default;
};

struct ClauseOutcome {
    enum class Kind : std::uint8_t { NotFound, ReadsSame, Changed };
    Kind kind = Kind::NotFound;
    std::string clause;  // Changed: the label of the paragraph now
    std::string text;    // Changed: its wording now (an excerpt), empty when taken out

    bool operator==(const ClauseOutcome&) const = default;
};

struct CheckedIssues {
    IssueList list;
    CheckReport report;
};

// The project's issues, carried over when there are any.
Result<CheckedIssues> load_checked_issues(const Project& project);

// Runs the carry-over on the list's file and saves it when it followed any
// issue; on success `list` is the list as saved. Errors: those of reading
// and writing the issues file (the list is then kept); a comparison that
// fails is only reported in `errors`.
Result<CheckReport> refresh_issues(const Project& project, IssueList& list);

// Where the context (a "…" at its end matches any paragraph that begins
// with the words before it) stands in the comparison, and what became of it.
ClauseOutcome follow_clause(const VersionComparison& comparison, std::string_view context, std::string_view clause);

// "changed in v3.docx since it was agreed (now 6 Payment)".
std::string describe_drift(const Drift& drift, std::string_view clause);

nlohmann::ordered_json check_report_json(const CheckReport& report, const IssueList& list, const Project& project);

}  // namespace vantorel
