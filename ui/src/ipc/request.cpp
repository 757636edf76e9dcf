/*
 * Defines the text that one launch sends to another and the socket name they meet under.
 * instance_request_text writes a command line, one path per line and a closing END;
 * parse_instance_request reads that form back into an InstanceRequest. Both launches must compute
 * the same pipe name, which is why it depends on nothing but the user's environment.
 */
#include "ipc/request.h"

#include <cstdlib>

#include "base/file.h"
#include "base/utf8.h"

namespace vantorel {

// Works by code point and not by byte, so "Zoë K" becomes "Zo__K" with one underscore for the
// two-byte letter. Different names can give the same result: "a.b" and "a-b" both become "a_b".
std::string sanitize_user_name(std::string_view name) {
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char c = utf8_next(name, at);
        at += c.length;
        const char32_t v = c.code_point;
        const bool keep = (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9');
        out += keep ? static_cast<char>(v) : '_';
    }
    return out;
}

std::string instance_pipe_name() {
    std::string user = "default";
    // USERNAME goes before USER; a value that is unset or not valid UTF-8 is passed over, and
    // "default" stays when neither serves.
    for (const char* variable : {"USERNAME", "USER"}) {
        const char* value = std::getenv(variable);
        if (value && is_valid_utf8(value)) {
            user = value;
            break;
        }
    }
    return "vantorel-ui.v1." + sanitize_user_name(user);
}

std::string instance_request_text(const std::vector<std::filesystem::path>& documents) {
    if (documents.empty()) return "ACTIVATE\nEND\n";
    std::string text = "ADD\n";
    for (const std::filesystem::path& document : documents) text += display_path(document) + "\n";
    return text + "END\n";
}

std::vector<std::filesystem::path> collect_request_paths(const std::vector<std::string_view>& lines) {
    std::vector<std::filesystem::path> paths;
    for (std::string_view line : lines) {
        if (line.empty()) continue;
        if (line == "END") break;
        paths.emplace_back(std::string(line));
    }
    return paths;
}

std::optional<InstanceRequest> parse_instance_request(std::string_view text) {
    // Refusing empty text here guarantees at least one line below, which lines.front() needs.
    if (!is_valid_utf8(text) || text.empty()) return std::nullopt;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        // Without a final newline find gives npos, and the minimum turns that into the end of the
        // text, so the last line is still taken.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    // Lines after ACTIVATE are ignored.
    if (lines.front() == "ACTIVATE") return InstanceRequest::activate();
    if (lines.front() != "ADD") return std::nullopt;
    std::vector<std::filesystem::path> paths = collect_request_paths({lines.begin() + 1, lines.end()});
    // Counted after blank lines and whatever follows END are left out. One path too many refuses
    // the whole request instead of cutting it short.
    if (paths.size() > kMaxRequestPaths) return std::nullopt;
    return InstanceRequest::add(std::move(paths));
}

}  // namespace vantorel
