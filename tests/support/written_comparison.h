#pragma once
// A comparison of two files run and written as the command line does it:
// run_comparison, then write_comparison_outputs.

#include <filesystem>
#include <optional>
#include <utility>

#include "use_cases/compare_case/compare.h"

namespace vantorel::test {

inline Result<Comparison> compare_and_write(const std::filesystem::path& original, const std::filesystem::path& revised,
                                            const std::optional<std::filesystem::path>& output,
                                            const std::optional<std::filesystem::path>& pdf,
                                            const CompareOptions& options, const ReportOptions& report = {},
                                            bool mark_untracked = false) {
    ComparisonRequest request{.original = original,
                              .revised = revised,
                              .outputs = {output, pdf},
                              .options = options,
                              .report = report,
                              .mark_untracked = mark_untracked};
    auto compared = run_comparison(request);
    if (!compared) return compared;
    if (Status written = write_comparison_outputs(request, *compared); !written)
        return fail(std::move(written.error()));
    return compared;
}

}  // namespace vantorel::test
