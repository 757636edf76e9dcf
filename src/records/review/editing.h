#pragma once
// The review of the open comparison as the window keeps it, and every edit
// of it: tags, groups, notes, reviewed marks and decisions per change, which
// changes are shown, the changes decided together, and the edit counter
// that the delayed save follows. Changes are their index in the
// comparison's change list, from 0; users see index + 1.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/review/filter.h"
#include "records/review/review.h"
#include "records/review/review_storage.h"
#include "support/base/result.h"

namespace vantorel {

struct ReviewState {
    Review review;
    std::vector<std::string> fingerprints;  // one per change, in change order
    std::size_t change_count = 0;
    std::vector<std::size_t> technical_changes;  // ascending
    // Changes that cannot be decided apart; a change lies in at most one set.
    std::vector<std::vector<std::size_t>> decide_together;
    std::vector<bool> visible;                   // per change, under the current filters
    std::vector<bool> formatting_only;           // per change, only while formatting changes are hidden
    std::optional<std::vector<bool>> untracked;  // per change, from the untracked check
    bool untracked_only = false;
    ReviewFilter filter;
    std::optional<ReviewLocation> location;  // none: the review is kept in memory only
    // The group whose title the group-title input edits; none while it names a new group.
    std::optional<std::uint32_t> renaming_group;
    std::uint64_t edit_counter = 0;  // advanced by every edit and every reset
};

// The review a comparison starts with in the window: the built-in tags
// "Technical", "Pricing", "Liability", "Term", "For client", nothing else.
Review fresh_review();

// The tag is interned in the catalogue (white space collapsed, matched
// ignoring case, the catalogue's spelling wins); on adds that spelling to
// the change unless there, off removes it. False, and nothing changed, for
// a blank tag; otherwise `on`.
bool add_change_tag(Review& review, std::size_t change, std::string_view tag, bool on);

// Removes the tag (exact bytes) from the catalogue, its colour and every entry.
void remove_review_tag(Review& review, std::string_view tag);

// Sets or, with none, removes the colour of a catalogue tag (exact bytes);
// a tag not in the catalogue changes nothing.
void set_tag_colour(Review& review, std::string_view tag, std::optional<TagColour> colour);

// A new group with the collapsed title and the next id; none for a blank title.
std::optional<std::uint32_t> add_review_group(Review& review, std::string_view title);

// A blank title or an unknown id changes nothing.
void rename_review_group(Review& review, std::uint32_t id, std::string_view title);

// The group's changes lose their group.
void remove_review_group(Review& review, std::uint32_t id);

// Puts the changes in the group; the count of those that were not in it
// already (0 for an unknown group or no changes).
std::size_t set_changes_group(Review& review, const std::vector<std::size_t>& changes, std::uint32_t id);

// A group id that names no group changes nothing; none takes the change out of its group.
void set_change_group(Review& review, std::size_t change, std::optional<std::uint32_t> id);

// The note exactly as given.
void set_change_note(Review& review, std::size_t change, std::string note);

// The new reviewed flag.
bool toggle_change_reviewed(Review& review, std::size_t change);

void set_change_decisions(Review& review, const std::vector<std::size_t>& changes,
                          std::optional<ChangeDecision> decision);

// Drops every entry that carries nothing: no tag, a blank note, no group,
// not reviewed, no decision.
void prune_review_entries(Review& review);

// The decide-together set holding the change, in its stored order; else the change alone.
std::vector<std::size_t> decision_group_of(const ReviewState& state, std::size_t change);

using TagWithColour = std::pair<std::string, std::optional<TagColour>>;

// The settings' tags in order, each with its colour from the settings' map
// (keyed by the tag in lower case); none when missing or unreadable.
std::vector<TagWithColour> tag_entries_with_colours(const std::vector<std::string>& tags,
                                                    const std::map<std::string, std::string>& tag_colours);

// What one change card shows of the review.
struct CardAnnotations {
    std::vector<TagWithColour> tags;
    std::string note;
    std::optional<std::pair<std::string, std::optional<TagColour>>> group;  // title and colour
    bool reviewed = false;
    bool untracked = false;
    bool filtered_out = false;
    std::optional<ChangeDecision> decision;

    bool operator==(const CardAnnotations&) const = default;
};

// One per index of [begin, end), in order.
std::vector<CardAnnotations> change_card_annotations(const ReviewState& state, std::size_t begin, std::size_t end);

struct ReviewStart {
    enum class Outcome : std::uint8_t { Loaded, NothingStored, Failed };
    Outcome outcome = Outcome::NothingStored;
    std::string error;          // for Failed: the error with its causes joined by ": "
    std::size_t annotated = 0;  // for Loaded: the changes that carry an annotation
    std::size_t unmatched = 0;  // for Loaded: stored entries that matched no change and were dropped
};

// Resets the state, starts a fresh review with the settings' tags after the
// built-in ones, reads the stored review when a location is given (it
// replaces the fresh one whole), keeps the location and refreshes the
// visible flags. A stored file that cannot be read is left alone: the
// location keeps its error, so no save touches the file.
ReviewStart start_review(ReviewState& state, std::optional<ReviewLocation> location,
                         std::vector<std::string> fingerprints, std::vector<std::size_t> technical_changes,
                         const std::vector<TagWithColour>& settings_tags);

// Back to a fresh review with no comparison; the edit counter advances, so a
// pending delayed save of the old review does nothing.
void reset_review(ReviewState& state);

// Recomputes the visible flags from the filter, the untracked-only limit and
// the formatting-only flags.
void refresh_visible_changes(ReviewState& state);

// Any filter on, a formatting-only change hidden included.
bool review_filter_active(const ReviewState& state);

// What every edit ends with before the window redraws: the visible flags
// refreshed and the edit counter advanced. The new counter value is the one
// the delayed save is started with.
std::uint64_t review_state_edited(ReviewState& state);

// The delayed save, once its pause is over: saves when no edit or reset came
// after the one that started it (`counter` still current) and the review has
// a location. Nothing to do is success.
Status save_review_when_idle(const ReviewState& state, std::uint64_t counter);

}  // namespace vantorel
