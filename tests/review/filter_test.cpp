// The review filter: each chip alone over a fixed set of changes, every
// combination the setters can reach against the chips alone, and the
// window's untracked-only and formatting-only limits.

#include "records/review/filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/review/editing.h"

namespace vantorel {
namespace {

// The defaults describe an entry that carries tags and nothing else, so a call spells out just
// what sets its change apart. entry({}) still makes an entry, one with no tag, no group and no
// decision.
ChangeEntry entry(std::vector<std::string> tags, std::optional<std::uint32_t> group = std::nullopt,
                  bool reviewed = false, std::optional<ChangeDecision> decision = std::nullopt, std::string note = "") {
    ChangeEntry e;
    e.tags = std::move(tags);
    e.group = group;
    e.reviewed = reviewed;
    e.decision = decision;
    e.note = std::move(note);
    return e;
}

// Change 0 has no entry; the others carry what their line says.
ReviewState sample_state() {
    ReviewState state;
    state.review = fresh_review();
    // Groups 3 and 4 both have members below; id 9, used by a later case, is left out on purpose
    // as a group nobody is in.
    state.review.groups = {{3, "Payment", "", std::nullopt}, {4, "Term", "", std::nullopt}};
    // Stays above the ids 3 and 4 that are already taken.
    state.review.next_group_id = 5;
    auto& e = state.review.entries;
    e[1] = entry({"Pricing"});
    e[2] = entry({"Pricing", "Term"});
    e[3] = entry({"Term"});
    e[4] = entry({}, std::nullopt, true);
    e[5] = entry({}, std::nullopt, false, ChangeDecision::Accept, "agreed");
    e[6] = entry({}, 3, true);
    e[7] = entry({"Pricing"}, 4);
    e[8] = entry({"Liability"}, 3, false, ChangeDecision::Decline);
    // The count cannot be read off the entries: the map holds eight, for changes 1 to 8, while
    // change 0 exists without one. The fingerprints on the next line keep the same length of nine.
    state.change_count = 9;
    state.fingerprints.assign(9, "");
    return state;
}

// Turns the flags into the numbers of the shown changes, in rising order, so the expected lists
// can name changes. Flags of {true, false, true} give {0, 2}.
std::vector<std::size_t> visible_indices(const ReviewState& state) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < state.visible.size(); ++i)
        if (state.visible[i]) out.push_back(i);
    return out;
}

// Builds a fresh state for each filter, so nothing carries over from one case to the next. The
// filter is assigned whole, without the setters, and the refresh has to run before the flags are
// read, since they hold its result.
std::vector<std::size_t> shown_with(const ReviewFilter& filter) {
    ReviewState state = sample_state();
    state.filter = filter;
    refresh_visible_changes(state);
    return visible_indices(state);
}

TEST(ReviewFilter, EachChipAndItsCombinations) {
    using S = TagFilterState;
    struct Case {
        std::string name;
        ReviewFilter filter;
        std::vector<std::size_t> shown;
    };
    const auto tags = [](std::map<std::string, TagFilterState> states) {
        ReviewFilter f;
        f.tag_states = std::move(states);
        return f;
    };
    ReviewFilter untagged;
    untagged.untagged_only = true;
    // Hiding Term adds nothing here, because a change that passes untagged only has no tag that
    // could be hidden.
    ReviewFilter untagged_hidden_term = tags({{"Term", S::Hidden}});
    untagged_hidden_term.untagged_only = true;
    ReviewFilter hide_reviewed;
    hide_reviewed.hide_reviewed = true;
    ReviewFilter hide_decided;
    hide_decided.hide_decided = true;
    ReviewFilter group3;
    group3.group_only = 3;
    ReviewFilter group3_reviewed = group3;
    group3_reviewed.hide_reviewed = true;
    ReviewFilter group3_untagged = group3;
    group3_untagged.untagged_only = true;
    // Group 3 holds changes 6 and 8, and only 8 carries Liability, so 6 is what remains.
    ReviewFilter group3_hidden = tags({{"Liability", S::Hidden}});
    group3_hidden.group_only = 3;
    ReviewFilter group9;
    group9.group_only = 9;
    // Each chip takes out a different part: Pricing hides 1, 2 and 7, reviewed hides 4 and 6,
    // decided hides 5 and 8. That leaves 0 and 3.
    ReviewFilter everything_hidden = tags({{"Pricing", S::Hidden}});
    everything_hidden.hide_reviewed = true;
    everything_hidden.hide_decided = true;

    // Change 0 has no entry and so counts as untagged, unreviewed, undecided and in no group: the
    // hiding chips and untagged only let it through, while a tag shown alone or a group leaves it
    // out. Tags shown alone are alternatives, so Liability adds 8 to Pricing's 1, 2 and 7. A
    // hidden tag wins over one shown alone: change 2 carries both Pricing and Term and goes. A tag
    // or group nobody carries gives an empty list, not an ignored filter.
    const Case cases[] = {
        {"no filter", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"show only Pricing", tags({{"Pricing", S::ShowOnly}}), {1, 2, 7}},
        {"hidden Term", tags({{"Term", S::Hidden}}), {0, 1, 4, 5, 6, 7, 8}},
        {"show only Pricing, hidden Term", tags({{"Pricing", S::ShowOnly}, {"Term", S::Hidden}}), {1, 7}},
        {"show only Pricing or Liability", tags({{"Pricing", S::ShowOnly}, {"Liability", S::ShowOnly}}), {1, 2, 7, 8}},
        {"show only a tag nobody carries", tags({{"Escrow", S::ShowOnly}}), {}},
        {"tag names are exact bytes", tags({{"pricing", S::Hidden}}), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"untagged only", untagged, {0, 4, 5, 6}},
        {"untagged only with a hidden tag", untagged_hidden_term, {0, 4, 5, 6}},
        {"hide reviewed", hide_reviewed, {0, 1, 2, 3, 5, 7, 8}},
        {"hide decided", hide_decided, {0, 1, 2, 3, 4, 6, 7}},
        {"group 3", group3, {6, 8}},
        {"group 3, hide reviewed", group3_reviewed, {8}},
        {"group 3, untagged only", group3_untagged, {6}},
        {"group 3, hidden Liability", group3_hidden, {6}},
        {"a group with no changes", group9, {}},
        {"hidden Pricing, hide reviewed and decided", everything_hidden, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown_with(c.filter), c.shown);
    }
}

TEST(ReviewFilter, EveryReachableCombinationIsTheChipsTogether) {
    // A change is shown under several chips exactly when each chip alone
    // shows it; the tag states count as one chip, since tags shown alone are
    // alternatives. The untracked and formatting limits of the window count too.
    using S = TagFilterState;
    const std::vector<std::optional<std::uint32_t>> groups = {std::nullopt, 3, 4};
    const std::vector<std::optional<S>> states = {std::nullopt, S::ShowOnly, S::Hidden};
    // One flag per change. Changes 2 and 7 are flagged both here and in the formatting list, so
    // there are changes that the first limit shows and the second hides.
    const std::vector<bool> untracked = {true, false, true, true, false, false, true, true, false};
    const std::vector<bool> formatting = {false, false, true, false, false, false, false, true, false};
    std::size_t combinations = 0;
    for (const auto& group : groups)
        for (const auto& pricing : states)
            for (const auto& term : states)
                for (int flags = 0; flags < 32; ++flags) {
                    ReviewState state = sample_state();
                    ReviewFilter& f = state.filter;
                    // The order of the setters matters. Untagged only comes last and, when turned
                    // on, drops a tag shown alone, so Pricing shown alone with bit 1 set ends as
                    // untagged only. Some rounds therefore test the same filter twice.
                    set_tag_filter(f, "Pricing", pricing);
                    set_tag_filter(f, "Term", term);
                    // The five bits of flags are the on and off switches: 1 untagged only, 2 hide
                    // reviewed, 4 hide decided, 8 untracked only, 16 the formatting limit. Flags
                    // of 10 thus mean hide reviewed with untracked only.
                    set_untagged_only(f, flags & 1);
                    f.hide_reviewed = flags & 2;
                    f.hide_decided = flags & 4;
                    f.group_only = group;
                    state.untracked_only = flags & 8;
                    state.untracked = untracked;
                    // The formatting limit has no switch of its own: flags that are set are the
                    // limit, so they stay empty when the bit is off.
                    if (flags & 16) state.formatting_only = formatting;
                    refresh_visible_changes(state);

                    // Shows the sample under a single chip. The untracked flags are always filled
                    // in, as in the combined state, and have no effect until untracked_only is
                    // set.
                    const auto alone = [&](auto set) {
                        ReviewState single = sample_state();
                        single.untracked = untracked;
                        set(single);
                        refresh_visible_changes(single);
                        return single.visible;
                    };
                    // The chips copy their settings from f and state after the setters have run,
                    // not from the loop variables. A tag state that a setter dropped must not
                    // count as a chip here.
                    const std::vector<std::vector<bool>> chips = {
                        alone([&](ReviewState& s) { s.filter.tag_states = f.tag_states; }),
                        alone([&](ReviewState& s) { s.filter.untagged_only = f.untagged_only; }),
                        alone([&](ReviewState& s) { s.filter.hide_reviewed = f.hide_reviewed; }),
                        alone([&](ReviewState& s) { s.filter.hide_decided = f.hide_decided; }),
                        alone([&](ReviewState& s) { s.filter.group_only = f.group_only; }),
                        alone([&](ReviewState& s) { s.untracked_only = state.untracked_only; }),
                        alone([&](ReviewState& s) { s.formatting_only = state.formatting_only; }),
                    };
                    // Checked first, because the loop below reads flags 0 to 8 by index.
                    ASSERT_EQ(state.visible.size(), 9u);
                    for (std::size_t i = 0; i < 9; ++i) {
                        bool expected = true;
                        // One chip that hides the change is enough. For group 3 with hide
                        // reviewed, the group alone shows 6 and 8, hide reviewed alone leaves out
                        // 4 and 6, and so 8 remains.
                        for (const auto& chip : chips) expected = expected && chip[i];
                        ASSERT_EQ(state.visible[i], expected) << "change " << i << ", flags " << flags;
                    }
                    ++combinations;
                }
    // 864 rounds. The count would fail if one of the value lists above were shortened.
    EXPECT_EQ(combinations, 3u * 3u * 3u * 32u);
}

// A tag shown alone and untagged only contradict each other, as no change can both carry a tag and
// carry none. Whichever is set last wins, while hidden tags get along with both.
TEST(ReviewFilter, SettersKeepShowOnlyAndUntaggedApart) {
    ReviewFilter f;
    set_tag_filter(f, "Term", TagFilterState::Hidden);
    set_untagged_only(f, true);
    set_tag_filter(f, "Pricing", TagFilterState::ShowOnly);
    EXPECT_FALSE(f.untagged_only);  // showing a tag alone turns untagged only off
    EXPECT_EQ(f.tag_states.size(), 2u);
    set_untagged_only(f, true);  // drops the tags shown alone, keeps the hidden ones
    EXPECT_EQ(f.tag_states, (std::map<std::string, TagFilterState>{{"Term", TagFilterState::Hidden}}));
    set_tag_filter(f, "Term", TagFilterState::ShowOnly);  // a new state replaces the old one
    EXPECT_EQ(f.tag_states.at("Term"), TagFilterState::ShowOnly);
    set_tag_filter(f, "Term", std::nullopt);
    // Escrow never had a state: clearing it must simply do nothing.
    clear_tag_filter(f, "Escrow");
    EXPECT_TRUE(f.tag_states.empty());
    set_untagged_only(f, false);
    // Equal to a default filter as a whole, so the setters leave no trace once each setting is
    // taken back.
    EXPECT_EQ(f, ReviewFilter{});
}

TEST(ReviewFilter, UntrackedAndFormattingLimits) {
    ReviewState state = sample_state();
    state.untracked_only = true;
    refresh_visible_changes(state);
    EXPECT_TRUE(visible_indices(state).empty());                    // no untracked check: nothing shown
    state.untracked = std::vector<bool>{false, true, false, true};  // shorter than the changes
    refresh_visible_changes(state);
    EXPECT_EQ(visible_indices(state), (std::vector<std::size_t>{1, 3}));

    // The untracked flags stay in place but no longer count: 4 to 8, which they do not cover, come
    // back below.
    state.untracked_only = false;
    // Missing flags read as false in both lists, with opposite results. A change past the
    // untracked flags is not untracked and gets hidden; a change past the formatting flags is not
    // formatting only and stays shown.
    state.formatting_only = {true, false, true};  // covers only the first three
    refresh_visible_changes(state);
    EXPECT_EQ(visible_indices(state), (std::vector<std::size_t>{1, 3, 4, 5, 6, 7, 8}));
}

TEST(ReviewFilter, WhenAFilterIsActive) {
    struct Case {
        std::string name;
        void (*set)(ReviewState&);
        bool active;
    };
    // No case refreshes the visible flags first, so the answer has to come from the settings and
    // not from what happens to be hidden. The lambdas capture nothing, which lets them convert to
    // the plain function pointer in Case.
    const Case cases[] = {
        {"nothing", [](ReviewState&) {}, false},
        {"a tag state", [](ReviewState& s) { set_tag_filter(s.filter, "Term", TagFilterState::Hidden); }, true},
        {"untagged only", [](ReviewState& s) { s.filter.untagged_only = true; }, true},
        {"hide reviewed", [](ReviewState& s) { s.filter.hide_reviewed = true; }, true},
        {"hide decided", [](ReviewState& s) { s.filter.hide_decided = true; }, true},
        {"group only", [](ReviewState& s) { s.filter.group_only = 3; }, true},
        {"untracked only", [](ReviewState& s) { s.untracked_only = true; }, true},
        {"formatting flags none set",
         [](ReviewState& s) {
             // Flags that are all false hide no change, so their mere presence does not make the
             // filter active.
             s.formatting_only = {false, false};
         },
         false},
        {"one formatting-only change",
         [](ReviewState& s) {
             s.formatting_only = {false, true};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewState state = sample_state();
        c.set(state);
        EXPECT_EQ(review_filter_active(state), c.active);
    }
}

TEST(ReviewFilter, FilteredIndicesOverARange) {
    const ReviewState state = sample_state();
    ReviewFilter f;
    f.hide_reviewed = true;
    // The end of the range is left out, and the result counts from its start: position 0 is change
    // 3. Changes 4 and 6 are reviewed, which gives false at positions 1 and 3.
    EXPECT_EQ(filtered_change_indices(f, state.review, 3, 7), (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(filtered_change_indices(f, state.review, 4, 4).empty());
    // A null entry stands for a change without one. It passes hide reviewed, as nothing marks it
    // reviewed.
    EXPECT_TRUE(review_filter_matches(f, nullptr));
}

}  // namespace
}  // namespace vantorel
