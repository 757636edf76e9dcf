// Reports of the writing fixtures (tests/report/fixtures/writing): right-to-left
// Arabic, Hebrew and Persian, Japanese, and characters that show nothing,
// read back with poppler's word boxes, so that what is checked is where a
// reader's tool finds each word on the redline's first page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/report/comparison_report.h"
#include "outputs/report/fonts.h"
#include "outputs/report/pdf.h"
#include "several_reports_helpers.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "writer_helpers.h"

namespace vantorel {
namespace {

using namespace report_testing;

const fs::path kWriting = fs::path(VANTOREL_FIXTURES) / "writing";

// The document's page is A4 with margins of 1440 twips.
constexpr double kLeftEdge = 72;
constexpr double kRightEdge = 595.3 - 72;
constexpr double kNear = 1.5;

struct Word {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    std::string text;  // as drawn: a right-to-left word's letters from left to right
};

// The words of one line, left to right.
struct Line {
    double y = 0;
    std::vector<Word> words;
    double left() const { return words.front().x_min; }
    double right() const { return words.back().x_max; }
};

// The text's characters in reverse order.
std::string reversed(std::string_view text) {
    std::u32string characters;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_next(text, pos).length)
        characters.push_back(utf8_next(text, pos).code_point);
    std::string out;
    for (auto it = characters.rbegin(); it != characters.rend(); ++it) append_utf8(out, *it);
    return out;
}

// The lines of one page of the report (from 1), margin numbers and the
// running footer left out.
std::vector<Line> page_lines(const fs::path& pdf, int page) {
    const ToolRun boxes = run_tool(fmt::format("pdftotext -bbox -f {0} -l {0} '{1}' -", page, pdf.string()));
    EXPECT_EQ(boxes.status, 0) << boxes.output;
    const std::regex pattern(R"re(<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">([^<]*)</word>)re");
    std::vector<Word> words;
    std::istringstream text(boxes.output);
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, pattern)) continue;
        Word word{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]};
        if (word.x_max < kLeftEdge - 5 || word.y_min > 800) continue;
        words.push_back(std::move(word));
    }
    // A line's words share their bottom (a note's mark is raised, not lowered).
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.y_max < b.y_max; });
    std::vector<Line> lines;
    for (Word& word : words) {
        if (lines.empty() || word.y_max - lines.back().y > 5) lines.push_back(Line{word.y_max, {}});
        lines.back().words.push_back(std::move(word));
    }
    for (Line& line : lines)
        std::sort(line.words.begin(), line.words.end(), [](const Word& a, const Word& b) { return a.x_min < b.x_min; });
    return lines;
}

// The lines of the report's second page, the redline's first.
std::vector<Line> redline_lines(const fs::path& pdf) { return page_lines(pdf, 2); }

// The lines of the report's last page, where its list of changes ends.
std::vector<Line> last_page_lines(const fs::path& pdf) {
    const ToolRun pages = run_tool(fmt::format("qpdf --show-npages '{}'", pdf.string()));
    EXPECT_EQ(pages.status, 0) << pages.output;
    return page_lines(pdf, std::stoi(pages.output));
}

// The word as a reader's tool gives it, drawn right to left or not.
const Word* find_word(const Line& line, std::string_view word) {
    const std::string backwards = reversed(word);
    for (const Word& drawn : line.words)
        if (drawn.text == word || drawn.text == backwards) return &drawn;
    return nullptr;
}

std::optional<Line> line_with(const std::vector<Line>& lines, std::string_view word) {
    for (const Line& line : lines)
        if (find_word(line, word)) return line;
    return std::nullopt;
}

fs::path write_report(const std::string& name, const TempDir& dir) {
    const ComparedPair pair = compare_pair(kWriting / (name + ".original.docx"), kWriting / (name + ".revised.docx"));
    const auto bytes =
        redline_report(pair.redline.package, pair.original, pair.revised, pair.redline.summary, pair.entry, {});
    EXPECT_TRUE(bytes) << bytes.error().to_string();
    const fs::path path = dir.path / (name + ".pdf");
    if (bytes) write_bytes(path, *bytes);
    return path;
}

using test::fallback_faces_missing;

enum class Edge { Right, Left, Both };

TEST(ReportWriting, RightToLeftLinesEndAtTheEdgesWordPutsThemAt) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    struct Case {
        const char* fixture;
        const char* what;
        const char* word;  // a word of the line
        Edge edge;
        double indent = 0;  // from that edge
    };
    const Case cases[] = {
        {"arabic", "a heading without w:jc", "إيجار", Edge::Right},
        {"arabic", "a paragraph without w:jc", "الطرفان", Edge::Right},
        {"arabic", "w:jc left, the start of a right-to-left paragraph", "يلتزم", Edge::Right},
        {"arabic", "w:jc right, its end, with a Latin label", "Reference:", Edge::Left},
        {"arabic", "w:jc both, a line that is not the last", "يجوز", Edge::Both},
        {"arabic", "a line of Arabic, digits and a Latin name", "يدفع", Edge::Right},
        {"arabic", "a left indent of 1440 twips, at the start", "ملاحظة:", Edge::Right, 72},
        {"arabic", "a footnote", "وفقا", Edge::Right},
        {"hebrew", "a Hebrew paragraph", "השוכר", Edge::Right},
        {"hebrew", "a Hebrew paragraph with brackets", "הצדדים", Edge::Right},
        {"persian", "a Persian heading", "اجاره", Edge::Right},
    };
    TempDir dir;
    std::string fixture;
    std::vector<Line> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}: {}", c.fixture, c.what));
        if (fixture != c.fixture) {
            fixture = c.fixture;
            lines = redline_lines(write_report(fixture, dir));
        }
        const std::optional<Line> line = line_with(lines, c.word);
        ASSERT_TRUE(line) << c.word;
        if (c.edge != Edge::Left) {
            EXPECT_NEAR(line->right(), kRightEdge - c.indent, kNear);
        }
        if (c.edge != Edge::Right) {
            EXPECT_NEAR(line->left(), kLeftEdge, kNear);
        } else {
            EXPECT_GT(line->left(), kLeftEdge + 20);  // not stretched to the other edge
        }
        if (c.edge == Edge::Left) {
            EXPECT_LT(line->right(), 300);
        }
    }
}

// A word of the line as drawn, also when a reader's tool reads it together
// with a word it touches (an inserted word beside a deleted one).
const Word* find_in_line(const Line& line, std::string_view word) {
    if (const Word* drawn = find_word(line, word)) return drawn;
    const std::string backwards = reversed(word);
    for (const Word& candidate : line.words)
        if (candidate.text.find(word) != std::string::npos || candidate.text.find(backwards) != std::string::npos)
            return &candidate;
    return nullptr;
}

TEST(ReportWriting, MixedRightToLeftLinesReadInWordsOrder) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    struct Case {
        const char* what;
        std::vector<std::string> from_the_right;  // the line's first word first
    };
    const Case cases[] = {
        // The inserted name ends the line at its left, before the deleted word.
        {"Arabic text, an amount and an inserted Latin name", {"يدفع", "1500", "إلى", "Smith", "John", "شهر."}},
        {"a line that begins with a Latin name", {"Ltd", "Vantorel", "هي", "العقد،", "سجلها"}},
    };
    TempDir dir;
    const std::vector<Line> lines = redline_lines(write_report("arabic", dir));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Line> line = line_with(lines, c.from_the_right.front());
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->right(), kRightEdge, kNear);
        double previous = kRightEdge + 1;
        for (const std::string& word : c.from_the_right) {
            const Word* drawn = find_in_line(*line, word);
            ASSERT_NE(drawn, nullptr) << word;
            EXPECT_LE(drawn->x_min, previous) << word;
            previous = drawn->x_min;
        }
    }
}

// The list of changes shows a right-to-left paragraph's excerpt in its
// direction, from the right edge of the Change column, wrapped lines too;
// a left-to-right excerpt stays at the column's left edge.
TEST(ReportWriting, TheListOfChangesShowsRightToLeftExcerptsFromTheRight) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    constexpr double kColumnLeft = 220, kColumnRight = 220 + 313.28;
    struct Case {
        const char* fixture;
        const char* what;
        std::vector<std::string> from_the_right;  // words of the line, its first word first
        Edge edge;
    };
    const Case cases[] = {
        {"arabic", "a line that begins with a Latin name", {"Ltd", "Vantorel", "هي", "العقد،"}, Edge::Right},
        {"arabic", "Arabic text, an amount and an inserted Latin name", {"يدفع", "1500", "إلى", "Smith"}, Edge::Right},
        {"arabic", "a footnote, after its story's name", {"Footnotes:", "وفقا", "للمادة"}, Edge::Right},
        {"persian", "the second line of a wrapped excerpt", {"می‌شود."}, Edge::Right},
        {"persian", "a left-to-right paragraph", {"change", "amendment"}, Edge::Left},
    };
    TempDir dir;
    std::string fixture;
    std::vector<Line> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}: {}", c.fixture, c.what));
        if (fixture != c.fixture) {
            fixture = c.fixture;
            lines = last_page_lines(write_report(fixture, dir));
        }
        const std::optional<Line> line = line_with(lines, c.from_the_right.front());
        ASSERT_TRUE(line) << c.from_the_right.front();
        // The number, page and kind stand in their own columns at the left.
        std::vector<Word> excerpt;
        for (const Word& word : line->words)
            if (word.x_min > kColumnLeft - 1) excerpt.push_back(word);
        ASSERT_FALSE(excerpt.empty());
        if (c.edge == Edge::Right) {
            EXPECT_NEAR(excerpt.back().x_max, kColumnRight, kNear);
            double previous = kColumnRight + 1;
            for (const std::string& word : c.from_the_right) {
                const Word* drawn = find_in_line(*line, word);
                ASSERT_NE(drawn, nullptr) << word;
                EXPECT_LE(drawn->x_min, previous) << word;
                previous = drawn->x_min;
            }
        } else {
            EXPECT_NEAR(excerpt.front().x_min, kColumnLeft, kNear);
        }
    }
}

TEST(ReportWriting, ARightToLeftTableHasItsFirstColumnAtTheRight) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    TempDir dir;
    const std::vector<Line> lines = redline_lines(write_report("arabic", dir));
    const std::optional<Line> header = line_with(lines, "البند");
    ASSERT_TRUE(header);
    const Word* first = find_word(*header, "البند");
    const Word* second = find_word(*header, "القيمة");
    ASSERT_TRUE(first && second);
    EXPECT_GT(first->x_min, second->x_max);
    // The table stands at the right margin; its text at its cells' right.
    EXPECT_NEAR(first->x_max, kRightEdge - 108.0 / 20, kNear);
}

// The width of a text whose letters are each drawn alone, in their own glyphs.
float unjoined_width(const ReportFonts& fonts, const LayoutStyle& style, std::string_view text) {
    float width = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_next(text, pos).length) {
        std::string letter;
        append_utf8(letter, utf8_next(text, pos).code_point);
        width += text_width(fonts, style, letter);
    }
    return width;
}

TEST(ReportWriting, ArabicAndPersianWordsAreDrawnJoinedAndLinesWrapByTheJoinedWidths) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    const ReportFonts fonts = test::fresh_builtin_fonts();
    LayoutStyle eleven;
    eleven.size = 11;
    struct Case {
        const char* fixture;
        const char* word;
        // Its letters as drawn: the word whole, or the pieces a non-joiner parts.
        std::vector<std::string> joined;
    };
    const Case cases[] = {
        {"arabic",
         "\u0627\u0644\u0645\u0633\u062A\u0623\u062C\u0631",
         {"\u0627\u0644\u0645\u0633\u062A\u0623\u062C\u0631"}},
        {"arabic", "\u064A\u062A\u0641\u0642", {"\u064A\u062A\u0641\u0642"}},  // no lam-alef, no parting letter
        {"persian", "\u0645\u06CC\u200C\u06A9\u0646\u0646\u062F", {"\u0645\u06CC", "\u06A9\u0646\u0646\u062F"}},
    };
    TempDir dir;
    std::string fixture;
    std::vector<Line> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        if (fixture != c.fixture) {
            fixture = c.fixture;
            lines = redline_lines(write_report(fixture, dir));
        }
        const std::optional<Line> line = line_with(lines, c.word);
        ASSERT_TRUE(line);
        const Word* drawn = find_word(*line, c.word);
        ASSERT_NE(drawn, nullptr);
        // Poppler measures the word by the advances of the glyphs the PDF draws.
        float joined = 0;
        for (const std::string& piece : c.joined) joined += text_width(fonts, eleven, piece);
        EXPECT_NEAR(drawn->x_max - drawn->x_min, joined, 0.1);
        EXPECT_LT(joined, 0.85f * unjoined_width(fonts, eleven, c.word));
        if (c.joined.size() > 1) {
            // The same letters without the non-joiner join through, narrower.
            std::string through;
            for (const std::string& piece : c.joined) through += piece;
            EXPECT_GT(drawn->x_max - drawn->x_min, text_width(fonts, eleven, through) + 1);
        }
    }
    // Measured joined, the first paragraph of the lease fits on one line,
    // as in Word's and LibreOffice's layout.
    lines = redline_lines(write_report("arabic", dir));
    const std::optional<Line> first = line_with(lines, "\u064A\u062A\u0641\u0642");
    ASSERT_TRUE(first);
    EXPECT_NE(find_word(*first, "\u0645\u0646"), nullptr);
    EXPECT_NE(find_in_line(*first, "\u0627\u0644\u062A\u0648\u0642\u064A\u0639"), nullptr);
}

TEST(ReportWriting, JapaneseKeepsItsIndentAndNoLineBeginsWithClosingPunctuation) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    TempDir dir;
    const fs::path pdf = write_report("japanese", dir);
    const std::vector<Line> lines = redline_lines(pdf);
    ASSERT_GE(lines.size(), 8u);
    const std::u32string closing = U"）」』】〕、。，．；：！？";
    std::size_t indented = 0;
    for (const Line& line : lines) {
        const std::string& first = line.words.front().text;
        const char32_t c = utf8_next(first, 0).code_point;
        EXPECT_EQ(closing.find(c), std::u32string::npos) << first;
        // Two ideographic spaces of 11 points before the text.
        if (std::abs(line.left() - (kLeftEdge + 22)) < kNear) ++indented;
    }
    EXPECT_EQ(indented, 2u);  // the first lines of the two indented paragraphs
    // The Wingdings bullets are diamonds.
    const std::string text = run_tool(fmt::format("pdftotext -f 2 -l 2 '{}' -", pdf.string())).output;
    EXPECT_TRUE(contains(text, "\u25C6")) << text;
    EXPECT_FALSE(contains(text, "\u2022")) << text;
}

TEST(ReportWriting, ALineBreaksAtASoftHyphenAndShowsItThereOnly) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    TempDir dir;
    const std::vector<Line> lines = redline_lines(write_report("persian", dir));
    std::size_t hyphenated = 0;
    for (const Line& line : lines) {
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            std::string word = line.words[i].text;
            std::erase(word, '\xC2');  // a soft hyphen's bytes (C2 AD), kept in the text, show nothing
            std::erase(word, '\xAD');
            if (word.find('-') == std::string::npos) continue;
            // The only hyphens are those of soft hyphens at a line's end.
            EXPECT_EQ(i + 1, line.words.size()) << word;
            EXPECT_EQ(word.back(), '-') << word;
            ++hyphenated;
        }
    }
    EXPECT_GE(hyphenated, 1u);
}

TEST(ReportFonts, CharactersThatShowNothingAreNotDrawnAndTakeNoRoom) {
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    const ReportFonts fonts = test::fresh_builtin_fonts();
    LayoutStyle style;
    style.size = 10;
    struct Case {
        const char* text;
        // The same without what shows nothing, drawn as these pieces apart:
        // a non-joiner parts the letters beside it.
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"\u0645\u06CC\u200C\u0634\u0648\u062F", {"\u0645\u06CC", "\u0634\u0648\u062F"}},  // Persian: a non-joiner
        {"\u200Fab\u200D\u2060c\u200E", {"abc"}},  // marks of direction, a joiner, a word joiner
        {"ne\u00ADgo\u00ADti\u00ADate", {"negotiate"}},
        {"\uFEFFx", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float seen_width = 0;
        std::vector<TextGlyph> seen;
        for (const std::string& piece : c.seen) {
            seen_width += text_width(fonts, style, piece);
            for (const TextGlyph& glyph : collect_text_glyphs(piece, fonts, kBuiltinRegular)) seen.push_back(glyph);
        }
        EXPECT_FLOAT_EQ(text_width(fonts, style, c.text), seen_width);
        const std::vector<TextGlyph> glyphs = collect_text_glyphs(c.text, fonts, kBuiltinRegular);
        ASSERT_EQ(glyphs.size(), seen.size());
        // The glyphs cover the whole text, so that it is kept in the PDF.
        std::size_t covered = 0;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].glyph, seen[i].glyph) << i;
            EXPECT_EQ(glyphs[i].byte_start, covered) << i;
            covered += glyphs[i].byte_length;
        }
        EXPECT_EQ(covered, std::string_view(c.text).size());
    }
    // An ideographic space is a whole em, whichever face draws it.
    EXPECT_FLOAT_EQ(text_width(fonts, style, "\u3000\u3000"), 20);
}

}  // namespace
}  // namespace vantorel
