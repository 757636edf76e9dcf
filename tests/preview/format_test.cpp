/*
 * Checks how run and paragraph property XML is layered onto a style that already holds values, how
 * inherited tab stops are merged, and how table grid widths are read. The property tests are
 * tables: a row prepares an inherited style, gives an XML fragment and describes the change it
 * should cause. Two helpers wrap the fragment in its parent element, parse it and run the reader
 * on a copy, and the loops compare the outcome with the inherited style plus that change. Rows
 * share no state, so they can be added, moved or dropped freely, except that the tab rows build on
 * one common starting style.
 */
#include "office/styles/format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/display/grid.h"
#include "office/styles/styles.h"
#include "support/xml.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using test::parse;

// Takes the style by value, so the caller's inherited style survives and can still serve as the
// base of the expectation. The sheet is passed on because the reader resolves theme fonts through
// it.
RunStyle run_after(const StyleSheet& sheet, RunStyle style, const std::string& rpr_inner) {
    // The reader changes the style in place, so whatever the fragment doesn't mention stays as
    // inherited. The wrapper declares no namespace for w:, which the parse helper therefore has to
    // accept as it stands.
    read_run_properties(sheet, style, parse("<w:rPr>" + rpr_inner + "</w:rPr>"));
    return style;
}

// One row of the run table. Both functions edit a style rather than return one: the first turns a
// default style into the inherited one, the second is applied on top of that result. An expected
// function that does nothing thus means "the inherited value is kept", not "back to the default".
struct RunCase {
    const char* what;
    std::function<void(RunStyle&)> inherited;  // what earlier layers set
    // Children of w:rPr without the wrapper, which run_after adds. Several elements may stand side
    // by side, and they take effect in document order.
    std::string rpr;
    std::function<void(RunStyle&)> expected;  // the change to the inherited style
};

// Each case compares the whole style, so a property that leaks into another
// field is caught as well.
TEST(RunPropertiesTest, ValueRules) {
    // Means two things depending on the column: as inherited it leaves a default style, as
    // expected it demands that reading the fragment changed nothing.
    auto none = [](RunStyle&) {};
    // A bad value isn't treated alike everywhere. A switch with an unknown word, such as True with
    // a capital, goes off. A size must be a whole number from 0 to 65535, with an optional plus
    // sign, or the old size stays: 70000 and 12.5 are both ignored. A colour that isn't six hex
    // digits is cleared, so F00 removes an inherited 0x123456, but a missing w:val keeps it.
    // Shading differs again, since a missing fill clears it. Rows about clearing start from a set
    // value, because on a default style clearing and ignoring look the same.
    const std::vector<RunCase> cases = {
        {"b without val", none, "<w:b/>", [](RunStyle& s) { s.bold = true; }},
        {"b 1", none, R"(<w:b w:val="1"/>)", [](RunStyle& s) { s.bold = true; }},
        {"b on", none, R"(<w:b w:val="on"/>)", [](RunStyle& s) { s.bold = true; }},
        {"b true", none, R"(<w:b w:val="true"/>)", [](RunStyle& s) { s.bold = true; }},
        {"b 0 clears inherited", [](RunStyle& s) { s.bold = true; }, R"(<w:b w:val="0"/>)",
         [](RunStyle& s) { s.bold = false; }},
        {"b false clears", [](RunStyle& s) { s.bold = true; }, R"(<w:b w:val="false"/>)",
         [](RunStyle& s) { s.bold = false; }},
        {"b off clears", [](RunStyle& s) { s.bold = true; }, R"(<w:b w:val="off"/>)",
         [](RunStyle& s) { s.bold = false; }},
        {"b True is off", [](RunStyle& s) { s.bold = true; }, R"(<w:b w:val="True"/>)",
         [](RunStyle& s) { s.bold = false; }},
        {"bold is set, not toggled", [](RunStyle& s) { s.bold = true; }, "<w:b/>", none},
        {"last of two b decides", none, R"(<w:b/><w:b w:val="0"/>)", none},
        {"other switches", none, "<w:i/><w:strike/><w:dstrike/><w:caps/><w:smallCaps/><w:vanish/>",
         [](RunStyle& s) { s.italic = s.strike = s.double_strike = s.caps = s.small_caps = s.hidden = true; }},
        {"complex-script bold ignored", none, "<w:bCs/><w:iCs/><w:szCs w:val=\"40\"/>", none},
        {"u without val is single", none, "<w:u/>", [](RunStyle& s) { s.underline = "single"; }},
        {"u double", none, R"(<w:u w:val="double"/>)", [](RunStyle& s) { s.underline = "double"; }},
        {"u empty kept as written", none, R"(<w:u w:val=""/>)", [](RunStyle& s) { s.underline = ""; }},
        {"u none clears", [](RunStyle& s) { s.underline = "wave"; }, R"(<w:u w:val="none"/>)",
         [](RunStyle& s) { s.underline.reset(); }},
        {"sz 24", none, R"(<w:sz w:val="24"/>)", [](RunStyle& s) { s.size = 24; }},
        {"sz +24", none, R"(<w:sz w:val="+24"/>)", [](RunStyle& s) { s.size = 24; }},
        {"sz 0", none, R"(<w:sz w:val="0"/>)", [](RunStyle& s) { s.size = 0; }},
        {"sz 65535", none, R"(<w:sz w:val="65535"/>)", [](RunStyle& s) { s.size = 65535; }},
        {"sz -4 keeps", none, R"(<w:sz w:val="-4"/>)", none},
        {"sz 70000 keeps", none, R"(<w:sz w:val="70000"/>)", none},
        {"sz 12.5 keeps", none, R"(<w:sz w:val="12.5"/>)", none},
        {"sz empty keeps", none, R"(<w:sz w:val=""/>)", none},
        {"sz lone plus keeps", none, R"(<w:sz w:val="+"/>)", none},
        {"sz without val keeps", none, "<w:sz/>", none},
        {"color FF0000", none, R"(<w:color w:val="FF0000"/>)", [](RunStyle& s) { s.colour = 0xFF0000; }},
        {"color lower case hex", none, R"(<w:color w:val="00ff7f"/>)", [](RunStyle& s) { s.colour = 0x00FF7F; }},
        {"color auto clears", [](RunStyle& s) { s.colour = 0x123456; }, R"(<w:color w:val="auto"/>)",
         [](RunStyle& s) { s.colour.reset(); }},
        {"color F00 clears", [](RunStyle& s) { s.colour = 0x123456; }, R"(<w:color w:val="F00"/>)",
         [](RunStyle& s) { s.colour.reset(); }},
        {"color non-hex clears", [](RunStyle& s) { s.colour = 0x123456; }, R"(<w:color w:val="GG0000"/>)",
         [](RunStyle& s) { s.colour.reset(); }},
        {"color without val keeps", [](RunStyle& s) { s.colour = 0x123456; }, R"(<w:color w:themeColor="accent1"/>)",
         none},
        {"shd fill whatever val", none, R"(<w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>)",
         [](RunStyle& s) { s.shading = 0xFFFF00; }},
        {"shd fill auto clears", [](RunStyle& s) { s.shading = 0xFFFF00; }, R"(<w:shd w:val="clear" w:fill="auto"/>)",
         [](RunStyle& s) { s.shading.reset(); }},
        {"shd without fill clears", [](RunStyle& s) { s.shading = 0xFFFF00; }, R"(<w:shd w:val="solid"/>)",
         [](RunStyle& s) { s.shading.reset(); }},
        {"highlight yellow", none, R"(<w:highlight w:val="yellow"/>)", [](RunStyle& s) { s.highlight = "yellow"; }},
        {"highlight darkBlue as written", none, R"(<w:highlight w:val="darkBlue"/>)",
         [](RunStyle& s) { s.highlight = "darkBlue"; }},
        {"highlight none clears", [](RunStyle& s) { s.highlight = "yellow"; }, R"(<w:highlight w:val="none"/>)",
         [](RunStyle& s) { s.highlight.reset(); }},
        {"highlight without val keeps", [](RunStyle& s) { s.highlight = "yellow"; }, "<w:highlight/>", none},
        {"superscript", none, R"(<w:vertAlign w:val="superscript"/>)",
         [](RunStyle& s) { s.vertical_align = VerticalAlign::Superscript; }},
        {"subscript", none, R"(<w:vertAlign w:val="subscript"/>)",
         [](RunStyle& s) { s.vertical_align = VerticalAlign::Subscript; }},
        {"baseline resets", [](RunStyle& s) { s.vertical_align = VerticalAlign::Superscript; },
         R"(<w:vertAlign w:val="baseline"/>)", [](RunStyle& s) { s.vertical_align = VerticalAlign::Baseline; }},
        {"vertAlign without val resets", [](RunStyle& s) { s.vertical_align = VerticalAlign::Subscript; },
         "<w:vertAlign/>", [](RunStyle& s) { s.vertical_align = VerticalAlign::Baseline; }},
        {"rStyle as written", none, R"(<w:rStyle w:val="NoSuchStyle"/>)",
         [](RunStyle& s) { s.character_style = "NoSuchStyle"; }},
        {"rStyle without val clears", [](RunStyle& s) { s.character_style = "Strong"; }, "<w:rStyle/>",
         [](RunStyle& s) { s.character_style.reset(); }},
        {"rFonts ascii", none, R"(<w:rFonts w:ascii="Arial" w:hAnsi="Calibri"/>)",
         [](RunStyle& s) { s.font = "Arial"; }},
        {"rFonts hAnsi without ascii", none, R"(<w:rFonts w:hAnsi="Calibri"/>)",
         [](RunStyle& s) { s.font = "Calibri"; }},
        {"rFonts empty ascii keeps", none, R"(<w:rFonts w:ascii="" w:hAnsi="Calibri"/>)", none},
        {"rFonts east-asian only keeps", none,
         R"(<w:rFonts w:eastAsia="SimSun" w:cs="Mangal" w:eastAsiaTheme="minorEastAsia"/>)", none},
        {"prefix counts", none, R"(<x:b/><b/><w:B/>)", none},
        {"ignored properties", none, R"(<w:kern w:val="2"/><w:lang w:val="en-US"/>)", none},
        {"what else a reader sees", none,
         R"(<w:spacing w:val="20"/><w:position w:val="4"/><w:w w:val="90"/><w:bdr w:val="single"/><w:em w:val="dot"/>)",
         [](RunStyle& s) {
             // Inside run properties w:spacing carries its number in w:val and sets the distance
             // between characters. The paragraph table below uses an element of the same name with
             // quite different attributes.
             s.spacing = 20;
             s.position = 4;
             s.scale = 90;
             // The border and the emphasis mark are expected as plain flags, so the kinds written
             // in the fragment, single and dot, are not part of what is compared.
             s.border = true;
             s.emphasis = true;
         }},
    };
    // Left empty on purpose for the font and style rows: without theme fonts the explicit font
    // names decide, and NoSuchStyle shows that a style id is stored as written even though the
    // sheet has no such style.
    const StyleSheet sheet;
    for (const RunCase& c : cases) {
        RunStyle inherited;
        c.inherited(inherited);
        // Copied after the inherited edits and before the expected ones, so a row states just the
        // difference. For "color auto clears" both styles start with 0x123456, and the expected
        // copy then drops it.
        RunStyle expected = inherited;
        c.expected(expected);
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the label
        // tells which row it was.
        EXPECT_EQ(run_after(sheet, inherited, c.rpr), expected) << c.what;
    }
}

// A theme reference beats an explicit font name, provided the sheet has a font for it. If it can't
// be resolved, the explicit name is used, and without one the font keeps its default, which the
// second row shows to be Times New Roman.
TEST(RunPropertiesTest, ThemeFontsWinOverExplicitNames) {
    StyleSheet themed;
    themed.major_font = "Calibri Light";
    themed.minor_font = "Calibri";
    // Has no theme fonts set, so the same XML must fall back to the explicit name or the default.
    const StyleSheet plain;
    struct Case {
        std::string rfonts;
        std::string with_theme;
        std::string without_theme;
    };
    // A theme value is judged by how it begins: majorBidi takes the major font and a bare minor
    // takes the minor one, while mino is too short to match. In the fourth row asciiTheme is
    // present but unusable. The hAnsiTheme beside it would give Calibri, yet it isn't tried, and
    // the result is Arial from w:ascii.
    const std::vector<Case> cases = {
        {R"(w:asciiTheme="minorHAnsi" w:ascii="Arial")", "Calibri", "Arial"},
        {R"(w:asciiTheme="majorHAnsi")", "Calibri Light", "Times New Roman"},
        {R"(w:hAnsiTheme="majorBidi" w:hAnsi="Georgia")", "Calibri Light", "Georgia"},
        // The ascii theme is the one consulted even when it cannot be used.
        {R"(w:asciiTheme="other" w:hAnsiTheme="minorHAnsi" w:ascii="Arial")", "Arial", "Arial"},
        {R"(w:asciiTheme="mino" w:ascii="Arial")", "Arial", "Arial"},
        {R"(w:asciiTheme="minor" w:ascii="Arial")", "Calibri", "Arial"},
    };
    for (const Case& c : cases) {
        const std::string rpr = "<w:rFonts " + c.rfonts + "/>";
        // Starting from a fresh style makes the default font visible when neither the theme nor an
        // explicit name supplies one.
        EXPECT_EQ(run_after(themed, RunStyle{}, rpr).font, c.with_theme) << c.rfonts;
        EXPECT_EQ(run_after(plain, RunStyle{}, rpr).font, c.without_theme) << c.rfonts;
    }
}

// The paragraph counterpart of run_after. The reader takes no style sheet here, so nothing in a
// fragment can be looked up; the "ignored elements" row confirms that a w:pStyle leaves the format
// untouched.
ParagraphFormat paragraph_after(ParagraphFormat format, const std::string& ppr_inner) {
    read_paragraph_properties(format, parse("<w:pPr>" + ppr_inner + "</w:pPr>"));
    return format;
}

// Works like RunCase: the inherited edits are applied to a default format, the expected edits to a
// copy of that result.
struct ParagraphCase {
    const char* what;
    std::function<void(ParagraphFormat&)> inherited;
    std::string ppr;
    std::function<void(ParagraphFormat&)> expected;
};

// Indents and spacing keep the inherited value when the number is missing or can't be read, but an
// outline level is cleared instead. Levels 0 to 8 are valid; 9, -1 and a missing value all reset
// it. The 256 row guards the order of checks: narrowed to eight bits before the range test, it
// would turn into a valid level 0.
TEST(ParagraphPropertiesTest, ValueRules) {
    auto none = [](ParagraphFormat&) {};
    // Used as an expectation and also as a starting point. Left is the default alignment, so the
    // rows where jc falls back to Left need another inherited value to prove that the reader wrote
    // anything.
    auto centred = [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Center; };
    // Sets the line value and its rule together, so that a row writing one of them shows that the
    // other survives.
    auto exact = [](ParagraphFormat& f) {
        f.line = 300;
        f.line_rule = LineRule::Exact;
    };
    // A jc word the reader doesn't know, such as justify, gives Left, while a missing w:val keeps
    // the alignment. For indents w:left is tried first and w:start is the fallback, also when
    // w:left is unreadable: abc with start 360 gives 360. A hanging indent is stored as a negative
    // first line, 360 becoming -360, and has precedence over firstLine. Negating -2147483648 would
    // leave the 32-bit range, so the result stops at 2147483647.
    const std::vector<ParagraphCase> cases = {
        {"jc center", none, R"(<w:jc w:val="center"/>)", centred},
        {"jc right", none, R"(<w:jc w:val="right"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Right; }},
        {"jc end", none, R"(<w:jc w:val="end"/>)", [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Right; }},
        {"jc both", none, R"(<w:jc w:val="both"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Justify; }},
        {"jc mediumKashida", none, R"(<w:jc w:val="mediumKashida"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Justify; }},
        {"jc thaiDistribute", none, R"(<w:jc w:val="thaiDistribute"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Distribute; }},
        {"jc left resets", centred, R"(<w:jc w:val="left"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Left; }},
        {"jc start resets", centred, R"(<w:jc w:val="start"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Left; }},
        {"jc unknown word resets", centred, R"(<w:jc w:val="justify"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Left; }},
        {"jc without val keeps", centred, "<w:jc/>", none},
        {"ind start without left", none, R"(<w:ind w:start="720"/>)", [](ParagraphFormat& f) { f.indent_left = 720; }},
        {"ind bad left falls to start", none, R"(<w:ind w:left="abc" w:start="360"/>)",
         [](ParagraphFormat& f) { f.indent_left = 360; }},
        {"ind left wins over start", none, R"(<w:ind w:left="100" w:start="360"/>)",
         [](ParagraphFormat& f) { f.indent_left = 100; }},
        {"ind right and end", none, R"(<w:ind w:end="-200"/>)", [](ParagraphFormat& f) { f.indent_right = -200; }},
        {"ind hanging wins", none, R"(<w:ind w:hanging="360" w:firstLine="720"/>)",
         [](ParagraphFormat& f) { f.first_line = -360; }},
        {"ind bad hanging uses firstLine", none, R"(<w:ind w:hanging="x" w:firstLine="720"/>)",
         [](ParagraphFormat& f) { f.first_line = 720; }},
        {"ind most negative hanging saturates", none, R"(<w:ind w:hanging="-2147483648"/>)",
         [](ParagraphFormat& f) { f.first_line = 2147483647; }},
        {"ind out of range keeps", [](ParagraphFormat& f) { f.indent_left = 5; }, R"(<w:ind w:left="2147483648"/>)",
         none},
        {"ind without attributes keeps", [](ParagraphFormat& f) { f.indent_left = 5; }, "<w:ind/>", none},
        {"spacing before and after", none, R"(<w:spacing w:before="120" w:after="+240"/>)",
         [](ParagraphFormat& f) {
             // Both numbers come from one element and are read separately; the second also shows
             // that a leading plus is accepted.
             f.space_before = 120;
             f.space_after = 240;
         }},
        {"spacing line keeps inherited exact rule", exact, R"(<w:spacing w:line="360"/>)",
         [](ParagraphFormat& f) { f.line = 360; }},
        {"spacing lineRule auto", exact, R"(<w:spacing w:lineRule="auto"/>)",
         [](ParagraphFormat& f) { f.line_rule = LineRule::Auto; }},
        {"spacing lineRule atLeast", none, R"(<w:spacing w:line="280" w:lineRule="atLeast"/>)",
         [](ParagraphFormat& f) {
             // Line and rule are independent attributes. Given together both change, whereas the
             // rows around this one change one and expect the other to remain.
             f.line = 280;
             f.line_rule = LineRule::AtLeast;
         }},
        {"spacing fractional line keeps", exact, R"(<w:spacing w:line="1.5"/>)", none},
        {"autospacing", [](ParagraphFormat& f) { f.after_autospacing = true; },
         R"(<w:spacing w:beforeAutospacing="1" w:afterAutospacing="0"/>)",
         [](ParagraphFormat& f) {
             // The two flags run in opposite directions, so a mix-up of before and after can't
             // pass: one must switch on from its default, the other must drop an inherited true.
             f.before_autospacing = true;
             f.after_autospacing = false;
         }},
        {"keepNext without val", none, "<w:keepNext/>", [](ParagraphFormat& f) { f.keep_next = true; }},
        {"keepNext 0 clears", [](ParagraphFormat& f) { f.keep_next = true; }, R"(<w:keepNext w:val="0"/>)",
         [](ParagraphFormat& f) { f.keep_next = false; }},
        {"keepNext false clears", [](ParagraphFormat& f) { f.keep_next = true; }, R"(<w:keepNext w:val="false"/>)",
         [](ParagraphFormat& f) { f.keep_next = false; }},
        {"other switches", none,
         R"(<w:keepLines/><w:widowControl w:val="on"/><w:pageBreakBefore w:val="true"/><w:contextualSpacing/><w:bidi w:val="1"/>)",
         [](ParagraphFormat& f) {
             // The five elements between them use four ways to say yes: no value, on, true and 1.
             // All have to mean the same.
             f.keep_lines = f.widow_control = f.page_break_before = f.contextual_spacing = f.bidi = true;
         }},
        {"snapToGrid off", none, R"(<w:snapToGrid w:val="false"/>)",
         [](ParagraphFormat& f) { f.snap_to_grid = false; }},
        {"snapToGrid on again", [](ParagraphFormat& f) { f.snap_to_grid = false; }, "<w:snapToGrid/>",
         [](ParagraphFormat& f) { f.snap_to_grid = true; }},
        {"pageBreakBefore off", [](ParagraphFormat& f) { f.page_break_before = true; },
         R"(<w:pageBreakBefore w:val="off"/>)", [](ParagraphFormat& f) { f.page_break_before = false; }},
        {"outline 0", none, R"(<w:outlineLvl w:val="0"/>)", [](ParagraphFormat& f) { f.outline_level = 0; }},
        {"outline 8", none, R"(<w:outlineLvl w:val="8"/>)", [](ParagraphFormat& f) { f.outline_level = 8; }},
        {"outline +3", none, R"(<w:outlineLvl w:val="+3"/>)", [](ParagraphFormat& f) { f.outline_level = 3; }},
        {"outline 9 clears", [](ParagraphFormat& f) { f.outline_level = 2; }, R"(<w:outlineLvl w:val="9"/>)",
         [](ParagraphFormat& f) { f.outline_level.reset(); }},
        {"outline -1 clears", [](ParagraphFormat& f) { f.outline_level = 2; }, R"(<w:outlineLvl w:val="-1"/>)",
         [](ParagraphFormat& f) { f.outline_level.reset(); }},
        {"outline without val clears", [](ParagraphFormat& f) { f.outline_level = 2; }, "<w:outlineLvl/>",
         [](ParagraphFormat& f) { f.outline_level.reset(); }},
        {"outline 256 clears", [](ParagraphFormat& f) { f.outline_level = 2; }, R"(<w:outlineLvl w:val="256"/>)",
         [](ParagraphFormat& f) { f.outline_level.reset(); }},
        {"ignored elements", none,
         R"(<w:pStyle w:val="Heading1"/><w:numPr><w:numId w:val="1"/></w:numPr><w:rPr><w:b/></w:rPr><w:pBdr/><w:shd w:fill="FF0000"/><w:sectPr/>)",
         none},
        {"later element overrides", none, R"(<w:jc w:val="center"/><w:jc w:val="right"/>)",
         [](ParagraphFormat& f) { f.alignment = ParagraphAlignment::Right; }},
    };
    for (const ParagraphCase& c : cases) {
        ParagraphFormat inherited;
        c.inherited(inherited);
        // The copy is taken once the inherited edits are in, so fields a row doesn't mention are
        // also held to their inherited values.
        ParagraphFormat expected = inherited;
        c.expected(expected);
        EXPECT_EQ(paragraph_after(inherited, c.ppr), expected) << c.what;
    }
}

// Tab stops are merged by position instead of being replaced as a list. A new stop takes the place
// of one at the same position, a clear entry removes it, and the result is ordered by position.
TEST(ParagraphPropertiesTest, TabStopsReplaceClearAndSort) {
    // Built by the reader itself, so the rows below merge into a list in the form that real
    // layering produces.
    const ParagraphFormat style = paragraph_after(
        {},
        R"(<w:tabs><w:tab w:val="left" w:pos="1440"/><w:tab w:val="decimal" w:pos="4320" w:leader="dot"/></w:tabs>)");
    // ASSERT ends the test here, because without these two inherited stops each expected list
    // below would be wrong.
    ASSERT_EQ(style.tab_stops.size(), 2u);

    struct Case {
        const char* what;
        std::string tabs;
        // The whole merged list in order of position, inherited stops included, not just what the
        // row adds.
        std::vector<TabStop> expected;
    };
    const TabStop left_1440{1440, TabKind::Left, std::nullopt};
    // The leader is held as the character that fills the gap, so w:leader="dot" becomes a full
    // stop. A stop without a leader holds nullopt.
    const TabStop decimal_4320{4320, TabKind::Decimal, U'.'};
    // Clearing an unused position must not leave a stop behind. Entries without a readable
    // position are dropped, "1 440" among them because of its space. In the sorted row 9000, -50
    // and 2000 arrive in that order and end up around the inherited 1440 and 4320. A missing kind
    // counts as Left, heavy shares the underscore leader, and the unknown leader stars gives none.
    const std::vector<Case> cases = {
        {"replaced at same position",
         R"(<w:tab w:val="right" w:pos="1440"/>)",
         {{1440, TabKind::Right, std::nullopt}, decimal_4320}},
        {"clear removes", R"(<w:tab w:val="clear" w:pos="1440"/>)", {decimal_4320}},
        {"clear at unused position", R"(<w:tab w:val="clear" w:pos="100"/>)", {left_1440, decimal_4320}},
        {"sorted",
         R"(<w:tab w:val="center" w:pos="9000"/><w:tab w:val="bar" w:pos="-50"/><w:tab w:pos="2000"/>)",
         {{-50, TabKind::Bar, std::nullopt},
          left_1440,
          {2000, TabKind::Left, std::nullopt},
          decimal_4320,
          {9000, TabKind::Center, std::nullopt}}},
        {"no or bad pos ignored",
         R"(<w:tab w:val="right"/><w:tab/><w:tab w:val="right" w:pos="1 440"/>)",
         {left_1440, decimal_4320}},
        {"kinds and leaders",
         R"(<w:tab w:val="end" w:pos="1" w:leader="hyphen"/><w:tab w:val="num" w:pos="2" w:leader="underscore"/>)"
         R"(<w:tab w:val="start" w:pos="3" w:leader="heavy"/><w:tab w:pos="4" w:leader="middleDot"/>)"
         R"(<w:tab w:pos="5" w:leader="none"/><w:tab w:pos="6" w:leader="stars"/>)",
         {{1, TabKind::Right, U'-'},
          {2, TabKind::Left, U'_'},
          {3, TabKind::Left, U'_'},
          {4, TabKind::Left, U'\u00B7'},
          {5, TabKind::Left, std::nullopt},
          {6, TabKind::Left, std::nullopt},
          left_1440,
          decimal_4320}},
        {"twice in one list keeps the last",
         R"(<w:tab w:val="center" w:pos="700"/><w:tab w:val="right" w:pos="700"/>)",
         {{700, TabKind::Right, std::nullopt}, left_1440, decimal_4320}},
    };
    for (const Case& c : cases) {
        // The shared style is passed by value, so each row merges into the same two stops and not
        // into the previous row's result.
        EXPECT_EQ(paragraph_after(style, "<w:tabs>" + c.tabs + "</w:tabs>").tab_stops, c.expected) << c.what;
    }
}

// Each w:gridCol yields one entry even if its width is missing or unreadable, because dropping it
// would shift the widths of the columns after it. Text and other elements between the columns add
// nothing.
TEST(GridColumnWidthTest, ReadsEveryGridColumn) {
    const XmlElement grid =
        parse(R"(<w:tblGrid><w:gridCol w:w="2000"/>text<w:gridCol/><w:gridCol w:w="x"/><w:gridCol w:w="-5"/>)"
              R"(<w:tblGridChange/><w:gridCol w:w="+3000"/><w:gridCol w:w="99999999999"/></w:tblGrid>)");
    // A missing width and "x" become 0, and so does 99999999999, which doesn't fit 32 bits; -5 is
    // kept as written. The parentheses around the vector are needed because the preprocessor would
    // otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(grid_column_width(grid.children), (std::vector<std::int32_t>{2000, 0, 0, -5, 3000, 0}));
    EXPECT_TRUE(grid_column_width({}).empty());
}

}  // namespace
}  // namespace vantorel
