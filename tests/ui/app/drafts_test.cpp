// New drafts reaching the project pane with fake services: files dropped or
// chosen for a document become its newest versions (a batch that fails
// records nothing and leaves no copy behind), the question who the newest
// came from and its four answers, folders among the files, the check of a
// returned draft for changes made without tracking asked for from a
// version's menu (its notice, its file in the checks folder, as python-docx
// and LibreOffice read it), the automatic check that could not be made,
// and the version and project menus in each of their cases.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <thread>
#include <tuple>

#include "fake_services.h"
#include "matter_folder.h"
#include "menu_lines.h"
#include "office/package/package.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "support/docx.h"
#include "support/libreoffice.h"
#include "support/tools.h"
#include "ui/features/project_pane/page_actions.h"
#include "ui/features/project_pane/pane_edits.h"
#include "ui/features/project_pane/pane_menus.h"
#include "ui/features/project_pane/project_page_model.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;
using testing::kFixtures;
using testing::menu_entry;
using testing::menu_lines;

// A matter folder "Matter" whose documents are given as (name, versions),
// each version (file, party, label); the versions keep the order given.
struct DraftVersion {
    std::string file;
    std::string party;
    // An empty string is a label too, and not the same as none: the Lease's v4 is given "" and a
    // notice calls it "v4 (Lease)", while v2, given none, is "v2 Lease 2 (Lease)".
    std::optional<std::string> label;  // none: the file's stem
};

// Gives each test a matter folder and an inbox of incoming files under the test's own root, with
// the reviews folder pointed there as well. SetUp makes the inbox but not the matter: a test calls
// make_matter for that, then open to load it into a window's pane.
class NewDrafts : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        matter_ = root_ / "Matter";
        inbox_ = root_ / "Inbox";
        fs::create_directories(inbox_);
    }

    // The documents' files are the two fixture drafts (decks for .pptx
    // files) in turn, or the packages given by file name.
    void make_matter(const std::vector<std::pair<std::string, std::vector<DraftVersion>>>& documents,
                     const std::string& our_party, const std::map<std::string, Package>& packages = {}) {
        // Neighbouring versions get different fixtures: positions 0, 2, 4 the original draft and
        // 1, 3 the revised one, so comparing a version with the one before it finds changes.
        for (const auto& [name, versions] : documents)
            for (std::size_t i = 0; i < versions.size(); ++i) {
                const fs::path file = matter_ / name / versions[i].file;
                fs::create_directories(file.parent_path());
                // A package given for the file name goes before the fixtures. The names are looked
                // up without their document, so one name in two documents would get the same
                // package.
                if (const auto given = packages.find(versions[i].file); given != packages.end())
                    ASSERT_TRUE(save_package(given->second, file));
                else if (file.extension() == ".pptx")
                    fs::copy_file(kFixtures / (i % 2 == 0 ? "deck-original.pptx" : "deck-revised.pptx"), file);
                else
                    fs::copy_file(kFixtures / (i % 2 == 0 ? "offer-original.docx" : "offer-revised.docx"), file);
            }
        // The files must be in place before this call: the project's documents and versions come
        // from what it finds in the folder, and the loop below looks them up by name.
        Result<Project> created = create_project_file(matter_, "Matter");
        ASSERT_TRUE(created) << created.error().to_string();
        Project project = std::move(*created);
        for (const auto& [name, versions] : documents) {
            // Looked up by name because the project may hold its documents in another order than
            // the one given. Tests with several documents find their index in the same way.
            auto document = std::find_if(project.documents.begin(), project.documents.end(),
                                         [&](const Document& d) { return d.name == name; });
            ASSERT_NE(document, project.documents.end());
            // The versions are put together anew in the order wanted, each a copy of the one found
            // with its party written in. A label is replaced when one is given and otherwise stays
            // as found. A version the caller did not list would drop out here.
            std::vector<Version> ordered;
            for (const DraftVersion& wanted : versions)
                for (const Version& version : document->versions)
                    if (version.file == wanted.file) {
                        ordered.push_back(version);
                        ordered.back().party = wanted.party;
                        if (wanted.label) ordered.back().label = *wanted.label;
                    }
            document->versions = std::move(ordered);
        }
        project.our_party = our_party;
        // Stored at the end, since open reads the project from its file and would not see changes
        // made just in memory.
        ASSERT_TRUE(store_project(project));
    }

    fs::path project_file() const { return matter_ / "Matter.vantorel"; }
    // Reads the file again, so a test checks what was written and not what the pane holds. A file
    // that cannot be loaded gives an empty project.
    Project stored() const { return load_project(project_file()).value_or(Project{}); }

    void open(testing::FakeWindow& window) {
        open_project_in_pane(window.view, window.services(), project_file());
        ASSERT_TRUE(window.view.project_pane.project);
        // Opening may show notices of its own. They are dropped so that a test can compare the
        // whole list with what its own steps caused.
        window.shown.clear();
    }

    fs::path in_inbox(const std::string& name, const std::string& fixture = "offer-revised.docx") {
        const fs::path file = inbox_ / name;
        // Overwriting lets a test ask for the same name again, as the loop over the three answers
        // does with "SPA v3.docx" while the inbox stays in place.
        fs::copy_file(kFixtures / fixture, file, fs::copy_options::overwrite_existing);
        return file;
    }

    // The texts of the notices of one kind, in the order shown. Notices of other kinds are passed
    // over, so an empty result does not mean that nothing was shown.
    static std::vector<std::string> texts(const testing::FakeWindow& window, Kind kind) {
        std::vector<std::string> out;
        for (const kit::Notification& n : window.shown)
            if (n.kind == kind) out.push_back(n.text);
        return out;
    }

    static std::vector<std::string> files_of(const Project& project, std::size_t document) {
        std::vector<std::string> files;
        // With at, an index beyond the documents throws and fails the test instead of reading past
        // the end.
        for (const Version& version : project.documents.at(document).versions) files.push_back(version.file);
        return files;
    }

    // A member, so that the setting made in SetUp lasts for the whole test.
    testing::Environment env_;
    fs::path matter_;
    fs::path inbox_;
};

// Follows one batch from the drop to the finished comparison: the files are recorded, the question
// about the newest is asked, and its answer sets the party, picks the base and starts the
// comparison.
TEST_F(NewDrafts, TwoFilesDroppedOnADocumentAskWhoTheNewestIsFromThenFromBuyerComparesItWithOurLast) {
    make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}, {"SPA v2.docx", "Buyer", {}}}}}, "Seller");
    testing::FakeWindow window;
    open(window);
    const fs::path spa = matter_ / "SPA";
    add_files_to_document(window.view, window.services(), 0,
                          {in_inbox("SPA v3.docx", "offer-original.docx"), in_inbox("SPA v4.docx")});

    EXPECT_EQ(texts(window, Kind::Success), std::vector<std::string>{"Added to SPA as v3, v4"});
    EXPECT_EQ(files_of(stored(), 0),
              (std::vector<std::string>{"SPA v1.docx", "SPA v2.docx", "SPA v3.docx", "SPA v4.docx"}));
    EXPECT_TRUE(fs::exists(spa / "SPA v3.docx"));
    EXPECT_TRUE(fs::exists(spa / "SPA v4.docx"));
    // The selection counts from zero, so {0, 3} is v4 of the first document. The pending question
    // names its version by file instead, which is how it can later be told that the version is
    // gone.
    EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 3}));
    EXPECT_EQ(window.view.project_pane.pending_party_question, (PaneVersionRef{0, "SPA v4.docx"}));
    // Nothing is compared before the answer: the answer decides with what.
    EXPECT_FALSE(window.view.original_path);
    EXPECT_FALSE(window.view.revised_path);
    EXPECT_NE(window.view.comparison.kind, ComparisonState::Kind::Running);

    // The question sits under the document's versions.
    const ProjectPageModel page = project_page_model(window.view);
    ASSERT_EQ(page.documents.size(), 1u);
    ASSERT_TRUE(page.documents[0].party_question);
    // A reference into page, which has to outlive it. The page is a snapshot from before the
    // answer, so the answers can still be read from it below when the window has already dropped
    // the question.
    const PartyQuestionModel& question = *page.documents[0].party_question;
    EXPECT_EQ(question.question, "Who is v4 from?");
    // Id, label and tooltip are gathered into tuples so that one comparison checks the answers,
    // their order and their number.
    std::vector<std::tuple<std::string, std::string, std::string>> answers;
    for (const PartyAnswerModel& answer : question.answers)
        answers.emplace_back(answer.id, answer.label, answer.tooltip);
    EXPECT_EQ(answers,
              (std::vector<std::tuple<std::string, std::string, std::string>>{
                  {"party-ours", "From us", "A version we sent, from Seller"},
                  {"party-other", "From Buyer",
                   "A draft from Buyer: compared with the last version we sent, and its changes made without tracking "
                   "marked"},
                  {"party-another", "Other\u2026", "Write who it came from in \"From\""},
                  {"party-skip", "Skip", "Leave \"From\" empty and compare with the version before"}}));

    // "From Buyer": v4 is Buyer's, labelled so, and compared with v1, the last version we sent.
    answer_party_question(window.view, window.services(), question.answers[1].party);
    EXPECT_FALSE(window.view.project_pane.pending_party_question);
    EXPECT_FALSE(project_page_model(window.view).documents[0].party_question);
    const Version v4 = stored().documents[0].versions[3];
    EXPECT_EQ(v4.party, "Buyer");
    EXPECT_EQ(v4.label, "Buyer's comments");
    EXPECT_EQ(project_page_model(window.view).documents[0].versions[3].title, "v4 \u00b7 Buyer's comments");
    // Going back from v4, v3 has no party yet and v2 is Buyer's, so v1 is the nearest version from
    // Seller, the party we act for.
    EXPECT_EQ(window.view.original_path, spa / "SPA v1.docx");
    EXPECT_EQ(window.view.revised_path, spa / "SPA v4.docx");
    EXPECT_TRUE(is_last_sent_base(window.view, spa / "SPA v1.docx", spa / "SPA v4.docx"));
    // The comparison waits as a job in the fake window. Until the jobs are run it stays in the
    // running state, and there is no result to look at.
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    // Their draft against our last version: its changes made without tracking are marked.
    EXPECT_TRUE(window.view.review_state.untracked);
}

// With nobody to act for, no version counts as sent by us, so an answer could not choose another
// base and no question is asked. The base is simply the version before the newest, even though v3
// came in the same batch.
TEST_F(NewDrafts, WithoutOurPartyTheNewestIsComparedWithTheOneBeforeAtOnce) {
    make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}, {"SPA v2.docx", "Buyer", {}}}}}, "");
    testing::FakeWindow window;
    open(window);
    add_files_to_document(window.view, window.services(), 0,
                          {in_inbox("SPA v3.docx", "offer-original.docx"), in_inbox("SPA v4.docx")});
    EXPECT_EQ(texts(window, Kind::Success), std::vector<std::string>{"Added to SPA as v3, v4"});
    EXPECT_FALSE(window.view.project_pane.pending_party_question);
    EXPECT_EQ(window.view.original_path, matter_ / "SPA" / "SPA v3.docx");
    EXPECT_EQ(window.view.revised_path, matter_ / "SPA" / "SPA v4.docx");
    // The jobs are left alone on purpose: the running state shows that the comparison began
    // without an answer.
    EXPECT_EQ(window.view.comparison.kind, ComparisonState::Kind::Running);
}

// Each answer is tried on the same start: v1 from Seller, v2 from Buyer, and a new v3. What
// differs is the party and label recorded and the version that v3 is compared with.
TEST_F(NewDrafts, TheAnswersRecordTheirPartyAndCompareWithWhatTheVersionAnswers) {
    const fs::path spa = matter_ / "SPA";
    struct Case {
        // Put behind "party-" to find the answer by its id, so the cases do not depend on the
        // order of the buttons.
        const char* answer;  // "ours", "other", "skip"
        const char* party;
        const char* label;
        // The version expected in the original slot; the revised slot holds v3 in each case.
        fs::path original;
    } cases[] = {
        // Ours: the party only; compared with the version before it.
        {"ours", "Seller", "SPA v3", spa / "SPA v2.docx"},
        // Theirs: labelled with their comments; compared with our last version.
        {"other", "Buyer", "Buyer's comments", spa / "SPA v1.docx"},
        // Skip: nothing recorded; the version before it.
        {"skip", "", "SPA v3", spa / "SPA v2.docx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The matter of the case before has to go first: it already holds a v3, and copying a
        // fixture onto a file that exists would throw.
        fs::remove_all(matter_);
        make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}, {"SPA v2.docx", "Buyer", {}}}}}, "Seller");
        testing::FakeWindow window;
        open(window);
        add_files_to_document(window.view, window.services(), 0, {in_inbox("SPA v3.docx")});
        // Asserted before the question is taken out of the model, because the next line
        // dereferences an optional that is empty when nothing is pending.
        ASSERT_EQ(window.view.project_pane.pending_party_question, (PaneVersionRef{0, "SPA v3.docx"}));
        const PartyQuestionModel question = *project_page_model(window.view).documents[0].party_question;
        const std::string id = std::string("party-") + c.answer;
        const auto answer = std::find_if(question.answers.begin(), question.answers.end(),
                                         [&](const PartyAnswerModel& a) { return a.id == id; });
        ASSERT_NE(answer, question.answers.end());
        answer_party_question(window.view, window.services(), answer->party);
        const Version v3 = stored().documents[0].versions[2];
        EXPECT_EQ(v3.party, c.party);
        // "SPA v3" is the stem of the file, the label a version has until a party other than ours
        // is recorded for it.
        EXPECT_EQ(v3.label, c.label);
        EXPECT_EQ(window.view.original_path, c.original);
        EXPECT_EQ(window.view.revised_path, spa / "SPA v3.docx");
        EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 2}));
    }
}

TEST_F(NewDrafts, OtherPutsTheKeyboardInFromAndSavingThePartyCompares) {
    make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}, {"SPA v2.docx", "Buyer", {}}}}}, "Seller");
    testing::FakeWindow window;
    open(window);
    add_files_to_document(window.view, window.services(), 0, {in_inbox("SPA v3.docx")});
    // Turns the pending question into a wait for the party field: the version gets selected, the
    // field gets the keyboard, and the comparison is put off until a party is saved.
    ask_party_in_details(window.view, window.services());
    EXPECT_FALSE(window.view.project_pane.pending_party_question);
    EXPECT_EQ(window.view.project_pane.awaiting_party_entry, (PaneVersionRef{0, "SPA v3.docx"}));
    EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 2}));
    EXPECT_EQ(window.view.focus, Focus::VersionPartyInput);
    EXPECT_FALSE(window.view.revised_path);
    // Typing and saving are two events. The first carries the text, and Enter comes with none, so
    // the text has to be kept between them.
    on_version_detail_event(window.view, window.services(), VersionDetail::Party,
                            {VersionDetailEvent::Kind::Changed, "Buyer's counsel"});
    on_version_detail_event(window.view, window.services(), VersionDetail::Party,
                            {VersionDetailEvent::Kind::Enter, {}});
    EXPECT_EQ(stored().documents[0].versions[2].party, "Buyer's counsel");
    EXPECT_FALSE(window.view.project_pane.awaiting_party_entry);
    // The party typed is not ours, so the base is chosen as for "From Buyer": v2 is passed over
    // and v1, from Seller, is taken.
    EXPECT_EQ(window.view.original_path, matter_ / "SPA" / "SPA v1.docx");
    EXPECT_EQ(window.view.revised_path, matter_ / "SPA" / "SPA v3.docx");
}

TEST_F(NewDrafts, TheQuestionFollowsFoldsTheLatestOtherPartyAndOurPartyAsStored) {
    make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}, {"SPA v2.docx", "Buyer", {}}}},
                 {"Disclosure", {{"Disclosure v1.docx", "Counsel", {}}}}},
                "Seller");
    testing::FakeWindow window;
    open(window);
    // Counsel's version was added last: the question names Counsel.
    ASSERT_TRUE(edit_project(*window.view.project_pane.project, [](Project& p) -> Status {
        for (Document& document : p.documents)
            for (Version& version : document.versions)
                version.added = version.party == "Counsel" ? "2030-01-02T00:00:00Z" : "2030-01-01T00:00:00Z";
        return {};
    }));
    // There are two documents and their order is not taken for granted. The index found is 0 or 1,
    // so 1 - spa is the other one.
    const std::size_t spa = window.view.project_pane.project->documents[0].name == "SPA" ? 0 : 1;
    add_files_to_document(window.view, window.services(), spa, {in_inbox("SPA v3.docx")});
    // Builds the page model anew at each call, so every check below sees the window as it is then
    // and not an earlier snapshot.
    const auto question = [&] { return project_page_model(window.view).documents[spa].party_question; };
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Who is v3 from?");
    // The newest version that is not ours is looked for in the whole project: Counsel appears in
    // Disclosure alone, yet is named for the SPA, where the other party so far was Buyer.
    EXPECT_EQ(question()->answers[1].label, "From Counsel");
    // No other document asks.
    EXPECT_FALSE(project_page_model(window.view).documents[1 - spa].party_question);

    // Folded, the document hides the question without answering it.
    toggle_document_fold(window.view, window.services(), spa);
    EXPECT_FALSE(question());
    EXPECT_TRUE(window.view.project_pane.pending_party_question);
    toggle_document_fold(window.view, window.services(), spa);
    EXPECT_TRUE(question());

    // "We act for" emptied meanwhile: "From us" stays, naming nobody.
    save_our_party(window.view, window.services(), "");
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->answers.front().tooltip, "A version we sent, from ");

    // The version gone (taken out by another program): no question is drawn; it stays pending.
    ASSERT_TRUE(edit_project(*window.view.project_pane.project, [&](Project& p) -> Status {
        // The version dropped on the document is its newest and so the last in the list. The
        // pending question goes on naming its file.
        p.documents[spa].versions.pop_back();
        return {};
    }));
    EXPECT_FALSE(question());
    EXPECT_TRUE(window.view.project_pane.pending_party_question);
    // Answering it now writes nothing and compares nothing.
    window.shown.clear();
    // The answer looks its version up by file name, finds none and reports that. The comparison
    // comes after a successful edit, so the slots stay as they were.
    answer_party_question(window.view, window.services(), std::string("Buyer"));
    EXPECT_EQ(texts(window, Kind::Error), std::vector<std::string>{"SPA v3.docx is no longer a version"});
    EXPECT_FALSE(window.view.revised_path);
}

// The good file is put first and the bad one second, so the batch fails after a file that could
// have been added by itself.
TEST_F(NewDrafts, AFailedBatchRecordsNothingAndTakesItsCopiesOutAgain) {
    make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}}}}, "Seller");
    testing::FakeWindow window;
    open(window);
    // The whole text of the project file is kept, so that any write, even one that leaves the
    // versions alone, would show.
    const std::string before = read(project_file());
    write(inbox_ / "notes.txt", "not a draft");
    add_files_to_document(window.view, window.services(), 0, {in_inbox("SPA v2.docx"), inbox_ / "notes.txt"});
    EXPECT_EQ(texts(window, Kind::Error),
              std::vector<std::string>{"notes.txt is not a Word document or a PowerPoint presentation"});
    EXPECT_EQ(read(project_file()), before);
    EXPECT_EQ(files_of(*window.view.project_pane.project, 0), std::vector<std::string>{"SPA v1.docx"});
    // The first file's copy is gone, so reading the folder again finds nothing new.
    EXPECT_EQ(names_in(matter_ / "SPA"), std::vector<std::string>{"SPA v1.docx"});
    // Reloading takes up files found in the folder, so a copy left behind by the failed batch
    // would turn into a version here.
    reload_project(window.view, window.services());
    EXPECT_EQ(files_of(stored(), 0), std::vector<std::string>{"SPA v1.docx"});
    EXPECT_FALSE(window.view.project_pane.pending_party_question);
}

TEST_F(NewDrafts, FoldersAmongTheFilesBecomeDocumentsFirstAndTheDialogAddsToItsDocument) {
    // No party to act for, so the files added below raise no question and the notices are the
    // whole outcome.
    make_matter({{"SPA", {{"SPA v1.docx", "Seller", {}}}}}, "");
    const fs::path annex = root_ / "Elsewhere" / "Annex";
    fs::create_directories(annex);
    for (const char* name : {"Annex v1.docx", "Annex v2.docx", "Annex v3.docx"})
        fs::copy_file(kFixtures / "offer-original.docx", annex / name);
    // A folder without any draft. It still becomes a document, named in the notice without a count
    // of versions.
    const fs::path empty = root_ / "Elsewhere" / "Schedules";
    fs::create_directories(empty);
    testing::FakeWindow window;
    open(window);
    // The file stands between the two folders on purpose: the notices show that both folders are
    // taken first and told together, and the file after them.
    add_files_to_document(window.view, window.services(), 0, {annex, in_inbox("SPA v2.docx"), empty});
    EXPECT_EQ(texts(window, Kind::Success),
              (std::vector<std::string>{"Added Annex (3 versions), Schedules", "Added to SPA as v2"}));
    const Project project = stored();
    ASSERT_EQ(project.documents.size(), 3u);
    EXPECT_EQ(project.documents[1].name, "Annex");
    EXPECT_EQ(files_of(project, 0), (std::vector<std::string>{"SPA v1.docx", "SPA v2.docx"}));

    // "Add version…" of the document's menu: several files at once.
    window.shown.clear();
    // The action just opens the dialog. The fake window keeps the function that is to receive the
    // chosen files, and nothing is added until the test calls it below.
    menu_entry(document_menu(document_menu_input(window.view, 0)), "Add version\u2026")
        .action(window.view, window.services());
    ASSERT_EQ(window.file_lists.size(), 1u);
    EXPECT_EQ(window.dialog_prompts.back(), "Add version");
    // It offers the documents a version can be, first.
    EXPECT_EQ(window.dialog_filters.back(), "Word documents and presentations (*.docx *.pptx);;All files (*)");
    // It opens where the document's versions are kept.
    EXPECT_EQ(window.open_folders.back(), document_folder_path(window.view.project_pane.project.value(), 0));
    window.file_lists.back()(window.view, window.services(), {in_inbox("SPA v3.docx"), in_inbox("SPA v4.docx")});
    EXPECT_EQ(texts(window, Kind::Success), std::vector<std::string>{"Added to SPA as v3, v4"});
    // A cancelled dialog adds nothing; a document gone meanwhile takes nothing.
    window.shown.clear();
    // The project has three documents, so index 7 points at none, as happens when a document goes
    // while the dialog is open.
    add_files_to_document(window.view, window.services(), 7, {in_inbox("SPA v5.docx")});
    EXPECT_TRUE(window.shown.empty());
    EXPECT_EQ(stored().documents[0].versions.size(), 4u);
}

// The Lease: v3 ours, v4 returned by the tenant with one sentence added
// without tracking.
Package lease_text(bool returned) {
    // The second paragraph alone depends on the flag, so the two packages differ in one place.
    // That is the single change the tests below count.
    return test::docx(test::p("The rent is payable quarterly.") +
                      test::p(returned ? "The term is two years, renewable once." : "The term is two years.") +
                      test::p("The tenant keeps the garden tidy."));
}

// The parties take turns, Landlord being ours, so v4 answers v3 and v2 answers v1. v3 and v4 get
// the texts above, v1 and v2 the offer fixtures. v4's label is empty, which shortens its name in
// notices to "v4 (Lease)".
class UntrackedCheckFromTheMenu : public NewDrafts {
protected:
    void SetUp() override {
        NewDrafts::SetUp();
        make_matter({{"Lease",
                      {{"Lease 1.docx", "Landlord", {}},
                       {"Lease 2.docx", "Tenant", {}},
                       {"Lease 3.docx", "Landlord", {}},
                       {"Lease 4.docx", "Tenant", ""}}}},
                    "Landlord", {{"Lease 3.docx", lease_text(false)}, {"Lease 4.docx", lease_text(true)}});
        open(window_);
    }

    // Counts from one, as the file names do, while the calls that take a version count from zero:
    // lease(4) is version 3 of document 0.
    fs::path lease(int n) const { return matter_ / "Lease" / fmt::format("Lease {}.docx", n); }
    // Built by hand and not with untracked_check_output, so the tests also hold the place and the
    // name of the checks file to what is expected.
    fs::path output() const { return matter_ / ".vantorel" / "checks" / "Lease 4 (tracked changes only).docx"; }

    testing::FakeWindow window_;
};

// Two jobs follow one another here: the check writes its file and fills the slots, then the
// comparison of those slots runs. Taking the first by itself lets the test look at the state
// between them.
TEST_F(UntrackedCheckFromTheMenu, OneSilentEditIsToldWrittenAndShownBesideTheVersionWeSent) {
    const std::vector<MenuEntryModel> menu = version_menu(version_menu_input(window_.view, 0, 3));
    menu_entry(menu, "Check for untracked changes").action(window_.view, window_.services());
    ASSERT_EQ(window_.jobs.size(), 1u);
    // Runs the check alone. The comparison it starts remains queued for run_jobs below.
    window_.run_job();
    ASSERT_TRUE(fs::exists(output()));
    EXPECT_EQ(window_.view.original_path, lease(3));
    // The revised slot takes the file the check wrote and not the draft itself, which is left as
    // it came.
    EXPECT_EQ(window_.view.revised_path, output());
    window_.run_jobs();
    EXPECT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done) << window_.view.comparison.message;
    // Told once it is shown, in the comparison's count, each change marked
    // as the automatic check marks the pair's.
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{{Kind::Warning,
                                               "v4 (Lease): 1 change against v3 made without tracking, marked "
                                               "Untracked in the panel"}}));
    // One mark for each change of the comparison, so a vector of one true says both that there is
    // one change and that it was made without tracking.
    EXPECT_EQ(window_.view.review_state.untracked, std::optional<std::vector<bool>>(std::vector<bool>{true}));

    // Placed last because skipping leaves the test at this point: everything above is still
    // checked on a machine without python-docx.
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python-docx is not installed";
    // The path has spaces and brackets in it, which the shell would take apart without the
    // quoting.
    const test::CommandOutput read = test::run_command(
        "/usr/bin/python3 " + test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") + " " +
        test::shell_quoted(output()));
    // Asserted before the output is parsed: after a failed run it may hold an error text, on which
    // the JSON parser would throw.
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_FALSE(nlohmann::json::parse(read.out).at("paragraphs").empty());
}

TEST_F(UntrackedCheckFromTheMenu, LibreOfficeAcceptsAllOfTheChecksFileIntoTheDraftsText) {
    // Calls the check directly, without the menu. Running one job is enough, as the file is
    // written by then and the comparison after it is not needed.
    check_untracked(window_.view, window_.services(), 0, 3);
    window_.run_job();
    ASSERT_TRUE(fs::exists(output()));
    // All three files go to LibreOffice in one run, and the answers are found again by the path of
    // each file.
    const test::LibreOfficeTexts lo = test::libreoffice_texts({output(), lease(4), lease(3)});
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);
    const nlohmann::json& checks = lo.json.at(output().string());
    EXPECT_EQ(checks.at("lo_error"), "");
    // Some redlines must be there, since v3 and v4 differ: a file without any would read the same
    // accepted and rejected and could not match both drafts.
    EXPECT_GT(checks.at("redlines").get<int>(), 0);
    // Accepting everything has to give the text of v4, the draft returned, and rejecting
    // everything that of v3, the one we sent.
    EXPECT_EQ(checks.at("accept"), lo.json.at(lease(4).string()).at("text"));
    EXPECT_EQ(checks.at("reject"), lo.json.at(lease(3).string()).at("text"));
}

TEST_F(UntrackedCheckFromTheMenu, ATrackedDraftAFirstVersionAPresentationAndTheBase) {
    // Their v2 carries no change of v1 made without tracking: nothing is written.
    const fs::path v2_output = matter_ / ".vantorel" / "checks" / "Lease 2 (tracked changes only).docx";
    // Both files are overwritten with one and the same text, so v2 has no change against v1 at
    // all. That counts as everything tracked, told with "0 tracked changes".
    ASSERT_TRUE(save_package(lease_text(false), lease(1)));
    ASSERT_TRUE(save_package(lease_text(false), lease(2)));
    check_untracked(window_.view, window_.services(), 0, 1);
    window_.run_job();
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{{Kind::Success,
                                               "v2 Lease 2 (Lease): every change against v1 is tracked (0 tracked "
                                               "changes)"}}));
    EXPECT_FALSE(fs::exists(v2_output));
    // With nothing written there is nothing to show, so the slots are left empty and no comparison
    // begins.
    EXPECT_FALSE(window_.view.revised_path);

    // The first version has nothing of ours before it.
    window_.shown.clear();
    // Without a version of ours before it there is no base, which is known from the project alone.
    // The warning comes at once and no job is queued.
    check_untracked(window_.view, window_.services(), 0, 0);
    EXPECT_TRUE(window_.jobs.empty());
    EXPECT_EQ(window_.shown, (std::vector<kit::Notification>{
                                 {Kind::Warning,
                                  "No version we sent comes before this one: set \"From\" on the version we sent to "
                                  "the party we act for"}}));

    // A presentation cannot be checked.
    fs::copy_file(kFixtures / "deck-revised.pptx", matter_ / "Lease" / "Lease 5.pptx");
    // The copied file becomes a version through the reload, the fifth and therefore index 4.
    reload_project(window_.view, window_.services());
    ASSERT_EQ(window_.view.project_pane.project->documents[0].versions.size(), 5u);
    window_.shown.clear();
    check_untracked(window_.view, window_.services(), 0, 4);
    // Here a base exists, v3, so the check does start. That the file is no Word document comes out
    // in the job, as an error and not as a warning.
    window_.run_job();
    EXPECT_EQ(window_.shown,
              (std::vector<kit::Notification>{
                  {Kind::Error, "The check could not be made: " + display_path(matter_ / "Lease" / "Lease 5.pptx") +
                                    " is not a Word document: only Word documents have tracked changes to check"}}));

    // The base: the newest version of ours before the one checked.
    const Project& project = *window_.view.project_pane.project;
    // Versions count from zero: before index 4, index 3 is the tenant's and is passed over, so the
    // answer is 2, which is v3. Before index 1 stands v1, index 0, and before index 0 there is
    // nothing.
    EXPECT_EQ(sent_version_before(project, 0, 4), 2u);
    EXPECT_EQ(sent_version_before(project, 0, 1), 0u);
    EXPECT_EQ(sent_version_before(project, 0, 0), std::nullopt);
    // The file's stem names the checks file.
    EXPECT_EQ(untracked_check_output(project, "/m/Lease/Draft.final.docx").filename(),
              "Draft.final (tracked changes only).docx");
    // For std::filesystem a name that is a dot and letters has no extension, so the stem is
    // ".docx" as a whole. A path ending in a slash has an empty file name, for which "draft" is
    // used.
    EXPECT_EQ(untracked_check_output(project, "/m/Lease/.docx").filename(), ".docx (tracked changes only).docx");
    EXPECT_EQ(untracked_check_output(project, "/m/Lease/").filename(), "draft (tracked changes only).docx");
}

TEST_F(UntrackedCheckFromTheMenu, TwoChecksOfOneDraftAtOnceLeaveOneWholeFile) {
    // Each thread fills a variable of its own, so no lock is needed between them. They are read
    // after both joins.
    std::optional<Result<UntrackedCheckFindings>> first;
    std::optional<Result<UntrackedCheckFindings>> second;
    // Both jobs read the same two drafts and write to the same output path, so whatever they do on
    // the way must not meet in one temporary file.
    std::thread one([&] { first = untracked_check_job(lease(3), lease(4), output()); });
    std::thread two([&] { second = untracked_check_job(lease(3), lease(4), output()); });
    one.join();
    two.join();
    ASSERT_TRUE(*first) << first->error().to_string();
    ASSERT_TRUE(*second) << second->error().to_string();
    EXPECT_EQ((*first)->untracked, 1u);
    // Opening the result as a package shows that it is one complete file and not a mixture of two
    // writes.
    Result<Package> written = open_package(output());
    ASSERT_TRUE(written) << written.error().to_string();
    // No temporary file of either write is left beside it.
    EXPECT_EQ(names_in(output().parent_path()), std::vector<std::string>{output().filename().string()});
}

TEST_F(UntrackedCheckFromTheMenu, AnAutomaticCheckThatCannotBeMadeSaysSoOnce) {
    // v4 compared before the pane knew it was the tenant's: no marks yet.
    Project& project = *window_.view.project_pane.project;
    // The party is cleared before the slots are set: v4 then does not count as the other side's
    // draft, and the comparison finishes without starting the automatic check.
    ASSERT_TRUE(set_version_party(project, 0, "Lease 4.docx", ""));
    set_slot_paths(window_.view, window_.services(), lease(3), lease(4));
    window_.run_jobs();
    ASSERT_EQ(window_.view.comparison.kind, ComparisonState::Kind::Done) << window_.view.comparison.message;
    EXPECT_FALSE(window_.view.review_state.untracked);
    // The version we sent is damaged before the check reads it again.
    write(lease(3), "not a package");
    window_.shown.clear();
    // With the party back, v4 is again a draft of theirs against our last version, the pair the
    // check is for. Setting the party on the unlabelled version also gives it the label seen in
    // the notice, "Tenant's comments".
    ASSERT_TRUE(set_version_party(project, 0, "Lease 4.docx", "Tenant"));
    start_untracked_check(window_.view, window_.services());
    ASSERT_EQ(window_.jobs.size(), 1u);
    window_.run_job();
    EXPECT_FALSE(window_.view.review_state.untracked);
    ASSERT_EQ(window_.shown.size(), 1u);
    EXPECT_EQ(window_.shown[0].kind, Kind::Warning);
    // Compared up to "cannot open" because what follows depends on the folder the test runs in.
    EXPECT_TRUE(window_.shown[0].text.starts_with(
        "v4 Tenant's comments (Lease): the check for changes made without tracking could not be made: cannot open "))
        << window_.shown[0].text;
    // An edit of the project does not try it again for this comparison.
    save_our_party(window_.view, window_.services(), "landlord");
    EXPECT_TRUE(window_.jobs.empty());
    EXPECT_EQ(window_.shown.size(), 1u);
}

// The version menu of each version and the project menu, in each of their cases.
TEST_F(NewDrafts, TheVersionAndProjectMenusInEachCase) {
    // The SPA is laid out for the item "last we sent": for v2 and v4 our last version is also the
    // one just before, for v5 it is v3 while the one before is v4. Deck and Annex have one version
    // each, the first from Buyer with nothing of ours before it, the second with no party.
    make_matter({{"SPA",
                  {{"SPA v1.docx", "Seller", {}},
                   {"SPA v2.docx", "Buyer", {}},
                   {"SPA v3.docx", "Seller", {}},
                   {"SPA v4.docx", "Buyer", {}},
                   {"SPA v5.DOCX", "Buyer", {}}}},
                 {"Deck", {{"Deck v1.pptx", "Buyer", {}}}},
                 {"Annex", {{"Annex v1.docx", "", {}}}}},
                "Seller");
    testing::FakeWindow window;
    // The open project is among the recent ones too. The project menu names both by the stem of
    // their files, "Matter" and "Leases".
    window.prefs.recent_projects = {project_file(), matter_ / "Leases.vantorel"};
    open(window);
    const Project& project = *window.view.project_pane.project;
    const auto index_of = [&](const std::string& name) {
        for (std::size_t d = 0; d < project.documents.size(); ++d)
            if (project.documents[d].name == name) return d;
        // This reports the name and goes on, so a value has to be returned. It is written as
        // std::size_t because the lambda's return type is deduced and both returns must agree.
        ADD_FAILURE() << name;
        return std::size_t{0};
    };
    const std::size_t spa = index_of("SPA");
    ASSERT_EQ(project.documents[spa].versions.size(), 5u);
    const std::vector<std::string> tail = {"Edit details", "Show in folder", "-"};
    // Takes the input from the window at each call, so the menu shows whether a comparison is
    // running at that moment.
    const auto menu = [&](std::size_t document, std::size_t version) {
        return menu_lines(version_menu(version_menu_input(window.view, document, version)));
    };
    // In the expected lines "-" is a separator and "(off)" marks an item that is there but cannot
    // be chosen. Some items are left out altogether instead: comparing with the last we sent and
    // the check appear just for a version of the other party with one of ours before it.
    const struct {
        const char* what;
        std::size_t document;
        std::size_t version;
        // A running comparison turns off the items that would fill the slots or start a check.
        // Editing, moving and removing stay as they were.
        bool running;
        std::vector<std::string> lines;
    } cases[] = {
        {"first, ours",
         spa,
         0,
         false,
         {"Review on its own", "Compare with previous (off)", "Use as original", "Edit details", "Show in folder", "-",
          "Move earlier (off)", "Move later", "-", "Remove from project"}},
        {"theirs, our last just before",
         spa,
         1,
         false,
         {"Review on its own", "Compare with previous", "Compare with v1, the last we sent (off)",
          "Check for untracked changes", "Use as original", "Edit details", "Show in folder", "-", "Move earlier",
          "Move later", "-", "Remove from project"}},
        {"ours, in the middle",
         spa,
         2,
         false,
         {"Review on its own", "Compare with previous", "Use as original", "Edit details", "Show in folder", "-",
          "Move earlier", "Move later", "-", "Remove from project"}},
        {"theirs, answering our v3",
         spa,
         3,
         false,
         {"Review on its own", "Compare with previous", "Compare with v3, the last we sent (off)",
          "Check for untracked changes", "Use as original", "Edit details", "Show in folder", "-", "Move earlier",
          "Move later", "-", "Remove from project"}},
        {"theirs again, last, .DOCX",
         spa,
         4,
         false,
         {"Review on its own", "Compare with previous", "Compare with v3, the last we sent",
          "Check for untracked changes", "Use as original", "Edit details", "Show in folder", "-", "Move earlier",
          "Move later (off)", "-", "Remove from project"}},
        {"theirs while a comparison runs",
         spa,
         4,
         true,
         {"Review on its own (off)", "Compare with previous (off)", "Compare with v3, the last we sent (off)",
          "Check for untracked changes (off)", "Use as original (off)", "Edit details", "Show in folder", "-",
          "Move earlier", "Move later (off)", "-", "Remove from project"}},
        {"a presentation, the only one, theirs with nothing of ours",
         index_of("Deck"),
         0,
         false,
         {"Review on its own (off)", "Compare with previous (off)", "Use as original", "Edit details", "Show in folder",
          "-", "Move earlier (off)", "Move later (off)", "-", "Remove from project"}},
        {"no party",
         index_of("Annex"),
         0,
         false,
         {"Review on its own", "Compare with previous (off)", "Use as original", "Edit details", "Show in folder", "-",
          "Move earlier (off)", "Move later (off)", "-", "Remove from project"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The kind is all that is set. No comparison is really running, so no job has to be
        // finished between the cases.
        window.view.comparison.kind = c.running ? ComparisonState::Kind::Running : ComparisonState::Kind::None;
        EXPECT_EQ(menu(c.document, c.version), c.lines);
    }
    window.view.comparison.kind = ComparisonState::Kind::None;
    // "We act for" empty: no version is theirs, none offers the two items.
    Project no_party = clone_project(project);
    no_party.our_party.clear();
    std::swap(*window.view.project_pane.project, no_party);
    EXPECT_EQ(menu(spa, 4), (std::vector<std::string>{"Review on its own", "Compare with previous", "Use as original",
                                                      "Edit details", "Show in folder", "-", "Move earlier",
                                                      "Move later (off)", "-", "Remove from project"}));
    std::swap(*window.view.project_pane.project, no_party);

    // The items do what they say.
    const std::vector<MenuEntryModel> v5 = version_menu(version_menu_input(window.view, spa, 4));
    // v5 skips v4, from the same party, and goes against v3. This also fills the slots that the
    // next item starts from.
    menu_entry(v5, "Compare with v3, the last we sent").action(window.view, window.services());
    EXPECT_EQ(window.view.original_path, matter_ / "SPA" / "SPA v3.docx");
    EXPECT_EQ(window.view.revised_path, matter_ / "SPA" / "SPA v5.DOCX");
    // v3 is the original and v5 the revised one at this point, so making v5 the original would
    // turn their order round.
    menu_entry(v5, "Use as original").action(window.view, window.services());
    // The newer as the original is asked about first.
    ASSERT_FALSE(window.answers.empty());
    window.answers.back()(window.view, window.services());
    // After the answer the two have changed places: v3 is not dropped but moves to the revised
    // slot.
    EXPECT_EQ(window.view.original_path, matter_ / "SPA" / "SPA v5.DOCX");
    EXPECT_EQ(window.view.revised_path, matter_ / "SPA" / "SPA v3.docx");
    // Finishes the comparisons begun above and drops their notices, so that the one job and the
    // one notice counted next belong to the check.
    window.run_jobs();
    window.shown.clear();
    menu_entry(v5, "Check for untracked changes").action(window.view, window.services());
    EXPECT_EQ(window.jobs.size(), 1u);
    window.run_jobs();
    EXPECT_EQ(window.shown.size(), 1u);

    // The document menu starts with "Add version…".
    EXPECT_EQ(menu_lines(document_menu(document_menu_input(window.view, spa))).front(), "Add version\u2026");

    // The project menu: in the pane's header, in the browser's, after closing.
    const auto project_lines = [&](bool in_browser) {
        return menu_lines(project_menu(project_menu_input(window.view, window.services(), in_browser)));
    };
    // The part of the menu that needs no open project. It is the whole menu in the browser and
    // again after closing.
    const std::vector<std::string> head = {"New project\u2026", "Open project\u2026", "-", "Matter", "Leases"};
    std::vector<std::string> open_lines = head;
    // Its documents have versions to compare, so the documents report is offered.
    for (const char* line : {"-", "Export PDF of documents", "Show matter folder", "Close project"})
        open_lines.push_back(line);
    EXPECT_EQ(project_lines(false), open_lines);
    EXPECT_EQ(project_lines(true), head);
    const std::vector<MenuEntryModel> reports = project_menu(project_menu_input(window.view, window.services(), false));
    // The entry leads to a menu of its own, so it is looked at here for its form and not by
    // calling an action.
    EXPECT_TRUE(menu_entry(reports, "Export PDF of documents").is_submenu);
    EXPECT_EQ(menu_entry(reports, "Export PDF of documents").icon, "icons/file.svg");

    // A version menu left open across the closing of its project: its
    // compare items do nothing, "Review on its own" still opens its file.
    const std::vector<MenuEntryModel> v4 = version_menu(version_menu_input(window.view, spa, 3));
    menu_entry(project_menu(project_menu_input(window.view, window.services(), false)), "Close project")
        .action(window.view, window.services());
    EXPECT_FALSE(window.view.project_pane.project);
    // Closing also clears the project remembered in the preferences, not just the one in the pane.
    EXPECT_FALSE(window.prefs.open_project);
    EXPECT_EQ(project_lines(false), head);
    // The pair holds copies of the two paths, so comparing it with the slots later shows whether
    // either was touched.
    const auto slots = std::pair(window.view.original_path, window.view.revised_path);
    menu_entry(v4, "Compare with previous").action(window.view, window.services());
    menu_entry(v4, "Compare with v3, the last we sent").action(window.view, window.services());
    EXPECT_EQ(std::pair(window.view.original_path, window.view.revised_path), slots);
    menu_entry(v4, "Review on its own").action(window.view, window.services());
    // A document reviewed alone takes the original slot, and the revised one is emptied of what
    // the earlier steps had put there.
    EXPECT_EQ(window.view.original_path, matter_ / "SPA" / "SPA v4.docx");
    EXPECT_FALSE(window.view.revised_path);
}

}  // namespace
}  // namespace vantorel
