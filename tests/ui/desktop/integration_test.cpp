// The desktop program's --register and --unregister on a Linux desktop,
// checked with the desktop's own tools: the entry passes
// desktop-file-validate and xdg-mime names the project file type, while the
// program xdg-mime gives as the default for .docx and .pptx stays the same.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "main_fixture.h"
#include "process.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::DesktopTest;
using testing::run_process;

class DesktopIntegrationProcess : public DesktopTest {};

TEST_F(DesktopIntegrationProcess, RegisteringMakesAValidEntryAndTheProjectTypeAndRemovingTwiceSucceeds) {
    // GTEST_SKIP leaves the test body, so a machine without one of the tools skips the test
    // instead of failing it.
    for (const char* tool :
         {"/usr/bin/desktop-file-validate", "/usr/bin/xdg-mime", "/usr/bin/mimetype", "/usr/bin/update-mime-database"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
    const fs::path data = root_ / "data";
    // The data folder lies under the test's root, so registering leaves the user's own entries
    // alone. xdg-mime chooses its way of answering by desktop, so the running session's desktop
    // name is taken out.
    const auto env_with_data = env({{"XDG_DATA_HOME", data.string()}, {"XDG_CURRENT_DESKTOP", std::nullopt}});
    testing::ProcessResult registered = run_process({VANTOREL_UI_BINARY, "--register"}, env_with_data, root_);
    EXPECT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out,
              "Added \"Compare with Vantorel\" to the \"Open with\" menu of .docx and .pptx files (the programs that "
              "open them by default stay as they are).\n");
    EXPECT_EQ(registered.err, "");

    const fs::path entry = data / "applications" / "vantorel-compare.desktop";
    testing::ProcessResult validated = run_process({"/usr/bin/desktop-file-validate", entry.string()}, env_with_data);
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
    // The validator can print warnings and still exit with 0, so its output has to be empty too.
    EXPECT_EQ(validated.out + validated.err, "");

    // The bytes are plain JSON, so the type has to come from the file's name, through what
    // registering wrote.
    std::ofstream(root_ / "x.vantorel") << "{}\n";
    testing::ProcessResult type =
        run_process({"/usr/bin/xdg-mime", "query", "filetype", "x.vantorel"}, env_with_data, root_);
    EXPECT_EQ(type.status, 0) << type.err;
    EXPECT_EQ(type.out, "application/x-vantorel-project\n");

    // The second round finds nothing left to remove and must still succeed with the same message.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testing::ProcessResult removed = run_process({VANTOREL_UI_BINARY, "--unregister"}, env_with_data, root_);
        EXPECT_EQ(removed.status, 0) << removed.err;
        EXPECT_EQ(removed.out, "Removed the \"Open with\" entry and the project file type.\n");
        EXPECT_FALSE(fs::exists(entry));
        EXPECT_FALSE(fs::exists(data / "mime" / "packages" / "vantorel.xml"));
    }
    // What the type becomes is left open, as that depends on the system's own type database.
    type = run_process({"/usr/bin/xdg-mime", "query", "filetype", "x.vantorel"}, env_with_data, root_);
    EXPECT_NE(type.out, "application/x-vantorel-project\n") << "the type went with the registration";
}

// Every file and folder under the folder, with the files' bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(root)) {
        // A folder is recorded as "/", so one left behind empty still shows as a difference
        // between two snapshots.
        std::string bytes = "/";
        if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        files[fs::relative(item.path(), root).string()] = bytes;
    }
    return files;
}

// For each start the test builds a home and a system folder, notes the default programs and the
// home's contents, registers, and checks that the defaults stand. After unregistering, both must
// match the notes taken before.
TEST_F(DesktopIntegrationProcess, RegisteringChangesNoDefaultAndUnregisteringTakesAwayAllItWrote) {
    for (const char* tool : {"/usr/bin/xdg-mime", "/usr/bin/update-desktop-database", "/usr/bin/update-mime-database"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
    const std::string docx = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    const std::string pptx = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    struct Start {
        const char* name;       // a folder name: the desktop's scripts split paths at blanks
        std::string user_list;  // the user's own mimeapps.list; none when empty
        // What xdg-mime should name both before and after registering; empty when no program is
        // the default.
        std::string docx_default;
        std::string pptx_default;
    };
    // A word processor on the system opens .docx; nothing opens .pptx, unless the user's list says so.
    const Start starts[] = {
        {"no-list", "", "writer.desktop", ""},
        {"own-defaults",
         "[Default Applications]\n" + pptx + "=slides.desktop\n\n[Added Associations]\ntext/plain=slides.desktop;\n",
         "writer.desktop", "slides.desktop"},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        const fs::path top = root_ / start.name;
        const fs::path home = top / "home";
        const fs::path system = top / "system";
        fs::create_directories(home);
        fs::create_directories(system / "applications");
        // slides.desktop claims no type, so it can become the default for .pptx through the user's
        // list alone. Each stream is a temporary that closes at the end of its statement, so the
        // entries are complete before the database tool reads them.
        for (const auto& [id, type] : {std::pair{"writer.desktop", docx}, std::pair{"slides.desktop", std::string()}})
            std::ofstream(system / "applications" / id) << "[Desktop Entry]\nType=Application\nName=" << id
                                                        << "\nExec=/bin/true %F\nMimeType=" << type << ";\n";
        // Builds the cache that links types to entries, from the MimeType lines just written.
        ASSERT_EQ(run_process({"/usr/bin/update-desktop-database", (system / "applications").string()}, env()).status,
                  0);
        // In the "no-list" start not even .config exists, so a folder or list that registering
        // makes must be gone again after unregistering.
        if (!start.user_list.empty()) {
            fs::create_directories(home / ".config");
            std::ofstream(home / ".config" / "mimeapps.list") << start.user_list;
        }
        // The user's folders are the ones under HOME, found as a desktop finds them.
        const auto private_env = env({{"HOME", home.string()},
                                      {"XDG_DATA_HOME", std::nullopt},
                                      {"XDG_CONFIG_HOME", std::nullopt},
                                      {"XDG_DATA_DIRS", system.string()},
                                      {"XDG_CONFIG_DIRS", (top / "etc").string()},
                                      {"XDG_CURRENT_DESKTOP", std::nullopt}});
        const auto defaults = [&] {
            std::vector<std::string> found;
            // Asks for .docx first and .pptx second, the order in which the expected answers are
            // listed below.
            for (const std::string& type : {docx, pptx})
                found.push_back(run_process({"/usr/bin/xdg-mime", "query", "default", type}, private_env).out);
            return found;
        };
        // xdg-mime ends a name with a line break and prints nothing without a default, so the
        // break goes on a name but not on an empty string.
        const std::vector<std::string> before = {start.docx_default.empty() ? "" : start.docx_default + "\n",
                                                 start.pptx_default.empty() ? "" : start.pptx_default + "\n"};
        // Stops here if the starting state is not as planned; an unchanged wrong default would
        // prove nothing later.
        ASSERT_EQ(defaults(), before);
        const std::map<std::string, std::string> home_before = tree(home);

        testing::ProcessResult registered = run_process({VANTOREL_UI_BINARY, "--register"}, private_env, top);
        ASSERT_EQ(registered.status, 0) << registered.err;
        EXPECT_TRUE(fs::exists(home / ".local" / "share" / "applications" / "vantorel-compare.desktop"));
        std::ifstream list(home / ".config" / "mimeapps.list");
        const std::string listed{std::istreambuf_iterator<char>(list), {}};
        // The entry has to be listed even when the user had no list before. The next check makes
        // sure .docx is not the first line under the defaults heading, and the one after it asks
        // xdg-mime itself.
        EXPECT_NE(listed.find("vantorel-compare.desktop;"), std::string::npos) << listed;
        EXPECT_EQ(listed.find("[Default Applications]\n" + docx), std::string::npos) << listed;
        EXPECT_EQ(defaults(), before);

        testing::ProcessResult removed = run_process({VANTOREL_UI_BINARY, "--unregister"}, private_env, top);
        ASSERT_EQ(removed.status, 0) << removed.err;
        // Compares names and bytes, so the user's own mimeapps.list must come back exactly as it
        // was, not merely without the entry.
        EXPECT_EQ(tree(home), home_before);
        EXPECT_EQ(defaults(), before);
    }
}

}  // namespace
}  // namespace vantorel
