#pragma once
// The runner of `untracked`: a returned draft checked against the version
// sent for changes made without tracking, with a short account or one JSON
// object; the redline and report of those changes written when asked.

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "support/base/result.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {

// The request gets the outputs, the author and the formatting flag; status
// 0 whatever was found; a failure is returned unprinted.
Result<std::uint32_t> run_untracked(UntrackedCheckRequest request, const UntrackedOutput& output,
                                    const std::optional<nlohmann::ordered_json>& extra_fields, Console& console);

}  // namespace vantorel
