#pragma once
// Our turn on a draft the other side returned: the comparison with the
// version it answers, the changes that must be decided together, naming a
// change by number or words, the set of declined changes, and the change
// list with a decision per change. Change indices count from 0; users see
// index + 1.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/display/display_document.h"
#include "document/view/walks.h"
#include "engine/redline/options.h"
#include "office/package/package.h"
#include "records/project/project.h"
#include "records/review/review.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// Groups of changes decided together: each has two or more members in
// ascending order, groups ordered by their smallest member.
using LinkedGroups = std::vector<std::vector<std::size_t>>;

// Ascending, no repeats.
using DeclinedSet = std::set<std::size_t>;

struct TurnComparison {
    Package redline;          // the version sent as original, the draft as revised
    DisplayDocument preview;  // the redline read back; its change list numbers the changes
    LinkedGroups linked;
    std::optional<Review> review;  // the stored review; none on the loose-file road
};

// The temporary marks of a redline's elements while a turn works on it.
inline constexpr std::string_view row_mark_attribute = "vantorel-row";
inline constexpr std::string_view mark_change_attribute = "vantorel-mark";
inline constexpr std::string_view part_mark_attribute = "vantorel-part";
inline constexpr std::string_view decline_attribute = "vantorel-decline";

// The newest version whose party is not ours (the newest of all when our
// party is not set), passing over one whose file is gone. Error: "{document} has no version from the other side".
Result<std::size_t> latest_from_other_side(const Project& project, std::size_t document);

// The version sent, against which the draft is read: for none or "base"
// the version the draft answers, else the version named. Errors: "{draft}
// is the first version; name the version it answers", those of
// resolve_version_name.
Result<std::size_t> resolve_sent_version(const Project& project, std::size_t document,
                                         std::optional<std::string_view> from, std::size_t draft);

// The value of a change mark: an unsigned decimal with an optional "+";
// none when absent or not such a number.
std::optional<std::size_t> change_mark(const XmlElement& element, std::string_view name);

// A copy of the package whose XML parts carry none of the change marks.
Package without_turn_marks(const Package& package);

// Parses the redline's stories and stamps the change marks on their elements.
// Marks the draft already carried are removed first: they came from the other
// side's file and must not decide anything.
Result<ChangeWalk> mark_turn_changes(const Package& redline);

// The same for a package that without_turn_marks has already cleaned.
Result<ChangeWalk> stamp_turn_marks(const Package& clean);

// The groups of changes of marked stories: the two ends of a move, a note
// reference with the changes of its note, and the last paragraph of a
// container with the paragraph marks before it.
LinkedGroups linked_groups(const ChangeWalk& walk);

// Error: require_word_document's, with "A working copy"; those of reading the stories.
Result<LinkedGroups> linked_changes(const Package& redline);

std::size_t turn_change_count(const TurnComparison& turn);

// "3", "#3", "+3" name change 3; anything else is searched as text. Errors:
// "change {n} is not in the comparison ({count} changes)", "no change contains
// {text}", "{n} changes contain {text} (changes {numbers}); quote more of the
// text or give the number".
Result<std::size_t> resolve_change_reference(const TurnComparison& turn, std::string_view reference);
// Each reference resolved in order, repeats kept; the first that names no
// change, or several, is the error.
Result<std::vector<std::size_t>> resolve_change_references(const TurnComparison& turn,
                                                           std::span<const std::string> references);

// The review's declines (or every change with decline_all), plus the
// explicit declines, less the explicit accepts, within the change count,
// closed over the linked groups.
DeclinedSet declined_change_set(const TurnComparison& turn, const Review* review, std::span<const std::size_t> declines,
                                std::span<const std::size_t> accepts, bool decline_all);

// Closes the set over the groups: a group with a member in it adds all its members.
void close_over_groups(DeclinedSet& declined, const LinkedGroups& groups);

// "the draft has no changes", "none of the {n} changes declined", "all {n}
// changes declined", "{k} of {n} changes declined".
std::string decline_summary(std::uint64_t total, std::uint64_t declined);

// One {"change", "text", "decision", "decided_with"?} per change, in order.
nlohmann::ordered_json turn_change_row_json(std::size_t index, const std::string& text, const Review* review,
                                            const DeclinedSet& declined, const LinkedGroups& linked);
// The rows' "text" is shown_change_text, in the JSON as in a list printed
// as text: the words a replacement deletes apart from those it inserts,
// which run together would read as one word no side has ("zetaalpha").
nlohmann::ordered_json turn_change_rows(const DisplayDocument& preview, const Review* review,
                                        const DeclinedSet& declined, const LinkedGroups& linked);

// White space collapsed; more than `limit` characters become the first
// limit - 1 and "…".
std::string shorten_text(std::string_view text, std::size_t limit);

}  // namespace vantorel
