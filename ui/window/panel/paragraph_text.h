#pragma once
// The words of one paragraph as a panel row shows them: list label or
// bullet, the runs styled by their change marks, the paragraph mark when its
// change differs from its runs', the current change and the text-comment
// highlights; and the table from each display byte back to the paragraph's
// own text, through which the pointer's position becomes a byte offset.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_cards.h"

namespace vantorel {

// How one piece of text differs from the row's text style. Weight and slant
// are the row's, never a piece's; lines are 1 px thick.
struct PieceStyle {
    std::optional<kit::Rgba> colour;
    std::optional<kit::Rgba> background;
    std::optional<kit::Rgba> underline;
    std::optional<kit::Rgba> strikethrough;

    bool operator==(const PieceStyle&) const = default;
};

// A byte range [start, end) of the text.
struct TextPiece {
    std::size_t start = 0;
    std::size_t end = 0;
    PieceStyle style;

    bool operator==(const TextPiece&) const = default;
};

// A text and its styled pieces, in order and apart; bytes outside every
// piece take the row's style. A right-to-left text (a w:bidi paragraph's)
// has its lines ordered from the right and standing at the right edge.
struct TextElement {
    std::string text;
    std::vector<TextPiece> pieces;
    bool right_to_left = false;

    bool operator==(const TextElement&) const = default;
};

struct StyledParagraphText : TextElement {
    // One per byte of `text` and a final one: the byte offset in the
    // paragraph's text (its runs' texts joined) of the character that gave
    // the byte; the prefix maps to 0, the pilcrow and the filler of an empty
    // paragraph to the text's length, as does the final entry.
    std::vector<std::size_t> offsets;

    bool operator==(const StyledParagraphText&) const = default;
};

// A highlight placed on the display text, end exclusive.
struct DisplayHighlight {
    std::size_t start = 0;
    std::size_t end = 0;
    kit::Rgba colour;

    bool operator==(const DisplayHighlight&) const = default;
};

// The 32-bit RGBA of a highlight (red in the top byte).
kit::Rgba rgba_colour(std::uint32_t rgba);

// Each highlight's paragraph range carried into the display text through the
// offset table: from the first display position whose entry is at or after
// its start (the text's end when none is) to the first at or after its end.
// Highlights that cover nothing there are left out; the part is not read.
std::vector<DisplayHighlight> highlight_runs(std::span<const CommentHighlight> highlights,
                                             std::span<const std::size_t> offsets, std::string_view text);

// `current` is the current change's runs when this row draws it. Side by
// side, a marked run is only tinted in its mark's colour.
StyledParagraphText styled_paragraph_text(const DisplayParagraph& paragraph, const PanelPalette& palette,
                                          bool side_by_side, const std::optional<CurrentChangeRange>& current,
                                          std::span<const CommentHighlight> highlights);

// The same without highlights and without the offset table.
TextElement paragraph_text_element(const DisplayParagraph& paragraph, const PanelPalette& palette, bool side_by_side,
                                   const std::optional<CurrentChangeRange>& current);

// The paragraph's byte offset of a display position; a position past the
// table takes its last entry (0 for an empty table).
std::size_t paragraph_offset(const StyledParagraphText& text, std::size_t display);

}  // namespace vantorel
