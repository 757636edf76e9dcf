#pragma once
// The runner of `turn`: our turn on a draft the other side returned. The
// draft is compared with the version sent; its changes are listed with
// their decisions, or the working copy is written: the draft with the
// declined changes undone and every other change accepted.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "cli/records.h"
#include "main/console.h"
#include "review/review.h"
#include "turn/turn.h"

namespace vantorel {

// Status 0; a failure is returned unprinted.
Result<std::uint32_t> run_turn(TurnArgs args, Console& console);

// The declines resolved in order, then the accepts; the first reference
// that names no change, or several, is the error.
Result<DeclinedSet> resolve_turn_decisions(const TurnComparison& turn, const Review* review,
                                           const TurnDecisions& decisions);

// One line a row: the number in four columns, the decision in eight, the
// text, and "  (decided with {})" when others go with it.
void print_turn_rows(const nlohmann::ordered_json& rows, Console& console);

}  // namespace vantorel
