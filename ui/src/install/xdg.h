#pragma once
// The integration on a Linux desktop: the menu entry and the project file
// type as XDG files in the user's data folder, the desktop entry
// applications/vantorel-compare.desktop for the OOXML and project MIME
// types, and the MIME package mime/packages/vantorel.xml that names
// *.vantorel files application/x-vantorel-project; then the desktop's caches
// are rebuilt with update-desktop-database and update-mime-database. There
// is no Windows 11 package here: that step is skipped.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "install/integration.h"

namespace vantorel {

inline constexpr std::string_view kDesktopEntryName = "vantorel-compare.desktop";
inline constexpr std::string_view kMimePackageName = "vantorel.xml";
inline constexpr std::string_view kProjectMimeType = "application/x-vantorel-project";

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; none without either.
std::optional<std::filesystem::path> xdg_data_home();

// The desktop entry's Exec value for the program: the path quoted and
// escaped by the desktop entry rules, then " %F".
Result<std::string> desktop_exec_line(const std::filesystem::path& program);

// The whole desktop entry and the MIME package.
Result<std::string> desktop_entry(const std::filesystem::path& program);
std::string mime_package();

// The program an entry's Exec value starts, read back by the same rules;
// none when the value does not begin with a quoted path.
std::optional<std::filesystem::path> desktop_exec_program(std::string_view exec);

// The Exec value of a desktop entry file's [Desktop Entry] group, with the
// file's string escapes undone; none when there is none.
std::optional<std::string> desktop_entry_exec(std::string_view entry);

struct XdgPlatform {
    // The data folder; none when it cannot be found.
    std::function<std::optional<std::filesystem::path>()> data_home = xdg_data_home;
    // The running program.
    std::function<Result<std::filesystem::path>()> program_path;
    // Runs a tool with its arguments, found on PATH; its status, or none
    // when it cannot be started.
    std::function<std::optional<int>(const std::vector<std::string>&)> run_tool;
};

// The platform of this process: /proc/self/exe (for an installed copy, the
// launcher of its installation), and the tools started with their output
// discarded.
XdgPlatform system_xdg_platform();

// The integration of this process: XdgIntegration on its system platform.
std::unique_ptr<DesktopIntegration> xdg_integration();

class XdgIntegration final : public DesktopIntegration {
public:
    explicit XdgIntegration(XdgPlatform platform) : platform_(std::move(platform)) {}

    Result<RegistrationOutcome> register_integration() override;
    Status unregister_integration() override;
    std::optional<RegisteredCommand> registered_menu_command() override;
    // No package and no host processes on Linux.
    void release_shell_extension() override {}

private:
    Result<std::filesystem::path> data_home() const;
    Status update_caches(const std::filesystem::path& data) const;
    XdgPlatform platform_;
};

}  // namespace vantorel
