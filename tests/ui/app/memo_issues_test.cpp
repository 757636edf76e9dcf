// The key-changes memo and the issues tables the window writes, on fake
// services: what the memo is composed from, the extension a name gets and
// the question before it replaces a file, the decision status chosen in the
// memo's submenu; the issues the pane shows, or those linked to the open
// comparison, or its review's groups, written as Word or Excel tables and
// read back with python-docx, openpyxl and LibreOffice.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "outputs/issue_table/table.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "reports_window.h"
#include "support/base/file.h"
#include "support/libreoffice.h"
#include "ui/features/issues_pane/issues_export.h"
#include "ui/features/memo/memo_export.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;
using testing::FakeWindow;

// Runs one of the Python scripts in tests/tools on the file and parses what it prints as JSON. A
// non-zero exit is recorded as a failure but does not stop here, and text that is not JSON gives a
// discarded value instead of an exception, so a caller's later at() on it is what throws.
nlohmann::json read_with_tool(const char* script, const fs::path& file) {
    const test::CommandOutput read = test::run_command(
        "/usr/bin/python3 " + test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools" / script) + " " +
        test::shell_quoted(file));
    EXPECT_EQ(read.status, 0) << read.out;
    return nlohmann::json::parse(read.out, nullptr, false);
}

// A file that cannot be read counts as empty, and substr shortens for a file of fewer than n
// bytes, so a missing or cut-off output fails the caller's comparison instead of throwing.
std::string first_bytes(const fs::path& file, std::size_t n) { return read_file(file).value_or("").substr(0, n); }

// The lease in three rounds, v2 from the buyer; its v2 against v3 open.
class MemoExport : public testing::ReportsWindow {
protected:
    // The order matters: the document's files must be there before the project is made over them,
    // the project before the window opens it, and the comparison comes last. The parties go by
    // version, so v1 and v3 are the Seller's, our side, and v2 the Buyer's.
    void SetUp() override {
        ReportsWindow::SetUp();
        std::vector<std::string> rounds = test::lease_rounds();
        add_document("Lease", {rounds[0], rounds[1], rounds[2]});
        make_project({{"Seller", "Buyer", "Seller"}}, "Seller", {"Heads of terms", "Their mark-up", "Our reply"});
        open(window_);
        compare(window_, "Lease", 2, 3);
    }

    // Writes straight into the open review and saves nothing. The entry for change 0 is created if
    // it is missing, and its tags are replaced, not added to, so a test may call this again to
    // change only the reviewed mark.
    void tag_first_change(bool reviewed) {
        ChangeEntry& entry = window_.view.review_state.review.entries[0];
        entry.tags = {"Pricing"};
        entry.reviewed = reviewed;
    }

    FakeWindow window_;
};

// With no change tagged, the export must stop before it asks for a file name: the user gets an
// information message and the list of dialogs stays empty.
TEST_F(MemoExport, NothingThatMattersOpensNoDialog) {
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    EXPECT_TRUE(window_.dialogs.empty());
    EXPECT_EQ(window_.shown, (std::vector<kit::Notification>{{Kind::Info, std::string(kNothingForMemoMessage)}}));
    // Technical alone does not count either.
    window_.shown.clear();
    // An entry with a tag now exists, so this tells a review with no tags apart from one whose
    // only tag does not count for the memo. The other format is used as well, since the check must
    // come before either.
    window_.view.review_state.review.entries[0].tags = {"Technical"};
    start_memo_export(window_.view, window_.services(), MemoFormat::Pdf);
    EXPECT_TRUE(window_.dialogs.empty());
    EXPECT_EQ(texts(window_, Kind::Info).size(), 1u);
}

// Follows an export through its three steps: starting it opens a save dialog, the answer gives the
// path and queues a job, and the file and its message exist only once the jobs have run.
TEST_F(MemoExport, AWordMemoNamedWithoutExtensionGetsDocxAndPythonDocxReadsIt) {
    tag_first_change(false);
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    ASSERT_EQ(window_.dialogs.size(), 1u);
    // The suggested name is that of the revised document, here v3 of the pair v2 and v3, with
    // "-key-changes" and the extension of the chosen format. The folder offered is the document's
    // own.
    EXPECT_EQ(window_.dialog_prompts.back(), "Lease v3-key-changes.docx");
    EXPECT_EQ(window_.save_folders.back(), matter_ / "Lease");
    answer(window_, root_ / "memo");
    window_.run_jobs();
    const fs::path written = root_ / "memo.docx";
    // One change is tagged and it is not marked reviewed, hence "1 of its 1" and a warning in
    // place of a success. The path in the message is the one really written, with the extension
    // that was added.
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{
                  {Kind::Warning, fmt::format("Key changes memo saved to {}. 1 of its 1 changes are not marked "
                                              "reviewed yet.",
                                              written.string())}}));
    // The extension must replace the typed name, not lead to a second file: nothing may be left
    // under the bare name.
    EXPECT_FALSE(fs::exists(root_ / "memo"));
    // A .docx file is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(first_bytes(written, 2), "PK");
    // The skip leaves the test at once, so what needs no Python module is checked above it, and
    // the second export below runs only where the module is installed.
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python3-docx is not installed: the memo is not read";
    const nlohmann::json docx = read_with_tool("read_docx.py", written);
    // Each run ends with a line break in the joined text, so a phrase looked for below is found
    // only if it lies within a single run.
    std::string text;
    for (const nlohmann::json& paragraph : docx.at("paragraphs"))
        for (const nlohmann::json& run : paragraph.at("runs")) text += run.at("text").get<std::string>() + "\n";
    EXPECT_NE(text.find("Pricing"), std::string::npos) << text;
    EXPECT_NE(text.find("Deal"), std::string::npos) << text;  // the project's name
    EXPECT_NE(text.find("two years"), std::string::npos) << text;

    // Every listed change marked reviewed: plain success.
    tag_first_change(true);
    // The earlier warning is cleared because the whole list of messages is compared below, and it
    // would otherwise stand before the success.
    window_.shown.clear();
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    answer(window_, root_ / "reviewed.docx");
    window_.run_jobs();
    EXPECT_EQ(window_.shown, (std::vector<kit::Notification>{
                                 {Kind::Success, "Key changes memo saved to " + (root_ / "reviewed.docx").string()}}));
}

TEST_F(MemoExport, LibreOfficeOpensTheWordMemo) {
    tag_first_change(true);
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    answer(window_, root_ / "memo");
    window_.run_jobs();
    const fs::path written = root_ / "memo.docx";
    // This has to be fatal: the reader below is given the path and its result is looked up under
    // that same path.
    ASSERT_TRUE(fs::exists(written));
    const test::LibreOfficeTexts lo = test::libreoffice_texts({written});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    const nlohmann::json& memo = lo.json.at(written.string());
    EXPECT_EQ(memo.at("lo_error"), "");
    EXPECT_FALSE(memo.at("text").empty());
    // The memo describes changes but must not carry any as tracked changes of its own.
    EXPECT_EQ(memo.at("redlines"), 0);
}

// The save dialog was answered with "memo", a name that is free, so it could not warn about
// "memo.docx". Once the extension is added the window has to ask by itself.
TEST_F(MemoExport, ANameThatGetsItsExtensionAsksBeforeReplacingAFile) {
    tag_first_change(true);
    const fs::path existing = root_ / "memo.docx";
    write(existing, "kept");
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    answer(window_, root_ / "memo");
    EXPECT_EQ(window_.questions, std::vector<std::string>{"memo.docx already exists. Replace it? [Replace]"});
    // No job may be queued while the question is open, or the file could be replaced before the
    // user has agreed.
    EXPECT_TRUE(window_.jobs.empty());
    EXPECT_EQ(read(existing), "kept");
    // Going ahead replaces it.
    window_.answers.back()(window_.view, window_.services());
    // The stored answer stands for the Replace button. It only queues the writing, so the old
    // content is replaced when the jobs run.
    window_.run_jobs();
    EXPECT_EQ(first_bytes(existing, 2), "PK");
    EXPECT_EQ(texts(window_, Kind::Success).size(), 1u);
    // A name typed with the extension is asked about by the dialog itself.
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    answer(window_, existing);
    // The count is still that of the first export, so no second question was put, and the job was
    // queued straight from the dialog's answer.
    EXPECT_EQ(window_.questions.size(), 1u);
    EXPECT_EQ(window_.jobs.size(), 1u);
}

TEST_F(MemoExport, TheExtensionTypedDecidesTheFormat) {
    tag_first_change(true);
    // Each case gives the format chosen in the menu, the name typed, the file expected and its
    // first bytes. An extension the memo does not know is kept and the chosen one added, so
    // notes.txt becomes notes.txt.pdf. A known one wins over the menu in any letter case, so
    // memo.DOCX is a Word file although PDF was chosen.
    const struct {
        MemoFormat chosen;
        const char* typed;
        const char* written;
        const char* start;
    } cases[] = {
        {MemoFormat::Pdf, "notes.txt", "notes.txt.pdf", "%PDF"},
        {MemoFormat::Pdf, "memo.DOCX", "memo.DOCX", "PK"},
        {MemoFormat::Docx, "memo.pdf", "memo.pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        start_memo_export(window_.view, window_.services(), c.chosen);
        answer(window_, root_ / c.typed);
        window_.run_jobs();
        // Reads just as many bytes as the expected start has: four for %PDF, two for PK.
        EXPECT_EQ(first_bytes(root_ / c.written, std::string(c.start).size()), c.start);
    }
    // The prompt is made before a name is typed, so the first one carries the extension of the
    // format chosen in the menu.
    EXPECT_EQ(window_.dialog_prompts.front(), "Lease v3-key-changes.pdf");
    EXPECT_TRUE(texts(window_, Kind::Error).empty());
}

// The answer names v3, the revised side of the open pair. It must be refused before a job is
// queued, and the content read beforehand shows that the file was not touched.
TEST_F(MemoExport, TheMemoNeverReplacesACompareDocument) {
    tag_first_change(true);
    const std::string before = read(version("Lease", 3));
    start_memo_export(window_.view, window_.services(), MemoFormat::Docx);
    answer(window_, version("Lease", 3));
    EXPECT_TRUE(window_.jobs.empty());
    EXPECT_EQ(
        window_.shown,
        (std::vector<kit::Notification>{
            {Kind::Error, fmt::format("Could not write {}: the memo would overwrite one of the compared documents",
                                      version("Lease", 3).string())}}));
    EXPECT_EQ(read(version("Lease", 3)), before);
}

TEST_F(MemoExport, TheDecisionStatusIsChosenInTheSubmenuAndWrittenToTheIssuesFile) {
    // The menu is built in two steps: the statuses and the chosen one are taken from the view,
    // then handed to memo_menu, which appends a single entry with its submenu. Nothing has been
    // chosen in this test yet, and "for client" is the one ticked.
    const MemoMenuInfo info = memo_menu_info(window_.view);
    std::vector<MenuEntryModel> menu;
    memo_menu(menu, false, info.statuses, info.decision_status);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].label, "Key changes memo");
    EXPECT_EQ(menu[0].icon, "icons/file-text.svg");
    EXPECT_EQ(
        testing::entry_labels(menu[0].submenu),
        (std::vector<std::string>{"Export PDF…", "Export Word…", "---", "Decisions needed: issues that are", "[ ] open",
                                  "[x] for client", "[ ] parked", "[ ] agreed subject to drafting", "[ ] agreed",
                                  "[ ] closed", "[ ] reserved", "[ ] (none: only changes tagged For client)"}));
    // "(none: …)" stores the empty name.
    menu[0].submenu.back().action(window_.view, window_.services());
    // Loaded from the file and not taken from the view, to show that the choice was written. The
    // view is asked separately below, since both must agree.
    Result<IssueList> stored = load_issues(issues_path(project_file()));
    ASSERT_TRUE(stored) << stored.error().to_string();
    EXPECT_EQ(decision_status(*stored), std::nullopt);
    EXPECT_EQ(memo_menu_info(window_.view).decision_status, std::nullopt);
    // Any letter case names a status; the list's spelling is stored.
    choose_decision_status(window_.view, window_.services(), "PARKED");
    EXPECT_EQ(decision_status(*load_issues(issues_path(project_file()))), "parked");
    EXPECT_EQ(memo_menu_info(window_.view).decision_status, "parked");
    // Not a status: an error, nothing changed.
    choose_decision_status(window_.view, window_.services(), "waiting");
    ASSERT_EQ(texts(window_, Kind::Error).size(), 1u);
    // rfind with position 0 tests only how the text begins, so the rest of the status list may
    // change without breaking this.
    EXPECT_EQ(texts(window_, Kind::Error)[0].rfind("waiting is not a status of this project (open, for client", 0), 0u)
        << texts(window_, Kind::Error)[0];
    EXPECT_EQ(memo_menu_info(window_.view).decision_status, "parked");

    // Outside a project only the two exports, here disabled.
    FakeWindow loose;
    std::vector<MenuEntryModel> plain;
    const MemoMenuInfo none = memo_menu_info(loose.view);
    // The second argument turns the exports off, which the labels show as "(off)". Without a
    // project there are no statuses, so the separator and the decision part are left out
    // altogether.
    memo_menu(plain, true, none.statuses, none.decision_status);
    EXPECT_EQ(testing::entry_labels(plain[0].submenu),
              (std::vector<std::string>{"Export PDF… (off)", "Export Word… (off)"}));
}

// The lease in three rounds with three issues: #1 open and #2 agreed, both
// linked to v2 against v3; #3 parked, linked to v1 against v2.
class IssuesExport : public testing::ReportsWindow {
protected:
    // Unlike the memo's set-up, this opens no comparison: a test that needs one calls compare
    // itself. The issues are saved before the window opens the project, so that it finds them
    // there.
    void SetUp() override {
        ReportsWindow::SetUp();
        std::vector<std::string> rounds = test::lease_rounds();
        add_document("Lease", {rounds[0], rounds[1], rounds[2]});
        make_project({{"Seller", "Buyer", "Seller"}}, "Seller");
        IssueList list;
        // save_issues is given nothing but the list, so the list itself must carry the path it is
        // written to.
        list.path = issues_path(project_file());
        list.statuses = default_statuses();
        const auto link = [](const char* original, const char* revised) {
            Link made;
            made.original = original;
            made.revised = revised;
            made.change = 0;
            return made;
        };
        const char* topics[] = {"Rent review", "Term", "Notice period"};
        const char* statuses[] = {"open", "agreed", "parked"};
        // The ids are i + 1. For i = 0 and 1 the link is to v2 against v3, for i = 2 to v1 against
        // v2, which is what lets the comparison's export be told from the whole project's.
        for (std::uint32_t i = 0; i < 3; ++i) {
            Issue issue;
            issue.id = i + 1;
            issue.document = "Lease";
            issue.topic = topics[i];
            issue.status = statuses[i];
            issue.links = {i < 2 ? link("Lease v2.docx", "Lease v3.docx") : link("Lease v1.docx", "Lease v2.docx")};
            list.issues.push_back(issue);
        }
        // Ids 1 to 3 are taken, so the next issue must get 4.
        list.next_id = 4;
        ASSERT_TRUE(save_issues(list));
        open(window_);
    }

    FakeWindow window_;
};

// The menu entries are used by position: 0 is the issues list in Word, 1 the same in Excel, and 2
// is the separator.
TEST_F(IssuesExport, OpenpyxlReadsOneRowPerVisibleIssue) {
    EXPECT_EQ(testing::entry_labels(issues_export_menu()),
              (std::vector<std::string>{"Issues list (Word)…", "Issues list (Excel)…", "---",
                                        "Response to comments (Word)…", "Response to comments (Excel)…"}));
    window_.view.project_pane.issues_pane.hide_closed = true;
    issues_export_menu()[1].action(window_.view, window_.services());
    ASSERT_EQ(window_.dialogs.size(), 1u);
    // An export of the whole project is named after the project and offered in its folder, not in
    // that of a document.
    EXPECT_EQ(window_.dialog_prompts.back(), "Deal Issues list.xlsx");
    EXPECT_EQ(window_.save_folders.back(), matter_);
    const fs::path target = root_ / "issues.xlsx";
    answer(window_, target);
    window_.run_jobs();
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{{Kind::Success, "Issues list saved to " + target.string()}}));
    if (!test::have_python_module("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
    const nlohmann::json book = read_with_tool("read_xlsx.py", target);
    ASSERT_EQ(book.size(), 1u);
    const nlohmann::json& rows = book[0].at("rows");
    // The title, the subtitle and a blank line may lead; the header row names the topic.
    std::vector<std::string> topics;
    bool after_header = false;
    // Rows are passed over up to and including the one with a "Topic" cell. After it only the
    // three known topics are collected, in row order, so other columns do not disturb the
    // comparison.
    for (const nlohmann::json& row : rows) {
        if (!after_header) {
            after_header = std::any_of(row.begin(), row.end(), [](const nlohmann::json& cell) {
                return cell.is_string() && cell.get<std::string>() == "Topic";
            });
            continue;
        }
        for (const nlohmann::json& cell : row)
            if (cell.is_string() && (cell == "Rent review" || cell == "Term" || cell == "Notice period"))
                topics.push_back(cell.get<std::string>());
    }
    // Issue #2 is missing because "agreed" counts as closed and closed issues are hidden.
    EXPECT_EQ(topics, (std::vector<std::string>{"Rent review", "Notice period"})) << rows.dump();

    // "Hide closed" off, and the Word entry with a name typed as .xlsx: every issue, as a spreadsheet.
    window_.view.project_pane.issues_pane.hide_closed = false;
    // The prompt still suggests .docx, as the Word entry was chosen, but the extension typed
    // decides what is written.
    issues_export_menu()[0].action(window_.view, window_.services());
    EXPECT_EQ(window_.dialog_prompts.back(), "Deal Issues list.docx");
    answer(window_, root_ / "all.xlsx");
    window_.run_jobs();
    const nlohmann::json all = read_with_tool("read_xlsx.py", root_ / "all.xlsx");
    EXPECT_NE(all.dump().find("Term"), std::string::npos);
}

// Covers two refusals. The name of a version is turned down before any job is queued. An extension
// that is neither .docx nor .xlsx gives an error and no file, whereas the memo would add its own
// extension to such a name.
TEST_F(IssuesExport, ATableIsNeverWrittenOverAVersionNorUnderAnotherExtension) {
    const std::string before = read(version("Lease", 1));
    export_matter_issues(window_.view, window_.services(), TableLayout::Comments, TableFormat::Docx);
    EXPECT_EQ(window_.dialog_prompts.back(), "Deal Response to comments.docx");
    answer(window_, version("Lease", 1));
    EXPECT_TRUE(window_.jobs.empty());
    EXPECT_EQ(texts(window_, Kind::Error),
              std::vector<std::string>{
                  fmt::format("Could not write {}: the report would overwrite one of the compared documents",
                              version("Lease", 1).string())});
    EXPECT_EQ(read(version("Lease", 1)), before);

    window_.shown.clear();
    export_matter_issues(window_.view, window_.services(), TableLayout::Issues, TableFormat::Docx);
    const fs::path csv = root_ / "issues.csv";
    answer(window_, csv);
    window_.run_jobs();
    EXPECT_EQ(
        texts(window_, Kind::Error),
        std::vector<std::string>{fmt::format(
            "Could not write {}: write the issues list to a .docx or .xlsx file, not {}", csv.string(), csv.string())});
    EXPECT_FALSE(fs::exists(csv));
}

// The open pair is v2 against v3, so issues #1 and #2 belong to it and #3 does not. "Hide closed"
// is on, yet the agreed issue #2 must still be written: that setting governs the pane's list, not
// this export.
TEST_F(IssuesExport, TheComparisonsExportWritesItsLinkedIssuesClosedOnesToo) {
    compare(window_, "Lease", 2, 3);
    window_.view.project_pane.issues_pane.hide_closed = true;
    export_comparison_issues(window_.view, window_.services());
    ASSERT_EQ(window_.dialogs.size(), 1u);
    EXPECT_EQ(window_.dialog_prompts.back(), "Lease v3-issues.docx");
    EXPECT_EQ(window_.save_folders.back(), matter_ / "Lease");
    const fs::path target = root_ / "linked.docx";
    answer(window_, target);
    window_.run_jobs();
    EXPECT_EQ(texts(window_, Kind::Success), std::vector<std::string>{"Issues list saved to " + target.string()});
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python3-docx is not installed";
    // The tables are searched as one string, so a topic counts wherever it stands in them.
    const std::string table = read_with_tool("read_docx.py", target).at("tables").dump();
    EXPECT_NE(table.find("Rent review"), std::string::npos) << table;
    EXPECT_NE(table.find("Term"), std::string::npos) << table;
    EXPECT_EQ(table.find("Notice period"), std::string::npos) << table;  // linked to another pair
}

TEST_F(IssuesExport, WithoutLinkedIssuesTheReviewsGroupsAreTheRows) {
    // v3 against v5 of a lease outside any project: three changes, two groups.
    const fs::path loose = root_ / "Loose";
    fs::create_directories(loose);
    const std::vector<std::string> rounds = test::lease_rounds();
    // The rounds are counted from 0, so index 2 is v3 and index 4 is v5.
    ASSERT_TRUE(save_package(test::docx(rounds[2]), loose / "Lease v3.docx"));
    ASSERT_TRUE(save_package(test::docx(rounds[4]), loose / "Lease v5.docx"));
    FakeWindow window;
    set_slot_paths(window.view, window.services(), loose / "Lease v3.docx", loose / "Lease v5.docx");
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    ASSERT_GE(window.view.review_state.change_count, 3u);

    // No group yet: nothing to export, no dialog.
    export_comparison_issues(window.view, window.services());
    EXPECT_TRUE(window.dialogs.empty());
    EXPECT_EQ(window.shown, (std::vector<kit::Notification>{{Kind::Info, std::string(kNothingToExportMessage)}}));

    // Groups and their members are set directly in the review: change 0 goes to group 1, changes 1
    // and 2 to group 2. Three changes therefore make two rows, in the order of the groups.
    Review& review = window.view.review_state.review;
    review.groups = {GroupEntry{1, "Rent", "  We take the lower rent for the longer term.  ", std::nullopt},
                     GroupEntry{2, "Notice", "Two months suits us.", std::nullopt}};
    review.entries[0].group = 1;
    review.entries[1].group = 2;
    review.entries[2].group = 2;
    const IssueTable table = group_table(window.view);
    EXPECT_EQ(table.title, "Issues list");
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].text(TableColumn::Number), "1");
    EXPECT_EQ(table.rows[1].text(TableColumn::Number), "2");
    EXPECT_EQ(table.rows[1].id, 2u);
    // Outside a project the document column takes the revised file's name without its extension.
    EXPECT_EQ(table.rows[0].text(TableColumn::Document), "Lease v5");
    EXPECT_EQ(table.rows[0].text(TableColumn::Topic), "Rent");
    // The blanks around the group's text are trimmed.
    EXPECT_EQ(table.rows[0].text(TableColumn::Response), "We take the lower rent for the longer term.");
    // With no project to say whose draft is whose, the original is taken as their wording and the
    // revised as ours: 120 pounds in v3 against 110 in v5.
    EXPECT_EQ(table.rows[0].text(TableColumn::TheirPosition),
              "1. Rent. The rent is 120 pounds a month, paid in advance.");
    EXPECT_EQ(table.rows[0].text(TableColumn::OurPosition),
              "1. Rent. The rent is 110 pounds a month, paid in advance.");
    // The notice group: the changed clause on each side, the new clause only on ours.
    EXPECT_EQ(table.rows[1].text(TableColumn::TheirPosition),
              "3. Notice. Either party may end it with one month's notice in writing.");
    // The group's two changes are joined by a line break. The insurance clause is only in v5, so
    // their side above has no line for it, not even an empty one.
    EXPECT_EQ(table.rows[1].text(TableColumn::OurPosition),
              "3. Notice. Either party may end it with two months's notice in writing.\n"
              "4. Insurance. The tenant insures the contents of the shop.");
    EXPECT_EQ(table.subtitle.rfind("Lease v5 \u00B7 ", 0), 0u) << table.subtitle;

    // The same call that only gave a message before now opens the dialog, because the review has
    // groups.
    export_comparison_issues(window.view, window.services());
    ASSERT_EQ(window.dialogs.size(), 1u);
    EXPECT_EQ(window.dialog_prompts.back(), "Lease v5-issues.docx");
    EXPECT_EQ(window.save_folders.back(), loose);
}

// The sides turn round here: the revised v2 is the Buyer's and we are the Seller, so its 120
// pounds is their position and the 100 of v1 ours. Without the parties it would come out the other
// way.
TEST_F(IssuesExport, ADraftFromTheOtherSideIsTheirPosition) {
    // v2 came from the buyer: against v1, the revised wording is theirs.
    compare(window_, "Lease", 1, 2);
    Review& review = window_.view.review_state.review;
    review.groups = {GroupEntry{1, "Rent", "", std::nullopt}};
    review.entries[0].group = 1;
    // Called directly, this looks at the groups alone, although issue #3 is linked to this pair.
    const IssueTable table = group_table(window_.view);
    ASSERT_EQ(table.rows.size(), 1u);
    // Within a project the column shows the document's name, not that of the version's file.
    EXPECT_EQ(table.rows[0].text(TableColumn::Document), "Lease");
    EXPECT_EQ(table.rows[0].text(TableColumn::TheirPosition),
              "1. Rent. The rent is 120 pounds a month, paid in advance.");
    EXPECT_EQ(table.rows[0].text(TableColumn::OurPosition),
              "1. Rent. The rent is 100 pounds a month, paid in advance.");
}

}  // namespace
}  // namespace vantorel
