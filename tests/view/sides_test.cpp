// One side of a view row: which runs, paragraph marks, rows and cells each
// side keeps, and when a paragraph or row has no place on a side.

#include <gtest/gtest.h>

#include "document/view/sides.h"
#include "helpers.h"

namespace vantorel {
namespace {

using namespace test;

// The bar after each run makes run boundaries visible: "a |old|" is two runs, while the same words
// in one run would give "a old|". A paragraph without runs gives an empty string.
std::string texts(const DisplayParagraph& paragraph) {
    std::string out;
    for (const DisplayRun& r : paragraph.runs) out += r.text + "|";
    return out;
}

// A paragraph that keeps text on a side stays there even if its mark belongs to the other side;
// that mark is then cleared. Without runs, the mark alone decides: an inserted one has no place on
// the original side, an unmarked one has a place on both.
TEST(SideParagraph, KeepsTheSidesRunsAndMark) {
    const struct {
        const char* why;
        DisplayParagraph paragraph;
        Side side;
        std::optional<std::string> runs;  // none: no place on the side
        // Not compared when runs is none, as the loop moves on first.
        RevisionMark mark;
    } cases[] = {
        {"a deleted and an inserted word, original", para({run("a "), run("old", D), run("new", I)}), Side::Original,
         "a |old|", N},
        {"the same, revised", para({run("a "), run("old", D), run("new", I)}), Side::Revised, "a |new|", N},
        {"moves", para({run("x", MF), run("y", MT)}), Side::Revised, "y|", N},
        {"inserted whole, original", para({run("all new", I)}, I), Side::Original, std::nullopt, N},
        {"inserted whole, revised: its mark kept", para({run("all new", I)}, I), Side::Revised, "all new|", I},
        {"a deleted mark cleared on the revised side", para({run("joined")}, D), Side::Revised, "joined|", N},
        {"empty, unmarked, original", para({}), Side::Original, "", N},
        {"empty, unmarked, revised", para({}), Side::Revised, "", N},
        {"empty, inserted mark, original", para({}, I), Side::Original, std::nullopt, N},
        {"empty, inserted mark, revised", para({}, I), Side::Revised, "", I},
        {"empty, deleted mark, revised", para({}, D), Side::Revised, std::nullopt, N},
        {"empty, moved-from mark, original", para({}, MF), Side::Original, "", MF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::optional<DisplayParagraph> kept = side_paragraph(c.paragraph, c.side);
        // Once both optionals agree, a kept paragraph implies expected runs, so the dereference of
        // c.runs below has a value.
        ASSERT_EQ(kept.has_value(), c.runs.has_value());
        if (!kept) continue;
        EXPECT_EQ(texts(*kept), *c.runs);
        EXPECT_EQ(kept->mark, c.mark);
        // Everything else travels with the copy.
        EXPECT_EQ(kept->style_spans, c.paragraph.style_spans);
    }
}

// The outer row has an unmarked cell with a nested table between two paragraphs, a deleted cell
// and an inserted cell. Each side must leave out the other side's cells, both here and inside the
// nested table.
TEST(SideTableRow, CellsOfTheOtherSideAreAbsentAndNestedTablesFlatten) {
    DisplayTable nested = table({row({cell({plain("n1")}), cell({plain("n2")}, I)}), row({cell({plain("n3")})}, D)});
    const DisplayRow r = row({cell({plain("kept"), DisplayBlock(std::move(nested)), plain("after")}),
                              cell({plain("gone")}, D), cell({para({run("new", I)})}, I)});
    const std::optional<SideTableRow> revised = side_table_row(r, Side::Revised);
    ASSERT_TRUE(revised);
    // The deleted cell still takes up an entry, an empty one, so cell indices match between the
    // two sides.
    ASSERT_EQ(revised->cells.size(), 3u);
    ASSERT_TRUE(revised->cells[0]);
    std::vector<std::string> first;
    for (const DisplayParagraph& p : *revised->cells[0]) first.push_back(texts(p));
    // Nested paragraphs come where the table stood, between "kept" and "after". The inserted
    // nested cell "n2" belongs to this side.
    EXPECT_EQ(first,
              (std::vector<std::string>{"kept|", "n1|", "n2|", "after|"}));  // the deleted nested row is left out
    EXPECT_FALSE(revised->cells[1]);
    ASSERT_TRUE(revised->cells[2]);
    EXPECT_EQ(revised->cells[2]->size(), 1u);

    const std::optional<SideTableRow> original = side_table_row(r, Side::Original);
    ASSERT_TRUE(original);
    EXPECT_TRUE(original->cells[1]);
    EXPECT_FALSE(original->cells[2]);
    std::vector<std::string> nested_original;
    for (const DisplayParagraph& p : *original->cells[0]) nested_original.push_back(texts(p));
    // The reverse of the revised side: "n2" was inserted and drops out, while the deleted row
    // brings "n3" back.
    EXPECT_EQ(nested_original, (std::vector<std::string>{"kept|", "n1|", "n3|", "after|"}));

    // The row's own mark is enough to remove it from a side, even though its cell and text are
    // unmarked.
    EXPECT_FALSE(side_table_row(row({cell({plain("x")})}, I), Side::Original));
    EXPECT_FALSE(side_table_row(row({cell({plain("x")})}, D), Side::Revised));
}

}  // namespace
}  // namespace vantorel
