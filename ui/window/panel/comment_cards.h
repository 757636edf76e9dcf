#pragma once
// The Word comments of a row as cards below its text: author, the version
// they come from, date and resolved state, the quoted words and the text,
// replies indented under the comment they answer. Also the small bordered
// chip that labels cards ("Resolved", tags, groups). Pure drawing: no ids,
// no hover, no mouse. Sizes in pixels.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/view/view.h"
#include "ui/window/panel/palette.h"

namespace vantorel {

struct TagChip {
    static constexpr float kPaddingX = 6;
    static constexpr float kBorder = 1;
    static constexpr float kRadius = 2;
    static constexpr float kFontSize = 12;
    static constexpr float kLineHeight = 16;
    // A small chip, beside a line of page text in its margin.
    static constexpr float kSmallPaddingX = 4;
    static constexpr float kSmallFontSize = 10;
    static constexpr float kSmallLineHeight = 12;

    std::string label;
    kit::Rgba border;
    std::optional<kit::Rgba> background;  // none: transparent
    kit::Rgba label_colour;
    bool small = false;

    bool operator==(const TagChip&) const = default;
};

// With a colour: bordered in it, filled with it at alpha 0.16, the label in
// the text colour. Without: the divider colour's border and muted text.
TagChip render_tag_chip(std::string label, std::optional<kit::Rgba> colour, const PanelPalette& palette);

struct CommentCard {
    static constexpr float kReplyIndent = 16;
    static constexpr float kPaddingX = 8;
    static constexpr float kPaddingY = 6;
    static constexpr float kBorder = 1;
    static constexpr float kRadius = 4;
    static constexpr float kGap = 2;             // between header, quote and body
    static constexpr float kHeaderGap = 6;       // between the header's items, which wrap
    static constexpr float kSmallFontSize = 12;  // header and quote
    static constexpr float kSmallLineHeight = 16;
    static constexpr float kBodyFontSize = 13;
    static constexpr float kBodyLineHeight = 20;
    static constexpr int kAuthorWeight = 600;

    bool reply = false;
    float indent = 0;   // kReplyIndent for a reply
    float opacity = 1;  // 0.7 once resolved
    kit::Rgba border;
    kit::Rgba background;
    // Header, in the muted colour but for the author.
    std::string author;  // "Unknown author" for a blank one
    kit::Rgba author_colour;
    std::string version;              // "Original", "Revised", "Both versions"
    std::optional<std::string> date;  // ten characters, in tabular lining figures
    std::optional<TagChip> resolved;
    kit::Rgba header_colour;
    // “…”, shortened to 120 characters; never on a reply.
    std::optional<std::string> quote;
    kit::Rgba quote_colour;
    std::vector<std::string> body;  // one entry per line
    kit::Rgba body_colour;

    bool operator==(const CommentCard&) const = default;
};

// The date part of a time stamp, date first: its first ten bytes when they
// are whole characters (the stamp is that long, or a character starts right
// after them); none otherwise.
std::optional<std::string> stamp_date_text(std::string_view stamp);

// The card of one comment.
CommentCard render_row_piece(const PlacedComment& comment, bool reply, const PanelPalette& palette);

// One card per reference, in order. A reference outside the view's comments
// (which the view never makes) gives no card.
std::vector<CommentCard> collect_row_pieces(std::span<const RowComment> references, const ComparisonView& view,
                                            const PanelPalette& palette);

// The stack of a row's cards.
struct CommentColumn {
    static constexpr float kGap = 4;
    static constexpr float kPaddingBottom = 6;
};

}  // namespace vantorel
