// What the comparison area says of the comparison: the empty state's title
// and hint by the state, the legend of the counts, the change counter.

#include "ui/window/window_views/comparison_status.h"
#include "ui/window/window_views/toolbar.h"

#include <gtest/gtest.h>

#include "app_fixtures.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

using testing::kFixtures;

// Makes a view whose comparison is done with the given counts. The default ComparisonView is
// needed: a done comparison with no shown view counts as one that cannot be shown, and its title
// would take the place of the legend and counter.
WindowState shown_with(ChangeCounts counts) {
    WindowState view;
    AppliedComparison done;
    done.counts = counts;
    // The members are the kind, the message and the result. The message stays empty because it
    // carries the text of a failure.
    view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, done};
    view.shown_view = std::make_shared<const ComparisonView>();
    return view;
}

// One view is led through the states in turn, and each step keeps what the earlier ones set, so
// the order of the steps matters.
TEST(ComparisonStatus, TheEmptyStateTellsTheStateAndHowToStart) {
    WindowState view;
    ComparisonStatusModel model = comparison_status(view);
    EXPECT_EQ(model.title, "Choose the original document.");
    EXPECT_TRUE(model.hint.starts_with("Drop two Word documents or two PowerPoint presentations on the window"));
    EXPECT_FALSE(model.counter);

    view.original_path = kFixtures / "offer-original.docx";
    model = comparison_status(view);
    EXPECT_EQ(model.title, "Choose the revised document.");
    EXPECT_TRUE(model.hint.starts_with("Choose the second document to compare the two, or press Review"));
    // The lone document's hint comes before the project's.
    view.project_pane.project = Project{};
    EXPECT_TRUE(comparison_status(view).hint.starts_with("Choose the second document"));

    view.revised_path = kFixtures / "offer-revised.docx";
    // The project is still open here and its hint wins over the one for the Explorer entry, which
    // appears once the project is reset below.
    view.explorer_entry = RegisteredCommand{};
    model = comparison_status(view);
    EXPECT_EQ(model.title, "The changes will be listed here after comparing.");
    EXPECT_TRUE(model.hint.starts_with("Click a version in the project pane: the first click fills the original"));
    // With both slots full a click does not start afresh: the hint says what it does.
    EXPECT_NE(model.hint.find("each later click replaces the revised one (Shift+click: the original)"),
              std::string::npos);
    view.project_pane.project.reset();
    EXPECT_TRUE(comparison_status(view).hint.starts_with("Right-click two Word documents"));

    // Both paths stay set, so the running state alone takes the place of the earlier title and
    // hint.
    view.comparison.kind = ComparisonState::Kind::Running;
    model = comparison_status(view);
    EXPECT_EQ(model.title, "Comparing\u2026");
    EXPECT_EQ(model.hint, "");

    // A failure is told in words, the reader's own in the tooltip, and no bar.
    const std::string unreadable =
        "cannot open " + view.revised_path->string() + ": not a zip archive: no end of central directory record";
    // The message holds the full path, the title just the file name. The message as it came is
    // kept for the tooltip.
    view.comparison = ComparisonState{ComparisonState::Kind::Failed, unreadable, {}};
    model = comparison_status(view);
    EXPECT_EQ(model.title, "offer-revised.docx could not be opened");
    EXPECT_EQ(model.hint,
              "It is not a Word document or a PowerPoint presentation, or it is damaged: open it in Word and save it "
              "again, or choose another document.");
    EXPECT_EQ(model.title_tooltip, unreadable);
    EXPECT_TRUE(toolbar_alerts(view).empty());

    // Done, but the redline could not be read back for showing.
    view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, AppliedComparison{}};
    // No step has set shown_view, which is what separates this from a comparison with a result to
    // show.
    EXPECT_EQ(comparison_status(view).title, "The redline cannot be shown here; save it and open it in Word.");
}

TEST(ComparisonStatus, AFailureSaysWhichDocumentAndWhyInWords) {
    WindowState view;
    view.original_path = "/m/Lease v1.docx";
    view.revised_path = "/m/Lease v2.docx";
    struct Case {
        std::string message;
        FailureWords words;
    };
    // The path inside a message picks the document: the first row names the original, the second
    // the revised one. The third row's hint is the message itself with a capital and a full stop,
    // and the last row shows the words for a message of no known form.
    const Case cases[] = {
        {"cannot open /m/Lease v1.docx: No such file or directory",
         {"Lease v1.docx could not be opened",
          "It is not there any more: open it in Word and save it again, or choose another document."}},
        {"cannot open /m/Lease v2.docx: not a Word document or PowerPoint presentation",
         {"Lease v2.docx could not be opened",
          "It is not a Word document or a PowerPoint presentation, or it is damaged: open it in Word and save it "
          "again, or choose another document."}},
        {"cannot compare a Word document with a PowerPoint presentation: both documents must be Word documents or "
         "both PowerPoint presentations",
         {"These two cannot be compared",
          "Cannot compare a Word document with a PowerPoint presentation: both documents must be Word documents or "
          "both PowerPoint presentations."}},
        {"the comparison panicked",
         {"The comparison stopped on an unexpected error",
          "Compare again; if it stops again, the documents hold something Vantorel cannot compare yet."}},
        {"something else",
         {"The documents could not be compared", "Choose other documents, or open them in Word and save them again."}},
    };
    for (const Case& c : cases) EXPECT_EQ(failure_words(view, c.message), c.words) << c.message;
}

TEST(ComparisonStatus, TheLegendLeavesOutZeroCountsAndItsTooltipHasAllFour) {
    // The first four counts are insertions, deletions, moves and formatting changes. A legend item
    // keeps its place among them: moves stay number 2 although the deletions before them are left
    // out.
    ComparisonStatusModel model = comparison_status(shown_with({1, 0, 2, 0, 0, 0}));
    EXPECT_EQ(model.title, "");
    EXPECT_EQ(model.legend, (std::vector<LegendItem>{{0, "1 insertion"}, {2, "2 moves"}}));
    EXPECT_EQ(model.legend_tooltip, "1 insertion, 0 deletions, 2 moves, 0 formatting changes");
    EXPECT_FALSE(model.no_differences);
    model = comparison_status(shown_with({}));
    EXPECT_TRUE(model.legend.empty());
    EXPECT_TRUE(model.no_differences);
}

TEST(ComparisonStatus, TheCounterFollowsTheCurrentChangeAndTheFilter) {
    // The counter goes by the rows of the shown view and not by the counts: three insertions are
    // counted here, yet with no rows it says "No changes".
    WindowState view = shown_with({3, 0, 0, 0, 0, 0});
    EXPECT_EQ(comparison_status(view).counter, "No changes");
    // Replaces the shown view by one with that many change rows. The rows' values do not matter to
    // the counter, their number does.
    const auto with_changes = [&](std::size_t count) {
        auto shown = std::make_shared<ComparisonView>();
        shown->change_rows.assign(count, 0);
        view.shown_view = shown;
    };
    with_changes(1);
    EXPECT_EQ(comparison_status(view).counter, "1 change");
    with_changes(7);
    EXPECT_EQ(comparison_status(view).counter, "7 changes");
    // The current change is counted from zero, so 2 is told as "Change 3".
    view.current_change = 2;
    EXPECT_EQ(comparison_status(view).counter, "Change 3 of 7");
    view.review_state.filter.hide_reviewed = true;
    view.review_state.visible = {true, false, true, false, true};  // the last two lie beyond: they pass
    // Changes 0, 2, 4, 5 and 6 pass, five in all, and the current one, 2, is the second of them.
    EXPECT_EQ(comparison_status(view).counter, "Change 2 of 5 shown");
    view.current_change = 1;  // filtered out
    // Change 1 has no place among those shown, so the counter gives the totals alone.
    EXPECT_EQ(comparison_status(view).counter, "5 of 7 shown");
    // A document reviewed alone has no counter.
    view.comparison.done->request.review_alone = true;
    EXPECT_FALSE(comparison_status(view).counter);
}

}  // namespace
}  // namespace vantorel
