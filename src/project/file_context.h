#pragma once
// Context lines that name the file an operating-system failure concerns.
// Each takes the outcome of reading or writing a file and, on failure, puts
// one line naming the path above the operating system's own error.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace vantorel {

// The path as text for a message; bytes that are not valid UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

// The bytes of a whole-file read pass through; a failure becomes
// "cannot read {path}" with the operating system's error as cause.
Result<std::string> path_read_context(Result<std::string> read, const std::filesystem::path& path);

// Success passes through; a failure becomes "cannot write {path}" with the
// operating system's error as cause.
Status write_context(Status written, const std::filesystem::path& path);

// No error gives none; an error comes back wrapped in "writing {path}".
std::optional<Error> writing_context(std::optional<Error> error, const std::filesystem::path& path);

}  // namespace vantorel
