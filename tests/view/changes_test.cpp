/*
 * Checks how tracked changes are found, split and numbered. changed_run_ranges divides one
 * paragraph into parts, and carried_marks tells which paragraph marks belong to a change beside
 * them. changed_blocks walks the stories in order and lists the changes, where a split paragraph
 * gives several and a table row gives one, and change_at fetches a single one by its position in
 * that list. block_has_changes answers whether a row holds a change at any depth. The position in
 * the list is the change's number, so the order of the walk and the rules for splitting must agree
 * in all of them.
 */
#include "document/view/changes.h"

#include <gtest/gtest.h>

#include "document/view/change_text.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

// The expected outcome of one part. Index and count are left out because the loop derives them
// from the part's position in the list.
struct Span {
    std::size_t start, end;
    bool mark, properties;
};

struct RangeCase {
    const char* name;
    DisplayParagraph paragraph;
    std::vector<Span> parts;
};

// A paragraph is split only when there is something to tell apart. A single change gives one part
// over all the runs: one inserted word among three runs is 0 to 3, not 1 to 2. Two changes with
// words between them give narrow parts, while spaces, tabs or no-break spaces between them do not
// separate.
TEST(ChangedRunRanges, TableOfParagraphs) {
    // The mark joins the last range if that range reaches the last run; with text after it, the
    // mark is a part of its own with an empty range, as in 4 to 4. Changed properties likewise
    // come first as 0 to 0 when words of the paragraph stayed. If all its words were inserted or
    // deleted, the properties go into the one part instead.
    const std::vector<RangeCase> cases = {
        {"unchanged", para({run("Plain text")}), {}},
        {"one inserted word", para({run("Pay "), run("ten", I), run(" days")}), {{0, 3, false, false}}},
        {"mark only", para({run("Text")}, I), {{0, 1, true, false}}},
        {"properties only", para({run("Text")}, N, true), {{0, 1, false, true}}},
        {"empty paragraph with inserted mark", para({}, I), {{0, 0, true, false}}},
        {"formatting change", para({run("a "), run("bold", N, true)}), {{0, 2, false, false}}},
        {"separated by a word",
         para({run("Keep "), run("new", I), run(" same "), run("old", D)}),
         {{1, 2, false, false}, {3, 4, false, false}}},
        {"separated by white space only",
         para({run("new", I), run(" \t\xC2\xA0"), run("old", D)}),
         {{0, 3, false, false}}},
        {"two ranges, mark in the last run",
         para({run("a", I), run(" x "), run("b", D)}, D),
         {{0, 1, false, false}, {2, 3, true, false}}},
        {"two ranges, text after them, mark",
         para({run("a", I), run(" x "), run("b", D), run(" tail")}, I),
         {{0, 1, false, false}, {2, 3, false, false}, {4, 4, true, false}}},
        {"one range and properties",
         para({run("Pay "), run("sixty", I), run("thirty", D), run(" days")}, N, true),
         {{0, 0, false, true}, {1, 3, false, false}}},
        {"a formatting change and properties",
         para({run("a "), run("bold", N, true)}, N, true),
         {{0, 0, false, true}, {1, 2, false, false}}},
        {"an inserted paragraph's properties come with it",
         para({run("new", I), run(" text", I)}, N, true),
         {{0, 2, false, true}}},
        // Two last paragraphs written as one, the new one's words inserted
        // and the old one's deleted: nothing of it stayed to be reformatted.
        {"so do a replaced paragraph's",
         para({run("new", I), run(" "), run("old", D)}, N, true),
         {{0, 3, false, true}}},
        {"two ranges and properties",
         para({run("a", MT), run(" x "), run("b", MF)}, N, true),
         {{0, 0, false, true}, {0, 1, false, false}, {2, 3, false, false}}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChangePart> parts = changed_run_ranges(c.paragraph);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(parts.size(), c.parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            // Index and count let a part say which one it is of how many, so they must match the
            // list it came in.
            EXPECT_EQ(parts[k].index, k);
            EXPECT_EQ(parts[k].count, parts.size());
            EXPECT_EQ(parts[k].start, c.parts[k].start);
            EXPECT_EQ(parts[k].end, c.parts[k].end);
            EXPECT_EQ(parts[k].includes_mark, c.parts[k].mark);
            EXPECT_EQ(parts[k].includes_properties, c.parts[k].properties);
        }
    }
}

// Which paragraph marks are part of a change beside them, and which way.
TEST(CarriedMarks, MarksThatArePartOfAChangeBeside) {
    using C = MarkCarry;
    struct Case {
        const char* name;
        std::vector<DisplayParagraph> paragraphs;
        std::vector<MarkCarry> carried;
    };
    // An empty paragraph has no text to show as a change, so its mark is attached to a neighbour
    // where there is one to take it.
    const DisplayParagraph empty_inserted = para({}, I);
    const DisplayParagraph new_paragraph = para({run("New words", I)}, I);
    const DisplayParagraph plain_paragraph = para({run("Stays")});
    // A carried mark gets no change of its own. An empty paragraph goes with the change before it
    // or, failing that, the one after it. In a run of empty ones alone, the first answers None and
    // stands for the change, and the others follow it. An inserted mark on a paragraph that stays
    // goes with the next one only if that one is inserted too; otherwise it is a split and counts
    // by itself. Carrying can chain, as in WithNext, WithNext, None.
    const std::vector<Case> cases = {
        {"an empty paragraph after a new one",
         {new_paragraph, empty_inserted, plain_paragraph},
         {C::None, C::WithPrevious, C::None}},
        {"and before one", {plain_paragraph, empty_inserted, new_paragraph}, {C::None, C::WithNext, C::None}},
        {"a deleted one beside an insertion",
         {new_paragraph, para({}, D), plain_paragraph},
         {C::None, C::WithPrevious, C::None}},
        {"a run of them alone is one change",
         {plain_paragraph, empty_inserted, empty_inserted, empty_inserted, plain_paragraph},
         {C::None, C::None, C::WithPrevious, C::WithPrevious, C::None}},
        // A paragraph begun at the end of one that stays.
        {"a mark inserted before an inserted paragraph",
         {para({run("Stays")}, I), new_paragraph, plain_paragraph},
         {C::WithNext, C::None, C::None}},
        {"a mark inserted before a paragraph that stays is a split",
         {para({run("Stays")}, I), plain_paragraph},
         {C::None, C::None}},
        {"and before an empty one inserted",
         {para({run("Stays")}, I), empty_inserted, new_paragraph},
         {C::WithNext, C::WithNext, C::None}},
        // The story's last paragraph keeps the story's final mark.
        {"the mark before new last paragraphs",
         {para({run("Stays")}, I), para({run("New", I)})},
         {C::WithNext, C::None}},
    };
    for (const Case& c : cases) {
        // The function takes pointers to neighbouring paragraphs, which stay valid here because
        // the case owns the paragraphs and is held by reference.
        std::vector<const DisplayParagraph*> blocks;
        for (const DisplayParagraph& paragraph : c.paragraphs) blocks.push_back(&paragraph);
        // There is one answer for each paragraph, in the same order, including None for those that
        // carry nothing.
        EXPECT_EQ(carried_marks(blocks), c.carried) << c.name;
    }
}

TEST(ChangedBlocks, EmptyWithoutTrackedChanges) {
    DisplayDocument doc =
        document({story("Document", StoryKind::Body, {plain("a"), table({row({cell({plain("b")})})})})});
    EXPECT_TRUE(changed_blocks(doc.stories).empty());
    // With no changes even position 0 is past the end, and the answer is empty.
    EXPECT_FALSE(change_at(doc.stories, 0));
}

TEST(ChangedBlocks, RowsParagraphPartsAndStoriesInOrder) {
    // Two changed rows in a nested table. They must count as one change of the outer row that
    // holds them, or the numbers after it would shift.
    DisplayTable nested = table({row({cell({para({run("deep", I)})})}), row({cell({para({run("deep2", D)})})})});
    // The expected numbers run on across stories: two parts in the first paragraph, four changed
    // rows, one footnote and one header make eight. Unchanged rows and paragraphs take no number.
    DisplayDocument doc = document({
        story("Document", StoryKind::Body,
              {
                  para({run("Keep "), run("new", I), run(" same "), run("old", D)}),  // changes 0 and 1
                  table({
                      row({cell({plain("unchanged")})}),
                      row({cell({plain("x")}), cell({para({run("in", I)})})}),  // change 2
                      row({cell({plain("gone")})}, D),                          // change 3
                      row({cell({nested})}),                                    // change 4, once
                      row({cell({plain("c")}, D)}),                             // change 5: a deleted cell
                  }),
                  plain("quiet"),
              }),
        story("Footnotes", StoryKind::Footnotes, {para({run("note")}, N, true)}),              // change 6
        story("Header (default pages, section 1)", StoryKind::Header, {para({run("h", I)})}),  // change 7
    });
    std::vector<BlockChange> changes = changed_blocks(doc.stories);
    ASSERT_EQ(changes.size(), 8u);
    const Story& body = doc.stories[0];
    const DisplayTable& t = *body.blocks[1].table();
    // Compares addresses: the target refers to the block inside the document and not to a copy.
    EXPECT_EQ(changes[0].target.paragraph(), body.blocks[0].paragraph());
    // Part and excerpt are both optional, so their presence is asserted before they are read.
    ASSERT_TRUE(changes[0].part && changes[1].part);
    EXPECT_EQ(changes[0].part->index, 0u);
    EXPECT_EQ(changes[1].part->index, 1u);
    EXPECT_EQ(changes[1].part->count, 2u);
    ASSERT_TRUE(changes[0].excerpt && changes[1].excerpt);
    EXPECT_EQ(changes[2].target.row(), &t.rows[1]);
    EXPECT_EQ(changes[3].target.row(), &t.rows[2]);
    EXPECT_EQ(changes[4].target.row(), &t.rows[3]);
    EXPECT_EQ(changes[5].target.row(), &t.rows[4]);
    // Rows are not split, so they carry neither a part nor an excerpt, even where the change is a
    // single word in one cell.
    for (std::size_t k = 2; k < 6; ++k) {
        EXPECT_FALSE(changes[k].part);
        EXPECT_FALSE(changes[k].excerpt);
        EXPECT_EQ(changes[k].story, 0u);
    }
    EXPECT_EQ(changes[6].story, 1u);
    // A paragraph with just one change has no part either; a part is set only when the paragraph
    // is split into several.
    EXPECT_FALSE(changes[6].part);
    EXPECT_EQ(changes[7].story, 2u);

    // change_at gives the same change at every position, and none past the end.
    for (std::size_t k = 0; k < changes.size(); ++k) {
        SCOPED_TRACE(k);
        // Each lookup has to arrive at the same change as the full list, since a number taken from
        // one is used with the other.
        auto one = change_at(doc.stories, k);
        ASSERT_TRUE(one);
        EXPECT_EQ(one->target, changes[k].target);
        EXPECT_EQ(one->part, changes[k].part);
        EXPECT_EQ(one->story, changes[k].story);
        // Excerpts are held through pointers, so presence is compared first and then the contents;
        // the pointers themselves may differ between two calls.
        EXPECT_EQ(static_cast<bool>(one->excerpt), static_cast<bool>(changes[k].excerpt));
        if (one->excerpt) {
            EXPECT_EQ(*one->excerpt, *changes[k].excerpt);
        }
    }
    // The size of the list is the first position that holds no change.
    EXPECT_FALSE(change_at(doc.stories, changes.size()));
}

TEST(BlockHasChanges, EveryWayARowCanChange) {
    // A cell without any blocks is valid input and counts as unchanged.
    EXPECT_FALSE(block_has_changes(row({cell({plain("a")}), cell({})})));
    // The cases go inwards: the row itself, a cell, a paragraph mark, the formatting of a run, and
    // last a row of a nested table.
    EXPECT_TRUE(block_has_changes(row({cell({plain("a")})}, I)));
    EXPECT_TRUE(block_has_changes(row({cell({plain("a")}, D)})));
    EXPECT_TRUE(block_has_changes(row({cell({para({run("a")}, I)})})));
    EXPECT_TRUE(block_has_changes(row({cell({para({run("a", N, true)})})})));
    EXPECT_TRUE(block_has_changes(row({cell({table({row({cell({plain("x")})}), row({cell({plain("y")})}, MT)})})})));
    // A deeply nested change is found without exhausting the stack.
    DisplayTable deep = table({row({cell({para({run("z", I)})})})});
    // Each turn wraps the table in a new cell, row and table. With 5000 levels, a search that
    // called itself for each one would need thousands of stack frames.
    for (int i = 0; i < 5000; ++i) {
        DisplayCell outer_cell;
        // Moving avoids copying the whole nest at each level; the emptied variable is filled again
        // at the end of the turn.
        outer_cell.blocks.emplace_back(std::move(deep));
        DisplayRow outer_row;
        outer_row.cells.push_back(std::move(outer_cell));
        DisplayTable outer;
        outer.rows.push_back(std::move(outer_row));
        deep = std::move(outer);
    }
    EXPECT_TRUE(block_has_changes(deep.rows[0]));
}

}  // namespace
}  // namespace vantorel
