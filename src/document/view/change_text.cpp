/*
 * Turns a change into text, either as the plain words of its runs or with a separator between what
 * was taken out and what was put in. Both forms first try to name a paragraph change of white
 * space alone, and fall back to a mark or a fixed phrase when a part's words are blank. Table rows
 * are read cell by cell, through a work list that the two forms share. A separate path builds a
 * paragraph's excerpt for one part, cutting removed text outside that part and shifting the byte
 * offsets tied to the text.
 */
#include "document/view/change_text.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "document/display/paragraphs.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

std::string paragraph_text(const DisplayParagraph& paragraph) {
    std::string text;
    for (const DisplayRun& run : paragraph.runs) text += run.text;
    return text;
}

// The byte ranges cut out of an excerpt, in text order and disjoint, with
// the running total of their lengths for logarithmic lookups.
struct RemovedRanges {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [start, end)
    std::vector<std::size_t> before;                          // bytes removed before range k

    // Ranges must be added in text order and without overlap, because the lookups search them by
    // start. The total is worked out before the new range goes in: after [2, 5) and [8, 10),
    // `before` holds 0 and 3.
    void add(std::size_t start, std::size_t end) {
        before.push_back(ranges.empty() ? 0 : before.back() + (ranges.back().second - ranges.back().first));
        ranges.emplace_back(start, end);
    }
    bool empty() const { return ranges.empty(); }

    // The last range starting at or before the position, or none.
    std::optional<std::size_t> last_at_or_before(std::size_t position) const {
        // Finds the first range that starts after the position, so the one ahead of it is the
        // answer. There is none when the position lies before the first range.
        auto it = std::upper_bound(ranges.begin(), ranges.end(), position,
                                   [](std::size_t p, const auto& range) { return p < range.first; });
        if (it == ranges.begin()) return std::nullopt;
        return static_cast<std::size_t>(it - ranges.begin()) - 1;
    }
    // A position inside a removed range lands where that range began.
    std::size_t shifted(std::size_t position) const {
        auto k = last_at_or_before(position);
        if (!k) return position;
        const auto& [start, end] = ranges[*k];
        // Takes off the earlier ranges in full and this one only up to the position. With [2, 5)
        // and [8, 10) removed, 9 becomes 9 - (3 + 9 - 8) = 5, and 12 becomes 12 - (3 + 10 - 8) =
        // 7.
        return position - (before[*k] + std::min(end, position) - start);
    }
    bool contains(std::size_t position) const {
        // The end is exclusive, so a position right after removed text counts as kept.
        auto k = last_at_or_before(position);
        return k && position < ranges[*k].second;
    }
};

// Pictures inside removed text go with it.
void retain_images_outside(std::vector<ImageRef>& images, const RemovedRanges& removed) {
    // Has to come before the shift, as the ranges are positions in the uncut text.
    std::erase_if(images, [&](const ImageRef& image) { return removed.contains(image.offset); });
    for (ImageRef& image : images) image.offset = removed.shifted(image.offset);
}

}  // namespace

std::string change_text_with_tab(const ChangeTarget& target) {
    if (const DisplayParagraph* paragraph = target.paragraph()) return paragraph_text(*paragraph);
    std::string text;
    const DisplayRow& row = *target.row();
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c) text += '\t';
        // Each cell starts from an empty string, since `blocks_text` puts a line feed ahead of a
        // paragraph whenever its string already holds text. Appending straight to `text` would put
        // one after the tab.
        std::string cell;
        blocks_text(row.cells[c].blocks, cell);
        text += cell;
    }
    return text;
}

std::optional<std::string> white_space_change_name(const BlockChange& change) {
    const DisplayParagraph* paragraph = change.target.paragraph();
    if (!paragraph) return std::nullopt;
    // The mark of a paragraph whose text stays, changed beside it (two
    // paragraphs joined with a space put between them), shows as its own
    // "¶"; a part that holds the mark reads "¶", and a paragraph of nothing
    // but new or old white space is an empty one.
    const bool properties = paragraph->properties_changed && (!change.part || change.part->includes_properties);
    if (properties || (change.part && change.part->includes_mark)) return std::nullopt;
    // This also holds for a paragraph without runs, where no run can be an unchanged one.
    if (!change.part && paragraph->mark != RevisionMark::None &&
        std::ranges::none_of(paragraph->runs, [](const DisplayRun& run) { return !is_changed_run(run); }))
        return std::nullopt;
    const std::size_t start = change.part ? change.part->start : 0;
    // The end is cut to the runs that exist. A start at or past it simply leaves the loop nothing
    // to do.
    const std::size_t end = std::min(change.part ? change.part->end : paragraph->runs.size(), paragraph->runs.size());
    std::string text;
    bool inserted = false;
    bool deleted = false;
    for (std::size_t i = start; i < end; ++i) {
        const DisplayRun& run = paragraph->runs[i];
        if (!is_changed_run(run)) continue;
        if (run.formatting_changed) return std::nullopt;
        if (run.mark == RevisionMark::Inserted)
            inserted = true;
        else if (run.mark == RevisionMark::Deleted)
            deleted = true;
        else
            return std::nullopt;  // moved text
        // Text of both kinds is gathered in run order, so a space deleted and a tab inserted are
        // judged together and described as "changed".
        text += run.text;
    }
    return white_space_change_text(text, inserted && deleted ? "changed" : inserted ? "inserted" : "deleted");
}

std::string change_text(const BlockChange& change) {
    if (std::optional<std::string> name = white_space_change_name(change)) return std::move(*name);
    if (!change.part) return change_text_with_tab(change.target);
    // A part is made only for a paragraph, so the target cannot be a row here.
    const DisplayParagraph& paragraph = *change.target.paragraph();
    const ChangePart& part = *change.part;
    std::string text;
    const std::size_t end = std::min(part.end, paragraph.runs.size());
    for (std::size_t i = part.start; i < end; ++i) text += paragraph.runs[i].text;
    // Blank words would name nothing. The part for changed properties has start and end 0, so it
    // gathers no text and reads "(paragraph formatting)".
    if (!is_blank_text(text)) return text;
    return part.includes_mark ? "\xC2\xB6" : "(paragraph formatting)";
}

void append_shown_piece(std::vector<ShownPiece>& pieces, ShownPiece piece) {
    if (piece.text.empty()) return;
    // Pieces are joined by exact mark, so deleted text next to text moved away stays two pieces
    // even though both are removed.
    if (!pieces.empty() && pieces.back().mark == piece.mark)
        pieces.back().text += piece.text;
    else
        pieces.push_back(std::move(piece));
}

std::vector<ShownPiece> shown_run_pieces(const DisplayParagraph& paragraph, std::size_t first, std::size_t end) {
    std::vector<ShownPiece> pieces;
    end = std::min(end, paragraph.runs.size());
    for (std::size_t i = first; i < end; ++i) {
        const DisplayRun& run = paragraph.runs[i];
        // Empty runs are passed over before the marks are compared, so one lying between deleted
        // and inserted words does not hide the replacement.
        if (run.text.empty()) continue;
        // Compares with the last piece before the run is added. Deleted "99.8" followed by
        // inserted "99.5" gives three pieces, while an unchanged run with text between them
        // prevents the separator.
        if (!pieces.empty() && is_replacement(pieces.back().mark, run.mark))
            pieces.push_back({std::string(kReplacementSeparator), RevisionMark::None});
        append_shown_piece(pieces, {run.text, run.mark});
    }
    return pieces;
}

std::string shown_change_text(const BlockChange& change) {
    const DisplayParagraph* found = change.target.paragraph();
    if (found == nullptr) return shown_text_with_tab(change.target);
    if (std::optional<std::string> name = white_space_change_name(change)) return std::move(*name);
    const DisplayParagraph& paragraph = *found;
    std::string text;
    const std::size_t start = change.part ? change.part->start : 0;
    const std::size_t end = change.part ? change.part->end : paragraph.runs.size();
    for (const ShownPiece& piece : shown_run_pieces(paragraph, start, end)) text += piece.text;
    if (!is_blank_text(text)) return text;
    // Reached when the shown words are blank, so that a part still gets its mark or phrase.
    return change_text(change);
}

namespace {

// blocks_text, each paragraph's text appended by `paragraph_text`.
template <class ParagraphText>
void blocks_text_by(const std::vector<DisplayBlock>& blocks, std::string& text, ParagraphText paragraph_text) {
    // A work list of block ranges stands in for recursion into nested tables.
    struct Frame {
        const std::vector<DisplayBlock>* blocks;
        std::size_t next;
    };
    std::vector<Frame> stack{{&blocks, 0}};
    while (!stack.empty()) {
        // This reference dies when cells are pushed below, as the stack may then move. The
        // position is therefore advanced first, and afterwards only the block itself is used,
        // which does not live on the stack.
        Frame& frame = stack.back();
        if (frame.next >= frame.blocks->size()) {
            stack.pop_back();
            continue;
        }
        const DisplayBlock& block = (*frame.blocks)[frame.next++];
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            // The line feed depends on text already gathered, not on the paragraph count: "", "a",
            // "b" gives "a\nb", while "a", "", "b" keeps its empty line.
            if (!text.empty()) text += '\n';
            paragraph_text(*paragraph, text);
            continue;
        }
        // The current frame stays beneath the cells, so the blocks after the table are read once
        // its cells are done.
        const DisplayTable& table = *block.table();
        // Cells go on the stack last to first, so that the first is read first.
        for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                stack.push_back({&cell->blocks, 0});
    }
}

void append_runs(const DisplayParagraph& paragraph, std::string& text) {
    for (const DisplayRun& run : paragraph.runs) text += run.text;
}

void append_shown_runs(const DisplayParagraph& paragraph, std::string& text) {
    for (const ShownPiece& piece : shown_run_pieces(paragraph, 0, paragraph.runs.size())) text += piece.text;
}

}  // namespace

void blocks_text(const std::vector<DisplayBlock>& blocks, std::string& text) {
    blocks_text_by(blocks, text, append_runs);
}

std::string shown_text_with_tab(const ChangeTarget& target) {
    std::string text;
    if (const DisplayParagraph* paragraph = target.paragraph()) {
        append_shown_runs(*paragraph, text);
        return text;
    }
    const DisplayRow& row = *target.row();
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c) text += '\t';
        std::string cell;
        blocks_text_by(row.cells[c].blocks, cell, append_shown_runs);
        text += cell;
    }
    return text;
}

DisplayParagraph change_excerpt(const DisplayParagraph& paragraph, const ChangePart& part) {
    DisplayParagraph excerpt;
    RemovedRanges removed;
    std::vector<DisplayRun> runs;
    std::size_t position = 0;
    for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
        const DisplayRun& run = paragraph.runs[i];
        // Counted over the uncut text, removed runs included, because the paragraph's stored
        // offsets refer to that.
        const std::size_t start = position;
        position += run.text.size();
        if (i >= part.start && i < part.end) {
            runs.push_back(run);
        } else if (is_removed(run.mark)) {
            // An empty run cuts nothing, and leaving it out keeps `removed` empty when no offset
            // has to move.
            if (!run.text.empty()) removed.add(start, position);
        } else {
            // Changed text outside the part that still stands in the revised document stays, but
            // loses its mark.
            runs.push_back(DisplayRun{run.text, false, RevisionMark::None});
        }
    }
    excerpt.runs = merge_runs(std::move(runs));
    excerpt.mark = part.includes_mark ? paragraph.mark : RevisionMark::None;
    excerpt.properties_changed = part.includes_properties && paragraph.properties_changed;
    if (excerpt.properties_changed) excerpt.property_words = paragraph.property_words;

    excerpt.style_id = paragraph.style_id;
    excerpt.format = paragraph.format;
    excerpt.mark_style = paragraph.mark_style;
    excerpt.list_label = paragraph.list_label;
    excerpt.revision_ids = paragraph.revision_ids;
    excerpt.page = paragraph.page;
    excerpt.has_numbering = paragraph.has_numbering;
    excerpt.ends_section = paragraph.ends_section;

    // With nothing cut, each position still fits and the lists can be copied as they are.
    if (removed.empty()) {
        excerpt.style_spans = paragraph.style_spans;
        excerpt.comment_anchors = paragraph.comment_anchors;
        excerpt.breaks = paragraph.breaks;
        excerpt.images = paragraph.images;
        excerpt.page_fields = paragraph.page_fields;
        return excerpt;
    }

    std::vector<StyleSpan> spans;
    std::size_t span_start = 0;
    for (const StyleSpan& span : paragraph.style_spans) {
        const std::size_t span_end = span_start + span.length;
        // What is left of a span is the distance between its shifted ends. With [2, 5) cut, a span
        // over [0, 6) keeps 3 bytes, and one over [3, 5) shrinks to 0 and is dropped.
        const std::size_t length = removed.shifted(span_end) - removed.shifted(span_start);
        if (length > 0) spans.push_back(StyleSpan{span.style, length});
        span_start = span_end;
    }
    excerpt.style_spans = merge_style_spans(std::move(spans));

    for (const BreakMark& mark : paragraph.breaks) {
        // A break at the first byte of cut text goes with it, while one right behind the cut stays
        // and moves to where the cut began.
        if (removed.contains(mark.offset)) continue;
        excerpt.breaks.push_back(BreakMark{removed.shifted(mark.offset), mark.kind, mark.revised});
    }
    excerpt.images = paragraph.images;
    retain_images_outside(excerpt.images, removed);
    for (const PageFieldMark& field : paragraph.page_fields) {
        // The start alone decides whether a field is kept.
        if (removed.contains(field.start)) continue;
        PageFieldMark moved = field;
        moved.start = removed.shifted(field.start);
        excerpt.page_fields.push_back(moved);
    }
    // Unlike breaks and pictures, anchors are not dropped. One inside cut text moves to where the
    // cut began, so its comment stays attached to the excerpt.
    for (const CommentAnchor& anchor : paragraph.comment_anchors) {
        CommentAnchor moved = anchor;
        moved.offset = removed.shifted(anchor.offset);
        excerpt.comment_anchors.push_back(std::move(moved));
    }
    return excerpt;
}

}  // namespace vantorel
