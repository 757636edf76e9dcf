/*
 * Registers the program with a Linux desktop in the user's XDG folders, and takes the registration
 * back. Registering writes a desktop entry, a MIME package and lines in the user's list of
 * associations, then has the desktop's tools rebuild their caches. What it made or put in place is
 * kept as an XdgRecord inside the desktop entry itself; unregistering reads that record before it
 * deletes the entry, and removes folders, list and placed programs by it. The text helpers work on
 * whole file contents in memory, and paths and tools come through the platform's callbacks.
 */
#include "ui/kit/install/xdg.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <system_error>

#include <fmt/format.h>

#include "support/base/file.h"
#include "support/base/utf8.h"
#include "ui/kit/install/installation.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the tools run
// with the same PATH and XDG variables.
extern char** environ;

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAddedGroup = "[Added Associations]";
// Desktop entries leave keys that begin with "X-" to applications, so desktops pass over them.
// Entries already on disk carry these names: after a renaming their record would read as empty,
// and unregistering would leave the folders and placed programs behind.
constexpr std::string_view kPlacedKey = "X-Vantorel-Placed";
constexpr std::string_view kCreatedKey = "X-Vantorel-Created";
// What the record names as created.
constexpr std::string_view kCreatedData = "data";
// This name and those of the MIME folder, the list and the group are recorded bare; data and
// config carry a count of folders, as in "config:1".
constexpr std::string_view kCreatedApplications = "applications";
constexpr std::string_view kCreatedMime = "mime";
constexpr std::string_view kCreatedConfig = "config";
constexpr std::string_view kCreatedList = "mimeapps.list";
constexpr std::string_view kCreatedGroup = "group";

// The carriage return counts as a blank, so a file with CRLF line ends still matches the group
// names and keys.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A last line break adds no empty line: "a\nb\n" and "a\nb" both give two lines. joined_lines ends
// each line with a break, so a rewritten file has one at its end either way.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// A "key=value" line's key, blanks around it dropped; none for other lines.
std::optional<std::string_view> line_key(std::string_view line) {
    const std::string_view bare = trimmed(line);
    if (bare.empty() || bare.front() == '#' || bare.front() == '[') return std::nullopt;
    const std::size_t equals = bare.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return trimmed(bare.substr(0, equals));
}

// Only for a line that line_key accepted. Without "=" the position npos + 1 wraps round to 0 and
// the whole line would come back as the value.
std::string_view line_value(std::string_view line) { return trimmed(line.substr(line.find('=') + 1)); }

// Empty items are dropped, so the closing semicolon adds none: "a;b;" and "a;; b" both give a and
// b.
std::vector<std::string> list_items(std::string_view value) {
    std::vector<std::string> items;
    while (!value.empty()) {
        const std::size_t end = value.find(';');
        if (std::string_view item = trimmed(value.substr(0, end)); !item.empty()) items.emplace_back(item);
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return items;
}

// The lines [first, end) of the group of added associations; none without it.
std::optional<std::pair<std::size_t, std::size_t>> added_group(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (trimmed(lines[i]) != kAddedGroup) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !trimmed(lines[end]).starts_with('[')) ++end;
        // The first index is the header's own line, so the keys start one after it; the second is
        // the next header or the number of lines.
        return std::pair{i, end};
    }
    return std::nullopt;
}

bool contains(const std::vector<std::string>& items, std::string_view item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

void add_once(std::vector<std::string>& items, std::string_view item) {
    if (!contains(items, item)) items.emplace_back(item);
}

// How many folders, the folder and those above it, do not exist yet: the
// record names them "data:2", say, for ~/.local/share on a new account.
int missing_levels(fs::path folder) {
    std::error_code error;
    int levels = 0;
    // Ends at the first folder that exists, at an empty path, or at the root, which is its own
    // parent and would otherwise keep the loop going for ever.
    for (; !folder.empty() && folder != folder.parent_path() && !fs::exists(folder, error);
         folder = folder.parent_path())
        ++levels;
    return levels;
}

void record_missing(std::vector<std::string>& created, std::string_view name, const fs::path& folder) {
    // A count from an earlier registration stands, since the folders it made exist by now and
    // would count as 0. A second item of the same name would also make remove_made_folders climb
    // twice.
    const bool recorded = std::any_of(created.begin(), created.end(), [&](const std::string& item) {
        return item.starts_with(std::string(name) + ":");
    });
    if (const int levels = missing_levels(folder); levels > 0 && !recorded)
        created.push_back(fmt::format("{}:{}", name, levels));
}

// Takes away the folder and those above it that registering made, each only when empty.
void remove_made_folders(const std::vector<std::string>& created, std::string_view name, fs::path folder) {
    for (const std::string& item : created) {
        if (!item.starts_with(std::string(name) + ":")) continue;
        // Reads the digits after the colon, 2 for "data:2"; text that is no number gives 0 and
        // removes nothing.
        int levels = std::atoi(item.c_str() + name.size() + 1);
        std::error_code error;
        // fs::remove fails on a folder with content, and the climb ends at the first folder it
        // could not remove. For "data:2" that means share first, then .local, and a file in share
        // keeps both.
        for (; levels > 0 && fs::remove(folder, error); --levels) folder = folder.parent_path();
    }
}

// Whether the folder holds nothing but what the tools rebuilt from our files.
bool only_caches_left(const fs::path& folder, std::initializer_list<std::string_view> caches) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (std::find(caches.begin(), caches.end(), it->path().filename().string()) == caches.end()) return false;
    // A folder that is missing or cannot be read to its end gives false, so the caller does not
    // delete what it could not look through.
    return !error;
}

// The characters a quoted argument of Exec escapes with a backslash.
bool is_exec_reserved(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// A string value of a desktop entry: the backslash is the one character
// the value rules make us escape; line breaks cannot be written at all.
std::string escape_string_value(std::string_view text) {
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
        // A backslash at the very end has nothing to escape and stays as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (const char next = text[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Covers the doubled backslash and any other escaped character, so text written by
        // escape_string_value comes back unchanged.
        default: out += next;
        }
    }
    return out;
}

bool same_program(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Compares the files themselves, so two paths to one file through a link count as the same
    // program. When that gives no match, say because a registered program is gone, the paths are
    // compared instead: resolved as far as they exist, or as plain text if resolving fails.
    if (fs::equivalent(a, b, error)) return true;
    const fs::path canonical_a = fs::weakly_canonical(a, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    const fs::path canonical_b = fs::weakly_canonical(b, error);
    if (error) return a.lexically_normal() == b.lexically_normal();
    return canonical_a == canonical_b;
}

Status remove_if_there(const fs::path& path) {
    std::error_code error;
    // A missing file is no error for fs::remove, so removing twice succeeds.
    fs::remove(path, error);
    if (error) return fail(Error(error.message()).context(fmt::format("cannot remove {}", display_path(path))));
    return {};
}

// Runs a tool found on PATH with no input and its errors dropped; its
// output goes into `out` when given, else is dropped too. Its exit status
// (128 and the signal's number when a signal ended it); none when it
// cannot be started.
std::optional<int> run_quietly(const std::vector<std::string>& args, std::string* out) {
    int pipe_ends[2] = {-1, -1};
    if (out && ::pipe(pipe_ends) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out) {
        // The tool writes into the pipe as its standard output and has no use for the reading end.
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers lead into args, which outlives the call, and the list must end with a null.
    // args needs at least the tool's name, as argv[0] is what gets started.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's writing end must be closed before reading: while it is open, read never reports
    // the end and the loop below would not finish.
    if (out) {
        ::close(pipe_ends[1]);
        if (spawned == 0) {
            char buffer[4096];
            // Read to the end before waiting for the tool: one that fills the pipe stops until
            // somebody reads, and would never exit while the parent only waited.
            for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) break;
                out->append(buffer, static_cast<std::size_t>(got));
            }
        }
        ::close(pipe_ends[0]);
    }
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // A signal may interrupt the wait; without another try the tool's status would be lost and the
    // ended process left unreaped.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    // A tool ended by signal 9 gives 137, as in a shell.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What a tool found on PATH writes to its standard output, when it ends
// with status 0; none when it cannot be started or fails.
std::optional<std::string> tool_output(const std::vector<std::string>& args) {
    std::string out;
    // An empty optional is unequal to 0 as well, so a tool that did not start and one that failed
    // both end here.
    if (run_quietly(args, &out) != 0) return std::nullopt;
    return out;
}

}  // namespace

std::optional<fs::path> xdg_config_home() {
    // A relative path in the variable is ignored, as the XDG base directory rules ask, and HOME
    // decides instead.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && fs::path(config).is_absolute())
        return fs::path(config);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config";
    return std::nullopt;
}

std::optional<fs::path> xdg_data_home() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute()) return fs::path(data);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share";
    return std::nullopt;
}

Result<std::string> desktop_exec_line(const fs::path& program) {
    const std::string& text = program.native();
    // The entry is UTF-8 with one value to a line, so other bytes and control characters such as
    // line breaks are refused. The cast matters where char is signed: the bytes of a non-ASCII
    // letter would be negative there and count as below 0x20.
    const bool writable =
        program.is_absolute() && is_valid_utf8(text) &&
        std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!writable)
        return fail(fmt::format("the program's path {} cannot be written into a desktop entry", display_path(program)));
    std::string quoted = "\"";
    // A "%" is doubled because it starts a field code: /opt/a$b/50% becomes "/opt/a\$b/50%%" in
    // quotes. The %F for the documents stays outside the quotes, where field codes are expanded.
    for (char c : text) {
        if (is_exec_reserved(c)) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return quoted + "\" %F";
}

Result<std::string> desktop_entry(const fs::path& program, const XdgRecord& record) {
    // The line is escaped in two layers, here for the quoted argument and below for the entry's
    // string value: a $ in the path is \$ after the first and \\$ in the file. Reading takes them
    // off in the opposite order, in desktop_entry_value and then desktop_exec_program.
    Result<std::string> exec = desktop_exec_line(program);
    if (!exec) return exec;
    // Only project files name the entry as theirs: for .docx and .pptx it is
    // an added association, which no default follows.
    std::string entry = fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.4\n"
        "Name=Compare with Vantorel\n"
        "Comment=Compare two versions of a Word document or of a PowerPoint presentation\n"
        "Exec={}\n"
        "Terminal=false\n"
        "MimeType={};\n"
        "Categories=Office;\n",
        escape_string_value(*exec), kProjectMimeType);
    if (!record.placed.empty()) {
        entry += std::string(kPlacedKey) + "=";
        // Type a/b with the program c.desktop is written as "a/b=c.desktop;", which
        // desktop_entry_record splits again at the semicolon and the first "=".
        for (const auto& [type, id] : record.placed) entry += escape_string_value(type + "=" + id) + ";";
        entry += "\n";
    }
    if (!record.created.empty()) {
        entry += std::string(kCreatedKey) + "=";
        for (const std::string& created : record.created) entry += created + ";";
        entry += "\n";
    }
    return entry;
}

XdgRecord desktop_entry_record(std::string_view entry) {
    XdgRecord record;
    // A missing key reads as empty text, so an entry without a record gives an empty one, and an
    // item without "=" is skipped.
    for (const std::string& item : list_items(desktop_entry_value(entry, kPlacedKey).value_or(""))) {
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos) record.placed.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
    record.created = list_items(desktop_entry_value(entry, kCreatedKey).value_or(""));
    return record;
}

std::vector<std::string> added_associations(std::string_view list, std::string_view type) {
    const std::vector<std::string> lines = lines_of(list);
    const auto group = added_group(lines);
    if (!group) return {};
    // The first line of the type decides, the same one that with_added_associations replaces.
    for (std::size_t i = group->first + 1; i < group->second; ++i)
        if (line_key(lines[i]) == type) return list_items(line_value(lines[i]));
    return {};
}

bool has_added_associations_group(std::string_view list) { return added_group(lines_of(list)).has_value(); }

// Sets the type's line in the group to exactly these ids, adding the line or the group where
// needed; with no ids the line is taken out. Other lines keep their text and order.
std::string with_added_associations(std::string_view list, std::string_view type, const std::vector<std::string>& ids,
                                    bool drop_empty_group) {
    std::vector<std::string> lines = lines_of(list);
    std::string line = std::string(type) + "=";
    for (const std::string& id : ids) line += id + ";";
    auto group = added_group(lines);
    if (!group) {
        // There is nothing to take out, so the text goes back untouched, and a caller that
        // compares it with the original sees no change.
        if (ids.empty()) return std::string(list);
        // A blank line sets the new group off, unless the list is empty or already ends with one.
        if (!lines.empty() && !trimmed(lines.back()).empty()) lines.emplace_back();
        lines.emplace_back(kAddedGroup);
        lines.push_back(line);
        return joined_lines(lines);
    }
    std::optional<std::size_t> at;
    for (std::size_t i = group->first + 1; i < group->second && !at; ++i)
        if (line_key(lines[i]) == type) at = i;
    if (at && ids.empty()) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at));
        // The group's end has to follow each line taken out or put in, since the test for an empty
        // group below runs up to it.
        --group->second;
    } else if (at) {
        lines[*at] = line;
    } else if (!ids.empty()) {
        // After the group's last key, before the blank lines that end it.
        std::size_t end = group->second;
        while (end > group->first + 1 && trimmed(lines[end - 1]).empty()) --end;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line);
        ++group->second;
    }
    // Only blank lines count as empty: another type's key or a comment keeps the group.
    if (drop_empty_group) {
        bool empty = true;
        for (std::size_t i = group->first + 1; i < group->second; ++i) empty = empty && trimmed(lines[i]).empty();
        if (empty) {
            // The header goes with its blank lines, and then the blank lines left at the end of
            // the list, among them the one put before the group when it was added.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(group->first),
                        lines.begin() + static_cast<std::ptrdiff_t>(group->second));
            while (!lines.empty() && trimmed(lines.back()).empty()) lines.pop_back();
        }
    }
    return joined_lines(lines);
}

std::string mime_package() {
    // The type is spelled out here while desktop_entry takes it from kProjectMimeType; the two
    // must agree for the entry to open *.vantorel files. Being a subclass of JSON lets programs
    // for JSON open them as well.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-vantorel-project\">\n"
           "    <comment>Vantorel project</comment>\n"
           "    <sub-class-of type=\"application/json\"/>\n"
           "    <glob pattern=\"*.vantorel\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::optional<fs::path> desktop_exec_program(std::string_view exec) {
    // Reads the quoted form that desktop_exec_line writes; a command without quotes gives none.
    if (!exec.starts_with('"')) return std::nullopt;
    std::string program;
    for (std::size_t i = 1; i < exec.size(); ++i) {
        const char c = exec[i];
        // Takes back the two changes made on writing, \$ to $ and %% to %. A backslash before any
        // other character is kept as part of the path.
        if (c == '\\' && i + 1 < exec.size() && is_exec_reserved(exec[i + 1])) {
            program += exec[++i];
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            program += exec[++i];
        } else if (c == '"') {
            const std::string_view rest = exec.substr(i + 1);
            // The closing quote must end the argument: with "/opt/a"b the program would be more
            // than the quoted part.
            if (!rest.empty() && rest.front() != ' ') return std::nullopt;
            return fs::path(program);
        } else {
            program += c;
        }
    }
    return std::nullopt;
}

std::optional<std::string> desktop_entry_exec(std::string_view entry) { return desktop_entry_value(entry, "Exec"); }

std::optional<std::string> desktop_entry_value(std::string_view entry, std::string_view wanted) {
    bool in_group = false;
    while (!entry.empty()) {
        const std::size_t end = entry.find('\n');
        std::string_view line = entry.substr(0, end);
        // Moved on before the line is looked at, so each continue below goes to the next line.
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (line.starts_with('[')) {
            // Other groups, such as the actions of an entry, may have an Exec of their own, which
            // must not be taken for the program's.
            in_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_group) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = line.substr(0, equals);
        while (key.ends_with(' ')) key.remove_suffix(1);
        if (key != wanted) continue;
        std::string_view value = line.substr(equals + 1);
        while (value.starts_with(' ')) value.remove_prefix(1);
        // Only the string value's escapes are gone now; an Exec value still has its quotes and
        // their escapes, which desktop_exec_program expects.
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
        if (std::optional<fs::path> root = installation_root(*program)) return *root / "current" / program->filename();
        // Outside an installation the running program is registered by its own path.
        return program;
    };
    platform.run_tool = [](const std::vector<std::string>& args) { return run_quietly(args, nullptr); };
    platform.default_program = [](const std::string& type) -> std::optional<std::string> {
        std::optional<std::string> out = tool_output({"xdg-mime", "query", "default", type});
        if (!out) return std::nullopt;
        // Only the first line counts, without the blanks around it; an empty answer means that no
        // program is set for the type.
        std::string_view line = trimmed(std::string_view(*out).substr(0, out->find('\n')));
        if (line.empty()) return std::nullopt;
        return std::string(line);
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
        // After unregistering, either folder may be gone, and there is then no cache to rebuild.
        if (!fs::is_directory(folder, error)) continue;
        const std::optional<int> status = platform_.run_tool({tool, folder.string()});
        // The first tool that fails ends the loop, so a failure for applications leaves the MIME
        // database as it was.
        if (status && *status != 0)
            return fail(Error(fmt::format("{} ended with status {}", tool, *status))
                            .context(fmt::format("updating {}", display_path(folder))));
    }
    return {};
}

Result<fs::path> XdgIntegration::config_home() const {
    // A platform without this callback is treated like one that finds no folder.
    std::optional<fs::path> config = platform_.config_home ? platform_.config_home() : std::nullopt;
    if (!config) return fail("cannot find the user's configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return *config;
}

Result<RegistrationOutcome> XdgIntegration::register_integration() {
    // The program and both folders are found before anything is written, so a failure up to here
    // leaves the system as it was.
    Result<fs::path> program = platform_.program_path();
    if (!program) return std::unexpected(program.error());
    Result<fs::path> data = data_home();
    if (!data) return std::unexpected(data.error());
    Result<fs::path> config = config_home();
    if (!config) return std::unexpected(config.error());
    const fs::path entry_path = *data / "applications" / kDesktopEntryName;
    const fs::path list_path = *config / kMimeAppsName;

    // What an earlier registration put in place stays recorded as its own.
    Result<std::string> earlier = read_file(entry_path);
    XdgRecord record = earlier ? desktop_entry_record(*earlier) : XdgRecord{};
    std::error_code error;
    // Counted before the first write: writing creates the missing folders, and none would count as
    // made here afterwards.
    record_missing(record.created, kCreatedData, *data);
    if (!fs::exists(*data / "applications", error)) add_once(record.created, kCreatedApplications);
    if (!fs::exists(*data / "mime", error)) add_once(record.created, kCreatedMime);
    record_missing(record.created, kCreatedConfig, *config);

    // The entry joins each type's added associations last. Where the list is
    // empty, the program that opens the type now goes first, so that a
    // desktop that takes the first association as the default keeps it.
    Result<std::string> read_list = read_file(list_path);
    const bool list_there = fs::exists(list_path, error);
    // A list that is there but cannot be read stops the registration. Taken as empty, it would be
    // overwritten and the user's own associations lost.
    if (!read_list && list_there) return std::unexpected(read_list.error());
    const std::string list = read_list ? *read_list : std::string();
    // Gathers the changes of all types, so the file is written once at the end, and only when
    // something differs.
    std::string next = list;
    for (std::string_view type : kOpenWithTypes) {
        std::vector<std::string> ids = added_associations(next, type);
        // A type that already has the entry keeps its order, so registering a second time changes
        // nothing in the list.
        if (contains(ids, kDesktopEntryName)) continue;
        if (ids.empty() && platform_.default_program)
            if (std::optional<std::string> now = platform_.default_program(std::string(type));
                now && !now->empty() && *now != kDesktopEntryName) {
                // With no associations and writer.desktop as the current default, the line becomes
                // writer.desktop followed by our entry. The pair is recorded so that unregistering
                // takes out both.
                ids.push_back(*now);
                record.placed.emplace_back(type, *now);
            }
        ids.emplace_back(kDesktopEntryName);
        next = with_added_associations(next, type, ids);
    }
    // The test is on the text as it was read: the list or the group counts as made here only when
    // it was missing before and is about to be written.
    if (next != list) {
        if (!list_there) add_once(record.created, kCreatedList);
        if (!has_added_associations_group(list)) add_once(record.created, kCreatedGroup);
    }

    // Built only now, because the finished record is part of its text. It is also written before
    // the list, so if a later write fails, unregistering still finds what to take back.
    Result<std::string> entry = desktop_entry(*program, record);
    if (!entry) return std::unexpected(entry.error());
    if (Status written = write_file_atomically(entry_path, std::move(*entry)); !written)
        return std::unexpected(written.error());
    if (Status written = write_file_atomically(*data / "mime" / "packages" / kMimePackageName, mime_package());
        !written)
        return std::unexpected(written.error());
    if (next != list)
        if (Status written = write_file_atomically(list_path, std::move(next)); !written)
            return std::unexpected(written.error());
    if (Status updated = update_caches(*data); !updated) return std::unexpected(updated.error());
    // The Windows 11 package has no counterpart here: that step is skipped.
    return RegistrationOutcome{RegistrationOutcome::Kind::OpenWithOnly, {}};
}

Status XdgIntegration::unregister_integration() {
    Result<fs::path> data = data_home();
    if (!data) return std::unexpected(data.error());
    Result<fs::path> config = config_home();
    if (!config) return std::unexpected(config.error());
    const fs::path entry_path = *data / "applications" / kDesktopEntryName;
    const fs::path list_path = *config / kMimeAppsName;
    Result<std::string> entry = read_file(entry_path);
    // Has to be read before the entry is deleted below. Without an entry the record is empty: our
    // own files and associations still go, but no folder or other program does.
    const XdgRecord record = entry ? desktop_entry_record(*entry) : XdgRecord{};
    const auto created = [&](std::string_view what) { return contains(record.created, what); };

    // The entry leaves the added associations, and so do the programs it put before itself.
    if (Result<std::string> list = read_file(list_path)) {
        std::string next = *list;
        for (std::string_view type : kOpenWithTypes) {
            std::vector<std::string> ids = added_associations(next, type);
            std::erase(ids, std::string(kDesktopEntryName));
            // A placed program leaves only the type it was placed for; the same program under
            // another type stays.
            for (const auto& [placed_type, id] : record.placed)
                if (placed_type == type) std::erase(ids, id);
            // The group may be dropped only if registering added it; one that was there before
            // stays, even when empty.
            next = with_added_associations(next, type, ids, created(kCreatedGroup));
        }
        // The list is deleted only if registering made it and nothing is left in it; otherwise it
        // is rewritten, and only when it changed.
        if (created(kCreatedList) && trimmed(next).empty()) {
            if (Status removed = remove_if_there(list_path); !removed) return removed;
            // Comes after the list is gone, since only empty folders are removed.
            remove_made_folders(record.created, kCreatedConfig, *config);
        } else if (next != *list) {
            if (Status written = write_file_atomically(list_path, std::move(next)); !written) return written;
        }
    }
    if (Status removed = remove_if_there(entry_path); !removed) return removed;
    if (Status removed = remove_if_there(*data / "mime" / "packages" / kMimePackageName); !removed) return removed;
    // Folders it made go once nothing but the caches built from its files is left in them.
    std::error_code error;
    if (created(kCreatedApplications) && only_caches_left(*data / "applications", {"mimeinfo.cache"}))
        fs::remove_all(*data / "applications", error);
    // The MIME folder is judged by its packages, from which the tool builds the rest: it goes when
    // packages is missing or empty, and one remaining package of another program keeps it all.
    if (created(kCreatedMime) &&
        (!fs::exists(*data / "mime" / "packages", error) || only_caches_left(*data / "mime" / "packages", {})))
        fs::remove_all(*data / "mime", error);
    // Runs after the files are gone, so the rebuilt caches no longer name them.
    if (Status updated = update_caches(*data); !updated) return updated;
    // Comes last: the data folder can be empty only once the folders in it have been removed.
    remove_made_folders(record.created, kCreatedData, *data);
    return {};
}

std::optional<RegisteredCommand> XdgIntegration::registered_menu_command() {
    Result<fs::path> data = data_home();
    if (!data) return std::nullopt;
    Result<std::string> entry = read_file(*data / "applications" / kDesktopEntryName);
    // None means that nothing is registered. An entry whose Exec cannot be read still gives a
    // result, with an empty program path.
    if (!entry) return std::nullopt;
    RegisteredCommand registered;
    const std::optional<std::string> exec = desktop_entry_exec(*entry);
    if (std::optional<fs::path> program = exec ? desktop_exec_program(*exec) : std::nullopt)
        registered.program_path = *program;
    // Compared with the path that registering would write, not simply with the running file, so an
    // installed copy recognises its launcher.
    if (Result<fs::path> running = platform_.program_path(); running && !registered.program_path.empty())
        registered.is_this_copy = same_program(registered.program_path, *running);
    return registered;
}

}  // namespace vantorel
