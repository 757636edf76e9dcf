#pragma once
// The integration on a Linux desktop: the menu entry and the project file
// type as XDG files in the user's folders. The desktop entry
// applications/vantorel-compare.desktop opens project files, which the MIME
// package mime/packages/vantorel.xml names application/x-vantorel-project;
// for .docx and .pptx it is an "Open with" choice only, listed under the
// added associations of the user's mimeapps.list after the program that
// opens them now, so that no default changes and none is written. Then the
// desktop's caches are rebuilt with update-desktop-database and
// update-mime-database. Unregistering takes away all of it, the folders and
// the file it made included. There is no Windows 11 package here: that step
// is skipped.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"
#include "ui/kit/install/integration.h"

namespace vantorel {

inline constexpr std::string_view kDesktopEntryName = "vantorel-compare.desktop";
inline constexpr std::string_view kMimePackageName = "vantorel.xml";
inline constexpr std::string_view kProjectMimeType = "application/x-vantorel-project";
inline constexpr std::string_view kMimeAppsName = "mimeapps.list";
// The types the entry is an "Open with" choice for, .docx then .pptx.
inline constexpr std::string_view kOpenWithTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation"};

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share; none without either.
std::optional<std::filesystem::path> xdg_data_home();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config; none without either.
std::optional<std::filesystem::path> xdg_config_home();

// The desktop entry's Exec value for the program: the path quoted and
// escaped by the desktop entry rules, then " %F".
Result<std::string> desktop_exec_line(const std::filesystem::path& program);

// What registering put in place beside its own two files, so that
// unregistering takes exactly that away: the programs it listed before its
// entry (type and desktop id), and what it created (the data folder and the
// folders above it, its folders "applications" and "mime", the
// configuration folder and those above it, the file mimeapps.list and its
// group of added associations).
struct XdgRecord {
    std::vector<std::pair<std::string, std::string>> placed;
    std::vector<std::string> created;

    bool operator==(const XdgRecord&) const = default;
};

// The whole desktop entry, carrying the record, and the MIME package.
Result<std::string> desktop_entry(const std::filesystem::path& program, const XdgRecord& record = {});
std::string mime_package();

// The record a desktop entry carries; empty when it carries none.
XdgRecord desktop_entry_record(std::string_view entry);

// The desktop ids a mimeapps.list names for the type under its added
// associations, in order.
std::vector<std::string> added_associations(std::string_view list, std::string_view type);

// The file with the type's added associations set to the ids, every other
// line kept as it was: an empty list takes the key out, and a missing group
// is added at the end; with `drop_empty_group` a group left with no key
// goes too.
std::string with_added_associations(std::string_view list, std::string_view type, const std::vector<std::string>& ids,
                                    bool drop_empty_group = false);

// Whether the file has the group of added associations.
bool has_added_associations_group(std::string_view list);

// The program an entry's Exec value starts, read back by the same rules;
// none when the value does not begin with a quoted path.
std::optional<std::filesystem::path> desktop_exec_program(std::string_view exec);

// The value of the key in a desktop entry file's [Desktop Entry] group,
// with the file's string escapes undone; none when there is none. The Exec
// value, the same.
std::optional<std::string> desktop_entry_value(std::string_view entry, std::string_view key);
std::optional<std::string> desktop_entry_exec(std::string_view entry);

struct XdgPlatform {
    // The data folder and the configuration folder; none when they cannot be found.
    std::function<std::optional<std::filesystem::path>()> data_home = xdg_data_home;
    std::function<std::optional<std::filesystem::path>()> config_home = xdg_config_home;
    // The running program.
    std::function<Result<std::filesystem::path>()> program_path;
    // Runs a tool with its arguments, found on PATH; its status, or none
    // when it cannot be started.
    std::function<std::optional<int>(const std::vector<std::string>&)> run_tool;
    // The desktop id of the program that opens files of the type now
    // (xdg-mime query default); none when none does or it cannot be asked.
    std::function<std::optional<std::string>(const std::string&)> default_program;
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
    MenuPlace menu_place() const override { return MenuPlace::OpenWith; }

private:
    Result<std::filesystem::path> data_home() const;
    Result<std::filesystem::path> config_home() const;
    Status update_caches(const std::filesystem::path& data) const;
    XdgPlatform platform_;
};

}  // namespace vantorel
