#pragma once
// The runner of `sanitize`: a cleaned copy of a Word document written, and
// what was removed reported as indented lines or as one JSON object.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "cli/records.h"
#include "main/console.h"
#include "sanitize/sanitize.h"

namespace vantorel {

// Status 0; a failure is returned unprinted, with nothing on standard output.
Result<std::uint32_t> run_sanitize(SanitizeArgs args, Console& console);

// The report's lines, in order, each only when it has something to say;
// "No identifying data found to remove" when none has.
std::vector<std::string> sanitize_report_lines(const SanitizeReport& report, std::string_view author);

}  // namespace vantorel
