/*
 * Checks how list labels come about, from the text of a single number up to the labels of a run of
 * paragraphs. The first tests call format_list_number and bullet_text directly on tables of
 * inputs. The list_label tests assemble a Numbering in memory with Builder, whose build resolves
 * the instances, and mostly pass the result to walk. There the paragraphs go through list_label in
 * order with one shared ListCounters, so each expected label depends on the paragraphs before it.
 * A new walk starts from empty counters, even over the same numbering.
 */
#include "office/numbering/list_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {
namespace {

// Letters repeat instead of counting in base 26: n shows letter (n - 1) % 26, written (n - 1) / 26
// + 1 times. So 28 gives "bb", and 79 gives (78 / 26) + 1 = 4 times "A". Numbers a format cannot
// express, such as letters below 1 or roman numerals outside 1 to 3999, come out in plain decimal.
TEST(FormatListNumberTest, Formats) {
    using F = NumberFormat;
    struct Case {
        F format;
        std::int32_t n;
        std::string text;
    };
    // The smallest value is written as a subtraction because 2147483648 does not fit an int
    // literal. Among the ordinals, 11 to 13 take "th" despite their last digit, also after a
    // hundred (111, 112), while 21 and 22 go by the last digit. Negative ordinals take "th"
    // whatever their digits.
    const std::vector<Case> cases = {
        {F::Decimal, 7, "7"},
        {F::Decimal, -12, "-12"},
        {F::Decimal, 0, "0"},
        {F::Bullet, 3, "3"},
        {F::Other, 3, "3"},
        {F::Decimal, -2147483647 - 1, "-2147483648"},
        {F::LowerLetter, 1, "a"},
        {F::LowerLetter, 26, "z"},
        {F::LowerLetter, 27, "aa"},
        {F::LowerLetter, 28, "bb"},
        {F::LowerLetter, 52, "zz"},
        {F::LowerLetter, 53, "aaa"},
        {F::LowerLetter, 0, "0"},
        {F::LowerLetter, -1, "-1"},
        {F::UpperLetter, 2, "B"},
        {F::UpperLetter, 0, "0"},
        {F::UpperLetter, 79, "AAAA"},
        {F::LowerRoman, 1, "i"},
        {F::LowerRoman, 4, "iv"},
        {F::LowerRoman, 9, "ix"},
        {F::LowerRoman, 14, "xiv"},
        {F::LowerRoman, 3999, "mmmcmxcix"},
        {F::LowerRoman, 4000, "4000"},
        {F::LowerRoman, 0, "0"},
        {F::UpperRoman, 1994, "MCMXCIV"},
        {F::UpperRoman, 2024, "MMXXIV"},
        {F::UpperRoman, 444, "CDXLIV"},
        {F::UpperRoman, -5, "-5"},
        {F::DecimalZero, 7, "07"},
        {F::DecimalZero, 0, "00"},
        {F::DecimalZero, 9, "09"},
        {F::DecimalZero, 10, "10"},
        {F::DecimalZero, 12, "12"},
        {F::DecimalZero, -3, "-3"},
        {F::Ordinal, 1, "1st"},
        {F::Ordinal, 2, "2nd"},
        {F::Ordinal, 3, "3rd"},
        {F::Ordinal, 4, "4th"},
        {F::Ordinal, 11, "11th"},
        {F::Ordinal, 12, "12th"},
        {F::Ordinal, 13, "13th"},
        {F::Ordinal, 21, "21st"},
        {F::Ordinal, 22, "22nd"},
        {F::Ordinal, 111, "111th"},
        {F::Ordinal, 112, "112th"},
        {F::Ordinal, 0, "0th"},
        {F::Ordinal, -1, "-1th"},
        {F::Ordinal, -22, "-22th"},
        {F::None, 5, ""},
        {F::None, -5, ""},
    };
    for (const Case& c : cases) {
        // The rows have no names, so the message identifies a failing one by its format, printed
        // as a number, and its n.
        EXPECT_EQ(format_list_number(c.format, c.n), c.text) << static_cast<int>(c.format) << " " << c.n;
    }
}

TEST(FormatListNumberTest, HugeLetterNumbersStayShort) {
    // 26 * 1024 is the last number that needs 1024 letters. One more would need 1025 and falls
    // back to decimal, which keeps the largest int from producing a string of over 82 million
    // letters.
    EXPECT_EQ(format_list_number(NumberFormat::LowerLetter, 26 * 1024), std::string(1024, 'z'));
    EXPECT_EQ(format_list_number(NumberFormat::LowerLetter, 26 * 1024 + 1), "26625");
    EXPECT_EQ(format_list_number(NumberFormat::UpperLetter, 2147483647), "2147483647");
}

TEST(BulletTextTest, SymbolCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\uf076", "\u2756"},
        {"\uf0a7", "\u25aa"},
        {"\uf0a8", "\u25e6"},
        {"\uf06f", "\u25e6"},
        {"o", "\u25e6"},
        {"\uf0b7", "\u2022"},
        {"\uf0be", "\u2013"},
        {"\uf02d", "\u2013"},
        {"\uf0d8", "\u27a2"},
        {"\uf0fc", "\u2713"},
        {"\uf06e", "\u25a0"},
        {"\uf000", "\u2022"},
        {"\uf0ff", "\u2022"},
        {"\uf100", "\uf100"},
        {"\uefff", "\uefff"},
        {"\u2013", "\u2013"},
        {"-", "-"},
        {"O", "O"},
        {"", ""},
        {"o\uf0b7x", "\u25e6\u2022x"},
        {"\U0001F600", "\U0001F600"},
        {"%1", "%1"},
        {"\xff", "\xff"},  // not UTF-8: kept
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(bullet_text(text), expected) << text;
}

TEST(BulletTextTest, ASymbolFontLevelShowsWhatItsFontDraws) {
    struct Case {
        const char* text;
        const char* family;
        const char* expected;
    };
    // The same character can differ by font: "o" is U+25A1 in Wingdings and U+25E6 in Courier New.
    // The family name is matched without regard to case, as the "wingdings" row shows. A family
    // without a table of its own gives the same result as no family at all.
    const Case cases[] = {
        {"\uf075", "Wingdings", "\u25c6"},  // the diamond, never the round bullet
        {"u", "Wingdings", "\u25c6"},       // the same diamond as the old code page's byte
        {"\u00a7", "wingdings", "\u25aa"},
        {"\uf0a8", "Symbol", "\u2666"},
        {"o", "Wingdings", "\u25a1"},
        {"o", "Courier New", "\u25e6"},
        {"\uf075", "", "\u2022"},  // no font: the common bullets
        {"\uf075", "Calibri", "\u2022"},
        {"\uf0c5", "Wingdings", "\u2022"},  // nothing standard in the font
        {"u", "Calibri", "u"},
    };
    for (const Case& c : cases) EXPECT_EQ(bullet_text(c.text, c.family), c.expected) << c.text << " " << c.family;
}

// Builds a numbering from abstract numbering ids and their levels, and
// instances (num id, abstract id, level overrides).
struct Builder {
    // Abstract numberings and instances collect here; resolved_numberings stays empty until build
    // runs.
    Numbering numbering;

    // The map's operator[] creates the abstract numbering on first use, so naming an id is enough
    // to define it. The result is a reference, which lets a test assign a whole level or change
    // one field of it. The index is not checked here; the tests stay within 0 to 8.
    NumberingLevel& level(const std::string& abstract_id, std::size_t index) {
        return numbering.abstract_numberings[abstract_id].levels[index];
    }
    // The abstract id is stored without a check that it exists, which lets a test make an instance
    // that cannot be resolved.
    void instance(const std::string& num_id, const std::string& abstract_id,
                  std::map<std::uint8_t, LevelOverride> overrides = {}) {
        numbering.numbering_instances[num_id] = NumberingInstance{abstract_id, std::move(overrides)};
    }
    // Call this after all levels and instances are set, since resolving reads them as they are at
    // that moment. The caller gets a copy, so later changes to the builder do not reach it.
    Numbering build() {
        for (const auto& [num_id, instance] : numbering.numbering_instances) {
            // An instance that does not resolve gets no entry, and list_label then has no label
            // for it. The empty style sheet means no numbering style links are followed here.
            if (auto r = resolve_num(numbering, num_id, StyleSheet{})) numbering.resolved_numberings[num_id] = *r;
        }
        return numbering;
    }
};

// The default start is 1, unlike that of a plain NumberingLevel, which is 0. Levels a test leaves
// unset therefore show 0 when a placeholder refers to them.
NumberingLevel make_level(std::string text, std::int32_t start = 1, NumberFormat format = NumberFormat::Decimal) {
    NumberingLevel level;
    level.text = std::move(text);
    level.start = start;
    level.format = format;
    return level;
}

// The labels of a walk over paragraphs given as (num id, level).
std::vector<std::string> walk(const Numbering& numbering, const std::vector<std::pair<std::string, int>>& paragraphs) {
    // One set of counters must live through the whole loop, because each label continues from the
    // paragraphs before it.
    ListCounters counters;
    std::vector<std::string> labels;
    for (const auto& [num_id, level] : paragraphs) {
        auto label = list_label(counters, numbering, num_id, static_cast<std::uint8_t>(level));
        // The marker keeps one entry per paragraph and tells a missing label apart from a label
        // that is empty.
        labels.push_back(label ? *label : "<none>");
    }
    return labels;
}

using Labels = std::vector<std::string>;

// Both levels hold the same bullet character and only the first names a font in its run
// properties. That font turns U+F075 into the diamond U+25C6, while the level without one gets the
// common bullet.
TEST(ListLabelTest, ABulletIsReadInTheLevelsFont) {
    const Result<XmlElement> wingdings =
        parse_xml(R"(<w:rPr xmlns:w="w"><w:rFonts w:ascii="Wingdings" w:hAnsi="Wingdings" w:hint="default"/></w:rPr>)");
    // This has to stop the test on a parse failure, since the result is dereferenced below.
    ASSERT_TRUE(wingdings);
    Builder lists;
    lists.level("0", 0) = make_level("\uf075", 1, NumberFormat::Bullet);
    lists.level("0", 0).run_properties = *wingdings;
    lists.level("1", 0) = make_level("\uf075", 1, NumberFormat::Bullet);
    lists.instance("1", "0");
    lists.instance("2", "1");
    EXPECT_EQ(walk(lists.build(), {{"1", 0}, {"2", 0}}), (Labels{"\u25c6", "\u2022"}));
}

TEST(ListLabelTest, CountingFromTheStart) {
    Builder one;
    one.level("0", 0) = make_level("%1.");
    one.instance("1", "0");
    EXPECT_EQ(walk(one.build(), {{"1", 0}, {"1", 0}, {"1", 0}}), (Labels{"1.", "2.", "3."}));

    // The first paragraph shows the start value itself and counting up begins with the second, so
    // a start of 0 is a real label and does not mean "unset".
    Builder zero;
    zero.level("0", 0) = make_level("%1.", 0);
    zero.instance("1", "0");
    EXPECT_EQ(walk(zero.build(), {{"1", 0}, {"1", 0}, {"1", 0}}), (Labels{"0.", "1.", "2."}));
}

TEST(ListLabelTest, DeeperLevelsRestart) {
    struct Case {
        std::string name;
        // Without a value, a level restarts after any shallower level. 0 means it never restarts,
        // and 1 means that only a paragraph at level 0 restarts it.
        std::optional<std::uint8_t> restart;
        std::vector<std::pair<std::string, int>> paragraphs;
        Labels labels;
    };
    // The last paragraph tells the rules apart: level 1 has already reached 2 when level 0 moves
    // on, so it shows "2.1." after a restart and "2.3." without one.
    const std::vector<std::pair<std::string, int>> outline = {{"1", 0}, {"1", 1}, {"1", 1}, {"1", 0}, {"1", 1}};
    const std::vector<Case> cases = {
        {"restarts after a shallower level", std::nullopt, outline, {"1.", "1.1.", "1.2.", "2.", "2.1."}},
        {"restart 0 never restarts", 0, outline, {"1.", "1.1.", "1.2.", "2.", "2.3."}},
        {"restart 1 restarts after level 0", 1, outline, {"1.", "1.1.", "1.2.", "2.", "2.1."}},
        // Level 2 with restart 1 restarts only after level 0, not after level 1.
        {"restart 1 on a third level",
         1,
         {{"1", 0}, {"1", 2}, {"1", 1}, {"1", 2}, {"1", 0}, {"1", 2}},
         {"1.", "1.1.1", "1.1.", "1.1.2", "2.", "2.1.1"}},
    };
    for (const Case& c : cases) {
        Builder b;
        b.level("0", 0) = make_level("%1.");
        b.level("0", 1) = make_level("%1.%2.");
        b.level("0", 2) = make_level("%1.%2.%3");
        // The case name decides which level gets the restart value, so a case meant for level 2
        // must keep "third" in its name.
        if (c.name.find("third") != std::string::npos)
            b.level("0", 2).restart = c.restart;
        else
            b.level("0", 1).restart = c.restart;
        b.instance("1", "0");
        EXPECT_EQ(walk(b.build(), c.paragraphs), c.labels) << c.name;
    }
}

TEST(ListLabelTest, InstancesShareTheirAbstractNumbering) {
    Builder b;
    b.level("0", 0) = make_level("%1.");
    b.level("0", 1) = make_level("%1.%2.");
    b.instance("1", "0");
    b.instance("2", "0");
    // These overrides replace no level and only set a start, here for level 0.
    b.instance("3", "0", {{0, LevelOverride{std::nullopt, 1}}});
    b.instance("4", "0", {{0, LevelOverride{std::nullopt, 10}}});
    Numbering numbering = b.build();

    // Instance 2 has no override, so its first paragraph continues the shared count at 3 instead
    // of starting again at 1.
    EXPECT_EQ(walk(numbering, {{"1", 0}, {"1", 0}, {"2", 0}, {"2", 1}}), (Labels{"1.", "2.", "3.", "3.1."}));
    // A start override restarts at the instance's first paragraph only; the
    // first instance then continues from there.
    EXPECT_EQ(walk(numbering, {{"1", 0}, {"1", 0}, {"3", 0}, {"3", 0}, {"1", 0}, {"3", 0}}),
              (Labels{"1.", "2.", "1.", "2.", "3.", "4."}));
    EXPECT_EQ(walk(numbering, {{"1", 0}, {"4", 0}, {"1", 0}, {"4", 1}}), (Labels{"1.", "10.", "11.", "11.1."}));
}

TEST(ListLabelTest, StartOverrideOfADeeperLevel) {
    Builder b;
    b.level("0", 0) = make_level("%1.");
    b.level("0", 1) = make_level("%1.%2.");
    b.instance("1", "0");
    // The start of 5 also holds for ordinary restarts within instance 2: after "3." at level 0,
    // level 1 begins at 5 again and gives "3.5.".
    b.instance("2", "0", {{1, LevelOverride{std::nullopt, 5}}});
    // The override resets level 1 when instance 2 is first met, so its first
    // paragraph at level 0 continues and the next level 1 starts at 5.
    EXPECT_EQ(walk(b.build(), {{"1", 0}, {"1", 1}, {"2", 0}, {"2", 1}, {"2", 1}, {"2", 0}, {"2", 1}}),
              (Labels{"1.", "1.1.", "2.", "2.5.", "2.6.", "3.", "3.5."}));
}

TEST(ListLabelTest, LevelTexts) {
    struct Case {
        std::string name;
        NumberingLevel level0;
        NumberingLevel level1;
        std::vector<std::pair<std::string, int>> paragraphs;
        Labels labels;
    };
    NumberingLevel roman = make_level("%1.", 1, NumberFormat::UpperRoman);
    NumberingLevel legal = make_level("%1.%2");
    // The legal flag belongs to the level whose text is shown and turns all numbers in that text
    // decimal, so a roman level 0 reads "I." by itself but "1.1" inside level 1.
    legal.legal = true;
    NumberingLevel legal_letters = make_level("%1.%2", 1, NumberFormat::LowerLetter);
    legal_letters.legal = true;
    NumberingLevel none = make_level("%1)", 1, NumberFormat::None);
    // The legal flag does not bring back a number whose own format is None: "%1" stays empty and
    // only "-1" remains.
    NumberingLevel legal_over_none = make_level("%1-%2");
    legal_over_none.legal = true;
    NumberingLevel bullet = make_level("\uf0b7%1", 1, NumberFormat::Bullet);

    // A percent sign counts as a placeholder only when a digit from 1 to 9 follows. In "%%1" the
    // first sign is therefore kept and "%1" is replaced, giving "%1", "%2" and so on as the count
    // rises. Levels not yet counted show their start without using it up: with start 4 at level 0,
    // two level 1 paragraphs give "4.1" and "4.2".
    const std::vector<Case> cases = {
        {"legal shows shallower levels in decimal", roman, legal, {{"1", 0}, {"1", 1}}, {"I.", "1.1"}},
        {"legal applies to its own number too", roman, legal_letters, {{"1", 0}, {"1", 1}}, {"I.", "1.1"}},
        {"without legal the level's own format",
         roman,
         make_level("%1.%2", 1, NumberFormat::LowerLetter),
         {{"1", 0}, {"1", 1}},
         {"I.", "I.a"}},
        {"format none", none, make_level("%2"), {{"1", 0}, {"1", 0}}, {")", ")"}},
        {"legal keeps none", none, legal_over_none, {{"1", 0}, {"1", 1}}, {")", "-1"}},
        {"double percent",
         make_level("%%1"),
         make_level("%2"),
         {{"1", 0}, {"1", 0}, {"1", 0}, {"1", 0}},
         {"%1", "%2", "%3", "%4"}},
        {"percent before zero, a letter, the end", make_level("%0 %a %"), make_level("%2"), {{"1", 0}}, {"%0 %a %"}},
        {"empty text", make_level(""), make_level("%2"), {{"1", 0}}, {""}},
        {"bullet replaces no placeholder", bullet, make_level("%2"), {{"1", 0}}, {"\u2022%1"}},
        {"unused deeper level shows its start", make_level("%1.%2", 1), make_level("%2", 7), {{"1", 0}}, {"1.7"}},
        {"a shallower level not yet counted shows its start",
         make_level("%1", 4),
         make_level("%1.%2"),
         {{"1", 1}, {"1", 1}},
         {"4.1", "4.2"}},
        {"placeholder of a level beyond the definition", make_level("%9"), make_level("%2"), {{"1", 0}}, {"0"}},
        {"text around numbers kept", make_level("Article %1 of"), make_level("%2"), {{"1", 0}}, {"Article 1 of"}},
        {"non-ASCII text", make_level("\u00a7 %1 \u2014"), make_level("%2"), {{"1", 0}}, {"\u00a7 1 \u2014"}},
    };
    for (const Case& c : cases) {
        Builder b;
        b.level("0", 0) = c.level0;
        b.level("0", 1) = c.level1;
        b.instance("1", "0");
        EXPECT_EQ(walk(b.build(), c.paragraphs), c.labels) << c.name;
    }
}

// Id 9 has no instance, and instance 2 names an abstract numbering that does not exist. Neither
// may advance the count, so the last paragraph is "2.".
TEST(ListLabelTest, UnresolvedNumIdLeavesCountersAlone) {
    Builder b;
    b.level("0", 0) = make_level("%1.");
    b.instance("1", "0");
    b.instance("2", "missing");
    Numbering numbering = b.build();
    EXPECT_EQ(walk(numbering, {{"1", 0}, {"9", 0}, {"2", 0}, {"1", 0}}), (Labels{"1.", "<none>", "<none>", "2."}));

    // A failed lookup must not leave empty entries behind either, which the labels alone would not
    // show.
    ListCounters counters;
    EXPECT_FALSE(list_label(counters, numbering, "9", 0).has_value());
    EXPECT_TRUE(counters.lists.empty());
    EXPECT_TRUE(counters.seen.empty());
}

TEST(ListLabelTest, DeepestLevelAndCounterLimit) {
    Builder b;
    // The start is one below the largest int32, so the second paragraph reaches the limit and the
    // third would pass it. Level 0 is left unset and shows its default start of 0.
    b.level("0", 8) = make_level("%1.%9", 2147483646);
    b.instance("1", "0");
    Numbering numbering = b.build();
    ListCounters counters;
    EXPECT_EQ(list_label(counters, numbering, "1", 8), "0.2147483646");
    EXPECT_EQ(list_label(counters, numbering, "1", 8), "0.2147483647");
    // The counter stays at its largest value instead of overflowing.
    EXPECT_EQ(list_label(counters, numbering, "1", 8), "0.2147483647");
    // A level beyond 8 is taken as 8.
    EXPECT_EQ(list_label(counters, numbering, "1", 200), "0.2147483647");
}

}  // namespace
}  // namespace vantorel
