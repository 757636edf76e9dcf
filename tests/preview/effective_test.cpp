/*
 * Checks which run and paragraph properties are in force once document defaults, table style,
 * paragraph style, character style and direct formatting are laid over one another. Each test
 * builds one style sheet from inline XML and runs a table of cases against it: the formatting of a
 * case is merged by the function under test, and the result is compared as an element tree with
 * the expected one. The sheet is constant within a test, so the cases do not affect each other. A
 * layer that is not there is passed as a null pointer or an empty optional. The last test also
 * covers how the table style itself is chosen.
 */
#include "office/styles/effective.h"

#include <gtest/gtest.h>

#include <string>

#include "office/styles/styles.h"
#include "support/xml.h"
#include "support/xml/canonical.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace effective_cases {

using test::parse;

// Starts from an empty sheet and lets resolve_styles fill it from a w:styles element. The inner
// markup may leave out w:docDefaults; the merged results then hold only what the styles and the
// direct formatting set.
StyleSheet sheet_from(const std::string& inner) {
    StyleSheet sheet = empty_style_sheet();
    resolve_styles(sheet, parse("<w:styles>" + inner + "</w:styles>"));
    return sheet;
}

// Gives the failing case's actual result as text, since the comparison itself only tells whether
// the trees match.
std::string written(const XmlElement& element) {
    std::string out;
    write_xml(element, out);
    return out;
}

// How the layers merge, shown by the properties in force for one run.
TEST(EffectiveRunProperties, LayersMergeAsWordReadsThem) {
    // "Bold" and "Strong" both set bold, one as a paragraph style and one as a character style, so
    // they can meet on one run. "Child" switches off the italic of "Base" but says nothing about
    // its colour. "Loop" names itself as its base and would never end if the chain were followed
    // without a stop.
    const StyleSheet sheet = sheet_from(
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/>)"
        R"(<w:sz w:val="22"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"/>)"
        R"(<w:style w:type="paragraph" w:styleId="Bold"><w:basedOn w:val="Normal"/><w:rPr><w:b/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Base"><w:rPr><w:i/><w:color w:val="FF0000"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Child"><w:basedOn w:val="Base"/><w:rPr><w:i w:val="0"/></w:rPr></w:style>)"
        R"(<w:style w:type="character" w:styleId="Strong"><w:rPr><w:b/></w:rPr></w:style>)"
        R"(<w:style w:type="character" w:styleId="Loop"><w:basedOn w:val="Loop"/><w:rPr><w:u w:val="single"/></w:rPr></w:style>)");
    struct Case {
        const char* what;
        const char* ppr;  // empty: none
        const char* rpr;
        const char* effective;
    };
    // Bold in a paragraph style and bold in a character style cancel out: on and on gives off.
    // Within one chain of based-on styles the nearer value simply wins, so the w:i of "Child" set
    // to 0 ends the italic. Direct formatting is not counted against the styles either; it decides
    // alone. A property that ends up off is left out of the result, and one that is on is written
    // without a value, so w:val="true" comes back as plain w:b. The style reference itself does
    // not appear in the result.
    const Case cases[] = {
        {"the defaults alone", "", "",
         R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/></w:rPr>)"},
        {"a named font replaces the theme font of its script, the others stay", "",
         R"(<w:rPr><w:rFonts w:ascii="Calibri"/></w:rPr>)",
         R"(<w:rPr><w:rFonts w:hAnsi="Arial" w:ascii="Calibri"/><w:sz w:val="22"/></w:rPr>)"},
        {"the paragraph style's bold", R"(<w:pPr><w:pStyle w:val="Bold"/></w:pPr>)", "",
         R"(<w:rPr><w:b/><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/></w:rPr>)"},
        {"a character style's bold on it turns it off", R"(<w:pPr><w:pStyle w:val="Bold"/></w:pPr>)",
         R"(<w:rPr><w:rStyle w:val="Strong"/></w:rPr>)",
         R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/></w:rPr>)"},
        {"direct bold is bold whatever the styles", R"(<w:pPr><w:pStyle w:val="Bold"/></w:pPr>)",
         R"(<w:rPr><w:rStyle w:val="Strong"/><w:b w:val="true"/></w:rPr>)",
         R"(<w:rPr><w:b/><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/></w:rPr>)"},
        {"a based-on style switched off again; its colour stays", R"(<w:pPr><w:pStyle w:val="Child"/></w:pPr>)", "",
         R"(<w:rPr><w:color w:val="FF0000"/><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/>)"
         R"(<w:sz w:val="22"/></w:rPr>)"},
        {"an undefined paragraph style reads as the default one", R"(<w:pPr><w:pStyle w:val="Missing"/></w:pPr>)",
         R"(<w:rPr><w:sz w:val="22"/></w:rPr>)",
         R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/></w:rPr>)"},
        {"a style based on itself is read once", "", R"(<w:rPr><w:rStyle w:val="Loop"/></w:rPr>)",
         R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/><w:u w:val="single"/></w:rPr>)"},
        {"revision marks are no formatting", "",
         R"(<w:rPr><w:ins w:id="1"/><w:rPrChange w:id="2"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>)",
         R"(<w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:hAnsi="Arial"/><w:sz w:val="22"/></w:rPr>)"},
    };
    for (const Case& c : cases) {
        // An empty string means the layer is absent. The element made in that case is just a
        // filler, because the call below then passes a null pointer. Both elements are named
        // locals since the call takes their addresses.
        const XmlElement ppr = *c.ppr ? parse(c.ppr) : XmlElement();
        const XmlElement rpr = *c.rpr ? parse(c.rpr) : XmlElement();
        // The empty optional says that the run is in no table, so no table style takes part.
        const XmlElement effective =
            effective_run_properties(sheet, std::nullopt, *c.ppr ? &ppr : nullptr, *c.rpr ? &rpr : nullptr);
        EXPECT_TRUE(xml_equal(effective, parse(c.effective))) << c.what << ": " << written(effective);
    }
}

TEST(EffectiveParagraphProperties, LayersMergeAsWordReadsThem) {
    // The "List" style sets properties that merge in different ways: indents by attribute,
    // numbering and borders by child element, tab stops by position, and w:keepNext as a switch.
    const StyleSheet sheet =
        sheet_from(R"(<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/>)"
                   R"(</w:pPr></w:pPrDefault></w:docDefaults>)"
                   R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"/>)"
                   R"(<w:style w:type="paragraph" w:styleId="List"><w:pPr><w:numPr><w:numId w:val="3"/></w:numPr>)"
                   R"(<w:ind w:left="720" w:hanging="360"/><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs>)"
                   R"(<w:pBdr><w:top w:val="single"/></w:pBdr><w:keepNext/></w:pPr></w:style>)");
    struct Case {
        const char* what;
        const char* ppr;
        const char* effective;
    };
    // Spacing keeps after="160" from the defaults while before and line come from the paragraph.
    // The inherited lineRule is dropped there, because it belonged to the old line value. A
    // first-line indent, even of 0, removes the inherited hanging one but leaves w:left alone. The
    // direct tabs add 1440 and clear 720, and the clearing entry itself is not kept. Numbering
    // takes its level from the paragraph and its id 3 from the style.
    const Case cases[] = {
        {"the defaults alone", "", R"(<w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr>)"},
        {"spacing merges by setting; a line without its rule takes the default rule",
         R"(<w:pPr><w:spacing w:before="120" w:line="360"/></w:pPr>)",
         R"(<w:pPr><w:spacing w:after="160" w:before="120" w:line="360"/></w:pPr>)"},
        {"a first-line indent replaces the style's hanging one",
         R"(<w:pPr><w:pStyle w:val="List"/><w:ind w:firstLine="0"/><w:keepNext w:val="0"/></w:pPr>)",
         R"(<w:pPr><w:ind w:left="720" w:firstLine="0"/><w:numPr><w:numId w:val="3"/></w:numPr>)"
         R"(<w:pBdr><w:top w:val="single"/></w:pBdr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/>)"
         R"(<w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"},
        {"tab stops add up, a cleared one goes; borders and numbering merge by part",
         R"(<w:pPr><w:pStyle w:val="List"/><w:tabs><w:tab w:val="left" w:pos="1440"/>)"
         R"(<w:tab w:val="clear" w:pos="720"/></w:tabs><w:pBdr><w:bottom w:val="single"/></w:pBdr>)"
         R"(<w:numPr><w:ilvl w:val="1"/></w:numPr></w:pPr>)",
         R"(<w:pPr><w:ind w:left="720" w:hanging="360"/><w:keepNext/><w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/>)"
         R"(</w:numPr><w:pBdr><w:bottom w:val="single"/><w:top w:val="single"/></w:pBdr>)"
         R"(<w:spacing w:after="160" w:line="259" w:lineRule="auto"/><w:tabs><w:tab w:val="left" w:pos="1440"/></w:tabs>)"
         R"(</w:pPr>)"},
        {"the mark's run properties, the section and the change are no paragraph formatting",
         R"(<w:pPr><w:rPr><w:b/></w:rPr><w:sectPr/><w:pPrChange w:id="1"><w:pPr/></w:pPrChange></w:pPr>)",
         R"(<w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr>)"},
    };
    for (const Case& c : cases) {
        const XmlElement ppr = *c.ppr ? parse(c.ppr) : XmlElement();
        // As in the run test, a case without markup passes a null pointer, so only the defaults
        // are left to apply.
        const XmlElement effective = effective_paragraph_properties(sheet, std::nullopt, *c.ppr ? &ppr : nullptr);
        EXPECT_TRUE(xml_equal(effective, parse(c.effective), word_property_element))
            << c.what << ": " << written(effective);
    }
}

// A table style is a layer below the paragraph style, and one more style
// that turns a toggle over.
TEST(EffectiveProperties, TheTableStyleIsALayerOfItsOwn) {
    // There are no document defaults here, so every expected property comes from a style. "Plain"
    // is the default table style and sets nothing. The bold of "Banded" stands inside w:tblStylePr
    // and applies to the first row only, while "Grid" sets its properties for the whole table.
    const StyleSheet sheet =
        sheet_from(R"(<w:style w:type="table" w:default="1" w:styleId="Plain"/>)"
                   R"(<w:style w:type="table" w:styleId="Grid"><w:pPr><w:spacing w:after="0"/></w:pPr>)"
                   R"(<w:rPr><w:b/><w:sz w:val="18"/></w:rPr></w:style>)"
                   R"(<w:style w:type="table" w:styleId="Banded"><w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr>)"
                   R"(</w:tblStylePr></w:style>)"
                   R"(<w:style w:type="paragraph" w:styleId="Bold"><w:rPr><w:b/></w:rPr></w:style>)"
                   R"(<w:style w:type="paragraph" w:styleId="Big"><w:rPr><w:sz w:val="28"/></w:rPr></w:style>)");
    // Parsed once, before the table of cases, which keeps pointers to these two elements. They
    // have to outlive it.
    const XmlElement bold = parse(R"(<w:pPr><w:pStyle w:val="Bold"/></w:pPr>)");
    const XmlElement big = parse(R"(<w:pPr><w:pStyle w:val="Big"/></w:pPr>)");
    struct Case {
        const char* what;
        std::optional<std::string_view> table;
        const XmlElement* ppr;
        const char* run;
        const char* paragraph;
    };
    // Bold from "Grid" and bold from the paragraph style cancel out, just as two styles on a run
    // do, while the size 18 stays. For an ordinary value such as size the paragraph style is the
    // higher layer, so 28 replaces 18. When nothing is set, the result is an empty w:pPr element
    // and not a missing one.
    const Case cases[] = {
        {"the table style's own", "Grid", nullptr, R"(<w:rPr><w:b/><w:sz w:val="18"/></w:rPr>)",
         R"(<w:pPr><w:spacing w:after="0"/></w:pPr>)"},
        {"the paragraph style's bold turns the table style's off", "Grid", &bold,
         R"(<w:rPr><w:sz w:val="18"/></w:rPr>)", R"(<w:pPr><w:spacing w:after="0"/></w:pPr>)"},
        {"the paragraph style's size over the table style's", "Grid", &big,
         R"(<w:rPr><w:b/><w:sz w:val="28"/></w:rPr>)", R"(<w:pPr><w:spacing w:after="0"/></w:pPr>)"},
        {"no table", std::nullopt, &bold, R"(<w:rPr><w:b/></w:rPr>)", "<w:pPr/>"},
    };
    for (const Case& c : cases) {
        // No direct run formatting is given, so the result shows the styles alone.
        EXPECT_TRUE(xml_equal(effective_run_properties(sheet, c.table, c.ppr, nullptr), parse(c.run))) << c.what;
        EXPECT_TRUE(xml_equal(effective_paragraph_properties(sheet, c.table, c.ppr), parse(c.paragraph))) << c.what;
    }
    const XmlElement named = parse(R"(<w:tblPr><w:tblStyle w:val="Grid"/></w:tblPr>)");
    const XmlElement undefined = parse(R"(<w:tblPr><w:tblStyle w:val="Gone"/></w:tblPr>)");
    // A defined name is used as it stands. An undefined name and a table without properties both
    // fall back to the default table style.
    EXPECT_EQ(table_style_in_force(sheet, &named), "Grid");
    EXPECT_EQ(table_style_in_force(sheet, &undefined), "Plain");
    EXPECT_EQ(table_style_in_force(sheet, nullptr), "Plain");
    // With no styles in the sheet there is no default to fall back on, so the result is empty even
    // though the table names a style.
    EXPECT_FALSE(table_style_in_force(empty_style_sheet(), &named));
    // A style counts as conditional when it has formatting for parts of a table, such as the first
    // row. Formatting for the whole table, as in "Grid", does not make it so.
    EXPECT_TRUE(table_style_is_conditional(sheet, "Banded"));
    EXPECT_FALSE(table_style_is_conditional(sheet, "Grid"));
}

}  // namespace effective_cases
}  // namespace vantorel
