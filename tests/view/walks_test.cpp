#include "document/view/walks.h"

#include <gtest/gtest.h>

#include "document/display/reader.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

std::string p_text(const char* text) { return std::string("<w:p><w:r><w:t>") + text + "</w:t></w:r></w:p>"; }
std::string cell_row(const std::string& inner) { return "<w:tr><w:tc>" + inner + "</w:tc></w:tr>"; }

Part footnotes(const std::string& notes) {
    return {"word/footnotes.xml",
            std::string("<w:footnotes") + word_namespaces() + ">" +
                R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)" +
                R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p/></w:footnote>)" + notes +
                "</w:footnotes>"};
}

std::string element_text_of(const XmlElement& element) {
    std::string text;
    text_content(element, text);
    return text;
}

TEST(CommentStoryBlocks, IndexesFollowTheParagraphBlocksOrder) {
    Package package = word_package(
        p_text("one") + "<w:tbl>" + cell_row(p_text("two")) + cell_row(p_text("three")) + "</w:tbl>" + p_text("four"),
        {footnotes(R"(<w:footnote w:id="1">)" + p_text("five") + "</w:footnote>")});
    std::vector<std::pair<std::size_t, std::string>> visited;
    auto stories =
        comment_story_blocks(package, [&](std::size_t index, XmlElement& paragraph, const StoryContext& context) {
            visited.emplace_back(index, element_text_of(paragraph));
            if (index == 4) {
                EXPECT_EQ(context.note_id, std::optional<std::string>("1"));
                set_attr(paragraph, "w14:paraId", "00AB");
                return true;
            }
            return false;
        });
    ASSERT_TRUE(stories) << stories.error().to_string();
    EXPECT_EQ(visited, (std::vector<std::pair<std::size_t, std::string>>{
                           {0, "one"}, {1, "two"}, {2, "three"}, {3, "four"}, {4, "five"}}));
    ASSERT_EQ(stories->size(), 2u);  // no endnotes part
    EXPECT_FALSE((*stories)[0].modified);
    EXPECT_TRUE((*stories)[1].modified);
    EXPECT_EQ((*stories)[1].source.part, "word/footnotes.xml");
    EXPECT_TRUE(find_element((*stories)[1].root, "w:p"));

    // The same order as the preview's paragraphs, story after story.
    auto preview = read_preview(package);
    ASSERT_TRUE(preview) << preview.error().to_string();
    std::vector<std::string> texts;
    for (const Story& story : preview->stories) {
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* p : paragraphs) {
            std::string text;
            for (const DisplayRun& r : p->runs) text += r.text;
            texts.push_back(text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three", "four", "five"}));
}

TEST(CommentStoryBlocks, StrayParagraphsTheReaderIgnoresAreNotCounted) {
    // A w:p directly inside w:tbl or w:tr is no paragraph of the preview.
    Package package = word_package("<w:tbl>" + p_text("stray") + "<w:tr>" + p_text("stray too") + "<w:tc>" +
                                   p_text("cell") + "</w:tc></w:tr></w:tbl>" + p_text("after"));
    std::vector<std::string> visited;
    auto stories = comment_story_blocks(package, [&](std::size_t, XmlElement& paragraph, const StoryContext&) {
        visited.push_back(element_text_of(paragraph));
        return false;
    });
    ASSERT_TRUE(stories);
    EXPECT_EQ(visited, (std::vector<std::string>{"cell", "after"}));
}

TEST(CommentStoryBlocks, ListingErrorsAreReturned) {
    Package package;
    package.parts.push_back({"word/document.xml", "<w:document"});
    EXPECT_FALSE(comment_story_blocks(package, [](std::size_t, XmlElement&, const StoryContext&) { return false; }));
}

constexpr const char* two_changes =
    R"(<w:p><w:r><w:t xml:space="preserve">Pay </w:t></w:r><w:del w:id="1"><w:r><w:delText>ten</w:delText></w:r></w:del>)"
    R"(<w:ins w:id="2"><w:r><w:t>twenty</w:t></w:r></w:ins><w:r><w:t xml:space="preserve"> days and </w:t></w:r>)"
    R"(<w:ins w:id="3"><w:r><w:t>net</w:t></w:r></w:ins></w:p>)";
constexpr const char* inserted_paragraph =
    R"(<w:p><w:pPr><w:rPr><w:ins w:id="4"/></w:rPr></w:pPr><w:ins w:id="5"><w:r><w:t>New</w:t></w:r></w:ins></w:p>)";

TEST(StoryBlocksWithNotes, NumbersChangesLikeTheChangeList) {
    Package package = word_package(p_text("a") + two_changes + p_text("b") + inserted_paragraph);
    std::vector<std::pair<std::size_t, std::size_t>> visits;  // first change, parts (0: none)
    auto walk = story_blocks_with_notes(package, [&](const ChangeVisit& visit, XmlElement& block) {
        EXPECT_EQ(block.name, "w:p");
        visits.emplace_back(visit.first_change, visit.changes ? visit.changes->parts.size() : 0);
        return false;
    });
    ASSERT_TRUE(walk) << walk.error().to_string();
    EXPECT_EQ(visits, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {2, 0}}));
    EXPECT_EQ(walk->change_count, 3u);
}

TEST(StoryBlocksWithNotes, RowsStoriesAndSkippedParts) {
    const std::string deleted_row =
        R"(<w:tr><w:trPr><w:del w:id="9"/></w:trPr><w:tc>)" + p_text("gone") + "</w:tc></w:tr>";
    const std::string nested_change =
        "<w:tr><w:tc><w:tbl>" + cell_row(R"(<w:p><w:ins w:id="10"><w:r><w:t>deep</w:t></w:r></w:ins></w:p>)") +
        cell_row(R"(<w:p><w:ins w:id="11"><w:r><w:t>deeper</w:t></w:r></w:ins></w:p>)") + "</w:tbl></w:tc></w:tr>";
    const std::string body =
        "<w:tbl>" + cell_row(p_text("same")) + "<w:sdt><w:sdtContent>" + deleted_row + "</w:sdtContent></w:sdt>" +
        nested_change + "</w:tbl>" + R"(<w:sdt><w:sdtContent>)" + inserted_paragraph + "</w:sdtContent></w:sdt>" +
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr></w:pPr></w:p>)" +
        R"(<w:sectPr><w:headerReference w:type="default" r:id="rId2"/></w:sectPr>)";
    const std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header2.xml"/>)"
        R"(</Relationships>)";
    Package package = word_package(body, {{"word/_rels/document.xml.rels", rels},
                                          footnotes(""),                         // separators only
                                          {"word/header1.xml", "<w:hdr><w:p>"},  // does not parse
                                          {"word/header2.xml", std::string("<w:hdr") + word_namespaces() + ">" +
                                                                   inserted_paragraph + "</w:hdr>"}});
    std::vector<std::pair<std::size_t, std::string>> visits;
    auto walk = story_blocks_with_notes(package, [&](const ChangeVisit& visit, XmlElement& block) {
        visits.emplace_back(visit.first_change, block.name + ":" + element_text_of(block));
        set_attr(block, "w:rsidR", "00000001");
        return true;
    });
    ASSERT_TRUE(walk) << walk.error().to_string();
    EXPECT_EQ(visits, (std::vector<std::pair<std::size_t, std::string>>{
                          {0, "w:tr:gone"}, {1, "w:tr:deepdeeper"}, {2, "w:p:New"}, {3, "w:p:New"}}));
    EXPECT_EQ(walk->change_count, 4u);
    // Body, footnotes (nothing visited), the readable header.
    ASSERT_EQ(walk->stories.size(), 3u);
    EXPECT_TRUE(walk->stories[0].modified);
    EXPECT_FALSE(walk->stories[1].modified);
    EXPECT_EQ(walk->stories[2].source.part, "word/header2.xml");
    EXPECT_TRUE(walk->stories[2].modified);

    auto preview = read_preview(package);
    ASSERT_TRUE(preview) << preview.error().to_string();
    EXPECT_EQ(changed_blocks(preview->stories).size(), 4u);
}

TEST(StoryWalks, DeepNestingAgreesWithThePreview) {
    // Tables and content controls nested past the reader's limit are left out
    // by the preview, so the walks leave them out too.
    std::string inner = p_text("bottom") + R"(<w:p><w:ins w:id="1"><w:r><w:t>new</w:t></w:r></w:ins></w:p>)";
    for (int level = 0; level < 300; ++level) {
        inner = (level % 3 == 0 ? "<w:sdt><w:sdtContent>" + inner + "</w:sdtContent></w:sdt>"
                                : "<w:tbl><w:tr><w:tc>" + inner + p_text("cell") + "</w:tc></w:tr></w:tbl>");
    }
    Package package = word_package(inner + p_text("after"));
    auto preview = read_preview(package);
    ASSERT_TRUE(preview) << preview.error().to_string();
    std::size_t preview_paragraphs = 0;
    for (const Story& story : preview->stories) {
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        preview_paragraphs += paragraphs.size();
    }
    std::size_t visited = 0;
    auto stories = comment_story_blocks(package, [&](std::size_t, XmlElement&, const StoryContext&) {
        ++visited;
        return false;
    });
    ASSERT_TRUE(stories);
    EXPECT_EQ(visited, preview_paragraphs);
    EXPECT_GT(visited, 1u);
    EXPECT_LT(visited, 203u);  // the deepest paragraphs are beyond the limit
    auto walk = story_blocks_with_notes(package, [](const ChangeVisit&, XmlElement&) { return false; });
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->change_count, changed_blocks(preview->stories).size());
}

TEST(ReadParagraphWithChanges, RevisionElementsFindTheirParts) {
    auto root = parse_xml(
        std::string("<w:body") + word_namespaces() + ">" +
        R"(<w:p><w:pPr><w:rPr><w:ins w:id="2"/></w:rPr><w:pPrChange w:id="1"><w:pPr/></w:pPrChange></w:pPr>)"
        R"(<w:ins w:id="3"><w:r><w:t>a</w:t></w:r></w:ins>)"
        R"(<w:ins w:id="4"><w:r/></w:ins>)"
        R"(<w:r><w:t xml:space="preserve"> x </w:t></w:r>)"
        R"(<w:del w:id="5"><w:r><w:rPr><w:rPrChange w:id="6"><w:rPr/></w:rPrChange></w:rPr><w:delText>b</w:delText></w:r></w:del>)"
        R"(<w:r><w:t xml:space="preserve"> tail</w:t></w:r></w:p></w:body>)");
    ASSERT_TRUE(root) << root.error().to_string();
    const XmlElement& p = *child(*root, "w:p");
    ParagraphChanges changes = read_paragraph_with_changes(new_story_context(), p);
    // Properties part, «a», «b», then the paragraph mark alone after « tail».
    ASSERT_EQ(changes.parts.size(), 4u);
    EXPECT_TRUE(changes.parts[0].includes_properties);
    EXPECT_TRUE(changes.parts[3].includes_mark);
    EXPECT_EQ(changes.part_offsets,
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 1}, {4, 5}, {10, 10}}));
    // w:ins of the mark, w:pPrChange, «a», the empty w:ins at the end of «a», w:del of «b», its w:rPrChange.
    EXPECT_EQ(changes.element_parts, (std::vector<std::size_t>{3, 0, 1, 1, 2, 2}));
    std::vector<std::string> names;
    walk_revision_elements(p, [&](const XmlElement& element) { names.push_back(element.name); });
    EXPECT_EQ(names, (std::vector<std::string>{"w:ins", "w:pPrChange", "w:ins", "w:ins", "w:del", "w:rPrChange"}));
    ASSERT_EQ(changes.child_ranges.size(), 6u);
    EXPECT_EQ(changes.child_ranges[1], (ByteRange{0, 1}));
    EXPECT_EQ(changes.child_ranges[2], (ByteRange{1, 1}));
    EXPECT_EQ(changes.child_ranges[3], (ByteRange{1, 4}));
    EXPECT_EQ(changes.child_ranges[4], (ByteRange{4, 5}));
    EXPECT_EQ(changes.child_ranges[5], (ByteRange{5, 10}));
}

}  // namespace
}  // namespace vantorel
