// The integration on a Linux desktop: the Exec line written and read back
// by the desktop entry rules, and the files registering writes into a data
// folder of the test's own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "base/file.h"
#include "install/xdg.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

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
        EXPECT_NE(entry->find("\nExec=" + row.exec + "\n"), std::string::npos) << *entry;
        const std::optional<std::string> exec = desktop_entry_exec(*entry);
        ASSERT_TRUE(exec);
        EXPECT_EQ(desktop_exec_program(*exec), fs::path(row.program));
    }
    for (const char* refused : {"vantorel-ui", "/opt/line\nbreak/vantorel-ui", "/opt/\xff/vantorel-ui"})
        EXPECT_FALSE(desktop_entry(refused)) << refused;
}

TEST(XdgEntry, AnExecLineOfAnotherShapeNamesNoProgram) {
    const std::pair<std::string, std::optional<fs::path>> rows[] = {
        {R"(/usr/bin/vantorel-ui %F)", std::nullopt},
        {R"("/opt/vantorel-ui)", std::nullopt},
        {R"("/opt/vantorel-ui"%F)", std::nullopt},
        {R"("/opt/vantorel-ui")", fs::path("/opt/vantorel-ui")},
    };
    for (const auto& [exec, program] : rows) EXPECT_EQ(desktop_exec_program(exec), program) << exec;
    EXPECT_EQ(desktop_entry_exec("[Other]\nExec=x\n[Desktop Entry]\nName=y\nExec = \"/a\\\\sb\" %F\n"),
              "\"/a\\sb\" %F");
    EXPECT_EQ(desktop_entry_exec("[Desktop Entry]\nName=y\n"), std::nullopt);
}

class XdgFolders : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        root_ = fs::temp_directory_path() /
                ("vantorel-xdg-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        program_ = root_ / "bin" / "vantorel-ui";
        ASSERT_TRUE(write_file(program_, "#!/bin/sh\n"));
    }
    void TearDown() override { fs::remove_all(root_); }

    XdgPlatform platform(const fs::path& program) {
        XdgPlatform platform;
        platform.data_home = [this] { return std::optional<fs::path>(root_ / "data"); };
        platform.program_path = [program] { return Result<fs::path>(program); };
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
    std::optional<int> tool_status_ = 0;
};

TEST_F(XdgFolders, RegisteringWritesTheEntryAndTheMimePackageAndRebuildsTheCaches) {
    XdgIntegration integration(platform(program_));
    EXPECT_EQ(integration.registered_menu_command(), std::nullopt);
    Result<RegistrationOutcome> outcome = integration.register_integration();
    ASSERT_TRUE(outcome) << outcome.error().to_string();
    EXPECT_EQ(outcome->kind, RegistrationOutcome::Kind::ClassicMenuOnly);
    const fs::path data = root_ / "data";
    Result<std::string> entry = read_file(data / "applications" / "vantorel-compare.desktop");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("\nName=Compare with Vantorel\n"), std::string::npos);
    EXPECT_NE(entry->find("\nMimeType=application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
                          "application/vnd.openxmlformats-officedocument.presentationml.presentation;"
                          "application/x-vantorel-project;\n"),
              std::string::npos);
    EXPECT_EQ(read_file(data / "mime" / "packages" / "vantorel.xml"), mime_package());
    EXPECT_EQ(tools_, (std::vector<std::string>{"update-desktop-database " + (data / "applications").string(),
                                                "update-mime-database " + (data / "mime").string()}));
    EXPECT_EQ(integration.registered_menu_command(), (RegisteredCommand{program_, true}));
    // Through a link to the same program it is still this copy; another copy is not.
    fs::create_symlink(program_, root_ / "link");
    EXPECT_EQ(XdgIntegration(platform(root_ / "link")).registered_menu_command(), (RegisteredCommand{program_, true}));
    EXPECT_EQ(XdgIntegration(platform(root_ / "other")).registered_menu_command(),
              (RegisteredCommand{program_, false}));
}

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
    EXPECT_EQ(outcome.error().to_string(), "updating " + (root_ / "data" / "applications").string() +
                                               ": update-desktop-database ended with status 1");
}

TEST_F(XdgFolders, AnEntryWhoseExecHasAnotherShapeIsNobodysCopy) {
    ASSERT_TRUE(write_file_atomically(root_ / "data" / "applications" / "vantorel-compare.desktop",
                                      "[Desktop Entry]\nExec=vantorel-ui %F\n"));
    EXPECT_EQ(XdgIntegration(platform(program_)).registered_menu_command(), (RegisteredCommand{{}, false}));
}

}  // namespace
}  // namespace vantorel
