/*
 * Pins down how tracked changes on paragraph marks are written as WordprocessingML and what
 * accepting or rejecting them leaves. Most tests append paragraphs to one node vector through
 * wrap_revision, insert_paragraph_mark or delete_paragraph_mark, then compare the XML and often
 * resolve it both ways. The hard case is a story's last paragraph: its revision goes to an earlier
 * paragraph's mark, the carrier, which find_mark_carrier looks for from the end backwards. The
 * writer in the harness keeps the revision id counter and the list of changes, so the order of
 * calls within a test decides the ids it expects.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/redline/paragraph_marks.h"
#include "engine/redline/run_revisions.h"
#include "structure_check.h"
#include "writing_helpers.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// Fixture blocks used here: 0 and 1 left aligned, 5 a table, 6 right
// aligned, 7 centred (the story's last paragraph).
struct Stories {
    // Has to stay the first member: members are initialised in the order of declaration, and the
    // two block lists below are made by calling it.
    StoryReader reader;
    std::vector<Block> original = reader.fixture(false);
    std::vector<Block> revised = reader.fixture(true);
    // An index past the end throws, but the kind of block is not checked: asking for 5, the table,
    // would dereference a null or wrong pointer. The reference is good only as long as the Stories
    // object lives.
    const Paragraph& o(std::size_t i) const { return *original.at(i).as_paragraph(); }
    const Paragraph& r(std::size_t i) const { return *revised.at(i).as_paragraph(); }
};

// The w:jc value of every paragraph of the resolved nodes.
std::vector<std::string> resolved_alignments(const std::vector<XmlNode>& nodes, const RevisionDecider& decider) {
    // Works on a copy of the nodes under a body element of its own, so the caller can resolve the
    // same vector once for accepting and again for rejecting.
    XmlElement body("w:body");
    body.children = nodes;
    resolve_revisions(body, decider);
    std::vector<std::string> values;
    for (const XmlNode& node : body.children) {
        const XmlElement* paragraph = node.as_element();
        if (!paragraph || paragraph->name != "w:p") continue;
        const XmlElement* properties = child(*paragraph, "w:pPr");
        const XmlElement* jc = properties ? child(*properties, "w:jc") : nullptr;
        // A paragraph without an alignment adds an empty string instead of being skipped, so the
        // length of the result also tells how many paragraphs are left after marks were removed
        // and paragraphs joined.
        values.emplace_back(jc ? attr(*jc, "w:val").value_or("") : "");
    }
    return values;
}

// Gives an empty string when the paragraph has no w:pPr, so a missing element shows up as a plain
// text mismatch.
std::string properties_xml(const XmlNode& paragraph) {
    const XmlElement* properties = child(paragraph.element(), "w:pPr");
    return properties ? xml_text(*properties) : "";
}

// These hold what stands inside w:pPr, without the w:pPr tags or the mark's w:rPr, because the
// expected strings use them in two places: as the current properties and again as the old ones
// inside w:pPrChange.
const std::string left_props = R"(<w:pStyle w:val="Normal"/><w:bidi w:val="0"/><w:jc w:val="left"/>)";
const std::string right_props = R"(<w:pStyle w:val="Normal"/><w:bidi w:val="0"/><w:jc w:val="right"/>)";
const std::string center_props = R"(<w:pStyle w:val="Normal"/><w:bidi w:val="0"/><w:jc w:val="center"/>)";

}  // namespace

TEST(MarkCarrier, WalkBackOverMarksOfTheSameDirection) {
    struct Case {
        const char* name;
        const char* nodes;
        MarkDirection direction;
        // Index of the node whose mark can take the revision. Without a value there is none, and
        // the new or deleted paragraph has to be marked on its own mark.
        std::optional<std::size_t> carrier;
    };
    // The walk starts at the last node. It passes over paragraphs whose mark already has a
    // revision of the same direction, where w:ins and w:moveTo both count as inserting, and stops
    // with no result at a mark of another kind. A table is passed over only if every row is
    // revised in that direction; w:tblPr and w:tblGrid are not rows and do not matter. With an
    // unmarked paragraph at 0 and an inserted one at 1, inserting gives 0.
    const Case cases[] = {
        {"no pPr", "<w:p/>", MarkDirection::Inserting, 0},
        {"pPr without rPr", "<w:p><w:pPr><w:jc/></w:pPr></w:p>", MarkDirection::Inserting, 0},
        {"empty rPr", "<w:p><w:pPr><w:rPr/></w:pPr></w:p>", MarkDirection::Deleting, 0},
        {"formatted mark", "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr></w:p>", MarkDirection::Inserting, 0},
        {"skips an inserted mark", "<w:p/><w:p><w:pPr><w:rPr><w:ins/></w:rPr></w:pPr></w:p>", MarkDirection::Inserting,
         0},
        {"skips a moved-to mark", "<w:p/><w:p><w:pPr><w:rPr><w:moveTo/></w:rPr></w:pPr></w:p>",
         MarkDirection::Inserting, 0},
        {"only inserted marks", "<w:p><w:pPr><w:rPr><w:ins/></w:rPr></w:pPr></w:p>", MarkDirection::Inserting,
         std::nullopt},
        {"a deleted mark stops", "<w:p/><w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr></w:p>", MarkDirection::Inserting,
         std::nullopt},
        {"a moved-to mark stops deleting", "<w:p/><w:p><w:pPr><w:rPr><w:moveTo/></w:rPr></w:pPr></w:p>",
         MarkDirection::Deleting, std::nullopt},
        {"a table stops", "<w:p/><w:tbl/>", MarkDirection::Inserting, std::nullopt},
        {"skips a table inserted whole",
         "<w:p/><w:tbl><w:tblPr/><w:tr><w:trPr><w:ins/></w:trPr></w:tr><w:tr><w:trPr><w:ins/></w:trPr></w:tr></w:tbl>",
         MarkDirection::Inserting, 0},
        {"skips a table deleted whole", "<w:p/><w:tbl><w:tblGrid/><w:tr><w:trPr><w:del/></w:trPr></w:tr></w:tbl>",
         MarkDirection::Deleting, 0},
        {"an inserted table stops deleting", "<w:p/><w:tbl><w:tr><w:trPr><w:ins/></w:trPr></w:tr></w:tbl>",
         MarkDirection::Deleting, std::nullopt},
        {"a table with a row that stays stops", "<w:p/><w:tbl><w:tr><w:trPr><w:ins/></w:trPr></w:tr><w:tr/></w:tbl>",
         MarkDirection::Inserting, std::nullopt},
        {"nothing written", "", MarkDirection::Deleting, std::nullopt},
    };
    for (const Case& c : cases) {
        // The fragments can hold several nodes or none, while a document needs a single root, so
        // each is wrapped in one. The empty fragment then becomes a root without children, which
        // must give no carrier.
        Result<XmlElement> parsed = parse_xml(std::string("<x>") + c.nodes + "</x>");
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(find_mark_carrier(parsed->children, c.direction), c.carrier) << c.name;
    }
}

TEST(ParagraphMarks, InsertedParagraphInTheMiddleMarksItsOwnMark) {
    Stories s;
    for (RevisionState state : {RevisionState::Inserted, RevisionState::MovedTo}) {
        WriterHarness harness;
        std::vector<XmlNode> out;
        // An unchanged paragraph uses up no revision id, which is why the mark added next is
        // expected to have id 1.
        out.emplace_back(wrap_revision(harness.writer, s.r(0), RevisionState::Unchanged, false));
        const std::string before = xml_text(out);
        // The false says this is not the story's last paragraph. Its mark can then be revised
        // directly, since another paragraph follows to take up the text, and the node before it
        // must stay exactly as it was.
        insert_paragraph_mark(harness.writer, out, s.r(6), false, state, std::nullopt);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(xml_text(out[0]), before);
        const std::string mark = state == RevisionState::Inserted ? "w:ins" : "w:moveTo";
        EXPECT_EQ(properties_xml(out[1]),
                  "<w:pPr>" + right_props + "<w:rPr><" + mark + R"( w:id="1")" + stamp + "/></w:rPr></w:pPr>");
        expect_well_formed(out);
    }
}

// The story's new last paragraph hands its mark revision to the paragraph
// before it; accepting gives the revised paragraphs and properties,
// rejecting the original ones.
TEST(ParagraphMarks, InsertedLastParagraph) {
    struct Case {
        const char* name;
        std::size_t before;  // the unchanged paragraph before it
        std::size_t inserted;
        std::string carrier_props;
        std::string new_props;
        std::vector<std::string> accepted_jc;
        std::vector<std::string> rejected_jc;
    };
    // Rejecting removes the carrier's mark, so its text runs on into the last paragraph and takes
    // that one's properties. In the first case the last paragraph is centred, so it stores the
    // right alignment of the carrier in w:pPrChange; without it, rejecting would leave the kept
    // text centred. In the second case both are left aligned and no w:pPrChange is written.
    const Case cases[] = {
        {"other properties",
         6,
         7,
         "<w:pPr>" + right_props + R"(<w:rPr><w:ins w:id="1")" + stamp + "/></w:rPr></w:pPr>",
         "<w:pPr>" + center_props + R"(<w:rPr/><w:pPrChange w:id="2")" + stamp + "><w:pPr>" + right_props +
             "</w:pPr></w:pPrChange></w:pPr>",
         {"right", "center"},
         {"right"}},
        {"equal properties",
         0,
         1,
         "<w:pPr>" + left_props + R"(<w:rPr><w:ins w:id="1")" + stamp + "/></w:rPr></w:pPr>",
         "<w:pPr>" + left_props + "<w:rPr/></w:pPr>",
         {"left", "left"},
         {"left"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stories s;
        WriterHarness harness;
        std::vector<XmlNode> out;
        out.emplace_back(wrap_revision(harness.writer, s.r(c.before), RevisionState::Unchanged, false));
        // The carrier's mark is revised first and takes id 1; the property change on the new
        // paragraph, where there is one, takes id 2.
        insert_paragraph_mark(harness.writer, out, s.r(c.inserted), true, RevisionState::Inserted, std::nullopt);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(properties_xml(out[0]), c.carrier_props);
        EXPECT_EQ(properties_xml(out[1]), c.new_props);
        expect_well_formed(out);
        EXPECT_EQ(resolved_texts(out, accept_all), (block_texts({s.revised[c.before], s.revised[c.inserted]})));
        // One paragraph must remain, with the carrier's text and nothing of the new one, not even
        // an empty paragraph at the end.
        EXPECT_EQ(resolved_texts(out, reject_all), (block_texts({s.revised[c.before]})));
        EXPECT_EQ(resolved_alignments(out, accept_all), c.accepted_jc);
        EXPECT_EQ(resolved_alignments(out, reject_all), c.rejected_jc);
        // The insertion is listed; the mark handed on lists no formatting.
        for (const RedlineChange& change : harness.writer.summary.changes)
            EXPECT_EQ(change.kind, ChangeKind::Insertion) << change.text;
    }
}

TEST(ParagraphMarks, TwoInsertedParagraphsAtTheEnd) {
    Stories s;
    WriterHarness harness;
    std::vector<XmlNode> out;
    out.emplace_back(wrap_revision(harness.writer, s.r(0), RevisionState::Unchanged, false));
    // Takes two ids, 1 for its own mark and 2 for its inserted content, so the next revision
    // written is number 3.
    insert_paragraph_mark(harness.writer, out, s.r(6), false, RevisionState::Inserted, std::nullopt);
    insert_paragraph_mark(harness.writer, out, s.r(7), true, RevisionState::Inserted, std::nullopt);
    ASSERT_EQ(out.size(), 3u);
    // The first new paragraph marked its own mark; the last skipped it and marked the unchanged one.
    EXPECT_NE(properties_xml(out[1]).find(R"(<w:ins w:id="1")"), std::string::npos);
    EXPECT_NE(properties_xml(out[0]).find(R"(<w:ins w:id="3")"), std::string::npos);
    // The story's final mark has to stay unrevised, as no paragraph follows it that could take up
    // its text.
    EXPECT_EQ(properties_xml(out[2]).find("<w:rPr><w:ins"), std::string::npos);
    expect_well_formed(out);
    EXPECT_EQ(resolved_texts(out, accept_all), (block_texts({s.revised[0], s.revised[6], s.revised[7]})));
    EXPECT_EQ(resolved_texts(out, reject_all), (block_texts({s.revised[0]})));
    EXPECT_EQ(resolved_alignments(out, accept_all), (std::vector<std::string>{"left", "right", "center"}));
    // Two marks go when rejecting, those of nodes 0 and 1, so all three nodes collapse into one.
    // It must come out left aligned like the unchanged paragraph, although the node that survives
    // was written as centred.
    EXPECT_EQ(resolved_alignments(out, reject_all), (std::vector<std::string>{"left"}));
}

TEST(ParagraphMarks, InsertedLastParagraphWithoutCarrierMarksItsOwnMark) {
    Stories s;
    struct Case {
        const char* name;
        bool after_table;
    };
    for (const Case& c : {Case{"after a table", true}, Case{"after a deleted mark", false}}) {
        SCOPED_TRACE(c.name);
        WriterHarness harness;
        std::vector<XmlNode> out;
        if (c.after_table) {
            // A table whose rows are not marked as inserted ends the search, so no paragraph
            // before the new one can carry its mark.
            out.emplace_back(XmlNode(s.revised[5].as_table()->shell));
        } else {
            // Written as a paragraph that is not the last, so its own mark gets the deletion. An
            // insertion cannot be put on top of that mark, and the search stops there.
            delete_paragraph_mark(harness.writer, out, s.o(0), false, RevisionState::Deleted, std::nullopt);
        }
        const std::string before = xml_text(out);
        // Read just before the call because the two cases have used up different numbers of ids by
        // now. The mark takes this value before any content wrapper does.
        const std::uint64_t id = harness.writer.next_revision_id;
        insert_paragraph_mark(harness.writer, out, s.r(7), true, RevisionState::Inserted, std::nullopt);
        EXPECT_EQ(xml_text(out[0]), before);
        // With no carrier the paragraph keeps its own properties and has no w:pPrChange: nothing
        // of it is meant to be joined with an earlier paragraph.
        EXPECT_EQ(properties_xml(out.back()), "<w:pPr>" + center_props + R"(<w:rPr><w:ins w:id=")" +
                                                  std::to_string(id) + "\"" + stamp + "/></w:rPr></w:pPr>");
    }
}

TEST(ParagraphMarks, CarrierPropertiesAreCreatedWhereMissing) {
    struct Case {
        const char* carrier;
        const char* expected;
    };
    // The first carrier has no w:pPr, so one is made and put before the run. The second has a
    // w:pPr but no w:rPr, which must go in before w:sectPr, because the schema fixes the order of
    // the children and a plain append would break it.
    const Case cases[] = {
        {"<w:p><w:r><w:t>kept</w:t></w:r></w:p>",
         R"(<w:p><w:pPr><w:rPr><w:ins w:id="1" w:author="Tester" w:date="2025-01-02T03:04:05Z"/></w:rPr></w:pPr><w:r><w:t xml:space="preserve">kept</w:t></w:r></w:p>)"},
        {R"(<w:p><w:pPr><w:jc w:val="right"/><w:sectPr/></w:pPr><w:r><w:t>kept</w:t></w:r></w:p>)",
         R"(<w:p><w:pPr><w:jc w:val="right"/><w:rPr><w:ins w:id="1" w:author="Tester" w:date="2025-01-02T03:04:05Z"/></w:rPr><w:sectPr/></w:pPr><w:r><w:t xml:space="preserve">kept</w:t></w:r></w:p>)"},
    };
    for (const Case& c : cases) {
        StoryReader reader;
        BlockList carrier = reader.snippet(c.carrier, true);
        BlockList added = reader.snippet("<w:p><w:r><w:t>new last</w:t></w:r></w:p>", true);
        WriterHarness harness;
        std::vector<XmlNode> out;
        out.emplace_back(
            wrap_revision(harness.writer, *carrier.blocks.at(0).as_paragraph(), RevisionState::Unchanged, false));
        insert_paragraph_mark(harness.writer, out, *added.blocks.at(0).as_paragraph(), true, RevisionState::Inserted,
                              std::nullopt);
        EXPECT_EQ(xml_text(out[0]), c.expected) << c.carrier;
    }
}

TEST(ParagraphMarks, DeletedLastParagraph) {
    Stories s;
    WriterHarness harness;
    std::vector<XmlNode> out;
    out.emplace_back(wrap_revision(harness.writer, s.r(0), RevisionState::Unchanged, false));
    // The mirror image of an insertion at the end. Accepting removes the mark of the kept
    // paragraph, whose text then runs into this last node, so the node already shows the kept left
    // alignment and stores its own centring in w:pPrChange for rejecting.
    delete_paragraph_mark(harness.writer, out, s.o(7), true, RevisionState::Deleted, std::nullopt);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(properties_xml(out[0]),
              "<w:pPr>" + left_props + R"(<w:rPr><w:del w:id="1")" + stamp + "/></w:rPr></w:pPr>");
    // The kept paragraph's properties, the deleted one's own mark formatting,
    // and its own properties for rejecting.
    EXPECT_EQ(properties_xml(out[1]), "<w:pPr>" + left_props + R"(<w:rPr/><w:pPrChange w:id="2")" + stamp + "><w:pPr>" +
                                          center_props + "</w:pPr></w:pPrChange></w:pPr>");
    expect_well_formed(out);
    EXPECT_EQ(resolved_texts(out, accept_all), (block_texts({s.revised[0]})));
    EXPECT_EQ(resolved_texts(out, reject_all), (block_texts({s.original[0], s.original[7]})));
    EXPECT_EQ(resolved_alignments(out, accept_all), (std::vector<std::string>{"left"}));
    EXPECT_EQ(resolved_alignments(out, reject_all), (std::vector<std::string>{"left", "center"}));
    // The w:pPrChange is there only to make the joined paragraph come out right, so it must not be
    // reported to the reader as a formatting change.
    for (const RedlineChange& change : harness.writer.summary.changes)
        EXPECT_NE(change.kind, ChangeKind::Formatting) << change.text;

    // A section break on the deleted paragraph stays with it.
    StoryReader reader;
    // The section break lives inside w:pPr, the very element whose contents are swapped for those
    // of the kept paragraph, so it would be lost if the swap were complete.
    BlockList sectioned = reader.snippet(
        R"(<w:p><w:pPr><w:jc w:val="center"/><w:sectPr><w:type w:val="nextPage"/></w:sectPr></w:pPr><w:r><w:t>gone</w:t></w:r></w:p>)",
        false);
    std::vector<XmlNode> with_section;
    with_section.emplace_back(wrap_revision(harness.writer, s.r(0), RevisionState::Unchanged, false));
    delete_paragraph_mark(harness.writer, with_section, *sectioned.blocks.at(0).as_paragraph(), true,
                          RevisionState::Deleted, std::nullopt);
    const std::string props = properties_xml(with_section[1]);
    // Checks the order too: w:sectPr has to stand before w:pPrChange. A search is used, not a full
    // comparison, because the harness is shared with the steps above and the ids have moved on.
    EXPECT_NE(props.find(R"(<w:sectPr><w:type w:val="nextPage"/></w:sectPr><w:pPrChange)"), std::string::npos) << props;
}

TEST(ParagraphMarks, DeletedParagraphInTheMiddleAndAfterInsertedMark) {
    Stories s;
    WriterHarness harness;
    std::vector<XmlNode> out;
    // Uses ids 1 and 2, for the mark and the content, so the deletion below starts at 3. It is the
    // only node before the deleted paragraph, which leaves that paragraph without a carrier.
    insert_paragraph_mark(harness.writer, out, s.r(6), false, RevisionState::Inserted, std::nullopt);
    delete_paragraph_mark(harness.writer, out, s.o(7), true, RevisionState::Deleted, std::nullopt);
    // The inserted mark before it stops the search: its own mark is marked.
    EXPECT_EQ(properties_xml(out[1]),
              "<w:pPr>" + center_props + R"(<w:rPr><w:del w:id="3")" + stamp + "/></w:rPr></w:pPr>");
    expect_well_formed(out);
}

TEST(MoveRanges, MovedParagraphIsEnclosedInANamedRange) {
    Stories s;
    struct Case {
        RevisionState state;
        // Points into the Stories object declared above, which therefore has to outlive the table.
        const Paragraph* paragraph;
        const char* start;
        const char* end;
        const char* range_id;
    };
    // Mark 7, then the content wrappers: the moved-to side keeps the bookmark
    // and so needs two (8, 9), the moved-from side drops it (8).
    const Case cases[] = {
        {RevisionState::MovedFrom, &s.o(1), "w:moveFromRangeStart", "w:moveFromRangeEnd", "9"},
        {RevisionState::MovedTo, &s.r(1), "w:moveToRangeStart", "w:moveToRangeEnd", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        WriterHarness harness(7);
        std::vector<XmlNode> out;
        if (c.state == RevisionState::MovedFrom) {
            delete_paragraph_mark(harness.writer, out, *c.paragraph, false, c.state, "move3");
        } else {
            insert_paragraph_mark(harness.writer, out, *c.paragraph, false, c.state, "move3");
        }
        const XmlElement& paragraph = out.at(0).element();
        ASSERT_GE(paragraph.children.size(), 3u);
        EXPECT_EQ(paragraph.children[0].element().name, "w:pPr");
        // The range start stands after w:pPr, which must be the first child, and before the
        // content. Its id is taken last all the same: for the moved-from side 7 goes to the mark,
        // 8 to the content and 9 to the range.
        EXPECT_EQ(xml_text(paragraph.children[1]),
                  std::string("<") + c.start + " w:id=\"" + c.range_id + "\"" + stamp + R"( w:name="move3"/>)");
        // The end repeats the id of the start, which is what pairs them; the name, author and date
        // are on the start alone.
        EXPECT_EQ(xml_text(paragraph.children.back()), std::string("<") + c.end + " w:id=\"" + c.range_id + "\"/>");
        expect_well_formed(out);
        // Each side is resolved in the direction that keeps its text: accepting keeps the place
        // moved to, rejecting the place moved from.
        if (c.state == RevisionState::MovedTo) {
            EXPECT_EQ(resolved_texts(out, accept_all), block_texts({s.revised[1]}));
        } else {
            EXPECT_EQ(resolved_texts(out, reject_all), block_texts({s.original[1]}));
        }
    }
    // A paragraph without properties gets the range start as its first child.
    StoryReader reader;
    BlockList bare = reader.snippet("<w:p><w:r><w:t>moved words here</w:t></w:r></w:p>", true);
    WriterHarness harness;
    // The last argument decides whether the paragraph's own mark is revised. With false no w:pPr
    // is created here, so the range start has nothing to stand behind.
    XmlElement written =
        wrap_revision(harness.writer, *bare.blocks.at(0).as_paragraph(), RevisionState::MovedTo, false);
    write_move_range(harness.writer, written, RevisionState::MovedTo, "move1");
    EXPECT_EQ(written.children.front().element().name, "w:moveToRangeStart");
    // Other states add nothing.
    for (RevisionState state : {RevisionState::Inserted, RevisionState::Deleted, RevisionState::Unchanged}) {
        // The copy already has a range, so equality shows that these states neither add a second
        // one nor take away the first.
        XmlElement copy = written;
        write_move_range(harness.writer, copy, state, "move1");
        EXPECT_EQ(copy, written);
    }
}

TEST(WrapRevision, ParagraphsWrittenWhole) {
    StoryReader reader;
    // Read as part of the original document, which is what the false says. The first paragraph has
    // ids, a bookmark and a comment range around its run, the second is bare, and the third has an
    // empty w:pPr.
    BlockList list = reader.snippet(
        R"(<w:p w14:paraId="1A" w14:textId="2B" w:rsidR="00AA"><w:bookmarkStart w:id="5" w:name="x"/><w:commentRangeStart w:id="3"/>)"
        R"(<w:r><w:t>words</w:t></w:r><w:bookmarkEnd w:id="5"/><w:commentRangeEnd w:id="3"/></w:p>)"
        R"(<w:p/><w:p><w:pPr/></w:p>)",
        false);
    const Paragraph& marked = *list.blocks.at(0).as_paragraph();
    {
        SCOPED_TRACE("deleted without merged comments");
        WriterHarness harness;
        // The deleted copy loses its bookmark and its w14 ids but keeps w:rsidR. The comment range
        // goes as well, since comment 3 has no entry in comment_ids. The text becomes w:delText,
        // as a deleted run requires.
        EXPECT_EQ(xml_text(wrap_revision(harness.writer, marked, RevisionState::Deleted, true)),
                  std::string(R"(<w:p w:rsidR="00AA"><w:pPr><w:rPr><w:del w:id="1")") + stamp +
                      "/></w:rPr></w:pPr><w:del w:id=\"2\"" + stamp +
                      R"(><w:r><w:delText xml:space="preserve">words</w:delText></w:r></w:del></w:p>)");
    }
    {
        SCOPED_TRACE("deleted with the comment merged");
        WriterHarness harness;
        // Maps comment 3 of the original to 30 in the result. The range markers are now kept under
        // the new number and stay outside w:del, so resolving the deletion does not take them
        // along with the run.
        harness.writer.comment_ids.emplace("3", "30");
        EXPECT_EQ(
            xml_text(wrap_revision(harness.writer, marked, RevisionState::Deleted, true)),
            std::string(R"(<w:p w:rsidR="00AA"><w:pPr><w:rPr><w:del w:id="1")") + stamp +
                R"(/></w:rPr></w:pPr><w:commentRangeStart w:id="30"/><w:del w:id="2")" + stamp +
                R"(><w:r><w:delText xml:space="preserve">words</w:delText></w:r></w:del><w:commentRangeEnd w:id="30"/></w:p>)");
    }
    {
        SCOPED_TRACE("inserted keeps every marker");
        WriterHarness harness;
        // The mark is not revised here, so id 1 goes to the content. Comment 3 keeps its number
        // because this harness has no mapping for it, and the w14 ids are still dropped because
        // the paragraph was read from the original.
        const std::string text = xml_text(wrap_revision(harness.writer, marked, RevisionState::Inserted, false));
        EXPECT_EQ(
            text,
            std::string(
                R"(<w:p w:rsidR="00AA"><w:bookmarkStart w:id="5" w:name="x"/><w:commentRangeStart w:id="3"/><w:ins w:id="1")") +
                stamp +
                R"(><w:r><w:t xml:space="preserve">words</w:t></w:r></w:ins><w:bookmarkEnd w:id="5"/><w:commentRangeEnd w:id="3"/></w:p>)");
    }
    WriterHarness harness;
    // With no content there is no w:ins wrapper, but w:pPr and w:rPr are still created, as the
    // mark is the only place where the insertion of an empty paragraph can be recorded.
    EXPECT_EQ(xml_text(wrap_revision(harness.writer, *list.blocks.at(1).as_paragraph(), RevisionState::Inserted, true)),
              std::string(R"(<w:p><w:pPr><w:rPr><w:ins w:id="1")") + stamp + "/></w:rPr></w:pPr></w:p>");
    // An empty w:pPr is left out when written, so this paragraph comes out the same as a bare one.
    EXPECT_EQ(
        xml_text(wrap_revision(harness.writer, *list.blocks.at(2).as_paragraph(), RevisionState::Unchanged, false)),
        "<w:p/>");
    // A paragraph of the revised document keeps its ids.
    BlockList revised = reader.snippet(R"(<w:p w14:paraId="1A"><w:r><w:t>x</w:t></w:r></w:p>)", true);
    EXPECT_NE(
        xml_text(wrap_revision(harness.writer, *revised.blocks.at(0).as_paragraph(), RevisionState::Unchanged, false))
            .find("w14:paraId"),
        std::string::npos);
}
