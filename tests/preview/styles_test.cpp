/*
 * Checks how styles are read from XML or from a package, linked into based-on chains and merged
 * into the final formatting of paragraphs and runs. Some tests build a StyleSheet straight from
 * w:style markup, others let read_document_styles find the styles, settings and theme parts in a
 * package. The sheet then feeds style_chain, effective_paragraph_style and effective_run_style,
 * where the run style resolved for a paragraph is the base for its runs. Resolved paragraph styles
 * are cached inside the sheet under a mutex, so several tests check what enters that cache, when
 * it is emptied and that threads can share it.
 */
#include "office/styles/styles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document/display/display_document.h"
#include "document/display/style_chain.h"
#include "office/package/package.h"
#include "preview/relationship.h"
#include "support/xml.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using test::parse;
using test::relationship;

// Goes through resolve_styles alone, so the sheet has no theme fonts and keeps the values of
// empty_style_sheet for settings. The parsed tree is a temporary that is gone before the sheet is
// used, so the sheet has to own whatever it keeps.
StyleSheet sheet_from(const std::string& inner) {
    StyleSheet sheet = empty_style_sheet();
    resolve_styles(sheet, parse("<w:styles>" + inner + "</w:styles>"));
    return sheet;
}

// Puts the main document part first, since the other parts are found from it: through
// word/_rels/document.xml.rels or by their usual names under word/. The list is taken by value, so
// the caller's copy does not gain the extra part.
Package package_with(std::vector<Part> parts) {
    parts.insert(parts.begin(), Part{"word/document.xml", "<w:document><w:body/></w:document>"});
    return Package{std::move(parts)};
}

// Gives the chain as ids, root first and the requested style last. The ids are copied out of the
// definitions, so the result stays valid even when the sheet passed in is a temporary.
std::vector<std::string> chain_ids(const StyleSheet& sheet, std::string_view id) {
    std::vector<std::string> ids;
    for (const StyleDefinition* definition : style_chain(sheet, id)) ids.push_back(definition->id);
    return ids;
}

TEST(ResolveStylesTest, ReadsDefinitionsDefaultsAndDuplicates) {
    const StyleSheet sheet = sheet_from(
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault><w:pPr><w:spacing w:after="160"/></w:pPr></w:pPrDefault></w:docDefaults>)"
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="99"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="0" w:styleId="Zero"/>)"
        R"(<w:style w:type="paragraph" w:default="false" w:styleId="False"/>)"
        R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"/>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
        R"(<w:pPr><w:jc w:val="both"/></w:pPr><w:rPr><w:b/></w:rPr><w:tblPr><w:tblInd w:w="5"/></w:tblPr></w:style>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Second"/>)"
        R"(<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Dropped"/></w:style>)"
        R"(<w:style w:type="character" w:default="on" w:styleId="DefaultFont"/>)"
        R"(<w:style w:type="table" w:default="true" w:styleId="TableNormal"/>)"
        R"(<w:style w:type="weird" w:styleId="Odd"><w:basedOn w:val="Normal"/><w:name/></w:style>)"
        R"(<w:style w:type="paragraph" w:default="1"><w:name w:val="No id"/></w:style>)"
        R"(<w:latentStyles/><w:style w:type="character" w:styleId="normal"/>)");
    ASSERT_TRUE(sheet.doc_defaults_rpr.has_value());
    // The assertion before this line guards the optional, but the result of child is dereferenced
    // unchecked, so the sample must keep its w:sz.
    EXPECT_EQ(attr(*child(*sheet.doc_defaults_rpr, "w:sz"), "w:val"), "22");  // the first docDefaults only
    ASSERT_TRUE(sheet.doc_defaults_ppr.has_value());
    // What is stored is the inner w:pPr, not the w:pPrDefault around it.
    EXPECT_EQ(sheet.doc_defaults_ppr->name, "w:pPr");
    // The first paragraph style whose w:default is true becomes the default. "Zero" and "False"
    // carry the attribute but switch it off, and "Second" comes too late. The character and table
    // styles show that "on" and "true" count like "1".
    EXPECT_EQ(sheet.default_paragraph_style, "Normal");
    EXPECT_EQ(sheet.default_character_style, "DefaultFont");
    EXPECT_EQ(sheet.default_table_style, "TableNormal");
    // The nine are Zero, False, NoList, Normal, Second, DefaultFont, TableNormal, Odd and normal.
    EXPECT_EQ(sheet.styles.size(), 9u);  // no-id style skipped, duplicate Normal dropped, "normal" distinct

    const StyleDefinition& normal = sheet.styles.at("Normal");
    EXPECT_EQ(normal.name, "Normal");  // the first definition wins whole
    EXPECT_EQ(normal.kind, StyleKind::ParagraphStyle);
    EXPECT_TRUE(normal.ppr && normal.rpr && normal.tblpr);
    // An unknown w:type is read as a paragraph style instead of dropping the definition.
    EXPECT_EQ(sheet.styles.at("Odd").kind, StyleKind::ParagraphStyle);
    EXPECT_EQ(sheet.styles.at("Odd").based_on, "Normal");
    EXPECT_EQ(sheet.styles.at("Odd").name, std::nullopt);  // w:name without w:val
    EXPECT_EQ(sheet.styles.at("NoList").kind, StyleKind::NumberingStyle);
    EXPECT_EQ(sheet.styles.at("normal").kind, StyleKind::CharacterStyle);
}

TEST(ResolveStylesTest, DuplicateDefaultStillMarksItsKind) {
    // The default test runs before the duplicate test, so a dropped later
    // definition can still name the default (which then is the same id).
    const StyleSheet sheet =
        sheet_from(R"(<w:style w:type="character" w:styleId="Emph"/>)"
                   R"(<w:style w:type="character" w:default="1" w:styleId="Emph"><w:rPr><w:i/></w:rPr></w:style>)");
    EXPECT_EQ(sheet.default_character_style, "Emph");
    // Definitions with the same id are not merged, so the italic of the second one is lost.
    EXPECT_FALSE(sheet.styles.at("Emph").rpr.has_value());
}

TEST(StyleChainTest, WalksBasedOnFromTheRoot) {
    // Besides a plain chain of three, the sheet has a parent that does not exist, a loop of two (A
    // and B), a style that leads into that loop from outside (C) and one that is its own parent.
    const StyleSheet sheet = sheet_from(R"(<w:style w:styleId="Normal"/>)"
                                        R"(<w:style w:styleId="Heading"><w:basedOn w:val="Normal"/></w:style>)"
                                        R"(<w:style w:styleId="Heading1"><w:basedOn w:val="Heading"/></w:style>)"
                                        R"(<w:style w:styleId="Orphan"><w:basedOn w:val="Missing"/></w:style>)"
                                        R"(<w:style w:styleId="A"><w:basedOn w:val="B"/></w:style>)"
                                        R"(<w:style w:styleId="B"><w:basedOn w:val="A"/></w:style>)"
                                        R"(<w:style w:styleId="C"><w:basedOn w:val="A"/></w:style>)"
                                        R"(<w:style w:styleId="Self"><w:basedOn w:val="Self"/></w:style>)");
    struct Case {
        std::string id;
        std::vector<std::string> chain;
    };
    // A chain ends at a missing parent or at a style already visited. From C the walk meets C, A
    // and B, then finds A again and stops, and root first that reads B, A, C. A loop therefore has
    // no fixed root: it depends on where the walk starts.
    const std::vector<Case> cases = {
        {"Heading1", {"Normal", "Heading", "Heading1"}},
        {"Normal", {"Normal"}},
        {"Orphan", {"Orphan"}},
        {"Missing", {}},
        {"heading1", {}},  // ids are case-sensitive
        {"A", {"B", "A"}},
        {"B", {"A", "B"}},
        {"C", {"B", "A", "C"}},
        {"Self", {"Self"}},
    };
    for (const Case& c : cases) EXPECT_EQ(chain_ids(sheet, c.id), c.chain) << c.id;
    EXPECT_TRUE(chain_ids(empty_style_sheet(), "Normal").empty());
}

TEST(StyleChainTest, LongChainsHaveNoDepthLimit) {
    // S0 is the root, and each later style is based on the one before it and sets its own number
    // as left indent. The final indent thus tells which style was applied last.
    std::string styles = R"(<w:style w:styleId="S0"/>)";
    for (int i = 1; i < 5000; ++i)
        styles += R"(<w:style w:styleId="S)" + std::to_string(i) + R"("><w:basedOn w:val="S)" + std::to_string(i - 1) +
                  R"("/><w:pPr><w:ind w:left=")" + std::to_string(i) + R"("/></w:pPr></w:style>)";
    const StyleSheet sheet = sheet_from(styles);
    EXPECT_EQ(style_chain(sheet, "S4999").size(), 5000u);
    const XmlElement ppr = parse(R"(<w:pPr><w:pStyle w:val="S4999"/></w:pPr>)");
    // Also takes the long chain through the full merge, not only through style_chain. An indent of
    // 0 would mean the chain was lost, and a smaller number that it was cut short or applied in
    // the wrong order.
    const ParagraphFormat format = effective_paragraph_style(sheet, &ppr, {}, nullptr).format;
    EXPECT_EQ(format.indent_left, 4999);  // the named style is applied last
}

TEST(HeadingStyleTest, RecognisesHeadingAndTitleIds) {
    struct Case {
        std::optional<std::string_view> id;
        bool heading;
    };
    // Only the first letter of "Heading" may change case, while "Title" matches in any case. The
    // rest must be a whole number from 1 to 9, where a plus sign and leading zeros are allowed:
    // "Heading009" is 9, "Heading10" is out of range, and "Heading1a" fails on the trailing
    // letter.
    const std::vector<Case> cases = {
        {"Heading1", true},    {"heading9", true},        {"Heading01", true},   {"Heading+3", true},
        {"Heading009", true},  {"Title", true},           {"TITLE", true},       {"tItLe", true},
        {"Heading", false},    {"Heading0", false},       {"Heading10", false},  {"HEADING1", false},
        {"Heading 1", false},  {"Subtitle", false},       {std::nullopt, false}, {"Heading-1", false},
        {"Heading+", false},   {"Heading1a", false},      {"Titles", false},     {"", false},
        {"Heading256", false}, {"heading00000001", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_heading_style_id(c.id), c.heading) << c.id.value_or("(none)");
        // The paragraph version has to agree with the id version. A case without an id leaves
        // style_id unset, which is not the same input as the empty id also in the table.
        DisplayParagraph paragraph;
        if (c.id) paragraph.style_id = std::string(*c.id);
        EXPECT_EQ(is_heading_style(paragraph), c.heading) << c.id.value_or("(none)");
    }
}

TEST(HeadingStyleTest, GivesTheLevelOfTitlesAndHeadings) {
    // A title has level 0, which is a real level and differs from nullopt, the answer for anything
    // that is not a heading. Callers must test whether a level is present, not whether it is above
    // zero.
    const struct {
        std::optional<std::string_view> id;
        std::optional<std::uint8_t> level;
    } cases[] = {
        {"Title", 0},
        {"tItLe", 0},
        {"Heading1", 1},
        {"heading1", 1},
        {"Heading+3", 3},
        {"Heading009", 9},
        {"Heading0", std::nullopt},
        {"Heading10", std::nullopt},
        {"Heading-1", std::nullopt},
        {"Subtitle", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(heading_style_level(c.id), c.level) << c.id.value_or("(none)");
        DisplayParagraph paragraph;
        if (c.id) paragraph.style_id = std::string(*c.id);
        // Same table through the paragraph, so both ways of asking give the same level.
        EXPECT_EQ(heading_level(paragraph), c.level) << c.id.value_or("(none)");
    }
}

TEST(ReadDocumentStylesTest, WithoutStylesPartGivesDefaults) {
    const StyleSheet sheet = read_document_styles(package_with({}));
    EXPECT_TRUE(sheet.styles.empty());
    EXPECT_FALSE(sheet.default_paragraph_style || sheet.doc_defaults_ppr || sheet.doc_defaults_rpr);
    EXPECT_FALSE(sheet.major_font || sheet.minor_font);
    // The fallback of 720 comes from read_document_styles. A sheet from empty_style_sheet has 0
    // until then, as the last check of this group shows.
    EXPECT_EQ(sheet.default_tab_stop, 720);
    EXPECT_FALSE(sheet.even_and_odd_headers);
    EXPECT_EQ(empty_style_sheet().default_tab_stop, 0);

    // With no w:pPr, no table style, no numbering level and an empty sheet, nothing is layered on,
    // so the built-in defaults come out unchanged. Sizes are in half-points as in w:sz, so 20 is
    // 10 pt.
    const auto [format, run] = effective_paragraph_style(sheet, nullptr, {}, nullptr);
    EXPECT_EQ(format, ParagraphFormat{});
    EXPECT_EQ(run, RunStyle{});
    EXPECT_EQ(run.font, "Times New Roman");
    EXPECT_EQ(run.size, 20);
}

TEST(ReadDocumentStylesTest, FindsPartsThroughRelationships) {
    const std::string styles = R"(<w:styles><w:style w:styleId="Found"/></w:styles>)";
    const std::string fallback = R"(<w:styles><w:style w:styleId="Fallback"/></w:styles>)";
    struct Case {
        const char* what;
        std::string rels;
        std::vector<Part> parts;
        // Empty means that no style at all may be found.
        std::string expected_style;
    };
    // A relative target is resolved from the folder of the main document, so "custom/st.xml" is
    // word/custom/st.xml, while a leading slash starts from the package root. The default name
    // word/styles.xml is tried only when no internal relationship has exactly the right type. Once
    // one matches, the choice is final: with rId1 pointing to a missing part, neither rId2 nor the
    // default name is used.
    const std::vector<Case> cases = {
        {"relationship to another name",
         relationship("rId1", "styles", "custom/st.xml"),
         {{"word/custom/st.xml", styles}, {"word/styles.xml", fallback}},
         "Found"},
        {"absolute target", relationship("rId1", "styles", "/other/st.xml"), {{"other/st.xml", styles}}, "Found"},
        {"external relationship ignored",
         relationship("rId1", "styles", "http://example.com/st.xml", true),
         {{"word/styles.xml", fallback}},
         "Fallback"},
        {"strict namespace is another type",
         R"(<Relationship Id="rId1" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/styles" Target="st.xml"/>)",
         {{"word/st.xml", styles}, {"word/styles.xml", fallback}},
         "Fallback"},
        {"type with a suffix is another type",
         relationship("rId1", "stylesWithEffects", "st.xml"),
         {{"word/st.xml", styles}, {"word/styles.xml", fallback}},
         "Fallback"},
        {"first matching relationship wins",
         relationship("rId1", "styles", "missing.xml") + relationship("rId2", "styles", "st.xml"),
         {{"word/st.xml", styles}, {"word/styles.xml", fallback}},
         ""},
        {"unreadable rels: default names", "<broken", {{"word/styles.xml", fallback}}, "Fallback"},
    };
    for (const Case& c : cases) {
        std::vector<Part> parts = c.parts;
        // The text is wrapped without any check, so the "<broken" case makes the entire
        // relationships part unreadable.
        parts.push_back({"word/_rels/document.xml.rels", "<Relationships>" + c.rels + "</Relationships>"});
        const StyleSheet sheet = read_document_styles(package_with(parts));
        if (c.expected_style.empty()) {
            EXPECT_TRUE(sheet.styles.empty()) << c.what;
        } else {
            // Each styles part holds one style, so a count of 1 shows that the two candidate parts
            // were not combined.
            EXPECT_EQ(sheet.styles.size(), 1u) << c.what;
            EXPECT_TRUE(sheet.styles.contains(c.expected_style)) << c.what;
        }
    }
}

TEST(ReadDocumentStylesTest, UnreadablePartsContributeNothing) {
    // Three ways to be unreadable: markup that breaks off, a byte that cannot occur in UTF-8, and
    // no content. The hex escape ends at the "<" because that is not a hex digit.
    const std::vector<std::string> bad = {"<w:styles><w:style", std::string("<w:styles>\xff</w:styles>"), ""};
    for (const std::string& data : bad) {
        // Reading reports no error to the caller. A damaged part is treated as if it were absent,
        // so the values match those of a package without it.
        const StyleSheet sheet = read_document_styles(
            package_with({{"word/styles.xml", data}, {"word/settings.xml", data}, {"word/theme/theme1.xml", data}}));
        EXPECT_TRUE(sheet.styles.empty());
        EXPECT_EQ(sheet.default_tab_stop, 720);
        EXPECT_FALSE(sheet.minor_font);
    }
}

TEST(ReadDocumentStylesTest, SettingsValues) {
    // The last two fields have defaults, so the rows on tab stops and headers need not mention the
    // compatibility flags.
    struct Case {
        std::string settings;
        std::int32_t tab;
        bool even_odd;
        bool spaces_added = false;
        bool no_leading = false;
    };
    // A tab stop must be a positive number that fits in 32 signed bits, without surrounding
    // spaces. Zero, -10 and 2147483648, one above the maximum, all give 720. Of two elements the
    // first counts, hence 500 and not 600. An on/off element without w:val means on.
    const std::vector<Case> cases = {
        {R"(<w:defaultTabStop w:val="708"/>)", 708, false},
        {R"(<w:defaultTabStop w:val="+708"/>)", 708, false},
        {R"(<w:defaultTabStop w:val="0"/>)", 720, false},
        {R"(<w:defaultTabStop w:val="-10"/>)", 720, false},
        {R"(<w:defaultTabStop w:val="abc"/>)", 720, false},
        {R"(<w:defaultTabStop w:val=""/>)", 720, false},
        {R"(<w:defaultTabStop w:val=" 708"/>)", 720, false},
        {R"(<w:defaultTabStop w:val="2147483648"/>)", 720, false},
        {R"(<w:defaultTabStop/>)", 720, false},
        {R"(<w:defaultTabStop w:val="500"/><w:defaultTabStop w:val="600"/>)", 500, false},
        {R"(<w:evenAndOddHeaders/>)", 720, true},
        {R"(<w:evenAndOddHeaders w:val="1"/>)", 720, true},
        {R"(<w:evenAndOddHeaders w:val="on"/>)", 720, true},
        {R"(<w:evenAndOddHeaders w:val="false"/>)", 720, false},
        {R"(<w:evenAndOddHeaders w:val="0"/>)", 720, false},
        {R"(<w:compat><w:evenAndOddHeaders/></w:compat>)", 720, false},  // direct children only
        {R"(<w:compat><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>)", 720, false, true},
        {R"(<w:compat><w:doNotUseHTMLParagraphAutoSpacing w:val="0"/></w:compat>)", 720, false, false},
        {R"(<w:doNotUseHTMLParagraphAutoSpacing/>)", 720, false, false},  // only in w:compat
        {R"(<w:compat><w:noLeading/></w:compat>)", 720, false, false, true},
        {R"(<w:compat><w:noLeading w:val="0"/><w:doNotUseHTMLParagraphAutoSpacing/></w:compat>)", 720, false, true,
         false},
        {R"(<w:noLeading/>)", 720, false, false, false},  // only in w:compat
    };
    for (const Case& c : cases) {
        // The package is a temporary that ends with this statement, so nothing in the sheet may
        // point into it.
        const StyleSheet sheet =
            read_document_styles(package_with({{"word/settings.xml", "<w:settings>" + c.settings + "</w:settings>"}}));
        EXPECT_EQ(sheet.default_tab_stop, c.tab) << c.settings;
        EXPECT_EQ(sheet.even_and_odd_headers, c.even_odd) << c.settings;
        EXPECT_EQ(sheet.paragraph_spaces_added, c.spaces_added) << c.settings;
        EXPECT_EQ(sheet.no_leading, c.no_leading) << c.settings;
    }
}

TEST(ReadDocumentStylesTest, ThemeFonts) {
    struct Case {
        std::string font_scheme;
        std::optional<std::string> major;
        std::optional<std::string> minor;
    };
    // The two fonts are independent: one may be found while the other stays unset. An empty or
    // absent typeface counts as no font, so later code sees nullopt and not a font with an empty
    // name. East Asian and per-script entries are not used in its place.
    const std::vector<Case> cases = {
        {R"(<a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/></a:majorFont>)"
         R"(<a:minorFont><a:ea typeface="x"/><a:latin typeface="Calibri"/></a:minorFont>)",
         "Calibri Light", "Calibri"},
        {R"(<a:majorFont><a:latin typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Cambria"/></a:minorFont>)",
         std::nullopt, "Cambria"},
        {R"(<a:majorFont><a:latin typeface="Aptos Display"/></a:majorFont>)", "Aptos Display", std::nullopt},
        {R"(<a:majorFont><a:font script="Jpan"/></a:majorFont><a:minorFont><a:latin/></a:minorFont>)", std::nullopt,
         std::nullopt},
        // Only a direct a:latin child of the font element counts.
        {R"(<a:majorFont><a:x><a:latin typeface="Deep"/></a:x></a:majorFont>)", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string theme =
            "<a:theme><a:themeElements><a:fontScheme>" + c.font_scheme + "</a:fontScheme></a:themeElements></a:theme>";
        const StyleSheet sheet = read_document_styles(package_with({{"word/theme/theme1.xml", theme}}));
        EXPECT_EQ(sheet.major_font, c.major) << c.font_scheme;
        EXPECT_EQ(sheet.minor_font, c.minor) << c.font_scheme;
    }
}

// A LibreOffice export: no style is marked default, fonts are explicit,
// headings carry numbering and outline levels.
TEST(ReadDocumentStylesTest, LibreOfficeDocument) {
    // VANTOREL_FIXTURES must be a string literal set by the build, because it is joined to the
    // file name at compile time.
    auto package = open_package(VANTOREL_FIXTURES "/styles_source.docx");
    ASSERT_TRUE(package.has_value()) << package.error().to_string();
    const StyleSheet sheet = read_document_styles(*package);
    // Differs from the fallback of 720, which shows that the settings part was really read.
    EXPECT_EQ(sheet.default_tab_stop, 709);
    EXPECT_FALSE(sheet.default_paragraph_style);
    EXPECT_FALSE(sheet.major_font);
    for (std::string_view id : {"Normal", "Heading1", "Heading2", "Title", "TextBody", "QuoteChar", "List"})
        EXPECT_TRUE(sheet.styles.contains(id)) << id;
    EXPECT_EQ(sheet.styles.at("QuoteChar").kind, StyleKind::CharacterStyle);
    EXPECT_EQ(chain_ids(sheet, "List"), (std::vector<std::string>{"TextBody", "List"}));

    auto document = read_xml_part(*package, "word/document.xml");
    ASSERT_TRUE(document.has_value());
    // These pointers lead into the tree held by document, which must stay alive and unchanged
    // while they are used.
    std::vector<const XmlElement*> paragraphs;
    descendants_named(*document, "w:p", paragraphs);
    ASSERT_EQ(paragraphs.size(), 4u);
    // These are display names from w:name, not ids: the style with the id "Heading1" shows as
    // "Heading 1". The size check above keeps the loop within this list.
    std::vector<std::string> expected_names = {"Title", "Heading 1", "Heading 2", "Body Text"};
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const XmlElement* ppr = child(*paragraphs[i], "w:pPr");
        const auto [format, run] = effective_paragraph_style(sheet, ppr, {}, nullptr);
        EXPECT_EQ(format.style_name, expected_names[i]);
        EXPECT_EQ(run.font, "Liberation Serif");
        // The first three paragraphs are the title and two headings, the fourth is body text. This
        // test needs the id, since style_name holds the display name.
        EXPECT_EQ(is_heading_style_id(attr(*child(*ppr, "w:pStyle"), "w:val")), i < 3);
    }
    const auto heading = effective_paragraph_style(sheet, child(*paragraphs[1], "w:pPr"), {}, nullptr);
    EXPECT_EQ(heading.format.alignment, ParagraphAlignment::Center);
    // Outline levels count from 0, so the first heading has 0 here, while heading_style_level
    // gives 1 for the id "Heading1".
    EXPECT_EQ(heading.format.outline_level, 0);
    EXPECT_TRUE(heading.run_style.bold);
    // An odd number of half-points, 15.5 pt, has to come through without rounding.
    EXPECT_EQ(heading.run_style.size, 31);
    const auto body = effective_paragraph_style(sheet, child(*paragraphs[3], "w:pPr"), {}, nullptr);
    EXPECT_EQ(body.format.space_after, 140);
    EXPECT_EQ(body.format.line, 276);
    EXPECT_EQ(body.run_style.size, 24);

    // The quoted run: the character style over the body's run formatting.
    std::vector<const XmlElement*> runs;
    descendants_named(*paragraphs[3], "w:r", runs);
    ASSERT_EQ(runs.size(), 3u);
    // The base is the run style resolved for the paragraph, so whatever the character style does
    // not set still comes from the body text.
    const RunStyle quoted = effective_run_style(sheet, body.run_style, child(*runs[1], "w:rPr"));
    EXPECT_TRUE(quoted.italic);
    EXPECT_EQ(quoted.colour, 0xC9211Eu);
    EXPECT_EQ(quoted.underline, "single");
    EXPECT_EQ(quoted.character_style, "QuoteChar");
    // The first run adds nothing of its own, so it must equal the paragraph's run style in full.
    EXPECT_EQ(effective_run_style(sheet, body.run_style, child(*runs[0], "w:rPr")), body.run_style);
}

// ---- Effective formatting along the style chain ----

// A sheet exercising every layer: docDefaults, a default paragraph style,
// a table style chain, paragraph style chains and character style chains.
constexpr const char* layered_styles =
    R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/><w:sz w:val="22"/>)"
    R"(<w:rStyle w:val="Strong"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault><w:pPr><w:spacing w:after="160" w:line="259" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
    R"(<w:pPr><w:jc w:val="both"/></w:pPr><w:rPr><w:color w:val="111111"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Unnamed"><w:pPr><w:ind w:left="100"/></w:pPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:keepNext/><w:outlineLvl w:val="0"/><w:tabs><w:tab w:val="left" w:pos="1440"/></w:tabs></w:pPr>)"
    R"(<w:rPr><w:rFonts w:asciiTheme="majorHAnsi" w:ascii="Arial"/><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="NotBold"><w:rPr><w:b w:val="0"/></w:rPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="BaseGrid"><w:pPr><w:spacing w:after="0"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>)"
    R"(<w:style w:type="table" w:styleId="BoldGrid"><w:basedOn w:val="BaseGrid"/><w:rPr><w:b/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Emphasis"><w:rPr><w:i/><w:color w:val="00FF00"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="StrongEmphasis"><w:basedOn w:val="Emphasis"/>)"
    R"(<w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/><w:color w:val="0000FF"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Strong"><w:rPr><w:b/></w:rPr></w:style>)";

// Turns short strings into the arguments of effective_paragraph_style. A ppr_inner of "-" passes
// no w:pPr at all, while an empty one passes an empty element. An empty numbering string passes no
// numbering level. Both trees are locals, which is enough because the result is returned by value.
ResolvedParagraphStyle resolve(const StyleSheet& sheet, const std::string& ppr_inner,
                               std::optional<std::string_view> table = {}, const std::string& numbering = "") {
    const XmlElement ppr = parse("<w:pPr>" + ppr_inner + "</w:pPr>");
    const XmlElement level = parse("<w:pPr>" + numbering + "</w:pPr>");
    return effective_paragraph_style(sheet, ppr_inner == "-" ? nullptr : &ppr, table,
                                     numbering.empty() ? nullptr : &level);
}

TEST(EffectiveParagraphStyleTest, LayersInOrder) {
    StyleSheet sheet = sheet_from(layered_styles);
    // Set by hand, since sheet_from reads no theme, and before the first resolve, since its
    // results are cached in the sheet.
    sheet.major_font = "Cambria";
    sheet.minor_font = "Calibri";

    const ResolvedParagraphStyle normal = resolve(sheet, "-");  // no w:pPr: the default style
    EXPECT_EQ(normal.format.style_name, "Normal");
    EXPECT_EQ(normal.format.alignment, ParagraphAlignment::Justify);
    EXPECT_EQ(normal.format.space_after, 160);
    EXPECT_EQ(normal.format.line, 259);
    EXPECT_EQ(normal.run_style.font, "Calibri");
    EXPECT_EQ(normal.run_style.size, 22);
    EXPECT_EQ(normal.run_style.colour, 0x111111u);
    EXPECT_FALSE(normal.run_style.bold);  // the docDefaults' w:rStyle is dropped, not applied
    EXPECT_EQ(normal.run_style.character_style, std::nullopt);

    struct Case {
        const char* what;
        std::string ppr;
        std::optional<std::string_view> table;
        std::string numbering;
        std::function<void(ResolvedParagraphStyle&)> expected;  // the change from `normal`
    };
    // Later layers replace only what they set: document defaults, then the table style chain, then
    // the paragraph style chain, with the paragraph's own properties last. A row lists just the
    // differences from the baseline, so anything it leaves out must have been inherited unchanged.
    const std::vector<Case> cases = {
        {"undefined pStyle falls back to the default style", R"(<w:pStyle w:val="Missing"/>)", {}, "", [](auto&) {}},
        {"pStyle without val falls back", R"(<w:pStyle/>)", {}, "", [](auto&) {}},
        {"heading chain: Normal then Heading1",
         R"(<w:pStyle w:val="Heading1"/>)",
         {},
         "",
         [](ResolvedParagraphStyle& r) {
             r.format.style_name = "heading 1";
             r.format.keep_next = true;
             r.format.outline_level = 0;
             r.format.tab_stops = {{1440, TabKind::Left, std::nullopt}};
             // Heading1 names both a theme font and "Arial", and the theme reference wins.
             r.run_style.font = "Cambria";
             r.run_style.size = 32;
         }},
        {"a style without a name shows its id",
         R"(<w:pStyle w:val="Unnamed"/>)",
         {},
         "",
         [](ResolvedParagraphStyle& r) {
             r.format.style_name = "Unnamed";
             r.format.alignment = ParagraphAlignment::Left;  // Unnamed is not based on Normal
             r.format.indent_left = 100;
             // The colour came from Normal and goes with it. Font and size stay, because they come
             // from the document defaults.
             r.run_style.colour.reset();
         }},
        {"table style chain makes text bold and italic", "", "BoldGrid", "",
         [](ResolvedParagraphStyle& r) {
             // Italic and zero spacing come from BaseGrid, bold from BoldGrid. The spacing
             // replaces the 160 of the document defaults. Normal still applies on top, so
             // alignment and colour do not change.
             r.format.space_after = 0;
             r.run_style.bold = r.run_style.italic = true;
         }},
        {"paragraph style overrides the table style", R"(<w:pStyle w:val="NotBold"/>)", "BoldGrid", "",
         [](ResolvedParagraphStyle& r) {
             r.format.style_name = "NotBold";
             r.format.alignment = ParagraphAlignment::Left;
             // NotBold sets nothing but bold, so the spacing and italic of the table style show
             // through.
             r.format.space_after = 0;
             r.run_style.italic = true;
             r.run_style.colour.reset();
         }},
        {"undefined table style adds nothing", "", "NoSuchTable", "", [](auto&) {}},
        {"numbering level indent",
         "",
         {},
         R"(<w:ind w:left="720" w:hanging="360"/>)",
         [](ResolvedParagraphStyle& r) {
             r.format.indent_left = 720;
             // A hanging indent is kept as a negative first line indent, so 360 becomes -360.
             r.format.first_line = -360;
         }},
        {"own indent wins over the numbering level",
         R"(<w:ind w:left="360"/>)",
         {},
         R"(<w:ind w:left="720" w:hanging="360"/>)",
         [](ResolvedParagraphStyle& r) {
             r.format.indent_left = 360;
             // Indents merge attribute by attribute: the paragraph's left value replaces 720, but
             // the hanging part of the numbering level remains.
             r.format.first_line = -360;
         }},
        {"mark properties do not reach the runs", R"(<w:rPr><w:b/><w:sz w:val="40"/></w:rPr>)", {}, "", [](auto&) {}},
        {"direct formatting",
         R"(<w:pStyle w:val="Heading1"/><w:jc w:val="right"/><w:keepNext w:val="0"/>)",
         {},
         "",
         [](ResolvedParagraphStyle& r) {
             // No keep_next here, unlike the plain heading row: the paragraph's w:keepNext with
             // value 0 switches off what Heading1 turned on.
             r.format.style_name = "heading 1";
             r.format.alignment = ParagraphAlignment::Right;
             r.format.outline_level = 0;
             r.format.tab_stops = {{1440, TabKind::Left, std::nullopt}};
             r.run_style.font = "Cambria";
             r.run_style.size = 32;
         }},
    };
    for (const Case& c : cases) {
        ResolvedParagraphStyle expected = normal;
        c.expected(expected);
        // All rows share one sheet, so later rows may be answered from entries that earlier ones
        // cached. The outcome must not depend on that.
        EXPECT_EQ(resolve(sheet, c.ppr, c.table, c.numbering), expected) << c.what;
    }
}

TEST(EffectiveParagraphStyleTest, DirectFormattingNeverEntersTheCache) {
    const StyleSheet sheet = sheet_from(layered_styles);
    // The first use of Heading1 creates its cache entry while alignment, indent and numbering
    // spacing are also in play. If those were stored with it, the second call would return them.
    const ResolvedParagraphStyle first =
        resolve(sheet, R"(<w:pStyle w:val="Heading1"/><w:jc w:val="right"/><w:ind w:left="99"/>)", {},
                R"(<w:spacing w:before="480"/>)");
    EXPECT_EQ(first.format.alignment, ParagraphAlignment::Right);
    EXPECT_EQ(first.format.space_before, 480);
    const ResolvedParagraphStyle second = resolve(sheet, R"(<w:pStyle w:val="Heading1"/>)");
    // Back to the justification of Normal, with no trace of the first paragraph.
    EXPECT_EQ(second.format.alignment, ParagraphAlignment::Justify);
    EXPECT_EQ(second.format.indent_left, 0);
    EXPECT_EQ(second.format.space_before, 0);

    // One entry per (table style, paragraph style), holding the style layers only.
    resolve(sheet, R"(<w:pStyle w:val="Heading1"/>)", "BoldGrid");
    // The mutex guards the entries even though the sheet is const. Resolve nothing while holding
    // it, as resolving uses the same cache.
    std::lock_guard lock(sheet.resolved.mutex);
    // Three calls, two entries: the first two share the key without a table style, and the third
    // adds the one with "BoldGrid".
    EXPECT_EQ(sheet.resolved.entries.size(), 2u);
    const ResolvedParagraphStyle& cached =
        sheet.resolved.entries.at(ResolvedStyleKey{std::nullopt, std::string("Heading1")});
    EXPECT_EQ(cached, second);
    EXPECT_TRUE(
        sheet.resolved.entries.at(ResolvedStyleKey{std::string("BoldGrid"), std::string("Heading1")}).run_style.bold);
}

TEST(EffectiveParagraphStyleTest, ReadingStylesAgainEmptiesTheCache) {
    StyleSheet sheet = sheet_from(layered_styles);
    // Puts an entry into the cache, so that there is something to empty.
    resolve(sheet, "");
    // Cached results were computed from the old definitions. If they survived this call,
    // paragraphs would keep the formatting of styles that are no longer in the sheet.
    resolve_styles(sheet, parse("<w:styles/>"));
    std::lock_guard lock(sheet.resolved.mutex);
    EXPECT_TRUE(sheet.resolved.entries.empty());
}

TEST(EffectiveParagraphStyleTest, CycleInBasedOnTerminates) {
    const StyleSheet sheet = sheet_from(
        R"(<w:style w:styleId="A"><w:name w:val="A"/><w:basedOn w:val="B"/><w:pPr><w:ind w:left="1"/></w:pPr></w:style>)"
        R"(<w:style w:styleId="B"><w:basedOn w:val="A"/><w:pPr><w:ind w:left="2" w:right="2"/></w:pPr></w:style>)"
        R"(<w:style w:type="character" w:styleId="X"><w:basedOn w:val="X"/><w:rPr><w:b/></w:rPr></w:style>)");
    // B sets left and right to 2, then A sets left to 1. Right stays 2, which shows that B was
    // applied even though the loop was cut.
    const ResolvedParagraphStyle a = resolve(sheet, R"(<w:pStyle w:val="A"/>)");
    EXPECT_EQ(a.format.indent_left, 1);  // B first, then A
    EXPECT_EQ(a.format.indent_right, 2);
    const XmlElement rpr = parse(R"(<w:rPr><w:rStyle w:val="X"/></w:rPr>)");
    // Character styles need the same protection: X is its own parent, yet it is applied and the
    // call returns.
    EXPECT_TRUE(effective_run_style(sheet, RunStyle{}, &rpr).bold);
}

TEST(EffectiveParagraphStyleTest, ConcurrentReadersAgree) {
    const StyleSheet sheet = sheet_from(layered_styles);
    // The expected value comes from a second sheet, so the shared one still has an empty cache
    // when the threads start. They therefore compete to fill it as well as to read it.
    const StyleSheet fresh = sheet_from(layered_styles);
    const ResolvedParagraphStyle expected = resolve(fresh, R"(<w:pStyle w:val="Heading1"/>)", "BoldGrid");
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write to the same element and no lock is needed.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (resolve(sheet, R"(<w:pStyle w:val="Heading1"/>)", "BoldGrid") != expected) ++mismatches[t];
                // Uses a second cache key between the checks, the default style without a table,
                // so that entries are added and looked up side by side. Every other round has
                // direct formatting, which must not leak into the shared entry.
                resolve(sheet, i % 2 ? R"(<w:jc w:val="center"/>)" : "");
            }
        });
    }
    // All threads must finish before the counters are read, and before the locals they hold by
    // reference go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(EffectiveRunStyleTest, CharacterStyleChainThenOwnProperties) {
    StyleSheet sheet = sheet_from(layered_styles);
    // Size and underline differ from the built-in defaults, so a case that wrongly starts from
    // RunStyle{} instead of the base is noticed.
    RunStyle base;
    base.size = 22;
    base.underline = "double";
    struct Case {
        const char* what;
        std::optional<std::string> rpr;  // none: the run has no w:rPr
        std::function<void(RunStyle&)> expected;
    };
    const std::vector<Case> cases = {
        {"no w:rPr, no default character style", std::nullopt, [](RunStyle&) {}},
        {"parent's properties, then the child's, then the run's own",
         R"(<w:rStyle w:val="StrongEmphasis"/><w:color w:val="FF0000"/>)",
         [](RunStyle& s) {
             // Emphasis gives italic and green, StrongEmphasis adds bold and turns the colour
             // blue, and the run's own red has the last word.
             s.italic = s.bold = true;
             s.colour = 0xFF0000;
             s.character_style = "StrongEmphasis";
         }},
        {"chain colour without own colour", R"(<w:rStyle w:val="StrongEmphasis"/>)",
         [](RunStyle& s) {
             s.italic = s.bold = true;
             s.colour = 0x0000FF;
             s.character_style = "StrongEmphasis";
         }},
        {"undefined character style keeps its id", R"(<w:rStyle w:val="Ghost"/><w:caps/>)",
         [](RunStyle& s) {
             s.caps = true;
             // The id is recorded as written even though no such style exists. Only the run's own
             // w:caps changes the formatting.
             s.character_style = "Ghost";
         }},
        {"own properties override the base", R"(<w:u w:val="none"/><w:sz w:val="30"/>)",
         [](RunStyle& s) {
             // "none" clears the inherited "double", leaving the field unset instead of storing
             // the word.
             s.underline.reset();
             s.size = 30;
         }},
        {"inherited character_style does not survive", "", [](RunStyle&) {}},
    };
    for (const Case& c : cases) {
        RunStyle expected = base;
        c.expected(expected);
        // Keeps the parsed element alive for the call below. A case without a value passes a null
        // pointer, while an empty string passes an empty w:rPr.
        std::optional<XmlElement> rpr;
        if (c.rpr) rpr = parse("<w:rPr>" + *c.rpr + "</w:rPr>");
        RunStyle inherited = base;
        // No case expects this id back. character_style describes the run's own w:rStyle, so an
        // inherited value must be cleared even when the run has no w:rPr.
        inherited.character_style = "Leftover";
        EXPECT_EQ(effective_run_style(sheet, inherited, rpr ? &*rpr : nullptr), expected) << c.what;
    }

    // With a default character style, a run without w:rPr (or with an
    // undefined w:rStyle) takes that style's chain.
    sheet.default_character_style = "StrongEmphasis";
    const RunStyle plain = effective_run_style(sheet, base, nullptr);
    EXPECT_TRUE(plain.bold && plain.italic);
    // The default style gives its formatting but not its id, because the run itself names no
    // style.
    EXPECT_EQ(plain.character_style, std::nullopt);
    const XmlElement ghost = parse(R"(<w:rPr><w:rStyle w:val="Ghost"/></w:rPr>)");
    const RunStyle ghosted = effective_run_style(sheet, base, &ghost);
    EXPECT_TRUE(ghosted.bold);
    // The id and the formatting come from different styles here: "Ghost" is recorded while bold
    // comes from StrongEmphasis. So character_style alone does not tell where the formatting came
    // from.
    EXPECT_EQ(ghosted.character_style, "Ghost");
}

TEST(EffectiveRunStyleTest, ThemeReferenceWithoutThemeKeepsEarlierFont) {
    const StyleSheet sheet = sheet_from(
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:rPr><w:rFonts w:hAnsiTheme="minorHAnsi"/></w:rPr></w:style>)");
    // With minor_font unset, neither the reference in the document defaults nor the one in Normal
    // can be turned into a font name. Both are skipped, and the built-in font stays instead of
    // becoming empty.
    EXPECT_EQ(resolve(sheet, "").run_style.font, "Times New Roman");
}

}  // namespace
}  // namespace vantorel
