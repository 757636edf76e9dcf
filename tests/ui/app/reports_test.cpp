// The PDF reports the window writes, on fake services: the documents report
// of the open project and the report with earlier versions, with the road
// every export takes (the save dialog, the refusal of a target that is a
// compared document or a version, the job, the notice), read back with
// pdftotext and pdffonts.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reports_window.h"
#include "support/base/file.h"
#include "ui/features/documents_report/documents_report_export.h"
#include "ui/features/earlier/earlier_report.h"
#include "ui/features/project_pane/pane_menus.h"
#include "ui/window/exports/export_flow.h"
#include "ui/window/window_views/document_menu.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;
using testing::FakeWindow;

// The first line number at which each text appears in the text, in order.
std::vector<std::size_t> text_positions(const std::string& text, const std::vector<std::string>& wanted) {
    // The values are character offsets, and every search starts at the beginning of the text. A
    // text that is not found gives npos, the largest value, so a caller must rule it out before it
    // compares the order.
    std::vector<std::size_t> out;
    for (const std::string& w : wanted) out.push_back(text.find(w));
    return out;
}

// Gives these tests a suite name of their own; the folder and the helpers come from ReportsWindow.
class DocumentsReport : public testing::ReportsWindow {};

TEST(ExportNames, StemsExtensionsAndSafeNames) {
    // Just the last extension comes off, so "draft.final.docx" keeps "draft.final". A leading dot
    // is no extension, and a path that ends in a slash has no file name, so the stem falls back to
    // "document".
    const struct {
        const char* path;
        const char* stem;
    } stems[] = {{"/m/draft.final.docx", "draft.final"},
                 {"/m/.draft", ".draft"},
                 {"/m/Lease", "Lease"},
                 {"/m/..", ".."},
                 {"/m/", "document"}};
    for (const auto& c : stems) EXPECT_EQ(export_stem(c.path), c.stem) << c.path;
    EXPECT_EQ(export_stem("/m/draft.final.docx") + "-comparison.pdf", "draft.final-comparison.pdf");

    // A docx or pdf ending in any case counts as the user's own choice and stays, even when the
    // other type was asked for: "memo.DOCX" with "pdf" is unchanged. Another ending is taken as
    // part of the name, so "notes.txt" becomes "notes.txt.pdf".
    const struct {
        const char* chosen;
        const char* extension;
        const char* target;
    } memos[] = {{"/m/memo", "docx", "/m/memo.docx"},
                 {"/m/notes.txt", "pdf", "/m/notes.txt.pdf"},
                 {"/m/memo.DOCX", "pdf", "/m/memo.DOCX"},
                 {"/m/memo.Pdf", "docx", "/m/memo.Pdf"}};
    for (const auto& c : memos) EXPECT_EQ(with_memo_extension(c.chosen, c.extension), fs::path(c.target)) << c.chosen;

    // The save dialogs offer the file's own type.
    const std::pair<const char*, const char*> filters[] = {{"Deal-comparison.pdf", "PDF files (*.pdf)"},
                                                           {"Deal Issues list.xlsx", "Excel workbooks (*.xlsx)"},
                                                           {"b-key-changes.DOCX", "Word documents (*.docx)"},
                                                           {"notes", ""}};
    // The ending is matched without regard to case, and a name without one gives an empty filter.
    for (const auto& [name, filter] : filters) EXPECT_EQ(export_filter(name), filter) << name;

    // Characters that cannot stand in a file name are dropped, not replaced: "A/B" becomes "AB",
    // and the colon and the quotes leave nothing behind.
    EXPECT_EQ(suggested_file_name("A/B: \"Deal\"-comparison.pdf"), "AB Deal-comparison.pdf");
    EXPECT_EQ(joined_names({"v2"}), "v2");
    EXPECT_EQ(joined_names({"v3", "v2", "v1"}), "v3, v2 and v1");
}

TEST_F(DocumentsReport, TheDocumentsReportListsEachDocumentThatCanBeComparedAndLeavesOutTheUnticked) {
    const std::vector<std::string> rounds = test::lease_rounds();
    add_document("Lease", {rounds[0], rounds[1], rounds[2]});
    add_document("Side letter", {test::p("The tenant may use the yard.")});
    // Parties are given out by document in name order, so this single list is the Lease's and the
    // side letter gets none. v3 is the Seller's and v2 the Buyer's, which makes v2 the version
    // that v3 answers.
    make_project({{"Seller", "Buyer", "Seller"}}, "Seller");
    FakeWindow window;
    open(window);
    // The side letter has one version: no entry, and no submenu at all while it is the only document.
    std::vector<DocumentsReportEntry> entries = documents_report_entries(window.view);
    // An assertion that stops the test, because the next lines index the first entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "Lease (v3 with v2)");
    EXPECT_EQ(entries[0].folder, "Lease");
    std::vector<MenuEntryModel> menu;
    documents_report_menu(menu, entries);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Export PDF of documents");
    EXPECT_EQ(menu[0].icon, "icons/file.svg");
    EXPECT_EQ(testing::entry_labels(menu[0].submenu),
              (std::vector<std::string>{"Each document's latest version with the one it answers",
                                        "[x] Lease (v3 with v2)", "---", "Export PDF…"}));
    // Leaving the only document out turns the export off, and the start does nothing.
    menu[0].submenu[1].action(window.view, window.services());
    EXPECT_EQ(window.view.excluded_report_folders, std::set<std::string>{"Lease"});
    // A menu model holds the state at the time it was built, so the changed tick shows in one
    // built anew and not in the earlier menu.
    std::vector<MenuEntryModel> left_out;
    documents_report_menu(left_out, documents_report_entries(window.view));
    EXPECT_EQ(testing::entry_labels(left_out[0].submenu)[1], "[ ] Lease (v3 with v2)");
    EXPECT_EQ(testing::entry_labels(left_out[0].submenu)[3], "Export PDF… (off)");
    // Called directly, past the disabled entry, to show that the start itself also refuses when no
    // document is left.
    start_documents_report(window.view, window.services());
    EXPECT_TRUE(window.dialogs.empty());
    toggle_report_folder(window.view, window.services(), "Lease");
    EXPECT_TRUE(window.view.excluded_report_folders.empty());

    std::vector<MenuEntryModel> none;
    // The temporary window lives until the end of this statement, long enough for its view to be
    // read.
    documents_report_menu(none, documents_report_entries(FakeWindow().view));
    EXPECT_TRUE(none.empty());  // no project open

    // The project menu of the pane's header holds the submenu before "Show matter folder"; the browser's does not.
    const std::vector<MenuEntryModel> pane_menu =
        project_menu(project_menu_input(window.view, window.services(), false));
    EXPECT_EQ(testing::entry_labels(pane_menu),
              (std::vector<std::string>{"New project\u2026", "Open project\u2026", "---", "Deal", "---",
                                        "Export PDF of documents", "Show matter folder", "Close project"}));
    // The first menu dates from before the toggles, but the Lease has been ticked again since, so
    // its labels match the present state once more.
    EXPECT_EQ(testing::entry_labels(pane_menu[5].submenu), testing::entry_labels(menu[0].submenu));
    // The last argument chooses the browser's menu, which ends with the project's name and has
    // neither the report nor the folder and close entries.
    EXPECT_EQ(testing::entry_labels(project_menu(project_menu_input(window.view, window.services(), true))),
              (std::vector<std::string>{"New project\u2026", "Open project\u2026", "---", "Deal"}));
}

TEST_F(DocumentsReport, TheDocumentsReportIsWrittenWithEveryFontEmbedded) {
    add_document("Lease", test::lease_rounds());
    add_document("Side letter",
                 {test::p("The tenant may use the yard."), test::p("The tenant may use the yard and the shed.")});
    make_project({{"Seller", "Buyer", "Seller"}, {"Seller", "Buyer"}}, "Seller");
    FakeWindow window;
    open(window);
    ASSERT_EQ(documents_report_entries(window.view).size(), 2u);
    // With the side letter out before the start, the notice must say "1 document" and the PDF must
    // not name it.
    toggle_report_folder(window.view, window.services(), "Side letter");
    // False at the start and true once the dialog is open. Unchanged text found in the PDF further
    // down therefore proves that the job used the value taken at the start.
    window.view.only_changes = false;
    start_documents_report(window.view, window.services());
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_EQ(window.save_folders.back(), matter_);
    EXPECT_EQ(window.dialog_prompts.back(), "Deal-comparison.pdf");
    EXPECT_EQ(window.dialog_filters.back(), "PDF files (*.pdf)");
    // Settings changed after the start do not change the report.
    window.view.only_changes = true;
    const fs::path target = matter_ / "Deal-comparison.pdf";
    answer(window, target);
    // The answer to the dialog just queues the job; the file is written when run_jobs runs it, so
    // the notice can be checked only after that.
    ASSERT_EQ(window.jobs.size(), 1u);
    window.run_jobs();
    EXPECT_EQ(texts(window, Kind::Success),
              std::vector<std::string>{fmt::format("PDF report of 1 document saved to {}", target.string())});
    ASSERT_TRUE(fs::exists(target));
    // The skip ends the test at this point, so the run with both documents below also depends on
    // the tools.
    if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed: the report is not read";
    expect_fonts_embedded(target);
    const std::string text = pdf_text(target);
    EXPECT_NE(text.find("Lease"), std::string::npos) << text;
    EXPECT_EQ(text.find("Side letter"), std::string::npos) << text;
    // The whole document, not only its changes.
    EXPECT_NE(text.find("Either party may end it"), std::string::npos) << text;

    // Both documents: "2 documents".
    toggle_report_folder(window.view, window.services(), "Side letter");
    start_documents_report(window.view, window.services());
    answer(window, root_ / "both.pdf");
    window.run_jobs();
    // The notice of the first report is still in the list, so only the last one is compared.
    EXPECT_EQ(window.shown.back(),
              (kit::Notification{Kind::Success,
                                 fmt::format("PDF report of 2 documents saved to {}", (root_ / "both.pdf").string())}));
}

TEST_F(DocumentsReport, AReportIsNeverWrittenOverAVersionNorACompareDocument) {
    add_document("Lease", test::lease_rounds());
    // v5 and v4 are both the Buyer's, so v5 answers v3, the nearest earlier version from the
    // Seller. That leaves v1 outside the comparison, as the first case needs.
    make_project({{"Seller", "Buyer", "Seller", "Buyer", "Buyer"}}, "Seller");
    FakeWindow window;
    open(window);
    // The bytes are kept from before the attempts, so the end of the test can show that the files
    // are untouched and not merely that an error was reported.
    const std::string v1 = *read_file(version("Lease", 1));
    const std::string v5 = *read_file(version("Lease", 5));
    // v5 is compared with v3; v1 is compared with nothing, but it is a version.
    const struct {
        const char* name;
        fs::path target;
    } cases[] = {
        {"a version that is not compared", version("Lease", 1)},
        {"the revised version", version("Lease", 5)},
        {"the revised version through another path", matter_ / "Lease" / ".." / "Lease" / "Lease v5.docx"},
    };
    // The third path has ".." in it and differs as text from the version's own path, yet names the
    // same file. The refusal must thus recognise the file and not its spelling, while the notice
    // repeats the path as the user chose it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.shown.clear();
        start_documents_report(window.view, window.services());
        answer(window, c.target);
        // The refusal comes at the answer, before a job is queued, so no write is begun.
        EXPECT_TRUE(window.jobs.empty());
        EXPECT_EQ(window.shown,
                  (std::vector<kit::Notification>{
                      {Kind::Error, fmt::format("Could not write {}: the report would overwrite one of the compared "
                                                "documents",
                                                c.target.string())}}));
    }
    EXPECT_EQ(*read_file(version("Lease", 1)), v1);
    EXPECT_EQ(*read_file(version("Lease", 5)), v5);

    // A cancelled dialog: nothing at all.
    window.shown.clear();
    start_documents_report(window.view, window.services());
    // An empty optional is how the dialog reports that the user cancelled.
    answer(window, std::nullopt);
    EXPECT_TRUE(window.jobs.empty());
    EXPECT_TRUE(window.shown.empty());
}

TEST_F(DocumentsReport, ASuggestedNameStaysInTheFolderWhateverTheProjectIsCalled) {
    add_document("Lease", test::lease_rounds());
    make_project({}, "");
    FakeWindow window;
    open(window);
    // The name changes in the open view alone, so the project's folder is still "Deal". The test
    // can then tell the suggested name apart from the folder it is offered in.
    window.view.project_pane.project->name = "Mill Lane/Shop: \"A\"";
    start_documents_report(window.view, window.services());
    ASSERT_EQ(window.dialog_prompts.size(), 1u);
    // A slash left in the name would point into a subfolder "Mill Lane". It is dropped with the
    // colon and the quotes, which joins "Lane" and "Shop".
    EXPECT_EQ(window.dialog_prompts.back(), "Mill LaneShop A-comparison.pdf");
    EXPECT_EQ(window.save_folders.back(), matter_);
}

// The Word comments of a document cannot be read when a comment has no id;
// the redline takes the document as it is.
Package with_unreadable_comments(Package package) {
    package = test::with_comments(std::move(package), {{"7", "Ann", "", "Check the rent", "", "", false}});
    for (Part& part : package.parts)
        if (part.name == "word/comments.xml") {
            // The attribute must be in the part in just this form: if it is not found, erase gets
            // npos as its position and throws std::out_of_range. Such a change in how the comments
            // are written breaks the tests here and not in the report.
            const std::size_t id = part.data.find(" w:id=\"7\"");
            part.data.erase(id, std::string(" w:id=\"7\"").size());
        }
    return package;
}

TEST_F(DocumentsReport, AReportWithoutTheWordCommentsItWasAskedForSaysSo) {
    std::vector<std::string> rounds = test::lease_rounds();
    add_document("Lease", {rounds[0], rounds[1]});
    // Overwrites the v2 that add_document has just made with the same body plus the comment that
    // cannot be read.
    ASSERT_TRUE(save_package(with_unreadable_comments(test::docx(rounds[1])), version("Lease", 2)));
    make_project({}, "");
    FakeWindow window;
    open(window);
    // The warning depends on this setting, since a report that was not asked for comments has none
    // to miss. The comparison itself succeeds, so the outcome is a warning with a written file and
    // not an error.
    window.view.show_comments = true;
    start_documents_report(window.view, window.services());
    const fs::path target = root_ / "report.pdf";
    answer(window, target);
    window.run_jobs();
    EXPECT_EQ(window.shown,
              (std::vector<kit::Notification>{
                  {Kind::Warning, fmt::format("PDF report of 1 document saved to {}. It leaves out the Word comments "
                                              "of Lease, which could not be read.",
                                              target.string())}}));
    EXPECT_TRUE(fs::exists(target));
}

// The lease in five rounds: we (Seller) sent v2; v3, v4 and v5 came from the buyer.
class EarlierVersions : public testing::ReportsWindow {
protected:
    void SetUp() override {
        // The base comes first because it sets the matter folder. The versions must then be on
        // disk before make_project builds the project from that folder, and the project file must
        // exist before it is opened.
        ReportsWindow::SetUp();
        add_document("Lease", test::lease_rounds());
        make_project({{"Buyer", "Seller", "Buyer", "Buyer", "Buyer"}}, "Seller",
                     {"Heads of terms", "Our draft", "Their mark-up", "Their second mark-up", "Their final"});
        open(window_);
    }

    // Asks the view afresh at every call, so the result follows the present pair, the ticks and
    // the files on disk.
    std::vector<std::string> offered() const {
        std::vector<std::string> out;
        for (const EarlierVersionChoice& choice : earlier_versions_of_comparison(window_.view))
            out.push_back((choice.ticked ? "[x] " : "[ ] ") + choice.caption);
        return out;
    }

    FakeWindow window_;
};

TEST_F(EarlierVersions, TheVersionsBeforeTheOriginalAreOfferedNewestFirst) {
    compare(window_, "Lease", 3, 5);
    // With v3 as the original, v2 and v1 remain. Until the user chooses, the newest of them is
    // ticked; here that is also the version we sent, and the pair v4 and v5 below tells the two
    // apart.
    EXPECT_EQ(offered(), (std::vector<std::string>{"[x] v2 · Our draft (sent)", "[ ] v1 · Heads of terms"}));
    const std::vector<EarlierVersionChoice> choices = earlier_versions_of_comparison(window_.view);
    EXPECT_EQ(choices[0].path, version("Lease", 2));

    // Nothing before the first version, nothing for a newer original.
    compare(window_, "Lease", 1, 2);
    EXPECT_TRUE(offered().empty());
    // With v5 as the original and v3 as the revised version nothing is offered, although older
    // versions of v5 exist.
    compare(window_, "Lease", 5, 3);
    EXPECT_TRUE(offered().empty());
    std::vector<MenuEntryModel> menu;
    earlier_versions_menu(menu, earlier_versions_of_comparison(window_.view));
    EXPECT_TRUE(menu.empty());

    // The last version we sent lies between the two: none is marked sent.
    compare(window_, "Lease", 1, 5);
    EXPECT_TRUE(offered().empty());
    // Now v3 is the newest before the original and takes the tick, while v2 keeps its "(sent)"
    // mark without one. The starting tick goes by age and not by who sent the version.
    compare(window_, "Lease", 4, 5);
    EXPECT_EQ(offered(), (std::vector<std::string>{"[x] v3 · Their mark-up", "[ ] v2 · Our draft (sent)",
                                                   "[ ] v1 · Heads of terms"}));
    // A version whose file is gone is not offered.
    fs::remove(version("Lease", 3));
    // With v3 gone the starting tick moves on to v2, since the user has not yet made a choice of
    // their own.
    EXPECT_EQ(offered(), (std::vector<std::string>{"[x] v2 · Our draft (sent)", "[ ] v1 · Heads of terms"}));
}

TEST_F(EarlierVersions, TheDocumentMenuOffersThemAfterTheIssuesListAndBeforeTheMemo) {
    compare(window_, "Lease", 3, 5);
    const std::vector<MenuEntryModel> menu = document_menu(document_menu_state(window_.view, window_.services()));
    // The entries are counted from the end of the menu, so additions at its front do not disturb
    // the test. The size is unsigned, and without this check a shorter menu would make the
    // subtraction wrap round.
    ASSERT_GE(menu.size(), 3u);
    EXPECT_EQ(menu[menu.size() - 3].label, "Export issues list…");
    EXPECT_EQ(menu[menu.size() - 2].label, "Export PDF with earlier versions");
    EXPECT_EQ(testing::entry_labels(menu[menu.size() - 2].submenu),
              (std::vector<std::string>{"Also compare with", "[x] v2 · Our draft (sent)", "[ ] v1 · Heads of terms",
                                        "---", "Export PDF…"}));
    EXPECT_EQ(menu.back().label, "Key changes memo");
}

TEST_F(EarlierVersions, TicksFollowTheUserAndTheReportFollowsTheOfferedOrder) {
    compare(window_, "Lease", 3, 5);
    std::vector<MenuEntryModel> menu;
    earlier_versions_menu(menu, earlier_versions_of_comparison(window_.view));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Export PDF with earlier versions");
    EXPECT_EQ(testing::entry_labels(menu[0].submenu),
              (std::vector<std::string>{"Also compare with", "[x] v2 · Our draft (sent)", "[ ] v1 · Heads of terms",
                                        "---", "Export PDF…"}));
    // Unticking the only ticked one: nothing ticked, the export off and doing nothing.
    menu[0].submenu[1].action(window_.view, window_.services());
    // An empty choice made by the user is kept: the starting tick on v2 does not come back.
    EXPECT_EQ(offered(), (std::vector<std::string>{"[ ] v2 · Our draft (sent)", "[ ] v1 · Heads of terms"}));
    std::vector<MenuEntryModel> unticked;
    earlier_versions_menu(unticked, earlier_versions_of_comparison(window_.view));
    EXPECT_EQ(testing::entry_labels(unticked[0].submenu).back(), "Export PDF… (off)");
    start_earlier_report(window_.view, window_.services());
    EXPECT_TRUE(window_.dialogs.empty());
    // v1 ticked, then v2 again: v2 still comes first.
    toggle_earlier_version(window_.view, window_.services(), version("Lease", 1));
    // Ticked in the order v1, v2 on purpose, so that a list kept in the order of the clicks would
    // fail the next check.
    toggle_earlier_version(window_.view, window_.services(), version("Lease", 2));
    EXPECT_EQ(offered(), (std::vector<std::string>{"[x] v2 · Our draft (sent)", "[x] v1 · Heads of terms"}));
    // The offered versions are first cut down to the ticked ones, then turned into what the report
    // needs. The "(sent)" of the menu is not part of the caption printed in the report.
    const std::vector<EarlierReportEntry> entries =
        earlier_report_entries(window_.view, keep_chosen_versions(earlier_versions_of_comparison(window_.view)));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, version("Lease", 2));
    EXPECT_EQ(entries[0].caption, "v2 · Our draft");
    EXPECT_TRUE(entries[0].mark_untracked);  // the last version we sent, against the buyer's draft
    EXPECT_FALSE(entries[1].mark_untracked);
    // The reviews come from the project's own folder, not from the one that SetUp names in the
    // environment.
    EXPECT_EQ(entries[1].reviews, matter_ / ".vantorel" / "reviews");

    // The ticks outlive the comparison: another pair shows only those paths ticked.
    compare(window_, "Lease", 4, 5);
    // v3 is the newest here but stays unticked: once the user has chosen, the starting tick no
    // longer applies.
    EXPECT_EQ(offered(), (std::vector<std::string>{"[ ] v3 · Their mark-up", "[x] v2 · Our draft (sent)",
                                                   "[x] v1 · Heads of terms"}));
}

TEST_F(EarlierVersions, TheReportHoldsTheOpenComparisonThenEachTickedVersionNewestFirst) {
    compare(window_, "Lease", 3, 5);
    // The first toggle adds to the starting tick and does not replace it, so v2 stays. The report
    // compares v5 with v3, then with v2, then with v1.
    toggle_earlier_version(window_.view, window_.services(), version("Lease", 1));
    start_earlier_report(window_.view, window_.services());
    ASSERT_EQ(window_.dialogs.size(), 1u);
    // The name comes from the revised version and the folder is that of the document, whereas the
    // documents report takes both from the project.
    EXPECT_EQ(window_.dialog_prompts.back(), "Lease v5-comparison.pdf");
    EXPECT_EQ(window_.save_folders.back(), matter_ / "Lease");
    const fs::path target = root_ / "Lease v5-comparison.pdf";
    answer(window_, target);
    window_.run_jobs();
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{{Kind::Success, "PDF report saved to " + target.string()}}));
    if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed: the report is not read";
    expect_fonts_embedded(target);
    const std::string text = pdf_text(target);
    const std::vector<std::size_t> at = text_positions(
        text,
        {"Compared with v3 · Their mark-up", "Compared with v2 · Our draft", "Compared with v1 · Heads of terms"});
    // Must come before the order is compared: a missing last text gives npos, which is larger than
    // any offset and would pass as the last in order.
    for (std::size_t position : at) ASSERT_NE(position, std::string::npos) << text;
    EXPECT_LT(at[0], at[1]) << text;
    EXPECT_LT(at[1], at[2]) << text;
    // The rounds are marked on the older comparisons.
    EXPECT_NE(text.find("Changed after a newer version"), std::string::npos) << text;
}

TEST_F(EarlierVersions, AVersionGoneBeforeTheJobOrATickedVersionAsTargetWritesNothing) {
    compare(window_, "Lease", 3, 5);
    // The target is the ticked version.
    start_earlier_report(window_.view, window_.services());
    // v2 is neither side of the open comparison of v3 with v5, so it is refused as a version that
    // the report would read.
    answer(window_, version("Lease", 2));
    EXPECT_TRUE(window_.jobs.empty());
    EXPECT_EQ(texts(window_, Kind::Error),
              std::vector<std::string>{
                  fmt::format("Could not write {}: the report would overwrite one of the compared documents",
                              version("Lease", 2).string())});
    // The ticked version is removed between the tick and the job.
    window_.shown.clear();
    start_earlier_report(window_.view, window_.services());
    const fs::path target = root_ / "report.pdf";
    // The job is queued while v2 still exists and run after its removal, so the failure arises
    // when the job reads the file and not when the target is checked.
    answer(window_, target);
    fs::remove(version("Lease", 2));
    window_.run_jobs();
    ASSERT_EQ(texts(window_, Kind::Error).size(), 1u);
    const std::string error = texts(window_, Kind::Error)[0];
    // A search from the end that is limited to position 0 tests whether the message starts with
    // this text. What follows the path, such as the reason for the failure, is left open.
    EXPECT_EQ(error.rfind(fmt::format("Could not write {}: could not open {}: cannot read {}", target.string(),
                                      version("Lease", 2).string(), version("Lease", 2).string()),
                          0),
              0u)
        << error;
    // A failed job must not leave an empty or partly written report behind.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(EarlierVersions, AnEarlierComparisonWithoutItsWordCommentsIsWrittenAndSaysSo) {
    // SetUp has already opened the project, but v1 is not read until the report is made, so it can
    // still be replaced here.
    ASSERT_TRUE(save_package(with_unreadable_comments(test::docx(test::lease_rounds()[0])), version("Lease", 1)));
    compare(window_, "Lease", 3, 5);
    toggle_earlier_version(window_.view, window_.services(), version("Lease", 1));
    // v2 starts out ticked, so this second toggle takes it out: {v2} becomes {v2, v1} and then
    // {v1}. The report has one earlier comparison, the one with the unreadable comments.
    toggle_earlier_version(window_.view, window_.services(), version("Lease", 2));
    window_.view.show_comments = true;
    start_earlier_report(window_.view, window_.services());
    const fs::path target = root_ / "report.pdf";
    answer(window_, target);
    window_.run_jobs();
    // The warning names the version concerned by its caption, so the reader knows which comparison
    // lacks comments. The exact match also rules out a success notice beside it.
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{
                  {Kind::Warning, fmt::format("PDF report saved to {}. It leaves out the Word comments of its "
                                              "comparison with v1 · Heads of terms, which could not be read.",
                                              target.string())}}));
    EXPECT_TRUE(fs::exists(target));
}

}  // namespace
}  // namespace vantorel
