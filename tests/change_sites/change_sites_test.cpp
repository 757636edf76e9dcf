// Change sites: where a change sits (its clause and excerpt), each side's
// text of a change, and finding changes by their words.

#include "document/change_sites/change_sites.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using M = RevisionMark;

// The label is set when one is given; otherwise list_label stays unset. Just the label's text is
// filled in, and its other fields keep their defaults.
DisplayParagraph paragraph(std::vector<DisplayRun> runs, std::optional<std::string> label = std::nullopt,
                           std::optional<std::string> style = std::nullopt) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    if (label) {
        p.list_label.emplace();
        p.list_label->text = *label;
    }
    p.style_id = std::move(style);
    return p;
}

DisplayParagraph plain(std::string text, std::optional<std::string> label = std::nullopt,
                       std::optional<std::string> style = std::nullopt) {
    return paragraph({{std::move(text), false, M::None}}, std::move(label), std::move(style));
}

// Changes are numbered from 0 in the order of stories and blocks, and the tests below rely on
// these numbers: 0 is "monthly", 1 the table row, 2 "two", 3 "not", 4 the header's "Draft" and
// "Final". A change put in earlier shifts the numbers after it, and the expected values with them.
DisplayDocument lease_preview() {
    DisplayDocument preview;
    Story body{"Document", StoryKind::Body, {}};
    body.blocks.emplace_back(plain("Payment", std::string("5."), std::string("Heading1")));
    body.blocks.emplace_back(
        paragraph({{"Rent is due ", false, M::None}, {"monthly", false, M::Inserted}}, std::string("(b)")));
    DisplayTable table;
    DisplayRow row;
    for (const char* text : {"Fee", "Amount"}) {
        DisplayCell cell;
        cell.blocks.emplace_back(paragraph({{text, false, M::Inserted}}));
        row.cells.push_back(std::move(cell));
    }
    // With the mark on the row, its two cells count as one change, number 1, although their runs
    // are marked as inserted too.
    row.mark = M::Inserted;
    table.rows.push_back(std::move(row));
    body.blocks.emplace_back(std::move(table));
    // The unchanged text between "two" and "not" keeps them apart, as changes 2 and 3 of one
    // paragraph.
    body.blocks.emplace_back(paragraph({{"Term is ", false, M::None},
                                        {"two", false, M::Inserted},
                                        {" years and ", false, M::None},
                                        {"not", false, M::Deleted},
                                        {" renewable", false, M::None}}));
    preview.stories.push_back(std::move(body));
    Story header{"Header (default pages, section 1)", StoryKind::Header, {}};
    // A deletion directly followed by an insertion counts as one change, number 4. The blanks
    // after "Draft" do not show in the side text expected below.
    header.blocks.emplace_back(paragraph({{"Draft  ", false, M::Deleted}, {"Final", false, M::Inserted}}));
    preview.stories.push_back(std::move(header));
    return preview;
}

TEST(LocateChange, ClauseAndExcerptOfEachChange) {
    const DisplayDocument preview = lease_preview();
    EXPECT_EQ(locate_change(preview, 0), (ChangeSite{"(b) (5 Payment)", "Rent is due monthly"}));
    // The table has no label of its own, so it takes the clause of the paragraph before it.
    EXPECT_EQ(locate_change(preview, 1), (ChangeSite{"(b) (5 Payment)", "Fee Amount"}));
    // The excerpt leaves out the deleted "not" and closes up the blanks on either side of it into
    // one.
    EXPECT_EQ(locate_change(preview, 2), (ChangeSite{"(b) (5 Payment)", "Term is two years and renewable"}));
    EXPECT_EQ(locate_change(preview, 3), locate_change(preview, 2));
    EXPECT_EQ(locate_change(preview, 4), (ChangeSite{"Header (default pages, section 1)", "Final"}));
    EXPECT_EQ(locate_change(preview, 5), std::nullopt);
}

TEST(ChangeSideText, EachSideOfAChangeAsItReads) {
    const DisplayDocument preview = lease_preview();
    struct Case {
        std::size_t change;
        const char* original;
        const char* revised;
    };
    // The original side of change 2 drops "two" but does not bring back "not", which belongs to
    // change 3. Number 5 is past the last change and gives empty text for both sides.
    const Case cases[] = {
        {0, "Rent is due", "Rent is due monthly"},
        // A row inserted whole: no original text; its cells one to a line.
        {1, "", "Fee\nAmount"},
        // One of two changes of a paragraph: the other reads as the revised text.
        {2, "Term is years and renewable", "Term is two years and renewable"},
        {4, "Draft", "Final"},
        {5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(change_side_text(preview, c.change, TextSide::Original), c.original) << c.change;
        EXPECT_EQ(change_side_text(preview, c.change, TextSide::Revised), c.revised) << c.change;
    }
}

TEST(FindChange, WordsInAnyCaseAndSpacing) {
    const DisplayDocument preview = lease_preview();
    EXPECT_EQ(find_change(preview, "  MONTHLY "), std::vector<std::size_t>{0});
    EXPECT_EQ(find_change(preview, "fee\tamount"), std::vector<std::size_t>{1});
    // The word stands in change 3 itself, so that change is found alone, without change 2 of the
    // same paragraph.
    EXPECT_EQ(find_change(preview, "NOT"), std::vector<std::size_t>{3});
    // Only the unchanged rest holds the words: the whole paragraph is searched.
    EXPECT_EQ(find_change(preview, "years  and"), (std::vector<std::size_t>{2, 3}));
    // A query of blanks finds nothing, rather than matching everywhere.
    EXPECT_EQ(find_change(preview, " "), std::vector<std::size_t>{});
    EXPECT_EQ(find_change(preview, "draft"), std::vector<std::size_t>{4});
    // Words round a change copied as the paragraph reads now, or as it read before.
    EXPECT_EQ(find_change(preview, "is two years and renewable"), (std::vector<std::size_t>{2, 3}));
    // The paragraph as it read before is "Term is years and not renewable": the insertion is left
    // out and the deletion kept.
    EXPECT_EQ(find_change(preview, "years and not renewable"), (std::vector<std::size_t>{2, 3}));
}

TEST(ChangeSentence, TheSentenceAChangeStandsIn) {
    DisplayDocument preview;
    Story body{"Document", StoryKind::Body, {}};
    // Sentences do not follow the runs: the third run ends the first sentence and begins the
    // second, so the sentence has to be cut inside it.
    body.blocks.emplace_back(paragraph({{"Fill in ", false, M::None},
                                        {"{", false, M::Inserted},
                                        {"name}. The term is ", false, M::None},
                                        {"two", false, M::Inserted},
                                        {" years, ", false, M::None},
                                        {"not renewable", false, M::Deleted},
                                        {". Notices go by post", false, M::None}}));
    body.blocks.emplace_back(paragraph({{"Rent is due ", false, M::None}, {"monthly", false, M::Inserted}}));
    preview.stories.push_back(std::move(body));
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(change_sentence(changes[0]), "Fill in {name}.");
    // The deleted words go but the blank before them stays, which leaves ", ." at the end. Unlike
    // an excerpt, a sentence keeps its blanks as they are.
    EXPECT_EQ(change_sentence(changes[1]), "The term is two years, .");
    // Words only taken away: the sentence as it read.
    EXPECT_EQ(change_sentence(changes[2]), "The term is  years, not renewable.");
    // A change that stands for its paragraph: the paragraph.
    EXPECT_EQ(change_sentence(changes[3]), "Rent is due monthly");
}

}  // namespace
}  // namespace vantorel
