#pragma once
// The runner of `sanitize`: a cleaned copy of a Word document written, and
// what was removed reported as indented lines or as one JSON object.

#include <cstdint>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "support/base/result.h"

namespace vantorel {

// Status 0; a failure is returned unprinted, with nothing on standard output.
Result<std::uint32_t> run_sanitize(SanitizeArgs args, Console& console);

}  // namespace vantorel
