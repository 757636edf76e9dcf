// The integration on a Linux desktop: the Exec line written and read back
// by the desktop entry rules, and the files registering writes into a data
// folder of the test's own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>

#include "support/base/file.h"
#include "ui/kit/install/xdg.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A path passes through two layers of escaping. Inside the quotes a backslash goes before a quote,
// backtick, dollar or backslash; then the file's own string rules double every backslash. So one
// backslash in the path becomes two and then four, and a quote ends up behind two. A percent sign
// is doubled, since a single one starts a field code such as %F.
TEST(XdgEntry, TheProgramsPathSurvivesTheExecLineAndTheFilesEscapes) {
    struct Row {
        std::string program;
        std::string exec;  // as the file holds it
    };
    const Row rows[] = {
        {"/opt/vantorel/vantorel-ui", R"("/opt/vantorel/vantorel-ui" %F)"},
        {"/home/a b/Vantorel/vantorel-ui", R"("/home/a b/Vantorel/vantorel-ui" %F)"},
        {R"(/opt/"q"/$HOME/`x`/vantorel-ui)", R"("/opt/\\"q\\"/\\$HOME/\\`x\\`/vantorel-ui" %F)"},
        {R"(/opt/back\slash/vantorel-ui)", R"("/opt/back\\\\slash/vantorel-ui" %F)"},
        {"/opt/100%/vantorel-ui", R"("/opt/100%%/vantorel-ui" %F)"},
        {"/opt/å/vantorel-ui", R"("/opt/å/vantorel-ui" %F)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        Result<std::string> entry = desktop_entry(row.program);
        ASSERT_TRUE(entry) << entry.error().to_string();
        // The line breaks on both sides make this match the whole line, so nothing extra may stand
        // before or after the command.
        EXPECT_NE(entry->find("\nExec=" + row.exec + "\n"), std::string::npos) << *entry;
        // Reading back takes the layers off in reverse: first the file's escapes, then the
        // quoting, which must give the path the row began with.
        const std::optional<std::string> exec = desktop_entry_exec(*entry);
        ASSERT_TRUE(exec);
        EXPECT_EQ(desktop_exec_program(*exec), fs::path(row.program));
    }
    // A relative path, a line break and a byte that is not valid UTF-8 are refused outright. The
    // row with å above shows that valid text beyond ASCII is accepted.
    for (const char* refused : {"vantorel-ui", "/opt/line\nbreak/vantorel-ui", "/opt/\xff/vantorel-ui"})
        EXPECT_FALSE(desktop_entry(refused)) << refused;
}

TEST(XdgEntry, AnExecLineOfAnotherShapeNamesNoProgram) {
    // The program must be quoted, the quote must be closed, and after it comes a space or the end
    // of the line. Anything else names no program, and no guess is made.
    const std::pair<std::string, std::optional<fs::path>> rows[] = {
        {R"(/usr/bin/vantorel-ui %F)", std::nullopt},
        {R"("/opt/vantorel-ui)", std::nullopt},
        {R"("/opt/vantorel-ui"%F)", std::nullopt},
        {R"("/opt/vantorel-ui")", fs::path("/opt/vantorel-ui")},
    };
    for (const auto& [exec, program] : rows) EXPECT_EQ(desktop_exec_program(exec), program) << exec;
    // The key is taken from the Desktop Entry group and not from the one before it, and spaces
    // around the equals sign are dropped. The doubled backslash becomes one, and the s after it
    // stays a letter: the pair is not read again as the escape for a space.
    EXPECT_EQ(desktop_entry_exec("[Other]\nExec=x\n[Desktop Entry]\nName=y\nExec = \"/a\\\\sb\" %F\n"),
              "\"/a\\sb\" %F");
    EXPECT_EQ(desktop_entry_exec("[Desktop Entry]\nName=y\n"), std::nullopt);
}

class XdgFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes and the counter separates the tests within one,
        // so no two share a folder.
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("vantorel-xdg-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        program_ = root_ / "bin" / "vantorel-ui";
        ASSERT_TRUE(write_file(program_, "#!/bin/sh\n"));
    }
    void TearDown() override { fs::remove_all(root_); }

    // A platform whose folders, default programs and tools all belong to this test. The program
    // path is copied in, so several integrations can act as different copies over the same files.
    // The other functions read the fixture's members when called, so a later change of defaults_
    // or tool_status_ reaches platforms already made.
    XdgPlatform platform(const fs::path& program) {
        XdgPlatform platform;
        platform.data_home = [this] { return std::optional<fs::path>(root_ / "data"); };
        platform.config_home = [this] { return std::optional<fs::path>(root_ / "config"); };
        platform.default_program = [this](const std::string& type) -> std::optional<std::string> {
            const auto found = defaults_.find(type);
            if (found == defaults_.end()) return std::nullopt;
            return found->second;
        };
        platform.program_path = [program] { return Result<fs::path>(program); };
        // Each call is recorded as one line, also when the answer is that the tool is missing.
        platform.run_tool = [this](const std::vector<std::string>& args) -> std::optional<int> {
            std::string line;
            for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
            tools_.push_back(line);
            return tool_status_;
        };
        return platform;
    }

    fs::path root_;
    fs::path program_;
    std::vector<std::string> tools_;
    // The exit status the tools report, with 0 as success. An empty value means that the tool is
    // not there.
    std::optional<int> tool_status_ = 0;
    std::map<std::string, std::string> defaults_;
};

// Every file under the folder with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    if (!fs::exists(root, error)) return files;
    // Folders are listed too, with "/" as their content, so an empty folder left behind shows up
    // as a difference.
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(root))
        files[fs::relative(item.path(), root).string()] = item.is_regular_file() ? read_file(item.path()).value() : "/";
    return files;
}

// Follows one registration through all it leaves behind: the desktop entry, the association list,
// the MIME package and the two cache rebuilds, then asks who owns the entry.
TEST_F(XdgFolders, RegisteringWritesTheEntryAndTheMimePackageAndRebuildsTheCaches) {
    XdgIntegration integration(platform(program_));
    EXPECT_EQ(integration.registered_menu_command(), std::nullopt);
    Result<RegistrationOutcome> outcome = integration.register_integration();
    ASSERT_TRUE(outcome) << outcome.error().to_string();
    EXPECT_EQ(outcome->kind, RegistrationOutcome::Kind::OpenWithOnly);
    const fs::path data = root_ / "data";
    Result<std::string> entry = read_file(data / "applications" / "vantorel-compare.desktop");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("\nName=Compare with Vantorel\n"), std::string::npos);
    // Only project files name the entry as theirs; for Word and PowerPoint
    // files it is an added association, after no program as none opens them.
    EXPECT_NE(entry->find("\nMimeType=application/x-vantorel-project;\n"), std::string::npos);
    EXPECT_EQ(read_file(root_ / "config" / "mimeapps.list"),
              "[Added Associations]\n"
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document=vantorel-compare.desktop;\n"
              "application/vnd.openxmlformats-officedocument.presentationml.presentation=vantorel-compare.desktop;\n");
    EXPECT_EQ(read_file(data / "mime" / "packages" / "vantorel.xml"), mime_package());
    // The order is part of the expectation, and each tool is given the folder its cache belongs
    // to: applications for the one, mime for the other.
    EXPECT_EQ(tools_, (std::vector<std::string>{"update-desktop-database " + (data / "applications").string(),
                                                "update-mime-database " + (data / "mime").string()}));
    EXPECT_EQ(integration.registered_menu_command(), (RegisteredCommand{program_, true}));
    // Through a link to the same program it is still this copy; another copy is not.
    fs::create_symlink(program_, root_ / "link");
    // The running program's path is compared with its links resolved, while the path reported is
    // the one the entry holds.
    EXPECT_EQ(XdgIntegration(platform(root_ / "link")).registered_menu_command(), (RegisteredCommand{program_, true}));
    EXPECT_EQ(XdgIntegration(platform(root_ / "other")).registered_menu_command(),
              (RegisteredCommand{program_, false}));
}

// Removing has to work from any starting point: with nothing registered, after a registration, and
// once more after that.
TEST_F(XdgFolders, UnregisteringTwiceSucceedsAndAFailingToolIsAnError) {
    XdgIntegration integration(platform(program_));
    ASSERT_TRUE(integration.unregister_integration()) << "nothing registered";
    EXPECT_TRUE(tools_.empty()) << "no cache folder to rebuild";
    ASSERT_TRUE(integration.register_integration());
    for (int round = 0; round < 2; ++round) ASSERT_TRUE(integration.unregister_integration()) << round;
    EXPECT_EQ(integration.registered_menu_command(), std::nullopt);
    EXPECT_FALSE(fs::exists(root_ / "data" / "mime" / "packages" / "vantorel.xml"));

    // A missing tool is passed over; one that fails is reported.
    tool_status_ = std::nullopt;
    XdgIntegration without_tools(platform(program_));
    ASSERT_TRUE(without_tools.register_integration());
    tool_status_ = 1;
    XdgIntegration failing(platform(program_));
    Result<RegistrationOutcome> outcome = failing.register_integration();
    ASSERT_FALSE(outcome);
    // The tool for the applications folder runs first, so its failure is the one reported, with
    // the folder, the tool and the exit status.
    EXPECT_EQ(outcome.error().to_string(), "updating " + (root_ / "data" / "applications").string() +
                                               ": update-desktop-database ended with status 1");
}

// Compares the whole tree before and after, so every file, folder and list line that registering
// adds has to go again, and what the user had must come back byte for byte.
TEST_F(XdgFolders, RegisteringWritesNoDefaultAndUnregisteringLeavesTheFoldersAsTheyWere) {
    const std::string docx = std::string(kOpenWithTypes[0]);
    const std::string pptx = std::string(kOpenWithTypes[1]);
    struct Start {
        const char* name;
        std::optional<std::string> list;  // the user's mimeapps.list, if any
        bool other_entry;                 // another program's entry already in applications/
        std::map<std::string, std::string> defaults;
        std::string list_after;  // after registering
    };
    // This user has chosen a default for Word files and has an added association for PowerPoint
    // files, so both an existing line and a missing one have to be handled.
    const std::string user_list = "[Default Applications]\n" + docx + "=writer.desktop\n\n[Added Associations]\n" +
                                  pptx + "=impress.desktop;\ntext/plain=gedit.desktop;\n";
    // The program that opens a type now goes into the line ahead of this entry, so the added line
    // does not put this entry first. An existing line is extended, a missing one goes at the end
    // of its group, and a missing group goes at the end of the file. In the last row the platform
    // names no default, so the line holds this entry alone although the list names a writer.
    const Start starts[] = {
        {"nothing yet",
         std::nullopt,
         false,
         {{docx, "writer.desktop"}},
         "[Added Associations]\n" + docx + "=writer.desktop;vantorel-compare.desktop;\n" + pptx +
             "=vantorel-compare.desktop;\n"},
        {"the user's own list",
         user_list,
         true,
         {{docx, "writer.desktop"}, {pptx, "impress.desktop"}},
         "[Default Applications]\n" + docx + "=writer.desktop\n\n[Added Associations]\n" + pptx +
             "=impress.desktop;vantorel-compare.desktop;\ntext/plain=gedit.desktop;\n" + docx +
             "=writer.desktop;vantorel-compare.desktop;\n"},
        {"a list without added associations",
         "[Default Applications]\n" + docx + "=writer.desktop\n",
         false,
         {},
         "[Default Applications]\n" + docx + "=writer.desktop\n\n[Added Associations]\n" + docx +
             "=vantorel-compare.desktop;\n" + pptx + "=vantorel-compare.desktop;\n"},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        // Clears what the previous row left. The program's own folder stays, as the integration is
        // built on it.
        fs::remove_all(root_ / "data");
        fs::remove_all(root_ / "config");
        if (start.list) {
            ASSERT_TRUE(write_file_atomically(root_ / "config" / "mimeapps.list", *start.list));
        }
        if (start.other_entry) {
            ASSERT_TRUE(write_file_atomically(root_ / "data" / "applications" / "writer.desktop", "x\n"));
        }
        defaults_ = start.defaults;
        // Taken before the first registration and over the whole root, so a folder created by
        // registering counts as a difference if it remains.
        const std::map<std::string, std::string> before = tree(root_);

        XdgIntegration integration(platform(program_));
        // The second round must change nothing: the expected list names this entry once per type.
        for (int round = 0; round < 2; ++round) ASSERT_TRUE(integration.register_integration()) << round;
        EXPECT_EQ(read_file(root_ / "config" / "mimeapps.list"), start.list_after);
        ASSERT_TRUE(integration.unregister_integration());
        EXPECT_EQ(tree(root_), before);
    }
}

// There is an entry, so the answer is not empty, but its unquoted command names no program. The
// result is an empty path that is not this copy, which the preferences page can tell apart from
// having no entry at all.
TEST_F(XdgFolders, AnEntryWhoseExecHasAnotherShapeIsNobodysCopy) {
    ASSERT_TRUE(write_file_atomically(root_ / "data" / "applications" / "vantorel-compare.desktop",
                                      "[Desktop Entry]\nExec=vantorel-ui %F\n"));
    EXPECT_EQ(XdgIntegration(platform(program_)).registered_menu_command(), (RegisteredCommand{{}, false}));
}

}  // namespace
}  // namespace vantorel
