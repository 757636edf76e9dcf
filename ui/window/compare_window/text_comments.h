#pragma once
// The window's operations on the text comments of the shown document: the
// pointer's selection of words in any layout, the new comment on it, the
// current comment stepped to, replied to, tagged, resolved or deleted, the
// comment input's and the reply input's events, and the entries a row's
// right-click menu gets. Each edit ends with comments_edited, which saves
// 400 ms after the last of a burst.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/review/group_operations.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {

struct WindowState;
struct Services;

// The one entry point of a selection of words made with the pointer, in
// whichever layout draws the rows: the press, the drag and the release over
// the text of view row `view_row`'s paragraph `part`, at a byte offset into
// that paragraph's text (its runs' texts joined). A release away from the
// press opens the new-comment card on the words; one where it began is a
// click, which makes the comment under the pointer current.
void select_comment_words(WindowState& view, const Services& services, std::size_t view_row, std::size_t part,
                          SelectPhase phase, std::size_t offset);

// The left button released anywhere on the window while words are being
// selected: the selection ends where the drag last was.
void finish_text_selection(WindowState& view, const Services& services);

// The new-comment card readied on the selection: no current comment, no
// picked tags, an empty input with the keyboard focus.
void start_new_comment(WindowState& view, const Services& services);

// "cancel-comment": the selection, the picked tags and the input's text
// dropped, the focus back on the view.
void cancel_new_comment(WindowState& view, const Services& services);

// "add-comment" or Ctrl+Enter in the comment input: the comment or the
// highlight stored on the selected words and saved 400 ms later, or the
// notification saying why not.
void add_comment_on_selection(WindowState& view, const Services& services);

// The comment made current (or none), the selection dropped, its text in
// the input and its row brought into view.
void select_text_comment(WindowState& view, const Services& services, std::optional<std::uint32_t> comment);

// A click on a comment's card or words: the focus on the view, and the
// comment made current.
void select_clicked_comment(WindowState& view, const Services& services, std::uint32_t comment);

// The whole paragraph selected for a new comment; nothing for a paragraph
// without text.
void comment_on_paragraph(WindowState& view, const Services& services, std::size_t view_row, std::size_t part);

// CommentOnSelection (Ctrl+Alt+M): with a store and its paragraphs, the
// focus into the comment input while words are selected, else a new
// comment on the current change's paragraph.
void comment_on_selection_or_change(WindowState& view, const Services& services);

// "comment-close": no current comment and no selection.
void close_text_comment(WindowState& view, const Services& services);

// The current comment's card and the row menu's entries.
void reply_to_comment(WindowState& view, const Services& services);
void resolve_text_comment(WindowState& view, const Services& services, std::uint32_t comment);
void remove_comment(WindowState& view, const Services& services, std::uint32_t comment);
void tag_text_comment(WindowState& view, const Services& services, std::uint32_t comment, const std::string& tag);
void pick_new_comment_tag(WindowState& view, const Services& services, const std::string& tag);

// What the user does in the comment input (Enter is Ctrl+Enter there: a
// plain one is a new line) and in the reply input (Enter sends).
void comment_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text);
void reply_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text);

// What was typed into the comment inputs and not sent when the comparison
// ends or the window closes: a new comment on the selected words is added
// and a reply to the current comment sent, as a note is kept as it is
// typed. Their save waits with the other edits (comments_save_pending).
void keep_typed_comments(WindowState& view, const Services& services);

// "show-resolved" of the comments bar.
void set_comments_show_resolved(WindowState& view, const Services& services, bool on);

// The text-comment entries of a view row's right-click menu: none without a
// store or its paragraphs; "Comment on the selection" or "Comment on
// paragraph", then, when the current comment sits on the row, its resolved
// mark and its deletion.
std::vector<MenuEntryModel> selection_comment_popup(const WindowState& view, std::size_t view_row);

}  // namespace vantorel
