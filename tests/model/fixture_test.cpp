// A word/document.xml written by python-docx (fixtures/make_fixtures.py),
// read end to end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "document/model/document_model.h"
#include "support/xml/xml.h"

using namespace vantorel;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string item_texts(const Paragraph& p) {
    std::string out;
    for (const ContentItem& item : p.content()) {
        out += '[';
        out += item.has_text() ? item.text() : std::string_view("#");
        out += ']';
    }
    return out;
}

}  // namespace

TEST(PythonDocxDocument, ReadsEndToEnd) {
    std::string text = read_file(std::string(VANTOREL_FIXTURES) + "/python_docx_document.xml");
    ASSERT_FALSE(text.empty());
    auto root = parse_xml(text);
    ASSERT_TRUE(root.has_value()) << root.error().to_string();

    RelationshipKeys keys{{"rId9", "ext:https://example.invalid/"}};
    std::uint64_t counter = 0;
    auto model = parse_document_body(*root, ParseContext{keys, counter, true});
    ASSERT_TRUE(model.has_value()) << model.error().to_string();
    EXPECT_EQ(model->body_index, 0u);
    ASSERT_TRUE(model->section_properties);
    EXPECT_TRUE(model->trailing_markers.empty());
    ASSERT_EQ(model->blocks.size(), 9u);

    const auto& blocks = model->blocks;
    const std::string ffc = "\xEF\xBF\xBC";
    EXPECT_EQ(blocks[0].text(), "Model fixture");
    ASSERT_TRUE(blocks[0].as_paragraph()->properties);

    // Words split over bold, plain and italic runs, and an apostrophe run.
    const Paragraph& split = *blocks[1].as_paragraph();
    EXPECT_EQ(item_texts(split), "[Hello][ ][world][,][ ][don\u2019t][ ][stop][.]");
    EXPECT_EQ(split.content()[0].pieces().size(), 2u);
    EXPECT_EQ(split.content()[2].pieces().size(), 2u);
    EXPECT_NE(split.content()[2].pieces()[0].run_format->key, split.content()[2].pieces()[1].run_format->key);
    EXPECT_EQ(blocks[1].word_count, 4u);

    EXPECT_EQ(blocks[2].text(), "Before\tafter" + ffc + "next line");
    EXPECT_EQ(blocks[2].as_paragraph()->content()[1].kind, TokenKind::Tab);
    EXPECT_EQ(blocks[2].as_paragraph()->content()[3].kind, TokenKind::Break);

    const Paragraph& marked = *blocks[3].as_paragraph();
    ASSERT_EQ(marked.content().size(), 1u);
    ASSERT_EQ(marked.content()[0].leading_markers().size(), 1u);
    EXPECT_EQ(marked.content()[0].leading_markers()[0].element().name, "w:bookmarkStart");
    ASSERT_EQ(marked.trailing_markers.size(), 1u);

    const Paragraph& link = *blocks[4].as_paragraph();
    ASSERT_EQ(link.content().size(), 3u);
    const WrapperList& wrappers = *link.content()[2].pieces()[0].wrappers;
    ASSERT_EQ(wrappers.size(), 1u);
    EXPECT_EQ(wrappers[0]->shell.name, "w:hyperlink");
    EXPECT_EQ(attr(wrappers[0]->shell, "r:id"), "rId9");
    EXPECT_EQ(counter, 1u);

    EXPECT_EQ(blocks[5].text(), "Page " + ffc + "\x01instr:PAGE" + ffc + "1" + ffc);
    EXPECT_EQ(blocks[5].word_count, 6u);

    ASSERT_FALSE(blocks[6].as_paragraph()->content().empty());
    EXPECT_EQ(blocks[6].as_paragraph()->content()[0].kind, TokenKind::Break);

    const Table& table = *blocks[7].as_table();
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(blocks[7].text(), "r0c0\x1D\x1Fr0c1\x1D\x1F\x1Er1c0\x1D\x1Fr1c1\x1D\x1F\x1E");
    EXPECT_EQ(blocks[7].word_count, 4u);
    EXPECT_EQ(table.shell.children.size(), 2u);  // w:tblPr, w:tblGrid

    EXPECT_EQ(blocks[8].text(), "The end.");
    for (const Block& block : blocks) EXPECT_EQ(block.text_hash, hash_text(block.text()));
}
