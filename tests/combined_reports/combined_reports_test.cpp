// Comparisons with earlier versions and project reports: the marks of the
// version each change was made after, the report that shows them, the JSON
// summary, and the project's choice of which comparison marks untracked changes.

#include "outputs/combined_reports/combined_reports.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "outputs/report/written_comparison.h"
#include "records/project/edits.h"
#include "support/docx.h"
#include "support/temp_dir.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"
#include "use_cases/documents_report_case/documents_report_case.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::docx;
using test::p;

// Fixed values for every comparison in these tests. A set time in place of the clock keeps the
// results the same from run to run.
CompareOptions test_options() { return {"vantorel", "2024-03-01T12:00:00Z", true}; }

using vantorel::test::TempDir;

// Reads the file as raw bytes, so the UTF-8 middle dot in captions arrives unchanged. A file that
// can't be opened gives an empty string, and the searches made on the text then fail.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // Moves on by one character after each hit, so overlapping matches would count as well: "aa"
    // occurs twice in "aaa". The captions searched for here can't overlap themselves.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// v1 → v2 changed the alpha clause, v2 → v3 the beta clause; the gamma
// clause changed in v2 and again in v3.
struct Versions {
    // Has to stay the first member. Members are initialised in the order they are declared, and
    // the three paths below are built from dir.path.
    TempDir dir;
    // The file names matter to the checks: a version without a caption appears in the report as
    // "Lease v1.docx", and the project test expects the caption "v2 · Lease v2" for the second
    // file.
    fs::path v1 = dir.path / "Lease v1.docx";
    fs::path v2 = dir.path / "Lease v2.docx";
    fs::path v3 = dir.path / "Lease v3.docx";

    // Saves the three files. The checks are EXPECT because googletest's ASSERT macros can't be
    // used in a constructor, so a failed save is reported but doesn't stop the test.
    Versions() {
        // Two paragraphs that are the same in all versions stand between the clauses and keep
        // their changes apart, so that each changed clause counts as a row of its own.
        const std::string spacer = p("Definitions apply throughout.") + p("Headings are for convenience.");
        EXPECT_TRUE(save_package(docx(p("Alpha clause as first agreed.") + spacer + p("Beta clause as first agreed.") +
                                      spacer + p("Gamma clause as first agreed.")),
                                 v1));
        EXPECT_TRUE(save_package(docx(p("Alpha clause as amended later.") + spacer + p("Beta clause as first agreed.") +
                                      spacer + p("Gamma clause as amended later.")),
                                 v2));
        // Against v3 this leaves two changed rows for v2 (beta and gamma) and three for v1, where
        // alpha differs as well. The tests below rely on these counts.
        EXPECT_TRUE(save_package(docx(p("Alpha clause as amended later.") + spacer + p("Beta clause as revised now.") +
                                      spacer + p("Gamma clause as revised now.")),
                                 v3));
    }
};

// The comparisons with the earlier versions and their report written to the
// PDF, as a comparison with earlier versions writes it.
Result<Comparison> compare_and_report(const fs::path& revised, const std::vector<EarlierVersion>& earlier,
                                      const std::optional<fs::path>& redline, const fs::path& pdf) {
    // A redline asked for beside the report is refused for presentations
    // when the comparison is planned, before any is made.
    if (redline && !earlier.empty()) {
        // Planned only to learn whether it is refused; the plan itself is dropped, and no redline
        // is written by this helper. The newest earlier version serves as the original, and
        // front() needs the check above that there is one.
        auto plan = plan_comparison(
            {.original = earlier.front().path, .revised = revised, .outputs = {redline, pdf}, .earlier = earlier});
        if (!plan) return fail(std::move(plan.error()));
    }
    // An empty list of earlier versions is passed on as it is, and the refusal for it comes from
    // this call.
    auto result = compare_with_earlier_versions(PlannedInput{revised}, earlier, test_options(), true, std::nullopt);
    if (!result) return fail(std::move(result.error()));
    // The report is made from the entries that the comparison collected, so it has to come before
    // the result is taken apart at the end.
    auto bytes = earlier_versions_report(result->report_entries, ReportOptions{});
    if (!bytes) return fail(std::move(bytes.error()));
    // The PDF is written last, after everything that can be refused, so a failure further up
    // leaves no file behind.
    if (Status written = write_pdf(pdf, *bytes); !written) return fail(std::move(written.error()));
    return std::move(result->comparison);
}

TEST(EarlierVersions, ChangesAreMarkedWithTheVersionTheyWereMadeAfter) {
    Versions versions;
    const fs::path pdf = versions.dir.path / "report.pdf";
    // Newest first, and the results come back in the same order. The second version has no
    // caption, so the report has to fall back on its file name.
    const std::vector<EarlierVersion> earlier{{versions.v2, "v2 \u00b7 Amended"}, {versions.v1, std::nullopt}};
    auto result = compare_and_report(versions.v3, earlier, std::nullopt, pdf);
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(result->kind, DocumentKind::Word);
    ASSERT_EQ(result->comparisons.size(), 2u);

    // The newest comparison has no marks.
    const ComparisonSummary& newest = result->comparisons[0];
    // Marks refer to earlier versions that are newer than the one compared with. For the newest of
    // them there is none, so rounds stays unset.
    EXPECT_FALSE(newest.rounds);
    EXPECT_EQ(newest.changed_rows, 2u);
    // The limit of 200 is far above the number of changes, so the list isn't cut and the loop sees
    // each change.
    const nlohmann::ordered_json newest_json = comparison_summary_json(newest, 200);
    EXPECT_EQ(newest_json["changed_since_newer"], 0);
    for (const auto& change : newest_json["changes"]) EXPECT_EQ(change["since"], nullptr);

    // Against v1: alpha was changed before v2; beta and gamma after it.
    const ComparisonSummary& oldest = result->comparisons[1];
    ASSERT_TRUE(oldest.rounds);
    // names holds the newer version that the marks can point to, and each entry of by_change is an
    // index into it. Alpha has none because v2 already had its new wording; beta and gamma have 0,
    // since v2 still differs from v3 there.
    EXPECT_EQ(oldest.rounds->names, std::vector<std::string>{"v2 \u00b7 Amended"});
    EXPECT_EQ(oldest.changed_rows, 3u);
    EXPECT_EQ(oldest.rounds->by_change,
              (std::vector<std::optional<std::size_t>>{std::nullopt, std::size_t{0}, std::size_t{0}}));
    const nlohmann::ordered_json json = comparison_summary_json(oldest, 200);
    EXPECT_EQ(json["changed_since_newer"], 2);
    ASSERT_EQ(json["changes"].size(), oldest.summary.changes.size());
    // Words only the alpha clause lost or gained stand since no newer
    // version; the words beta and gamma gained stand since v2.
    for (const auto& change : json["changes"]) {
        const std::string text = change["text"];
        SCOPED_TRACE(text);
        // "revised" and "now" were gained by beta and gamma alone, "amended" and "later" by alpha
        // alone. Words taken from the old text, such as "first agreed", were lost by all three
        // clauses and can't be told apart, so they match neither branch.
        if (text.find("revised") != std::string::npos || text.find("now") != std::string::npos) {
            EXPECT_EQ(change["since"], "v2 \u00b7 Amended");
        } else if (text.find("amended") != std::string::npos || text.find("later") != std::string::npos) {
            EXPECT_EQ(change["since"], nullptr);
        }
    }

    // The checks on the summary have already run by now, so a machine without pdftotext loses only
    // those on the PDF's text. GTEST_SKIP leaves the test at once.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path text_path = versions.dir.path / "report.txt";
    // The single quotes keep the shell from splitting a path at a space. A status other than 0
    // ends the test, as there would be no text to search.
    ASSERT_EQ(std::system(fmt::format("pdftotext '{}' '{}'", pdf.string(), text_path.string()).c_str()), 0);
    const std::string text = read_text(text_path);
    // The two changes made after v2 carry its name in the list of changes, the
    // one made before it does not.
    EXPECT_EQ(occurrences(text, "Since v2 \u00b7 Amended"), 2u) << text;
    EXPECT_NE(text.find("Compared with Lease v1.docx"), std::string::npos) << text;
    EXPECT_NE(text.find("Compared with v2 \u00b7 Amended"), std::string::npos) << text;
}

// Four versions of one clause list: A changed in v2, B in v3, C in v4.
// Against v1 (the oldest of three earlier versions, newest first), A stands
// since no newer version, B since v2 (the middle one) and C since v3 (the
// newest); against v2, C stands since v3.
TEST(EarlierVersions, ThreeEarlierVersionsMarkTheNewestThatStillDiffers) {
    TempDir dir;
    const std::string spacer = p("Definitions apply throughout.") + p("Headings are for convenience.");
    // Builds one version from its three clauses, with the same unchanged paragraphs between them
    // as in the other versions.
    auto version = [&](const char* a, const char* b, const char* c) {
        return docx(p(a) + spacer + p(b) + spacer + p(c));
    };
    const fs::path v[] = {dir.path / "Lease v1.docx", dir.path / "Lease v2.docx", dir.path / "Lease v3.docx",
                          dir.path / "Lease v4.docx"};
    ASSERT_TRUE(save_package(
        version("Alpha clause as first agreed.", "Beta clause as first agreed.", "Gamma clause as first agreed."),
        v[0]));
    ASSERT_TRUE(save_package(
        version("Alpha clause as amended later.", "Beta clause as first agreed.", "Gamma clause as first agreed."),
        v[1]));
    ASSERT_TRUE(save_package(
        version("Alpha clause as amended later.", "Beta clause as settled by both.", "Gamma clause as first agreed."),
        v[2]));
    ASSERT_TRUE(save_package(version("Alpha clause as amended later.", "Beta clause as settled by both.",
                                     "Gamma clause as rewritten at the end."),
                             v[3]));
    const fs::path pdf = dir.path / "report.pdf";
    // Newest first again, so comparisons[0] is against v3, [1] against v2 and [2] against v1.
    const std::vector<EarlierVersion> earlier{
        {v[2], "v3 \u00b7 Third"}, {v[1], "v2 \u00b7 Second"}, {v[0], std::nullopt}};
    auto result = compare_and_report(v[3], earlier, std::nullopt, pdf);
    ASSERT_TRUE(result) << result.error().to_string();
    ASSERT_EQ(result->comparisons.size(), 3u);
    using Marks = std::vector<std::optional<std::size_t>>;
    EXPECT_FALSE(result->comparisons[0].rounds);
    ASSERT_TRUE(result->comparisons[1].rounds);
    EXPECT_EQ(result->comparisons[1].rounds->names, std::vector<std::string>{"v3 \u00b7 Third"});
    // Against v2 just beta and gamma differ. Beta has no mark because v3 already had its final
    // wording; gamma was still the old text in v3, which is index 0.
    EXPECT_EQ(result->comparisons[1].rounds->by_change, (Marks{std::nullopt, std::size_t{0}}));
    const ComparisonSummary& oldest = result->comparisons[2];
    ASSERT_TRUE(oldest.rounds);
    EXPECT_EQ(oldest.rounds->names, (std::vector<std::string>{"v3 \u00b7 Third", "v2 \u00b7 Second"}));
    // The mark is the newest version that still differs. Beta is already settled in v3 but not in
    // v2, so it gets 1, the place of v2 in names; gamma still differs in v3 and gets 0. Alpha was
    // final in v2, so it gets none.
    EXPECT_EQ(oldest.rounds->by_change, (Marks{std::nullopt, std::size_t{1}, std::size_t{0}}));
    const nlohmann::ordered_json json = comparison_summary_json(oldest, 200);
    EXPECT_EQ(json["changed_since_newer"], 2);
    for (const auto& change : json["changes"]) {
        const std::string text = change["text"];
        SCOPED_TRACE(text);
        if (text.find("settled") != std::string::npos) {
            EXPECT_EQ(change["since"], "v2 \u00b7 Second");
        } else if (text.find("rewritten") != std::string::npos) {
            EXPECT_EQ(change["since"], "v3 \u00b7 Third");
        } else if (text.find("amended") != std::string::npos) {
            EXPECT_EQ(change["since"], nullptr);
        }
    }

    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    const fs::path text_path = dir.path / "report.txt";
    ASSERT_EQ(std::system(fmt::format("pdftotext '{}' '{}'", pdf.string(), text_path.string()).c_str()), 0);
    const std::string text = read_text(text_path);
    // C in the comparisons with v2 and v1; B in the comparison with v1 only.
    EXPECT_EQ(occurrences(text, "Since v3 \u00b7 Third"), 2u) << text;
    EXPECT_EQ(occurrences(text, "Since v2 \u00b7 Second"), 1u) << text;
    EXPECT_NE(text.find("Compared with Lease v1.docx"), std::string::npos) << text;
}

TEST(EarlierVersions, Refusals) {
    Versions versions;
    const fs::path pdf = versions.dir.path / "report.pdf";
    // With no earlier version the helper skips planning, and the comparison itself has to refuse.
    auto none = compare_and_report(versions.v3, {}, std::nullopt, pdf);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "there is no earlier version to compare with");

    const fs::path decks = fs::path(VANTOREL_SOURCE_DIR) / "tests/pptx/fixtures";
    // A presentation as the revised file with a Word document among the earlier versions. The
    // first pair matches in kind, so the second is what has to be refused.
    auto mixed =
        compare_and_report(decks / "bullets-revised.pptx",
                           {{decks / "bullets-original.pptx", std::nullopt}, {versions.v1, {}}}, std::nullopt, pdf);
    ASSERT_FALSE(mixed);
    const fs::path redline = versions.dir.path / "redline.docx";
    // All files are presentations here, so the redline asked for is the only reason to refuse.
    auto slides = compare_and_report(decks / "bullets-revised.pptx", {{decks / "bullets-original.pptx", std::nullopt}},
                                     redline, pdf);
    ASSERT_FALSE(slides);
    EXPECT_TRUE(slides.error().message().starts_with("PowerPoint has no tracked changes"));
    EXPECT_FALSE(fs::exists(redline));
    // The calls above share this path, so it also shows that none of them left a report behind.
    EXPECT_FALSE(fs::exists(pdf));
    auto missing = compare_and_report(versions.dir.path / "gone.docx", {{versions.v1, {}}}, std::nullopt, pdf);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), fmt::format("could not open {}", (versions.dir.path / "gone.docx").string()));
}

TEST(ComparisonSummary, TruncationAndKeys) {
    ComparisonSummary summary;
    for (int i = 0; i < 3; ++i)
        record_change(summary.summary, RedlineChange{fmt::format("c{}", i), 0, ChangeKind::Insertion});
    summary.changed_rows = 3;
    summary.untracked.emplace();
    // The changes take their untracked flags from the second list: c0 comes out false and c1 true
    // in the text expected below.
    summary.untracked->marks = UntrackedMarks{{true, false, true}, {false, true, true}, 2};
    summary.untracked->sides_uncertain = true;
    // The two lists of marks serve different keys. The first has a single mark and gives
    // changed_since_newer 1; the second gives each change its "since": none for c0, "v2" for c1,
    // and for c2 the index 7, which lies outside the one name.
    summary.rounds = RoundMarks{
        {"v2"}, {std::size_t{0}, std::nullopt, std::nullopt}, {std::nullopt, std::size_t{0}, std::size_t{7}}};

    // A limit equal to the number of changes cuts nothing.
    const nlohmann::ordered_json exact = comparison_summary_json(summary, 3);
    EXPECT_EQ(exact["changes_truncated"], false);
    const nlohmann::ordered_json cut = comparison_summary_json(summary, 2);
    // Compared as text because ordered_json keeps keys in the order they were added, so their
    // order is checked too. The limit shortens only the list: the totals still count all three
    // changes.
    EXPECT_EQ(cut.dump(), R"({"insertions":3,"deletions":0,"formatting_changes":0,"moves":0,"changed_rows":3,)"
                          R"("changed_since_newer":1,"total_changes":3,"changes_truncated":true,"changes":[)"
                          R"({"kind":"insertion","text":"c0","untracked":false,"since":null},)"
                          R"({"kind":"insertion","text":"c1","untracked":true,"since":"v2"}],)"
                          R"("untracked_changes":2,"untracked_rows":2,"sides_uncertain":true})");
    // A mark outside the names counts as none.
    EXPECT_EQ(comparison_summary_json(summary, 3)["changes"][2]["since"], nullptr);
}

TEST(ProjectReport, OneComparisonPerPair) {
    Versions versions;
    const fs::path pdf = versions.dir.path / "project.pdf";
    // The second pair has empty captions and its last field set to true; its summary is then
    // expected to carry untracked results, and the first one's is not.
    std::vector<VersionPair> pairs{
        {"Lease", versions.v1, versions.v3, "v1 \u00b7 First", "v3 \u00b7 Latest", false},
        {"Side letter", versions.v2, versions.v3, "", "", true},
    };
    auto summaries = compare_project_documents("Matter", pairs, pdf, test_options(), ReportOptions{}, std::nullopt);
    ASSERT_TRUE(summaries) << summaries.error().to_string();
    ASSERT_EQ(summaries->size(), 2u);
    EXPECT_FALSE((*summaries)[0].untracked);
    ASSERT_TRUE((*summaries)[1].untracked);
    EXPECT_FALSE((*summaries)[1].rounds);
    EXPECT_EQ((*summaries)[0].changed_rows, 3u);
    EXPECT_TRUE(fs::exists(pdf));

    // The first pair still works, so the error has to name the document that failed, "Side
    // letter", and no summaries come back for the pair that succeeded.
    pairs[1].original = versions.dir.path / "gone.docx";
    auto failed = compare_project_documents("Matter", pairs, pdf, test_options(), ReportOptions{}, std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "comparing Side letter");
    EXPECT_EQ(
        compare_project_documents("Matter", {}, pdf, test_options(), ReportOptions{}, std::nullopt).error().message(),
        "there is no document to compare");
}

TEST(EarlierVersionEntry, MarksUntrackedOnlyOnOurLastVersionBeforeTheirDraft) {
    Versions versions;
    auto project = create_project_file(versions.dir.path / "matter", "Matter");
    ASSERT_TRUE(project);
    ASSERT_TRUE(commit_new_version(*project, "Lease", versions.v1.string(), true, false, {}));
    ASSERT_TRUE(commit_new_version(*project, "Lease", versions.v2.string(), false, false, {}));
    ASSERT_TRUE(commit_new_version(*project, "Lease", versions.v3.string(), false, false, {}));
    // No party of ours: nothing is marked.
    for (std::size_t v = 0; v < 2; ++v)
        EXPECT_EQ(earlier_version_entry(*project, 0, 2, v).untracked, UntrackedChanges::Unmarked);

    ASSERT_TRUE(commit_our_party(*project, "Us"));
    // The parties are set directly on the project in memory: two versions of ours followed by one
    // of theirs.
    project->documents[0].versions[0].party = "us ";
    project->documents[0].versions[1].party = "Us";
    project->documents[0].versions[2].party = "Them";
    const EarlierVersion newest = earlier_version_entry(*project, 0, 2, 1);
    // Version 1 is the last one of ours before their draft, so it is marked. Version 0 comes
    // before another version of ours and stays unmarked.
    EXPECT_EQ(newest.untracked, UntrackedChanges::Marked);
    // The number counts from 1, so index 1 gives "v2", followed by the file's name without its
    // extension.
    EXPECT_EQ(newest.caption, "v2 \u00b7 Lease v2");
    EXPECT_EQ(newest.path.filename(), "Lease v2.docx");
    EXPECT_EQ(earlier_version_entry(*project, 0, 2, 0).untracked, UntrackedChanges::Unmarked);
    EXPECT_EQ(file_name_text("/a/b/Lease.docx"), "Lease.docx");
    // The root has no file name of its own, so the whole path is returned in place of an empty
    // text.
    EXPECT_EQ(file_name_text("/"), "/");
}

}  // namespace
}  // namespace vantorel
