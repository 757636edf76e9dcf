#pragma once
// The cards data of one row: its changes with their review annotations, the
// current change's run range within the row, and in text-comment mode the
// row's comment highlights and cards, with the callbacks the row's clicks
// reach. Also the row's marks (dimming, change kind, tag dots) and the cards
// shown under the row's text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "panel/palette.h"
#include "review/editing.h"
#include "text_comments/comment_file.h"
#include "view/view.h"

class QFont;
class QPainter;
class QRectF;

namespace vantorel {

// One change of a row with what the review says of it.
struct RowChangeEntry {
    CardAnnotations annotations;
    std::size_t change_index = 0;
    bool current = false;
    // The change's own words, only when the row holds several changes.
    std::optional<std::string> change_text;

    bool operator==(const RowChangeEntry&) const = default;
};

// The runs [first, end) of the row's paragraph that the current change
// covers, and whether the paragraph mark belongs to it.
struct CurrentChangeRange {
    std::size_t first = 0;
    std::size_t end = 0;
    bool paragraph_mark = false;

    bool operator==(const CurrentChangeRange&) const = default;
};

// A text-comment highlight: byte offsets into the text of the row's
// paragraph `part` (0 for a body paragraph), RGBA with red in the top byte.
struct CommentHighlight {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t part = 0;
    std::uint32_t rgba = 0;

    bool operator==(const CommentHighlight&) const = default;
};

// What the card of one text comment shows.
struct TextCommentCard {
    std::string author;
    std::string created;  // "%Y-%m-%dT%H:%M:%SZ"
    std::string quote;
    std::string text;     // empty for a highlight
    std::vector<TagWithColour> tags;
    std::vector<std::pair<std::string, std::string>> replies;  // author, text; oldest first
    std::uint32_t id = 0;
    bool resolved = false;
    bool current = false;
    bool words_not_found = false;
    std::optional<CarriedState> carried;

    bool operator==(const TextCommentCard&) const = default;
};

// Phases of a word selection made with the mouse in a row's text.
enum class SelectPhase : std::uint8_t { Press = 0, Drag = 1, Release = 2 };

using ChangeClick = std::function<void(std::size_t change)>;
using CommentClick = std::function<void(std::uint32_t comment)>;
// Receives (part, phase, byte offset into the part's paragraph text).
using WordSelectionHandler = std::function<void(std::size_t part, SelectPhase phase, std::size_t offset)>;

struct RowCards {
    std::vector<RowChangeEntry> changes;  // in change order
    std::optional<CurrentChangeRange> current_change_range;
    ChangeClick on_change_click;  // empty unless the row holds several changes
    std::vector<CommentHighlight> highlights;
    std::vector<TextCommentCard> comments;
    CommentClick on_comment_click;
    WordSelectionHandler word_selection;
};

// The change part of a row's cards, or none when no change of the row is
// left once the formatting-only ones (flags empty while formatting changes
// are shown) are skipped. `annotations` holds one entry per change.
std::optional<RowCards> row_change_entries(const ComparisonView& view, std::size_t row,
                                           std::span<const CardAnnotations> annotations,
                                           std::span<const bool> formatting_only, std::optional<std::size_t> current,
                                           const ChangeClick& on_change_click);

// The distinct group and tag colours of the row's changes that pass the
// filter, at most three, in the order found.
std::vector<kit::Rgba> row_tag_colours(const RowCards& cards, bool dark);

// What every row renderer hands the row marker.
struct RowMarks {
    bool dimmed = false;  // every change of the row is filtered out
    std::optional<RevisionMark> kind;
    std::vector<kit::Rgba> tag_colours;

    bool operator==(const RowMarks&) const = default;
};

RowMarks row_marks(const ViewRow& row, const RowCards* cards, const PanelPalette& palette);

// The change lines and comment cards shown under a row's text.
struct RowCardsModel;

// None without cards or when nothing in them is shown.
std::shared_ptr<const RowCardsModel> render_row_cards(const RowCards* cards, const PanelPalette& palette);

// The cards' height at a width (lines wrap), and the cards painted from the
// top left of `rect`, `rect.width()` wide.
float row_cards_height(const RowCardsModel& cards, float width, const QFont& font);
void paint_row_cards(QPainter& painter, const RowCardsModel& cards, const QRectF& rect, const QFont& font);

}  // namespace vantorel
