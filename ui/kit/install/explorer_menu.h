#pragma once
// The Explorer menu entry "Compare with Vantorel" for .docx and .pptx files
// and the project file type, as keys under HKEY_CURRENT_USER: written,
// removed, read back to tell whose entry is registered. Everything runs on
// the interfaces of registry.h and menu_package.h, so the exact keys, the
// package step and the host processes are tested on fakes.

#include <optional>
#include <string>
#include <string_view>

#include "support/base/result.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/install/menu_package.h"
#include "ui/kit/install/registry.h"

namespace vantorel {

inline constexpr std::string_view kVerbName = "Vantorel.Compare";
inline constexpr std::string_view kOlderVerbName = "Brindlework.Compare";
inline constexpr std::string_view kMenuTitle = "Compare with Vantorel";
inline constexpr std::string_view kProjectProgId = "Vantorel.Project";

// What the integration asks of Windows besides the registry and packages.
class WindowsShell : public WindowsFiles {
public:
    // The full path of the running executable.
    virtual OsResult<std::string> program_path() = 0;
    // GetFullPathNameW: the path made absolute by its text alone; none when
    // it fails.
    virtual std::optional<std::string> full_path_name(std::string_view path) = 0;
    // SHChangeNotify with SHCNE_ASSOCCHANGED.
    virtual void association_changed() = 0;
};

// "Software\Classes\SystemFileAssociations\{extension}\shell\{verb}".
std::string verb_key(std::string_view extension, std::string_view verb);

Status register_explorer_verb(RegistryHive& hive, std::string_view program_path);
Status remove_explorer_verb(RegistryHive& hive, std::string_view verb);
Status register_project_file_type(RegistryHive& hive, WindowsShell& shell, std::string_view program_path);
Status remove_project_file_type(RegistryHive& hive, WindowsShell& shell);
Status delete_key_tree(RegistryHive& hive, std::string_view path);

// The registered .docx command, or none.
std::optional<std::string> read_verb_command(RegistryHive& hive);

// The program a command starts: the text between its first two double
// quotes when it begins with one; otherwise empty.
std::string command_program_path(std::string_view command);

// Whether two Windows paths name the same program by their text: the
// settings' component rule (both separators, repeated and trailing ones and
// "." components ignored, the drive letter in either case), except that a
// path beginning with \\?\ is taken exactly as it is.
bool same_program_text(std::string_view a, std::string_view b);

// The comparison of registered_menu_command: by text, then both paths made
// absolute with full_path_name.
bool is_this_copy(std::string_view registered, std::string_view running, WindowsShell& shell);

std::optional<RegisteredCommand> registered_menu_command(RegistryHive& hive, WindowsShell& shell);

// The integration on Windows' facilities (or fakes of them).
class WindowsIntegration final : public DesktopIntegration {
public:
    WindowsIntegration(RegistryHive& hive, WindowsShell& shell, PackageDeployment& packages,
                       ProcessSnapshots& processes)
        : hive_(hive), shell_(shell), packages_(packages), processes_(processes) {}

    Result<RegistrationOutcome> register_integration() override;
    Status unregister_integration() override;
    std::optional<RegisteredCommand> registered_menu_command() override;
    void release_shell_extension() override;

private:
    RegistryHive& hive_;
    WindowsShell& shell_;
    PackageDeployment& packages_;
    ProcessSnapshots& processes_;
};

}  // namespace vantorel
