/*
 * Keeps text comments in step with the shown rows, the comment input and the comment file.
 * place_comments turns each stored anchor into a row and a byte range; add_selection_comment goes
 * the other way, from selected bytes to an anchor in the revised text, and then places everything
 * again. Placing, removing and saving all add to known_uids, which the merge on save uses to tell
 * a comment removed here from one newly written to the file.
 */
#include "text_review/text_review.h"

#include <algorithm>

#include "base/file.h"
#include "base/text.h"
#include "base/utf8.h"
#include "comment_view/anchoring.h"
#include "comment_view/operations.h"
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
    // The uids belong to the store just dropped; kept, they would make a later merge skip any
    // stored comment that bears one of them.
    review.known_uids.clear();
    ++review.edit_counter;
}

bool comment_listed(const TextReview& review, const TextComment& comment) {
    return review.show_resolved || !comment.resolved;
}

void place_comments(TextReview& review, const ComparisonView* view) {
    review.placements.clear();
    // Done before the early return below, so the uids are known even while there is no view to
    // place the comments on.
    if (review.store)
        for (const TextComment& comment : review.store->comments) review.known_uids.insert(comment.uid);
    if (!review.store || !review.paragraphs || !view) return;
    const CommentParagraphs& paragraphs = *review.paragraphs;
    for (const TextComment& comment : review.store->comments) {
        // Every comment gets a placement; it stays NotInText and without a row unless all the
        // tests below pass.
        CommentPlacement placement;
        placement.comment = comment.id;
        const AnchorMatch match = locate_anchor(paragraphs, comment.anchor);
        // The comment paragraphs and the view count the document's paragraphs alike.
        if (match.found && match.paragraph < paragraphs.paragraphs.size() &&
            match.paragraph < view->paragraph_rows.size() && view->paragraph_rows[match.paragraph]) {
            const ParagraphRow& at = *view->paragraph_rows[match.paragraph];
            // The match counts bytes in the text of one side, the row draws the paragraph's full
            // text, so the range is converted before it is stored.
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
    // A selected comment that is not listed, such as a resolved one while those are hidden, counts
    // as no selection, and stepping starts from an end of the list.
    const auto at =
        review.selected_comment ? std::find(listed.begin(), listed.end(), *review.selected_comment) : listed.end();
    if (at == listed.end())
        next = forward ? listed.front() : listed.back();
    else if (forward && at + 1 != listed.end())
        next = *(at + 1);
    else if (!forward && at != listed.begin())
        next = *(at - 1);
    // There is no wrapping round: with 3, 5 and 8 listed and 8 selected, a step forward finds no
    // next comment and returns false.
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

void merge_stored_comments(CommentFile& store, const CommentFile& stored,
                           const std::unordered_set<std::string>& known_uids) {
    std::unordered_set<std::string> uids;
    std::unordered_set<std::uint32_t> ids;
    // Raised past both counters and the ids of both lists before any id is handed out, so a
    // renumbered comment cannot clash with one taken after it.
    std::uint32_t next_id = std::max(store.next_id, stored.next_id);
    for (const TextComment& comment : store.comments) {
        uids.insert(comment.uid);
        ids.insert(comment.id);
        next_id = std::max(next_id, comment.id + 1);
    }
    std::vector<TextComment> taken;
    for (const TextComment& comment : stored.comments) {
        if (uids.contains(comment.uid) || known_uids.contains(comment.uid)) continue;
        taken.push_back(comment);
        next_id = std::max(next_id, comment.id + 1);
    }
    for (TextComment& comment : taken) {
        // With ids 1 and 2 in the store, 2 and 3 coming in and both counters at 4, the incoming 2
        // becomes 4, the 3 keeps its id and the counter ends at 5.
        if (!ids.insert(comment.id).second) {
            comment.id = next_id++;
            ids.insert(comment.id);
        }
        for (std::string& tag : comment.tags)
            if (std::optional<std::string> interned = intern_tag(store.tags, tag)) tag = *interned;
        store.comments.push_back(std::move(comment));
    }
    store.next_id = next_id;
}

Status save_text_comments(TextReview& review) {
    if (!review.store || !review.location || review.location->file.empty()) return {};
    if (review.location->read_error) return fail(*review.location->read_error);
    const std::filesystem::path& path = review.location->file;
    // The lock object lives until the function returns, so the read, the merge and the write all
    // happen under it.
    Result<FileLock> lock = lock_file(path);
    if (!lock) return fail(std::move(lock.error()));
    // The merge works on a copy, and review.store is replaced only after the write has succeeded.
    CommentFile merged = *review.store;
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        Result<std::string> text = read_file(path);
        if (!text) return fail(std::move(text.error()));
        Result<CommentFile> stored = load_comment_file(*text);
        if (!stored) return fail(std::move(stored.error()).context("cannot read " + display_path(path)));
        merge_stored_comments(merged, *stored, review.known_uids);
    }
    if (Status saved = store_comment_file(path, review.location->document_name, merged); !saved) return saved;
    for (const TextComment& comment : merged.comments) review.known_uids.insert(comment.uid);
    review.store = std::move(merged);
    return {};
}

bool remove_text_comment(TextReview& review, std::uint32_t id) {
    if (!review.store) return false;
    std::vector<TextComment>& comments = review.store->comments;
    const auto at = std::find_if(comments.begin(), comments.end(), [&](const TextComment& c) { return c.id == id; });
    if (at == comments.end()) return false;
    // This has to come before the erase, which invalidates the iterator. Without the uid the next
    // save would take the comment back from the file.
    review.known_uids.insert(at->uid);
    comments.erase(at);
    if (review.selected_comment == id) review.selected_comment.reset();
    return true;
}

bool selection_usable(const TextReview& review) {
    return review.selection && review.selection->anchor != review.selection->head && !review.selecting;
}

std::string selection_words(std::string_view shown_text, const TextSelection& selection) {
    const std::size_t low = std::min(selection.anchor, selection.head);
    const std::size_t high = std::max(selection.anchor, selection.head);
    // An end equal to the size of the text is a valid boundary, so only positions before it are
    // tested.
    const auto inside_character = [&](std::size_t at) {
        return at < shown_text.size() && is_utf8_continuation(shown_text[at]);
    };
    if (high > shown_text.size() || inside_character(low) || inside_character(high)) return {};
    std::string words = collapse_whitespace(shown_text.substr(low, high - low));
    constexpr std::size_t kShownWhole = 90;
    if (character_count(words) <= kShownWhole) return words;
    // Room is left for the ellipsis: 91 characters become 88 and the mark, while exactly 90 stay
    // whole.
    words.resize(utf8_prefix_bytes(words, kShownWhole - 2));
    return words + "…";
}

void toggle_new_comment_tag(TextReview& review, std::string_view tag) {
    const auto at = std::find(review.picked_tags.begin(), review.picked_tags.end(), tag);
    if (at != review.picked_tags.end())
        review.picked_tags.erase(at);
    else
        review.picked_tags.emplace_back(tag);
}

SelectionCommentOutcome add_selection_comment(TextReview& review, const ComparisonView* view, std::string_view author) {
    using Kind = SelectionCommentOutcome::Kind;
    if (!selection_usable(review)) return {};
    const std::string text = trim_whitespace(review.comment_input);
    if (text.empty() && review.picked_tags.empty()) return {Kind::NothingToStore};
    if (!view || !review.paragraphs) return {};
    const TextSelection& selection = *review.selection;
    const auto first = view->row_first_paragraph.find(selection.row);
    if (first == view->row_first_paragraph.end()) return {};
    // A row can hold several paragraphs: if its first is paragraph 12, block 1 is paragraph 13.
    const std::size_t index = first->second + selection.block;
    const std::vector<CommentParagraph>& paragraphs = review.paragraphs->paragraphs;
    if (index >= paragraphs.size() || paragraphs[index].runs.empty()) return {Kind::DeletedWords};
    const CommentParagraph& paragraph = paragraphs[index];
    // The row shows the paragraph's full text; anchors count in the revised side's text only.
    const std::size_t start = side_text_offset(paragraph, std::min(selection.anchor, selection.head));
    const std::size_t end = side_text_offset(paragraph, std::max(selection.anchor, selection.head));
    // A selection that lies wholly in deleted words maps to an empty range in the revised text.
    if (start >= end) return {Kind::DeletedWords};
    if (!review.store) return {};
    const TextAnchor anchor = make_anchor(*review.paragraphs, index, start, end);
    const std::uint32_t id = append_comment(*review.store, anchor, text, review.picked_tags, author);
    // The local selection is a reference into this optional and must not be used after the reset.
    review.selection.reset();
    review.picked_tags.clear();
    // Placements are rebuilt from the store that now holds the new comment; the input is filled
    // last because it reads the selected id.
    place_comments(review, view);
    review.selected_comment = id;
    sync_comment_input(review);
    return {Kind::Added, id};
}

}  // namespace vantorel
