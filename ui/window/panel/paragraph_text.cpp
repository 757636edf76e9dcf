/*
 * Turns a paragraph's label, runs and paragraph mark into one display string, with styled byte
 * ranges and a table from display bytes to source bytes. The text and the table grow together,
 * because tabs and the added label make display positions differ from source positions. Comment
 * highlights are placed last: they are looked up in the finished table, and the styled pieces are
 * then recut around them. The table also serves paragraph_offset, which goes the other way, from a
 * display position to a source offset.
 */
#include "ui/window/panel/paragraph_text.h"

#include <algorithm>

#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kPilcrow = "\u00B6";
constexpr std::string_view kTabShownAs = "    ";
constexpr double kCurrentChangeAlpha = 0.18;
constexpr double kSideMarkAlpha = 0.22;

// The style of a run, or none when it is drawn in the row's own style.
std::optional<PieceStyle> run_piece_style(const PanelPalette& palette, bool side_by_side, RevisionMark mark,
                                          bool formatting_changed, bool in_current) {
    // Returning none keeps plain runs out of the piece list, so they fall back to the row's style.
    if (mark == RevisionMark::None && !formatting_changed && !in_current) return std::nullopt;
    PieceStyle style;
    // Side by side, a background is the one sign of a change, so a formatting change takes the
    // place of the mark's tint. Inline, the mark uses the text colour and a line, which leaves the
    // background free to show a formatting change as well.
    if (side_by_side) {
        if (formatting_changed)
            style.background = palette.formatting_light;
        else if (mark != RevisionMark::None)
            style.background = with_alpha(change_kind_colour(palette, mark), kSideMarkAlpha);
    } else {
        if (mark != RevisionMark::None) {
            const kit::Rgba colour = change_kind_colour(palette, mark);
            style.colour = colour;
            if (mark == RevisionMark::Inserted || mark == RevisionMark::MovedTo)
                style.underline = colour;
            else
                style.strikethrough = colour;
        }
        if (formatting_changed) style.background = palette.formatting_light;
    }
    // Set last so that it replaces a formatting ground or a mark's tint; the text colour and the
    // lines set above stay.
    if (in_current) style.background = with_alpha(palette.primary, kCurrentChangeAlpha);
    return style;
}

// The pieces recut at every piece and highlight boundary: each stretch keeps
// the first piece over it, with the background of the last highlight over it.
std::vector<TextPiece> recut_pieces(const std::vector<TextPiece>& pieces, std::span<const DisplayHighlight> highlights,
                                    std::string_view text) {
    std::vector<std::size_t> bounds;
    bounds.reserve(2 * (pieces.size() + highlights.size()));
    for (const TextPiece& piece : pieces) bounds.insert(bounds.end(), {piece.start, piece.end});
    for (const DisplayHighlight& highlight : highlights) bounds.insert(bounds.end(), {highlight.start, highlight.end});
    // After sorting and removing duplicates, no piece or highlight starts or ends inside a stretch
    // between two neighbouring bounds. A piece 0 to 10 with a highlight 4 to 6 gives the stretches
    // 0 to 4, 4 to 6 and 6 to 10.
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    // The text's end counts as a boundary, but an offset past it or inside a multi-byte character
    // does not, and a stretch touching such an offset is skipped. The size test comes first so
    // that text[at] is read only within the text.
    const auto on_boundary = [&](std::size_t at) {
        return at <= text.size() && (at == text.size() || !is_utf8_continuation(text[at]));
    };
    std::vector<TextPiece> out;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::size_t start = bounds[i];
        const std::size_t end = bounds[i + 1];
        if (!on_boundary(start) || !on_boundary(end)) continue;
        const auto covers = [&](std::size_t from, std::size_t to) { return from <= start && end <= to; };
        std::optional<PieceStyle> style;
        for (const TextPiece& piece : pieces)
            if (covers(piece.start, piece.end)) {
                style = piece.style;
                break;
            }
        const DisplayHighlight* last = nullptr;
        for (const DisplayHighlight& highlight : highlights)
            if (covers(highlight.start, highlight.end)) last = &highlight;
        // A highlight changes the background alone, so an inserted word keeps its colour and
        // underline beneath it. Over unstyled text it creates a style of its own, and a stretch
        // under neither a piece nor a highlight yields nothing.
        if (last) {
            if (!style) style.emplace();
            style->background = last->colour;
        }
        if (style) out.push_back(TextPiece{start, end, *style});
    }
    return out;
}

}  // namespace

// Alpha sits in the lowest byte here, so 0xE0A800FF gives red 0xE0, green 0xA8, blue 0 and alpha
// 255.
kit::Rgba rgba_colour(std::uint32_t rgba) {
    return kit::Rgba{static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
                     static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
}

std::vector<DisplayHighlight> highlight_runs(std::span<const CommentHighlight> highlights,
                                             std::span<const std::size_t> offsets, std::string_view text) {
    // The table never falls, so the first entry at or after an offset is found by bisection.
    const auto display = [&](std::size_t offset) {
        const auto found = std::lower_bound(offsets.begin(), offsets.end(), offset);
        const auto at = static_cast<std::size_t>(found - offsets.begin());
        // The table has one entry more than the text has bytes, and an offset beyond every entry
        // finds the position after the last one. The minimum brings that back to the text's end.
        return std::min(at, text.size());
    };
    std::vector<DisplayHighlight> out;
    for (const CommentHighlight& highlight : highlights) {
        // With the label "1." and its two-byte space before the text "abc", the table is 0, 0, 0,
        // 0, 0, 1, 2, 3. A highlight from 1 to 3 then lands on display bytes 5 to 7, which hold
        // "bc".
        const std::size_t start = display(highlight.start);
        const std::size_t end = display(highlight.end);
        if (start < end) out.push_back(DisplayHighlight{start, end, rgba_colour(highlight.rgba)});
    }
    return out;
}

StyledParagraphText styled_paragraph_text(const DisplayParagraph& paragraph, const PanelPalette& palette,
                                          bool side_by_side, const std::optional<CurrentChangeRange>& current,
                                          std::span<const CommentHighlight> highlights) {
    StyledParagraphText out;
    out.right_to_left = paragraph.format.bidi;
    std::string& text = out.text;
    std::vector<std::size_t>& offsets = out.offsets;
    // The resize fills just the newly added entries, so the table stays as long as the text after
    // each step.
    const auto prefix = [&](std::string_view label) {
        text += label;
        text += kNoBreakSpace;
        offsets.resize(text.size(), 0);
    };
    // A bullet paragraph carries its bullet as its label: the preview keeps
    // no separate bullet flag.
    if (paragraph.list_label) prefix(paragraph.list_label->text);

    std::size_t source = 0;  // offset in the paragraph's text
    for (std::size_t index = 0; index < paragraph.runs.size(); ++index) {
        const DisplayRun& run = paragraph.runs[index];
        const std::size_t start = text.size();
        for (std::size_t pos = 0; pos < run.text.size();) {
            // Copying a whole character at a time gives all its bytes the offset of its first
            // byte, so a position within it maps back to its start.
            const std::size_t length = utf8_next(run.text, pos).length;
            if (run.text[pos] == '\t')
                text += kTabShownAs;
            else
                text.append(run.text, pos, length);
            // The four spaces of a tab share the tab's offset: a run of "a", tab, "b" is shown in
            // six bytes that map to 0, 1, 1, 1, 1 and 2.
            offsets.resize(text.size(), source + pos);
            pos += length;
        }
        source += run.text.size();
        const bool in_current = current && index >= current->first && index < current->end;
        // A run without text adds no display bytes and so gets no piece, which would be an empty
        // range.
        if (text.size() > start)
            if (auto style = run_piece_style(palette, side_by_side, run.mark, run.formatting_changed, in_current))
                out.pieces.push_back(TextPiece{start, text.size(), *style});
    }

    // The paragraph mark shows only where its change is not already its runs'.
    const bool mark_differs =
        paragraph.runs.empty() || std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                                              [&](const DisplayRun& run) { return run.mark != paragraph.mark; });
    if (paragraph.mark != RevisionMark::None && mark_differs) {
        const std::size_t start = text.size();
        text += kPilcrow;
        const bool in_current = current && current->paragraph_mark;
        if (auto style = run_piece_style(palette, side_by_side, paragraph.mark, false, in_current))
            out.pieces.push_back(TextPiece{start, text.size(), *style});
    }
    // An empty paragraph keeps the height of one line.
    if (text.empty()) text += kNoBreakSpace;
    // Gives the pilcrow or the filler, if one was added, and the extra final entry the source
    // length. It must follow the last change to the text and precede highlight_runs, which
    // searches the table.
    offsets.resize(text.size() + 1, source);

    if (!highlights.empty()) {
        const std::vector<DisplayHighlight> placed = highlight_runs(highlights, offsets, text);
        if (!placed.empty()) out.pieces = recut_pieces(out.pieces, placed, text);
    }
    return out;
}

TextElement paragraph_text_element(const DisplayParagraph& paragraph, const PanelPalette& palette, bool side_by_side,
                                   const std::optional<CurrentChangeRange>& current) {
    // The text and pieces are moved out, and the offset table is dropped with the local value.
    StyledParagraphText styled = styled_paragraph_text(paragraph, palette, side_by_side, current, {});
    return TextElement{std::move(styled.text), std::move(styled.pieces), styled.right_to_left};
}

std::size_t paragraph_offset(const StyledParagraphText& text, std::size_t display) {
    if (text.offsets.empty()) return 0;
    return text.offsets[std::min(display, text.offsets.size() - 1)];
}

}  // namespace vantorel
