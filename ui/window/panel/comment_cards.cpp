/*
 * Turns the comments of a row into plain card values that other code can draw. collect_row_pieces
 * walks a row's references, looks each one up in the view and hands it to render_row_piece, which
 * fills a card from the comment and the palette. The helpers above them shape the text: the quote
 * is shortened, the body split into lines and the time stamp cut to its date. Nothing is kept
 * between calls.
 */
#include "ui/window/panel/comment_cards.h"

#include <utility>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr std::size_t kQuoteCharacters = 120;
constexpr std::size_t kDateBytes = 10;

// Without its trailing White_Space.
std::string_view trim_end(std::string_view text) {
    // end follows the last character that is not white space, so inner spaces survive and a text
    // of nothing but white space comes back empty.
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = utf8_next(text, pos);
        pos += c.length;
        if (!is_unicode_white_space(c.code_point)) end = pos;
    }
    return text.substr(0, end);
}

// Very long anchors are cut before they reach the text system.
std::string quote_text(std::string_view quote) {
    const std::size_t kept = utf8_prefix_bytes(quote, kQuoteCharacters);
    if (kept == quote.size()) return "\u201C" + std::string(quote) + "\u201D";
    // Trimming first keeps a cut that falls after a space from leaving a gap before the ellipsis.
    return "\u201C" + std::string(trim_end(quote.substr(0, kept))) + "\u2026\u201D";
}

// Lines split at line feeds, a carriage return before one dropped; a final
// line feed ends the last line without opening another.
std::vector<std::string> body_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool feed = end != std::string_view::npos;
        if (!feed) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A carriage return with no line feed after it stays in the text.
        if (feed && line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        // "a\r\nb\n" gives "a" and "b"; an empty text gives no lines at all.
        start = feed ? end + 1 : end;
    }
    return lines;
}

}  // namespace

std::optional<std::string> stamp_date_text(std::string_view stamp) {
    if (stamp.size() < kDateBytes) return std::nullopt;
    const std::string_view head = stamp.substr(0, kDateBytes);
    if (!is_valid_utf8(head)) return std::nullopt;
    // A continuation byte here would mean the cut fell inside a character. "2024-01-05T09:30"
    // passes and gives "2024-01-05".
    if (stamp.size() > kDateBytes && is_utf8_continuation(stamp[kDateBytes])) return std::nullopt;
    return std::string(head);
}

TagChip render_tag_chip(std::string label, std::optional<kit::Rgba> colour, const PanelPalette& palette) {
    if (colour) return TagChip{std::move(label), *colour, with_alpha(*colour, 0.16), palette.text};
    return TagChip{std::move(label), palette.divider, std::nullopt, palette.muted_text};
}

CommentCard render_row_piece(const PlacedComment& comment, bool reply, const PanelPalette& palette) {
    CommentCard card;
    card.reply = reply;
    card.indent = reply ? CommentCard::kReplyIndent : 0;
    card.opacity = comment.done ? 0.7F : 1.0F;
    card.border = palette.divider;
    card.background = palette.light_fill;
    card.author = is_blank_text(comment.author) ? "Unknown author" : comment.author;
    card.author_colour = palette.text;
    card.version = comment_version_label(comment.version);
    card.date = comment.date ? stamp_date_text(*comment.date) : std::nullopt;
    if (comment.done) card.resolved = render_tag_chip("Resolved", std::nullopt, palette);
    card.header_colour = palette.muted_text;
    if (!reply && !comment.quote.empty()) card.quote = quote_text(comment.quote);
    card.quote_colour = palette.muted_text;
    card.body = body_lines(comment.text);
    card.body_colour = palette.text;
    return card;
}

std::vector<CommentCard> collect_row_pieces(std::span<const RowComment> references, const ComparisonView& view,
                                            const PanelPalette& palette) {
    std::vector<CommentCard> cards;
    cards.reserve(references.size());
    for (const RowComment& reference : references) {
        // A skipped reference leaves no placeholder, so a card's index can differ from its
        // reference's.
        if (reference.comment >= view.comments.size()) continue;
        cards.push_back(render_row_piece(view.comments[reference.comment], reference.reply, palette));
    }
    return cards;
}

}  // namespace vantorel
