// The marks of changes made without tracking on an ordinary comparison of a
// returned draft, and the paragraph matching behind them.

#include "engine/untracked/untracked_matching.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "document/view/change_text.h"
#include "document/view/changes.h"
#include "engine/compare/build.h"
#include "engine/untracked/untracked.h"
#include "support/base/text_rules.h"
#include "support/compare_options.h"
#include "support/docx.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/written_comparison.h"
#include "untracked/their_draft.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::docx;
using test::ins;
using test::kTheirDate;
using test::kTheirs;
using test::p;
using test::para;
using test::r;
using test::read_text;
using test::test_options;

// A paragraph inserted with tracking, its mark included.
std::string inserted_paragraph(std::string_view text) {
    // One author and date serve both the paragraph mark and the text. The insertion inside `w:rPr`
    // is what marks the paragraph itself as inserted; without it only its words would be tracked.
    // The ids 40 and 41 are fixed, so a second such paragraph in one document would repeat them.
    const std::string stamp = fmt::format("w:author=\"{}\" w:date=\"{}\"", kTheirs, kTheirDate);
    return fmt::format("<w:p><w:pPr><w:rPr><w:ins w:id=\"40\" {}/></w:rPr></w:pPr>{}</w:p>", stamp,
                       ins("41", kTheirs, kTheirDate, text));
}

// What one comparison yields, kept together because the flags mean nothing without their lists:
// `marks.rows` runs parallel to the changed blocks of the preview, and `marks.changes` to the
// changes of the summary.
struct Marked {
    DisplayDocument preview;
    RedlineSummary summary;
    UntrackedFindings findings;
};

// Runs the steps in the order they depend on each other: the redline is built, its preview is read
// from the package, and both the preview and the summary's changes go into the search for
// untracked changes. They are moved into the result only after that search has read them.
Marked mark(const Package& sent, const Package& received) {
    auto redline = build_redline(sent, received, test_options(), true);
    EXPECT_TRUE(redline);
    auto preview = read_preview(redline->package);
    EXPECT_TRUE(preview);
    auto findings = compare_with_untracked(sent, received, *preview, redline->summary.changes, test_options());
    EXPECT_TRUE(findings) << findings.error().to_string();
    return {std::move(*preview), std::move(redline->summary), std::move(*findings)};
}

// The texts of the numbered changes that are flagged.
std::vector<std::string> flagged_rows(const Marked& marked) {
    std::vector<std::string> texts;
    // Lists the blocks again from the preview, since the flags carry no text and are matched by
    // position alone. The loop stops at the shorter of the two lists, so a difference in length is
    // reported by the expectation without reading past either end.
    const std::vector<BlockChange> changes = changed_blocks(marked.preview.stories);
    EXPECT_EQ(changes.size(), marked.findings.marks.rows.size());
    for (std::size_t i = 0; i < changes.size() && i < marked.findings.marks.rows.size(); ++i)
        if (marked.findings.marks.rows[i]) texts.push_back(change_text(changes[i]));
    return texts;
}

// The same question asked of the summary's list, which is divided differently from the numbered
// changes. A test can therefore see both views flagged, or only one of them.
std::vector<std::string> flagged_changes(const Marked& marked) {
    std::vector<std::string> texts;
    EXPECT_EQ(marked.summary.changes.size(), marked.findings.marks.changes.size());
    for (std::size_t i = 0; i < marked.summary.changes.size(); ++i)
        if (marked.findings.marks.changes[i]) texts.push_back(marked.summary.changes[i].text);
    return texts;
}

TEST(UntrackedMarks, OnlyTheirTrackedChangesFlagNothing) {
    // The only difference between the two drafts is the tracked word, so the redline has a change
    // but nothing may be flagged. Their insertion is still counted among the tracked changes.
    const Marked marked =
        mark(docx(p("Interest accrues.") + p("Term.")),
             docx(para(r("Interest accrues") + ins("3", kTheirs, kTheirDate, " monthly") + r(".")) + p("Term.")));
    EXPECT_FALSE(marked.summary.changes.empty());
    EXPECT_EQ(flagged_rows(marked), std::vector<std::string>{});
    EXPECT_EQ(flagged_changes(marked), std::vector<std::string>{});
    EXPECT_EQ(marked.findings.tracked_changes, 1u);
}

// A word typed without tracking beside their tracked insertion: only its range.
TEST(UntrackedMarks, TheUntrackedRangeOfAParagraphAlone) {
    // One paragraph holds both sorts of change: the tracked insertion of "at five percent", and
    // "late" replaced by "overdue" without tracking. They become two numbered changes in that
    // order, and only the second is flagged.
    const Marked marked = mark(docx(p("Interest accrues on all late payments.") + p("Term.")),
                               docx(para(r("Interest accrues") + ins("3", kTheirs, kTheirDate, " at five percent") +
                                         r(" on all overdue payments.")) +
                                    p("Term.")));
    const std::vector<BlockChange> changes = changed_blocks(marked.preview.stories);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(marked.findings.marks.rows, (std::vector<bool>{false, true}));
    const std::vector<std::string> flagged = flagged_changes(marked);
    EXPECT_FALSE(flagged.empty());
    // The wording of the flagged entries is left open. What counts is that none of them takes in
    // the tracked words, which would show that the flag had spread over the whole paragraph.
    for (const std::string& text : flagged) EXPECT_EQ(text.find("five"), std::string::npos) << text;
}

// Added paragraphs have no text on the shared side: matched by their own text.
TEST(UntrackedMarks, AParagraphAddedWithoutTracking) {
    // An untracked and a tracked paragraph are added next to each other, so a flag given to the
    // whole inserted stretch, or to the wrong neighbour, would show up in the lists.
    const Marked marked =
        mark(docx(p("First.") + p("Last.")), docx(p("First.") + p("The tenant may sublet with consent.") +
                                                  inserted_paragraph("Their new clause.") + p("Last.")));
    EXPECT_EQ(flagged_rows(marked), std::vector<std::string>{"The tenant may sublet with consent."});
    EXPECT_EQ(flagged_changes(marked), std::vector<std::string>{"The tenant may sublet with consent."});
}

TEST(UntrackedMarks, ATableRowAddedWithoutTrackingIsOneFlaggedChange) {
    // Each name makes a row of two cells, the second holding the name followed by "value". With
    // two paragraphs to a row, a result counted by cell would give two changes where one is
    // expected.
    auto table = [](const std::vector<std::string>& rows) {
        std::string xml = "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>";
        for (const std::string& row : rows)
            xml += "<w:tr><w:tc>" + p(row) + "</w:tc><w:tc>" + p(row + " value") + "</w:tc></w:tr>";
        return xml + "</w:tbl>";
    };
    const Marked marked = mark(docx(p("Prices.") + table({"Rent", "Deposit"}) + p("End.")),
                               docx(p("Prices.") + table({"Rent", "Deposit", "Service charge"}) + p("End.")));
    const std::vector<BlockChange> changes = changed_blocks(marked.preview.stories);
    ASSERT_EQ(changes.size(), 1u);
    ASSERT_TRUE(changes[0].target.row());
    EXPECT_EQ(marked.findings.marks.rows, std::vector<bool>{true});
}

TEST(UntrackedMarks, ListedChangeMatching) {
    auto paragraph = [](std::vector<DisplayRun> runs, RevisionMark mark = RevisionMark::None, bool properties = false) {
        DisplayParagraph p;
        p.runs = std::move(runs);
        p.mark = mark;
        p.properties_changed = properties;
        return p;
    };
    using M = RevisionMark;
    // `mine` stands for the paragraph the listed change is in, and `theirs` for a possible match.
    // Both have "late" deleted, but only `mine` has "monthly" inserted, so the same pair of
    // paragraphs gives a match for one change and none for the other.
    const DisplayParagraph mine = paragraph({{"Rent ", false, M::None},
                                             {"monthly", false, M::Inserted},
                                             {" and ", false, M::None},
                                             {"late", false, M::Deleted}});
    const DisplayParagraph theirs = paragraph({{"Rent ", false, M::None}, {"late", false, M::Deleted}});
    const DisplayParagraph properties = paragraph({{"Rent", false, M::None}}, M::None, true);
    const DisplayParagraph unchanged = paragraph({{"Rent monthly and", false, M::None}});
    struct Case {
        const char* name;
        RedlineChange change;
        // Plain pointers to the paragraphs declared above, which live until the end of the test.
        // The cases own nothing.
        std::vector<const DisplayParagraph*> matches;
        bool expected;
    };
    // Without a candidate the answer is false whatever the change says. With one, the words and
    // the kind decide: "late" is deleted on both sides and matches, while "monthly" finds no
    // insertion in `theirs`. Blank text has no words to disagree and matches.
    const Case cases[] = {
        {"no matches", {"late", 1, ChangeKind::Deletion}, {}, false},
        {"same deleted words", {"late", 1, ChangeKind::Deletion}, {&theirs}, true},
        {"inserted words only ours", {"monthly", 1, ChangeKind::Insertion}, {&theirs}, false},
        {"empty text", {"  ", 1, ChangeKind::Insertion}, {&theirs}, true},
        {"formatting with a property change", {"x", 1, ChangeKind::Formatting}, {&properties}, true},
        // Its own paragraph cannot place the text: taken as shown.
        {"text the paragraph does not hold", {"elsewhere", 1, ChangeKind::Insertion}, {&theirs}, true},
        // A matched paragraph without changes offers its whole text.
        {"unchanged match", {"monthly", 1, ChangeKind::Insertion}, {&unchanged}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matches_any_paragraph(c.change, mine, c.matches), c.expected);
    }
}

TEST(UntrackedMarks, WordOverlap) {
    // The shared words are measured against the shorter text: "tenant" and "may" are two of the
    // three words in "tenant may not". The last case sets the limit, where one word of two is
    // still enough.
    EXPECT_TRUE(similar_words("the tenant may sublet", "tenant may not"));
    EXPECT_FALSE(similar_words("the tenant may sublet", "landlord shall repair"));
    // Two texts without words count as similar, but a text without words is not similar to one
    // that has some. Blanks alone make no word.
    EXPECT_TRUE(similar_words("", "  "));
    EXPECT_FALSE(similar_words("", "word"));
    EXPECT_TRUE(similar_words("a b", "b c d e"));  // one of the smaller two
}

using vantorel::test::TempDir;

TEST(UntrackedMarks, CompareFilesMarksTheReport) {
    TempDir dir;
    const fs::path sent = dir.path / "sent.docx";
    const fs::path received = dir.path / "received.docx";
    ASSERT_TRUE(save_package(docx(p("Interest accrues.") + p("The term is two years.")), sent));
    ASSERT_TRUE(save_package(docx(para(r("Interest accrues") + ins("3", kTheirs, kTheirDate, " monthly") + r(".")) +
                                  p("The term is three years.")),
                             received));
    const fs::path pdf = dir.path / "report.pdf";
    const fs::path output = dir.path / "redline.docx";
    auto compared =
        test::compare_and_write(sent, received, output, pdf, test_options(), ReportOptions{}, UntrackedChanges::Marked);
    ASSERT_TRUE(compared) << compared.error().to_string();
    EXPECT_EQ(compared->kind, DocumentKind::Word);
    ASSERT_TRUE(compared->untracked);
    // The first paragraph's only change is tracked. In the second, "two" gives way to "three"
    // without tracking, and the deletion and the insertion together make one numbered change,
    // hence two flags for the two paragraphs.
    EXPECT_EQ(compared->untracked->marks.rows, (std::vector<bool>{false, true}));
    EXPECT_FALSE(compared->untracked->sides_uncertain);
    EXPECT_TRUE(fs::exists(output));
    // The skip leaves the test at once, so everything that can be checked without reading the PDF
    // stands before it and is tested on machines without the tool as well.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path text = dir.path / "report.txt";
    ASSERT_EQ(std::system(fmt::format("pdftotext '{}' '{}'", pdf.string(), text.string()).c_str()), 0);
    const std::string shown = read_text(text);
    std::size_t count = 0;
    // Looks for the label at the end of a line, which tells it from the same word in the middle of
    // a sentence. Each search starts one character past the last hit, so the loop moves forward
    // and ends.
    for (std::size_t at = shown.find("Untracked\n"); at != std::string::npos; at = shown.find("Untracked\n", at + 1))
        ++count;
    EXPECT_GE(count, 1u) << shown;
}

TEST(UntrackedMarks, PresentationsAreComparedWithoutMarks) {
    // The fixtures are found from the source directory set by the build, so the test does not
    // depend on where it is run.
    const fs::path decks = fs::path(VANTOREL_SOURCE_DIR) / "tests/pptx/fixtures";
    auto compared =
        test::compare_and_write(decks / "bullets-original.pptx", decks / "bullets-revised.pptx", std::nullopt,
                                std::nullopt, test_options(), ReportOptions{}, UntrackedChanges::Marked);
    ASSERT_TRUE(compared) << compared.error().to_string();
    EXPECT_EQ(compared->kind, DocumentKind::PowerPoint);
    // Asking for marks on presentations is not an error: the comparison succeeds and lists its
    // changes, and the findings are absent altogether, which a caller must tell apart from
    // findings that flag nothing.
    EXPECT_FALSE(compared->untracked);
    EXPECT_FALSE(compared->summary.changes.empty());
}

TEST(UntrackedMarks, ChangesJsonCarriesTheFlags) {
    const std::vector<RedlineChange> changes{{"a", 1, ChangeKind::Insertion}, {"b", 2, ChangeKind::Move}};
    // The list of flags is one shorter than the list of changes, and the change beyond its end is
    // written as false. With no list at all, below, the key is left out, so a reader can tell "not
    // flagged" from "not looked for".
    EXPECT_EQ(changes_json(changes, std::vector<bool>{true}).dump(),
              R"([{"kind":"insertion","text":"a","untracked":true},{"kind":"move","text":"b","untracked":false}])");
    EXPECT_EQ(changes_json(changes, std::nullopt).dump(),
              R"([{"kind":"insertion","text":"a"},{"kind":"move","text":"b"}])");
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// One paragraph changed twice without tracking is one changed paragraph: the
// count of paragraphs and rows holding such changes (the JSON's, the printed
// line's, the cover's note) is that of the cover's Changes line, never of
// the numbered changes.
TEST(UntrackedMarks, ParagraphsHoldingChangesMadeWithoutTrackingAreCountedOnce) {
    TempDir dir;
    const fs::path sent = dir.path / "sent.docx";
    const fs::path received = dir.path / "received.docx";
    // The first paragraph is changed in two places without tracking, "ten" to "twelve" and
    // "thirty" to "sixty", and the second only by a tracked word.
    ASSERT_TRUE(save_package(
        docx(p("The price is ten euros and is payable within thirty days of the invoice.") + p("Interest accrues.")),
        sent));
    ASSERT_TRUE(save_package(docx(p("The price is twelve euros and is payable within sixty days of the invoice.") +
                                  para(r("Interest accrues") + ins("3", kTheirs, kTheirDate, " monthly") + r("."))),
                             received));
    const fs::path pdf = dir.path / "report.pdf";
    auto compared = test::compare_and_write(sent, received, std::nullopt, pdf, test_options(), ReportOptions{},
                                            UntrackedChanges::Marked);
    ASSERT_TRUE(compared) << compared.error().to_string();
    ASSERT_TRUE(compared->untracked);
    // Two flags belong to the same paragraph, so three numbered changes give two flagged ones but
    // a paragraph count of 1. The report's text must then speak of 2 changed paragraphs, of which
    // 1 holds untracked changes.
    EXPECT_EQ(compared->untracked->marks.rows, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(compared->untracked->marks.paragraphs, 1u);
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path text = dir.path / "report.txt";
    ASSERT_EQ(std::system(fmt::format("pdftotext '{}' '{}'", pdf.string(), text.string()).c_str()), 0);
    // The sentences looked for may be broken over lines in the PDF, so runs of whitespace are made
    // uniform before searching.
    const std::string shown = collapse_whitespace(read_text(text));
    EXPECT_NE(shown.find("2 changed paragraphs or rows"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1 changed paragraph or row holds changes made without tracking"), std::string::npos) << shown;
}

std::string row(std::initializer_list<std::string_view> cells) {
    std::string xml = "<w:tr>";
    for (std::string_view cell : cells) xml += "<w:tc>" + p(cell) + "</w:tc>";
    return xml + "</w:tr>";
}

// Takes rows already written as XML by `row`, so the cases below can put the same rows in another
// order and differ in nothing else.
std::string table(std::initializer_list<std::string> rows) {
    std::string xml = "<w:tbl>";
    for (const std::string& r : rows) xml += r;
    return xml + "</w:tbl>";
}

// One listed change for each change a reader of the redline sees, whatever
// markup the redline needs for it.
TEST(CompleteListedChanges, OneListedChangePerChangeAReaderSees) {
    using K = ChangeKind;
    const std::string head = row({"Service", "Monthly charge", "Minimum term"});
    const std::string hosting = row({"Hosting of the platform", "EUR 100", "Twelve months from the start"});
    const std::string support = row({"Support in office hours", "EUR 50", "Six months from the start"});
    // Full sentences with little in common, so that a paragraph is recognised by its words
    // wherever it stands. Near-alike texts could be paired with each other and turn a move into an
    // edit.
    const std::string moved = "Neither party is liable for events beyond its control.";
    const std::string stays = "The supplier delivers the services described in the annex.";
    const std::string also_stays = "The customer pays each invoice within thirty days of receiving it.";
    struct Case {
        const char* name;
        std::string sent;
        std::string received;
        // The kinds and texts expected, in the order listed. A row appears as its cells' texts
        // joined by tabs, and a replacement as two entries with the insertion first.
        std::vector<std::pair<ChangeKind, std::string>> listed;
    };
    const Case cases[] = {
        {"an empty paragraph inserted",
         p("First.") + p("Second."),
         p("First.") + p("") + p("Second."),
         {{K::Insertion, "Empty paragraph inserted"}}},
        {"an empty paragraph deleted",
         p("First.") + p("") + p("Second."),
         p("First.") + p("Second."),
         {{K::Deletion, "Empty paragraph deleted"}}},
        {"a row inserted",
         table({head, hosting}) + p("After."),
         table({head, support, hosting}) + p("After."),
         {{K::Insertion, "Support in office hours\tEUR 50\tSix months from the start"}}},
        {"a row deleted",
         table({head, support, hosting}) + p("After."),
         table({head, hosting}) + p("After."),
         {{K::Deletion, "Support in office hours\tEUR 50\tSix months from the start"}}},
        // Its cells' paragraphs are moves; the row is one, listed where it arrives.
        {"a row moved",
         table({head, hosting, support}) + p("After."),
         table({support, head, hosting}) + p("After."),
         {{K::Move, "Support in office hours\tEUR 50\tSix months from the start"}}},
        {"a paragraph moved",
         p(moved) + p(stays) + p(also_stays),
         p(stays) + p(also_stays) + p(moved),
         {{K::Move, moved}}},
        // The mark before the deleted last paragraph is deleted with it.
        {"the last paragraph deleted", p("First.") + p("Second."), p("First."), {{K::Deletion, "Second."}}},
        // Paired only to keep the story's last mark: its property change
        // says no more than the replacement.
        {"the last paragraph replaced by an unrelated heading",
         p(stays) + p("The old closing line of the letter."),
         p(stays) +
             "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>New final words appear</w:t></w:r></w:p>",
         {{K::Insertion, "New final words appear"}, {K::Deletion, "The old closing line of the letter."}}},
        // Not paired for standing at the same place: no word of one kept in the other.
        {"a paragraph replaced by an unrelated one",
         p(stays) + p("The rent is paid on the first day of the month.") + p(also_stays),
         p(stays) + p("Each tenant keeps a copy of the keys.") + p(also_stays),
         {{K::Insertion, "Each tenant keeps a copy of the keys."},
          {K::Deletion, "The rent is paid on the first day of the month."}}},
        {"a heading moved past two paragraphs",
         p("Payment") + p(stays) + p(also_stays) + p("After."),
         p(stays) + p(also_stays) + p("Payment") + p("After."),
         {{K::Move, "Payment"}}},
        {"the last paragraph moved up",
         p(stays) + p(also_stays) + p(moved),
         p(moved) + p(stays) + p(also_stays),
         {{K::Move, moved}}},
        // No paragraph after it whose insertion it could belong to.
        {"an empty last paragraph added",
         p("First.") + p("Second."),
         p("First.") + p("Second.") + p(""),
         {{K::Insertion, "Empty paragraph inserted"}}},
        // Empty paragraphs beside a fuller change are part of it; a run of
        // them beside none is one change.
        {"empty paragraphs around a new one",
         p("First.") + p("Second."),
         p("First.") + p("") + p("A new paragraph was added.") + p("") + p("Second."),
         {{K::Insertion, "A new paragraph was added."}}},
        {"empty paragraphs deleted after an insertion",
         p("First.") + p("") + p("") + p("Second."),
         p("First.") + p("A new paragraph was added.") + p("Second."),
         {{K::Insertion, "A new paragraph was added."}}},
        {"three empty paragraphs inserted",
         p("First.") + p("Second."),
         p("First.") + p("") + p("") + p("") + p("Second."),
         {{K::Insertion, "3 empty paragraphs inserted"}}},
        // What changed is named where it shows no text.
        {"a footnote reference inserted",
         p("First.") + p("Second."),
         p("First.") + para(r("Second.") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>"),
         {{K::Insertion, "[footnote]"}}},
    };
    for (const Case& c : cases) {
        // The checks that stop the test stop it for all the remaining cases, so the name attached
        // here is what tells which documents were being compared.
        SCOPED_TRACE(c.name);
        auto redline = build_redline(docx(c.sent), docx(c.received), test_options(), true);
        ASSERT_TRUE(redline) << redline.error().to_string();
        auto preview = read_preview(redline->package);
        ASSERT_TRUE(preview) << preview.error().to_string();
        // Completing rewrites the list in place, so it works on a copy. The preview it reads has
        // to come from the same redline, because entries are added, joined or dropped according to
        // the changes seen there.
        RedlineSummary summary = redline->summary;
        complete_listed_changes(summary, *preview);
        std::vector<std::pair<ChangeKind, std::string>> listed;
        for (const RedlineChange& change : summary.changes) listed.emplace_back(change.kind, change.text);
        EXPECT_EQ(listed, c.listed);
        // Counting from the summary and counting from its list must agree after completion. Were
        // the list changed without the figures kept beside it, the totals shown to a reader would
        // no longer match the entries.
        EXPECT_EQ(count_changes(summary), count_changes(summary.changes));
        // Each listed change stands in a numbered change.
        for (const std::optional<std::size_t>& number : listed_change_numbers(*preview, summary.changes))
            EXPECT_TRUE(number);
        // Completed once and for all.
        RedlineSummary again = summary;
        // A second pass over the completed list must change nothing. "3 empty paragraphs
        // inserted", for one, must not be joined again or listed twice, so a caller need not know
        // whether completion has already run.
        complete_listed_changes(again, *preview);
        EXPECT_EQ(again, summary);
    }
}

}  // namespace
}  // namespace vantorel
