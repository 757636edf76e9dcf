/*
 * Turns the parsed arguments into one request, hands it to the run_sanitize overload that takes a
 * request, then prints the copy as JSON or text and returns 0.
 */
#include "main/sanitize_runner.h"

#include <utility>

#include "results/sanitize.h"
#include "sanitize_case/sanitize.h"

namespace vantorel {

Result<std::uint32_t> run_sanitize(SanitizeArgs args, Console& console) {
    const SanitizeRequest request{args.input, args.output, {args.author, args.accept_changes, args.remove_comments}};
    auto copy = run_sanitize(request);
    if (!copy) return fail(std::move(copy.error()));
    if (args.json)
        print_json(console, sanitized_json(*copy));
    else
        print(console, sanitized_text(request, *copy));
    return 0;
}

}  // namespace vantorel
