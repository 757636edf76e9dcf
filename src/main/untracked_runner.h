#pragma once
// The runner of `untracked`: a returned draft checked against the version
// sent for changes made without tracking, with a short account or one JSON
// object; the redline and report of those changes written when asked.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "cli/records.h"
#include "main/console.h"

namespace vantorel {

// Status 0 whatever was found; a failure is returned unprinted.
Result<std::uint32_t> run_untracked(const std::filesystem::path& sent, const std::filesystem::path& received,
                                    UntrackedOutput output, const std::optional<nlohmann::ordered_json>& extra_fields,
                                    Console& console);

// White space runs made one blank and both ends trimmed; a text of more than
// `limit` characters keeps its first `limit` and gets "…".
std::string clip_text(std::string_view text, std::size_t limit);

}  // namespace vantorel
