// The row builder's decisions: which content draws a row, the text-comment
// part of its cards, its context menu and its click.

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>

#include <string>
#include <vector>

#include "fixture.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/paint.h"
#include "ui/window/panel/row_list.h"

namespace vantorel {
namespace {

// A page context that is present; the rows here never look inside it.
std::shared_ptr<const PageContext> some_page_context() {
    // The shared_ptr aliasing constructor ties ownership to this static int while exposing its
    // address as a PageContext. The result is non-null and stays alive for the whole program, but
    // no PageContext exists behind it, so code reached from these tests may only check that it is
    // present and must not dereference it.
    static const auto owner = std::make_shared<const int>(0);
    return std::shared_ptr<const PageContext>(owner, reinterpret_cast<const PageContext*>(owner.get()));
}

// A title row, two paragraph rows and a gap.
RowListInputs sample_inputs() {
    auto view = std::make_shared<ComparisonView>();
    // Tests address rows by two indexes: the position in shown_rows and the view row it refers to.
    // The gap at entry 2 shifts them apart, so entry 1 is view row 1 but entry 3 is view row 2.
    // Adding or moving a row here changes the numbers expected throughout.
    view->rows = {ViewRow{ViewRow::Title{"Document"}}, ViewRow{ViewRow::Paragraph{}}, ViewRow{ViewRow::Paragraph{}}};
    RowListInputs inputs;
    inputs.shown_view = view;
    inputs.shown_rows = std::make_shared<const std::vector<ShownRow>>(
        std::vector<ShownRow>{ShownRow{ShownRow::Row{0}}, ShownRow{ShownRow::Row{1}}, ShownRow{ShownRow::Gap{4}},
                              ShownRow{ShownRow::Row{2}}});
    inputs.palette = test::light_palette();
    return inputs;
}

TEST(RowDispatch, ContentByLayoutAndPageContext) {
    struct Case {
        Layout layout;
        bool pages;
        RowContentKind expected;
    };
    // A layout value that the table's other cases do not use. It is expected to fall in with Page:
    // page content when there is a page context, redline without one.
    const Layout other = static_cast<Layout>(7);
    const Case cases[] = {
        {Layout::Redline, false, RowContentKind::Redline},
        {Layout::Redline, true, RowContentKind::Redline},
        {Layout::SideBySide, false, RowContentKind::SideBySide},
        {Layout::SideBySide, true, RowContentKind::SideBySidePage},
        {Layout::Page, false, RowContentKind::Redline},
        {Layout::Page, true, RowContentKind::Page},
        {other, false, RowContentKind::Redline},
        {other, true, RowContentKind::Page},
    };
    for (const Case& c : cases) {
        // The trace packs both inputs into one number: 71 means layout 7 with a page context, 70
        // the same layout without.
        SCOPED_TRACE(static_cast<int>(c.layout) * 10 + c.pages);
        EXPECT_EQ(row_content_kind(c.layout, c.pages, false), c.expected);
        // The gap flag wins over both layout and page context, so every case is repeated with it
        // set.
        EXPECT_EQ(row_content_kind(c.layout, c.pages, true), RowContentKind::Gap);
    }

    // The inputs' layout and page context reach the choice; a gap entry is a gap.
    RowListInputs inputs = sample_inputs();
    inputs.effective_layout = Layout::Page;
    // No page context has been set yet, so the Page layout falls back to redline content; setting
    // one below changes the same entry to Page.
    EXPECT_EQ(dispatch_row(inputs, 1).content, RowContentKind::Redline);
    inputs.page_context = some_page_context();
    EXPECT_EQ(dispatch_row(inputs, 1).content, RowContentKind::Page);
    EXPECT_EQ(dispatch_row(inputs, 2).content, RowContentKind::Gap);
    EXPECT_EQ(dispatch_row(inputs, 1).view_row, 1u);
    EXPECT_FALSE(dispatch_row(inputs, 2).view_row);
    EXPECT_FALSE(dispatch_row(inputs, 9).view_row);  // past the shown rows
}

TEST(RowDispatch, ChangeEntriesFromTheRowsChanges) {
    RowListInputs inputs = sample_inputs();
    auto view = std::make_shared<ComparisonView>(*inputs.shown_view);
    // Indexed by change, with the view row as the value: changes 0 and 1 both sit on view row 1.
    // change_parts and the annotations below are also given two elements, one for each change.
    view->change_rows = {1, 1};
    view->change_parts.resize(2);
    inputs.shown_view = view;
    CardAnnotations noted;
    noted.note = "why";
    inputs.change_annotations = std::make_shared<const std::vector<CardAnnotations>>(2, noted);
    // An index into the changes, not into the rows, so the second of the row's two entries is the
    // one expected to be marked current.
    inputs.current_change = 1;

    const RowDispatch row = dispatch_row(inputs, 1);
    EXPECT_TRUE(row.has_change_entries);
    EXPECT_TRUE(has_row_context_menu(row));
    ASSERT_TRUE(row.cards);
    ASSERT_EQ(row.cards->changes.size(), 2u);
    EXPECT_EQ(row.cards->changes[1].annotations.note, "why");
    EXPECT_TRUE(row.cards->changes[1].current);
    // Entry 3 is view row 2, which no element of change_rows names.
    EXPECT_FALSE(dispatch_row(inputs, 3).has_change_entries);
    EXPECT_FALSE(dispatch_row(inputs, 2).has_change_entries);  // the gap

    // Formatting-only changes give no entries; a row left with none has no cards.
    inputs.formatting_only = std::make_shared<const std::vector<bool>>(std::vector<bool>{true, false});
    // The flags are indexed by change: {true, false} drops change 0 and leaves change 1, hence a
    // single entry.
    ASSERT_TRUE(dispatch_row(inputs, 1).cards);
    EXPECT_EQ(dispatch_row(inputs, 1).cards->changes.size(), 1u);
    inputs.formatting_only = std::make_shared<const std::vector<bool>>(std::vector<bool>{true, true});
    EXPECT_FALSE(dispatch_row(inputs, 1).has_change_entries);
    EXPECT_FALSE(dispatch_row(inputs, 1).cards);

    // The source's pointing hand and menu follow.
    inputs.formatting_only = nullptr;
    // The renderers are left empty because the questions asked below concern a row's entries, not
    // its drawing. Clearing formatting_only first brings both changes back.
    RowListSource source(inputs, RowRenderers{});
    EXPECT_TRUE(source.has_change_entries(1));
    EXPECT_TRUE(source.has_context_menu(1));
    EXPECT_FALSE(source.has_change_entries(3));
    EXPECT_FALSE(source.has_context_menu(3));
}

TEST(RowDispatch, CommentCardsAreMergedIntoTheRowsCards) {
    RowListInputs inputs = sample_inputs();
    std::vector<std::size_t> asked;
    std::vector<std::size_t> selected;
    inputs.comments.highlights = [&](std::size_t row, const PanelPalette& palette) {
        asked.push_back(row);
        EXPECT_EQ(palette, test::light_palette());
        TextCommentCard card;
        // The id encodes the view row that was asked for, so a mix-up with the list position
        // shows: entry 3 is view row 2 and must give 42, not 43.
        card.id = 40 + static_cast<std::uint32_t>(row);
        return RowComments{{CommentHighlight{1, 4, 0, 0xFF0000FF}}, {card}};
    };
    inputs.comments.word_selection_handler = [&](std::size_t row) -> WordSelectionHandler {
        // The row is captured by value because the handler is called after the factory has
        // returned; selected is shared by reference so the test can read it.
        return [&selected, row](std::size_t, SelectPhase, std::size_t) { selected.push_back(row); };
    };
    std::uint32_t clicked = 0;
    inputs.comments.on_comment_click = [&](std::uint32_t id) { clicked = id; };

    // A row with no change cards: empty cards with the comment part.
    const RowDispatch plain = dispatch_row(inputs, 3);
    EXPECT_TRUE(plain.comment_mode);
    EXPECT_FALSE(plain.has_change_entries);
    ASSERT_TRUE(plain.cards);
    EXPECT_TRUE(plain.cards->changes.empty());
    EXPECT_FALSE(plain.cards->current_change_range);
    EXPECT_EQ(plain.cards->highlights, (std::vector<CommentHighlight>{{1, 4, 0, 0xFF0000FF}}));
    ASSERT_EQ(plain.cards->comments.size(), 1u);
    EXPECT_EQ(plain.cards->comments[0].id, 42u);
    plain.cards->on_comment_click(42);
    EXPECT_EQ(clicked, 42u);
    plain.cards->word_selection(0, SelectPhase::Press, 3);
    EXPECT_EQ(selected, (std::vector<std::size_t>{2}));
    // The highlights callback ran once for the dispatch, with the view row. This has to be checked
    // before the later merge and dispatches, which can ask again.
    EXPECT_EQ(asked, (std::vector<std::size_t>{2}));

    // Cards that were there keep their changes; the comment part is replaced.
    RowCards cards;
    cards.changes.resize(2);
    cards.highlights = {CommentHighlight{9, 9, 9, 9}};
    // Called directly, the merge takes a view row, here 1, so the new card's id is 41. The
    // highlight of nines must be gone afterwards, while the two changes survive.
    const RowCards merged = merge_row_comments(cards, 1, inputs.comments, inputs.palette);
    EXPECT_EQ(merged.changes.size(), 2u);
    EXPECT_EQ(merged.highlights, (std::vector<CommentHighlight>{{1, 4, 0, 0xFF0000FF}}));
    EXPECT_EQ(merged.comments[0].id, 41u);

    // Titles and gaps are not in comment mode, nor any row outside it.
    EXPECT_FALSE(dispatch_row(inputs, 0).comment_mode);
    EXPECT_FALSE(dispatch_row(inputs, 2).comment_mode);
    EXPECT_FALSE(dispatch_row(inputs, 2).cards);
    // The highlights callback alone switches comment mode: the word selection and click callbacks
    // are still set, yet entry 3 loses both the mode and its cards.
    inputs.comments.highlights = nullptr;
    EXPECT_FALSE(dispatch_row(inputs, 3).comment_mode);
    EXPECT_FALSE(dispatch_row(inputs, 3).cards);
}

TEST(RowDispatch, ContextMenuEntries) {
    std::vector<std::string> calls;
    bool alive = true;
    RowListInputs inputs = sample_inputs();
    // Reads the local flag by reference, so each case below can switch the view off without
    // rebuilding the inputs.
    inputs.window_view.alive = [&] { return alive; };
    inputs.window_view.select_row_change = [&](std::size_t row) { calls.push_back("select " + std::to_string(row)); };
    inputs.window_view.change_card_menus = [&](QMenu& menu) {
        calls.push_back("change entries");
        menu.addAction("Accept");
    };
    inputs.window_view.selection_comment_popup = [&](QMenu& menu, std::size_t row) {
        calls.push_back("comment entries " + std::to_string(row));
        menu.addAction("Comment on paragraph");
    };
    struct Case {
        const char* name;
        bool changes;
        bool comments;
        bool alive;
        std::vector<std::string> calls;
        std::vector<std::string> entries;  // "-" a separator
    };
    // The order of calls matters: the row's change is selected before the change entries are
    // added, as that callback is not told which row it serves. Selection gets the list position,
    // 3, and the comment entries get the view row, 2. A separator appears only when both groups
    // are present.
    const Case cases[] = {
        {"changes", true, false, true, {"select 3", "change entries"}, {"Accept"}},
        {"changes in comment mode",
         true,
         true,
         true,
         {"select 3", "change entries", "comment entries 2"},
         {"Accept", "-", "Comment on paragraph"}},
        {"comment mode alone", false, true, true, {"comment entries 2"}, {"Comment on paragraph"}},
        {"the view is gone", true, true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowDispatch dispatch;
        dispatch.view_row = 2;
        dispatch.has_change_entries = c.changes;
        dispatch.comment_mode = c.comments;
        // This holds even for the case where the view is gone, since the answer comes from the
        // dispatch alone; liveness is checked when the menu is filled, which then stays empty.
        EXPECT_TRUE(has_row_context_menu(dispatch));
        alive = c.alive;
        calls.clear();
        QMenu menu;
        fill_row_context_menu(inputs, dispatch, 3, menu);
        EXPECT_EQ(calls, c.calls);
        std::vector<std::string> entries;
        for (QAction* action : menu.actions())
            entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        EXPECT_EQ(entries, c.entries);
    }
    EXPECT_FALSE(has_row_context_menu(RowDispatch{}));
}

TEST(RowDispatch, RenderRowUsesTheRendererOfItsKind) {
    RowListInputs inputs = sample_inputs();
    std::vector<std::string> calls;
    const auto renderer = [&calls](std::string name) -> RowRenderer {
        // Each renderer logs its own name and the row it was given, then returns no content, so
        // render_row must cope with a null result.
        return [&calls, name](const RowListInputs&, std::size_t row, const RowCards*) -> std::unique_ptr<RowContent> {
            calls.push_back(name + " " + std::to_string(row));
            return nullptr;
        };
    };
    const RowRenderers renderers{renderer("redline"), renderer("side"), renderer("gap"), renderer("side page"),
                                 renderer("page")};
    const RowElement element = render_row(inputs, 3, renderers);
    // The id is built from the list position, 3, and not from the view row, 2.
    EXPECT_EQ(element.id, "row3");
    render_row(inputs, 2, renderers);
    // From here one input changes at a time on entry 1: side by side without pages, then with a
    // page context, then the Page layout with that context kept.
    inputs.effective_layout = Layout::SideBySide;
    render_row(inputs, 1, renderers);
    inputs.page_context = some_page_context();
    render_row(inputs, 1, renderers);
    inputs.effective_layout = Layout::Page;
    render_row(inputs, 1, renderers);
    EXPECT_EQ(calls, (std::vector<std::string>{"redline 3", "gap 2", "side 1", "side page 1", "page 1"}));
}

TEST(RowDispatch, TheSourceBuildsEachRowOnceAndClicksSelect) {
    RowListInputs inputs = sample_inputs();
    std::vector<std::size_t> selected;
    inputs.window_view.select_row_change = [&](std::size_t row) { selected.push_back(row); };
    int built = 0;
    const RowRenderer counting = [&built](const RowListInputs&, std::size_t, const RowCards*) {
        ++built;
        return std::unique_ptr<RowContent>();
    };
    // The gap slot gets the real renderer, so building the gap does not raise the count and its
    // height and painting can be tested.
    RowListSource source(inputs, RowRenderers{counting, counting, gap_row_renderer(QFont()), counting, counting});
    EXPECT_EQ(source.row_count(), 4u);
    EXPECT_EQ(source.row_height(2, 400), gap_row_height());
    EXPECT_EQ(source.row_height(1, 400), 0.0F);  // no content
    // A second width for the same entry. The count checked below stays at 1, so content is kept
    // per row and not rebuilt when the width changes, even when the renderer returned null.
    source.row_height(1, 300);
    EXPECT_EQ(source.hit_test(2, QPointF(10, 10), 400).kind, RowHit::Kind::Nothing);
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(source.has_change_entries(1));
    EXPECT_FALSE(source.has_context_menu(2));
    EXPECT_FALSE(source.word_selection(1));
    // Every entry's click goes to the window, which decides what it holds.
    source.click(2);
    source.click(3);
    EXPECT_EQ(selected, (std::vector<std::size_t>{2, 3}));

    // The gap row painted through the panel's painter: its rules in the divider colour.
    QImage image(400, static_cast<int>(gap_row_height()), QImage::Format_ARGB32);
    // A QImage created from a size has uninitialised pixels, so it needs a known background before
    // the colour check.
    image.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends painting before the image is read.
        QPainter painter(&image);
        source.paint_row(painter, 2, QRectF(0, 0, 400, gap_row_height()));
    }
    EXPECT_EQ(image.pixelColor(30, 16), kit::qt_colour(inputs.palette.divider));
}

TEST(RowDispatch, SameRowsDrawnIgnoresTheCallbacks) {
    // The copy shares the pointers of the first inputs, so the two start out equal and each step
    // below introduces one difference.
    const RowListInputs a = sample_inputs();
    RowListInputs b = a;
    b.window_view.select_row_change = [](std::size_t) {};
    EXPECT_TRUE(same_rows_drawn(a, b));
    // Equal lists behind other pointers draw the same rows.
    b.shown_rows = std::make_shared<const std::vector<ShownRow>>(*a.shown_rows);
    b.change_annotations = std::make_shared<const std::vector<CardAnnotations>>();
    EXPECT_FALSE(same_rows_drawn(a, b));  // none against an empty list
    b.change_annotations = nullptr;
    EXPECT_TRUE(same_rows_drawn(a, b));
    b.current_change = 1;
    EXPECT_FALSE(same_rows_drawn(a, b));
    // Starting again from the first inputs keeps the earlier current_change difference from
    // deciding the next result.
    b = a;
    b.palette = test::dark_palette();
    EXPECT_FALSE(same_rows_drawn(a, b));
    b = a;
    // Unlike the click callback above, this one counts: its presence puts paragraph rows in
    // comment mode, which changes the cards they draw.
    b.comments.highlights = [](std::size_t, const PanelPalette&) { return RowComments(); };
    EXPECT_FALSE(same_rows_drawn(a, b));
}

}  // namespace
}  // namespace vantorel
