/*
 * Checks the path from marked pieces of text or run elements to redline XML. The tests of run
 * groups and inline wrappers build pieces by hand or read them from a fixture, pass them to
 * write_inline_content with a WriterHarness, then compare the XML and the state the writer has
 * gathered: the next revision id, the summary of changes and the note records. That state carries
 * over between calls on one harness, so a test that counts from 1 needs a fresh one. The other
 * tests cover format changes, the node helpers, comment markers and the structure checker that the
 * writing tests rely on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/redline/run_revisions.h"
#include "engine/redline/written_runs.h"
#include "structure_check.h"
#include "writing_helpers.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Fixture blocks: 0 bold word, 1 bookmark, 2 field, 3 footnote, 4 comment,
// 5 table, 6 right aligned, 7 centred last paragraph.
const Paragraph& paragraph_at(const std::vector<Block>& blocks, std::size_t index) {
    // The block list is range checked by at, but the result of as_paragraph is dereferenced as it
    // comes, so the index must name a paragraph and not the table at 5.
    return *blocks.at(index).as_paragraph();
}

// Flattens a paragraph into pieces in content order, all with the same state. with_markers is
// handed on to mark_item_pieces; the tests that append the original's pieces after the revised
// ones turn it off for the original.
std::vector<MarkedPiece> pieces_of(const Paragraph& paragraph, RevisionState state, bool with_markers = true) {
    std::vector<MarkedPiece> pieces;
    for (const ContentItem& item : paragraph.content()) {
        // The loop keeps the returned vector alive until it ends, and nobody else holds it, so its
        // pieces can be moved out instead of copied.
        for (MarkedPiece& piece : mark_item_pieces(item, state, with_markers)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The text outlives the piece (the tests pass literals).
MarkedPiece text_piece(std::string_view text, RevisionState state, bool revised = true) {
    MarkedPiece piece;
    piece.source.text = text;
    // The flag says whether the piece comes from the revised document. It is set apart from the
    // state: one test below passes a deleted piece with true.
    piece.revised = revised;
    piece.state = state;
    return piece;
}

// The element is kept for the rest of the test program, as a model keeps
// the elements its pieces point to.
MarkedPiece element_piece(XmlElement element, RevisionState state, bool revised) {
    // A deque leaves its elements where they are when it grows at the end, so pointers handed out
    // by earlier calls stay valid. A vector would move them on reallocation.
    static std::deque<XmlElement> kept;
    MarkedPiece piece = text_piece("", state, revised);
    piece.source.kind = PieceSourceKind::RunElement;
    piece.source.element = &kept.emplace_back(std::move(element));
    return piece;
}

// The id 9 and the name b are spelled out again in the expected XML of MarkersBetweenChanges, so
// both places have to change together.
XmlNode bookmark_start() { return with_attr(with_attr(new_element("w:bookmarkStart"), "w:id", "9"), "w:name", "b"); }

// Well formed, and every revision carries the harness's author and date.
void expect_well_formed_and_stamped(const std::vector<XmlNode>& nodes) {
    const std::vector<std::string> violations =
        check_redline_structure(nodes, {.author = "Tester", .date = "2025-01-02T03:04:05Z"});
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations) << "\n" << xml_text(nodes);
}

}  // namespace

// The counter starts at 41, so the two elements take 41 and 42 and leave 43 for the next one. rev
// gives the opening text of a revision element without its closing bracket, which is why each
// expectation adds its own ending.
TEST(RevisionIds, ElementsTakeConsecutiveIdsWithFixedAttributeOrder) {
    WriterHarness harness(41);
    XmlElement first = new_revision_element(harness.writer, "w:ins");
    XmlElement second = new_revision_element(harness.writer, "w:pPrChange");
    EXPECT_EQ(xml_text(first), rev("w:ins", 41) + "/>");
    EXPECT_EQ(xml_text(second), rev("w:pPrChange", 42) + "/>");
    EXPECT_EQ(harness.writer.next_revision_id, 43u);
}

// Whatever isn't a whole number that fits 32 bits reads as 0. One leading plus is accepted, but a
// minus, a space or a trailing letter isn't. 4294967295 is the largest value that fits; 4294967296
// gives 0 by being rejected, not merely by wrapping round, since "1a" and "++1" give 0 as well.
TEST(RevisionIds, ReadingAnIdAsANumber) {
    struct Case {
        const char* text;
        std::uint32_t number;
    };
    const Case cases[] = {
        {"12", 12},        {"+7", 7}, {"0", 0},  {"", 0}, {"-1", 0}, {"++1", 0}, {"4294967295", 4294967295u},
        {"4294967296", 0}, {"1a", 0}, {" 1", 0}, {"+", 0}};
    for (const Case& c : cases) EXPECT_EQ(revision_id_number(c.text), c.number) << '"' << c.text << '"';
}

// One paragraph of the fixture written in each state, without its mark.
TEST(RunGroups, EveryStateOfARealParagraph) {
    struct Case {
        RevisionState state;
        const char* wrapper;
        const char* text_element;
        std::vector<RedlineChange> changes;
        std::uint64_t insertions, deletions;
    };
    const std::string all = "The quick brown fox jumps over the lazy dog.";
    // A move is listed once, at its destination: the moved-from side adds no change, and neither
    // side counts as an insertion or a deletion. The text element is renamed to w:delText for
    // Deleted alone; moved-from text stays in w:t.
    const Case cases[] = {
        {RevisionState::Inserted, "w:ins", "w:t", {{all, 1, ChangeKind::Insertion}}, 1, 0},
        {RevisionState::Deleted, "w:del", "w:delText", {{all, 1, ChangeKind::Deletion}}, 0, 1},
        {RevisionState::MovedFrom, "w:moveFrom", "w:t", {}, 0, 0},
        {RevisionState::MovedTo, "w:moveTo", "w:t", {{all, 1, ChangeKind::Move}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrapper);
        StoryReader reader;
        // The flag reads the fixture as the revised document when true and as the original when
        // false, so states that delete take their text from the original.
        const std::vector<Block> blocks = reader.fixture(!is_deleting_state(c.state));
        WriterHarness harness;
        std::vector<XmlNode> nodes = write_inline_content(harness.writer, pieces_of(paragraph_at(blocks, 0), c.state));
        const std::string t = c.text_element;
        const std::string open = "<" + t + " xml:space=\"preserve\">";
        const std::string close = "</" + t + ">";
        // The three runs differ in format, so they stay apart, but they share one state and
        // therefore one wrapper. The plain runs carry an empty w:rPr because the fixture's pieces
        // bring one along.
        EXPECT_EQ(xml_text(nodes), rev(c.wrapper, 1) + "><w:r><w:rPr/>" + open + "The quick " + close +
                                       "</w:r><w:r><w:rPr><w:b/></w:rPr>" + open + "brown" + close +
                                       "</w:r><w:r><w:rPr/>" + open + " fox jumps over the lazy dog." + close +
                                       "</w:r></" + c.wrapper + ">");
        EXPECT_EQ(harness.writer.summary.changes, c.changes);
        EXPECT_EQ(harness.writer.summary.insertions, c.insertions);
        EXPECT_EQ(harness.writer.summary.deletions, c.deletions);
        // Ids are spent on revision elements, not on runs: the single wrapper took 1, so 2 comes
        // next.
        EXPECT_EQ(harness.writer.next_revision_id, 2u);
        expect_well_formed_and_stamped(nodes);
    }
}

// text_piece leaves run_key and run_properties at their defaults, so the three pieces have equal
// keys and the run is written without a w:rPr.
TEST(RunGroups, TextPiecesOfOneKeyShareOneRunAndOneText) {
    WriterHarness harness;
    std::vector<MarkedPiece> pieces = {text_piece("one", RevisionState::Inserted),
                                       text_piece(" ", RevisionState::Inserted),
                                       text_piece("two", RevisionState::Inserted)};
    std::vector<XmlNode> nodes = write_inline_content(harness.writer, pieces);
    EXPECT_EQ(xml_text(nodes), rev("w:ins", 1) + R"(><w:r><w:t xml:space="preserve">one two</w:t></w:r></w:ins>)");
    EXPECT_EQ(harness.writer.summary.changes, (std::vector<RedlineChange>{{"one two", 1, ChangeKind::Insertion}}));
}

// Merging goes by run_key alone; the properties aren't compared. Here the second piece's x="2" is
// lost, so one key may only be given to pieces whose properties can stand in for each other. Both
// pieces are Unchanged, so the run gets no revision element around it.
TEST(RunGroups, EqualKeysShareARunWithTheFirstPiecesProperties) {
    WriterHarness harness;
    MarkedPiece first = text_piece("a", RevisionState::Unchanged);
    first.run_key = "k";
    first.run_properties = with_attr(new_element("w:rPr"), "x", "1");
    MarkedPiece second = text_piece("b", RevisionState::Unchanged);
    second.run_key = "k";
    second.run_properties = with_attr(new_element("w:rPr"), "x", "2");
    std::vector<XmlNode> nodes = write_inline_content(harness.writer, std::vector{first, second});
    EXPECT_EQ(xml_text(nodes), R"(<w:r><w:rPr x="1"/><w:t xml:space="preserve">ab</w:t></w:r>)");
}

// Range markers between changed pieces stand between revision elements;
// a change that only markers interrupt is listed once.
TEST(RunGroups, MarkersBetweenChanges) {
    struct Case {
        const char* name;
        RevisionState second_state;
        std::string xml;
        std::vector<RedlineChange> changes;
        std::uint64_t insertions, deletions;
    };
    // In the first case two wrappers take ids 1 and 2, yet the list holds one change, "new word",
    // under the first id, and one insertion is counted. In the second the state changes at the
    // bookmark, so "new " and "word" are listed apart, each with the id of its own wrapper.
    const Case cases[] = {
        {"two inserted words",
         RevisionState::Inserted,
         rev("w:ins", 1) +
             R"(><w:r><w:t xml:space="preserve">new </w:t></w:r></w:ins><w:bookmarkStart w:id="9" w:name="b"/>)" +
             rev("w:ins", 2) + R"(><w:r><w:t xml:space="preserve">word</w:t></w:r></w:ins>)",
         {{"new word", 1, ChangeKind::Insertion}},
         1,
         0},
        {"inserted then deleted",
         RevisionState::Deleted,
         rev("w:ins", 1) +
             R"(><w:r><w:t xml:space="preserve">new </w:t></w:r></w:ins><w:bookmarkStart w:id="9" w:name="b"/>)" +
             rev("w:del", 2) + R"(><w:r><w:delText xml:space="preserve">word</w:delText></w:r></w:del>)",
         {{"new ", 1, ChangeKind::Insertion}, {"word", 2, ChangeKind::Deletion}},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriterHarness harness;
        // Deleted text belongs to the original document, so the revised flag has to follow the
        // state of the second piece.
        MarkedPiece second = text_piece("word", c.second_state, c.second_state == RevisionState::Inserted);
        // Leading markers are written in front of their piece and outside revision elements, so
        // the open w:ins must be closed first and a new wrapper started after the marker.
        second.leading_markers.push_back(bookmark_start());
        std::vector<XmlNode> nodes =
            write_inline_content(harness.writer, std::vector{text_piece("new ", RevisionState::Inserted), second});
        EXPECT_EQ(xml_text(nodes), c.xml);
        EXPECT_EQ(harness.writer.summary.changes, c.changes);
        EXPECT_EQ(harness.writer.summary.insertions, c.insertions);
        EXPECT_EQ(harness.writer.summary.deletions, c.deletions);
        expect_well_formed_and_stamped(nodes);
    }
}

// The rule of the previous test, with pieces that come from the reader: the bookmark splits the
// paragraph after "Alpha ", which makes wrappers 1 and 2, and the list joins both halves under id
// 1.
TEST(RunGroups, RealBookmarkInsideAnInsertedParagraphIsListedOnce) {
    StoryReader reader;
    const std::vector<Block> blocks = reader.fixture(true);
    WriterHarness harness;
    std::vector<XmlNode> nodes =
        write_inline_content(harness.writer, pieces_of(paragraph_at(blocks, 1), RevisionState::Inserted));
    EXPECT_EQ(xml_text(nodes),
              rev("w:ins", 1) + R"(><w:r><w:rPr/><w:t xml:space="preserve">Alpha </w:t></w:r></w:ins>)" +
                  R"(<w:bookmarkStart w:id="0" w:name="mark1"/><w:bookmarkEnd w:id="0"/>)" + rev("w:ins", 2) +
                  R"(><w:r><w:rPr/><w:t xml:space="preserve">beta gamma delta.</w:t></w:r></w:ins>)");
    EXPECT_EQ(harness.writer.summary.changes,
              (std::vector<RedlineChange>{{"Alpha beta gamma delta.", 1, ChangeKind::Insertion}}));
    EXPECT_EQ(harness.writer.summary.insertions, 1u);
}

TEST(RunGroups, DeletedFieldInstructionBecomesDelInstrText) {
    StoryReader reader;
    const std::vector<Block> blocks = reader.fixture(false);
    // Renaming the instruction follows the state Deleted alone. Text moved away is still live
    // field code in its wrapper, so it keeps w:instrText just as unchanged text does.
    for (RevisionState state : {RevisionState::Deleted, RevisionState::MovedFrom, RevisionState::Unchanged}) {
        WriterHarness harness;
        std::vector<XmlNode> nodes = write_inline_content(harness.writer, pieces_of(paragraph_at(blocks, 2), state));
        const std::string text = xml_text(nodes);
        // Exactly one of the two spellings may appear, so every state is checked for the one it
        // needs and against the other.
        const bool deleted = state == RevisionState::Deleted;
        EXPECT_EQ(text.find(R"(<w:delInstrText xml:space="preserve"> PAGE </w:delInstrText>)") != std::string::npos,
                  deleted)
            << text;
        EXPECT_EQ(text.find(R"(<w:instrText xml:space="preserve"> PAGE </w:instrText>)") != std::string::npos, !deleted)
            << text;
        expect_well_formed_and_stamped(nodes);
    }
}

TEST(RunGroups, RenderedPageBreakIsKeptOnlyOutsideDeletions) {
    for (RevisionState state :
         {RevisionState::Inserted, RevisionState::MovedTo, RevisionState::Deleted, RevisionState::MovedFrom}) {
        WriterHarness harness;
        MarkedPiece piece = text_piece("word", state);
        // Setting the flag by hand tests the writer by itself: it alone decides, from the state,
        // whether the break is written.
        piece.page_break_before = true;
        std::vector<XmlNode> nodes = write_inline_content(harness.writer, std::vector{piece});
        EXPECT_EQ(xml_text(nodes).find("w:lastRenderedPageBreak") != std::string::npos, !is_deleting_state(state));
    }
    // A page break of the original never reaches a marked piece.
    StoryReader reader;
    BlockList list = reader.snippet(
        R"(<w:p><w:r><w:t>a</w:t><w:lastRenderedPageBreak/><w:t xml:space="preserve"> b</w:t></w:r></w:p>)", false);
    const Paragraph& paragraph = *list.blocks.at(0).as_paragraph();
    bool any_break = false;
    // Inserted is a state in which the writer would write the break, so the flag must already be
    // off when the pieces leave mark_item_pieces.
    for (const MarkedPiece& piece : pieces_of(paragraph, RevisionState::Inserted)) any_break |= piece.page_break_before;
    EXPECT_FALSE(any_break);
}

// Note references: renumbered in deleted content of the body, recorded when
// inserted, dropped where they cannot be kept.
TEST(RunGroups, NoteReferences) {
    // The first footnote and the endnote share the id 2, so a record kept by id alone, without the
    // kind of note, would mix them up.
    XmlElement footnote = with_attr(new_element("w:footnoteReference"), "w:id", "2");
    XmlElement other_footnote = with_attr(new_element("w:footnoteReference"), "w:id", "3");
    XmlElement endnote = with_attr(new_element("w:endnoteReference"), "w:id", "2");

    {
        SCOPED_TRACE("deleted references of the body");
        WriterHarness harness;
        // The pair holds the next free footnote number and the next free endnote number. Footnote
        // 2 takes 10, footnote 3 takes 11, the second mention of footnote 2 gets 10 again, and
        // endnote 2 takes 50, which leaves 12 and 51.
        harness.writer.note_numbers = std::pair<std::uint64_t, std::uint64_t>{10, 50};
        std::vector<MarkedPiece> pieces = {element_piece(footnote, RevisionState::Deleted, false),
                                           element_piece(other_footnote, RevisionState::Deleted, false),
                                           element_piece(footnote, RevisionState::MovedFrom, false),
                                           element_piece(endnote, RevisionState::Deleted, false)};
        std::vector<XmlNode> nodes = write_inline_content(harness.writer, pieces);
        // Neighbours of one state share a run and a wrapper. The moved-from reference in the
        // middle breaks the deletion in two, so the wrappers take ids 1, 2 and 3.
        EXPECT_EQ(xml_text(nodes),
                  rev("w:del", 1) +
                      R"(><w:r><w:footnoteReference w:id="10"/><w:footnoteReference w:id="11"/></w:r></w:del>)" +
                      rev("w:moveFrom", 2) + R"(><w:r><w:footnoteReference w:id="10"/></w:r></w:moveFrom>)" +
                      rev("w:del", 3) + R"(><w:r><w:endnoteReference w:id="50"/></w:r></w:del>)");
        // Four references give three records, because a note that already has its new number isn't
        // recorded a second time.
        EXPECT_EQ(harness.writer.renumbered_notes, (std::vector<RenumberedNote>{{"2", NoteKind::Footnote, "10"},
                                                                                {"3", NoteKind::Footnote, "11"},
                                                                                {"2", NoteKind::Endnote, "50"}}));
        EXPECT_EQ(harness.writer.note_numbers, (std::pair<std::uint64_t, std::uint64_t>{12, 51}));
    }
    {
        SCOPED_TRACE("a writer without note numbers");
        WriterHarness harness;
        // With note_numbers unset there is no number to give a deleted reference, so it is left
        // out. A deletion that ends up empty must leave no trace in the XML or in the summary
        // either.
        std::vector<XmlNode> nodes =
            write_inline_content(harness.writer, std::vector{element_piece(footnote, RevisionState::Deleted, false)});
        EXPECT_TRUE(nodes.empty());
        EXPECT_TRUE(harness.writer.summary.changes.empty());
        EXPECT_EQ(harness.writer.summary.deletions, 0u);
        EXPECT_EQ(harness.writer.next_revision_id, 1u);  // no id taken for a wrapper
        // References that arrive with the revised text keep their id 2 and are noted in writing
        // order. The harness is the one used just before, so the first wrapper taking id 1
        // confirms that the dropped reference spent nothing.
        nodes = write_inline_content(harness.writer, std::vector{element_piece(footnote, RevisionState::Inserted, true),
                                                                 element_piece(endnote, RevisionState::MovedTo, true)});
        EXPECT_EQ(harness.writer.inserted_note_refs,
                  (std::vector<NoteRef>{{NoteKind::Footnote, "2"}, {NoteKind::Endnote, "2"}}));
        EXPECT_EQ(xml_text(nodes), rev("w:ins", 1) + R"(><w:r><w:footnoteReference w:id="2"/></w:r></w:ins>)" +
                                       rev("w:moveTo", 2) + R"(><w:r><w:endnoteReference w:id="2"/></w:r></w:moveTo>)");
    }
    {
        SCOPED_TRACE("the fixture's footnote deleted from the body");
        StoryReader reader;
        const std::vector<Block> blocks = reader.fixture(false);
        WriterHarness harness;
        // Counting from 1 makes the new number differ from the fixture's own id 2, so a reference
        // copied without renumbering would be noticed.
        harness.writer.note_numbers = std::pair<std::uint64_t, std::uint64_t>{1, 1};
        std::vector<XmlNode> nodes =
            write_inline_content(harness.writer, pieces_of(paragraph_at(blocks, 3), RevisionState::Deleted));
        EXPECT_NE(xml_text(nodes).find(R"(<w:footnoteReference w:id="1"/>)"), std::string::npos) << xml_text(nodes);
        EXPECT_EQ(harness.writer.renumbered_notes, (std::vector<RenumberedNote>{{"2", NoteKind::Footnote, "1"}}));
    }
}

TEST(RunGroups, CommentReferencesOfTheOriginalKeepOnlyMergedComments) {
    StoryReader reader;
    const std::vector<Block> blocks = reader.fixture(false);
    const Paragraph& paragraph = paragraph_at(blocks, 4);
    for (bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "not merged");
        WriterHarness harness;
        // comment_ids maps a comment's id in the original to its id after merging. A reference
        // whose id has no entry is dropped, even in unchanged text.
        if (merged) harness.writer.comment_ids.emplace("0", "7");
        std::vector<XmlNode> nodes =
            write_inline_content(harness.writer, pieces_of(paragraph, RevisionState::Unchanged));
        const std::string text = xml_text(nodes);
        EXPECT_EQ(text.find(R"(<w:commentReference w:id="7"/>)") != std::string::npos, merged) << text;
        // The old id 0 must be gone from the reference in both rounds: without an entry the
        // reference is dropped, and with one it is written as 7.
        EXPECT_EQ(text.find(R"(w:commentReference w:id="0")"), std::string::npos) << text;
        // The range markers were copied as they stand (mapping them is the callers' task).
        EXPECT_NE(text.find(R"(<w:commentRangeStart w:id="0"/>)"), std::string::npos);
    }
    // A comment reference of the revised document in deleted content is dropped.
    WriterHarness harness;
    // The reference is the only piece, so dropping it must leave no nodes at all, not an empty
    // w:del.
    XmlElement reference = with_attr(new_element("w:commentReference"), "w:id", "0");
    EXPECT_TRUE(
        write_inline_content(harness.writer, std::vector{element_piece(reference, RevisionState::Deleted, true)})
            .empty());
}

TEST(RunGroups, FormattingChangeOfAnUnchangedRunIsListedWithItsId) {
    StoryReader reader;
    const std::vector<Block> original_blocks = reader.fixture(false);
    const std::vector<Block> revised_blocks = reader.fixture(true);
    const Paragraph& original = paragraph_at(original_blocks, 0);
    const Paragraph& revised = paragraph_at(revised_blocks, 0);
    // "brown" was bold in the original; in the revised it has the plain format of "The quick ".
    ASSERT_FALSE(revised.content().empty());
    ASSERT_FALSE(revised.content()[0].pieces().empty());
    // The size is asserted before the indexing below, which isn't range checked. A changed fixture
    // then fails here instead of reading past the end.
    ASSERT_GT(original.content().size(), 4u);
    const RunFormat& plain = *revised.content()[0].pieces()[0].run_format;
    // Words and the spaces between them are separate items: "The", " ", "quick", " ", "brown", so
    // the third word has index 4.
    const ContentItem& brown = original.content()[4];
    ASSERT_EQ(brown.text(), "brown");
    ASSERT_FALSE(brown.pieces().empty());
    WriterHarness harness(5);
    std::vector<MarkedPiece> pieces = mark_item_pieces(brown, RevisionState::Unchanged, true);
    // The new format comes first and the old one second; swapping them would report "Bold added"
    // in place of "Bold removed" or the like. The piece itself stays Unchanged, so the change
    // travels only in its run properties.
    FormatChange change = format_change_props(plain, *brown.pieces()[0].run_format);
    pieces.at(0).run_properties = change.run_properties;
    pieces.at(0).run_key = change.run_key;
    std::vector<XmlNode> nodes = write_inline_content(harness.writer, pieces);
    // The id 5 and the stamp are put on w:rPrChange at writing time. format_change_props leaves
    // that element without attributes, as the next test shows.
    EXPECT_EQ(xml_text(nodes),
              R"(<w:r><w:rPr>)" + rev("w:rPrChange", 5) +
                  R"(><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t xml:space="preserve">brown</w:t></w:r>)");
    EXPECT_EQ(harness.writer.summary.changes,
              (std::vector<RedlineChange>{{"brown", 5, ChangeKind::Formatting, {"Bold removed"}}}));
    EXPECT_EQ(harness.writer.summary.formatting_changes, 1u);
    expect_well_formed_and_stamped(nodes);
}

TEST(FormatChanges, PropertiesAndKeys) {
    XmlElement bold = new_element("w:rPr");
    push_child(bold, new_element("w:b"));
    XmlElement bold_lang = bold;
    // The language takes no part in the key: bold with w:lang and bold without it count as one
    // format, so no change is recorded between them, but w:lang must still be in the properties
    // that are written.
    push_child(bold_lang, with_attr(new_element("w:lang"), "w:val", "fr-FR"));
    const RunFormat bold_format{run_props_key(bold), bold};
    const RunFormat bold_lang_format{run_props_key(bold_lang), bold_lang};
    // Plain text has an empty key and no properties element. Where a change needs its properties,
    // an empty w:rPr is written for them.
    const RunFormat plain{"", std::nullopt};

    // Equal keys: no change, the new properties kept.
    FormatChange same = format_change_props(bold_lang_format, bold_format);
    ASSERT_TRUE(same.run_properties);
    EXPECT_EQ(*same.run_properties, bold_lang);
    EXPECT_EQ(same.run_key, bold_format.key);
    // Plain before, bold now.
    FormatChange made_bold = format_change_props(bold_format, plain);
    EXPECT_EQ(xml_text(*made_bold.run_properties), "<w:rPr><w:b/><w:rPrChange><w:rPr/></w:rPrChange></w:rPr>");
    // The key of a changed run joins the new key, a separator and the old key, so runs can merge
    // only if they agree on both formats. Here the old key is empty, so nothing follows the
    // separator.
    EXPECT_EQ(made_bold.run_key, bold_format.key + "\x01was:");
    // Bold before, plain now.
    FormatChange made_plain = format_change_props(plain, bold_format);
    EXPECT_EQ(xml_text(*made_plain.run_properties), "<w:rPr><w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>");
    // The hex escape ends before the w, which is no hex digit, so the separator is one control
    // character followed by "was:".
    EXPECT_EQ(made_plain.run_key, "\x01was:" + bold_format.key);
}

// The hyperlink stands outside and the revision elements inside it, so a revision can't run across
// the link's edge. Each version of the sentence therefore needs three wrappers, before, in and
// after the link: ids 1 to 3 for the insertion and 4 to 6 for the deletion.
TEST(InlineWrappers, HyperlinkAroundChangedPiecesAndImportOfOriginalShells) {
    StoryReader reader;
    // Cell two of row one holds "See the link now" with the link in a hyperlink.
    auto link_paragraph = [](const std::vector<Block>& blocks) -> const Paragraph& {
        // The return type is stated because a lambda would otherwise return a copy of the
        // paragraph. The reference points into blocks, which must outlive it.
        return *blocks.at(5).as_table()->rows.at(0).cells.at(1).blocks.at(0).as_paragraph();
    };
    const std::vector<Block> original = reader.fixture(false);
    const std::vector<Block> revised = reader.fixture(true);

    WriterHarness harness;
    // This is the relationship the original's hyperlink refers to. The deleted link is looked up
    // here and gets an id in the target part, rId1, while the inserted link already belongs to the
    // target and keeps its rId2.
    harness.importer.source_relationships.push_back(
        {"rId2", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
         "https://example.com/page", true});
    std::vector<MarkedPiece> pieces = pieces_of(link_paragraph(revised), RevisionState::Inserted);
    for (MarkedPiece& piece : pieces_of(link_paragraph(original), RevisionState::Deleted, false))
        pieces.push_back(std::move(piece));
    std::vector<XmlNode> nodes = write_inline_content(harness.writer, pieces);
    const std::string ins = R"(<w:r><w:rPr/><w:t xml:space="preserve">)";
    const std::string del = R"(<w:r><w:rPr/><w:delText xml:space="preserve">)";
    const std::string link_ins = R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:t xml:space="preserve">)";
    const std::string link_del =
        R"(<w:r><w:rPr><w:rStyle w:val="InternetLink"/></w:rPr><w:delText xml:space="preserve">)";
    EXPECT_EQ(xml_text(nodes), rev("w:ins", 1) + ">" + ins + "See </w:t></w:r></w:ins>" +
                                   R"(<w:hyperlink r:id="rId2">)" + rev("w:ins", 2) + ">" + link_ins +
                                   "the link</w:t></w:r></w:ins></w:hyperlink>" + rev("w:ins", 3) + ">" + ins +
                                   " now</w:t></w:r>" + "</w:ins>" + rev("w:del", 4) + ">" + del +
                                   "See </w:delText></w:r></w:del>" + R"(<w:hyperlink r:id="rId1">)" + rev("w:del", 5) +
                                   ">" + link_del + "the link</w:delText></w:r></w:del></w:hyperlink>" +
                                   rev("w:del", 6) + ">" + del + " now</w:delText></w:r></w:del>");
    // The original hyperlink's relationship was brought into the target part.
    ASSERT_EQ(harness.importer.target_relationships.size(), 1u);
    EXPECT_EQ(harness.importer.target_relationships[0].target, "https://example.com/page");
    expect_well_formed_and_stamped(nodes);
    // Accepting keeps the revised text, rejecting the original.
    XmlElement paragraph("w:p");
    paragraph.children = nodes;
    // Both versions have the same words, so each way of resolving must remove exactly one of the
    // two copies. A revision left over would show as doubled or missing text.
    EXPECT_EQ(resolved_texts({paragraph}, accept_all), std::vector<std::string>{"See the link now"});
    EXPECT_EQ(resolved_texts({paragraph}, reject_all), std::vector<std::string>{"See the link now"});
}

TEST(InlineWrappers, ContentControlGetsSdtContentAndDeepNestingIsSafe) {
    StoryReader reader;
    BlockList list = reader.snippet(
        R"(<w:p><w:sdt><w:sdtPr><w:alias w:val="x"/></w:sdtPr><w:sdtContent><w:r><w:t>in</w:t></w:r></w:sdtContent></w:sdt></w:p>)",
        true);
    WriterHarness harness;
    std::vector<XmlNode> nodes =
        write_inline_content(harness.writer, pieces_of(*list.blocks.at(0).as_paragraph(), RevisionState::Unchanged));
    // The single run has to be put back inside w:sdtContent, with w:sdtPr in front of it.
    // xml:space is added on writing, although the source text had none.
    EXPECT_EQ(
        xml_text(nodes),
        R"(<w:sdt><w:sdtPr><w:alias w:val="x"/></w:sdtPr><w:sdtContent><w:r><w:t xml:space="preserve">in</w:t></w:r></w:sdtContent></w:sdt>)");

    // 100000 nested wrappers around one piece, then one piece outside them.
    std::vector<InlineWrapper> records;
    records.reserve(100000);
    // At this depth, code that calls itself once per level could exhaust the stack. Writing the
    // tree, reading its text and destroying it all have to manage without that.
    for (std::uint64_t id = 1; id <= 100000; ++id)
        records.push_back(InlineWrapper{new_element("w:smartTag"), id, false, true});
    // The pointers are taken once records is complete, so its growth can't leave them dangling.
    // Both records and wrappers must stay alive until the write is done, as the piece holds only a
    // pointer.
    std::vector<const InlineWrapper*> list_of_records;
    for (const InlineWrapper& record : records) list_of_records.push_back(&record);
    const WrapperList wrappers(list_of_records);
    MarkedPiece deep = text_piece("deep", RevisionState::Inserted);
    deep.wrappers = &wrappers;
    std::vector<XmlNode> deep_nodes =
        write_inline_content(harness.writer, std::vector{deep, text_piece("flat", RevisionState::Inserted)});
    // Both pieces are inserted, but the second has no wrappers, so all levels must be closed
    // before it and it becomes a top node of its own.
    ASSERT_EQ(deep_nodes.size(), 2u);
    EXPECT_EQ(visible_text(deep_nodes[0].element()), "deep");
    EXPECT_EQ(xml_text(deep_nodes[1]).find("flat") != std::string::npos, true);
}

TEST(NodeOperations, SmallListOperations) {
    Result<XmlElement> parsed =
        parse_xml(R"(<x><w:r><w:rPr/></w:r><w:r/><w:r><w:lastRenderedPageBreak/>text</w:r><w:r><w:t>a</w:t></w:r>)"
                  R"(<w:pPrChange/>keep<w:pPrChange a="1"/><w:pPrChangeX/></x>)");
    ASSERT_TRUE(parsed);
    std::vector<XmlNode> nodes = parsed->children;
    // Names are compared whole and attributes don't matter: w:pPrChange with a="1" goes, while
    // w:pPrChangeX stays.
    remove_children_named(nodes, "w:pPrChange");
    // A run counts as empty when it has no child at all, only w:rPr, or only a rendered page break
    // and loose text. Of the four runs the one with w:t remains, and text outside runs isn't
    // touched.
    remove_empty_runs(nodes);
    EXPECT_EQ(xml_text(nodes), "<w:r><w:t>a</w:t></w:r>keep<w:pPrChangeX/>");

    std::vector<XmlAttribute> attributes = {{"w14:paraId", "1"}, {"w14:textId", "2"}, {":paraId", "3"},
                                            {"paraId", "4"},     {"x:textIdY", "5"},  {"w:rsidR", "6"}};
    // The name after the colon must match in full, and the colon must be there even if the prefix
    // is empty: ":paraId" goes, but "paraId" and "x:textIdY" stay.
    remove_paragraph_ids(attributes);
    EXPECT_EQ(attributes, (std::vector<XmlAttribute>{{"paraId", "4"}, {"x:textIdY", "5"}, {"w:rsidR", "6"}}));

    Result<XmlElement> runs = parse_xml(
        R"(<w:p><w:pPr><w:tabs><w:tab/></w:tabs></w:pPr><w:r><w:rPr><w:t>no</w:t></w:rPr><w:t>a</w:t><w:tab/><w:br/>)"
        R"(<w:instrText>x</w:instrText></w:r>loose<w:ins><w:r><w:delText>b</w:delText><w:cr/></w:r></w:ins></w:p>)");
    ASSERT_TRUE(runs);
    // Properties are skipped, so neither the w:tab of the tab stops nor the text inside w:rPr is
    // read. In the runs w:tab gives a tab, w:br and w:cr give a line break and w:delText counts as
    // text, while field instructions and loose text are left out.
    EXPECT_EQ(visible_text(*runs), "a\t\nb\n");
    // Text elements read as Word shows them: without xml:space="preserve"
    // their edges go.
    Result<XmlElement> edges = parse_xml(
        R"(<w:p><w:r><w:t>6.34</w:t></w:r><w:r><w:t> (1.85 </w:t></w:r><w:r><w:t xml:space="preserve"> x </w:t>)"
        R"(<w:delText> y</w:delText></w:r></w:p>)");
    ASSERT_TRUE(edges);
    // " (1.85 " loses both edges, " x " is marked to keep its own, and " y" loses its space,
    // deleted text being treated the same way. Joined, that gives "6.34", "(1.85", " x " and "y".
    EXPECT_EQ(visible_text(*edges), "6.34(1.85 x y");

    // A text box is written twice, as DrawingML and as VML: its text reads once.
    Result<XmlElement> box = parse_xml(
        R"(<w:ins><w:r><mc:AlternateContent><mc:Choice><w:drawing><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p>)"
        R"(</w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r>)"
        R"(</w:p></w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r><w:r><w:t>!</w:t></w:r></w:ins>)");
    ASSERT_TRUE(box);
    EXPECT_EQ(visible_text(*box), "box!");
    Result<XmlElement> fallback =
        parse_xml(R"(<w:r><mc:AlternateContent><mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r>)");
    ASSERT_TRUE(fallback);
    // The fallback is skipped only in favour of a w:drawing branch in mc:Choice; when there is no
    // choice beside it, its text must still be read.
    EXPECT_EQ(visible_text(*fallback), "old");

    std::vector<XmlNode> empty;
    // An empty list gains a w:p, while the list further down that already ends with one keeps its
    // two nodes.
    ensure_paragraph(empty);
    EXPECT_EQ(xml_text(empty), "<w:p/>");
    std::vector<XmlNode> with_paragraph{XmlNode(new_element("w:tbl")), XmlNode(new_element("w:p"))};
    ensure_paragraph(with_paragraph);
    EXPECT_EQ(with_paragraph.size(), 2u);
    // A paragraph inside a content control or custom XML counts (a cell may
    // end with one); one inside a table does not.
    for (const auto& [content, appended] : std::vector<std::pair<std::string, bool>>{
             {"<w:sdt><w:sdtPr/><w:sdtContent><w:p/></w:sdtContent></w:sdt>", false},
             {"<w:customXml><w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt></w:customXml>", false},
             {"<w:sdt><w:sdtContent><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt>", true},
             {"<w:sdt><w:p/></w:sdt>", true},
         }) {
        SCOPED_TRACE(content);
        Result<XmlElement> holder = parse_xml("<w:tc>" + content + "</w:tc>");
        ASSERT_TRUE(holder);
        std::vector<XmlNode> nodes = holder->children;
        ensure_paragraph(nodes);
        // In the last case the w:p stands straight under w:sdt. What counts as the control's
        // content is w:sdtContent, so that paragraph isn't found and another is appended.
        EXPECT_EQ(nodes.size(), appended ? 2u : 1u);
        XmlElement* last = last_paragraph(nodes);
        ASSERT_NE(last, nullptr);
        // last_paragraph has to search the same places as ensure_paragraph. If one was appended,
        // it is the last top node itself; if not, the pointer leads to the paragraph nested inside
        // the holder.
        EXPECT_EQ(last == &nodes.back().element(), appended);
    }

    XmlElement sdt = with_attr(new_element("w:sdt"), "a", "1");
    XmlElement custom = new_element("w:customXml");
    // A content control needs w:sdtContent between itself and the node, while custom XML takes the
    // node directly. The shell's own attributes are kept, and without a shell the node comes back
    // bare.
    EXPECT_EQ(xml_text(wrap_in_shell(sdt, XmlNode(new_element("w:tr")))),
              R"(<w:sdt a="1"><w:sdtContent><w:tr/></w:sdtContent></w:sdt>)");
    EXPECT_EQ(xml_text(wrap_in_shell(custom, XmlNode(new_element("w:tr")))), "<w:customXml><w:tr/></w:customXml>");
    EXPECT_EQ(xml_text(wrap_in_shell(std::nullopt, XmlNode(new_element("w:tr")))), "<w:tr/>");
}

TEST(NodeOperations, ParagraphMarkRevisionPlacement) {
    struct Case {
        const char* properties;
        const char* expected;
    };
    // The schema places w:rPr after properties such as w:jc but before w:sectPr and w:pPrChange,
    // so a new one goes in front of whichever of those comes first. In the last case w:rPr exists
    // already: its w:del and w:moveTo are replaced, and the new mark goes ahead of w:b.
    const Case cases[] = {
        {"<w:pPr/>", "<w:pPr><w:rPr><w:ins/></w:rPr></w:pPr>"},
        {"<w:pPr><w:jc/><w:sectPr/></w:pPr>", "<w:pPr><w:jc/><w:rPr><w:ins/></w:rPr><w:sectPr/></w:pPr>"},
        {"<w:pPr><w:pPrChange/><w:sectPr/></w:pPr>", "<w:pPr><w:rPr><w:ins/></w:rPr><w:pPrChange/><w:sectPr/></w:pPr>"},
        {"<w:pPr><w:rPr><w:b/><w:del/><w:moveTo/></w:rPr></w:pPr>", "<w:pPr><w:rPr><w:ins/><w:b/></w:rPr></w:pPr>"},
    };
    for (const Case& c : cases) {
        Result<XmlElement> properties = parse_xml(c.properties);
        ASSERT_TRUE(properties);
        set_paragraph_mark_revision(*properties, new_element("w:ins"));
        EXPECT_EQ(xml_text(*properties), c.expected) << c.properties;
    }
}

TEST(CommentMarkers, OnlyMergedCommentRangesSurviveWithTheirNewIds) {
    Result<XmlElement> parsed =
        parse_xml(R"(<x><w:commentRangeStart w:id="1" x="y"/><w:bookmarkStart w:id="1"/><w:commentRangeEnd w:id="2"/>)"
                  R"(<w:commentRangeEnd/><w:commentRangeEnd w:id="1"/></x>)");
    ASSERT_TRUE(parsed);
    WriterHarness harness;
    // With no comment merged nothing comes back, not even the bookmark: the function picks out
    // comment range markers and ignores other nodes, whatever their ids.
    EXPECT_TRUE(comment_range_markers(harness.writer, parsed->children).empty());
    // Once 1 maps to 40, both ends of that comment return with the new id and the start keeps its
    // attribute x. The end of comment 2 and the end without an id are still left out.
    harness.writer.comment_ids.emplace("1", "40");
    EXPECT_EQ(xml_text(comment_range_markers(harness.writer, parsed->children)),
              R"(<w:commentRangeStart w:id="40" x="y"/><w:commentRangeEnd w:id="40"/>)");
}

TEST(StructureCheck, FindsEachKindOfViolation) {
    struct Case {
        const char* xml;
        std::size_t violations;
    };
    // Each faulty case breaks one rule, so a count of 1 also shows that no second rule fires by
    // mistake. The rules are the attribute order, unique ids, xml:space on text, the element names
    // in and out of deletions, and closed move ranges whose end has only an id. The start and end
    // of a range share an id without counting as a repeat, and the inside of a drawing isn't
    // examined.
    const Case cases[] = {
        {R"(<w:ins w:id="1" w:author="a" w:date="d"><w:r><w:t xml:space="preserve">x</w:t></w:r></w:ins>)", 0},
        {R"(<w:ins w:author="a" w:id="1" w:date="d"/>)", 1},
        {R"(<w:ins w:id="1" w:author="a" w:date="d"/><w:del w:id="1" w:author="a" w:date="d"/>)", 1},
        {R"(<w:r><w:t>x</w:t></w:r>)", 1},
        {R"(<w:r><w:delText xml:space="preserve">x</w:delText></w:r>)", 1},
        {R"(<w:del w:id="1" w:author="a" w:date="d"><w:r><w:instrText>x</w:instrText></w:r></w:del>)", 1},
        {R"(<w:moveFromRangeStart w:id="1" w:author="a" w:date="d" w:name="move1"/><w:moveFromRangeEnd w:id="1"/>)", 0},
        {R"(<w:moveFromRangeStart w:id="1" w:author="a" w:date="d" w:name="move1"/>)", 1},
        {R"(<w:moveFromRangeStart w:id="1" w:author="a" w:date="d" w:name="move1"/><w:moveFromRangeEnd w:id="1" w:x="1"/>)",
         1},
        {R"(<w:p><w:r><w:drawing><w:t>inside an object</w:t></w:drawing></w:r></w:p>)", 0},
    };
    for (const Case& c : cases) {
        // Some fragments have two top elements, so w:body gives them the single root that XML
        // needs.
        Result<XmlElement> parsed = parse_xml(std::string("<w:body>") + c.xml + "</w:body>");
        ASSERT_TRUE(parsed) << c.xml;
        EXPECT_EQ(check_redline_structure(*parsed).size(), c.violations) << c.xml;
    }
    Result<XmlElement> one_side = parse_xml(
        R"(<w:body><w:moveToRangeStart w:id="1" w:author="a" w:date="d" w:name="move1"/><w:moveToRangeEnd w:id="1"/></w:body>)");
    ASSERT_TRUE(one_side);
    // A move range with only one side passes by default, as the closed w:moveFromRangeStart case
    // above does. The pairing rule has to be asked for.
    EXPECT_EQ(check_redline_structure(*one_side, {.require_move_pairs = true}).size(), 1u);
}

TEST(RunGroups, AcceptingGivesTheNewWordsAndRejectingTheOld) {
    StoryReader reader;
    const std::vector<Block> original = reader.fixture(false);
    const std::vector<Block> revised = reader.fixture(true);
    WriterHarness harness;
    // Without numbers the footnote reference of paragraph 3 would be dropped from the deleted
    // words. The harness serves all three rounds, so revision ids keep rising from one to the
    // next.
    harness.writer.note_numbers = std::pair<std::uint64_t, std::uint64_t>{1, 1};
    // New words first, then the old ones, in one paragraph; the field and
    // the footnote reference of the original are part of the old words.
    for (std::size_t old_index : {0u, 2u, 3u}) {
        std::vector<MarkedPiece> pieces = pieces_of(paragraph_at(revised, 1), RevisionState::Inserted);
        for (MarkedPiece& piece : pieces_of(paragraph_at(original, old_index), RevisionState::Deleted, false))
            pieces.push_back(std::move(piece));
        XmlElement paragraph("w:p");
        paragraph.children = write_inline_content(harness.writer, pieces);
        expect_well_formed_and_stamped({XmlNode(paragraph)});
        // The expected texts are read from the blocks and the actual ones from the written XML, so
        // an error in the writer can't hide by affecting both sides.
        EXPECT_EQ(resolved_texts({paragraph}, accept_all), block_texts({revised[1]}));
        EXPECT_EQ(resolved_texts({paragraph}, reject_all), block_texts({original[old_index]}));
    }
}
