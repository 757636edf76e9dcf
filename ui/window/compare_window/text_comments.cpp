/*
 * Takes text comments from the selection of words to storing, answering, tagging, resolving and
 * deleting them. The state is view.text_review; helpers change its records, and the functions here
 * add what the window needs: focus, scrolling, saving and redrawing. A selection opens the comment
 * input, and add_comment_on_selection makes a comment of the two. Starting a new comment clears
 * the selected one, and selecting one drops the selection. Changes to stored comments go through
 * comments_edited, except in keep_typed_comments, which only marks them for saving.
 */
#include "ui/window/compare_window/text_comments.h"

#include <fmt/format.h>

#include "document/view/row_text.h"
#include "document/view/view.h"
#include "support/base/text_rules.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace {

// Asked before a new comment is offered or begun from a paragraph, a command or the menu; both the
// store and the paragraphs are needed.
bool can_comment(const WindowState& view) { return view.text_review.store && view.text_review.paragraphs; }

// Read at each use, so a reviewer name changed in the preferences holds from the next comment on.
// Without a preferences service the defaults supply it.
std::string author_of(const Services& services) {
    return reviewer_name(services.prefs ? services.prefs() : default_prefs());
}

// The guard marks a write by the program, as opposed to typing; equal text is left alone without
// raising it.
void set_comment_input(TextReview& review, std::string text) {
    if (review.comment_input == text) return;
    review.comment_input_guard = true;
    review.comment_input = std::move(text);
    review.comment_input_guard = false;
}

// Brings the view row of the comment's placement into sight, when a shown row is that row.
void reveal_comment(WindowState& view, std::uint32_t comment) {
    // A placement without a row is passed over, and the first one with a row decides. The row list
    // counts shown rows, not view rows: view row 40 may be item 12, and that is the number to
    // reveal. A gap has no row and is skipped. If the view row is not among the shown rows,
    // nothing scrolls.
    for (const CommentPlacement& placement : view.text_review.placements) {
        if (placement.comment != comment || !placement.row) continue;
        const std::vector<ShownRow>& rows = *view.shown_rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (const ShownRow::Row* row = rows[i].as_row(); row && row->index == *placement.row) {
                view.row_list.reveal = i;
                return;
            }
        return;
    }
}

}  // namespace

void select_comment_words(WindowState& view, const Services& services, std::size_t view_row, std::size_t part,
                          SelectPhase phase, std::size_t offset) {
    using Kind = WordSelectionStep::Kind;
    // The offsets refer to the paragraph as the shown view has it, so its text is fetched afresh
    // for each phase of the selection.
    const WordSelectionStep step = select_words(view.text_review, view_row, part, phase, offset,
                                                shown_paragraph_text(view.shown_view.get(), view_row, part));
    switch (step.kind) {
    case Kind::Ignored: return;
    case Kind::Moved: redraw(services); return;
    case Kind::Selected: start_new_comment(view, services); return;
    case Kind::Clicked:
        // A click on commented words selects that comment; elsewhere a redraw is enough.
        if (step.comment)
            select_text_comment(view, services, step.comment);
        else
            redraw(services);
        return;
    }
}

void finish_text_selection(WindowState& view, const Services& services) {
    TextReview& review = view.text_review;
    // Ends a selection that is still open; one that has already ended is left as it is.
    if (!review.selecting) return;
    review.selecting = false;
    // Equal ends hold no words: 7 to 7 is dropped, while 7 to 4, dragged backwards, opens a
    // comment.
    if (review.selection && review.selection->anchor != review.selection->head) {
        start_new_comment(view, services);
        return;
    }
    review.selection.reset();
    redraw(services);
}

// The selection is deliberately left in place, as the new comment will be attached to it. Text and
// tags from an earlier draft are cleared.
void start_new_comment(WindowState& view, const Services& services) {
    TextReview& review = view.text_review;
    review.selected_comment.reset();
    review.picked_tags.clear();
    set_comment_input(review, {});
    view.focus = Focus::CommentInput;
    redraw(services);
}

void cancel_new_comment(WindowState& view, const Services& services) {
    TextReview& review = view.text_review;
    review.selection.reset();
    review.selecting = false;
    review.picked_tags.clear();
    set_comment_input(review, {});
    view.focus = Focus::View;
    redraw(services);
}

void add_comment_on_selection(WindowState& view, const Services& services) {
    using Kind = SelectionCommentOutcome::Kind;
    // Only a stored comment moves the focus back to the view and is saved. When there is nothing
    // to store or the words are deleted ones, a notice appears and the focus stays, so the user
    // can go on.
    const SelectionCommentOutcome outcome =
        add_selection_comment(view.text_review, view.shown_view.get(), author_of(services));
    switch (outcome.kind) {
    case Kind::Added:
        view.focus = Focus::View;
        comments_edited(view, services);
        break;
    case Kind::NothingToStore:
        notify(services, kit::NotificationKind::Info, std::string(kNothingToCommentMessage));
        break;
    case Kind::DeletedWords: notify(services, kit::NotificationKind::Warning, std::string(kDeletedWordsMessage)); break;
    case Kind::Ignored: return;
    }
    redraw(services);
}

void select_text_comment(WindowState& view, const Services& services, std::optional<std::uint32_t> comment) {
    TextReview& review = view.text_review;
    // Set before sync_comment_input, which works from the review alone. The reply is emptied
    // because it was typed for the comment selected before and would otherwise be sent to this
    // one.
    review.selected_comment = comment;
    review.selection.reset();
    review.selecting = false;
    sync_comment_input(review);
    review.reply_input.clear();
    if (comment) reveal_comment(view, *comment);
    redraw(services);
}

void select_clicked_comment(WindowState& view, const Services& services, std::uint32_t comment) {
    view.focus = Focus::View;
    select_text_comment(view, services, comment);
}

void comment_on_paragraph(WindowState& view, const Services& services, std::size_t view_row, std::size_t part) {
    if (!view.shown_view || !can_comment(view)) return;
    const DisplayParagraph* paragraph = row_paragraph(*view.shown_view, view_row, part);
    if (!paragraph) return;
    // The selection spans the whole paragraph, its runs counted as one text: runs of 5 and 7 give
    // 0 to 12. A paragraph without text gets no comment.
    std::size_t length = 0;
    for (const DisplayRun& run : paragraph->runs) length += run.text.size();
    if (length == 0) return;
    view.text_review.selection = TextSelection{view_row, part, 0, length};
    view.text_review.selecting = false;
    start_new_comment(view, services);
}

void comment_on_selection_or_change(WindowState& view, const Services& services) {
    if (!can_comment(view)) return;
    // A usable selection goes before the current change. Only the focus moves, since
    // start_new_comment would clear a text already begun.
    if (selection_usable(view.text_review)) {
        view.focus = Focus::CommentInput;
        redraw(services);
        return;
    }
    // change_rows gives the view row of each change. The bound is checked because the current
    // change is an index into it.
    if (view.current_change && view.shown_view && *view.current_change < view.shown_view->change_rows.size())
        comment_on_paragraph(view, services, view.shown_view->change_rows[*view.current_change], 0);
}

void step_comments(WindowState& view, const Services& services, bool forward) {
    // When no step is possible, the typed reply and the scroll position stay.
    if (!step_comment(view.text_review, forward)) return;
    view.text_review.reply_input.clear();
    if (view.text_review.selected_comment) reveal_comment(view, *view.text_review.selected_comment);
    redraw(services);
}

void close_text_comment(WindowState& view, const Services& services) {
    TextReview& review = view.text_review;
    review.selected_comment.reset();
    review.selection.reset();
    review.selecting = false;
    sync_comment_input(review);
    redraw(services);
}

void reply_to_comment(WindowState& view, const Services& services) {
    // Saved only when a reply was really sent; the redraw follows either way.
    if (send_comment_reply(view.text_review, author_of(services))) comments_edited(view, services);
    redraw(services);
}

// A toggle: calling it again on a resolved comment opens it once more.
void resolve_text_comment(WindowState& view, const Services& services, std::uint32_t comment) {
    toggle_comment_resolved(view.text_review, comment, author_of(services));
    comments_edited(view, services);
    redraw(services);
}

void remove_comment(WindowState& view, const Services& services, std::uint32_t comment) {
    delete_text_comment(view.text_review, comment);
    comments_edited(view, services);
    redraw(services);
}

// Changes a stored comment and so saves, unlike pick_new_comment_tag, whose tags belong to a
// comment not yet added.
void tag_text_comment(WindowState& view, const Services& services, std::uint32_t comment, const std::string& tag) {
    toggle_current_comment_tag(view.text_review, comment, tag);
    comments_edited(view, services);
    redraw(services);
}

void pick_new_comment_tag(WindowState& view, const Services& services, const std::string& tag) {
    toggle_new_comment_tag(view.text_review, tag);
    // The keyboard stays where the comment is written, for Ctrl+Enter.
    view.focus = Focus::CommentInput;
    redraw(services);
}

void comment_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text) {
    switch (event) {
    case InputEvent::Enter:
        // Stored first, because add_comment_on_selection takes the text from the review, not from
        // the event. Without a usable selection, Enter does nothing more.
        view.text_review.comment_input = std::string(text);
        if (selection_usable(view.text_review)) add_comment_on_selection(view, services);
        return;
    case InputEvent::TextChanged:
        // Saved only when comment_input_changed reports an edit worth saving.
        if (comment_input_changed(view.text_review, text)) comments_edited(view, services);
        return;
    case InputEvent::Focus:
    case InputEvent::Blur: return;
    }
}

void reply_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text) {
    // Stored before Enter is handled, as reply_to_comment sends what the review holds.
    view.text_review.reply_input = std::string(text);
    if (event == InputEvent::Enter) reply_to_comment(view, services);
}

// Called by discard_comparison so that a reply or comment typed but not sent is not lost. It uses
// the helpers directly, without the notices, focus changes and redraws of the interactive
// functions. Blank text counts as nothing typed.
void keep_typed_comments(WindowState& view, const Services& services) {
    TextReview& review = view.text_review;
    if (!review.store) return;
    bool kept = false;
    // The reply first: a comment added becomes the current one.
    if (review.selected_comment && !trim_whitespace(review.reply_input).empty())
        kept = send_comment_reply(review, author_of(services));
    // The call stands before "|| kept" on purpose: the other way round, a reply already kept would
    // cut the evaluation short and the new comment would never be added.
    if (selection_usable(review) && !trim_whitespace(review.comment_input).empty())
        kept = add_selection_comment(review, view.shown_view.get(), author_of(services)).kind ==
                   SelectionCommentOutcome::Kind::Added ||
               kept;
    if (!kept) return;
    place_comments(review, view.shown_view.get());
    // Only marked here; the saving calls that follow in discard_comparison do the writing.
    view.comments_save_pending = true;
}

void set_comments_show_resolved(WindowState& view, const Services& services, bool on) {
    view.text_review.show_resolved = on;
    // The setting may change which rows are shown, so they are built again; rebuild_change_view
    // does not redraw by itself.
    rebuild_change_view(view);
    redraw(services);
}

// The first entry depends on whether words are selected. The entries for resolving and deleting
// follow only when the selected comment still exists and is placed on the clicked row.
std::vector<MenuEntryModel> selection_comment_popup(const WindowState& view, std::size_t view_row) {
    std::vector<MenuEntryModel> entries;
    if (!can_comment(view)) return entries;
    const TextReview& review = view.text_review;
    if (selection_usable(review)) {
        entries.push_back(menu_item_entry("Comment on the selection", "icons/message-square.svg", true,
                                          [](WindowState& view, const Services& services) {
                                              view.focus = Focus::CommentInput;
                                              redraw(services);
                                          }));
    } else {
        entries.push_back(menu_item_entry("Comment on paragraph", "icons/message-square.svg", true,
                                          [view_row](WindowState& view, const Services& services) {
                                              comment_on_paragraph(view, services, view_row, 0);
                                          }));
    }
    if (!review.selected_comment) return entries;
    // The entries capture the number, not the pointer found below, because the comments may have
    // changed by the time an entry is chosen.
    const std::uint32_t id = *review.selected_comment;
    const TextComment* comment = find_text_comment(review, id);
    if (!comment) return entries;
    bool on_row = false;
    // A comment may have several placements, and one on this row is enough. A placement without a
    // row equals no row number.
    for (const CommentPlacement& placement : review.placements)
        if (placement.comment == id && placement.row == view_row) on_row = true;
    if (!on_row) return entries;
    entries.push_back(menu_check_entry(
        fmt::format("Comment {}: Resolved", id), comment->resolved.has_value(),
        [id](WindowState& view, const Services& services) { resolve_text_comment(view, services, id); }));
    entries.push_back(
        menu_item_entry(fmt::format("Delete comment {}", id), "icons/trash.svg", true,
                        [id](WindowState& view, const Services& services) { remove_comment(view, services, id); }));
    return entries;
}

}  // namespace vantorel
