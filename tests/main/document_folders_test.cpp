// A document folder that others may add files to (another user's, a team
// share of mode 777 or 1777, one writable by a group others are in) is not
// believed: whatever they put there (a link to the reviewer's private
// document, a hard link to it, a file of their own) is not taken up as a
// version, no version of it is compared, and neither a working copy nor a
// version from elsewhere is written into it, where they would read it. Only the case of another user's
// folder needs root; the others are made by any user.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::test_support;
using Json = nlohmann::ordered_json;

class DocumentFolders : public ::testing::Test {
protected:
    fs::path matter() const { return dir_.path / "matter"; }
    fs::path share() const { return dir_.path / "share"; }
    fs::path secret() const { return dir_.path / "private" / "secret.docx"; }
    fs::path out() const { return dir_.path / "out"; }

    // A matter whose document Offer keeps its two versions in the share,
    // added while the share was the reviewer's alone; the reviewer's
    // private document beside it.
    void make_matter() {
        fs::remove_all(dir_.path / "matter");
        fs::remove_all(share());
        fs::remove_all(out());
        fs::create_directories(share());
        fs::create_directories(out());
        fs::create_directories(secret().parent_path());
        fs::permissions(share(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        fs::copy_file(kOriginal, share() / "a.docx", fs::copy_options::overwrite_existing);
        fs::copy_file(kRevised, share() / "b.docx", fs::copy_options::overwrite_existing);
        fs::copy_file(kRevised, secret(), fs::copy_options::overwrite_existing);
        fs::permissions(secret(), fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_EQ(run({"project", "new", matter().string()}).status, 0);
        const RunResult added =
            run({"project", "add-document", matter().string(), "Offer", "--folder", share().string()});
        ASSERT_EQ(added.status, 0) << added.err;
    }

    std::vector<std::string> version_files() const {
        const RunResult listed = run({"project", "list", matter().string(), "--json"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        std::vector<std::string> files;
        const Json project = Json::parse(listed.out);
        for (const Json& version : project["documents"][0]["versions"])
            files.push_back(version["file"].get<std::string>());
        return files;
    }

    TempDir dir_;
};

TEST_F(DocumentFolders, WhatOthersMayPutInAFolderIsNeitherTakenUpNorComparedNorWrittenBeside) {
    const passwd* nobody = ::getpwnam("nobody");
    const group* users = ::getgrnam("users");
    const bool root = ::geteuid() == 0;
    struct Opening {
        const char* what;
        std::string why;
        bool needs_root;  // and the user nobody, or the group users
        std::function<void()> apply;
    };
    const std::vector<Opening> openings{
        {"another user's folder", "it belongs to another user", true,
         [&] { ASSERT_EQ(::chown(share().c_str(), nobody->pw_uid, nobody->pw_gid), 0); }},
        {"a folder of mode 777", "anyone may add files to it", false,
         [&] { fs::permissions(share(), fs::perms::all); }},
        {"a folder of mode 1777", "anyone may add files to it", false,
         [&] { fs::permissions(share(), fs::perms::all | fs::perms::sticky_bit); }},
        {"a folder its group may write", "others of its group may add files to it", true,
         [&] {
             ASSERT_EQ(::chown(share().c_str(), ::geteuid(), users->gr_gid), 0);
             fs::permissions(share(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                          fs::perms::others_exec);
         }},
    };
    struct Plant {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Plant> plants{
        {"a link to the private document", [&](const fs::path& at) { fs::create_symlink(secret(), at); }},
        {"a hard link to the private document", [&](const fs::path& at) { fs::create_hard_link(secret(), at); }},
        {"a file of its own", [&](const fs::path& at) { fs::copy_file(kRevised, at); }},
    };
    for (const Opening& opening : openings) {
        if (opening.needs_root && (!root || !nobody || !users)) {
            std::cout << "[ SKIPPED  ] " << opening.what << ": needs root, the user nobody and the group users\n";
            continue;
        }
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(opening.what) + ", " + plant.what);
            make_matter();
            opening.apply();
            // A new file for the scan, and a version replaced under its name.
            plant.make(share() / "c.docx");
            fs::remove(share() / "b.docx");
            plant.make(share() / "b.docx");
            const std::string refusal =
                "the document folder " + share().string() + " of Offer is not believed: " + opening.why;

            const RunResult listed = run({"project", "list", matter().string()});
            EXPECT_EQ(listed.status, 0) << listed.err;
            EXPECT_NE(listed.err.find("warning: did not look for new files in " + share().string() +
                                      ", the folder of Offer, which is not believed: " + opening.why),
                      std::string::npos)
                << listed.err;
            EXPECT_EQ(version_files(), (std::vector<std::string>{"a.docx", "b.docx"}));

            const RunResult compared =
                run({"project", "compare", matter().string(), "Offer", "-o", (out() / "red.docx").string()});
            EXPECT_EQ(compared.status, 1);
            EXPECT_NE(compared.err.find(refusal), std::string::npos) << compared.err;
            EXPECT_FALSE(fs::exists(out() / "red.docx"));

            for (const std::vector<std::string>& turn :
                 {std::vector<std::string>{"project", "turn", matter().string(), "Offer"},
                  std::vector<std::string>{"project", "turn", matter().string(), "Offer", "base", "b.docx"}}) {
                const RunResult turned = run(turn);
                EXPECT_EQ(turned.status, 1);
                EXPECT_NE(turned.err.find(refusal), std::string::npos) << turned.err;
            }
            // Nor is a private file copied in as a version.
            const RunResult added = run({"project", "add-version", matter().string(), "Offer", kRevised.string()});
            EXPECT_EQ(added.status, 1);
            EXPECT_NE(added.err.find(refusal), std::string::npos) << added.err;
            std::vector<std::string> left = folder_names(share());
            EXPECT_EQ(left, (std::vector<std::string>{"a.docx", "b.docx", "c.docx"}));
            EXPECT_EQ(version_files(), (std::vector<std::string>{"a.docx", "b.docx"}));
        }
    }
}

// The reviewer's own folder: what the reviewer saved there is taken up, but
// a link that leads out of the folder never is.
TEST_F(DocumentFolders, ALinkOutOfABelievedFolderIsNotTakenUp) {
    make_matter();
    fs::create_symlink(secret(), share() / "link out.docx");
    fs::create_directories(share() / "drafts");
    fs::copy_file(kRevised, share() / "drafts" / "d.docx");
    fs::create_symlink("drafts/d.docx", share() / "link in.docx");
    fs::create_hard_link(secret(), share() / "hard link.docx");
    fs::copy_file(kRevised, share() / "saved.docx");
    std::vector<std::string> files = version_files();
    std::sort(files.begin() + 2, files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.docx", "b.docx", "hard link.docx", "link in.docx", "saved.docx"}));
    const RunResult compared = run(
        {"project", "compare", matter().string(), "Offer", "a.docx", "saved.docx", "-o", (out() / "r.docx").string()});
    EXPECT_EQ(compared.status, 0) << compared.err;
}

// The project's store is no document folder, and no project starts in a
// store or in a document's folder.
TEST_F(DocumentFolders, TheStoreAndDocumentFoldersAreRefused) {
    make_matter();
    ASSERT_EQ(run({"project", "add-document", matter().string(), "Lease"}).status, 0);
    const std::string m = matter().string(), real = fs::canonical(matter()).string();
    const std::string file = (matter() / "matter.vantorel").string();
    const std::string own = "; start the project in a folder of its own";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"project", "add-document", m, ".vantorel"},
         "a document cannot be named .vantorel: that is the folder where the project keeps its own files"},
        {{"project", "add-document", m, "--folder", m + "/.vantorel"},
         m + "/.vantorel is the folder where a project keeps its own files"},
        {{"project", "new", m + "/.vantorel"},
         m + "/.vantorel is the folder where a project keeps its own files" + own},
        {{"project", "new", m + "/Lease"},
         m + "/Lease is the folder of the document Lease of the project " + file + own},
        {{"project", "new", m + "/Lease/drafts"},
         m + "/Lease/drafts lies in " + real + "/Lease, the folder of the document Lease of the project " + file + own},
    };
    for (const auto& c : cases) {
        const RunResult ran = run(c.args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, "error: " + c.message + "\n");
    }
    EXPECT_EQ(folder_names(matter() / "Lease"), std::vector<std::string>{});
    EXPECT_EQ(folder_names(share()), (std::vector<std::string>{"a.docx", "b.docx"}));
}

}  // namespace
}  // namespace vantorel
