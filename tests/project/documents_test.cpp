/*
 * Exercises the operations that tie a project to its folders, using real files under root_:
 * creating projects and documents, adding folders and versions, and scanning for changes made by
 * hand. The project is a plain value in memory, and most tests look at that value and at the
 * directory side by side. A document records the file names of its versions in order and,
 * separately, the names it ignores; adding and scanning both work on these lists. Copies of
 * incoming files may be held as pending files until they are published. The last tests cover the
 * rules for names, stored paths and ordering without touching the disk.
 */
#include "records/project/documents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "project_fixture.h"
#include "records/project/versions.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ProjectFolderTest;

class DocumentsTest : public ProjectFolderTest {
protected:
    // A project whose file would lie in the matter folder, not yet written.
    Project project_in_root() {
        // Stored folders are resolved against the directory that holds this path, so a document
        // with the folder "Lease" means root_ / "Lease".
        Project project;
        project.path = root_ / "deal.vantorel";
        project.name = "deal";
        return project;
    }

    // Keeps the list order, so comparisons with the result check the order of versions as well as
    // their names.
    static std::vector<std::string> files_of(const Document& document) {
        std::vector<std::string> out;
        for (const Version& v : document.versions) out.push_back(v.file);
        return out;
    }
};

TEST_F(DocumentsTest, CreatingAProjectMakesADocumentOfEveryFolderThatHoldsDocuments) {
    const fs::path matter = root_ / "Acme";
    // Files lying directly in the matter folder do not make that folder a document.
    write(matter / "Loose.docx", "not a document of its own");
    write(matter / "Lease" / "Drafts" / "Lease v1.docx", "l1");
    write(matter / "Lease" / "Drafts" / "Lease v2.docx", "l2");
    set_modified(matter / "Lease" / "Drafts" / "Lease v1.docx", 0);
    set_modified(matter / "Lease" / "Drafts" / "Lease v2.docx", 60);
    write(matter / "Loan" / "drafts" / "Loan.pptx", "deck");
    write(matter / "SPA" / "SPA.docx", "spa");
    write(matter / "SPA" / "SPA-redline.docx", "ours");
    write(matter / "Empty" / "notes.txt", "");
    write(matter / ".hidden" / "x.docx", "");

    // The stored name is only trimmed, while the file name also loses the characters unfit for
    // one: "  Acme: sale?  " is kept as "Acme: sale?" and saved as "Acme sale.vantorel".
    auto project = create_project_file(matter, "  Acme: sale?  ");
    ASSERT_TRUE(project) << project.error().to_string();
    EXPECT_EQ(project->path, matter / "Acme sale.vantorel");
    EXPECT_EQ(project->name, "Acme: sale?");
    // Lease/Drafts, Loan/drafts and SPA. The folder with only a text file and the hidden folder
    // are passed over.
    ASSERT_EQ(project->documents.size(), 3u);
    // The name is the whole path below the matter folder, not just its last part, which would give
    // "Drafts" and "drafts" for two different documents.
    EXPECT_EQ(project->documents[0].name, "Lease/Drafts");
    EXPECT_EQ(project->documents[0].folder, "Lease/Drafts");
    EXPECT_EQ(files_of(project->documents[0]), (std::vector<std::string>{"Lease v1.docx", "Lease v2.docx"}));
    EXPECT_EQ(project->documents[1].name, "Loan/drafts");
    EXPECT_EQ(project->documents[2].name, "SPA");
    // The redline is left out because its name ends in the output suffix.
    EXPECT_EQ(files_of(project->documents[2]), std::vector<std::string>{"SPA.docx"});
    EXPECT_FALSE(project->created.empty());
    EXPECT_FALSE(project->saved.empty());

    auto loaded = load_project(matter);
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    // Compares the whole project, so everything that was set at creation, the time stamps
    // included, has to survive saving and loading.
    EXPECT_EQ(*loaded, *project);

    // One project per folder: a different name does not help, and the message points to the
    // project already there.
    EXPECT_EQ(create_project_file(matter, "Again").error().messages,
              std::vector<std::string>{display_path(matter) +
                                       " already has a project: " + display_path(matter / "Acme sale.vantorel")});
}

TEST_F(DocumentsTest, CreatingAProjectChecksTheNameFirst) {
    EXPECT_EQ(create_project_file(root_ / "new", "   ").error().messages,
              std::vector<std::string>{"the project needs a name"});
    // The name is checked before anything is created, so a refused call leaves no folder behind.
    EXPECT_FALSE(fs::exists(root_ / "new"));

    write(root_ / "flat" / "Lease.docx", "x");
    // Nothing of this name can be used in a file name, so the file falls back to "Project" while
    // the project keeps the name as typed.
    auto project = create_project_file(root_ / "flat", "<>|");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->path.filename(), "Project.vantorel");
    EXPECT_EQ(project->name, "<>|");
    EXPECT_TRUE(project->documents.empty());
}

TEST_F(DocumentsTest, FindsDocumentFoldersDownToEightLevelsWithoutFollowingLinks) {
    fs::path deep = root_;
    // Each of the nine nested folders holds a document, so depth alone decides which are found: d8
    // is the last one and d9 is too deep.
    for (int level = 1; level <= 9; ++level) {
        deep /= "d" + std::to_string(level);
        write(deep / "x.docx", "");
    }
    write(root_ / "other" / "y.pptx", "");
    // The target holds a document and is found as "other"; a search that followed links would list
    // it again as "link".
    fs::create_directory_symlink(root_ / "other", root_ / "link");
    std::vector<std::string> found;
    // The search starts with an empty relative path at level 0. The results are sorted afterwards
    // because their order is not under test here.
    find_document_folders(root_, "", 0, found);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found,
              (std::vector<std::string>{"d1", "d1/d2", "d1/d2/d3", "d1/d2/d3/d4", "d1/d2/d3/d4/d5", "d1/d2/d3/d4/d5/d6",
                                        "d1/d2/d3/d4/d5/d6/d7", "d1/d2/d3/d4/d5/d6/d7/d8", "other"}));
}

TEST_F(DocumentsTest, CreatingADocumentChoosesAFreeFolder) {
    Project project = project_in_root();
    // Stands in the project but not on disk. Its name still blocks "Lease  ", since names are
    // compared without case and after trimming.
    project.documents.push_back(Document{"LEASE", "LEASE", {}, {}});
    EXPECT_EQ(create_document(project, "  ").error().message(), "the document needs a name");
    EXPECT_EQ(create_document(project, "Lease  ").error().message(), "the project already has a document named Lease");

    auto first = create_document(project, "Lease: final?");
    ASSERT_TRUE(first);
    EXPECT_EQ(project.documents[*first].folder, "Lease final");
    EXPECT_TRUE(fs::is_directory(root_ / "Lease final"));
    // The name differs from "Lease: final?" and is accepted, but without its trailing dot it needs
    // the same folder, "Lease final". That one is taken, so the document gets "Lease final (2)".
    auto second = create_document(project, "Lease final.");
    ASSERT_TRUE(second);
    EXPECT_EQ(project.documents[*second].name, "Lease final.");
    EXPECT_EQ(project.documents[*second].folder, "Lease final (2)");
    EXPECT_EQ(project.documents.size(), 3u);
}

TEST_F(DocumentsTest, AddingAFolderStoresItRelativeToTheMatterFolder) {
    write(root_ / "Drafts" / "Lease" / "Lease.docx", "l");
    write(root_ / "Drafts" / "Lease" / "Lease-Redline.docx", "r");
    fs::create_directories(root_ / ".vantorel" / "reviews");
    // A sibling of root_, for the case of a folder outside the matter folder. It takes its name
    // from root_ so that the two belong together.
    const fs::path outside = root_.parent_path() / (root_.filename().string() + "-outside");
    fs::create_directories(outside);

    Project project = project_in_root();
    // With no name given, the document is called after the last part of its folder. The redline
    // beside the draft is not recorded, again because of the suffix.
    auto lease = add_document_folder(project, root_ / "Drafts" / "Lease", std::nullopt, output_suffix);
    ASSERT_TRUE(lease) << lease.error().to_string();
    EXPECT_EQ(project.documents[*lease].folder, "Drafts/Lease");
    EXPECT_EQ(project.documents[*lease].name, "Lease");
    EXPECT_EQ(files_of(project.documents[*lease]), std::vector<std::string>{"Lease.docx"});

    // The matter folder itself may be added and is stored as ".".
    auto matter = add_document_folder(project, root_ / ".", std::string_view("  Main "), output_suffix);
    ASSERT_TRUE(matter);
    EXPECT_EQ(project.documents[*matter].folder, ".");
    EXPECT_EQ(project.documents[*matter].name, "Main");

    auto elsewhere = add_document_folder(project, outside, std::nullopt, output_suffix);
    // Removed before the assertion, so that a failed check does not leave the folder behind. The
    // comparison after it needs only the path text.
    fs::remove_all(outside);
    ASSERT_TRUE(elsewhere);
    // A folder outside the matter folder has no relative form here and is stored with its full
    // path.
    EXPECT_EQ(project.documents[*elsewhere].folder, display_path(outside));

    // The same last part again: named by its stored folder.
    write(root_ / "Other" / "Lease" / "x.docx", "");
    auto other = add_document_folder(project, root_ / "Other" / "Lease", std::nullopt, output_suffix);
    ASSERT_TRUE(other);
    EXPECT_EQ(project.documents[*other].name, "Other/Lease");

    const std::size_t count = project.documents.size();
    const std::string drafts = display_path(root_ / "Drafts" / "Lease" / "");
    // The trailing slash makes the path look different, yet it is recognised as the folder of
    // Lease. The message repeats the path as it was passed.
    EXPECT_EQ(
        add_document_folder(project, root_ / "Drafts" / "Lease" / "", std::nullopt, output_suffix).error().message(),
        drafts + " is already the folder of Lease");
    // The expected text uses the canonical form for the project's own folder but the caller's
    // spelling for the rejected one; the two can differ if root_ contains a link.
    EXPECT_EQ(
        add_document_folder(project, root_ / ".vantorel" / "reviews", std::nullopt, output_suffix).error().message(),
        display_path(root_ / ".vantorel" / "reviews") + " lies in " + display_path(fs::canonical(root_) / ".vantorel") +
            ", where a project keeps its own files");
    EXPECT_EQ(add_document_folder(project, root_ / "Drafts" / "Lease" / "Lease.docx", std::nullopt, output_suffix)
                  .error()
                  .message(),
              display_path(root_ / "Drafts" / "Lease" / "Lease.docx") + " is not a folder");
    EXPECT_EQ(
        add_document_folder(project, root_ / "Drafts", std::string_view("lease"), output_suffix).error().message(),
        "the project already has a document named lease");
    // None of the refused calls may have added a document.
    EXPECT_EQ(project.documents.size(), count);
}

TEST_F(DocumentsTest, AddingAVersionFromElsewhereCopiesItUnderAFreeNameKeepingItsTime) {
    Project project = project_in_root();
    ASSERT_TRUE(create_document(project, "Lease"));
    write(root_ / "Lease" / "Lease.docx", "first");
    project.documents[0].versions.push_back(version_from_file("Lease.docx", root_ / "Lease" / "Lease.docx"));
    // "Lease (2).docx" is the name the copy is about to take, which sets up the check on the
    // ignored list below.
    project.documents[0].ignored = {"Lease (2).docx", "Other.docx"};

    const fs::path incoming = root_ / "inbox" / "Lease.docx";
    write(incoming, "their draft");
    set_modified(incoming, 0);
    // The name Lease.docx is already taken in the folder, so the copy becomes "Lease (2).docx" and
    // is recorded at index 1.
    auto added = add_version_file(project, 0, incoming);
    ASSERT_TRUE(added) << added.error().to_string();
    EXPECT_EQ(*added, 1u);
    const Version& version = project.documents[0].versions[1];
    EXPECT_EQ(version.file, "Lease (2).docx");
    EXPECT_EQ(version.label, "Lease (2)");
    // The date comes from the modification time of the incoming file, not from the moment of
    // copying; the copy keeps that time too.
    EXPECT_EQ(version.date, "2024-03-01");
    EXPECT_EQ(version.hash, *file_content_hash(incoming));
    EXPECT_FALSE(version.added.empty());
    EXPECT_EQ(read(root_ / "Lease" / "Lease (2).docx"), read(incoming));
    EXPECT_EQ(fs::last_write_time(root_ / "Lease" / "Lease (2).docx"), fs::last_write_time(incoming));
    // A name that becomes a version leaves the ignored list, as no file should be in both. The
    // other entry stays.
    EXPECT_EQ(project.documents[0].ignored, std::vector<std::string>{"Other.docx"});
    EXPECT_EQ(names_in(root_ / "Lease"), (std::vector<std::string>{"Lease (2).docx", "Lease.docx"}));

    // A file of the folder is recorded under its own name, once.
    write(root_ / "Lease" / "Saved.docx", "saved");
    EXPECT_EQ(*add_version_file(project, 0, root_ / "Lease" / "Saved.docx"), 2u);
    // The same file by another spelling returns the index of its existing entry instead of adding
    // a second one.
    EXPECT_EQ(*add_version_file(project, 0, root_ / "Lease" / "." / "Saved.docx"), 2u);
    EXPECT_EQ(*add_version_file(project, 0, root_ / "Lease" / "Lease.docx"), 0u);
    EXPECT_EQ(project.documents[0].versions.size(), 3u);
    // An output file can still be added by hand.
    write(root_ / "Lease" / "Lease-redline.docx", "r");
    // The output suffix keeps files out of scans only; an explicit request is honoured.
    EXPECT_EQ(*add_version_file(project, 0, root_ / "Lease" / "Lease-redline.docx"), 3u);

    EXPECT_EQ(add_version_file(project, 0, root_ / "Lease" / "").error().message(), "not a file");
    // Neither this file nor the next one was written, so the kind and the name are judged before
    // the file is opened.
    EXPECT_EQ(add_version_file(project, 0, root_ / "notes.docm").error().message(),
              "notes.docm is not a Word document or a PowerPoint presentation");
    // A backslash is a legal character in a POSIX file name, but stored paths treat it as a
    // separator, so such a name could not be found again.
    EXPECT_EQ(add_version_file(project, 0, root_ / "a\\b.docx").error().message(),
              "a\\b.docx cannot be a version's file name");
    const auto copy = add_version_file(project, 0, root_ / "missing.docx");
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error().message(),
              "cannot copy " + display_path(root_ / "missing.docx") + " to " + display_path(root_ / "Lease"));
    // The four versions added above; the failed calls left no entry, and the failed copy left no
    // file.
    EXPECT_EQ(project.documents[0].versions.size(), 4u);
    EXPECT_FALSE(fs::exists(root_ / "Lease" / "missing.docx"));
}

// The copies of a batch stay pending, under names no scan takes up, until
// the project that records them is saved: then they are published, or,
// when the edit does not go through, dropped.
TEST_F(DocumentsTest, ABatchOfVersionsStopsAtItsFirstFailureAndItsCopiesWaitForTheirRecord) {
    Project project = project_in_root();
    ASSERT_TRUE(create_document(project, "Lease"));
    write(root_ / "Lease" / "Saved.docx", "saved");
    write(root_ / "inbox" / "Lease.docx", "their draft");
    write(root_ / "inbox" / "notes.txt", "notes");
    // Gives the final paths the copies will have once published, which are not yet the names they
    // lie under.
    const auto targets = [](const std::vector<PendingFile>& copies) {
        std::vector<fs::path> out;
        for (const PendingFile& copy : copies) out.push_back(copy.target());
        return out;
    };
    // Shows what a scan would see in the folder. The names are sorted, so the checks do not depend
    // on directory order.
    const auto documents = [&] {
        std::vector<std::string> out;
        for (const DirDocument& d : collect_dir_documents(root_ / "Lease")) out.push_back(d.name);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<PendingFile> copied;
    // A file of the folder itself is recorded, not copied. The edit that
    // fails drops its copy of the project.
    Project attempt = project;
    // The files are taken in turn. The first is recorded in place, the second is copied, and the
    // third ends the batch. The copy already made stays in the list, so the caller decides what
    // happens to it.
    auto added = add_version_files(
        attempt, 0, {root_ / "Lease" / "Saved.docx", root_ / "inbox" / "Lease.docx", root_ / "inbox" / "notes.txt"},
        copied);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message(), "notes.txt is not a Word document or a PowerPoint presentation");
    EXPECT_EQ(targets(copied), std::vector<fs::path>{root_ / "Lease" / "Lease.docx"});
    EXPECT_EQ(documents(), std::vector<std::string>{"Saved.docx"});
    // Destroying a pending file that was not published deletes it, which leaves the folder as it
    // was before the batch.
    copied.clear();
    EXPECT_EQ(names_in(root_ / "Lease"), std::vector<std::string>{"Saved.docx"});

    // The second copy of one name takes the next name, though the first is
    // not in the folder yet: its version records the name.
    added = add_version_files(project, 0, {root_ / "inbox" / "Lease.docx", root_ / "inbox" / "Lease.docx"}, copied);
    ASSERT_TRUE(added) << added.error().to_string();
    EXPECT_EQ(*added, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(targets(copied),
              (std::vector<fs::path>{root_ / "Lease" / "Lease.docx", root_ / "Lease" / "Lease (2).docx"}));
    EXPECT_EQ(documents(), std::vector<std::string>{"Saved.docx"});
    // The hash is recorded while the copy is still pending, so the project can be saved before the
    // copies are published.
    EXPECT_EQ(project.documents[0].versions[1].hash, *file_content_hash(root_ / "inbox" / "Lease.docx"));
    // Moves each copy to its target. Clearing the list afterwards must no longer delete anything,
    // which the directory listing below confirms.
    ASSERT_TRUE(publish_copies(copied));
    copied.clear();
    EXPECT_EQ(names_in(root_ / "Lease"), (std::vector<std::string>{"Lease (2).docx", "Lease.docx", "Saved.docx"}));
    EXPECT_EQ(read(root_ / "Lease" / "Lease (2).docx"), read(root_ / "inbox" / "Lease.docx"));
}

TEST_F(DocumentsTest, ScansPickUpHandSavedFilesFollowRenamesAndReportMissingOnes) {
    Project project = project_in_root();
    project.documents.push_back(Document{"Lease", "Lease", {}, {"Ignored.docx"}});
    const fs::path folder = root_ / "Lease";
    write(folder / "Lease draft.docx", "draft");
    write(folder / "Mark-up.docx", "markup");
    write(folder / "Gone.docx", "gone");
    // Distinct times fix the order of the first scan, so index 1 is Mark-up.docx when its label is
    // changed.
    set_modified(folder / "Lease draft.docx", 0);
    set_modified(folder / "Mark-up.docx", 60);
    set_modified(folder / "Gone.docx", 120);
    FolderChanges first;
    scan_document_folder(project, 0, output_suffix, first);
    ASSERT_EQ(project.documents[0].versions.size(), 3u);
    project.documents[0].versions[1].label = "Their mark-up";  // a label set by hand

    // Renamed by hand, saved anew, removed.
    fs::rename(folder / "Lease draft.docx", folder / "Lease draft (theirs).docx");
    fs::rename(folder / "Mark-up.docx", folder / "Mark-up 2.docx");
    fs::remove(folder / "Gone.docx");
    write(folder / "B.docx", "b");
    write(folder / "A.docx", "a");
    write(folder / "C.docx", "c");
    // B and A share one time and C is older. New versions are ordered by time and then by name,
    // hence C, A, B.
    set_modified(folder / "B.docx", 3600);
    set_modified(folder / "A.docx", 3600);
    set_modified(folder / "C.docx", 0);
    // None of these may be taken up: an ignored name, an output file, an editor's lock file, a
    // hidden file, and a directory that merely has the extension.
    write(folder / "Ignored.docx", "i");
    write(folder / "Lease third-Redline.docx", "ours");
    write(folder / "~$Lease.docx", "lock");
    write(folder / ".Lease.docx", "hidden");
    fs::create_directories(folder / "Folder.docx");

    FolderChanges changes;
    scan_document_folder(project, 0, output_suffix, changes);
    const Document& lease = project.documents[0];
    // Renamed versions keep their places, the missing one stays in the list, and new files go to
    // the end.
    EXPECT_EQ(files_of(lease), (std::vector<std::string>{"Lease draft (theirs).docx", "Mark-up 2.docx", "Gone.docx",
                                                         "C.docx", "A.docx", "B.docx"}));
    // This label was still the one made from the file name, so it follows the rename; the label
    // set by hand below does not.
    EXPECT_EQ(lease.versions[0].label, "Lease draft (theirs)");
    EXPECT_EQ(lease.versions[1].label, "Their mark-up");
    EXPECT_EQ(lease.versions[1].hash, *file_content_hash(folder / "Mark-up 2.docx"));
    EXPECT_EQ(changes.renamed,
              (std::vector<FolderChanges::Renamed>{{0, "Lease draft.docx", "Lease draft (theirs).docx"},
                                                   {0, "Mark-up.docx", "Mark-up 2.docx"}}));
    EXPECT_EQ(changes.missing, (std::vector<FolderChanges::Missing>{{0, "Gone.docx"}}));
    EXPECT_EQ(changes.added, (std::vector<FolderChanges::Added>{{0, "C.docx"}, {0, "A.docx"}, {0, "B.docx"}}));

    // Nothing new: nothing found, the missing file reported again.
    FolderChanges again;
    // A missing file is reported on every scan for as long as its version is listed, whereas
    // additions and renames are reported once.
    scan_document_folder(project, 0, output_suffix, again);
    EXPECT_TRUE(again.added.empty());
    EXPECT_TRUE(again.renamed.empty());
    EXPECT_EQ(again.missing, (std::vector<FolderChanges::Missing>{{0, "Gone.docx"}}));
}

// A file that would fail every comparison is no version: a scan takes up
// only files that open as documents of the kind their names say, and a
// folder holding none is no document folder.
TEST_F(DocumentsTest, ScansTakeUpOnlyFilesThatOpenAsDocumentsOfTheirKind) {
    const fs::path folder = root_ / "Lease";
    // Stores the bytes exactly as given. The write helper, by contrast, produces a file that opens
    // as the kind its name says, which is why its two files count and these do not.
    const auto raw = [](const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    write(folder / "Lease.docx", "a document");
    write(folder / "Deck.pptx", "a presentation");
    raw(folder / "Notes.docx", "a text file named as a document");
    raw(folder / "Empty.docx", "");
    // Proper presentation bytes under a document's name. The path passed to file_bytes only
    // chooses the kind; no x.pptx is written.
    raw(folder / "Deck named as a document.docx", file_bytes(folder / "x.pptx", "slides"));
    raw(folder / "Document named as a deck.pptx", file_bytes(folder / "x.docx", "words"));
    Project project = project_in_root();
    project.documents.push_back(Document{"Lease", "Lease", {}, {}});
    FolderChanges changes;
    scan_document_folder(project, 0, output_suffix, changes);
    std::vector<std::string> files = files_of(project.documents[0]);
    // No times were set on these files, so the order in which the scan lists them is not fixed.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Deck.pptx", "Lease.docx"}));

    raw(root_ / "Junk" / "Junk.docx", "junk");
    std::vector<std::string> found;
    // Applies the same test of content to folders: Junk holds a .docx by name only and is not
    // found.
    find_document_folders(root_, "", 0, found);
    EXPECT_EQ(found, std::vector<std::string>{"Lease"});
}

TEST_F(DocumentsTest, FreeNamesCountUpFromTwo) {
    write(root_ / "Lease.docx", "");
    write(root_ / ".profile", "");
    EXPECT_EQ(unique_file_name(root_, "New.docx"), "New.docx");
    EXPECT_EQ(unique_file_name(root_, "Lease.docx"), "Lease (2).docx");
    write(root_ / "Lease (2).docx", "");
    EXPECT_EQ(unique_file_name(root_, "Lease.docx"), "Lease (3).docx");
    // The leading dot does not start an extension, so the number goes at the very end.
    EXPECT_EQ(unique_file_name(root_, ".profile"), ".profile (2)");
    // A dangling link takes its name.
    fs::create_symlink(root_ / "nowhere", root_ / "Link.docx");
    EXPECT_EQ(unique_file_name(root_, "Link.docx"), "Link (2).docx");
}

TEST_F(DocumentsTest, ContentHashIsFnv1aOfTheBytes) {
    write(root_ / "empty.bin", "");
    write(root_ / "a.bin", "a");
    // Empty input leaves the 64-bit FNV-1a offset basis untouched. The file with "a" then checks
    // one round, an exclusive or with the byte followed by the multiplication, in that order.
    EXPECT_EQ(file_content_hash(root_ / "empty.bin"), "cbf29ce484222325");
    EXPECT_EQ(file_content_hash(root_ / "a.bin"), "af63dc4c8601ec8c");
    // A missing file and a directory give no hash, which keeps them apart from an empty file.
    EXPECT_EQ(file_content_hash(root_ / "none.docx"), std::nullopt);
    EXPECT_EQ(file_content_hash(root_), std::nullopt);
}

TEST(DocumentNames, SafeFileNames) {
    // Control characters and the no-break space (C2 A0) count as blanks, and a run of blanks
    // shrinks to one. Blanks and dots at the end are cut, so "Draft 2. " becomes "Draft 2", while
    // letters outside ASCII stay. Where nothing usable is left, the fallback is returned. The
    // literal with \x7F is split because a hex escape would otherwise swallow the b that follows
    // it.
    const std::pair<std::string, std::string> cases[] = {
        {"...", "Document"},
        {"Draft 2. ", "Draft 2"},
        {"a\tb", "a b"},
        {"Lease: final?", "Lease final"},
        {"  a  \xC2\xA0 b  ", "a b"},
        {"a\x7F"
         "b\xC2\x85"
         "c",
         "a b c"},
        {"<>:\"/\\|?*", "Document"},
        {"Ω é", "Ω é"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(safe_file_name(text, "Document"), expected) << text;
}

TEST(DocumentNames, DocumentFilesAndOutputSuffixes) {
    // The extension is matched without case. A tilde alone is no obstacle; it is "~$" that marks a
    // lock file.
    for (std::string_view yes : {"Lease.DOCX", "Deck.pptx", "a.b.docx", "~Lease.docx"})
        EXPECT_TRUE(is_document_file(yes)) << yes;
    // The extension must match in full and at the very end, so a trailing blank already rules a
    // name out, and a name that starts with a dot counts as hidden.
    for (std::string_view no :
         {"~$Lease.docx", ".Lease.docx", "Lease.docm", "docx", ".docx", "Lease.docxx", "Lease.docx "})
        EXPECT_FALSE(is_document_file(no)) << no;
    // The suffix is compared with the end of the name before its extension, ignoring case. An
    // empty suffix matches nothing; otherwise every file would pass for an output.
    EXPECT_TRUE(has_output_suffix("Lease third-Redline.docx", "-redline"));
    EXPECT_FALSE(has_output_suffix("Lease third redline.docx", "-redline"));
    EXPECT_FALSE(has_output_suffix("Lease.docx", ""));
}

TEST(DocumentNames, StoredFolders) {
    // Empty and "." parts drop out, and both slashes separate parts. A ".." is kept in the path
    // unresolved, and an absolute stored path replaces the base altogether.
    EXPECT_EQ(join_stored_path("/m/Acme", "./Drafts//Lease"), fs::path("/m/Acme/Drafts/Lease"));
    EXPECT_EQ(join_stored_path("/m/Acme", "Drafts\\Lease"), fs::path("/m/Acme/Drafts/Lease"));
    EXPECT_EQ(join_stored_path("/m/Acme", "."), fs::path("/m/Acme"));
    EXPECT_EQ(join_stored_path("/m/Acme", "../Other"), fs::path("/m/Acme/../Other"));
    EXPECT_EQ(join_stored_path("/m/Acme", "/elsewhere/SPA"), fs::path("/elsewhere/SPA"));

    std::vector<std::string> list{"a", "b", "a", "A"};
    // Removes every exact match and keeps the order of the rest; "A" stays because case counts
    // here.
    remove_string(list, "a");
    EXPECT_EQ(list, (std::vector<std::string>{"b", "A"}));
}

TEST(DocumentNames, NaturalOrder) {
    struct Case {
        std::string a, b;
        std::weak_ordering order;
    };
    const auto less = std::weak_ordering::less, equal = std::weak_ordering::equivalent,
               greater = std::weak_ordering::greater;
    // Runs of digits compare by value, so 2 comes before 10, and leading zeros make no difference:
    // "a007b" and "a7c" tie on 7 and are decided by b and c. Letters compare without case. An
    // accented letter is not folded to its base letter, so "Émile" sorts after "emile2".
    const Case cases[] = {
        {"draft 2", "draft 10", less},
        {"Draft", "draft", equal},
        {"a01", "a1", equal},
        {"a007b", "a7c", less},
        {"a", "ab", less},
        {"b", "A", greater},
        {"Émile", "emile2", greater},
        {"Lease/Drafts", "Loan/drafts", less},
        {"x10", "x9", greater},
        {"", "", equal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(natural_order(c.a, c.b), c.order) << c.a << " / " << c.b;
        // Swapping the arguments must give the opposite result. Putting 0 on the left of <=>
        // reverses an ordering, so less turns into greater while equivalent stays the same.
        EXPECT_EQ(natural_order(c.b, c.a), 0 <=> (c.order <=> 0)) << c.b << " / " << c.a;
    }
}

}  // namespace
}  // namespace vantorel
