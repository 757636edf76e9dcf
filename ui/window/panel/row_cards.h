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

#include "document/view/change_text.h"
#include "document/view/view.h"
#include "records/review/editing.h"
#include "records/text_comments/comment_file.h"
#include "ui/window/panel/comment_cards.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_marker.h"

class QFont;
class QPainter;
class QPointF;
class QRectF;

namespace vantorel::kit {
class AssetSource;
}

namespace vantorel {

// One change of a row with what the review says of it.
struct RowChangeEntry {
    CardAnnotations annotations;
    std::size_t change_index = 0;
    bool current = false;
    // The change's own words, only when the row holds several changes: the
    // deleted and the inserted ones apart (row_paragraph_pieces).
    std::optional<std::vector<ShownPiece>> change_text;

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
    std::string text;  // empty for a highlight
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
// are shown) are skipped. `annotations` and `formatting_only` hold one entry
// per change of the comparison; a change past either list has none.
std::optional<RowCards> row_change_entries(const ComparisonView& view, std::size_t row,
                                           std::span<const CardAnnotations> annotations,
                                           const std::vector<bool>& formatting_only, std::optional<std::size_t> current,
                                           const ChangeClick& on_change_click);

// The distinct group and tag colours of the row's changes that pass the
// filter, at most three, in the order found.
std::vector<kit::Rgba> row_tag_colours(const RowCards& cards, bool dark);

// What every row renderer hands the row marker.
struct RowMarks {
    bool dimmed = false;  // every change of the row is filtered out
    std::optional<RevisionMark> kind;
    std::vector<kit::Rgba> tag_colours;
    // Declined, accepted, made without tracking: one sign each that some
    // change of the row has, in that order, beside the text rather than in
    // a line of badges that would move it.
    std::vector<MarkerSign::Kind> signs;

    bool operator==(const RowMarks&) const = default;
};

RowMarks row_marks(const ViewRow& row, const RowCards* cards, const PanelPalette& palette);

// The tooltip of an "Untracked" badge, wherever a change shows one.
std::string untracked_tooltip();

// The id that keeps an element's hover, click and tooltip state across
// frames: a name ("part-line", "comment-card", "untracked") and, for most,
// a number (the change index, the comment id).
struct CardElementId {
    std::string name;
    std::optional<std::uint64_t> number;

    bool operator==(const CardElementId&) const = default;
};

// An icon (by asset path) beside a label, both in one colour; the
// "Untracked" badge is boxed in that colour too.
struct CardBadge {
    static constexpr float kGap = 4;  // between the icon and the label
    static constexpr float kIconSize = 12;
    static constexpr float kPaddingX = 6;  // boxed only
    static constexpr float kBorder = 1;
    static constexpr float kRadius = 2;

    std::optional<CardElementId> id = std::nullopt;
    std::string icon = {};
    std::string label = {};
    kit::Rgba colour = {};
    int weight = 400;
    bool boxed = false;
    std::optional<std::string> tooltip = std::nullopt;

    bool operator==(const CardBadge&) const = default;
};

// A stretch of a change header's excerpt drawn as the page draws its change:
// words added underlined in their change's colour, words removed struck
// through in theirs, the rest in the excerpt's colour.
struct HeaderPiece {
    std::string text;
    kit::Rgba colour;
    bool underline = false;
    bool strike_out = false;

    bool operator==(const HeaderPiece&) const = default;
};

// "Change {}" and the change's words, shown when the row holds several changes.
struct ChangeLineHeader {
    static constexpr float kGap = 6;
    static constexpr float kMaxWidth = 360;
    static constexpr int kLabelWeight = 600;

    std::string label;  // in tabular lining figures
    kit::Rgba label_colour;
    // In curly quotes, on one line cut with an ellipsis: the unchanged words
    // and the separator in the muted colour, inserted words underlined and
    // deleted ones struck through in their change's colour, so that a box
    // ticked reads as the box that was and the box that is.
    std::vector<HeaderPiece> excerpt;

    bool operator==(const ChangeLineHeader&) const = default;
};

// The excerpt's pieces joined.
std::string excerpt_text(const ChangeLineHeader& header);

// The line of one change: its items flow left to right and wrap.
struct ChangeLine {
    static constexpr float kGap = 6;      // between items
    static constexpr float kLineGap = 4;  // between wrapped lines
    static constexpr float kPaddingBottom = 6;
    static constexpr float kFontSize = 12;
    static constexpr float kLineHeight = 16;

    std::size_t change_index = 0;
    std::optional<ChangeLineHeader> header;
    std::optional<CardBadge> untracked;
    std::optional<CardBadge> reviewed;
    std::optional<CardBadge> decision;
    std::optional<TagChip> group;  // "Group: {}"
    std::vector<TagChip> tags;
    std::optional<std::string> note;  // trimmed; wraps within the line
    kit::Rgba colour;                 // the note's and the reviewed badge's
    // Only a line with a header on a row with a change-click callback is
    // clickable, has the id "part-line" with its change index and may be
    // dimmed.
    std::optional<CardElementId> id;
    bool clickable = false;
    float opacity = 1;

    bool operator==(const ChangeLine&) const = default;
};

// The line of one change as the cards column shows it, not yet clickable.
ChangeLine render_change_badges(const RowChangeEntry& entry, const PanelPalette& palette);

// The lines of the changes that have something to show, in order.
std::vector<ChangeLine> change_lines(const RowCards& cards, const PanelPalette& palette);

// A line of a change's group and tag chips and nothing else (no header, badge
// or note): a page shows it in its margin beside the row's text, so that
// tagging moves none of the text.
bool chips_alone(const ChangeLine& line);

struct CommentReplyLine {
    std::string author;  // "{}:", never shrinking
    std::string text;    // wraps in what the author leaves
    kit::Rgba author_colour;
    kit::Rgba text_colour;

    bool operator==(const CommentReplyLine&) const = default;
};

// The card of one text comment: a left border and a tint in its accent
// colour, a wrapping header, the quote, the text and the replies.
struct TextCommentCardModel {
    static constexpr float kGap = 2;  // between header, quote, text and replies
    static constexpr float kPaddingY = 4;
    static constexpr float kPaddingLeft = 8;
    static constexpr float kMarginBottom = 6;
    static constexpr float kBorderLeft = 2;
    static constexpr float kRadius = 2;
    static constexpr float kHeaderGap = 6;  // between header items; wrapped header lines touch
    static constexpr float kIconSize = 12;
    static constexpr float kSmallFontSize = 12;  // header, quote and replies
    static constexpr float kSmallLineHeight = 16;
    static constexpr float kTextFontSize = 13;
    static constexpr float kTextLineHeight = 18;
    static constexpr float kReplyIndent = 12;
    static constexpr float kReplyGap = 4;
    static constexpr int kTitleWeight = 600;

    std::uint32_t comment = 0;
    CardElementId id;        // "comment-card" with the comment id, clickable or not
    bool clickable = false;  // pointing hand and click
    float opacity = 1;       // 0.6 once resolved
    kit::Rgba accent;        // the left border and the icon
    kit::Rgba background;    // the accent at alpha 0.14 when current, else 0.06
    // Header, in the muted colour.
    std::string icon;   // "icons/message-square.svg"
    std::string title;  // "Comment {}"
    kit::Rgba title_colour;
    std::optional<std::string> author;
    std::optional<std::string> date;  // ten characters, in tabular lining figures
    std::optional<TagChip> carried;   // "Not changed", "Text changed", "Text deleted"
    std::optional<TagChip> words_not_found;
    std::optional<CardBadge> resolved;
    std::vector<TagChip> tags;
    kit::Rgba header_colour;
    std::optional<std::string> quote;  // in curly quotes and italics, one line cut with an ellipsis
    kit::Rgba quote_colour;
    std::optional<std::string> text;  // trimmed; wraps
    kit::Rgba text_colour;
    std::vector<CommentReplyLine> replies;

    bool operator==(const TextCommentCardModel&) const = default;
};

TextCommentCardModel text_comment_card(const TextCommentCard& comment, bool clickable, const PanelPalette& palette);

// The change lines and comment cards shown under a row's text, stacked
// 4 px apart, the lines first.
struct RowCardsModel {
    static constexpr float kGap = 4;

    std::vector<ChangeLine> changes;
    std::vector<TextCommentCardModel> comments;

    bool operator==(const RowCardsModel&) const = default;
};

// None without cards or when nothing in them is shown.
std::shared_ptr<const RowCardsModel> render_row_cards(const RowCards* cards, const PanelPalette& palette);

// A row's cards parted for a row that shows its chips alone beside its first
// line: those lines, each as one small chip (the first, counting the others:
// "Pricing +1"; the change's card lists them all; cut to `fits` as
// beside_chip cuts it), and the rest, none when nothing is left. None when
// no line is chips alone.
struct BesideChips {
    std::shared_ptr<const RowCardsModel> chips;
    std::shared_ptr<const RowCardsModel> rest;
};

std::optional<BesideChips> split_beside_chips(const std::shared_ptr<const RowCardsModel>& model,
                                              const std::function<bool(const TagChip&)>& fits = {});

// The one small chip of a line of chips alone; while `fits` refuses it, its
// first name is cut shorter with an ellipsis, its count kept.
TagChip beside_chip(const ChangeLine& line, const std::function<bool(const TagChip&)>& fits = {});

// The cards' height at a width (lines wrap), and the cards painted from the
// top left of `rect`, `rect.width()` wide. Icons come from `icons`; without
// a source their room is left empty.
float row_cards_height(const RowCardsModel& cards, float width, const QFont& font);
void paint_row_cards(QPainter& painter, const RowCardsModel& cards, const QRectF& rect, const QFont& font,
                     const kit::AssetSource* icons = nullptr);

// What lies under a point of the cards laid out at a width, the point taken
// from the cards' top left corner.
struct RowCardsHit {
    std::optional<CardElementId> element;        // the innermost element with an id
    std::optional<std::size_t> change_click;     // a clickable change line: its change
    std::optional<std::uint32_t> comment_click;  // a clickable comment card: its comment
    std::optional<std::string> tooltip;          // an "Untracked" badge's

    bool pointing() const { return change_click || comment_click; }
    bool operator==(const RowCardsHit&) const = default;
};

RowCardsHit hit_row_cards(const RowCardsModel& cards, float width, const QFont& font, const QPointF& point);

// A click on the hit: calls the row's change-click or comment-click
// callback and gives true when one took the click, which then goes no
// further (the row under the cards does not see it).
bool click_row_cards(const RowCards& cards, const RowCardsHit& hit);

}  // namespace vantorel
