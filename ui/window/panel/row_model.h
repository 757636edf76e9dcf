#pragma once
// The rows of the document panel's redline and side-by-side layouts as plain
// models: a gap, a story title, a paragraph or table row drawn inline with
// its changes, or a row split into its original and revised sides. Sizes in
// pixels (1 rem = 16 px).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/view/sides.h"
#include "ui/window/panel/comment_cards.h"
#include "ui/window/panel/gap_row.h"
#include "ui/window/panel/paragraph_text.h"
#include "ui/window/panel/row_cards.h"
#include "ui/window/panel/row_marker.h"

namespace vantorel {

// The type of a paragraph's text and the room above it, by heading level.
struct TextType {
    float font_size = 14;
    float line_height = 22;
    int weight = 400;
    float padding_top = 6;

    bool operator==(const TextType&) const = default;
};

// 18/26 semibold for a title (level 0), 16/24 for level 1, 14/22 semibold
// for 2 to 9, 14/22 regular otherwise; the padding grows with the level.
TextType paragraph_text_type(std::optional<std::uint8_t> heading_level);

// A table cell: its paragraphs stacked, a border on its right and bottom.
struct CellBox {
    static constexpr float kPaddingX = 8;
    static constexpr float kPaddingY = 6;
    static constexpr float kGap = 4;  // between paragraphs
    static constexpr float kBorder = 1;
    static constexpr TextType kType{13, 20, 400, 0};

    std::optional<kit::Rgba> background;
    std::vector<TextElement> paragraphs;
    kit::Rgba border;
    kit::Rgba text_colour;

    bool operator==(const CellBox&) const = default;
};

// A story's title, lined up with the paragraphs' text; never current, never
// dimmed, no marker.
struct TitleRow {
    static constexpr float kPaddingLeft = RowMarker::kWidth;
    static constexpr float kPaddingRight = 16;
    static constexpr float kPaddingTop = 24;
    static constexpr float kPaddingBottom = 4;
    static constexpr TextType kType{12, 16, 600, 0};
    static constexpr float kCommentsPaddingTop = 4;  // the box of the comment column
    static constexpr float kCommentsMaxWidth = 760;

    std::string title;
    kit::Rgba colour;
    std::vector<CommentCard> comments;  // empty: no comment column

    bool operator==(const TitleRow&) const = default;
};

// What every paragraph, table and side-by-side row shares.
struct RowFrame {
    static constexpr float kDimmedOpacity = 0.4f;

    bool current = false;
    std::optional<kit::Rgba> background;  // the current-row colour
    float opacity = 1;
    RowMarker marker;

    bool operator==(const RowFrame&) const = default;
};

// The room at the right of a redline or side-by-side row, past its text,
// where the chips of a change tagged or grouped and nothing more stand beside
// the row's first line, as a decline's mark stands in the marker: tagging
// moves no text. A chip too long for it is cut with an ellipsis.
struct ChipRoom {
    static constexpr float kWidth = 80;  // from the text's right edge to the row's
    static constexpr float kGap = 6;     // between the text and a chip
    static constexpr float kEdge = 4;    // left at the row's right edge
};

// A paragraph drawn inline with its changes, the text column at most 760 px
// wide, then the row's cards and Word comments.
struct RedlineParagraphRow {
    static constexpr float kPaddingRight = ChipRoom::kWidth;
    static constexpr float kMaxTextWidth = 760;
    static constexpr float kPaddingBottom = 6;

    RowFrame frame;
    TextType type;
    kit::Rgba text_colour;
    StyledParagraphText text;
    // Set when the row takes word selections: it receives part 0, the phase
    // and the offset under the pointer.
    WordSelectionHandler word_selection;
    std::shared_ptr<const RowCardsModel> cards;
    std::vector<CommentCard> comments;
};

// A table row: its cells side by side in equal widths, then the row's cards
// and Word comments.
struct RedlineTableRow {
    static constexpr float kPaddingRight = ChipRoom::kWidth;
    static constexpr float kBoxPaddingX = 8;  // around the cards and the comment column
    static constexpr float kBoxPaddingTop = 4;
    static constexpr float kCommentsMaxWidth = 760;

    RowFrame frame;
    std::vector<CellBox> cells;
    std::shared_ptr<const RowCardsModel> cards;
    std::vector<CommentCard> comments;
};

// One side of a side-by-side row: a placeholder where the row has no place on
// the side, else the side's paragraph or cells on a tint of its change.
struct SideColumn {
    static constexpr float kPaddingLeft = 12;
    static constexpr float kPaddingRightOriginal = 12;
    static constexpr float kPaddingRightRevised = 24;
    static constexpr float kParagraphPaddingBottom = 6;
    static constexpr double kTintAlpha = 0.06;

    struct Paragraph {
        TextType type;
        kit::Rgba text_colour;
        TextElement text;

        bool operator==(const Paragraph&) const = default;
    };

    Side side = Side::Original;
    bool placeholder = false;
    std::optional<kit::Rgba> fill;
    float padding_right = kPaddingRightOriginal;
    std::optional<Paragraph> paragraph;  // a paragraph row's side
    std::vector<CellBox> cells;          // a table row's side

    bool operator==(const SideColumn&) const = default;
};

// Padding around one side's Word comments.
struct SideComments {
    static constexpr float kPaddingTop = 4;
};

struct SideBySideRow {
    static constexpr float kDividerWidth = 1;
    // Past the revised column, which pads its text by its own share.
    static constexpr float kChipRoom = ChipRoom::kWidth - SideColumn::kPaddingRightRevised;
    static constexpr float kCardsPaddingLeft = 12;
    static constexpr float kCardsPaddingRight = 24;

    RowFrame frame;
    SideColumn original;
    SideColumn revised;
    kit::Rgba divider;
    // Set when the row has comment references; a side may still hold none.
    bool comments_line = false;
    std::array<std::vector<CommentCard>, 2> comments;  // by Side
    std::shared_ptr<const RowCardsModel> cards;
};

using PanelRow = std::variant<GapRow, TitleRow, RedlineParagraphRow, RedlineTableRow, SideBySideRow>;

}  // namespace vantorel
