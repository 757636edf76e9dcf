// The operations both front ends share: the earlier versions a project
// comparison names, and the guard that keeps each comparison's outputs off
// its inputs before anything is read.

#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/base/defaults.h"
#include "support/docx.h"
#include "support/matter.h"
#include "support/temp_dir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::p;

// Checks the steps between a comparison request and its outputs, without any front end. A
// project's version names resolve to zero-based indexes, newest first, and each way a name can
// fail has its own error. File comparisons are then followed from the guard on paths, through the
// plan that settles output names and document kinds, to a full run that writes a redline. Most
// tests walk a table of cases, with SCOPED_TRACE putting the case's name into a failure. Refusals
// are matched on their text, and on their error kind where callers can tell them apart by it.
TEST(EarlierProjectVersions, TheOriginalThenEachNamedOneNewestFirst) {
    test::Matter matter;
    // The order of adding fixes the indexes used below: v1.docx is 0 and v4.docx is 3, while the
    // names a user types count from one, so "1" means index 0.
    for (const char* name : {"v1.docx", "v2.docx", "v3.docx", "v4.docx"}) matter.add_version(name, p(name));
    const Project& project = matter.project();
    struct Case {
        const char* name;
        std::size_t original, revised;
        std::vector<std::string> names;
        std::vector<std::size_t> versions;  // empty: refused
        std::string error;
    };
    // With original 1 and revised 3, " BASE " is trimmed, matched without regard to case and
    // resolves to 2, the version before the revised one, giving {2, 1}. In "repeats", "2" and "v2"
    // both mean index 1, which is already there as the original, and the second "base" adds
    // nothing. Revised 0 has nothing before it, so "base" is refused there.
    const Case cases[] = {
        {"none", 1, 3, {}, {1}, ""},
        {"older", 1, 3, {"1"}, {1, 0}, ""},
        {"base", 1, 3, {" BASE "}, {2, 1}, ""},
        {"repeats", 1, 3, {"2", "v2", "base", "base"}, {2, 1}, ""},
        {"the revised one", 1, 3, {"latest"}, {}, "is the version compared; name an earlier one"},
        {"no base", 1, 0, {"base"}, {}, "has no base version"},
        {"unknown", 1, 3, {"v9"}, {}, "v9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto versions = earlier_project_versions(project, 0, c.original, c.revised, c.names);
        // An empty list can stand for a refusal because a successful answer holds at least the
        // original.
        if (c.versions.empty()) {
            ASSERT_FALSE(versions);
            EXPECT_NE(versions.error().to_string().find(c.error), std::string::npos) << versions.error().to_string();
        } else {
            ASSERT_TRUE(versions) << versions.error().to_string();
            EXPECT_EQ(*versions, c.versions);
        }
    }
}

TEST(OperationFiles, EachComparisonIsGuardedBeforeAnythingIsRead) {
    test::TempDir dir;
    // Not documents at all: the guard refuses before any of them is opened.
    const auto file = [&](const char* name) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(dir.path / name) << "not a package";
        return dir.path / name;
    };
    const fs::path original = file("a.docx"), revised = file("b.docx"), older = file("c.docx");
    // This path is only named, never created here, so the check after the loop can tell whether a
    // refused run wrote a report.
    const fs::path pdf = dir.path / "r.pdf";
    struct Case {
        const char* name;
        CompareDocumentsRequest request;
        std::string error;
    };
    // Outputs are given as redline first, then PDF report. In the last case the report and the
    // second earlier version are the same path, c.docx, which is why the message names it twice.
    const Case cases[] = {
        {"redline over the original",
         {.original = original, .revised = revised, .outputs = {original, std::nullopt}},
         "the output " + original.string() + " would overwrite the original document; choose another output path"},
        {"outputs over each other",
         {.original = original, .revised = revised, .outputs = {pdf, pdf}},
         "the PDF report and the redline cannot be the same file"},
        {"report over an earlier version",
         {.original = original,
          .revised = revised,
          .outputs = {std::nullopt, older},
          .earlier = {{original, std::nullopt}, {older, std::nullopt}}},
         "the PDF report " + older.string() + " would overwrite the earlier version " + older.string() +
             "; choose another path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run_comparison(c.request);
        ASSERT_FALSE(result);
        // The whole text is compared: had a file been opened first, the error would be about an
        // unreadable package instead of the path clash.
        EXPECT_EQ(result.error().to_string(), c.error);
    }
    EXPECT_FALSE(fs::exists(pdf));
    // The third request names three different files, a.docx, b.docx and c.docx, yet two entries
    // are expected, so the result does not hold one entry for each path named.
    EXPECT_EQ(operation_files(cases[2].request).size(), 2u);
}

// The plan makes the decisions the kinds alone settle, before anything is
// opened: the outputs BesideRevised names, and the refusals, in their order.
TEST(PlanComparison, NamesOutputsAndRefusesByKind) {
    test::TempDir dir;
    const fs::path word_a = dir.path / "lease v1.docx", word_b = dir.path / "lease v2.docx";
    ASSERT_TRUE(save_package(test::docx(p("One two three.")), word_a));
    ASSERT_TRUE(save_package(test::docx(p("One two four.")), word_b));
    // The decks are read from the source tree, through a path the build defines, and stay
    // unchanged because planning writes nothing.
    const fs::path decks = fs::path(VANTOREL_SOURCE_DIR) / "tests/mcp/fixtures";
    const fs::path deck_a = decks / "deck-original.pptx", deck_b = decks / "deck-revised.pptx";
    const fs::path junk = dir.path / "junk.docx";
    // The .docx extension is there on purpose: a kind comes from the file's content, so this one
    // stays untold despite its name.
    std::ofstream(junk) << "not a package";
    const fs::path r = dir.path / "r.docx", pdf = dir.path / "r.pdf";
    const std::optional<fs::path> none;
    // An empty kind means that the plan did not read the file or could not tell what it is.
    const std::optional<DocumentKind> untold;
    constexpr DocumentKind word = DocumentKind::Word, slides = DocumentKind::PowerPoint;
    const std::string refusal(kPresentationRedlineRefusal);
    using Outputs = ComparisonOutputs;
    struct Case {
        const char* name;
        CompareDocumentsRequest request;
        Outputs named{};  // when planned
        std::optional<DocumentKind> original_kind{}, revised_kind{};
        ErrorKind error_kind = ErrorKind::None;  // when refused
        std::string error{};
    };
    // The request is taken by value, so the caller's copy keeps its own setting.
    const auto beside = [](CompareDocumentsRequest request) {
        request.unnamed = UnnamedOutputs::BesideRevised;
        return request;
    };
    // The second entry is also the revised file in some cases; the plan accepts that, as "several
    // named beside" shows.
    const std::vector<EarlierVersion> two_earlier{{word_a, std::nullopt}, {word_b, std::nullopt}};
    // The expected kinds show how little is read. For a named redline the revised file comes
    // first: Word settles it and the original stays untold, while slides make the plan read the
    // original too, since only slides on both sides are refused there. Beside the revised file the
    // original comes first, and slides settle it. A report alone reads neither. Naming beside also
    // supplies the report that several earlier versions need, so that request is planned where the
    // same one with only a redline is refused.
    const Case cases[] = {
        {"a named redline: the revised kind read",
         {.original = word_a, .revised = word_b, .outputs = {r, none}},
         {r, none},
         untold,
         word},
        {"a report alone reads no kind",
         {.original = deck_a, .revised = deck_b, .outputs = {none, pdf}},
         {none, pdf},
         untold,
         untold},
        {"beside a Word document",
         beside({.original = word_a, .revised = word_b}),
         {dir.path / "lease v2-redline.docx", none},
         word,
         word},
        {"beside slides",
         beside({.original = deck_a, .revised = deck_b}),
         {none, default_report_path(deck_b)},
         slides,
         untold},
        {"slides' one output is their report",
         beside({.original = deck_a, .revised = deck_b, .outputs = {pdf, none}}),
         {none, pdf},
         slides,
         untold},
        {"slides' output named as a document",
         beside({.original = deck_a, .revised = deck_b, .outputs = {r, none}}),
         {},
         {},
         {},
         ErrorKind::PresentationOutputNotPdf,
         refusal + " (`pdf`)"},
        {"slides' redline",
         {.original = deck_a, .revised = deck_b, .outputs = {r, none}},
         {},
         {},
         {},
         ErrorKind::PresentationRedline,
         refusal},
        // Mixed kinds and unreadable files are left for the opening to tell.
        {"a document against slides",
         {.original = word_a, .revised = deck_b, .outputs = {r, none}},
         {r, none},
         word,
         slides},
        {"slides against a document",
         {.original = deck_a, .revised = word_b, .outputs = {r, none}},
         {r, none},
         untold,
         word},
        {"an unreadable revised file",
         {.original = word_a, .revised = junk, .outputs = {r, none}},
         {r, none},
         untold,
         untold},
        {"an unreadable original named beside",
         beside({.original = junk, .revised = word_b}),
         {},
         {},
         {},
         ErrorKind::None,
         "cannot open " + junk.string() + ": not a zip archive"},
        {"several without a report",
         {.original = word_a, .revised = word_b, .outputs = {r, none}, .earlier = two_earlier},
         {},
         {},
         {},
         ErrorKind::EarlierVersionsNeedReport,
         std::string(kEarlierVersionsNeedReport)},
        {"several named beside",
         beside({.original = word_a, .revised = word_b, .earlier = two_earlier}),
         {dir.path / "lease v2-redline.docx", default_report_path(word_b)},
         word,
         word},
        // Several earlier versions: the revised kind alone tells slides.
        {"several slides with a redline",
         {.original = word_a, .revised = deck_b, .outputs = {r, pdf}, .earlier = two_earlier},
         {},
         {},
         {},
         ErrorKind::PresentationRedline,
         refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<ComparisonPlan> plan = plan_comparison(c.request);
        // The expected text marks a refusal, not the error kind, because the unreadable original
        // is refused with ErrorKind::None.
        if (!c.error.empty()) {
            ASSERT_FALSE(plan);
            EXPECT_EQ(plan.error().kind, c.error_kind);
            // Only the start is compared, so a message may go on after the part given in the
            // table.
            EXPECT_TRUE(plan.error().to_string().starts_with(c.error)) << plan.error().to_string();
            continue;
        }
        ASSERT_TRUE(plan) << plan.error().to_string();
        EXPECT_EQ(plan->request.outputs.redline, c.named.redline);
        EXPECT_EQ(plan->request.outputs.pdf, c.named.pdf);
        EXPECT_EQ(plan->pair.original.kind, c.original_kind);
        EXPECT_EQ(plan->pair.revised.kind, c.revised_kind);
        // The rule is Told in every planned case, even where both kinds were left unread.
        EXPECT_EQ(plan->pair.kinds, KindRule::Told);
        // The steps follow the outputs as planned, not as requested: slides asked for r.pdf as
        // their one output end with no redline step and with a preview.
        EXPECT_EQ(plan->pair.steps.redline_written, c.named.redline.has_value());
        EXPECT_EQ(plan->pair.steps.preview, c.named.pdf.has_value());
    }
}

// The one entry names the outputs the request leaves unnamed as it says,
// writes what it named, and tells its refusals by kind.
TEST(CompareDocuments, UnnamedOutputsGoWhereTheRequestSays) {
    test::TempDir dir;
    const fs::path original = dir.path / "lease v1.docx", revised = dir.path / "lease v2.docx";
    ASSERT_TRUE(save_package(test::docx(p("One two three.")), original));
    ASSERT_TRUE(save_package(test::docx(p("One two four.")), revised));
    struct Case {
        const char* name;
        UnnamedOutputs unnamed;
        std::optional<fs::path> redline;  // as the outcome names it, and written
    };
    // "lease v2.docx" keeps its stem and gains "-redline.docx", in the same folder.
    const Case cases[] = {
        {"left", UnnamedOutputs::Left, std::nullopt},
        {"beside the revised file", UnnamedOutputs::BesideRevised, dir.path / "lease v2-redline.docx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompareDocumentsRequest request{.original = original, .revised = revised, .unnamed = c.unnamed};
        auto outcome = compare_documents(request);
        ASSERT_TRUE(outcome) << outcome.error().to_string();
        // The names are filled into the outcome's request, so the paths are read from there and
        // not from the local one.
        EXPECT_EQ(outcome->request.outputs.redline, c.redline);
        EXPECT_FALSE(outcome->request.outputs.pdf);
        // "three" becoming "four" counts as one insertion whether or not a file is written.
        EXPECT_EQ(outcome->comparison.summary.insertions, 1u);
        if (c.redline) {
            EXPECT_TRUE(fs::is_regular_file(*c.redline));
        }
    }
    // One earlier version is enough to require a report. The unnamed setting keeps its default,
    // which names none, and both files are readable, so nothing else can cause the refusal.
    CompareDocumentsRequest several{.original = original, .revised = revised, .earlier = {{original, std::nullopt}}};
    auto refused = compare_documents(several);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::EarlierVersionsNeedReport);
    EXPECT_EQ(refused.error().to_string(), kEarlierVersionsNeedReport);
}

}  // namespace
}  // namespace vantorel
