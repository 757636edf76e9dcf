// The change card and the review's menus over the small comparison of
// sample_comparison.h: the card's controls as the review stands, its inputs,
// the menus of the change and of the card with where their entries lead, the
// review's Markdown export, and the keys and the right click on the window's
// real widgets (offscreen), saved on a fake clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "compare_window.h"
#include "document/change_sites/change_sites.h"
#include "fake_services.h"
#include "matter_folder.h"
#include "records/review/review_file.h"
#include "sample_comparison.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/features/review/change_card.h"
#include "ui/features/review/note_inputs.h"
#include "ui/features/review/review_actions.h"
#include "ui/features/review/review_menus.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/exports/comparison_exports.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui_fixture.h"

namespace vantorel::card_cases {

namespace fs = std::filesystem;

// Drives the change card and its menus through two kinds of fixture. The light one renders models
// from the state of a fake window, runs the tasks those models carry and then looks at the state
// or renders again. The other opens the real Qt window, sends it keys and clicks, and takes its
// timers from the fake window's clock, so a delayed save happens when a test advances the time.
// Both start from the same sample of five changes with change 1 current. Changes count from 0 in
// the state and from 1 in what the user reads.
class CardTest : public testing::FolderTest {
protected:
    // The sample as a finished comparison: two Word documents hold a
    // redline, two presentations none. The catalogue is Pricing, Term, Cap.
    void open(bool word = true) {
        // Opening again puts a new sample in place of the old comparison, which lets one test go
        // through both kinds of documents.
        testing::open_comparison(view(), testing::sample());
        // That a redline is there is what counts, so an empty package will do.
        if (word) view().comparison.done->redline = std::make_shared<const Package>();
        view().comparison.done->request.original = "/m/a.docx";
        view().comparison.done->request.revised = "/m/b.docx";
        state().review.tags = {"Pricing", "Term", "Cap"};
        view().current_change = 1;
    }

    // Gives the review a file to be saved in and returns its path without creating it. A test can
    // then tell from the file's existence whether anything was saved.
    fs::path keep_review_in_folder() {
        const fs::path file = root_ / "review.json";
        state().location = ReviewLocation{file, "a.docx", "b.docx", std::nullopt};
        return file;
    }

    // Renders from the state as it is now, so it has to be called again after an edit to see the
    // effect. A missing card is recorded as a failure, and an empty model lets the test go on.
    ChangeCardModel card() {
        std::optional<ChangeCardModel> model = render_change_card(view());
        EXPECT_TRUE(model);
        return model ? std::move(*model) : ChangeCardModel{};
    }

    // The assertion leaves just this function: an empty task is reported and not called, and the
    // test itself continues.
    void run(const ViewTask& task) {
        ASSERT_TRUE(task);
        task(view(), services());
    }

    // Runs the first entry with the label on this level of the menu. Entries of a submenu are
    // reached by passing the submenu itself.
    void choose(const std::vector<MenuEntryModel>& menu, std::string_view label) {
        for (const MenuEntryModel& entry : menu)
            if (entry.label == label) return run(entry.action);
        ADD_FAILURE() << "no entry " << label;
    }

    // The result refers into the menu passed in, which has to live as long as the reference is
    // used. Without a match the failure is recorded and a static empty entry stands in, so the
    // reference stays valid.
    static const MenuEntryModel& entry(const std::vector<MenuEntryModel>& menu, std::string_view label) {
        for (const MenuEntryModel& e : menu)
            if (e.label == label) return e;
        ADD_FAILURE() << "no entry " << label;
        static const MenuEntryModel none;
        return none;
    }

    WindowState& view() { return window.view; }
    ReviewState& state() { return window.view.review_state; }
    Services services() { return window.services(); }

    testing::FakeWindow window;
};

// Separators become "---", so one comparison covers the grouping of a menu along with its texts.
std::vector<std::string> labels(const std::vector<MenuEntryModel>& menu) {
    std::vector<std::string> out;
    for (const MenuEntryModel& e : menu) out.push_back(e.separator ? "---" : e.label);
    return out;
}

std::vector<std::string> ids(const std::vector<CardControl>& controls) {
    std::vector<std::string> out;
    for (const CardControl& c : controls) out.push_back(c.object_name());
    return out;
}

using ChangeCard = CardTest;

TEST_F(ChangeCard, NoCardWithoutACurrentChange) {
    // Before open() there is no comparison at all; the second check has one and lacks just the
    // current change.
    EXPECT_FALSE(render_change_card(view()));
    open();
    view().current_change.reset();
    EXPECT_FALSE(render_change_card(view()));
}

TEST_F(ChangeCard, TheTitleSaysWhichChangeAndWhere) {
    open();
    // Change 3 is titled "Change 4 of 5", as titles count from 1. The detail is empty when there
    // is nothing to add, and its separator dot belongs to the text.
    const struct {
        std::size_t change;
        bool hide_reviewed;
        const char* title;
        const char* detail;
    } cases[] = {
        {1, false, "Change 2 of 5", ""},
        {3, false, "Change 4 of 5", " · 2 of 2 in this paragraph"},
        {1, true, "Change 2 of 5", " · left out by the filter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + std::string(c.detail));
        view().current_change = c.change;
        // The cases share one state. Without clearing, a reviewed mark from one case would carry
        // over into the next, where the toggle would take it off.
        state().review.entries.clear();
        state().filter.hide_reviewed = c.hide_reviewed;
        if (c.hide_reviewed) toggle_change_reviewed(state().review, c.change);
        // Which changes pass is kept in the state, so it has to be worked out again after the
        // filter or the entries were altered. In the last case the current change is filtered out
        // and still has its card.
        refresh_visible_changes(state());
        const ChangeCardModel model = card();
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.detail, c.detail);
    }
}

// A formatting change says what it did, as the report's list does.
TEST_F(ChangeCard, AFormattingChangeSaysWhatItDid) {
    DisplayDocument doc = testing::sample();
    // This run is change 1 of the sample. Its words have to be set before the comparison is
    // opened, which takes the document over by move.
    DisplayRun& bold = doc.stories[0].blocks[3].paragraph()->runs[1];
    bold.format_words = {"Bold added", "Size 11 → 12 pt"};
    testing::open_comparison(view(), std::move(doc));
    view().current_change = 1;
    EXPECT_EQ(card().detail, " · Bold added; Size 11 → 12 pt");
    view().current_change = 0;  // an insertion
    EXPECT_EQ(card().detail, "");
}

TEST_F(ChangeCard, DecisionsOnlyForTwoWordDocuments) {
    for (const bool word : {true, false}) {
        SCOPED_TRACE(word ? "Word" : "presentation");
        open(word);
        const ChangeCardModel model = card();
        // Accept, Decline and the spacer beside them come and go together. "reviewed" stands last
        // in both lists, so back() finds it either way.
        const std::vector<std::string> expected =
            word ? std::vector<std::string>{"accept-change", "decline-change", "reviewed"}
                 : std::vector<std::string>{"reviewed"};
        EXPECT_EQ(ids(model.actions), expected);
        EXPECT_EQ(model.decision_spacer, word);
        EXPECT_EQ(model.actions.back().tooltip, "Mark this change as done (Ctrl+R)");
    }
    // Accept toggles: accepted, then clicked again, no decision; Decline then declines.
    open(true);
    // The positions are those of the Word card: 0 accepts, 1 declines, 2 marks as reviewed. The
    // card is rendered anew for each click, as a button's task and icon belong to the state it was
    // drawn from.
    run(card().actions[0].click);
    EXPECT_EQ(state().review.entries[1].decision, ChangeDecision::Accept);
    EXPECT_EQ(card().actions[0].icon, "icons/check.svg");
    EXPECT_EQ(view().current_change, 1u);  // the button stays on the change; the key moves on
    run(card().actions[0].click);
    // Either outcome is accepted: the entry gone, or left without a decision. contains() has to be
    // asked first, because operator[] would create the entry it is asked about.
    EXPECT_FALSE(state().review.entries.contains(1) && state().review.entries[1].decision);
    run(card().actions[1].click);
    EXPECT_EQ(state().review.entries[1].decision, ChangeDecision::Decline);
    EXPECT_EQ(card().actions[1].icon, "icons/x.svg");
}

TEST_F(ChangeCard, TagButtonsNameTheirKeysUpToTheNinth) {
    open();
    // Term is second in the catalogue, so it is "tag1" with the key Ctrl+2. Because the change now
    // carries it, its button offers to remove it.
    add_change_tag(state().review, 1, "Term", true);
    set_tag_colour(state().review, "Pricing", TagColour::Teal);
    ChangeCardModel model = card();
    EXPECT_EQ(ids(model.tags), (std::vector<std::string>{"tag0", "tag1", "tag2"}));
    EXPECT_EQ(model.tags[0].tooltip, "Tag as Pricing (Ctrl+1)");
    EXPECT_EQ(model.tags[0].colour, TagColour::Teal);
    EXPECT_EQ(model.tags[1].tooltip, "Remove the tag Term (Ctrl+2)");
    EXPECT_EQ(model.tags[1].icon, "icons/check.svg");
    EXPECT_EQ(model.tags_menu.tooltip, "Colour or remove a tag of the review");
    EXPECT_EQ(model.tag_placeholder, "Add tag…");
    // Adds T3 to T10, which makes 11 tags with each name's number equal to its index. T8 at index
    // 8 gets the last key, Ctrl+9, and T9 has none.
    for (int i = 3; i < 11; ++i) state().review.tags.push_back("T" + std::to_string(i));
    model = card();
    ASSERT_EQ(model.tags.size(), 11u);
    EXPECT_EQ(model.tags[8].tooltip, "Tag as T8 (Ctrl+9)");
    EXPECT_EQ(model.tags[9].tooltip, "Tag as T9");
    // The direction is the one drawn: a click off a tag already taken off changes nothing.
    const ViewTask off = card().tags[1].click;
    add_change_tag(state().review, 1, "Term", false);
    // The button was drawn while the change had the tag, so its click means "remove" even now. A
    // plain toggle would put Term back; here the change stays without an entry.
    run(off);
    EXPECT_FALSE(state().review.entries.contains(1));
}

TEST_F(ChangeCard, TheTagInputAddsOnEnter) {
    open();
    on_tag_input_event(view(), services(), InputEvent::TextChanged, "pricing");
    EXPECT_TRUE(state().review.entries.empty());  // typing alone tags nothing
    on_tag_input_event(view(), services(), InputEvent::Enter, "pricing");
    // The typed "pricing" finds the catalogue's "Pricing" regardless of case and takes over its
    // spelling, so no second tag comes into being.
    EXPECT_EQ(state().review.entries[1].tags, std::vector<std::string>{"Pricing"});
    EXPECT_EQ(view().tag_input, "");
    on_tag_input_event(view(), services(), InputEvent::TextChanged, "   ");
    on_tag_input_event(view(), services(), InputEvent::Enter, "   ");
    // Blank text adds no tag on Enter, and it is not cleared away as an accepted name is. The
    // catalogue keeps its three tags.
    EXPECT_EQ(view().tag_input, "   ");
    EXPECT_EQ(state().review.tags.size(), 3u);
    // Without a current change the tag still joins the catalogue.
    view().current_change.reset();
    on_tag_input_event(view(), services(), InputEvent::Enter, "Indemnity");
    EXPECT_EQ(state().review.tags.back(), "Indemnity");
    // The one entry is that of change 1 from above; "Indemnity" was tied to no change.
    EXPECT_EQ(state().review.entries.size(), 1u);
}

TEST_F(ChangeCard, ANewGroupTakesTheChangeAndOffersItsRationale) {
    open();
    const fs::path file = keep_review_in_folder();
    // No group yet: the rationale is not offered, and what reaches its input is no edit.
    ChangeCardModel model = card();
    EXPECT_EQ(model.group_menu.label, "No group");
    EXPECT_FALSE(model.rationale_caption);
    EXPECT_FALSE(model.group_actions);
    EXPECT_EQ(model.group_placeholder, "New group…");
    EXPECT_EQ(labels(change_group_menu(view(), std::nullopt)),
              (std::vector<std::string>{"No groups yet: name one in the box beside", "---", "No group"}));

    on_group_input_event(view(), services(), InputEvent::TextChanged, "Price terms");
    // Enter makes the group and puts the current change into it in one step, which is why the
    // caption already counts 1 change. The input is emptied for the next name.
    on_group_input_event(view(), services(), InputEvent::Enter, "Price terms");
    model = card();
    EXPECT_EQ(model.group_menu.label, "Group: Price terms");
    EXPECT_EQ(model.rationale_caption, "Rationale for Price terms · 1 change · shown after them in the PDF report");
    ASSERT_TRUE(model.group_actions);
    EXPECT_EQ(model.group_actions->tooltip, "Rename, colour, move or delete this group");
    EXPECT_EQ(view().group_input.text, "");
    EXPECT_EQ(view().rationale_input, "");

    // The rationale typed is the group's, and saved after the pause.
    rationale_input_edited(view(), services(), InputEvent::TextChanged, "Indexed to inflation");
    // The clock moves by exactly the pause, which is enough for the save to run. The file is
    // searched just for the text, so the check does not depend on how it is laid out.
    window.advance(kSaveDelay);
    EXPECT_NE(read(file).find("Indexed to inflation"), std::string::npos);
    EXPECT_EQ(find_review_group(state().review, state().review.groups[0].id)->rationale, "Indexed to inflation");
}

TEST_F(ChangeCard, ARenameEndsOnEnterOrWhenTheInputIsLeft) {
    open();
    // The id comes back as an optional. It can be taken at once here, because the title is not
    // blank and no other group exists.
    const std::uint32_t id = *add_review_group(state().review, "Pricing");
    set_change_group(state().review, 1, id);
    choose(group_actions_menu(id, std::nullopt, 5), "Rename…");
    EXPECT_EQ(view().group_input.placeholder, "Group name");
    EXPECT_EQ(view().focus_review_input, ReviewInput::GroupTitle);
    // Leaving the input gives the rename up: the typed "Price" is thrown away, the title stays and
    // the box goes back to naming new groups.
    on_group_input_event(view(), services(), InputEvent::Blur, "Price");
    EXPECT_EQ(state().review.groups[0].title, "Pricing");
    EXPECT_EQ(view().group_input, (GroupTitleInput{"", "New group…", false}));

    // The same rename reached from the change's own menu, and this time ended with Enter, which
    // takes the text over.
    choose(change_card_menus(view()), "Rename group…");
    on_group_input_event(view(), services(), InputEvent::Enter, "Price and fees");
    EXPECT_EQ(state().review.groups[0].title, "Price and fees");
    // While a rename is under way Enter alters the existing group. Otherwise the same input would
    // have made a second one.
    EXPECT_EQ(state().review.groups.size(), 1u);
    EXPECT_EQ(view().group_input.placeholder, "New group…");
}

TEST_F(ChangeCard, TheIssuesRowNeedsAProjectDocumentsVersions) {
    open();
    EXPECT_FALSE(card().issues);  // two files that are no project's versions
}

using ReviewMenus = CardTest;

TEST_F(ReviewMenus, TheChangesMenuForEachKindOfComparison) {
    // The expected labels cover just the beginning of the menu, up to the tags; what follows
    // depends on the group and is checked in the next test.
    const struct {
        const char* name;
        bool word;
        std::vector<std::string> start;
    } cases[] = {
        {"Word", true, {"Accept", "Decline", "---", "Reviewed", "---", "Tags", "Pricing", "Term", "Cap", "New tag…"}},
        {"presentation", false, {"Reviewed", "---", "Tags", "Pricing", "Term", "Cap", "New tag…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.word);
        const std::vector<MenuEntryModel> menu = change_card_menus(view());
        std::vector<std::string> got = labels(menu);
        // Asserted before the cut, because resize would fill up a shorter menu with empty labels.
        ASSERT_GE(got.size(), c.start.size());
        got.resize(c.start.size());
        EXPECT_EQ(got, c.start);
        EXPECT_EQ(labels(menu).back(), "Edit note");
        if (c.word) {
            EXPECT_EQ(menu[0].shortcut_action, "compare_window::AcceptChange");
            EXPECT_EQ(menu[1].shortcut_action, "compare_window::DeclineChange");
        }
        const MenuEntryModel& term = entry(menu, "Term");
        EXPECT_EQ(term.shortcut_action, "compare_window::ToggleTag");
        // The argument is the tag's index in the catalogue, from 0, so Term has 1 although its key
        // is Ctrl+2.
        EXPECT_EQ(term.shortcut_argument, 1);
        EXPECT_EQ(entry(menu, "Reviewed").shortcut_action, "compare_window::ToggleReviewed");
    }
    view().current_change.reset();
    EXPECT_TRUE(change_card_menus(view()).empty());
}

TEST_F(ReviewMenus, GroupAndTagColourItemsComeWithWhatTheChangeCarries) {
    open();
    std::vector<std::string> menu = labels(change_card_menus(view()));
    // The change has no tag yet, so there is nothing whose colour could be set.
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "Tag colour"), 0);
    EXPECT_NE(std::find(menu.begin(), menu.end(), "Group"), menu.end());
    EXPECT_EQ(labels(card_group_menu(view())), (std::vector<std::string>{"No group", "New group…"}));

    add_change_tag(state().review, 1, "Term", true);
    const std::uint32_t id = *add_review_group(state().review, "Pricing");
    // Three changes join the group, which gives the "(3)" behind its name in the submenu. Change 4
    // is used again at the end, with the group as its only mark.
    set_changes_group(state().review, {0, 1, 4}, id);
    const std::vector<MenuEntryModel> full = change_card_menus(view());
    menu = labels(full);
    // Once the change is in a group, the plain "Group" item gives way to one with the group's
    // name, and the items for renaming and colouring come with it.
    for (const char* label : {"Tag colour", "Group: Pricing", "Rename group…", "Group colour"})
        EXPECT_NE(std::find(menu.begin(), menu.end(), label), menu.end()) << label;
    EXPECT_EQ(labels(entry(full, "Group: Pricing").submenu),
              (std::vector<std::string>{"Pricing (3)", "---", "No group", "New group…"}));
    const std::vector<MenuEntryModel>& colours = entry(full, "Tag colour").submenu;
    // The submenu lists the tags on this change and not the catalogue's three.
    ASSERT_EQ(labels(colours), std::vector<std::string>{"Term"});
    EXPECT_EQ(labels(colours[0].submenu),
              (std::vector<std::string>{"None", "Purple", "Teal", "Orange", "Pink", "Brown", "Slate", "Olive"}));
    // Term has no colour so far, which the menu shows as "None" being checked.
    EXPECT_TRUE(colours[0].submenu[0].checked);
    choose(colours[0].submenu, "Olive");
    EXPECT_EQ(state().review.tag_colours.at("Term"), TagColour::Olive);
    // Built anew, because the menu in full was made before the tag got its colour. The temporary
    // menu lives until the end of the statement, long enough for the reference to its submenu.
    choose(entry(change_card_menus(view()), "Group colour").submenu, "Pink");
    EXPECT_EQ(state().review.groups[0].colour, TagColour::Pink);

    // "No group" on a change whose only mark was its group drops its entry.
    view().current_change = 4;
    choose(card_group_menu(view()), "No group");
    EXPECT_FALSE(state().review.entries.contains(4));
}

TEST_F(ReviewMenus, TheTagSubmenuColoursOrRemovesTheTag) {
    open();
    add_change_tag(state().review, 0, "Pricing", true);
    // Sets a filter on the tag as well, so that its removal has something to clean up there.
    set_tag_filter(state().filter, "Pricing", TagFilterState::Hidden);
    const std::vector<MenuEntryModel> menu = review_tags_menu(view());
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Pricing", "Term", "Cap"}));
    const std::vector<std::string> pricing = labels(menu[0].submenu);
    EXPECT_EQ(pricing.front(), "Colour");
    // The count is the number of changes that carry the tag, here change 0. Term is on none, so
    // its item has no count.
    EXPECT_EQ(pricing.back(), "Remove Pricing (used on 1)");
    EXPECT_EQ(labels(menu[1].submenu).back(), "Remove Term");
    choose(menu[0].submenu, "Remove Pricing (used on 1)");
    EXPECT_EQ(state().review.tags, (std::vector<std::string>{"Term", "Cap"}));
    // Removing a tag reaches three places: the catalogue, the changes and the filter. Change 0 had
    // no other mark, so its whole entry goes. A filter state left behind would go on hiding by a
    // tag that no longer exists.
    EXPECT_TRUE(state().review.entries.empty());
    EXPECT_FALSE(state().filter.tag_states.contains("Pricing"));
    state().review.tags.clear();
    EXPECT_EQ(labels(review_tags_menu(view())), std::vector<std::string>{"No tags"});
}

TEST_F(ReviewMenus, MovingAGroupPastAnEndIsNoEdit) {
    open();
    const fs::path file = keep_review_in_folder();
    const std::uint32_t a = *add_review_group(state().review, "A");
    const std::uint32_t b = *add_review_group(state().review, "B");
    const std::uint32_t c = *add_review_group(state().review, "C");
    const auto order = [&] {
        std::string out;
        for (const GroupEntry& g : state().review.groups) out += g.title;
        return out;
    };
    // The last argument is the number of shown changes and decides between "the 1 shown change"
    // and "the 5 shown changes".
    const std::vector<MenuEntryModel> first = group_actions_menu(a, std::nullopt, 1);
    EXPECT_EQ(labels(first),
              (std::vector<std::string>{"Rename…", "Colour", "Move up in the report", "Move down in the report", "---",
                                        "Put the 1 shown change in this group", "Delete group"}));
    // A is already first and C already last, so both moves have nowhere to go. They must not count
    // as edits, or a save would be started for an unchanged review.
    choose(first, "Move up in the report");
    choose(group_actions_menu(c, std::nullopt, 1), "Move down in the report");
    EXPECT_EQ(order(), "ABC");
    EXPECT_EQ(window.pending_timers(), 0u);  // no save is started
    EXPECT_FALSE(fs::exists(file));
    // The menu from the beginning still works, as its actions carry the group's id and not its
    // position. A and B change places, which gives "BAC" and starts the timer of one save.
    choose(first, "Move down in the report");
    EXPECT_EQ(order(), "BAC");
    EXPECT_EQ(window.pending_timers(), 1u);
    EXPECT_EQ(labels(group_actions_menu(b, std::nullopt, 5))[5], "Put the 5 shown changes in this group");
}

TEST_F(ReviewMenus, DeletingAGroupEndsARenameUnderWay) {
    open();
    const std::uint32_t a = *add_review_group(state().review, "A");
    const std::uint32_t b = *add_review_group(state().review, "B");
    set_change_group(state().review, 1, b);
    // The rename is for A while the group deleted is B: a deletion ends the rename even when it
    // concerns another group.
    rename_group_action(view(), services(), a);
    ASSERT_TRUE(state().renaming_group);
    choose(group_actions_menu(b, std::nullopt, 5), "Delete group");
    EXPECT_FALSE(state().renaming_group);
    EXPECT_EQ(view().group_input.placeholder, "New group…");
    EXPECT_EQ(state().review.groups.size(), 1u);
    // Change 1 had nothing but its place in B, so its entry disappears with the group.
    EXPECT_FALSE(state().review.entries.contains(1));
}

TEST_F(ReviewMenus, TheIssueMenuOffersEachIssueUnderBothRoles) {
    // A choice holds the label, the issue's number and whether it is closed. A closed issue is
    // still offered, with "(closed)" behind it.
    const std::vector<CardIssueChoice> issues = {{"#1 Cap", 1, false}, {"#2 Term", 2, true}};
    const std::vector<MenuEntryModel> menu = change_issue_menu(issues, {{2, LinkRole::Resolved}}, "Pricing");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"New issue from this change", "New issue from the group Pricing",
                                                      "---", "This change raised…", "#1 Cap", "#2 Term (closed)", "---",
                                                      "This change resolved…", "#1 Cap", "#2 Term (closed)"}));
    // Positions 5 and 9 are the same issue, #2, under the two roles. The link is a resolving one,
    // so the check mark stands at 9 and not at 5.
    EXPECT_FALSE(menu[5].checked);
    EXPECT_TRUE(menu[9].checked);
    // With no issues the two headings go too, and with no group its entry does, so no empty
    // section is left.
    EXPECT_EQ(labels(change_issue_menu({}, {}, std::nullopt)), std::vector<std::string>{"New issue from this change"});
}

using ReviewExport = CardTest;

TEST_F(ReviewExport, WritesBesideTheRevisedDocumentAndRefusesTheDocuments) {
    open();
    const fs::path original = root_ / "Lease v1.docx";
    const fs::path revised = root_ / "Lease v2.docx";
    write(original, "original bytes");
    write(revised, "revised bytes");
    view().comparison.done->request.original = original;
    view().comparison.done->request.revised = revised;
    // Gives the export something to group by: the tag becomes the heading "## Pricing (1)" looked
    // for below, with its count of changes.
    add_change_tag(state().review, 0, "Pricing", true);

    for (const fs::path& document : {original, revised}) {
        // The export stops at a save dialog, which the fake window keeps as a callback. Calling
        // that callback with a path stands for the user's choice.
        export_review(view(), services());
        ASSERT_EQ(window.dialogs.size(), 1u);
        // The proposed name is the revised document's without its extension, followed by
        // "-review.md", in the folder of that document.
        EXPECT_EQ(window.dialog_prompts.back(), "Lease v2-review.md");
        EXPECT_EQ(window.save_folders.back(), root_);
        EXPECT_EQ(window.dialog_filters.back(), "Markdown files (*.md)");
        window.dialogs.back()(view(), services(), document);
        // Emptied so that the next round can again expect exactly one dialog.
        window.dialogs.clear();
        ASSERT_FALSE(window.shown.empty());
        EXPECT_EQ(window.shown.back().kind, kit::NotificationKind::Error);
        EXPECT_EQ(window.shown.back().text, "Could not write " + document.string() +
                                                ": the review would overwrite one of the compared documents");
    }
    // Both documents keep their bytes, so the refusal comes before anything is written and not
    // after a failed attempt.
    EXPECT_EQ(read(original), "original bytes");
    EXPECT_EQ(read(revised), "revised bytes");

    const fs::path target = root_ / "Lease v2-review.md";
    // A file that is already there and is neither of the documents gets replaced.
    write(target, "an older export");
    export_review(view(), services());
    window.dialogs.back()(view(), services(), target);
    EXPECT_EQ(window.shown.back().kind, kit::NotificationKind::Success);
    EXPECT_EQ(window.shown.back().text, "Review exported to " + target.string());
    const std::string text = read(target);
    EXPECT_EQ(text.substr(0, text.find('\n')), "# Review of Lease v2.docx against Lease v1.docx");
    EXPECT_NE(text.find("## Pricing (1)"), std::string::npos);
    // Through a temporary file renamed over the target: nothing else is left.
    std::size_t files = 0;
    for ([[maybe_unused]] const fs::directory_entry& item : fs::directory_iterator(root_)) ++files;
    // The two documents and the export. A temporary file left behind would make it four.
    EXPECT_EQ(files, 3u);
}

TEST_F(ReviewExport, AFailedWriteIsShownAndNothingWithoutAComparison) {
    export_review(view(), services());
    EXPECT_TRUE(window.dialogs.empty());
    open();
    export_review(view(), services());
    ASSERT_EQ(window.dialogs.size(), 1u);
    // The folder does not exist and the export does not create it, so the write has to fail.
    const fs::path target = root_ / "missing" / "b-review.md";
    window.dialogs.back()(view(), services(), target);
    ASSERT_FALSE(window.shown.empty());
    EXPECT_EQ(window.shown.back().kind, kit::NotificationKind::Error);
    // A result of 0 means that the text begins this way. The reason after the colon is left open,
    // since its wording may differ between systems.
    EXPECT_EQ(window.shown.back().text.rfind("Could not write " + target.string() + ": ", 0), 0u);
    EXPECT_FALSE(fs::exists(target));
}

// The card and the keys on the window's real widgets, with the window's
// timers on the test's clock.
class CardOnWindow : public testing::FolderTest {
protected:
    // The base comes first, as root_ is used right after. The two variables point the settings and
    // the stored reviews into the test's folder; they have to be set before a window opens, or the
    // window would use the user's own.
    void SetUp() override {
        FolderTest::SetUp();
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        testing::prepare_light_context(app_context_, default_prefs());
    }

    // The windows close while the folder they may still write to exists; the base cleans up after
    // that.
    void TearDown() override {
        testing::close_windows();
        FolderTest::TearDown();
    }

    RootWidget& open() {
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Card", kit::Bounds{0, 0, 1200, 800});
        RootWidget* view = window ? window->view : nullptr;
        view->open_launch_documents({}, std::nullopt);
        // Sends the window's timers and its sense of time to clock_, so nothing is saved until a
        // test calls advance(). The function holds on to this fixture, which outlives the window
        // because TearDown closes it.
        view->fake_services = [this](Services& s) {
            s.schedule = clock_.services().schedule;
            s.now = clock_.services().now;
        };
        WindowState& state = view->state();
        // The state is filled directly and not through the user interface, so the window does not
        // know of it until the refresh below.
        testing::open_comparison(state, testing::sample());
        state.comparison.done->redline = std::make_shared<const Package>();
        state.review_state.review.tags = {"Pricing", "Term", "Cap"};
        state.review_state.location = ReviewLocation{root_ / "review.json", "a.docx", "b.docx", std::nullopt};
        state.current_change = 1;
        view->refresh();
        EXPECT_TRUE(window);
        // Qt gives the keyboard focus just to widgets of an active window, and the tests here
        // check focus and send keys.
        window->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window->window));
        return *view;
    }

    // Timers of the window's own run on this clock; the fake's view is not used.
    void advance(RootWidget& view, std::chrono::milliseconds by) {
        // The clock works on the view of its own fake window, so the real state is lent to it for
        // the time it runs and moved back afterwards. Without this a save would see a state that
        // lacks the test's edits. A reference to view.state() taken earlier stays good, as the
        // object is assigned to and not replaced.
        clock_.view = std::move(view.state());
        clock_.advance(by);
        view.state() = std::move(clock_.view);
    }

    kit::AppContext app_context_;
    testing::Environment env_;
    testing::FakeWindow clock_;
};

TEST_F(CardOnWindow, CtrlTwoTagsTheChangeAndSavesAfterThePause) {
    RootWidget& view = open();
    const fs::path file = root_ / "review.json";
    auto* term = view.findChild<QPushButton*>("tag1");
    ASSERT_TRUE(term);
    EXPECT_EQ(term->text(), "Term");
    EXPECT_EQ(term->toolTip(), "Tag as Term (Ctrl+2)");

    QTest::keyClick(&view, Qt::Key_2, Qt::ControlModifier);
    // Looked up again instead of using the old pointer, because the redraw after the key may have
    // built the buttons anew.
    term = view.findChild<QPushButton*>("tag1");
    ASSERT_TRUE(term);
    EXPECT_EQ(term->toolTip(), "Remove the tag Term (Ctrl+2)");
    EXPECT_FALSE(fs::exists(file));  // not before the pause is over
    advance(view, std::chrono::milliseconds(400));
    const Result<ReviewFile> saved = parse_review_file(read(file));
    ASSERT_TRUE(saved) << read(file);
    ASSERT_EQ(saved->changes.size(), 1u);
    // The file numbers changes from 0, as the state does, so the second change is stored as 1.
    EXPECT_EQ(saved->changes[0].change, 1u);
    EXPECT_EQ(saved->changes[0].entry.tags, std::vector<std::string>{"Term"});

    // Taken off again, nothing is left of the review: its file goes.
    QTest::keyClick(&view, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view.findChild<QPushButton*>("tag1")->toolTip(), "Tag as Term (Ctrl+2)");
    advance(view, std::chrono::milliseconds(400));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(CardOnWindow, ARenameStartsFromTheOldTitleSelectedSoTypingReplacesIt) {
    RootWidget& view = open();
    WindowState& state = view.state();
    const std::uint32_t id = *add_review_group(state.review_state.review, "Backups");
    set_change_group(state.review_state.review, 1, id);
    state.focus = Focus::View;  // the rows', as after a click on the change
    view.refresh();
    // Reuses the input for new groups, filled with the old title and given the focus, although the
    // rows had the keyboard before.
    rename_group_action(state, view.services(), id);
    auto* input = view.findChild<QLineEdit*>("group-input");
    ASSERT_TRUE(input);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), "Backups");
    EXPECT_EQ(input->selectedText(), "Backups");
    // The keys go in as a user would type them. Had the old title not been selected, the result
    // would be "BackupsData backups".
    QTest::keyClicks(input, "Data backups");
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(state.review_state.review.groups[0].title, "Data backups");
}

TEST_F(CardOnWindow, TheCardShowsItsControlsAndARightClickOpensTheChangesMenu) {
    RootWidget& view = open();
    for (const char* id : {"change-title", "accept-change", "decline-change", "reviewed", "tag0", "tag-input",
                           "tags-menu", "group-menu", "group-input", "note-input"}) {
        auto* widget = view.findChild<QWidget*>(id);
        ASSERT_TRUE(widget) << id;
        EXPECT_TRUE(widget->isVisible()) << id;
    }
    // Both widgets exist and are merely hidden while the change has no group, so they can be found
    // and asked here.
    EXPECT_FALSE(view.findChild<QWidget*>("rationale-input")->isVisible());
    EXPECT_FALSE(view.findChild<QWidget*>("group-actions")->isVisible());

    // A group named in its input: the rationale comes with it.
    auto* group = view.findChild<QLineEdit*>("group-input");
    group->setFocus();
    QTest::keyClicks(group, "Price terms");
    QTest::keyClick(group, Qt::Key_Return);
    EXPECT_EQ(view.findChild<QPushButton*>("group-menu")->text(), "Group: Price terms");
    EXPECT_TRUE(view.findChild<QWidget*>("rationale-input")->isVisible());
    // The pointer from before Enter is still in use here: the input stays the same widget through
    // the redraw and is merely emptied.
    EXPECT_EQ(group->text(), "");

    auto* panel = view.findChild<DocumentPanel*>("document-panel");
    ASSERT_TRUE(panel);
    // Moves away from change 1, so that it can become current again by nothing but the right
    // click.
    view.state().current_change = 0;
    view.refresh();
    // The row of change 2, right-clicked: it becomes current and its menu opens.
    const std::optional<std::size_t> row = shown_row_of_change(view.state(), 1);
    ASSERT_TRUE(row);
    const std::optional<QRect> rect = panel->row_rect(*row);
    ASSERT_TRUE(rect);
    // Sent to the viewport, the widget in which the row's rectangle is measured. The panel itself
    // could have another origin.
    QTest::mouseClick(panel->viewport(), Qt::RightButton, {}, rect->center());
    EXPECT_EQ(view.state().current_change, 1u);
    QMenu* menu = panel->context_menu();
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 4);
    // In a Qt menu the text after a tab is shown as the key in a column of its own, so it belongs
    // to the action's text.
    EXPECT_EQ(actions[0]->text(), "Accept\tCtrl+Shift+A");
    EXPECT_EQ(actions[1]->text(), "Decline\tCtrl+Shift+D");
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "Reviewed\tCtrl+R");
    for (QAction* action : actions) {
        if (action->text() == "Term\tCtrl+2") {
            // The item can be checked, but the sample's change carries no tag yet.
            EXPECT_FALSE(action->isChecked());
        }
    }
    // "Edit note" puts the keyboard in the note.
    for (QAction* action : actions)
        if (action->text() == "Edit note") action->trigger();
    menu->close();
    // The request for the focus is already used up at this point, while the focus itself may
    // arrive just with a later turn of the event loop. That is why the next line waits for up to
    // two seconds.
    EXPECT_FALSE(view.state().focus_review_input);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.findChild<QWidget*>("note-input")->hasFocus(); }, 2000));
}

// Two versions of one document of the open project, its issues read.
class CardIssueRow : public testing::MatterFolderTest {
protected:
    void open() {
        testing::open_comparison(view(), testing::sample());
        view().comparison.done->redline = std::make_shared<const Package>();
        view().project_pane.project = make_project({"Offer v1.docx", "Offer v2.docx"}, {}, "");
        // Both paths lie in the project's folder and name files listed in the project, which makes
        // the comparison one of two versions of "Offer". The issues row depends on that.
        view().comparison.done->request.original = offer_ / "Offer v1.docx";
        view().comparison.done->request.revised = offer_ / "Offer v2.docx";
        // One fingerprint for each of the five changes, by index. A link names a change by its
        // fingerprint, so "f1" leads to the current change 1.
        view().review_state.fingerprints = {"f0", "f1", "f2", "f3", "f4"};
        view().current_change = 1;
    }

    // With a fingerprint the link points at one change, with a group at that whole group. The file
    // names fix the pair of versions it belongs to.
    static Link link(std::optional<std::string> fingerprint, std::optional<std::uint32_t> group,
                     LinkRole role = LinkRole::Raised) {
        Link out;
        out.role = role;
        out.original = "Offer v1.docx";
        out.revised = "Offer v2.docx";
        if (fingerprint) out.fingerprint = *fingerprint;
        out.group = group;
        return out;
    }

    // The issues made here share the clause "12.3", which serves as the label of one that has no
    // topic.
    static Issue issue(std::uint32_t id, std::string document, std::string topic, std::string status,
                       std::vector<Link> links) {
        Issue out;
        out.id = id;
        out.document = std::move(document);
        out.topic = std::move(topic);
        out.clause = "12.3";
        out.status = std::move(status);
        out.links = std::move(links);
        return out;
    }

    WindowState& view() { return window.view; }
    testing::FakeWindow window;
};

TEST_F(CardIssueRow, LinkedOnceGroupLinksMarkedAndAgreedClausesRewritten) {
    open();
    const std::uint32_t cap = *add_review_group(view().review_state.review, "Cap");
    set_change_group(view().review_state.review, 1, cap);
    IssueList list;
    // The flag says whether a status closes an issue, so "agreed" ones appear with "(closed)" in
    // the menu.
    list.statuses = {{"open", false}, {"agreed", true}};
    const std::optional<ChangeSite> site = locate_change(*view().preview, 1);
    ASSERT_TRUE(site);
    Issue drifted = issue(8, "Offer", "Notice", "agreed", {});
    // The drift holds the excerpt at change 1 as the clause's new words. That is how issue 8,
    // which has no links, comes to be shown with this change.
    drifted.drift = Drift{"Offer v2.docx", "12.3", site->excerpt, "the old words", "2026-12-01"};
    // Issue 3 is linked both to the change and to its group and must appear once, without
    // "(group)". Issue 7 is reached through the group alone and says so. Issue 10 links to "f1" as
    // well but belongs to another document, so it appears neither in the row nor in the menu.
    list.issues = {
        issue(3, "Offer", "Rent", "open", {link("f1", std::nullopt), link(std::nullopt, cap)}),
        issue(7, "Offer", "Cap on liability", "agreed", {link(std::nullopt, cap)}),
        std::move(drifted),
        issue(9, "", "", "open", {}),                                         // the whole matter's, by its clause
        issue(10, "Other", "Elsewhere", "open", {link("f1", std::nullopt)}),  // another document's
    };
    EXPECT_FALSE(card_issues(view()));  // not read yet
    view().project_pane.issues_pane.issues = list;

    const std::optional<ChangeCardModel> model = render_change_card(view());
    ASSERT_TRUE(model && model->issues);
    std::vector<std::string> row;
    for (const CardControl& control : *model->issues) row.push_back(control.object_name() + " " + control.label);
    // The number in "Issues (2)" counts the linked issues 3 and 7. The drifted issue 8 has its own
    // entry at the end and is not counted.
    EXPECT_EQ(row, (std::vector<std::string>{"issue-menu Issues (2)", "issue-linked0 #3 Rent · raised",
                                             "issue-linked1 #7 Cap on liability (group) · raised",
                                             "issue-drifted0 #8 Notice · agreed, changed since"}));
    EXPECT_EQ(model->issues->at(3).icon, "icons/triangle-alert.svg");
    // Issue 9 belongs to no single document and is therefore offered too, labelled by its clause
    // as it has no topic. The same four issues stand under both roles.
    EXPECT_EQ(labels(model->issues->at(0).menu()),
              (std::vector<std::string>{"New issue from this change", "New issue from the group Cap", "---",
                                        "This change raised…", "#3 Rent", "#7 Cap on liability (closed)",
                                        "#8 Notice (closed)", "#9 12.3", "---", "This change resolved…", "#3 Rent",
                                        "#7 Cap on liability (closed)", "#8 Notice (closed)", "#9 12.3"}));
    // A chip shows its issue in the side panel.
    model->issues->at(2).click(view(), window.services());
    EXPECT_TRUE(view().project_pane.issues_tab);
    // Entry 2 of the row is the second linked issue, so its click has to open 7. Entry 0 is the
    // menu button and not an issue.
    EXPECT_EQ(view().project_pane.issues_pane.open_issue_id, 7u);
    // The change's own menu offers the new issues too.
    const std::vector<std::string> menu = labels(change_card_menus(view()));
    EXPECT_NE(std::find(menu.begin(), menu.end(), "New issue from the group Cap"), menu.end());
}

}  // namespace vantorel::card_cases

namespace vantorel::card_cases {

// The bar of substituted fonts comes and goes with the drawn pages; it
// stands over the rows, so no control of the window moves with the layout.
TEST_F(CardOnWindow, SwitchingLayoutsNeverMovesTheControls) {
    RootWidget& view = open();
    WindowState& state = view.state();
    ASSERT_TRUE(state.page_setup);
    // Without a substituted font the bar would not appear, and the comparison of positions below
    // would prove nothing.
    ASSERT_FALSE(state.page_setup->substitutions.empty());
    const std::vector<const char*> ids = {"layout-page", "layout-redline", "layout-side-by-side", "decide-menu",
                                          "tag1",        "note-input",     "change-counter"};
    // Positions are mapped to the window and not to the parent, so a control also counts as moved
    // when a container around it is. A missing one is reported and gets the origin as its place.
    const auto places = [&] {
        std::vector<QPoint> out;
        for (const char* id : ids) {
            auto* widget = view.findChild<QWidget*>(id);
            EXPECT_TRUE(widget && widget->isVisible()) << id;
            out.push_back(widget ? widget->mapTo(view.window(), QPoint(0, 0)) : QPoint());
        }
        return out;
    };
    const auto show = [&](Layout layout) {
        state.layout = layout;
        // The layout is set directly in the state, so the refresh has to bring it to the widgets.
        // The events and the short wait let Qt finish the placing before positions are read.
        view.refresh();
        QCoreApplication::processEvents();
        QTest::qWait(50);
    };
    show(Layout::Page);
    auto* bar = view.findChild<QWidget*>("font-substitutes");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    // The places with the bar on screen are the reference for the other layouts.
    const std::vector<QPoint> on_pages = places();
    show(Layout::Redline);
    // The bar may be gone or merely hidden; both count as not shown.
    EXPECT_FALSE(view.findChild<QWidget*>("font-substitutes") &&
                 view.findChild<QWidget*>("font-substitutes")->isVisible());
    EXPECT_EQ(places(), on_pages);
    show(Layout::SideBySide);
    EXPECT_EQ(places(), on_pages);
    // Side by side draws pages only at a zoom it can read them at, as the
    // fit after the switch sets it; the bar is there exactly then.
    const auto* side_bar = view.findChild<QWidget*>("font-substitutes");
    // Both directions are checked: a bar at a zoom below the limit fails just like a missing bar
    // at or above it. The zoom is printed on failure, as it depends on how the pages were fitted.
    EXPECT_EQ(side_bar && side_bar->isVisible(), state.page_zoom >= kSideBySidePageLeast) << state.page_zoom;
    show(Layout::Page);
    EXPECT_EQ(places(), on_pages);
}

}  // namespace vantorel::card_cases
