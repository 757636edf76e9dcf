/*
 * Checks whole comparison reports on fixture documents, mostly by writing the PDF and reading it
 * back. A pair is compared first; its redline, both packages, the summary and the report entry
 * then go to redline_report, and the bytes are written to a temporary directory where read_pdf
 * extracts the text, outline and check status. Slides take another way, through
 * compare_presentations and write_comparison_report. Tests that need the PDF tools skip without
 * them, while checks on the preview or on word lengths run anywhere.
 */
#include "outputs/report/comparison_report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/pages/page_fields.h"
#include "engine/pptx/slide_comparison.h"
#include "several_reports_helpers.h"

namespace vantorel {
namespace {

using namespace report_testing;

TEST(ComparisonReport, TitlesNameTheRevisedThenTheOriginal) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    ComparedPair pair = compare_pair(kPairs / "lo_text.original.docx", kPairs / "lo_text.revised.docx");
    // The names differ from those of the fixture files, so a title that shows them must have come
    // from this entry. The directories are given to show that only the file name is printed, and
    // of the time only the date is looked for.
    const ReportComparison entry =
        new_report_comparison("/deals/Lease-old.docx", "/deals/Lease-new.docx", "2024-05-06T07:08:09Z");
    const auto bytes =
        redline_report(pair.redline.package, pair.original, pair.revised, pair.redline.summary, entry, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "r.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "r.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    // The blanks after "Title:" are the padding in the tool's output, and the closing line break
    // makes sure nothing follows the title.
    EXPECT_NE(pdf.info.find("Title:           Comparison of Lease-new.docx with Lease-old.docx\n"), std::string::npos);
    // Guards the reads of the last page and of page index 1 below.
    ASSERT_GE(pdf.page_texts.size(), 2u);
    // The list of changes is an A4 report page with the running header.
    const std::string& last = pdf.page_texts.back();
    EXPECT_TRUE(contains(last, "Lease-new.docx compared with Lease-old.docx 2024-05-06")) << last;
    EXPECT_TRUE(contains(pdf.page_texts[1], "Lease-new.docx compared with Lease-old.docx"));
}

TEST(ComparisonReport, UnreadableWordCommentsLeaveThemOut) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    ComparedPair pair =
        compare_pair(kPairs / "pd_comments_replies.original.docx", kPairs / "pd_comments_replies.revised.docx");
    ReportOptions with_comments;
    ReportOptions without_comments;
    without_comments.word_comments = false;
    // Works on a copy, because the first two cases still need the original with its comments
    // intact.
    Package broken = pair.original;
    put_part(broken, "word/comments.xml", "<w:comments");  // not XML

    TempDir dir;
    // Holds a pointer to the package, so pair and broken must both outlive the table of cases.
    struct Case {
        const char* name;
        const Package* original;
        ReportOptions options;
        bool comments_shown;
    };
    const Case cases[] = {
        {"shown", &pair.original, with_comments, true},
        {"left out by the option", &pair.original, without_comments, false},
        {"unreadable", &broken, with_comments, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = redline_report(pair.redline.package, *c.original, pair.revised, pair.redline.summary,
                                          pair.entry, c.options);
        // Unreadable comments must not fail the report: all three cases have to produce a file,
        // and only the text in it may differ.
        ASSERT_TRUE(bytes) << bytes.error().to_string();
        // Each case overwrites the same file, which works because it is read back before the next
        // one starts.
        write_bytes(dir.path / "c.pdf", *bytes);
        const PdfView pdf = read_pdf(dir.path / "c.pdf");
        EXPECT_EQ(pdf.check_status, 0);
        // Compares with the expected flag, so the same line checks that the reply is present in
        // the first case and absent in the other two.
        EXPECT_EQ(contains(pdf.text, "Reply to old question"), c.comments_shown);
    }
}

TEST(ComparisonReport, IdenticalDocumentsStillGiveAReport) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    // The same file stands on both sides, so there is nothing to list.
    ComparedPair pair = compare_pair(kVersions / "agreement-v2.docx", kVersions / "agreement-v2.docx");
    const auto bytes = redline_report(pair.redline.package, pair.original, pair.revised, pair.redline.summary,
                                      pair.entry, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "same.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "same.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    // The whole outline is compared, in order: the list of changes keeps its entry even when it
    // has no changes to show.
    EXPECT_EQ(titles(pdf.outline), (std::vector<std::string>{"Summary", "Redline", "List of changes"}));
}

// A word past the budget is refused before anything is laid out; it may run
// on across runs and sit in a table cell of any story.
TEST(ComparisonReport, RefusesAWordPastTheBudget) {
    // Each string becomes a run of its own, so a word can be made to continue from one run into
    // the next.
    const auto paragraph = [](std::vector<std::string> texts) {
        DisplayParagraph p;
        for (std::string& text : texts) p.runs.push_back(DisplayRun{.text = std::move(text)});
        return DisplayBlock(std::move(p));
    };
    // Wraps the block in a table of one row and one cell, to check that the words inside tables
    // are reached.
    const auto in_cell = [](DisplayBlock block) {
        DisplayTable table;
        table.rows.emplace_back();
        table.rows[0].cells.emplace_back();
        table.rows[0].cells[0].blocks.push_back(std::move(block));
        return DisplayBlock(std::move(table));
    };
    // Two halves make a word of exactly the limit, which is still allowed, so one more letter is
    // enough to pass it.
    const std::string half(kReportWordLimit / 2, 'a');
    std::string accented;
    // Each of these characters takes two bytes in UTF-8. The word is at the limit in characters
    // but twice that in bytes, so counting bytes would wrongly refuse it.
    for (std::size_t i = 0; i < kReportWordLimit; ++i) accented += "\xC3\xA9";
    struct Case {
        const char* label;
        DisplayBlock block;
        bool refused;
    };
    // In the white space case the second run ends one word and starts another: half + half, a
    // blank, then half + half. Both words are exactly at the limit, though the text is twice as
    // long. The array is not const because the loop moves each block out of it.
    Case cases[] = {
        {"at the budget", paragraph({half, half}), false},
        {"at the budget in characters, not bytes", paragraph({accented}), false},
        {"white space ends a word", paragraph({half, half + " " + half, half}), false},
        {"one past, across runs", paragraph({half, half + "b"}), true},
        {"one past, in a cell", in_cell(paragraph({half + half + "b"})), true},
    };
    for (Case& c : cases) {
        DisplayDocument preview;
        // The first story stays empty and the text goes into the second, so a check that looked at
        // the body alone would miss it.
        preview.stories.resize(2);
        preview.stories[1].kind = StoryKind::Footnotes;
        preview.stories[1].blocks.push_back(std::move(c.block));
        const Status checked = check_report_words(preview);
        // A status is true on success, so its negation means the word was refused. The error may
        // be read only in that case.
        EXPECT_EQ(!checked, c.refused) << c.label;
        if (!checked) {
            EXPECT_EQ(checked.error().messages,
                      std::vector<std::string>{"a word of more than 100000 characters is too long for the report"});
        }
    }
}

// The first paragraph of the body whose text holds `needle`, or null.
const DisplayParagraph* body_paragraph_with(const DisplayDocument& preview, std::string_view needle) {
    // Gathers pointers into the preview, so the paragraph returned is valid only as long as the
    // preview is. The call to at throws if there is no story at all.
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(preview.stories.at(0).blocks, paragraphs);
    for (const DisplayParagraph* paragraph : paragraphs) {
        // Joins the runs whatever their marks, so the needle may stretch over several runs and may
        // also match deleted text.
        std::string text;
        for (const DisplayRun& run : paragraph->runs) text += run.text;
        if (text.find(needle) != std::string::npos) return paragraph;
    }
    return nullptr;
}

// An edit of a text box's text reads as the words it replaced, inside the
// one box, in the redline and in the list of changes.
TEST(ComparisonReport, TextBoxEditReadsAsItsWordsReplaced) {
    ComparedPair pair = compare_pair(kPairs / "rd_text_box.original.docx", kPairs / "rd_text_box.revised.docx");
    const DisplayParagraph* summary = body_paragraph_with(pair.entry.preview, "Summary:");
    ASSERT_NE(summary, nullptr);
    // The box stands on a line of its own, in each reading and drawn with its changes.
    std::string both, original, revised;
    // An unmarked run belongs to both sides and a marked one to its own side, so one pass rebuilds
    // both readings. "100" must be deleted and "120" inserted, while "dollars" stays unmarked,
    // which shows that the edit was found by word and not by box.
    for (const DisplayRun& run : summary->runs) {
        both += run.text;
        if (on_original_side(run.mark)) original += run.text;
        if (on_revised_side(run.mark)) revised += run.text;
        if (run.text.find("100") != std::string::npos) {
            EXPECT_EQ(run.mark, RevisionMark::Deleted);
        }
        if (run.text.find("120") != std::string::npos) {
            EXPECT_EQ(run.mark, RevisionMark::Inserted);
        }
        if (run.text.find("dollars") != std::string::npos) {
            EXPECT_EQ(run.mark, RevisionMark::None);
        }
    }
    EXPECT_EQ(original, "Summary: \nThe fee is 100 dollars per hour, paid monthly.");
    EXPECT_EQ(revised, "Summary: \nThe fee is 120 dollars per hour, paid monthly.");
    // Each reading has one line break, and the runs of both together have one as well. A box
    // replaced as a whole would bring a second.
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 1) << both;

    // Skips only here, so the checks on the preview above also run where the PDF tools are not
    // installed.
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    const auto bytes = redline_report(pair.redline.package, pair.original, pair.revised, pair.redline.summary,
                                      pair.entry, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "box.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "box.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    EXPECT_FALSE(contains(pdf.text, "[image]")) << pdf.text;
    // In the redline, the box's words with both numbers; in the list of
    // changes, as a replacement of the one number by the other.
    const std::string& list = pdf.page_texts.back();
    EXPECT_TRUE(contains(list, "Replacement")) << list;
    EXPECT_TRUE(contains(list, "The fee is 120 / 100 dollars per hour, paid monthly.")) << list;
    // The redline page draws the inserted and the deleted number side by side, which reads
    // "120100" as plain text. The separator " / " belongs to the list of changes alone.
    EXPECT_TRUE(contains(pdf.page_texts.at(1), "The fee is 120100 dollars per hour, paid monthly."))
        << pdf.page_texts.at(1);
    // No rendered page breaks in these documents: the page is that of the
    // document's own pages in the report.
    EXPECT_TRUE(contains(list, "1 1 Replacement")) << list;
}

TEST(ComparisonReport, FooterPageNumbersOfUnchangedFieldsAreUnmarked) {
    ComparedPair pair = compare_pair(kPairs / "rd_page_field.original.docx", kPairs / "rd_page_field.revised.docx");
    const Story* footer = nullptr;
    // Does not stop at the first match, so with several footers the last one is used.
    for (const Story& story : pair.entry.preview.stories)
        if (story.kind == StoryKind::Footer) footer = &story;
    ASSERT_NE(footer, nullptr);
    const PageFieldBlocks filled = fill_page_fields(footer->blocks, PageNumbers{7, 9, 9});
    ASSERT_TRUE(filled.is_copy());
    // The pointer leads into filled, which therefore has to live until the runs have been read.
    const DisplayParagraph* paragraph = filled.blocks().at(0).paragraph();
    ASSERT_NE(paragraph, nullptr);
    std::string shown;
    for (const DisplayRun& run : paragraph->runs) {
        // Removed runs are left out, so what is collected is the footer as it reads in the revised
        // document.
        if (is_removed(run.mark)) continue;
        shown += run.text;
        // The stored results differ between the versions; the numbers drawn are no change.
        if (run.text.find_first_of("79") != std::string::npos) {
            EXPECT_EQ(run.mark, RevisionMark::None) << run.text;
        }
    }
    // The numbers passed in show up in place of the stored results: page 7, of 9 in total.
    EXPECT_EQ(shown, "Page 7 of 9");
}

TEST(ComparisonReport, MovedAndEditedSlideShowsItsChangedWords) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    auto original = open_package(kDecks / "moved_edit-original.pptx");
    auto revised = open_package(kDecks / "moved_edit-revised.pptx");
    // Both packages are dereferenced in the next call, so the test must stop if either failed to
    // open.
    ASSERT_TRUE(original && revised);
    auto comparison = compare_presentations(*original, *revised, CompareOptions{});
    ASSERT_TRUE(comparison) << comparison.error().to_string();
    const ReportComparison entry = new_report_comparison("deck-v1.pptx", "deck-v2.pptx", "2024-05-06T07:08:09Z");
    // The counts are derived from the same comparison as the document, so both describe the same
    // changes. The slide comparison supplies its display document directly, and no redline package
    // is involved.
    const auto bytes = write_comparison_report(comparison->document, {}, count_changes(comparison->summary), nullptr,
                                               entry, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "deck.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "deck.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    const std::string& list = pdf.page_texts.back();
    // One slide was both moved and edited. The list must not stop at the move: it has to name both
    // and show the words that changed.
    EXPECT_TRUE(contains(list, "Move and edit")) << list;
    EXPECT_TRUE(contains(list, "twelve")) << list;
    EXPECT_TRUE(contains(list, "ten")) << list;
}

}  // namespace
}  // namespace vantorel
