/*
 * Writes accept and decline decisions into review entries, with set_change_decisions as the one
 * way in. A single decision is first widened to the changes that must share it, while the bulk one
 * picks from the visible flags. Neither those flags nor the edit counter is updated here, so the
 * caller has to finish with review_state_edited.
 */
#include "records/review/deciding.h"

#include <fmt/format.h>

namespace vantorel {

namespace {

// A change without an entry and an entry without a decision read alike, as undecided.
std::optional<ChangeDecision> decision_of(const Review& review, std::size_t change) {
    auto found = review.entries.find(change);
    if (found == review.entries.end()) return std::nullopt;
    return found->second.decision;
}

}  // namespace

std::optional<ChangeDecision> toggled_decision(const Review& review, std::size_t change, ChangeDecision requested) {
    if (decision_of(review, change) == requested) return std::nullopt;
    return requested;
}

std::optional<std::string> decide_change(ReviewState& state, std::size_t current,
                                         std::optional<ChangeDecision> decision) {
    const std::vector<std::size_t> set = decision_group_of(state, current);
    set_change_decisions(state.review, set, decision);
    if (set.size() < 2) return std::nullopt;
    std::string others;
    // For the set {2, 4, 7} with current 4 the message names "3, 8".
    for (std::size_t member : set) {
        if (member == current) continue;
        if (!others.empty()) others += ", ";
        others += fmt::format("{}", member + 1);
    }
    return fmt::format("Decided together with change {}: they cannot be decided apart", others);
}

std::vector<std::size_t> marked_change_indices(const std::vector<bool>& shown, const Review& review) {
    std::vector<std::size_t> out;
    for (std::size_t index = 0; index < shown.size(); ++index)
        if (shown[index] && !decision_of(review, index)) out.push_back(index);
    return out;
}

void decide_shown_changes(ReviewState& state, ChangeDecision decision) {
    // Choices are collected before any is written, so each check sees the decisions held before
    // the call.
    std::vector<std::size_t> chosen;
    for (std::size_t index : marked_change_indices(state.visible, state.review)) {
        bool opposed = false;
        for (std::size_t member : decision_group_of(state, index)) {
            const std::optional<ChangeDecision> held = decision_of(state.review, member);
            if (held && *held != decision) opposed = true;
        }
        if (!opposed) chosen.push_back(index);
    }
    set_change_decisions(state.review, chosen, decision);
}

void clear_all_decisions(ReviewState& state) {
    std::vector<std::size_t> all(state.fingerprints.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    set_change_decisions(state.review, all, std::nullopt);
}

}  // namespace vantorel
