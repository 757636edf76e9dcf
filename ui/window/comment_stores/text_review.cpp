/*
 * Keeps a window's text comments, their places in the shown rows, the word selection and the
 * comment input in step. place_comments derives the placements from the store and the view, and
 * ordering, highlighting and click handling read them, so it has to run again when either changes.
 * select_words turns a press, drags and a release into a selection or a click, and
 * add_selection_comment makes a finished selection into an anchored comment. Saving merges with
 * the file on disk and relies on known_uids to leave removed comments out.
 */
#include "ui/window/comment_stores/text_review.h"

#include <algorithm>
#include <tuple>

#include "document/model/tokens.h"
#include "document/view/row_text.h"
#include "document/view/view.h"
#include "records/comment_store/anchoring.h"
#include "records/comment_store/comment_edits.h"
#include "records/comment_store/store.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/panel/palette.h"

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
    // Uids of the old store must not outlive it: merge_stored_comments would skip a stored comment
    // of the next store that bears one of them.
    review.known_uids.clear();
    review.save_error.reset();
    ++review.edit_counter;
}

bool comment_listed(const TextReview& review, const TextComment& comment) {
    return review.show_resolved || !comment.resolved;
}

void place_comments(TextReview& review, const ComparisonView* view) {
    review.placements.clear();
    // Uids are recorded ahead of the early return, since a save can happen while no view or
    // paragraphs are present.
    if (review.store)
        for (const TextComment& comment : review.store->comments) review.known_uids.insert(comment.uid);
    if (!review.store || !review.paragraphs || !view) return;
    const CommentParagraphs& paragraphs = *review.paragraphs;
    for (const TextComment& comment : review.store->comments) {
        CommentPlacement placement;
        placement.comment = comment.id;
        const AnchorMatch match = locate_anchor(paragraphs, comment.anchor);
        placement.found = match.found;
        // The comment paragraphs and the view count the document's paragraphs alike.
        if (match.paragraph < paragraphs.paragraphs.size() && match.paragraph < view->paragraph_rows.size() &&
            view->paragraph_rows[match.paragraph]) {
            const ParagraphRow& at = *view->paragraph_rows[match.paragraph];
            placement.kind = CommentPlacement::Kind::InText;
            placement.row = at.row;
            placement.block = at.position;
            if (match.found) {
                // The match is in the bytes of one side's text; highlights and clicks use the
                // paragraph's full text, hence the conversion.
                const auto [start, end] =
                    full_text_range(paragraphs.paragraphs[match.paragraph], match.start, match.end);
                placement.start = start;
                placement.end = end;
            }
        }
        review.placements.push_back(placement);
    }
}

const TextComment* find_text_comment(const TextReview& review, std::uint32_t id) {
    return review.store ? find_comment(*review.store, id) : nullptr;
}

std::size_t open_comment_count(const TextReview& review) {
    if (!review.store) return 0;
    // Hidden or shown makes no difference here: show_resolved is not consulted.
    return static_cast<std::size_t>(std::count_if(review.store->comments.begin(), review.store->comments.end(),
                                                  [](const TextComment& comment) { return !comment.resolved; }));
}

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

std::vector<std::uint32_t> ordered_comment_ids(const TextReview& review) {
    if (!review.store) return {};
    std::vector<const CommentPlacement*> kept;
    // A placement can outlive its comment, because delete_text_comment does not place the comments
    // again; those without a listed comment are dropped here.
    for (const CommentPlacement& placement : review.placements)
        if (const TextComment* comment = find_text_comment(review, placement.comment);
            comment && comment_listed(review, *comment))
            kept.push_back(&placement);
    const auto key = [](const CommentPlacement* p) {
        // False sorts before true, so comments without a row come after all those with one. Rows
        // 4, none and 2 come out as 2, 4, none. The id is the last key, which gives comments on
        // the same words a fixed order.
        return std::tuple(!p->row.has_value(), p->row.value_or(0), p->block, p->start, p->comment);
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const auto* a, const auto* b) { return key(a) < key(b); });
    std::vector<std::uint32_t> ids;
    ids.reserve(kept.size());
    for (const CommentPlacement* placement : kept) ids.push_back(placement->comment);
    return ids;
}

bool step_comment(TextReview& review, bool forward) {
    const std::vector<std::uint32_t> ordered = ordered_comment_ids(review);
    if (ordered.empty()) return false;
    // A selected comment missing from the ordered list is treated like none, and the step goes to
    // the first or the last comment.
    const auto at =
        review.selected_comment ? std::find(ordered.begin(), ordered.end(), *review.selected_comment) : ordered.end();
    std::size_t target = forward ? 0 : ordered.size() - 1;
    if (at != ordered.end()) {
        const auto i = static_cast<std::size_t>(at - ordered.begin());
        // Held at both ends: with three comments, forward from index 2 gives min(3, 2) = 2, and
        // back from 0 stays at 0 instead of wrapping the unsigned index.
        target = forward ? std::min(i + 1, ordered.size() - 1) : (i == 0 ? 0 : i - 1);
    }
    review.selected_comment = ordered[target];
    // While a usable selection remains, comment_input_changed takes typing to be for a new
    // comment, so the selection must go before the stepped-to comment can be edited.
    review.selection.reset();
    review.selecting = false;
    sync_comment_input(review);
    return true;
}

namespace {

// The fill of an open comment's highlight: the first of its tags that has a
// colour gives it, a little stronger on the current comment.
std::uint32_t highlight_fill(const CommentFile& file, const TextComment& comment, bool current, bool dark) {
    // A tag without a colour, or with one that does not parse, is passed over and the next tag is
    // tried; the default fill is used when none is left.
    for (const std::string& tag : comment.tags) {
        const auto named = file.tag_colours.find(tag);
        if (named == file.tag_colours.end()) continue;
        const std::optional<TagColour> colour = parse_tag_colour(named->second);
        if (!colour) continue;
        const kit::Rgba rgb = tag_colour_rgba(*colour, dark);
        // Packed as red, green, blue, alpha from the high byte down: 0x12, 0x34 and 0x56 give
        // 0x12345640, or 0x12345688 for the current comment. Each part is widened first so that
        // the shifts are done in 32 unsigned bits.
        return (std::uint32_t{rgb.red} << 24) | (std::uint32_t{rgb.green} << 16) | (std::uint32_t{rgb.blue} << 8) |
               (current ? 0x88U : 0x40U);
    }
    return current ? kCurrentHighlightFill : kHighlightFill;
}

std::optional<TagColour> tag_colour_of(const CommentFile& file, const std::string& tag) {
    const auto named = file.tag_colours.find(tag);
    return named == file.tag_colours.end() ? std::nullopt : parse_tag_colour(named->second);
}

}  // namespace

RowTextComments comment_highlights(const TextReview& review, std::size_t view_row, bool dark) {
    RowTextComments out;
    if (!review.store) return out;
    const CommentFile& file = *review.store;
    std::vector<const CommentPlacement*> on_row;
    // The row is optional, and an empty one equals no row number, so unplaced comments are left
    // out.
    for (const CommentPlacement& placement : review.placements)
        if (placement.row == view_row) on_row.push_back(&placement);
    // Cards and highlights follow the order of the text within the row, with the id deciding
    // between comments that start at the same byte.
    std::stable_sort(on_row.begin(), on_row.end(), [](const auto* a, const auto* b) {
        return std::tuple(a->block, a->start, a->comment) < std::tuple(b->block, b->start, b->comment);
    });
    for (const CommentPlacement* placement : on_row) {
        const TextComment* comment = find_text_comment(review, placement->comment);
        if (!comment || !comment_listed(review, *comment)) continue;
        const bool current = review.selected_comment == comment->id;
        // A resolved comment, or one whose words were not found, still gets its card below but no
        // highlight.
        if (!comment->resolved && placement->found && placement->start < placement->end)
            out.highlights.push_back(CommentHighlight{placement->start, placement->end, placement->block,
                                                      highlight_fill(file, *comment, current, dark)});
        TextCommentCard card;
        card.author = comment->author;
        card.created = comment->created;
        card.quote = comment->anchor.quote;
        card.text = comment->text;
        for (const std::string& tag : comment->tags) card.tags.emplace_back(tag, tag_colour_of(file, tag));
        for (const Reply& reply : comment->replies) card.replies.emplace_back(reply.author, reply.text);
        card.id = comment->id;
        card.resolved = comment->resolved.has_value();
        card.current = current;
        card.words_not_found = !placement->found;
        if (comment->carried) card.carried = comment->carried->state;
        out.cards.push_back(std::move(card));
    }
    // The selection is added after the comments' highlights, with its ends put in ascending order
    // since a drag may run backwards. It is drawn during the drag too, as selecting is not tested.
    if (const std::optional<TextSelection>& selection = review.selection;
        selection && selection->row == view_row && selection->anchor != selection->head)
        out.highlights.push_back(CommentHighlight{std::min(selection->anchor, selection->head),
                                                  std::max(selection->anchor, selection->head), selection->block,
                                                  kSelectionFill});
    return out;
}

// Follows one mouse gesture. A press replaces any earlier selection with an empty one, drags widen
// it, and a release either finishes it or reports a click. Drags and releases count only in the
// row and block of the press; elsewhere they return the default step and change nothing.
WordSelectionStep select_words(TextReview& review, std::size_t view_row, std::size_t block, SelectPhase phase,
                               std::size_t offset, std::string_view text) {
    using Kind = WordSelectionStep::Kind;
    if (!review.store || !review.paragraphs) return {};
    std::optional<TextSelection>& selection = review.selection;
    const bool same_place = selection && selection->row == view_row && selection->block == block;
    // The pressed byte is kept apart from the widened ends, and each move starts again from it, so
    // dragging back shrinks the selection.
    const auto move_to = [&](std::size_t at) {
        selection->pointer = at;
        std::tie(selection->anchor, selection->head) = whole_word_ends(text, selection->pressed, at);
    };
    switch (phase) {
    case SelectPhase::Press:
        selection = TextSelection{view_row, block, offset, offset, offset, offset};
        review.selecting = true;
        return {Kind::Moved, std::nullopt};
    case SelectPhase::Drag:
        // The pointer holds the last raw offset, so a drag event that is still on the same byte
        // causes no further step.
        if (!same_place || !review.selecting || selection->pointer == offset) return {};
        move_to(offset);
        return {Kind::Moved, std::nullopt};
    case SelectPhase::Release: break;
    }
    if (!same_place || !review.selecting) return {};
    // selection_usable refuses a selection while this flag is set, so it is cleared before
    // Selected is returned.
    review.selecting = false;
    // Ending on the pressed byte makes a click, even if the pointer went elsewhere in between; the
    // selection is then dropped.
    if (selection->pressed != offset) {
        move_to(offset);
        return {Kind::Selected, std::nullopt};
    }
    selection.reset();
    // The first listed comment in placement order that covers the byte takes the click. The end is
    // exclusive: for words at 5 to 9, byte 8 hits and byte 9 does not.
    for (const CommentPlacement& placement : review.placements) {
        if (placement.row != view_row || placement.block != block || !placement.found) continue;
        if (offset < placement.start || offset >= placement.end) continue;
        const TextComment* comment = find_text_comment(review, placement.comment);
        if (comment && comment_listed(review, *comment)) return {Kind::Clicked, comment->id};
    }
    return {Kind::Clicked, std::nullopt};
}

// Widens a dragged range to whole words and keeps its direction. In "old red barn", pressing at 1
// and pointing at 6 touches the words at 0 to 3 and 4 to 7, so the ends become 0 and 7; dragging
// from 6 to 1 gives 7 and 0. A range within a single word is returned unchanged, so part of a word
// can be selected. Offsets beyond the text are also returned as they came.
std::pair<std::size_t, std::size_t> whole_word_ends(std::string_view text, std::size_t pressed, std::size_t pointer) {
    if (pressed == pointer || pressed > text.size() || pointer > text.size()) return {pressed, pointer};
    // The words of the text as [start, end) byte ranges.
    std::vector<std::pair<std::size_t, std::size_t>> words;
    std::size_t at = 0;
    // Byte positions are rebuilt by adding up token lengths, which holds only as long as the
    // tokens cover the text without gaps.
    for (const Token& token : tokenize(text)) {
        if (token.kind == TokenKind::Word) words.emplace_back(at, at + token.text.size());
        at += token.text.size();
    }
    // The word that holds the character at the byte, if any.
    const auto word_of = [&](std::size_t byte) -> std::optional<std::pair<std::size_t, std::size_t>> {
        for (const auto& word : words)
            if (word.first <= byte && byte < word.second) return word;
        return std::nullopt;
    };
    const std::size_t low = std::min(pressed, pointer);
    const std::size_t high = std::max(pressed, pointer);
    const auto first = word_of(low);
    // The high end is exclusive, so the last character covered is the one before it; testing the
    // end itself would pull in a word that the drag only reached the edge of. The ends differ
    // here, so high is at least 1.
    const auto last = word_of(high - 1);
    if (first && first == last) return {pressed, pointer};
    // An end that is not in a word, such as on a blank, stays where it is.
    const std::size_t start = first ? first->first : low;
    const std::size_t end = last ? last->second : high;
    return pressed < pointer ? std::pair{start, end} : std::pair{end, start};
}

std::string shown_paragraph_text(const ComparisonView* view, std::size_t row, std::size_t block) {
    // Without a view or such a paragraph the result is the empty text.
    const DisplayParagraph* paragraph = view ? row_paragraph(*view, row, block) : nullptr;
    std::string text;
    if (paragraph)
        for (const DisplayRun& run : paragraph->runs) text += run.text;
    return text;
}

bool comment_input_changed(TextReview& review, std::string_view text) {
    // sync_comment_input writes the input under this guard; its text already comes from the store
    // and must not be reported as an edit.
    if (review.comment_input_guard) return false;
    review.comment_input = std::string(text);
    // With a usable selection the text is meant for a comment yet to be added: it is remembered in
    // comment_input, but the selected comment keeps its own.
    if (selection_usable(review) || !review.selected_comment) return false;
    if (review.store)
        if (TextComment* comment = find_comment(*review.store, *review.selected_comment)) comment->text = text;
    return true;
}

bool send_comment_reply(TextReview& review, std::string_view author) {
    if (!review.selected_comment || !review.store) return false;
    // A refused reply stays in the input; it is cleared only once the store has taken it.
    if (!add_reply(*review.store, *review.selected_comment, author, review.reply_input)) return false;
    review.reply_input.clear();
    return true;
}

void toggle_comment_resolved(TextReview& review, std::uint32_t id, std::string_view name) {
    if (!review.store) return;
    const TextComment* comment = find_comment(*review.store, id);
    // An open comment is resolved under the given name, and a resolved one is opened again by
    // passing no name.
    const bool open = comment && !comment->resolved;
    set_comment_resolved(*review.store, id, open ? std::optional<std::string>(name) : std::nullopt);
}

void toggle_current_comment_tag(TextReview& review, std::uint32_t id, std::string_view tag) {
    if (!review.store) return;
    const TextComment* comment = find_comment(*review.store, id);
    const bool has = comment && std::find(comment->tags.begin(), comment->tags.end(), tag) != comment->tags.end();
    toggle_comment_tag(*review.store, id, tag, !has);
}

void delete_text_comment(TextReview& review, std::uint32_t id) {
    // The order has to be read before the removal, while the comment still has neighbours to be
    // found by.
    const std::vector<std::uint32_t> ordered = ordered_comment_ids(review);
    // The following comment is selected next, or the one before when the last is deleted: of 4, 7
    // and 9, deleting either 4 or 9 selects 7. For a lone or unlisted comment nothing is selected.
    std::optional<std::uint32_t> next;
    if (const auto at = std::find(ordered.begin(), ordered.end(), id); at != ordered.end() && ordered.size() > 1)
        next = at + 1 != ordered.end() ? *(at + 1) : *(at - 1);
    remove_text_comment(review, id);
    // Set after the removal, which clears the selection itself when the removed comment was the
    // selected one.
    review.selected_comment = next;
    sync_comment_input(review);
}

void sync_comment_input(TextReview& review) {
    const TextComment* comment =
        review.selected_comment ? find_text_comment(review, *review.selected_comment) : nullptr;
    const std::string text = comment ? comment->text : std::string();
    // Equal text is not written again, which leaves the input alone when nothing has changed.
    if (review.comment_input == text) return;
    review.comment_input_guard = true;
    review.comment_input = text;
    review.comment_input_guard = false;
}

void merge_stored_comments(CommentFile& store, const CommentFile& stored,
                           const std::unordered_set<std::string>& known_uids) {
    std::unordered_set<std::string> uids;
    std::unordered_set<std::uint32_t> ids;
    // Ends up above both counters and every id on either side. The incoming comments are gathered
    // first for this reason: numbering them while reading could hand out an id that a later one
    // already has.
    std::uint32_t next_id = std::max(store.next_id, stored.next_id);
    for (const TextComment& comment : store.comments) {
        uids.insert(comment.uid);
        ids.insert(comment.id);
        next_id = std::max(next_id, comment.id + 1);
    }
    std::vector<TextComment> taken;
    for (const TextComment& comment : stored.comments) {
        // Skips what the store already holds, where its own version wins over the file's, and what
        // it once held and has since removed.
        if (uids.contains(comment.uid) || known_uids.contains(comment.uid)) continue;
        taken.push_back(comment);
        next_id = std::max(next_id, comment.id + 1);
    }
    for (TextComment& comment : taken) {
        // If the store holds 5, the file brings another 5 and a 6, and both counters are at 7, the
        // incoming 5 becomes 7, the 6 keeps its id and the counter ends at 8.
        if (!ids.insert(comment.id).second) {
            comment.id = next_id++;
            ids.insert(comment.id);
        }
        // A tag takes the spelling that interning returns; when it returns none, the comment keeps
        // the tag as written.
        for (std::string& tag : comment.tags)
            if (std::optional<std::string> interned = intern_tag(store.tags, tag)) tag = *interned;
        store.comments.push_back(std::move(comment));
    }
    store.next_id = next_id;
}

Status save_text_comments(TextReview& review) {
    if (!review.store || !review.location || review.location->file.empty()) return {};
    // The file holds comments that were never loaded, so writing this store over it would lose
    // them.
    if (review.location->read_error) return fail(*review.location->read_error);
    const std::filesystem::path& path = review.location->file;
    // Held until the function returns, so that no other holder of this lock can write between the
    // read and the store.
    Result<FileLock> lock = lock_file(path);
    if (!lock) return fail(std::move(lock.error()));
    // Every failure below returns with review.store untouched, because the merge is done on a copy
    // that replaces it only after the write.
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
    // Comments taken from the file count as held from here on, like those the store had before.
    for (const TextComment& comment : merged.comments) review.known_uids.insert(comment.uid);
    review.store = std::move(merged);
    return {};
}

bool remove_text_comment(TextReview& review, std::uint32_t id) {
    if (!review.store) return false;
    std::vector<TextComment>& comments = review.store->comments;
    const auto at = std::find_if(comments.begin(), comments.end(), [&](const TextComment& c) { return c.id == id; });
    if (at == comments.end()) return false;
    // Read from the comment before the erase destroys it; this is what stops the next save from
    // merging it back in.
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
    // The end of the text is a valid boundary and has no byte to look at, hence the size test.
    const auto inside_character = [&](std::size_t at) {
        return at < shown_text.size() && is_utf8_continuation(shown_text[at]);
    };
    if (high > shown_text.size() || inside_character(low) || inside_character(high)) return {};
    std::string words = collapse_whitespace(shown_text.substr(low, high - low));
    constexpr std::size_t kShownWhole = 90;
    // The limit counts characters, not bytes, and applies after white space is collapsed, so a
    // long run of blanks does not cause a cut.
    if (character_count(words) <= kShownWhole) return words;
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
    // Picked tags alone are enough for a comment; only a blank text without any tag is turned
    // down.
    if (text.empty() && review.picked_tags.empty()) return {Kind::NothingToStore};
    if (!view || !review.paragraphs) return {};
    const TextSelection& selection = *review.selection;
    const auto first = view->row_first_paragraph.find(selection.row);
    if (first == view->row_first_paragraph.end()) return {};
    // The view gives the row's first paragraph, and the block counts on from there: first 20 and
    // block 2 is paragraph 22.
    const std::size_t index = first->second + selection.block;
    const std::vector<CommentParagraph>& paragraphs = review.paragraphs->paragraphs;
    if (index >= paragraphs.size() || paragraphs[index].runs.empty()) return {Kind::DeletedWords};
    const CommentParagraph& paragraph = paragraphs[index];
    // The row shows the paragraph's full text; anchors count in the revised side's text only.
    const std::size_t start = side_text_offset(paragraph, std::min(selection.anchor, selection.head));
    const std::size_t end = side_text_offset(paragraph, std::max(selection.anchor, selection.head));
    // Both ends fall on the same offset of the revised text when only deleted words are selected,
    // which leaves nothing to anchor on.
    if (start >= end) return {Kind::DeletedWords};
    if (!review.store) return {};
    const TextAnchor anchor = make_anchor(*review.paragraphs, index, start, end);
    const std::uint32_t id = append_comment(*review.store, anchor, text, review.picked_tags, author);
    // This ends the life of the object that the local selection refers to; the offsets needed from
    // it are already in the anchor.
    review.selection.reset();
    review.picked_tags.clear();
    // Gives the new comment its placement and records its uid. The input is synced only after the
    // comment is selected, since it shows the selected comment's text.
    place_comments(review, view);
    review.selected_comment = id;
    sync_comment_input(review);
    return {Kind::Added, id};
}

}  // namespace vantorel
