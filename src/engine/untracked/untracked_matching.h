#pragma once
// Which changes of an ordinary comparison of a returned draft were made
// without tracking, found by matching its changed paragraphs with those of
// the untracked check's redline (the two share the draft we sent). The same
// matching marks the changes of one comparison that also show in another
// comparison sharing a side with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/changes.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "office/package/package.h"
#include "support/base/result.h"

namespace vantorel {

// The side both compared documents have in common.
enum class SharedSide : std::uint8_t { Original = 0, Revised = 1 };

struct StoryKey {
    std::string title;
    StoryKind kind = StoryKind::Body;
    std::size_t occurrence = 0;  // earlier stories of the same title and kind

    bool operator==(const StoryKey&) const = default;
    auto operator<=>(const StoryKey&) const = default;
};

// One paragraph of a comparison's preview, body text and table cells alike.
struct ChangedParagraph {
    bool counted = false;          // it owns change numbers
    std::size_t first_change = 0;  // its first change number, from 0
    StoryKey story;
    const DisplayParagraph* paragraph = nullptr;  // into the preview, which must outlive the list
    std::size_t shared_index = 0;                 // paragraphs of the story before it on the shared side
    std::size_t changes = 1;                      // change numbers it owns
    bool shared_text = false;                     // it has text on the shared side
    bool has_changes = false;
};

struct UntrackedMarks {
    std::vector<bool> rows;      // one per numbered change
    std::vector<bool> changes;   // one per listed change
    std::size_t paragraphs = 0;  // paragraphs and rows holding a flagged numbered change

    bool operator==(const UntrackedMarks&) const = default;
};

// What the untracked check found, beside the marks.
struct UntrackedFindings {
    UntrackedMarks marks;
    RedlineSummary summary;  // of the untracked redline
    std::vector<std::string> tracked_by;
    std::uint64_t tracked_changes = 0;
    std::uint64_t our_open_changes = 0;
    bool sides_uncertain = false;
};

// The number of set flags.
std::size_t count_flags(const std::vector<bool>& flags);

// Every paragraph of the preview in story order, with its change numbers
// counted as the numbered change list counts them.
std::vector<ChangedParagraph> changed_paragraphs(const DisplayDocument& preview, SharedSide side);

// The joined text of the runs on the side that is not shared, white space collapsed.
std::string paragraph_side_text(const DisplayParagraph& paragraph, SharedSide side);

// Flags the numbered and listed changes of a comparison whose changed
// paragraphs also show as changed in `other` (which shares `side` with it).
UntrackedMarks mark_untracked_changes(const DisplayDocument& preview, const std::vector<RedlineChange>& changes,
                                      const DisplayDocument& other, SharedSide side);

// The numbered change (from 0) each listed change falls in: the number issue
// links, turns and the report give it. None for a change whose revision no
// numbered change holds.
std::vector<std::optional<std::size_t>> listed_change_numbers(const DisplayDocument& preview,
                                                              const std::vector<RedlineChange>& changes);

// The text of a listed change that is a paragraph mark's own change, where
// no other names it.
inline constexpr std::string_view kParagraphMarkText = "\u00B6";

// Whether a listed change's text names what changed rather than quoting
// the document's words: the objects of a change ("[picture]", "[field
// PAGE]"), a paragraph mark's own change ("Empty paragraph inserted",
// "Paragraph split"), a row of empty cells ("Empty row deleted").
bool names_the_change(std::string_view text);

// What a change of a comparison of two Word documents is, for every count
// and list of it: one listed change. The redline writer lists them in
// writing order (a stretch of changed words of one kind, a moved
// paragraph, a reformatted run or paragraph); read back, every numbered
// change (a paragraph or one part of it, or a row of a top-level table)
// holds at least one, and this completes the list to that end:
// - a numbered change the writer listed nothing for (a paragraph split or
//   joined, an empty paragraph or row inserted or deleted) gets a listed
//   change of its own, in document order among the others, with the text
//   of its changed runs; a paragraph mark alone reads "Empty paragraph
//   inserted" (deleted; "3 empty paragraphs inserted" with those carried
//   with it, "Section break inserted" for a section's last paragraph), or
//   for a paragraph with text "Paragraph split" (its mark inserted) or
//   "Paragraphs joined" (deleted); a row of cells without text "Empty row
//   inserted" (deleted);
// - the copy a moved paragraph left gets none: it belongs to the move
//   listed where the paragraph arrives, with which the turn decides it (a
//   paragraph mark marked for the inserted or deleted paragraphs that end
//   its story is no numbered change at all, carried_marks);
// - a row inserted, deleted or moved whole is one listed change, with the
//   row's text (cells joined by tabs), not one per cell.
// The counts are those of the completed list by kind. Running it again
// changes nothing.
void complete_listed_changes(RedlineSummary& summary, const DisplayDocument& redline);

// Whether a listed change in `paragraph` counts as shown by the matched paragraphs.
bool matches_any_paragraph(const RedlineChange& change, const DisplayParagraph& paragraph,
                           const std::vector<const DisplayParagraph*>& matches);

// Whether one changed run range of a paragraph counts as shown by the matched paragraphs.
bool range_made_without_tracking(const DisplayParagraph& paragraph, const ChangePart& range,
                                 const std::vector<const DisplayParagraph*>& matches);

// Word sets of the two texts share at least half of the smaller one.
bool similar_words(std::string_view a, std::string_view b);

// The untracked check of the same two drafts, its redline read back and
// matched with the ordinary comparison (the sent draft shared).
Result<UntrackedFindings> compare_with_untracked(const Package& sent, const Package& received,
                                                 const DisplayDocument& preview,
                                                 const std::vector<RedlineChange>& changes,
                                                 const CompareOptions& options);

}  // namespace vantorel
