#pragma once
// The key-changes memo of one round: what the comparison of two versions of
// a project document changed, composed from its changes, its review and the
// project's issues. Nothing here writes a file or changes a source: the
// memo is built again at every export from copies and values.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/display/display_document.h"
#include "outputs/key_changes/excerpt.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "records/review/compared_versions.h"
#include "records/review/review.h"
#include "support/base/paths.h"
#include "support/base/result.h"

namespace vantorel {

// A point that needs the client's decision: from an issue, a review group
// or a single change.
struct MemoDecision {
    std::string issue;  // "#" and the issue's number; empty for a group or a change
    std::string topic;
    std::string clause;
    std::string their_position;
    std::string our_position;
    std::string note;
    std::vector<ExcerptPiece> excerpt;
    std::optional<LinkRole> this_round;
    bool operator==(const MemoDecision&) const = default;
};

struct MemoChange {
    std::string clause;
    std::vector<ExcerptPiece> excerpt;
    std::string note;          // always empty for a change in a group
    std::uint64_t number = 0;  // as users count, from 1
    bool formatting_only = false;
    bool operator==(const MemoChange&) const = default;
};

struct MemoGroup {
    std::string title;
    std::string rationale;
    std::vector<MemoChange> changes;
    bool operator==(const MemoGroup&) const = default;
};

struct MemoTheme {
    std::string theme;  // a review tag as the review spells it, or "Other changes"
    std::vector<MemoGroup> groups;
    std::vector<MemoChange> changes;  // in no group, ascending
    bool operator==(const MemoTheme&) const = default;
};

struct RaisedOrResolved {
    std::string issue;
    std::string topic;
    std::string clause;
    std::string status;
    LinkRole role = LinkRole::Raised;
    bool operator==(const RaisedOrResolved&) const = default;
};

struct KeyChangesMemo {
    std::string title;
    std::string subtitle;
    std::string compared;
    std::string lead;
    std::vector<MemoDecision> decisions;
    std::vector<MemoTheme> themes;
    std::vector<RaisedOrResolved> raised_or_resolved;
    std::optional<std::string> decision_status;
    std::uint64_t changes = 0;
    std::uint64_t listed = 0;
    std::uint64_t unreviewed = 0;
    bool operator==(const KeyChangesMemo&) const = default;
};

// What the memo reads of the comparison and the project.
struct MemoContext {
    const DisplayDocument* preview = nullptr;
    const Review* review = nullptr;
    std::string project_name;
    std::string document_name;
    std::string original_name;  // the versions' display names
    std::string revised_name;
};

// What the memo reads of the issues.
struct MemoIssues {
    const IssueList* list = nullptr;
    std::string document;  // the compared document's folder, as issues name it
    std::string original;  // the comparison's version file names, as links hold them
    std::string revised;
    std::optional<std::string> decision_status;
};

// The memo of the comparison. `status`, when given, decides for this memo
// alone which status needs a decision ("none" or blank: none). Errors:
// those of set_decision_status for an unknown status.
Result<KeyChangesMemo> build_key_changes_memo(const Project& project, const VersionComparison& comparison,
                                              const IssueList& list, std::optional<std::string_view> status);
KeyChangesMemo compose_memo(const MemoContext& memo, const std::optional<MemoIssues>& issues);

nlohmann::ordered_json memo_summary_json(const KeyChangesMemo& memo);

enum class MemoFormat : std::uint8_t { Docx, Pdf };
// By the extension, in any letter case. Error: "write the key-changes memo
// to a .pdf or .docx file, not {path}".
Result<MemoFormat> memo_format(const std::filesystem::path& path);

// The texts that are not blank, and today's date, joined by " · ".
std::string dated_subtitle(std::optional<std::string_view> first, std::optional<std::string_view> second);
// "no", "one" ... "ten", then digits.
std::string count_words(std::uint64_t count);
// "{position}. {title}" or "{position}. {title} ({issue})".
std::string decision_heading(std::size_t position, const MemoDecision& decision);
std::string raised_or_resolved_line(const RaisedOrResolved& item);
// The heading over the points of that role: "Points raised this round" or
// "Points resolved this round".
std::string raised_or_resolved_heading(LinkRole role);

MemoChange memo_change(const DisplayDocument& preview, const Review& review, std::size_t index);
std::vector<MemoChange> group_memo_changes(const DisplayDocument& preview, const std::vector<std::size_t>& indices);
// Every tag but "Technical" and "For client" is a theme.
bool is_theme_tag(std::string_view tag);
std::vector<std::string> theme_tags(const std::vector<std::string>& tags);
// One empty section per theme tag, then "Other changes".
std::vector<MemoTheme> theme_sections(const std::vector<std::string>& themes);

bool link_matches_change(const Link& link, std::string_view original, std::string_view revised,
                         std::string_view fingerprint);
std::vector<std::pair<const Issue*, LinkRole>> issues_linked_to_change(const std::vector<Issue>& issues,
                                                                       std::string_view document,
                                                                       std::string_view original,
                                                                       std::string_view revised,
                                                                       std::string_view fingerprint);
std::vector<std::pair<const Issue*, LinkRole>> issues_linked_to_group(const std::vector<Issue>& issues,
                                                                      std::string_view document,
                                                                      std::string_view original,
                                                                      std::string_view revised, std::uint32_t group);

// The text split at blank lines ("\n\n") into trimmed blocks; empty blocks
// are dropped.
std::vector<std::string> text_blocks(std::string_view text);

}  // namespace vantorel
