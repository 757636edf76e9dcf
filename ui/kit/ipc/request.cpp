/*
 * Turns a request into the lines sent over the socket and back, and builds the socket's file name
 * from the user's name. The text is a kind word, one path per line, then "END". The writer checks
 * no path, so claim_single_instance_with does that before sending. The reader accepts carriage
 * returns before line feeds and a missing "END", but keeps only absolute paths without a NUL.
 */
#include "ui/kit/ipc/request.h"

#include <cstdlib>

#include "support/base/file.h"
#include "support/base/utf8.h"

namespace vantorel {

// Replaces everything but ASCII letters and digits, so no slash or dot survives and the result
// stays one path component: "a.b/c" becomes "a_b_c".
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

// Launches meet only when they compute the same name, so both must see the same value here.
std::string instance_pipe_name() {
    std::string user = "default";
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
    return request_text(documents.empty() ? InstanceRequest::activate() : InstanceRequest::add(documents));
}

// Adding /a and /b gives "ADD\n/a\n/b\nEND\n". An Activate request ignores its paths.
std::string request_text(const InstanceRequest& request) {
    std::string text;
    switch (request.kind) {
    case InstanceRequest::Kind::Activate: return "ACTIVATE\nEND\n";
    case InstanceRequest::Kind::Add: text = "ADD\n"; break;
    case InstanceRequest::Kind::Review: text = "REVIEW\n"; break;
    }
    for (const std::filesystem::path& document : request.paths) text += display_path(document) + "\n";
    return text + "END\n";
}

// The views point into `text`, which must outlive them. "/a\r\n\n/b" gives "/a" and "/b": the
// empty line is skipped, and the last needs no line feed.
std::vector<std::string_view> request_path_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end - start);  // to the end without a line feed
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (line == "END") break;
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

bool is_handed_over_path(std::string_view line) {
    // A NUL would end the name the system opens while the slot shows the
    // whole line; a relative path would be resolved against the window's
    // folder, not the launching one's.
    return line.find('\0') == std::string_view::npos && std::filesystem::path(line).is_absolute();
}

// Unfit lines are left out silently; the remaining paths keep their order.
std::vector<std::filesystem::path> collect_request_paths(std::string_view text) {
    std::vector<std::filesystem::path> paths;
    for (std::string_view line : request_path_lines(text))
        if (is_handed_over_path(line)) paths.emplace_back(std::string(line));
    return paths;
}

std::optional<InstanceRequest> parse_instance_request(std::string_view text) {
    if (!is_valid_utf8(text) || text.empty()) return std::nullopt;
    const std::size_t end = text.find('\n');
    std::string_view first = text.substr(0, end);
    if (end != std::string_view::npos && first.ends_with('\r')) first.remove_suffix(1);
    if (first == "ACTIVATE") return InstanceRequest::activate();
    if (first != "ADD" && first != "REVIEW") return std::nullopt;
    const std::string_view rest = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (first == "REVIEW") {
        const std::vector<std::string_view> lines = request_path_lines(rest);
        // Still a review, only without a path, so the listener queues it like any other request.
        // Lines after the first are ignored.
        if (lines.empty() || !is_handed_over_path(lines.front()))
            return InstanceRequest{InstanceRequest::Kind::Review, {}};
        return InstanceRequest::review(std::string(lines.front()));
    }
    std::vector<std::filesystem::path> paths = collect_request_paths(rest);
    // Counted after unfit lines are gone. The listener's `answer` tells this case from an unknown
    // kind by the "ADD" line and withholds the reply.
    if (paths.size() > kMaxRequestPaths) return std::nullopt;
    return InstanceRequest::add(std::move(paths));
}

}  // namespace vantorel
