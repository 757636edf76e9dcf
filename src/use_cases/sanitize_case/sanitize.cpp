/*
 * Chooses an output path, has the guard check it against the input, then lets the sanitizer write
 * the cleaned copy and returns its path with the report.
 */
#include "use_cases/sanitize_case/sanitize.h"

#include <utility>

#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

Result<SanitizedCopy> run_sanitize(const SanitizeRequest& request) {
    std::filesystem::path output = request.output ? *request.output : sanitized_output_path(request.input);
    OperationFiles files{{{request.input, "the input document"}}, {{output, "the output", {OutputKind::WordDocument}}}};
    files.worded.push_back({output, request.input, input_overwrite_refusal(output)});
    // The guard's result stays in scope until the function returns, so it covers the write below.
    auto kept = guard_outputs(std::move(files));
    if (!kept) return fail(std::move(kept.error()));
    auto report = sanitize_file(request.input, output, request.options);
    if (!report) return fail(std::move(report.error()));
    return SanitizedCopy{std::move(output), std::move(*report)};
}

}  // namespace vantorel
