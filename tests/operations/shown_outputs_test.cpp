// The window's exports of the comparison it shows, written by the compare
// use case: the review's annotations placed on their changes' words, the
// redline saved with them as Word comments, and the refusals of an export
// with nothing to write.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"
#include "office/package/package.h"
#include "records/comment_store/anchoring.h"
#include "support/docx.h"
#include "support/temp_dir.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"
#include "use_cases/compare_case/shown_redline.h"
#include "use_cases/compare_case/shown_report.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Exercises the exports made from a comparison that is already on screen. The fixture runs one
// real comparison for each test and keeps its preview and its redline package as shared, read-only
// objects. Annotations, given as a text and a change's index, are turned into Word comments by
// looking up that change in the preview, and the redline is then saved with them to a new file.
// The tests check where the comments land, that saving leaves the shared package alone, and that
// an empty export is refused.
std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

class ShownOutputs : public testing::Test {
protected:
    // A fatal assertion in here also keeps the test's body from running, so the tests may use both
    // pointers without checking them.
    void SetUp() override {
        // Two changes in the first paragraph, a paragraph inserted whole.
        const fs::path original = dir_.path / "a.docx";
        const fs::path revised = dir_.path / "b.docx";
        ASSERT_TRUE(
            save_package(test::docx(test::p("Alpha beta gamma delta epsilon.") + test::p("Closing.")), original));
        ASSERT_TRUE(save_package(
            test::docx(test::p("Alpha BETA gamma delta EPSILON.") + test::p("Closing.") + test::p("Added at the end.")),
            revised));
        // No output path is named; the Shown use alone has to yield both the preview and the
        // redline, as asserted below.
        Result<ComparisonRun> compared = run_comparison(
            CompareDocumentsRequest{.original = original, .revised = revised, .use = ComparisonUse::Shown});
        ASSERT_TRUE(compared) << compared.error().to_string();
        Comparison& comparison = compared->comparison;
        ASSERT_TRUE(comparison.preview && comparison.redline);
        // Both results are moved out of the local run, which is not used again, and become const
        // so that no test can alter them through these pointers.
        view_ = std::make_shared<const DisplayDocument>(std::move(*comparison.preview));
        redline_ = std::make_shared<const Package>(std::move(*comparison.redline));
    }

    test::TempDir dir_;
    std::shared_ptr<const DisplayDocument> view_;
    std::shared_ptr<const Package> redline_;
};

TEST_F(ShownOutputs, AnnotationsCoverTheirOwnChangesWordsAndAnUnknownChangeIsLeftOut) {
    // Changes are numbered from zero in document order: 0 and 1 are the two words of the first
    // paragraph, 2 is the inserted paragraph, and 9 does not exist. Four pairs therefore give
    // three comments, in the order of the pairs.
    const std::vector<std::pair<std::string, std::size_t>> pairs = {
        {"On beta", 0}, {"On epsilon", 1}, {"On the new paragraph", 2}, {"No such change", 9}};
    const std::vector<NewWordComment> placed = annotation_word_comments(*view_, pairs, "Ann");
    ASSERT_EQ(placed.size(), 3u);
    const std::vector<const DisplayParagraph*> paragraphs = preview_paragraphs(*view_);
    // A comment's start and end are offsets into the paragraph's runs joined together, so the text
    // is rebuilt the same way before it is cut.
    auto text_of = [&](const NewWordComment& comment) {
        std::string text;
        for (const DisplayRun& run : paragraphs.at(comment.paragraph)->runs) text += run.text;
        return text;
    };
    // The two changes of one paragraph each get their own words of it.
    EXPECT_EQ(placed[0].paragraph, placed[1].paragraph);
    const std::string first = text_of(placed[0]);
    // An end before the start would wrap to a huge length in the subtraction below, and substr
    // would then return the rest of the paragraph.
    ASSERT_LT(placed[0].start, placed[0].end);
    ASSERT_LE(placed[1].end, first.size());
    const std::string beta = first.substr(placed[0].start, placed[0].end - placed[0].start);
    const std::string epsilon = first.substr(placed[1].start, placed[1].end - placed[1].start);
    EXPECT_NE(beta.find("BETA"), std::string::npos) << beta;
    // Finding BETA alone would also pass for a range over the whole paragraph; the absence of
    // EPSILON shows that the range stops at its own change.
    EXPECT_EQ(beta.find("EPSILON"), std::string::npos) << beta;
    EXPECT_NE(epsilon.find("EPSILON"), std::string::npos) << epsilon;
    // A paragraph changed whole is covered whole.
    EXPECT_EQ(text_of(placed[2]), "Added at the end.");
    // An empty range stands for the whole paragraph, so equal offsets here do not mean that
    // nothing is covered.
    EXPECT_EQ(placed[2].start, placed[2].end);
    for (const NewWordComment& comment : placed) EXPECT_EQ(comment.author, "Ann");
}

TEST_F(ShownOutputs, TheRedlineIsSavedWithItsCommentsAndTheComparisonsPackageStaysAsItIs) {
    // This is a copy of the text, so a change made to the package during the save would show up in
    // the last check.
    const std::string before = find_part(*redline_, "word/document.xml")->data;
    ShownRedline save{
        .redline = redline_,
        .comments = redline_comments(*view_, {{"On beta", 0}, {"On the new paragraph", 2}}, nullptr, nullptr, "Ann"),
        .target = dir_.path / "b-redline.docx",
        .author = "Ann",
        .date = "2026-01-02T03:04:05Z"};
    // With both pointers null there is no source for text comments, and only the two annotations
    // remain.
    EXPECT_TRUE(save.comments.text_comments.empty());
    const Status saved = save_shown_redline(save);
    ASSERT_TRUE(saved) << saved.error().to_string();
    // The file is read back from disk, so the checks see what was really written.
    Result<Package> written = open_package(save.target);
    ASSERT_TRUE(written) << written.error().to_string();
    const Part* comments = find_part(*written, "word/comments.xml");
    ASSERT_TRUE(comments);
    // The space after the tag name keeps the enclosing w:comments element out of the count.
    EXPECT_EQ(occurrences(comments->data, "<w:comment "), 2u);
    EXPECT_NE(comments->data.find("On the new paragraph"), std::string::npos);
    EXPECT_NE(comments->data.find("2026-01-02T03:04:05Z"), std::string::npos);
    // The comments part exists only in the saved file; the shared redline can be saved again
    // without carrying over earlier comments.
    EXPECT_EQ(find_part(*redline_, "word/comments.xml"), nullptr);
    EXPECT_EQ(find_part(*redline_, "word/document.xml")->data, before);
}

TEST_F(ShownOutputs, AnExportWithNothingToWriteIsRefusedAndWritesNothing) {
    const fs::path target = dir_.path / "nothing";
    // Only the target is set, so the redline pointer is null, and the refusal must come before the
    // file is created.
    const Status redline = save_shown_redline(ShownRedline{.target = target});
    ASSERT_FALSE(redline);
    EXPECT_EQ(redline.error().to_string(), "the comparison has no redline");
    const Status report = write_shown_report(ShownReport{.target = target});
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().to_string(), "the comparison has no view to report");
    // Both exports were given the same target, so this one check covers them both.
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace vantorel
