// Arabic and Persian letters drawn in the forms that join them: the glyphs
// the report draws a word with, the widths it lays lines out by, and what a
// reader's tool finds in the PDF.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "outputs/report/fonts.h"
#include "outputs/report/joining.h"
#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::fallback_faces_missing;

// The glyph a face that has the character draws it with.
std::uint32_t glyph_of(const ReportFonts& fonts, char32_t c) {
    return drawn_glyph(fonts, kBuiltinRegular, c).glyph.glyph;
}

TEST(ReportJoining, ArabicLettersAreDrawnInTheFormsThatJoinThem) {
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    const ReportFonts fonts = test::fresh_builtin_fonts();
    struct Case {
        const char* what;
        std::string text;
        TextOrder order;
        std::u32string drawn;            // the forms, one per glyph, in the text's order
        std::vector<std::size_t> bytes;  // of the text each glyph stands for
    };
    const Case cases[] = {
        {"beh, yeh, teh: initial, medial, final",
         "\u0628\u064A\u062A",
         TextOrder::Reading,
         U"\uFE91\uFEF4\uFE96",
         {2, 2, 2}},
        {"the same word as drawn, from its end",
         "\u062A\u064A\u0628",
         TextOrder::Drawn,
         U"\uFE96\uFEF4\uFE91",
         {2, 2, 2}},
        {"a letter that joins only its right neighbour parts the word",
         "\u062F\u0627\u0631",
         TextOrder::Reading,
         U"\uFEA9\uFE8D\uFEAD",
         {2, 2, 2}},
        {"Persian peh, tcheh, jeh", "\u067E\u0686\u0698", TextOrder::Reading, U"\uFB58\uFB7D\uFB8B", {2, 2, 2}},
        {"Persian gaf, keheh, farsi yeh", "\u06AF\u06A9\u06CC", TextOrder::Reading, U"\uFB94\uFB91\uFBFD", {2, 2, 2}},
        {"a non-joiner parts the letters beside it and shows nothing",
         "\u0645\u06CC\u200C\u06A9\u0646\u0646\u062F",
         TextOrder::Reading,
         U"\uFEE3\uFBFD\uFB90\uFEE8\uFEE8\uFEAA",
         {2, 5, 2, 2, 2, 2}},
        {"a lam before an alef is their ligature",
         "\u0643\u0644\u0627\u0645",
         TextOrder::Reading,
         U"\uFEDB\uFEFC\uFEE1",
         {2, 4, 2}},
        {"the ligature as drawn", "\u0645\u0627\u0644\u0643", TextOrder::Drawn, U"\uFEE1\uFEFC\uFEDB", {2, 4, 2}},
        {"a vowel mark between lam and alef: both letters, joined",
         "\u0644\u064E\u0627",
         TextOrder::Reading,
         U"\uFEDF\u064E\uFE8E",
         {2, 2, 2}},
        {"a mark of direction stands between letters without parting them",
         "\u0628\u200E\u0628",
         TextOrder::Reading,
         U"\uFE91\uFE90",
         {5, 2}},
        {"Latin and digits keep their forms", "ab 12", TextOrder::Reading, U"ab 12", {1, 1, 1, 1, 1}},
    };
    LayoutStyle style;
    style.size = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TextGlyph> glyphs = collect_text_glyphs(c.text, fonts, kBuiltinRegular, c.order);
        ASSERT_EQ(glyphs.size(), c.drawn.size());
        float em = 0;
        std::size_t covered = 0;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_NE(glyph_of(fonts, c.drawn[i]), 0u) << i;
            EXPECT_EQ(glyphs[i].glyph, glyph_of(fonts, c.drawn[i])) << i;
            EXPECT_EQ(glyphs[i].byte_start, covered) << i;
            EXPECT_EQ(glyphs[i].byte_length, c.bytes[i]) << i;
            covered += glyphs[i].byte_length;
            em += glyphs[i].advance;
        }
        EXPECT_EQ(covered, c.text.size());
        // Lines are laid out by the joined widths.
        EXPECT_FLOAT_EQ(text_width(fonts, style, c.text, c.order), 10 * em);
    }
}

}  // namespace
}  // namespace vantorel
