/*
 * Tests for reports that join several Word comparisons in one PDF, and for the functions that
 * choose the entries and count changes made since earlier versions. Except for one entry filled by
 * hand, the data comes from compare_pair, which compares two fixture documents and attaches the
 * preview, comments and counts. The first tests work in memory. The last two write the PDF to
 * disk, read it back with qpdf, pdfinfo and pdftotext, and are skipped if one of these is missing.
 */
#include "outputs/report/several_reports.h"

#include <gtest/gtest.h>

#include "document/view/changes.h"
#include "outputs/report/comparison_report.h"
#include "several_reports_helpers.h"

namespace vantorel {
namespace {

using namespace report_testing;

// An empty list is an error with a message for the user, not a report without pages.
TEST(SeveralReports, NothingToCompare) {
    const auto result = build_report({}, std::nullopt, ReportOptions{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "there is nothing to compare");
}

// A single entry outside a project gets no overview or other wrapping. The comparison is byte for
// byte, so it also requires that nothing in the output differs from one run to the next, such as
// the time of writing.
TEST(SeveralReports, OneEntryWithoutProjectIsTheReportOfOneComparison) {
    const ComparedPair pair = compare_pair(kPairs / "lo_text.original.docx", kPairs / "lo_text.revised.docx");
    const auto several = build_report({pair.entry}, std::nullopt, ReportOptions{});
    const auto one = write_comparison_report(pair.entry.preview, pair.entry.comments, pair.entry.counts, nullptr,
                                             pair.entry, ReportOptions{});
    ASSERT_TRUE(several && one);
    EXPECT_EQ(*several, *one);
}

TEST(SeveralReports, SinceCountsListEveryCaption) {
    ReportComparison entry;
    // Without captions and marks there are no lines at all, not lines with zero.
    EXPECT_TRUE(since_counts(entry).empty());
    entry.earlier_captions = std::vector<std::string>{"3 · Their reply", "2 · Our draft"};
    // One slot for each change, holding an index into earlier_captions. Index 1 occurs twice and
    // gives "2 since 2 · Our draft". The empty slot counts for no caption, and 5 is past the two
    // captions and is ignored. Caption 0 has no change but is still listed, with 0.
    entry.since = std::vector<std::optional<std::size_t>>{1, std::nullopt, 1, 5};
    EXPECT_EQ(since_counts(entry), (std::vector<std::string>{"0 since 3 · Their reply", "2 since 2 · Our draft"}));
}

TEST(SeveralReports, ProjectReportLeavesUnchangedDocumentsOut) {
    // A document compared with itself gives an entry without changes. The assertion below makes
    // sure of that, as the rest of the test depends on it.
    ComparedPair unchanged = compare_pair(kVersions / "agreement-v1.docx", kVersions / "agreement-v1.docx");
    ASSERT_TRUE(changed_blocks(unchanged.entry.preview.stories).empty());
    ComparedPair changed = compare_pair(kPairs / "lo_text.original.docx", kPairs / "lo_text.revised.docx");
    const std::optional<std::string> project = "Harbour lease";
    // The same unchanged entry is left out in a project but reported without one, so the project
    // decides and not the entry alone.
    EXPECT_FALSE(is_reported(unchanged.entry, project));
    EXPECT_TRUE(is_reported(unchanged.entry, std::nullopt));
    EXPECT_TRUE(is_reported(changed.entry, project));
    // The outcomes keep the order of the entries, with a flag that tells whether each is reported.
    // Both numbers are still 0 at this stage.
    const auto outcomes = provisional_outcomes({changed.entry, unchanged.entry}, project);
    EXPECT_EQ(outcomes, (std::vector<EntryOutcome>{{true, 0, 0}, {false, 0, 0}}));
}

// Three documents of a project, the second unchanged: the overview lists all
// three, the report holds the first and third, each under its own running header.
TEST(SeveralReports, ProjectReportOfThreeDocuments) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    ComparedPair text = compare_pair(kPairs / "lo_text.original.docx", kPairs / "lo_text.revised.docx");
    ComparedPair same = compare_pair(kVersions / "agreement-v1.docx", kVersions / "agreement-v1.docx");
    ComparedPair table = compare_pair(kPairs / "lo_table.original.docx", kPairs / "lo_table.revised.docx");
    text.entry.title = "Letter";
    same.entry.title = "Agreement";
    // The overview names this caption in its line for the unchanged document, "No changes since 1
    // · Signed".
    same.entry.original_caption = "1 · Signed";
    table.entry.title = "Price list";
    const auto bytes = build_report({text.entry, same.entry, table.entry}, "Harbour lease", ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();

    TempDir dir;
    write_bytes(dir.path / "project.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "project.pdf");
    // Zero means that qpdf ran and exited with 0. It exits with another code for warnings too, so
    // these also fail the test.
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    // The blanks are the column padding of pdfinfo, and the line end makes sure that nothing
    // follows the title.
    EXPECT_NE(pdf.info.find("Title:           Comparison of Harbour lease\n"), std::string::npos) << pdf.info;
    EXPECT_NE(pdf.info.find("Creator:         Vantorel\n"), std::string::npos);

    // Numbers come from the place in the list given to build_report, so leaving out the second
    // document makes a gap and the third stays 3. This must be an assertion, since the outline is
    // indexed below.
    ASSERT_EQ(titles(pdf.outline), (std::vector<std::string>{"Overview", "1. Letter", "3. Price list"}));
    // These are places in the outline, where 0 is the overview, and not document numbers.
    for (std::size_t i : {1u, 2u})
        EXPECT_EQ(titles(pdf.outline[i].kids), (std::vector<std::string>{"Summary", "Redline", "List of changes"}));

    ASSERT_FALSE(pdf.page_texts.empty());
    const std::string& overview = pdf.page_texts.front();
    EXPECT_NE(overview.find("Harbour lease"), std::string::npos);
    EXPECT_NE(overview.find("3 documents compared"), std::string::npos);
    // Compared with white space flattened, because pdftotext may break this sentence over two
    // lines.
    EXPECT_TRUE(contains(overview, "1 document has no changes and is listed here only.")) << overview;
    EXPECT_NE(overview.find("No changes since 1 · Signed"), std::string::npos) << overview;
    EXPECT_NE(overview.find("2. Agreement"), std::string::npos);
    // The overview carries no running header; its page labels point at the covers.
    EXPECT_EQ(overview.find("Harbour lease: 3 documents compared"), std::string::npos);
    // The expected labels are built from the pages that the outline points to, so the overview and
    // the outline must agree.
    const std::string first_label = fmt::format("p. {}", pdf.outline[1].page);
    const std::string third_label = fmt::format("p. {}", pdf.outline[2].page);
    EXPECT_NE(overview.find(first_label), std::string::npos) << overview;
    EXPECT_NE(overview.find(third_label), std::string::npos) << overview;
    std::size_t labels = 0;
    // Counts every "p. " on the page, so the titles and captions used here must not contain that
    // sequence.
    for (std::size_t at = overview.find("p. "); at != std::string::npos; at = overview.find("p. ", at + 1)) ++labels;
    EXPECT_EQ(labels, 2u) << "the unchanged document has no page label";

    // A page of the third comparison (after its cover) shows its part's header.
    const int third_first = pdf.outline[2].page;
    // The outline counts pages from 1 and page_texts from 0, so using the page number as an index
    // gives the page after the cover. With a cover on page 6, index 6 is page 7.
    ASSERT_LT(static_cast<std::size_t>(third_first), pdf.page_texts.size());
    EXPECT_NE(pdf.page_texts[static_cast<std::size_t>(third_first)].find(
                  "Price list: lo_table.revised.docx compared with lo_table.original.docx"),
              std::string::npos)
        << pdf.page_texts[static_cast<std::size_t>(third_first)];
}

// One document against its two earlier versions, newest first, with the
// changes made after the newer version marked in the older comparison.
TEST(SeveralReports, ReportWithEarlierVersions) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    ComparedPair newer = compare_pair(kVersions / "agreement-v2.docx", kVersions / "agreement-v3.docx");
    ComparedPair older = compare_pair(kVersions / "agreement-v1.docx", kVersions / "agreement-v3.docx");
    newer.entry.original_caption = "2 · Second draft";
    older.entry.original_caption = "1 · First draft";
    // Names the newer versions that the marks in since refer to by index, here only index 0.
    older.entry.earlier_captions = std::vector<std::string>{"2 · Second draft"};
    const std::size_t older_changes = changed_blocks(older.entry.preview.stories).size();
    // With at least two changes one stays unmarked, so the "1 since" expected below differs from
    // the number of all changes.
    ASSERT_GE(older_changes, 2u);
    // One empty slot for each changed block, in the same order. An empty slot means that the
    // change gets no mark.
    older.entry.since = std::vector<std::optional<std::size_t>>(older_changes);
    (*older.entry.since)[0] = 0;  // change 1 was made after the second draft

    const auto bytes = build_report({newer.entry, older.entry}, std::nullopt, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "earlier.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "earlier.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    // Without a project the title is made from the name of the revised file, which both
    // comparisons share.
    EXPECT_NE(pdf.info.find("Title:           Comparison of agreement-v3.docx with earlier versions\n"),
              std::string::npos)
        << pdf.info;
    // Here the parts are named by the caption of the earlier version and have no numbers, unlike
    // those of a project.
    ASSERT_EQ(titles(pdf.outline), (std::vector<std::string>{"Overview", "Compared with 2 · Second draft",
                                                             "Compared with 1 · First draft"}));
    EXPECT_LT(pdf.outline[1].page, pdf.outline[2].page);
    ASSERT_FALSE(pdf.outline[1].kids.empty());

    const std::string& overview = pdf.page_texts.front();
    EXPECT_NE(overview.find("compared with 2 earlier versions"), std::string::npos);
    EXPECT_NE(overview.find("Read this if you last reviewed 1 · First draft."), std::string::npos);
    EXPECT_NE(overview.find("Changed after a newer version: 1 since 2 · Second draft"), std::string::npos) << overview;
    EXPECT_NE(overview.find("agreement-v1.docx"), std::string::npos) << "the file name line under a caption";

    // The margin note of change 1 in the older comparison, and the header of its pages.
    bool note = false, header = false;
    // The page number used as an index again skips the cover. The loop may run to the last page
    // because the older comparison is the last part. Note and header may be found on different
    // pages.
    for (std::size_t p = static_cast<std::size_t>(pdf.outline[2].page); p < pdf.page_texts.size(); ++p) {
        note = note || pdf.page_texts[p].find("since 2") != std::string::npos;
        header =
            header || pdf.page_texts[p].find("agreement-v3.docx compared with 1 · First draft") != std::string::npos;
    }
    EXPECT_TRUE(note);
    EXPECT_TRUE(header);
    // The newer comparison carries no notes.
    for (int p = pdf.outline[1].page; p < pdf.outline[2].page; ++p)
        EXPECT_EQ(pdf.page_texts[static_cast<std::size_t>(p - 1)].find("since 2"), std::string::npos);
    // The landscape section of the revised document keeps its size.
    EXPECT_NE(pdf.info.find("size:  841.9 x 595.3 pts"), std::string::npos) << pdf.info;
}

}  // namespace
}  // namespace vantorel
