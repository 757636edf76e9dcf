#include "text_review/text_review.h"

#include <algorithm>

#include "comment_view/anchoring.h"
#include "comment_view/store.h"
#include "view/view.h"

namespace vantorel {

void reset_text_review(TextReview& review) {
    review.store.reset();
    review.location.reset();
    review.paragraphs.reset();
    review.placements.clear();
    review.selection.reset();
    review.selecting = false;
    review.selected_comment.reset();
    review.picked_tags.clear();
    ++review.edit_counter;
}

bool comment_listed(const TextReview& review, const TextComment& comment) {
    return review.show_resolved || !comment.resolved;
}

void place_comments(TextReview& review, const ComparisonView* view) {
    review.placements.clear();
    if (!review.store || !review.paragraphs || !view) return;
    const CommentParagraphs& paragraphs = *review.paragraphs;
    for (const TextComment& comment : review.store->comments) {
        CommentPlacement placement;
        placement.comment = comment.id;
        const AnchorMatch match = locate_anchor(paragraphs, comment.anchor);
        // The comment paragraphs and the view count the document's paragraphs alike.
        if (match.found && match.paragraph < paragraphs.paragraphs.size() &&
            match.paragraph < view->paragraph_rows.size() && view->paragraph_rows[match.paragraph]) {
            const ParagraphRow& at = *view->paragraph_rows[match.paragraph];
            const auto [start, end] = full_text_range(paragraphs.paragraphs[match.paragraph], match.start, match.end);
            placement.kind = CommentPlacement::Kind::InText;
            placement.row = at.row;
            placement.block = at.position;
            placement.start = start;
            placement.end = end;
        }
        review.placements.push_back(placement);
    }
}

namespace {

const TextComment* find_comment(const TextReview& review, std::uint32_t id) {
    if (!review.store) return nullptr;
    for (const TextComment& comment : review.store->comments)
        if (comment.id == id) return &comment;
    return nullptr;
}

}  // namespace

std::unordered_set<std::uint32_t> listed_comment_ids(const TextReview& review) {
    std::unordered_set<std::uint32_t> ids;
    if (review.store)
        for (const TextComment& comment : review.store->comments)
            if (comment_listed(review, comment)) ids.insert(comment.id);
    return ids;
}

std::vector<std::size_t> commented_rows(const std::vector<CommentPlacement>& placements,
                                        const std::unordered_set<std::uint32_t>& ids) {
    std::vector<std::size_t> rows;
    for (const CommentPlacement& placement : placements)
        if (placement.row && ids.contains(placement.comment)) rows.push_back(*placement.row);
    return rows;
}

bool step_comment(TextReview& review, bool forward) {
    if (!review.store) return false;
    std::vector<std::uint32_t> listed;
    for (const TextComment& comment : review.store->comments)
        if (comment_listed(review, comment)) listed.push_back(comment.id);
    if (listed.empty()) return false;
    std::optional<std::uint32_t> next;
    const auto at =
        review.selected_comment ? std::find(listed.begin(), listed.end(), *review.selected_comment) : listed.end();
    if (at == listed.end())
        next = forward ? listed.front() : listed.back();
    else if (forward && at + 1 != listed.end())
        next = *(at + 1);
    else if (!forward && at != listed.begin())
        next = *(at - 1);
    if (!next || next == review.selected_comment) return false;
    review.selected_comment = next;
    return true;
}

void sync_comment_input(TextReview& review) {
    const TextComment* comment = review.selected_comment ? find_comment(review, *review.selected_comment) : nullptr;
    const std::string text = comment ? comment->text : std::string();
    if (review.comment_input == text) return;
    review.comment_input_guard = true;
    review.comment_input = text;
    review.comment_input_guard = false;
}

Status save_text_comments(const TextReview& review) {
    if (!review.store || !review.location || review.location->file.empty()) return {};
    if (review.location->read_error) return fail(*review.location->read_error);
    return store_comment_file(review.location->file, review.location->document_name, *review.store);
}

}  // namespace vantorel
