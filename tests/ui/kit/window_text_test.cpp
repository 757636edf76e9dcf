// Paragraphs broken into lines with the window's fonts: pieces shaped by Qt,
// lines filled as the core fills them, fallback families, pictures.

#include "ui/kit/toolkit/window_text.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/line_layout/line_layout.h"

namespace vantorel::kit {
namespace {

const WindowFont kCarlito{"Carlito", {}, {}, 400, false};
const WindowFont kDejaVu{"DejaVu Sans", {}, {}, 400, false};
const WindowFont kZenHei{"WenQuanYi Zen Hei", {}, {}, 400, false};

bool installed(const WindowFont& font) { return QFontDatabase::hasFamily(QString::fromStdString(font.family)); }

#define REQUIRE_FONT(font) \
    if (!installed(font))  \
    GTEST_SKIP() << "the font " << (font).family << " is not installed (scripts/setup installs it)"

WindowTextItem item(std::string text, std::uint16_t font = 0, float size = 16, float shift = 0) {
    return WindowTextItem{std::move(text), std::nullopt, font, size, shift};
}

LineWidths width(float w) { return LineWidths{w, w, 0, 0}; }

std::string line_text(const LaidLine& line) {
    std::string text;
    for (const LaidRun& run : line.runs) text += run.text;
    return text;
}

std::vector<std::string> texts(const std::vector<LaidLine>& lines) {
    std::vector<std::string> out;
    for (const LaidLine& line : lines) out.push_back(line_text(line));
    return out;
}

float shaped(const WindowFont& font, std::string_view text, float size = 16) {
    return shape_piece(font, size, text).width;
}

TEST(WindowText, PiecesAreShapedInTheirFontAtTheirSize) {
    REQUIRE_FONT(kCarlito);
    const ShapedPiece small = shape_piece(kCarlito, 10, "Hello world");
    const ShapedPiece large = shape_piece(kCarlito, 20, "Hello world");
    ASSERT_GT(small.width, 0);
    EXPECT_NEAR(large.width / small.width, 2.0, 0.02);  // design metrics scale with the size
    EXPECT_GT(large.ascent, small.ascent);
    EXPECT_GT(large.descent, 0);
    // Fractional sizes are not rounded to whole pixels.
    const float between = shaped(kCarlito, "Hello world", 14.5f);
    EXPECT_GT(between, shaped(kCarlito, "Hello world", 14));
    EXPECT_LT(between, shaped(kCarlito, "Hello world", 15));
    // The face counts: bold and italic Carlito differ from the regular.
    EXPECT_GT(shaped({"Carlito", {}, {}, 700, false}, "Hello world"), shaped(kCarlito, "Hello world"));
    EXPECT_NE(shaped({"Carlito", {}, {}, 400, true}, "Hello world"), shaped(kCarlito, "Hello world"));
    // Blanks have a width of their own; an empty piece has none but keeps the font's heights.
    EXPECT_GT(shaped(kCarlito, "   "), shaped(kCarlito, " "));
    const ShapedPiece empty = shape_piece(kCarlito, 16, "");
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.ascent, 0);
}

TEST(WindowText, FallbackFamiliesDrawWhatTheFirstCannot) {
    REQUIRE_FONT(kCarlito);
    REQUIRE_FONT(kDejaVu);
    REQUIRE_FONT(kZenHei);
    // A family that is not installed gives way to its fallback.
    EXPECT_EQ(shaped({"No Such Family Vantorel", {"DejaVu Sans"}, {}, 400, false}, "Fallback"),
              shaped(kDejaVu, "Fallback"));
    EXPECT_NE(shaped(kDejaVu, "Fallback"), shaped(kCarlito, "Fallback"));
    // Carlito has no CJK characters: the fallback draws them.
    const std::string cjk = "\u6F22\u5B57\u3068\u4EEE\u540D";
    EXPECT_EQ(shaped({"Carlito", {"WenQuanYi Zen Hei"}, {}, 400, false}, cjk), shaped(kZenHei, cjk));
    // A font index past the paragraph's list measures in the default font instead of failing.
    const auto lines = layout_lines({}, {item("Hello", 3)}, width(1000));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].width, 0);
}

// The dark pixels of a text painted as a page paints it.
int ink(const WindowFont& font, std::string_view text) {
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        OneLineText(window_font(font), 32, text, false).paint(painter, QPointF(4, 44));
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

// A family without a bold face (the CJK fallback) draws bold text
// emboldened, though pages are shaped at a size past Qt's own emboldening,
// as a face that has one draws it bold.
TEST(WindowText, BoldTextIsBoldAlsoInAFaceWithoutABoldOne) {
    REQUIRE_FONT(kCarlito);
    REQUIRE_FONT(kZenHei);
    const std::string cjk = "\u696D\u52D9\u59D4\u8A17";
    const int regular = ink({"Carlito", {"WenQuanYi Zen Hei"}, {}, 400, false}, cjk);
    ASSERT_GT(regular, 0);
    // Bolder, and still letters: not ink run together.
    const int bold = ink({"Carlito", {"WenQuanYi Zen Hei"}, {}, 700, false}, cjk);
    EXPECT_GT(bold, regular * 6 / 5);
    EXPECT_LT(bold, regular * 2);
    EXPECT_GT(ink({"Carlito", {}, {}, 700, false}, "Terms"), ink(kCarlito, "Terms") * 6 / 5);
}

// The lines a greedy filler makes of words of the given widths with blanks
// of the given width between them, written independently of the core.
std::vector<std::string> greedy_lines(const std::vector<std::string>& words, const std::vector<float>& widths,
                                      float blank, float available) {
    std::vector<std::string> lines;
    std::string line;
    float used = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!line.empty() && used + blank + widths[i] > available + kLineFitTolerance) {
            lines.push_back(line);
            line.clear();
            used = 0;
        }
        if (!line.empty()) {
            line += " ";
            used += blank;
        }
        line += words[i];
        used += widths[i];
    }
    lines.push_back(line);
    return lines;
}

TEST(WindowText, LinesAreFilledGreedilyWithTheShapedWidths) {
    REQUIRE_FONT(kCarlito);
    const std::vector<std::string> words{"The",  "tenant", "shall", "keep",      "the",     "premises", "in",
                                         "good", "repair", "and",   "condition", "through", "the",      "term",
                                         "of",   "this",   "lease", "except",    "for",     "fair",     "wear"};
    std::string text;
    std::vector<float> widths;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
        widths.push_back(shaped(kCarlito, word));
    }
    const float blank = shaped(kCarlito, " ");
    // From the widest word up, so that no word is cut.
    const float widest = *std::max_element(widths.begin(), widths.end());
    for (float available : {widest, widest + 0.3f, 123.4f, 200.0f, 333.3f, 5000.0f}) {
        const auto lines = layout_lines({kCarlito}, {item(text)}, width(available));
        EXPECT_EQ(texts(lines), greedy_lines(words, widths, blank, available)) << available;
        for (const LaidLine& line : lines) {
            // One font and size: each line is one run, as wide as its pieces.
            ASSERT_EQ(line.runs.size(), 1u) << available;
            EXPECT_EQ(line.width, line.runs[0].width);
            EXPECT_LE(line.width, available + kLineFitTolerance);
        }
    }
}

TEST(WindowText, AWordFitsWithinTheToleranceAndMovesPastIt) {
    REQUIRE_FONT(kCarlito);
    const float natural = layout_lines({kCarlito}, {item("a word")}, width(10000)).front().width;
    EXPECT_EQ(texts(layout_lines({kCarlito}, {item("a word")}, width(natural - 0.04f))),
              (std::vector<std::string>{"a word"}));
    EXPECT_EQ(texts(layout_lines({kCarlito}, {item("a word")}, width(natural - 0.06f))),
              (std::vector<std::string>{"a", "word"}));
}

TEST(WindowText, EmptyTextAndWordsLongerThanTheLine) {
    REQUIRE_FONT(kCarlito);
    for (const std::vector<WindowTextItem>& items : {std::vector<WindowTextItem>{}, {item("")}}) {
        const auto lines = layout_lines({kCarlito}, items, width(100));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].runs.empty());
        EXPECT_EQ(lines[0].width, 0);
        EXPECT_TRUE(lines[0].hard_break);
    }

    // A word wider than the line goes character by character, each line as full as it can be.
    const std::string word = "Supercalifragilisticexpialidocious";
    const float available = 60;
    const auto lines = layout_lines({kCarlito}, {item(word)}, width(available));
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        joined += line_text(lines[i]);
        EXPECT_LE(lines[i].width, available + kLineFitTolerance);
        if (i + 1 < lines.size()) {
            const std::string next(1, line_text(lines[i + 1]).front());
            EXPECT_GT(lines[i].width + shaped(kCarlito, next), available + kLineFitTolerance) << i;
        }
    }
    EXPECT_EQ(joined, word);
}

TEST(WindowText, CjkWithoutBlanksBreaksBetweenCharacters) {
    REQUIRE_FONT(kZenHei);
    // Ten ideographs of one advance each; the line holds five and a half.
    const std::string text = "\u6F22\u5B57\u4EEE\u540D\u4EA4\u6587\u7A7A\u767D\u7D9A\u304F";
    const float advance = shaped(kZenHei, "\u6F22");
    ASSERT_GT(advance, 0);
    const auto lines =
        layout_lines({{"Carlito", {"WenQuanYi Zen Hei"}, {}, 400, false}}, {item(text)}, width(advance * 5.5f));
    EXPECT_EQ(texts(lines),
              (std::vector<std::string>{"\u6F22\u5B57\u4EEE\u540D\u4EA4", "\u6587\u7A7A\u767D\u7D9A\u304F"}));
    EXPECT_NEAR(lines[0].width, advance * 5, 0.01);
}

TEST(WindowText, CharactersThatShowNothingTakeNoWidth) {
    REQUIRE_FONT(kDejaVu);
    // A soft hyphen, joiners, the word joiner and the direction marks, inside
    // a word and at its end (where Qt would show a soft hyphen as a hyphen).
    for (const char* invisible : {"\u00AD", "\u200B", "\u200C", "\u200D", "\u2060", "\u200E", "\u200F", "\uFEFF"}) {
        EXPECT_NEAR(shaped(kDejaVu, std::string("ac") + invisible + "count"), shaped(kDejaVu, "account"), 0.01)
            << invisible;
        EXPECT_NEAR(shaped(kDejaVu, std::string("account") + invisible), shaped(kDejaVu, "account"), 0.01) << invisible;
    }
}

TEST(WindowText, NeighbouringPiecesMergeOnlyWhenFontSizeShiftAndMeasureAgree) {
    REQUIRE_FONT(kCarlito);
    const std::vector<WindowFont> fonts{kCarlito, {"Carlito", {}, {}, 700, false}};
    WindowTextItem picture = item("\uFFFC");
    picture.fixed_measure = InlineImage{30, 0, 20};
    WindowTextItem other_picture = picture;
    other_picture.fixed_measure->index = 1;
    struct Case {
        const char* name;
        WindowTextItem second;
        std::size_t runs;
    };
    for (const Case& c : std::vector<Case>{
             {"same", item("cd"), 1},
             {"font", item("cd", 1), 2},
             {"size", item("cd", 0, 17), 2},
             {"shift", item("cd", 0, 16, 3), 2},
             {"fixed measure", picture, 2},
         }) {
        const auto lines = layout_lines(fonts, {item("ab"), c.second}, width(1000));
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].runs.size(), c.runs) << c.name;
        float sum = 0;
        for (const LaidRun& run : lines[0].runs) sum += run.width;
        EXPECT_EQ(lines[0].width, sum) << c.name;
    }
    // Two pictures of the same measure merge; of different ones they do not.
    EXPECT_EQ(layout_lines(fonts, {picture, picture}, width(1000))[0].runs.size(), 1u);
    EXPECT_EQ(layout_lines(fonts, {picture, other_picture}, width(1000))[0].runs.size(), 2u);
    // A merged run is as wide as its pieces measured apart, and keeps the item's fields.
    const auto merged = layout_lines(fonts, {item("ab", 1, 16, 2), item("cd", 1, 16, 2)}, width(1000));
    const LaidRun& run = merged[0].runs[0];
    EXPECT_EQ(run.text, "abcd");
    EXPECT_EQ(run.font, 1);
    EXPECT_EQ(run.size, 16);
    EXPECT_EQ(run.rise, 2);
    EXPECT_FLOAT_EQ(run.width, shaped(fonts[1], "ab") + shaped(fonts[1], "cd"));
}

TEST(WindowText, PicturesHaveTheirFixedMeasureAndAreFittedToTheWidth) {
    WindowTextItem wide = item("\uFFFC");
    wide.fixed_measure = InlineImage{800, 0, 400};
    WindowTextItem narrow = item("\uFFFC");
    narrow.fixed_measure = InlineImage{500, 1, 400};
    const WindowTextItem words = item("text");
    const auto fitted = fit_pictures_to_width({wide, narrow, words}, 600);
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_EQ(fitted[0].fixed_measure, (InlineImage{600, 0, 300}));
    EXPECT_EQ(fitted[1], narrow);
    EXPECT_EQ(fitted[2], words);

    // Measured as characters times the advance, never shaped: two pictures in one piece.
    WindowTextItem pair = item("\uFFFC\uFFFC");
    pair.fixed_measure = InlineImage{45.5f, 0, 10};
    const auto lines = layout_lines({kCarlito}, {pair}, width(1000));
    EXPECT_EQ(lines[0].width, 91.0f);
    EXPECT_EQ(lines[0].runs[0].image, pair.fixed_measure);
}

TEST(WindowText, TabsAreBlanksWithoutTabStopsAndReachTheirStopWithThem) {
    REQUIRE_FONT(kCarlito);
    const auto plain = layout_lines({kCarlito}, {item("a\tb")}, width(1000));
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(plain[0].runs.size(), 1u);
    EXPECT_EQ(plain[0].runs[0].text, "a    b");
    EXPECT_FALSE(plain[0].runs[0].is_tab);

    const auto stopped = layout_lines({kCarlito}, {item("a\tb")}, width(1000), LayoutTabs{{}, 96});
    ASSERT_EQ(stopped[0].runs.size(), 3u);
    EXPECT_TRUE(stopped[0].runs[1].is_tab);
    EXPECT_FLOAT_EQ(stopped[0].runs[0].width + stopped[0].runs[1].width, 96);
    // A right stop takes the text after it before the stop.
    const auto right = layout_lines({kCarlito}, {item("a\t12.5")}, width(1000),
                                    LayoutTabs{{{std::nullopt, 300, TabAlignment::Right}}, 96});
    EXPECT_NEAR(right[0].width, 300, 0.01);
}

}  // namespace
}  // namespace vantorel::kit
