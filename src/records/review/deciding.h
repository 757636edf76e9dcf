#pragma once
// Accepting or declining changes of the open comparison for the working
// copy: one change with the changes that cannot be decided apart from it,
// every shown undecided change at once, or no decision anywhere. The window
// checks that deciding is possible (a finished comparison of two Word
// documents with its view built, and a current change) before it calls
// these, and ends each with its review edit.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/review/editing.h"

namespace vantorel {

// The decision that the change card's controls and the change's menu pass
// for a request: none when the change already holds it, else the request.
std::optional<ChangeDecision> toggled_decision(const Review& review, std::size_t change, ChangeDecision requested);

// Gives the change and every change decided together with it the decision.
// With partners, the information notification naming them (numbers from 1,
// in the set's order): "Decided together with change {}: they cannot be
// decided apart"; none for a change decided alone.
std::optional<std::string> decide_change(ReviewState& state, std::size_t current,
                                         std::optional<ChangeDecision> decision);

// The shown changes (a flag of 1; an index past the flags is not shown)
// without a decision, ascending: what the bulk decision and its count work on.
std::vector<std::size_t> marked_change_indices(const std::vector<bool>& shown, const Review& review);

// Decides every change of marked_change_indices, except those with a
// partner that holds the opposite decision. Partners the filter hides keep
// their state.
void decide_shown_changes(ReviewState& state, ChangeDecision decision);

// No change of the comparison keeps a decision.
void clear_all_decisions(ReviewState& state);

}  // namespace vantorel
