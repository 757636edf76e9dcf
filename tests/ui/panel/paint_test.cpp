// The painters put the models' boxes where the models say, in their colours.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "canvas.h"
#include "fixture.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/comment_cards.h"
#include "ui/window/panel/paint.h"

namespace vantorel {
namespace {

using test::canvas;

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST(Painters, RowMarker) {
    const PanelPalette palette = test::light_palette();
    const kit::Rgba purple = tag_colour_rgba(TagColour::Purple, false);
    const std::vector<kit::Rgba> tags = {purple};
    QImage image = canvas(22, 40);
    {
        QPainter painter(&image);
        paint_row_marker(painter, render_row_marker(RevisionMark::Inserted, true, tags, palette), QRectF(0, 0, 22, 40));
    }
    EXPECT_EQ(pixel(image, 9, 20), kit::qt_colour(palette.inserted));  // the bar, 8 to 10
    EXPECT_EQ(pixel(image, 1, 20), kit::qt_colour(palette.primary));   // the current marker, 0 to 3
    EXPECT_EQ(pixel(image, 15, 8), kit::qt_colour(purple));            // the dot's centre
    EXPECT_EQ(pixel(image, 9, 2), QColor(Qt::white));                  // above the bar's inset
    EXPECT_EQ(pixel(image, 9, 38), QColor(Qt::white));                 // below it
    EXPECT_EQ(pixel(image, 5, 20), QColor(Qt::white));
}

TEST(Painters, GapRow) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    QImage gap = canvas(400, static_cast<int>(gap_row_height()));
    {
        QPainter painter(&gap);
        paint_gap_row(painter, render_gap_row(3, palette), QRectF(0, 0, 400, gap_row_height()), font);
    }
    EXPECT_EQ(gap_row_height(), 32);
    EXPECT_EQ(pixel(gap, 30, 16), kit::qt_colour(palette.divider));  // the left rule, past the 22 px inset
    EXPECT_EQ(pixel(gap, 370, 16), kit::qt_colour(palette.divider));
    EXPECT_EQ(pixel(gap, 10, 16), QColor(Qt::white));
    EXPECT_EQ(pixel(gap, 30, 10), QColor(Qt::white));
}

TEST(Painters, ChipWithColour) {
    const PanelPalette palette = test::light_palette();
    const kit::Rgba teal = tag_colour_rgba(TagColour::Teal, false);
    const TagChip chip = render_tag_chip("Price", teal, palette);
    const QFont font;
    const QSizeF size = tag_chip_size(chip, font);
    EXPECT_EQ(size.height(), 18);
    QImage image = canvas(static_cast<int>(size.width()) + 4, 22);
    {
        QPainter painter(&image);
        paint_tag_chip(painter, chip, QPointF(2, 2), font);
    }
    EXPECT_EQ(pixel(image, 2, 10), kit::qt_colour(teal));  // the left border
    // Inside: teal at alpha 0.16 over white.
    const QColor fill = pixel(image, 4, 10);
    EXPECT_NEAR(fill.red(), 255 + (0x00 - 255) * 0.16, 2);
    EXPECT_NEAR(fill.green(), 255 + (0x83 - 255) * 0.16, 2);
    EXPECT_NEAR(fill.blue(), 255 + (0x8F - 255) * 0.16, 2);
}

TEST(Painters, CommentCardsAndTheirColumn) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    PlacedComment comment;
    comment.author = "Dana Dunn";
    comment.date = "2024-05-01T09:00:00Z";
    comment.text = "First line\nSecond line";
    comment.quote = "ten pounds";
    const CommentCard full = render_row_piece(comment, false, palette);
    const CommentCard reply = render_row_piece(comment, true, palette);
    comment.text.clear();
    comment.done = true;
    const CommentCard bare = render_row_piece(comment, true, palette);

    // Border, padding and a 16 px header; the quote's 16 px line and two
    // 20 px body lines, 2 px apart; a resolved header is as tall as its chip.
    EXPECT_EQ(comment_card_height(full, 400, font), 1 + 6 + 16 + 2 + 16 + 2 + 40 + 6 + 1);
    EXPECT_EQ(comment_card_height(reply, 400, font), 1 + 6 + 16 + 2 + 40 + 6 + 1);
    EXPECT_EQ(comment_card_height(bare, 400, font), 1 + 6 + 18 + 6 + 1);
    // Narrow cards wrap their lines.
    EXPECT_GT(comment_card_height(full, 60, font), comment_card_height(full, 400, font));

    const std::vector<CommentCard> cards = {full, reply};
    EXPECT_EQ(comment_column_height({}, 400, font), 0);
    EXPECT_EQ(comment_column_height(cards, 400, font),
              comment_card_height(full, 400, font) + 4 + comment_card_height(reply, 400, font) + 6);

    const int height = static_cast<int>(comment_column_height(cards, 300, font));
    QImage image = canvas(300, height);
    {
        QPainter painter(&image);
        paint_comment_column(painter, cards, QRectF(0, 0, 300, height), font);
    }
    const int reply_top = static_cast<int>(comment_card_height(full, 300, font)) + 4;
    const int middle = reply_top + 20;
    EXPECT_EQ(pixel(image, 0, 20), kit::qt_colour(palette.divider));       // the first card's border
    EXPECT_EQ(pixel(image, 8, middle), QColor(Qt::white));                 // the reply's indent
    EXPECT_EQ(pixel(image, 16, middle), kit::qt_colour(palette.divider));  // the reply's border
    EXPECT_EQ(pixel(image, 150, reply_top - 2), QColor(Qt::white));        // the gap between the cards
}

}  // namespace
}  // namespace vantorel
