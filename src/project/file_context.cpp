/*
 * Wraps the outcome of file operations in a message naming the path.
 */
#include "project/file_context.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace vantorel {

// On POSIX native() is the raw byte string, which need not be valid UTF-8.
std::string display_path(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

Result<std::string> path_read_context(Result<std::string> read, const std::filesystem::path& path) {
    // The message is built even when the read succeeded, since arguments are evaluated before the
    // call.
    return with_context(std::move(read), fmt::format("cannot read {}", display_path(path)));
}

Status write_context(Status written, const std::filesystem::path& path) {
    return with_context(std::move(written), fmt::format("cannot write {}", display_path(path)));
}

std::optional<Error> writing_context(std::optional<Error> error, const std::filesystem::path& path) {
    if (!error) return std::nullopt;
    return std::move(*error).context(fmt::format("writing {}", display_path(path)));
}

}  // namespace vantorel
