// Finishing the job from the window, with fake services: saving the redline
// (the dialog's suggestion, the target checks, the write and its notice, a
// save that outlives its comparison, the refusals the command line makes),
// the PDF of two presentations, the document menu, the notices of the
// background file tasks, the toolbar's controls, documents arriving
// together and the window's shares of width.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app_fixtures.h"
#include "fake_services.h"
#include "matter_folder.h"
#include "panel/fixture.h"
#include "process.h"
#include "sample_comparison.h"
#include "support/base/file.h"
#include "support/libreoffice.h"
#include "support/tools.h"
#include "ui/app/assembly/window_start.h"
#include "ui/kit/ipc/request.h"
#include "ui/kit/toolkit/actions.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/file_tasks.h"
#include "ui/window/compare_window/folder_browser.h"
#include "ui/window/compare_window/untracked_marks.h"
#include "ui/window/exports/comparison_exports.h"
#include "ui/window/exports/redline_save.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/document_menu.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui/window/window_views/toolbar.h"
#include "ui/window/window_views/toolbar_widgets.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::kFixtures;
using Kind = kit::NotificationKind;

// Collects bare file names, directories included, without descending into them. Comparing the
// whole set lets a test notice a leftover temporary file as well as a missing output, and the set
// makes the order of the directory listing irrelevant.
std::set<std::string> folder_names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Finds a visible control by id and returns null for one that is absent or hidden, so a test can
// check "not shown" with EXPECT_FALSE. The pointer leads into the model's own list: it holds only
// while that model lives, which for a temporary model means until the end of the same expression.
const ToolbarControl* toolbar_control(const ToolbarModel& model, const std::string& id) {
    for (const ToolbarControl& c : model.controls)
        if (c.id == id && c.visible) return &c;
    return nullptr;
}

// Fills the result a finished file task hands back, with defaults for a plain success. What the
// count means depends on the task: documents in a report, changes in a memo, comments in a copy.
// The last number is how many of the memo's changes are not marked reviewed.
FileTaskResult task_result(FileTask task, fs::path path, std::optional<std::string> error = std::nullopt,
                           std::size_t count = 0, std::size_t not_reviewed = 0) {
    return FileTaskResult{task, std::move(path), std::move(error), count, not_reviewed};
}

// Starts each test with a finished comparison of two real Word documents. The original lies in the
// test's root folder and the revised one in a subfolder, so a suggested save folder shows which of
// the two documents it was taken from.
class SavingTheRedline : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        // Set before the view is built, so that whatever the window does with reviews from then on
        // points inside the test's own folder.
        env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        deals_ = root_ / "Deals";
        fs::create_directories(deals_);
        original_ = root_ / "Lease terms v1.docx";
        revised_ = deals_ / "Lease terms.docx";
        fs::copy_file(kFixtures / "offer-original.docx", original_);
        fs::copy_file(kFixtures / "offer-revised.docx", revised_);
        window_.view = build_app_view({original_, revised_}, std::nullopt, window_.services());
        // The fake window only queues background work. The comparison queued by build_app_view
        // runs here, and its result is applied before the check below.
        window_.run_jobs();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // the finished comparison through done() without checking it first.
        ASSERT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done) << window_.view.comparison.message;
    }

    // Valid only while a finished comparison is held. It reads the window's current comparison at
    // every call, so after a new run it returns the new result, and a reference kept from before
    // must not be used.
    const AppliedComparison& done() { return *window_.view.comparison.done; }

    // Ctrl+S, and the dialog's answer.
    void save_as(std::optional<fs::path> target) {
        // Answered dialogs stay in the list, so a new dialog is recognised by the count growing by
        // one and is always the last element.
        const std::size_t dialogs = window_.dialogs.size();
        save_command(window_.view, window_.services());
        // A fatal failure here returns from this helper only; the test that called it goes on.
        ASSERT_EQ(window_.dialogs.size(), dialogs + 1);
        // Plays the user's answer: a path is the chosen target, while no value stands for a
        // cancelled dialog. Any write is left in the job queue, so the caller decides when it
        // happens by calling run_jobs.
        window_.dialogs.back()(window_.view, window_.services(), std::move(target));
    }

    testing::Environment env_;
    testing::FakeWindow window_;
    fs::path deals_;
    fs::path original_;
    fs::path revised_;
};

// Each refused target reaches a compared document by another route or has no folder to go to. The
// checks show that the refusal comes straight from the dialog's answer: a warning appears, the
// save state stays NotSaved and no job is queued.
TEST_F(SavingTheRedline, CtrlSOffersItBesideTheRevisedDocumentAndRefusesTheDocuments) {
    // Nothing before a comparison is done.
    testing::FakeWindow empty;
    // With no finished comparison, save_command returns without opening a dialog.
    save_command(empty.view, empty.services());
    EXPECT_TRUE(empty.dialogs.empty());

    const fs::path link = root_ / "link.docx";
    // The link has a name and folder of its own, so comparing path strings would not reveal that
    // it leads to the revised document.
    fs::create_symlink(revised_, link);
    const fs::path hard = root_ / "hard.docx";
    // A hard link cannot be resolved to another path. Only the file's identity on disk shows that
    // it is the original document.
    fs::create_hard_link(original_, hard);
    struct Refused {
        fs::path target;
        std::string message;
    };
    // The third row spells the revised document's path with "..", so it must be recognised
    // although the string differs. The fourth is refused for its missing folder, with the folder
    // named in the message.
    for (const Refused& refused : std::vector<Refused>{
             {link, "The redline would overwrite one of the documents."},
             {hard, "The redline would overwrite one of the documents."},
             {deals_ / ".." / "Deals" / "Lease terms.docx", "The redline would overwrite one of the documents."},
             {root_ / "Missing" / "x.docx", "Output folder does not exist: " + (root_ / "Missing").string()},
         }) {
        // Cleared for every row, so the exact comparison below sees only this row's notice.
        window_.shown.clear();
        save_as(refused.target);
        // The suggestion comes from the revised document: its folder, and its name "Lease terms"
        // with "-redline.docx" added. It stays the same for each row, because a refused target is
        // not remembered.
        EXPECT_EQ(window_.save_folders.back(), deals_);
        EXPECT_EQ(window_.dialog_prompts.back(), "Lease terms-redline.docx");
        EXPECT_EQ(window_.dialog_filters.back(), "Word documents (*.docx)");
        EXPECT_EQ(window_.shown, (std::vector<kit::Notification>{{Kind::Warning, refused.message}})) << refused.target;
        EXPECT_EQ(done().redline_save.kind, RedlineSave::Kind::NotSaved);
        EXPECT_TRUE(window_.jobs.empty());
    }
    // A file renamed over the link would have replaced the link itself, and read_symlink would
    // then fail.
    EXPECT_EQ(fs::read_symlink(link), revised_);
    EXPECT_EQ(fs::file_size(hard), fs::file_size(original_));
}

// Follows one save through its states: Saving while the job is queued, Saved once it has run, then
// the controls that depend on the saved path, and at last the suggestion for the next save.
TEST_F(SavingTheRedline, TheWriteIsAnnouncedAndTheNextSaveStartsWhereItWent) {
    const fs::path target = deals_ / "Lease terms-redline.docx";
    save_as(target);
    EXPECT_EQ(done().redline_save.kind, RedlineSave::Kind::Saving);
    // A model is a snapshot of the window's state. This one is taken before the job runs and keeps
    // showing the busy state, which is why it can still be asked about "open-result" after the
    // write has ended.
    const ToolbarModel saving = toolbar_model(window_.view, window_.services(), 1200);
    ASSERT_TRUE(toolbar_control(saving, "save-result"));
    EXPECT_TRUE(toolbar_control(saving, "save-result")->busy);
    EXPECT_FALSE(toolbar_control(saving, "save-result")->enabled);
    // Ctrl+S while the first save is written does nothing.
    const std::size_t dialogs = window_.dialogs.size();
    // The state is still Saving because the job has not run. A second dialog here could lead to
    // two writes for one comparison.
    save_command(window_.view, window_.services());
    EXPECT_EQ(window_.dialogs.size(), dialogs);

    ASSERT_EQ(window_.jobs.size(), 1u);
    window_.run_jobs();
    EXPECT_EQ(done().redline_save.kind, RedlineSave::Kind::Saved);
    EXPECT_EQ(done().redline_save.path, target);
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{{Kind::Success, "Redline saved as Lease terms-redline.docx"}}));
    // Written through a file of its own that is gone once renamed.
    EXPECT_EQ(folder_names(deals_), (std::set<std::string>{"Lease terms.docx", "Lease terms-redline.docx"}));
    EXPECT_GT(fs::file_size(target), 0u);

    // "open-result" beside "save-result" opens the file, which the menu shows.
    EXPECT_FALSE(toolbar_control(saving, "open-result")->enabled);
    // Built again, since the earlier snapshot knows nothing of the finished save. The saved path
    // is what enables "open-result" and gives its tooltip.
    const ToolbarModel saved = toolbar_model(window_.view, window_.services(), 1200);
    ASSERT_TRUE(toolbar_control(saved, "save-result"));
    EXPECT_TRUE(toolbar_control(saved, "save-result")->enabled);
    ASSERT_TRUE(toolbar_control(saved, "open-result"));
    EXPECT_TRUE(toolbar_control(saved, "open-result")->enabled);
    EXPECT_EQ(toolbar_control(saved, "open-result")->tooltip, "Open " + target.string() + " (saved)");
    toolbar_control(saved, "open-result")->click(window_.view, window_.services());
    EXPECT_EQ(window_.opened, (std::vector<fs::path>{target}));
    // Entry 0 is "Save as…" and entry 1 "Show in folder". The second is enabled only because the
    // state now carries a saved path.
    const std::vector<MenuEntryModel> menu = document_menu(document_menu_state(window_.view, window_.services()));
    ASSERT_EQ(menu[1].label, "Show in folder");
    ASSERT_TRUE(menu[1].enabled);
    menu[1].action(window_.view, window_.services());
    EXPECT_EQ(window_.shown_in_folder, (std::vector<fs::path>{target}));

    // The next save suggests where the last one went.
    const fs::path elsewhere = root_ / "For Ann.docx";
    // Saved to another folder under another name, so the next suggestion can be told apart from
    // both the default one and the first save.
    save_as(elsewhere);
    window_.run_jobs();
    // A cancelled dialog is enough to read the suggestion. It also leaves the recorded path at the
    // last real save, as the final check shows.
    save_as(std::nullopt);
    EXPECT_EQ(window_.save_folders.back(), root_);
    EXPECT_EQ(window_.dialog_prompts.back(), "For Ann.docx");
    EXPECT_EQ(done().redline_save.path, elsewhere);
}

// A save belongs to the comparison it was started from. The test holds back the first save's job,
// lets a new comparison finish and start its own save, and then ends the old one: the new
// comparison's state must not change.
TEST_F(SavingTheRedline, ASaveOutlivingItsComparisonIsNotRecordedOnTheNextOne) {
    const fs::path first = root_ / "first.docx";
    save_as(first);
    ASSERT_EQ(window_.jobs.size(), 1u);
    // Compared again while the first save is written; then saved again.
    start_compare_run(window_.view, window_.services());
    ASSERT_EQ(window_.jobs.size(), 2u);
    // The queue now holds the save first and the new comparison second. Taking the save out lets
    // run_jobs finish the comparison alone, which is the order of events this test needs.
    std::function<ViewTask()> first_save = std::move(window_.jobs.front());
    window_.jobs.pop_front();
    window_.run_jobs();
    // The new comparison starts with no save recorded, although one from the old comparison is
    // still pending.
    ASSERT_EQ(done().redline_save.kind, RedlineSave::Kind::NotSaved);
    const fs::path second = root_ / "second.docx";
    save_as(second);
    ASSERT_EQ(done().redline_save.kind, RedlineSave::Kind::Saving);

    // The first save ends: its file is there, the window says nothing of it.
    first_save()(window_.view, window_.services());
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(done().redline_save.kind, RedlineSave::Kind::Saving);
    EXPECT_TRUE(window_.shown.empty());
    // Only the second save is left in the queue. Its path and its single notice show that the late
    // first save neither took its place nor added a message.
    window_.run_jobs();
    EXPECT_EQ(done().redline_save.path, second);
    EXPECT_EQ(window_.shown, (std::vector<kit::Notification>{{Kind::Success, "Redline saved as second.docx"}}));
}

// Forces the failure at the last step, when the finished file is moved to its target. The error is
// kept in the save state and shown as a toolbar alert, not as a notification.
TEST_F(SavingTheRedline, AFailedWriteIsShownAndLeavesWhatWasThere) {
    // A folder where the file should go: the rename fails, nothing is left behind.
    const fs::path target = root_ / "taken.docx";
    // The subfolder makes the target a directory that is not empty, which a file cannot replace by
    // renaming. It also gives the test something to find unharmed afterwards.
    fs::create_directories(target / "inside");
    save_as(target);
    window_.run_jobs();
    ASSERT_EQ(done().redline_save.kind, RedlineSave::Kind::SaveFailed);
    EXPECT_FALSE(done().redline_save.error.empty());
    EXPECT_TRUE(window_.shown.empty());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // Three names and no more: the file written before the failed rename has been removed.
    EXPECT_EQ(folder_names(root_), (std::set<std::string>{"Deals", "Lease terms v1.docx", "taken.docx"}));
    const std::vector<ToolbarAlert> alerts = toolbar_alerts(window_.view);
    // Fatal, because the next lines index the first alert.
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].title, "Could not save the redline");
    EXPECT_EQ(alerts[0].message, done().redline_save.error);
}

// Reads the saved redline with two independent programs. Each is optional on the machine running
// the tests, so the Python check comes first and still runs when LibreOffice leads to a skip.
TEST_F(SavingTheRedline, LibreOfficeAndPythonDocxOpenIt) {
    // One change carries a note: the copy carries it as a Word comment.
    window_.prefs.reviewer = "   ";
    // Set before the save, since the note is written into the copy as a comment. Only one entry
    // has a note, so exactly one comment is expected in both readers.
    window_.view.review_state.review.entries[0].note = "Check the rent";
    const fs::path target = deals_ / "Lease terms-redline.docx";
    save_as(target);
    window_.run_jobs();
    ASSERT_EQ(done().redline_save.kind, RedlineSave::Kind::Saved) << done().redline_save.error;

    if (test::have_python_module("docx")) {
        const test::CommandOutput read = test::run_command(
            "/usr/bin/python3 " + test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") + " " +
            test::shell_quoted(target));
        ASSERT_EQ(read.status, 0) << read.out;
        const nlohmann::json docx = nlohmann::json::parse(read.out);
        EXPECT_FALSE(docx.at("paragraphs").empty());
        EXPECT_EQ(docx.at("comments"), nlohmann::json::array({"Check the rent"}));
    }

    // All three documents are read by the same tool in the same way, so quirks in how it extracts
    // text affect both sides of the comparisons alike.
    const test::LibreOfficeTexts lo = test::libreoffice_texts({target, revised_, original_});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    const nlohmann::json& redline = lo.json.at(target.string());
    EXPECT_EQ(redline.at("lo_error"), "");
    EXPECT_GT(redline.at("redlines").get<int>(), 0);
    // The central property of a redline: accepting all its changes gives the revised text, and
    // rejecting them all gives the original. An edit left untracked would show up in both texts
    // and break one of the two comparisons.
    EXPECT_EQ(redline.at("accept"), lo.json.at(revised_.string()).at("text"));
    EXPECT_EQ(redline.at("reject"), lo.json.at(original_.string()).at("text"));
    ASSERT_EQ(redline.at("comments").size(), 1u);
    EXPECT_EQ(redline.at("comments")[0].at("author"), default_author_name());
}

// Presentations produce no redline. The empty redline member decides what the toolbar offers and
// which file the save command writes: here the PDF report takes its place.
TEST_F(SavingTheRedline, TwoPresentationsExportTheirPdfInstead) {
    const fs::path decks = root_ / "Decks";
    fs::create_directories(decks);
    fs::copy_file(kFixtures / "deck-original.pptx", decks / "Deck v1.pptx");
    fs::copy_file(kFixtures / "deck-revised.pptx", decks / "Deck v2.pptx");
    // A window of its own, so its dialogs and notices start empty. The fixture's Word comparison
    // in window_ has run in SetUp but is not used here.
    testing::FakeWindow window;
    window.view = build_app_view({decks / "Deck v1.pptx", decks / "Deck v2.pptx"}, std::nullopt, window.services());
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    ASSERT_FALSE(window.view.comparison.done->redline);

    const ToolbarModel model = toolbar_model(window.view, window.services(), 1200);
    // toolbar_control returns null for a control that is hidden, so this covers both ways of not
    // offering a redline.
    EXPECT_FALSE(toolbar_control(model, "save-result"));
    ASSERT_TRUE(toolbar_control(model, "export-pdf-result"));
    EXPECT_TRUE(toolbar_control(model, "export-pdf-result")->enabled);

    // The same command as for Word documents. It picks the PDF export from the comparison, with
    // "-comparison.pdf" added to the revised deck's name instead of "-redline.docx".
    save_command(window.view, window.services());
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_EQ(window.save_folders.back(), decks);
    EXPECT_EQ(window.dialog_prompts.back(), "Deck v2-comparison.pdf");
    EXPECT_EQ(window.dialog_filters.back(), "PDF files (*.pdf)");
    const fs::path pdf = decks / "Deck v2-comparison.pdf";
    window.dialogs.back()(window.view, window.services(), pdf);
    window.run_jobs();
    EXPECT_EQ(window.shown, (std::vector<kit::Notification>{{Kind::Success, "PDF report saved to " + pdf.string()}}));
    // The checks on the save itself come first, so they still count where pdftotext is missing and
    // only the reading of the text is skipped.
    if (!test::have_command("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    // The "-" sends the extracted text to standard output, from where it can be searched.
    const test::CommandOutput text = test::run_command("pdftotext " + test::shell_quoted(pdf) + " -");
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("reviews"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("writes"), std::string::npos) << text.out;
}

// The window's writers refuse what the command line refuses of the same
// output over the same pair, in its words, and leave the file as it was.
class GuardedSaves : public testing::MatterFolderTest {
protected:
    void SetUp() override {
        MatterFolderTest::SetUp();
        original_ = offer_ / "Offer v2.docx";
        revised_ = offer_ / "Offer v3.docx";
        make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {}, "");
        window_.view = build_app_view({original_, revised_}, std::nullopt, window_.services());
        window_.run_jobs();
        ASSERT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done) << window_.view.comparison.message;
    }

    // The command line's refusal: its error line without "error: ".
    static std::string command_line_refusal(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{VANTOREL_CLI_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const testing::ProcessResult ran = testing::run_process(argv);
        EXPECT_NE(ran.status, 0) << ran.out;
        EXPECT_TRUE(ran.err.starts_with("error: ") && ran.err.ends_with("\n")) << ran.err;
        // Drops the 7 characters of "error: " and the final newline: "error: boom\n" has 12
        // characters, so substr(7, 4) gives "boom". Output of 8 characters or fewer is returned
        // whole, which also keeps the subtraction from going below zero.
        return ran.err.size() > 8 ? ran.err.substr(7, ran.err.size() - 8) : ran.err;
    }

    testing::FakeWindow window_;
    fs::path original_;
    fs::path revised_;
};

// For each writer and target, the test records the file's contents, gets the command line's
// refusal, lets the window try the same write and compares the two messages. The file must be
// unchanged after both attempts.
TEST_F(GuardedSaves, EachWriterRefusesAsTheCommandLineDoes) {
    const fs::path version = offer_ / "Offer v1.docx";
    const fs::path notes = root_ / "notes.txt";
    std::ofstream(notes) << "my own notes\n";
    const fs::path not_word = root_ / "x.docx";
    std::ofstream(not_word) << "not a Word document\n";
    const fs::path kept = root_ / "kept.docx";
    fs::copy_file(kFixtures / "offer-original.docx", kept);
    const fs::path linked = root_ / "linked.docx";
    // A second name for the same file. The link count checked after the loop tells whether either
    // name was replaced.
    fs::create_hard_link(kept, linked);

    enum class Writer { Redline, Report, Review, CopyWithComments, CommentsBrief };
    struct Row {
        Writer writer;
        fs::path target;
    };
    // The redline is tried over every kind of target: a project version, the project file, a text
    // file, a .docx that is not a Word document and a hard-linked document. The other writers are
    // tried over the project version only.
    const std::vector<Row> rows{
        {Writer::Redline, version},  {Writer::Redline, project_file()},   {Writer::Redline, notes},
        {Writer::Redline, not_word}, {Writer::Redline, linked},           {Writer::Report, version},
        {Writer::Review, version},   {Writer::CopyWithComments, version}, {Writer::CommentsBrief, version},
    };
    const std::string original = original_.string(), revised = revised_.string();
    for (const Row& row : rows) {
        const std::string target = row.target.string();
        SCOPED_TRACE(::testing::Message() << static_cast<int>(row.writer) << " over " << target);
        // Read before the command line runs, so the comparison at the end of the row covers its
        // attempt as well as the window's.
        const Result<std::string> before = read_file(row.target);
        ASSERT_TRUE(before);
        window_.shown.clear();
        switch (row.writer) {
        case Writer::Redline: {
            const std::string refusal = command_line_refusal({"compare", original, revised, "-o", target});
            // Goes past the dialog and its own target checks. The refusal is therefore met by the
            // job, and ends up in the save state as SaveFailed with no notification.
            save_redline_to(window_.view, window_.services(), row.target);
            window_.run_jobs();
            const RedlineSave& save = window_.view.comparison.done->redline_save;
            EXPECT_EQ(save.kind, RedlineSave::Kind::SaveFailed);
            EXPECT_EQ(save.error, refusal);
            EXPECT_TRUE(window_.shown.empty());
            break;
        }
        case Writer::Report:
        case Writer::Review: {
            // The review's Markdown has no command of its own: refused as the report is, under its own name.
            std::string refusal = command_line_refusal({"compare", original, revised, "--pdf", target});
            if (row.writer == Writer::Review) {
                ASSERT_TRUE(refusal.starts_with("the PDF report ")) << refusal;
                // "the PDF report" is 14 characters long, so the space after it stays and the rest
                // of the sentence follows the new name. The check above makes sure that these are
                // the characters being replaced.
                refusal.replace(0, 14, "the Markdown review");
                export_review(window_.view, window_.services());
            } else {
                export_comparison_report(window_.view, window_.services());
            }
            // Both exports open a dialog first and queue the write only once it is answered. The
            // refusal then comes back as an error notice with the target's path in front.
            window_.dialogs.back()(window_.view, window_.services(), row.target);
            window_.run_jobs();
            EXPECT_EQ(window_.shown,
                      (std::vector<kit::Notification>{{Kind::Error, "Could not write " + target + ": " + refusal}}));
            break;
        }
        case Writer::CopyWithComments:
            // No jobs are run in this case or the next: the refusal is shown directly by the call,
            // in the command line's words with nothing added.
            finish_copy_with_comments(window_.view, window_.services(), revised_, std::nullopt, "Ann", row.target);
            EXPECT_EQ(window_.shown,
                      (std::vector<kit::Notification>{
                          {Kind::Error, command_line_refusal({"comments", "export", revised, "-o", target})}}));
            break;
        case Writer::CommentsBrief:
            finish_comments_brief(window_.view, window_.services(), revised_, "# Comments\n", row.target);
            EXPECT_EQ(window_.shown,
                      (std::vector<kit::Notification>{
                          {Kind::Error, command_line_refusal({"comments", "export", revised, "--markdown", target})}}));
            break;
        }
        // A file that can no longer be read counts as empty and so fails too. EXPECT_TRUE is used
        // on the comparison so that a failure does not print the contents of whole documents.
        EXPECT_TRUE(read_file(row.target).value_or("") == *before) << "the file was written over";
    }
    // Renaming a new file over either name would give that name a file of its own and lower the
    // count to 1, even if the contents were the same.
    EXPECT_EQ(fs::hard_link_count(linked), 2u);
    EXPECT_TRUE(window_.jobs.empty());
}

// Flattens a menu into strings so that order, separators and enabled state can be compared in one
// go: a separator becomes "---" and a disabled entry gets " (off)" after its label.
std::vector<std::string> menu_labels(const std::vector<MenuEntryModel>& menu) {
    std::vector<std::string> out;
    for (const MenuEntryModel& entry : menu) {
        std::string label = entry.separator ? "---" : entry.label;
        if (!entry.separator && !entry.enabled) label += " (off)";
        out.push_back(label);
    }
    return out;
}

// Builds the menu from hand-made states, without a window. The deck and saving states are copies
// of the word state with a few fields changed, so each difference in the labels comes from those
// fields.
TEST(DocumentMenu, EntriesForEachKindOfComparison) {
    DocumentMenuState word;
    word.comparison_held = true;
    word.turn_possible = true;
    word.review_entries = 3;
    word.declined = 2;
    // What the features add comes after the window's own entries.
    word.added = {menu_item_entry("Added", "", true, {})};
    DocumentMenuState deck = word;
    // Without a redline, the save, folder and turn entries go along with their separators, and so
    // does "Export PDF…". The review export and the added entries remain.
    deck.no_redline = true;
    deck.turn_possible = false;
    DocumentMenuState saving = word;
    saving.saving = true;
    // A path from an earlier save keeps "Show in folder" enabled while a new save is being written
    // and "Save as…" is off.
    saving.saved_output = "/m/b-redline.docx";
    saving.turn_possible = false;
    // Changes the label of the turn entry from "Save working copy…" to "Start our turn".
    saving.revised_in_project = true;
    struct Case {
        const char* name;
        DocumentMenuState state;
        std::vector<std::string> labels;
    };
    for (const Case& c : std::vector<Case>{
             {"two presentations", deck, {"Export review…", "Added"}},
             {"two Word documents",
              word,
              {"Save as…", "Show in folder (off)", "---", "Save working copy… (2 declined)", "---", "Export PDF…",
               "Export review…", "Added"}},
             {"a project's version, being saved",
              saving,
              {"Save as… (off)", "Show in folder", "---", "Start our turn (2 declined) (off)", "---", "Export PDF…",
               "Export review…", "Added"}},
         })
        EXPECT_EQ(menu_labels(document_menu(c.state)), c.labels) << c.name;

    const std::vector<MenuEntryModel> menu = document_menu(word);
    EXPECT_EQ(menu[0].shortcut_action, "compare_window::SaveRedline");
    EXPECT_EQ(menu[1].icon, "icons/folder-open.svg");
    // Separators take up positions too: entry 2 is one, so the turn entry is at index 3.
    EXPECT_EQ(menu[3].icon, "icons/file-plus.svg");
    // With nothing declined the count is left out entirely, instead of showing "(0 declined)".
    EXPECT_EQ(turn_entry_label(false, 0), "Save working copy…");
    EXPECT_EQ(turn_entry_label(true, 0), "Start our turn");
}

TEST(DocumentMenu, TheStateIsTakenFromTheWindow) {
    testing::FakeWindow window;
    testing::open_comparison(window.view, testing::sample());
    // An empty package is enough, because the menu state only asks whether the comparison has a
    // redline.
    window.view.comparison.done->redline = std::make_shared<const Package>();
    // Two declined and one accepted decision: the declined count becomes 2, while the review count
    // takes all three entries.
    window.view.review_state.review.entries[0].decision = ChangeDecision::Decline;
    window.view.review_state.review.entries[4].decision = ChangeDecision::Decline;
    window.view.review_state.review.entries[2].decision = ChangeDecision::Accept;
    const DocumentMenuState state = document_menu_state(window.view, window.services());
    EXPECT_EQ(state.declined, 2u);
    EXPECT_EQ(state.review_entries, 3u);
    EXPECT_TRUE(state.comparison_held);
    EXPECT_FALSE(state.no_redline);
    EXPECT_FALSE(state.revised_in_project);
    // The features add the issues list (off without a project) and the memo's submenu.
    EXPECT_EQ(
        menu_labels(document_menu(state)),
        (std::vector<std::string>{"Save as…", "Show in folder (off)", "---", "Save working copy… (2 declined)", "---",
                                  "Export PDF…", "Export review…", "Export issues list… (off)", "Key changes memo"}));
    EXPECT_TRUE(document_menu(state).back().is_submenu);
    // A project whose issues list is read: its first issue turns "Export issues list…" on.
    const auto issues_entry = [&] { return document_menu(document_menu_state(window.view, window.services()))[7]; };
    window.view.project_pane.project = Project{};
    // A list that has been read but holds no issues is not enough to enable the export.
    window.view.project_pane.issues_pane.issues = IssueList{};
    EXPECT_FALSE(issues_entry().enabled);
    window.view.project_pane.issues_pane.issues->issues.push_back(Issue{});
    EXPECT_EQ(issues_entry().label, "Export issues list…");
    EXPECT_TRUE(issues_entry().enabled);
    // Our turn's entry, off while a turn is written, starts the turn through the window's hook.
    window.view.turn_running = true;
    EXPECT_FALSE(document_menu(document_menu_state(window.view, window.services()))[3].enabled);
    window.view.turn_running = false;
    // Works on a copy of the services with the hook replaced by a counter, so that running the
    // entry's action can be observed without a turn being written.
    Services services = window.services();
    int turns = 0;
    services.start_turn = [&turns](WindowState&, const Services&) { ++turns; };
    const MenuEntryModel turn = document_menu(document_menu_state(window.view, services))[3];
    ASSERT_TRUE(turn.enabled);
    turn.action(window.view, services);
    EXPECT_EQ(turns, 1);
}

// Covers the notice texts as a table. Counts choose between singular and plural, and a memo with
// unreviewed changes becomes a warning instead of a success. Whether the folder is listed again
// depends on the task alone, so a failed report refreshes it just like a finished one.
TEST(FileTasks, EachTaskHasItsNotices) {
    const fs::path path = "/m/out/Lease.pdf";
    struct Case {
        FileTaskResult result;
        kit::Notification notice;
        bool refreshes;
    };
    for (const Case& c : std::vector<Case>{
             {task_result(FileTask::ComparisonReport, path),
              {Kind::Success, "PDF report saved to /m/out/Lease.pdf"},
              true},
             {task_result(FileTask::ComparisonReport, path, "disk full"),
              {Kind::Error, "Could not write /m/out/Lease.pdf: disk full"},
              true},
             {task_result(FileTask::DocumentsReport, path, std::nullopt, 1),
              {Kind::Success, "PDF report of 1 document saved to /m/out/Lease.pdf"},
              true},
             {task_result(FileTask::DocumentsReport, path, std::nullopt, 3),
              {Kind::Success, "PDF report of 3 documents saved to /m/out/Lease.pdf"},
              true},
             {task_result(FileTask::KeyChangesMemo, path, std::nullopt, 5, 0),
              {Kind::Success, "Key changes memo saved to /m/out/Lease.pdf"},
              true},
             {task_result(FileTask::KeyChangesMemo, path, std::nullopt, 5, 2),
              {Kind::Warning,
               "Key changes memo saved to /m/out/Lease.pdf. 2 of its 5 changes are not marked reviewed yet."},
              true},
             {task_result(FileTask::IssuesList, path), {Kind::Success, "Issues list saved to /m/out/Lease.pdf"}, true},
             {task_result(FileTask::ResponseToComments, path),
              {Kind::Success, "Response to comments saved to /m/out/Lease.pdf"},
              true},
             {task_result(FileTask::ReviewExport, path), {Kind::Success, "Review exported to /m/out/Lease.pdf"}, false},
             {task_result(FileTask::CopyWithComments, "/m/Lease.docx", std::nullopt, 1),
              {Kind::Success, "Saved Lease.docx with 1 comment"},
              true},
             {task_result(FileTask::CopyWithComments, "/m/Lease.docx", std::nullopt, 2),
              {Kind::Success, "Saved Lease.docx with 2 comments"},
              true},
             {task_result(FileTask::CopyWithComments, "/m/Lease.docx", "cannot write /m/Lease.docx"),
              {Kind::Error, "cannot write /m/Lease.docx"},
              true},
         }) {
        EXPECT_EQ(file_task_notice(c.result), c.notice) << c.notice.text;
        EXPECT_EQ(file_task_refreshes_folder(c.result.task), c.refreshes) << c.notice.text;
    }
}

class FileTaskFolder : public testing::FolderTest {};

TEST_F(FileTaskFolder, AWriteIntoTheShownFolderListsItAgain) {
    testing::FakeWindow window;
    // The folder is listed now, while it is still empty. Files created later appear in the pane
    // only if something lists it again, which is what the test watches for.
    set_browser_folder(window.view.folder_browser, root_);
    // Looks in the pane's own list and not on disk, so a file that exists but has not been listed
    // counts as missing.
    const auto listed = [&](const fs::path& file) {
        const std::vector<fs::path> documents = testing::listed_documents(window.view.folder_browser);
        return std::find(documents.begin(), documents.end(), file) != documents.end();
    };
    // A review export never lists the folder again; a copy with comments does.
    const fs::path exported = root_ / "Lease review.docx";
    std::ofstream(exported) << "x";
    file_task_done(window.view, window.services(), task_result(FileTask::ReviewExport, exported));
    EXPECT_FALSE(listed(exported));
    const fs::path copy = root_ / "Lease with comments.docx";
    std::ofstream(copy) << "x";
    // The file holds only the letter "x" and is listed all the same, so the pane does not need a
    // readable document here.
    file_task_done(window.view, window.services(), task_result(FileTask::CopyWithComments, copy, std::nullopt, 2));
    EXPECT_TRUE(listed(copy));
    // Written elsewhere: the pane stays as it is.
    fs::create_directories(root_ / "elsewhere");
    const fs::path away = root_ / "elsewhere" / "away.docx";
    std::ofstream(away) << "x";
    file_task_done(window.view, window.services(), task_result(FileTask::IssuesList, away));
    EXPECT_EQ(window.view.folder_browser.folder, root_);
    EXPECT_EQ(window.shown.back(), (kit::Notification{Kind::Success, "Issues list saved to " + away.string()}));
}

// Passes the four outcomes of a check to the window: an error, a clean result, a clean result with
// a note, and changes found untracked. The first three are told at once; the last opens the pair
// instead and is told later.
TEST(VersionCheck, ItsNoticesAndThePairItShows) {
    testing::FakeWindow window;
    version_check_done(window.view, window.services(), {"Lease · v3 Theirs", "Lease · v2 Ours", std::string("boom")});
    // The first number is the count of changes made without tracking and the second the count of
    // tracked changes. With 0 and 4, the notice says that everything is tracked and names the 4.
    VersionCheckFound none{0, 4, std::nullopt, {}, {}};
    version_check_done(window.view, window.services(), {"Lease · v3 Theirs", "Lease · v2 Ours", none});
    none.note = "The tracked changes could not all be matched";
    version_check_done(window.view, window.services(), {"Lease · v3 Theirs", "Lease · v2 Ours", none});
    // One untracked change: the pair becomes the window's documents and no notice is added, so the
    // list below has three entries after four calls. The queued jobs are not run, so the paths
    // need not exist.
    version_check_done(
        window.view, window.services(),
        {"Lease · v3 Theirs", "Lease · v2 Ours", VersionCheckFound{1, 4, std::nullopt, "/m/a.docx", "/m/b.docx"}});
    EXPECT_EQ(
        window.shown,
        (std::vector<kit::Notification>{
            {Kind::Error, "The check could not be made: boom"},
            {Kind::Success, "Lease · v3 Theirs: every change against Lease · v2 Ours is tracked (4 tracked changes)"},
            {Kind::Warning,
             "Lease · v3 Theirs: every change against Lease · v2 Ours is tracked (4 tracked changes). The tracked "
             "changes could not all be matched"},
        }));
    EXPECT_EQ(window.view.original_path, fs::path("/m/a.docx"));
    EXPECT_EQ(window.view.revised_path, fs::path("/m/b.docx"));
    // The changes made without tracking are told once the pair is shown, in
    // the comparison's count (here two), not the check's own (one).
    window.view.review_state.untracked = std::vector<bool>{true, true};
    // The version names in the notice come from the check above, which the window has kept until
    // the revised document it named is shown.
    notify_untracked_changes(window.view, window.services(), "/m/b.docx");
    EXPECT_EQ(window.shown.back(), (kit::Notification{Kind::Warning,
                                                      "Lease · v3 Theirs: 2 changes against Lease · v2 Ours made "
                                                      "without tracking, marked Untracked in the panel"}));
}

// Walks one window through its states: empty, folder pane hidden, compared, running and failed.
// Each model is a snapshot, so it is built again after every change to the view.
TEST(Toolbar, ControlsFollowTheWindowsState) {
    testing::FakeWindow window;
    WindowState& view = window.view;
    // Nothing compared: the pane's button only while it is hidden; save is off.
    ToolbarModel model = toolbar_model(view, window.services(), 1200);
    EXPECT_FALSE(toolbar_control(model, "browser-open"));
    ASSERT_TRUE(toolbar_control(model, "compare"));
    EXPECT_FALSE(toolbar_control(model, "compare")->enabled);
    EXPECT_EQ(toolbar_control(model, "compare")->tooltip, "Compare the two documents (Ctrl+Enter)");
    EXPECT_FALSE(toolbar_control(model, "save-result")->enabled);
    EXPECT_FALSE(toolbar_control(model, "save-result")->emphasised);
    EXPECT_FALSE(toolbar_control(model, "save-menu")->enabled);
    EXPECT_EQ(toolbar_control(model, "settings")->tooltip, "Settings (Ctrl+,)");
    view.folder_browser.hidden = true;
    model = toolbar_model(view, window.services(), 1200);
    ASSERT_TRUE(toolbar_control(model, "browser-open"));
    EXPECT_EQ(toolbar_control(model, "browser-open")->tooltip, "Show the folder pane (Ctrl+B)");
    EXPECT_EQ(model.controls.front().id, "browser-open");
    EXPECT_EQ(model.controls.back().id, "settings");

    // A Word comparison with two noted changes.
    testing::open_comparison(view, testing::sample());
    view.comparison.done->redline = std::make_shared<const Package>();
    // One entry has a note and another only a tag. Both count as review comments, which gives the
    // 2 in the tooltip.
    view.review_state.review.entries[0].note = "a";
    view.review_state.review.entries[1].tags = {"Risk"};
    model = toolbar_model(view, window.services(), 1200);
    EXPECT_TRUE(toolbar_control(model, "save-result")->enabled);
    EXPECT_TRUE(toolbar_control(model, "save-result")->emphasised);
    EXPECT_EQ(toolbar_control(model, "save-result")->tooltip,
              "Save the redline as a .docx file (Ctrl+S).\nIt carries 2 review comments.");
    EXPECT_TRUE(toolbar_control(model, "save-menu")->enabled);
    EXPECT_EQ(toolbar_control(model, "compare")->tooltip,
              "Compare again, after a document changed on disk (Ctrl+Enter)");
    EXPECT_TRUE(toolbar_control(model, "compare")->label.empty());
    EXPECT_FALSE(toolbar_control(model, "review-alone"));
    EXPECT_FALSE(model.narrow);
    // The same state at two widths: 1200 is not narrow and 700 is, so the flag follows the width
    // passed in.
    EXPECT_TRUE(toolbar_model(view, window.services(), 700).narrow);

    // Running: swap, save and the menu are off, compare is busy; once a
    // comparison has been shown the button keeps its width, a run or a
    // failure after it adding no label.
    view.comparison.kind = ComparisonState::Kind::Running;
    model = toolbar_model(view, window.services(), 1200);
    EXPECT_FALSE(toolbar_control(model, "swap")->enabled);
    EXPECT_FALSE(toolbar_control(model, "save-result")->enabled);
    EXPECT_FALSE(toolbar_control(model, "save-menu")->enabled);
    EXPECT_TRUE(toolbar_control(model, "compare")->busy);
    EXPECT_TRUE(toolbar_control(model, "compare")->label.empty());
    // The failed state holds no finished comparison, yet the button still has no label. That a
    // comparison was shown must therefore be remembered outside the comparison state.
    view.comparison = ComparisonState{ComparisonState::Kind::Failed, "cannot open /m/b.docx: not a zip archive", {}};
    EXPECT_TRUE(toolbar_control(toolbar_model(view, window.services(), 1200), "compare")->label.empty());
    // A window that has not yet shown a comparison, for contrast: its button carries the label
    // "Compare" even while the first run is going.
    testing::FakeWindow first;
    first.view.comparison.kind = ComparisonState::Kind::Running;
    EXPECT_EQ(toolbar_control(toolbar_model(first.view, first.services(), 1200), "compare")->label, "Compare");
}

class ArrivingTogether : public testing::FolderTest {
protected:
    testing::Environment env_;
};

// The number of documents in one request decides what happens: two replace the whole pair in the
// order given, and one replaces only the revised document.
TEST_F(ArrivingTogether, TwoDocumentsOfOneRequestAreANewPair) {
    env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
    std::vector<fs::path> files;
    for (const char* name : {"a.docx", "b.docx", "c.docx", "d.docx"}) {
        files.push_back(root_ / name);
        // The size is read after the name has been added, so a and c (sizes 1 and 3) are copies of
        // the original and b and d (sizes 2 and 4) of the revised document. Both pairs therefore
        // differ in content and can be compared.
        fs::copy_file(kFixtures / (files.size() % 2 ? "offer-original.docx" : "offer-revised.docx"), files.back());
    }
    testing::FakeWindow window;
    window.view = build_app_view({files[0], files[1]}, std::nullopt, window.services());
    window.run_jobs();
    // The first pair has already been compared, so this request has to replace documents in use
    // and start another run, which the next run_jobs finishes.
    apply_instance_request(window.view, window.services(), InstanceRequest::add({files[2], files[3]}));
    EXPECT_EQ(window.view.original_path, files[2]);
    EXPECT_EQ(window.view.revised_path, files[3]);
    window.run_jobs();
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done);
    // One document alone still replaces the revised one.
    apply_instance_request(window.view, window.services(), InstanceRequest::add({files[0]}));
    EXPECT_EQ(window.view.original_path, files[2]);
    EXPECT_EQ(window.view.revised_path, files[0]);
}

// The expected shares start with the side panel's width, which is 0 without a panel, followed by
// the card column's. A panel of default width shrinks early for the document's sake, from 260 to
// 220 at a window width of 1080. One the user has dragged gives way later, and neither goes below
// 180.
TEST(WindowShares, TheDocumentGetsItsShareFirst) {
    struct Case {
        int width;
        bool side_panel;
        WindowShares shares;
        float panel_width = 260;
        bool width_set = false;  // dragged to: it gives way only to keep the main column's minimum
    };
    // The dragged rows fit a main column of at least 560. At 900 a panel of 400 is cut to 900 -
    // 560 = 340; at 700 only 140 would be left, so the floor of 180 applies; at 1080 and 1600 the
    // full 400 fits.
    for (const Case& c : std::vector<Case>{
             {1600, true, {260, 300, 24, true}},
             {1280, true, {260, 300, 24, false}},
             // The panel narrows for the document, down to the narrowest its header fits.
             {1080, true, {220, 220, 24, false}},
             {1024, true, {180, 220, 24, false}},
             {1000, true, {180, 220, 24, false}},
             {960, true, {180, 220, 12, false}},
             // Narrower still: the card column keeps its least width beside the rows.
             {760, true, {180, 220, 12, false}},
             {560, true, {180, 220, 12, false}},
             {760, false, {0, 220, 12, false}},
             {560, false, {0, 220, 12, false}},
             {1600, false, {0, 300, 24, true}},
             {1080, true, {400, 220, 12, false}, 400, true},
             {900, true, {340, 220, 12, false}, 400, true},
             {700, true, {180, 220, 12, false}, 400, true},
             {1600, true, {400, 300, 24, true}, 400, true},
             // A panel dragged to the narrowest keeps it.
             {560, true, {180, 220, 12, false}, 180, true},
             {560, true, {180, 220, 12, false}, 200, true},
         })
        EXPECT_EQ(window_shares(c.width, c.panel_width, c.side_panel, c.width_set), c.shares)
            << c.width << " " << c.side_panel << " " << c.panel_width;
    // The widest the panel may be dragged: 1080 - 560 = 520. For 600 the same sum gives 40, so the
    // floor of 180 is returned.
    EXPECT_EQ(side_panel_limit(1080), 520);
    EXPECT_EQ(side_panel_limit(600), 180);
}

// Checks that the real Qt widgets follow the model: buttons take their text, tooltip and
// visibility from it, and the menu's actions hand their tasks to the row's run callback.
TEST(ToolbarRowWidgets, DrawTheModelAndBuildTheMenuAsItOpens) {
    testing::FakeWindow window;
    testing::open_comparison(window.view, testing::sample());
    window.view.comparison.done->redline = std::make_shared<const Package>();
    window.view.review_state.review.entries[0].decision = ChangeDecision::Decline;
    window.view.review_state.review.entries[4].decision = ChangeDecision::Decline;
    QWidget parent;
    ToolbarRow row(&parent, new QWidget, new QWidget);
    std::vector<std::string> ran;
    // Stands in for the window: it records that a task arrived and then runs it on the fake
    // window, so its effects can be seen there.
    row.run = [&](const ViewTask& task) {
        ran.push_back("run");
        task(window.view, window.services());
    };
    const IconAssets icons;
    const kit::Keymap keymap{compare_key_bindings()};
    row.apply(toolbar_model(window.view, window.services(), 1200), test::bundled_theme(kit::ThemeMode::Light), icons,
              &keymap, true);
    QPushButton* save = row.button("save-result");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->objectName(), "save-result");
    EXPECT_EQ(save->text(), "Save redline…");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(save->toolTip().startsWith("Save the redline as a .docx file (Ctrl+S)."));
    // The row has a button for this id although the model does not show one. A control the model
    // leaves out is hidden, not missing.
    EXPECT_TRUE(row.button("browser-open")->isHidden());
    EXPECT_EQ(row.button("settings")->toolTip(), "Settings (Ctrl+,)");
    EXPECT_TRUE(row.button("export-pdf-result")->isHidden());

    QMenu* menu = row.menu("save-menu");
    ASSERT_TRUE(menu);
    // The menu is filled when it is about to open. Sending the signal by name does that without
    // putting a menu on the screen.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    std::vector<QString> texts;
    // Separators are dropped here, so the turn entry has index 2 and not 3 as in the menu model.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts.push_back(action->text());
    ASSERT_GE(texts.size(), 4u);
    // QMenu draws the text after a tab in the shortcut column. The key comes from the keymap
    // passed to apply, through the entry's shortcut action.
    EXPECT_EQ(texts[0], "Save as…\tCtrl+S");
    EXPECT_EQ(texts[1], "Show in folder");
    EXPECT_EQ(texts[2], "Save working copy… (2 declined)");
    EXPECT_EQ(texts.back(), "Key changes memo");
    // A click runs the entry's task on the window's state: the save dialog.
    menu->actions()[0]->trigger();
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(window.dialogs.size(), 1u);

    // Hiding the folder pane brings its button in.
    window.view.folder_browser.hidden = true;
    // Applying a new model to the same row updates the existing buttons, so the one hidden before
    // now appears.
    row.apply(toolbar_model(window.view, window.services(), 1200), test::bundled_theme(kit::ThemeMode::Dark), icons,
              &keymap, false);
    EXPECT_FALSE(row.button("browser-open")->isHidden());
    EXPECT_EQ(row.button("browser-open")->toolTip(), "Show the folder pane (Ctrl+B)");
}

}  // namespace
}  // namespace vantorel
