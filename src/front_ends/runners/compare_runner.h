#pragma once
// The runner of `compare`: the command line's request filled, the comparison
// run and written, and its one-line summary or its JSON printed; two files
// into a redline and/or a PDF report, or one revised file against several
// earlier versions in one report.

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "support/base/result.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {

// The command line's outputs, options (the date checked) and report flags
// set on the request.
Status apply_compare_output(CompareDocumentsRequest& request, const CompareOutput& output);

// The error of a comparison in the command line's words: several earlier
// versions without a report are told to give --pdf.
Error compare_error_text(Error error);

// Runs the request through compare_documents (which writes its outputs)
// and prints its text, or its JSON with the extra fields merged in. Status 0; a failure is returned
// unprinted.
Result<std::uint32_t> run_compare(const CompareDocumentsRequest& request, const CompareOutput& output,
                                  const std::optional<nlohmann::ordered_json>& extra_fields, Console& console);

}  // namespace vantorel
