/*
 * Tests how lists of document blocks and table rows are aligned, and how the unpaired parts of two
 * documents are collected through tables and containers. The builders at the top make blocks
 * either from plain words, with hashed ids, or from ids, word counts and hashes given directly,
 * where a case needs an exact similarity. Cases then compare the complete step list, order
 * included. The aligners keep their answers in an AlignmentMemo, so tests that share one see
 * earlier results again, while the table-driven tests make a new one for each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "align/step_printer.h"
#include "document/model/tokens.h"
#include "engine/align/align.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Ids = std::vector<std::uint64_t>;

// A paragraph whose ids are given directly, so similarities are exact.
Block para(Ids ids, std::size_t words, std::uint64_t hash) {
    // Ids, word count and hash are set independently, so a case can vary one and hold the others
    // still. Nothing checks that they agree with each other.
    Block block;
    block.set_token_ids(std::move(ids));
    block.word_count = words;
    block.text_hash = hash;
    block.value = Paragraph{};
    return block;
}

// A paragraph of words with ids and hash as the model gives them.
Block text(const std::string& words) {
    Block block;
    block.value = Paragraph{};
    block.set_text(words);
    Ids ids;
    // Words are split at single spaces, so two spaces in a row would count an empty word. An empty
    // string gives no ids and no words.
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        ids.push_back(hash_text(words.substr(start, end - start)));
        ++block.word_count;
        start = end + 1;
    }
    // Sorting drops the word order from the ids: "a b" and "b a" end up with the same list, while
    // text_hash is still taken from the words as written.
    std::sort(ids.begin(), ids.end());
    block.set_token_ids(std::move(ids));
    block.text_hash = hash_text(words);
    return block;
}

// The ids and word counts of the rows are added up for the table, repeats included. The hash is
// not derived from the rows: two tables built with the default carry the same one whatever they
// contain, so cases about an edited table pass different values.
Block table_of(std::vector<Row> rows, std::uint64_t hash = 77) {
    Block block;
    Table table;
    Ids ids;
    for (const Row& row : rows) {
        ids.insert(ids.end(), row.token_ids.begin(), row.token_ids.end());
        block.word_count += row.word_count;
    }
    std::sort(ids.begin(), ids.end());
    block.set_token_ids(std::move(ids));
    table.rows = std::move(rows);
    block.value = std::move(table);
    block.text_hash = hash;
    return block;
}

Row row_of(std::vector<std::vector<Block>> cells) {
    Row row;
    for (auto& blocks : cells) {
        Cell cell;
        for (const Block& b : blocks) {
            row.token_ids.insert(row.token_ids.end(), b.token_ids().begin(), b.token_ids().end());
            row.word_count += b.word_count;
            // Each block's text is closed by one separator and each cell by another, so the same
            // words divided differently among blocks or cells give different row texts.
            row.text += std::string(b.text()) + "\x1d";
        }
        row.text += "\x1f";
        // The blocks are moved into the cell only after the loop has read their ids and text.
        cell.blocks = std::move(blocks);
        row.cells.push_back(std::move(cell));
    }
    std::sort(row.token_ids.begin(), row.token_ids.end());
    return row;
}

// Such a row has no cells; the row cases below describe it by ids, word count and text alone.
Row row_ids(Ids ids, std::size_t words, std::string row_text) {
    Row row;
    row.token_ids = std::move(ids);
    row.word_count = words;
    row.text = std::move(row_text);
    return row;
}

// Passing true or false for content_control makes the two kinds of container that the cases below
// keep apart. The hash comes from the caller and does not follow from the children.
Block container(bool content_control, std::vector<Block> blocks, std::uint64_t hash) {
    Block block;
    Container c;
    c.content_control = content_control;
    Ids ids;
    for (const Block& b : blocks) {
        ids.insert(ids.end(), b.token_ids().begin(), b.token_ids().end());
        block.word_count += b.word_count;
    }
    block.set_token_ids(std::move(ids));
    // Moved only after the loop above has read the ids and word counts of the children.
    c.blocks = std::move(blocks);
    block.value = std::move(c);
    block.text_hash = hash;
    return block;
}

// A block that is neither paragraph, table nor container. It has no ids and no words, so its hash
// is all there is to match on.
Block other(std::uint64_t hash) {
    Block block;
    block.value = XmlElement{};
    block.text_hash = hash;
    return block;
}

// Substantial blocks that anchor: three words each, distinct texts.
Block anchor(int n) { return text("anchor number " + std::to_string(n)); }

}  // namespace

// Most cases set the blocks of interest between anchor paragraphs, which pair by their equal text
// and so confine the question to the gap between them.
TEST(AlignBlockLists, Cases) {
    struct Case {
        const char* name;
        std::vector<Block> original, revised;
        Steps want;
    };
    std::vector<Case> cases;
    cases.push_back({"both empty", {}, {}, {}});
    cases.push_back({"original empty", {}, {text("a"), text("b")}, {R(0), R(1)}});
    cases.push_back({"revised empty", {text("a"), text("b")}, {}, {O(0), O(1)}});
    cases.push_back({"identical substantial lists pair by anchors",
                     {anchor(1), anchor(2), anchor(3)},
                     {anchor(1), anchor(2), anchor(3)},
                     {P(0, 0), P(1, 1), P(2, 2)}});
    // Paired for their place; the writer writes such unrelated pairs as a
    // deletion and an insertion.
    cases.push_back({"rewritten paragraphs pair by position",
                     {anchor(1), text("one two three"), text("four five six"), anchor(2)},
                     {anchor(1), text("seven eight nine"), text("ten eleven twelve"), anchor(2)},
                     {P(0, 0), P(1, 1), P(2, 2), P(3, 3)}});
    // The empty paragraph shares nothing with "seven eight", so the pair rests on the gap holding
    // one block on each side.
    cases.push_back({"an empty paragraph still pairs by position",
                     {anchor(1), para({}, 0, 5), anchor(2)},
                     {anchor(1), text("seven eight"), anchor(2)},
                     {P(0, 0), P(1, 1), P(2, 2)}});
    // Here there is no anchor at all and no common word; the two lists as a whole form the gap of
    // one against one.
    cases.push_back({"one paragraph on each side is that paragraph edited",
                     {text("one two three")},
                     {text("seven eight nine")},
                     {P(0, 0)}});
    cases.push_back({"the last paragraphs still pair to keep the story's last mark",
                     {anchor(1), text("one two three")},
                     {anchor(1), text("seven eight nine")},
                     {P(0, 0), P(1, 1)}});
    // The gap is uneven and no words are shared, so neither position nor similarity gives a pair.
    // The steps then name the revised blocks before the original one.
    cases.push_back({"one against two: inserted before deleted",
                     {anchor(1), text("one two three"), anchor(2)},
                     {anchor(1), text("seven eight nine"), text("ten eleven twelve"), anchor(2)},
                     {P(0, 0), R(1), R(2), O(1), P(2, 3)}});
    // Pairing "Results" splits the gap: one revised block is left before it and one original after
    // it. Neither has a block opposite it, so they stay unpaired.
    cases.push_back({"short identical paragraphs pair by similarity",
                     {anchor(1), text("Results"), text("old words here"), anchor(2)},
                     {anchor(1), text("new text"), text("Results"), anchor(2)},
                     {P(0, 0), R(1), P(1, 2), O(2), P(3, 3)}});
    // Neither empty paragraph has any ids, and two empty id lists count as fully similar.
    cases.push_back({"empty paragraphs pair",
                     {anchor(1), para({}, 0, 5), anchor(2)},
                     {anchor(1), text("x"), para({}, 0, 5), anchor(2)},
                     {P(0, 0), R(1), P(1, 2), P(2, 3)}});
    // Dice {1,2} / {1,3,4} = 0.4 exactly; {1,2} / {1,3,4,5} = 0.33.
    cases.push_back({"block threshold exactly met",
                     {anchor(1), para({1, 2}, 2, 10), anchor(2)},
                     {anchor(1), para({1, 3, 4}, 2, 11), para({9}, 1, 12), anchor(2)},
                     {P(0, 0), P(1, 1), R(2), P(2, 3)}});
    // The additional paragraph with id 9 keeps the gap uneven. With one block on each side the two
    // would pair by position, and the missed threshold would not show.
    cases.push_back({"block threshold missed",
                     {anchor(1), para({1, 2}, 2, 10), anchor(2)},
                     {anchor(1), para({1, 3, 4, 5}, 2, 11), para({9}, 1, 12), anchor(2)},
                     {P(0, 0), R(1), R(2), O(1), P(2, 3)}});
    // The words are the same and the gap is one against one, so both similarity and position would
    // favour a pair; the difference in kind alone prevents it.
    cases.push_back({"paragraph never pairs with a table",
                     {anchor(1), text("alpha beta"), anchor(2)},
                     {anchor(1), table_of({row_of({{text("alpha beta")}})}), anchor(2)},
                     {P(0, 0), R(1), O(1), P(2, 2)}});
    // As with the table, equal words and an even gap do not outweigh the differing kinds.
    cases.push_back({"content control never pairs with custom XML",
                     {anchor(1), container(true, {text("alpha beta")}, 40), anchor(2)},
                     {anchor(1), container(false, {text("alpha beta")}, 41), anchor(2)},
                     {P(0, 0), R(1), O(1), P(2, 2)}});
    // Same text hash and enough words, but different kinds: the kind is part
    // of the key, so they do not anchor.
    cases.push_back({"equal text of different kinds does not anchor",
                     {para({1, 2, 3}, 3, 99), anchor(1)},
                     {container(true, {para({1, 2, 3}, 3, 98)}, 99), anchor(1)},
                     {R(0), O(0), P(1, 1)}});
    // The blocks with hash 5 pair. Those with 6 and 7 stay apart although they stand opposite each
    // other in an even gap, so position does not pair such blocks.
    cases.push_back({"Other blocks pair only on equal hash",
                     {anchor(1), other(5), other(6), anchor(2)},
                     {anchor(1), other(5), other(7), anchor(2)},
                     {P(0, 0), P(1, 1), R(2), O(2), P(3, 3)}});
    // The old and new endings share no word and the gap is one against two. The original pairs
    // with the last revised paragraph and not with the first one it meets.
    cases.push_back({"last paragraphs pair however different",
                     {anchor(1), text("the old ending")},
                     {anchor(1), text("something else"), text("a wholly new end")},
                     {P(0, 0), R(1), P(1, 2)}});
    // The revised list ends with a table, so the old ending has no last paragraph to pair with and
    // the uneven gap stays unpaired.
    cases.push_back({"last-paragraph rule needs paragraphs on both sides",
                     {anchor(1), text("the old ending")},
                     {anchor(1), text("x y z w"), table_of({row_of({{text("cell")}})})},
                     {P(0, 0), R(1), R(2), O(1)}});
    // "first old words" and "other new words" have one word in common, 2 / 6 = 0.33, which is
    // below 0.4. The anchor that closes both lists keeps the last-paragraph rule from reaching
    // back to them.
    cases.push_back({"last-paragraph rule after a later pair does not apply",
                     {text("first old words"), anchor(1)},
                     {text("other new words"), text("more"), anchor(1)},
                     {R(0), R(1), O(0), P(1, 2)}});
    // A paragraph whose text stands unanchored on both sides moved: it pairs
    // with nothing where it went, however like it its neighbours are.
    const Block moved = text("the supplier shall deliver the goods within ten days");
    // Eight of nine words are shared with the moved paragraph: 16 / 18 = 0.89. By similarity alone
    // the two would pair easily, so only the rule about moves can keep them apart in the next
    // case.
    const Block similar = text("the supplier shall deliver the goods within thirty days");
    // The moved text goes from original index 1 to revised index 2, where it stands opposite the
    // similar paragraph. Both places of the move, and the similar paragraph, are expected
    // unpaired.
    cases.push_back({"a moved paragraph does not pair with a similar neighbour",
                     {anchor(1), moved, anchor(2), similar, anchor(3)},
                     {anchor(1), anchor(2), moved, anchor(3)},
                     {P(0, 0), O(1), P(2, 1), R(2), O(3), P(4, 3)}});
    // The moved paragraph now ends the revised list, where the last-paragraph rule would otherwise
    // pair it with the old ending. The move takes precedence.
    cases.push_back({"nor with the last paragraph",
                     {anchor(1), moved, anchor(2), text("the old ending")},
                     {anchor(1), anchor(2), moved},
                     {P(0, 0), O(1), P(2, 1), R(2), O(3)}});
    // A short paragraph with words anchors on its text.
    cases.push_back({"a heading keeps its place when a paragraph moves past it",
                     {anchor(1), anchor(2), text("Payment"), moved, anchor(3)},
                     {anchor(1), moved, anchor(2), text("Payment"), anchor(3)},
                     {P(0, 0), R(1), P(1, 2), P(2, 3), O(3), P(4, 4)}});
    // Either could anchor; the heading does, the paragraph can move.
    cases.push_back({"a heading swapped with a paragraph keeps its place",
                     {anchor(1), text("Payment"), moved, anchor(3)},
                     {anchor(1), moved, text("Payment"), anchor(3)},
                     {P(0, 0), R(1), P(1, 2), O(2), P(3, 3)}});
    // Either the paragraph moved up past the table and the closing line, or
    // those two moved down past it: the table, whose cells changed, anchors
    // on nothing, and pairs only when the paragraph is the one that moved.
    const Block form = table_of({row_of({{text("Name")}, {text("the applicant named in the letter")}}),
                                 row_of({{text("Reference")}, {text("the year of the agreement")}})},
                                77);
    // One added word and a different hash: the table is no longer equal to form, yet most of its
    // words are shared.
    const Block form_edited = table_of({row_of({{text("Name")}, {text("the applicant named in the letter")}}),
                                        row_of({{text("Reference")}, {text("the year of the first agreement")}})},
                                       78);
    // Treating the paragraph as the move leaves one block unpaired on each side and keeps both the
    // table and the closing anchor paired.
    cases.push_back({"a paragraph moved past a changed table is the move",
                     {anchor(1), form, anchor(2), moved},
                     {anchor(1), moved, form_edited, anchor(2)},
                     {P(0, 0), R(1), P(1, 2), P(2, 3), O(3)}});
    // The mirror image of the case above, so that the choice does not depend on the direction of
    // the move.
    cases.push_back({"a paragraph moved down past a changed table is the move",
                     {anchor(1), moved, form, anchor(2)},
                     {anchor(1), form_edited, anchor(2), moved},
                     {P(0, 0), O(1), P(2, 1), P(3, 2), R(3)}});
    for (Case& c : cases) {
        // A new memo for each case makes sure that the answer is computed and not taken from an
        // earlier case.
        AlignmentMemo memo;
        EXPECT_EQ(align_block_lists(memo, c.original, c.revised), c.want) << c.name;
    }
}

// Paragraphs that stand more than once, or whose anchor stands alone among
// edited ones: the pairing a reader would make of them.
TEST(AlignBlockLists, RepeatedAndLoneParagraphs) {
    struct Case {
        const char* name;
        std::vector<Block> original, revised;
        Steps want;
    };
    const Block line = text("my paragraph loop");
    // Three of its seven words are those of line, so the similarity is 2 * 3 / (3 + 7) = 0.6,
    // above the block threshold of 0.4.
    const Block line_extended = text("my paragraph loop this sentence was inserted");
    const Block empty = para({}, 0, 5);
    // The paragraphs below keep only a pointer to these properties, and copies of them go into the
    // cases. Being static, the element outlives them all.
    static const XmlElement indented = [] {
        XmlElement properties("w:pPr");
        properties.children.emplace_back(XmlElement("w:ind"));
        return properties;
    }();
    // Text, ids and hash stay those of line, so the properties are the only thing that tells the
    // two apart.
    Block line_indented = line;
    std::get<Paragraph>(line_indented.value).properties = &indented;
    Block line_extended_indented = line_extended;
    std::get<Paragraph>(line_extended_indented.value).properties = &indented;
    std::vector<Case> cases;
    // The diff could anchor the second copy on the first and leave the edit
    // apart from the copy it edited. (The line left over pairs by position
    // with the empty paragraph left over: its words deleted.)
    cases.push_back(
        {"of repeated lines, the one a sentence was appended to pairs with it",
         {anchor(1), empty, line, line, empty, line, line, line, line, line, line, empty, anchor(2)},
         {anchor(1), empty, line, line_extended, empty, line, line, line, line, line, empty, empty, anchor(2)},
         {P(0, 0), P(1, 1), P(2, 2), P(3, 3), P(4, 4), P(5, 5), P(6, 6), P(7, 7), P(8, 8), P(9, 9), P(10, 10),
          P(11, 11), P(12, 12)}});
    // Either original could pair by its text. The indented one at index 2 has the properties of
    // the paragraph that is left, so the plain one at index 1 is reported deleted.
    cases.push_back({"of lines that read the same, the one deleted is the one of other properties",
                     {anchor(1), line, line_indented, anchor(2)},
                     {anchor(1), line_indented, anchor(2)},
                     {P(0, 0), O(1), P(2, 1), P(3, 2)}});
    // The three originals are equally similar to both extended lines at 0.6, so the words cannot
    // decide. The plain line in the middle stays unpaired because both extended lines are
    // indented.
    cases.push_back({"and so in a gap of edited copies",
                     {anchor(1), line_indented, line, line_indented, anchor(2)},
                     {anchor(1), line_extended_indented, line_extended_indented, anchor(2)},
                     {P(0, 0), P(1, 1), O(2), P(3, 2), P(4, 3)}});
    // Of two copies left on one side and one moved away on the other, the
    // one beside its edit is that copy edited.
    cases.push_back({"only as many copies move as arrived elsewhere",
                     {anchor(1), line, anchor(2), line, anchor(3), anchor(4)},
                     {anchor(1), line_extended, anchor(2), anchor(3), anchor(4), line},
                     {P(0, 0), P(1, 1), P(2, 2), O(3), P(4, 3), P(5, 4), R(5)}});
    // Two shared words out of two and nine give 4 / 11 = 0.36, below the threshold, and the gap is
    // two against one. The pair therefore depends on the longer text beginning with the whole
    // shorter one.
    cases.push_back({"a sentence appended to a short line pairs with it",
                     {anchor(1), text("Hello world"), text("old words here"), anchor(2)},
                     {anchor(1), text("Hello world this sentence was inserted during the review"), anchor(2)},
                     {P(0, 0), P(1, 1), O(2), P(3, 2)}});
    // "Yes" is the beginning of "Yesterday" by characters, but it is not a complete word there. No
    // id is shared either, and the uneven gap rules out position.
    cases.push_back({"but not with a longer word that starts the same",
                     {anchor(1), text("Yes"), text("old words here"), anchor(2)},
                     {anchor(1), text("Yesterday it rained all day long over the hills"), anchor(2)},
                     {P(0, 0), R(1), O(1), O(2), P(3, 2)}});
    // The paragraph moved up past edited ones and empty ones is the move;
    // kept as an anchor, every paragraph it passed would be deleted and
    // inserted.
    const Block moved = text("this document does not contain any lists");
    // The edited paragraphs remain similar: the first shares seven of eight words, 14 / 16 =
    // 0.875, and the third gives 8 / 12 = 0.67. Together with the two empty paragraphs that makes
    // four pairs, against one if the lone equal paragraph were taken as fixed.
    cases.push_back(
        {"a lone anchor between edited paragraphs moved",
         {text("this is a document for testing the module"), empty, text("this document has paragraphs"), empty, moved},
         {text("changed is a document for testing the module"), moved, empty,
          text("this document has paragraphs and a sentence more"), empty},
         {P(0, 0), R(1), P(1, 2), P(2, 3), P(3, 4), O(4)}});
    // Keeping the text paragraph in place would leave two empty paragraphs unpaired on each side;
    // taking it as the move leaves just one block on each side.
    cases.push_back({"a heading moved past empty paragraphs is the move",
                     {anchor(1), empty, empty, moved, anchor(2)},
                     {anchor(1), moved, empty, empty, anchor(2)},
                     {P(0, 0), R(1), P(1, 2), P(2, 3), O(3), P(4, 4)}});
    // A table whose only word changed shares no id with its new version.
    cases.push_back({"tables of one shape pair whatever their words",
                     {anchor(1), table_of({row_of({{text("Table")}, {para({}, 0, 5)}})}, 70), anchor(2)},
                     {anchor(1), text("a new paragraph"),
                      table_of({row_of({{text("different")}, {para({}, 0, 5)}})}, 71), anchor(2)},
                     {P(0, 0), R(1), P(1, 2), P(2, 3)}});
    for (Case& c : cases) {
        AlignmentMemo memo;
        EXPECT_EQ(align_block_lists(memo, c.original, c.revised), c.want) << c.name;
    }
}

TEST(AlignBlockLists, MemoAnswersRepeatedRequests) {
    const std::vector<Block> original = {anchor(1), text("one two three"), anchor(2)};
    const std::vector<Block> revised = {anchor(1), text("four"), text("five"), anchor(2)};
    AlignmentMemo memo;
    const Steps first = align_block_lists(memo, original, revised);
    // One request for one pair of lists leaves one entry.
    EXPECT_EQ(memo.size(), 1u);
    // A planted entry shows that the second answer comes from the memo.
    memo.begin()->second = {P(9, 9)};
    EXPECT_EQ(align_block_lists(memo, original, revised), (Steps{P(9, 9)}));
    // Emptying the memo also removes the planted entry, so the next call has to compute the steps
    // again and must arrive at the first answer.
    memo.clear();
    EXPECT_EQ(align_block_lists(memo, original, revised), first);
    // Another list (another identity) or the row aligner gets its own entry.
    const std::vector<Block> copy = original;
    // The copy has equal contents but different storage, and the memo must not treat it as the
    // same list.
    align_block_lists(memo, copy, revised);
    // This span begins at the same address as the full list but holds two blocks, so the length
    // must count in the lookup too.
    align_block_lists(memo, std::span<const Block>(original).first(2), revised);
    // One entry for the full list, one for the copy and one for the shorter span.
    EXPECT_EQ(memo.size(), 3u);
}

TEST(AlignItemLists, Cases) {
    struct Case {
        const char* name;
        std::vector<Row> original, revised;
        Steps want;
    };
    const Row head = row_ids({1, 2, 3}, 3, "head");
    const Row tail = row_ids({4, 5, 6}, 3, "tail");
    std::vector<Case> cases;
    cases.push_back({"equal substantial rows anchor", {head, tail}, {head, tail}, {P(0, 0), P(1, 1)}});
    // Dice 2x3 / (10 + 10) = 0.3 exactly.
    const Row ten_a = row_ids({1, 2, 3, 10, 11, 12, 13, 14, 15, 16}, 2, "a");
    const Row ten_b = row_ids({1, 2, 3, 20, 21, 22, 23, 24, 25, 26}, 2, "b");
    // It shares two ids with ten_a, not three: 2 * 2 / (10 + 10) = 0.2, below the row threshold of
    // 0.3.
    const Row ten_c = row_ids({1, 2, 20, 21, 22, 23, 24, 25, 26, 27}, 2, "c");
    // The empty row makes the gap one against two, so the pair can come only from the similarity
    // and not from position.
    cases.push_back({"row threshold exactly met",
                     {head, ten_a, tail},
                     {head, ten_b, row_ids({}, 0, ""), tail},
                     {P(0, 0), P(1, 1), R(2), P(2, 3)}});
    cases.push_back({"row threshold missed",
                     {head, ten_a, tail},
                     {head, ten_c, row_ids({99}, 1, "z"), tail},
                     {P(0, 0), R(1), R(2), O(1), P(2, 3)}});
    // Rows have no kind and no last-paragraph rule.
    cases.push_back({"unequal rows stay apart at the end",
                     {head, row_ids({7}, 1, "x")},
                     {head, row_ids({8}, 1, "y"), row_ids({9}, 1, "z")},
                     {P(0, 0), R(1), R(2), O(1)}});
    // The rows have no id in common and no anchor beside them; one row on each side is enough to
    // pair them.
    cases.push_back({"equal gap rows pair by position", {row_ids({7}, 1, "x")}, {row_ids({8}, 1, "y")}, {P(0, 0)}});
    for (Case& c : cases) {
        AlignmentMemo memo;
        EXPECT_EQ(align_item_lists(memo, c.original, c.revised), c.want) << c.name;
    }
}

TEST(PairBlocks, CollectsUnpairedThroughTablesAndContainers) {
    // Original: a table whose first row pairs (three cells against two) and
    // whose second row is deleted, then a container with a paragraph that
    // finds no partner, then a deleted paragraph before the last anchor.
    const std::vector<Block> original = {
        table_of({row_of({{text("alpha beta gamma")}, {text("x")}}), row_of({{text("delta epsilon zeta")}})}),
        container(true, {anchor(5), text("lost words here"), anchor(6)}, 50),
        anchor(1),
        text("gone paragraph now"),
        anchor(2),
    };
    const std::vector<Block> revised = {
        table_of({row_of({{text("alpha beta gamma")}, {text("y")}, {text("new cell"), text("second")}})}),
        container(true, {anchor(5), anchor(6)}, 51),
        anchor(1),
        anchor(2),
    };
    // The collected entries are pointers into original and revised, so both lists must stay alive
    // and unmoved while the results are read.
    UnpairedBlocks unpaired_original, unpaired_revised;
    AlignmentMemo memo;
    // The walk goes from paired tables to their rows, from paired rows to their cells, and into
    // paired containers. "x" and "y" are each the only paragraph of their cell and pair by
    // position, so they do not appear among the results.
    pair_blocks(memo, original, revised, unpaired_original, unpaired_revised);

    const Table& original_table = *original[0].as_table();
    const Table& revised_table = *revised[0].as_table();
    // An unpaired row is recorded itself, and its paragraphs are recorded as well: "delta epsilon
    // zeta" comes first in the paragraph list, followed by the container's lost paragraph and the
    // one from the body.
    ASSERT_EQ(unpaired_original.rows.size(), 1u);
    EXPECT_EQ(unpaired_original.rows[0], &original_table.rows[1]);
    ASSERT_EQ(unpaired_original.paragraphs.size(), 3u);
    EXPECT_EQ(unpaired_original.paragraphs[0], &original_table.rows[1].cells[0].blocks[0]);
    EXPECT_EQ(unpaired_original.paragraphs[1], &original[1].as_container()->blocks[1]);
    EXPECT_EQ(unpaired_original.paragraphs[2], &original[3]);

    // The only revised row is paired. Its third cell has no cell opposite it, so that cell's two
    // paragraphs are listed without any row.
    EXPECT_TRUE(unpaired_revised.rows.empty());
    ASSERT_EQ(unpaired_revised.paragraphs.size(), 2u);
    EXPECT_EQ(unpaired_revised.paragraphs[0], &revised_table.rows[0].cells[2].blocks[0]);
    EXPECT_EQ(unpaired_revised.paragraphs[1], &revised_table.rows[0].cells[2].blocks[1]);
    // Every pair of lists asked for is in the memo: the body, the rows, two
    // cell pairs and the container.
    EXPECT_EQ(memo.size(), 5u);
}

TEST(PairBlocks, CollectUnpaired) {
    // The outer table has two rows: the first holds a container beside plain paragraphs, the
    // second holds another table. Collecting must pass through both kinds of nesting.
    const Block nested = table_of({row_of({{text("a"), container(false, {text("b"), other(3)}, 8)}, {text("c")}}),
                                   row_of({{table_of({row_of({{text("d")}})})}})});
    UnpairedBlocks collected;
    collect_unpaired(collected, nested);
    const Table& t = *nested.as_table();
    const Table& inner = *t.rows[1].cells[0].blocks[0].as_table();
    // An outer row comes before the rows nested in it.
    const std::vector<const Row*> rows = {&t.rows[0], &t.rows[1], &inner.rows[0]};
    EXPECT_EQ(collected.rows, rows);
    // Paragraphs are expected in reading order: "a", "b" from inside the container, "c" from the
    // next cell, then "d" from the nested table. The block without paragraph text inside the
    // container adds nothing.
    const std::vector<const Block*> paragraphs = {&t.rows[0].cells[0].blocks[0],
                                                  &t.rows[0].cells[0].blocks[1].as_container()->blocks[0],
                                                  &t.rows[0].cells[1].blocks[0], &inner.rows[0].cells[0].blocks[0]};
    EXPECT_EQ(collected.paragraphs, paragraphs);

    UnpairedBlocks only_other;
    // A temporary is fine as an argument here, since nothing is collected from it and so no
    // pointer to it remains.
    collect_unpaired(only_other, other(1));
    EXPECT_TRUE(only_other.paragraphs.empty() && only_other.rows.empty());
}
