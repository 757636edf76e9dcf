// The project page of the side panel with fake services: what it shows of
// the open project's documents, versions and parties, the notice and the
// single write of an open that picks up new and renamed files, edits of the
// pane beside another program's, refused edits of a file that cannot be
// read, and the rules that tell the pane's versions apart.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "app_fixtures.h"
#include "fake_services.h"
#include "matter_folder.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/versions.h"
#include "rename_counter.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/project_pane/page_actions.h"
#include "ui/features/project_pane/project_page_model.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/version_details.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Kind = kit::NotificationKind;
using testing::kFixtures;
using testing::RenameCounter;

// A path that cannot be opened gives an empty string and not an error, so callers check for a
// folder first. Binary mode keeps every byte, which the later comparison of a spoiled file with
// itself relies on.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Truncation matters when the new text is shorter than the old, as with the damaged project file
// below: without it the tail of the good file would stay behind the cut.
void write_all(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The folders and the one-document helper `make_project` come from the base class. Tests that need
// a second document from the start call `make_two_documents` instead and then use `file_`, not
// `project_file()`.
class ProjectPage : public testing::MatterFolderTest {
protected:
    // A matter folder "X" with the documents SPA (one version) and Letter
    // (one version), each file of its own content.
    void make_two_documents() {
        fs::create_directories(matter_ / "SPA");
        fs::create_directories(matter_ / "Letter");
        fs::copy_file(kFixtures / "offer-original.docx", matter_ / "SPA" / "SPA v1.docx");
        fs::copy_file(kFixtures / "deck-revised.pptx", matter_ / "Letter" / "Letter v1.pptx");
        Result<Project> created = create_project_file(matter_, "X");
        // ASSERT_TRUE returns from the function it stands in, so this helper has to stay void.
        // `file_` is set only after the check, since a failed result has no path to read.
        ASSERT_TRUE(created) << created.error().to_string();
        file_ = created->path;
    }

    // Empty until `make_two_documents` has run.
    fs::path file_;
};

TEST_F(ProjectPage, OpeningAFolderThatGainedFilesNamesThemWritesOnceAndRemembersTheFile) {
    make_two_documents();
    // The project file already exists at this point and lists one version per document. The two
    // copies and the rename therefore happen behind its back, and only the open below can find
    // them.
    fs::copy_file(kFixtures / "offer-revised.docx", matter_ / "SPA" / "SPA v2.docx");
    fs::copy_file(kFixtures / "deck-original.pptx", matter_ / "SPA" / "SPA v3.pptx");
    fs::rename(matter_ / "Letter" / "Letter v1.pptx", matter_ / "Letter" / "Letter signed.pptx");
    testing::FakeWindow window;
    // Created after the project file and the changes to the folder, so the count of 1 expected
    // below belongs to the open alone.
    RenameCounter writes(matter_, file_.filename().string());

    open_project_in_pane(window.view, window.services(), matter_);

    // Comparing the whole vector also proves that the finds share one notice: 2 new files in SPA
    // and 1 rename in Letter are joined by a semicolon, not shown as two messages.
    EXPECT_EQ(texts(window, Kind::Info),
              (std::vector<std::string>{"Opened X: 2 new versions found in SPA; 1 renamed version found again"}));
    EXPECT_EQ(writes.count(), 1);
    // The folder was passed in, but the preference holds the project file found inside it.
    EXPECT_EQ(window.prefs.open_project, file_);
    // Loaded afresh from disk, so the comparison shows that what the pane holds in memory is what
    // the single write stored.
    const Result<Project> stored = load_project(file_);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->documents, window.view.project_pane.project->documents);

    // The page shows both documents with their versions, oldest first.
    const ProjectPageModel page = project_page_model(window.view);
    ASSERT_TRUE(page.visible);
    EXPECT_EQ(page.name, "X");
    ASSERT_EQ(page.documents.size(), 2u);
    std::vector<std::string> shown;
    for (const ProjectDocumentRowModel& document : page.documents) {
        shown.push_back(document.name + " " + document.count);
        for (const ProjectVersionRowModel& version : document.versions)
            shown.push_back("  " + version.title + " | " + version.facts);
    }
    // The order of the documents is left open: with exactly two of them, asserted above, `1 -
    // letter` is the index of SPA. Its count is the 1 version recorded at creation plus the 2
    // found.
    const std::size_t letter = page.documents[0].name == "Letter" ? 0 : 1;
    EXPECT_EQ(page.documents[letter].versions.at(0).path, matter_ / "Letter" / "Letter signed.pptx");
    EXPECT_EQ(page.documents[1 - letter].count, "3");
    EXPECT_EQ(page.documents[1 - letter].versions.back().facts.ends_with("latest"), true);

    // Read again with nothing new: no notice, no write.
    window.shown.clear();
    // The counter runs on from the open, so a total that is still 1 means this reload wrote
    // nothing.
    reload_project(window.view, window.services());
    EXPECT_TRUE(window.shown.empty());
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(ProjectPage, ThePageShowsPartiesSlotsSelectionAndMissingFiles) {
    // The second party differs from ours in case and outer spaces and still has to be marked
    // "(us)"; the blank third one must not be.
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {"Seller", " seller ", "  "}, "Seller");
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    // A reference into the pane, not a copy: the changes below reach the page model without being
    // saved, and the project file keeps its old values.
    Project& project = *window.view.project_pane.project;
    // A date in year-month-day form is reformatted for the page, here to "7 Mar 2025". The next
    // one, "March 2025", does not have that form and is shown as typed.
    project.documents[0].versions[0].date = "2025-03-07";
    project.documents[0].versions[1].date = "March 2025";
    project.documents[0].versions[1].label.clear();
    project.documents[0].versions[2].note = "Their markup";
    project.documents[0].versions[2].date.clear();
    // The slots are filled against the order of the versions, v2 as original and v1 as revised, so
    // the badges can only come from the slot paths and not from the row order.
    window.view.original_path = offer_ / "Offer v2.docx";
    window.view.revised_path = fs::path(offer_.string() + "\\Offer v1.docx");  // same by the path rules
    // Both numbers are zero-based indexes, document first: this selects the row titled v3.
    window.view.project_pane.selected_version = ProjectVersion{0, 2};
    // The file goes after the project was opened and nothing is reloaded, so the row can only be
    // marked missing if the model looks at the disk when it is built.
    fs::remove(offer_ / "Offer v3.docx");

    ProjectPageModel page = project_page_model(window.view);
    ASSERT_EQ(page.documents.size(), 1u);
    const ProjectDocumentRowModel& offer = page.documents[0];
    EXPECT_EQ(offer.count, "3");
    EXPECT_TRUE(offer.action_enabled);
    EXPECT_FALSE(offer.review_first);
    ASSERT_EQ(offer.versions.size(), 3u);
    const struct {
        std::string title, facts, badge;
        bool selected, missing;
    } rows[] = {
        {"v1 \u00b7 Offer v1", "Seller (us) \u00b7 7 Mar 2025", "Revised", false, false},
        {"v2 \u00b7 ", "seller (us) \u00b7 March 2025", "Original", false, false},
        {"v3 \u00b7 Offer v3", "   \u00b7 missing", "", true, true},
    };
    for (std::size_t v = 0; v < 3; ++v) {
        EXPECT_EQ(offer.versions[v].title, rows[v].title) << v;
        EXPECT_EQ(offer.versions[v].facts, rows[v].facts) << v;
        EXPECT_EQ(offer.versions[v].badge, rows[v].badge) << v;
        EXPECT_EQ(offer.versions[v].selected, rows[v].selected) << v;
        EXPECT_EQ(offer.versions[v].missing, rows[v].missing) << v;
        // Ids count from 0 while titles count from 1: the row titled v1 has the id
        // "project-version-0".
        EXPECT_EQ(offer.versions[v].id, fmt::format("project-version-{}", v));
    }
    // The tooltip opens with the full file name, extension included, unlike the title, and puts
    // the note on a line of its own just before the click hint.
    EXPECT_TRUE(offer.versions[2].tooltip.starts_with("Offer v3.docx\n"));
    EXPECT_NE(offer.versions[2].tooltip.find("\nTheir markup\nClick to compare"), std::string::npos);

    // A file name that would leave the folder is never joined onto it.
    project.documents[0].versions[0].file = "../Offer v2.docx";
    EXPECT_TRUE(project_page_model(window.view).documents[0].versions[0].missing);
    // `missing` alone would also hold for a name with no file behind it. The empty path is what
    // shows that no location outside the folder was built.
    EXPECT_TRUE(project_page_model(window.view).documents[0].versions[0].path.empty());

    // Folded, the document keeps its row and hides its versions.
    toggle_document_fold(window.view, window.services(), 0);
    // The model is a snapshot and has to be built again after the toggle. `offer` refers into the
    // old one and must not be used from here on.
    page = project_page_model(window.view);
    EXPECT_TRUE(page.documents[0].folded);
    EXPECT_TRUE(page.documents[0].versions.empty());
    EXPECT_EQ(page.documents[0].fold_tooltip, "Show the versions");

    // The issues tab counts the open issues; none gives the bare caption.
    EXPECT_EQ(page.issues_tab, "Issues");
    IssueList list;
    // The flag beside a status name says whether it closes an issue. Of the three issues "open"
    // counts, "agreed" does not, and "parked", which is not in this list, counts too, which gives
    // 2.
    list.statuses = {{"open", false}, {"agreed", true}};
    list.issues.resize(3);
    list.issues[0].status = "open";
    list.issues[1].status = "agreed";
    list.issues[2].status = "parked";  // unknown: open
    window.view.project_pane.issues_pane.issues = list;
    EXPECT_EQ(project_page_model(window.view).issues_tab, "Issues (2 open)");
}

TEST_F(ProjectPage, AClickOnAVersionSelectsItAndFillsTheSlots) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", "Buyer"}, "Seller");
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    const ProjectPageModel page = project_page_model(window.view);
    const ProjectVersionRowModel& first = page.documents[0].versions[0];
    const ProjectVersionRowModel& second = page.documents[0].versions[1];

    // While a comparison runs only the selection changes.
    click_project_version(window.view, window.services(), second.path, 0, 1, 2, true, false);
    EXPECT_EQ(window.view.project_pane.selected_version, (ProjectVersion{0, 1}));
    EXPECT_FALSE(window.view.original_path);

    // The first click lands in the empty original slot, the second in the revised one. Both paths
    // were taken from the model, so they match what a row hands over when clicked.
    click_project_version(window.view, window.services(), first.path, 0, 0, 2, false, false);
    click_project_version(window.view, window.services(), second.path, 0, 1, 2, false, false);
    EXPECT_EQ(window.view.original_path, first.path);
    EXPECT_EQ(window.view.revised_path, second.path);
    // Shift makes the revised one the original: the two change places, once
    // the window has asked whether the newer is meant as the original.
    click_project_version(window.view, window.services(), second.path, 0, 1, 2, false, true);
    // Until the question is answered the slots keep their old contents. The fake window stores the
    // answer as a callback, and running it stands for the user agreeing.
    EXPECT_EQ(window.view.original_path, first.path);
    ASSERT_EQ(window.answers.size(), 1u);
    window.answers.back()(window.view, window.services());
    EXPECT_EQ(window.view.original_path, second.path);
    EXPECT_EQ(window.view.revised_path, first.path);

    // The page model was built while the file was still there, so its row still carries the path.
    // The click itself has to notice that the file has gone since.
    fs::remove(first.path);
    window.shown.clear();
    click_project_version(window.view, window.services(), first.path, 0, 0, 2, false, false);
    EXPECT_EQ(texts(window, Kind::Error),
              (std::vector<std::string>{first.path.string() + " is not in the document's folder any more"}));

    // The compare button puts the newest beside the version it answers.
    window.view.original_path.reset();
    // Both slots are emptied and the removed file is put back below, so the result can come only
    // from the button: v2 from Buyer is the newest and answers v1 from Seller, our party.
    window.view.revised_path.reset();
    fs::copy_file(kFixtures / "offer-original.docx", first.path);
    compare_latest_version(window.view, window.services(), 0);
    EXPECT_EQ(window.view.original_path, first.path);
    EXPECT_EQ(window.view.revised_path, second.path);
}

TEST_F(ProjectPage, AClickThatPutsAnotherDocumentBesideTheOriginalSaysSo) {
    Project made = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
    for (const char* file : {"Lease v1.docx", "Lease v2.docx"}) {
        fs::copy_file(kFixtures / "offer-original.docx", root_ / file);
        // Each commit goes through the same `made`, so the second one starts from a project that
        // already has Lease v1. The window opens only after both and reads them from disk.
        ASSERT_TRUE(commit_new_version(made, "Lease", (root_ / file).string(), true, false, {}));
    }
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());
    const Project& project = *window.view.project_pane.project;
    // The clicks below pass 1 as the document index, so the test stops here if Lease is not the
    // second document.
    ASSERT_EQ(project.documents.at(1).name, "Lease");
    const fs::path offer1 = version_path(project, 0, 0);
    const fs::path offer2 = version_path(project, 0, 1);
    const fs::path lease1 = version_path(project, 1, 0);
    // Drops whatever the opening announced, so the warnings checked below come from the clicks
    // alone.
    window.shown.clear();

    click_project_version(window.view, window.services(), offer1, 0, 0, 2, false, false);
    click_project_version(window.view, window.services(), offer2, 0, 1, 2, false, false);
    EXPECT_TRUE(texts(window, Kind::Warning).empty());
    // The rule stands (the revised slot takes it), and the window says what it did.
    click_project_version(window.view, window.services(), lease1, 1, 0, 2, false, false);
    // The original slot keeps Offer v1 and Lease v1 takes the place of Offer v2. No reordering by
    // age happens here, since version numbers of two documents say nothing about each other.
    EXPECT_EQ(window.view.original_path, offer1);
    EXPECT_EQ(window.view.revised_path, lease1);
    EXPECT_EQ(texts(window, Kind::Warning),
              (std::vector<std::string>{"v1 Lease v1 (Lease) replaced the revised document and is compared with v1 "
                                        "Offer v1 (Offer), a version of another document. Shift+click puts a "
                                        "version in the original slot."}));
    // Back to a version of the original's document: nothing to say.
    window.shown.clear();
    click_project_version(window.view, window.services(), offer2, 0, 1, 2, false, false);
    EXPECT_EQ(window.view.revised_path, offer2);
    EXPECT_TRUE(texts(window, Kind::Warning).empty());
}

TEST_F(ProjectPage, EditsOfThePaneAndAnotherProgramsAddedVersionAllSurvive) {
    make_project({"Offer v1.docx"}, {"Seller"}, "Seller");
    testing::FakeWindow window;
    open_project_in_pane(window.view, window.services(), project_file());

    save_our_party(window.view, window.services(), "  Vendor ");
    // The outer spaces are cut before the name is kept.
    EXPECT_EQ(window.view.project_pane.project->our_party, "Vendor");

    // What `vantorel project add-version` does, from its own copy of the file.
    fs::copy_file(kFixtures / "offer-revised.docx", offer_ / "Offer v2.docx");
    // Loaded after the party was saved, so this copy already holds "Vendor" and its commit does
    // not put the old party back.
    Result<Project> other = load_project(project_file());
    ASSERT_TRUE(other);
    ASSERT_TRUE(commit_new_version(*other, "Offer", (offer_ / "Offer v2.docx").string(), false, false, {}));

    // The pane still holds one version; its next edit re-reads the file.
    select_version(window.view, window.services(), 0, 0);
    window.view.project_pane.version_note_input.text = "Sent on Monday";
    save_version_details(window.view, window.services());
    EXPECT_TRUE(texts(window, Kind::Error).empty());

    const Result<Project> stored = load_project(project_file());
    ASSERT_TRUE(stored);
    // Writing the pane's older copy as it was would have lost Offer v2. The party, the note and
    // the added version all being there shows that the edit was applied to the freshly read
    // project.
    EXPECT_EQ(stored->our_party, "Vendor");
    ASSERT_EQ(stored->documents[0].versions.size(), 2u);
    EXPECT_EQ(stored->documents[0].versions[0].note, "Sent on Monday");
    EXPECT_EQ(stored->documents[0].versions[1].file, "Offer v2.docx");
    // The pane takes over the merged project as well, so Offer v2 appears there without a separate
    // reload.
    EXPECT_EQ(window.view.project_pane.project->documents, stored->documents);
}

TEST_F(ProjectPage, AnEditOfAFileThatCannotBeReadIsRefusedWithTheReason) {
    make_project({"Offer v1.docx"}, {"Seller"}, "Seller");
    const std::string good = read_all(project_file());
    std::string newer = good;
    // The 12 is the length of the text searched for. If the file were written with other spacing,
    // `find` would return npos and `replace` would throw, so the case cannot pass on an unchanged
    // file.
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 99");
    // An empty reason means that any non-empty message will do. Only the file of a newer version
    // must be refused with a specific text.
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::string reason;
    } cases[] = {
        {"damaged", [&] { write_all(project_file(), "{\"format\": \"vantorel-project\", \"na"); }, ""},
        {"newer", [&] { write_all(project_file(), newer); }, "was saved by a newer version of Vantorel"},
        {"a folder",
         [&] {
             fs::remove(project_file());
             fs::create_directory(project_file());
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may leave a folder under the project file's name, and a folder cannot be opened
        // for writing. Removing it first keeps the cases independent of their order.
        if (fs::is_directory(project_file())) fs::remove(project_file());
        write_all(project_file(), good);
        testing::FakeWindow window;
        open_project_in_pane(window.view, window.services(), project_file());
        ASSERT_TRUE(window.view.project_pane.project);
        // A copy, not a reference, so that a change made to the pane by a refused edit would show
        // in the comparison at the end.
        const Project before = *window.view.project_pane.project;
        // Spoiled only after the project was opened: the pane holds a good project, and it is the
        // edit that meets the bad file.
        c.spoil();
        const std::string spoiled = fs::is_directory(project_file()) ? std::string() : read_all(project_file());
        window.shown.clear();

        save_our_party(window.view, window.services(), "Buyer");
        select_version(window.view, window.services(), 0, 0);
        window.view.project_pane.version_label_input.text = "Our offer";
        save_version_details(window.view, window.services());

        const std::vector<std::string> errors = texts(window, Kind::Error);
        // One error for each of the two saves, the party and the version details. Selecting a
        // version in between must add none.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_FALSE(errors[0].empty());
        if (!c.reason.empty()) {
            EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        }
        EXPECT_EQ(*window.view.project_pane.project, before);
        if (!fs::is_directory(project_file())) {
            // The refused edits must leave the bytes on disk alone; otherwise a file of a newer
            // version would be overwritten with what this one understands. A folder has no bytes
            // to compare, hence the check around it.
            EXPECT_EQ(read_all(project_file()), spoiled);
        }
    }
}

TEST_F(ProjectPage, TheLastSentBaseGoesByOurPartyTrimmedAndInAnyCase) {
    // Ours are 1 and 3, theirs 2 and 4. The base of a draft of theirs is our newest version before
    // it, so 2 goes with 1 and 4 goes with 3.
    make_project({"1.docx", "2.docx", "3.docx", "4.docx"}, {"Seller", "Buyer", "seller ", "Buyer"}, "Seller");
    WindowState view;
    view.project_pane.project = load_project(project_file()).value();
    // Takes the numbers in the file names, which count from 1, and not version indexes.
    const auto base = [&](int sent, int draft) {
        return is_last_sent_base(view, offer_ / fmt::format("{}.docx", sent), offer_ / fmt::format("{}.docx", draft));
    };
    const struct {
        int sent, draft;
        bool expected;
    } cases[] = {
        {1, 2, true},   // their first answer to our first version
        {3, 4, true},   // "seller " is ours
        {1, 4, false},  // not our newest before their draft
        {2, 4, false},  // theirs, not ours
        {2, 3, false},  // the draft is ours
        {4, 3, false}, {3, 3, false},
    };
    for (const auto& c : cases) EXPECT_EQ(base(c.sent, c.draft), c.expected) << c.sent << " " << c.draft;
}

TEST_F(ProjectPage, VersionsAreFoundWhicheverSeparatorThePathUses) {
    make_project({"Offer v1.docx"}, {}, "");
    WindowState view;
    view.project_pane.project = load_project(project_file()).value();
    const std::string folder = offer_.string();
    // Slashes, backslashes, a mix and a doubled backslash all lead to the same version. File names
    // keep their case, unlike party names, and a bare name or a path without the document's folder
    // is not matched to a version.
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {folder + "/Offer v1.docx", true},
        {folder + "\\Offer v1.docx", true},
        {matter_.string() + "\\Offer\\Offer v1.docx", true},
        {matter_.string() + "\\Offer/Offer v1.docx", true},
        {folder + "\\\\Offer v1.docx", true},
        {folder + "\\offer v1.docx", false},
        {folder + "\\", false},
        {matter_.string() + "\\Offer v1.docx", false},
        {"Offer v1.docx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(find_project_version(view, c.path).has_value(), c.found) << c.path;
}

TEST_F(ProjectPage, VersionsClickedIntoTheSlotsAreComparedOlderFirst) {
    make_project({"Offer v1.docx", "Offer v2.docx", "Offer v3.docx"}, {}, "");
    const fs::path loose = root_ / "loose.docx";
    fs::copy_file(kFixtures / "offer-original.docx", loose);
    // Counts from 1 like the file names; the click below therefore passes `c.clicked - 1` as the
    // version index.
    const auto v = [&](int n) { return offer_ / fmt::format("Offer v{}.docx", n); };
    using Slots = std::pair<std::optional<fs::path>, std::optional<fs::path>>;
    struct Case {
        const char* what;
        Slots before;
        int clicked;
        bool shift;
        Slots after;
        bool asked = false;  // the newer as the original: asked first, `after` once answered
    };
    // A plain click fills the revised slot once there is an original, and the pair is then put in
    // order of age: with v2 and v3 in place, clicking v1 drops v3, and v1 and v2 change places.
    // Shift replaces the original and keeps the order asked for. A loose document has no place in
    // that order, so it stays the original.
    const Case cases[] = {
        {"into empty slots", {}, 2, false, {v(2), std::nullopt}},
        {"an older one beside the original", {v(2), std::nullopt}, 1, false, {v(1), v(2)}},
        {"a newer one beside the original", {v(2), std::nullopt}, 3, false, {v(2), v(3)}},
        {"an older one over the revised", {v(2), v(3)}, 1, false, {v(1), v(2)}},
        {"a middle one over the revised", {v(1), v(3)}, 2, false, {v(1), v(2)}},
        {"one already in a slot", {v(2), v(3)}, 3, false, {v(2), v(3)}},
        {"beside a loose document", {loose, std::nullopt}, 1, false, {loose, v(1)}},
        {"Shift: an older one as the original", {v(2), v(3)}, 1, true, {v(1), v(3)}},
        {"Shift: a newer one as the original", {v(1), v(2)}, 3, true, {v(3), v(2)}, true},
        {"Shift: the revised one as the original", {v(1), v(2)}, 2, true, {v(2), v(1)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::FakeWindow window;
        open_project_in_pane(window.view, window.services(), project_file());
        // Set directly and not by clicks, so that each case starts from exactly the pair in the
        // table, whatever the click rules would make of it.
        window.view.original_path = c.before.first;
        window.view.revised_path = c.before.second;
        click_project_version(window.view, window.services(), v(c.clicked), 0, c.clicked - 1, 3, false, c.shift);
        if (c.asked) {
            // The question comes before any change: a window that asked and had already swapped
            // the slots would fail here.
            EXPECT_EQ(Slots(window.view.original_path, window.view.revised_path), c.before);
            ASSERT_EQ(window.questions.size(), 1u);
            EXPECT_NE(window.questions[0].find("is newer than"), std::string::npos) << window.questions[0];
            window.answers.back()(window.view, window.services());
        } else {
            // Putting the older version first after a plain click happens without a question.
            EXPECT_TRUE(window.questions.empty());
        }
        EXPECT_EQ(Slots(window.view.original_path, window.view.revised_path), c.after);
    }
}

TEST_F(ProjectPage, UntrackedMarksOfAnEarlierRunOfTheSamePairAreDropped) {
    make_project({"Offer v1.docx", "Offer v2.docx"}, {"Seller", ""}, "Seller");
    testing::FakeWindow window;
    // The files are given at the start, but the comparison is not finished when this returns: time
    // has to advance and the queued job has to run before its state is Done.
    window.view = build_app_view({project_file(), offer_ / "Offer v1.docx", offer_ / "Offer v2.docx"}, std::nullopt,
                                 window.services());
    window.advance(std::chrono::milliseconds(0));
    window.run_job();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    // Only now does the second version belong to another party, which makes v1 the last version we
    // sent before it. The call below then has to leave exactly one check in the queue.
    window.view.project_pane.project->documents[0].versions[1].party = "Buyer";
    start_untracked_check(window.view, window.services());
    ASSERT_EQ(window.jobs.size(), 1u);

    // "Compare again" on the same files applies a new comparison before the
    // check of the first one ends: its marks belong to other changes.
    ++window.view.comparison.done->generation;
    start_untracked_check(window.view, window.services());
    // The check still waiting for the same pair must not keep a new one from being queued.
    ASSERT_EQ(window.jobs.size(), 2u);
    window.run_job();
    // The first check was started for the old generation, so its result is thrown away. It must
    // not clear `untracked_pair` either, because that now stands for the second check.
    EXPECT_FALSE(window.view.review_state.untracked);
    EXPECT_TRUE(window.view.project_pane.untracked_pair);  // the new one's check is still running
    window.run_job();
    // The second check matches the current generation: its marks are kept and the pair is
    // released.
    EXPECT_TRUE(window.view.review_state.untracked);
    EXPECT_FALSE(window.view.project_pane.untracked_pair);
}

}  // namespace
}  // namespace vantorel
