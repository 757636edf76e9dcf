// The filter bar over a small comparison built in the test: its counts and
// controls as the review stands, the three menus and where their entries
// lead, the filter commands with the row list's scroll position, and the
// bulk actions, which save the review after the pause while filters do not.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "fake_services.h"
#include "records/review/deciding.h"
#include "ui/features/review/filter_bar.h"
#include "ui/features/review/filter_commands.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Checks the filter bar by building its model from one in-memory comparison held by a fake window.
// A test changes the review or the filter directly, calls refreshed() where the visible flags and
// rows matter, then asks for a new model and compares it. Other tests run the callback stored in a
// control or menu entry, handing it the view and the services, and read the result back from the
// review state. The whole review starts in open(), so edits come after it. Saving runs on the fake
// window's timers, which a test moves on with window.advance().
DisplayBlock bar_paragraph(std::string text, RevisionMark mark = RevisionMark::None) {
    DisplayParagraph p;
    p.runs = {DisplayRun{std::move(text), false, mark}};
    return DisplayBlock(std::move(p));
}

// Twenty-one paragraphs; changes 0 to 4 lie alone in paragraphs 2, 6, 10,
// 14 and 18, so that with only the changes listed each has its own rows.
DisplayDocument five_changes() {
    DisplayDocument doc;
    Story body{"Document", StoryKind::Body, {}};
    // The indices 2, 6, 10, 14 and 18 leave remainder 2 when divided by 4. The next would be 22,
    // past the last index 20, so the loop yields exactly five inserted paragraphs with three plain
    // ones between neighbours. Changing the bound or the step changes the number of changes, and
    // kChanges must follow.
    for (int i = 0; i < 21; ++i)
        body.blocks.push_back(
            bar_paragraph("p" + std::to_string(i), i % 4 == 2 ? RevisionMark::Inserted : RevisionMark::None));
    doc.stories.push_back(std::move(body));
    return doc;
}

// Must equal the number of marked paragraphs in five_changes(). The tests size their expected flag
// lists with it, loop over it to tag the whole document, and count back from it to pick changes at
// the end.
constexpr std::size_t kChanges = 5;

// GoogleTest makes a new fixture object for each test, so the window, its view and the review
// state never carry over between tests. Within one test they do: a loop over cases has to call
// open() again or reset the fields it touched.
class FilterBar : public testing::FolderTest {
protected:
    // A finished comparison of the five changes with a fresh review; a Word
    // comparison holds a redline, a presentation none.
    void open(bool word = true, DisplayDocument doc = five_changes()) {
        // The later tests depend on these paths. The save dialog is expected to open in /m/Offer
        // and to suggest a name built from the stem "b", and the project case lists a version
        // whose file is b.docx.
        view().original_path = "/m/Offer/a.docx";
        view().revised_path = "/m/Offer/b.docx";
        build_comparison_view(view(), std::make_shared<const DisplayDocument>(std::move(doc)), {});
        // The view has to be built first, because the review gets one fingerprint for each change
        // row that the view found, five for the default document. The fingerprints are all alike;
        // the tests that read a saved review back hand load_review this same list.
        start_review(state(), std::nullopt, std::vector<std::string>(view().full_view->change_rows.size(), "f"), {},
                     {});
        view().comparison.kind = ComparisonState::Kind::Done;
        // A new result replaces the one of an earlier open(), so a redline from a previous Word
        // case does not survive into a presentation case.
        view().comparison.done = AppliedComparison{};
        view().comparison.done->request.original = "/m/Offer/a.docx";
        view().comparison.done->request.revised = "/m/Offer/b.docx";
        // An empty package is enough, since the bar's Decide menu and turn button are expected as
        // soon as a redline is present. Without this line the pointer stays null, which is how
        // these tests stand for a presentation.
        if (word) view().comparison.done->redline = std::make_shared<const Package>();
        refreshed();
    }

    // The review as edited by hand, passed on to the flags and the rows.
    void refreshed() {
        // The flags come before the rows: the view that is rebuilt next holds this review state,
        // so it has to find the visible flags already up to date.
        refresh_visible_changes(state());
        rebuild_change_view(view());
    }

    // Changes the review but not state().visible, so a test that looks at flags or rows calls
    // refreshed() or runs a command afterwards. The stored tag takes the catalogue's spelling, as
    // the test on technical changes shows.
    void tag(std::size_t change, const char* name) { add_change_tag(state().review, change, name, true); }
    // Writes straight into the entry, creating it if the change had none. This goes round the
    // commands, so it neither raises the edit counter nor starts the save timer.
    void decide(std::size_t change, ChangeDecision decision) { state().review.entries[change].decision = decision; }

    // Saves go to a file of the test's folder.
    fs::path keep_review_in_folder() {
        // Nothing is written here. The path is returned so that a test can check that the file is
        // absent before the save delay has passed and present after it.
        const fs::path file = root_ / "review.json";
        state().location = ReviewLocation{file, "a.docx", "b.docx", std::nullopt};
        return file;
    }

    // Built anew from the view at each call, so a model taken before an edit keeps its old values
    // and a test has to ask again to see the change.
    FilterBarModel model() const { return filter_bar_model(window.view); }

    // The result points into the given bar and lives no longer than it does. With a temporary, as
    // in find(model(), "filter-group"), it may only be tested for null within the same expression;
    // to read its fields, keep the model in a variable first.
    static const FilterControl* find(const FilterBarModel& bar, std::string_view id) {
        for (const FilterControl& control : bar.controls)
            if (control.id == id) return &control;
        return nullptr;
    }

    const FilterControl& control(std::string_view id) {
        // Keeping the model in the fixture lets the returned reference outlive this call. The next
        // control(), click() or menu_of() replaces bar_, so a reference taken earlier must not be
        // used after that.
        bar_ = model();
        const FilterControl* found = find(bar_, id);
        EXPECT_TRUE(found) << id;
        // A missing control is recorded as a failure, yet the caller still gets an empty control
        // to read, so the test goes on without following a null pointer.
        static const FilterControl none;
        return found ? *found : none;
    }

    // The controls' ids, texts by their label.
    static std::vector<std::string> names(const FilterBarModel& bar) {
        std::vector<std::string> out;
        for (const FilterControl& c : bar.controls) out.push_back(c.id.empty() ? c.label : c.id);
        return out;
    }

    void click(std::string_view id) {
        const FilterControl& c = control(id);
        // A fatal assertion in a helper leaves the helper alone, not the test that called it. The
        // handler runs whatever the control's enabled flag says, and the turn test uses this to
        // reach the command behind a disabled button.
        ASSERT_TRUE(c.click) << id;
        c.click(view(), services());
    }

    // The entries are made when the menu is asked for and returned by value, so they stay valid
    // after bar_ is replaced. Their labels and check marks show the state at that moment; after a
    // choice the tests fetch the menu again.
    std::vector<MenuEntryModel> menu_of(std::string_view id) {
        const FilterControl& c = control(id);
        EXPECT_TRUE(c.menu) << id;
        return c.menu ? c.menu() : std::vector<MenuEntryModel>();
    }

    void choose(const std::vector<MenuEntryModel>& menu, std::string_view label) {
        // The whole label must match, including a count such as "Cap (2)", so choosing an entry
        // also checks its number. The first match is run without a look at its enabled flag, and a
        // label that is not found fails the test.
        for (const MenuEntryModel& entry : menu)
            if (entry.label == label) {
                ASSERT_TRUE(entry.action) << label;
                entry.action(view(), services());
                return;
            }
        ADD_FAILURE() << "no entry " << label;
    }

    WindowState& view() { return window.view; }
    ReviewState& state() { return window.view.review_state; }
    Services services() { return window.services(); }

    testing::FakeWindow window;
    // Owns the controls that control() hands out by reference.
    FilterBarModel bar_;
};

std::vector<std::string> labels(const std::vector<MenuEntryModel>& menu) {
    std::vector<std::string> out;
    // Separators take a place in this list, so the comparison also fixes where the menu is
    // divided.
    for (const MenuEntryModel& entry : menu) out.push_back(entry.separator ? "---" : entry.label);
    return out;
}

// Separators are left out, so positions here differ from those in the menu itself. The menu "Cap
// (2)", "Term (1)", "---", "Every group" gives three values, the third for "Every group".
std::vector<bool> checks(const std::vector<MenuEntryModel>& menu) {
    std::vector<bool> out;
    for (const MenuEntryModel& entry : menu)
        if (!entry.separator) out.push_back(entry.checked);
    return out;
}

// Skips separators just as checks() does, so both lists line up entry by entry.
std::vector<bool> enabled(const std::vector<MenuEntryModel>& menu) {
    std::vector<bool> out;
    for (const MenuEntryModel& entry : menu)
        if (!entry.separator) out.push_back(entry.enabled);
    return out;
}

// Three stages are told apart: a view with no comparison, a finished comparison whose one
// paragraph carries no revision mark, and the five changes. The second shows that being finished
// is not enough for the bar to appear.
TEST_F(FilterBar, IsBuiltOnlyWhileTheShownViewHasAChange) {
    EXPECT_FALSE(model().visible);
    DisplayDocument unchanged;
    unchanged.stories.push_back(Story{"Document", StoryKind::Body, {bar_paragraph("same")}});
    open(true, std::move(unchanged));
    EXPECT_FALSE(model().visible);
    EXPECT_TRUE(model().controls.empty());
    open();
    EXPECT_TRUE(model().visible);
}

TEST_F(FilterBar, APlainReviewShowsTheFixedControls) {
    const struct {
        const char* name;
        bool word;
        std::vector<std::string> controls;
    } cases[] = {
        // The turn's button is there before the first decision, which then moves nothing.
        {"a Word comparison",
         true,
         {"Show", "filter-all", "filter-untagged", "hide-menu", "decide-menu", "start-turn"}},
        {"a presentation", false, {"Show", "filter-all", "filter-untagged", "hide-menu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the cases matters: the presentation comes last, so the view still holds it
        // when the checks after the loop record a decision.
        open(c.word);
        const FilterBarModel bar = model();
        EXPECT_EQ(names(bar), c.controls);
        EXPECT_EQ(bar.controls[0].kind, FilterControlKind::Text);
        const FilterControl& all = *find(bar, "filter-all");
        EXPECT_EQ(all.label, "All");
        EXPECT_EQ(all.tooltip, "Show every change");
        EXPECT_TRUE(all.selected);
        const FilterControl& untagged = *find(bar, "filter-untagged");
        // A fresh review has no tags, so the five changes all count as untagged.
        EXPECT_EQ(untagged.label, "Untagged 5");
        EXPECT_EQ(untagged.tooltip, "Show only the changes without a tag");
        EXPECT_FALSE(untagged.selected);
        const FilterControl& hide = *find(bar, "hide-menu");
        EXPECT_EQ(hide.label, "Hide");
        EXPECT_EQ(hide.tooltip, "Leave out the changes with a tag, the reviewed or the decided ones");
        EXPECT_FALSE(hide.selected);
        EXPECT_EQ(hide.group, FilterBarGroup::Review);
        EXPECT_EQ(untagged.group, FilterBarGroup::Filter);
        if (const FilterControl* decide = find(bar, "decide-menu")) {
            EXPECT_EQ(decide->kind, FilterControlKind::MenuButton);
            EXPECT_EQ(decide->label, "Decide");
            EXPECT_EQ(decide->tooltip,
                      "Accept or decline the changes for the working copy.\nAn accepted change keeps the revised text; "
                      "a declined one brings back the original's. Right-click a change, or press Ctrl+Shift+A / "
                      "Ctrl+Shift+D.");
        }
    }

    // A presentation offers no turn, even with a decision held.
    decide(0, ChangeDecision::Decline);
    // The decision made just above is stored, but there is no redline, and that alone keeps both
    // controls away.
    EXPECT_FALSE(find(model(), "start-turn"));
    EXPECT_FALSE(find(model(), "decide-menu"));
}

// The number in an id such as filter-tag1 is the tag's position among the tags in use, in
// catalogue order, and not its position in the catalogue. With Technical, Pricing and Liability
// carried here, Pricing is filter-tag1; in a review where Pricing is the only tag it is
// filter-tag0.
TEST_F(FilterBar, TagButtonsFollowTheCatalogueAndTheFilter) {
    open();
    // The fresh catalogue: Technical, Pricing, Liability, Term, For client.
    tag(0, "Pricing");
    tag(1, "Pricing");
    tag(1, "Liability");
    tag(2, "Technical");
    set_tag_colour(state().review, "Pricing", TagColour::Teal);
    set_tag_filter(state().filter, "Liability", TagFilterState::Hidden);
    set_tag_filter(state().filter, "Term", TagFilterState::Hidden);  // carried by no change
    set_tag_filter(state().filter, "Pricing", TagFilterState::ShowOnly);
    refreshed();

    const FilterBarModel bar = model();
    // Changes 0 and 1 carry Pricing, 1 also Liability, and 2 Technical, which leaves 3 and 4
    // untagged. The counts cover the whole review: the filter shows Pricing alone, yet the
    // untagged changes and Technical are still counted.
    EXPECT_EQ(bar.counts.untagged, 2u);
    EXPECT_EQ(bar.counts.tags,
              (std::vector<TagCount>{
                  {"Technical", 1, std::nullopt}, {"Pricing", 2, TagColour::Teal}, {"Liability", 1, std::nullopt}}));
    EXPECT_EQ(names(bar),
              (std::vector<std::string>{"Show", "filter-all", "filter-untagged", "filter-tag0", "filter-tag1",
                                        "filter-tag2", "hide-menu", "decide-menu", "start-turn"}));
    const struct {
        const char* id;
        const char* label;
        const char* tooltip;
        const char* icon;
        std::optional<TagColour> colour;
        bool selected;
    } tags[] = {
        {"filter-tag0", "Technical 1", "Show only the changes tagged Technical", "", std::nullopt, false},
        {"filter-tag1", "Pricing 2", "Show only the changes tagged Pricing", "", TagColour::Teal, true},
        {"filter-tag2", "Liability 1", "Liability is hidden; click to show only Liability", "icons/eye-off.svg",
         std::nullopt, false},
    };
    for (const auto& t : tags) {
        SCOPED_TRACE(t.id);
        const FilterControl& chip = *find(bar, t.id);
        EXPECT_EQ(chip.kind, FilterControlKind::TagButton);
        EXPECT_EQ(chip.label, t.label);
        EXPECT_EQ(chip.tooltip, t.tooltip);
        EXPECT_EQ(chip.icon, t.icon);
        EXPECT_EQ(chip.colour, t.colour);
        EXPECT_EQ(chip.selected, t.selected);
    }
    // The tag no change carries is neither offered nor counted as hidden.
    EXPECT_EQ(find(bar, "hide-menu")->label, "Hide 1");
    // The button counts as selected as soon as one hiding setting is in force, and "All" loses its
    // selection because the filter narrows the list.
    EXPECT_TRUE(find(bar, "hide-menu")->selected);
    EXPECT_FALSE(find(bar, "filter-all")->selected);

    // Hide reviewed and hide decided count too.
    state().filter.hide_reviewed = true;
    state().filter.hide_decided = true;
    // One hidden tag in use, Liability, plus the two switches make 3. No refreshed() is needed,
    // since the label is worked out from the filter itself.
    EXPECT_EQ(control("hide-menu").label, "Hide 3");

    // Every change tagged: the untagged button stays, with 0.
    for (std::size_t change = 0; change < kChanges; ++change) tag(change, "Term");
    EXPECT_EQ(control("filter-untagged").label, "Untagged 0");
}

// A reserve is an entry with the widest label a control could take, for controls not in the bar at
// present. Technical has its button from the start because change 2 carries it, so it is missing
// from the first list. "5 declined" and "5 accepted" cannot both be true of five changes; the
// label is a bound on the width, not a possible state.
TEST_F(FilterBar, KeepsRoomForEveryControlTheReviewMayBringAtItsWidest) {
    open();
    tag(2, "Technical");
    set_tag_colour(state().review, "Pricing", TagColour::Teal);
    refreshed();
    // Builds a new model at each call, so the same lambda gives the reserves before and after the
    // review is changed.
    const auto reserves = [&] {
        std::vector<std::pair<FilterBarGroup, std::string>> out;
        for (const FilterControl& c : model().reserves) {
            EXPECT_TRUE(c.id.empty()) << c.label;  // found by no name, clicked by nobody
            out.emplace_back(c.group, c.label);
        }
        return out;
    };
    using G = FilterBarGroup;
    // The catalogue's unused tags, counted as if every change had them, the
    // group menu and the review's counts (the turn's button is always
    // there); this comparison has no technical change to offer.
    EXPECT_EQ(reserves(), (std::vector<std::pair<G, std::string>>{{G::Filter, "Pricing 5"},
                                                                  {G::Filter, "Liability 5"},
                                                                  {G::Filter, "Term 5"},
                                                                  {G::Filter, "For client 5"},
                                                                  {G::Filter, "Group"},
                                                                  {G::Review, "5 reviewed"},
                                                                  {G::Review, "5 declined \u00B7 5 accepted"}}));
    // The first reserve is Pricing, and it takes the colour given to the tag although no change
    // carries the tag yet.
    EXPECT_EQ(model().reserves[0].colour, TagColour::Teal);
    // What came takes its reserve's place; what went leaves one.
    decide(0, ChangeDecision::Accept);
    state().review.entries[1].reviewed = true;
    // Two technical changes would bring the button "Tag technical 2". The loop below tags them as
    // Technical along with the rest, so nothing is left to offer and the button turns into a
    // reserve, with 2 as its largest possible count.
    state().technical_changes = {1, 3};
    for (std::size_t change = 0; change < kChanges; ++change) tag(change, "Technical");
    refreshed();
    // The accepted change 0 and the reviewed change 1 now give real counts, so the reserves of
    // those two texts are gone. The group reserve stays because the review still has no group.
    EXPECT_EQ(reserves(), (std::vector<std::pair<G, std::string>>{{G::Filter, "Pricing 5"},
                                                                  {G::Filter, "Liability 5"},
                                                                  {G::Filter, "Term 5"},
                                                                  {G::Filter, "For client 5"},
                                                                  {G::Filter, "Group"},
                                                                  {G::Review, "Tag technical 2"}}));
}

TEST_F(FilterBar, TheGroupButtonNamesOnlyAGroupTheReviewHolds) {
    open();
    EXPECT_FALSE(find(model(), "filter-group"));
    // The colour on the next line goes to groups.back(), so it must be set before "Empty" is
    // added, or it would land on the wrong group.
    const std::uint32_t cap = *add_review_group(state().review, "Cap");
    state().review.groups.back().colour = TagColour::Orange;
    const std::uint32_t empty = *add_review_group(state().review, "Empty");
    EXPECT_FALSE(find(model(), "filter-group"));  // no group has a change
    set_changes_group(state().review, {1, 3}, cap);

    const struct {
        const char* name;
        std::optional<std::uint32_t> group_only;
        const char* label;
        std::optional<TagColour> colour;
        bool selected;
    } cases[] = {
        {"no group filter", std::nullopt, "Group", std::nullopt, false},
        {"a group with changes", cap, "Group: Cap", TagColour::Orange, true},
        {"a group without changes", empty, "Group: Empty", std::nullopt, true},
        {"a group that is gone", 99, "Group", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set without refreshed(), because the button's label, colour and selection are read from
        // the filter and the groups. An id that no group has falls back to the plain label "Group"
        // and does not count as selected, while a group that exists but is empty is still named.
        state().filter.group_only = c.group_only;
        const FilterBarModel bar = model();
        const FilterControl* group = find(bar, "filter-group");
        ASSERT_TRUE(group);
        EXPECT_EQ(group->kind, FilterControlKind::MenuButton);
        EXPECT_EQ(group->group, FilterBarGroup::Filter);
        EXPECT_EQ(group->label, c.label);
        EXPECT_EQ(group->tooltip, "Show only the changes in one group");
        EXPECT_EQ(group->colour, c.colour);
        EXPECT_EQ(group->selected, c.selected);
        EXPECT_EQ(names(bar).back(), "start-turn");
    }

    // Without groups with changes the button stays while the filter keeps one group.
    set_change_group(state().review, 1, std::nullopt);
    // With changes 1 and 3 taken out, no group has a change. What keeps the button then is that
    // group_only is set, even to the unknown id 99; otherwise the user would have no menu to lift
    // that filter. Resetting it removes the button.
    set_change_group(state().review, 3, std::nullopt);
    state().filter.group_only = 99;
    EXPECT_TRUE(find(model(), "filter-group"));
    state().filter.group_only.reset();
    EXPECT_FALSE(find(model(), "filter-group"));
}

TEST_F(FilterBar, TheReviewGroupStatesHowFarTheReviewHasGot) {
    // The open project holds the revised document as a version.
    Project project;
    project.path = "/m/Matter.vantorel";
    Version revised;
    revised.file = "b.docx";
    // The project's folder /m, "Offer" and the file b.docx together match the revised path that
    // open() sets. That match makes the draft a version of the project, which changes the turn
    // button's label and tooltip.
    project.documents.push_back(Document{"Offer", "Offer", {revised}, {}});
    const struct {
        const char* name;
        std::size_t accepted, declined, reviewed;
        bool in_project, running;
        std::vector<std::string> controls;
        const char* turn_label;
        const char* turn_tooltip;
    } cases[] = {
        {"nothing decided",
         0,
         0,
         1,
         false,
         false,
         {"hide-menu", "decide-menu", "start-turn", "1 reviewed"},
         "Save working copy\u2026",
         nullptr},
        {"one declined, a loose draft",
         0,
         1,
         0,
         false,
         false,
         {"hide-menu", "decide-menu", "start-turn", "1 declined \u00B7 0 accepted"},
         "Save working copy\u2026",
         "Write the working copy: the revised document with the declined change undone and no tracked changes.\n"
         "Changes that are not declined stay as the revised document has them."},
        {"one declined, a version of the project",
         0,
         1,
         0,
         true,
         false,
         {"hide-menu", "decide-menu", "start-turn", "1 declined \u00B7 0 accepted"},
         "Start our turn",
         "Write the working copy: the revised document with the declined change undone and no tracked changes. It "
         "becomes the document's newest version, from our side.\nChanges that are not declined stay as the revised "
         "document has them."},
        {"accepted only, a turn being written",
         2,
         0,
         2,
         false,
         true,
         {"hide-menu", "decide-menu", "start-turn", "2 reviewed", "0 declined \u00B7 2 accepted"},
         "Save working copy\u2026",
         "Write the working copy: the revised document with no change declined yet and no tracked changes.\n"
         "Changes that are not declined stay as the revised document has them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a fresh review for each case, so decisions and marks of the case before are gone.
        // The project and the running flag are set explicitly in both directions, since open()
        // does not touch them.
        open();
        for (std::size_t i = 0; i < c.accepted; ++i) decide(i, ChangeDecision::Accept);
        // Declined changes follow directly after the accepted ones, so no change is given two
        // decisions. Reviewed marks are set from the end: with 2 accepted and 2 reviewed, changes
        // 0 and 1 are accepted and 4 and 3 are reviewed.
        for (std::size_t i = 0; i < c.declined; ++i) decide(c.accepted + i, ChangeDecision::Decline);
        for (std::size_t i = 0; i < c.reviewed; ++i) state().review.entries[kChanges - 1 - i].reviewed = true;
        if (c.in_project)
            view().project_pane.project = project;
        else
            view().project_pane.project.reset();
        view().turn_running = c.running;
        const FilterBarModel bar = model();
        std::vector<std::string> review;
        for (const FilterControl& control : bar.controls)
            if (control.group == FilterBarGroup::Review)
                review.push_back(control.id.empty() ? control.label : control.id);
        EXPECT_EQ(review, c.controls);
        EXPECT_EQ(bar.counts.our_version, c.in_project);
        EXPECT_EQ(bar.counts.untagged, kChanges);  // decisions and reviewed marks are no tags
        const FilterControl* turn = find(bar, "start-turn");
        if (!c.turn_label) continue;
        // The button is there from the start, usable from the first decision on.
        ASSERT_TRUE(turn);
        EXPECT_EQ(turn->label, c.turn_label);
        // A null tooltip in the table means that the text is not compared for that case.
        if (c.turn_tooltip) {
            EXPECT_EQ(turn->tooltip, c.turn_tooltip);
        }
        // An accepted change is enough; a declined one is not required. The last case has two
        // decisions but stays disabled because a turn is being written, and the first is disabled
        // because nothing is decided.
        EXPECT_EQ(turn->enabled, !c.running && c.accepted + c.declined > 0);
    }
}

TEST_F(FilterBar, StartOurTurnStartsTheTurnOnTheShownDraft) {
    // The bar knows nothing of the turn but the window's hook: a loose draft
    // asks where its working copy goes, a turn being written starts none.
    open();
    decide(1, ChangeDecision::Decline);
    view().turn_running = true;
    // The button is disabled at this point, but click() runs its handler all the same. That no
    // dialog appears therefore shows that the command itself refuses while a turn is running.
    click("start-turn");
    EXPECT_TRUE(window.dialog_prompts.empty());
    view().turn_running = false;
    click("start-turn");
    ASSERT_EQ(window.dialog_prompts.size(), 1u);
    // The suggested name keeps the stem of the revised file b.docx, and the dialog opens in that
    // file's folder.
    EXPECT_EQ(window.dialog_prompts.back(), "b - working copy.docx");
    EXPECT_EQ(window.save_folders.back(), fs::path("/m/Offer"));
}

TEST_F(FilterBar, TechnicalChangesNotTaggedYetAreOfferedAndTaggedInOneGo) {
    open();
    const fs::path file = keep_review_in_folder();
    state().technical_changes = {0, 2, 4};
    tag(2, "Technical");
    tag(4, "technical");  // another spelling: still to be tagged
    EXPECT_EQ(state().review.entries.at(4).tags, (std::vector<std::string>{"Technical"}));  // the catalogue's spelling
    // Written past the tag function, which would have restored the catalogue's spelling. The
    // lower-case tag does not count as Technical, so of the changes 0, 2 and 4 only 2 is done and
    // the button offers 2.
    state().review.entries.at(4).tags = {"technical"};

    // This reference points into bar_, which the click below replaces, so its label, tooltip and
    // group are checked first.
    const FilterControl& button = control("tag-technical");
    EXPECT_EQ(button.label, "Tag technical 2");
    EXPECT_EQ(button.tooltip,
              "Tag the 2 changes that only touch formatting, punctuation, capitalisation, spacing or numbering as "
              "Technical");
    EXPECT_EQ(button.group, FilterBarGroup::Review);
    EXPECT_EQ(names(model()).back(), "tag-technical");
    click("tag-technical");
    EXPECT_EQ(window.shown,
              (std::vector<kit::Notification>{{kit::NotificationKind::Success, "Tagged 2 changes as Technical"}}));
    EXPECT_EQ(state().review.entries.at(0).tags, (std::vector<std::string>{"Technical"}));
    EXPECT_FALSE(find(model(), "tag-technical"));

    EXPECT_FALSE(fs::exists(file));
    // Time passes only on the fake window. The file is missing until the full delay has been
    // advanced, which shows that the click scheduled the save and did not write at once.
    window.advance(kSaveDelay);
    EXPECT_TRUE(fs::exists(file));

    // One left: the singular.
    state().technical_changes = {0, 1};
    // Change 0 was tagged by the click above, so of the changes 0 and 1 one remains.
    EXPECT_EQ(control("tag-technical").tooltip,
              "Tag the 1 change that only touch formatting, punctuation, capitalisation, spacing or numbering as "
              "Technical");
}

TEST_F(FilterBar, TheUntrackedButtonAppearsWithMarks) {
    open();
    EXPECT_FALSE(find(model(), "filter-untracked"));
    // Having no marks at all and having a list in which none is set are different states, and
    // neither brings the button.
    state().untracked = std::vector<bool>(kChanges, false);
    EXPECT_FALSE(find(model(), "filter-untracked"));  // marks, none set
    (*state().untracked)[1] = true;
    (*state().untracked)[3] = true;
    const FilterControl& untracked = control("filter-untracked");
    EXPECT_EQ(untracked.label, "Untracked 2");
    EXPECT_EQ(untracked.icon, "icons/triangle-alert.svg");
    EXPECT_EQ(untracked.tooltip,
              "Show only the changes the other side made without tracking, which their redline does not show");
    EXPECT_FALSE(untracked.selected);
    // Position 3 comes right after "Show", "All" and "Untagged", as no tag is in use here.
    EXPECT_EQ(names(model())[3], "filter-untracked");

    click("filter-untracked");
    // This switch is held in the review state and not in the filter. "All" therefore has to clear
    // it as well, and must not look selected while it is on.
    EXPECT_TRUE(state().untracked_only);
    EXPECT_EQ(state().visible, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_TRUE(control("filter-untracked").selected);
    EXPECT_FALSE(control("filter-all").selected);
    click("filter-all");
    EXPECT_FALSE(state().untracked_only);
    EXPECT_TRUE(control("filter-all").selected);
}

TEST_F(FilterBar, ButtonsReachTheirCommands) {
    open();
    tag(0, "Pricing");
    refreshed();
    click("filter-untagged");
    EXPECT_TRUE(state().filter.untagged_only);
    EXPECT_TRUE(control("filter-untagged").selected);
    // Showing one tag alone switches "untagged only" off in the same click. With both in force no
    // change could match, since a tagged change is never untagged.
    click("filter-tag0");
    EXPECT_EQ(tag_filter_state(state().filter, "Pricing"), TagFilterState::ShowOnly);
    EXPECT_FALSE(state().filter.untagged_only);
    EXPECT_EQ(state().visible, (std::vector<bool>{true, false, false, false, false}));

    // Our turn: a loose draft asks where to save its working copy.
    decide(1, ChangeDecision::Decline);
    click("start-turn");
    EXPECT_EQ(window.dialogs.size(), 1u);
    EXPECT_EQ(window.dialog_prompts.back(), "b - working copy.docx");
}

TEST_F(FilterBar, TheGroupMenu) {
    GroupChanges cap{GroupEntry{4, "Cap", "", TagColour::Pink}, {1, 3}};
    GroupChanges term{GroupEntry{7, "Term", "", std::nullopt}, {2}};
    const struct {
        const char* name;
        std::optional<std::uint32_t> group_only;
        std::vector<bool> checked;
    } cases[] = {
        {"every group", std::nullopt, {false, false, true}},
        {"one group", 7, {false, true, false}},
        {"a group without changes", 9, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is built here from plain data without the window, so group ids and sizes can be
        // chosen freely. Id 9 belongs to neither group, and then "Every group" is not checked
        // either, because a group filter is still set.
        const std::vector<MenuEntryModel> menu = group_filter_menu({cap, term}, c.group_only);
        EXPECT_EQ(labels(menu), (std::vector<std::string>{"Cap (2)", "Term (1)", "---", "Every group"}));
        EXPECT_EQ(checks(menu), c.checked);
        EXPECT_EQ(menu[0].colour, TagColour::Pink);
        EXPECT_EQ(menu[1].colour, std::nullopt);
        EXPECT_EQ(enabled(menu), std::vector<bool>(3, true));
    }
    EXPECT_EQ(labels(group_filter_menu({}, std::nullopt)), (std::vector<std::string>{"Every group"}));

    // The entries set the group filter through the bar's menu.
    open();
    const std::uint32_t id = *add_review_group(state().review, "Cap");
    set_changes_group(state().review, {1, 3}, id);
    choose(menu_of("filter-group"), "Cap (2)");
    EXPECT_EQ(state().filter.group_only, id);
    EXPECT_EQ(state().visible, (std::vector<bool>{false, true, false, true, false}));
    // The two values stand for "Cap (2)" and "Every group"; the separator between them gives none.
    EXPECT_EQ(checks(menu_of("filter-group")), (std::vector<bool>{true, false}));
    choose(menu_of("filter-group"), "Every group");
    EXPECT_FALSE(state().filter.group_only);
    EXPECT_EQ(state().visible, std::vector<bool>(kChanges, true));
}

TEST_F(FilterBar, TheHideMenu) {
    ReviewFilter filter;
    EXPECT_EQ(
        labels(hide_filter_menu({}, filter)),
        (std::vector<std::string>{"No tags in use yet", "---", "Reviewed changes", "Accepted and declined changes"}));
    // The first entry is a placeholder with nothing to switch, so it is disabled. The two fixed
    // entries can be used without any tag.
    EXPECT_EQ(enabled(hide_filter_menu({}, filter)), (std::vector<bool>{false, true, true}));

    const std::vector<TagCount> tags = {{"Pricing", 2, TagColour::Teal}, {"Term", 1, std::nullopt}};
    filter.tag_states["Term"] = TagFilterState::Hidden;
    filter.tag_states["Pricing"] = TagFilterState::ShowOnly;  // shown alone is not hidden
    filter.hide_decided = true;
    const std::vector<MenuEntryModel> menu = hide_filter_menu(tags, filter);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Pricing (2)", "Term (1)", "---", "Reviewed changes",
                                                      "Accepted and declined changes"}));
    EXPECT_EQ(checks(menu), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(menu[0].colour, TagColour::Teal);

    // Through the bar: each entry toggles its setting.
    open();
    tag(0, "Pricing");
    state().review.entries[1].reviewed = true;
    decide(2, ChangeDecision::Accept);
    refreshed();
    choose(menu_of("hide-menu"), "Pricing (1)");
    EXPECT_EQ(tag_filter_state(state().filter, "Pricing"), TagFilterState::Hidden);
    choose(menu_of("hide-menu"), "Reviewed changes");
    choose(menu_of("hide-menu"), "Accepted and declined changes");
    EXPECT_TRUE(state().filter.hide_reviewed);
    EXPECT_TRUE(state().filter.hide_decided);
    // Each of the three settings removes a different change: the Pricing tag takes 0, the reviewed
    // mark takes 1 and the decision takes 2, which leaves 3 and 4.
    EXPECT_EQ(state().visible, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(checks(menu_of("hide-menu")), (std::vector<bool>{true, true, true}));
    choose(menu_of("hide-menu"), "Pricing (1)");
    choose(menu_of("hide-menu"), "Reviewed changes");
    // Switching a tag back removes its entry from the map and does not store a neutral value.
    // Filters are compared as a whole in other tests, and a leftover entry would make equal
    // settings differ.
    EXPECT_EQ(state().filter.tag_states.count("Pricing"), 0u);
    EXPECT_FALSE(state().filter.hide_reviewed);
    // Changes 0 and 1 are back. Change 2 stays out because hiding the decided ones is still on.
    EXPECT_EQ(state().visible, (std::vector<bool>{true, true, false, true, true}));
}

// The three enabled values stand for Accept, Decline and Clear. The first two need at least one
// undecided change shown, while Clear needs at least one decision, accepted or declined. The
// wording is singular for 1 alone, so 0 reads "0 undecided changes".
TEST(FilterBarMenu, TheDecideMenu) {
    const struct {
        std::size_t undecided, accepted, declined;
        const char* shown;
        std::vector<bool> enabled;
    } cases[] = {
        {1, 0, 0, "the 1 undecided change shown", {true, true, false}},
        {0, 1, 0, "the 0 undecided changes shown", {false, false, true}},
        {3, 0, 2, "the 3 undecided changes shown", {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::vector<MenuEntryModel> menu = decide_shown_menu(c.undecided, c.accepted, c.declined);
        EXPECT_EQ(labels(menu),
                  (std::vector<std::string>{std::string("Accept ") + c.shown, std::string("Decline ") + c.shown, "---",
                                            "Clear every decision"}));
        EXPECT_EQ(enabled(menu), c.enabled);
        EXPECT_EQ(checks(menu), std::vector<bool>(3, false));
    }
}

TEST_F(FilterBar, BulkDecisionsTakeExactlyTheShownUndecidedChangesAndAreSaved) {
    open();
    const fs::path file = keep_review_in_folder();
    tag(0, "Pricing");
    tag(1, "Pricing");
    tag(2, "Pricing");
    decide(1, ChangeDecision::Decline);
    set_tag_filter(state().filter, "Pricing", TagFilterState::ShowOnly);
    refreshed();
    // The filter shows 0, 1 and 2; change 1 is already declined, which leaves two. Changes 3 and 4
    // are undecided as well but not shown, so they must not be counted.
    EXPECT_EQ(model().counts.shown_undecided, 2u);

    choose(menu_of("decide-menu"), "Accept the 2 undecided changes shown");
    std::map<std::size_t, std::optional<ChangeDecision>> decisions;
    for (const auto& [index, entry] : state().review.entries) decisions[index] = entry.decision;
    // Comparing the whole map shows three things at once: 0 and 2 are accepted, the earlier
    // decline of 1 is not overwritten, and the hidden changes 3 and 4 did not even get an entry.
    EXPECT_EQ(decisions, (std::map<std::size_t, std::optional<ChangeDecision>>{
                             {0, ChangeDecision::Accept}, {1, ChangeDecision::Decline}, {2, ChangeDecision::Accept}}));
    EXPECT_EQ(enabled(menu_of("decide-menu")), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(fs::exists(file));
    window.advance(kSaveDelay);
    ASSERT_TRUE(fs::exists(file));
    // The assertion before this keeps a missing file from being read. The saved text is loaded
    // with the fingerprints the review was started with and must give back an equal review.
    EXPECT_EQ(load_review(read(file), state().fingerprints)->review, state().review);

    // With nothing shown undecided the entries do nothing.
    const std::uint64_t edits = state().edit_counter;
    decide_shown_changes(view(), services(), ChangeDecision::Decline);
    // A call that finds nothing to decide must not count as an edit.
    EXPECT_EQ(state().edit_counter, edits);

    choose(menu_of("decide-menu"), "Clear every decision");
    // Clearing takes the decisions away but keeps the entries, so tags set before are not lost.
    EXPECT_TRUE(state().review.entries.at(0).tags == std::vector<std::string>{"Pricing"});
    for (const auto& [index, entry] : state().review.entries) EXPECT_FALSE(entry.decision) << index;
    window.advance(kSaveDelay);
    EXPECT_EQ(load_review(read(file), state().fingerprints)->review, state().review);

    // A presentation cannot be decided.
    open(false);
    // The location is set so that a save would have somewhere to go; the absence of a timer then
    // comes from the refused command. Earlier timers have already run through the advances above.
    keep_review_in_folder();
    decide_shown_changes(view(), services(), ChangeDecision::Accept);
    EXPECT_TRUE(state().review.entries.empty());
    EXPECT_EQ(window.pending_timers(), 0u);
}

// Each case puts a whole filter in place, runs one command and compares the whole filter
// afterwards, so a command that changes a further setting by mistake is caught too.
TEST_F(FilterBar, EachCommandChangesItsSetting) {
    using Command = std::function<void(WindowState&, const Services&)>;
    const auto filter_of = [](std::map<std::string, TagFilterState> tags, bool untagged) {
        ReviewFilter filter;
        filter.tag_states = std::move(tags);
        filter.untagged_only = untagged;
        return filter;
    };
    constexpr auto Alone = TagFilterState::ShowOnly;
    constexpr auto Hidden = TagFilterState::Hidden;
    const auto shown_alone = [](std::string tag) {
        // The tag is captured by value because the command is stored in the table and runs long
        // after this outer lambda has returned.
        return [tag](WindowState& v, const Services& s) { toggle_tag_shown_alone(v, s, tag); };
    };
    const auto hidden = [](std::string tag) {
        return [tag](WindowState& v, const Services& s) { toggle_tag_hidden(v, s, tag); };
    };
    ReviewFilter reviewed;
    reviewed.hide_reviewed = true;
    ReviewFilter decided;
    decided.hide_decided = true;
    ReviewFilter grouped;
    grouped.group_only = 3;
    const struct {
        const char* name;
        ReviewFilter before;
        Command command;
        ReviewFilter after;
    } cases[] = {
        {"a hidden tag shown alone in one click, untagged only off", filter_of({{"Term", Hidden}}, true),
         shown_alone("Term"), filter_of({{"Term", Alone}}, false)},
        {"a tag shown alone, shown alone again: cleared", filter_of({{"Term", Alone}}, false), shown_alone("Term"),
         filter_of({}, false)},
        {"a tag shown alone hidden in one click", filter_of({{"Term", Alone}}, false), hidden("Term"),
         filter_of({{"Term", Hidden}}, false)},
        {"a hidden tag hidden again: cleared", filter_of({{"Term", Hidden}}, false), hidden("Term"),
         filter_of({}, false)},
        {"untagged only drops the tags shown alone, not the hidden ones",
         filter_of({{"Term", Alone}, {"Pricing", Hidden}}, false), toggle_untagged_only,
         filter_of({{"Pricing", Hidden}}, true)},
        {"untagged only off", filter_of({}, true), toggle_untagged_only, filter_of({}, false)},
        {"hide reviewed", ReviewFilter{}, toggle_hide_reviewed, reviewed},
        {"show reviewed", reviewed, toggle_hide_reviewed, ReviewFilter{}},
        {"hide decided", ReviewFilter{}, toggle_hide_decided, decided},
        {"one group", ReviewFilter{}, [](WindowState& v, const Services& s) { set_group_filter(v, s, true, 3); },
         grouped},
        {"every group", grouped, [](WindowState& v, const Services& s) { set_group_filter(v, s, false, 0); },
         ReviewFilter{}},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state().filter = c.before;
        c.command(view(), services());
        EXPECT_EQ(state().filter, c.after);
        // The flags follow the filter at once.
        EXPECT_EQ(state().visible, filtered_change_indices(c.after, state().review, 0, kChanges));
    }

    // Untracked only without untracked marks leaves nothing shown.
    state().filter = ReviewFilter{};
    toggle_untracked_only(view(), services());
    EXPECT_TRUE(state().untracked_only);
    // The review was started without untracked marks, so no change qualifies and the list is
    // empty, not unfiltered.
    EXPECT_EQ(state().visible, std::vector<bool>(kChanges, false));
    toggle_untracked_only(view(), services());
    EXPECT_EQ(state().visible, std::vector<bool>(kChanges, true));

    // Filters are not part of the stored review: nothing waits to save it.
    EXPECT_EQ(window.pending_timers(), 0u);
    EXPECT_FALSE(view().review_save_pending);
}

TEST_F(FilterBar, FilterCommandsPutTheCurrentChangeAtTheTop) {
    open();
    // Takes the value out of the optional, so it may be used only while the change has a row.
    // Where the row is expected to be gone, shown_row_of_change is called directly.
    const auto shown_row = [&](std::size_t change) { return *shown_row_of_change(view(), change); };
    view().current_change = 3;
    state().review.entries[3].reviewed = true;
    refreshed();

    // "Every group" with no group filter changes nothing, yet brings the
    // change's row to the top although it was in view lower down.
    view().row_list.top_item = 1;
    view().row_list.top_offset = 12.0F;
    view().row_list.reveal = 0;
    const int redraws = window.redraws;
    choose(group_filter_menu({}, std::nullopt), "Every group");
    // The position was set by hand to item 1, offset 12, with a reveal request pending, so each of
    // these checks can fail if the command skips its part. The request has to be cleared as well,
    // and the window redraws exactly once.
    EXPECT_EQ(view().row_list.top_item, shown_row(3));
    EXPECT_EQ(view().row_list.top_offset, 0.0F);
    EXPECT_FALSE(view().row_list.reveal);
    EXPECT_EQ(window.redraws, redraws + 1);

    // With only the changes listed, hiding the reviewed current change takes
    // its row out: it stays current and the list is not moved to it.
    set_only_changes(view(), services(), true);
    toggle_hide_reviewed(view(), services());
    EXPECT_EQ(view().current_change, 3u);
    // Change 3 is reviewed and now hidden, and with only the changes listed it has no row of its
    // own. The view keeps it as the current change, so it can be found again when the filter is
    // lifted.
    ASSERT_FALSE(shown_row_of_change(view(), 3));
    view().row_list.top_item = 2;
    view().row_list.top_offset = 5.0F;
    toggle_hide_decided(view(), services());  // the same rows
    // No change is decided, so the switch leaves the rows as they were. With no row to go to, the
    // command must keep the position set by hand.
    EXPECT_EQ(view().row_list.top_item, 2u);
    EXPECT_EQ(view().row_list.top_offset, 5.0F);

    // Shown again: at the top.
    toggle_hide_reviewed(view(), services());
    // Hiding the decided ones is still on but does not affect change 3, which has no decision, so
    // its row returns.
    EXPECT_EQ(view().row_list.top_item, shown_row(3));
    // Rules out a false match: if the row were 0, a list that simply jumped to its start would
    // pass the check above too.
    EXPECT_GT(shown_row(3), 0u);
    EXPECT_EQ(view().current_change, 3u);
}

}  // namespace
}  // namespace vantorel
