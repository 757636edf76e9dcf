/*
 * Runs a turn on two loose files: one request from the arguments, one result printed as JSON or
 * text.
 */
#include "front_ends/runners/turn_runner.h"

#include <utility>

#include "front_ends/results/turn_results.h"

namespace vantorel {

// The list flag is not among the choices; callers pass it on separately.
TurnChoices turn_choices(const TurnDecisions& decisions) {
    return TurnChoices{decisions.decline, decisions.accept, decisions.decline_all};
}

Result<std::uint32_t> run_turn(TurnArgs args, Console& console) {
    // Formatting counts by default, so the flag is turned round: ignore_formatting false becomes
    // true.
    const FileTurnRequest request{args.sent,
                                  args.received,
                                  args.output,
                                  turn_choices(args.turn_decisions),
                                  !args.ignore_formatting,
                                  args.turn_decisions.list};
    VANTOREL_ASSIGN_OR_RETURN(auto result, run_file_turn(request));
    if (args.turn_decisions.json)
        print_json(console, file_turn_json(request, result));
    else
        write_out(console, file_turn_text(request, result));
    return 0;
}

}  // namespace vantorel
