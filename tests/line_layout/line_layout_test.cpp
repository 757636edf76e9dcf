/*
 * Checks how styled runs are broken into lines: at blanks, forced breaks, soft hyphens and between
 * East Asian characters, with tabs placed on their stops. The layout asks a measurer passed in by
 * the caller for its widths, so the tests hand it a simple one and the expected numbers can be
 * worked out by hand. Most checks are rows of one table, compared as text through describe(). The
 * later tests cover what that text hides, such as styles and the number of measurements, or rules
 * that must hold over many widths. Picture narrowing and the fixed-width measure are checked last,
 * without any layout.
 */
#include "document/line_layout/line_layout.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {
namespace {

// A fake measurer: every character is one em wide, except digits (5) and the
// full stop (2), so that widths are easy to read off the texts, and the
// characters that show nothing (0), as the report measures them.
float fake_width(const LayoutStyle& style, std::string_view text) {
    float em = 0;
    // Steps by character, not by byte, so a Japanese character of three bytes counts as one em.
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        pos += length;
        // The characters that show nothing are tested first. That is why "ab" with a zero-width
        // space after it measures 2.
        em += is_default_ignorable(c) ? 0.0f : (c >= U'0' && c <= U'9') ? 5.0f : c == U'.' ? 2.0f : 1.0f;
    }
    // Widths grow with the size: "abcd" at size 10 is 40 wide.
    return style.size * em;
}

// The font number serves to tell styles apart; fake_width ignores it, so changing it never moves a
// break.
LayoutRun run(std::string text, float size = 1, std::uint16_t font = 0) {
    LayoutRun r;
    r.text = std::move(text);
    r.size = size;
    r.font = font;
    return r;
}

// One line per row: its pieces joined by "|" (a tab as <tab W leader>), its
// width and "H" for a hard break.
std::string describe(const std::vector<LaidLine>& lines) {
    std::string out;
    for (const auto& line : lines) {
        // A finished row always holds at least its width, so out is empty only before the first
        // line, even if that line has no pieces.
        if (!out.empty()) out += "\n";
        std::string pieces;
        for (const auto& piece : line.runs) {
            if (!pieces.empty()) pieces += "|";
            if (piece.is_tab) {
                // The leader is printed as a single char, so rows should use ASCII leaders such as
                // '.' or '-'.
                pieces += fmt::format("<tab {:.3f}{}>", piece.width,
                                      piece.leader ? fmt::format(" {}", char(*piece.leader)) : "");
            } else {
                pieces += piece.text;
            }
        }
        // A line without pieces prints as " w=0.000", with the blank in front, and expected texts
        // must keep that blank.
        out += fmt::format("{} w={:.3f}{}", pieces, line.width, line.hard_break ? " H" : "");
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<LayoutRun> runs;
    LineWidths widths;
    // Absent settings and empty ones differ: without settings a tab becomes four spaces, while
    // settings with no stops and interval 0 give a tab of width 0.
    std::optional<LayoutTabs> tabs;
    const char* expected;
};

// Gives the first line and the later ones the same room. Indents shift where tabs land but are not
// counted in a line's width: with a first indent of 10 and stops each 36, a tab is 26 wide.
LineWidths width(float w, float first_indent = 0, float other_indent = 0) { return {w, w, first_indent, other_indent}; }

// An interval of 0 means there are no default stops after the listed ones.
LayoutTabs stops(std::vector<LayoutTabStop> list, float interval = 0) { return LayoutTabs{std::move(list), interval}; }

// A line may overrun its room slightly: "ab cd", 5 wide, fits in 4.96 but wraps in 4.94. A soft
// hyphen takes room only where the line breaks at it: "ab nego-" needs 8, so at 7 the word moves
// down and breaks there. In the Japanese row at width 6, the bracketed part would bring the first
// line to 7, so it moves down whole; later 務 moves down too, because the ； after it may not begin
// a line.
TEST(LineLayout, Cases) {
    // Aligned tabs are sized from the text after them. With a stop at 200 and 100 already used,
    // text of 50 must start at 150, so the tab is 50; text of 120 would have to start at 80, so
    // the tab shrinks to 0 and the line runs to 220. Centring 40 on 100 starts at 80. In "12.50"
    // the 10 before the point puts the start at 90. A default stop less than 0.01 away is passed
    // over: from 35.995 the tab goes on to 72. A stop beyond the room wraps once, then gives width
    // 0.
    const std::vector<Case> cases = {
        {"no runs", {}, width(100), {}, " w=0.000 H"},
        {"only empty runs", {run(""), run("")}, width(100), {}, " w=0.000 H"},
        {"leading spaces dropped", {run("  word")}, width(100), {}, "word w=4.000 H"},
        {"word space word merge", {run("ab cd")}, width(100), {}, "ab cd w=5.000 H"},
        {"wrap drops the space", {run("ab cd")}, width(3), {}, "ab w=2.000\ncd w=2.000 H"},
        {"line feed", {run("ab\ncd")}, width(100), {}, "ab w=2.000 H\ncd w=2.000 H"},
        {"trailing line feed", {run("ab\n")}, width(100), {}, "ab w=2.000 H\n w=0.000 H"},
        {"vertical tab breaks", {run("ab\vcd")}, width(100), {}, "ab w=2.000 H\ncd w=2.000 H"},
        {"spaces before a break dropped", {run("ab  \ncd  ")}, width(100), {}, "ab w=2.000 H\ncd w=2.000 H"},
        {"0.04 over still fits", {run("ab cd")}, width(4.96f), {}, "ab cd w=5.000 H"},
        {"0.06 over wraps", {run("ab cd")}, width(4.94f), {}, "ab w=2.000\ncd w=2.000 H"},
        {"long word split", {run("abcdefg")}, width(3), {}, "abc w=3.000\ndef w=3.000\ng w=1.000 H"},
        {"character wider than the line", {run("ab")}, width(0.5f), {}, "a w=1.000\nb w=1.000 H"},
        {"styled runs form one word",
         {run("xx "), run("ab"), run("cd", 1, 1)},
         width(5),
         {},
         "xx w=2.000\nab|cd w=4.000 H"},
        {"no-break space is a break opportunity", {run("ab\u00A0cd")}, width(3), {}, "ab w=2.000\ncd w=2.000 H"},
        {"tab without settings is four spaces", {run("a\tb")}, width(100), {}, "a    b w=6.000 H"},
        {"first and other widths", {run("ab cd ef gh")}, LineWidths{3, 10, 0, 0}, {}, "ab w=2.000\ncd ef gh w=8.000 H"},
        {"a line after a forced break is a later line",
         {run("ab\ncd ef")},
         LineWidths{100, 3, 0, 0},
         {},
         "ab w=2.000 H\ncd w=2.000\nef w=2.000 H"},
        {"unbounded width measures naturally", {run("ab cd\nef")}, width(FLT_MAX), {}, "ab cd w=5.000 H\nef w=2.000 H"},
        // Tabs.
        {"default stop from 0", {run("\tx")}, width(200), stops({}, 36), "<tab 36.000>|x w=37.000 H"},
        {"default stop passes a stop within 0.01",
         {run("a", 35.995f), run("\tx")},
         width(200),
         stops({}, 36),
         "a|<tab 36.005>|x w=73.000 H"},
        {"default stop from 40", {run("a", 40), run("\tx")}, width(200), stops({}, 36), "a|<tab 32.000>|x w=73.000 H"},
        {"first indent places tabs", {run("\tx")}, width(200, 10), stops({}, 36), "<tab 26.000>|x w=27.000 H"},
        {"no stops and no interval", {run("a\tb")}, width(200), stops({}, 0), "a|<tab 0.000>|b w=2.000 H"},
        {"right stop",
         {run("a", 100), run("\t"), run("b", 50)},
         width(300),
         stops({{'.', 200, TabAlignment::Right}}),
         "a|<tab 50.000 .>|b w=200.000 H"},
        {"right stop with too much text",
         {run("a", 100), run("\t"), run("b", 120)},
         width(300),
         stops({{'.', 200, TabAlignment::Right}}),
         "a|<tab 0.000>|b w=220.000 H"},
        {"centre stop",
         {run("\t"), run("abcd", 10)},
         width(300),
         stops({{{}, 100, TabAlignment::Centre}}),
         "<tab 80.000>|abcd w=120.000 H"},
        {"decimal stop",
         {run("\t12.50")},
         width(300),
         stops({{{}, 100, TabAlignment::Decimal}}),
         "<tab 90.000>|12.50 w=112.000 H"},
        {"decimal stop on a comma after a space",
         {run("\tx 12,5")},
         width(300),
         stops({{{}, 100, TabAlignment::Decimal}}),
         "<tab 88.000>|x 12,5 w=106.000 H"},
        {"decimal stop without a point acts as right",
         {run("\t1250")},
         width(300),
         stops({{{}, 100, TabAlignment::Decimal}}),
         "<tab 80.000>|1250 w=100.000 H"},
        {"stop past the end wraps once",
         {run("abc\tx")},
         width(20),
         stops({{'.', 50, TabAlignment::Left}}),
         "abc w=3.000\n<tab 0.000>|x w=1.000 H"},
        {"stop past the end on an empty line",
         {run("\tx")},
         width(20),
         stops({{'.', 50, TabAlignment::Left}}),
         "<tab 0.000>|x w=1.000 H"},
        {"later stop found after the first",
         {run("abcdef\tx")},
         width(100),
         stops({{{}, 4, TabAlignment::Left}, {'-', 10, TabAlignment::Left}}),
         "abcdef|<tab 4.000 ->|x w=11.000 H"},
        {"adjacent tabs never merge", {run("\t\t")}, width(200), stops({}, 36), "<tab 36.000>|<tab 36.000> w=72.000 H"},
        {"pending space goes before the tab",
         {run("a \tb")},
         width(200),
         stops({}, 36),
         "a |<tab 34.000>|b w=37.000 H"},
        // Breaks where no blank stands.
        {"a soft hyphen where no line breaks shows nothing",
         {run("nego\u00ADtiate")},
         width(100),
         {},
         "nego\u00ADtiate w=9.000 H"},
        {"a line breaks at a soft hyphen and shows it",
         {run("ab nego\u00ADtiate")},
         width(8),
         {},
         "ab nego- w=8.000\ntiate w=5.000 H"},
        {"the hyphen it shows must fit too",
         {run("ab nego\u00ADtiate")},
         width(7),
         {},
         "ab w=2.000\nnego- w=5.000\ntiate w=5.000 H"},
        {"soft hyphens across runs",
         {run("ne\u00ADgo"), run("ti\u00ADate", 1, 1)},
         width(7),
         {},
         "ne\u00ADgo|ti- w=7.000\nate w=3.000 H"},
        {"a zero-width space breaks", {run("ab\u200Bcd")}, width(3), {}, "ab\u200B w=2.000\ncd w=2.000 H"},
        {"a hyphen is no break", {run("ab-cd")}, width(3), {}, "ab- w=3.000\ncd w=2.000 H"},
        {"Japanese breaks between characters, never before a closing bracket",
         {run("本契約は（乙）の義務；次")},
         width(6),
         {},
         "本契約は w=4.000\n（乙）の義 w=5.000\n務；次 w=3.000 H"},
        {"ideographic spaces indent and are kept",
         {run("\u3000\u3000本契約")},
         width(100),
         {},
         "\u3000\u3000本契約 w=5.000 H"},
        {"an ideographic space after a break stays too",
         {run("本\n\u3000契約")},
         width(100),
         {},
         "本 w=1.000 H\n\u3000契約 w=3.000 H"},
        {"Chinese after Latin starts on the same line",
         {run("Art A 双方同意")},
         width(8),
         {},
         "Art A 双方 w=8.000\n同意 w=2.000 H"},
        {"tab style is its run's",
         {run("a"), run("\t", 1, 2), run("b")},
         width(200),
         stops({}, 36),
         "a|<tab 35.000>|b w=37.000 H"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(layout_lines(fake_width, c.runs, c.widths, c.tabs)), c.expected) << c.name;
    }
}

TEST(LineLayout, PiecesKeepTheirStylesAndMergeOnlyEqualOnes) {
    // The space before "ef" has the same style as "cd", so text from two runs joins into one
    // piece. The space after "ab" keeps the style of its own run.
    auto lines = layout_lines(fake_width, {run("ab "), run("cd", 1, 1), run(" ef", 1, 1)}, width(100));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].runs.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].text, "ab ");
    EXPECT_EQ(lines[0].runs[0].font, 0);
    EXPECT_EQ(lines[0].runs[1].text, "cd ef");
    EXPECT_EQ(lines[0].runs[1].font, 1);

    // Highlight and picture fields take part in the comparison too; a NaN size never merges.
    LayoutRun lit = run("b");
    lit.highlight = rgb(0xFFFF00);
    LayoutRun nan = run("c");
    // NaN is unequal even to itself, so the two last runs stay apart although they are copies;
    // with "a" and the highlighted "b" that makes four pieces.
    nan.size = std::nanf("");
    // A constant measurer keeps the NaN size out of the widths, which fake_width would multiply by
    // it.
    lines =
        layout_lines([](const LayoutStyle&, std::string_view) { return 1.0f; }, {run("a"), lit, nan, nan}, width(100));
    ASSERT_EQ(lines[0].runs.size(), 4u);
}

TEST(LineLayout, EachItemIsMeasuredOnce) {
    int calls = 0;
    auto counting = [&](const LayoutStyle& style, std::string_view text) {
        ++calls;
        return fake_width(style, text);
    };
    // Width 12 forces wrapping, since "one two three" needs 13, so the count also shows that a
    // word moved to the next line keeps its first measurement.
    layout_lines(counting, {run("one two three four five six")}, width(12));
    EXPECT_EQ(calls, 11);  // six words and five spaces, none re-measured
}

// Chinese and Japanese text at every width from three characters up: no
// line begins with closing punctuation or ends with an opening bracket, and
// no line is wider than its room unless it holds a single part.
TEST(LineLayout, EastAsianLinesKeepTheirLineStartAndEndRules) {
    // Holds ideographic spaces but no ordinary ones. Ordinary spaces are dropped at a break, and
    // one added here could make the joined lines differ from the text.
    const std::string text =
        "\u3000\u3000第一条（目的）本契約は、甲および乙（以下「当事者」という。）の間の取引について定める；"
        "双方は誠実に履行する。第二条　乙は、甲の書面による承諾を得て、業務の一部を第三者に委託できる（ただし、"
        "再委託は禁止する）。";
    // UTF-32 lets find() compare whole characters; in UTF-8 it would have to match byte sequences.
    const std::u32string closing = U"）」』】〕、。，．；：！？";
    const std::u32string opening = U"（「『【〔";
    for (int w = 3; w <= 40; ++w) {
        SCOPED_TRACE(w);
        // Each character of the text is one em at size 1, so w is the number of characters that
        // fit.
        const std::vector<LaidLine> lines = layout_lines(fake_width, {run(text)}, width(static_cast<float>(w)));
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line;
            for (const LaidRun& piece : lines[i].runs) line += piece.text;
            joined += line;
            // Must come before the reads below, which take the first character of the line.
            ASSERT_FALSE(line.empty());
            const char32_t first = utf8_next(line, 0).code_point;
            char32_t last = 0;
            // UTF-8 is walked from the front, so the last character is the one still held when the
            // loop ends.
            for (std::size_t pos = 0; pos < line.size(); pos += utf8_next(line, pos).length)
                last = utf8_next(line, pos).code_point;
            // The first line starts where the text does, not at a break, so the rule does not bind
            // it; the last line's end is exempt below for the same reason.
            if (i > 0) {
                EXPECT_EQ(closing.find(first), std::u32string::npos) << i << ": " << line;
            }
            if (i + 1 < lines.size()) {
                EXPECT_EQ(opening.find(last), std::u32string::npos) << i << ": " << line;
            }
            // The two extra characters leave room for a part that cannot be broken: at width 3 a
            // line may reach 5.
            EXPECT_LE(lines[i].width, static_cast<float>(w) + 2) << i << ": " << line;
        }
        EXPECT_EQ(joined, text);  // nothing dropped, the leading ideographic spaces included
    }
}

TEST(LineLayout, PicturesAreNarrowedToTheWidthAndCountByCharacter) {
    struct Fit {
        InlineImage picture;
        float available;
        InlineImage expected;
    };
    // The outer numbers scale together and the middle one is carried over: 600 / 800 is 0.75, and
    // 0.75 of 400 is 300. In the last row 0 is still wider than -5, so comparing widths alone
    // would lead to a division by zero.
    for (const Fit& fit : std::vector<Fit>{
             {{800, 3, 400}, 600, {600, 3, 300}},  // proportions kept
             {{500, 3, 400}, 600, {500, 3, 400}},
             {{600, 3, 400}, 600, {600, 3, 400}},  // exactly as wide
             {{0, 3, 400}, -5, {0, 3, 400}},       // no width, nothing to scale by
         })
        EXPECT_EQ(fitted_to_width(fit.picture, fit.available), fit.expected) << fit.picture.width;
    // Three times 7 is 21; counting bytes would give 42.
    EXPECT_EQ(fixed_measure_width({7, 0, 1}, "\u00E9\u6F22x"), 21.0f);  // three characters in six bytes
    EXPECT_EQ(fixed_measure_width({7, 0, 1}, ""), 0.0f);
}

}  // namespace
}  // namespace vantorel
