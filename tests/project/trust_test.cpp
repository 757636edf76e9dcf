// Which project files met near a document are believed, and which paths
// name a file the app keeps.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project_fixture.h"
#include "records/project/kept_files.h"
#include "records/project/trust.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

class ProjectTrust : public testing::ProjectFolderTest {
protected:
    fs::path matter() const { return root_ / "matter"; }
    fs::path file() const { return matter() / "Deal.vantorel"; }

    void make_project() {
        write(file(), R"({"version": 1, "name": "Deal"})");
        fs::permissions(matter(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    }

    static void give_away(const fs::path& path, const passwd& user) {
        ASSERT_EQ(::lchown(path.c_str(), user.pw_uid, user.pw_gid), 0) << path;
    }
};

// Each file not believed is told with why, so that the comments of the
// user's own matter never go to another folder without a word.
TEST_F(ProjectTrust, OnlyTheUsersOwnFilesInFoldersNoOneElseRearrangesAreBelieved) {
    const passwd* nobody = ::getpwnam("nobody");
    const bool can_give_away = ::geteuid() == 0 && nobody;
    const fs::perms world_sticky = fs::perms::all | fs::perms::sticky_bit;
    const std::string m = matter().string(), app = (matter() / ".vantorel").string();
    struct Case {
        const char* what;
        std::optional<std::string> doubt;  // none: believed
        bool gives_away;                   // needs root and the user nobody
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"the user's own file", std::nullopt, false, [] {}},
        {"a link to the user's own file", "it is a link, which is not followed", false,
         [&] {
             // Out of the folders above the matter, where it would be found of itself.
             fs::create_directories(root_ / "elsewhere");
             fs::rename(file(), root_ / "elsewhere" / "elsewhere.vantorel");
             fs::create_symlink(root_ / "elsewhere" / "elsewhere.vantorel", file());
         }},
        {"a file anybody may write", "anyone may write it", false, [&] { fs::permissions(file(), fs::perms::all); }},
        {"in a folder anybody may write", "anyone may replace what its folder " + m + " holds", false,
         [&] { fs::permissions(matter(), fs::perms::all); }},
        {"in a folder anybody may write, with the sticky bit", std::nullopt, false,
         [&] { fs::permissions(matter(), world_sticky); }},
        {"with its app folder inside the matter folder through a link", std::nullopt, false,
         [&] {
             fs::create_directories(matter() / "kept");
             fs::create_directory_symlink("kept", matter() / ".vantorel");
         }},
        {"with its app folder a link out of the matter folder",
         app + " is a link to " + (fs::canonical(root_) / "outside").string() + ", out of the matter folder " +
             (fs::canonical(root_) / "matter").string() +
             "; the project's own files are kept only in its matter folder",
         false,
         [&] {
             fs::create_directories(root_ / "outside");
             fs::create_directory_symlink(root_ / "outside", matter() / ".vantorel");
         }},
        {"with its app folder a dangling link", "its app folder " + app + " is a link that leads nowhere", false,
         [&] { fs::create_directory_symlink(matter() / "gone", matter() / ".vantorel"); }},
        {"with its app folder a file", "its app folder " + app + " is not a folder", false,
         [&] { write(matter() / ".vantorel", ""); }},
        {"with its app folder one anybody may write", "anyone may replace what its app folder " + app + " holds", false,
         [&] {
             fs::create_directories(matter() / ".vantorel");
             fs::permissions(matter() / ".vantorel", fs::perms::all);
         }},
        {"another user's file", "it belongs to another user", true, [&] { give_away(file(), *nobody); }},
        {"in a sticky folder of another user", "its folder " + m + " belongs to another user", true,
         [&] {
             fs::permissions(matter(), world_sticky);
             give_away(matter(), *nobody);
         }},
        {"with another user's app folder", "its app folder " + app + " belongs to another user", true,
         [&] {
             fs::create_directories(matter() / ".vantorel");
             give_away(matter() / ".vantorel", *nobody);
         }},
        {"with another user's link to an app folder inside", "its app folder " + app + " is a link of another user",
         true,
         [&] {
             fs::create_directories(matter() / "kept");
             fs::create_directory_symlink("kept", matter() / ".vantorel");
             give_away(matter() / ".vantorel", *nobody);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.gives_away && !can_give_away) continue;
        fs::remove_all(matter());
        fs::remove_all(root_ / "outside");
        fs::remove_all(root_ / "elsewhere");
        make_project();
        c.arrange();
        std::vector<std::string> warnings;
        const std::optional<Project> found = load_found_project(file(), &warnings);
        EXPECT_EQ(found.has_value(), !c.doubt);
        const std::vector<std::string> told =
            c.doubt ? std::vector<std::string>{"warning: ignored the project file " + file().string() + ": " + *c.doubt}
                    : std::vector<std::string>{};
        EXPECT_EQ(warnings, told);
        // The lookup from below gives the same answer, and tells it too.
        std::vector<std::string> from_below;
        EXPECT_EQ(found_projects_from(matter() / "Lease", &from_below).size(), c.doubt ? 0u : 1u);
        EXPECT_EQ(from_below, told);
        fs::permissions(matter(), fs::perms::owner_all);
    }
}

// A project named by the user is opened as named, but never through an app
// folder that leads out of its matter folder: its issues, comments and
// reviews would be read and written there.
TEST_F(ProjectTrust, ANamedProjectWhoseAppFolderLeadsOutOfItsMatterIsRefused) {
    make_project();
    fs::create_directories(root_ / "outside");
    fs::create_directory_symlink(root_ / "outside", matter() / ".vantorel");
    const std::string refused = (matter() / ".vantorel").string() + " is a link to " +
                                (fs::canonical(root_) / "outside").string() + ", out of the matter folder " +
                                fs::canonical(matter()).string() +
                                "; the project's own files are kept only in its matter folder";
    for (const fs::path& named : {file(), matter()}) {
        const Result<Project> opened = load_project(named);
        ASSERT_FALSE(opened) << named;
        EXPECT_EQ(opened.error().to_string(), refused);
    }
    // A link that leads nowhere yet would create the folder where it points.
    fs::remove(matter() / ".vantorel");
    fs::create_directory_symlink(root_ / "not yet", matter() / ".vantorel");
    EXPECT_FALSE(load_project(file()));
    // Inside the matter folder it is followed.
    fs::remove(matter() / ".vantorel");
    fs::create_directories(matter() / "kept");
    fs::create_directory_symlink("kept", matter() / ".vantorel");
    EXPECT_TRUE(load_project(file()));
}

TEST_F(ProjectTrust, AProjectFilePastTheLimitIsNeitherReadNorOpened) {
    make_project();
    // Sparse: 4 GB on paper; reading it would take as much memory.
    fs::resize_file(file(), std::uintmax_t{4} << 30);
    std::vector<std::string> warnings;
    EXPECT_FALSE(load_found_project(file(), &warnings));
    EXPECT_EQ(warnings, std::vector<std::string>{"warning: ignored the project file " + file().string() +
                                                 ": larger than 16777216 bytes"});
    const Result<Project> named = load_project(file());
    ASSERT_FALSE(named);
    EXPECT_EQ(named.error().to_string(), "cannot read " + file().string() + ": larger than 16777216 bytes");
}

TEST_F(ProjectTrust, KeptFilesAreToldByTheirNamesAsGivenAndWhereTheyLead) {
    const fs::path kept = matter() / ".vantorel";
    fs::create_directories(kept / "reviews");
    write(kept / "issues.json", "{}");
    fs::create_directory_symlink(matter(), root_ / "linked matter");
    fs::create_symlink(kept / "issues.json", root_ / "issues link.docx");
    fs::create_symlink(kept / "not yet.json", root_ / "dangling.docx");
    fs::create_symlink(root_ / "issues link.docx", root_ / "link to a link.docx");
    fs::create_symlink(root_ / "loop b.docx", root_ / "loop a.docx");
    fs::create_symlink(root_ / "loop a.docx", root_ / "loop b.docx");
    const std::string_view project = "a project file", own = "one of the app's own files", comment = "a comment file",
                           review = "a review file";
    const struct {
        fs::path path;
        std::optional<std::string_view> kind;
    } cases[] = {
        {matter() / "Deal.vantorel", project},
        {"Deal.VANTOREL", project},
        {matter() / ".vantorel", own},
        {kept / "issues.json", own},
        {matter() / ".Vantorel" / "reviews" / "x.docx", own},
        {matter() / "Lease" / ".." / ".vantorel" / "x.docx", own},
        {root_ / "linked matter" / ".vantorel" / "issues.json", own},
        {root_ / "issues link.docx", own},
        {root_ / "link to a link.docx", own},
        {root_ / "dangling.docx", own},
        {root_ / "0123456789abcdef.comments.json", comment},
        {root_ / "0123456789abcdef-fedcba9876543210.json", review},
        {matter() / "Lease.docx", std::nullopt},
        {matter() / ".vantorel.docx", std::nullopt},
        {matter() / "vantorel", std::nullopt},
        {root_ / "0123456789ABCDEF.comments.json", std::nullopt},
        {root_ / "0123456789abcde.comments.json", std::nullopt},
        {root_ / "0123456789abcdef.json", std::nullopt},
        {root_ / "0123456789abcdef_fedcba9876543210.json", std::nullopt},
        {root_ / "loop a.docx", std::nullopt},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(kept_file_kind(path), kind) << path;
}

TEST_F(ProjectTrust, TheKeptFilesOfAProjectAndOfAReviewsFolder) {
    make_project();
    const fs::path kept = matter() / ".vantorel";
    write(kept / "issues.json", "{}");
    write(kept / "reviews" / "0123456789abcdef.comments.json", "{}");
    fs::create_symlink(root_ / "elsewhere", kept / "a link");
    const Result<Project> project = load_project(file());
    ASSERT_TRUE(project);
    std::vector<fs::path> files = kept_files_of(*project);
    std::sort(files.begin() + 1, files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{file(), kept / "issues.json",
                                            kept / "reviews" / "0123456789abcdef.comments.json"}));
    // A file the app reads through a link out of the matter folder is
    // another folder's: the project, named, is not believed.
    const fs::path planted = kept / "reviews" / "fedcba9876543210.comments.json";
    fs::create_symlink(root_ / "elsewhere.json", planted);
    const Result<Project> refused = load_project(file());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(),
              "the project file " + display_path(file()) + " is not believed: " + display_path(planted) +
                  " in its app folder is a link to " + display_path(resolved_path(root_ / "elsewhere.json")) +
                  ", out of the matter folder " + display_path(resolved_path(matter())));
    fs::remove(planted);

    const fs::path reviews = root_ / "reviews";
    write(reviews / "0123456789abcdef.comments.json", "{}");
    write(reviews / "0123456789abcdef-fedcba9876543210.json", "{}");
    write(reviews / "notes.txt", "");
    files = kept_files_in(reviews);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<fs::path>{reviews / "0123456789abcdef-fedcba9876543210.json",
                                            reviews / "0123456789abcdef.comments.json"}));
}

// A document folder is believed only where no one but its owner (or the
// superuser) may add files: what others add, a scan would take up.
TEST(DocumentFolderTrust, WhoMayAddFilesToAFolder) {
    constexpr uid_t me = 1000, other = 1001, root = 0;
    const std::string theirs = "it belongs to another user", anyone = "anyone may add files to it",
                      group = "others of its group may add files to it";
    const struct {
        uid_t owner;
        mode_t mode;
        uid_t user;
        bool group_shared;
        std::optional<std::string> doubt;
    } cases[] = {
        {me, 0700, me, true, std::nullopt},
        {me, 0755, me, true, std::nullopt},
        {me, 0777, me, false, anyone},
        {me, 01777, me, false, anyone},
        {me, 0757, me, false, anyone},
        {me, 0775, me, true, group},
        {me, 01775, me, true, group},
        // The owner's own group, as a umask of 002 gives every folder.
        {me, 0775, me, false, std::nullopt},
        {other, 0755, me, true, theirs},
        {other, 0700, me, true, theirs},
        {other, 01777, me, false, theirs},
        {root, 0755, me, true, std::nullopt},
        {root, 01777, me, false, anyone},
        // The superuser believes no user's folder.
        {me, 0755, root, true, theirs},
        {root, 0755, root, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folder_mode_doubt(c.owner, S_IFDIR | c.mode, c.user, c.group_shared), c.doubt)
            << c.owner << " " << std::oct << c.mode << " " << std::dec << c.user << " " << c.group_shared;
}

TEST_F(ProjectTrust, DocumentFoldersAsTheyStand) {
    const fs::path folder = root_ / "share";
    fs::create_directories(folder);
    const struct {
        fs::perms mode;
        std::optional<std::string> doubt;
    } modes[] = {
        {fs::perms::owner_all, std::nullopt},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
             fs::perms::others_exec,
         std::nullopt},
        {fs::perms::all, "anyone may add files to it"},
        {fs::perms::all | fs::perms::sticky_bit, "anyone may add files to it"},
    };
    for (const auto& c : modes) {
        fs::permissions(folder, c.mode);
        EXPECT_EQ(document_folder_doubt(folder), c.doubt) << static_cast<int>(c.mode);
    }
    // Through a link, the folder it leads to.
    fs::create_directory_symlink(folder, root_ / "link");
    EXPECT_EQ(document_folder_doubt(root_ / "link"), "anyone may add files to it");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(document_folder_doubt(root_ / "link"), std::nullopt);
    write(root_ / "file.docx", "x");
    EXPECT_EQ(document_folder_doubt(root_ / "file.docx"), "it is not a folder");
    EXPECT_EQ(document_folder_doubt(root_ / "not yet"), std::nullopt);
    // A group that others are in; only the superuser can give the folder to one.
    const group* users = ::getgrnam("users");
    if (::geteuid() == 0 && users) {
        ASSERT_EQ(::chown(folder.c_str(), 0, users->gr_gid), 0);
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all);
        EXPECT_EQ(document_folder_doubt(folder), "others of its group may add files to it");
    } else {
        std::cout << "[ SKIPPED  ] a folder of a shared group needs root and the group users\n";
    }
}

// No project starts in a project's store or in one of its documents'
// folders; one whose own folder is a document's holds projects below it.
TEST_F(ProjectTrust, StoresAndDocumentFoldersAroundAFolder) {
    write(file(), R"({"version": 1, "name": "Deal", "documents": [
        {"name": "Lease", "folder": "Lease"}, {"name": "Loose", "folder": "."}]})");
    fs::create_directories(matter() / "Lease" / "old");
    fs::create_directories(matter() / ".vantorel" / "reviews");
    const std::string m = fs::canonical(matter()).string();
    EXPECT_EQ(store_around(matter() / ".vantorel" / "reviews" / "new"), fs::path(m) / ".vantorel");
    EXPECT_EQ(store_around(matter() / ".VANTOREL"), fs::path(m) / ".VANTOREL");
    EXPECT_EQ(store_around(matter() / "Lease"), std::nullopt);
    EXPECT_EQ(document_folder_around(matter() / "Lease"),
              (matter() / "Lease").string() + " is the folder of the document Lease of the project " + file().string());
    EXPECT_EQ(document_folder_around(matter() / "Lease" / "old" / "new"),
              (matter() / "Lease" / "old" / "new").string() + " lies in " + m +
                  "/Lease, the folder of the document Lease of the project " + file().string());
    EXPECT_EQ(document_folder_around(matter() / "Annex"), std::nullopt);
    EXPECT_EQ(document_folder_around(root_ / "elsewhere"), std::nullopt);
}

}  // namespace
}  // namespace vantorel
