/*
 * Turns a panel row into rectangles and laid texts for a given width, paints it from them, and
 * maps points back to text offsets or cards. Layout works in row coordinates with the row's top
 * left at (0, 0); painting translates the painter there first. The painter visits the row again
 * and takes laid texts and cells by running index, so both visitors must walk paragraphs and cells
 * in the same order. Layout, painting and hit testing must therefore be given the same row and
 * font. Text positions are byte offsets into the element's UTF-8 source, not into the text the
 * line layout returns.
 */
#include "ui/window/panel/row_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "document/line_layout/bidi.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/window_text.h"
#include "ui/window/panel/paint.h"
#include "ui/window/panel/paint_text.h"

namespace vantorel {

namespace {

// The first family leads and the rest become fallbacks in order. A font with an empty family list
// falls back to its single family name, so `front()` has something to read. The weight comes from
// the caller's text type, and the font's own weight is ignored.
kit::WindowFont row_window_font(const QFont& font, int weight) {
    kit::WindowFont out;
    const QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    out.family = families.front().toStdString();
    for (qsizetype i = 1; i < families.size(); ++i) out.fallbacks.push_back(families[i].toStdString());
    out.weight = weight;
    out.italic = font.italic();
    return out;
}

// What the line layout leaves out where a line wraps or starts: blanks other
// than the forced breaks.
bool wrap_blank_at(std::string_view text, std::size_t at, std::size_t& length) {
    // `length` is set even when the answer is false, but it is then the length of a character that
    // must not be skipped as a blank.
    const auto [c, size] = utf8_next(text, at);
    length = size;
    return c != U'\n' && c != U'\v' && is_unicode_white_space(c);
}

// Stops at a newline or vertical tab, so a forced break stays for the caller to consume. The
// result may equal the text's size.
std::size_t skip_wrap_blanks(std::string_view text, std::size_t at) {
    std::size_t length = 0;
    while (at < text.size() && wrap_blank_at(text, at, length)) at += length;
    return at;
}

// Where the source text a laid run shows ends: the run holds the source's
// bytes but for each tab, which the layout lays out as four spaces.
std::size_t laid_run_source_end(std::string_view source, std::size_t start, std::string_view laid) {
    // `pos` walks the laid bytes and `at` the source bytes. For source "a\tb" laid as "a" + four
    // spaces + "b", `pos` goes 0, 1, 5, 6 while `at` goes 0, 1, 2, 3, so the end is 3.
    std::size_t at = start;
    for (std::size_t pos = 0; pos < laid.size() && at < source.size();) {
        // The source byte must be a tab as well: four real spaces in the source are matched one by
        // one and advance `at` by four.
        if (source[at] == '\t' && laid.substr(pos, 4) == "    ")
            pos += 4;
        else
            ++pos;
        ++at;
    }
    // Reaches at most the source's size, as the loop also ends when the source runs out.
    return at;
}

// A stretch of the text in one style.
struct StyleStretch {
    // Byte offsets, with `end` one past the last byte.
    std::size_t start = 0;
    std::size_t end = 0;
    // Index into the element's pieces; empty for text between pieces, which is drawn in the
    // default style.
    std::optional<std::size_t> piece;
};

// Fills the gaps between styled pieces with unstyled stretches, so that the stretches together
// cover the whole text. Ten bytes with one piece over 3 to 6 give 0-3 unstyled, 3-6 with piece 0,
// and 6-10 unstyled. This needs the pieces sorted by start and not overlapping. An empty piece
// gives no stretch.
std::vector<StyleStretch> text_style_stretches(const TextElement& text) {
    std::vector<StyleStretch> out;
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.pieces.size(); ++i) {
        const TextPiece& piece = text.pieces[i];
        if (piece.start > at) out.push_back({at, piece.start, std::nullopt});
        if (piece.end > piece.start) out.push_back({piece.start, piece.end, i});
        at = std::max(at, piece.end);
    }
    if (at < text.text.size()) out.push_back({at, text.text.size(), std::nullopt});
    return out;
}

// The baseline that centres the font's ascent and descent in a line box.
float laid_line_baseline(const kit::WindowFont& font, const TextType& type) {
    // Shaping an empty string yields the font's metrics alone. With a line height of 20, an ascent
    // of 12 and a descent of 4, the spare 4 is halved and the baseline lies 2 + 12 = 14 below the
    // line's top.
    const kit::ShapedPiece metrics = kit::shape_piece(font, type.font_size, "");
    return (type.line_height - (metrics.ascent + metrics.descent)) / 2 + metrics.ascent;
}

// A text without lines still counts as one line tall, so an empty paragraph or cell keeps its
// room.
float laid_text_height(const LaidText& text) {
    return static_cast<float>(std::max<std::size_t>(1, text.lines.size())) * text.type.line_height;
}

// Whether a line of the laid text ends inside a word of letters, digits and
// the signs that go with them, in a script that parts its words with blanks:
// the layout breaks such text only at blanks, so there it had to cut a word
// too wide for the line.
bool breaks_inside_a_word(const TextElement& element, const LaidText& laid) {
    const std::string_view text = element.text;
    // Hyphens and ideographs have other line break classes, so a line that ends after the hyphen
    // of "well-known" or between two ideographs does not count as a cut word.
    const auto joins = [](char32_t c) {
        const auto kind = static_cast<ULineBreak>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK));
        switch (kind) {
        case U_LB_ALPHABETIC:
        case U_LB_HEBREW_LETTER:
        case U_LB_NUMERIC:
        case U_LB_INFIX_NUMERIC:  // the comma and stop in "12,500.00"
        case U_LB_PREFIX_NUMERIC:
        case U_LB_POSTFIX_NUMERIC:
        case U_LB_COMBINING_MARK: return true;
        default: return false;
        }
    };
    // The last line is left out, as nothing wraps after it. Writing the bound as `i + 1 <` also
    // keeps an empty list from wrapping the unsigned size round.
    for (std::size_t i = 0; i + 1 < laid.lines.size(); ++i) {
        const std::size_t end = laid.lines[i].end;
        // There must be a character on both sides of the break, and the line must hold some text
        // of its own.
        if (end == 0 || end >= text.size() || laid.lines[i].start == end) continue;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the first byte of the line's last
        // character, so that a whole character is decoded.
        std::size_t before = end - 1;
        while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
        // A line's end lies before the blanks dropped at the wrap, so after an ordinary wrap the
        // character at `end` is a blank and does not join.
        if (joins(utf8_next(text, before).code_point) && joins(utf8_next(text, end).code_point)) return true;
    }
    return false;
}

// The stretches of the text between blanks.
std::vector<std::string_view> blank_parted_words(std::string_view text) {
    // The words are views into `text`, which must outlive them. "ab  cd\nef" gives "ab", "cd" and
    // "ef".
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        at = skip_wrap_blanks(text, at);
        std::size_t end = at;
        std::size_t length = 0;
        // Forced breaks are tested apart because `wrap_blank_at` does not count them as blanks,
        // yet they end a word too.
        while (end < text.size() && !wrap_blank_at(text, end, length) && text[end] != '\n' && text[end] != '\v')
            end += utf8_next(text, end).length;
        if (end > at) words.push_back(text.substr(at, end - at));
        // Steps over the forced break that ended the word. Without this `at` would stay on the
        // break and the loop would not end.
        at = end < text.size() && (text[end] == '\n' || text[end] == '\v') ? end + 1 : end;
    }
    return words;
}

// Widths out of `width` for cells that each want at least `widest`: every
// cell gets its want and those wanting least share what is left evenly;
// where the wants pass the width, each gets its share of it in proportion.
std::vector<float> word_fitting_shares(const std::vector<float>& widest, float width) {
    float wanted = 0;
    for (const float want : widest) wanted += want;
    std::vector<float> shares(widest.size(), 0);
    if (widest.empty()) return shares;
    // Wants of 100 and 300 in a width of 200 become 50 and 150. The inner test avoids dividing by
    // zero when neither the cells want anything nor the width has room, and then splits evenly.
    if (wanted >= width) {
        for (std::size_t i = 0; i < widest.size(); ++i)
            shares[i] = wanted > 0 ? widest[i] * width / wanted : width / static_cast<float>(widest.size());
        return shares;
    }
    std::vector<float> descending = widest;
    // Going from the largest want down, each cell that wants more than an even part of what is
    // left is set aside with its want, and the others divide the remainder.
    std::sort(descending.begin(), descending.end(), std::greater<>());
    float left = width;
    std::size_t sharing = descending.size();
    for (const float want : descending) {
        // With width 300 and wants 150, 40 and 30: 150 * 3 passes 300, so 150 is set aside and 150
        // is left for two; 40 * 2 fits, so the loop stops and the even part is 75. The shares are
        // 150, 75 and 75. This relies on the wants summing to less than the width, which the
        // branch above sees to.
        if (want * static_cast<float>(sharing) <= left) break;
        left -= want;
        --sharing;
    }
    const float even = left / static_cast<float>(sharing);
    for (std::size_t i = 0; i < widest.size(); ++i) shares[i] = std::max(widest[i], even);
    return shares;
}

// --- Layout ---

struct RowLayouter {
    const QFont& font;
    // The row being filled. Its width must be set before a row is visited, as the row kinds work
    // out their columns from it. Texts and cells are appended in the order the painter later takes
    // them.
    LaidOutRow& out;

    // A text laid out with its top left at (x, y); gives its height.
    float text(const TextElement& element, const TextType& type, float x, float y, float width) {
        // The text is laid out at the origin and its box then moved, which suffices because line
        // tops and piece positions are relative to the box.
        LaidText laid = lay_out_text(element, type, width, font);
        laid.box.moveTo(x, y);
        // Taken before the laid text is moved into the row.
        const float height = laid_text_height(laid);
        out.texts.push_back(std::move(laid));
        return height;
    }

    // The cells of a line side by side in equal shares, unless a share would
    // break a word inside: then each cell is as wide as its widest word where
    // the line has room for that, the rest shared. Gives the line's height.
    float cells(const std::vector<CellBox>& cells, float x, float y, float width) {
        if (cells.empty()) return 0;
        // Marks where this line's cells and texts begin, so that a first attempt can be taken back
        // without touching what was laid before, such as the other column of a side by side row.
        const std::size_t first_cell = out.cells.size();
        const std::size_t first_text = out.texts.size();
        const std::vector<float> equal(cells.size(), width / static_cast<float>(cells.size()));
        bool split = false;
        float line = lay_out_cells(cells, equal, x, y, split);
        // A single cell already has the whole width, so no other sharing could help it.
        if (!split || cells.size() < 2) return line;
        std::vector<float> widest;
        widest.reserve(cells.size());
        // The wish adds the same padding and border that `lay_out_cells` takes off for the inner
        // width, plus 1 so that the word has a little slack over its measured width.
        for (const CellBox& cell : cells)
            widest.push_back(widest_cell_word(cell) + 2 * CellBox::kPaddingX + CellBox::kBorder + 1);
        const std::vector<float> shares = word_fitting_shares(widest, width);
        // The same shares would give the same layout, so the first attempt stands.
        if (shares == equal) return line;
        // Drops the first attempt before laying out again. Leftover entries would shift the
        // painter's running indices and pair later texts and cells with the wrong boxes.
        out.cells.resize(first_cell);
        out.texts.resize(first_text);
        return lay_out_cells(cells, shares, x, y, split);
    }

    // Lays the cells from left to right, each `shares[i]` wide, stacks each cell's paragraphs with
    // a gap between them, and sets `split` if a word was cut. `split` is never cleared here, so
    // the caller must start it as false.
    float lay_out_cells(const std::vector<CellBox>& cells, const std::vector<float>& shares, float x, float y,
                        bool& split) {
        const std::size_t first = out.cells.size();
        float line = 0;
        float left = x;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const float share = shares[i];
            // A border is taken off once, not twice, because a cell draws one on its right side
            // but none on its left. A share narrower than its padding leaves an inner width of 0,
            // not a negative one.
            const float inner = std::max(0.0f, share - 2 * CellBox::kPaddingX - CellBox::kBorder);
            float at = y + CellBox::kPaddingY;
            for (std::size_t k = 0; k < cells[i].paragraphs.size(); ++k) {
                if (k > 0) at += CellBox::kGap;
                at += text(cells[i].paragraphs[k], CellBox::kType, left + CellBox::kPaddingX, at, inner);
                // `back()` is the text that the call just above appended.
                split = split || breaks_inside_a_word(cells[i].paragraphs[k], out.texts.back());
            }
            const float height = at + CellBox::kPaddingY + CellBox::kBorder - y;
            line = std::max(line, height);
            out.cells.emplace_back(left, y, share, height);
            left += share;
        }
        // Every cell stretches to the tallest.
        for (std::size_t i = first; i < out.cells.size(); ++i) out.cells[i].setHeight(line);
        return line;
    }

    // Each word is shaped on its own in the weight and size the cells are laid out with, so the
    // widths match those of the real layout. A cell without words gives 0.
    float widest_cell_word(const CellBox& cell) const {
        const kit::WindowFont window = row_window_font(font, CellBox::kType.weight);
        float widest = 0;
        for (const TextElement& paragraph : cell.paragraphs)
            for (const std::string_view word : blank_parted_words(paragraph.text))
                widest = std::max(widest, kit::shape_piece(window, CellBox::kType.font_size, word).width);
        return widest;
    }
    // `slot` is 0 for rows with one comment column and the side's number for side by side rows.
    // Without cards the slot stays unset, and the painter skips it.
    float comments(const std::vector<CommentCard>& cards, std::size_t slot, float x, float y, float width) {
        if (cards.empty()) return 0;
        const float height = comment_column_height(cards, width, font);
        out.comments[slot] = QRectF(x, y, width, height);
        return height;
    }

    float cards(const std::shared_ptr<const RowCardsModel>& cards, float x, float y, float width) {
        // Once `chips` has placed chips beside the row, `cards_model` already holds what remains,
        // which may be nothing. Taking the full model here would show those chips twice, so
        // `chips` must run before `cards`.
        if (!out.chips) out.cards_model = cards;
        if (!out.cards_model) return 0;
        const float height = row_cards_height(*out.cards_model, width, font);
        out.cards = QRectF(x, y, width, height);
        return height;
    }

    // The chips alone of the row's changes beside its first line (its top
    // `line_top`, `line_height` tall), from `left` to the row's right edge;
    // the rest of the cards left for under the row.
    void chips(const std::shared_ptr<const RowCardsModel>& cards, float left, float line_top, float line_height) {
        // Each early return below leaves `out` untouched, so that `cards` afterwards lays out the
        // whole model under the row.
        const float room = out.width - ChipRoom::kEdge - left;
        if (room <= 0) return;
        // A chip fits if its full width goes into the room; the split uses this test to decide
        // what can stand beside the row.
        const auto fits = [&](const TagChip& chip) { return tag_chip_size(chip, font).width() <= room; };
        std::optional<BesideChips> split = split_beside_chips(cards, fits);
        if (!split) return;
        // Not even an ellipsis fits: the chips stay under the row.
        for (const ChangeLine& line : split->chips->changes)
            if (!fits(line.tags.front())) return;
        // The height of one small chip, used to centre the chips' first line on the text line. A
        // chip 18 tall beside a line of 24 starts 3 below the line's top; a chip taller than the
        // line starts level with it.
        const float chip_height = TagChip::kSmallLineHeight + 2 * TagChip::kBorder;
        out.chips = QRectF(left, line_top + std::max(0.0f, (line_height - chip_height) / 2), room,
                           row_cards_height(*split->chips, room, font));
        // Moved only after the height above was measured from the same model.
        out.chips_model = std::move(split->chips);
        out.cards_model = std::move(split->rest);
    }

    // One side's column content; gives its height.
    float side(const SideColumn& column, float x, float width) {
        // The column starts at the row's top, so heights returned from here are also y positions
        // within the row.
        const float inner_x = x + SideColumn::kPaddingLeft;
        const float inner = std::max(0.0f, width - SideColumn::kPaddingLeft - column.padding_right);
        if (column.paragraph) {
            const TextType& type = column.paragraph->type;
            return type.padding_top + text(column.paragraph->text, type, inner_x, type.padding_top, inner) +
                   SideColumn::kParagraphPaddingBottom;
        }
        return cells(column.cells, inner_x, 0, inner);
    }

    // Sets a height alone; the painter draws the gap from the row's width and height.
    void operator()(const GapRow&) { out.height = gap_row_height(); }

    void operator()(const TitleRow& row) {
        const float inner = std::max(0.0f, out.width - TitleRow::kPaddingLeft - TitleRow::kPaddingRight);
        float y = TitleRow::kPaddingTop;
        // The title is wrapped in an element without pieces, and the painter builds an equal one
        // when it draws.
        y += text(TextElement{row.title, {}}, TitleRow::kType, TitleRow::kPaddingLeft, y, inner);
        y += TitleRow::kPaddingBottom;
        if (!row.comments.empty()) {
            y += TitleRow::kCommentsPaddingTop;
            // The comment column is capped at its own maximum width, while the title above uses
            // the full inner width.
            y += comments(row.comments, 0, TitleRow::kPaddingLeft, y, std::min(inner, TitleRow::kCommentsMaxWidth));
        }
        out.height = y;
    }

    void operator()(const RedlineParagraphRow& row) {
        const float x = RowMarker::kWidth;
        // The text stops growing at its maximum width; whatever the row has beyond that becomes
        // room for the chips. A row narrower than its marker and padding gives 0.
        const float width = std::clamp(out.width - RowMarker::kWidth - RedlineParagraphRow::kPaddingRight, 0.0f,
                                       RedlineParagraphRow::kMaxTextWidth);
        float y = row.type.padding_top;
        // Must come before `cards` below, which lays out what the chips leave over. `y` is still
        // the top of the first text line here.
        chips(row.cards, x + width + ChipRoom::kGap, y, row.type.line_height);
        const float height = text(row.text, row.type, x, y, width);
        // Set only for a row with a selection callback, which is how `hit_test_row` knows the text
        // can be selected. It covers the text without the cards and comments below it.
        if (row.word_selection) out.selection_box = QRectF(x, y, width, height);
        y += height;
        y += cards(row.cards, x, y, width);
        y += comments(row.comments, 0, x, y, width);
        y += RedlineParagraphRow::kPaddingBottom;
        // The column spans the row's whole height, so it is added once `y` is final.
        out.columns.emplace_back(x, 0, width, y);
        out.height = y;
    }

    void operator()(const RedlineTableRow& row) {
        const float x = RowMarker::kWidth;
        const float width = std::max(0.0f, out.width - RowMarker::kWidth - RedlineTableRow::kPaddingRight);
        // The cells start at the row's top, so their first text line lies one cell padding below
        // it.
        chips(row.cards, x + width + ChipRoom::kGap, CellBox::kPaddingY, CellBox::kType.line_height);
        float y = cells(row.cells, x, 0, width);
        const float inner = std::max(0.0f, width - 2 * RedlineTableRow::kBoxPaddingX);
        // The padding is added only if something is left to show under the table: the remainder
        // when chips were split off, or else the row's own cards. Otherwise a row whose chips all
        // went beside it would end in an empty strip.
        if (out.chips ? out.cards_model : row.cards)
            y += RedlineTableRow::kBoxPaddingTop +
                 cards(row.cards, x + RedlineTableRow::kBoxPaddingX, y + RedlineTableRow::kBoxPaddingTop, inner);
        if (!row.comments.empty()) {
            // The cap applies to the box with its padding, so the padding is taken off after the
            // minimum.
            const float box = std::min(width, RedlineTableRow::kCommentsMaxWidth);
            y += RedlineTableRow::kBoxPaddingTop + comments(row.comments, 0, x + RedlineTableRow::kBoxPaddingX,
                                                            y + RedlineTableRow::kBoxPaddingTop,
                                                            std::max(0.0f, box - 2 * RedlineTableRow::kBoxPaddingX));
        }
        out.columns.emplace_back(x, 0, width, y);
        out.height = y;
    }

    void operator()(const SideBySideRow& row) {
        // Room for chips is kept free at the right whether or not the row has any, so the columns
        // do not depend on the row's changes.
        const float content = std::max(0.0f, out.width - RowMarker::kWidth - SideBySideRow::kChipRoom);
        // What the divider leaves is halved: with a content width of 601 and a divider of 1, each
        // side would get 300.
        const float share = std::max(0.0f, (content - SideBySideRow::kDividerWidth) / 2);
        const float original_x = RowMarker::kWidth;
        const float revised_x = original_x + share + SideBySideRow::kDividerWidth;
        // Level with the first line of the side that has a paragraph, or
        // with the cells' first line.
        const SideColumn& lined = row.revised.paragraph || !row.original.paragraph ? row.revised : row.original;
        const TextType line = lined.paragraph ? lined.paragraph->type : CellBox::kType;
        // The chips begin a gap after the right edge of the revised side's text, hence the padding
        // taken off.
        chips(row.cards, revised_x + share - row.revised.padding_right + ChipRoom::kGap,
              lined.paragraph ? line.padding_top : CellBox::kPaddingY, line.line_height);
        // Both sides append their cells from this index on, which lets the loop below stretch them
        // together.
        const std::size_t original_cells = out.cells.size();
        const float original = side(row.original, original_x, share);
        const float revised = side(row.revised, revised_x, share);
        // Both columns, the divider and every cell stretch to the taller side.
        const float columns = std::max(original, revised);
        out.columns.emplace_back(original_x, 0, share, columns);
        out.columns.emplace_back(revised_x, 0, share, columns);
        out.divider = QRectF(original_x + share, 0, SideBySideRow::kDividerWidth, columns);
        // Cells were already evened out within their own side; this evens them across the two, so
        // that their bottom borders meet at the columns' end.
        for (std::size_t i = original_cells; i < out.cells.size(); ++i) out.cells[i].setHeight(columns);
        float y = columns;
        if (row.comments_line) {
            // The taller of the two comment columns decides how far the row grows; a side without
            // comments adds nothing.
            float line = 0;
            for (const Side side : {Side::Original, Side::Revised}) {
                const SideColumn& column = side == Side::Original ? row.original : row.revised;
                // The side's number doubles as the slot. The painter reads slot 0 for the original
                // and slot 1 for the revised side.
                const std::size_t slot = static_cast<std::size_t>(side);
                if (row.comments[slot].empty()) continue;
                const float x = (side == Side::Original ? original_x : revised_x) + SideColumn::kPaddingLeft;
                const float width = std::max(0.0f, share - SideColumn::kPaddingLeft - column.padding_right);
                line = std::max(line, SideComments::kPaddingTop +
                                          comments(row.comments[slot], slot, x, y + SideComments::kPaddingTop, width));
            }
            y += line;
        }
        // The cards run below both columns, across the content width and not within one side.
        y += cards(row.cards, original_x + SideBySideRow::kCardsPaddingLeft, y,
                   std::max(0.0f, content - SideBySideRow::kCardsPaddingLeft - SideBySideRow::kCardsPaddingRight));
        out.height = y;
    }
};

// --- Painting ---

void fill_row_rect(QPainter& painter, const QRectF& rect, kit::Rgba colour) {
    // Qt calls a rectangle empty when its width or height is zero or negative, so a column
    // squeezed to nothing draws nothing.
    if (rect.isEmpty()) return;
    painter.fillRect(rect, kit::qt_colour(colour));
}

// `element` must be the one `laid` was made from, since the laid pieces hold byte offsets into its
// text and indices into its pieces.
void paint_laid_text(QPainter& painter, const TextElement& element, const LaidText& laid, kit::Rgba colour,
                     const QFont& font) {
    const kit::WindowFont window = row_window_font(font, laid.type.weight);
    const QFont shaping = kit::window_font(window);
    const QFontMetricsF metrics(shaping);
    // The metrics belong to a font at the shaping size, so underline and strike positions are
    // scaled down or up to the size that is drawn.
    const float scale = laid.type.font_size / static_cast<float>(kit::kShapingPixels);
    const float baseline = laid_line_baseline(window, laid.type);
    // At least 1 below the baseline, so that at small sizes the underline does not run into the
    // letters.
    const float underline = std::max(1.0f, static_cast<float>(metrics.underlinePos()) * scale);
    const float strike = static_cast<float>(metrics.strikeOutPos()) * scale;
    for (const LaidTextLine& line : laid.lines) {
        const float top = static_cast<float>(laid.box.top()) + line.top;
        const float base = top + baseline;
        for (const LaidPiece& piece : line.pieces) {
            const PieceStyle* style = piece.piece ? &element.pieces[*piece.piece].style : nullptr;
            const float left = static_cast<float>(laid.box.left()) + piece.x;
            // Drawn before the text, which would otherwise be covered. It fills the line's full
            // height, so the backgrounds of wrapped lines touch.
            if (style && style->background)
                fill_row_rect(painter, QRectF(left, top, piece.width, laid.type.line_height), *style->background);
            painter.setPen(kit::qt_colour(style && style->colour ? *style->colour : colour));
            kit::OneLineText(shaping, laid.type.font_size,
                             std::string_view(element.text).substr(piece.start, piece.end - piece.start),
                             piece.right_to_left)
                .paint(painter, QPointF(left, base));
            // The position is rounded so that the bar, 1 thick, starts on a whole coordinate and
            // is not smeared over two. The strike position counts upwards from the baseline and is
            // therefore subtracted below.
            if (style && style->underline)
                fill_row_rect(painter, QRectF(left, std::round(base + underline), piece.width, 1), *style->underline);
            if (style && style->strikethrough)
                fill_row_rect(painter, QRectF(left, std::round(base - strike), piece.width, 1), *style->strikethrough);
        }
    }
}

// Borders are drawn at the right and bottom only, so cells side by side do not double them; the
// layout counts one border in each direction to match.
void paint_cell_box(QPainter& painter, const CellBox& cell, const QRectF& rect) {
    if (cell.background) fill_row_rect(painter, rect, *cell.background);
    fill_row_rect(painter, QRectF(rect.right() - CellBox::kBorder, rect.top(), CellBox::kBorder, rect.height()),
                  cell.border);
    fill_row_rect(painter, QRectF(rect.left(), rect.bottom() - CellBox::kBorder, rect.width(), CellBox::kBorder),
                  cell.border);
}

// Takes laid texts and cells in turn through the two counters below, so a painter serves a single
// pass over one row.
struct RowPainter {
    QPainter& painter;
    const LaidOutRow& laid;
    const QFont& font;
    const kit::AssetSource* icons;
    std::size_t next_text = 0;
    std::size_t next_cell = 0;

    void text(const TextElement& element, kit::Rgba colour) {
        // The bounds check leaves out a text that has no laid counterpart instead of reading past
        // the end.
        if (next_text < laid.texts.size()) paint_laid_text(painter, element, laid.texts[next_text], colour, font);
        ++next_text;
    }

    void cells(const std::vector<CellBox>& cells) {
        for (const CellBox& cell : cells) {
            // The box goes down before the cell's paragraphs, as its background would cover them.
            if (next_cell < laid.cells.size()) paint_cell_box(painter, cell, laid.cells[next_cell]);
            ++next_cell;
            for (const TextElement& paragraph : cell.paragraphs) text(paragraph, cell.text_colour);
        }
    }

    void frame(const RowFrame& frame) {
        // The opacity stays in force for everything the row draws after this, until `paint_row`
        // restores the painter. So the frame must come first.
        painter.setOpacity(painter.opacity() * frame.opacity);
        if (frame.background) fill_row_rect(painter, QRectF(0, 0, laid.width, laid.height), *frame.background);
        paint_row_marker(painter, frame.marker, laid.marker);
    }

    void comments(const std::vector<CommentCard>& cards, std::size_t slot) {
        if (!cards.empty() && laid.comments[slot]) paint_comment_column(painter, cards, *laid.comments[slot], font);
    }

    void cards() {
        // Here `cards_model` is either the whole model or what the chips left over, as the layout
        // decided.
        if (laid.cards_model && laid.cards) paint_row_cards(painter, *laid.cards_model, *laid.cards, font, icons);
        if (laid.chips_model && laid.chips) paint_row_cards(painter, *laid.chips_model, *laid.chips, font, icons);
    }

    void side(const SideColumn& column, const QRectF& rect) {
        if (column.fill) fill_row_rect(painter, rect, *column.fill);
        if (column.paragraph) text(column.paragraph->text, column.paragraph->text_colour);
        cells(column.cells);
    }

    void operator()(const GapRow& row) { paint_gap_row(painter, row, QRectF(0, 0, laid.width, laid.height), font); }

    // Title rows have no frame, and the layout gives them no marker either.
    void operator()(const TitleRow& row) {
        text(TextElement{row.title, {}}, row.colour);
        comments(row.comments, 0);
    }

    void operator()(const RedlineParagraphRow& row) {
        frame(row.frame);
        text(row.text, row.text_colour);
        cards();
        comments(row.comments, 0);
    }

    void operator()(const RedlineTableRow& row) {
        frame(row.frame);
        cells(row.cells);
        cards();
        comments(row.comments, 0);
    }

    void operator()(const SideBySideRow& row) {
        frame(row.frame);
        // Both columns are needed for the sides' fills; a layout of another row kind has a
        // different number, and then neither side is drawn.
        if (laid.columns.size() == 2) {
            // The original side must be painted first, in the order the layout appended its texts
            // and cells.
            side(row.original, laid.columns[0]);
            side(row.revised, laid.columns[1]);
        }
        if (laid.divider) fill_row_rect(painter, *laid.divider, row.divider);
        comments(row.comments[0], 0);
        comments(row.comments[1], 1);
        cards();
    }
};

// The display position nearest to `x` within a laid piece; a right-to-left
// piece starts at its right end.
std::size_t position_in_piece(std::string_view text, const LaidPiece& piece, float x, const TextType& type,
                              const QFont& font) {
    // `x` counts from the piece's left edge. In a right-to-left piece the left edge shows the last
    // character, so a point there gives the piece's end.
    if (x <= 0) return piece.right_to_left ? piece.end : piece.start;
    if (x >= piece.width) return piece.right_to_left ? piece.start : piece.end;
    const std::string_view bytes = text.substr(piece.start, piece.end - piece.start);
    const std::size_t characters = kit::OneLineText(kit::window_font(row_window_font(font, type.weight)),
                                                    type.font_size, bytes, piece.right_to_left)
                                       .characters_before(x);
    std::size_t pos = 0;
    // Turns a count of characters into bytes. For "aéb" and 2 characters, "a" takes 1 byte and "é"
    // 2, so the position is 3 bytes after the piece's start.
    for (std::size_t seen = 0; pos < bytes.size() && seen < characters; ++seen) pos += utf8_next(bytes, pos).length;
    return piece.start + pos;
}

}  // namespace

// Breaks the text into lines with one layout item for each style stretch, then finds for each run
// the source bytes it shows, and stores the visual pieces with those source offsets and their
// style. The result's box lies at the origin, for the caller to move.
LaidText lay_out_text(const TextElement& text, const TextType& type, float width, const QFont& font) {
    LaidText out;
    out.type = type;
    const std::vector<StyleStretch> stretches = text_style_stretches(text);
    // Neighbouring stretches take alternate entries of a font list of two
    // equal fonts, so the line layout never merges two styles into one run.
    const kit::WindowFont window = row_window_font(font, type.weight);
    const std::vector<kit::WindowFont> fonts{window, window};
    std::vector<kit::WindowTextItem> items;
    items.reserve(stretches.size());
    for (std::size_t i = 0; i < stretches.size(); ++i)
        items.push_back(kit::WindowTextItem{text.text.substr(stretches[i].start, stretches[i].end - stretches[i].start),
                                            std::nullopt, static_cast<std::uint16_t>(i % 2), type.font_size, 0});
    // The layout gets a width of at least 1 even where a column was squeezed to 0; the box at the
    // end keeps the width that was asked for.
    const float line_width = std::max(width, 1.0f);
    const std::vector<LaidLine> lines = kit::layout_lines(fonts, items, LineWidths{line_width, line_width, 0, 0});
    const BaseDirection direction = text.right_to_left ? BaseDirection::RightToLeft : BaseDirection::LeftToRight;

    // The laid runs hold the text in order but for the blanks dropped where
    // lines wrap and the forced breaks between lines: walk the text alongside.
    const std::string_view all = text.text;
    // The byte offset in the source up to which lines have been matched. It and `stretch` only
    // move forward, which holds because lines and runs come in text order.
    std::size_t cursor = 0;
    std::size_t stretch = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const LaidLine& line = lines[index];
        LaidTextLine laid;
        laid.top = static_cast<float>(index) * type.line_height;
        // Skips the blanks a line leaves out at its start, so that its first run is matched
        // against the right byte.
        cursor = skip_wrap_blanks(all, cursor);
        laid.start = cursor;
        // Where each run's text starts, and its style.
        std::vector<std::size_t> starts;
        std::vector<std::optional<std::size_t>> styles;
        for (const LaidRun& run : line.runs) {
            const std::size_t start = std::min(cursor, all.size());
            while (stretch + 1 < stretches.size() && stretches[stretch].end <= start) ++stretch;
            starts.push_back(start);
            // The style at a run's first byte holds for the whole run, since runs do not cross
            // from one stretch into the next.
            styles.push_back(stretches.empty() ? std::nullopt : stretches[stretch].piece);
            cursor = laid_run_source_end(all, start, run.text);
        }
        // The pieces from left to right, a right-to-left line at the right edge.
        const std::vector<kit::WindowVisualPiece> visual = kit::visual_line(fonts, line.runs, direction);
        float x = 0;
        for (const kit::WindowVisualPiece& piece : visual) x += piece.width;
        // In a right-to-left line the pieces are pushed to the right edge: pieces 150 wide in a
        // line of 200 start at 50. A line that is too wide starts at 0.
        x = text.right_to_left ? std::max(line_width - x, 0.0f) : 0.0f;
        for (const kit::WindowVisualPiece& piece : visual) {
            const std::string_view shown = line.runs[piece.item].text;
            const std::size_t start = starts[piece.item];
            // A piece's offsets count laid bytes within its run, so both ends are mapped back to
            // the source; otherwise a tab before the piece would shift it by three.
            laid.pieces.push_back(LaidPiece{laid_run_source_end(all, start, shown.substr(0, piece.start)),
                                            laid_run_source_end(all, start, shown.substr(0, piece.end)), x, piece.width,
                                            styles[piece.item], piece.right_to_left});
            x += piece.width;
        }
        // Set before the trailing blanks are skipped, so the line's end is the end of what it
        // shows. `breaks_inside_a_word` depends on this.
        laid.end = cursor;
        cursor = skip_wrap_blanks(all, cursor);
        // Takes one forced break for a line, so that empty lines keep their own. In "a\n\nb" the
        // three lines start at 0, 2 and 3.
        if (line.hard_break && cursor < all.size() && (all[cursor] == '\n' || all[cursor] == '\v')) ++cursor;
        out.lines.push_back(std::move(laid));
    }
    out.box = QRectF(0, 0, width, laid_text_height(out));
    return out;
}

LaidOutRow lay_out_row(const PanelRow& row, float width, const QFont& font) {
    LaidOutRow out;
    // Must come before the visit, which reads the width.
    out.width = width;
    std::visit(RowLayouter{font, out}, row);
    // The marker runs down the full row, so it waits for the height the visit sets. Gap and title
    // rows get none.
    if (!std::holds_alternative<GapRow>(row) && !std::holds_alternative<TitleRow>(row))
        out.marker = QRectF(0, 0, RowMarker::kWidth, out.height);
    return out;
}

void paint_row(QPainter& painter, const PanelRow& row, const LaidOutRow& laid, const QRectF& rect, const QFont& font,
               const kit::AssetSource* icons) {
    // Saving and restoring undoes both the translation and the opacity the frame sets, so that the
    // next row starts afresh. Only the top left of `rect` is used; sizes come from the layout.
    painter.save();
    painter.translate(rect.topLeft());
    std::visit(RowPainter{painter, laid, font, icons}, row);
    painter.restore();
}

// `point` is in row coordinates. Only a paragraph row laid out with a selection box can be hit,
// and only inside that box.
std::optional<TextHit> hit_test_row(const PanelRow& row, const LaidOutRow& laid, QPointF point, const QFont& font) {
    const RedlineParagraphRow* paragraph = std::get_if<RedlineParagraphRow>(&row);
    if (!paragraph || !laid.selection_box || laid.texts.empty()) return std::nullopt;
    const QRectF& box = *laid.selection_box;
    if (!box.contains(point)) return std::nullopt;
    // The paragraph is the first and only text such a row lays out; chips, cards and comments add
    // none to this list.
    const LaidText& text = laid.texts.front();
    if (text.lines.empty()) return TextHit{0, paragraph_offset(paragraph->text, 0)};
    const double row_in_text = (point.y() - box.top()) / text.type.line_height;
    const std::size_t index =
        std::min(text.lines.size() - 1, static_cast<std::size_t>(std::max(0.0, std::floor(row_in_text))));
    const LaidTextLine& line = text.lines[index];
    const float x = static_cast<float>(point.x() - box.left());
    // Past the line's right end: its end, or its start when it reads from the right.
    std::size_t display = line.pieces.empty() || paragraph->text.right_to_left ? line.start : line.end;
    // Pieces lie from left to right, so the first one whose right edge is beyond `x` is the one
    // hit. Left of the first piece the offset passed on is negative, and `position_in_piece` takes
    // it as that piece's left edge.
    for (const LaidPiece& piece : line.pieces)
        if (x < piece.x + piece.width) {
            display = position_in_piece(paragraph->text.text, piece, x - piece.x, text.type, font);
            break;
        }
    // The position in the shown text is turned into the paragraph's own offset, which is what the
    // selection callback receives.
    return TextHit{0, paragraph_offset(paragraph->text, display)};
}

// The chips beside the row are tried before the cards under it. The result holds a plain pointer
// to the model, so it must not outlive the owners of that model, such as `laid`.
std::optional<RowCardsPoint> hit_row_cards_at(const LaidOutRow& laid, QPointF point, const QFont& font) {
    const auto in = [&](const std::shared_ptr<const RowCardsModel>& model,
                        const std::optional<QRectF>& box) -> std::optional<RowCardsPoint> {
        if (!model || !box || !box->contains(point)) return std::nullopt;
        // The box's laid out width is passed on, so that the cards are tested in the same
        // arrangement they were measured in.
        return RowCardsPoint{model.get(),
                             hit_row_cards(*model, static_cast<float>(box->width()), font, point - box->topLeft())};
    };
    if (std::optional<RowCardsPoint> hit = in(laid.chips_model, laid.chips)) return hit;
    return in(laid.cards_model, laid.cards);
}

bool select_words(const PanelRow& row, const LaidOutRow& laid, QPointF point, SelectPhase phase, const QFont& font) {
    const std::optional<TextHit> hit = hit_test_row(row, laid, point, font);
    if (!hit) return false;
    // A hit is given for paragraph rows alone, so this `get` finds the right kind. The callback is
    // set as well, provided the row is the one `laid` was made from, because without it there
    // would be no selection box.
    const RedlineParagraphRow& paragraph = std::get<RedlineParagraphRow>(row);
    paragraph.word_selection(hit->part, phase, hit->offset);
    return true;
}

}  // namespace vantorel
