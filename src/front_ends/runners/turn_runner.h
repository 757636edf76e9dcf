#pragma once
// The runner of `turn`: our turn on a draft the other side returned, on two
// loose files.

#include <cstdint>

#include "front_ends/cli/records.h"
#include "front_ends/runners/console.h"
#include "support/base/result.h"
#include "use_cases/turn_case/turn_case.h"

namespace vantorel {

// Status 0; a failure is returned unprinted.
Result<std::uint32_t> run_turn(TurnArgs args, Console& console);

// The decisions the command line names.
TurnChoices turn_choices(const TurnDecisions& decisions);

}  // namespace vantorel
