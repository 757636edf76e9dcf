/*
 * Runs the untracked check on a request the caller prepared and prints its report.
 */
#include "front_ends/runners/untracked_runner.h"

#include <utility>

#include "front_ends/results/untracked_results.h"

namespace vantorel {

Result<std::uint32_t> run_untracked(UntrackedCheckRequest request, const UntrackedOutput& output,
                                    const std::optional<nlohmann::ordered_json>& extra_fields, Console& console) {
    // Replaces any outputs and options already in the request, so the output arguments decide.
    request.outputs = {output.output, output.pdf};
    request.options = compare_options_now(output.author, !output.ignore_formatting);
    VANTOREL_ASSIGN_OR_RETURN(auto report, run_untracked_check(request));
    if (output.json) {
        // The caller's extra fields are merged before printing, which keeps the output one JSON
        // object.
        nlohmann::ordered_json json = untracked_check_json(request, report);
        merge_extra_fields(json, extra_fields);
        print_json(console, json);
    } else {
        write_out(console, untracked_check_text(request, report));
    }
    return 0;
}

}  // namespace vantorel
