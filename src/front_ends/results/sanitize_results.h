#pragma once
// What the command line and the MCP server show of a sanitized copy.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "use_cases/sanitize_case/sanitize_case.h"

namespace vantorel {

// {"output", the report's fields}.
nlohmann::ordered_json sanitized_json(const SanitizedCopy& copy);

// "Wrote {path}" and the report's lines indented; its warnings as warnings.
Printout sanitized_text(const SanitizeRequest& request, const SanitizedCopy& copy);

// The report's lines, in order, each only when it has something to say;
// "No identifying data found to remove" when none has.
std::vector<std::string> sanitize_report_lines(const SanitizeReport& report, std::string_view author);

}  // namespace vantorel
