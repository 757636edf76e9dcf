// The comparison area's helpers and the small lists beside them: the
// legend line, the redline's caveats, the overview marks and their click,
// the rows of listed text comments, dropped folders, the
// folder pane's order, Word comments that copy text comments, and whether a
// view changes without its formatting marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "fake_services.h"
#include "outputs/comment_export/export.h"
#include "support/base/file.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/project_issues/project_issues.h"
#include "ui/window/window_views/area_helpers.h"
#include "ui/window/window_views/toolbar.h"
#include "ui_fixture.h"
#include "use_cases/comments_case/copied_comments.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Exercises the helpers around the comparison area on small hand-built inputs and compares whole
// results, so a changed order, text or number shows up as a failure. Many tests loop over a table
// of cases and name the failing one. The overview tests share a fixture of ten rows in which the
// change number and the row number drift apart, because three changes lie on one row. The folder
// tests work on real files under the test's own folder. The last tests build documents and view
// models and compare them member by member.
TEST(AreaHelpersLegend, EveryCountWithItsNounSingularOnlyForOne) {
    struct Case {
        ChangeCounts counts;
        std::string text;
    };
    // The first four numbers are insertions, deletions, moves and formatting changes, and 0 takes
    // the plural like 12 does. The last two have no place in the legend: {12, 3, 0, 2, 5, 5} gives
    // a text without a 5. They feed the toolbar's warnings, which the next test checks.
    const Case cases[] = {
        {{1, 0, 2, 1, 0, 0}, "1 insertion, 0 deletions, 2 moves, 1 formatting change"},
        {{0, 1, 1, 0, 0, 0}, "0 insertions, 1 deletion, 1 move, 0 formatting changes"},
        {{12, 3, 0, 2, 5, 5}, "12 insertions, 3 deletions, 0 moves, 2 formatting changes"},
    };
    for (const Case& c : cases) EXPECT_EQ(change_count_text(c.counts), c.text);
}

TEST(AreaHelpersLegend, TheToolbarWarnsOfEachCaveatAfterAFailedSave) {
    WindowState view;
    AppliedComparison done;
    // The fifth and sixth counts are the caveats: 3 becomes the warning on unsupported content and
    // 2 the one on header and footer stories. The single insertion in front raises no alert.
    done.counts = ChangeCounts{1, 0, 0, 0, 3, 2};
    done.redline_save = RedlineSave{RedlineSave::Kind::SaveFailed, {}, true, "cannot write /x.docx"};
    done.view_error = "the redline has no body";
    view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, done};
    view.layout = Layout::Redline;
    // The whole list is compared, so the order counts: the failed save as an error first, then the
    // warnings numbered from 0, then the view's error. The messages of the save and of the view
    // end up in the last field, the detail, beside a fixed title.
    const std::vector<ToolbarAlert> expected{
        {"save-failed", AlertKind::Error, "Could not save the redline", "cannot write /x.docx"},
        {"warning-0", AlertKind::Warning, "3 blocks of unsupported content were carried over without tracking", ""},
        {"warning-1", AlertKind::Warning,
         "2 header/footer stories belong to sections only the original has and are not shown", ""},
        {"view-error", AlertKind::Warning, "The redline cannot be shown here; save it and open it in Word.",
         "the redline has no body"},
    };
    EXPECT_EQ(toolbar_alerts(view), expected);
}

// Ten paragraph rows, all shown; the changes, numbered from 0, and their rows:
//   0 inserted (row 1), 1 deleted (row 3), 2 moved from (row 4), 3 moved to
//   (row 5), 4 to 6 three parts of row 6 (inserted first), 7 formatting
//   only (row 8), 8 inserted (row 9). Row 7 is listed with change-free text
//   but no change.
class AreaHelpersOverview : public ::testing::Test {
protected:
    void SetUp() override {
        auto shown = std::make_shared<ComparisonView>();
        const auto paragraph = [](std::vector<DisplayRun> runs) {
            DisplayParagraph p;
            p.runs = std::move(runs);
            return ViewRow{ViewRow::Paragraph{std::move(p)}};
        };
        // The marked run comes second, after a plain one, so a helper that looked just at a row's
        // first run would find no mark in these rows.
        const auto marked = [&](RevisionMark mark) { return paragraph({{"plain", false, {}}, {"x", false, mark}}); };
        shown->rows = {
            paragraph({{"p0", false, {}}}),
            marked(RevisionMark::Inserted),
            paragraph({{"p2", false, {}}}),
            marked(RevisionMark::Deleted),
            marked(RevisionMark::MovedFrom),
            marked(RevisionMark::MovedTo),
            paragraph({{"a", false, RevisionMark::Inserted}, {"b", true, {}}, {"c", false, RevisionMark::Deleted}}),
            paragraph({{"p7", false, {}}}),
            paragraph({{"bold", true, {}}}),
            marked(RevisionMark::Inserted)};
        // The index is the change and the value its row, in ascending order. Row 6 stands three
        // times for changes 4, 5 and 6, which is why change 7 sits on row 8 and not on row 5 or 7.
        shown->change_rows = {1, 3, 4, 5, 6, 6, 6, 8, 9};
        // One empty record per change keeps this list parallel to change_rows; the marks tested
        // here need no details of a change.
        shown->change_parts.resize(shown->change_rows.size());
        view().shown_view = shown;
        view().full_view = shown;
        std::vector<ShownRow> rows;
        // Shown row i is view row i with no gaps between, so in this fixture a position on the
        // strip and a row of the view are the same number. The test with gaps builds its own list.
        for (std::size_t i = 0; i < shown->rows.size(); ++i) rows.push_back(ShownRow{ShownRow::Row{i}});
        view().shown_rows = std::make_shared<const std::vector<ShownRow>>(std::move(rows));
        // Takes its length from the shown rows, so it has to come after they are set. The click
        // test later reads the row to reveal from this list.
        reset_row_list(view().row_list, view().shown_rows->size());
        // The colours differ in one component alone, which is enough to tell from a mark which
        // entry of the palette it took.
        palette_.inserted = {1, 0, 0, 255};
        palette_.deleted = {2, 0, 0, 255};
        palette_.moved = {3, 0, 0, 255};
        palette_.formatting = {4, 0, 0, 255};
    }

    WindowState& view() { return window.view; }

    // Hands over the row together with its position and the number of shown rows, since the place
    // on the strip is worked out from the last two. Returns nothing for a row without a mark.
    std::optional<OverviewMark> mark_of_row(std::size_t row) {
        return render_overview_marks((*view().shown_rows)[row], row, view().shown_rows->size(), *view().shown_view,
                                     view(), palette_);
    }

    testing::FakeWindow window;
    PanelPalette palette_;
};

TEST_F(AreaHelpersOverview, EachKindOfRowTakesItsColour) {
    struct Case {
        std::size_t row;
        std::size_t change;
        RevisionMark kind;
        kit::Rgba colour;
    };
    // Row and change agree nowhere in this table: row 4 carries change 2 and row 8 change 7. Both
    // ends of a move share one colour. A formatting change has the kind None, because its run is
    // flagged as reformatted but bears no revision mark.
    const Case cases[] = {
        {1, 0, RevisionMark::Inserted, palette_.inserted}, {3, 1, RevisionMark::Deleted, palette_.deleted},
        {4, 2, RevisionMark::MovedFrom, palette_.moved},   {5, 3, RevisionMark::MovedTo, palette_.moved},
        {8, 7, RevisionMark::None, palette_.formatting},   {9, 8, RevisionMark::Inserted, palette_.inserted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::optional<OverviewMark> mark = mark_of_row(c.row);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->change, c.change);
        // The id is built from the change, not from the row, so it goes on naming the same change
        // when the rows around it are folded away.
        EXPECT_EQ(mark->id, (CardElementId{"overview-mark", c.change}));
        EXPECT_EQ(mark->kind, c.kind);
        EXPECT_EQ(mark->colour, c.colour);
        // No change is current in this test, so the marks keep their normal size.
        EXPECT_FALSE(mark->large);
        // The top is the row's position divided by the number of shown rows: row 3 of ten lies at
        // 0.3.
        EXPECT_DOUBLE_EQ(mark->top, static_cast<double>(c.row) / 10.0);
    }
    // The last of ten rows sits at 90 % of the strip.
    EXPECT_DOUBLE_EQ(mark_of_row(9)->top, 0.9);
    // Rows without changes have none.
    for (std::size_t row : {0u, 2u, 7u}) EXPECT_FALSE(mark_of_row(row)) << row;
}

TEST_F(AreaHelpersOverview, TheCurrentChangeOfARowIsDrawnLargeAndFilteredChangesAreSkipped) {
    struct Case {
        const char* name;
        std::vector<bool> shown;  // the review filter's flags
        std::optional<std::size_t> current;
        std::optional<std::size_t> change;  // none: no mark
        bool large;
    };
    // An empty list of flags filters nothing out. A current change on the row wins over the first
    // one that passes, even when the filter leaves it out: with flags 1, 1, 1, 1, 0, 0, 1 and
    // change 5 current, the mark is for 5 and large. Once none of changes 4 to 6 passes, the row
    // has no mark, and being current does not bring it back. The flags end at change 6 because row
    // 6 has no later one.
    const Case cases[] = {
        {"the first shown change of the row", {}, std::nullopt, 4, false},
        {"the current change lies on the row", {}, 5, 5, true},
        {"only 6 passes, 5 is current", {1, 1, 1, 1, 0, 0, 1}, 5, 5, true},
        {"only 6 passes, none current", {1, 1, 1, 1, 0, 0, 1}, std::nullopt, 6, false},
        {"only 6 passes, another row's change current", {1, 1, 1, 1, 0, 0, 1}, 0, 6, false},
        {"all of the row filtered out, even the current one", {1, 1, 1, 1, 0, 0, 0}, 5, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().review_state.visible = c.shown;
        view().current_change = c.current;
        const std::optional<OverviewMark> mark = mark_of_row(6);
        ASSERT_EQ(mark.has_value(), c.change.has_value());
        if (!mark) continue;
        EXPECT_EQ(mark->change, *c.change);
        EXPECT_EQ(mark->id.number, c.change);
        EXPECT_EQ(mark->large, c.large);
        // Row 6 starts with an inserted run and ends with a deleted one. The kind stays Inserted
        // whichever of its changes is chosen, so it follows the row and not the change the mark
        // stands for.
        EXPECT_EQ(mark->kind, RevisionMark::Inserted);
    }
}

TEST_F(AreaHelpersOverview, TheStripHasOneMarkPerMarkedRowAndGapsHaveNone) {
    std::vector<OverviewMark> strip;
    extend_overview_marks(strip, *view().shown_rows, *view().shown_view, view(), palette_);
    std::vector<std::size_t> changes;
    for (const OverviewMark& mark : strip) changes.push_back(mark.change);
    // Changes 5 and 6 are missing because they share row 6 with change 4, and a row adds one mark
    // at most.
    EXPECT_EQ(changes, (std::vector<std::size_t>{0, 1, 2, 3, 4, 7, 8}));

    // Gaps count among the shown rows but have no mark; a row with a change
    // recorded but no change mark has none either.
    const std::vector<ShownRow> rows = {ShownRow{ShownRow::Gap{3}}, ShownRow{ShownRow::Row{3}},
                                        ShownRow{ShownRow::Gap{2}}, ShownRow{ShownRow::Row{8}}};
    // A copy, so that the fixture's view keeps its formatting flag. In the copy change_rows still
    // puts change 7 on row 8, but the row's run no longer shows that anything changed.
    auto unmarked = std::make_shared<ComparisonView>(*view().shown_view);
    std::get<ViewRow::Paragraph>(unmarked->rows[8].value).paragraph.runs[0].formatting_changed = false;
    // The marks are appended to what the vector holds, so the seven from above have to go first.
    strip.clear();
    extend_overview_marks(strip, rows, *unmarked, view(), palette_);
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0].change, 1u);
    // Row 3 is the second of four shown rows, which gives 1 / 4. The gap before it counts as one
    // position, although it stands for three hidden rows.
    EXPECT_DOUBLE_EQ(strip[0].top, 0.25);
}

TEST_F(AreaHelpersOverview, AClickMakesTheChangeCurrentWithItsNoteAndRevealsItsRow) {
    ChangeEntry entry;
    entry.note = "check the cap";
    entry.group = 7;
    // Two numberings meet here: the key 7 is the change, while entry.group holds the id of a
    // group, looked up in the list of groups to find the rationale. That both are 7 is chance.
    view().review_state.review.entries[7] = entry;
    GroupEntry group;
    group.id = 7;
    group.rationale = "agreed";
    view().review_state.review.groups.push_back(group);
    view().focus = Focus::Other;
    click_overview_mark(view(), window.services(), 7);
    EXPECT_EQ(view().current_change, 7u);
    EXPECT_EQ(view().note_input, "check the cap");
    EXPECT_EQ(view().rationale_input, "agreed");
    EXPECT_FALSE(view().syncing_note || view().syncing_rationale);
    // Change 7 lies on row 8, and with no gaps that is also its position in the list.
    EXPECT_EQ(view().row_list.reveal, 8u);
    EXPECT_EQ(window.redraws, 1);

    // A change the shown view does not have changes nothing.
    view().row_list.reveal.reset();
    // The nine changes are numbered 0 to 8, so 9 is the first one past the end. The row to reveal
    // was emptied beforehand, as a leftover 8 would hide whether this click set one. The redraw
    // count stays at the 1 of the first click.
    click_overview_mark(view(), window.services(), 9);
    EXPECT_EQ(view().current_change, 7u);
    EXPECT_FALSE(view().row_list.reveal);
    EXPECT_EQ(window.redraws, 1);
}

TEST(AreaHelpersLists, TheRowsOfTheListedCommentsInListOrder) {
    // Builds a placement whose kind agrees with its row: in the text with a row, not in the text
    // without one.
    const auto placed = [](std::uint32_t id, std::optional<std::size_t> row) {
        CommentPlacement placement;
        placement.comment = id;
        placement.row = row;
        placement.kind = row ? CommentPlacement::Kind::InText : CommentPlacement::Kind::NotInText;
        return placement;
    };
    const std::vector<CommentPlacement> placements = {placed(1, 9), placed(2, 4), placed(3, std::nullopt), placed(4, 4),
                                                      placed(5, 0)};
    // Comment 3 has no row and drops out, while row 4 appears twice because two comments lie on
    // it; duplicates are not merged.
    EXPECT_EQ(commented_rows(placements, {1, 2, 3, 4, 5}), (std::vector<std::size_t>{9, 4, 4, 0}));
    // The order is that of the placements and not of the ids asked for: comment 2 stands before
    // comment 5 in the list, so row 4 comes before row 0.
    EXPECT_EQ(commented_rows(placements, {5, 2}), (std::vector<std::size_t>{4, 0}));
    EXPECT_TRUE(commented_rows(placements, {}).empty());
    EXPECT_TRUE(commented_rows({}, {1}).empty());

    // The listed comments: a resolved one only while resolved ones are shown.
    TextReview review;
    EXPECT_TRUE(listed_comment_ids(review).empty());
    review.store = CommentFile{};
    review.store->comments.resize(2);
    review.store->comments[0].id = 1;
    review.store->comments[1].id = 2;
    // Having a value here is what makes the comment resolved; its contents can stay at their
    // defaults.
    review.store->comments[1].resolved = Resolved{};
    EXPECT_EQ(listed_comment_ids(review), (std::unordered_set<std::uint32_t>{1}));
    review.show_resolved = true;
    EXPECT_EQ(listed_comment_ids(review), (std::unordered_set<std::uint32_t>{1, 2}));
}

class AreaHelpersFolders : public testing::FolderTest {};

TEST_F(AreaHelpersFolders, OnlyRealFoldersAmongDroppedPathsAreKept) {
    fs::create_directories(root_ / "Matter" / "Offer");
    fs::create_directories(root_ / "Other");
    ASSERT_TRUE(write_file(root_ / "a.docx", "x"));
    fs::create_directory_symlink(root_ / "Other", root_ / "link-to-folder");
    const std::vector<fs::path> dropped = {root_ / "Other", root_ / "a.docx", root_ / "missing",
                                           root_ / "link-to-folder", root_ / "Matter" / "Offer"};
    // The kept folders stay in the order they were dropped, and a nested one counts as much as one
    // at the top. The file and the missing path go, and so does the symbolic link, although it
    // leads to a folder that is kept.
    EXPECT_EQ(dropped_folders(dropped), (std::vector<fs::path>{root_ / "Other", root_ / "Matter" / "Offer"}));
    EXPECT_TRUE(dropped_folders({}).empty());
}

TEST(AreaHelpersFolderOrder, EntriesByNameOrByTime) {
    using Time = fs::file_time_type;
    // Fixed points one and two hours after the clock's epoch; nothing but their order matters.
    const Time early = Time(std::chrono::hours(1));
    const Time late = Time(std::chrono::hours(2));
    const auto order = [](std::vector<BrowserEntry> entries, BrowserKey key, bool descending) {
        // The direction is handed to the comparison instead of reversing the sorted list. A stable
        // sort leaves equal entries in input order, which has v10 before V3 at the same time, so
        // V3 coming first in the results proves that the comparison itself settles ties by name.
        std::stable_sort(entries.begin(), entries.end(), [&](const BrowserEntry& a, const BrowserEntry& b) {
            return compare_browser_entries(a, b, {key, descending}) < 0;
        });
        std::vector<std::string> names;
        for (const BrowserEntry& entry : entries) names.push_back(entry.name);
        return names;
    };
    using Names = std::vector<std::string>;
    // V3 has to land between v2 and v10, so letter case is ignored and digits count as a number.
    // Compared byte by byte, the capital would put V3 in front of a.docx, and v10 would come
    // before v2.
    const std::vector<BrowserEntry> entries = {
        {"v10.docx", {}, early}, {"b.docx", {}, std::nullopt}, {"v2.docx", {}, late},
        {"V3.docx", {}, early},  {"a.docx", {}, std::nullopt},
    };
    struct Case {
        const char* name;
        BrowserKey sort;
        bool descending;
        Names names;
    };
    const Case cases[] = {
        {"names, numbers by value", BrowserKey::Name, false,
         Names{"a.docx", "b.docx", "v2.docx", "V3.docx", "v10.docx"}},
        {"names reversed", BrowserKey::Name, true, Names{"v10.docx", "V3.docx", "v2.docx", "b.docx", "a.docx"}},
        // Untimed first, then oldest first; equal times by name.
        {"times", BrowserKey::Modified, false, Names{"a.docx", "b.docx", "V3.docx", "v10.docx", "v2.docx"}},
        // Newest first, then the untimed; names are never reversed.
        {"times reversed", BrowserKey::Modified, true, Names{"v2.docx", "V3.docx", "v10.docx", "a.docx", "b.docx"}},
    };
    for (const Case& c : cases) EXPECT_EQ(order(entries, c.sort, c.descending), c.names) << c.name;
}

class AreaHelpersFolderPane : public testing::FolderTest {};

TEST_F(AreaHelpersFolderPane, TheListedFolderIsSortedNewestFirstWithTiesByName) {
    const auto now = fs::file_time_type::clock::now();
    // Offsets in minutes from one common moment. The two files at 0 tie on purpose, and v10 is
    // written first, so the order of creation cannot pass for the order by name.
    const std::pair<const char*, int> files[] = {{"v10.docx", 0}, {"v2.docx", 0}, {"new.docx", 60}, {"old.docx", -60}};
    for (const auto& [name, minutes] : files) {
        ASSERT_TRUE(write_file(root_ / name, "x"));
        // Set explicitly, because files written one after another would get times of their own and
        // the tie would be lost.
        fs::last_write_time(root_ / name, now + std::chrono::minutes(minutes));
    }
    FolderBrowser browser;
    browser.sort = {BrowserKey::Modified, true};
    set_browser_folder(browser, root_);
    EXPECT_EQ(testing::listed_documents(browser),
              (std::vector<fs::path>{root_ / "new.docx", root_ / "v2.docx", root_ / "v10.docx", root_ / "old.docx"}));
}

// Word comments as a copy with comments writes the stored text comments.
class AreaHelpersCopiedComments : public ::testing::Test {
protected:
    static TextComment text_comment(std::string author, std::string text, std::vector<std::string> tags = {}) {
        TextComment comment;
        comment.author = std::move(author);
        comment.text = std::move(text);
        comment.tags = std::move(tags);
        return comment;
    }

    // reply_to is an index into the list the comment is placed in, not an id, which is why
    // dropping comments means renumbering the replies that stay.
    static PlacedComment placed(std::string author, std::string text, std::optional<std::size_t> reply_to = {}) {
        PlacedComment comment;
        comment.author = std::move(author);
        comment.text = std::move(text);
        comment.reply_to = reply_to;
        return comment;
    }

    static std::vector<std::string> texts(const std::vector<PlacedComment>& comments) {
        std::vector<std::string> out;
        for (const PlacedComment& comment : comments) out.push_back(comment.text);
        return out;
    }

    static std::vector<std::optional<std::size_t>> parents(const std::vector<PlacedComment>& comments) {
        std::vector<std::optional<std::size_t>> out;
        for (const PlacedComment& comment : comments) out.push_back(comment.reply_to);
        return out;
    }
};

TEST_F(AreaHelpersCopiedComments, CopiesGoWithTheirRepliesAndTheRestAreRenumbered) {
    const TextComment price = text_comment("Ann", "Check the price", {"Pricing"});
    // The text to look for comes from the function that words a text comment for Word, so the test
    // does not depend on how author, text and tags are put together.
    const std::string copy = word_comment_text(price);
    const std::vector<PlacedComment> word = {
        placed("Ann", "Their own"),              // 0 kept
        placed("Ann", "\n  " + copy + " \n"),    // 1 the copy, trimmed
        placed("Bob", "Agreed", 1),              // 2 reply to the copy
        placed("Cy", "And again", 2),            // 3 reply to a dropped reply: stands alone
        placed("Bob", copy),                     // 4 the same text by another author
        placed("Ann", "Their reply", 0),         // 5 reply to a kept comment
        placed("Bob", "Reply to the other", 4),  // 6
    };
    const std::vector<PlacedComment> kept = drop_copied_word_comments(word, {price});
    EXPECT_EQ(texts(kept),
              (std::vector<std::string>{"Their own", "And again", copy, "Their reply", "Reply to the other"}));
    // Comments 1 and 2 go, so old 0, 3, 4, 5 and 6 become 0 to 4. The last one replied to old 4,
    // which is now 2; the fourth still replies to 0; the second lost its parent and has none.
    EXPECT_EQ(parents(kept), (std::vector<std::optional<std::size_t>>{std::nullopt, std::nullopt, std::nullopt, 0, 2}));
    EXPECT_EQ(kept[2].author, "Bob");
}

TEST_F(AreaHelpersCopiedComments, WithoutTextCommentsOrAMatchNothingChanges) {
    // A reply index past the end is left as it is when nothing is dropped.
    const std::vector<PlacedComment> word = {placed("Ann", "One"), placed("Bob", "Two", 0), placed("Cy", "Three", 9)};
    EXPECT_EQ(drop_copied_word_comments(word, {}), word);
    // A match needs author and text together. "Two" is there but by Bob, and "ann" differs from
    // "Ann" in case, so neither drops anything.
    EXPECT_EQ(drop_copied_word_comments(word, {text_comment("Ann", "Two"), text_comment("ann", "One")}), word);
    EXPECT_TRUE(drop_copied_word_comments({}, {text_comment("Ann", "One")}).empty());

    // Once something goes, a parent past the end becomes none.
    const std::vector<PlacedComment> kept = drop_copied_word_comments(word, {text_comment("Ann", "One")});
    // "Two" goes as well, although no text comment matches it, because it replies to the dropped
    // "One".
    EXPECT_EQ(texts(kept), (std::vector<std::string>{"Three"}));
    EXPECT_EQ(parents(kept), (std::vector<std::optional<std::size_t>>{std::nullopt}));
}

TEST_F(AreaHelpersCopiedComments, TheStepsFlagNumberAndKeep) {
    // The second comment has neither author nor text and still gets a signature, so the signatures
    // stay parallel to the stored comments.
    const std::vector<TextComment> stored = {text_comment("Ann", "One"), text_comment("", "")};
    const std::vector<CommentSignature> signatures = text_comment_signatures(stored);
    EXPECT_EQ(signatures, (std::vector<CommentSignature>{{"Ann", word_comment_text(stored[0])},
                                                         {"", word_comment_text(stored[1])}}));
    std::vector<PlacedComment> word = {placed("Ann", "Two"), placed("Ann", "One"), placed("Bob", "Yes", 1),
                                       placed("Ann", "Reply", 0)};
    const std::vector<bool> kept = flag_unmatched_comments(word, signatures);
    // True means kept, in the order of the Word comments. "Yes" matches no signature and is
    // flagged false because its parent, comment 1, is.
    EXPECT_EQ(kept, (std::vector<bool>{true, false, false, true}));
    // Works on the list in place and needs the flags made for exactly this list, one per comment.
    // "Reply" moves from index 3 to 1, while its parent stays at 0.
    drop_matched_comments(word, kept);
    EXPECT_EQ(texts(word), (std::vector<std::string>{"Two", "Reply"}));
    EXPECT_EQ(parents(word), (std::vector<std::optional<std::size_t>>{std::nullopt, 0}));
}

// Small views built in the test.
DisplayParagraph paragraph_of(std::vector<DisplayRun> runs) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    return p;
}

DisplayDocument body_of(std::vector<DisplayBlock> blocks) {
    DisplayDocument doc;
    doc.stories.push_back(Story{"Document", StoryKind::Body, std::move(blocks)});
    return doc;
}

// The smallest table that can hold a paragraph: one row with one cell.
DisplayBlock table_of(DisplayParagraph cell_paragraph) {
    DisplayCell cell;
    cell.blocks.push_back(DisplayBlock(std::move(cell_paragraph)));
    DisplayRow row;
    row.cells.push_back(std::move(cell));
    DisplayTable table;
    table.rows.push_back(std::move(row));
    return DisplayBlock(std::move(table));
}

TEST(AreaHelpersViewChange, FormattingMarksAnywhereMakeTheViewsDiffer) {
    const DisplayRun plain{"text", false, RevisionMark::None};
    const DisplayRun inserted{"new", false, RevisionMark::Inserted};
    const DisplayRun bold{"bold", true, RevisionMark::None};
    DisplayParagraph properties = paragraph_of({plain});
    // The second way to a formatting change: the paragraph's own flag, while its one run stays
    // plain.
    properties.properties_changed = true;
    struct Case {
        const char* name;
        DisplayDocument doc;
        bool differs;
    };
    const Case cases[] = {
        {"tracked text only", body_of({paragraph_of({plain, inserted}), table_of(paragraph_of({inserted}))}), false},
        {"a run made bold", body_of({paragraph_of({plain}), paragraph_of({plain, bold})}), true},
        {"a paragraph's own formatting", body_of({DisplayBlock(properties)}), true},
        {"bold in a table cell", body_of({paragraph_of({inserted}), table_of(paragraph_of({bold}))}), true},
        {"nothing at all", body_of({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is checked on two paths, on the full view built directly and on the window's
        // state after the comparison view is built. Both have to agree for the same document.
        EXPECT_EQ(build_full_view(c.doc, {}).has_formatting_changes, c.differs);
        testing::FakeWindow window;
        build_comparison_view(window.view, std::make_shared<const DisplayDocument>(c.doc), {});
        EXPECT_EQ(window.view.has_formatting_changes, c.differs);
    }
}

TEST(AreaHelpersViewChange, EveryMemberOfTheViewCounts) {
    DisplayDocument doc = body_of({DisplayBlock(paragraph_of({{"a", false, RevisionMark::Inserted}})),
                                   DisplayBlock(paragraph_of({{"b", false, RevisionMark::None}}))});
    PlacedComment comment;
    comment.author = "Ann";
    comment.text = "Note";
    // Ties the comment to a place in the document, so that the view gets an entry in row_comments
    // for the cases below.
    comment.anchor = PlacedAnchor{0, 0};
    const ComparisonView base = build_view_model(doc, {comment});
    // Two cases below write through begin() of these maps, which must not be done on an empty map;
    // hence the assertion that ends the test here.
    ASSERT_FALSE(base.row_comments.empty());
    ASSERT_FALSE(base.row_first_paragraph.empty());
    EXPECT_TRUE(same_comparison_view(base, base));

    struct Case {
        const char* name;
        std::function<void(ComparisonView&)> change;
    };
    const Case cases[] = {
        {"a row's text",
         [](ComparisonView& v) { std::get<ViewRow::Paragraph>(v.rows[1].value).paragraph.runs[0].text = "c"; }},
        {"a run's mark",
         [](ComparisonView& v) {
             std::get<ViewRow::Paragraph>(v.rows[1].value).paragraph.runs[0].mark = RevisionMark::Deleted;
         }},
        {"a row more", [](ComparisonView& v) { v.rows.push_back(ViewRow{ViewRow::Title{"Header"}}); }},
        {"a changed row", [](ComparisonView& v) { v.change_rows[0] = 1; }},
        {"a change record", [](ComparisonView& v) { v.change_parts[0] = ChangePart{0, 2, 0, 1, false, false}; }},
        {"a comment's author", [](ComparisonView& v) { v.comments[0].author = "Bob"; }},
        {"a comment's parent", [](ComparisonView& v) { v.comments[0].reply_to = 0; }},
        {"a comment's place", [](ComparisonView& v) { v.comments[0].anchor.reset(); }},
        {"a comment more", [](ComparisonView& v) { v.comments.push_back(v.comments[0]); }},
        {"a row's comments", [](ComparisonView& v) { v.row_comments.begin()->second[0].reply = true; }},
        {"a paragraph's row", [](ComparisonView& v) { v.paragraph_rows[1]->position = 1; }},
        {"a paragraph without a row", [](ComparisonView& v) { v.paragraph_rows[1].reset(); }},
        {"a row's first paragraph", [](ComparisonView& v) { v.row_first_paragraph.begin()->second = 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that exactly one member differs from the base.
        ComparisonView changed = base;
        c.change(changed);
        EXPECT_FALSE(same_comparison_view(base, changed));
        // Asked both ways round, since a comparison that walks just one side's list would miss the
        // extra row or comment when the shorter view comes first.
        EXPECT_FALSE(same_comparison_view(changed, base));
    }
    // Change records differing in one flag.
    ComparisonView with_part = base;
    with_part.change_parts[0] = ChangePart{0, 2, 0, 1, false, false};
    // Both views hold a record for change 0, so the difference lies inside the record and not in
    // one being there.
    ComparisonView with_mark = with_part;
    with_mark.change_parts[0]->includes_mark = true;
    // Compared with a separate copy, so equality has to come from the contents and not from both
    // sides being one object.
    EXPECT_TRUE(same_comparison_view(with_part, ComparisonView(with_part)));
    EXPECT_FALSE(same_comparison_view(with_part, with_mark));
}

}  // namespace
}  // namespace vantorel
