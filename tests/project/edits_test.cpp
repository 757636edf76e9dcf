/*
 * Runs the edits that change a project and its file on real folders and checks what they leave in
 * memory and on disk. The tests start from a written project. They call one or more commit
 * functions, then compare the returned value, the caller's Project and a fresh load of the file,
 * which must agree after a success. After a failure the tests look for the opposite: the same
 * bytes on disk and an untouched Project. Kills and concurrent scans are played out with a forked
 * child and a second thread, so the locking and the pending copies are exercised as separate runs
 * would meet them.
 */
#include "records/project/edits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "project_fixture.h"
#include "records/project/versions.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFolderTest;

class EditsTest : public ProjectFolderTest {
protected:
    // A written project with the documents Lease (two versions) and SPA (none).
    Project written_project() {
        write(root_ / "Lease" / "Lease.docx", "one");
        write(root_ / "Lease" / "Lease theirs.docx", "two");
        // The times set the order in which the scan lists the files, and the party assignments
        // below rely on it: Lease.docx becomes versions[0] and Lease theirs.docx versions[1]. By
        // name alone the space would sort before the dot and swap them.
        set_modified(root_ / "Lease" / "Lease.docx", 0);
        set_modified(root_ / "Lease" / "Lease theirs.docx", 60);
        Project project;
        project.path = root_ / "deal.vantorel";
        project.name = "Deal";
        // An old, fixed stamp, so that a test can tell whether an edit has put in a new one.
        project.saved = "2000-01-01T00:00:00Z";
        project.documents.push_back(Document{"Lease", "Lease", {}, {}});
        FolderChanges changes;
        scan_document_folder(project, 0, output_suffix, changes);
        project.documents[0].versions[0].party = "Seller";
        project.documents[0].versions[1].party = "Buyer";
        project.documents.push_back(Document{"SPA", "SPA", {}, {}});
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which does not
        // compile in a function that returns a Project.
        EXPECT_TRUE(store_project(project));
        return project;
    }

    // Has to stay the same path as the one set in written_project, since the tests reload the file
    // through it.
    fs::path project_path() const { return root_ / "deal.vantorel"; }
};

// The indexes in memory start at 0, but the numbers in the JSON start at 1. Whether a file exists
// is looked up when the JSON is made, not taken from the last scan.
TEST_F(EditsTest, ProjectJsonNumbersFromOneAndChecksTheFiles) {
    Project empty;
    empty.path = "deal.vantorel";
    empty.name = "Empty";
    EXPECT_EQ(project_json(empty).dump(),
              R"({"name":"Empty","project_file":"deal.vantorel","our_party":"","documents":[]})");

    Project project = written_project();
    project.our_party = "seller";
    // Differs from our party in case and in the spaces around it. The version still counts as
    // ours, while the JSON shows the party exactly as it is stored.
    project.documents[0].versions[0].party = " SELLER ";
    fs::remove(root_ / "Lease" / "Lease theirs.docx");
    const nlohmann::ordered_json value = project_json(project);
    const auto& lease = value["documents"][0];
    EXPECT_EQ(lease["number"], 1);
    EXPECT_EQ(lease["folder"], display_path(root_ / "Lease"));
    EXPECT_EQ(value["documents"][1]["number"], 2);
    EXPECT_EQ(value["documents"][1]["versions"], nlohmann::ordered_json::array());
    const Version& first = project.documents[0].versions[0];
    // An ordered_json object keeps its keys in insertion order and compares them in that order, so
    // this also pins the order of the keys.
    nlohmann::ordered_json expected = {
        {"number", 1},      {"file", "Lease.docx"}, {"path", display_path(root_ / "Lease" / "Lease.docx")},
        {"label", "Lease"}, {"party", " SELLER "},  {"date", first.date},
        {"note", ""},       {"ours", true},         {"exists", true}};
    EXPECT_EQ(lease["versions"][0], expected);
    EXPECT_EQ(lease["versions"][1]["number"], 2);
    EXPECT_EQ(lease["versions"][1]["ours"], false);
    EXPECT_EQ(lease["versions"][1]["exists"], false);
}

TEST_F(EditsTest, OurPartyIsStoredTrimmedAndABlankOneClearsIt) {
    Project project = written_project();
    ASSERT_TRUE(commit_our_party(project, "  Seller  "));
    EXPECT_EQ(project.our_party, "Seller");
    EXPECT_NE(project.saved, "2000-01-01T00:00:00Z");
    EXPECT_EQ(load_project(project_path())->our_party, "Seller");
    EXPECT_EQ(*load_project(project_path()), project);

    // Trimming leaves an empty string, which clears the party. The key is then left out of the
    // file and not written as an empty value.
    ASSERT_TRUE(commit_our_party(project, "   "));
    EXPECT_EQ(project.our_party, "");
    EXPECT_EQ(read(project_path()).find("our_party"), std::string::npos);
    // The list has no lock file next to the project, and no folder for SPA, which has no versions
    // yet.
    EXPECT_EQ(names_in(root_), (std::vector<std::string>{"Lease", "deal.vantorel"}));
}

// Of the two flags passed to commit_new_version, the first asks for a new document of that name
// and the second says that the version is ours.
TEST_F(EditsTest, NewVersions) {
    Project project = written_project();
    write(root_ / "inbox" / "Lease.docx", "three");

    // Ours without our party fails before the document is looked up.
    EXPECT_EQ(commit_new_version(project, "Nothing", (root_ / "inbox" / "Lease.docx").string(), false, true, {})
                  .error()
                  .message(),
              "the project does not say which party we act for; call set_our_party first");
    // The same call with the second flag off gets past the party check and fails at the lookup,
    // whose message lists the documents there are.
    EXPECT_EQ(commit_new_version(project, "Nothing", (root_ / "inbox" / "Lease.docx").string(), false, false, {})
                  .error()
                  .message(),
              "the project has no document Nothing (it has: Lease, SPA)");

    ASSERT_TRUE(commit_our_party(project, "Seller"));
    VersionFields fields;
    fields.label = "Our reply";
    // Overruled by the flag for ours in the call below: the version ends up with our party,
    // Seller.
    fields.party = "Buyer";
    fields.note = "";
    auto added = commit_new_version(project, "lease", (root_ / "inbox" / "Lease.docx").string(), false, true, fields);
    ASSERT_TRUE(added) << added.error().to_string();
    // Both indexes count from 0: the document is found as Lease although the call says lease, and
    // the new version follows the two existing ones.
    EXPECT_EQ(*added, (NewVersion{0, 2}));
    // Refers into the project's vectors, so it must be read before the next commit, which can grow
    // or replace them.
    const Version& version = project.documents[0].versions[2];
    // Lease.docx is already taken in the folder, so the copy gets a number in its name and the
    // existing file stays as it is.
    EXPECT_EQ(version.file, "Lease (2).docx");
    EXPECT_EQ(version.label, "Our reply");
    EXPECT_EQ(version.party, "Seller");
    EXPECT_FALSE(version.date.empty());
    EXPECT_EQ(*load_project(project_path()), project);

    auto created =
        commit_new_version(project, "Side letter", (root_ / "inbox" / "Lease.docx").string(), true, false, {});
    ASSERT_TRUE(created) << created.error().to_string();
    EXPECT_EQ(*created, (NewVersion{2, 0}));
    EXPECT_EQ(project.documents[2].name, "Side letter");
    EXPECT_TRUE(fs::exists(root_ / "Side letter" / "Lease.docx"));
}

// An add of a version killed between its copy and its record, or between
// its record and the copy's rename: the copy is never seen as a version of
// its own (without the party it was added with), the record that was saved
// gets its file at the next scan, and what a kill left is cleared by the
// next write in the folder.
TEST_F(EditsTest, AnAddKilledMidwayLeavesNoVersionWithoutItsParty) {
    const fs::path folder = root_ / "Lease";
    const fs::path incoming = root_ / "inbox" / "Lease v3.docx";
    write(incoming, "three");
    enum class Killed { AfterCopy, AfterRecord };
    // The add in a process of its own that ends there as a kill ends it:
    // no destructor runs, and its locks go with it.
    const auto killed_add = [&](Project& project, Killed when) {
        // The child works on its own copy of the memory, so the caller's project stays as it was
        // before the add. What the child did can be seen on disk only.
        const pid_t child = ::fork();
        if (child == 0) {
            std::vector<PendingFile> copied;
            (void)edit_project(
                project,
                [&](Project& p) -> Result<std::size_t> {
                    // Copies the incoming file under a temporary name and returns the index of the
                    // new version, here 2. The pending copy is held in copied.
                    auto v = add_version_file(p, 0, incoming, &copied);
                    if (!v) ::_exit(1);
                    p.documents[0].versions[*v].party = "Buyer";
                    // Ends before edit_project can store the record: the copy exists, but the
                    // project file does not know of it. Returning instead lets the record be
                    // saved, and the last callback then exits before the rename.
                    if (when == Killed::AfterCopy) ::_exit(0);
                    return v;
                },
                []() -> Status { ::_exit(0); });
            ::_exit(2);
        }
        // If waitpid failed, -1 would remain, which does not read as a normal exit, so the check
        // below would still fail. Exit code 1 means the copy failed, 2 that edit_project returned
        // without reaching the planned end.
        int status = -1;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // An ASSERT in a lambda leaves the lambda only; the test itself goes on after it.
        ASSERT_EQ(stale_pending_files_of(folder / "Lease v3.docx").size(), 1u);
    };
    const auto temporaries = [&] {
        std::vector<std::string> out;
        for (const std::string& name : names_in(folder))
            if (name.ends_with(".tmp")) out.push_back(name);
        return out;
    };

    {
        Project project = written_project();
        killed_add(project, Killed::AfterCopy);
        Project listed = *load_project(project_path());
        auto changes = pick_up_folder_changes(listed);
        ASSERT_TRUE(changes) << changes.error().to_string();
        EXPECT_FALSE(picked_up_new_files(*changes));
        EXPECT_EQ(listed.documents[0].versions.size(), 2u);
        // The next write in the folder clears the killed run's copy.
        ASSERT_TRUE(commit_new_version(listed, "Lease", incoming.string(), false, false, {}));
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
        // The killed copy never got its final name, so that name is still free and needs no
        // number.
        EXPECT_EQ(listed.documents[0].versions.back().file, "Lease v3.docx");
    }
    // The second case starts afresh. A Lease v3.docx left from the first would be scanned into the
    // new project as a third version.
    fs::remove_all(root_ / "Lease");
    fs::remove(project_path());
    {
        Project project = written_project();
        killed_add(project, Killed::AfterRecord);
        EXPECT_FALSE(fs::exists(folder / "Lease v3.docx"));
        // A write in the folder that reads no record leaves the copy alone.
        ASSERT_TRUE(write_file_atomically(folder / "notes.txt", "n"));
        // The record was saved: the next scan gives the copy its name.
        Project listed = *load_project(project_path());
        ASSERT_EQ(listed.documents[0].versions.size(), 3u);
        auto changes = pick_up_folder_changes(listed);
        ASSERT_TRUE(changes) << changes.error().to_string();
        // Giving the copy its name completes a version already on record, so it is not reported as
        // a change. The scan after it finds the file neither new nor missing.
        EXPECT_EQ(*changes, std::nullopt);
        FolderChanges again;
        scan_document_folder(listed, 0, output_suffix, again);
        EXPECT_EQ(again, FolderChanges{});
        const Version& added = listed.documents[0].versions[2];
        EXPECT_EQ(added.file, "Lease v3.docx");
        EXPECT_EQ(added.party, "Buyer");
        EXPECT_EQ(read(folder / "Lease v3.docx"), read(incoming));
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

TEST_F(EditsTest, NewDocumentsWorkingCopiesAndSetup) {
    Project project = written_project();
    EXPECT_EQ(commit_new_document(project, std::nullopt, std::nullopt).error().message(),
              "give the document's name, or the folder to add as a document");
    // The folder comes before the name in the arguments, and the result is the index of the new
    // document, 2 after Lease and SPA.
    EXPECT_EQ(*commit_new_document(project, std::nullopt, std::string_view("Loan")), 2u);
    write(root_ / "Deeds" / "Deed.docx", "deed");
    EXPECT_EQ(*commit_new_document(project, (root_ / "Deeds").string(), std::nullopt), 3u);
    EXPECT_EQ(project.documents[3].versions.size(), 1u);

    // Names that match an existing document, whatever their case, are skipped. Of the three only
    // Schedule is new, so four documents become five.
    ASSERT_TRUE(commit_project_setup(project, std::string_view(" Buyer "), {"loan", "Schedule", "Lease"}));
    EXPECT_EQ(project.our_party, "Buyer");
    ASSERT_EQ(project.documents.size(), 5u);
    EXPECT_EQ(project.documents[4].name, "Schedule");
    EXPECT_EQ(commit_project_setup(project, std::nullopt, {"  "}).error().message(), "the document needs a name");

    write(root_ / "Lease" / "Lease working.docx", "working");
    auto copy = commit_working_copy(project, 0, (root_ / "Lease" / "Lease working.docx").string(), "declined clause 4");
    ASSERT_TRUE(copy);
    const Version& working = project.documents[0].versions[*copy];
    EXPECT_EQ(working.label, "Working copy");
    EXPECT_EQ(working.party, "Buyer");
    EXPECT_EQ(working.note, "declined clause 4");
    EXPECT_EQ(*load_project(project_path()), project);
}

// A scan of the folders (another run opening the project) while a working
// copy is written waits for its record, so that it never takes the new file
// up as a version of its own; a failed write records nothing.
TEST_F(EditsTest, AWorkingCopyIsWrittenAndRecordedUnderOneHoldOfTheLock) {
    Project project = written_project();
    ASSERT_TRUE(commit_our_party(project, "Buyer"));
    Project scanner = *load_project(project_path());
    // Declared outside the callback on purpose: the destructor of a future from std::async waits
    // for its task. Inside, it would wait for a scan that itself waits for the lock this edit
    // holds, and neither would end.
    std::future<Result<std::optional<FolderChanges>>> scan;
    const fs::path path = root_ / "Lease" / "Lease - working copy.docx";
    auto written = write_and_commit_working_copy(
        project, 0,
        [&](const Project&) -> Result<PendingFile> {
            Result<PendingFile> pending = write_pending_file(path, file_bytes(path, "working"));
            scan = std::async(std::launch::async, [&] { return pick_up_folder_changes(scanner); });
            // Time for the scan to see the file and reach the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return pending;
        },
        "declined clause 4");
    ASSERT_TRUE(written) << written.error().to_string();
    EXPECT_EQ(written->path, path);
    EXPECT_EQ(read(path), file_bytes(path, "working"));
    // Collected only after the edit has returned and let go of the lock, since the scan cannot
    // finish earlier.
    const Result<std::optional<FolderChanges>> found = scan.get();
    ASSERT_TRUE(found) << found.error().to_string();
    EXPECT_TRUE(!*found || (*found)->added.empty()) << "the scan took the working copy up";
    const Project stored = *load_project(project_path());
    ASSERT_EQ(stored.documents[0].versions.size(), 3u);
    EXPECT_EQ(stored.documents[0].versions[written->version].label, "Working copy");
    EXPECT_EQ(stored.documents[0].versions[written->version].party, "Buyer");

    auto refused = write_and_commit_working_copy(
        project, 0, [](const Project&) -> Result<PendingFile> { return fail("disk full"); }, "note");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "disk full");
    EXPECT_EQ(load_project(project_path())->documents[0].versions.size(), 3u);
}

TEST_F(EditsTest, AnEditKeepsWhatAnotherProgramAddedToTheFile) {
    Project project = written_project();
    Project other = *load_project(project_path());
    other.documents.push_back(Document{"Added elsewhere", "Elsewhere", {}, {}});
    ASSERT_TRUE(store_project(other));

    // The caller's copy is out of date here. The edit reads the file again under the lock and
    // applies the party to that, so the third document survives and also reaches the caller's
    // copy.
    ASSERT_TRUE(commit_our_party(project, "Seller"));
    ASSERT_EQ(project.documents.size(), 3u);
    EXPECT_EQ(project.documents[2].name, "Added elsewhere");
    EXPECT_EQ(load_project(project_path())->documents.size(), 3u);
}

// A missing file is the one case where the edit falls back on the caller's copy, and so both
// documents are written again.
TEST_F(EditsTest, AnEditRewritesAProjectFileThatWasDeleted) {
    Project project = written_project();
    fs::remove(project_path());
    ASSERT_TRUE(commit_our_party(project, "Seller"));
    auto loaded = load_project(project_path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->our_party, "Seller");
    EXPECT_EQ(loaded->documents.size(), 2u);
}

TEST_F(EditsTest, AnEditOfAFileThatCannotBeReadFailsAndLeavesTheFileAsItWas) {
    Project project = written_project();
    const Project before = project;
    struct Case {
        std::string bytes;
        std::string message;
    };
    const std::string path = display_path(project_path());
    const Case cases[] = {
        {"{\"version\": 1, \"name\": \"cut off", path + " is not a Vantorel project"},
        {"{\"version\": 2}", path + " was saved by a newer version of Vantorel"},
        {"", path + " is not a Vantorel project"},
    };
    for (const Case& c : cases) {
        write(project_path(), c.bytes);
        const Status edited = commit_our_party(project, "Seller");
        ASSERT_FALSE(edited) << c.bytes;
        EXPECT_EQ(edited.error().message(), c.message);
        EXPECT_EQ(read(project_path()), c.bytes);
        EXPECT_EQ(project, before);
    }

    // A file that cannot be read at all: here a FIFO in its place.
    fs::remove(project_path());
    // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to
    // be checked for the edit to fail and not hang.
    ASSERT_EQ(::mkfifo(project_path().c_str(), 0600), 0);
    const Status edited = commit_our_party(project, "Seller");
    ASSERT_FALSE(edited);
    EXPECT_EQ(edited.error().messages, (std::vector<std::string>{"cannot read " + path, "not a regular file"}));
    EXPECT_TRUE(fs::is_fifo(project_path()));

    // Nor does a dangling link stand for a missing file.
    fs::remove(project_path());
    // A check that follows links reports this path as absent. Treating it as a deleted file would
    // replace the link with a new project file.
    fs::create_symlink(root_ / "nowhere.vantorel", project_path());
    EXPECT_FALSE(commit_our_party(project, "Seller"));
    EXPECT_TRUE(fs::is_symlink(project_path()));
    EXPECT_EQ(project, before);
}

TEST_F(EditsTest, AProjectFileMarkedReadOnlyIsNotWrittenOver) {
    Project project = written_project();
    const Project before = project;
    const std::string bytes = read(project_path());
    // Replacing a file by a rename needs write permission on the folder, not on the file, so the
    // mark has to be looked at explicitly to be respected.
    fs::permissions(project_path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Status edited = commit_our_party(project, "Seller");
    ASSERT_FALSE(edited);
    EXPECT_EQ(edited.error().message(), "cannot write " + display_path(project_path()) + ": the file is read-only");
    EXPECT_EQ(read(project_path()), bytes);
    EXPECT_EQ(project, before);

    // Writable again, the edit goes through.
    fs::permissions(project_path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(commit_our_party(project, "Seller"));
    EXPECT_EQ(project.our_party, "Seller");
}

TEST_F(EditsTest, AFailedStepOrWriteChangesNothing) {
    Project project = written_project();
    const Project before = project;
    const std::string bytes = read(project_path());

    EXPECT_FALSE(commit_new_version(project, "Nothing", "x.docx", false, false, {}));
    EXPECT_EQ(read(project_path()), bytes);
    EXPECT_EQ(project, before);

    // A folder in the lock file's place makes the edit fail before it reads.
    fs::create_directories(root_ / "deal.vantorel.lock" / "inside");
    const Status edited = commit_our_party(project, "Seller");
    ASSERT_FALSE(edited);
    EXPECT_EQ(edited.error().message(), "cannot lock " + display_path(project_path()));
    EXPECT_EQ(read(project_path()), bytes);
    EXPECT_EQ(project, before);
}

TEST_F(EditsTest, RefreshRewritesTheFileEvenWhenNothingChanged) {
    Project project = written_project();
    auto nothing = refresh_project(project);
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, FolderChanges{});
    EXPECT_NE(load_project(project_path())->saved, "2000-01-01T00:00:00Z");

    write(root_ / "Lease" / "Saved by hand.docx", "hand");
    write(root_ / "SPA" / "SPA.docx", "spa");
    // Does not appear among the added files expected below, unlike SPA.docx in the same folder.
    write(root_ / "SPA" / "SPA-redline.docx", "ours");
    // Must be reported as one rename and not as a missing file plus an added one, so that the
    // version keeps its record under the new name.
    fs::rename(root_ / "Lease" / "Lease theirs.docx", root_ / "Lease" / "Lease (theirs).docx");
    auto found = refresh_project(project);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->added, (std::vector<FolderChanges::Added>{{0, "Saved by hand.docx"}, {1, "SPA.docx"}}));
    EXPECT_EQ(found->renamed, (std::vector<FolderChanges::Renamed>{{0, "Lease theirs.docx", "Lease (theirs).docx"}}));
    EXPECT_TRUE(found->missing.empty());
    EXPECT_EQ(*load_project(project_path()), project);
}

}  // namespace
}  // namespace vantorel
