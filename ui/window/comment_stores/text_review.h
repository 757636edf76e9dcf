#pragma once
// The comments panel's record of the window: the text-comment store of the
// compared (or reviewed) document with its location, the paragraphs its
// comments are anchored on, where each comment sits in the shown rows, the
// selection and the selected comment, and the edit counter that the delayed
// save follows. Part of the window's state; the comments panel's models
// (text_review) and the exports read it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <filesystem>

#include "records/text_comments/comment_file.h"
#include "support/base/result.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {

struct CommentParagraphs;
struct ComparisonView;

// Where the store is kept: its comment file and the document's file name
// (the path's last component as text; empty when it has none).
struct CommentsLocation {
    std::filesystem::path file;
    std::string document_name;
    // Set when the comment file there could not be read: the comments it
    // holds are kept from every later save of this store.
    std::optional<Error> read_error;

    bool operator==(const CommentsLocation&) const = default;
};

// Where one comment of the store sits on the shown view.
struct CommentPlacement {
    enum class Kind { InText, NotInText };
    Kind kind = Kind::NotInText;
    std::optional<std::size_t> row;  // the view row, in the text only
    std::size_t block = 0;           // the paragraph's position within its row
    std::size_t start = 0;           // the marked words, bytes of the paragraph's full text
    std::size_t end = 0;
    std::uint32_t comment = 0;  // the comment's id
    // Whether the words were found; a comment whose words are gone sits on
    // the nearest paragraph, with an empty range, for its card.
    bool found = false;

    bool operator==(const CommentPlacement&) const = default;
};

// A selection of words in the rows, from where it started to where it is
// now: `anchor` and `head` are its ends as it takes words, `pressed` and
// `pointer` where the press and the pointer were.
struct TextSelection {
    std::size_t row = 0;
    std::size_t block = 0;
    std::size_t anchor = 0;
    std::size_t head = 0;
    std::size_t pressed = 0;
    std::size_t pointer = 0;

    bool operator==(const TextSelection&) const = default;
};

struct TextReview {
    std::optional<CommentFile> store;
    std::optional<CommentsLocation> location;
    std::shared_ptr<const CommentParagraphs> paragraphs;
    std::vector<CommentPlacement> placements;
    std::optional<TextSelection> selection;
    bool selecting = false;  // the selection is still being dragged
    std::optional<std::uint32_t> selected_comment;
    bool show_resolved = false;
    std::vector<std::string> picked_tags;
    std::uint64_t edit_counter = 0;  // advanced by every edit and every reset
    std::string comment_input;
    std::string reply_input;
    bool comment_input_guard = false;  // raised while the program writes the comment input
    // The uids of every comment this store has held: one of them missing
    // from the store was removed here, and a save does not take it back
    // from the file.
    std::unordered_set<std::string> known_uids;
    // Why the last save of the comments failed, until one succeeds.
    std::optional<std::string> save_error;
};

// Empties the record (a failed save's error too) but for the show-resolved
// flag; the edit counter advances, so a pending delayed save of the old
// comments does nothing.
void reset_text_review(TextReview& review);

// Whether the panel lists the comment: an open one always, a resolved one
// only while resolved comments are shown.
bool comment_listed(const TextReview& review, const TextComment& comment);

// Places every comment of the store (and counts its uids among the known) on the rows of the view through the
// record's paragraphs; no store, no paragraphs or no view empties the placements.
void place_comments(TextReview& review, const ComparisonView* view);

// The ids of the store's comments that the panel lists.
std::unordered_set<std::uint32_t> listed_comment_ids(const TextReview& review);

// The view rows of the placed comments whose id is in the set and whose
// words were found, in the placements' order (a row once per comment): the
// rows that must stay in sight.
std::vector<std::size_t> commented_rows(const std::vector<CommentPlacement>& placements,
                                        const std::unordered_set<std::uint32_t>& ids);

// The ids of the listed comments in document order: by view row (placed
// ones first), place within the row, start, then id.
std::vector<std::uint32_t> ordered_comment_ids(const TextReview& review);

// The comment with the id in the store, if any.
const TextComment* find_text_comment(const TextReview& review, std::uint32_t id);

// The number of open comments of the store (0 without one).
std::size_t open_comment_count(const TextReview& review);

// The previous or the next listed comment in document order becomes the
// selected one (the last or the first when none is, no wrapping), the
// selection of words dropped and the input synced; nothing at all without
// listed comments, which gives false.
bool step_comment(TextReview& review, bool forward);

// The highlights and comment cards of one view row: the listed comments
// placed on it in order (highlighted only while open, found and not empty),
// then the selection's range while it lies on the row.
struct RowTextComments {
    std::vector<CommentHighlight> highlights;
    std::vector<TextCommentCard> cards;

    bool operator==(const RowTextComments&) const = default;
};
RowTextComments comment_highlights(const TextReview& review, std::size_t view_row, bool dark);

// The fills of the highlights (RGBA, red in the top byte).
inline constexpr std::uint32_t kHighlightFill = 0xffd64a55;
inline constexpr std::uint32_t kCurrentHighlightFill = 0xffc4008c;
inline constexpr std::uint32_t kSelectionFill = 0x3a96dd66;

// The pointer over the words of a view row's paragraph `block`, whose
// shown text is `text`: a press starts a selection, a drag moves its end, a
// release ends it. A release where the press was is a click: the selection
// goes, and the listed comment whose words hold the offset is the one
// clicked.
struct WordSelectionStep {
    enum class Kind { Ignored, Moved, Selected, Clicked };
    Kind kind = Kind::Ignored;
    std::optional<std::uint32_t> comment;  // Clicked: the comment under the pointer

    bool operator==(const WordSelectionStep&) const = default;
};
WordSelectionStep select_words(TextReview& review, std::size_t view_row, std::size_t block, SelectPhase phase,
                               std::size_t offset, std::string_view text);

// The ends of a selection dragged over the text from `pressed` to
// `pointer` (byte offsets): within one word, the characters dragged over;
// across words, every word it touches whole. The first is the end at the
// press.
std::pair<std::size_t, std::size_t> whole_word_ends(std::string_view text, std::size_t pressed, std::size_t pointer);

// The shown text of a view row's paragraph `block`, its runs joined; empty
// without one.
std::string shown_paragraph_text(const ComparisonView* view, std::size_t row, std::size_t block);

// The comment input's new text. Under the guard nothing changes; while a
// selection is usable the text waits for the new comment; otherwise it
// becomes the current comment's text, untrimmed (emptied: a highlight).
// True when that counts as an edit of the comments.
bool comment_input_changed(TextReview& review, std::string_view text);

// The reply input's text as a reply of the author to the current comment;
// the input empties when it was added. False for a blank reply, no current
// comment or no store.
bool send_comment_reply(TextReview& review, std::string_view author);

// Resolves an open comment by the name, reopens a resolved one.
void toggle_comment_resolved(TextReview& review, std::uint32_t id, std::string_view name);

// Puts the tag on the comment, or takes it off when it has it.
void toggle_current_comment_tag(TextReview& review, std::uint32_t id, std::string_view tag);

// Removes the comment; the listed comment after it (before it when it was
// the last) becomes current, none when it was the only one or not listed.
// The placements are left to the caller, who has the view.
void delete_text_comment(TextReview& review, std::uint32_t id);

// Shows the selected comment's text in the comment input (the empty text
// without one), under the guard, unless the input already holds it.
void sync_comment_input(TextReview& review);

// Takes into the store the comments of the stored file that it lacks (by
// uid), but for those it has held (the known uids): what the program or the MCP server added
// meanwhile. A taken comment whose id the store already uses gets the next
// free one; its tags join the store's tag list.
void merge_stored_comments(CommentFile& store, const CommentFile& stored,
                           const std::unordered_set<std::string>& known_uids);

// Re-reads the comment file under its lock, merges it into the store, and
// writes the store there, or removes the file when the store holds no
// comment. Nothing to do without a store or a comment file path. A comment
// file that could not be read, when the store was opened or now, is never
// written or removed: its read error is the result. A failure leaves the
// store in memory, so that the next save tries again.
Status save_text_comments(TextReview& review);

// Removes the comment from the store and remembers its uid; false for an
// unknown id.
bool remove_text_comment(TextReview& review, std::uint32_t id);

inline constexpr std::string_view kNothingToCommentMessage =
    "Write what to do about the words, or pick a tag to highlight them";
inline constexpr std::string_view kDeletedWordsMessage =
    "Those words are not in the revised document (they were deleted); comment on the text that is";

// A selection the new-comment card may act on: present, not empty and no
// longer being dragged.
bool selection_usable(const TextReview& review);

// The selected words as the new-comment card quotes them: the bytes between
// the selection's two ends of the paragraph's shown text, white space
// collapsed to single blanks, and more than 90 characters cut to 88 and
// "…". Empty when an end lies beyond the text or inside a character.
std::string selection_words(std::string_view shown_text, const TextSelection& selection);

// Picks the tag for the new comment, or takes it off when it is picked.
void toggle_new_comment_tag(TextReview& review, std::string_view tag);

// What adding a comment on the selection came to. Refused and Ignored keep
// the selection, the picked tags and the input, so the user can try again.
struct SelectionCommentOutcome {
    enum class Kind { Added, Ignored, NothingToStore, DeletedWords };
    Kind kind = Kind::Ignored;
    std::uint32_t id = 0;  // the new comment's, when added

    bool operator==(const SelectionCommentOutcome&) const = default;
};

// Stores the comment input's text (trimmed) with the picked tags on the
// selected words; with tags and no text it is a highlight. On success the
// selection and the picked tags are dropped, the placements recomputed, the
// new comment selected and shown in the input, and the edit counter advanced
// (the caller schedules the delayed save). NothingToStore for a blank text
// without tags, DeletedWords for words the revised document no longer has.
SelectionCommentOutcome add_selection_comment(TextReview& review, const ComparisonView* view, std::string_view author);

}  // namespace vantorel
