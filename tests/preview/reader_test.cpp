/*
 * Builds small Word packages in memory, or opens fixture documents, runs read_preview on them and
 * checks the stories, sections, page estimates, comment anchors, images and list labels that come
 * back. The first half uses string helpers that wrap XML fragments into parts. The second half
 * turns both our preview and a LibreOffice report into labelled text segments, so that the two can
 * be compared as plain strings. The comparison with a stored report comes before the one with a
 * fresh report, because the fresh one can end in a skip. Paragraph checks go through
 * paragraph_blocks, which flattens a story's blocks, table cells included, into document order.
 */
#include "document/display/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "document/display/paragraphs.h"
#include "office/numbering/numbering.h"
#include "office/package/package.h"
#include "office/styles/styles.h"
#include "preview/relationship.h"
#include "support/libreoffice.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using test::relationship;

// The three literals are joined into one attribute list, so the first two must keep their trailing
// space. Parts made by the helpers below carry it on their root, which lets test bodies use the w,
// r, wp and a prefixes freely.
constexpr std::string_view word_ns = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                                     R"(xmlns:wp="wp" xmlns:a="a")";

// The body goes in as raw XML. It has to be well formed, with its text already escaped (as in
// "a&lt;"), or parsing fails for the whole part.
std::string document(std::string_view body) {
    return "<w:document " + std::string(word_ns) + "><w:body>" + std::string(body) + "</w:body></w:document>";
}

std::string relationships(std::string_view entries) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(entries) + "</Relationships>";
}

// Passing "w:ftr" as the root makes a footer part from the same one-paragraph content.
std::string header(std::string_view text, std::string_view root = "w:hdr") {
    return "<" + std::string(root) + " " + std::string(word_ns) + "><w:p><w:r><w:t>" + std::string(text) +
           "</w:t></w:r></w:p></" + std::string(root) + ">";
}

// An empty ppr leaves out w:pPr altogether instead of writing an empty one. A w:sectPr passed in
// ppr makes this paragraph the last of its section; the final section's w:sectPr is instead
// appended to the body by the test itself.
std::string para(std::string_view text, std::string_view ppr = "") {
    return "<w:p>" + (ppr.empty() ? std::string() : "<w:pPr>" + std::string(ppr) + "</w:pPr>") + "<w:r><w:t>" +
           std::string(text) + "</w:t></w:r></w:p>";
}

// The package holds nothing but the main document and the parts in extra, so relationships,
// numbering or notes exist only where a test passes them. extra is taken by value so that its
// parts can be moved out.
Package package_of(std::string_view body, std::vector<Part> extra = {}) {
    Package package;
    package.parts.push_back({"word/document.xml", document(body)});
    for (Part& part : extra) package.parts.push_back(std::move(part));
    return package;
}

// Joins the text of all runs of a paragraph, deleted ones included. An empty paragraph gives an
// empty string rather than being dropped, so positions in the result match paragraph indexes.
std::vector<std::string> paragraph_texts(const Story& story) {
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(story.blocks, paragraphs);
    std::vector<std::string> out;
    for (const DisplayParagraph* paragraph : paragraphs) {
        std::string text;
        for (const DisplayRun& run : paragraph->runs) text += run.text;
        out.push_back(text);
    }
    return out;
}

// Page numbers of the body only, which is story 0, one for each paragraph in document order,
// including paragraphs in table cells.
std::vector<std::uint32_t> pages(const DisplayDocument& document) {
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(document.stories.at(0).blocks, paragraphs);
    std::vector<std::uint32_t> out;
    for (const DisplayParagraph* paragraph : paragraphs) out.push_back(paragraph->page);
    return out;
}

// Three ways to fail, each with its own message: a package of another Office kind, a Word document
// that parses but has no body, and a main part that is not well-formed XML.
TEST(PreviewReader, Errors) {
    Package slides;
    slides.parts.push_back({"ppt/presentation.xml", "<p:presentation/>"});
    EXPECT_EQ(read_preview(slides).error().to_string(),
              "Reading tracked changes works on Word documents, and this is a PowerPoint presentation");
    Package bodiless;
    bodiless.parts.push_back({"word/document.xml", "<w:document xmlns:w=\"w\"/>"});
    EXPECT_EQ(read_preview(bodiless).error().to_string(), "no w:body");
    Package broken;
    // The root element is left open, so this stops at parsing and never gets as far as the missing
    // body.
    broken.parts.push_back({"word/document.xml", "<w:document>"});
    EXPECT_EQ(read_preview(broken).error().message(), "cannot parse word/document.xml");
}

TEST(PreviewReader, NotesStories) {
    // Both footnotes are separators, told by their w:type, and hold nothing to show. That is why
    // the test expects two stories and no Footnotes story among them.
    const std::string separators =
        "<w:footnotes " + std::string(word_ns) +
        "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p/></w:footnote></w:footnotes>";
    // The ids 2 and 5 leave gaps on purpose: the expected labels are "ii" and "v", so a note's
    // number here follows its id and not its place in the part. The second note also has an empty
    // paragraph, which must stay as the third text of the story.
    const std::string endnotes =
        "<w:endnotes " + std::string(word_ns) +
        "><w:endnote w:id=\"2\"><w:p><w:r><w:endnoteRef/><w:t xml:space=\"preserve\"> one</w:t></w:r></w:p></w:endnote>"
        "<w:endnote w:id=\"5\"><w:p><w:r><w:endnoteRef/><w:t xml:space=\"preserve\"> "
        "two</w:t></w:r></w:p><w:p/></w:endnote></w:endnotes>";
    // Only note 2 is referred to from the body, and the reference appears in the text as "[ii]".
    // Note 5 is still listed in the story although nothing points to it.
    auto preview = read_preview(package_of(para("a&lt;") + "<w:p><w:r><w:endnoteReference w:id=\"2\"/></w:r></w:p>",
                                           {{"word/footnotes.xml", separators}, {"word/endnotes.xml", endnotes}}));
    ASSERT_TRUE(preview) << preview.error().to_string();
    ASSERT_EQ(preview->stories.size(), 2u);
    EXPECT_EQ(preview->stories[0].kind, StoryKind::Body);
    EXPECT_EQ(preview->stories[1].name, "Endnotes");
    EXPECT_EQ(preview->stories[1].kind, StoryKind::Endnotes);
    // Endnotes are numbered as the document numbers them: i, ii, iii unless its settings say otherwise.
    EXPECT_EQ(paragraph_texts(preview->stories[1]), (std::vector<std::string>{"ii one", "v two", ""}));
    EXPECT_EQ(paragraph_texts(preview->stories[0]), (std::vector<std::string>{"a<", "[ii]"}));
    EXPECT_EQ(preview->page_count, 1u);
    // The package has no settings part, so this is the fallback: 720 twips, half an inch.
    EXPECT_EQ(preview->default_tab_stop, 720);
}

TEST(PreviewReader, HeaderAndFooterStoriesPerSection) {
    // rId9 names a part that is not in the package, to see that a dangling reference is dropped
    // without failing the read.
    const std::string rels =
        relationships(relationship("rId1", "header", "header1.xml") + relationship("rId2", "footer", "footer1.xml") +
                      relationship("rId3", "header", "header2.xml") + relationship("rId9", "header", "missing.xml"));
    // Each w:sectPr closes the section it stands in, so "one", "two" and "three" are one section
    // each. The footer reference has no w:type and must be read as the default type. The last
    // w:sectPr is a direct child of the body.
    const std::string body =
        para("one",
             "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
             "<w:footerReference r:id=\"rId2\"/></w:sectPr>") +
        para("two",
             "<w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId3\"/><w:titlePg/>"
             "<w:type w:val=\"continuous\"/></w:sectPr>") +
        para("three") +
        "<w:sectPr><w:headerReference w:type=\"even\" r:id=\"rId9\"/><w:pgSz w:w=\"16838\" w:h=\"11906\"/></w:sectPr>";
    auto preview = read_preview(package_of(body, {{"word/_rels/document.xml.rels", rels},
                                                  {"word/header1.xml", header("H1")},
                                                  {"word/footer1.xml", header("F1", "w:ftr")},
                                                  {"word/header2.xml", header("H2")}}));
    ASSERT_TRUE(preview) << preview.error().to_string();
    std::vector<std::string> names;
    for (const Story& story : preview->stories) names.push_back(story.name);
    // Missing parts leave no story; footers come before headers within a section.
    EXPECT_EQ(names, (std::vector<std::string>{"Document", "Footer (default pages, section 1)",
                                               "Header (default pages, section 1)", "Header (first page, section 2)"}));
    EXPECT_EQ(preview->stories[1].kind, StoryKind::Footer);
    EXPECT_EQ(paragraph_texts(preview->stories[3]), (std::vector<std::string>{"H2"}));
    using T = HeaderFooterType;
    using Refs = std::vector<std::pair<T, std::size_t>>;
    ASSERT_EQ(preview->sections.size(), 3u);
    // The number in each pair is an index into preview->stories: 0 is the document, 1 the footer,
    // 2 the default header and 3 the first-page header. Adding or reordering stories changes these
    // numbers.
    EXPECT_EQ(preview->sections[0].headers, (Refs{{T::Default, 2}}));
    EXPECT_EQ(preview->sections[0].footers, (Refs{{T::Default, 1}}));
    // Later sections inherit what they do not override.
    EXPECT_EQ(preview->sections[1].headers, (Refs{{T::Default, 2}, {T::First, 3}}));
    EXPECT_EQ(preview->sections[1].footers, (Refs{{T::Default, 1}}));
    // The third section names only an even header whose part is missing, so it gets no even entry
    // and keeps just what it inherits.
    EXPECT_EQ(preview->sections[2].headers, (Refs{{T::Default, 2}, {T::First, 3}}));
    EXPECT_EQ(preview->sections[0].last_paragraph, 0u);
    EXPECT_EQ(preview->sections[1].last_paragraph, 1u);
    EXPECT_EQ(preview->sections[2].last_paragraph, 2u);
    EXPECT_EQ(preview->sections[2].page_width, 16838);
    // The continuous section starts no page; the last one does.
    EXPECT_EQ(pages(*preview), (std::vector<std::uint32_t>{1, 1, 2}));
    EXPECT_EQ(preview->page_count, 2u);
}

TEST(PreviewReader, SharedHeaderIsOneStory) {
    const std::string rels = relationships(relationship("rId1", "header", "header1.xml"));
    const std::string sect = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>";
    // Three sections refer to the same relationship: two through their paragraphs, the third
    // through the w:sectPr at the end of the body.
    auto preview =
        read_preview(package_of(para("a", sect) + para("b", sect) + para("c") + sect,
                                {{"word/_rels/document.xml.rels", rels}, {"word/header1.xml", header("H")}}));
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->stories.size(), 2u);
    // A shared story takes its name from the first section that uses it.
    EXPECT_EQ(preview->stories[1].name, "Header (default pages, section 1)");
    for (const SectionLayout& section : preview->sections)
        EXPECT_EQ(section.headers,
                  (std::vector<std::pair<HeaderFooterType, std::size_t>>{{HeaderFooterType::Default, 1}}));
    // document_stories reports where stories come from, together with each place that refers to
    // them. The header part is left out of this package, yet its entry is still listed, with one
    // reference for each of the three sections; the last has index 2, counted from zero.
    auto sources = document_stories(
        package_of(para("a", sect) + para("b", sect) + para("c") + sect, {{"word/_rels/document.xml.rels", rels}}));
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 4u);
    EXPECT_EQ((*sources)[3].references.size(), 3u);
    EXPECT_EQ((*sources)[3].references[2], (StoryReference{2, true, "default"}));
}

// A section break read out of a content control is not one the section list
// counts: it must not shift later sections onto the wrong paragraphs.
TEST(PreviewReader, SectionBreaksInsideContentControlsDoNotShiftSections) {
    const std::string a4 = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>";
    // The paragraphs are 0 "first", 1 "boxed", 2 "second" and 3 "third". There are four w:sectPr
    // elements but only three sections, because the one inside the content control is not counted.
    // A w:type tells how the section that its w:sectPr closes begins, so "oddPage" on "second"
    // already applies from "boxed" on.
    const std::string body = para("first", "<w:sectPr>" + a4 + "</w:sectPr>") + "<w:sdt><w:sdtContent>" +
                             para("boxed", "<w:sectPr/>") + "</w:sdtContent></w:sdt>" +
                             para("second", "<w:sectPr><w:type w:val=\"oddPage\"/></w:sectPr>") + para("third") +
                             "<w:sectPr><w:type w:val=\"evenPage\"/></w:sectPr>";
    auto preview = read_preview(package_of(body));
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->sections.size(), 3u);
    EXPECT_EQ(preview->sections[0].page_width, 11906);
    EXPECT_EQ(preview->sections[0].last_paragraph, 0u);
    EXPECT_EQ(preview->sections[1].last_paragraph, 2u);  // "second", not "boxed"
    EXPECT_EQ(preview->sections[2].last_paragraph, 3u);
    // The odd-page section starts after page 1 on page 3; the even-page one after page 3 on 4.
    EXPECT_EQ(pages(*preview), (std::vector<std::uint32_t>{1, 3, 3, 4}));
    EXPECT_EQ(preview->page_count, 4u);
}

TEST(PreviewReader, PageEstimates) {
    // One body with the pages expected for it. The name is printed with a failure, since all cases
    // run through the same loop.
    struct Case {
        std::string name;
        std::string body;
        // The page on which each paragraph starts, so a break in the middle of a paragraph shows
        // only in the paragraphs after it.
        std::vector<std::uint32_t> pages;
        // The total can be higher than the last entry of pages when a break comes after the start
        // of the last paragraph.
        std::uint32_t count;
    };
    const std::string br_page = "<w:r><w:br w:type=\"page\"/></w:r>";
    // An odd-page section after page 1 starts on 3, and the blank page 2 counts. Breaks in deleted
    // content count for nothing. A rendered break right after an explicit one is the same break,
    // so "b" is on page 2, not 3. In "page break then text" the paragraph starts on 1, the
    // explicit break leads to 2 and the rendered break after "x" to 3. In the table, "a" stays on
    // page 1 despite its w:pageBreakBefore, while the w:br in the second cell puts "c" on page 2.
    const std::vector<Case> cases = {
        {"only final section", "<w:sectPr/>", {}, 1},
        {"odd after page 1",
         para("a", "<w:sectPr/>") + para("b") + "<w:sectPr><w:type w:val=\"oddPage\"/></w:sectPr>",
         {1, 3},
         3},
        {"even after page 1",
         para("a", "<w:sectPr/>") + para("b") + "<w:sectPr><w:type w:val=\"evenPage\"/></w:sectPr>",
         {1, 2},
         2},
        {"page break before first", para("a", "<w:pageBreakBefore/>") + para("b"), {2, 2}, 2},
        {"deleted page break before",
         "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:del><w:r><w:delText>x</w:delText></w:r></w:del></w:p>",
         {1},
         1},
        {"rendered break after explicit break",
         "<w:p><w:r><w:t>a</w:t></w:r>" + br_page +
             "</w:p><w:p><w:r><w:lastRenderedPageBreak/><w:t>b</w:t></w:r></w:p>",
         {1, 2},
         2},
        {"rendered break after text",
         para("a") + "<w:p><w:r><w:t>b</w:t><w:lastRenderedPageBreak/><w:t>c</w:t></w:r></w:p>",
         {1, 1},
         2},
        {"rendered break at start",
         para("a") + "<w:p><w:r><w:lastRenderedPageBreak/><w:t>b</w:t></w:r></w:p>",
         {1, 2},
         2},
        {"empty paragraphs", para("a") + "<w:p/><w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p/>", {1, 1, 1, 2}, 2},
        {"deleted page break", "<w:p><w:del><w:r><w:br w:type=\"page\"/></w:r></w:del></w:p>" + para("b"), {1, 1}, 1},
        {"page break then text", "<w:p>" + br_page + "<w:r><w:t>x</w:t><w:lastRenderedPageBreak/></w:r></w:p>", {1}, 3},
        {"table paragraphs",
         "<w:tbl><w:tr><w:tc>" + para("a", "<w:pageBreakBefore/>") + "</w:tc><w:tc>" + "<w:p><w:r><w:t>b</w:t></w:r>" +
             br_page + "</w:p></w:tc></w:tr></w:tbl>" + para("c"),
         {1, 1, 2},
         2},
    };
    for (const Case& test : cases) {
        auto preview = read_preview(package_of(test.body));
        ASSERT_TRUE(preview) << test.name;
        EXPECT_EQ(pages(*preview), test.pages) << test.name;
        EXPECT_EQ(preview->page_count, test.count) << test.name;
    }
    // A body without paragraphs still has its one section, whose last_paragraph stays unset. Code
    // that uses last_paragraph has to allow for that.
    auto empty = read_preview(package_of("<w:sectPr/>"));
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->sections.size(), 1u);
    EXPECT_FALSE(empty->sections[0].last_paragraph);
}

TEST(PreviewReader, CommentAnchorsBetweenBlocks) {
    // Places range marks where no paragraph holds them: before and after paragraphs, around a
    // table, inside a cell ahead of its paragraph, and at the very end of the body with nothing
    // following. One start has no id.
    const std::string body = "<w:commentRangeStart w:id=\"1\"/>" + para("ab") +
                             "<w:commentRangeEnd w:id=\"1\"/>"
                             "<w:commentRangeStart w:id=\"2\"/><w:tbl><w:tr><w:tc><w:commentRangeStart w:id=\"3\"/>" +
                             para("cell") + "</w:tc></w:tr></w:tbl><w:commentRangeEnd w:id=\"2\"/>" + para("after") +
                             "<w:commentRangeStart/><w:commentRangeStart w:id=\"4\"/>";
    auto preview = read_preview(package_of(body));
    ASSERT_TRUE(preview);
    const auto& blocks = preview->stories[0].blocks;
    ASSERT_EQ(blocks.size(), 3u);
    using K = CommentAnchorKind;
    // A start moves to offset 0 of the next paragraph, and an end to the end of the paragraph
    // before it: "ab" is two bytes long, so the end of comment 1 is at 2.
    EXPECT_EQ(blocks[0].paragraph()->comment_anchors,
              (std::vector<CommentAnchor>{{"1", 0, K::Start}, {"1", 2, K::End}}));
    // Marks stay on their own level: the cell's paragraph gets comment 3 from inside its cell, but
    // not comment 2, which opens before the table.
    EXPECT_EQ(blocks[1].table()->rows[0].cells[0].blocks[0].paragraph()->comment_anchors,
              (std::vector<CommentAnchor>{{"3", 0, K::Start}}));
    // The start of comment 2 passes over the table to the next body paragraph. Its end comes
    // straight after a table and leaves no anchor, and neither do the start without an id nor
    // comment 4, which no paragraph follows.
    EXPECT_EQ(blocks[2].paragraph()->comment_anchors, (std::vector<CommentAnchor>{{"2", 0, K::Start}}));
}

// A body long enough to be read in two halves reads as it would in one go:
// its lists numbered on across the cut, on both sides and inside tables and
// content controls, its comment ranges kept with their paragraphs and its
// sections ended where they are.
TEST(PreviewReader, LongBodyReadsAsInOneGo) {
    // Level 0 counts "1.", "2." and level 1 counts "a)", "b)". The level 1 line uses the delimiter
    // X because its text contains a parenthesis followed by a quote, which would end a plain raw
    // string early.
    const std::string numbering =
        R"(<w:numbering )" + std::string(word_ns) +
        R"(><w:abstractNum w:abstractNumId="1">)"
        R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>)"
        R"X(<w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%2)"/></w:lvl>)X"
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="1"/></w:num></w:numbering>)";
    // Varies level and change by number: multiples of 3 go to level 1, multiples of 5 are
    // inserted, and multiples of 7 are deleted unless they are also multiples of 5, which is
    // tested first. So 35 is inserted, 49 deleted, and 699 a plain item on level 1.
    auto item = [](int i, std::string_view extra = "") {
        const std::string level = i % 3 == 0 ? "1" : "0";
        const std::string ppr = "<w:pPr><w:numPr><w:ilvl w:val=\"" + level + "\"/><w:numId w:val=\"1\"/></w:numPr>" +
                                std::string(extra) + "</w:pPr>";
        const std::string text = "<w:r><w:t>item " + std::to_string(i) + "</w:t></w:r>";
        if (i % 5 == 0) return "<w:p>" + ppr + "<w:ins w:id=\"1\">" + text + "</w:ins></w:p>";
        if (i % 7 == 0)
            return "<w:p>" + ppr + "<w:del w:id=\"2\"><w:r><w:delText>gone " + std::to_string(i) +
                   "</w:delText></w:r></w:del></w:p>";
        return "<w:p>" + ppr + text + "</w:p>";
    };
    std::string body;
    // The branches do not compete for any number. In particular 500 passes all the earlier tests
    // (500 % 50 is 0, 500 % 60 and 500 % 40 are both 20) and so reaches the section break. If the
    // moduli change, check this again, or the first section may vanish.
    for (int i = 0; i < 700; ++i) {
        if (i % 50 == 25)
            body += "<w:tbl><w:tr><w:tc>" + item(i) + "</w:tc><w:tc>" + item(i + 1000) + "</w:tc></w:tr></w:tbl>";
        else if (i % 60 == 30)
            body += "<w:sdt><w:sdtContent>" + item(i) + "</w:sdtContent></w:sdt>";
        else if (i % 40 == 0)
            body += "<w:commentRangeStart w:id=\"" + std::to_string(i) + "\"/>" + item(i) +
                    "<w:commentRangeEnd w:id=\"" + std::to_string(i) + "\"/>";
        else if (i == 500)
            body += item(i, "<w:sectPr/>");
        else
            body += item(i);
    }
    body += "<w:sectPr/>";
    const Package package = package_of(body, {{"word/numbering.xml", numbering}});
    Result<DisplayDocument> preview = read_preview(package);
    ASSERT_TRUE(preview);

    // The same body read in one go.
    StoryContext context = new_story_context();
    // The order matters: document_numbering needs the style sheet, so the styles are read first.
    // The context must be given the same styles, numbering and part name as the package yields, or
    // the blocks would differ for reasons that have nothing to do with the cut.
    auto sheet = std::make_shared<const StyleSheet>(read_document_styles(package));
    context.style_sheet = sheet;
    context.numbering = std::make_shared<const Numbering>(document_numbering(package, *sheet));
    context.part = std::make_shared<const std::string>("word/document.xml");
    Result<XmlElement> root = parse_xml(document(body));
    ASSERT_TRUE(root);
    std::vector<DisplayBlock> whole;
    // The children belong to root, which therefore has to outlive this call. Each read needs a
    // fresh context, as list counters run on from one paragraph to the next.
    read_story_blocks(context, child(*root, "w:body")->children, whole);

    // Taken as a non-const reference so that the pages can be cleared in place, before the blocks
    // are compared as whole values.
    std::vector<DisplayBlock>& blocks = preview->stories[0].blocks;
    std::vector<DisplayParagraph*> paragraphs;
    paragraph_blocks(blocks, paragraphs);
    for (DisplayParagraph* paragraph : paragraphs) paragraph->page = 0;  // not estimated in one go
    // Checked first because the loop below indexes both lists. The loop then stops at the first
    // differing block, as one wrong list number would make the later ones differ as well.
    ASSERT_EQ(blocks.size(), whole.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) ASSERT_EQ(blocks[i], whole[i]) << "block " << i;

    // Labels reach the end of the list, on each side.
    const DisplayParagraph& last = *paragraphs.back();
    ASSERT_TRUE(last.list_label);
    EXPECT_EQ(paragraph_texts(preview->stories[0]).back(), "item 699");
    ASSERT_EQ(preview->sections.size(), 2u);
    // Only item 500 ends a section inside the body, so the loop finds its index. That index is
    // 510, not 500: the ten tables before it (25, 75, up to 475) hold two paragraphs each.
    std::size_t first_section_end = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        if (paragraphs[i]->ends_section) first_section_end = i;
    EXPECT_EQ(preview->sections[0].last_paragraph, first_section_end);
    EXPECT_EQ(preview->sections[1].last_paragraph, paragraphs.size() - 1);
}

TEST(PreviewReader, PicturesAndFonts) {
    // The length is given explicitly: the eight bytes of the PNG signature plus the four of
    // "rest".
    const std::string png("\x89PNG\r\n\x1A\nrest", 12);
    auto picture = [](std::string_view id) {
        return "<w:r><w:drawing><wp:extent cx=\"10\" cy=\"20\"/><a:blip r:embed=\"" + std::string(id) +
               "\"/></w:drawing></w:r>";
    };
    // rId1 is used twice to see that two pictures share one copy of the bytes. The second
    // paragraph names a font, for the font list at the end.
    const std::string body = "<w:p>" + picture("rId1") + picture("rId1") + picture("rId2") + picture("rId3") +
                             picture("rId4") + picture("rId5") + "</w:p>" +
                             "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>a</w:t></w:r></w:p>";
    // Covers the ways a target can resolve: relative to the word folder, absolute from the package
    // root (rId4), to a part that does not exist (rId3), and external (rId5), which has no part in
    // the package at all.
    const std::string rels = relationships(
        relationship("rId1", "image", "media/a.png") + relationship("rId2", "image", "media/b.bin") +
        relationship("rId3", "image", "media/none.png") + relationship("rId4", "image", "/word/media/c.gif") +
        "<Relationship Id=\"rId5\" Type=\"x\" Target=\"http://example.invalid/d.png\" TargetMode=\"External\"/>");
    auto preview = read_preview(package_of(body, {{"word/_rels/document.xml.rels", rels},
                                                  {"word/media/a.png", png},
                                                  {"word/media/b.bin", "BM123456"},
                                                  {"word/media/c.gif", "GIF89a..."}}));
    ASSERT_TRUE(preview);
    const auto& images = preview->stories[0].blocks[0].paragraph()->images;
    // Each of the six pictures keeps its entry, whether or not its bytes could be found, so the
    // placeholders in the text and the entries here stay in step.
    ASSERT_EQ(images.size(), 6u);
    ASSERT_TRUE(images[0].data);
    EXPECT_EQ(*images[0].data, png);
    EXPECT_EQ(images[0].format, ImageFormat::Png);
    EXPECT_EQ(images[0].data.get(), images[1].data.get());  // held once
    // Every picture stands in the text as "[image]", seven bytes, so the second one starts at 7.
    EXPECT_EQ(images[1].offset, 7u);
    // This part exists, but its content is in no format the preview takes, so both data and format
    // stay unset.
    EXPECT_FALSE(images[2].data);
    EXPECT_FALSE(images[2].format);
    EXPECT_FALSE(images[3].data);
    EXPECT_EQ(images[4].format, ImageFormat::Gif);
    EXPECT_FALSE(images[5].data);
    // No run asks for Times New Roman; it comes from the first paragraph and the defaults, as
    // there is no styles part. The fonts are listed in order of first use, not by name.
    EXPECT_EQ(preview->fonts, (std::vector<std::string>{"Times New Roman", "Arial"}));
}

// ---- Agreement with LibreOffice on a document it wrote ----

const std::filesystem::path fixtures = VANTOREL_FIXTURES;

// One stretch of paragraph text with its change: "" unchanged, "ins", "del", "fmt".
using Segments = std::vector<std::pair<std::string, std::string>>;

// Joins neighbours with equal labels, so that the two sides may split their text into runs
// differently and still agree: "ab" and "c", both "ins", become one "abc". Empty text is ignored
// and never starts a segment.
void add_segment(Segments& segments, std::string_view text, const std::string& label) {
    if (text.empty()) return;
    if (!segments.empty() && segments.back().second == label) {
        segments.back().first += text;
    } else {
        segments.emplace_back(std::string(text), label);
    }
}

// Folds moves into insertions and deletions, because the LibreOffice side has no label of its own
// for them. A mark wins over a formatting change: an inserted run that is also reformatted gives
// "ins".
std::string our_label(const DisplayRun& run) {
    if (run.mark == RevisionMark::Inserted || run.mark == RevisionMark::MovedTo) return "ins";
    if (run.mark == RevisionMark::Deleted || run.mark == RevisionMark::MovedFrom) return "del";
    return run.formatting_changed ? "fmt" : "";
}

// Our paragraph as LibreOffice's text portions show it: without the results
// of page fields and note references (LibreOffice gives those as field and
// note portions), and, in a note, without the note's own number and the tab
// after it (LibreOffice shows the number as the note's label, not as text).
// LibreOffice shows a paragraph property change as a redline over the
// paragraph's text ("pfmt" here) where no other change covers it.
Segments our_segments(const DisplayParagraph& paragraph, bool in_note) {
    std::string text;
    std::string labels;  // one label code per byte
    // The position in this list is the code stored in labels. Every label that can arise below
    // must be in it, since the code is used as an index again at the end.
    std::vector<std::string> names = {"", "ins", "del", "fmt", "pfmt"};
    for (const DisplayRun& run : paragraph.runs) {
        text += run.text;
        std::string label = our_label(run);
        // Only runs without a change of their own take the paragraph's change.
        if (label.empty() && paragraph.properties_changed) label = "pfmt";
        auto code = static_cast<char>(std::find(names.begin(), names.end(), label) - names.begin());
        labels.append(run.text.size(), code);
    }
    // Text, labels and keep run in parallel, one entry per byte. Bytes are only marked here and
    // dropped at the end, so the offsets of the page fields stay valid throughout.
    std::vector<bool> keep(text.size(), true);
    for (const PageFieldMark& field : paragraph.page_fields)
        for (std::size_t i = field.start; i < field.start + field.length; ++i) keep[i] = false;
    // Note numbers are digits, or letters (i, ii, iii for endnotes).
    const auto number_character = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    // Cuts note references: in "a[12]b" the bracket is at 1 and the digits end at 4, so bytes 1 to
    // 4 go and "ab" is left. Since letters count as well, the "[image]" placeholder is cut too.
    // Brackets that are empty or hold a space stay.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '[') continue;
        std::size_t j = i + 1;
        while (j < text.size() && number_character(text[j])) ++j;
        if (j > i + 1 && j < text.size() && text[j] == ']')
            for (std::size_t k = i; k <= j; ++k) keep[k] = false;
    }
    if (in_note) {
        std::size_t j = 0;
        while (j < text.size() && number_character(text[j])) ++j;
        // The tab must follow the number directly: "ii\tText" loses its first three bytes, while a
        // note that opens with an ordinary word and a space keeps it.
        if (j > 0 && j < text.size() && text[j] == '\t') {
            for (std::size_t k = 0; k <= j; ++k) keep[k] = false;
        }
    }
    Segments segments;
    // Goes byte by byte and leaves the joining to add_segment. The bytes of one run share a label,
    // so a multibyte character comes back together.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (keep[i]) add_segment(segments, text.substr(i, 1), names[static_cast<unsigned char>(labels[i])]);
    return segments;
}

Segments lo_segments(const nlohmann::json& paragraph) {
    Segments segments;
    for (const auto& portion : paragraph.at("portions")) {
        // A portion is an array of kind, text and redline type. Fields, notes and other kinds are
        // skipped here, which is what our_segments mirrors by cutting their text.
        if (portion.at(0) != "Text") continue;
        const std::string redline = portion.at(2);
        // An unknown redline type is passed on as it is, so it shows up as a mismatch instead of
        // being taken for unchanged text.
        const std::string label = redline == "Insert"            ? "ins"
                                  : redline == "Delete"          ? "del"
                                  : redline == "Format"          ? "fmt"
                                  : redline == "ParagraphFormat" ? "pfmt"
                                                                 : redline;
        add_segment(segments, portion.at(1).get<std::string>(), label);
    }
    return segments;
}

// Paragraphs that show no text are left out on both sides: LibreOffice reads
// a paragraph that only carries a section break, and a vertically merged
// cell's continuation, as no paragraph at all.
std::vector<Segments> our_story(const Story& story) {
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(story.blocks, paragraphs);
    std::vector<Segments> out;
    for (const DisplayParagraph* paragraph : paragraphs) {
        Segments segments =
            our_segments(*paragraph, story.kind == StoryKind::Footnotes || story.kind == StoryKind::Endnotes);
        if (!segments.empty()) out.push_back(std::move(segments));
    }
    return out;
}

std::vector<Segments> lo_story(const nlohmann::json& paragraphs) {
    std::vector<Segments> out;
    for (const auto& paragraph : paragraphs) {
        Segments segments = lo_segments(paragraph);
        if (!segments.empty()) out.push_back(std::move(segments));
    }
    return out;
}

// Puts a story into one string, a line for each paragraph, such as "ab{ins:c}", so that a failed
// comparison prints something readable.
std::string show(const std::vector<Segments>& story) {
    std::string out;
    for (const Segments& paragraph : story) {
        for (const auto& [text, label] : paragraph) out += label.empty() ? text : "{" + label + ":" + text + "}";
        out += "\n";
    }
    return out;
}

// Returns the first story of that kind, or null. The pointer leads into the document, which must
// outlive it.
const Story* story_of_kind(const DisplayDocument& document, StoryKind kind) {
    for (const Story& story : document.stories)
        if (story.kind == kind) return &story;
    return nullptr;
}

// Everything the stored (or freshly made) LibreOffice report says about the
// fixture must hold for our preview of the same file.
void expect_agreement(const DisplayDocument& preview, const nlohmann::json& lo) {
    const Story* body = story_of_kind(preview, StoryKind::Body);
    // A failed ASSERT leaves only this function; the caller goes on.
    ASSERT_TRUE(body);
    EXPECT_EQ(show(our_story(*body)), show(lo_story(lo.at("body"))));
    for (auto [kind, key] :
         {std::pair{StoryKind::Footnotes, "footnotes"}, std::pair{StoryKind::Endnotes, "endnotes"}}) {
        const Story* notes = story_of_kind(preview, kind);
        // An empty list in the report means that the preview must have no such story at all, not
        // an empty one.
        if (lo.at(key).empty()) {
            EXPECT_FALSE(notes) << key;
            continue;
        }
        ASSERT_TRUE(notes) << key;
        EXPECT_EQ(show(our_story(*notes)), show(lo_story(lo.at(key)))) << key;
    }

    // Header and footer texts: the same set on both sides, by kind and type.
    std::set<std::tuple<std::string, std::string, std::string>> ours;
    // Collected in a set because the two sides count differently: we have one story per part,
    // while LibreOffice may repeat a text under several page styles.
    for (const Story& story : preview.stories) {
        if (story.kind != StoryKind::Header && story.kind != StoryKind::Footer) continue;
        for (const Segments& paragraph : our_story(story)) {
            std::string text;
            for (const auto& segment : paragraph) text += segment.first;
            ours.emplace(story.kind == StoryKind::Header ? "header" : "footer", "", text);
        }
    }
    std::set<std::tuple<std::string, std::string, std::string>> theirs;
    for (const auto& [name, style] : lo.at("page_styles").items()) {
        for (const char* kind : {"header", "footer"}) {
            for (const auto& [type, paragraphs] : style.at(kind).items()) {
                for (const auto& text : paragraphs) {
                    // Field results are not text portions (see our_segments): cut the page number.
                    std::string shown = text;
                    // Keeps the seven bytes of ", page " and drops what follows: "Draft, page 3"
                    // becomes "Draft, page ", the same as our side once the field result is cut.
                    if (auto at = shown.find(", page "); at != std::string::npos) shown = shown.substr(0, at + 7);
                    if (!shown.empty()) theirs.emplace(kind, "", shown);
                }
            }
        }
    }
    EXPECT_EQ(ours, theirs);

    // Each section's page size is that of the page style LibreOffice uses for
    // the section's first paragraph.
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(body->blocks, paragraphs);
    // Only moves forward, so when a text occurs in more than one section, the later section is
    // matched to a later paragraph.
    std::size_t lo_next = 0;
    for (std::size_t i = 0; i < preview.sections.size(); ++i) {
        // A section starts right after the last paragraph of the one before. value() throws if an
        // earlier section has none, so the fixtures need a paragraph in each section but the last.
        std::size_t first = i == 0 ? 0 : preview.sections[i - 1].last_paragraph.value() + 1;
        auto joined = [](const Segments& segments) {
            std::string text;
            for (const auto& segment : segments) text += segment.first;
            return text;
        };
        // Finds the first paragraph from there on that shows text, since one without text cannot
        // be looked up in the report.
        std::string text;
        while (first < paragraphs.size() && text.empty()) text = joined(our_segments(*paragraphs[first++], false));
        const auto& lo_body = lo.at("body");
        while (lo_next < lo_body.size() && joined(lo_segments(lo_body[lo_next])) != text) ++lo_next;
        ASSERT_LT(lo_next, lo_body.size()) << text;
        const auto& style = lo.at("page_styles").at(lo_body[lo_next].at("page_style").get<std::string>());
        // The report gives hundredths of a millimetre, 2540 to the inch, against 1440 twips: 29700
        // gives about 16837.8, which the tolerance of 2 lets match a width of 16838.
        auto twips = [](const nlohmann::json& mm100) {
            return static_cast<double>(mm100.get<int>()) * 1440.0 / 2540.0;
        };
        EXPECT_NEAR(preview.sections[i].page_width, twips(style.at("width")), 2.0) << "section " << i;
        EXPECT_NEAR(preview.sections[i].page_height, twips(style.at("height")), 2.0) << "section " << i;
    }
}

nlohmann::json read_json(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions turned off, bad JSON gives a discarded value here, and the failure appears
    // at the caller's first at().
    return nlohmann::json::parse(buffer.str(), nullptr, false);
}

// Compares with the stored report, then, where LibreOffice is installed,
// with a fresh one.
void expect_agreement_with_libreoffice(const DisplayDocument& preview, const std::string& name) {
    {
        // The braces end this trace before the fresh run, so that each failure names the report it
        // came from.
        SCOPED_TRACE("stored LibreOffice report of " + name);
        expect_agreement(preview, read_json(fixtures / (name + ".stories.json")));
    }
    const test::LibreOfficeRun run =
        test::run_libreoffice_script(fixtures / "preview_stories.py", {(fixtures / (name + ".docx")).string()});
    // Skipping returns from this function and marks the whole test as skipped, unless the stored
    // report has already made it fail. Callers therefore make this their last step.
    if (!run.missing.empty()) GTEST_SKIP() << run.missing << ": " << name << " compared with the stored report only";
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const nlohmann::json fresh = nlohmann::json::parse(run.out);
    SCOPED_TRACE("fresh LibreOffice report of " + name);
    // A fresh report is keyed by file name, whereas a stored one holds the report of its one file
    // directly.
    expect_agreement(preview, fresh.at(name + ".docx"));
}

TEST(PreviewLibreOffice, StoriesTextsAndMarksAgree) {
    auto package = open_package(fixtures / "preview_stories.docx");
    ASSERT_TRUE(package) << package.error().to_string();
    auto preview = read_preview(*package);
    ASSERT_TRUE(preview) << preview.error().to_string();

    // The story list as LibreOffice wrote the file: body, notes, and one
    // story per header and footer part.
    std::vector<StoryKind> kinds;
    for (const Story& story : preview->stories) kinds.push_back(story.kind);
    // Has to stop the test, as the next lines index three entries.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds[0], StoryKind::Body);
    EXPECT_EQ(kinds[1], StoryKind::Footnotes);
    EXPECT_EQ(kinds[2], StoryKind::Endnotes);
    ASSERT_EQ(preview->sections.size(), 3u);
    // The first section shows its own first, even and default headers.
    auto header_text = [&](std::size_t section, HeaderFooterType type) {
        // Looks the type up among the section's own and inherited headers and follows the index to
        // the story. "none" has no line end, so it cannot equal a header text shown by show.
        for (const auto& [kind, index] : preview->sections[section].headers)
            if (kind == type) return show(our_story(preview->stories[index]));
        return std::string("none");
    };
    EXPECT_EQ(header_text(0, HeaderFooterType::First), "First header text\n");
    EXPECT_EQ(header_text(0, HeaderFooterType::Even), "Even header text\n");
    EXPECT_EQ(header_text(0, HeaderFooterType::Default), "Default header text\n");
    EXPECT_EQ(header_text(1, HeaderFooterType::Default), "Landscape header\n");
    EXPECT_EQ(header_text(2, HeaderFooterType::Default), "Default header text\n");
    EXPECT_TRUE(preview->even_and_odd_headers);
    // The page-number footer carries a PAGE field.
    bool page_field = false;
    for (const Story& story : preview->stories) {
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* paragraph : paragraphs)
            for (const PageFieldMark& field : paragraph->page_fields)
                page_field |= story.kind == StoryKind::Footer && field.kind == PageFieldKind::Page;
    }
    EXPECT_TRUE(page_field);
    // List labels and the merged table.
    std::vector<std::string> labels;
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(preview->stories[0].blocks, paragraphs);
    // Writes each label as current text, a bar, and the original text if there is one. "2.|3." is
    // an item that now reads 2. but was 3. before the tracked changes.
    for (const DisplayParagraph* paragraph : paragraphs)
        if (paragraph->list_label)
            labels.push_back(paragraph->list_label->text + "|" + paragraph->list_label->original_text.value_or(""));
    EXPECT_EQ(labels, (std::vector<std::string>{"1.|", "2.|", "2.|3.", "a)|"}));
    const DisplayTable* table = nullptr;
    for (const DisplayBlock& block : preview->stories[0].blocks)
        if (block.table()) table = block.table();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->grid, (std::vector<std::int32_t>{2880, 2880, 2880}));
    // The first cell of row 0 covers two of the three columns, so its cell 1 stands above cell 2
    // of row 1. Those two form the vertical merge.
    EXPECT_EQ(table->rows[0].cells.at(0).grid_span, 2);
    EXPECT_EQ(table->rows[0].cells.at(1).vertical_merge, VerticalMerge::Restart);
    EXPECT_EQ(table->rows[1].cells.at(2).vertical_merge, VerticalMerge::Continue);

    expect_agreement_with_libreoffice(*preview, "preview_stories");
}

// The model's invariants, on every paragraph LibreOffice's documents give.
TEST(PreviewLibreOffice, ParagraphInvariantsHold) {
    for (const char* name : {"preview_stories.docx", "preview_marks.docx"}) {
        auto package = open_package(fixtures / name);
        ASSERT_TRUE(package);
        auto preview = read_preview(*package);
        ASSERT_TRUE(preview);
        for (const Story& story : preview->stories) {
            std::vector<const DisplayParagraph*> paragraphs;
            paragraph_blocks(story.blocks, paragraphs);
            for (const DisplayParagraph* paragraph : paragraphs) {
                std::string text;
                for (std::size_t i = 0; i < paragraph->runs.size(); ++i) {
                    const DisplayRun& run = paragraph->runs[i];
                    EXPECT_FALSE(run.text.empty());
                    if (i > 0) {
                        const DisplayRun& before = paragraph->runs[i - 1];
                        // Neighbouring runs must differ in mark or in formatting change; equal
                        // ones should have been joined into one.
                        EXPECT_FALSE(before.mark == run.mark && before.formatting_changed == run.formatting_changed);
                    }
                    text += run.text;
                }
                std::size_t spans = 0;
                for (std::size_t i = 0; i < paragraph->style_spans.size(); ++i) {
                    EXPECT_GT(paragraph->style_spans[i].length, 0u);
                    if (i > 0) {
                        EXPECT_NE(paragraph->style_spans[i - 1].style, paragraph->style_spans[i].style);
                    }
                    spans += paragraph->style_spans[i].length;
                }
                // The style spans cover the text exactly, with no gap and no rest, so a reader can
                // walk them by adding up lengths.
                EXPECT_EQ(spans, text.size()) << story.name << ": " << text;
                std::size_t last = 0;
                for (const BreakMark& mark : paragraph->breaks) {
                    EXPECT_LE(mark.offset, text.size());
                    // Breaks are in text order; two may share an offset, and one may sit at the
                    // very end of the text.
                    EXPECT_GE(mark.offset, last);
                    last = mark.offset;
                }
                for (const PageFieldMark& field : paragraph->page_fields)
                    EXPECT_LE(field.start + field.length, text.size());
                for (const ImageRef& image : paragraph->images) EXPECT_EQ(text.substr(image.offset, 7), "[image]");
                // Pages are estimated for the body only: its paragraphs have a page of at least 1,
                // and those of every other story have 0.
                EXPECT_EQ(paragraph->page == 0, story.kind != StoryKind::Body) << story.name;
            }
        }
    }
}

// Moves, paragraph property changes, paragraph marks and table rows, as
// LibreOffice writes them back from a hand-made document.
TEST(PreviewLibreOffice, EveryKindOfChangeAgrees) {
    auto package = open_package(fixtures / "preview_marks.docx");
    ASSERT_TRUE(package) << package.error().to_string();
    auto preview = read_preview(*package);
    ASSERT_TRUE(preview) << preview.error().to_string();
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(preview->stories.at(0).blocks, paragraphs);
    // Finds the first paragraph whose text starts with the prefix and gives the marks of its runs
    // along with the paragraph. If there is none, it records a failure and returns the first
    // paragraph, so that the checks using the pointer can still run.
    auto marks_of = [&](std::string_view prefix) {
        for (const DisplayParagraph* paragraph : paragraphs) {
            std::string text;
            std::vector<RevisionMark> marks;
            for (const DisplayRun& run : paragraph->runs) {
                text += run.text;
                marks.push_back(run.mark);
            }
            if (text.starts_with(prefix)) return std::pair{marks, paragraph};
        }
        ADD_FAILURE() << prefix;
        return std::pair{std::vector<RevisionMark>{}, paragraphs.front()};
    };
    using M = RevisionMark;
    // The model keeps the two ends of a move apart from plain deletions and insertions; only the
    // comparison with LibreOffice folds them together.
    EXPECT_EQ(marks_of("Moved").first, (std::vector<M>{M::None, M::MovedFrom, M::None}));
    EXPECT_EQ(marks_of("Arrived").first, (std::vector<M>{M::None, M::MovedTo, M::None}));
    EXPECT_TRUE(marks_of("Centred").second->properties_changed);
    // This is the paragraph's own mark, held separately from the marks of its runs.
    EXPECT_EQ(marks_of("A whole").second->mark, M::Inserted);
    EXPECT_EQ(marks_of("A paragraph taken").second->mark, M::Deleted);
    const DisplayTable* table = nullptr;
    for (const DisplayBlock& block : preview->stories[0].blocks)
        if (block.table()) table = block.table();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 3u);
    // Table rows carry their own mark too, apart from those of the paragraphs in their cells.
    EXPECT_EQ(table->rows[0].mark, M::None);
    EXPECT_EQ(table->rows[1].mark, M::Inserted);
    EXPECT_EQ(table->rows[2].mark, M::Deleted);
    EXPECT_FALSE(marks_of("Moved").second->revision_ids.empty());
    expect_agreement_with_libreoffice(*preview, "preview_marks");
}

}  // namespace
}  // namespace vantorel
