// A paragraph piece's text on a page: the widths it is laid out at and the
// cache of its layout, justification, list labels in the hang, tab stops
// with their leaders, pictures, and what lies under a point for the
// selection.

#include "ui/window/page_text/page_text.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/line_layout/line_layout.h"
#include "ui/kit/toolkit/window_text.h"

namespace vantorel {
namespace {

const kit::WindowFont kTextFont{"DejaVu Sans", {}, {}, 400, false};

// GTEST_SKIP leaves only the function it stands in, so each test calls this itself before it
// measures. Without the font the widths compared below would come from a substitute.
#define REQUIRE_TEXT_FONT()                                                  \
    if (!QFontDatabase::hasFamily(QString::fromStdString(kTextFont.family))) \
    GTEST_SKIP() << "the font " << kTextFont.family << " is not installed (scripts/setup installs it)"

// The yardstick for the layouts: the text shaped as one piece, with no wrapping, tabs or
// stretching. Its default size matches that of text_run, so both sides of a comparison are at 16.
float text_width(std::string_view text, float size = 16) { return kit::shape_piece(kTextFont, size, text).width; }

PageRun text_run(std::string text, float size = 16) {
    PageRun run;
    run.text = std::move(text);
    run.size = size;
    return run;
}

PageTextInput text_input(std::vector<PageRun> runs, ParagraphAlignment alignment = ParagraphAlignment::Left) {
    PageTextInput input;
    input.runs = std::move(runs);
    PageRunStyle style;
    style.font = kTextFont;
    style.colour = kit::Rgba{0x1A, 0x1A, 0x1A, 255};
    input.styles = {style};
    input.alignment = alignment;
    return input;
}

// The input is taken by value and then held as const, so a test that also needs it for
// page_text_line_hit keeps its own copy.
PageText page_text(PageTextInput input) { return PageText(std::make_shared<const PageTextInput>(std::move(input))); }

// The text laid out as wide as the picture and painted on white at its top left.
QImage painted(PageText& text, int width, int height) {
    // Measuring first makes the layout that is painted as wide as the picture, whatever width the
    // text was measured at before.
    text.measure(static_cast<float>(width), std::nullopt);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is returned; a QPainter has to be
        // finished with its device before the device is handed on.
        QPainter painter(&image);
        text.paint(painter, QPointF(0, 0));
    }
    return image;
}

// Counts only the blanks that justification may widen, those after the line's last tab, so that
// multiplying by extra_per_blank gives the whole stretch.
std::size_t blanks_of(const PageLine& line) { return count_line_spaces(line.items).spaces; }

// Where the line ends as painted, its blanks widened.
float line_end(const PageLine& line) {
    // A line at x 0 with a natural width of 180, 5 blanks and 4 extra pixels per blank ends at 0 +
    // 180 + 4 * 5 = 200.
    return line.x + line.natural_width + line.extra_per_blank * static_cast<float>(blanks_of(line));
}

std::string text_of(const PageLine& line) {
    std::string text;
    for (const LaidRun& item : line.items) text += item.is_tab ? "\t" : item.text;
    return text;
}

// Long enough to wrap into three or more lines at 200 pixels, and plain ASCII, so byte counts and
// character counts agree where the hit tests mix them.
const std::string kWords = "one two three four five six seven eight nine ten eleven twelve thirteen";

TEST(PageTextWidth, AWidthBelowTwelveIsLaidOutAndReportedAsTwelve) {
    REQUIRE_TEXT_FONT();
    PageText text = page_text(text_input({text_run("Hi")}));
    // The first argument is a width that is already settled, the second the width available when
    // none is. Both are raised to 12 if smaller, as the 3 further down shows.
    const auto [width, height] = text.measure(11.0f, std::nullopt);
    EXPECT_EQ(width, 12.0f);
    EXPECT_GT(height, 0.0f);
    ASSERT_TRUE(text.layout());
    EXPECT_EQ(text.layout()->width, 12.0f);
    EXPECT_EQ(text.measure(std::nullopt, 3.0f).first, 12.0f);
}

TEST(PageTextWidth, AContentMeasurementLaysOutAtTenThousandPixels) {
    REQUIRE_TEXT_FONT();
    PageText text = page_text(text_input({text_run(kWords)}));
    // With neither width given the text is laid out so wide that all the words stay on one line,
    // and that width itself is reported, not the width of the words.
    EXPECT_EQ(text.measure(std::nullopt, std::nullopt).first, kUnboundedPageText);
    EXPECT_EQ(text.layout()->lines.size(), 1u);
    EXPECT_EQ(text.measure(std::nullopt, 300.0f).first, 300.0f);  // the available width, when there is one
    EXPECT_GT(text.layout()->lines.size(), 1u);
}

TEST(PageTextWidth, TheLayoutIsKeptForTheExactWidthOnly) {
    REQUIRE_TEXT_FONT();
    PageText text = page_text(text_input({text_run(kWords)}));
    text.measure(300.0f, std::nullopt);
    // The address of the line buffer stands for the layout: if it is unchanged after the second
    // call, the cached lines were kept.
    const PageLine* kept = text.layout()->lines.data();
    text.measure(300.0f, std::nullopt);
    EXPECT_EQ(text.layout()->lines.data(), kept);  // nothing laid out again
    // Half a pixel is enough to replace the layout, so the kept pointer may dangle from here on
    // and must not be used again.
    text.measure(300.5f, std::nullopt);
    EXPECT_EQ(text.layout()->width, 300.5f);
}

TEST(PageTextJustification, EveryLineButTheLastFillsTheWidth) {
    REQUIRE_TEXT_FONT();
    const PageTextLayout layout = layout_page_text(text_input({text_run(kWords)}, ParagraphAlignment::Justify), 200.0f);
    ASSERT_GE(layout.lines.size(), 3u);
    // The last line is left out because it is not stretched. The assertion above guarantees at
    // least two lines to check, so the loop cannot pass by being empty.
    for (std::size_t i = 0; i + 1 < layout.lines.size(); ++i) {
        const PageLine& line = layout.lines[i];
        EXPECT_FALSE(line.closing) << i;
        ASSERT_GT(blanks_of(line), 0u) << text_of(line);
        EXPECT_GT(line.extra_per_blank, 0.0f) << i;
        // The slack is shared evenly: a line with a natural width of 170 and 5 blanks needs 6
        // pixels on each to reach 200.
        EXPECT_NEAR(line.x + line.natural_width + line.extra_per_blank * static_cast<float>(blanks_of(line)), 200.0f,
                    0.01f)
            << text_of(line);
    }
    EXPECT_TRUE(layout.lines.back().closing);
    EXPECT_EQ(layout.lines.back().extra_per_blank, 0.0f);
    EXPECT_EQ(layout.lines.back().x, 0.0f);
}

TEST(PageTextJustification, ALineEndingAtAForcedBreakStaysLeftAligned) {
    REQUIRE_TEXT_FONT();
    const PageTextLayout layout =
        layout_page_text(text_input({text_run("one two three\nfour five")}, ParagraphAlignment::Justify), 400.0f);
    // Both halves would fit side by side in 400 pixels, so the second line comes from the newline
    // alone. The line before a forced break counts as closing, just like the last line of the
    // paragraph.
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_TRUE(layout.lines[0].closing);
    EXPECT_EQ(layout.lines[0].extra_per_blank, 0.0f);
    EXPECT_EQ(layout.lines[1].extra_per_blank, 0.0f);
}

TEST(PageTextJustification, OnlyTheBlanksAfterTheLastTabWiden) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("Fee one\t" + kWords)}, ParagraphAlignment::Justify);
    input.tabs.default_interval = 48;
    const PageTextLayout layout = layout_page_text(input, 260.0f);
    ASSERT_GE(layout.lines.size(), 2u);
    const PageLine& first = layout.lines[0];
    // Asserted, not merely expected, because the next line indexes stretch_start - 1, which would
    // wrap around at 0.
    ASSERT_GT(first.stretch_start, 0u);
    EXPECT_TRUE(first.items[first.stretch_start - 1].is_tab) << text_of(first);
    for (std::size_t i = first.stretch_start; i < first.items.size(); ++i) EXPECT_FALSE(first.items[i].is_tab);
    EXPECT_GT(first.extra_per_blank, 0.0f);
    // The blank of "Fee one" before the tab is not counted.
    const std::size_t after_tab = blanks_of(first);
    // The blanks are counted a second time straight from the text after the tab, so the count
    // behind the stretch is checked against something independent of it.
    std::string tail;
    for (std::size_t i = first.stretch_start; i < first.items.size(); ++i) tail += first.items[i].text;
    EXPECT_EQ(static_cast<std::size_t>(std::count(tail.begin(), tail.end(), ' ')), after_tab) << tail;
}

TEST(PageTextJustification, ALineWithNoBlankAfterItsLastTabIsNotStretched) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("a b\tcccccccccc dddddddddddddddd")}, ParagraphAlignment::Justify);
    input.tabs.default_interval = 48;
    // Wide enough for the tab, the c word and a few pixels more, but not for the d word, so the
    // line wraps after the c word. The only blank left on the line stands before the tab, and the
    // slack must not be shared among zero blanks.
    const float fits = 96 + text_width("cccccccccc") + 4;
    const PageTextLayout layout = layout_page_text(input, fits);
    ASSERT_EQ(layout.lines.size(), 2u) << text_of(layout.lines[0]);
    EXPECT_FALSE(layout.lines[0].closing);
    EXPECT_EQ(layout.lines[0].extra_per_blank, 0.0f) << text_of(layout.lines[0]);
}

TEST(PageTextLabel, ALabelSitsInTheHangAndTheTextAfterIt) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("orders above 1,000 units")});
    input.label_runs = std::vector<PageRun>{text_run("(a)")};
    input.hanging = true;
    input.hang = 48;
    input.left_room = 48;
    const PageTextLayout layout = layout_page_text(input, 400.0f);
    ASSERT_TRUE(layout.label_line);
    EXPECT_EQ(layout.label_x, -48.0f);
    // The label needs a gap of 0.3 of its size after it: 0.3 * 16 = 4.8, so it may be at most 43.2
    // wide in a hang of 48. Within that limit the text starts at 0 as if there were no label.
    EXPECT_LT(layout.label_line->natural_width, 48.0f - 0.3f * 16);
    EXPECT_EQ(layout.lines[0].x, 0.0f);
    // A right-to-left paragraph's hang is at its right: the label ends
    // there, the text's first line at the text's right edge.
    input.right_to_left = true;
    const PageTextLayout mirrored = layout_page_text(input, 400.0f);
    ASSERT_TRUE(mirrored.label_line);
    // The text area ends at 400 and the hang reaches 48 beyond it, so the label's right end is at
    // 448.
    EXPECT_NEAR(mirrored.label_x + mirrored.label_line->natural_width, 448.0f, 0.01f);
    EXPECT_NEAR(line_end(mirrored.lines[0]), 400.0f, 0.5f);
}

TEST(PageTextLabel, ALabelWiderThanTheHangPushesTheFirstLine) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("orders above 1,000 units")});
    input.label_runs = std::vector<PageRun>{text_run("Schedule 12")};
    input.hanging = true;
    input.hang = 48;
    input.left_room = 30;  // the hang reaches no further left than the indent
    const PageTextLayout layout = layout_page_text(input, 400.0f);
    ASSERT_TRUE(layout.label_line);
    // The label starts at the smaller of hang and left_room, 30 and not 48, to the left of the
    // text.
    EXPECT_EQ(layout.label_x, -30.0f);
    const float label = layout.label_line->natural_width;
    EXPECT_NEAR(label, text_width("Schedule 12"), 0.01f);
    // The first line starts where the label ends plus the gap of 0.3 of the size. A label 100 wide
    // that starts at -30 ends at 70, and the text follows at 74.8.
    EXPECT_NEAR(layout.lines[0].x, label - 30 + 0.3f * 16, 0.01f);
}

TEST(PageTextLabel, AHangingParagraphWithoutALabelStartsLeftOfItsOtherLines) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run(kWords)});
    input.hanging = true;
    input.hang = 36;
    input.left_room = 24;
    const PageTextLayout layout = layout_page_text(input, 200.0f);
    ASSERT_GE(layout.lines.size(), 2u);
    // Without a label the first line itself moves into the hang, again by the smaller of the two:
    // 24 of the 36 asked for.
    EXPECT_EQ(layout.lines[0].x, -24.0f);
    EXPECT_EQ(layout.lines[1].x, 0.0f);
}

TEST(PageTextLabel, AFirstLineIndentMovesTheFirstLineOnly) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run(kWords)});
    input.first_line_indent = 30;
    const PageTextLayout layout = layout_page_text(input, 200.0f);
    ASSERT_GE(layout.lines.size(), 2u);
    // The indent counts from the left edge of the other lines, so the first line has 30 pixels
    // less to fill.
    EXPECT_EQ(layout.lines[0].x, 30.0f);
    EXPECT_EQ(layout.lines[1].x, 0.0f);
}

// Where the first tab of the only line ends.
float tab_end(const PageTextLayout& layout) {
    // A helper that returns a value cannot use ASSERT, so a wrong line count is reported and the
    // walk goes on with the first line.
    EXPECT_EQ(layout.lines.size(), 1u);
    const PageLine& line = layout.lines.front();
    float x = line.x;
    for (const LaidRun& item : line.items) {
        // The tab's own width is added before the check, so the result is the tab's right edge,
        // where the following text begins.
        x += item.width;
        if (item.is_tab) return x;
    }
    ADD_FAILURE() << "no tab";
    return 0;
}

PageTextInput decimal_input(std::string text) {
    PageTextInput input = text_input({text_run(std::move(text))});
    // The stop lies at 200 and carries a leader of dots, which has no effect on where the tab
    // ends.
    input.tabs.stops = {LayoutTabStop{U'.', 200, TabAlignment::Decimal}};
    return input;
}

TEST(PageTextTabs, ADecimalStopAlignsTheFirstSeparator) {
    REQUIRE_TEXT_FONT();
    // The tab ends early enough for the digits before the separator to end at the stop: if "12" is
    // 20 pixels wide, the tab ends at 180 and the point stands at 200.
    EXPECT_NEAR(tab_end(layout_page_text(decimal_input("\t12.50"), 400.0f)) + text_width("12"), 200.0f, 0.05f);
    // Without a separator the stop is a right stop.
    EXPECT_NEAR(tab_end(layout_page_text(decimal_input("\t1250"), 400.0f)) + text_width("1250"), 200.0f, 0.05f);
    // The first ',' or '.' is the one aligned, a thousands separator as well.
    EXPECT_NEAR(tab_end(layout_page_text(decimal_input("\t1,250.00"), 400.0f)) + text_width("1"), 200.0f, 0.05f);
}

TEST(PageTextTabs, StopsAreCountedFromTheirOrigin) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("a\tb")});
    input.tabs.stops = {LayoutTabStop{std::nullopt, 200, TabAlignment::Left}};
    input.tabs.origin = -50;  // an indented paragraph: the stop lies 150 px into its lines
    EXPECT_NEAR(tab_end(layout_page_text(input, 400.0f)), 150.0f, 0.05f);
}

TEST(PageTextTabs, ALeaderFillsWholeCharactersAfterHalfACharacter) {
    // Half a character is taken off before dividing: (10 - 2) / 4 gives 2, (6 - 2) / 4 gives 1,
    // and (5.9 - 2) / 4 is just short of 1, so nothing is drawn.
    EXPECT_EQ(page_leader_count(10, 4), 2);
    EXPECT_EQ(page_leader_count(6, 4), 1);
    EXPECT_EQ(page_leader_count(5.9f, 4), 0);  // narrower than one and a half characters
    EXPECT_EQ(page_leader_count(0, 4), 0);
    // A character without width must give 0 and not a division by zero; a negative tab width below
    // likewise must not give a negative count.
    EXPECT_EQ(page_leader_count(10, 0), 0);
    EXPECT_EQ(page_leader_count(-3, 4), 0);
    EXPECT_EQ(page_leader_count(100, 3.5f), 28);  // floor((100 - 1.75) / 3.5)
}

TEST(PageTextTabs, ALeaderIsPaintedFlushWithTheTabsEnd) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("Set-up\t1250")});
    input.tabs.stops = {LayoutTabStop{U'.', 300, TabAlignment::Right}};
    PageText text = page_text(input);
    const QImage image = painted(text, 400, 40);
    // Ink between the word and the amount: the dots.
    const float word = text_width("Set-up");
    // The amount ends at the right stop at 300, so it begins its own width before that. The scan
    // keeps 8 pixels away from the word and 2 from the amount so that their edges are not taken
    // for dots.
    const float amount = 300 - text_width("1250");
    int inked = 0;
    for (int x = static_cast<int>(word) + 8; x < static_cast<int>(amount) - 2; ++x)
        for (int y = 0; y < 40; ++y)
            if (qGray(image.pixel(x, y)) < 200) {
                // The break makes this a count of columns with ink, not of pixels, so a tall mark
                // counts no more than a dot of the same width.
                ++inked;
                break;
            }
    EXPECT_GT(inked, 20);
}

TEST(PageTextPictures, APictureIsAnItemOfItsOwnSizeAndAWideOneFitsTheWidth) {
    REQUIRE_TEXT_FONT();
    PageRun picture;
    picture.kind = PageRunKind::Image;
    picture.text = "\xEF\xBF\xBC";
    picture.image_width = 100;
    picture.image_height = 50;
    picture.size = 16;
    PageTextInput input = text_input({text_run("Chart "), picture});
    const PageTextLayout layout = layout_page_text(input, 400.0f);
    ASSERT_EQ(layout.lines.size(), 1u);
    const LaidRun& item = layout.lines[0].items.back();
    ASSERT_TRUE(item.image);
    EXPECT_EQ(item.width, 100.0f);
    // The line grows to hold the picture, which is much taller than 16 pixel text.
    EXPECT_GE(layout.lines[0].height, 50.0f);

    input.runs.back().image_width = 800;
    input.runs.back().image_height = 400;
    const PageTextLayout fitted = layout_page_text(input, 400.0f);
    // Every line is searched, because a picture as wide as the page need not stay on the line of
    // "Chart ".
    float widest = 0;
    for (const PageLine& line : fitted.lines)
        for (const LaidRun& laid : line.items)
            if (laid.image) widest = laid.width;
    EXPECT_NEAR(widest, 400.0f, 0.01f);
}

PageTextInput selectable(std::string text, ParagraphAlignment alignment, std::vector<std::size_t>* seen) {
    PageTextInput input = text_input({text_run(text)}, alignment);
    PageTextSelection selection;
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos)
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) ++characters;
    // There is one position more than there are characters, for the place after the last one:
    // "alpha beta" has 10 and gets 1000 to 1010. Starting at 1000 keeps document positions apart
    // from indexes into the text. Bytes that continue a UTF-8 character were not counted above.
    for (std::size_t i = 0; i <= characters; ++i) selection.positions.push_back(1000 + i);
    // The callback holds the bare pointer, so the vector has to outlive the text that carries this
    // selection. Null is allowed for tests that only look up points.
    selection.callback = [seen](SelectPhase, std::size_t position) {
        if (seen) seen->push_back(position);
    };
    input.selection = std::move(selection);
    return input;
}

TEST(PageTextHits, PointsOffTheLinesAreClampedIntoThem) {
    REQUIRE_TEXT_FONT();
    const PageTextInput input = selectable("alpha beta gamma delta", ParagraphAlignment::Left, nullptr);
    // Room for the wider half plus 4 pixels, which makes the text wrap between "beta" and "gamma".
    const float width = std::max(text_width("alpha beta "), text_width("gamma delta")) + 4;
    const PageTextLayout layout = layout_page_text(input, width);
    ASSERT_EQ(layout.lines.size(), 2u);
    // The blank dropped where the line wraps is skipped: line 2 starts at "gamma".
    EXPECT_EQ(layout.item_starts[1].front(), 11u);
    const PageLine& second = layout.lines[1];
    // The hits are character indexes, not document positions. Each coordinate is clamped
    // separately: the height picks the line, then x picks the character within it, up to 22, the
    // length of the whole text.
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(1, -30)), 0u);                  // above: the first line
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(1, 10000)), 11u);               // below: the last line
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(-20, second.top + 2)), 11u);    // left: its first character
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(10000, second.top + 2)), 22u);  // right: its end
    // Half a pixel past "alpha b" lies on the next letter, so the index equals the 7 characters
    // before it.
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(text_width("alpha b") + 0.5f, 2)), 7u);
}

TEST(PageTextHits, APointOnAStretchedLineIsScaledBackToTheShapedWidth) {
    REQUIRE_TEXT_FONT();
    const PageTextInput input = selectable(kWords, ParagraphAlignment::Justify, nullptr);
    const PageTextLayout layout = layout_page_text(input, 200.0f);
    ASSERT_GE(layout.lines.size(), 2u);
    const PageLine& line = layout.lines[0];
    ASSERT_GT(line.extra_per_blank, 0.0f);
    const LaidRun& last = line.items.back();
    const std::size_t start = layout.item_starts[0].back();
    float x0 = line.x;
    // Adds up the items before the last one, so that x0 is where the last item begins.
    for (std::size_t i = 0; i + 1 < line.items.size(); ++i) x0 += line.items[i].width;
    const auto blanks = static_cast<float>(std::count(last.text.begin(), last.text.end(), ' '));
    // Only this item's own blanks add to its width: 180 wide with 4 blanks at 5 extra pixels each
    // makes 200.
    const float stretched = last.width + line.extra_per_blank * blanks;
    ASSERT_GT(stretched, last.width + 1);
    // Half a pixel before the stretched end lies on the last character, not past it.
    const std::size_t characters = last.text.size();
    // Scaling keeps the point inside the text: with 180 stretched to 200, 199.5 becomes 179.55,
    // still on the last character. Unscaled, it would lie past the end.
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(x0 + stretched - 0.5f, line.top + 2)), start + characters - 1);
    // The middle of the stretched item is the glyph in the middle of its shaped text.
    std::size_t before = 0;
    while (before < characters && text_width(last.text.substr(0, before + 1), last.size) <= last.width / 2) ++before;
    // Halfway along the stretched item is halfway along the shaped one, 100 of 200 becoming 90 of
    // 180. The loop above counted the characters that end at or before that middle.
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(x0 + stretched / 2, line.top + 2)), start + before);
}

TEST(PageTextHits, TheSelectionHearsPressesInTheActiveAreaAndDragsAnywhere) {
    REQUIRE_TEXT_FONT();
    std::vector<std::size_t> seen;
    PageText text = page_text(selectable("alpha beta", ParagraphAlignment::Left, &seen));
    const auto [width, height] = text.measure(300.0f, std::nullopt);
    // The area reaches 48 pixels left of the text and 4 right of its width, edges included, and no
    // lower than the height passed in.
    EXPECT_TRUE(text.in_active_area(QPointF(-48, 1), height));
    EXPECT_FALSE(text.in_active_area(QPointF(-48.5, 1), height));
    EXPECT_TRUE(text.in_active_area(QPointF(width + 4, height), height));
    EXPECT_FALSE(text.in_active_area(QPointF(width + 4.5, 1), height));
    EXPECT_FALSE(text.in_active_area(QPointF(1, height + 1), height));

    EXPECT_TRUE(text.select(SelectPhase::Press, QPointF(-40, 2), height));        // the start
    EXPECT_FALSE(text.select(SelectPhase::Press, QPointF(-60, 2), height));       // outside
    // A drag is followed far outside the area and clamped, while a press or a release out there is
    // refused and returns false.
    EXPECT_TRUE(text.select(SelectPhase::Drag, QPointF(5000, 900), height));      // clamped: the end
    EXPECT_FALSE(text.select(SelectPhase::Release, QPointF(5000, 900), height));  // nothing
    // This release comes after another release and is still reported, so select needs no press
    // before it.
    EXPECT_TRUE(text.select(SelectPhase::Release, QPointF(text_width("alpha") + 0.5f, 2), height));
    // Only the three accepted calls were heard, in order and as document positions: the start
    // 1000, the end 1000 + 10, and 1000 + 5 just after "alpha".
    EXPECT_EQ(seen, (std::vector<std::size_t>{1000, 1010, 1005}));
}

TEST(PageTextHits, ATextWithoutASelectionOrALayoutReportsNothing) {
    REQUIRE_TEXT_FONT();
    PageText plain = page_text(text_input({text_run("alpha")}));
    // Measured, so that the missing selection is the only reason for no answer; the second text
    // has a selection and lacks the layout instead.
    plain.measure(300.0f, std::nullopt);
    EXPECT_FALSE(plain.index_at(QPointF(2, 2)));
    EXPECT_FALSE(plain.select(SelectPhase::Press, QPointF(2, 2), 20));
    PageText unmeasured = page_text(selectable("alpha", ParagraphAlignment::Left, nullptr));
    EXPECT_FALSE(unmeasured.index_at(QPointF(2, 2)));
}

// An Arabic clause: the tenant pays the rent each month.
const std::string kArabic =
    "\u064A\u062F\u0641\u0639 \u0627\u0644\u0645\u0633\u062A\u0623\u062C\u0631 "
    "\u0627\u0644\u0625\u064A\u062C\u0627\u0631 \u0641\u064A \u0643\u0644 "
    "\u0634\u0647\u0631";

PageTextInput right_to_left(PageTextInput input) {
    input.right_to_left = true;
    return input;
}

TEST(PageTextRightToLeft, LinesStartAtTheRightAndTheAlignmentIsMirrored) {
    REQUIRE_TEXT_FONT();
    const float w = 300;
    struct Case {
        ParagraphAlignment alignment;
        float start_edge;  // where the line's start stands: its right end but for Right
    };
    // In a right-to-left paragraph Left means the starting side, so those lines end at the right
    // edge, and Right puts them at 0. Center does not use its edge: it compares the space on both
    // sides.
    for (const auto& [alignment, edge] :
         {Case{ParagraphAlignment::Left, w}, Case{ParagraphAlignment::Right, 0}, Case{ParagraphAlignment::Center, 0}}) {
        const PageTextLayout layout = layout_page_text(right_to_left(text_input({text_run(kArabic)}, alignment)), w);
        ASSERT_EQ(layout.lines.size(), 1u);
        const PageLine& line = layout.lines[0];
        switch (alignment) {
        case ParagraphAlignment::Left: EXPECT_NEAR(line_end(line), edge, 0.5f); break;
        case ParagraphAlignment::Right: EXPECT_NEAR(line.x, edge, 0.5f); break;
        default: EXPECT_NEAR(line.x, w - line_end(line), 0.5f);
        }
    }
    // A justified paragraph fills its lines, the last one ending at the right.
    const PageTextLayout justified = layout_page_text(
        right_to_left(text_input({text_run(kArabic + " " + kArabic)}, ParagraphAlignment::Justify)), w);
    ASSERT_GE(justified.lines.size(), 2u);
    EXPECT_NEAR(justified.lines[0].x, 0, 0.5f);
    EXPECT_NEAR(line_end(justified.lines[0]), w, 0.5f);
    EXPECT_NEAR(line_end(justified.lines.back()), w, 0.5f);
    // The last line is not stretched: it ends at the right like the others but leaves its free
    // space on the left.
    EXPECT_GT(justified.lines.back().x, 1);
}

TEST(PageTextRightToLeft, TheFirstLineIndentIsAtTheRight) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = right_to_left(text_input({text_run(kArabic + " " + kArabic)}));
    input.first_line_indent = 30;
    const PageTextLayout indented = layout_page_text(input, 300.0f);
    ASSERT_GE(indented.lines.size(), 2u);
    // The indent is taken from the right end: 300 - 30 = 270, while the second line runs up to
    // 300.
    EXPECT_NEAR(line_end(indented.lines[0]), 270, 0.5f);
    EXPECT_NEAR(line_end(indented.lines[1]), 300, 0.5f);
}

// The line's pieces from left to right, their blanks trimmed, blank pieces left out.
std::vector<std::string> shown_order(const PageLine& line) {
    std::vector<std::string> out;
    for (const PageVisualPiece& piece : line.visual) {
        std::string text = line.items[piece.item].text.substr(piece.start, piece.end - piece.start);
        // A piece of blanks alone finds no other character, so this erases all of it. The next
        // line then searches an empty string, where npos + 1 wraps to 0 and the erase does
        // nothing.
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) out.push_back(text);
    }
    return out;
}

TEST(PageTextRightToLeft, AMixedLineReadsInTheParagraphsDirection) {
    REQUIRE_TEXT_FONT();
    const std::string pays = "\u064A\u062F\u0641\u0639";  // pays
    const std::string to = "\u0625\u0644\u0649";          // to
    const std::string monthly = "\u0634\u0647\u0631\u064A\u0627";
    const std::vector<PageRun> runs{text_run(pays + " 1500 " + to + " "), text_run("John Smith"),
                                    text_run(" " + monthly)};
    const PageTextLayout rtl = layout_page_text(right_to_left(text_input(runs)), 400.0f);
    ASSERT_EQ(rtl.lines.size(), 1u);
    // The list is in screen order, so reading it from its end gives the sentence as written. The
    // Latin name keeps its own left-to-right order within its piece.
    EXPECT_EQ(shown_order(rtl.lines[0]), (std::vector<std::string>{monthly, "John Smith", to, "1500", pays}));
    // In a left-to-right paragraph the Latin name follows the Arabic clause.
    const PageTextLayout ltr = layout_page_text(text_input(runs), 400.0f);
    // The number stands between Arabic words and moves with them, so the first clause is still
    // reversed as a unit: 1500 stays between its two neighbours.
    EXPECT_EQ(shown_order(ltr.lines[0]), (std::vector<std::string>{to, "1500", pays, "John Smith", monthly}));
}

TEST(PageTextRightToLeft, ItIsPaintedAtTheRightAndHitFromThere) {
    REQUIRE_TEXT_FONT();
    const PageTextInput input = right_to_left(selectable(kArabic, ParagraphAlignment::Left, nullptr));
    PageText text = page_text(input);
    // This also measures the text at 400, which the layout read below depends on.
    const QImage image = painted(text, 400, 40);
    const auto inked = [&image](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 40; ++y)
                if (qGray(image.pixel(x, y)) < 200) return true;
        return false;
    };
    const PageLine& line = text.layout()->lines[0];
    EXPECT_TRUE(inked(390, 400));
    // Two pixels of margin allow for glyph edges that reach slightly past the line's start.
    EXPECT_FALSE(inked(0, static_cast<int>(line.x) - 2));
    // The line's start is at its right end, its end at the left.
    const std::size_t characters = 31;
    const PageTextLayout& layout = *text.layout();
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(500, line.top + 2)), 0u);
    // The end is counted in characters: 26 letters and 5 blanks make 31, though each letter takes
    // two bytes in UTF-8.
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(-10, line.top + 2)), characters);
    // A point on the rightmost glyph is on the first character, on the leftmost on the last.
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(399, line.top + 2)), 0u);
    EXPECT_EQ(page_text_line_hit(input, layout, QPointF(line.x + 1, line.top + 2)), characters - 1);
}

TEST(PageTextLines, ALineOfBlanksIsAsTallAsAnX) {
    REQUIRE_TEXT_FONT();
    const PageTextLayout blank = layout_page_text(text_input({text_run("   ")}), 300.0f);
    const PageTextLayout x = layout_page_text(text_input({text_run("x")}), 300.0f);
    ASSERT_EQ(blank.lines.size(), 1u);
    // Blanks leave no ink to measure, so height and baseline must come from the font and not from
    // the glyphs, or a blank line would collapse.
    EXPECT_EQ(blank.lines[0].height, x.lines[0].height);
    EXPECT_EQ(blank.lines[0].baseline, x.lines[0].baseline);
}

TEST(PageTextLines, ExactSpacingMayBeSmallerThanTheTextOtherRulesNever) {
    REQUIRE_TEXT_FONT();
    PageTextInput input = text_input({text_run("Tight")});
    input.line_rule = LineRule::Exact;
    input.line_value = 8;
    // Exact takes the 8 pixels as they are, even though the 16 pixel text is taller.
    EXPECT_EQ(layout_page_text(input, 300.0f).lines[0].height, 8.0f);
    input.line_rule = LineRule::AtLeast;
    const PageTextLayout at_least = layout_page_text(input, 300.0f);
    const kit::ShapedPiece shaped = kit::shape_piece(kTextFont, 16, "Tight");
    // The same 8 is now only a lower limit, so the line grows to the ascent and descent of the
    // shaped text.
    EXPECT_GE(at_least.lines[0].height, shaped.ascent + shaped.descent);
    input.line_rule = LineRule::Auto;
    // Under Auto the value counts in 240ths of a line, so 120 would give 0.5 * 16 * 1.17 = 9.36
    // pixels, less than the text needs, and the text's height wins.
    input.line_value = 120;  // half a line
    EXPECT_GE(layout_page_text(input, 300.0f).lines[0].height, shaped.ascent + shaped.descent);
    input.line_value = 480;  // double
    // 480 / 240 is two lines of 16 * 1.17 = 18.72 pixels each, 37.44 in all.
    EXPECT_NEAR(layout_page_text(input, 300.0f).lines[0].height, 2 * 16 * 1.17f, 0.01f);
}

}  // namespace
}  // namespace vantorel
