#include "use_cases/sanitize_case/sanitize_case.h"

#include <utility>

#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

Result<SanitizedCopy> run_sanitize(const SanitizeRequest& request) {
    std::filesystem::path output = request.output ? *request.output : sanitized_output_path(request.input);
    OperationFiles files{{{request.input, "the input document"}}, {{output, "the output", {OutputKind::WordDocument}}}};
    files.worded.push_back({output, request.input, input_overwrite_refusal(output)});
    // Held while the outputs are written, so that no scan takes them up as documents.
    VANTOREL_ASSIGN_OR_RETURN(const KeptOutputs kept, guard_outputs(std::move(files)));
    VANTOREL_ASSIGN_OR_RETURN(auto report, sanitize_file(request.input, output, request.options));
    return SanitizedCopy{std::move(output), std::move(report)};
}

}  // namespace vantorel
