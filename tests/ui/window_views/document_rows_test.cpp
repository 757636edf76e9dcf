// The window's rows in the document panel, on a comparison of two small
// documents: what a drag over a row's words hands its word selection, and
// that a click on a changed row reaches the row's click.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "panel/fixture.h"
#include "ui/kit/style/theme_file.h"  // the bundled themes the rows are coloured from
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/redline_row.h"
#include "ui/window/panel/row_layout.h"
#include "ui/window/window_views/document_rows.h"

namespace vantorel {
namespace {

struct Selected {
    std::size_t row;
    SelectPhase phase;
    std::size_t offset;
};

// Every row of the view shown in the redline layout, none annotated.
RowListInputs every_row_of(std::shared_ptr<const ComparisonView> view) {
    RowListInputs inputs;
    std::vector<ShownRow> shown;
    for (std::size_t i = 0; i < view->rows.size(); ++i) shown.push_back(ShownRow{ShownRow::Row{i}});
    inputs.shown_rows = std::make_shared<const std::vector<ShownRow>>(std::move(shown));
    inputs.change_annotations = std::make_shared<const std::vector<CardAnnotations>>(view->change_rows.size());
    inputs.shown_view = std::move(view);
    inputs.formatting_only = std::make_shared<const std::vector<bool>>();
    inputs.palette = panel_palette(test::bundled_theme(kit::ThemeMode::Light));
    inputs.effective_layout = Layout::Redline;
    return inputs;
}

// The window's rows over the inputs, in a panel on screen.
bool show_rows(DocumentPanel& panel, const RowListInputs& inputs) {
    panel.resize(640, 300);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel)) return false;
    panel.set_source(std::make_shared<RowListSource>(inputs, document_row_renderers(panel.font())));
    return true;
}

TEST(DocumentRows, ADragOverARowsWordsSelectsThemAndAClickReachesTheRow) {
    using test::p;
    const std::string words = "Alpha beta gamma delta epsilon.";
    const test::Comparison comparison =
        test::compare_documents(test::docx(p("Opening.") + p(words)), test::docx(p("Opening.") + p(words + " Zeta.")));
    auto view = std::make_shared<const ComparisonView>(comparison.view);
    ASSERT_EQ(view->rows.size(), 2u);
    ASSERT_FALSE(view->change_rows.empty());

    RowListInputs inputs = every_row_of(view);
    std::vector<Selected> selected;
    inputs.comments.highlights = [](std::size_t, const PanelPalette&) { return RowComments{}; };
    inputs.comments.word_selection_handler = [&selected](std::size_t row) -> WordSelectionHandler {
        return [&selected, row](std::size_t, SelectPhase phase, std::size_t offset) {
            selected.push_back({row, phase, offset});
        };
    };
    std::vector<std::size_t> clicked;
    inputs.window_view.alive = [] { return true; };
    inputs.window_view.select_row_change = [&clicked](std::size_t row) { clicked.push_back(row); };

    DocumentPanel panel;
    ASSERT_TRUE(show_rows(panel, inputs));
    const std::optional<QRect> rect = panel.row_rect(1);
    ASSERT_TRUE(rect);
    // The text begins after the 22 px marker column; its first line sits at
    // the row's top padding.
    const int y = rect->top() + 14;
    QTest::mousePress(panel.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(24, y));
    for (int x = 60; x <= 200; x += 35) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(panel.viewport()->mapToGlobal(QPoint(x, y))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel.viewport(), &move);
    }
    QTest::mouseRelease(panel.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, y));

    ASSERT_GE(selected.size(), 3u);
    EXPECT_EQ(selected.front().phase, SelectPhase::Press);
    EXPECT_EQ(selected.back().phase, SelectPhase::Release);
    for (const Selected& s : selected) EXPECT_EQ(s.row, 1u);
    // From the first word into the paragraph, in step with the pointer.
    EXPECT_LE(selected.front().offset, 1u);
    for (std::size_t i = 1; i < selected.size(); ++i) EXPECT_GE(selected[i].offset, selected[i - 1].offset);
    EXPECT_GT(selected.back().offset, 10u);
    EXPECT_LT(selected.back().offset, words.size());

    // A click on the changed row reaches the window's row click (the drag,
    // pressed and released on the row, was one too).
    clicked.clear();
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, y));
    EXPECT_EQ(clicked, (std::vector<std::size_t>{1}));
}

// A row holding two changes lists a line for each; a click on the second
// line makes that change current and goes no further than the card.
TEST(DocumentRows, AClickOnAChangeLineReachesItsChangeAndNotTheRow) {
    using test::p;
    const test::Comparison comparison =
        test::compare_documents(test::docx(p("Opening.") + p("Alpha beta gamma delta epsilon zeta eta theta.")),
                                test::docx(p("Opening.") + p("Alpha BETA gamma delta epsilon zeta eta THETA.")));
    auto view = std::make_shared<const ComparisonView>(comparison.view);
    ASSERT_EQ(view->rows.size(), 2u);
    ASSERT_EQ(view->change_rows, (std::vector<std::size_t>{1, 1}));

    RowListInputs inputs = every_row_of(view);
    std::vector<std::size_t> changes;
    std::vector<std::size_t> rows;
    inputs.on_change_click = [&changes](std::size_t change) { changes.push_back(change); };
    inputs.window_view.alive = [] { return true; };
    inputs.window_view.select_row_change = [&rows](std::size_t row) { rows.push_back(row); };

    DocumentPanel panel;
    ASSERT_TRUE(show_rows(panel, inputs));
    const std::optional<QRect> rect = panel.row_rect(1);
    ASSERT_TRUE(rect);

    // Where the second change's line lies, from the row laid out as the panel lays it.
    const std::optional<RowCards> cards =
        row_change_entries(*view, 1, *inputs.change_annotations, {}, std::nullopt, inputs.on_change_click);
    ASSERT_TRUE(cards);
    const PanelRow row = render_redline_row(*inputs.shown_rows, 1, *view, std::nullopt, &*cards, true, inputs.palette);
    const LaidOutRow laid = lay_out_row(row, static_cast<float>(panel.viewport()->width()), panel.font());
    ASSERT_TRUE(laid.cards);
    const auto* model = std::get<RedlineParagraphRow>(row).cards.get();
    ASSERT_TRUE(model);
    std::optional<QPoint> line;
    for (int y = 0; y < laid.cards->height() && !line; ++y) {
        const QPointF at(12, y + 0.5);
        if (hit_row_cards(*model, static_cast<float>(laid.cards->width()), panel.font(), at).change_click == 1u)
            line = (laid.cards->topLeft() + at).toPoint();
    }
    ASSERT_TRUE(line);
    QTest::mouseClick(panel.viewport(), Qt::LeftButton, Qt::NoModifier, rect->topLeft() + *line);
    EXPECT_EQ(changes, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace vantorel
