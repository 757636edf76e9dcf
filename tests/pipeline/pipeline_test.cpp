// The comparison pipeline: each step runs when asked and only then, the
// kinds are told apart and unreadable documents named, the stored review is
// found, and the preview read in memory is the one the written redline gives.

#include "comparison/pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "office/package/package.h"
#include "outputs/report/comparison_report.h"
#include "outputs/report/written_comparison.h"
#include "records/review/review.h"
#include "support/base/file.h"
#include "support/compare_options.h"
#include "support/docx.h"
#include "support/temp_dir.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::docx;
using test::p;
using test::r;

// The source folder is fixed at build time, so the fixtures are found from whatever folder the
// tests are run in.
const fs::path kTests = fs::path(VANTOREL_SOURCE_DIR) / "tests";
const fs::path kCommented = kTests / "comments/fixtures";
const fs::path kDeck = kTests / "mcp/fixtures/deck-original.pptx";
const fs::path kPairs = kTests / "compare/fixtures/pairs";

TEST(ComparisonSteps, EachStepRunsWhenAskedAndOnlyThen) {
    // The pair is opened once and shared by the cases below, which is possible because comparing
    // takes packages that are already open.
    auto pair = open_pair(kCommented / "compare-original.docx", kCommented / "compare-revised.docx", OpenErrors::Plain);
    ASSERT_TRUE(pair) << pair.error().to_string();
    // The flags say which results must be present afterwards, which is not the same as which steps
    // were asked for.
    struct Case {
        const char* name;
        ComparisonSteps steps;
        bool preview, comments, untracked, fingerprints;
    };
    // Comments, untracked changes and fingerprints each bring the preview with them, even when it
    // is not asked for. So the first row alone expects no preview, and the others check that one
    // step does not switch on another.
    const Case cases[] = {
        {"none", {}, false, false, false, false},
        {"preview", {.preview = true}, true, false, false, false},
        {"comments", {.word_comments = true}, true, true, false, false},
        {"untracked", {.untracked = UntrackedChanges::Marked}, true, false, true, false},
        {"fingerprints", {.fingerprints = true}, true, false, false, true},
        {"all",
         {.preview = true, .word_comments = true, .untracked = UntrackedChanges::Marked, .fingerprints = true},
         true,
         true,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan carries steps alone, since the documents are handed over as packages and no
        // paths are needed.
        auto compared = compare_opened(PairPlan{.steps = c.steps}, pair->original, pair->revised, test::test_options());
        ASSERT_TRUE(compared) << compared.error().to_string();
        EXPECT_EQ(compared->kind, DocumentKind::Word);
        // The kind, the redline and the summary are results of the comparison itself and are
        // expected even in the row without steps.
        ASSERT_TRUE(compared->redline);
        EXPECT_FALSE(compared->summary.changes.empty());
        EXPECT_EQ(compared->preview.has_value(), c.preview);
        EXPECT_EQ(!compared->word_comments.empty(), c.comments);
        EXPECT_EQ(compared->untracked.has_value(), c.untracked);
        EXPECT_EQ(!compared->fingerprints.empty(), c.fingerprints);
        // No row gives a place to look for a stored review, so none may turn up.
        EXPECT_FALSE(compared->review);
    }
}

TEST(ComparisonSteps, PresentationsHaveTheirViewAndNeverARedline) {
    auto compared =
        compare_planned({.original = {kDeck},
                         .revised = {kTests / "mcp/fixtures/deck-revised.pptx"},
                         .steps = {.word_comments = true, .untracked = UntrackedChanges::Marked, .fingerprints = true}},
                        test::test_options());
    // The plan does not tell the kinds, so they are found from the files themselves.
    ASSERT_TRUE(compared) << compared.error().to_string();
    EXPECT_EQ(compared->kind, DocumentKind::PowerPoint);
    EXPECT_FALSE(compared->redline);
    // The preview is there without being asked for. Word comments and untracked changes are asked
    // for but come back empty instead of failing the comparison, while fingerprints work as they
    // do for Word.
    ASSERT_TRUE(compared->preview);
    EXPECT_TRUE(compared->word_comments.empty());
    EXPECT_FALSE(compared->untracked);
    EXPECT_FALSE(compared->fingerprints.empty());
}

TEST(ComparisonSteps, RefusalsAndUnreadableDocuments) {
    test::TempDir dir;
    const fs::path word = dir.path / "word.docx";
    // A real Word file is needed, so that the cases get past opening and fail for the reason they
    // name.
    ASSERT_TRUE(save_package(docx(p("One two.")), word));
    const fs::path missing = dir.path / "missing.docx";
    struct Case {
        const char* name;
        PairPlan plan;
        std::string error_start;
    };
    // Each case states only how its message begins. In "kinds told" the Word file is announced as
    // a presentation, and the message repeats what was told instead of what the file holds. The
    // "unnamed" and "named" cases differ in how the plan asks for errors: the latter puts the path
    // in front of the reader's own message.
    const Case cases[] = {
        {"kinds",
         {.original = {word}, .revised = {kDeck}},
         "cannot compare a Word document with a PowerPoint presentation: both documents must be"},
        {"kinds told",
         {.original = {word, DocumentKind::PowerPoint}, .revised = {word}},
         "cannot compare a PowerPoint"},
        {"unnamed", {.original = {missing}, .revised = {word}}, "cannot read " + missing.string()},
        {"named",
         {.original = {word}, .revised = {missing}, .steps = {.open_errors = OpenErrors::Named}},
         "could not open " + missing.string() + ": cannot read "},
        // Without telling the kinds apart the redline builder refuses the
        // presentation itself.
        {"word only", word_pair_plan(kDeck, kDeck, {}), "A redline works on Word documents, and this is a PowerPoint"},
        // A kind told before the file was replaced by one of the other
        // kind: the engine of the kind told refuses it, rather than the
        // pair being compared as what it is not.
        {"replaced by slides",
         {.original = {kDeck, DocumentKind::Word}, .revised = {kDeck, DocumentKind::Word}},
         "A redline works on Word documents, and this is a PowerPoint"},
        {"replaced by a document",
         {.original = {word, DocumentKind::PowerPoint}, .revised = {word, DocumentKind::PowerPoint}},
         "reading the original presentation: not a PowerPoint presentation: missing ppt/presentation.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compared = compare_planned(c.plan, test::test_options());
        ASSERT_FALSE(compared);
        const std::string error = compared.error().to_string();
        EXPECT_TRUE(error.starts_with(c.error_start)) << error;
        // The message about differing kinds must stand at the very start when expected and be
        // absent otherwise. The "replaced" cases rest on this: both files there are of one kind,
        // so the failure has to come from the engine and not from the check of kinds.
        EXPECT_EQ(error.find("cannot compare a"), c.error_start.starts_with("cannot compare") ? 0 : std::string::npos);
    }
}

// The elements of a parsed XML text: its start and empty tags.
std::size_t element_count(std::string_view xml) {
    // Counts each '<' that does not open an end tag, a declaration or a comment, so <a><b/></a>
    // gives 2. Well-formed XML escapes '<' in text and attribute values, which makes a plain scan
    // enough here, without a parser that would apply the limit under test.
    std::size_t count = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1))
        if (at + 1 < xml.size() && xml[at + 1] != '/' && xml[at + 1] != '?' && xml[at + 1] != '!') ++count;
    return count;
}

TEST(ReadingBudgets, ARedlinePastTheInputsBudgetIsReadBackAndAFilePastItIsNamed) {
    // Two documents well within the reader's budget whose redline is past
    // it: every other word of each paragraph replaced, so that each
    // paragraph of a few elements becomes some forty in the redline.
    constexpr int paragraphs = 15'000;
    // With 20 words and the odd ones replaced, a paragraph gets 10 separate replacements, each
    // with kept words around it that stop them from joining into one.
    std::string original_body;
    std::string revised_body;
    for (int i = 0; i < paragraphs; ++i) {
        std::string was;
        std::string now;
        for (int w = 0; w < 20; ++w) {
            was += fmt::format("{}w{} ", w % 2 ? "old" : "kept", w);
            now += fmt::format("{}w{} ", w % 2 ? "new" : "kept", w);
        }
        // The number at the end makes each paragraph different from the others, while both sides
        // of a pair still end alike.
        original_body += p(fmt::format("{}{}", was, i));
        revised_body += p(fmt::format("{}{}", now, i));
    }
    const Package original = docx(original_body);
    const Package revised = docx(revised_body);
    // The input has to stay far below the limit, or a later failure could be blamed on the input
    // instead of on the redline. The revised body has the same shape, so measuring one side will
    // do.
    ASSERT_LT(element_count(find_part(revised, "word/document.xml")->data), xml_element_limit / 4);

    auto compared = compare_opened({.steps = {.preview = true}}, original, revised, test::test_options());
    ASSERT_TRUE(compared) << compared.error().to_string();
    const std::string& redline_xml = find_part(*compared->redline, "word/document.xml")->data;
    // Without a redline above the limit the test would prove nothing. The preview checked next
    // must exist all the same, as this redline was built in memory and not read from a file.
    ASSERT_GT(element_count(redline_xml), xml_element_limit);
    ASSERT_TRUE(compared->preview);
    // At least one change per paragraph shows that the preview's source was compared to its end
    // and not cut short.
    EXPECT_GE(compared->summary.changes.size(), static_cast<std::size_t>(paragraphs));

    // The same redline read from a file is held to the budget, and the
    // failure names the file.
    test::TempDir dir;
    const fs::path saved = dir.path / "large redline.docx";
    ASSERT_TRUE(save_package(*compared->redline, saved));
    // Opening succeeds, because the limit is met only when the document part is parsed for the
    // preview.
    auto reread = open_package(saved);
    ASSERT_TRUE(reread) << reread.error().to_string();
    auto preview = read_preview(*reread);
    ASSERT_FALSE(preview);
    EXPECT_EQ(preview.error().to_string(),
              fmt::format("cannot open {}: cannot parse word/document.xml: XML document has more than {} elements",
                          saved.string(), xml_element_limit));
    const fs::path small = dir.path / "small.docx";
    ASSERT_TRUE(save_package(revised, small));
    auto against =
        compare_planned({.original = {small}, .revised = {saved}, .steps = {.preview = true}}, test::test_options());
    // The large file is the revised document here and the small one the original, so the message
    // must pick out the file at fault and not just the first one opened.
    ASSERT_FALSE(against);
    EXPECT_TRUE(against.error().to_string().starts_with(fmt::format("cannot open {}: cannot parse ", saved.string())))
        << against.error().to_string();
}

TEST(ComparisonSteps, TheStoredReviewIsFoundByBothFiles) {
    test::TempDir dir;
    const fs::path original = dir.path / "a.docx", revised = dir.path / "b.docx", reviews = dir.path / "reviews";
    ASSERT_TRUE(save_package(docx(p("The price is 100.")), original));
    ASSERT_TRUE(save_package(docx(p("The price is 120.")), revised));
    // Looking up a review takes the folder and both file paths. No fingerprints are asked for, yet
    // they are expected below: the lookup brings them along.
    const ComparisonSteps steps{.review = ReviewLookup{reviews, original, revised}};
    auto before = compare_planned({.original = {original}, .revised = {revised}, .steps = steps}, test::test_options());
    ASSERT_TRUE(before) << before.error().to_string();
    // Nothing has been stored yet, and finding no review is an ordinary result, not an error.
    EXPECT_FALSE(before->review);
    ASSERT_FALSE(before->fingerprints.empty());

    // The fingerprint comes from the first run, so the stored decision refers to the change in the
    // way the comparison itself identifies it.
    const std::string review = R"({"version": 1, "changes": [{"change": 0, "fingerprint": ")" +
                               before->fingerprints[0] + R"(", "decision": "decline"}]})";
    // The name is worked out from the contents of both files and not from their paths, so it has
    // to be computed after both are saved.
    const std::string name = review_file_name(read_file(original).value(), read_file(revised).value());
    ASSERT_TRUE(write_file_atomically(reviews / name, review));
    auto after = compare_planned({.original = {original}, .revised = {revised}, .steps = steps}, test::test_options());
    ASSERT_TRUE(after) << after.error().to_string();
    ASSERT_TRUE(after->review);
    EXPECT_EQ(after->review->entries.size(), 1u);
}

// The carry-over of comments and the desktop program read the redline in
// memory, the reports read it as written: both must see the same document.
TEST(ComparisonSteps, ThePreviewInMemoryIsThatOfTheWrittenRedline) {
    std::vector<fs::path> originals;
    for (const auto& entry : fs::directory_iterator(kPairs))
        if (entry.path().string().ends_with(".original.docx")) originals.push_back(entry.path());
    // With no pairs found the loop below would pass without checking anything.
    ASSERT_FALSE(originals.empty());
    for (const fs::path& original : originals) {
        SCOPED_TRACE(original.filename().string());
        fs::path revised = original;
        // Turns "x.original.docx" into "x.revised.docx". The 10 is the length of ".original.", and
        // the search cannot fail, since the names were chosen for ending that way.
        revised.replace_filename(
            original.filename().string().replace(original.filename().string().find(".original."), 10, ".revised."));
        auto compared = compare_planned({.original = {original}, .revised = {revised}, .steps = {.preview = true}},
                                        test::test_options());
        ASSERT_TRUE(compared) << compared.error().to_string();
        // The redline is turned into bytes and read again without touching the disk, so whatever
        // is lost or altered in writing shows up as a difference between the two previews.
        auto bytes = package_bytes(*compared->redline);
        ASSERT_TRUE(bytes);
        auto written = read_package(*bytes);
        ASSERT_TRUE(written) << written.error().to_string();
        auto preview = read_preview(*written);
        ASSERT_TRUE(preview) << preview.error().to_string();
        EXPECT_TRUE(*preview == *compared->preview);
    }
}

TEST(ComparisonOutputs, TheReportIsRenderedBeforeAnythingIsWritten) {
    test::TempDir dir;
    auto compared = compare_planned({.original = {kCommented / "compare-original.docx"},
                                     .revised = {kCommented / "compare-revised.docx"},
                                     .steps = {.preview = true, .word_comments = true}},
                                    test::test_options());
    ASSERT_TRUE(compared) << compared.error().to_string();
    const ReportComparison entry = new_report_comparison("a.docx", "b.docx", "2024-03-01T12:00:00Z");
    const ComparisonOutputs outputs{dir.path / "r.docx", dir.path / "r.pdf"};
    // The first write shows that both files do appear when the report can be rendered; otherwise
    // their absence further down would mean little.
    ASSERT_TRUE(write_redline_and_report(*compared, outputs, entry, {}));
    EXPECT_TRUE(fs::is_regular_file(*outputs.redline));
    EXPECT_TRUE(fs::is_regular_file(*outputs.pdf));

    // A report that cannot be rendered leaves no redline behind either.
    Comparison huge = std::move(*compared);
    DisplayParagraph* paragraph = nullptr;
    // Picks the first paragraph with text in the first story. The last condition keeps later
    // matches from replacing it.
    for (DisplayBlock& block : huge.preview->stories.front().blocks)
        if (block.paragraph() && !block.paragraph()->runs.empty() && !paragraph) paragraph = block.paragraph();
    ASSERT_NE(paragraph, nullptr);
    // A single word without spaces, one character above the limit, so it is the word that is too
    // long and not the number of words.
    paragraph->runs.front().text = std::string(kReportWordLimit + 1, 'x');
    // Fresh names, because the files of the first write still exist and would hide what this one
    // does.
    const ComparisonOutputs second{dir.path / "second.docx", dir.path / "second.pdf"};
    auto written = write_redline_and_report(huge, second, entry, {});
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().to_string().find("too long for the report"), std::string::npos);
    // The redline is intact and could have been written; its absence shows that the report was
    // rendered first.
    EXPECT_FALSE(fs::exists(*second.redline));
    EXPECT_FALSE(fs::exists(*second.pdf));
}

}  // namespace
}  // namespace vantorel
