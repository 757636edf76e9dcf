/*
 * Writes, removes and reads back the registry keys behind the Explorer menu entry and the project
 * file type. Registration goes through the hive step by step and stops at the first failure,
 * leaving what is already written in place, while removal treats a missing key as done and can be
 * repeated. WindowsIntegration ties these functions to the menu package and the shell extension's
 * host processes. The command text written at registration is parsed again later to tell which
 * copy of the program owns the entry, so the writing and reading sides must agree on its form.
 */
#include "ui/kit/install/explorer_menu.h"

#include <fmt/format.h>

#include "support/base/paths.h"

namespace vantorel {
namespace {

// Registration and removal both walk this list, so an extension taken out of it would keep its old
// keys after an uninstall. The .docx entry must stay, as read_verb_command looks only there.
constexpr std::string_view kExtensions[] = {".docx", ".pptx"};
constexpr std::string_view kProjectKey = "Software\\Classes\\.vantorel";
constexpr std::string_view kProgIdKey = "Software\\Classes\\Vantorel.Project";

// The quotes keep a path with spaces whole, and the 0 picks the first icon in the executable:
// C:\V\v.exe becomes "C:\V\v.exe",0.
std::string icon_value(std::string_view program) { return fmt::format("\"{}\",0", program); }

Status system(OsResult<void> done) {
    if (!done) return fail(os_error(done.error()));
    return {};
}

// Like system(), but the error also says which key was being made; used where a step begins a new
// group of keys.
Status created(OsResult<void> done, std::string context) {
    if (!done) return fail(os_error(done.error()).context(std::move(context)));
    return {};
}

}  // namespace

// Verbs under SystemFileAssociations hang on the extension itself, so they show whichever program
// is the default for the file type.
std::string verb_key(std::string_view extension, std::string_view verb) {
    return fmt::format("Software\\Classes\\SystemFileAssociations\\{}\\shell\\{}", extension, verb);
}

// The entry under the older name goes first, so that a file does not show two entries for the same
// program.
Status register_explorer_verb(RegistryHive& hive, std::string_view program_path) {
    if (Status removed = remove_explorer_verb(hive, kOlderVerbName); !removed) return removed;
    for (std::string_view extension : kExtensions) {
        const std::string key = verb_key(extension, kVerbName);
        if (Status made =
                created(hive.create_key(key), fmt::format("creating the context-menu key of {} files", extension));
            !made)
            return made;
        // The empty name is the key's default value. The title is written there and as MUIVerb, so
        // both must change together.
        for (const auto& [name, data] : {std::pair<std::string_view, std::string>{"", std::string(kMenuTitle)},
                                         {"MUIVerb", std::string(kMenuTitle)},
                                         {"Icon", icon_value(program_path)}})
            if (Status set = system(hive.set_string(key, name, data)); !set) return set;
        const std::string command = key + "\\command";
        if (Status made = system(hive.create_key(command)); !made) return made;
        // Explorer puts the clicked file's path in place of %1, and the quotes around it keep a
        // path with spaces one argument. The quotes around the program are needed too:
        // command_program_path gives an empty path for a command that does not begin with one.
        if (Status set = system(hive.set_string(command, "", fmt::format("\"{}\" --add \"%1\"", program_path))); !set)
            return set;
    }
    return {};
}

// A key that is not there counts as removed, so this works before the first registration and after
// a partial one. Any other error ends the loop, leaving later extensions untouched.
Status remove_explorer_verb(RegistryHive& hive, std::string_view verb) {
    for (std::string_view extension : kExtensions) {
        OsResult<void> removed = hive.delete_tree(verb_key(extension, verb));
        if (!removed && !is_not_found(removed.error()))
            return fail(
                os_error(removed.error()).context(fmt::format("removing the context-menu key of {} files", extension)));
    }
    return {};
}

// Two linked keys: the default value of .vantorel names the type, and the type's own key holds its
// display name, icon and open command. The shell is told only once all of them are written, so
// that it does not read a half-made type; a failure returns without telling it.
Status register_project_file_type(RegistryHive& hive, WindowsShell& shell, std::string_view program_path) {
    if (Status made = created(hive.create_key(kProjectKey), "creating the key of .vantorel files"); !made) return made;
    if (Status set = system(hive.set_string(kProjectKey, "", kProjectProgId)); !set) return set;
    if (Status made = created(hive.create_key(kProgIdKey), "creating the Vantorel project file type"); !made)
        return made;
    if (Status set = system(hive.set_string(kProgIdKey, "", "Vantorel project")); !set) return set;
    const std::string icon = std::string(kProgIdKey) + "\\DefaultIcon";
    if (Status made = system(hive.create_key(icon)); !made) return made;
    if (Status set = system(hive.set_string(icon, "", icon_value(program_path))); !set) return set;
    const std::string open = std::string(kProgIdKey) + "\\shell\\open\\command";
    if (Status made = system(hive.create_key(open)); !made) return made;
    // Opening a project passes the bare file, without the --add that the menu verb uses.
    if (Status set = system(hive.set_string(open, "", fmt::format("\"{}\" \"%1\"", program_path))); !set) return set;
    shell.association_changed();
    return {};
}

Status remove_project_file_type(RegistryHive& hive, WindowsShell& shell) {
    // The extension key may name another program's type by now; that one stays.
    if (hive.query_string(kProjectKey, "") == std::optional<std::string>(kProjectProgId))
        if (Status removed = delete_key_tree(hive, kProjectKey); !removed) return removed;
    // The type's own key goes even when the extension now belongs to another program.
    if (Status removed = delete_key_tree(hive, kProgIdKey); !removed) return removed;
    shell.association_changed();
    return {};
}

Status delete_key_tree(RegistryHive& hive, std::string_view path) {
    OsResult<void> removed = hive.delete_tree(path);
    if (!removed && !is_not_found(removed.error()))
        return fail(os_error(removed.error()).context(fmt::format("removing {}", path)));
    return {};
}

// One extension stands for both, since registration writes the same command for each. .docx is
// written first, so an entry can be reported even if the .pptx step failed.
std::optional<std::string> read_verb_command(RegistryHive& hive) {
    return hive.query_string(verb_key(".docx", kVerbName) + "\\command", "");
}

// For "C:\V\v.exe" --add "%1" the closing quote is at index 11, so the 10 characters from index 1
// are returned: C:\V\v.exe. A missing opening or closing quote gives an empty string.
std::string command_program_path(std::string_view command) {
    if (!command.starts_with('"')) return {};
    const std::size_t close = command.find('"', 1);
    if (close == std::string_view::npos) return {};
    return std::string(command.substr(1, close - 1));
}

bool same_program_text(std::string_view a, std::string_view b) {
    constexpr std::string_view verbatim = "\\\\?\\";
    // One such prefix is enough to force the exact comparison, so \\?\C:\V\v.exe and C:\V\v.exe
    // count as different.
    if (a.starts_with(verbatim) || b.starts_with(verbatim)) return a == b;
    return same_path_text(a, b);
}

// The plain text comparison settles the common case without asking the shell. If either full path
// cannot be worked out, the answer is false, so an entry in doubt is treated as another copy's.
bool is_this_copy(std::string_view registered, std::string_view running, WindowsShell& shell) {
    if (same_program_text(registered, running)) return true;
    const std::optional<std::string> full_registered = shell.full_path_name(registered);
    const std::optional<std::string> full_running = shell.full_path_name(running);
    return full_registered && full_running && same_program_text(*full_registered, *full_running);
}

// None means that there is no command at all. A command that cannot be parsed still gives an
// entry, with an empty program path.
std::optional<RegisteredCommand> registered_menu_command(RegistryHive& hive, WindowsShell& shell) {
    const std::optional<std::string> command = read_verb_command(hive);
    if (!command) return std::nullopt;
    RegisteredCommand registered;
    const std::string program = command_program_path(*command);
    registered.program_path = program;
    // When the running program's path cannot be read, is_this_copy keeps its default from
    // RegisteredCommand.
    if (OsResult<std::string> running = shell.program_path())
        registered.is_this_copy = is_this_copy(program, *running, shell);
    return registered;
}

// The registry keys come first and their failure is an error. The packaged menu is an extra on
// top: its failure is reported inside a successful outcome, because the classic entry is already
// in place by then.
Result<RegistrationOutcome> WindowsIntegration::register_integration() {
    OsResult<std::string> program = shell_.program_path();
    if (!program) return fail(os_error(program.error()));
    if (Status verb = register_explorer_verb(hive_, *program); !verb) return std::unexpected(verb.error());
    if (Status type = register_project_file_type(hive_, shell_, *program); !type) return std::unexpected(type.error());
    Result<bool> package = register_packaged_menu(packages_, shell_, *program);
    if (!package) return RegistrationOutcome{RegistrationOutcome::Kind::TopEntryFailed, package.error().to_string()};
    return RegistrationOutcome{
        *package ? RegistrationOutcome::Kind::TopEntryAdded : RegistrationOutcome::Kind::ClassicMenuOnly, {}};
}

Status WindowsIntegration::unregister_integration() {
    OsResult<std::string> program = shell_.program_path();
    if (!program) return fail(os_error(program.error()));
    const std::string_view names[] = {kMenuPackageName, kOlderMenuPackageName};
    // The package goes first, and its failure waits behind the registry's.
    Status package = remove_packaged_menu(packages_, names);
    stop_shell_extension_hosts(processes_, *program);
    if (Status verb = remove_explorer_verb(hive_, kVerbName); !verb) return verb;
    if (Status older = remove_explorer_verb(hive_, kOlderVerbName); !older) return older;
    if (Status type = remove_project_file_type(hive_, shell_); !type) return type;
    // Reached only when every registry step succeeded; a registry error returned above hides the
    // package's.
    return package;
}

std::optional<RegisteredCommand> WindowsIntegration::registered_menu_command() {
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return vantorel::registered_menu_command(hive_, shell_);
}

void WindowsIntegration::release_shell_extension() {
    OsResult<std::string> program = shell_.program_path();
    if (!program) return;
    // The package is removed only when the registered entry is this copy's, so another copy keeps
    // its menu. The host processes are stopped either way, and the registry keys are left alone.
    if (const std::optional<RegisteredCommand> entry = registered_menu_command(); entry && entry->is_this_copy) {
        const std::string_view names[] = {kMenuPackageName, kOlderMenuPackageName};
        (void)remove_packaged_menu(packages_, names);
    }
    stop_shell_extension_hosts(processes_, *program);
}

}  // namespace vantorel
