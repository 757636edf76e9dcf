/*
 * Runs whole bodies through redline_story and checks the marked-up result from several sides.
 * write_story takes two strings of body XML, builds a writer, runs the comparison and checks that
 * the writer's working state is empty again; the tests then read the nodes with render or to_xml
 * and look at the summary. Many of them come back to the same round trip: accepting the changes
 * must give the revised texts, rejecting them the original ones. The later tests do this with
 * documents from disk, where redline also puts the new body back into a package, and with
 * LibreOffice resolving the changes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document/model/tokens.h"
#include "engine/redline/story.h"
#include "engine/redline/written_runs.h"
#include "office/package/package.h"
#include "office/revisions/revisions.h"
#include "redline/story_support.h"
#include "redline/structure_check.h"
#include "support/libreoffice.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The text goes into the XML as it is, so it must already be escaped. xml:space keeps blanks at
// its edges, which some of the expected insertions begin or end with.
std::string p(std::string_view text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// One paragraph is enough to make a complete cell, as the file format wants a cell to end in a
// paragraph.
std::string cell(std::string_view text) { return "<w:tc><w:tcPr/>" + p(text) + "</w:tc>"; }

std::string row2(std::string_view a, std::string_view b) { return "<w:tr>" + cell(a) + cell(b) + "</w:tr>"; }

std::string table(std::string rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + rows + "</w:tbl>"; }

std::string sdt(std::string blocks) { return "<w:sdt><w:sdtPr/><w:sdtContent>" + blocks + "</w:sdtContent></w:sdt>"; }

// Holds copies of what the tests read, because the writer, its options and the block lists end
// with write_story.
struct StoryResult {
    std::vector<XmlNode> nodes;
    RedlineSummary summary;
    std::uint64_t next_revision_id = 0;
};

// first_id lets a test choose where the revision ids start; the default of 1 gives the small
// numbers in the expected lists. Options and importer are declared before the writer that refers
// to them, so they outlive it.
StoryResult write_story(std::string_view original, std::string_view revised, std::uint64_t first_id = 1) {
    auto pair = story_pair(original, revised);
    const CompareOptions options = test_options();
    PartImporter importer;
    RedlineWriter writer = new_redline_writer(options, importer, first_id);
    StoryResult result;
    result.nodes = redline_story(writer, pair->original.blocks, pair->revised.blocks);
    // After a story the depth is back at 0 and the move maps and the alignment memo are empty, so
    // nothing of this story is left over for the next one a writer is given.
    EXPECT_EQ(writer.story_depth, 0u);
    EXPECT_TRUE(writer.moved_from.empty() && writer.moved_to.empty() && writer.alignment_memo.empty());
    StructureCheckOptions check;
    // The same author and date that test_options gives the writer. The checker answers with a list
    // of strings, so comparing it with an empty list prints what it found when the check fails.
    check.author = "A";
    check.date = "D";
    check.require_move_pairs = true;
    EXPECT_EQ(check_redline_structure(result.nodes, check), std::vector<std::string>{});
    result.summary = writer.summary;
    result.next_revision_id = writer.next_revision_id;
    return result;
}

// Copies the nodes first, since resolve_revisions changes the tree it is given; one result can so
// be accepted and afterwards rejected.
std::vector<std::string> texts_of(const std::vector<XmlNode>& nodes, const RevisionDecider& decider) {
    XmlElement body("w:body");
    body.children = nodes;
    resolve_revisions(body, decider);
    std::vector<std::string> texts;
    paragraph_texts(body, texts);
    return texts;
}

// Reads plain input without resolving anything. XML that does not parse gives an empty list and no
// failure of its own.
std::vector<std::string> texts_of(std::string_view body_xml) {
    auto root = parse_xml("<w:body " + std::string(word_namespace) + ">" + std::string(body_xml) + "</w:body>");
    std::vector<std::string> texts;
    if (root) paragraph_texts(*root, texts);
    return texts;
}

}  // namespace

TEST(MoveHelpers, TextKeysSimilarityAndCandidateOrder) {
    // A key folds each run of white space to one blank and trims the ends. No-break, ideographic
    // and em spaces count as white space too, so a text of blanks alone has the empty key.
    EXPECT_EQ(move_text_key("  two\t words \n"), "two words");
    EXPECT_EQ(move_text_key("no\u00a0break\u3000ideographic"), "no break ideographic");
    EXPECT_EQ(move_text_key(" \u2003 "), "");
    EXPECT_EQ(move_text_key("a\u200bb"), "a\u200bb");  // zero width space is not white space

    const std::vector<std::uint64_t> none, one = {1}, four = {1, 2, 2, 3}, five = {2, 2, 3, 4, 5};
    // Two empty lists count as equal and score 1, where intersection over union would be 0 / 0.
    EXPECT_EQ(jaccard_similarity(none, none), 1.0);
    EXPECT_EQ(jaccard_similarity(none, one), 0.0);
    // Repeated ids count as often as both sides have them: the lists share 2, 2 and 3, and
    // together hold 1, 2, 2, 3, 4 and 5, which gives 3 / 6. Taken as plain sets they would score 2
    // / 5.
    EXPECT_DOUBLE_EQ(jaccard_similarity(four, five), 3.0 / 6.0);

    // Higher scores come first; equal scores are ordered by the second field and then by the
    // third, both rising. The three candidates of 0.8 come out as (1, 0), (1, 2), (2, 1) in
    // whatever order they were found, which keeps the choice of moves repeatable.
    std::vector<MoveCandidate> candidates = {{0.8, 2, 1}, {0.9, 3, 0}, {0.8, 1, 2}, {0.8, 1, 0}};
    sort_move_candidates(candidates);
    EXPECT_EQ(candidates, (std::vector<MoveCandidate>{{0.9, 3, 0}, {0.8, 1, 0}, {0.8, 1, 2}, {0.8, 2, 1}}));
}

// The examples: expected reading of the story and summary.
TEST(RedlineStory, Examples) {
    const std::string a = "This paragraph is going to move.";
    const std::string b = "The second paragraph stays put.";
    const std::string c = "The third paragraph stays put.";
    const std::string d = "The final paragraph stays last.";
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        const char* expected;
        std::vector<RedlineChange> changes;
        std::uint64_t moves;
    };
    // At a replaced phrase the inserted words are written before the deleted ones, hence id 1 for
    // "slow red" and 2 for "quick brown". The bookmark cuts one insertion into two bracketed
    // pieces, yet the summary joins "two " and "three " into one entry under the first id. A moved
    // paragraph is listed under the id of its moved-to content, here 6.
    const Case cases[] = {
        {"the quick brown fox",
         p("the quick brown fox"),
         p("the slow red fox"),
         "the {+slow red+}[-quick brown-] fox\n",
         {{"slow red", 1, ChangeKind::Insertion}, {"quick brown", 2, ChangeKind::Deletion}},
         0},
        // move1 uses id 1; the moved-from mark, content and range take 2 to 4,
        // the moved-to ones 5 to 7.
        {"a moved paragraph",
         p(a) + p(b) + p(c) + p(d),
         p(b) + p(c) + p(a) + p(d),
         "<<from:This paragraph is going to move.>>\nThe second paragraph stays put.\nThe third paragraph stays put.\n"
         "<<to:This paragraph is going to move.>>\nThe final paragraph stays last.\n",
         {{a, 6, ChangeKind::Move}},
         1},
        {"a bookmark between inserted words",
         p("one four"),
         "<w:p><w:r><w:t xml:space=\"preserve\">one two </w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"b\"/>"
         "<w:r><w:t xml:space=\"preserve\">three four</w:t></w:r></w:p>",
         "one {+two +}|{+three +}four\n",
         {{"two three ", 1, ChangeKind::Insertion}},
         0},
        // The row's paragraphs move cell by cell; the rows themselves are a
        // deleted and an inserted row.
        {"a moved row",
         table(row2("alpha words", "first cell") + row2("beta words", "second cell") +
               row2("gamma words", "third cell")) +
             p(d),
         table(row2("beta words", "second cell") + row2("gamma words", "third cell") +
               row2("alpha words", "first cell")) +
             p(d),
         "<<from:alpha words>>\n<<from:first cell>>\nbeta words\nsecond cell\ngamma words\nthird cell\n"
         "<<to:alpha words>>\n<<to:first cell>>\nThe final paragraph stays last.\n",
         {{"alpha words", 9, ChangeKind::Move}, {"first cell", 11, ChangeKind::Move}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoryResult result = write_story(c.original, c.revised);
        EXPECT_EQ(render(result.nodes), c.expected);
        EXPECT_EQ(result.summary.changes, c.changes);
        EXPECT_EQ(result.summary.moves, c.moves);
        // The rendering leaves paragraph marks out, so a mark that is wrongly deleted or inserted
        // does not show there; it shows here, where it would join or split paragraphs once the
        // changes are resolved.
        EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(c.revised));
        EXPECT_EQ(texts_of(result.nodes, reject_all), texts_of(c.original));
    }
}

// The paragraphs of a body with their alignment ("center" or "") and text.
std::vector<std::pair<std::string, std::string>> aligned_texts(const std::vector<XmlNode>& nodes,
                                                               const RevisionDecider& decider) {
    // The alignment is read after resolving, so a change of paragraph properties has to be taken
    // or undone together with the text. Tables and other blocks of the body are passed over.
    XmlElement body("w:body");
    body.children = nodes;
    resolve_revisions(body, decider);
    std::vector<std::pair<std::string, std::string>> out;
    for (const XmlNode& node : body.children) {
        const XmlElement* paragraph = node.as_element();
        if (!paragraph || paragraph->name != "w:p") continue;
        const XmlElement* properties = child(*paragraph, "w:pPr");
        const XmlElement* jc = properties ? child(*properties, "w:jc") : nullptr;
        std::vector<std::string> text;
        // Each paragraph gets a body of its own, so that its text can be put beside its alignment;
        // reading the whole body at once would give the texts without saying which paragraph node
        // each came from.
        XmlElement one("w:body");
        one.children.push_back(node);
        paragraph_texts(one, text);
        out.emplace_back(jc ? std::string(attr(*jc, "w:val").value_or("")) : "", text.empty() ? "" : text.front());
    }
    return out;
}

// Goes through aligned_texts as well, so that expected and actual values are read in the same way;
// plain input holds no changes for accept_all to act on.
std::vector<std::pair<std::string, std::string>> aligned_texts_of(std::string_view body_xml) {
    auto root = parse_xml("<w:body " + std::string(word_namespace) + ">" + std::string(body_xml) + "</w:body>");
    return root ? aligned_texts(root->children, accept_all) : std::vector<std::pair<std::string, std::string>>{};
}

// Differs from p in the alignment alone, so a pair of the two with equal text can differ in
// nothing else.
std::string centred(std::string_view text) {
    return "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">" + std::string(text) +
           "</w:t></w:r></w:p>";
}

// Two paragraphs joined into one, or one split in two, are written word by
// word with the paragraph mark between them deleted or inserted, whichever
// of the two the alignment paired, and listed one way, the white space put
// in the mark's place (or taken out) with it; each side's paragraphs come
// back with their own alignment when the changes are resolved.
TEST(RedlineStory, JoinedAndSplitParagraphs) {
    const std::string deliver = "The supplier shall deliver the goods within ten days.";
    const std::string prices = "Prices are fixed for the first year of this agreement and reviewed each year after.";
    const std::string end = "This agreement is governed by the laws of England.";
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        std::string expected;
        std::vector<RedlineChange> changes;
    };
    // A join is listed as one deletion, for the mark that goes, and a split as one insertion. The
    // blank rendered as {+ +} or [- -] belongs to that entry and gets none of its own. Where the
    // second half of a split is centred, the new alignment is listed too; where the first of two
    // joined paragraphs was centred, the list names the join alone, and the alignment check on
    // rejection covers the rest.
    const Case cases[] = {
        {"joined, the first paired",
         p("Intro.") + p(deliver) + p("Short one.") + p(end),
         p("Intro.") + p(deliver + " Short one.") + p(end),
         "Intro.\nThe supplier shall deliver the goods within ten days.{+ +}\nShort one.\n"
         "This agreement is governed by the laws of England.\n",
         {{"Paragraphs joined", 2, ChangeKind::Deletion}}},
        {"joined, the second paired, a word changed in it",
         p("Intro.") + p("Short one.") + p(prices) + p(end),
         p("Intro.") +
             p("Short one. Prices are fixed for the second year of this agreement and reviewed each year "
               "after.") +
             p(end),
         "Intro.\nShort one.{+ +}\nPrices are fixed for the {+second+}[-first-] year of this agreement and reviewed "
         "each year after.\nThis agreement is governed by the laws of England.\n",
         {{"Paragraphs joined", 2, ChangeKind::Deletion},
          {"second", 3, ChangeKind::Insertion},
          {"first", 4, ChangeKind::Deletion}}},
        {"joined, the first centred",
         p("Intro.") + centred(deliver) + p(prices) + p(end),
         p("Intro.") + p(deliver + " " + prices) + p(end),
         "Intro.\nThe supplier shall deliver the goods within ten days.{+ +}\nPrices are fixed for the first year of "
         "this agreement and reviewed each year after.\nThis agreement is governed by the laws of England.\n",
         {{"Paragraphs joined", 2, ChangeKind::Deletion}}},
        {"split, the second centred",
         p("Intro.") + p(deliver + " " + prices) + p(end),
         p("Intro.") + p(deliver) + centred(prices) + p(end),
         "Intro.\nThe supplier shall deliver the goods within ten days.[- -]\nPrices are fixed for the first year of "
         "this agreement and reviewed each year after.\nThis agreement is governed by the laws of England.\n",
         {{"Paragraph split", 2, ChangeKind::Insertion}, {prices, 3, ChangeKind::Formatting, {"Alignment centred"}}}},
        // Too few of the deleted paragraph's words stand in the one: a pair
        // and a deletion.
        {"no join",
         p("Intro.") + p(deliver) + p(prices) + p(end),
         p("Intro.") + p(deliver + " Prices vary.") + p(end),
         "Intro.\nThe supplier shall deliver the goods within ten days.{+ Prices vary.+}\n[-" + prices +
             "-]\nThis agreement is governed by the laws of England.\n",
         {{" Prices vary.", 1, ChangeKind::Insertion}, {prices, 3, ChangeKind::Deletion}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoryResult result = write_story(c.original, c.revised);
        EXPECT_EQ(render(result.nodes), c.expected);
        EXPECT_EQ(result.summary.changes, c.changes);
        // When a paragraph mark goes, one of two sets of paragraph properties goes with it. The
        // text alone would not show that the wrong one was kept, so alignment and text are
        // compared as pairs in both directions.
        EXPECT_EQ(aligned_texts(result.nodes, accept_all), aligned_texts_of(c.revised));
        EXPECT_EQ(aligned_texts(result.nodes, reject_all), aligned_texts_of(c.original));
    }
}

// The texts of every text box copy of the body, after resolving.
std::vector<std::string> box_texts(const std::vector<XmlNode>& nodes, const RevisionDecider& decider) {
    XmlElement body("w:body");
    body.children = nodes;
    resolve_revisions(body, decider);
    std::vector<std::string> texts;
    // Children are pushed from last to first, so that boxes come off the stack in document order.
    std::vector<const XmlElement*> stack{&body};
    while (!stack.empty()) {
        const XmlElement* item = stack.back();
        stack.pop_back();
        if (item->name == "w:txbxContent") {
            std::vector<std::string> paragraphs;
            paragraph_texts(*item, paragraphs);
            std::string text;
            // The bar after each paragraph keeps the breaks visible: two paragraphs and a single
            // one holding both texts give different strings.
            for (const std::string& paragraph : paragraphs) text += paragraph + "|";
            texts.push_back(text);
            // The box has been read as a whole, so its content is not searched again.
            continue;
        }
        for (auto it = item->children.rbegin(); it != item->children.rend(); ++it)
            if (const XmlElement* next = it->as_element()) stack.push_back(next);
    }
    return texts;
}

// One box_paragraph gives two equal strings, one for each copy of its box, so an edit written into
// just one of the copies makes the lists differ.
std::vector<std::string> box_texts_of(std::string_view body_xml) {
    auto root = parse_xml("<w:body " + std::string(word_namespace) + ">" + std::string(body_xml) + "</w:body>");
    return root ? box_texts(root->children, accept_all) : std::vector<std::string>{};
}

// A paragraph holding a text box as Word writes it: DrawingML with its VML
// copy, both holding the box's paragraphs.
std::string box_paragraph(std::string_view before, const std::vector<std::string>& box,
                          std::string_view width = "2743200") {
    // The same paragraphs go into both copies, while the width stands in the DrawingML part alone.
    // A box of equal text and another width so differs in a single attribute.
    std::string content;
    for (const std::string& text : box) content += p(text);
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(before) +
           "</w:t></w:r><w:r><mc:AlternateContent xmlns:mc=\"m\" xmlns:wp=\"p\" xmlns:wps=\"s\" xmlns:v=\"v\">"
           "<mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:extent cx=\"" +
           std::string(width) + "\" cy=\"457200\"/><wps:wsp><wps:txbx><w:txbxContent>" + content +
           "</w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
           "<v:textbox><w:txbxContent>" +
           content + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
}

// An edit of a text box's text is marked word by word inside the box, in
// both its copies, and listed once; a box also resized is the same box, its
// new size a change of its formatting, listed with the text it now holds.
TEST(RedlineStory, TextBoxes) {
    const std::string fee100 = "The fee is 100 dollars per hour.";
    const std::string fee120 = "The fee is 120 dollars per hour.";
    const std::string later = "Paid at the end of each month.";
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        std::vector<std::pair<ChangeKind, std::string>> changes;
    };
    // A changed word is marked in both copies but expected once in the list. The resized box also
    // has a new fee: its list holds the inserted and the deleted word first and then the
    // formatting entry, whose text is what the revised box says.
    const Case cases[] = {
        {"a word of the box",
         box_paragraph("Summary: ", {fee100, later}),
         box_paragraph("Summary: ", {fee120, later}),
         {{ChangeKind::Insertion, "120"}, {ChangeKind::Deletion, "100"}}},
        {"a paragraph of the box and a word beside it",
         box_paragraph("Summary: ", {fee100, later}),
         box_paragraph("In short: ", {fee100}),
         {{ChangeKind::Insertion, "In short: "}, {ChangeKind::Deletion, "Summary: "}, {ChangeKind::Deletion, later}}},
        {"the box resized",
         box_paragraph("Summary: ", {fee100}),
         box_paragraph("Summary: ", {fee120}, "3000000"),
         {{ChangeKind::Insertion, "120"}, {ChangeKind::Deletion, "100"}, {ChangeKind::Formatting, fee120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoryResult result = write_story(c.original, c.revised);
        std::vector<std::pair<ChangeKind, std::string>> changes;
        // Ids and format words are left out here; the kinds, the texts and their order are
        // compared.
        for (const RedlineChange& change : result.summary.changes) changes.emplace_back(change.kind, change.text);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(box_texts(result.nodes, accept_all), box_texts_of(c.revised));
        EXPECT_EQ(box_texts(result.nodes, reject_all), box_texts_of(c.original));
        EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(c.revised));
        EXPECT_EQ(texts_of(result.nodes, reject_all), texts_of(c.original));
    }
}

TEST(RedlineStory, MovedParagraphXml) {
    const std::string a = "This paragraph is going to move.";
    const std::string b = "The second paragraph stays put.";
    const std::string d = "The final paragraph stays last.";
    const StoryResult result = write_story(p(a) + p(b) + p(d), p(b) + p(a) + p(d));
    // Three paragraphs become four nodes, since the moved one is written at its old and at its new
    // place; nodes 0 and 2 are the two copies.
    ASSERT_EQ(result.nodes.size(), 4u);
    // Each copy numbers its paragraph mark first, then the content, then the range. The range
    // start therefore has id 4 although it is written before the content with id 3. Range start
    // and end share that id, and the name move1 links this copy to the other one.
    EXPECT_EQ(to_xml(result.nodes[0]),
              "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"2\" w:author=\"A\" w:date=\"D\"/></w:rPr></w:pPr>"
              "<w:moveFromRangeStart w:id=\"4\" w:author=\"A\" w:date=\"D\" w:name=\"move1\"/>"
              "<w:moveFrom w:id=\"3\" w:author=\"A\" w:date=\"D\"><w:r><w:t xml:space=\"preserve\">" +
                  a + "</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id=\"4\"/></w:p>");
    EXPECT_EQ(to_xml(result.nodes[2]),
              "<w:p><w:pPr><w:rPr><w:moveTo w:id=\"5\" w:author=\"A\" w:date=\"D\"/></w:rPr></w:pPr>"
              "<w:moveToRangeStart w:id=\"7\" w:author=\"A\" w:date=\"D\" w:name=\"move1\"/>"
              "<w:moveTo w:id=\"6\" w:author=\"A\" w:date=\"D\"><w:r><w:t xml:space=\"preserve\">" +
                  a + "</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id=\"7\"/></w:p>");
}

// A moved paragraph whose words also changed shows those changes inside
// the move: its moved-to copy the new words inserted, its moved-from copy
// the old words deleted. It stays one listed move; its insertions and
// deletions are listed too.
TEST(RedlineStory, AMovedParagraphThatAlsoChangedShowsItsChanges) {
    // The two versions differ in one replaced and one added word. Counted by words they share 18
    // of 21, about 0.86, which is above the 0.8 a move of similar text needs.
    const std::string moved =
        "The supplier shall deliver all of the ordered goods to the buyer within thirty days of "
        "the order date.";
    const std::string edited =
        "The supplier shall deliver all of the ordered goods to the buyer within sixty days of "
        "the written order date.";
    const std::string b = "The second paragraph stays put.";
    const std::string c = "The third paragraph stays put.";
    const std::string d = "The final paragraph stays last.";
    const std::string original = p(moved) + p(b) + p(c) + p(d);
    const std::string revised = p(b) + p(c) + p(edited) + p(d);
    const StoryResult result = write_story(original, revised);
    const std::string within = "The supplier shall deliver all of the ordered goods to the buyer within ";
    // Each edit closes the move bracket, stands on its own and is followed by a new move bracket,
    // so one moved paragraph reads as several pieces. The pieces of the moved-from copy give the
    // old sentence, those of the moved-to copy the new one.
    EXPECT_EQ(render(result.nodes), "<<from:" + within + ">>[-thirty-]<<from: days of the order date.>>\n" + b + "\n" +
                                        c + "\n" + "<<to:" + within +
                                        ">>{+sixty+}<<to: days of the>>{+ written+}<<to: order date.>>\n" + d + "\n");
    EXPECT_EQ(result.summary.moves, 1u);
    EXPECT_EQ(result.summary.insertions, 2u);
    EXPECT_EQ(result.summary.deletions, 1u);
    std::vector<std::pair<ChangeKind, std::string>> listed;
    for (const RedlineChange& change : result.summary.changes) listed.emplace_back(change.kind, change.text);
    // The list follows the order of writing: the moved-from copy comes first and gives "thirty",
    // then comes the moved-to copy. The text of the move joins the moved pieces of that second
    // copy without the inserted words, which is why two blanks meet where "sixty" stands.
    EXPECT_EQ(listed,
              (std::vector<std::pair<ChangeKind, std::string>>{{ChangeKind::Deletion, "thirty"},
                                                               {ChangeKind::Move, within + " days of the order date."},
                                                               {ChangeKind::Insertion, "sixty"},
                                                               {ChangeKind::Insertion, " written"}}));
    EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(revised));
    EXPECT_EQ(texts_of(result.nodes, reject_all), texts_of(original));

    // The changed words stand inside the move ranges: plain w:del and w:ins
    // beside the w:moveFrom and w:moveTo runs, nothing nested.
    const std::string from_xml = to_xml(result.nodes[0]);
    const std::string to_xml_text = to_xml(result.nodes[3]);
    // The searches for w:del and w:ins include the start of the id attribute, since the bare name
    // w:del would also be found in w:delText.
    EXPECT_LT(from_xml.find("<w:moveFromRangeStart"), from_xml.find("<w:del w:id="));
    EXPECT_LT(from_xml.find("</w:del>"), from_xml.find("<w:moveFromRangeEnd"));
    EXPECT_LT(to_xml_text.find("<w:moveToRangeStart"), to_xml_text.find("<w:ins w:id="));
    EXPECT_EQ(count_named(result.nodes, {"w:del"}), 1u);
    EXPECT_EQ(count_named(result.nodes, {"w:ins"}), 2u);

    // The same move with only its white space changed is written whole.
    const StoryResult spaced = write_story(original, p(b) + p(c) + p(" " + moved + " ") + p(d));
    EXPECT_EQ(spaced.summary.changes, (std::vector<RedlineChange>{{" " + moved + " ", 6, ChangeKind::Move}}));
    EXPECT_EQ(spaced.summary.insertions + spaced.summary.deletions, 0u);
}

// A moved paragraph that gained or lost words inside a content control or a
// table cell, where its container is written whole, shows those words too.
TEST(RedlineStory, AMovedAndEditedParagraphInsideAContainerShowsItsChanges) {
    const std::string moved = "Click here to enter the notice address of the buyer.";
    const std::string edited = "Click here Zephyr90 to enter the notice address of the buyer.";
    const std::string b = "The second paragraph stays put.";
    const std::string c = "The third paragraph stays put.";
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
    };
    // Each container stands before both anchor paragraphs in the original and after them in the
    // revised text, so it changes place together with its paragraph.
    const Case cases[] = {
        {"content control", sdt(p(moved)) + p(b) + p(c), p(b) + p(c) + sdt(p(edited))},
        {"table cell", table("<w:tr>" + cell(moved) + "</w:tr>") + p(b) + p(c),
         p(b) + p(c) + table("<w:tr>" + cell(edited) + "</w:tr>")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const StoryResult result = write_story(k.original, k.revised);
        // The words only: a content control moved whole leaves an empty
        // paragraph in its shell, edited or not, which is not the words' doing.
        const auto words = [](std::vector<std::string> texts) {
            std::erase(texts, std::string());
            return texts;
        };
        // The expected side is not filtered, since neither input has an empty paragraph of its
        // own.
        EXPECT_EQ(words(texts_of(result.nodes, accept_all)), texts_of(k.revised));
        EXPECT_EQ(words(texts_of(result.nodes, reject_all)), texts_of(k.original));
        std::vector<std::pair<ChangeKind, std::string>> listed;
        for (const RedlineChange& change : result.summary.changes) listed.emplace_back(change.kind, change.text);
        // Stops on a wrong count, because the next lines index the list.
        ASSERT_EQ(listed.size(), 2u);
        // The move is listed with the words that were moved, here the whole original sentence. The
        // added word follows as an entry of its own, together with the blank behind it.
        EXPECT_EQ(listed[0], std::pair(ChangeKind::Move, moved));
        EXPECT_EQ(listed[1], std::pair(ChangeKind::Insertion, std::string("Zephyr90 ")));
        EXPECT_EQ(result.summary.moves, 1u);
    }
}

// What another tool's save or an editing session changes without changing
// anything shown: run properties of runs without text, a run split in two
// with one formatting, attributes in another order. Nothing is listed.
// A complex field: its instruction in one w:instrText per piece given.
std::string field(std::initializer_list<std::string_view> instruction, std::string_view result) {
    std::string xml = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    for (std::string_view piece : instruction)
        xml += "<w:r><w:instrText xml:space=\"preserve\">" + std::string(piece) + "</w:instrText></w:r>";
    return xml + "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + std::string(result) +
           "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A field whose code changed while its result reads the same is written
// whole, the old deleted and the new inserted, and listed once, as a
// change of its formatting; one whose result changed lists both results.
TEST(RedlineStory, AFieldThatReadsTheSameIsListedOnce) {
    const auto paragraph = [](std::string inside) { return "<w:p>" + inside + "</w:p>"; };
    // The bookmark in the code goes from Total to Sum while the result stays 12, so there is no
    // changed text to list. The entry shows the field in brackets instead, with REF, the first
    // word of its code.
    const StoryResult same =
        write_story(paragraph(field({" REF Total \\h "}, "12")), paragraph(field({" REF Sum \\h "}, "12")));
    // Stops on an empty list, which the lines below could not index.
    ASSERT_EQ(same.summary.changes.size(), 1u);
    EXPECT_EQ(same.summary.changes[0].kind, ChangeKind::Formatting);
    EXPECT_EQ(same.summary.changes[0].text, "[field REF]");
    EXPECT_EQ(same.summary.changes[0].format_words, std::vector<std::string>{"Field REF changed"});
    EXPECT_EQ(same.summary.formatting_changes, 1u);
    EXPECT_EQ(same.summary.insertions + same.summary.deletions, 0u);
    // Here the result changes along with the code. The results 14 and 12 are listed, the new one
    // first, and the changed code gets no further entry.
    const StoryResult other =
        write_story(paragraph(field({" REF Total \\h "}, "12")), paragraph(field({" REF Sum \\h "}, "14")));
    std::vector<std::pair<ChangeKind, std::string>> listed;
    for (const RedlineChange& change : other.summary.changes) listed.emplace_back(change.kind, change.text);
    EXPECT_EQ(listed, (std::vector<std::pair<ChangeKind, std::string>>{{ChangeKind::Insertion, "14"},
                                                                       {ChangeKind::Deletion, "12"}}));
}

// A picture replaced by another where it stood reads as "[picture]" on both
// sides: one change, listed once as the picture replaced, not a deletion and
// an insertion that read the same.
TEST(RedlineStory, APictureReplacedIsListedOnce) {
    // The runs differ in the relationship id alone; the text before the picture and the drawing
    // around the id are equal on both sides.
    const auto picture = [](std::string_view image) {
        return "<w:r><w:drawing xmlns:wp=\"p\" xmlns:a=\"a\" xmlns:pic=\"c\" "
               "xmlns:r=\"r\"><wp:inline><a:graphic><a:graphicData>"
               "<pic:pic><pic:blipFill><a:blip r:embed=\"" +
               std::string(image) +
               "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    const auto paragraph = [&](std::string_view image) {
        return "<w:p><w:r><w:t xml:space=\"preserve\">The site plan: </w:t></w:r>" + picture(image) + "</w:p>";
    };
    const StoryResult result = write_story(paragraph("rId5"), paragraph("rId6"));
    EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(paragraph("rId6")));
    // The single entry is of the formatting kind, so neither the insertion nor the deletion
    // counter may rise.
    ASSERT_EQ(result.summary.changes.size(), 1u);
    EXPECT_EQ(result.summary.changes[0].kind, ChangeKind::Formatting);
    EXPECT_EQ(result.summary.changes[0].text, "[picture]");
    EXPECT_EQ(result.summary.changes[0].format_words, std::vector<std::string>{"Picture replaced"});
    EXPECT_EQ(result.summary.insertions + result.summary.deletions, 0u);
}

TEST(RedlineStory, ChangesThatShowNothingListNothing) {
    // Two kinds of run that show nothing: one without a text element, and one whose text element
    // is empty.
    const std::string empty_bold = "<w:r><w:rPr><w:b/></w:rPr></w:r>";
    const std::string empty_text_big = "<w:r><w:rPr><w:sz w:val=\"40\"/></w:rPr><w:t/></w:r>";
    const auto runs = [](std::string inside) { return "<w:p>" + inside + "</w:p>"; };
    const auto run = [](std::string_view text, std::string_view props = "") {
        return "<w:r>" + (props.empty() ? std::string() : "<w:rPr>" + std::string(props) + "</w:rPr>") +
               "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
    };
    const std::string empty_cells = table(row2("Name", "") + row2("Date", "") + row2("Signature", ""));
    // The same form as above, with a run in each empty cell: a bold one, one with an empty text in
    // a big size, and both together in the last row.
    const std::string empty_cells_with_props =
        table("<w:tr><w:tc><w:tcPr/>" + p("Name") + "</w:tc><w:tc><w:tcPr/>" + runs(empty_bold) + "</w:tc></w:tr>" +
              "<w:tr><w:tc><w:tcPr/>" + p("Date") + "</w:tc><w:tc><w:tcPr/>" + runs(empty_text_big) + "</w:tc></w:tr>" +
              "<w:tr><w:tc><w:tcPr/>" + p("Signature") + "</w:tc><w:tc><w:tcPr/>" + runs(empty_bold + empty_text_big) +
              "</w:tc></w:tr>");
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
    };
    // The runs are split at places where a word could also be cut: after the comma in a number,
    // after an apostrophe, between ideographs. Words have to be formed across runs of one format;
    // cut run by run, "$2,000" could turn into two words and look changed.
    const Case cases[] = {
        {"empty runs with properties beside the text", runs(run("The fee is due.")),
         runs(empty_bold + run("The fee ") + empty_text_big + run("is due.") + empty_bold)},
        {"an empty paragraph given an empty run with properties", p("Before") + "<w:p/>" + p("After"),
         p("Before") + runs(empty_bold) + p("After")},
        {"a form's empty cells given runs with properties", empty_cells, empty_cells_with_props},
        {"a number split after its comma", runs(run("The fee of $2,000 is due.", "<w:b/>")),
         runs(run("The fee of $2,", "<w:b/>") + run("000 is due.", "<w:b/>"))},
        {"a word split after its apostrophe", runs(run("The Program\u2019s budget.")),
         runs(run("The Program\u2019") + run("s budget."))},
        {"ideographs split between runs", runs(run("\u8fd9\u662f\u4e8e\u4e1c\u7684")),
         runs(run("\u8fd9\u662f\u4e8e") + run("\u4e1c\u7684"))},
        {"attributes in another order",
         "<w:p><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>" + run("Indented text here") + "</w:p>",
         "<w:p><w:pPr><w:ind w:hanging=\"360\" w:left=\"720\"/></w:pPr>" + run("Indented text here") + "</w:p>"},
        // Fields that give the same result: their code written with other
        // spacing, in other runs, with escaped slashes, or naming the
        // bookmarks of a rebuilt table of contents.
        {"a field's code respaced and split", runs(run("Page ") + field({" PAGE "}, "3")),
         runs(run("Page ") + field({"PAGE", "  \\* MERGEFORMAT "}, "3"))},
        {"a date picture's slashes escaped", runs(field({" DATE \\@\"M/d/yy\" "}, "3/4/24")),
         runs(field({" DATE \\@ \"M\\/d\\/yy\" "}, "3/4/24"))},
        {"an entry's bookmark renamed", runs(run("Methods") + field({" PAGEREF _Toc411330960 \\h "}, "5")),
         runs(run("Methods") + field({" PAGEREF _Toc511990002 \\h "}, "5"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoryResult result = write_story(c.original, c.revised);
        // front() is evaluated just when the expectation fails, that is when the list has an entry
        // to show.
        EXPECT_TRUE(result.summary.changes.empty()) << result.summary.changes.front().text;
        EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(c.revised));
        EXPECT_EQ(texts_of(result.nodes, reject_all), texts_of(c.original));
    }
}

TEST(RedlineStory, MoveDetection) {
    // All the cases end in this paragraph on both sides, which keeps the last paragraph of the
    // story out of the changes.
    const std::string z = p("A closing paragraph that never changes.");
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        std::uint64_t moves;
        std::uint64_t insertions;
        std::uint64_t deletions;
    };
    // The score is shared words over all words. With w9 replaced by x9 it is 8 / 10, enough for a
    // move, and the replaced word adds one insertion and one deletion. With two words replaced it
    // is 7 / 11, about 0.64, and the paragraph is deleted and inserted whole. Moves count by
    // paragraph, so a moved row of two cells gives 2; a row of another cell count gives 2
    // deletions and 1 insertion instead.
    const Case cases[] = {
        // A short paragraph whose text stands once on each side (a heading)
        // is a move; one whose text repeats is deleted and inserted.
        {"two-word paragraph of unique text is moved",
         p("Two words") + p("Middle paragraph of the story.") + p("Last paragraph of the story.") + z,
         p("Middle paragraph of the story.") + p("Last paragraph of the story.") + p("Two words") + z, 1, 0, 0},
        {"one-word heading moved past two paragraphs",
         p("First paragraph of the story.") + p("Services") + p("Second paragraph of the story.") +
             p("Third paragraph of the story.") + p("Last paragraph of the story.") + z,
         p("First paragraph of the story.") + p("Second paragraph of the story.") + p("Third paragraph of the story.") +
             p("Services") + p("Last paragraph of the story.") + z,
         1, 0, 0},
        {"two-word paragraph whose text repeats is not moved",
         p("Two words") + p("Two words") + p("Middle paragraph of the story.") + p("Last paragraph of the story.") + z,
         p("Middle paragraph of the story.") + p("Last paragraph of the story.") + p("Two words") + z, 0, 1, 2},
        // The short paragraph holds its place; the long one is the move.
        {"two-word paragraph swapped with a long one", p("Two words") + p("Middle paragraph of the story.") + z,
         p("Middle paragraph of the story.") + p("Two words") + z, 1, 0, 0},
        {"three identical deleted, two inserted: two moves, one deletion",
         p("Same text each time.") + p("Same text each time.") + p("Same text each time.") +
             p("Keep paragraph one here.") + p("Keep paragraph two here.") + p("Keep paragraph three here.") + z,
         p("Keep paragraph one here.") + p("Keep paragraph two here.") + p("Keep paragraph three here.") +
             p("Same text each time.") + p("Same text each time.") + z,
         2, 0, 1},
        // One paragraph holds the moved text and the deleted last one.
        {"moved to the end, where the last paragraph was deleted",
         p("Moving paragraph of the story.") + p("Keep this paragraph here.") + p("The old last paragraph.") + z,
         p("Keep this paragraph here.") + p("Moving paragraph of the story.") + z, 1, 0, 1},
        {"white space does not matter", p("Spaced  out\ttext here.") + p("Keep this paragraph here.") + z,
         p("Keep this paragraph here.") + p(" Spaced out text here. ") + z, 1, 0, 0},
        // The changed word shows inside the move.
        {"Jaccard 0.8 is a move", p("w1 w2 w3 w4 w5 w6 w7 w8 w9") + p("Keep this paragraph here.") + z,
         p("Keep this paragraph here.") + p("w1 w2 w3 w4 w5 w6 w7 w8 x9") + z, 1, 1, 1},
        {"Jaccard below 0.8 is no move", p("w1 w2 w3 w4 w5 w6 w7 w8 w9") + p("Keep this paragraph here.") + z,
         p("Keep this paragraph here.") + p("w1 w2 w3 w4 w5 w6 w7 x8 x9") + z, 0, 1, 1},
        // Cell paragraphs of two words cannot move on their own; their rows can.
        {"row moved with the same cell count",
         table(row2("alpha words", "first cell") + row2("beta words", "second cell")) + z,
         table(row2("beta words", "second cell") + row2("alpha words", "first cell")) + z, 2, 0, 0},
        {"row with another cell count is not moved",
         table(row2("alpha words", "first cell") + row2("beta words", "second cell")) + z,
         table(row2("beta words", "second cell") + "<w:tr>" + cell("alpha words first cell") + "</w:tr>") + z, 0, 1, 2},
        {"paragraph leaves a cell for the body",
         table("<w:tr><w:tc>" + p("moving paragraph of a cell") + p("the cell keeps this paragraph") +
               "</w:tc></w:tr>") +
             z,
         table("<w:tr><w:tc>" + p("the cell keeps this paragraph") + "</w:tc></w:tr>") +
             p("moving paragraph of a cell") + z,
         1, 0, 0},
        {"paragraph leaves a content control for the body",
         sdt(p("moving paragraph of a control") + p("the control keeps this paragraph")) + z,
         sdt(p("the control keeps this paragraph")) + p("moving paragraph of a control") + z, 1, 0, 0},
        {"no unpaired paragraph on one side: no moves, not even rows",
         table(row2("alpha words", "first cell") + row2("beta words", "second cell")) + z,
         table(row2("beta words", "second cell")) + z, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoryResult result = write_story(c.original, c.revised);
        // The three counters are compared apart, so a moved paragraph that is also counted as
        // deleted and inserted fails here.
        EXPECT_EQ(result.summary.moves, c.moves);
        EXPECT_EQ(result.summary.insertions, c.insertions);
        EXPECT_EQ(result.summary.deletions, c.deletions);
        EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(c.revised));
        EXPECT_EQ(texts_of(result.nodes, reject_all), texts_of(c.original));
    }
}

// Similar moves are sought only while eligible originals x eligible revised
// stays within 250,000 (counted after the identical pass).
TEST(RedlineStory, SimilarMoveSearchIsBounded) {
    // Puts the given number of paragraphs before the anchor in the original, the moved one among
    // them, and 499 others before it in the revised text, with the moved one behind the anchor.
    // The numbered words keep the filler paragraphs from resembling one another. The moved text
    // shares 8 of 10 words, the lowest score that still makes a move.
    const auto story = [](std::size_t originals) {
        std::string original = p("m1 m2 m3 m4 m5 m6 m7 m8 m9");
        for (std::size_t i = 1; i < originals; ++i) original += p(fmt::format("xa{0} xb{0} xc{0}", i));
        original += p("The anchor paragraph in between.") + p("End.");
        std::string revised;
        for (std::size_t j = 1; j < 500; ++j) revised += p(fmt::format("ya{0} yb{0} yc{0}", j));
        revised += p("The anchor paragraph in between.") + p("m1 m2 m3 m4 m5 m6 m7 m8 n9") + p("End.");
        return std::pair{original, revised};
    };
    // 500 x 500 is exactly 250,000, which is still searched, so the move is found.
    const auto [original_500, revised_500] = story(500);
    EXPECT_EQ(write_story(original_500, revised_500).summary.moves, 1u);
    // One more original gives 501 x 500 = 250,500. The search for similar text is left out, and
    // the same paragraph is no longer a move.
    const auto [original_501, revised_501] = story(501);
    EXPECT_EQ(write_story(original_501, revised_501).summary.moves, 0u);
}

// A moved paragraph with one word more is still similar enough (four ids
// of five: a score of exactly 0.8); with two more it is not.
TEST(RedlineStory, SimilarMoveAtTheEdgeOfItsSize) {
    const std::string between = p("The first anchor paragraph stays.") + p("The second anchor paragraph stays.");
    // Both anchors stay in order, so the moved paragraph has to cross them and is not paired where
    // it stands. With two added words it shares four of six, about 0.67.
    const auto moves = [&](const std::string& moved) {
        return write_story(p("wa wb wc wd") + between + p("End."), between + p(moved) + p("End.")).summary.moves;
    };
    EXPECT_EQ(moves("wa wb wc wd we"), 1u);
    EXPECT_EQ(moves("wa wb wc wd we wf"), 0u);
}

TEST(RedlineStory, MoveNamesUseRevisionIds) {
    const std::string z = p("A closing paragraph that never changes.");
    const StoryResult result = write_story(
        p("First moving paragraph here.") + p("Second moving paragraph here.") + p("Keep paragraph one here.") +
            p("Keep paragraph two here.") + p("Keep paragraph three here.") + z,
        p("Keep paragraph one here.") + p("Keep paragraph two here.") + p("Keep paragraph three here.") +
            p("First moving paragraph here.") + p("Second moving paragraph here.") + z,
        10);
    const std::string xml = to_xml(result.nodes);
    // Counting from 10, the two moves take 10 and 11 for their names before any content is
    // written, so the first moved-from mark gets 12. Names drawn from the id counter cannot repeat
    // within one writer.
    EXPECT_NE(xml.find("w:name=\"move10\""), std::string::npos);
    EXPECT_NE(xml.find("w:name=\"move11\""), std::string::npos);
    EXPECT_NE(xml.find("<w:moveFrom w:id=\"12\""), std::string::npos) << xml;
    EXPECT_EQ(result.summary.moves, 2u);
}

TEST(RedlineStory, WritingOrderAndMarkers) {
    const std::string z = p("A closing paragraph that never changes.");
    {
        SCOPED_TRACE("a paragraph replaced by a table: the table first");
        // A paragraph and a table are not paired, so one is deleted and the other inserted; the
        // new block goes before the old one, as new words go before old words inside a paragraph.
        const StoryResult result = write_story(p("old paragraph") + z, table(row2("new", "table")) + z);
        ASSERT_GE(result.nodes.size(), 3u);
        EXPECT_EQ(result.nodes[0].element().name, "w:tbl");
        EXPECT_EQ(result.nodes[1].element().name, "w:p");
        EXPECT_EQ(render(result.nodes),
                  "{+new+}\n{+table+}\n[-old paragraph-]\nA closing paragraph that never changes.\n");
    }
    {
        SCOPED_TRACE("changed unsupported blocks");
        // Nothing is marked here. The revised block is written as it is and the original one is
        // left out, and each of the two adds one to the untracked count.
        const StoryResult result = write_story("<w:altChunk w:x=\"1\"/>" + z, "<w:altChunk w:x=\"2\"/>" + z);
        EXPECT_EQ(result.summary.untracked_blocks, 2u);
        ASSERT_EQ(result.nodes.size(), 2u);
        EXPECT_EQ(to_xml(result.nodes[0]), "<w:altChunk w:x=\"2\"/>");
    }
    {
        SCOPED_TRACE("a deleted paragraph loses its bookmark; an inserted one keeps it");
        // The bookmark before the deleted paragraph is left out altogether rather than marked, so
        // its name must not occur anywhere in the output, while the revised side's bookmark has to
        // survive.
        const StoryResult result =
            write_story("<w:bookmarkStart w:id=\"1\" w:name=\"gone\"/>" + p("deleted words") + z,
                        "<w:bookmarkStart w:id=\"2\" w:name=\"kept\"/>" + p("inserted words") + z);
        const std::string xml = to_xml(result.nodes);
        EXPECT_EQ(xml.find("gone"), std::string::npos);
        EXPECT_NE(xml.find("kept"), std::string::npos);
    }
}

TEST(RedlineStory, SameStoryWritesNoRevision) {
    const std::string body = p("Some words here.") + table(row2("cell words here", "more cell words")) + p("End.");
    const StoryResult result = write_story(body, body);
    // Equal stories leave the whole summary at its defaults and draw no id, so the next one is
    // still 1.
    EXPECT_EQ(result.summary, RedlineSummary{});
    EXPECT_EQ(result.next_revision_id, 1u);
}

// Paragraphs whose items match one for one, each a single text piece in
// the same formatting, skip the word diff. Splitting the original's first
// word across two runs of the same formatting sends each such pair through
// the word diff instead, which must write the same redline. Those pairs
// stand between paragraphs with word changes, formatting changes, markers,
// links and property changes; formatting is tracked and not.
TEST(RedlineStory, PlainPairsAreWrittenAsTheWordDiffWritesThem) {
    const auto run = [](std::string_view text, bool bold) {
        return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\">" +
               std::string(text) + "</w:t></w:r>";
    };
    std::string original, split, revised;
    // The remainders spread the changes among the plain pairs, and the first condition that fits
    // wins: 3 changes words, 5 formatting, 6 has a bookmark, 8 a link and 9 an alignment, while 0,
    // 1 and 2 are plain. 38 fits both the first and the second condition and becomes a word
    // change.
    for (int k = 0; k < 300; ++k) {
        const std::string words = "clause " + std::to_string(k) + " of the agreement binds both parties";
        std::string o, r;
        if (k % 7 == 3) {
            o = p(words);
            r = p(words + " fully");
        } else if (k % 11 == 5) {
            o = "<w:p>" + run(words, false) + "</w:p>";
            r = "<w:p>" + run(words, true) + "</w:p>";
        } else if (k % 13 == 6) {
            o = r = "<w:p>" + run("clause", false) + "<w:bookmarkStart w:id=\"" + std::to_string(k) + "\" w:name=\"b" +
                    std::to_string(k) + "\"/>" + run(" marked here", false) + "<w:bookmarkEnd w:id=\"" +
                    std::to_string(k) + "\"/></w:p>";
        } else if (k % 17 == 8) {
            o = r = "<w:p><w:hyperlink w:anchor=\"x\">" + run(words, false) + "</w:hyperlink></w:p>";
        } else if (k % 19 == 9) {
            o = "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" + run(words, false) + "</w:p>";
            r = "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + run(words, false) + "</w:p>";
        } else {
            // Equal paragraphs of one run, of two runs of one format (which
            // the writer joins into one run) and of two formats.
            const std::string head = "clause ";
            const std::string tail = words.substr(head.size());
            // The remainder of 3 gives the three shapes: 0 is one run, 1 is two runs of one
            // format, and 2 is a bold run before a plain one.
            const bool bold = k % 3 == 2;
            o = r = k % 3 == 0 ? p(words) : "<w:p>" + run(head, bold) + run(tail, false) + "</w:p>";
            // The same text and formatting with the word "clause" cut into "cla" and "use". The
            // cut has to keep the format of the run it falls in, or the pair would hold a
            // formatting change.
            split += k % 3 == 0 ? "<w:p>" + run("cla", false) + run(words.substr(3), false) + "</w:p>"
                                : "<w:p>" + run("cla", bold) + run("use ", bold) + run(tail, false) + "</w:p>";
            original += o;
            revised += r;
            // Skips the shared appends below, which would give the split side the uncut paragraph.
            continue;
        }
        original += o;
        split += o;
        revised += r;
    }
    const auto xml_text = [](const std::vector<XmlNode>& nodes) {
        std::string out;
        for (const XmlNode& node : nodes) out += to_xml(node);
        return out;
    };
    for (const bool track_formatting : {true, false}) {
        // Each round reads both stories anew and starts both writers at id 1, so the two results
        // can be compared as strings, ids included.
        auto pair = story_pair(original, revised);
        auto split_pair = story_pair(split, revised);
        const CompareOptions options = test_options(track_formatting);
        PartImporter importer;
        RedlineWriter plain = new_redline_writer(options, importer, 1);
        const std::vector<XmlNode> nodes = redline_story(plain, pair->original.blocks, pair->revised.blocks);
        RedlineWriter diffed = new_redline_writer(options, importer, 1);
        const std::string expected =
            xml_text(redline_story(diffed, split_pair->original.blocks, split_pair->revised.blocks));
        EXPECT_EQ(xml_text(nodes), expected) << track_formatting;
        EXPECT_EQ(plain.summary, diffed.summary) << track_formatting;
        EXPECT_EQ(plain.next_revision_id, diffed.next_revision_id) << track_formatting;
        // Two redlines without any change would also be equal; this makes sure that there was
        // something to write.
        EXPECT_GT(plain.summary.insertions, 0u);
        // Asked for just while formatting is tracked, since with tracking off the formatting edits
        // are not counted.
        if (track_formatting) {
            EXPECT_GT(plain.summary.formatting_changes, 0u);
        }
        EXPECT_EQ(texts_of(nodes, accept_all), texts_of(revised));
        EXPECT_EQ(texts_of(nodes, reject_all), texts_of(original));
    }
}

// Tables nested deeper than the model reads stay safe: the story writer
// recurses only as deep as the model nests.
// Enough unchanged paragraphs for the plain ones to be written on a second
// thread, between changed ones, with the story's last paragraph deleted so
// that its mark goes to a paragraph before it.
TEST(RedlineStory, ManyPlainPairsBetweenChangedOnes) {
    std::string original, revised;
    std::vector<std::string> original_texts, revised_texts;
    // i % 37 == 5 changes eight of the 300 paragraphs, from 5 up to 264, with 36 equal ones
    // between each two. The expected texts are collected alongside, so paragraphs that come out in
    // the wrong order fail as well.
    for (int i = 0; i < 300; ++i) {
        const std::string text = fmt::format("Clause {} stays as it was agreed.", i);
        const std::string changed = i % 37 == 5 ? fmt::format("Clause {} now reads otherwise.", i) : text;
        original += p(text);
        revised += p(changed);
        original_texts.push_back(text);
        revised_texts.push_back(changed);
    }
    // The original now has 301 paragraphs against 300, so the story ends in a deletion. Rejecting
    // must bring this paragraph back, and accepting must not leave an empty one in its place.
    original += p("A last clause the revised draft drops.");
    original_texts.push_back("A last clause the revised draft drops.");
    const StoryResult result = write_story(original, revised);
    EXPECT_EQ(texts_of(result.nodes, accept_all), revised_texts);
    EXPECT_EQ(texts_of(result.nodes, reject_all), original_texts);
}

TEST(RedlineStory, DeeplyNestedTables) {
    // Wraps the content in one table after another. Each cell gets an empty paragraph behind the
    // inner table, since a cell has to end in a paragraph, and the last paragraph keeps the story
    // from ending in a table.
    const auto nest = [](std::string inner, int depth) {
        for (int k = 0; k < depth; ++k) inner = table("<w:tr><w:tc>" + inner + p("") + "</w:tc></w:tr>");
        return inner + p("end");
    };
    // Within the nesting the model reads, a change deep inside is tracked.
    const std::string original = nest(p("innermost words here"), 90);
    const std::string revised = nest(p("innermost words there"), 90);
    const StoryResult changed = write_story(original, revised);
    EXPECT_EQ(changed.summary.insertions, 1u);
    EXPECT_EQ(texts_of(changed.nodes, accept_all), texts_of(revised));
    EXPECT_EQ(texts_of(changed.nodes, reject_all), texts_of(original));
    // Deeper, the inner tables are carried whole.
    const std::string deep = nest(p("innermost words here"), 300);
    EXPECT_EQ(write_story(deep, deep).summary, RedlineSummary{});
}

// ---- Fixture documents ----

namespace {

const std::filesystem::path fixtures = std::filesystem::path(VANTOREL_FIXTURES) / "story";

struct Document {
    Package package;
    XmlElement root;  // document.xml with its own tracked changes accepted
};

// Failures are reported with EXPECT and the document comes back empty or in part, as a function
// returning a value cannot use the ASSERT macros.
Document load(const std::string& file) {
    Document document;
    auto package = open_package(fixtures / file);
    EXPECT_TRUE(package.has_value()) << file;
    if (!package) return document;
    document.package = std::move(*package);
    auto root = read_xml_part(document.package, "word/document.xml");
    EXPECT_TRUE(root.has_value()) << file;
    if (root) document.root = std::move(*root);
    // Resolves the tree in root; the package keeps the part as it was stored. Changes the fixture
    // brought along are settled this way, so those in the redline come from the comparison alone.
    resolve_revisions(document.root, accept_all);
    return document;
}

// Per paragraph: each character of its w:t text with the run-properties key of its run.
std::vector<std::string> character_keys(const XmlElement& root) {
    // Formatting is compared per character and not per run, because the writer may cut or join
    // runs without changing how the text looks: "ab" in one bold run and "a" and "b" in two bold
    // runs give the same line.
    std::vector<const XmlElement*> paragraphs;
    descendants_named(root, "w:p", paragraphs);
    std::vector<std::string> out;
    for (const XmlElement* paragraph : paragraphs) {
        std::string line;
        std::vector<const XmlElement*> runs;
        descendants_named(*paragraph, "w:r", runs);
        for (const XmlElement* run : runs) {
            const std::string key = run_props_key(child(*run, "w:rPr"));
            for (const XmlNode& node : run->children) {
                const XmlElement* t = node.as_element();
                if (!t || t->name != "w:t") continue;
                const std::string text = element_text(*t);
                for (std::size_t at = 0; at < text.size();) {
                    std::size_t length = 1;
                    // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken along
                    // with its first byte, so that a key follows whole characters: é is the two
                    // bytes C3 A9 and gives a length of 2.
                    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
                        ++length;
                    // The control characters 2 and 3 cannot occur in XML 1.0 text, so they mark
                    // off the key from the characters around it.
                    line += text.substr(at, length) + "\x02" + key + "\x03";
                    at += length;
                }
            }
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<std::string> texts(const XmlElement& root) {
    std::vector<std::string> out;
    paragraph_texts(root, out);
    return out;
}

struct Written {
    XmlElement document;  // the revised document.xml with the redlined body
    RedlineSummary summary;
    std::vector<NotePair> note_pairs;
    Package package;  // the revised package holding the redlined body
};

Written redline(const Document& original, const Document& revised, bool track_formatting) {
    // Given back empty when a model or the importer cannot be made; the expectation before each
    // early return has then reported the failure.
    Written written;
    RelationshipKeys keys;
    std::uint64_t counter = 1;
    // Both sides are read with one key table and one counter, as in StoryPair; the last flag tells
    // the revised side from the original.
    auto original_model = parse_document_body(original.root, ParseContext{keys, counter, false});
    auto revised_model = parse_document_body(revised.root, ParseContext{keys, counter, true});
    EXPECT_TRUE(original_model && revised_model);
    if (!original_model || !revised_model) return written;
    // The redline goes into the revised package, so what a deleted part of the original refers to
    // has to come over from the other package; the importer is opened between the two for this.
    auto importer = open_part_importer(original.package, revised.package, "word/document.xml", "word/document.xml");
    EXPECT_TRUE(importer.has_value());
    if (!importer) return written;
    const CompareOptions options = test_options(track_formatting);
    RedlineWriter writer = new_redline_writer(options, *importer, 100);
    std::vector<XmlNode> nodes = redline_story(writer, original_model->blocks, revised_model->blocks);
    written.summary = writer.summary;
    written.note_pairs = writer.note_pairs;
    // Takes a copy of the revised tree, so that everything around the body stays as revised.
    // body_index also fits the copy, which has the same children in the same order.
    written.document = revised_model->root;
    XmlElement& body = written.document.children[revised_model->body_index].element();
    body.children = std::move(nodes);
    // The written nodes do not hold the markers behind the last block or the section properties,
    // so both are put back by hand, with the section properties last, where the file format wants
    // them.
    for (const XmlNode& marker : revised_model->trailing_markers) body.children.push_back(marker);
    if (revised_model->section_properties) body.children.emplace_back(*revised_model->section_properties);
    // Starts from the revised package and replaces its document part. The importer is moved into
    // the commit at the end, while the writer still refers to it, so the writer must not be used
    // after that.
    written.package = revised.package;
    write_xml_part(written.package, "word/document.xml", written.document);
    EXPECT_TRUE(commit_relationships(std::move(*importer), written.package).has_value());
    return written;
}

struct FixtureCase {
    const char* name;
    std::uint64_t moves;
    bool formatting;  // the pair has formatting edits
};

}  // namespace

TEST(RedlineStoryFixtures, AcceptGivesRevisedRejectGivesOriginal) {
    const FixtureCase cases[] = {
        {"words", 0, false},     {"bold", 0, true},   {"blocks", 2, false},    {"tables", 0, false},
        {"moved_row", 2, false}, {"lists", 0, false}, {"bookmarks", 0, false}, {"fields", 0, false},
        {"mixed", 1, true},      {"notes", 0, true},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Document original = load(std::string(c.name) + ".original.docx");
        const Document revised = load(std::string(c.name) + ".revised.docx");
        // The same documents serve both rounds: redline takes them as const and returns a result
        // of its own.
        for (const bool track : {true, false}) {
            SCOPED_TRACE(track ? "formatting tracked" : "formatting not tracked");
            const Written written = redline(original, revised, track);
            StructureCheckOptions check;
            check.author = "A";
            check.date = "D";
            check.require_move_pairs = true;
            EXPECT_EQ(check_redline_structure(written.document, check), std::vector<std::string>{});
            EXPECT_EQ(written.summary.moves, c.moves);
            // The first reference stands between equal words; the second moved
            // into a change, so its notes are not paired.
            const std::vector<NotePair> note_pairs = std::string_view(c.name) == "notes"
                                                         ? std::vector<NotePair>{{"2", NoteKind::Footnote, "2"}}
                                                         : std::vector<NotePair>{};
            EXPECT_EQ(written.note_pairs, note_pairs);
            EXPECT_GT(written.summary.changes.size(), 0u);
            if (c.formatting) {
                // Formatting changes must be counted when they are tracked and must not be when
                // they are not.
                EXPECT_EQ(written.summary.formatting_changes > 0, track);
            }

            // Two copies are resolved, because accepting settles the changes in the tree and would
            // leave nothing to reject.
            XmlElement accepted = written.document;
            resolve_revisions(accepted, accept_all);
            XmlElement rejected = written.document;
            resolve_revisions(rejected, reject_all);
            EXPECT_EQ(texts(accepted), texts(revised.root));
            EXPECT_EQ(texts(rejected), texts(original.root));
            EXPECT_EQ(character_keys(accepted), character_keys(revised.root));
            // Without tracking, the text has the revised formatting and no record of the old one,
            // so rejecting cannot bring that back; the texts are still compared, the formatting is
            // not.
            if (track) {
                EXPECT_EQ(character_keys(rejected), character_keys(original.root));
            }
        }
    }
}

TEST(RedlineStoryFixtures, SameDocumentWritesNoRevision) {
    for (const char* name :
         {"words", "bold", "blocks", "tables", "moved_row", "lists", "bookmarks", "fields", "mixed", "notes"}) {
        for (const char* side : {".original.docx", ".revised.docx"}) {
            SCOPED_TRACE(std::string(name) + side);
            const Document document = load(std::string(name) + side);
            // The document is compared with itself, so tables, lists, fields and notes have to
            // pass through without a single mark.
            Written written = redline(document, document, true);
            EXPECT_EQ(written.summary, RedlineSummary{});
            std::size_t revisions = 0;
            walk_elements(written.document, [&](XmlElement& element) {
                // The start of a move range is counted by its name pattern, in addition to the
                // names that is_tracked_revision_name knows.
                const bool move_range = element.name.starts_with("w:move") && element.name.ends_with("RangeStart");
                if (is_tracked_revision_name(element.name) || move_range) ++revisions;
            });
            EXPECT_EQ(revisions, 0u);
            EXPECT_EQ(texts(written.document), texts(document.root));
        }
    }
}

// What a user's word processor makes of the redline: LibreOffice accepts or
// rejects every change and saves; the text must be that of the revised or
// the original document passed through LibreOffice the same way.
TEST(RedlineStoryFixtures, LibreOfficeAcceptAndReject) {
    // The process id keeps test processes that run at the same time in separate directories;
    // whatever an earlier process with the same id left behind is removed first.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel-story-lo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // "fields" is left out: LibreOffice keeps no tracked changes inside field
    // codes, so it cannot reject a changed field instruction.
    const std::vector<std::string> names = {"words", "bold",      "blocks", "tables", "moved_row",
                                            "lists", "bookmarks", "mixed",  "notes"};
    // Each file is saved after Accept All and after Reject All as
    // NAME.SIDE.accepted.docx and NAME.SIDE.rejected.docx.
    std::vector<std::filesystem::path> sources;
    for (const std::string& name : names) {
        const Written written = redline(load(name + ".original.docx"), load(name + ".revised.docx"), true);
        // Stops the test when a redline cannot be saved, since LibreOffice is given its path
        // further down.
        ASSERT_TRUE(save_package(written.package, dir / (name + ".redline.docx")).has_value());
        // The plain documents go through LibreOffice as well, so what it changes by itself when
        // saving is the same on both sides of the comparison.
        for (const std::string side : {"redline", "original", "revised"})
            sources.push_back(side == "redline" ? dir / (name + ".redline.docx")
                                                : fixtures / (name + "." + side + ".docx"));
    }
    const test::LibreOfficeTexts resolved = test::libreoffice_texts(sources, dir);
    VANTOREL_LIBREOFFICE_OR_SKIP(resolved);
    const auto lo_texts = [&](const std::string& file) {
        auto package = open_package(dir / file);
        EXPECT_TRUE(package.has_value()) << file;
        std::vector<std::string> out;
        if (!package) return out;
        auto root = read_xml_part(*package, "word/document.xml");
        EXPECT_TRUE(root.has_value()) << file;
        if (root) paragraph_texts(*root, out);
        // LibreOffice keeps an empty paragraph where a rejected paragraph
        // stood before a table (it cannot join the mark to a table); empty
        // paragraphs are left out of the comparison.
        std::erase(out, std::string());
        return out;
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lo_texts(name + ".redline.accepted.docx"), lo_texts(name + ".revised.accepted.docx"));
        // The rejected redline is compared with the original after Accept All, not after Reject
        // All: load accepted the changes the original file already held, so that is the text the
        // redline started from.
        EXPECT_EQ(lo_texts(name + ".redline.rejected.docx"), lo_texts(name + ".original.accepted.docx"));
    }
    // After a failure the directory stays, with the redlines and what LibreOffice saved.
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

// Where a story or cell ends in a table, or a nested table ends a cell, the
// paragraph marks are written so that accepting every change gives the
// revised texts and rejecting every change the original ones, with no empty
// paragraph left over.
TEST(RedlineStory, ParagraphMarksAroundTablesResolveBothWays) {
    const std::string t = table(row2("cell one words", "cell two words"));
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
    };
    // Deleting a paragraph mark joins the paragraph to the one after it, and a table cannot be
    // joined to, so these cases put the change right before or around a table. In the last two,
    // the cell with the nested table has an empty paragraph behind it, which belongs to the cell
    // and has to come and go with the table.
    const Case cases[] = {
        {"paragraph inserted before the story's final table", p("Intro words here.") + t,
         p("Intro words here.") + p("A new paragraph of words.") + t},
        {"paragraph deleted before the story's final table",
         p("Intro words here.") + p("An old paragraph of words.") + t, p("Intro words here.") + t},
        {"paragraph moved to just before the story's final table",
         p("Intro words here.") + p("A long sentence that moves below the next one.") + p("Middle line here.") + t,
         p("Intro words here.") + p("Middle line here.") + p("A long sentence that moves below the next one.") + t},
        {"nested table inserted at the end of a cell",
         p("Before.") + table("<w:tr><w:tc><w:tcPr/>" + p("Name") + "</w:tc></w:tr>") + p("After."),
         p("Before.") + table("<w:tr><w:tc><w:tcPr/>" + p("Name") + t + p("") + "</w:tc></w:tr>") + p("After.")},
        {"nested table deleted from the end of a cell",
         p("Before.") + table("<w:tr><w:tc><w:tcPr/>" + p("Name") + t + p("") + "</w:tc></w:tr>") + p("After."),
         p("Before.") + table("<w:tr><w:tc><w:tcPr/>" + p("Name") + "</w:tc></w:tr>") + p("After.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoryResult result = write_story(c.original, c.revised);
        // Empty texts are not dropped here, unlike in the LibreOffice test, so one empty paragraph
        // left over adds an entry and fails; the message then shows the whole XML.
        EXPECT_EQ(texts_of(result.nodes, accept_all), texts_of(c.revised)) << to_xml(result.nodes);
        EXPECT_EQ(texts_of(result.nodes, reject_all), texts_of(c.original)) << to_xml(result.nodes);
    }
}
