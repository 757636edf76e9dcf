/*
 * Checks how whole blocks, tables, rows and cells are written as inserted, deleted, moved or
 * unchanged WordprocessingML. A reader turns a snippet or the fixture document into blocks, a
 * harness holds the writer, and the result is compared as exact XML or by accepting and rejecting
 * its revisions. The writer carries state across calls: the next revision id, the summary of
 * changes, the comment id map and the maps of moved blocks. Ids are handed out in writing order
 * from 1, so the expected numbers also pin the order in which marks are created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/redline/blocks.h"
#include "structure_check.h"
#include "writing_helpers.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Text nodes appear as "#text", so stray text between elements would show up in a comparison.
std::vector<std::string> names_of(const std::vector<XmlNode>& nodes) {
    std::vector<std::string> names;
    for (const XmlNode& node : nodes) names.push_back(node.is_element() ? node.element().name : "#text");
    return names;
}

const Relationship link_relationship{"rId2",
                                     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
                                     "https://example.com/page", true};

}  // namespace

// The fixture's table, written whole as inserted (from the revised
// document) and as deleted (from the original).
TEST(WholeTables, InsertedAndDeletedTableOfARealDocument) {
    struct Case {
        RevisionState state;
        const char* row_mark;
        const char* link_id;
        ChangeKind kind;
    };
    const Case cases[] = {{RevisionState::Inserted, "w:ins", "rId2", ChangeKind::Insertion},
                          {RevisionState::Deleted, "w:del", "rId1", ChangeKind::Deletion}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_mark);
        StoryReader reader;
        const bool revised = c.state == RevisionState::Inserted;
        // Inserted content is read from the revised document and deleted content from the
        // original, so each case sees the table as it stands on its own side.
        const std::vector<Block> blocks = reader.fixture(revised);
        const Table& table = *blocks.at(5).as_table();
        WriterHarness harness;
        // The importer has to know the relationship behind the hyperlink, because the written link
        // refers to its target only by id.
        harness.importer.source_relationships.push_back(link_relationship);
        const XmlElement written = mark_table_whole(harness.writer, table, c.state);

        // The table's own properties are unchanged; each row carries the mark as the last child of its w:trPr.
        EXPECT_EQ(xml_text(*child(written, "w:tblPr")), xml_text(*child(table.shell, "w:tblPr")));
        EXPECT_EQ(xml_text(*child(written, "w:tblGrid")), xml_text(*child(table.shell, "w:tblGrid")));
        std::vector<const XmlElement*> rows;
        descendants_named(written, "w:tr", rows);
        ASSERT_EQ(rows.size(), 2u);
        // The helper returns an opening tag without its end, so the caller adds "/>" for an empty
        // mark or ">" for one with content.
        EXPECT_EQ(xml_text(*child(*rows[0], "w:trPr")), "<w:trPr>" + rev(c.row_mark, 1) + "/></w:trPr>");
        // The second row starts at 6 because the first used 1 for its own mark, 2 for the first
        // cell's text and 3 to 5 for the text around and inside the hyperlink.
        EXPECT_EQ(xml_text(*child(*rows[1], "w:trPr")), "<w:trPr>" + rev(c.row_mark, 6) + "/></w:trPr>");
        // A row written whole is marked once on the row, so its cells carry no marks of their own.
        EXPECT_EQ(find_element(written, "w:cellIns"), nullptr);
        EXPECT_EQ(find_element(written, "w:cellDel"), nullptr);
        // Only the first paragraph of the two-paragraph cell has its mark marked.
        std::vector<const XmlElement*> paragraphs;
        descendants_named(written, "w:p", paragraphs);
        ASSERT_EQ(paragraphs.size(), 5u);
        // The last paragraph of a cell cannot be merged into anything after it, so its mark stays
        // plain. Index 2 is the only paragraph here with another one following it in the same
        // cell.
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            const XmlElement* mark = find_element(*child(*paragraphs[i], "w:pPr"), c.row_mark);
            EXPECT_EQ(mark != nullptr, i == 2) << i;
        }
        const XmlElement* link = find_element(written, "w:hyperlink");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(attr(*link, "r:id"), std::optional<std::string_view>(c.link_id));

        // The pieces of one paragraph's text, split by its hyperlink, are one change.
        const std::vector<RedlineChange> changes = {{"Cell one text", 2, c.kind},
                                                    {"See the link now", 3, c.kind},
                                                    {"Second row first", 8, c.kind},
                                                    {"Second paragraph", 9, c.kind},
                                                    {"Second row last", 10, c.kind}};
        // A change is listed under its first text id. The third starts at 8 because id 7 went to
        // that paragraph's mark, which is written before its text.
        EXPECT_EQ(harness.writer.summary.changes, changes);
        // The count follows the listed changes, not the ids: ten ids are used, but only five
        // changes are counted.
        EXPECT_EQ(revised ? harness.writer.summary.insertions : harness.writer.summary.deletions, 5u);
        EXPECT_EQ(harness.writer.next_revision_id, 11u);
        const std::vector<XmlNode> nodes{XmlNode(written)};
        expect_well_formed(nodes);

        const std::vector<std::string> texts = {"Cell one text", "See the link now", "Second row first",
                                                "Second paragraph", "Second row last"};
        // Keeping the change gives back all the text, while undoing it must leave no paragraphs at
        // all, not even empty ones, because the rows go too.
        EXPECT_EQ(resolved_texts(nodes, revised ? accept_all : reject_all), texts);
        EXPECT_EQ(resolved_texts(nodes, revised ? reject_all : accept_all), std::vector<std::string>{});
    }
}

// The markers of a table written whole: kept where they stood when
// inserted (a cell's trailing markers move into its last paragraph), all
// dropped when deleted.
TEST(WholeTables, RangeMarkersOfInsertedAndDeletedTables) {
    const char* snippet =
        R"(<w:tbl><w:tblPr/><w:tblGrid/><w:bookmarkStart w:id="1" w:name="r"/><w:tr><w:tc><w:tcPr/><w:p><w:r><w:t>one</w:t></w:r></w:p>)"
        R"(<w:bookmarkEnd w:id="1"/></w:tc></w:tr></w:tbl>)";
    struct Case {
        RevisionState state;
        std::string expected;
    };
    // In each revised case the row takes id 1 and the text id 2. A deleted table loses both ends
    // of the bookmark, so no half of a pair is left behind. The unchanged case uses no ids, but
    // its trailing marker still moves into the paragraph.
    const Case cases[] = {
        {RevisionState::Inserted,
         R"(<w:tbl><w:tblPr/><w:tblGrid/><w:bookmarkStart w:id="1" w:name="r"/><w:tr><w:trPr>)" + rev("w:ins", 1) +
             R"(/></w:trPr><w:tc><w:tcPr/><w:p>)" + rev("w:ins", 2) +
             R"(><w:r><w:t xml:space="preserve">one</w:t></w:r></w:ins><w:bookmarkEnd w:id="1"/></w:p></w:tc></w:tr></w:tbl>)"},
        {RevisionState::Deleted,
         R"(<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:trPr>)" + rev("w:del", 1) + R"(/></w:trPr><w:tc><w:tcPr/><w:p>)" +
             rev("w:del", 2) +
             R"(><w:r><w:delText xml:space="preserve">one</w:delText></w:r></w:del></w:p></w:tc></w:tr></w:tbl>)"},
        {RevisionState::Unchanged,
         R"(<w:tbl><w:tblPr/><w:tblGrid/><w:bookmarkStart w:id="1" w:name="r"/><w:tr><w:tc><w:tcPr/><w:p>)"
         R"(<w:r><w:t xml:space="preserve">one</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p></w:tc></w:tr></w:tbl>)"},
    };
    for (const Case& c : cases) {
        StoryReader reader;
        // The unchanged table is read from the revised side, like the inserted one.
        BlockList list = reader.snippet(snippet, c.state != RevisionState::Deleted);
        ASSERT_NE(list.blocks.at(0).as_table(), nullptr);
        WriterHarness harness;
        EXPECT_EQ(xml_text(mark_table_whole(harness.writer, *list.blocks.at(0).as_table(), c.state)), c.expected);
    }
}

TEST(WholeBlocks, LastParagraphMarkOfAStoryButNotOfAContainer) {
    StoryReader reader;
    BlockList list = reader.snippet(
        R"(<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>)",
        true);
    // Looks only inside the paragraph properties, where the revision of the paragraph mark sits;
    // the insertion around the text lies outside them and must not count. A paragraph without
    // properties is unmarked.
    auto marked_marks = [](const std::vector<XmlNode>& nodes) {
        std::vector<bool> marked;
        for (const XmlNode& node : nodes) {
            const XmlElement* properties = child(node.element(), "w:pPr");
            marked.push_back(properties && find_element(*properties, "w:ins"));
        }
        return marked;
    };
    WriterHarness harness;
    // The last argument says that the list ends the story. The story's final paragraph mark has to
    // remain, so it is not marked; anywhere else all three are.
    EXPECT_EQ(marked_marks(mark_blocks_whole(harness.writer, list.blocks, RevisionState::Inserted, true)),
              (std::vector<bool>{true, true, false}));
    EXPECT_EQ(marked_marks(mark_blocks_whole(harness.writer, list.blocks, RevisionState::Inserted, false)),
              (std::vector<bool>{true, true, true}));

    BlockList container = reader.snippet(
        R"(<w:sdt><w:sdtPr><w:alias w:val="box"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>one</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>two</w:t></w:r></w:p></w:sdtContent></w:sdt>)",
        true);
    ASSERT_NE(container.blocks.at(0).as_container(), nullptr);
    XmlElement written =
        mark_container_whole(harness.writer, *container.blocks.at(0).as_container(), RevisionState::Inserted);
    EXPECT_EQ(written.name, "w:sdt");
    const XmlElement* content = child(written, "w:sdtContent");
    ASSERT_NE(content, nullptr);
    // A container is followed by more of the story or can be removed whole, so its last paragraph
    // is marked as well.
    EXPECT_EQ(marked_marks(content->children), (std::vector<bool>{true, true}));
    // The texts are joined before the check, so an empty paragraph left after rejecting is allowed
    // but surviving text is not.
    std::string rejected;
    for (const std::string& text : resolved_texts({XmlNode(written)}, reject_all)) rejected += text;
    EXPECT_EQ(rejected, "");
    EXPECT_EQ(resolved_texts({XmlNode(written)}, accept_all), (std::vector<std::string>{"one", "two"}));
}

// A block the writer cannot track has no revision form. It is copied when inserted and dropped
// when deleted, and the summary counts it both ways so that the loss of tracking is known.
TEST(WholeBlocks, UnsupportedBlocksAreCountedAndKeptOnlyWhenInserted) {
    StoryReader reader;
    for (bool deleting : {true, false}) {
        BlockList list =
            reader.snippet(R"(<w:p><w:r><w:t>before</w:t></w:r></w:p><w:altChunk r:id="rId9"/>)", !deleting);
        ASSERT_NE(list.blocks.at(1).as_other(), nullptr);
        WriterHarness harness;
        std::vector<XmlNode> nodes = mark_blocks_whole(
            harness.writer, list.blocks, deleting ? RevisionState::Deleted : RevisionState::Inserted, true);
        EXPECT_EQ(harness.writer.summary.untracked_blocks, 1u);
        EXPECT_EQ(names_of(nodes),
                  deleting ? std::vector<std::string>{"w:p"} : (std::vector<std::string>{"w:p", "w:altChunk"}));
        // The Other block was the last position, so the paragraph's mark is marked.
        EXPECT_NE(find_element(*child(nodes[0].element(), "w:pPr"), deleting ? "w:del" : "w:ins"), nullptr);
    }
}

// The bookmark is dropped in both cases. The comment marker survives only if the comment id map
// has an entry for it, and is then renumbered from 3 to 12; without an entry it would point at a
// comment the output does not have.
TEST(WholeBlocks, MarkersBeforeADeletedParagraph) {
    StoryReader reader;
    BlockList list = reader.snippet(
        R"(<w:bookmarkStart w:id="4" w:name="b"/><w:commentRangeStart w:id="3"/><w:p><w:r><w:t>gone</w:t></w:r></w:p>)",
        false);
    ASSERT_EQ(list.blocks.at(0).leading_markers.size(), 2u);
    struct Case {
        const char* name;
        bool merged;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{"not merged", false, {"w:p"}}, Case{"merged", true, {"w:commentRangeStart", "w:p"}}}) {
        SCOPED_TRACE(c.name);
        WriterHarness harness;
        if (c.merged) harness.writer.comment_ids.emplace("3", "12");
        std::vector<XmlNode> nodes = mark_blocks_whole(harness.writer, list.blocks, RevisionState::Deleted, false);
        EXPECT_EQ(names_of(nodes), c.names);
        if (c.merged) {
            EXPECT_EQ(xml_text(nodes[0]), R"(<w:commentRangeStart w:id="12"/>)");
        }
    }
}

TEST(WholeCells, DeletedCellHoldingOnlyATableAndInsertedCellWithoutProperties) {
    StoryReader reader;
    BlockList list = reader.snippet(
        R"(<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w="10"/></w:tcPr><w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:tc>)"
        R"(<w:tc><w:p><w:r><w:t>plain</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
        false);
    const Row& row = list.blocks.at(0).as_table()->rows.at(0);
    WriterHarness harness;
    // The last argument asks for a mark on the cell itself, which is used when the cell changes on
    // its own and not with its whole row.
    XmlElement deleted = mark_cell(harness.writer, row.cells.at(0), RevisionState::Deleted, true);
    // A cell must end with a paragraph. This one holds only a nested table, so an empty paragraph
    // is added after it.
    EXPECT_EQ(names_of(deleted.children), (std::vector<std::string>{"w:tcPr", "w:tbl", "w:p"}));
    EXPECT_EQ(xml_text(deleted.children[0]), R"(<w:tcPr><w:tcW w:w="10"/>)" + rev("w:cellDel", 1) + "/></w:tcPr>");
    EXPECT_EQ(xml_text(deleted.children[2]), "<w:p/>");

    XmlElement inserted = mark_cell(harness.writer, row.cells.at(1), RevisionState::Inserted, true);
    // The id is given relative to the counter, because the nested table before it has already used
    // some. The inserted cell takes two, first for its mark and then for its text, so the mark is
    // two below the next id. The properties element is created for it and placed first.
    EXPECT_EQ(xml_text(inserted.children.at(0)),
              "<w:tcPr>" + rev("w:cellIns", harness.writer.next_revision_id - 2) + "/></w:tcPr>");
    // Without the cell mark the cell itself carries none.
    XmlElement unmarked = mark_cell(harness.writer, row.cells.at(1), RevisionState::Inserted, false);
    EXPECT_EQ(find_element(unmarked, "w:cellIns"), nullptr);
    expect_well_formed({XmlNode(deleted), XmlNode(inserted), XmlNode(unmarked)});
}

TEST(WholeRows, RowMarkPlacement) {
    struct Case {
        const char* name;
        const char* table;
        std::string expected;
    };
    // Shared by all cases: the row mark takes id 1, so the cell text has id 2.
    const std::string cell =
        R"(<w:tc><w:p>)" + rev("w:ins", 2) + R"(><w:r><w:t xml:space="preserve">x</w:t></w:r></w:ins></w:p></w:tc>)";
    // The mark needs row properties. If there are none, they are created after the table property
    // exceptions and before the cells, where the schema wants them. An earlier change record is
    // dropped and the mark goes after the remaining properties. A content control around the row
    // is written again around the result.
    const Case cases[] = {
        {"no w:trPr",
         R"(<w:tbl><w:tr w:rsidR="1"><w:tblPrEx><w:tblW w:w="0"/></w:tblPrEx><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
         R"(<w:tr w:rsidR="1"><w:tblPrEx><w:tblW w:w="0"/></w:tblPrEx><w:trPr>)" + rev("w:ins", 1) + "/></w:trPr>" +
             cell + "</w:tr>"},
        {"earlier change record",
         R"(<w:tbl><w:tr><w:trPr><w:trPrChange w:id="9"><w:trPr/></w:trPrChange><w:cantSplit/></w:trPr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
         R"(<w:tr><w:trPr><w:cantSplit/>)" + rev("w:ins", 1) + "/></w:trPr>" + cell + "</w:tr>"},
        {"row in a content control",
         R"(<w:tbl><w:sdt><w:sdtPr><w:alias w:val="r"/></w:sdtPr><w:sdtContent><w:tr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>)",
         R"(<w:sdt><w:sdtPr><w:alias w:val="r"/></w:sdtPr><w:sdtContent><w:tr><w:trPr>)" + rev("w:ins", 1) +
             "/></w:trPr>" + cell + "</w:tr></w:sdtContent></w:sdt>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryReader reader;
        BlockList list = reader.snippet(c.table, true);
        const Table* table = list.blocks.at(0).as_table();
        ASSERT_NE(table, nullptr);
        // A row inside a content control still counts as a row of the table.
        ASSERT_EQ(table->rows.size(), 1u);
        WriterHarness harness;
        EXPECT_EQ(xml_text(mark_row(harness.writer, table->rows[0], RevisionState::Inserted)), c.expected);
    }
}

// The paragraphs of a moved row are written as moves with named ranges,
// the row itself as deleted on one side and inserted on the other.
TEST(WholeRows, MovedRowRanges) {
    const char* table = R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a moved row</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)";
    struct Case {
        RevisionState state;
        std::string expected;
    };
    // The range start comes first in the XML but has the higher id, 3, because the move around the
    // text takes 2 before it. The range end repeats the id of its start, and the name joins the
    // two sides of the move.
    const Case cases[] = {
        {RevisionState::Deleted,
         "<w:tr><w:trPr>" + rev("w:del", 1) + "/></w:trPr><w:tc><w:p>" + rev("w:moveFromRangeStart", 3) +
             R"( w:name="move5"/>)" + rev("w:moveFrom", 2) +
             R"(><w:r><w:t xml:space="preserve">a moved row</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="3"/></w:p></w:tc></w:tr>)"},
        {RevisionState::Inserted,
         "<w:tr><w:trPr>" + rev("w:ins", 1) + "/></w:trPr><w:tc><w:p>" + rev("w:moveToRangeStart", 3) +
             R"( w:name="move5"/>)" + rev("w:moveTo", 2) +
             R"(><w:r><w:t xml:space="preserve">a moved row</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="3"/></w:p></w:tc></w:tr>)"},
    };
    for (const Case& c : cases) {
        StoryReader reader;
        const bool revised = c.state == RevisionState::Inserted;
        BlockList list = reader.snippet(table, revised);
        const Row& row = list.blocks.at(0).as_table()->rows.at(0);
        // The move maps are keyed by the address of a block, so the entry must refer to the very
        // block inside the list that the writer walks, and the list must not be copied or changed
        // before the row is written.
        WriterHarness harness;
        (revised ? harness.writer.moved_to : harness.writer.moved_from).emplace(&row.cells.at(0).blocks.at(0), "move5");
        const XmlNode written = mark_row(harness.writer, row, c.state);
        EXPECT_EQ(xml_text(written), c.expected);
        // A move is listed on its inserted side alone, so the pair shows up once in the summary,
        // and it counts as neither an insertion nor a deletion.
        const std::vector<RedlineChange> listed =
            revised ? std::vector<RedlineChange>{{"a moved row", 2, ChangeKind::Move}} : std::vector<RedlineChange>{};
        EXPECT_EQ(harness.writer.summary.changes, listed);
        EXPECT_EQ(harness.writer.summary.insertions + harness.writer.summary.deletions, 0u);
        expect_well_formed({written});
    }
}

TEST(WholeBlocks, MovedParagraphInAListWrittenWhole) {
    StoryReader reader;
    BlockList list = reader.snippet(
        R"(<w:p><w:r><w:t>stays put here</w:t></w:r></w:p><w:p><w:r><w:t>moves away now</w:t></w:r></w:p>)", false);
    WriterHarness harness;
    // Only the second paragraph is registered as moved; the first has to stay an ordinary
    // deletion.
    harness.writer.moved_from.emplace(&list.blocks[1], "move2");
    std::vector<XmlNode> nodes = mark_blocks_whole(harness.writer, list.blocks, RevisionState::Deleted, false);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(find_element(nodes[0].element(), "w:moveFrom"), nullptr);
    EXPECT_NE(find_element(nodes[1].element(), "w:moveFrom"), nullptr);
    EXPECT_NE(find_element(nodes[1].element(), "w:moveFromRangeStart"), nullptr);
    // The search covers the paragraph properties too, so neither the text nor the paragraph mark
    // may be written as a plain deletion.
    EXPECT_EQ(find_element(nodes[1].element(), "w:del"), nullptr);
    // The listed id is 2 because the first paragraph's mark took 1. The moved paragraph is absent,
    // as this is the side it leaves.
    EXPECT_EQ(harness.writer.summary.changes,
              (std::vector<RedlineChange>{{"stays put here", 2, ChangeKind::Deletion}}));
    expect_well_formed(nodes);
}

TEST(WholeTables, UnchangedTableHasNoRevisionsButCountsUnsupportedBlocks) {
    StoryReader reader;
    const std::vector<Block> blocks = reader.fixture(true);
    WriterHarness harness;
    const XmlElement written = mark_table_whole(harness.writer, *blocks.at(5).as_table(), RevisionState::Unchanged);
    for (const char* name : {"w:ins", "w:del", "w:cellIns", "w:cellDel", "w:moveTo", "w:moveFrom"}) {
        EXPECT_EQ(find_element(written, name), nullptr) << name;
    }
    // The counter has not moved, so no id was used up even for marks that were not written.
    EXPECT_EQ(harness.writer.next_revision_id, 1u);
    EXPECT_TRUE(harness.writer.summary.changes.empty());

    BlockList with_other =
        reader.snippet(R"(<w:tbl><w:tr><w:tc><w:altChunk r:id="rId9"/><w:p/></w:tc></w:tr></w:tbl>)", true);
    const XmlElement copied =
        mark_table_whole(harness.writer, *with_other.blocks.at(0).as_table(), RevisionState::Unchanged);
    EXPECT_NE(find_element(copied, "w:altChunk"), nullptr);
    // The same harness wrote both tables, so a count of 1 also shows that the fixture's table
    // added nothing.
    EXPECT_EQ(harness.writer.summary.untracked_blocks, 1u);
}
