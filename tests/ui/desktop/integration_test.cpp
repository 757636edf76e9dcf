// The desktop program's --register and --unregister on a Linux desktop,
// checked with the desktop's own tools: the entry passes
// desktop-file-validate and xdg-mime names the project file type.

#include <gtest/gtest.h>

#include <fstream>

#include "main_fixture.h"
#include "process.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::DesktopTest;
using testing::run_process;

class DesktopIntegrationProcess : public DesktopTest {};

TEST_F(DesktopIntegrationProcess, RegisteringMakesAValidEntryAndTheProjectTypeAndRemovingTwiceSucceeds) {
    for (const char* tool :
         {"/usr/bin/desktop-file-validate", "/usr/bin/xdg-mime", "/usr/bin/mimetype", "/usr/bin/update-mime-database"})
        if (!fs::exists(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
    const fs::path data = root_ / "data";
    const auto env_with_data = env({{"XDG_DATA_HOME", data.string()}, {"XDG_CURRENT_DESKTOP", std::nullopt}});
    testing::ProcessResult registered = run_process({VANTOREL_UI_BINARY, "--register"}, env_with_data, root_);
    EXPECT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out,
              "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files (under \"Show more "
              "options\" on Windows 11).\n");
    EXPECT_EQ(registered.err, "");

    const fs::path entry = data / "applications" / "vantorel-compare.desktop";
    testing::ProcessResult validated = run_process({"/usr/bin/desktop-file-validate", entry.string()}, env_with_data);
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
    EXPECT_EQ(validated.out + validated.err, "");

    std::ofstream(root_ / "x.vantorel") << "{}\n";
    testing::ProcessResult type =
        run_process({"/usr/bin/xdg-mime", "query", "filetype", "x.vantorel"}, env_with_data, root_);
    EXPECT_EQ(type.status, 0) << type.err;
    EXPECT_EQ(type.out, "application/x-vantorel-project\n");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testing::ProcessResult removed = run_process({VANTOREL_UI_BINARY, "--unregister"}, env_with_data, root_);
        EXPECT_EQ(removed.status, 0) << removed.err;
        EXPECT_EQ(removed.out, "Removed the Explorer menu entry and the project file type.\n");
        EXPECT_FALSE(fs::exists(entry));
        EXPECT_FALSE(fs::exists(data / "mime" / "packages" / "vantorel.xml"));
    }
    type = run_process({"/usr/bin/xdg-mime", "query", "filetype", "x.vantorel"}, env_with_data, root_);
    EXPECT_NE(type.out, "application/x-vantorel-project\n") << "the type went with the registration";
}

}  // namespace
}  // namespace vantorel
