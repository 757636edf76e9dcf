#include "report/comparison_report.h"

#include <gtest/gtest.h>

#include "several_reports_helpers.h"

namespace vantorel {
namespace {

using namespace report_testing;

TEST(ComparisonReport, TitlesNameTheRevisedThenTheOriginal) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    ComparedPair pair = compare_pair(kPairs / "lo_text.original.docx", kPairs / "lo_text.revised.docx");
    const ReportComparison entry = new_report_comparison("/deals/Lease-old.docx", "/deals/Lease-new.docx",
                                                         "2024-05-06T07:08:09Z");
    const auto bytes = prepare_comparison_report(pair.redline.package, pair.original, pair.revised,
                                                 pair.redline.summary, entry, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "r.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "r.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    EXPECT_NE(pdf.info.find("Title:           Comparison of Lease-new.docx with Lease-old.docx\n"), std::string::npos);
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
    Package broken = pair.original;
    put_part(broken, "word/comments.xml", "<w:comments");  // not XML

    TempDir dir;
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
        const auto bytes = prepare_comparison_report(pair.redline.package, *c.original, pair.revised,
                                                     pair.redline.summary, pair.entry, c.options);
        ASSERT_TRUE(bytes) << bytes.error().to_string();
        write_bytes(dir.path / "c.pdf", *bytes);
        const PdfView pdf = read_pdf(dir.path / "c.pdf");
        EXPECT_EQ(pdf.check_status, 0);
        EXPECT_EQ(contains(pdf.text, "Reply to old question"), c.comments_shown);
    }
}

TEST(ComparisonReport, IdenticalDocumentsStillGiveAReport) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    ComparedPair pair = compare_pair(kVersions / "agreement-v2.docx", kVersions / "agreement-v2.docx");
    const auto bytes = prepare_comparison_report(pair.redline.package, pair.original, pair.revised,
                                                 pair.redline.summary, pair.entry, ReportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    TempDir dir;
    write_bytes(dir.path / "same.pdf", *bytes);
    const PdfView pdf = read_pdf(dir.path / "same.pdf");
    EXPECT_EQ(pdf.check_status, 0) << pdf.check;
    EXPECT_EQ(titles(pdf.outline), (std::vector<std::string>{"Summary", "Redline", "List of changes"}));
}

}  // namespace
}  // namespace vantorel

