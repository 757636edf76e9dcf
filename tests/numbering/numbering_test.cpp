/*
 * Checks how numbering definitions are read from XML and resolved into the levels each instance
 * uses. Small helpers wrap XML fragments in a root element and run them through the same readers
 * as a real part, so a test states only the elements it cares about. The tests move from a single
 * level, through abstract numberings, instances and their overrides, to links that lead through a
 * numbering style to another abstract numbering. The last test starts from a package and checks
 * which part the numbering is taken from. Bad input shows up as defaults or absent entries, and
 * the expectations pin which of the two applies.
 */
#include "office/numbering/numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "office/package/package.h"
#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

// The element and attribute names in the fragments carry the w prefix, so each wrapper root
// declares it with this string.
constexpr const char* w_ns = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

// A failed parse is recorded with EXPECT because the ASSERT macros can only be used in functions
// that return void. The empty element lets the caller carry on, so later expectations may fail as
// well; the first message shows the XML at fault.
XmlElement parse(const std::string& text) {
    auto root = parse_xml(text);
    EXPECT_TRUE(root.has_value()) << text;
    return root ? std::move(*root) : XmlElement{};
}

// The reader takes the children of the level element, not the element itself, so the level index
// plays no part here. This is the only helper that also declares the mc prefix, which the
// AlternateContent cases use.
NumberingLevel level_from(const std::string& inner) {
    XmlElement lvl = parse(std::string("<w:lvl ") + w_ns + R"( xmlns:mc="m">)" + inner + "</w:lvl>");
    return numbering_level_from_xml(lvl.children);
}

// read_numbering fills the abstract numberings and instances and also resolves the instances, so
// tests can look at resolved_numberings straight away. With the default empty style sheet, style
// links are not followed.
Numbering numbering_from(const std::string& inner, const StyleSheet& styles = {}) {
    Numbering numbering;
    read_numbering(numbering, parse(std::string("<w:numbering ") + w_ns + ">" + inner + "</w:numbering>"), styles);
    return numbering;
}

StyleSheet styles_from(const std::string& inner) {
    StyleSheet sheet;
    resolve_styles(sheet, parse(std::string("<w:styles ") + w_ns + ">" + inner + "</w:styles>"));
    return sheet;
}

// A numbering style whose paragraph properties point at num id `num_id`.
std::string numbering_style(const std::string& id, const std::string& num_id) {
    // The pieces are joined without escaping, here and in the helpers below, so ids and texts must
    // not contain characters special to XML.
    return R"(<w:style w:type="numbering" w:styleId=")" + id + R"("><w:pPr><w:numPr><w:numId w:val=")" + num_id +
           R"("/></w:numPr></w:pPr></w:style>)";
}

// The text marks the abstract numbering, so a test can tell from level 0 where a resolved instance
// ended up. The extra XML goes before the level and is used for the link to a numbering style.
std::string abstract_with_text(const std::string& id, const std::string& text, const std::string& extra = "") {
    return R"(<w:abstractNum w:abstractNumId=")" + id + R"(">)" + extra + R"(<w:lvl w:ilvl="0"><w:lvlText w:val=")" +
           text + R"("/></w:lvl></w:abstractNum>)";
}

// The extra XML follows the abstract id and is used for level overrides.
std::string num(const std::string& id, const std::string& abstract_id, const std::string& extra = "") {
    return R"(<w:num w:numId=")" + id + R"("><w:abstractNumId w:val=")" + abstract_id + R"("/>)" + extra + "</w:num>";
}

TEST(StyleSheetTest, ReadsStylesById) {
    const StyleSheet sheet = styles_from(
        R"(<w:docDefaults/><w:style w:styleId="List"><w:pPr><w:numPr><w:numId w:val="3"/></w:numPr></w:pPr></w:style>)"
        R"(<w:style w:styleId="List"><w:pPr><w:numPr><w:numId w:val="4"/></w:numPr></w:pPr></w:style>)"
        R"(<w:style w:styleId="list"/><w:style><w:pPr/></w:style><w:other w:styleId="Other"/>)");
    // Two styles remain because ids are case-sensitive: "List" and "list" are different styles.
    // The style without an id, the document defaults and the element that is not a style add
    // nothing.
    ASSERT_EQ(sheet.styles.size(), 2u);
    const StyleDefinition& list = sheet.styles.find("List")->second;
    EXPECT_EQ(list.id, "List");
    ASSERT_TRUE(list.ppr.has_value());
    EXPECT_EQ(attr(*find_element(*list.ppr, "w:numId"), "w:val"), "3");  // the first definition wins
    // A style without paragraph properties is still kept; it just has none to offer.
    EXPECT_FALSE(sheet.styles.find("list")->second.ppr.has_value());
}

TEST(NumberingLevelTest, DefaultLevelWhenNothingIsGiven) {
    NumberingLevel level = level_from("");
    EXPECT_EQ(level, NumberingLevel{});
    // The comparison above would still hold if the defaults themselves changed, so the values are
    // spelled out as well. The start is 0 here, not 1.
    EXPECT_EQ(level.text, "");
    EXPECT_EQ(level.start, 0);
    EXPECT_FALSE(level.restart.has_value());
    EXPECT_FALSE(level.legal);
    EXPECT_EQ(level.suffix, LevelSuffix::Tab);
    EXPECT_EQ(level.justification, LevelJustification::Left);
    EXPECT_EQ(level.format, NumberFormat::Decimal);
}

TEST(NumberingLevelTest, NumberFormats) {
    struct Case {
        std::string xml;
        NumberFormat format;
    };
    // Names are matched exactly, so "Decimal" is Other, and so is an empty value, while a missing
    // value leaves the default Decimal. Of two plain formats the first wins. An alternate content
    // block without a fallback adds nothing, and the search goes on to the next block, which is
    // how the lowerRoman case gets its format.
    const std::vector<Case> cases = {
        {R"(<w:numFmt w:val="decimal"/>)", NumberFormat::Decimal},
        {R"(<w:numFmt w:val="lowerLetter"/>)", NumberFormat::LowerLetter},
        {R"(<w:numFmt w:val="upperLetter"/>)", NumberFormat::UpperLetter},
        {R"(<w:numFmt w:val="lowerRoman"/>)", NumberFormat::LowerRoman},
        {R"(<w:numFmt w:val="upperRoman"/>)", NumberFormat::UpperRoman},
        {R"(<w:numFmt w:val="bullet"/>)", NumberFormat::Bullet},
        {R"(<w:numFmt w:val="decimalZero"/>)", NumberFormat::DecimalZero},
        {R"(<w:numFmt w:val="ordinal"/>)", NumberFormat::Ordinal},
        {R"(<w:numFmt w:val="none"/>)", NumberFormat::None},
        {R"(<w:numFmt w:val="Decimal"/>)", NumberFormat::Other},
        {R"(<w:numFmt w:val="chicago"/>)", NumberFormat::Other},
        {R"(<w:numFmt w:val=""/>)", NumberFormat::Other},
        {R"(<w:numFmt/>)", NumberFormat::Decimal},
        {R"(<w:numFmt w:val="upperRoman"/><w:numFmt w:val="bullet"/>)", NumberFormat::UpperRoman},
        // Only the fallback branch of alternate content is read.
        {R"(<mc:AlternateContent><mc:Choice Requires="w14"><w:numFmt w:val="custom" w:format="001, 002"/></mc:Choice>)"
         R"(<mc:Fallback><w:numFmt w:val="decimal"/></mc:Fallback></mc:AlternateContent>)",
         NumberFormat::Decimal},
        {R"(<mc:AlternateContent><mc:Choice><w:numFmt w:val="bullet"/></mc:Choice></mc:AlternateContent>)"
         R"(<mc:AlternateContent><mc:Fallback><w:numFmt w:val="lowerRoman"/></mc:Fallback></mc:AlternateContent>)",
         NumberFormat::LowerRoman},
        // A plain format without a value gives way to the fallback.
        {R"(<w:numFmt/><mc:AlternateContent><mc:Fallback><w:numFmt w:val="ordinal"/></mc:Fallback></mc:AlternateContent>)",
         NumberFormat::Ordinal},
        {R"(<w:numFmt w:val="none"/><mc:AlternateContent><mc:Fallback><w:numFmt w:val="ordinal"/></mc:Fallback></mc:AlternateContent>)",
         NumberFormat::None},
    };
    for (const Case& c : cases) EXPECT_EQ(level_from(c.xml).format, c.format) << c.xml;
}

TEST(NumberingLevelTest, NumbersAndFlags) {
    struct Case {
        std::string xml;
        std::int32_t start;
        // Empty means that no usable value was given, which differs from an explicit 0: that one
        // tells the level never to restart.
        std::optional<std::uint8_t> restart;
        bool legal;
    };
    // A start must fit a signed 32-bit integer as a whole, with an optional sign and no spaces;
    // 2147483648 is one too large and leaves the default 0. A restart must fit 0 to 255, so 300
    // and -1 count as absent instead of wrapping round. The legal flag is on when its element has
    // no value, and "TRUE" is off because case matters.
    const std::vector<Case> cases = {
        {R"(<w:start w:val="5"/>)", 5, {}, false},
        {R"(<w:start w:val="+5"/>)", 5, {}, false},
        {R"(<w:start w:val="-3"/>)", -3, {}, false},
        {R"(<w:start w:val="2147483647"/>)", 2147483647, {}, false},
        {R"(<w:start w:val="-2147483648"/>)", -2147483647 - 1, {}, false},
        {R"(<w:start w:val="2147483648"/>)", 0, {}, false},
        {R"(<w:start w:val="one"/>)", 0, {}, false},
        {R"(<w:start w:val=""/>)", 0, {}, false},
        {R"(<w:start w:val="-"/>)", 0, {}, false},
        {R"(<w:start w:val=" 4"/>)", 0, {}, false},
        {R"(<w:lvlRestart w:val="0"/>)", 0, 0, false},
        {R"(<w:lvlRestart w:val="+2"/>)", 0, 2, false},
        {R"(<w:lvlRestart w:val="255"/>)", 0, 255, false},
        {R"(<w:lvlRestart w:val="300"/>)", 0, {}, false},
        {R"(<w:lvlRestart w:val="-1"/>)", 0, {}, false},
        {R"(<w:isLgl/>)", 0, {}, true},
        {R"(<w:isLgl w:val="1"/>)", 0, {}, true},
        {R"(<w:isLgl w:val="on"/>)", 0, {}, true},
        {R"(<w:isLgl w:val="true"/>)", 0, {}, true},
        {R"(<w:isLgl w:val="0"/>)", 0, {}, false},
        {R"(<w:isLgl w:val="TRUE"/>)", 0, {}, false},
    };
    // All three fields are checked for every row, so a row about one element also shows that the
    // other two keep their defaults.
    for (const Case& c : cases) {
        NumberingLevel level = level_from(c.xml);
        EXPECT_EQ(level.start, c.start) << c.xml;
        EXPECT_EQ(level.restart, c.restart) << c.xml;
        EXPECT_EQ(level.legal, c.legal) << c.xml;
    }
}

TEST(NumberingLevelTest, TextStyleJustificationSuffixAndProperties) {
    // The delimiter x is needed because the level text ends in a parenthesis followed by a quote,
    // which would close a plain raw string early.
    NumberingLevel level =
        level_from(R"x(<w:lvlText w:val="%1.%2)"/><w:lvlText w:val="ignored"/><w:pStyle w:val="Heading2"/>)x"
                   R"(<w:lvlJc w:val="end"/><w:suff w:val="space"/>)"
                   R"(<w:pPr><w:ind w:left="720"/></w:pPr><w:rPr><w:b/></w:rPr><w:pPr/>)");
    EXPECT_EQ(level.text, "%1.%2)");
    EXPECT_EQ(level.style, "Heading2");
    EXPECT_EQ(level.justification, LevelJustification::Right);
    EXPECT_EQ(level.suffix, LevelSuffix::Space);
    ASSERT_TRUE(level.paragraph_properties.has_value());
    // One child means the first paragraph properties were kept; the empty second element would
    // have left none. The first level text wins over "ignored" in the same way.
    EXPECT_EQ(level.paragraph_properties->children.size(), 1u);
    ASSERT_TRUE(level.run_properties.has_value());
    EXPECT_TRUE(has_child(*level.run_properties, "w:b"));

    struct Case {
        std::string xml;
        LevelJustification justification;
        LevelSuffix suffix;
    };
    // "start" and "end" are read as left and right. Unknown or missing values leave the defaults,
    // so "Space" with a capital gives Tab.
    const std::vector<Case> cases = {
        {R"(<w:lvlJc w:val="center"/><w:suff w:val="nothing"/>)", LevelJustification::Center, LevelSuffix::Nothing},
        {R"(<w:lvlJc w:val="right"/><w:suff w:val="tab"/>)", LevelJustification::Right, LevelSuffix::Tab},
        {R"(<w:lvlJc w:val="start"/><w:suff w:val="Space"/>)", LevelJustification::Left, LevelSuffix::Tab},
        {R"(<w:lvlJc/><w:suff/>)", LevelJustification::Left, LevelSuffix::Tab},
    };
    for (const Case& c : cases) {
        NumberingLevel l = level_from(c.xml);
        EXPECT_EQ(l.justification, c.justification) << c.xml;
        EXPECT_EQ(l.suffix, c.suffix) << c.xml;
    }
    // An element without a value leaves the style unset instead of setting an empty name.
    EXPECT_FALSE(level_from(R"(<w:pStyle/>)").style.has_value());
    EXPECT_EQ(level_from(R"(<w:lvlText/>)").text, "");
}

// Duplicates are settled differently at the two depths: within an abstract numbering the last
// level with an index wins, while among abstract numberings the first with an id wins. Ids are
// compared as text, so "1" and "01" are separate, but level indices are read as numbers, so "+2"
// and "03" are levels 2 and 3.
TEST(ReadNumberingTest, LevelIndicesAndDuplicates) {
    Numbering numbering = numbering_from(
        R"(<w:abstractNum w:abstractNumId="1">)"
        R"(<w:lvl w:ilvl="0"><w:lvlText w:val="first"/></w:lvl>)"
        R"(<w:lvl w:ilvl="0"><w:lvlText w:val="second"/></w:lvl>)"
        R"(<w:lvl w:ilvl="+2"><w:lvlText w:val="plus two"/></w:lvl>)"
        R"(<w:lvl w:ilvl="03"><w:lvlText w:val="zero three"/></w:lvl>)"
        R"(<w:lvl w:ilvl="9"><w:lvlText w:val="nine"/></w:lvl>)"
        R"(<w:lvl w:ilvl="-1"><w:lvlText w:val="minus"/></w:lvl>)"
        R"(<w:lvl w:ilvl="a"><w:lvlText w:val="letter"/></w:lvl>)"
        R"(<w:lvl w:ilvl=""><w:lvlText w:val="empty"/></w:lvl>)"
        R"(<w:lvl w:ilvl="+"><w:lvlText w:val="sign"/></w:lvl>)"
        R"(<w:lvl w:ilvl="99999999999999999999999"><w:lvlText w:val="huge"/></w:lvl>)"
        R"(<w:lvl><w:lvlText w:val="no index"/></w:lvl>)"
        R"(<w:numStyleLink w:val="Linked"/><w:styleLink w:val="Defined"/>)"
        R"(</w:abstractNum>)"
        R"(<w:abstractNum w:abstractNumId="1"><w:lvl w:ilvl="1"><w:lvlText w:val="dropped"/></w:lvl></w:abstractNum>)"
        R"(<w:abstractNum w:abstractNumId="01"><w:lvl w:ilvl="1"><w:lvlText w:val="other id"/></w:lvl></w:abstractNum>)"
        R"(<w:abstractNum><w:lvl w:ilvl="0"/></w:abstractNum>)");
    ASSERT_EQ(numbering.abstract_numberings.size(), 2u);
    const AbstractNumbering& a = numbering.abstract_numberings.at("1");
    EXPECT_EQ(a.levels[0].text, "second");
    // The second definition of id 1 has a level 1. That this one is still the default shows the
    // duplicate was dropped whole and not merged in.
    EXPECT_EQ(a.levels[1], NumberingLevel{});
    EXPECT_EQ(a.levels[2].text, "plus two");
    EXPECT_EQ(a.levels[3].text, "zero three");
    // An index that cannot be used is skipped, not moved to a nearby level: 9 does not land in
    // level 8, unlike in list_label, which takes a level beyond 8 as 8.
    for (std::size_t i = 4; i < 9; ++i) EXPECT_EQ(a.levels[i], NumberingLevel{}) << i;
    EXPECT_EQ(a.num_style_link, "Linked");
    EXPECT_EQ(a.style_link, "Defined");
    EXPECT_EQ(numbering.abstract_numberings.at("01").levels[1].text, "other id");
}

TEST(ReadNumberingTest, InstancesAndOverrides) {
    const std::string abstract =
        R"(<w:abstractNum w:abstractNumId="0">)"
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerRoman"/><w:lvlText w:val="%1."/></w:lvl>)"
        R"x(<w:lvl w:ilvl="1"><w:start w:val="3"/><w:lvlText w:val="%2)"/></w:lvl></w:abstractNum>)x";
    // Instance 2 overrides only a start. Instance 3 replaces two levels, one of them with a start
    // as well. Instance 4 collects overrides that must come to nothing. The entries after it are a
    // repeated id, an unknown abstract numbering, a missing abstract id and a missing instance id.
    Numbering numbering = numbering_from(
        abstract + num("1", "0") +
        num("2", "0", R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride>)") +
        num("3", "0",
            R"(<w:lvlOverride w:ilvl="1"><w:startOverride w:val="+7"/>)"
            R"x(<w:lvl w:ilvl="1"><w:start w:val="2"/><w:numFmt w:val="upperLetter"/><w:lvlText w:val="(%2)"/></w:lvl>)x"
            R"(</w:lvlOverride>)"
            R"(<w:lvlOverride w:ilvl="0"><w:lvl w:ilvl="0"><w:lvlText w:val="only level"/></w:lvl></w:lvlOverride>)") +
        num("4", "0",
            R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/></w:lvlOverride>)"
            R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="x"/></w:lvlOverride>)"
            R"(<w:lvlOverride w:ilvl="12"><w:startOverride w:val="4"/></w:lvlOverride>)") +
        num("1", "9") +  // a second instance with a known id is dropped
        num("5", "404") + R"(<w:num w:numId="6"><w:abstractNumId/></w:num>)" +
        R"(<w:num><w:abstractNumId w:val="0"/></w:num>)");

    // Instances 1 to 5 are kept. Number 5 stays here although its abstract numbering is unknown,
    // and only resolving leaves it out, whereas an instance without an abstract id or without its
    // own id is not stored at all.
    EXPECT_EQ(numbering.numbering_instances.size(), 5u);
    EXPECT_EQ(numbering.numbering_instances.at("1").abstract_id, "0");
    EXPECT_FALSE(numbering.resolved_numberings.contains("5"));  // unknown abstract numbering
    EXPECT_FALSE(numbering.numbering_instances.contains("6"));
    ASSERT_EQ(numbering.resolved_numberings.size(), 4u);

    const AbstractNumbering& a = numbering.abstract_numberings.at("0");
    const ResolvedNumbering& r1 = numbering.resolved_numberings.at("1");
    EXPECT_EQ(r1.abstract_id, "0");
    EXPECT_EQ(r1.levels, a.levels);
    EXPECT_TRUE(r1.start_overridden.empty());

    const ResolvedNumbering& r2 = numbering.resolved_numberings.at("2");
    // Starting from a copy of the abstract level and changing only the start shows that the format
    // and text survive a start override.
    NumberingLevel expected0 = a.levels[0];
    expected0.start = 5;
    EXPECT_EQ(r2.levels[0], expected0);
    EXPECT_EQ(r2.levels[1], a.levels[1]);
    EXPECT_EQ(r2.start_overridden, std::vector<std::uint8_t>{0});

    // The override's level replaces the abstract one whole, then takes the override's start.
    const ResolvedNumbering& r3 = numbering.resolved_numberings.at("3");
    EXPECT_EQ(r3.levels[1].format, NumberFormat::UpperLetter);
    EXPECT_EQ(r3.levels[1].text, "(%2)");
    EXPECT_EQ(r3.levels[1].start, 7);
    EXPECT_EQ(r3.levels[0].text, "only level");
    // The replacing level gives no start, so the default 0 applies and not the 1 of the abstract
    // level it replaced.
    EXPECT_EQ(r3.levels[0].start, 0);
    EXPECT_EQ(r3.levels[0].format, NumberFormat::Decimal);
    // Only levels with a start override are listed. Level 0 was replaced too, but without one, so
    // it is absent.
    EXPECT_EQ(r3.start_overridden, std::vector<std::uint8_t>{1});

    // A later override of a level replaces the earlier one; an invalid start is no start.
    const ResolvedNumbering& r4 = numbering.resolved_numberings.at("4");
    // The start of 5 is gone because the later override for level 0 replaced it with one that has
    // no valid start, and the override for level 12 lies outside the levels.
    EXPECT_EQ(r4.levels, a.levels);
    EXPECT_TRUE(r4.start_overridden.empty());
}

// The overrides come in the order 4, 2, 3, 0 and must be listed by level. Level 3 has an override
// without a start and is left out, while a negative start counts like any other.
TEST(ReadNumberingTest, StartOverriddenIsAscending) {
    Numbering numbering =
        numbering_from(abstract_with_text("0", "%1") +
                       num("1", "0",
                           R"(<w:lvlOverride w:ilvl="4"><w:startOverride w:val="1"/></w:lvlOverride>)"
                           R"(<w:lvlOverride w:ilvl="2"><w:startOverride w:val="1"/></w:lvlOverride>)"
                           R"(<w:lvlOverride w:ilvl="3"/>)"
                           R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="-4"/></w:lvlOverride>)"));
    const ResolvedNumbering& r = numbering.resolved_numberings.at("1");
    EXPECT_EQ(r.start_overridden, (std::vector<std::uint8_t>{0, 2, 4}));
    EXPECT_EQ(r.levels[0].start, -4);
}

TEST(ResolveNumTest, NumberingStyleLinks) {
    // A link runs from an abstract numbering to a style, from the style's num id to an instance,
    // and from there to that instance's abstract numbering. The styles here cover a working link,
    // one back to itself, a loop of two, and links that break off at a different point each.
    const StyleSheet styles = styles_from(
        numbering_style("ListStyle", "7") + numbering_style("SelfStyle", "8") + numbering_style("NoSuchNum", "99") +
        R"(<w:style w:type="numbering" w:styleId="NoNumPr"><w:pPr><w:ind/></w:pPr></w:style>)"
        R"(<w:style w:type="numbering" w:styleId="NoPPr"/>)" +
        numbering_style("ToB", "20") + numbering_style("ToA", "21") + numbering_style("ToMissing", "30"));
    const std::string definitions =
        abstract_with_text("3", "three") + abstract_with_text("5", "linked", R"(<w:numStyleLink w:val="ListStyle"/>)") +
        abstract_with_text("6", "self", R"(<w:numStyleLink w:val="SelfStyle"/>)") +
        abstract_with_text("9", "no style", R"(<w:numStyleLink w:val="Absent"/>)") +
        abstract_with_text("10", "no num", R"(<w:numStyleLink w:val="NoSuchNum"/>)") +
        abstract_with_text("11", "no numPr", R"(<w:numStyleLink w:val="NoNumPr"/>)") +
        abstract_with_text("12", "no pPr", R"(<w:numStyleLink w:val="NoPPr"/>)") +
        abstract_with_text("A", "a", R"(<w:numStyleLink w:val="ToB"/>)") +
        abstract_with_text("B", "b", R"(<w:numStyleLink w:val="ToA"/>)") +
        abstract_with_text("13", "missing abstract", R"(<w:numStyleLink w:val="ToMissing"/>)") + num("7", "3") +
        num("8", "6") + num("1", "5") + num("2", "6") + num("9", "9") + num("10", "10") + num("11", "11") +
        num("12", "12") + num("20", "B") + num("21", "A") + num("22", "A") + num("30", "404") + num("13", "13") +
        num("14", "5", R"(<w:lvlOverride w:ilvl="0"><w:startOverride w:val="4"/></w:lvlOverride>)");
    Numbering numbering = numbering_from(definitions, styles);

    struct Case {
        std::string num_id;
        std::string abstract_id;
        std::string text;
    };
    // A broken link is no error: resolving stops at the last abstract numbering it reached and
    // uses its levels. In the loop, instance 22 goes from A to B, A, B and back to A in four
    // steps, so it ends where it began, and so does instance 20 from B.
    const std::vector<Case> cases = {
        {"1", "3", "three"},  // through ListStyle to instance 7 of abstract numbering 3
        {"2", "6", "self"},   // the style points back at an instance of the same abstract numbering
        {"9", "9", "no style"},
        {"10", "10", "no num"},
        {"11", "11", "no numPr"},
        {"12", "12", "no pPr"},
        {"13", "13", "missing abstract"},
        // A and B link to each other through their styles: following ends after four steps.
        {"22", "A", "a"},
        {"20", "B", "b"},
    };
    for (const Case& c : cases) {
        // The ASSERT ends the test before the lookup with at, which would throw for a missing id.
        ASSERT_TRUE(numbering.resolved_numberings.contains(c.num_id)) << c.num_id;
        const ResolvedNumbering& r = numbering.resolved_numberings.at(c.num_id);
        EXPECT_EQ(r.abstract_id, c.abstract_id) << c.num_id;
        EXPECT_EQ(r.levels[0].text, c.text) << c.num_id;
    }
    // Overrides come from the instance asked for, applied on the linked levels.
    const ResolvedNumbering& r14 = numbering.resolved_numberings.at("14");
    EXPECT_EQ(r14.abstract_id, "3");
    EXPECT_EQ(r14.levels[0].text, "three");
    // Instance 7, through which the link runs, has no override. The start of 4 comes from instance
    // 14 itself, although the levels are those of abstract numbering 3.
    EXPECT_EQ(r14.levels[0].start, 4);
    EXPECT_EQ(r14.start_overridden, std::vector<std::uint8_t>{0});

    // Without any style the links are not followed.
    Numbering unstyled = numbering_from(definitions);
    EXPECT_EQ(unstyled.resolved_numberings.at("1").abstract_id, "5");
    // Resolving leaves the abstract numberings and their links as read, so the same numbering can
    // be resolved again with other styles and give another result.
    EXPECT_EQ(resolve_num(unstyled, "1", styles)->abstract_id, "3");
    EXPECT_FALSE(resolve_num(unstyled, "404", styles).has_value());
}

TEST(ResolveNumTest, FourStepsAtMost) {
    // Each abstract numbering n links through style Sn to an instance of n + 1.
    std::string style_xml;
    std::string definitions;
    // Abstract numbering 6 links to an instance n7 that is never defined, so the chain ends there.
    for (int n = 0; n < 7; ++n) {
        const std::string id = std::to_string(n);
        style_xml += numbering_style("S" + id, "n" + std::to_string(n + 1));
        definitions += abstract_with_text(id, "level " + id, R"(<w:numStyleLink w:val="S)" + id + R"("/>)");
        definitions += num("n" + id, id);
    }
    Numbering numbering = numbering_from(definitions, styles_from(style_xml));
    // From n0 the steps lead to 1, 2, 3 and 4 and then stop, although 4 links on to 5. From n2 the
    // fourth step just reaches 6. From n6 the first link already leads nowhere, so it keeps its
    // own levels.
    EXPECT_EQ(numbering.resolved_numberings.at("n0").abstract_id, "4");
    EXPECT_EQ(numbering.resolved_numberings.at("n2").abstract_id, "6");
    EXPECT_EQ(numbering.resolved_numberings.at("n6").abstract_id, "6");
}

// A package made only of the parts given.
Package package_of(const std::vector<std::pair<std::string, std::string>>& parts) {
    Package package;
    for (const auto& [name, data] : parts) put_part(package, name, data);
    return package;
}

// The text tells the parts apart: whichever one is read, instance 1 shows it at level 0.
std::string numbering_part(const std::string& text) {
    return std::string("<w:numbering ") + w_ns + ">" + abstract_with_text("0", text) + num("1", "0") + "</w:numbering>";
}

std::string document_rels(const std::string& relationships) {
    return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" + relationships +
           "</Relationships>";
}

// The relationship is recognised by this type, not by its id or its target's name.
constexpr const char* numbering_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";

TEST(DocumentNumberingTest, FindsThePart) {
    const std::string document = std::string("<w:document ") + w_ns + "><w:body/></w:document>";
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parts;
        std::optional<std::string> text;  // level 0 text of instance 1, none for an empty numbering
    };
    // A relationship decides the part when one can be read, and the default name serves only when
    // there is none or the relationships are malformed. A relationship to a missing part therefore
    // gives an empty numbering even though the default part exists. An external target is passed
    // over for the next relationship. Targets may be relative to the document's folder
    // ("lists.xml") or start at the package root ("/word/second.xml").
    const std::vector<Case> cases = {
        {"no numbering at all", {{"word/document.xml", document}}, std::nullopt},
        {"default part name",
         {{"word/document.xml", document}, {"word/numbering.xml", numbering_part("default")}},
         "default"},
        {"relationship target is used",
         {{"word/document.xml", document},
          {"word/_rels/document.xml.rels", document_rels(std::string(R"(<Relationship Id="rId1" Type=")") +
                                                         numbering_type + R"(" Target="lists.xml"/>)")},
          {"word/numbering.xml", numbering_part("default")},
          {"word/lists.xml", numbering_part("related")}},
         "related"},
        {"external relationship ignored",
         {{"word/document.xml", document},
          {"word/_rels/document.xml.rels",
           document_rels(std::string(R"(<Relationship Id="rId1" Type=")") + numbering_type +
                         R"(" Target="lists.xml" TargetMode="External"/>)" + R"(<Relationship Id="rId2" Type=")" +
                         numbering_type + R"(" Target="/word/second.xml"/>)")},
          {"word/lists.xml", numbering_part("external")},
          {"word/second.xml", numbering_part("second")}},
         "second"},
        {"unreadable relationships fall back to the default name",
         {{"word/document.xml", document},
          {"word/_rels/document.xml.rels", "<Relationships"},
          {"word/numbering.xml", numbering_part("default")}},
         "default"},
        {"relationship to a missing part gives nothing",
         {{"word/document.xml", document},
          {"word/_rels/document.xml.rels", document_rels(std::string(R"(<Relationship Id="rId1" Type=")") +
                                                         numbering_type + R"(" Target="gone.xml"/>)")},
          {"word/numbering.xml", numbering_part("default")}},
         std::nullopt},
        {"malformed part", {{"word/document.xml", document}, {"word/numbering.xml", "<w:numbering>"}}, std::nullopt},
        {"not UTF-8", {{"word/document.xml", document}, {"word/numbering.xml", "<a>\xff</a>"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        Numbering numbering = document_numbering(package_of(c.parts), StyleSheet{});
        // document_numbering returns a plain Numbering, so a missing or unreadable part can only
        // be told by its emptiness. All three maps are checked, so that nothing half read remains.
        if (!c.text) {
            EXPECT_TRUE(numbering.abstract_numberings.empty()) << c.name;
            EXPECT_TRUE(numbering.numbering_instances.empty()) << c.name;
            EXPECT_TRUE(numbering.resolved_numberings.empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(numbering.resolved_numberings.contains("1")) << c.name;
        EXPECT_EQ(numbering.resolved_numberings.at("1").levels[0].text, *c.text) << c.name;
    }
}

}  // namespace
}  // namespace vantorel
