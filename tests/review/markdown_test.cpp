/*
 * Checks the Markdown text of a review against whole expected outputs, character for character.
 * Small documents are built by hand from marked runs, the review is filled through its editing
 * functions, and both go to review_markdown. A review with groups is laid out by group, one
 * without by tag with the untagged changes at the end. The last test looks at single paragraph
 * lines apart from any review. Changes are numbered from 0 in the calls and from 1 in the text, so
 * change 2 of the review prints as "Change 3 of 3".
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "records/review/editing.h"
#include "records/review/markdown.h"

// The cases share one program with others: their helpers keep a namespace of their own.
namespace vantorel::markdown_cases {

constexpr RevisionMark N = RevisionMark::None;
constexpr RevisionMark I = RevisionMark::Inserted;
constexpr RevisionMark D = RevisionMark::Deleted;

// The second argument marks the paragraph's own end and is separate from the marks of its runs: a
// paragraph can keep its words and still have its end deleted.
DisplayParagraph paragraph(std::vector<std::pair<std::string, RevisionMark>> runs, RevisionMark mark = N) {
    DisplayParagraph out;
    for (auto& [text, run_mark] : runs) out.runs.push_back(DisplayRun{std::move(text), false, run_mark});
    out.mark = mark;
    return out;
}

// A body of three changed paragraphs around an unchanged one.
DisplayDocument three_changes() {
    // The unchanged block gets no number. The blocks at 0, 2 and 3 are therefore changes 0, 1 and
    // 2 in the calls below.
    Story body;
    body.name = "Document";
    body.blocks.emplace_back(paragraph({{"The rent is ", N}, {"100", D}, {"120", I}, {" a month.", N}}));
    body.blocks.emplace_back(paragraph({{"Unchanged.", N}}));
    body.blocks.emplace_back(paragraph({{"A new clause on notice.", I}}, I));
    body.blocks.emplace_back(paragraph({{"The term ends ", N}, {"in 2030 ", D}, {"on 1 May.", N}}));
    DisplayDocument preview;
    preview.stories.push_back(std::move(body));
    return preview;
}

TEST(ReviewMarkdown, AReviewWithoutGroupsListsItsTagsThenTheUntagged) {
    Review review = new_review();
    // The sections follow this order. Cap is on no change and gets no section.
    review.tags = {"Pricing", "Term", "Cap"};
    add_change_tag(review, 0, "Pricing", true);
    add_change_tag(review, 0, "Term", true);
    // The carriage returns and the blank at the end do not reach the output, while the empty line
    // between the two paragraphs does.
    set_change_note(review, 0, "Agreed on the call.\r\n\r\nConfirm in writing. ");
    add_change_tag(review, 2, "Term", true);
    toggle_change_reviewed(review, 1);
    set_change_decisions(review, {1}, ChangeDecision::Accept);
    // Past the last change: counted, never quoted.
    set_change_note(review, 9, "Stale.");
    // Change 0 carries two tags, so it is quoted in full under both, each time naming the other
    // tag. Entries 0, 1, 2 and 9 make the four annotated. Change 9 also counts in "Untagged (2)",
    // though the document has just three changes, so only one quote follows there.
    EXPECT_EQ(review_markdown(review, three_changes(), "Lease v1.docx", "Lease v2.docx", "2026-12-17"),
              "# Review of Lease v2.docx against Lease v1.docx\n"
              "\n"
              "2026-12-17. 3 changes; 4 annotated, 1 reviewed.\n"
              "\n"
              "## Pricing (1)\n"
              "\n"
              "### Change 1 of 3 (Document) · also Term\n"
              "\n"
              "> The rent is ~~100~~**120** a month.\n"
              "\n"
              "Agreed on the call.\n"
              "\n"
              "Confirm in writing.\n"
              "\n"
              "## Term (2)\n"
              "\n"
              "### Change 1 of 3 (Document) · also Pricing\n"
              "\n"
              "> The rent is ~~100~~**120** a month.\n"
              "\n"
              "Agreed on the call.\n"
              "\n"
              "Confirm in writing.\n"
              "### Change 3 of 3 (Document)\n"
              "\n"
              "> The term ends ~~in 2030~~ on 1 May.\n"
              "\n"
              "## Untagged (2)\n"
              "\n"
              "### Change 2 of 3 (Document) · reviewed · accepted\n"
              "\n"
              "> **A new clause on notice.**\n");
}

TEST(ReviewMarkdown, GroupsComeFirstAndARationaleOnlyWhenWritten) {
    Review review = new_review();
    review.tags.clear();
    const std::uint32_t pricing = *add_review_group(review, "Pricing");
    // Without members the group gets no section and uses up no number: Term comes out as 2, not 3.
    const std::uint32_t empty = *add_review_group(review, "Nothing in it");
    const std::uint32_t blank = *add_review_group(review, "Term");
    (void)empty;
    find_review_group(review, pricing)->rationale = "  Indexed to inflation.\n";
    // A rationale of blanks and line feeds counts as not written, so Term's section has no
    // Rationale line.
    find_review_group(review, blank)->rationale = " \n ";
    // Put into the group in the order 2, 0, yet the section lists change 1 of 3 before change 3 of
    // 3: document order decides.
    set_change_group(review, 2, pricing);
    set_change_group(review, 0, pricing);
    set_change_group(review, 1, blank);
    set_change_decisions(review, {1}, ChangeDecision::Decline);
    // An empty date drops out together with its full stop, so the summary starts at the count. The
    // decline of change 1 counts as annotated but is not spelled out in a group section.
    EXPECT_EQ(review_markdown(review, three_changes(), "a.docx", "b.docx", ""),
              "# Review of b.docx against a.docx\n"
              "\n"
              "3 changes; 3 annotated, 0 reviewed.\n"
              "\n"
              "## Changes and rationale\n"
              "\n"
              "### 1. Pricing\n"
              "\n"
              "Change 1 of 3:\n"
              "\n"
              "> The rent is ~~100~~**120** a month.\n"
              "\n"
              "Change 3 of 3:\n"
              "\n"
              "> The term ends ~~in 2030~~ on 1 May.\n"
              "\n"
              "**Rationale.** Indexed to inflation.\n"
              "\n"
              "### 2. Term\n"
              "\n"
              "Change 2 of 3:\n"
              "\n"
              "> **A new clause on notice.**\n"
              "\n");
}

TEST(ReviewMarkdown, AnEmptyReviewIsItsTitleAndSummary) {
    Review review = new_review();
    // A group with no members brings in no "Changes and rationale" heading either, and does not
    // count as annotated.
    add_review_group(review, "Unused");
    Story body;
    body.name = "Document";
    body.blocks.emplace_back(paragraph({{"Added", I}}, I));
    DisplayDocument preview;
    preview.stories.push_back(std::move(body));
    EXPECT_EQ(review_markdown(review, preview, "a.docx", "b.docx", ""),
              "# Review of b.docx against a.docx\n\n1 change; 0 annotated, 0 reviewed.\n");
}

TEST(ReviewMarkdown, ParagraphLines) {
    struct Case {
        const char* name;
        DisplayParagraph paragraph;
        const char* line;
    };
    // The pilcrow stands for the paragraph's own mark. It appears when there is no text to show
    // the change or when the mark alone changed, and is left out when inserted text already shows
    // it. The blank at the end of a marked run goes after the closing signs, and a run of blanks
    // alone gets no signs. Escaping happens inside marked runs too, so typed tildes cannot be read
    // as a deletion.
    const std::vector<Case> cases = {
        {"whole inserted paragraph", paragraph({{"New text.", I}}, I), "**New text.**"},
        {"inserted empty paragraph", paragraph({}, I), "**¶**"},
        {"unchanged empty paragraph", paragraph({}), "(empty paragraph)"},
        {"deleted mark after kept words", paragraph({{"Kept", N}}, D), "Kept~~¶~~"},
        {"blanks of a marked run", paragraph({{"a", N}, {"  b c ", I}, {"d", N}}), "a**b c** d"},
        {"marked blanks only", paragraph({{"a", N}, {"  ", D}, {"b", N}}), "a  b"},
        {"tabs and line feeds", paragraph({{"a\tb\nc", N}}), "a b c"},
        {"Markdown characters are escaped", paragraph({{"Fees *net* of tax_rate [see] <b> ", N}, {"`x` ~~y~~ \\z", I}}),
         "Fees \\*net\\* of tax\\_rate \\[see\\] \\<b\\> **\\`x\\` \\~\\~y\\~\\~ \\\\z**"},
    };
    for (const Case& c : cases) EXPECT_EQ(markdown_paragraph_text(c.paragraph), c.line) << c.name;
}

}  // namespace vantorel::markdown_cases
