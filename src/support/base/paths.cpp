/*
 * Tells whether two paths lead to one file, and takes names and extensions out of paths. same_file
 * asks the disk for identity first, then compares resolved places, and falls back to plain
 * spelling only when a path cannot be made absolute. That fallback shares its splitter with
 * same_path_text, which leaves the disk alone. Nothing is remembered between calls, so an answer
 * from same_file holds only while the disk stays as it was.
 */
#include "support/base/paths.h"

#include <sys/stat.h>

#include <cctype>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/base/utf8.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Splits by spelling alone: "C:\a\.\b\" gives "c:", "/", "a", "b". A ".." stays a component, so
// "a/../b" and "b" differ.
std::vector<std::string> written_components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t at = 0;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        // Setting bit 0x20 lower-cases an ASCII letter ('C' 0x43 becomes 'c' 0x63); the condition
        // above lets only letters through.
        const char letter = static_cast<char>(path[0] | 0x20);
        out.push_back(std::string(1, letter) + ":");
        at = 2;
    }
    // The root gets its own entry, which keeps "/a" apart from "a" and "c:/a" apart from "c:a".
    if (at < path.size() && is_separator(path[at])) out.emplace_back("/");
    const bool leading_allowed = out.empty();
    while (at < path.size()) {
        while (at < path.size() && is_separator(path[at])) ++at;
        std::size_t end = at;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end == at) break;
        const std::string_view part = path.substr(at, end - at);
        // "./a" keeps its "." and so differs from "a"; in "././a" the second "." is dropped, since
        // out is no longer empty.
        if (part != "." || (leading_allowed && out.empty())) out.emplace_back(part);
        at = end;
    }
    return out;
}

// The path made absolute, its longest existing part resolved and the rest
// appended component by component; none when it cannot be made absolute.
std::optional<std::vector<fs::path>> placed_components(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> parts;
    for (const fs::path& part : absolute)
        if (!part.empty() && part != ".") parts.push_back(part);
    // The longest leading part that exists, resolved.
    std::size_t existing = parts.size();
    fs::path resolved;
    // Gives up one trailing part at a time: with only /a present, "/a/b/c" is tried with four
    // parts, then three, then two, the root counting as one.
    for (; existing > 0; --existing) {
        fs::path prefix;
        for (std::size_t i = 0; i < existing; ++i) prefix /= parts[i];
        std::error_code missing;
        resolved = fs::canonical(prefix, missing);
        if (!missing) break;
    }
    std::vector<fs::path> out;
    for (const fs::path& part : resolved)
        if (!part.empty() && part != ".") out.push_back(part);
    // The tail starts right after the parts that were resolved; if none could be, the whole
    // absolute path is taken as written.
    out.insert(out.end(), parts.begin() + static_cast<std::ptrdiff_t>(existing), parts.end());
    return out;
}

}  // namespace

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    // One missing file, such as an output not yet written, is enough to go on to comparing places.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    const auto placed_a = placed_components(a);
    const auto placed_b = placed_components(b);
    if (!placed_a || !placed_b) return written_components(a.native()) == written_components(b.native());
    return *placed_a == *placed_b;
}

bool same_path_text(std::string_view a, std::string_view b) {
    return a == b || written_components(a) == written_components(b);
}

std::string path_file_name_text(const std::filesystem::path& path) {
    // "a/b/" and "a/b/." name b; "a/.." and "/" name nothing.
    std::filesystem::path last;
    bool found = false;
    for (const auto& component : path.relative_path()) {
        const std::string& text = component.native();
        if (text.empty() || text == ".") continue;
        last = component;
        found = true;
    }
    // The root is not among the components looped over, so "/" arrives here with nothing found.
    if (!found || last.native() == "..") return lossy_utf8(path.native());
    return lossy_utf8(last.native());
}

std::string file_stem(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string export_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "..") return {};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = name.substr(dot + 1);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 0x7F can be.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace vantorel
