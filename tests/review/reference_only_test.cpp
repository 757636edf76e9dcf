// Technical changes: renumbered cross-references after English and Finnish
// clause words, punctuation, capitals and spacing; clause numbers; table
// rows; and a real comparison's list.

#include "records/review/reference_only.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review/comparison.h"
#include "view/helpers.h"

namespace vantorel {
namespace {

using test::docx;
using test::p;

using test::D;
using test::I;
using test::N;

// The mark belongs to the end of the paragraph. Left at its default, the changes lie in the runs
// alone.
DisplayParagraph paragraph(std::vector<std::pair<std::string, RevisionMark>> runs, RevisionMark mark = N) {
    DisplayParagraph out;
    for (auto& [text, run_mark] : runs) out.runs.push_back(DisplayRun{std::move(text), false, run_mark});
    out.mark = mark;
    return out;
}

// "{before}" with `old` deleted and `now` inserted, then "{after}".
DisplayParagraph renumbered(const std::string& before, const std::string& old, const std::string& now,
                            const std::string& after = ".") {
    // The deleted number stands right before the inserted one, which makes them a pair. The clause
    // word that decides the case has to come from the text before them, as the text after follows
    // the number.
    return paragraph({{before, N}, {old, D}, {now, I}, {after, N}});
}

// A paragraph is technical when each of its changes is: one that alters the sense outweighs any
// number of harmless ones, as with "fees" to "costs" next to a renumbered section.
TEST(CompareReferenceWords, Cases) {
    struct Case {
        std::string name;
        DisplayParagraph paragraph;
        bool technical;
    };
    // No run is marked here; only the formatting flags tell that something changed. With the same
    // words on both sides the paragraph is technical.
    DisplayParagraph formatting = paragraph({{"Plain ", N}, {"bold now", N}});
    formatting.runs[1].formatting_changed = true;
    formatting.properties_changed = true;
    DisplayParagraph moved_mark = paragraph({{"Moved along.", N}}, RevisionMark::MovedTo);

    // A renumbering counts when both an old and a new number stand there and a clause word comes
    // before them. At most four words may lie between: "clauses 1, 2, 3 and" passes over 1, 2, 3
    // and "and", while one more number makes five and fails. Only numbers and linking words may be
    // passed over, so "below" ends the search. Differences in punctuation, spacing or capitals
    // need no clause word. Moves never count, nor does a whole paragraph inserted with text, but
    // an empty paragraph does.
    const Case cases[] = {
        {"Section 12.3 to 12.4", renumbered("As set out in Section ", "12.3", "12.4"), true},
        {"clauses 4 and 5, 5 to 6", renumbered("see clauses 4 and ", "5", "6"), true},
        {"kohdan 3.2 to 3.3", renumbered("Katso kohdan ", "3.2", "3.3", " mukaisesti."), true},
        {"pykälän 7 to 8", renumbered("Kuten pykälän ", "7", "8", " nojalla."), true},
        {"Liitteen 2 to 3, capital clause word", renumbered("Liitteen ", "2", "3", " ehdot."), true},
        {"ja between a Finnish clause word and the number", renumbered("kohdat 4 ja ", "5", "6"), true},
        {"§ 5 to § 6", renumbered("Under § ", "5", "6"), true},
        {"ARTICLE in capitals", renumbered("ARTICLE ", "II", "III"), true},
        {"a number with nothing before it", renumbered("", "5", "6"), false},
        {"a number after the amount of", renumbered("the amount of ", "100", "120", " euros."), false},
        {"paragraph (a) to (b)", renumbered("paragraph ", "(a)", "(b)"), true},
        {"two letters are no clause number", renumbered("paragraph ", "(aa)", "(bb)"), false},
        {"a clause number of thirteen characters", renumbered("Section ", "1.2.3.4.5.6.7", "1.2.3.4.5.6.8"), false},
        {"four words passed over", renumbered("clauses 1, 2, 3 and ", "4", "5"), true},
        {"five words passed over", renumbered("clauses 1, 2, 3, 4 and ", "5", "6"), false},
        {"another word between", renumbered("Section 4 below ", "5", "6"), false},
        {"a number inserted alone", paragraph({{"Section ", N}, {"5", I}, {".", N}}), false},
        {"a number deleted alone", paragraph({{"Section ", N}, {"5", D}, {".", N}}), false},
        {"a comma added", paragraph({{"The buyer", N}, {",", I}, {" however pays.", N}}), true},
        {"a capital letter", paragraph({{"the ", N}, {"buyer", D}, {"Buyer", I}, {" pays.", N}}), true},
        {"a Finnish capital Ä", paragraph({{"Hinta ", N}, {"äyrinä", D}, {"ÄYRINÄ", I}}), true},
        {"spacing and a dash", paragraph({{"net", N}, {" 30", D}, {"\u201330", I}}), true},
        {"a word added", paragraph({{"The buyer ", N}, {"promptly ", I}, {"pays.", N}}), false},
        {"formatting only", formatting, true},
        {"a moved run", paragraph({{"Text ", N}, {"moved", RevisionMark::MovedFrom}}), false},
        {"a moved paragraph mark", moved_mark, false},
        {"a whole paragraph inserted with text", paragraph({{"New clause.", I}}, I), false},
        {"an empty paragraph deleted", paragraph({{" ", D}}, D), true},
        {"a paragraph mark added inside a paragraph", paragraph({{"Kept text", N}}, I), true},
        {"two technical changes in one paragraph",
         paragraph({{"Section ", N}, {"3", D}, {"4", I}, {" and Section ", N}, {"5", D}, {"6", I}}), true},
        {"one real change among technical ones",
         paragraph({{"Section ", N}, {"3", D}, {"4", I}, {" and ", N}, {"fees", D}, {"costs", I}}), false},
        // Only the original's "Section 4" puts a clause word before the 5.
        {"the context reads as the original",
         paragraph({{"See ", N}, {"Section 4", D}, {"Section4", I}, {" and ", N}, {"5", D}, {"6", I}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Traced for "Section 12.3 to 12.4": the runs give the pair 12.3 and 12.4, and the word
        // just before them is Section, so the answer is true. After "the amount of", the pair 100
        // and 120 finds no clause word and the answer is false.
        EXPECT_EQ(compare_reference_words(c.paragraph), c.technical);
    }
}

// The function answers whether the text is a clause number; it does not hand back the trimmed
// text.
TEST(TrimReferenceToken, ClauseNumbers) {
    struct Case {
        std::string text;
        bool number;
    };
    // Blanks, brackets and a closing full stop or colon are taken off first, but not a comma. What
    // is left must be parts joined by single dots, each of them digits, one letter or a Roman
    // numeral. So "3.b.ii" passes, while "12a" mixes kinds and "1..2" has an empty part. Twelve
    // characters is the limit: "1.2.3.4.5.6.7" has thirteen. The word "mix" is refused although m,
    // i and x are all Roman digits.
    const Case cases[] = {
        {"12", true},
        {"12.3", true},
        {" (a) ", true},
        {"[iv]", true},
        {"3.b.ii", true},
        {"12.3.", true},
        {"XIV", true},
        {"(12):", true},
        {"123456789012", true},
        {"1234567890123", false},
        {"aa", false},
        {"1..2", false},
        {"", false},
        {"()", false},
        {"12a", false},
        {"ab.1", false},
        {"mix", false},
        {"xlvi", true},
        {"4,", false},
        {"§", false},
        {"1.2.3.4.5.6.7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(trim_reference_token(c.text), c.number);
    }
}

TEST(IsReferenceOnlyChange, TableRows) {
    // Puts each paragraph into a cell of its own. The list is taken by value, so the paragraphs
    // can be moved out of it while those named below stay usable for several rows.
    const auto row_of = [](std::vector<DisplayParagraph> cells) {
        DisplayRow row;
        for (DisplayParagraph& paragraph : cells) {
            DisplayCell cell;
            cell.blocks.emplace_back(std::move(paragraph));
            row.cells.push_back(std::move(cell));
        }
        return row;
    };
    const DisplayParagraph plain = paragraph({{"Rent", N}});
    const DisplayParagraph reference = renumbered("See clause ", "4", "5");
    const DisplayParagraph worded = paragraph({{"Rent ", N}, {"monthly", I}});

    // The rows are named variables because the cases hold pointers to them: they have to outlive
    // the loop at the end.
    DisplayRow one_reference = row_of({plain, reference});
    DisplayRow with_a_word = row_of({worded, reference});
    DisplayRow inserted = row_of({plain, reference});
    // The cells are the same as in the row that passes, so the mark on the row alone turns the
    // answer. The deleted cell below works the same way.
    inserted.mark = RevisionMark::Inserted;
    DisplayRow cell_deleted = row_of({plain, reference});
    cell_deleted.cells[0].mark = RevisionMark::Deleted;
    // Nothing in the row speaks against it, so a row without a changed paragraph passes.
    DisplayRow nothing_changed = row_of({plain});
    struct Case {
        std::string name;
        const DisplayRow* row;
        bool technical;
    };
    const Case cases[] = {
        {"a renumbered reference in one cell", &one_reference, true},
        {"a word added in another cell", &with_a_word, false},
        {"an inserted row", &inserted, false},
        {"a deleted cell", &cell_deleted, false},
        {"no changed paragraph", &nothing_changed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand with the row as its target. The other members stay empty, as the answer
        // here depends on the row alone.
        EXPECT_EQ(is_reference_only_change(BlockChange{ChangeTarget{c.row}, std::nullopt, 0, nullptr}), c.technical);
    }
}

TEST(ReferenceOnlyChanges, OfAComparison) {
    const std::string same = p("The parties agree as follows.");
    // Five paragraphs differ. Section 12.3 to 12.4, Kohdan 3.2 to 3.3 and the capital T are
    // technical; the added "promptly" and "one" to "two" are not. The first paragraph is the same
    // on both sides.
    const test::Compared compared = test::compare_bodies(
        docx(same + p("The fee is set out in Section 12.3 of this agreement.") + p("The seller delivers the goods.") +
             p("Kohdan 3.2 mukaisesti ostaja maksaa.") + p("the buyer pays within thirty days.") +
             p("The warranty lasts one year.")),
        docx(same + p("The fee is set out in Section 12.4 of this agreement.") +
             p("The seller promptly delivers the goods.") + p("Kohdan 3.3 mukaisesti ostaja maksaa.") +
             p("The buyer pays within thirty days.") + p("The warranty lasts two years.")));
    // The indices from reference_only_changes count in this list, so both calls must be given the
    // same preview. It also has to stay alive while the changes are read, since their targets
    // point into it.
    const std::vector<BlockChange> changes = changed_blocks(compared.preview.stories);
    ASSERT_FALSE(changes.empty());
    const std::vector<std::size_t> technical = reference_only_changes(compared.preview);

    // Which changes are technical, by the words of their paragraph.
    const auto text_of = [&](std::size_t index) {
        // Joins the revised side only. Deleted runs are left out, so the fee paragraph reads
        // "Section 12.4" and not both numbers in a row. Reading the target as a paragraph works
        // because neither body has a table.
        std::string text;
        for (const DisplayRun& run : changes[index].target.paragraph()->runs)
            if (on_revised_side(run.mark)) text += run.text;
        return text;
    };
    std::vector<std::string> found;
    for (std::size_t index : technical) found.push_back(text_of(index));
    // Compared by words and not by index, so a failure names the paragraph that was wrongly taken
    // or missed.
    EXPECT_EQ(found,
              (std::vector<std::string>{"The fee is set out in Section 12.4 of this agreement.",
                                        "Kohdan 3.3 mukaisesti ostaja maksaa.", "The buyer pays within thirty days."}));
    // The indices rise, in the order of the document.
    EXPECT_TRUE(std::is_sorted(technical.begin(), technical.end()));
}

}  // namespace
}  // namespace vantorel
