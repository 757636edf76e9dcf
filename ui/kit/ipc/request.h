#pragma once
// What a second launch hands to the running instance, and its bytes on the
// wire: the line ACTIVATE, or the line ADD and one line per path, or the
// line REVIEW and the one document to review on its own, then END; the
// instance answers with one line feed.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct InstanceRequest {
    // Review: the document opened on its own for review, as "--review" asks
    // of a fresh instance (taken as one more document to compare, it would
    // be compared with whatever the window holds).
    enum class Kind { Activate, Add, Review };
    Kind kind = Kind::Activate;
    std::vector<std::filesystem::path> paths;  // Add: may be empty; Review: one, or none when the line was no path

    static InstanceRequest activate() { return {}; }
    static InstanceRequest add(std::vector<std::filesystem::path> paths) { return {Kind::Add, std::move(paths)}; }
    static InstanceRequest review(std::filesystem::path document) { return {Kind::Review, {std::move(document)}}; }

    bool operator==(const InstanceRequest&) const = default;
};

// Every character but an ASCII letter or digit becomes one "_".
std::string sanitize_user_name(std::string_view name);

// "vantorel-ui.v1." and the user name (USERNAME, else USER, each when set and
// valid UTF-8, else "default"), sanitized.
std::string instance_pipe_name();

// The request a launch sends: ADD with the documents, or ACTIVATE without any.
// A path that is not valid UTF-8 is written with U+FFFD for its bad bytes.
std::string instance_request_text(const std::vector<std::filesystem::path>& documents);
// The same of any request: REVIEW and its document for a review.
std::string request_text(const InstanceRequest& request);

// The path lines of an ADD request's text after its first line: split at
// line feeds, a carriage return before a line feed removed, empty lines
// skipped, up to the first line that is exactly "END" (nothing after it).
std::vector<std::string_view> request_path_lines(std::string_view text);

// Whether a path line can be taken as it stands: absolute, and without a NUL.
bool is_handed_over_path(std::string_view line);

// The paths of those lines; a line that is no such path is refused.
std::vector<std::filesystem::path> collect_request_paths(std::string_view text);

// The most paths one request may add; a request with more is refused.
inline constexpr std::size_t kMaxRequestPaths = 10000;

// The longest path the system opens, its terminating NUL included
// (PATH_MAX): a path line holds fewer bytes, and its line feed.
inline constexpr std::size_t kMaxPathBytes = 4096;

// The most bytes a request may hold: the line ADD, the most paths of the
// longest kind, and the line END. A launch and the listener both go by it,
// so that whatever a launch sends the listener reads whole.
inline constexpr std::size_t kMaxRequestBytes = 4 + kMaxRequestPaths * kMaxPathBytes + 4;

// The request that the text asks for; none when it is not UTF-8, names no
// known request, or adds more paths than the limit. A review takes the
// first path line, and none when that is no path.
std::optional<InstanceRequest> parse_instance_request(std::string_view text);

}  // namespace vantorel
