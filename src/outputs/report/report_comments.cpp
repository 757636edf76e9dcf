/*
 * Draws a Word comment as a card by laying out its text first and adding the box afterwards. The
 * header, the quote and the body become blocks of lines, which are then placed one line at a time
 * from the writer's cursor. The box is added once its height is known, with the fill slipped in
 * beneath the text already drawn. A card that runs past the bottom is closed there and carried on
 * as a new box on the next page.
 */
#include "outputs/report/report_comments.h"

#include <fmt/format.h>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr Rgb kCardFill = rgb(0xF6F6F6);
constexpr Rgb kDoneColour = rgb(0x8A8A8A);
constexpr float kLineFactor = 1.3f;

struct CardBlock {
    std::vector<ReportLine> lines;
    float size = 0;
};

// The text without trailing white space.
std::string trim_end(std::string text) {
    while (!text.empty()) {
        // Steps back over continuation bytes to the start of the last character, looking at no
        // more than the four bytes a UTF-8 character can have.
        std::size_t start = text.size() - 1;
        while (start > 0 && is_utf8_continuation(text[start]) && text.size() - start < 4) --start;
        const auto [c, length] = utf8_next(text, start);
        // Stops as well when the decoded character does not end exactly at the end of the text, so
        // malformed bytes are kept.
        if (start + length != text.size() || !is_unicode_white_space(c)) break;
        text.erase(start);
    }
    return text;
}

// The quote cut to 120 characters with an ellipsis, in curly quotation marks.
std::string quote_text(const std::string& quote) {
    // Counts decoded characters, not bytes, so the cut cannot fall inside one.
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < quote.size() && count < 120; ++count) pos += utf8_next(quote, pos).length;
    std::string text = quote.substr(0, pos);
    if (pos < quote.size()) text = trim_end(std::move(text)) + "…";
    return fmt::format("“{}”", trim_whitespace(text));
}

}  // namespace

void render_word_comments(ReportWriter& writer, const PlacedComment& comment, bool reply) {
    const Rgb text_colour = comment.done ? kDoneColour : kTextColour;
    const Rgb detail_colour = comment.done ? kDoneColour : kSecondaryTextColour;
    const float x0 = writer.left + (reply ? 24.0f : 8.0f);
    const float x1 = writer.right;
    const float inner = x1 - x0 - 12;
    const ReportFonts& fonts = *writer.fonts;

    std::vector<StyledRun> header;
    std::string author = trim_whitespace(comment.author);
    header.push_back(make_run(author.empty() ? "Unknown author" : author, 8.5f, kBuiltinBold, text_colour));
    header.push_back(
        make_run(fmt::format("   {}", comment_version_label(comment.version)), 8.5f, kBuiltinRegular, detail_colour));
    // Takes the first ten bytes; the check of the next byte keeps the cut from splitting a
    // character in an unusual date.
    if (comment.date && comment.date->size() >= 10 &&
        (comment.date->size() == 10 || !is_utf8_continuation((*comment.date)[10]))) {
        header.push_back(
            make_run(fmt::format("   {}", comment.date->substr(0, 10)), 8.5f, kBuiltinRegular, detail_colour));
    }
    if (comment.done) header.push_back(make_run("   Resolved", 8.5f, kBuiltinBold, kDoneColour));

    const LineWidths widths{inner, inner, 0, 0};
    std::vector<CardBlock> blocks;
    blocks.push_back(CardBlock{collect_laid_lines(layout_lines(fonts, header, widths)), 8.5f});
    if (!reply && !trim_whitespace(comment.quote).empty()) {
        std::vector<StyledRun> quote{make_run(quote_text(comment.quote), 8.5f, kBuiltinItalic, detail_colour)};
        blocks.push_back(CardBlock{collect_laid_lines(layout_lines(fonts, quote, widths)), 8.5f});
    }
    if (std::string text = trim_whitespace(comment.text); !text.empty()) {
        std::vector<StyledRun> body{make_run(std::move(text), 9.5f, kBuiltinRegular, text_colour)};
        blocks.push_back(CardBlock{collect_laid_lines(layout_lines(fonts, body, widths)), 9.5f});
    }

    // Room for the first line and 6 points of padding above and below: 1.3 × 8.5 + 12 = 23.05,
    // which is also the fallback.
    const float s = blocks.front().lines.empty() ? 0 : blocks.front().lines.front().size;
    const float need = s > 0 ? kLineFactor * s + 12 : 23.05f;
    // At the top of a column there is no break, since a fresh one would offer no more room.
    if (writer.pages.empty() || (writer.y + need > writer.bottom && writer.y > writer.top + 0.5f)) break_column(writer);

    float top = writer.y;
    // Remembers where this card's items begin, so that the fill can go under its text but over
    // what was drawn earlier.
    std::size_t background = writer.pages.back().items.size();
    writer.y += 6;
    auto close_piece = [&](float height) {
        auto& items = writer.pages.back().items;
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(background),
                     page_item::FilledShape{x0, top, x1 - x0, height, 3, kCardFill});
        items.push_back(page_item::OutlinedShape{x0, top, x1 - x0, height, 3, kRuleColour});
    };
    for (const CardBlock& block : blocks) {
        for (const ReportLine& line : block.lines) {
            const float h = kLineFactor * (line.size > 0 ? line.size : block.size);
            // The 6 points keep the lower padding inside the page.
            if (writer.y + h + 6 > writer.bottom) {
                close_piece(writer.y + 3 - top);
                start_page(writer);
                top = writer.y;
                // On the new page the fill goes in before every other item.
                background = 0;
                writer.y += 6;
            }
            draw_text_line(writer, line, x0 + 6, writer.y, block.size);
            writer.y += h;
        }
        writer.y += 1.5f;
    }
    // With the 1.5 points after the last block this makes 6, equal to the padding at the top.
    writer.y += 4.5f;
    close_piece(writer.y - top);
    writer.y += 4;
}

}  // namespace vantorel
