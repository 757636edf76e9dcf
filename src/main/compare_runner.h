#pragma once
// The runners of `compare`: two files into a redline and/or a PDF report
// with a one-line summary or one JSON summary, and one revised file against
// several earlier versions in one report.

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "cli/records.h"
#include "main/console.h"
#include "operations/compare.h"

namespace vantorel {

// The command line's outputs, options (the date checked) and report flags
// set on the request.
Status apply_compare_output(ComparisonRequest& request, const CompareOutput& output);

// Runs the request and prints its text, or its JSON with the extra fields
// merged in. Status 0; a failure is returned unprinted.
Result<std::uint32_t> run_compare(const ComparisonRequest& request, const CompareOutput& output,
                                  const std::optional<nlohmann::ordered_json>& extra_fields, Console& console);

}  // namespace vantorel
