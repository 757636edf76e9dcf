// The rows laid out at a width (heights, columns, cells, the lines of their
// texts), painted under the offscreen platform, and the pointer over a
// row's text turned into offsets for word selections.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/window_text.h"
#include "ui/window/panel/paint.h"
#include "ui/window/panel/redline_row.h"
#include "ui/window/panel/row_layout.h"
#include "ui/window/panel/side_by_side_row.h"
#include "view_rows.h"

namespace vantorel {
namespace {

using test::D;
using test::I;
using test::N;
using test::OneView;
using test::para;
using test::paragraph_row;
using test::run;
using test::view_of;

// It must wrap at the widths the tests use (150 and 200 px, and a side-by-side column of a 400 px
// row). It holds single blanks and no tabs, so offsets into the laid-out text are also offsets
// into the paragraph.
const std::string kLong =
    "This paragraph runs on long enough to wrap over several lines of a narrow column, word after word after word.";

// The redline row of one paragraph, taking word selections into `calls`.
struct Selected {
    // The fields stand in the order of the handler's parameters, because each call is stored by
    // brace initialisation. The offset counts bytes of the paragraph's UTF-8 text, so an Arabic
    // letter advances it by two.
    std::size_t part;
    SelectPhase phase;
    std::size_t offset;
};

// The handler captures the pointer `calls` and runs after this function has returned, whenever a
// test passes the row to `select_words`. The vector must therefore outlive the row. The view and
// the cards are locals and end here.
PanelRow selectable_row(const DisplayParagraph& paragraph, std::vector<Selected>* calls) {
    const OneView one = view_of({paragraph_row(paragraph)});
    RowCards cards;
    cards.word_selection = [calls](std::size_t part, SelectPhase phase, std::size_t offset) {
        calls->push_back({part, phase, offset});
    };
    return render_redline_row(one.shown, 0, one.view, std::nullopt, &cards, true, test::light_palette());
}

// A colour painted over white.
QColor over_white(kit::Rgba colour) {
    // Expected colours go through the same 8-bit blending as the painted row, so translucent tints
    // can be compared exactly and not within a tolerance. The result is what a tint looks like on
    // a row with no ground of its own.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 1, 1), kit::qt_colour(colour));
    // Painting ends before the pixel is read, so the image is no longer held by an active painter.
    painter.end();
    return image.pixelColor(0, 0);
}

// Paints the row at the origin, so coordinates from `laid` serve directly as pixel coordinates in
// the tests. The image starts out white, which makes a pixel the row leaves alone compare equal to
// white.
QImage painted(const PanelRow& row, const LaidOutRow& laid, const QFont& font) {
    // The height is rounded up so that a fractional last line of pixels still has a place in the
    // image, while the row itself is painted at its exact laid-out size.
    QImage image(static_cast<int>(laid.width), static_cast<int>(std::ceil(laid.height)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_row(painter, row, laid, QRectF(0, 0, laid.width, laid.height), font);
    painter.end();
    return image;
}

// Walks one view through its four kinds of row: 0 a title, 1 a paragraph, 2 a table row, 3 a gap.
// The expected sizes are written as sums of their parts, so a failure shows which padding or line
// height moved.
TEST(RowLayout, HeightsAndColumnsOfEachKind) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    DisplayRow table;
    // The cells get one block, two blocks and none. The second sets the height of the row, and the
    // third shows that an empty cell still takes its share of the width.
    table.cells.resize(3);
    table.cells[0].blocks = {DisplayBlock(para({run("one")}))};
    table.cells[1].blocks = {DisplayBlock(para({run("two")})), DisplayBlock(para({run("three")}))};
    OneView one = view_of({ViewRow{ViewRow::Title{"Footnotes"}}, paragraph_row(para({run("Short.")})),
                           ViewRow{ViewRow::TableRow{table}}});
    // The gap is added to the shown rows directly, after the view is built, since it stands for
    // rows left out and has no view row behind it.
    one.shown.push_back(ShownRow{ShownRow::Gap{2}});

    const LaidOutRow title =
        lay_out_row(render_redline_row(one.shown, 0, one.view, 0, nullptr, true, palette), 600, font);
    // 24 px above, one line of 16 px and 4 px below make 44. The text box checked below sits at
    // the same 24 px, with 22 px free at its left and 16 px at its right.
    EXPECT_EQ(title.height, 24 + 16 + 4);
    EXPECT_TRUE(title.marker.isEmpty());
    ASSERT_EQ(title.texts.size(), 1u);
    EXPECT_EQ(title.texts[0].box, QRectF(22, 24, 600 - 22 - 16, 16));

    const PanelRow paragraph = render_redline_row(one.shown, 1, one.view, 1, nullptr, true, palette);
    const LaidOutRow narrow = lay_out_row(paragraph, 600, font);
    // One 22 px line between paddings of 6 px gives 34, the height that the marker and the column
    // below must both fill.
    EXPECT_EQ(narrow.height, 6 + 22 + 6);
    EXPECT_EQ(narrow.marker, QRectF(0, 0, 22, 34));
    EXPECT_EQ(narrow.columns, (std::vector<QRectF>{QRectF(22, 0, 600 - 22 - ChipRoom::kWidth, 34)}));
    EXPECT_FALSE(narrow.selection_box);  // no handler
    // The text column stops at 760 px.
    EXPECT_EQ(lay_out_row(paragraph, 1200, font).columns[0].width(), 760);

    // Three cells share the table column equally and stretch to the tallest.
    const LaidOutRow cells =
        lay_out_row(render_redline_row(one.shown, 2, one.view, 0, nullptr, true, palette), 600, font);
    ASSERT_EQ(cells.cells.size(), 3u);
    // The width left after the 22 px marker and the chip room, split in three. Dividing by three
    // is seldom exact, hence the float comparisons for the cells.
    const float share = (600.0f - 22 - ChipRoom::kWidth) / 3;
    // The second cell decides: padding 6, a line of 20, 4 between the blocks, another line of 20,
    // padding 6 and a border of 1, in all 57 px. The other two cells are stretched to it.
    const float tallest = 6 + 20 + 4 + 20 + 6 + 1;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(static_cast<float>(cells.cells[i].left()), 22 + share * static_cast<float>(i));
        EXPECT_FLOAT_EQ(static_cast<float>(cells.cells[i].width()), share);
        EXPECT_FLOAT_EQ(static_cast<float>(cells.cells[i].height()), tallest);
    }
    EXPECT_EQ(cells.height, tallest);
    // One text comes from the first cell and two from the second, so texts are counted by block
    // and not by cell.
    EXPECT_EQ(cells.texts.size(), 3u);  // the empty cell has none

    // A gap's height must agree with `gap_row_height()`, whatever the number of rows it stands
    // for.
    EXPECT_EQ(lay_out_row(render_redline_row(one.shown, 3, one.view, 0, nullptr, true, palette), 600, font).height,
              gap_row_height());
}

TEST(RowLayout, CardsStandUnderTheTextInBothLayouts) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    const OneView one = view_of({paragraph_row(para({run("x", I)}))});
    RowCards cards;
    // One entry for the row's single change. Its note is what keeps the cards under the text; a
    // lone tag would move to a chip beside the first line, as the next test shows.
    cards.changes.resize(1);
    cards.changes[0].annotations.note = "Check";  // something to show
    const std::shared_ptr<const RowCardsModel> model = render_row_cards(&cards, palette);
    ASSERT_TRUE(model);
    const PanelRow redline = render_redline_row(one.shown, 0, one.view, std::nullopt, &cards, true, palette);
    const LaidOutRow laid = lay_out_row(redline, 600, font);
    const float text_width = 600 - 22 - ChipRoom::kWidth;
    // The height of the cards depends on the width they wrap in, so it is measured at the same
    // width the row gives them. With another width the sums below would not hold.
    const float height = row_cards_height(*model, text_width, font);
    // The cards start at 28 px, straight after the 6 px padding and the 22 px line. The row's
    // bottom padding of 6 px then comes after the cards.
    EXPECT_EQ(laid.cards, QRectF(22, 6 + 22, text_width, height));
    EXPECT_EQ(laid.height, 6 + 22 + height + 6);

    const PanelRow side = render_side_by_side_row(one.shown, 0, one.view, std::nullopt, &cards, true, palette);
    const LaidOutRow sides = lay_out_row(side, 600, font);
    // In this layout the cards span both columns, inset by 12 px at the left and 24 px at the
    // right, and not just the column that holds the change.
    const float cards_width = 600 - 22 - SideBySideRow::kChipRoom - 12 - 24;
    const float side_height = row_cards_height(*model, cards_width, font);
    // Here the cards begin at the foot of the columns, whose height already includes the bottom
    // padding, so nothing is added after them in the row's height.
    EXPECT_EQ(sides.cards, QRectF(22 + 12, sides.columns[0].height(), cards_width, side_height));
    EXPECT_EQ(sides.height, sides.columns[0].height() + side_height);
}

// A change tagged or grouped and nothing more: its chip stands beside the
// row's first line in the room at the row's right, so the row keeps its
// height and every text its place, in both layouts, on paragraphs and table
// rows. Several chips stand as the first counting the others; a long name is
// cut to the room. A note keeps the line under the text. A point on the chip
// lies in the chips, which take no click, so the row takes it as before.
TEST(RowLayout, ATagsChipStandsBesideTheFirstLineAndMovesNoText) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    DisplayRow table;
    table.cells.resize(2);
    table.cells[0].blocks = {DisplayBlock(para({run("one", I)}))};
    // The long neighbour wraps, so the row is taller than one line. That lets the test tell a chip
    // placed on the first line from one placed elsewhere in the row.
    table.cells[1].blocks = {DisplayBlock(para({run(kLong)}))};
    const OneView one =
        view_of({paragraph_row(para({run("Old ", D), run(kLong, I)})), ViewRow{ViewRow::TableRow{table}}});
    // Builds the cards of a single change from its tags, group and note. An absent group leaves
    // the annotation unset, and a given one carries no colour.
    const auto cards_with = [](std::vector<TagWithColour> tags, std::optional<std::string> group, std::string note) {
        RowCards cards;
        cards.changes.resize(1);
        cards.changes[0].annotations.tags = std::move(tags);
        if (group) cards.changes[0].annotations.group = std::pair{*group, std::optional<TagColour>()};
        cards.changes[0].annotations.note = std::move(note);
        return cards;
    };
    const RowCards tagged = cards_with({{"Pricing", TagColour::Teal}}, std::nullopt, "");
    // A group and two tags are three chips: the group is shown first and the two tags become the "
    // +2" of the expected label.
    const RowCards several = cards_with({{"Pricing", std::nullopt}, {"Term", TagColour::Olive}}, "Rent", "");
    const RowCards long_name = cards_with({{"Indemnities and caps", std::nullopt}, {"Term", std::nullopt}}, {}, "");
    const RowCards noted = cards_with({{"Pricing", std::nullopt}}, std::nullopt, "Ask about the cap");
    const struct Case {
        const char* name;
        bool side_by_side;
        std::size_t row;  // 0 a paragraph, 1 a table row
        const RowCards* cards;
        // The chip's first name and count; none: under the text.
        std::optional<std::pair<std::string, std::string>> beside;
        bool cut = false;  // the name cut short with an ellipsis
    } cases[] = {
        {"redline tag", false, 0, &tagged, std::pair{"Pricing", ""}},
        {"redline group and two tags", false, 0, &several, std::pair{"Group: Rent", " +2"}, true},
        {"redline long name", false, 0, &long_name, std::pair{"Indemnities and caps", " +1"}, true},
        {"redline note", false, 0, &noted, std::nullopt},
        {"redline table tag", false, 1, &tagged, std::pair{"Pricing", ""}},
        {"side by side tag", true, 0, &tagged, std::pair{"Pricing", ""}},
        {"side by side long name", true, 0, &long_name, std::pair{"Indemnities and caps", " +1"}, true},
        {"side by side note", true, 0, &noted, std::nullopt},
        {"side by side table tag", true, 1, &tagged, std::pair{"Pricing", ""}},
    };
    const float width = 540;  // the panel of a 1280 px window
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Renders the case's row in its layout with the given cards. Passing null gives the same
        // row without annotations, the baseline for the comparisons of geometry and pixels.
        const auto render = [&](const RowCards* cards) {
            return c.side_by_side
                       ? render_side_by_side_row(one.shown, c.row, one.view, std::nullopt, cards, true, palette)
                       : render_redline_row(one.shown, c.row, one.view, std::nullopt, cards, true, palette);
        };
        const LaidOutRow plain = lay_out_row(render(nullptr), width, font);
        const PanelRow row = render(c.cards);
        const LaidOutRow marked = lay_out_row(row, width, font);
        ASSERT_EQ(marked.texts.size(), plain.texts.size());
        ASSERT_FALSE(plain.texts.empty());
        // A change with a note gets no chip: the whole card goes under the last text and the row
        // grows, so the checks for chips beside the text are skipped.
        if (!c.beside) {
            EXPECT_FALSE(marked.chips);
            EXPECT_GT(marked.height, plain.height);
            ASSERT_TRUE(marked.cards);
            EXPECT_GE(marked.cards->top(), plain.texts.back().box.bottom());
            continue;
        }
        // Exact equality is wanted. The room for chips is set aside in rows without any, so a chip
        // appearing must not shift or rewrap anything.
        EXPECT_EQ(marked.height, plain.height) << "the chip moved the text";
        for (std::size_t i = 0; i < plain.texts.size(); ++i) {
            EXPECT_EQ(marked.texts[i].box, plain.texts[i].box) << "text " << i;
            EXPECT_EQ(marked.texts[i].lines, plain.texts[i].lines) << "text " << i;
        }
        EXPECT_EQ(marked.cells, plain.cells);
        EXPECT_FALSE(marked.cards) << "nothing left under the row";
        ASSERT_TRUE(marked.chips && marked.chips_model);
        const QRectF chips = *marked.chips;
        // The right edge of the rightmost text box. Taking the largest over all texts covers the
        // revised column and the last cell as well as a single paragraph.
        float text_right = 0;
        for (const LaidText& text : marked.texts)
            text_right = std::max(text_right, static_cast<float>(text.box.right()));
        EXPECT_GT(chips.left(), text_right) << "the chip covers text";
        EXPECT_LE(chips.right(), width);
        // Within the first line of the text beside it.
        const LaidText& first = marked.texts.back();
        // The chip's line height and its border above and below must fit in the first line of the
        // last text. Otherwise it would reach into the second line or past a row of one line.
        EXPECT_GE(chips.top(), first.box.top());
        EXPECT_LE(chips.top() + TagChip::kSmallLineHeight + 2 * TagChip::kBorder,
                  first.box.top() + first.type.line_height);
        // The chips have a model of their own, reduced to one change with one tag. A group is
        // folded into that tag's label, which is why `group` is unset even in the case that has
        // one.
        ASSERT_EQ(marked.chips_model->changes.size(), 1u);
        const ChangeLine& line = marked.chips_model->changes[0];
        EXPECT_FALSE(line.group);
        ASSERT_EQ(line.tags.size(), 1u);
        const auto& [name, count] = *c.beside;
        const std::string& label = line.tags[0].label;
        if (c.cut) {
            // The ellipsis comes before the count, so the count survives the cut. A label such as
            // "Indemn… +1" ends in "… +1", and what is left, "Indemn", must be the beginning of
            // the full name.
            const std::string ending = "\u2026" + count;
            // Stops the test before the subtractions below could wrap round on a label shorter
            // than the ending. It also demands that at least some of the name is left.
            ASSERT_GT(label.size(), ending.size());
            EXPECT_EQ(label.substr(label.size() - ending.size()), ending) << label;
            EXPECT_EQ(name.find(label.substr(0, label.size() - ending.size())), 0u) << label;
        } else {
            EXPECT_EQ(label, name + count);
        }
        EXPECT_TRUE(line.tags[0].small);
        EXPECT_LE(tag_chip_size(line.tags[0], font).width(), chips.width()) << "the chip runs past the row";

        const QPointF on_chip = chips.topLeft() + QPointF(4, 6);
        const std::optional<RowCardsPoint> hit = hit_row_cards_at(marked, on_chip, font);
        ASSERT_TRUE(hit);
        // The hit must name the chips' model and not that of cards under the row. The hit itself
        // points at nothing that can be clicked, so the click is left to the row.
        EXPECT_EQ(hit->model, marked.chips_model.get());
        EXPECT_FALSE(hit->hit.pointing()) << "the chip takes the row's click";
        // The same small offset inside the text box must miss, which shows that the chips' area
        // does not extend over the text.
        EXPECT_FALSE(hit_row_cards_at(marked, first.box.topLeft() + QPointF(4, 6), font));

        // Painted: the chip's border in the room, none over the text.
        const QImage image = painted(row, marked, font);
        // Both images have the same size because the heights were found equal above, so one pair
        // of coordinates is valid in both.
        const QImage before = painted(render(nullptr), plain, font);
        bool drawn = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != before.pixel(x, y) && x > RowMarker::kWidth) {
                    // Differences within the marker's width at the left are not counted. The flag
                    // matters because without it the loop would also pass if no chip had been
                    // painted at all.
                    drawn = true;
                    EXPECT_GE(x, std::floor(chips.left())) << "painted over the text at " << x << "," << y;
                }
        EXPECT_TRUE(drawn);
    }
}

// A cell whose word an equal share would cut takes the room its
// neighbours can spare; a row where nothing is cut, or that has no room to
// spare, or whose text may break between characters, keeps equal shares.
TEST(RowLayout, ACellsWideWordTakesRoomItsNeighboursSpare) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    const kit::WindowFont window{font.family().toStdString(), {}, {}, CellBox::kType.weight, false};
    // The number is measured with the family, weight and size of cell text, so the row width below
    // follows the font at hand. Fixed pixel widths would make the cases depend on the machine's
    // fonts.
    const float number = kit::shape_piece(window, CellBox::kType.font_size, "£12,500").width;
    const float padding = 2 * CellBox::kPaddingX + CellBox::kBorder;
    // Each cell's share leaves the number a third short.
    const float row_width = 3 * (padding + number * 2 / 3) + 22 + ChipRoom::kWidth;
    // If the number were 60 px wide, each equal share would leave 40 px for text in `row_width`.
    // The middle cell then needs 20 px more, which the short neighbours can give. At twice the
    // width every share already has room for it, and with three equal numbers no cell has anything
    // to give.
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        float width;
        bool shared_equally;
        // Only true is checked, by asking for more than one line in the middle cell. False makes
        // no claim: the Japanese text may wrap, since it can break between characters.
        bool cut;  // some text still breaks inside a word
    };
    const std::vector<Case> cases{
        {"a wide number", {"1", "£12,500", "none"}, row_width, false, false},
        {"room enough", {"1", "£12,500", "none"}, row_width * 2, true, false},
        {"no room to spare", {"£12,500", "£12,500", "£12,500"}, row_width, true, true},
        {"breaks between characters", {"1", "契約期間は三年とする", "none"}, row_width, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRow table;
        table.cells.resize(c.cells.size());
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            table.cells[i].blocks = {DisplayBlock(para({run(c.cells[i])}))};
        const OneView one = view_of({ViewRow{ViewRow::TableRow{table}}});
        const LaidOutRow laid =
            lay_out_row(render_redline_row(one.shown, 0, one.view, 0, nullptr, true, palette), c.width, font);
        ASSERT_EQ(laid.cells.size(), 3u);
        ASSERT_EQ(laid.texts.size(), 3u);
        const float room = c.width - 22 - ChipRoom::kWidth;
        // The running left edge proves that the cells stand side by side without gaps or overlaps,
        // whichever way the width was divided.
        float left = 22;
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(static_cast<float>(laid.cells[i].left()), left);
            left += static_cast<float>(laid.cells[i].width());
            if (c.shared_equally) {
                EXPECT_FLOAT_EQ(static_cast<float>(laid.cells[i].width()), room / 3);
            }
            EXPECT_FLOAT_EQ(static_cast<float>(laid.texts[i].box.left()),
                            static_cast<float>(laid.cells[i].left()) + CellBox::kPaddingX);
        }
        // The widths must add up to the whole room, so what one cell gains the others lose. The
        // tolerance allows for rounding as the floats are summed.
        EXPECT_NEAR(left, 22 + room, 0.01);
        if (!c.shared_equally) {
            // No word is cut now, and the number's cell is the widest.
            for (const LaidText& text : laid.texts) EXPECT_EQ(text.lines.size(), 1u);
            EXPECT_GT(laid.cells[1].width(), laid.cells[0].width());
            EXPECT_GT(laid.cells[1].width(), laid.cells[2].width());
        }
        if (c.cut) {
            EXPECT_GT(laid.texts[1].lines.size(), 1u);
        }
    }
}

TEST(RowLayout, SideBySideColumnsShareWidthAndHeight) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    // A short original beside a long revised text.
    const OneView one = view_of({paragraph_row(para({run("Short", D), run(kLong, I)}))});
    const PanelRow row = render_side_by_side_row(one.shown, 0, one.view, std::nullopt, nullptr, true, palette);
    const LaidOutRow laid = lay_out_row(row, 400, font);
    ASSERT_EQ(laid.columns.size(), 2u);
    // The width without the marker, the chip room and the 1 px divider, halved. The divider lies
    // between the columns and belongs to neither.
    const double share = (400.0 - 22 - SideBySideRow::kChipRoom - 1) / 2;
    EXPECT_EQ(laid.columns[0], QRectF(22, 0, share, laid.height));
    EXPECT_EQ(laid.columns[1], QRectF(22 + share + 1, 0, share, laid.height));
    EXPECT_EQ(laid.divider, QRectF(22 + share, 0, 1, laid.height));
    ASSERT_EQ(laid.texts.size(), 2u);
    EXPECT_EQ(laid.texts[0].lines.size(), 1u);
    EXPECT_GT(laid.texts[1].lines.size(), 2u);
    // The longer text sets the height, and the column checks above show that the short side is
    // stretched to the same height.
    EXPECT_EQ(laid.height, 6 + 22 * static_cast<float>(laid.texts[1].lines.size()) + 6);
    EXPECT_EQ(laid.texts[0].box.left(), 22 + 12);
    // The left text is inset by 12 px on both sides, the right one by 12 and 24, so equal columns
    // still give texts of unequal width.
    EXPECT_EQ(laid.texts[0].box.width(), share - 12 - 12);
    EXPECT_EQ(laid.texts[1].box.width(), share - 12 - 24);
}

TEST(RowLayout, LinesCoverTheTextAndKeepStylesApart) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    // The first run ends in "word." and the insertion follows with no blank between them, so the
    // change of style falls inside a stretch of unbroken characters. The pieces must part there
    // all the same.
    const TextElement text =
        paragraph_text_element(para({run(kLong), run("inserted", I), run(" end")}), palette, false, std::nullopt);
    const LaidText laid = lay_out_text(text, TextType{}, 150, font);
    ASSERT_GT(laid.lines.size(), 3u);
    // The offset up to which the text is accounted for. Each line must begin there or after
    // skipped blanks, its pieces must follow each other without a hole, and the last line must end
    // at the end of the text. Lost or repeated characters break one of these checks.
    std::size_t at = 0;
    bool inserted_seen = false;
    for (const LaidTextLine& line : laid.lines) {
        // Only blanks lie between lines.
        for (std::size_t i = at; i < line.start; ++i) EXPECT_EQ(text.text[i], ' ');
        std::size_t cursor = line.start;
        for (const LaidPiece& piece : line.pieces) {
            EXPECT_EQ(piece.start, cursor);
            cursor = piece.end;
            const std::string_view shown = std::string_view(text.text).substr(piece.start, piece.end - piece.start);
            // A style is set on the inserted run alone. Its piece must be exactly that word, with
            // neither the full stop before it nor the blank after it.
            if (piece.piece) {
                EXPECT_EQ(shown, "inserted");
                inserted_seen = true;
            } else {
                EXPECT_EQ(shown.find("inserted"), std::string_view::npos);
            }
        }
        EXPECT_EQ(cursor, line.end);
        at = line.end;
    }
    EXPECT_EQ(at, text.text.size());
    EXPECT_TRUE(inserted_seen);

    // A tab, which only a title can still hold, is laid out as blanks and keeps the walk in step.
    const LaidText tabbed = lay_out_text(TextElement{"Slide\t2 notes", {{8, 13, PieceStyle{}}}}, TextType{}, 300, font);
    ASSERT_EQ(tabbed.lines.size(), 1u);
    ASSERT_EQ(tabbed.lines[0].pieces.size(), 2u);
    EXPECT_EQ(tabbed.lines[0].pieces[0].end, 8u);
    EXPECT_EQ(tabbed.lines[0].pieces[1].start, 8u);
    EXPECT_EQ(tabbed.lines[0].pieces[1].end, 13u);

    // A forced break opens a line; an empty paragraph still has its one line.
    EXPECT_EQ(lay_out_text(TextElement{"a\nb", {}}, TextType{}, 300, font).lines.size(), 2u);
    // A no-break space stands in for the empty paragraph and gives it the height of one 22 px
    // line.
    const LaidText empty = lay_out_text(TextElement{"\u00A0", {}}, TextType{}, 300, font);
    EXPECT_EQ(empty.box.height(), 22);
}

TEST(RowHitTest, PointsBecomeOffsetsOfTheParagraph) {
    const QFont font;
    std::vector<Selected> calls;
    // In the paragraph "a" is offset 0, the tab 1, "b" 2 and the end 3, while the row shows the
    // tab as four spaces. A hit must be translated back from the shown text to these offsets.
    const PanelRow tab_row = selectable_row(para({run("a\tb")}), &calls);
    const LaidOutRow tab_laid = lay_out_row(tab_row, 600, font);
    ASSERT_TRUE(tab_laid.selection_box);
    const QRectF box = *tab_laid.selection_box;
    EXPECT_EQ(box, QRectF(22, 6, 600 - 22 - ChipRoom::kWidth, 22));
    // Weight 400 and size 14 have to match the row's text type, or the measured widths would not
    // fall on the letters as laid out.
    const kit::WindowFont window{QFont().family().toStdString(), {}, {}, 400, false};
    const float a = kit::shape_piece(window, 14, "a").width;
    const float spaces = kit::shape_piece(window, 14, "a    ").width;
    const float y = static_cast<float>(box.top()) + 11;
    // Takes x from the left of the selection box, at the middle of the 22 px line, and gives
    // nothing when the point misses.
    const auto offset_at = [&](float x) {
        const auto hit = hit_test_row(tab_row, tab_laid, QPointF(box.left() + x, y), font);
        return hit ? std::optional(hit->offset) : std::nullopt;
    };
    EXPECT_EQ(offset_at(a / 2), 0u);
    for (int k = 0; k < 4; ++k)  // every one of the four spaces is the tab
        EXPECT_EQ(offset_at(a + (spaces - a) * (static_cast<float>(k) + 0.5f) / 4), 1u) << k;
    EXPECT_EQ(offset_at(spaces + 1), 2u);
    EXPECT_EQ(offset_at(480), 3u);  // past the text: its end
    // Three pixels below the box is still inside the row, in its 6 px bottom padding, but no text
    // is there to select.
    EXPECT_EQ(hit_test_row(tab_row, tab_laid, QPointF(box.left() + 1, box.bottom() + 3), font), std::nullopt);

    // A press on the list label reports offset 0.
    DisplayParagraph numbered = para({run("Text")});
    numbered.list_label = ListLabel{"12.", std::nullopt, {}, LevelSuffix::Tab, 0};
    const PanelRow label_row = selectable_row(numbered, &calls);
    const LaidOutRow label_laid = lay_out_row(label_row, 600, font);
    // The point lies 2 px into the box, on the "12." that is drawn before the text. The label is
    // no part of the paragraph's text, so the press counts as one at its beginning.
    EXPECT_TRUE(select_words(label_row, label_laid, QPointF(box.left() + 2, y), SelectPhase::Press, font));
    // A single call also shows that the `hit_test_row` calls above only computed offsets;
    // `select_words` is what runs the handler.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].part, 0u);
    EXPECT_EQ(calls[0].phase, SelectPhase::Press);
    EXPECT_EQ(calls[0].offset, 0u);

    // A point on the second line of a wrapped paragraph lands on that line's first word.
    const PanelRow long_row = selectable_row(para({run(kLong)}), &calls);
    const LaidOutRow long_laid = lay_out_row(long_row, 200, font);
    ASSERT_GT(long_laid.texts[0].lines.size(), 1u);
    const LaidTextLine& second = long_laid.texts[0].lines[1];
    // 22 px skips the first line and 11 px more reaches the middle of the second. The offset can
    // be compared with the line's own start because this text has no tab or label to shift it.
    const auto hit = hit_test_row(long_row, long_laid, QPointF(box.left() + 0.5, box.top() + 22 + 11), font);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->offset, second.start);

    // A row without a handler takes no selection.
    const OneView plain = view_of({paragraph_row(para({run("x")}))});
    const PanelRow quiet =
        render_redline_row(plain.shown, 0, plain.view, std::nullopt, nullptr, true, test::light_palette());
    // The point would lie on the text, so it is the missing handler that makes the call return
    // false. The recorded calls stay at the one press from before.
    EXPECT_FALSE(select_words(quiet, lay_out_row(quiet, 600, font), QPointF(30, 15), SelectPhase::Drag, font));
    EXPECT_EQ(calls.size(), 1u);
}

TEST(RowPaint, RedlineGroundsMarkerAndUnderline) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    const OneView one = view_of({paragraph_row(para({run("Plain "), run("added words", I, true)}))});
    const PanelRow row = render_redline_row(one.shown, 0, one.view, 0, nullptr, true, palette);
    const LaidOutRow laid = lay_out_row(row, 500, font);
    const QImage image = painted(row, laid, font);
    // A point near the right edge and above the text line, where nothing but the row's ground is
    // painted. The two points after it are at half the height of the 34 px row, inside the marker.
    EXPECT_EQ(image.pixelColor(495, 2), kit::qt_colour(palette.current_row));  // the current row's ground
    EXPECT_EQ(image.pixelColor(9, 17), kit::qt_colour(palette.inserted));      // the change bar
    EXPECT_EQ(image.pixelColor(1, 17), kit::qt_colour(palette.primary));       // the current marker

    // The inserted piece: on the formatting ground, with a 1 px underline in the inserted colour.
    const LaidTextLine& line = laid.texts[0].lines[0];
    ASSERT_EQ(line.pieces.size(), 2u);
    const LaidPiece& piece = line.pieces[1];
    // Both edges are drawn in by a pixel, because the piece may begin and end between pixels and
    // its outer columns would then hold blended colours.
    const int left = static_cast<int>(std::ceil(laid.texts[0].box.left() + piece.x)) + 1;
    const int right = static_cast<int>(laid.texts[0].box.left() + piece.x + piece.width) - 1;
    const int top = static_cast<int>(laid.texts[0].box.top());
    // The formatting ground is painted over the current row's ground and not over white, so the
    // expected colour is blended in the same order.
    QImage ground(1, 1, QImage::Format_ARGB32);
    ground.fill(kit::qt_colour(palette.current_row));
    {
        QPainter painter(&ground);
        painter.fillRect(QRectF(0, 0, 1, 1), kit::qt_colour(palette.formatting_light));
    }
    EXPECT_EQ(image.pixelColor(left, top + 1), ground.pixelColor(0, 0));
    bool underlined = false;
    // Looks for one line of pixels that has the inserted colour from edge to edge. Letters leave
    // gaps between them, so only an underline can fill it, and the test need not know at which
    // height the font puts it.
    for (int y = top; y < top + 22 && !underlined; ++y) {
        bool all = true;
        for (int x = left; x < right && all; ++x) all = image.pixelColor(x, y) == kit::qt_colour(palette.inserted);
        underlined = all;
    }
    EXPECT_TRUE(underlined);
}

TEST(RowPaint, SideTintsPlaceholderAndDivider) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    // Both the text and the paragraph's mark are inserted, so the original side has nothing to
    // show and gets the ground for an empty side.
    const OneView one = view_of({paragraph_row(para({run("All new", I)}, I))});
    const PanelRow row = render_side_by_side_row(one.shown, 0, one.view, std::nullopt, nullptr, true, palette);
    const LaidOutRow laid = lay_out_row(row, 401, font);  // columns of whole pixels
    const QImage image = painted(row, laid, font);
    // Two pixels above the row's foot lies in the bottom padding, clear of the letters, so the
    // tint can be read by itself.
    const int bottom = static_cast<int>(laid.height) - 2;
    EXPECT_EQ(image.pixelColor(30, bottom), over_white(palette.empty_side));
    EXPECT_EQ(image.pixelColor(static_cast<int>(laid.columns[1].right()) - 3, bottom),
              over_white(with_alpha(palette.inserted, 0.06)));
    EXPECT_EQ(image.pixelColor(static_cast<int>(laid.divider->left()), 5), kit::qt_colour(palette.divider));
}

TEST(RowPaint, CellTintsBordersAndDimming) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    DisplayRow table;
    // The row is deleted while its second cell is marked inserted. The first cell has no mark of
    // its own and takes the row's tint; the second keeps its own.
    table.mark = D;
    table.cells.resize(2);
    table.cells[0].blocks = {DisplayBlock(para({run("old", D)}))};
    table.cells[1].blocks = {DisplayBlock(para({run("new", I)}))};
    table.cells[1].mark = I;
    const OneView one = view_of({ViewRow{ViewRow::TableRow{table}}});
    PanelRow row = render_redline_row(one.shown, 0, one.view, std::nullopt, nullptr, true, palette);
    const LaidOutRow laid = lay_out_row(row, 400, font);
    const QImage image = painted(row, laid, font);
    const QRectF first = laid.cells[0];
    const QRectF second = laid.cells[1];
    // The points at 2 px from the top lie in the cells' padding, above the text and away from the
    // borders at the right and bottom.
    EXPECT_EQ(image.pixelColor(static_cast<int>(first.left()) + 2, 2), over_white(with_alpha(palette.deleted, 0.08)));
    EXPECT_EQ(image.pixelColor(static_cast<int>(second.right()) - 4, 2),
              over_white(with_alpha(palette.inserted, 0.08)));
    EXPECT_EQ(image.pixelColor(static_cast<int>(first.left()) + 2, static_cast<int>(first.bottom()) - 1),
              kit::qt_colour(palette.divider));  // the bottom border
    EXPECT_EQ(image.pixelColor(static_cast<int>(first.right()) - 1, 10), kit::qt_colour(palette.divider));

    // Dimmed, the whole row shows at 0.4.
    std::get<RedlineTableRow>(row).frame = row_frame(RowMarks{true, RevisionMark::Deleted, {}, {}}, false, palette);
    const QImage dimmed = painted(row, laid, font);
    // Dimming multiplies the opacities: 0.08 times 0.4 is 0.032. Fading a whole row may round
    // differently from painting one such tint, hence the tolerance of 2 per channel.
    const QColor tint = over_white(with_alpha(palette.deleted, 0.08 * 0.4));
    const QColor seen = dimmed.pixelColor(static_cast<int>(first.left()) + 2, 2);
    EXPECT_NEAR(seen.red(), tint.red(), 2);
    EXPECT_NEAR(seen.green(), tint.green(), 2);
    EXPECT_NEAR(seen.blue(), tint.blue(), 2);
    // Column 9 is where a changed row has its change bar, as the redline test above reads it.
    EXPECT_EQ(dimmed.pixelColor(9, 10), QColor(Qt::white));  // no bar
}

// An Arabic clause: the tenant pays the rent each month.
const std::string kPays = "\u064A\u062F\u0641\u0639";
// The clause begins with `kPays`, which lets a test recognise its first word. `kPays` must stay
// defined above it, since constants of one source file are initialised in order.
const std::string kArabic =
    kPays + " \u0627\u0644\u0645\u0633\u062A\u0623\u062C\u0631 \u0641\u064A \u0643\u0644 \u0634\u0647\u0631";

DisplayParagraph right_to_left(DisplayParagraph paragraph) {
    paragraph.format.bidi = true;
    return paragraph;
}

// The text of each piece of the line from left to right, blank pieces left out.
std::vector<std::string> shown_order(const TextElement& text, const LaidTextLine& line) {
    // The pieces of a line are stored in visual order while their offsets are logical, so the
    // strings come out in the order seen, each still spelled in reading order.
    std::vector<std::string> out;
    for (const LaidPiece& piece : line.pieces) {
        std::string shown = text.text.substr(piece.start, piece.end - piece.start);
        // For a piece of nothing but blanks the search finds no position and the erase clears the
        // string. The next search then also fails, its result plus one wraps to 0, and erasing
        // from there in an empty string does nothing.
        shown.erase(0, shown.find_first_not_of(' '));
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (!shown.empty()) out.push_back(shown);
    }
    return out;
}

// The last piece is the rightmost one, as pieces run from left to right. The line must have at
// least one piece.
float line_right(const LaidTextLine& line) { return line.pieces.back().x + line.pieces.back().width; }

TEST(RowLayout, ARightToLeftParagraphsLinesReadFromTheRightEdge) {
    const PanelPalette palette = test::light_palette();
    const QFont font;
    // A footnote of a right-to-left document: Arabic, a Latin name inserted, Arabic.
    const std::string to = "\u0625\u0644\u0649";
    // The number stands between two Arabic words and the Latin name between two Arabic stretches,
    // so the order of the pieces shows both kinds of left-to-right text inside right-to-left text.
    const std::vector<DisplayRun> runs{run(kPays + " 1500 " + to + " "), run("John Smith", I), run(" " + kArabic)};
    const TextElement rtl = paragraph_text_element(right_to_left(para(runs)), palette, false, std::nullopt);
    EXPECT_TRUE(rtl.right_to_left);
    const LaidText one = lay_out_text(rtl, TextType{}, 700, font);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_NEAR(line_right(one.lines[0]), 700, 0.5f);
    // The text is narrower than 700 px, so aligning it to the right must leave the free space at
    // the left.
    EXPECT_GT(one.lines[0].pieces.front().x, 100);
    // Read from the right this is the order of the paragraph: the first word, the number, the next
    // word, the name and the clause.
    EXPECT_EQ(shown_order(rtl, one.lines[0]), (std::vector<std::string>{kArabic, "John Smith", to, "1500", kPays}));
    // The same paragraph left to right starts at the left, its Latin name after the Arabic clause.
    const TextElement ltr = paragraph_text_element(para(runs), palette, false, std::nullopt);
    const LaidText plain = lay_out_text(ltr, TextType{}, 700, font);
    EXPECT_EQ(plain.lines[0].pieces.front().x, 0);
    // The number follows Arabic letters and so stays within their right-to-left stretch. That
    // stretch is still shown reversed, while the stretches themselves now run from left to right.
    EXPECT_EQ(shown_order(ltr, plain.lines[0]), (std::vector<std::string>{to, "1500", kPays, "John Smith", kArabic}));

    // Wrapped, every line ends at the right edge and the paragraph's first word is at the first line's right.
    const TextElement long_text = paragraph_text_element(
        right_to_left(para({run(kArabic + " " + kArabic + " " + kArabic)})), palette, false, std::nullopt);
    const LaidText wrapped = lay_out_text(long_text, TextType{}, 160, font);
    ASSERT_GT(wrapped.lines.size(), 1u);
    for (const LaidTextLine& line : wrapped.lines) EXPECT_NEAR(line_right(line), 160, 0.5f);
    // The last piece is the rightmost and may hold several words. Its string is in logical order,
    // so the paragraph's first word is at the string's beginning.
    EXPECT_EQ(shown_order(long_text, wrapped.lines[0]).back().substr(0, kPays.size()), kPays);
}

TEST(RowLayout, ARightToLeftRowIsPaintedAtTheRightAndHitFromThere) {
    const QFont font;
    std::vector<Selected> calls;
    const PanelRow row = selectable_row(right_to_left(para({run(kArabic)})), &calls);
    const LaidOutRow laid = lay_out_row(row, 600, font);
    ASSERT_TRUE(laid.selection_box);
    const QRectF box = *laid.selection_box;
    const LaidTextLine& line = laid.texts[0].lines[0];
    // Where the line's leftmost piece begins, in row coordinates: piece positions count from the
    // text box, so the box's left is added.
    const float left = static_cast<float>(box.left()) + line.pieces.front().x;
    const QImage image = painted(row, laid, font);
    // Tells whether any pixel in the columns from `from` up to but not including `to` is dark
    // within the box's height. The threshold of 150 passes over faint edge smoothing and counts
    // real strokes.
    const auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y)
                if (qGray(image.pixel(x, y)) < 150) return true;
        return false;
    };
    EXPECT_TRUE(inked(static_cast<int>(box.right()) - 12, static_cast<int>(box.right())));
    // Stops 2 px short of the text, so smoothing at the edge of the last letter is not taken for
    // ink in the free space.
    EXPECT_FALSE(inked(static_cast<int>(box.left()), static_cast<int>(left) - 2));
    // The line's start is at its right end, its end at the left.
    const float y = static_cast<float>(box.top()) + 11;
    // Reads the hit without checking it, so the points given must lie inside the selection box.
    const auto offset_at = [&](float x) { return hit_test_row(row, laid, QPointF(x, y), font)->offset; };
    EXPECT_EQ(offset_at(static_cast<float>(box.right()) - 1), 0u);
    // The free space at the left comes after the end of a right-to-left line, so a point there
    // gives the full length of the text in bytes.
    EXPECT_EQ(offset_at(static_cast<float>(box.left()) + 1), kArabic.size());
    // The last letter takes two bytes in UTF-8, so a point just inside its left edge gives the
    // length less 2, the offset at which that letter begins.
    EXPECT_EQ(offset_at(left + 1), kArabic.size() - std::string("\u0631").size());  // on the last letter
}

}  // namespace
}  // namespace vantorel
