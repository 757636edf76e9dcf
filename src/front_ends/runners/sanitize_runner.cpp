/*
 * Turns the sanitize arguments into one request, runs it and prints the outcome as JSON or text.
 */
#include "front_ends/runners/sanitize_runner.h"

#include <utility>

#include "front_ends/results/sanitize_results.h"
#include "use_cases/sanitize_case/sanitize_case.h"

namespace vantorel {

Result<std::uint32_t> run_sanitize(SanitizeArgs args, Console& console) {
    const SanitizeRequest request{args.input, args.output, {args.author, args.accept_changes, args.remove_comments}};
    // The single argument selects the use case's run_sanitize, not this function again.
    VANTOREL_ASSIGN_OR_RETURN(auto copy, run_sanitize(request));
    if (args.json)
        print_json(console, sanitized_json(copy));
    else
        print(console, sanitized_text(request, copy));
    return 0;
}

}  // namespace vantorel
