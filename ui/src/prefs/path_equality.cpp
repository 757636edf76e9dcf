/*
 * Compares paths by splitting each into normalised components and comparing the lists.
 */
#include "prefs/path_equality.h"

#include <string>
#include <vector>

namespace vantorel {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t at = 0;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        // Setting bit 0x20 lower-cases an ASCII letter: 'C' (0x43) becomes 'c' (0x63).
        const char letter = static_cast<char>(path[0] | 0x20);
        out.push_back(std::string(1, letter) + ":");
        at = 2;
    }
    // The root is an entry of its own: "C:/a" gives "c:", "/", "a", while "C:a" gives "c:", "a".
    if (at < path.size() && is_separator(path[at])) out.emplace_back("/");
    // "./a" keeps its ".", but "/./a" drops it.
    const bool leading_allowed = out.empty();
    while (at < path.size()) {
        while (at < path.size() && is_separator(path[at])) ++at;
        std::size_t end = at;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end == at) break;
        const std::string_view part = path.substr(at, end - at);
        if (part != "." || (leading_allowed && out.empty())) out.emplace_back(part);
        at = end;
    }
    return out;
}

}  // namespace

bool same_path_text(std::string_view a, std::string_view b) { return a == b || components(a) == components(b); }

}  // namespace vantorel
