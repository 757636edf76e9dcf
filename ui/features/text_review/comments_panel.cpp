/*
 * Works out what the comments panel and the bar show, from the text review alone, without touching
 * a widget or changing the review. The panel has two cards: a usable selection gives the card for
 * a new comment and wins over a selected comment, whose card is built otherwise. An empty result
 * stands for having nothing to show, so callers must check it before use. Both cards fill the same
 * model and make a chip for each tag of the comment file.
 */
#include "ui/features/text_review/comments_panel.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "document/view/row_text.h"
#include "document/view/view.h"
#include "records/comment_store/listings.h"

namespace vantorel {

namespace {

// The file holds colours as text. A tag without an entry has no colour, and for the others the
// parser's answer is passed on, none included.
std::optional<TagColour> chip_colour(const CommentFile& file, const std::string& tag) {
    const auto named = file.tag_colours.find(tag);
    return named == file.tag_colours.end() ? std::nullopt : parse_tag_colour(named->second);
}

// Gives an empty string without a view, without a selection, or when the view has no paragraph at
// the selected row and block. That check comes first, so the text is not asked for at a place that
// does not exist.
std::string selected_words(const TextReview& review, const ComparisonView* view) {
    if (!view || !review.selection) return {};
    if (!row_paragraph(*view, review.selection->row, review.selection->block)) return {};
    return selection_words(shown_paragraph_text(view, review.selection->row, review.selection->block),
                           *review.selection);
}

// The text starts with a separator so that it can follow a title directly; the panel's widget cuts
// it off. Author "Ann" and a carried comment with no source name give " · Ann · from the earlier
// version · " and then the words for its state. With neither part the result is empty, with no
// stray separator.
std::string meta_text(const TextComment& comment) {
    std::vector<std::string> parts;
    if (!comment.author.empty()) parts.push_back(comment.author);
    if (comment.carried) {
        const std::string& from = comment.carried->from_name;
        parts.push_back(fmt::format("from {} \u00b7 {}", from.empty() ? "the earlier version" : from,
                                    carried_state_words(comment.carried->state)));
    }
    if (parts.empty()) return {};
    return fmt::format(" \u00b7 {}", fmt::join(parts, " \u00b7 "));
}

}  // namespace

std::optional<CommentsPanelModel> render_comments_panel(const TextReview& review, const ComparisonView* view,
                                                        bool reviewing_alone) {
    if (!review.store) return std::nullopt;
    const CommentFile& file = *review.store;
    CommentsPanelModel model;
    // Asked before the selected comment, so selecting words brings up the new card even while a
    // comment is open.
    if (selection_usable(review)) {
        model.kind = CommentsPanelModel::Kind::NewComment;
        model.title = "New comment on";
        model.detail = fmt::format("\u201c{}\u201d", selected_words(review, view));
        for (std::size_t i = 0; i < file.tags.size(); ++i) {
            const std::string& tag = file.tags[i];
            const bool picked =
                std::find(review.picked_tags.begin(), review.picked_tags.end(), tag) != review.picked_tags.end();
            // The index is the tag's place in the file's list, and together with the id prefix it
            // makes the chip's widget name unique within the card.
            model.chips.push_back(CommentTagChip{"new-comment-tag", i, tag, chip_colour(file, tag), picked,
                                                 fmt::format("Tag the comment {} (a highlight in its colour)", tag)});
        }
        return model;
    }
    if (!review.selected_comment) return std::nullopt;
    const TextComment* comment = find_text_comment(review, *review.selected_comment);
    // The selected id can outlast its comment; then there is no card.
    if (!comment) return std::nullopt;
    model.kind = CommentsPanelModel::Kind::CurrentComment;
    model.comment = comment->id;
    model.title = fmt::format("Comment {}", comment->id);
    const std::vector<std::uint32_t> ordered = ordered_comment_ids(review);
    // The place is counted from one in the order of ordered_comment_ids. Comment 12, first of
    // three, reads "Comment 12 · 1 of 3"; a comment outside that order keeps the bare "Comment
    // 12".
    if (const auto at = std::find(ordered.begin(), ordered.end(), comment->id); at != ordered.end())
        model.title = fmt::format("{} \u00b7 {} of {}", model.title, at - ordered.begin() + 1, ordered.size());
    model.detail = meta_text(*comment);
    model.resolved = comment->resolved.has_value();
    model.closable = !reviewing_alone;
    for (std::size_t i = 0; i < file.tags.size(); ++i) {
        const std::string& tag = file.tags[i];
        const bool has = std::find(comment->tags.begin(), comment->tags.end(), tag) != comment->tags.end();
        model.chips.push_back(CommentTagChip{"comment-tag", i, tag, chip_colour(file, tag), has, {}});
    }
    for (const Reply& reply : comment->replies)
        model.replies.push_back(reply.author.empty() ? reply.text : fmt::format("{}: {}", reply.author, reply.text));
    return model;
}

std::optional<CommentsBarModel> comments_bar_model(const TextReview& review) {
    if (!review.store || !review.paragraphs) return std::nullopt;
    const std::size_t comments = review.store->comments.size();
    // Also before the first comment of a comparison of two documents: the
    // bar the first comment would bring is there already, so that the page
    // under it does not move down.
    const std::size_t open = open_comment_count(review);
    // Unsigned subtraction: it relies on the open comments being counted among the stored ones, or
    // the result would wrap to a huge number.
    const std::size_t resolved = comments - open;
    CommentsBarModel model;
    if (comments == 0) {
        model.text =
            "No comments yet. Select words in the document to comment on them or highlight them; right-click a "
            "paragraph to comment on all of it.";
        // Just the long sentences for an empty store get shorter forms; the counts go without.
        model.shorter = {"No comments yet. Select words to comment on them or highlight them.",
                         "No comments yet. Select words to comment on them.", "No comments yet."};
    } else if (resolved > 0)
        model.text = fmt::format("{} comments \u00b7 {} open \u00b7 {} resolved", comments, open, resolved);
    else
        model.text = fmt::format("{} {}", comments, comments == 1 ? "comment" : "comments");
    // Follows the resolved comments: with 5 comments of which 3 are open, 2 are resolved and the
    // checkbox shows. With none resolved it would have nothing to reveal.
    model.show_resolved_visible = resolved > 0;
    model.show_resolved = review.show_resolved;
    model.buttons = comments > 0;
    model.copy_enabled = open > 0;
    return model;
}

}  // namespace vantorel
