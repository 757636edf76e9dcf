// The root's handlers on the window state with fake services: their
// preconditions, the tags toggled on the current change, deciding, the
// folder pane's setting, the end of a text-selection drag, and the
// next-slot mark that follows the keyboard focus.

#include "ui/app/assembly/root_view.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_services.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/review/review_actions.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/window_views/keys.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The tests call the handlers directly on the WindowState of a FakeWindow, whose services count
// redraws, hold timers and collect messages in place of a real window. Most of them first check
// that a handler refuses while a precondition is missing, then supply it and check the change.
// This first one ties the lists together: root_handlers() and compare_actions() must name the same
// action at the same position, and each action needs a key binding.
TEST(RootHandlers, OnePerActionInTheKeyMapsOrder) {
    const std::vector<RootHandler> handlers = root_handlers();
    ASSERT_EQ(handlers.size(), 16u);
    const std::vector<WindowAction>& actions = compare_actions();
    ASSERT_EQ(actions.size(), 16u);
    std::set<std::string, std::less<>> bound;
    for (const kit::KeyBinding& binding : compare_key_bindings()) bound.insert(binding.action.name);
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        EXPECT_EQ(handlers[i].action, actions[i].name);
        EXPECT_TRUE(bound.contains(std::string(handlers[i].action))) << handlers[i].action;
    }
    // Every handler's action was found in the set, so a seventeenth name here would be a binding
    // whose action has no handler.
    EXPECT_EQ(bound.size(), 16u);
}

TEST(RootHandlers, ToggleTagNeedsACurrentChangeAndATagAtThatPosition) {
    testing::FakeWindow window;
    WindowState& view = window.view;
    view.review_state.review = fresh_review();
    // Cutting the catalogue to two tags makes index 2 the first one past the end.
    view.review_state.review.tags.resize(2);
    const Services services = window.services();
    toggle_tag_on_change(view, services, 0);
    EXPECT_TRUE(view.review_state.review.entries.empty());
    view.current_change = 4;
    toggle_tag_on_change(view, services, 2);  // ctrl-3 with two tags
    EXPECT_TRUE(view.review_state.review.entries.empty());
    // The refused toggles must not schedule a save either.
    EXPECT_EQ(window.pending_timers(), 0u);
    toggle_tag_on_change(view, services, 0);
    EXPECT_EQ(view.review_state.review.entries.at(4).tags, std::vector<std::string>{"Technical"});
    toggle_tag_on_change(view, services, 0);
    const auto entry = view.review_state.review.entries.find(4);
    // Taking off the last tag may remove the entry or leave it without tags; both count as
    // untagged, so the test accepts either.
    EXPECT_TRUE(entry == view.review_state.review.entries.end() || entry->second.tags.empty());
    // Each toggle is a review edit, saved after the pause.
    EXPECT_EQ(window.pending_timers(), 2u);
    // The fake holds both timers without running them, so the save is still pending.
    EXPECT_TRUE(view.review_save_pending);
}

TEST(RootHandlers, DecidingNeedsAFinishedWordComparisonWithItsPreview) {
    testing::FakeWindow window;
    WindowState& view = window.view;
    const Services services = window.services();
    view.current_change = 0;
    // There are three changes and change 0 is current from the start, so each refusal below comes
    // from the state of the comparison and not from a missing change.
    view.review_state.change_count = 3;
    decide_and_go_on(view, services, ChangeDecision::Accept);
    EXPECT_TRUE(view.review_state.review.entries.empty());  // nothing compared

    view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, AppliedComparison{}};
    // An empty preview document is enough, since the handler needs a preview to be there. With
    // Done and a preview, only the redline is still missing.
    view.preview = std::make_shared<const DisplayDocument>();
    decide_and_go_on(view, services, ChangeDecision::Accept);
    EXPECT_TRUE(view.review_state.review.entries.empty());  // two presentations: no redline

    view.comparison.done->redline = std::make_shared<const Package>();
    // The result with its redline stays in place while the kind says Running. The kind alone must
    // be enough to refuse, so that an older result is not decided on while a new comparison runs.
    view.comparison.kind = ComparisonState::Kind::Running;
    decide_and_go_on(view, services, ChangeDecision::Accept);
    EXPECT_TRUE(view.review_state.review.entries.empty());

    view.comparison.kind = ComparisonState::Kind::Done;
    decide_and_go_on(view, services, ChangeDecision::Decline);
    // All preconditions now hold, so the first entry appears, and with it a pending save.
    EXPECT_EQ(view.review_state.review.entries.at(0).decision, ChangeDecision::Decline);
    EXPECT_TRUE(view.review_save_pending);

    // Accepting without a current change must leave the earlier Decline of change 0 untouched.
    view.current_change.reset();
    decide_and_go_on(view, services, ChangeDecision::Accept);
    EXPECT_EQ(view.review_state.review.entries.at(0).decision, ChangeDecision::Decline);
}

TEST(RootHandlers, ToggleBrowserStoresTheShownStateEachTime) {
    testing::FakeWindow window;
    std::vector<bool> stored;
    Services services = window.services();
    // The change is applied to a fresh copy each time and window.prefs stays as it is. Both calls
    // therefore start from the same stored value, and the result false, then true shows that the
    // handler writes the pane's state instead of flipping the setting.
    services.update_prefs = [&](const std::function<void(Prefs&)>& change) {
        Prefs prefs = window.prefs;
        change(prefs);
        stored.push_back(prefs.folder_pane);
    };
    toggle_folder_pane(window.view, services);
    EXPECT_TRUE(window.view.folder_browser.hidden);
    toggle_folder_pane(window.view, services);
    EXPECT_FALSE(window.view.folder_browser.hidden);
    EXPECT_EQ(stored, (std::vector<bool>{false, true}));
    EXPECT_EQ(window.redraws, 2);
}

TEST(RootHandlers, ReleasingTheMouseEndsTheDragAndDropsAnEmptySelection) {
    testing::FakeWindow window;
    WindowState& view = window.view;
    const Services services = window.services();
    TextReview& review = view.text_review;
    // The last two numbers are the ends of the selection: 5 to 5 is empty, 5 to 9 further down is
    // not.
    review.selection = TextSelection{3, 0, 5, 5};
    finish_text_selection(view, services);  // no drag under way
    // Outside a drag even an empty selection is left alone, and nothing is redrawn.
    EXPECT_TRUE(review.selection);
    EXPECT_EQ(window.redraws, 0);
    review.selecting = true;
    finish_text_selection(view, services);
    EXPECT_FALSE(review.selecting);
    EXPECT_FALSE(review.selection);
    EXPECT_EQ(window.redraws, 1);
    review.selecting = true;
    review.selection = TextSelection{3, 0, 5, 9};
    finish_text_selection(view, services);
    EXPECT_FALSE(review.selecting);
    // Ending a drag drops only an empty selection; one with text in it survives the release.
    EXPECT_EQ(review.selection, (TextSelection{3, 0, 5, 9}));
}

TEST(RootHandlers, TheNextSlotMarkStaysOnlyWithItsInputsFocus) {
    using Kind = FocusSeen::Kind;
    // In the Nothing row the focus names the other slot and the mark still stays: with no focus at
    // all, the slot given is not looked at. For a slot input it decides, as the second and third
    // rows show.
    struct Case {
        Slot marked;
        FocusSeen focus;
        bool stays;
    } const cases[] = {
        {Slot::Revised, {Kind::Elsewhere, Slot::Original}, false},
        {Slot::Revised, {Kind::SlotInput, Slot::Revised}, true},
        {Slot::Revised, {Kind::SlotInput, Slot::Original}, false},
        {Slot::Revised, {Kind::Nothing, Slot::Original}, true},
        {Slot::Original, {Kind::SlotInput, Slot::Original}, true},
    };
    for (const Case& c : cases) {
        WindowState view;
        view.next_slot = c.marked;
        keep_next_slot_with_focus(view, c.focus);
        // Checks only whether a mark is left, not which slot it names.
        EXPECT_EQ(view.next_slot.has_value(), c.stays) << static_cast<int>(c.focus.kind);
    }
}

TEST(RootHandlers, DroppedFilesGoToTheSlotsInTheirOrder) {
    testing::FakeWindow window;
    drop_files_on_window(window.view, window.services(), {"/m/a.docx", "/m/b.docx", "/m/c.docx"});
    EXPECT_EQ(window.view.original_path, fs::path("/m/a.docx"));
    // b.docx held the revised slot until c.docx replaced it. Each file still gives a message, and
    // the third one names the revised slot.
    EXPECT_EQ(window.view.revised_path, fs::path("/m/c.docx"));
    ASSERT_EQ(window.shown.size(), 3u);
    EXPECT_EQ(window.shown[2].text, "Added as the revised document");
}

TEST(CompareActions, OnlyToggleTagIsDocumentedAndItCannotComeFromJson) {
    for (const WindowAction& action : compare_actions()) {
        // The other actions carry no argument, so the name alone is enough to build them, and the
        // result has no index. ToggleTag needs an index, so building it must fail with exactly the
        // message below.
        if (action.name != "compare_window::ToggleTag") {
            EXPECT_TRUE(action.documentation.empty()) << action.name;
            const Result<kit::Action> built = compare_action_from_json(action.name);
            ASSERT_TRUE(built) << action.name;
            EXPECT_EQ(*built, (kit::Action{std::string(action.name), std::nullopt}));
            continue;
        }
        EXPECT_EQ(action.documentation,
                  "Puts the `index`th tag of the review's catalogue on the current change,\n"
                  "or takes it off (Ctrl+1 \u2026 Ctrl+9).");
        const Result<kit::Action> built = compare_action_from_json(action.name);
        ASSERT_FALSE(built);
        EXPECT_EQ(built.error().to_string(), "compare_window::ToggleTag cannot be built from JSON");
    }
    // A name that is not in the list is an error too, not an action without a handler.
    EXPECT_FALSE(compare_action_from_json("compare_window::Nothing"));
}

}  // namespace
}  // namespace vantorel
