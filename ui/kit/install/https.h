#pragma once
// Downloads over HTTPS and nothing else (redirects included), through
// libcurl with its certificate checks on, each with a cap on the bytes it
// may bring: the update check and the update itself are the only network
// use of the program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "support/base/result.h"

namespace vantorel {

struct HttpsOptions {
    // Certificates to trust in place of the system's (the tests' own).
    std::optional<std::filesystem::path> ca_file;
};

// The body of the answer, at most `max_bytes`; a status of 400 or more is a
// failure.
Result<std::string> https_get(std::string_view url, std::uint64_t max_bytes, const HttpsOptions& options = {});

// The body written into the file (created, or truncated), at most
// `max_bytes`; on failure the file may hold part of it.
Status https_download(std::string_view url, const std::filesystem::path& file, std::uint64_t max_bytes,
                      const HttpsOptions& options = {});

}  // namespace vantorel
