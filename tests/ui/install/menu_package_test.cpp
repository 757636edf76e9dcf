// The Windows 11 menu package and the shell extension's host processes, on
// a fake package manager and fake process snapshots.

#include <gtest/gtest.h>

#include "ui/kit/install/menu_package.h"
#include "windows_fakes.h"

namespace vantorel {
namespace {

using testing::FakeWindows;

// The folder of the program path the fake shell starts with. The package step looks for its two
// files here, beside the program.
const std::string kFolder = R"(C:\Program Files\Vantorel)";
const std::string kAdded = "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files.";

// Makes the fake shell report the chosen files as present. The tests vary the two separately
// because both are needed before the package manager is asked for anything.
void put_package_files(FakeWindows& windows, bool msix, bool dll) {
    if (msix) windows.shell.files.insert(kFolder + R"(\Vantorel.msix)");
    if (dll) windows.shell.files.insert(kFolder + R"(\vantorel_shell.dll)");
}

// The package step cannot make registering fail: every row returns a value, and a package failure
// shows up only as TopEntryFailed with its reason in the message. The classic registry entry is
// written in all cases.
TEST(MenuPackage, RegisteringGivesTheOutcomeOfThePackageStep) {
    struct Row {
        std::string what;
        bool msix;
        bool dll;
        // The three fields are an error of the waiting itself, the operation's signed result code
        // and its error text. Empty braces mean success.
        DeploymentWait added;
        RegistrationOutcome::Kind kind;
        // An empty text means the message is not compared in that row.
        std::string message;
        std::vector<std::string> calls;
    };
    const std::string add = R"(add C:\Program Files\Vantorel\Vantorel.msix at C:\Program Files\Vantorel)";
    // The older package is removed before the new one is added, so it is gone even in the rows
    // where adding then fails. When either file is missing the calls are empty: the installed
    // packages are not even listed, and the older one stays. Result codes such as 0x80073CF3 do
    // not fit a positive 32-bit signed integer, hence the casts, which make them negative.
    const std::vector<Row> rows = {
        {"both files",
         true,
         true,
         {},
         RegistrationOutcome::Kind::TopEntryAdded,
         kAdded,
         {"find", "remove Brindlework.ExplorerMenu_1.0", add}},
        {"no package file",
         false,
         true,
         {},
         RegistrationOutcome::Kind::ClassicMenuOnly,
         "Added \"Compare with Vantorel\" to the Explorer menu of .docx and .pptx files (under \"Show more options\" "
         "on Windows 11).",
         {}},
        {"no shell extension: the older package stays",
         true,
         false,
         {},
         RegistrationOutcome::Kind::ClassicMenuOnly,
         "",
         {}},
        {"the registration fails",
         true,
         true,
         {std::nullopt, static_cast<std::int32_t>(0x80073CF3), "Package failed"},
         RegistrationOutcome::Kind::TopEntryFailed,
         "Added \"Compare with Vantorel\" under \"Show more options\" of .docx and .pptx files, but not to the top of "
         "the Windows 11 menu: registering the Windows 11 menu entry: Package failed (0x80073CF3)",
         {"find", "remove Brindlework.ExplorerMenu_1.0", add}},
        {"the certificate is not trusted",
         true,
         true,
         {std::nullopt, static_cast<std::int32_t>(0x800B0109), "untrusted"},
         RegistrationOutcome::Kind::TopEntryFailed,
         "Added \"Compare with Vantorel\" under \"Show more options\" of .docx and .pptx files, but not to the top of "
         "the Windows 11 menu: registering the Windows 11 menu entry: the package's certificate is not trusted on this "
         "computer; import Vantorel.cer from the release into the local machine's \"Trusted People\" store (see the "
         "README), then register again",
         {"find", "remove Brindlework.ExplorerMenu_1.0", add}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeWindows windows;
        windows.packages.installed = {{"Brindlework.ExplorerMenu", "Brindlework.ExplorerMenu_1.0"}};
        windows.packages.add_result = row.added;
        put_package_files(windows, row.msix, row.dll);
        Result<RegistrationOutcome> outcome = windows.integration.register_integration();
        ASSERT_TRUE(outcome) << outcome.error().to_string();
        EXPECT_EQ(outcome->kind, row.kind);
        if (!row.message.empty()) {
            EXPECT_EQ(registration_message(*outcome), row.message);
        }
        // Compares the calls with their order, which proves that the removal of the older package
        // comes before the adding.
        EXPECT_EQ(windows.packages.calls, row.calls);
        // The classic entry is there whatever the package did.
        EXPECT_TRUE(windows.integration.registered_menu_command());
    }
}

TEST(MenuPackage, RemovingMatchesNamesExactlyAndReportsAFailure) {
    FakeWindows windows;
    // Both the present and the older package name are passed, so one call clears either or both.
    const std::string_view names[] = {kMenuPackageName, kOlderMenuPackageName};
    ASSERT_TRUE(remove_packaged_menu(windows.packages, names)) << "nothing installed is nothing to remove";
    windows.packages.installed = {{"vantorel.explorermenu", "lower_1"},
                                  {"Vantorel.ExplorerMenu", "current_1"},
                                  {"Other.Package", "other_1"},
                                  {"Brindlework.ExplorerMenu", "older_1"}};
    ASSERT_TRUE(remove_packaged_menu(windows.packages, names));
    // The first find belongs to the call made with nothing installed, the second to this one, so a
    // call lists the packages once rather than once per name. The all-lower-case name differs only
    // in case and is not removed.
    EXPECT_EQ(windows.packages.calls, (std::vector<std::string>{"find", "find", "remove current_1", "remove older_1"}));

    windows.packages.installed = {{"Vantorel.ExplorerMenu", "current_2"}};
    // A failing code without any text. The message keeps the empty text in its place, which gives
    // the two spaces before the bracket in the expected string.
    windows.packages.remove_result = {std::nullopt, static_cast<std::int32_t>(0x80073CFA), std::nullopt};
    Status removed = remove_packaged_menu(windows.packages, names);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().to_string(), "removing the Windows 11 menu entry:  (0x80073CFA)");

    // Listing fails before any removal is tried, so this error is returned although remove_result
    // is still a failing one. It has no context line, and its number is 0x80070005 read as a
    // signed 32-bit value: 2147942405 - 4294967296 = -2147024891.
    windows.packages.list_failure = 0x80070005;
    removed = remove_packaged_menu(windows.packages, names);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().to_string(), "Unknown error 0x80070005 (os error -2147024891)");
}

TEST(MenuPackage, UnregisteringPutsARegistryFailureBeforeAPackageFailure) {
    FakeWindows windows;
    ASSERT_TRUE(windows.integration.register_integration());
    windows.packages.installed = {{"Vantorel.ExplorerMenu", "current_1"}};
    // Here the waiting fails, while the operation's own code is 0. The error in the first field
    // decides, and its code appears both in the system text and in the brackets.
    windows.packages.remove_result = {0x800705B4, 0, std::nullopt};
    Status removed = windows.integration.unregister_integration();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().to_string(), "removing the Windows 11 menu entry: Unknown error 0x800705B4 (0x800705B4)");
    EXPECT_FALSE(windows.integration.registered_menu_command()) << "the registry was cleaned all the same";

    ASSERT_TRUE(windows.integration.register_integration());
    // remove_result still holds the failure from above, so the expected text shows the registry
    // error being the one returned.
    windows.hive.fail_key(R"(Software\Classes\Vantorel.Project)", kErrorAccessDenied);
    removed = windows.integration.unregister_integration();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().to_string(),
              R"(removing Software\Classes\Vantorel.Project: Access is denied. (os error 5))");
}

TEST(MenuPackage, OnlyTheHostsOfThisFoldersExtensionAreEnded) {
    FakeWindows windows;
    const std::string dll = kFolder + R"(\vantorel_shell.dll)";
    // A process is ended only if its name is dllhost.exe and its modules include the library in
    // this folder. Both comparisons ignore case and stop at the first NUL: in process 11 the
    // length 16 is 11 characters of name, a NUL and four of junk. Process 12 loaded a library from
    // another folder, 13 is no host, and for 14 the modules are unknown, so these are left
    // running.
    windows.processes.running = {
        {10, "dllhost.exe", std::vector<std::string>{R"(C:\Windows\System32\ntdll.dll)", dll}},
        {11, std::string("DllHost.EXE\0junk", 16),
         std::vector<std::string>{R"(c:\program files\vantorel\VANTOREL_SHELL.DLL)"}},
        {12, "dllhost.exe", std::vector<std::string>{R"(D:\Other\Vantorel\vantorel_shell.dll)"}},
        {13, "explorer.exe", std::vector<std::string>{dll}},
        {14, "dllhost.exe", std::nullopt},
        {15, "dllhost.exe", std::vector<std::string>{dll + std::string("\0x", 2)}},
    };
    stop_shell_extension_hosts(windows.processes, kFolder + R"(\vantorel-ui.exe)");
    EXPECT_EQ(windows.processes.ended,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{10, 1}, {11, 1}, {15, 1}}));

    windows.processes.ended.clear();
    // Without a process snapshot there is nothing to go through, and a program path without a
    // folder gives no library to look for. Neither case ends a process or reports an error.
    windows.processes.snapshot = false;
    stop_shell_extension_hosts(windows.processes, kFolder + R"(\vantorel-ui.exe)");
    stop_shell_extension_hosts(windows.processes, "vantorel-ui.exe");
    EXPECT_TRUE(windows.processes.ended.empty());
}

// The owner of the package is told from the registered .docx command, as the package itself does
// not say which copy added it. Another copy's entry therefore protects the package, but hosts that
// loaded this folder's library are ended regardless, since they keep that file in use.
TEST(MenuPackage, ReleasingRemovesThePackageOnlyForThisCopysEntry) {
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours);
        FakeWindows windows;
        // The command is written directly instead of by registering, so that it can name a
        // different copy in the second round.
        windows.hive.set_value(R"(Software\Classes\SystemFileAssociations\.docx\shell\Vantorel.Compare\command)", "",
                               {InMemoryHive::Type::String,
                                ours ? "\"" + windows.shell.program + "\" --add \"%1\"" : R"("D:\x\vantorel-ui.exe")"});
        windows.packages.installed = {{"Vantorel.ExplorerMenu", "current_1"}};
        windows.processes.running = {{20, "dllhost.exe", std::vector<std::string>{kFolder + R"(\vantorel_shell.dll)"}}};
        windows.integration.release_shell_extension();
        EXPECT_EQ(windows.packages.installed.empty(), ours);
        EXPECT_EQ(windows.processes.ended.size(), 1u) << "the hosts end either way";
    }
}

TEST(MenuPackage, AFailedOperationShowsItsCodeInEightUpperCaseDigits) {
    struct Row {
        DeploymentWait wait;
        std::optional<std::string> error;
    };
    // Only a negative code, one with the top bit set, is a failure, so 1 passes even with a text
    // beside it. An error of the waiting comes before the code: 5 with code 0 fails and is padded
    // to 0x00000005. Code 0x800B010A gets the certificate advice in place of its own text and
    // number, as 0x800B0109 does above.
    const Row rows[] = {
        {{std::nullopt, 0, std::nullopt}, std::nullopt},
        {{std::nullopt, 1, "odd but not negative"}, std::nullopt},
        {{std::nullopt, static_cast<std::int32_t>(0x80073CF3), "Update failed"}, "Update failed (0x80073CF3)"},
        {{std::nullopt, static_cast<std::int32_t>(0x8000000A), std::nullopt}, " (0x8000000A)"},
        {{5, 0, std::nullopt}, "Access is denied. (0x00000005)"},
        {{std::nullopt, static_cast<std::int32_t>(0x800B010A), "chain"},
         "the package's certificate is not trusted on this computer; import Vantorel.cer from the release into the "
         "local machine's \"Trusted People\" store (see the README), then register again"},
    };
    for (const Row& row : rows) {
        const std::optional<Error> failure = deployment_failure(row.wait);
        ASSERT_EQ(failure.has_value(), row.error.has_value());
        if (failure) {
            EXPECT_EQ(failure->to_string(), *row.error);
        }
    }
}

TEST(MenuPackage, TheFolderOfAProgramPath) {
    // The separator before the file name is dropped, doubled ones included, so
    // C:/Apps//vantorel-ui.exe gives C:/Apps. The root of a drive keeps its backslash, because C:
    // alone would mean the current folder on that drive. A bare file name and a root have no
    // parent.
    const std::pair<std::string, std::optional<std::string>> rows[] = {
        {R"(C:\Program Files\Vantorel\vantorel-ui.exe)", R"(C:\Program Files\Vantorel)"},
        {R"(C:\vantorel-ui.exe)", R"(C:\)"},
        {R"(C:/Apps//vantorel-ui.exe)", "C:/Apps"},
        {"vantorel-ui.exe", std::nullopt},
        {R"(C:\)", std::nullopt},
    };
    for (const auto& [path, folder] : rows) EXPECT_EQ(windows_parent(path), folder) << path;
}

}  // namespace
}  // namespace vantorel
