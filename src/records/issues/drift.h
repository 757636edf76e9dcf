#pragma once
// The carry-over of issues to the newest version of their documents: an
// issue whose paragraph reads the same is carried forward, an open issue
// whose paragraph changed takes the new wording, and an agreed issue whose
// clause changed or was taken out gets a drift, which is cleared again
// when a later version reads as agreed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "records/review/compared_versions.h"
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

// The issues one comparison checks: those of the document anchored in
// version `anchored`, older than its newest version on disk.
struct IssueCheck {
    std::size_t document = 0;
    std::size_t anchored = 0;
    std::size_t newest = 0;
    std::vector<std::uint32_t> issues;
};

// The comparisons the carry-over makes, by document, anchored version and
// newest version.
std::vector<IssueCheck> issue_checks(const Project& project, const IssueList& list);

// What the comparison of an issue's anchored version with the newest one
// found of its paragraph.
struct ClauseCheck {
    std::uint32_t issue = 0;
    std::size_t document = 0;
    std::size_t newest = 0;
    ClauseOutcome outcome;
};

// Puts the outcomes into the issues file, re-read under its lock (issues
// removed since are passed over), saves it, and on success makes `list` the
// list as saved. Errors: those of reading and writing the file (the list is
// then kept).
Status apply_clause_checks(const Project& project, IssueList& list, std::span<const ClauseCheck> checks,
                           CheckReport& report);

// Where the context (a "…" at its end matches any paragraph that begins
// with the words before it) stands in the comparison, and what became of it.
ClauseOutcome follow_clause(const VersionComparison& comparison, std::string_view context, std::string_view clause);

// "changed in v3.docx since it was agreed (now 6 Payment)".
std::string describe_drift(const Drift& drift, std::string_view clause);

nlohmann::ordered_json check_report_json(const CheckReport& report, const IssueList& list, const Project& project);

}  // namespace vantorel
