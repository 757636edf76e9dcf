/*
 * Gives a test one call that yields the comparison in memory and also writes its outputs, with
 * both steps reading the same request.
 */
#pragma once
// A comparison of two files run and written as the command line does it:
// run_comparison, then write_comparison_outputs.

#include <filesystem>
#include <optional>
#include <utility>

#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"

namespace vantorel::test {

inline Result<Comparison> compare_and_write(const std::filesystem::path& original, const std::filesystem::path& revised,
                                            const std::optional<std::filesystem::path>& output,
                                            const std::optional<std::filesystem::path>& pdf,
                                            const CompareOptions& options, const ReportOptions& report = {},
                                            UntrackedChanges untracked = UntrackedChanges::Unmarked) {
    CompareDocumentsRequest request{.original = original,
                                    .revised = revised,
                                    .outputs = {output, pdf},
                                    .options = options,
                                    .report = report,
                                    .untracked = untracked};
    auto run = run_comparison(request);
    // A failed run returns its error here, before the writer is called. A failed write returns its
    // error too, so a caller that gets a Comparison knows that both steps reported success.
    if (!run) return fail(std::move(run.error()));
    if (Status written = write_comparison_outputs(request, *run); !written) return fail(std::move(written.error()));
    // Only the comparison is moved out to the caller; whatever else the run holds ends with this
    // call.
    return std::move(run->comparison);
}

}  // namespace vantorel::test
