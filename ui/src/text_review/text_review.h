#pragma once
// The comments panel's record of the window: the text-comment store of the
// compared (or reviewed) document with its location, the paragraphs its
// comments are anchored on, where each comment sits in the shown rows, the
// selection and the selected comment, and the edit counter that the delayed
// save follows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <filesystem>

#include "base/result.h"
#include "text_comments/comment_file.h"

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

    bool operator==(const CommentPlacement&) const = default;
};

// A selection of words in the rows, from where it started to where it is now.
struct TextSelection {
    std::size_t row = 0;
    std::size_t block = 0;
    std::size_t anchor = 0;
    std::size_t head = 0;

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
};

// Empties the record but for the show-resolved flag; the edit counter
// advances, so a pending delayed save of the old comments does nothing.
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

// The previous or the next listed comment becomes the selected one (the
// last or the first when none is); nothing without listed comments.
// Returns whether the selection changed.
bool step_comment(TextReview& review, bool forward);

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
