/*
 * Cuts paragraphs, table rows and block lists down to one side of a comparison, building new
 * values and leaving the input as it is. For a paragraph, the runs are first turned into byte
 * ranges that tie the full text, holding the runs of both sides, to the shorter text of the side.
 * Style spans, breaks, comment anchors and pictures are then carried over from the full paragraph
 * through those same ranges. Rows and block lists call each other to work down through nested
 * tables, with paragraphs at the bottom.
 */
#include "document/pages/side_pages.h"

#include <string_view>

#include "document/pages/page_fields.h"

namespace vantorel {

namespace {

// Has to match what the runs hold in a picture's place, since both its length and its bytes decide
// whether a picture survives.
constexpr std::string_view kPicturePlaceholder = "[image]";

// Bytes [full_start, full_end) of the paragraph's text that stand at
// side_start of the side's text.
struct KeptRange {
    std::size_t full_start = 0;
    std::size_t full_end = 0;
    std::size_t side_start = 0;
};

// Counts two positions at once: `full` moves over each run, `on_side` only over the kept ones.
// Runs "ab" kept, "cd" cut and "ef" kept give {0, 2, 0} and {4, 6, 2}.
std::vector<KeptRange> kept_ranges(const DisplayParagraph& paragraph, Side side) {
    std::vector<KeptRange> ranges;
    std::size_t full = 0;
    std::size_t on_side = 0;
    for (const DisplayRun& run : paragraph.runs) {
        const std::size_t length = run.text.size();
        if (belongs_to_side(run.mark, side)) {
            ranges.push_back(KeptRange{full, full + length, on_side});
            on_side += length;
        }
        full += length;
    }
    return ranges;
}

// Where an offset of the full text stands in the side's text: the first
// range holding it, both ends included.
std::optional<std::size_t> side_offset(const std::vector<KeptRange>& ranges, std::size_t offset) {
    // With both ends included, an offset on the edge of a cut run still has a place. With {0, 2,
    // 0} and {4, 6, 2}, offsets 2 and 4 both give 2, while 3 lies inside the cut text and gives
    // none.
    for (const KeptRange& range : ranges)
        if (range.full_start <= offset && offset <= range.full_end) return range.side_start + offset - range.full_start;
    return std::nullopt;
}

// Span lengths count over the full text, so the spans are walked again from zero for each range,
// which takes the part it shares with them.
std::vector<StyleSpan> side_style_spans(const std::vector<StyleSpan>& spans, const std::vector<KeptRange>& ranges) {
    std::vector<StyleSpan> out;
    for (const KeptRange& range : ranges) {
        std::size_t start = 0;
        for (const StyleSpan& span : spans) {
            const std::size_t end = start + span.length;
            const std::size_t from = std::max(start, range.full_start);
            const std::size_t to = std::min(end, range.full_end);
            // Advanced before the skip below, or the next span would be measured from the wrong
            // place.
            start = end;
            if (to <= from) continue;
            // Pieces of one style that meet once the text between them is cut become a single
            // span.
            if (!out.empty() && same_run_style(out.back().style, span.style)) {
                out.back().length += to - from;
            } else {
                out.push_back(StyleSpan{span.style, to - from});
            }
        }
    }
    return out;
}

bool break_kept(const BreakMark& mark, Side side) {
    if (side == Side::Revised) return mark.revised;
    return mark.kind != BreakKind::RenderedPage;
}

}  // namespace

std::optional<DisplayParagraph> side_page_paragraph(const DisplayParagraph& paragraph, Side side) {
    std::optional<DisplayParagraph> copy = side_paragraph(paragraph, side);
    if (!copy) return std::nullopt;
    const std::vector<KeptRange> ranges = kept_ranges(paragraph, side);
    copy->style_spans = side_style_spans(paragraph.style_spans, ranges);

    // Refilled from the full paragraph, because its offsets are the ones the ranges can translate.
    copy->breaks.clear();
    for (const BreakMark& mark : paragraph.breaks) {
        if (!break_kept(mark, side)) continue;
        if (const std::optional<std::size_t> at = side_offset(ranges, mark.offset)) {
            BreakMark moved = mark;
            moved.offset = *at;
            copy->breaks.push_back(moved);
        }
    }

    copy->comment_anchors.clear();
    for (const CommentAnchor& anchor : paragraph.comment_anchors) {
        if (const std::optional<std::size_t> at = side_offset(ranges, anchor.offset)) {
            CommentAnchor moved = anchor;
            moved.offset = *at;
            copy->comment_anchors.push_back(std::move(moved));
        }
    }

    copy->images.clear();
    const std::string text = side_text(*copy, side == Side::Original ? TextSide::Original : TextSide::Revised);
    for (const ImageRef& image : paragraph.images) {
        // Both ends must have a place and still lie 7 bytes apart. If two bytes in the middle of
        // the placeholder are cut, the ends come out 5 apart and the picture is dropped.
        const std::optional<std::size_t> start = side_offset(ranges, image.offset);
        const std::optional<std::size_t> end = side_offset(ranges, image.offset + kPicturePlaceholder.size());
        if (!start || !end || *end != *start + kPicturePlaceholder.size() ||
            std::string_view(text).substr(*start, kPicturePlaceholder.size()) != kPicturePlaceholder)
            continue;
        ImageRef moved = image;
        moved.offset = *start;
        copy->images.push_back(std::move(moved));
    }

    // The text has to be copied out before the reset, which destroys it.
    if (side == Side::Original && copy->list_label && copy->list_label->original_text) {
        copy->list_label->text = *copy->list_label->original_text;
        copy->list_label->original_text.reset();
    }
    return copy;
}

std::optional<DisplayRow> side_page_table_row(const DisplayRow& row, Side side) {
    if (!belongs_to_side(row.mark, side)) return std::nullopt;
    DisplayRow copy;
    copy.grid = row.grid;
    copy.width = row.width;
    copy.cell_margins = row.cell_margins;
    copy.indent = row.indent;
    copy.height = row.height;
    copy.header = row.header;
    copy.cant_split = row.cant_split;
    copy.mark = row.mark;
    copy.cells.reserve(row.cells.size());
    for (const DisplayCell& cell : row.cells) {
        DisplayCell reduced;
        reduced.width = cell.width;
        reduced.shading = cell.shading;
        reduced.grid_span = cell.grid_span;
        reduced.vertical_merge = cell.vertical_merge;
        // The mark stays on the copy, so a cell emptied for the side still tells why it has no
        // blocks.
        reduced.mark = cell.mark;
        // A cell of the other side keeps its place and is drawn empty.
        if (belongs_to_side(cell.mark, side)) reduced.blocks = side_page_blocks(cell.blocks, side);
        copy.cells.push_back(std::move(reduced));
    }
    return copy;
}

std::vector<DisplayBlock> side_page_blocks(const std::vector<DisplayBlock>& blocks, Side side) {
    std::vector<DisplayBlock> out;
    out.reserve(blocks.size());
    for (const DisplayBlock& block : blocks) {
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            if (std::optional<DisplayParagraph> kept = side_page_paragraph(*paragraph, side))
                out.emplace_back(std::move(*kept));
            continue;
        }
        // Tables nest no deeper than the preview reads them.
        const DisplayTable& table = *block.table();
        // Begins without rows, so that only rows reduced to the side are put in and an empty
        // result can be recognised below.
        DisplayTable copy = table_without_rows(table);
        for (const DisplayRow& row : table.rows)
            if (std::optional<DisplayRow> kept = side_page_table_row(row, side)) copy.rows.push_back(std::move(*kept));
        if (!copy.rows.empty()) out.emplace_back(std::move(copy));
    }
    return out;
}

}  // namespace vantorel
