// The comparison area's model on hand-made comparisons: the header's
// controls by layout and mode, the page zoom, the card column, and the note
// and rationale inputs, which store what is typed and never echo back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include <fmt/format.h>

#include "app_fixtures.h"
#include "fake_services.h"
#include "records/review/review_storage.h"
#include "sample_comparison.h"
#include "support/base/file.h"
#include "support/temp_dir.h"
#include "support/written_comparison.h"
#include "ui/app/assembly/window_start.h"
#include "ui/features/review/note_inputs.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/panel/row_model.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui_fixture.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Works on window state alone, with no widgets on screen: a test changes the WindowState inside a
// FakeWindow, has the area's model computed from it, and compares the model's fields. The model is
// a value computed at the call, so a change to the state shows only after model() is called again.
// Delayed saves wait on the fake window's own clock and run when a test advances it, which the
// note and rationale tests use to check the exact moment of writing. The last test compares two
// real documents instead and holds the window's counts against those printed in the PDF report.
class ComparisonArea : public ::testing::Test {
protected:
    WindowState& view() { return window.view; }
    Services services() { return window.services(); }
    ComparisonAreaModel model() { return comparison_area_model(view()); }

    testing::FakeWindow window;
};

TEST_F(ComparisonArea, NothingShownIsTheEmptyState) {
    const ComparisonAreaModel empty = model();
    EXPECT_FALSE(empty.shown);
    EXPECT_EQ(empty.status.title, "Choose the original document.");
    EXPECT_FALSE(empty.filter_bar);
    EXPECT_FALSE(empty.overview_strip);
}

TEST_F(ComparisonArea, TheHeaderOfAComparison) {
    testing::open_comparison(view(), testing::sample());
    view().layout = Layout::Redline;
    ComparisonAreaModel area = model();
    ASSERT_TRUE(area.shown);
    EXPECT_FALSE(area.alone_note);
    EXPECT_EQ(area.status.counter, "5 changes");
    EXPECT_TRUE(area.filter_bar);
    EXPECT_TRUE(area.overview_strip);
    EXPECT_EQ(area.layouts[0].id, "layout-page");
    EXPECT_EQ(area.layouts[1].label, "Redline");
    EXPECT_EQ(area.layouts[2].tooltip,
              "Show the original and the revised document next to each other, each on its own pages when the "
              "document has a page setup");
    // The extra parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::array{area.layouts[0].selected, area.layouts[1].selected, area.layouts[2].selected}),
              (std::array{false, true, false}));
    EXPECT_TRUE(area.layouts[2].enabled);
    // No Word comments: no comments toggle; formatting changes: the formatting toggle.
    EXPECT_FALSE(area.show_comments.visible);
    EXPECT_TRUE(area.show_formatting.visible);
    EXPECT_EQ(area.show_formatting.tooltip,
              "Highlight formatting changes; off, hide them and skip the paragraphs where formatting is all that "
              "changed");
    EXPECT_TRUE(area.only_changes.visible);
    EXPECT_EQ(area.next_change.tooltip, "Next change (Alt+Down)");
    EXPECT_EQ(area.previous_change.icon, "icons/chevron-up.svg");
    EXPECT_TRUE(area.next_change.enabled && area.previous_change.enabled);
    EXPECT_FALSE(area.column_headers);
    EXPECT_EQ(area.shown_layout, Layout::Redline);

    // Side by side: the file names over the columns.
    view().layout = Layout::SideBySide;
    area = model();
    EXPECT_EQ(area.shown_layout, Layout::SideBySide);
    ASSERT_TRUE(area.column_headers);
    EXPECT_EQ(area.column_headers->first, "a.docx");
    EXPECT_EQ(area.column_headers->second, "b.docx");
    // The headers stand over the pages, of the first section's width at
    // the zoom; over columns drawn without pages (too small to read as two
    // pages) they take none.
    ASSERT_TRUE(area.column_header_pages);
    // Page widths are in twentieths of a point, so dividing by 15 gives pixels at 96 to the inch:
    // 12240 / 15 = 816. The zoom then scales that width.
    EXPECT_FLOAT_EQ(*area.column_header_pages,
                    static_cast<float>(view().page_setup->sections.front().page_width) / 15 * view().page_zoom);
    const float zoom = view().page_zoom;
    // Half the least side-by-side zoom is certain to fall under the limit, whatever its value. The
    // zoom is put back afterwards because the later models of this test read the same state.
    view().page_zoom = kSideBySidePageLeast / 2;
    EXPECT_FALSE(model().column_header_pages);
    view().page_zoom = zoom;

    // Word comments on the view: "Comments ({})".
    auto with_comments = std::make_shared<ComparisonView>(*view().shown_view);
    // Two empty comments are enough, since the toggle depends on how many there are. They go into
    // a copy of the view, which then replaces the shown one.
    with_comments->comments.resize(2);
    view().shown_view = with_comments;
    area = model();
    EXPECT_TRUE(area.show_comments.visible);
    EXPECT_EQ(area.show_comments.label, "Comments (2)");
    EXPECT_TRUE(area.show_comments.checked);
}

TEST_F(ComparisonArea, NoChangesDisableTheArrowsAndLeaveOutTheFilterBar) {
    DisplayDocument same;
    // One body story with a single unchanged paragraph: the document is shown, yet there is
    // nothing to step to, filter or mark on the strip.
    same.stories.push_back(Story{"Document", StoryKind::Body, {testing::plain("same")}});
    testing::open_comparison(view(), std::move(same));
    const ComparisonAreaModel area = model();
    EXPECT_EQ(area.status.counter, "No changes");
    EXPECT_FALSE(area.previous_change.enabled);
    EXPECT_FALSE(area.next_change.enabled);
    EXPECT_FALSE(area.filter_bar);
    EXPECT_FALSE(area.overview_strip);
    EXPECT_FALSE(area.show_formatting.visible);
}

TEST_F(ComparisonArea, ShownLayoutByModeAndPageSetup) {
    // Reviewed alone, side by side: the rows show as pages, which the switch
    // marks, and side by side is not offered.
    testing::open_comparison(view(), testing::sample(), true);
    // The layout in the state stays SideBySide; the model works out what can be shown and reports
    // it in shown_layout. Both have to be looked at when a layout rule changes.
    view().layout = Layout::SideBySide;
    ComparisonAreaModel area = model();
    EXPECT_EQ(area.shown_layout, Layout::Page);
    EXPECT_EQ((std::array{area.layouts[0].selected, area.layouts[1].selected, area.layouts[2].selected}),
              (std::array{true, false, false}));
    EXPECT_FALSE(area.layouts[2].visible);
    EXPECT_FALSE(area.status.counter);
    EXPECT_FALSE(area.only_changes.visible);
    EXPECT_FALSE(area.next_change.visible || area.previous_change.visible);
    EXPECT_EQ(area.alone_note, "Reviewing on its own: select words to highlight or comment on them");

    // A presentation has no page setup: page shows as redline, and the switch says so.
    DisplayDocument slides = testing::sample();
    // Changing the kind of the first story is enough to turn the sample into a presentation; its
    // changes stay as they were.
    slides.stories[0].kind = StoryKind::Slide;
    testing::open_comparison(view(), std::move(slides));
    view().layout = Layout::Page;
    area = model();
    EXPECT_EQ(area.shown_layout, Layout::Redline);
    EXPECT_FALSE(area.layouts[0].selected);
    EXPECT_TRUE(area.layouts[1].selected);
}

TEST_F(ComparisonArea, TheCardColumnHoldsTheCommentsPanelForAFinishedSelectionOrASelectedComment) {
    testing::open_comparison(view(), testing::sample());
    EXPECT_EQ(model().card_column, CardColumn::ChangeCard);
    // The last two numbers are the ends of the selection. 2 and 2 enclose no text, so the change
    // card stays; 2 and 6 below enclose four characters and count as a selection.
    view().text_review.selection = TextSelection{1, 0, 2, 2};  // empty
    EXPECT_EQ(model().card_column, CardColumn::ChangeCard);
    view().text_review.selection = TextSelection{1, 0, 2, 6};
    // While the pointer is still dragging, even a selection with text in it leaves the change card
    // in place. The panel takes the column once selecting is false again.
    view().text_review.selecting = true;
    EXPECT_EQ(model().card_column, CardColumn::ChangeCard);
    view().text_review.selecting = false;
    EXPECT_EQ(model().card_column, CardColumn::CommentsPanel);
    // The selection is cleared first, so that the selected comment alone has to bring up the
    // panel.
    view().text_review.selection.reset();
    view().text_review.selected_comment = 3;
    EXPECT_EQ(model().card_column, CardColumn::CommentsPanel);
}

TEST(PageZoom, FromTheWidestPageAndTheAvailableWidth) {
    PageSetup letter;
    letter.sections.resize(2);
    // The widest page is put second on purpose. Going by the first section, 9000 / 15 = 600 px,
    // the 640 px of the first case would give a zoom of 1 instead of 0.78.
    letter.sections[1].page_width = 12240;  // 816 px
    letter.sections[0].page_width = 9000;
    struct Case {
        Layout layout;
        bool alone;
        std::optional<float> list_width;
        float window_width;
        float zoom;
    };
    // Rounding down matters in the second case: 504.5 / 816 = 0.618 gives 0.61, where rounding to
    // the nearest would give 0.62. A window of 320 leaves less than nothing for the page and one
    // of 4000 leaves 3640, so these two reach the limits.
    const Case cases[] = {
        {Layout::Page, false, std::nullopt, 1000, 0.78F},        // 640 / 816, rounded down
        {Layout::SideBySide, false, std::nullopt, 1400, 0.61F},  // (1100 - 51) / 2 - 20 = 504.5
        {Layout::SideBySide, true, std::nullopt, 1000, 0.78F},   // one page when reviewed alone
        {Layout::Page, false, 0.0F, 1000, 0.78F},                // a list not yet measured
        {Layout::Page, false, 576.0F, 1000, 0.63F},              // the measured list: 516 / 816
        {Layout::SideBySide, false, std::nullopt, 1000, 0.37F},  // (700 - 51) / 2 - 20 = 304.5
        {Layout::Page, false, std::nullopt, 320, 0.2F},          // too narrow: the least zoom
        {Layout::Page, false, std::nullopt, 4000, 1.0F},
    };
    for (const Case& c : cases) {
        // Several cases share a window width, so the trace alone does not identify one; the layout
        // number in the message below narrows it down.
        SCOPED_TRACE(c.window_width);
        const float zoom = page_zoom_for(letter, c.layout, c.alone, c.list_width, c.window_width);
        EXPECT_FLOAT_EQ(zoom, c.zoom) << static_cast<int>(c.layout);
    }
}

TEST_F(ComparisonArea, ANewZoomMeasuresTheRowsAgainOutsideTheRedlineLayout) {
    testing::open_comparison(view(), testing::sample());
    auto letter = std::make_shared<PageSetup>(*view().page_setup);
    // A single section leaves one page width to decide the zoom, so the expected 0.78 does not
    // depend on other sections of the sample.
    letter->sections.resize(1);
    view().page_setup = letter;
    view().layout = Layout::Page;
    // A position other than 0, so that a list reset to its top would be noticed.
    view().row_list.top_item = 4;
    // The generation goes up by one when the rows have to be measured again. Comparing with the
    // value read here keeps the test independent of how often opening the comparison raised it.
    const std::size_t generation = view().row_list.generation;
    update_page_zoom(view(), std::nullopt, 1000);
    EXPECT_FLOAT_EQ(view().page_zoom, 0.78F);
    EXPECT_EQ(view().row_list.generation, generation + 1);
    EXPECT_EQ(view().row_list.top_item, 4u);       // the scroll position stays
    update_page_zoom(view(), std::nullopt, 1000);  // the same zoom
    EXPECT_EQ(view().row_list.generation, generation + 1);
    view().layout = Layout::Redline;
    // Going back to the redline layout sets the zoom from 0.78 to 1, but the generation stays:
    // this change of zoom asks for no new measuring.
    update_page_zoom(view(), std::nullopt, 1200);
    EXPECT_FLOAT_EQ(view().page_zoom, 1.0F);
    EXPECT_EQ(view().row_list.generation, generation + 1);
}

TEST_F(ComparisonArea, TheLayoutGroupSetsTheLayoutByPositionAndSavesIt) {
    testing::open_comparison(view(), testing::sample());
    // The stored preference starts at a layout the first click does not choose, so the check after
    // it can pass only if the click saved its choice.
    window.prefs.layout = Layout::Page;
    view().layout = Layout::Page;
    click_layout_button(view(), services(), 2);
    EXPECT_EQ(view().layout, Layout::SideBySide);
    EXPECT_EQ(window.prefs.layout, Layout::SideBySide);
    click_layout_button(view(), services(), 1);
    EXPECT_EQ(view().layout, Layout::Redline);
    // There are three buttons, at positions 0 to 2. A position past them is ignored and the layout
    // of the last valid click stays.
    click_layout_button(view(), services(), 7);
    EXPECT_EQ(view().layout, Layout::Redline);
}

class NoteInputs : public ComparisonArea {
protected:
    void SetUp() override {
        testing::open_comparison(view(), testing::sample());
        // The review is given a file in the test's own folder, which does not exist until the
        // first save. That lets review_saved() tell a save from a pending one just by looking for
        // the file.
        view().review_state.location = ReviewLocation{folder.path / "review.json", "a.docx", "b.docx", {}};
    }

    bool review_saved() const { return fs::exists(folder.path / "review.json"); }

    test::TempDir folder;
};

TEST_F(NoteInputs, TypingStoresTheNoteAndSavesTheReviewAfterThePause) {
    // A note belongs to the current change, so one has to be current before typing; the text then
    // lands in the entry of change 0.
    make_change_current(view(), 0);
    note_input_edited(view(), services(), InputEvent::TextChanged, "check");
    // Each event carries the whole text of the input, not just the added characters, so the second
    // call replaces "check" rather than adding to it.
    note_input_edited(view(), services(), InputEvent::TextChanged, "check the cap ");
    EXPECT_EQ(view().review_state.review.entries.at(0).note, "check the cap ");  // not trimmed
    EXPECT_EQ(view().note_input, "check the cap ");
    // Both edits happen at 0 ms on the fake clock, so the save is due at 400 ms: 399 is just short
    // of it and one more millisecond reaches it.
    window.advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(review_saved());
    window.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(review_saved());
    const Result<std::string> saved = read_file(folder.path / "review.json");
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("check the cap "), std::string::npos);

    // Enter, focus and blur store nothing; without a current change typing changes nothing.
    note_input_edited(view(), services(), InputEvent::Enter, "other");
    note_input_edited(view(), services(), InputEvent::Blur, "other");
    EXPECT_EQ(view().review_state.review.entries.at(0).note, "check the cap ");
    view().current_change.reset();
    note_input_edited(view(), services(), InputEvent::TextChanged, "stray");
    EXPECT_EQ(view().review_state.review.entries.at(0).note, "check the cap ");
    // The stray typing must not leave a save waiting either, as no review was changed by it.
    EXPECT_EQ(window.pending_timers(), 0u);
}

TEST_F(NoteInputs, MovingBetweenChangesRewritesTheInputsWithoutEditingTheReview) {
    ReviewState& state = view().review_state;
    // The review is filled directly, not through the input handlers, so that no save is waiting
    // when the moves between changes begin.
    set_change_note(state.review, 0, "cap");
    const std::uint32_t group = *add_review_group(state.review, "Payment");
    set_changes_group(state.review, {0, 3}, group);
    state.review.groups.front().rationale = "agreed in the call";
    // A full copy, taken after the set-up and before the first move, so that the comparison at the
    // end catches a change to any compared part of the review, not just to notes and rationales.
    const Review before = state.review;
    const std::uint64_t counter = state.edit_counter;

    make_change_current(view(), 0);
    EXPECT_EQ(view().note_input, "cap");
    EXPECT_EQ(view().rationale_input, "agreed in the call");
    // The same group on another change shows the same rationale; no note there.
    make_change_current(view(), 3);
    EXPECT_EQ(view().note_input, "");
    EXPECT_EQ(view().rationale_input, "agreed in the call");
    make_change_current(view(), 4);
    EXPECT_EQ(view().rationale_input, "");
    // Both flags must be down again once the inputs have been rewritten, and the unchanged counter
    // and empty timer list below show that the rewriting was not taken for typing.
    EXPECT_FALSE(view().syncing_note || view().syncing_rationale);
    EXPECT_EQ(state.review, before);
    EXPECT_EQ(state.edit_counter, counter);
    EXPECT_EQ(window.pending_timers(), 0u);
}

TEST_F(NoteInputs, TheRationaleIsTheGroupsAndNeedsAGroup) {
    ReviewState& state = view().review_state;
    const std::uint32_t group = *add_review_group(state.review, "Payment");
    set_changes_group(state.review, {0, 3}, group);

    make_change_current(view(), 4);  // in no group
    rationale_input_edited(view(), services(), InputEvent::TextChanged, "why");
    EXPECT_EQ(state.review.groups.front().rationale, "");
    EXPECT_EQ(window.pending_timers(), 0u);

    make_change_current(view(), 0);
    // The line break at the end is kept, both in the group and in the input of another change of
    // that group.
    rationale_input_edited(view(), services(), InputEvent::TextChanged, "why\n");
    EXPECT_EQ(state.review.groups.front().rationale, "why\n");
    make_change_current(view(), 3);
    EXPECT_EQ(view().rationale_input, "why\n");
    window.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(review_saved());

    // A group that was removed leaves the input empty and takes no typing.
    remove_review_group(state.review, group);
    set_change_group(state.review, 0, std::nullopt);
    // Puts the number of the removed group back on the entry by hand, so that the change points to
    // a group that no longer exists. The lookup has to cope with that as it does with no group at
    // all.
    state.review.entries[0].group = group;
    make_change_current(view(), 0);
    EXPECT_EQ(view().rationale_input, "");
    rationale_input_edited(view(), services(), InputEvent::TextChanged, "lost");
    // Typing for a missing group must not create it again.
    EXPECT_TRUE(state.review.groups.empty());
}

// What a command prints on its standard output; none when it cannot be run.
std::optional<std::string> command_output(const std::string& command) {
    // The command goes through the shell, so redirections and && work, and paths with spaces have
    // to be quoted by the caller.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // Output counts only when the command ends with status 0; after a failure even text already
    // read is dropped and the result is empty.
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

// The legend of the window's comparison counts what the PDF report's cover
// counts for the same pair: the four tiles, read back from the page.
TEST(ComparisonAreaLegend, CountsWhatTheReportCoverCounts) {
    // Only whether there is a result matters here. When the tool is not found, the shell's &&
    // chain ends with a status other than 0, which command_output turns into none.
    if (!command_output("command -v pdftotext >/dev/null && echo yes"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the report's cover is not read";
    test::TempDir folder;
    // Set before the window state is built, so that reviews are looked for in the temporary folder
    // and not among those of the user running the test.
    testing::Environment env({{"VANTOREL_REVIEWS_DIR", (folder.path / "reviews").string()}});
    const fs::path original = folder.path / "Offer v1.docx";
    const fs::path revised = folder.path / "Offer v2.docx";
    fs::copy_file(testing::kFixtures / "offer-original.docx", original);
    fs::copy_file(testing::kFixtures / "offer-revised.docx", revised);

    testing::FakeWindow window;
    window.view = build_app_view({original, revised}, std::nullopt, window.services());
    // Building the view only queues the comparison; it is done once the jobs have run, so its
    // result must not be read earlier.
    window.run_jobs();
    ASSERT_EQ(window.view.comparison.kind, ComparisonState::Kind::Done) << window.view.comparison.message;
    const ComparisonAreaModel area = comparison_area_model(window.view);
    ASSERT_TRUE(area.shown);

    const fs::path pdf = folder.path / "report.pdf";
    const Result<CompareOptions> options = compare_options("vantorel", "2024-07-01T00:00:00Z", true);
    ASSERT_TRUE(options);
    ASSERT_TRUE(test::compare_and_write(original, revised, std::nullopt, pdf, *options, {}));
    // Only the first page is read, and -layout keeps the columns side by side, which the pattern
    // below needs to find four numbers on one line. The final dash sends the text to standard
    // output.
    const std::optional<std::string> cover = command_output("pdftotext -layout -f 1 -l 1 '" + pdf.string() + "' -");
    ASSERT_TRUE(cover);
    // The tiles: a line of four numbers over the line of their labels.
    std::smatch tiles;
    ASSERT_TRUE(std::regex_search(
        *cover, tiles,
        std::regex(R"((\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\n\s*Insertions\s+Deletions\s+Moves\s+Formatting)")))
        << *cover;
    // Index 0 is the whole match, so the four tiles are 1 to 4. The matches point into the text of
    // cover, which has to live as long as this function is used.
    const auto count = [&](int i) { return static_cast<std::uint64_t>(std::stoull(tiles[i].str())); };
    const ChangeCounts shown = *window.view.comparison.done->counts;
    EXPECT_EQ((std::array{shown.insertions, shown.deletions, shown.moves, shown.formatting_changes}),
              (std::array{count(1), count(2), count(3), count(4)}));
    // Guards against an empty agreement: four zeros on both sides would pass the comparison above
    // without showing anything.
    EXPECT_GT(shown.insertions + shown.deletions, 0u);
    // The legend says the same, zero counts left out, and its tooltip has all four.
    EXPECT_EQ(area.status.legend_tooltip,
              fmt::format("{} insertion{}, {} deletion{}, {} move{}, {} formatting change{}", count(1),
                          count(1) == 1 ? "" : "s", count(2), count(2) == 1 ? "" : "s", count(3),
                          count(3) == 1 ? "" : "s", count(4), count(4) == 1 ? "" : "s"));
    // The legend has one item for each count other than zero, so counts of 3, 1, 0 and 2 would
    // make three items.
    std::size_t items = 0;
    for (int i = 1; i <= 4; ++i) items += count(i) != 0 ? 1 : 0;
    EXPECT_EQ(area.status.legend.size(), items);
}

}  // namespace
}  // namespace vantorel
