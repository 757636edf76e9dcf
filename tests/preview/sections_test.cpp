/*
 * Checks how section properties are read from WordprocessingML and gathered from a document body.
 * A short piece of XML goes through layout_of into read_section_layout, and the result is compared
 * with a default SectionLayout to which the expected differences have been applied. The first test
 * pins that default field by field, and the table of page setup cases rests on it. The last test
 * covers collect_section_layouts, which takes the children of a body and decides which w:sectPr
 * elements count as sections.
 */
#include "document/display/section_layouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/xml.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using test::parse;

SectionLayout layout_of(const std::string& inner) {
    return read_section_layout(parse("<w:sectPr>" + inner + "</w:sectPr>"));
}

TEST(SectionLayoutTest, EmptySectionIsALetterPage) {
    const SectionLayout layout = layout_of("");
    EXPECT_EQ(layout.page_width, 12240);
    EXPECT_EQ(layout.page_height, 15840);
    EXPECT_FALSE(layout.landscape);
    EXPECT_EQ(layout.margin_top, 1440);
    EXPECT_EQ(layout.margin_right, 1440);
    EXPECT_EQ(layout.margin_bottom, 1440);
    EXPECT_EQ(layout.margin_left, 1440);
    EXPECT_EQ(layout.header_distance, 720);
    EXPECT_EQ(layout.footer_distance, 720);
    EXPECT_EQ(layout.gutter, 0);
    EXPECT_FALSE(layout.title_page);
    EXPECT_EQ(layout.start, SectionStart::NewPage);
    EXPECT_EQ(layout.columns, 1);
    EXPECT_FALSE(layout.last_paragraph);
    // Header and footer references are not filled in here. The headerReference case in the next
    // test also expects an unchanged layout.
    EXPECT_TRUE(layout.headers.empty() && layout.footers.empty());
    // Ties the reader's defaults to those of the struct. The next test starts from
    // SectionLayout{}, so if the two drifted apart nearly all its cases would fail.
    EXPECT_EQ(layout, SectionLayout{});
}

TEST(SectionLayoutTest, PageSetupValues) {
    struct Case {
        std::string sect_pr;
        std::function<void(SectionLayout&)> expected;  // the change from a Letter page
    };
    // A bad value costs only its own attribute: w:top="abc" keeps 1440 while w:left in the same
    // element is still read. Column counts are limited at both ends: 0 and -3 keep 1, 300 becomes
    // 255, and 99999999999 is treated as unreadable and keeps 1 instead of being cut to 255.
    const std::vector<Case> cases = {
        {R"(<w:pgSz w:w="11906"/>)", [](SectionLayout& l) { l.page_width = 11906; }},
        {R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>)",
         [](SectionLayout& l) {
             l.page_width = 16838;
             l.page_height = 11906;
             l.landscape = true;
         }},
        // The size is kept as written; the orientation does not swap it.
        {R"(<w:pgSz w:orient="landscape"/>)", [](SectionLayout& l) { l.landscape = true; }},
        {R"(<w:pgSz w:orient="Landscape"/>)", [](SectionLayout&) {}},
        {R"(<w:pgSz w:w="0" w:h="-5"/>)",
         [](SectionLayout& l) {
             // Zero and negative sizes are stored as read, unlike column counts, so users of a
             // layout cannot assume a positive page size.
             l.page_width = 0;
             l.page_height = -5;
         }},
        {R"(<w:pgSz w:w="12240.5" w:h="+15000"/>)", [](SectionLayout& l) { l.page_height = 15000; }},
        {R"(<w:pgSz w:w="1"/><w:pgSz w:w="2"/>)", [](SectionLayout& l) { l.page_width = 1; }},
        {R"(<w:pgMar w:top="abc" w:left="1134"/>)", [](SectionLayout& l) { l.margin_left = 1134; }},
        {R"(<w:pgMar w:top="-720" w:bottom="-"/>)", [](SectionLayout& l) { l.margin_top = -720; }},
        {R"(<w:pgMar w:top="1" w:right="2" w:bottom="3" w:left="4" w:header="5" w:footer="6" w:gutter="7"/>)",
         [](SectionLayout& l) {
             // Seven different values, so two fields filled from each other's attribute would show
             // up.
             l.margin_top = 1;
             l.margin_right = 2;
             l.margin_bottom = 3;
             l.margin_left = 4;
             l.header_distance = 5;
             l.footer_distance = 6;
             l.gutter = 7;
         }},
        {R"(<w:pgMar w:header="0" w:footer="0" w:gutter="2147483648"/>)",
         [](SectionLayout& l) { l.header_distance = l.footer_distance = 0; }},
        {R"(<w:cols w:num="2"/>)", [](SectionLayout& l) { l.columns = 2; }},
        {R"(<w:cols w:num="0"/>)", [](SectionLayout&) {}},
        {R"(<w:cols w:num="-3"/>)", [](SectionLayout&) {}},
        {R"(<w:cols w:num="255"/>)", [](SectionLayout& l) { l.columns = 255; }},
        {R"(<w:cols w:num="300"/>)", [](SectionLayout& l) { l.columns = 255; }},
        {R"(<w:cols w:num="99999999999"/>)", [](SectionLayout&) {}},
        {R"(<w:cols w:space="720"/>)", [](SectionLayout&) {}},
        {R"(<w:type w:val="continuous"/>)", [](SectionLayout& l) { l.start = SectionStart::Continuous; }},
        {R"(<w:type w:val="nextColumn"/>)", [](SectionLayout& l) { l.start = SectionStart::Continuous; }},
        {R"(<w:type w:val="oddPage"/>)", [](SectionLayout& l) { l.start = SectionStart::OddPage; }},
        {R"(<w:type w:val="evenPage"/>)", [](SectionLayout& l) { l.start = SectionStart::EvenPage; }},
        {R"(<w:type w:val="nextPage"/>)", [](SectionLayout&) {}},
        {R"(<w:type w:val="OddPage"/>)", [](SectionLayout&) {}},
        {R"(<w:type/>)", [](SectionLayout&) {}},
        {R"(<w:titlePg/>)", [](SectionLayout& l) { l.title_page = true; }},
        {R"(<w:titlePg w:val="true"/>)", [](SectionLayout& l) { l.title_page = true; }},
        {R"(<w:titlePg w:val="0"/>)", [](SectionLayout&) {}},
        {R"(<w:titlePg w:val="false"/>)", [](SectionLayout&) {}},
        {R"(<w:headerReference w:type="default" r:id="rId1"/><w:pgNumType w:start="3"/><w:docGrid w:linePitch="360"/>)",
         [](SectionLayout&) {}},
        // Only a grid of lines gives its pitch.
        {R"(<w:docGrid w:type="lines" w:linePitch="312"/>)", [](SectionLayout& l) { l.line_pitch = 312; }},
        {R"(<w:docGrid w:type="linesAndChars" w:linePitch="326" w:charSpace="3092"/>)",
         [](SectionLayout& l) { l.line_pitch = 326; }},
        {R"(<w:docGrid w:type="snapToChars" w:linePitch="300"/>)", [](SectionLayout& l) { l.line_pitch = 300; }},
        {R"(<w:docGrid w:type="default" w:linePitch="360"/>)", [](SectionLayout&) {}},
        {R"(<w:docGrid w:type="lines" w:linePitch="-5"/>)", [](SectionLayout&) {}},
        {R"(<w:docGrid w:type="lines"/>)", [](SectionLayout&) {}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no change carries over. Comparing whole layouts also
        // catches a field that the case should have left alone.
        SectionLayout expected;
        c.expected(expected);
        EXPECT_EQ(layout_of(c.sect_pr), expected) << c.sect_pr;
    }
}

TEST(CollectSectionLayoutsTest, OnePerSectionInDocumentOrder) {
    // Widths 1, 2 and 3 mark the sections that count, and 97 to 99 mark those that must not
    // appear. Sections inside a content control or a table cell are passed over, because only
    // direct children of the body are looked at. The w:sectPr that ends the body gives the last
    // layout.
    const XmlElement body = parse(
        R"(<w:body><w:p><w:pPr><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:pPr></w:p>)"
        R"(<w:p><w:r><w:t>no section</w:t></w:r></w:p>)"
        R"(<w:sdt><w:sdtContent><w:p><w:pPr><w:sectPr><w:pgSz w:w="99"/></w:sectPr></w:pPr></w:p></w:sdtContent></w:sdt>)"
        R"(<w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:sectPr><w:pgSz w:w="98"/></w:sectPr></w:p>)"                         // not inside w:pPr
        R"(<w:p><w:pPr/><w:pPr><w:sectPr><w:pgSz w:w="97"/></w:sectPr></w:pPr></w:p>)"  // only the first w:pPr
        R"(<w:p><w:pPr><w:jc w:val="left"/><w:sectPr><w:pgSz w:w="2"/><w:type w:val="continuous"/></w:sectPr></w:pPr></w:p>)"
        R"(text<w:sectPr><w:pgSz w:w="3"/><w:titlePg/></w:sectPr></w:body>)");
    const std::vector<SectionLayout> layouts = collect_section_layouts(body.children);
    // Stops the test on a wrong count, since the lines below index up to 2.
    ASSERT_EQ(layouts.size(), 3u);
    EXPECT_EQ(layouts[0].page_width, 1);
    EXPECT_EQ(layouts[1].page_width, 2);
    EXPECT_EQ(layouts[1].start, SectionStart::Continuous);
    EXPECT_EQ(layouts[2].page_width, 3);
    EXPECT_TRUE(layouts[2].title_page);
    // An empty body gives no layout at all, not a default one.
    EXPECT_TRUE(collect_section_layouts({}).empty());
}

}  // namespace
}  // namespace vantorel
