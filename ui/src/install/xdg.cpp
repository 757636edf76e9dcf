/*
 * Registers the program with a Linux desktop by writing a desktop entry and a MIME package, and
 * reads the entry back to tell which program it starts. Writing applies two layers of escaping,
 * first the quoting of Exec and then that of string values; reading undoes them in the opposite
 * order. XdgIntegration reaches the data folder, the program's path and the cache tools through
 * XdgPlatform, so those can be replaced. Both registering and removing finish by updating the
 * caches.
 */
#include "install/xdg.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/file.h"
#include "base/utf8.h"
#include "install/installation.h"

extern char** environ;

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The last type must stay equal to the one mime_package declares, or project files will not be
// matched to this entry.
constexpr std::string_view kMimeTypes =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
    "application/vnd.openxmlformats-officedocument.presentationml.presentation;"
    "application/x-vantorel-project;";

// The characters a quoted argument of Exec escapes with a backslash.
bool is_exec_reserved(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// A string value of a desktop entry: the backslash is the one character
// the value rules make us escape; line breaks cannot be written at all.
std::string escape_string_value(std::string_view text) {
    // Applied on top of the Exec quoting, so a backslash in the path ends up as four: quoting
    // makes it two, and this doubles each. A dollar sign becomes backslash-dollar, then two
    // backslashes and the dollar.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string unescape_string_value(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (const char next = text[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Covers the doubled backslash; an unknown escape also loses its backslash and keeps the
        // character.
        default: out += next;
        }
    }
    return out;
}

bool same_program(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Recognises one file reached by different paths, such as through a link. It fails when a file
    // is missing, so the paths are compared next, resolved as far as they exist, and by spelling
    // alone if resolving fails.
    if (fs::equivalent(a, b, error)) return true;
    const fs::path canonical_a = fs::weakly_canonical(a, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    const fs::path canonical_b = fs::weakly_canonical(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return canonical_a == canonical_b;
}

Status remove_if_there(const fs::path& path) {
    std::error_code error;
    // A missing file is not an error for fs::remove, so unregistering twice succeeds.
    fs::remove(path, error);
    if (error) return fail(Error(error.message()).context(fmt::format("cannot remove {}", display_path(path))));
    return {};
}

}  // namespace

std::optional<fs::path> xdg_data_home() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute()) return fs::path(data);
    // Also reached when XDG_DATA_HOME is empty or relative; an empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share";
    return std::nullopt;
}

Result<std::string> desktop_exec_line(const fs::path& program) {
    const std::string& text = program.native();
    const bool writable =
        program.is_absolute() && is_valid_utf8(text) &&
        std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!writable)
        return fail(fmt::format("the program's path {} cannot be written into a desktop entry", display_path(program)));
    std::string quoted = "\"";
    for (char c : text) {
        if (is_exec_reserved(c)) quoted += '\\';
        quoted += c;
        // A single percent sign would start a field code. For example, /opt/a$b%c becomes
        // "/opt/a\$b%%c" %F, with the real field code outside the quotes.
        if (c == '%') quoted += '%';
    }
    return quoted + "\" %F";
}

Result<std::string> desktop_entry(const fs::path& program) {
    Result<std::string> exec = desktop_exec_line(program);
    if (!exec) return exec;
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.4\n"
        "Name=Compare with Vantorel\n"
        "Comment=Compare two versions of a Word document or of a PowerPoint presentation\n"
        "Exec={}\n"
        "Terminal=false\n"
        "MimeType={}\n"
        "Categories=Office;\n",
        escape_string_value(*exec), kMimeTypes);
}

std::string mime_package() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-vantorel-project\">\n"
           "    <comment>Vantorel project</comment>\n"
           "    <sub-class-of type=\"application/json\"/>\n"
           "    <glob pattern=\"*.vantorel\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Reverses desktop_exec_line on a value whose string escapes are already undone. A value without a
// closing quote gives none.
std::optional<fs::path> desktop_exec_program(std::string_view exec) {
    if (!exec.starts_with('"')) return std::nullopt;
    std::string program;
    for (std::size_t i = 1; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '\\' && i + 1 < exec.size() && is_exec_reserved(exec[i + 1])) {
            program += exec[++i];
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            program += exec[++i];
        } else if (c == '"') {
            const std::string_view rest = exec.substr(i + 1);
            // The closing quote must end the argument: "/a" %F gives /a, but "/a"b is refused.
            if (!rest.empty() && rest.front() != ' ') return std::nullopt;
            return fs::path(program);
        } else {
            program += c;
        }
    }
    return std::nullopt;
}

std::optional<std::string> desktop_entry_exec(std::string_view entry) {
    bool in_group = false;
    while (!entry.empty()) {
        const std::size_t end = entry.find('\n');
        std::string_view line = entry.substr(0, end);
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (line.starts_with('[')) {
            // The header must match exactly. Exec keys in other groups, such as those of desktop
            // actions, are passed over, and the first one in this group wins.
            in_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_group) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = line.substr(0, equals);
        while (key.ends_with(' ')) key.remove_suffix(1);
        if (key != "Exec") continue;
        std::string_view value = line.substr(equals + 1);
        while (value.starts_with(' ')) value.remove_prefix(1);
        return unescape_string_value(value);
    }
    return std::nullopt;
}

XdgPlatform system_xdg_platform() {
    XdgPlatform platform;
    // An installed copy registers the launcher of its installation, which
    // an update moves on to the new version.
    platform.program_path = []() -> Result<fs::path> {
        Result<fs::path> program = running_program_path();
        if (!program) return program;
        // The path runs through "current" so that the registered entry stays valid when an update
        // replaces the version folder.
        if (std::optional<fs::path> root = installation_root(*program)) return *root / "current" / program->filename();
        return program;
    };
    platform.run_tool = [](const std::vector<std::string>& args) -> std::optional<int> {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which outlive the spawn call.
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawnp returns an error number instead of setting errno; the result is none, which
        // update_caches does not count as a failure.
        if (spawned != 0) return std::nullopt;
        int status = 0;
        // A signal can interrupt the wait, which is then repeated so that the child is still
        // reaped.
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return std::nullopt;
        // A tool killed by a signal gets the shell's style of status: signal 9 gives 137, which is
        // never mistaken for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    };
    return platform;
}

std::unique_ptr<DesktopIntegration> xdg_integration() {
    return std::make_unique<XdgIntegration>(system_xdg_platform());
}

Result<fs::path> XdgIntegration::data_home() const {
    std::optional<fs::path> data = platform_.data_home();
    if (!data) return fail("cannot find the user's data folder: neither XDG_DATA_HOME nor HOME is set");
    return *data;
}

Status XdgIntegration::update_caches(const fs::path& data) const {
    // A desktop without the tools rebuilds its caches itself; only a tool
    // that runs and fails is an error.
    const std::pair<const char*, fs::path> tools[] = {{"update-desktop-database", data / "applications"},
                                                      {"update-mime-database", data / "mime"}};
    for (const auto& [tool, folder] : tools) {
        std::error_code error;
        // Without the folder there is nothing to index, so its tool is not run.
        if (!fs::is_directory(folder, error)) continue;
        const std::optional<int> status = platform_.run_tool({tool, folder.string()});
        // A failing tool ends the loop, so the MIME database is not updated after a failure on the
        // desktop entries.
        if (status && *status != 0)
            return fail(Error(fmt::format("{} ended with status {}", tool, *status))
                            .context(fmt::format("updating {}", display_path(folder))));
    }
    return {};
}

// The program's path, the data folder and the entry's text are all obtained before the first
// write, so a failure in any of them leaves the disk untouched. The caches come last because the
// tools read the files written here.
Result<RegistrationOutcome> XdgIntegration::register_integration() {
    Result<fs::path> program = platform_.program_path();
    if (!program) return std::unexpected(program.error());
    Result<fs::path> data = data_home();
    if (!data) return std::unexpected(data.error());
    Result<std::string> entry = desktop_entry(*program);
    if (!entry) return std::unexpected(entry.error());
    if (Status written = write_file_atomically(*data / "applications" / kDesktopEntryName, std::move(*entry)); !written)
        return std::unexpected(written.error());
    if (Status written = write_file_atomically(*data / "mime" / "packages" / kMimePackageName, mime_package());
        !written)
        return std::unexpected(written.error());
    if (Status updated = update_caches(*data); !updated) return std::unexpected(updated.error());
    // The Windows 11 package has no counterpart here: that step is skipped.
    return RegistrationOutcome{RegistrationOutcome::Kind::ClassicMenuOnly, {}};
}

Status XdgIntegration::unregister_integration() {
    Result<fs::path> data = data_home();
    if (!data) return std::unexpected(data.error());
    if (Status removed = remove_if_there(*data / "applications" / kDesktopEntryName); !removed) return removed;
    if (Status removed = remove_if_there(*data / "mime" / "packages" / kMimePackageName); !removed) return removed;
    return update_caches(*data);
}

// None means that no entry could be read. An entry without a usable Exec still gives a result,
// with an empty path and is_this_copy false.
std::optional<RegisteredCommand> XdgIntegration::registered_menu_command() {
    Result<fs::path> data = data_home();
    if (!data) return std::nullopt;
    Result<std::string> entry = read_file(*data / "applications" / kDesktopEntryName);
    if (!entry) return std::nullopt;
    RegisteredCommand registered;
    const std::optional<std::string> exec = desktop_entry_exec(*entry);
    if (std::optional<fs::path> program = exec ? desktop_exec_program(*exec) : std::nullopt)
        registered.program_path = *program;
    // Compares with the same path that register_integration writes, so an installed copy is
    // matched by its launcher under "current".
    if (Result<fs::path> running = platform_.program_path(); running && !registered.program_path.empty())
        registered.is_this_copy = same_program(registered.program_path, *running);
    return registered;
}

}  // namespace vantorel
