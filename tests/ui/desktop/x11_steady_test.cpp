// The window holding still under a person's hands, on an X server, driven
// with xdotool: the theme changed from the preferences page while it is
// open; a press on the page that moves nothing and a drag that takes whole
// words; the page fitted again when the card column comes; the counter, the
// chevrons, the bars and the rows staying where they are while changes are
// stepped through and tagged; the window at every width with a change
// current, its toolbar on it, the side panel's header whole, the page at
// its fitted zoom, the card column beside the rows and the current row's
// band across its whole line; the folder pane of an empty start; a copy
// saved with comments that is no new version of its document; and a folder
// of ten thousand files listed while the window keeps answering (the
// longest stall is printed); and a decision, a tag, an issue raised, the
// redline saved and a failed comparison moving nothing already on the
// window, on a cold launch too. Screenshots of each step go to the shots
// folder for a person to look at. Runs under Xvfb, in the test
// ui_desktop_xvfb_steady.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "main_fixture.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/project.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/features/browser/browser_panel.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_window/folder_browser.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/exports/redline_save.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/row_model.h"
#include "ui/window/project_issues/issue_operations.h"
#include "ui/window/window_views/comparison_area.h"
#include "x11_tools.h"
#include "x11_window.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::run_for_shot;
using testing::xdotool_point;

const fs::path kFixtures = fs::path(VANTOREL_UI_DESKTOP_FIXTURES);

// "Lease of the premises at 4 Mill Lane" begins the first paragraph of
// both leases: its words are the same in the comparison.
constexpr std::size_t kTitleParagraph = 0;
// "The rent is …" and "Either party may end the lease …": their first
// words are the same in both too.
constexpr std::size_t kRentParagraph = 1;
constexpr std::size_t kNoticeParagraph = 3;

class SteadyOnX11 : public testing::X11FolderTest {
protected:
    void SetUp() override {
        X11FolderTest::SetUp();
        if (IsSkipped()) return;
        if (!run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the window is not driven";
        for (const char* name : {"lease-v1.docx", "lease-v2.docx"}) fs::copy_file(kFixtures / name, root_ / name);
    }

    void settings(const std::string& appearance) {
        testing::FolderTest::write(root_ / "settings.json",
                                   "{\"appearance\": \"" + appearance + "\", \"layout\": \"page\"}");
    }

    void shoot(kit::Window& window, const std::string& name, bool now = false) {
        testing::shoot_window(window, shots_ / name, now);
    }

    static RootWidget& view_of(kit::Window& window) { return *dynamic_cast<RootWidget*>(window.root()->view()); }

    static DocumentPanel* panel_of(kit::Window& window) { return window.findChild<DocumentPanel*>("document-panel"); }

    static void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(
            run_for_shot("xdotool", QStringList{"mousemove"} + xdotool_point(centre) + QStringList{"click", "1"}));
        QTest::qWait(200);
    }

    static void click_at(const QPoint& global) {
        ASSERT_TRUE(
            run_for_shot("xdotool", QStringList{"mousemove"} + xdotool_point(global) + QStringList{"click", "1"}));
        QTest::qWait(200);
    }

    static void key(const QString& keys) {
        ASSERT_TRUE(run_for_shot("xdotool", {"key", keys}));
        QTest::qWait(200);
    }

    static void type(const QString& text) { ASSERT_TRUE(run_for_shot("xdotool", {"type", "--delay", "20", text})); }

    // The leases compared in the window, `width` wide (as it opens when 0),
    // and then the body.
    void with_leases(const std::string& appearance, int width, const std::function<void(kit::Window&)>& body) {
        settings(appearance);
        testing::run_main_window({"lease-v1.docx", "lease-v2.docx"}, [&](kit::Window& window) {
            if (width > 0) window.resize(width, 860);
            wait_for_leases(window);
            body(window);
        });
    }

    // Waits for the comparison of the leases, with the window in front.
    static void wait_for_leases(kit::Window& window) {
        window.activateWindow();
        const WindowState& state = view_of(window).state();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testing::comparison_done_with(state, fs::current_path() / "lease-v2.docx"); }, 60000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::qWait(500);
    }

    // The widget's place on the screen.
    static QRect on_screen(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

    // How many pixels of two pictures of one size differ.
    static std::int64_t differing_pixels(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return static_cast<std::int64_t>(a.width()) * a.height();
        const QImage one = a.convertToFormat(QImage::Format_RGB32);
        const QImage two = b.convertToFormat(QImage::Format_RGB32);
        std::int64_t count = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) count += one.pixel(x, y) != two.pixel(x, y);
        return count;
    }

    // The bounds of the page's paper (pure white) in a picture of the panel.
    static QRect paper_of(const QImage& picture) {
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        QRect paper;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 255, 255)) paper |= QRect(x, y, 1, 1);
        return paper;
    }

    // Whether the page's paper ends before the panel's right edge on the
    // row in the middle of the panel: the desk shows beside the page.
    static bool page_within_panel(DocumentPanel& panel) {
        const QImage picture = panel.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int y = picture.height() / 3;
        const QRgb white = qRgb(255, 255, 255);
        bool paper = false;
        for (int x = 0; x < picture.width(); ++x) paper = paper || picture.pixel(x, y) == white;
        const bool right_desk = picture.pixel(picture.width() - 3, y) != white;
        const bool left_desk = picture.pixel(2, y) != white;
        return paper && left_desk && right_desk;
    }

    // Every toolbar button the window shows lies wholly on the window, as
    // wide as it asks to be.
    static void expect_toolbar_on_window(kit::Window& window) {
        QWidget* toolbar = window.findChild<QWidget*>("toolbar");
        ASSERT_TRUE(toolbar);
        const QRect shown(QPoint(0, 0), window.size());
        int checked = 0;
        for (QPushButton* button : toolbar->findChildren<QPushButton*>()) {
            if (!button->isVisibleTo(&window) || button->objectName().isEmpty()) continue;
            const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
            EXPECT_TRUE(shown.contains(at))
                << button->objectName().toStdString() << " at " << at.x() << "," << at.y() << " " << at.width() << "x"
                << at.height() << " in a window " << window.width() << " wide";
            // A button of a fixed width keeps it; the others get the width their text asks for.
            if (button->minimumWidth() != button->maximumWidth()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
            }
            ++checked;
        }
        EXPECT_GE(checked, 5);
    }

    // The side panel's header and sort buttons whole: the caption unabridged,
    // both sort buttons on one line within the panel.
    static void expect_side_panel_whole(kit::Window& window) {
        QWidget* panel = window.findChild<QWidget*>("browser");
        auto* by_name = window.findChild<QPushButton*>("browser-sort-name");
        auto* by_date = window.findChild<QPushButton*>("browser-sort-modified");
        ASSERT_TRUE(panel && by_name && by_date);
        EXPECT_EQ(by_name->y(), by_date->y()) << "the sort buttons wrap in a panel " << panel->width() << " wide";
        EXPECT_LE(by_date->mapTo(panel, QPoint(by_date->width(), 0)).x(), panel->width());
        bool caption = false;
        for (QLabel* label : panel->findChildren<QLabel*>()) caption = caption || label->text() == "Folder";
        EXPECT_TRUE(caption) << "the header's caption is cut";
    }

    // The current row's band across its whole line: beside the paper, on the
    // current row, the band shows where the desk would be.
    static void expect_band_across_the_line(kit::Window& window) {
        DocumentPanel* panel = panel_of(window);
        const WindowState& state = view_of(window).state();
        ASSERT_TRUE(panel && state.current_change && state.shown_rows);
        const std::size_t view_row = state.shown_view->change_rows.at(*state.current_change);
        std::optional<QRect> line;
        for (std::size_t row = 0; row < state.shown_rows->size() && !line; ++row)
            if (const ShownRow::Row* shown = (*state.shown_rows)[row].as_row(); shown && shown->index == view_row)
                line = panel->row_rect(row);
        ASSERT_TRUE(line);
        const QImage picture = panel->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect paper = paper_of(picture);
        const QColor desk = panel->palette().color(QPalette::Base);
        if (paper.right() + 3 < picture.width()) {
            // The row holds the desk of its page bands too; its line is banded.
            const int x = picture.width() - 3;
            int banded = 0;
            for (int y = std::max(0, line->top()); y <= std::min(line->bottom(), picture.height() - 1); ++y)
                banded += picture.pixelColor(x, y) != desk ? 1 : 0;
            EXPECT_GT(banded, 0) << "the band stops at the paper";
        }
    }

    // The window at its least width and at three common ones, with a change
    // current: the toolbar on the window, the side panel's header whole, the
    // page at a zoom between 0.2 and 1 with no rows scrolling sideways, the
    // card column shown, the band across the current row's line; a picture
    // of each.
    void toolbar_at_every_width(const std::string& appearance) {
        with_leases(appearance, 0, [&](kit::Window& window) {
            window.move(0, 0);  // the widest on the screen whole, for its picture
            key("alt+Down");
            const WindowState& state = view_of(window).state();
            ASSERT_TRUE(QTest::qWaitFor([&] { return state.current_change == std::optional<std::size_t>(0); }, 5000));
            DocumentPanel* panel = panel_of(window);
            QWidget* cards = window.findChild<QWidget*>("card-column");
            ASSERT_TRUE(panel && cards);
            for (const int width : {560, 1024, 1340, 1920}) {
                SCOPED_TRACE(width);
                window.resize(width, 860);
                ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == width; }, 5000));
                QTest::qWait(500);
                expect_toolbar_on_window(window);
                expect_side_panel_whole(window);
                EXPECT_GE(state.page_zoom, 0.2F);
                EXPECT_LE(state.page_zoom, 1.0F);
                EXPECT_FALSE(panel->horizontalScrollBar()->isVisible()) << "the rows scroll sideways";
                EXPECT_TRUE(cards->isVisible()) << "the card column of the current change is hidden";
                expect_band_across_the_line(window);
                shoot(window, fmt::format("steady-window-{}-{}.png", width, appearance));
            }
        });
    }
};

TEST_F(SteadyOnX11, TheThemeChangedOnThePreferencesPageRedrawsTheWindowAroundIt) {
    with_leases("light", 0, [&](kit::Window& window) {
        RootWidget& view = view_of(window);
        key("ctrl+comma");
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().settings_open; }, 5000));
        // The theme's list opened with a click, the entry below "Light" taken with the keys, twice over.
        for (const auto& [move, appearance] : {std::pair{"Down", Appearance::Dark}, std::pair{"Up", Appearance::Light},
                                               std::pair{"Down", Appearance::Dark}}) {
            auto* theme = view.findChild<QComboBox*>("settings-theme");
            click(theme);
            key(move);
            key("Return");
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.services().prefs().appearance == appearance; }, 5000));
            QTest::qWait(300);
            ASSERT_TRUE(view.findChild<QComboBox*>("settings-theme"));
        }
        const QColor ground = window.palette().color(QPalette::Window);
        EXPECT_LT(ground.lightness(), 100) << "the window is drawn dark";
        shoot(window, "steady-theme-dark.png");
        // The window still answers: the page closes and the comparison is back.
        key("Escape");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.state().settings_open; }, 5000));
        shoot(window, "steady-theme-dark-comparison.png");
    });
}

TEST_F(SteadyOnX11, APressMovesNothingAndADragTakesWholeWords) {
    with_leases("light", 1340, [&](kit::Window& window) {
        RootWidget& view = view_of(window);
        const WindowState& state = view.state();
        DocumentPanel* panel = panel_of(window);
        QWidget* cards = window.findChild<QWidget*>("card-column");
        ASSERT_TRUE(panel && cards);
        ASSERT_FALSE(state.current_change);
        const auto comment_input_focused = [&] {
            auto* input = view.findChild<QPlainTextEdit*>("comment-input");
            return input && input->hasFocus();
        };

        // "Lea|se" to "premi|ses": from inside one word to inside another.
        testing::drag_over_words(view, kTitleParagraph, 3, 18, [&] { shoot(window, "steady-drag-held.png", true); });
        ASSERT_TRUE(QTest::qWaitFor(comment_input_focused, 5000));
        shoot(window, "steady-drag-released.png");
        type("Whose premises?");
        key("ctrl+Return");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state.text_review.store && state.text_review.store->comments.size() == 1; }, 5000));
        EXPECT_EQ(state.text_review.store->comments[0].anchor.quote, "Lease of the premises");

        // Words selected, their new comment's card in the column; then a
        // press on other words, held: neither the column nor the page moves.
        testing::drag_over_words(view, kNoticeParagraph, 2, 9, [] {});
        ASSERT_TRUE(QTest::qWaitFor(comment_input_focused, 5000));
        ASSERT_TRUE(cards->isVisible());
        const QPoint elsewhere = testing::screen_point(view, kRentParagraph, 5);
        ASSERT_TRUE(run_for_shot("xdotool", QStringList{"mousemove"} + xdotool_point(elsewhere)));
        QTest::qWait(400);
        const QRect panel_at = on_screen(panel);
        const QImage before = panel->viewport()->grab().toImage();
        shoot(window, "steady-press-before.png", true);
        ASSERT_TRUE(run_for_shot("xdotool", {"mousedown", "1"}));
        QTest::qWait(600);
        const QImage pressed = panel->viewport()->grab().toImage();
        shoot(window, "steady-press-held.png", true);
        EXPECT_TRUE(cards->isVisible()) << "the card column stays while the button is held";
        EXPECT_EQ(on_screen(panel), panel_at);
        // The press starts a selection of its own, so the old one's
        // highlight goes; the paper stays where it was, at its size.
        EXPECT_EQ(paper_of(pressed), paper_of(before));
        std::cout << "[ MEASURED ] pixels of the panel changed by the press: " << differing_pixels(before, pressed)
                  << "\n";
        ASSERT_TRUE(run_for_shot("xdotool", {"mouseup", "1"}));
        QTest::qWait(300);
        shoot(window, "steady-press-released.png");
    });
}

TEST_F(SteadyOnX11, ThePageStaysWhereItIsWhenTheCardComes) {
    with_leases("light", 1340, [&](kit::Window& window) {
        const WindowState& state = view_of(window).state();
        DocumentPanel* panel = panel_of(window);
        ASSERT_TRUE(panel);
        EXPECT_TRUE(page_within_panel(*panel));
        const QRect panel_before = on_screen(panel);
        const QImage before = panel->viewport()->grab().toImage();
        key("alt+Down");
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.current_change == std::optional<std::size_t>(0); }, 5000));
        QTest::qWait(400);
        shoot(window, "steady-card-column-came.png");
        auto* card = window.findChild<QWidget*>("change-card");
        ASSERT_TRUE(card && card->isVisible());
        // The card's column was there before the card: the page neither
        // narrows nor slides aside.
        EXPECT_EQ(on_screen(panel), panel_before);
        const QRect paper = paper_of(panel->viewport()->grab().toImage());
        EXPECT_EQ(std::pair(paper.left(), paper.right()), std::pair(paper_of(before).left(), paper_of(before).right()));
        EXPECT_TRUE(page_within_panel(*panel)) << "the page is cut at the right";
    });
}

TEST_F(SteadyOnX11, TheCounterTheChevronsAndTheBarsStayWhereTheyAre) {
    with_leases("light", 1340, [&](kit::Window& window) {
        const WindowState& state = view_of(window).state();
        QWidget* next = window.findChild<QWidget*>("next-change");
        QWidget* previous = window.findChild<QWidget*>("previous-change");
        QWidget* filters = window.findChild<QWidget*>("filter-bar");
        ASSERT_TRUE(next && previous && filters && panel_of(window));
        const QRect next_at = on_screen(next);
        const QRect previous_at = on_screen(previous);
        shoot(window, "steady-counter-start.png");

        // Two clicks at one place: both on "next".
        const QPoint there = next_at.center();
        click_at(there);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.current_change == std::optional<std::size_t>(0); }, 5000));
        EXPECT_EQ(on_screen(next), next_at);
        EXPECT_EQ(on_screen(previous), previous_at);
        click_at(there);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.current_change == std::optional<std::size_t>(1); }, 5000));
        EXPECT_EQ(on_screen(next), next_at);
        shoot(window, "steady-counter-second-change.png");

        // A tag on the change: the filter bar takes no second line, the page stays.
        const QRect filters_at = on_screen(filters);
        const QRect panel_at = on_screen(panel_of(window));
        const std::size_t top_row = panel_of(window)->top_row();
        const float top_offset = panel_of(window)->top_offset();
        click(window.findChild<QPushButton*>("tag0"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<QWidget*>("filter-bar")->isVisible(); }, 5000));
        QTest::qWait(400);
        EXPECT_EQ(on_screen(window.findChild<QWidget*>("filter-bar")).height(), filters_at.height());
        EXPECT_EQ(on_screen(panel_of(window)).top(), panel_at.top());
        EXPECT_EQ(panel_of(window)->top_row(), top_row) << "the rows scrolled";
        EXPECT_EQ(panel_of(window)->top_offset(), top_offset) << "the rows scrolled";
        EXPECT_EQ(on_screen(next), next_at);
        shoot(window, "steady-counter-tagged.png");
    });
}

// What a decision, a tag, an issue raised, the redline saved and a failed
// comparison bring moves nothing already there: the rows of the page, the
// note box, the output buttons and both Browse buttons stay put.
TEST_F(SteadyOnX11, DecisionsAnIssueTheSavedRedlineAndAFailureMoveNothing) {
    // The leases as two versions of a project's document, with a file that is no document.
    fs::create_directories(root_ / "Lease");
    for (const char* name : {"lease-v1.docx", "lease-v2.docx"}) fs::rename(root_ / name, root_ / "Lease" / name);
    ASSERT_TRUE(create_project_file(root_, "Mill Lane"));
    testing::FolderTest::write(root_ / "broken.docx", "not a zip archive");
    settings("light");
    testing::run_main_window({"Lease/lease-v1.docx", "Lease/lease-v2.docx"}, [&](kit::Window& window) {
        window.resize(1340, 860);
        window.activateWindow();
        RootWidget& view = view_of(window);
        WindowState& state = view.state();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testing::comparison_done_with(state, root_ / "Lease" / "lease-v2.docx"); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.project_pane.project.has_value(); }, 10000))
            << "the pair's project opens with it";
        key("alt+Down");
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.current_change == std::optional<std::size_t>(0); }, 5000));
        QTest::qWait(400);
        DocumentPanel* panel = panel_of(window);
        ASSERT_TRUE(panel);
        const auto rows = [&] {
            std::vector<std::pair<std::size_t, int>> tops;
            for (std::size_t row = 0; row < state.shown_rows->size(); ++row)
                if (const std::optional<QRect> rect = panel->row_rect(row)) tops.emplace_back(row, rect->top());
            return tops;
        };
        const auto place = [&](const char* id) {
            const QWidget* widget = window.findChild<QWidget*>(id);
            EXPECT_TRUE(widget && widget->isVisible()) << id;
            return widget ? on_screen(widget) : QRect();
        };
        // The rows' heights in the Redline and Side-by-side layouts, before
        // any tag: the same rows are to keep them once tagged, wherever
        // the layout scrolls them to.
        const auto heights_in = [&](const char* layout) {
            click(window.findChild<QPushButton*>(layout));
            QTest::qWait(400);
            // The headers over the columns stand over pages exactly when
            // the rows are drawn on pages, as the fit just set it, and end
            // where the revised page or column text ends.
            if (const QWidget* headers = window.findChild<QWidget*>("column-headers");
                headers && headers->isVisible()) {
                const bool on_pages = state.page_zoom >= kSideBySidePageLeast;
                EXPECT_EQ(column_header_pages(state).has_value(), on_pages) << "zoom " << state.page_zoom;
                const QWidget* revised = headers->findChild<QWidget*>("column-revised");
                const QWidget* rows = panel->viewport();
                const std::array<HeaderSpan, 2> spans = column_header_spans(
                    static_cast<float>(rows->width()), on_pages ? column_header_pages(state) : std::optional<float>());
                EXPECT_EQ(revised->mapToGlobal(QPoint(revised->width(), 0)).x(),
                          rows->mapToGlobal(QPoint(0, 0)).x() + static_cast<int>(std::lround(spans[1].right)))
                    << "zoom " << state.page_zoom;
            }
            std::map<std::size_t, int> heights;
            for (std::size_t row = 0; row < state.shown_rows->size(); ++row)
                if (const std::optional<QRect> rect = panel->row_rect(row)) heights[row] = rect->height();
            return heights;
        };
        const auto same_heights = [](const std::map<std::size_t, int>& before,
                                     const std::map<std::size_t, int>& after) {
            std::size_t compared = 0;
            for (const auto& [row, height] : after)
                if (const auto found = before.find(row); found != before.end()) {
                    EXPECT_EQ(height, found->second) << "row " << row;
                    ++compared;
                }
            EXPECT_GE(compared, 3u) << "too few rows shown in both";
        };
        const char* const layouts[] = {"layout-redline", "layout-side-by-side"};
        std::map<std::size_t, int> untagged[2];
        for (std::size_t i = 0; i < 2; ++i) untagged[i] = heights_in(layouts[i]);
        click(window.findChild<QPushButton*>("layout-page"));
        QTest::qWait(400);
        const std::vector<std::pair<std::size_t, int>> page = rows();
        ASSERT_FALSE(page.empty());
        const QRect note = place("note-input");
        shoot(window, "steady-outputs-before.png");

        // A decline and an accept, with the keys: the page's rows stay, the
        // rows show a sign in the margin.
        key("ctrl+shift+d");
        key("ctrl+shift+a");
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.review_state.review.entries.size() >= 2; }, 5000));
        QTest::qWait(400);
        EXPECT_EQ(rows(), page) << "a decision moved the page's text";
        shoot(window, "steady-outputs-decided.png");

        // A tag on the current change, from its card, on the line its row
        // has for each of its changes; then one with the keys on the next
        // change, alone in its row: the chip stands in the page's margin.
        // The rows stay.
        const auto tagged = [&] {
            return std::count_if(state.review_state.review.entries.begin(), state.review_state.review.entries.end(),
                                 [](const auto& entry) { return !entry.second.tags.empty(); });
        };
        ASSERT_EQ(tagged(), 0);
        click(window.findChild<QPushButton*>("tag1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tagged() == 1; }, 5000));
        QTest::qWait(400);
        EXPECT_EQ(rows(), page) << "a tag moved the page's text";
        key("alt+Down");
        key("ctrl+2");
        ASSERT_TRUE(QTest::qWaitFor([&] { return tagged() == 2; }, 5000));
        QTest::qWait(400);
        EXPECT_EQ(rows(), page) << "a tag on a change alone in its row moved the page's text";
        shoot(window, "steady-outputs-tagged.png");
        // In the other layouts the chip stands beside its row too.
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(layouts[i]);
            same_heights(untagged[i], heights_in(layouts[i]));
            shoot(window, std::string("steady-outputs-tagged-") + (i == 0 ? "redline" : "side-by-side") + ".png");
        }
        click(window.findChild<QPushButton*>("layout-page"));
        QTest::qWait(400);

        // An issue raised from the current change: the note box stays.
        state.current_change = 0;
        raise_issue(state, view.services(), RaiseFrom::Change);
        view.refresh();
        QTest::qWait(400);
        ASSERT_TRUE(window.findChild<QWidget*>("issues-row")->isVisible());
        EXPECT_EQ(place("note-input"), note) << "raising an issue moved the note box";
        shoot(window, "steady-outputs-issue.png");

        // The redline saved: Save and Open, and the slots' buttons, stay.
        const QRect save = place("save-result");
        const QRect open = place("open-result");
        const QRect browse_original = place("browse-original");
        const QRect browse_revised = place("browse-revised");
        EXPECT_FALSE(window.findChild<QPushButton*>("open-result")->isEnabled());
        save_redline_to(state, view.services(), root_ / "Lease redline.docx");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return state.comparison.done && state.comparison.done->redline_save.kind == RedlineSave::Kind::Saved;
            },
            30000));
        view.refresh();
        QTest::qWait(400);
        EXPECT_EQ(place("save-result"), save);
        EXPECT_EQ(place("open-result"), open);
        EXPECT_TRUE(window.findChild<QPushButton*>("open-result")->isEnabled());
        EXPECT_EQ(place("browse-original"), browse_original);
        EXPECT_EQ(place("browse-revised"), browse_revised);
        shoot(window, "steady-outputs-saved.png");

        // A revised document that cannot be opened: the comparison fails,
        // said in words, and neither Browse button moves.
        drop_on_slot(state, view.services(), Slot::Revised, root_ / "broken.docx");
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.comparison.kind == ComparisonState::Kind::Failed; }, 30000));
        view.refresh();
        QTest::qWait(400);
        EXPECT_EQ(place("browse-original"), browse_original);
        EXPECT_EQ(place("browse-revised"), browse_revised);
        EXPECT_EQ(window.findChild<QLabel*>("comparison-title")->text(), "broken.docx could not be opened");
        shoot(window, "steady-outputs-failed.png");
    });
}

// A cold launch whose comparison fails, then a good revised document: the
// compare button keeps its room whether it is labelled or not, so the top
// bar is the same under the failure and under the comparison shown.
TEST_F(SteadyOnX11, AColdLaunchWhoseComparisonFailsMovesNothingOnTheTopBar) {
    testing::FolderTest::write(root_ / "broken.docx", "not a zip archive");
    settings("light");
    testing::run_main_window({"lease-v1.docx", "broken.docx"}, [&](kit::Window& window) {
        window.resize(1340, 860);
        window.activateWindow();
        RootWidget& view = view_of(window);
        WindowState& state = view.state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.comparison.kind == ComparisonState::Kind::Failed; }, 60000));
        view.refresh();
        QTest::qWait(400);
        const auto place = [&](const char* id) {
            const QWidget* widget = window.findChild<QWidget*>(id);
            EXPECT_TRUE(widget && widget->isVisible()) << id;
            return widget ? on_screen(widget) : QRect();
        };
        const char* const bar[] = {"browse-original", "browse-revised", "swap", "compare", "save-result", "settings"};
        std::vector<QRect> failed;
        for (const char* id : bar) failed.push_back(place(id));
        EXPECT_EQ(window.findChild<QPushButton*>("compare")->text(), "Compare") << "labelled before any comparison";
        shoot(window, "steady-cold-failed.png");

        drop_on_slot(state, view.services(), Slot::Revised, root_ / "lease-v2.docx");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return testing::comparison_done_with(state, root_ / "lease-v2.docx"); }, 60000));
        view.refresh();
        QTest::qWait(400);
        EXPECT_EQ(window.findChild<QPushButton*>("compare")->text(), "") << "an icon once a comparison is shown";
        for (std::size_t i = 0; i < std::size(bar); ++i) EXPECT_EQ(place(bar[i]), failed[i]) << bar[i];
        shoot(window, "steady-cold-failed-then-shown.png");
    });
}

TEST_F(SteadyOnX11, TheToolbarIsOnTheWindowAtEveryWidthInTheLightTheme) { toolbar_at_every_width("light"); }

TEST_F(SteadyOnX11, TheToolbarIsOnTheWindowAtEveryWidthInTheDarkTheme) { toolbar_at_every_width("dark"); }

TEST_F(SteadyOnX11, AnEmptyStartDrawsTheFolderPanesHeaderAndItsButton) {
    settings("light");
    testing::run_main_window({}, [&](kit::Window& window) {
        window.activateWindow();
        QTest::qWait(500);
        auto* name = window.findChild<QLabel*>("browser-folder-name");
        auto* choose = window.findChild<QPushButton*>("browser-choose-empty");
        ASSERT_TRUE(name && choose);
        EXPECT_TRUE(name->isVisible());
        EXPECT_EQ(name->text(), "No folder");
        EXPECT_TRUE(window.findChild<QWidget*>("browser-choose")->isVisible()) << "the header's buttons";
        EXPECT_EQ(choose->text(), QString::fromUtf8("Choose folder\u2026"));
        EXPECT_GE(choose->width(), choose->sizeHint().width());
        shoot(window, "steady-empty-start.png");
        // The button asks for a folder.
        click(choose);
        QFileDialog* dialog = testing::shown_file_dialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        dialog->reject();
    });
}

TEST_F(SteadyOnX11, ACopySavedWithCommentsIsNoNewVersionOfItsDocument) {
    settings("light");
    const fs::path lease = root_ / "Deal" / "Lease";
    fs::create_directories(lease);
    fs::copy_file(kFixtures / "lease-v1.docx", lease / "Lease v1.docx");
    fs::copy_file(kFixtures / "lease-v2.docx", lease / "Lease v2.docx");
    Result<Project> created = create_project_file(root_ / "Deal", "Mill Lane lease");
    ASSERT_TRUE(created) << created.error().to_string();
    ASSERT_EQ(created->documents.size(), 1u);
    ASSERT_EQ(created->documents[0].versions.size(), 2u);
    const fs::path project_file = created->path;

    testing::run_main_window({"--review", (lease / "Lease v2.docx").string()}, [&](kit::Window& window) {
        window.activateWindow();
        RootWidget& view = view_of(window);
        const WindowState& state = view.state();
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing::review_ready(state); }, 60000));
        QTest::qWait(300);
        // "rent is 1,350" commented on, then the copy saved where the dialog offers.
        testing::drag_over_words(view, 1, 4, 17, [] {});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view.findChild<QPlainTextEdit*>("comment-input")->hasFocus(); }, 5000));
        type("Check the rent against the schedule");
        key("ctrl+Return");
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.text_review.store->comments.size() == 1; }, 5000));
        click(window.findChild<QPushButton*>("save-with-comments"));
        QFileDialog* dialog = testing::shown_file_dialog();
        ASSERT_TRUE(dialog);
        QTest::qWait(300);
        const QString offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        const fs::path offered_folder = fs::path(dialog->directory().absolutePath().toStdString());
        EXPECT_EQ(fs::weakly_canonical(offered_folder), fs::weakly_canonical(lease)) << "the version's folder";
        key("Return");
        const fs::path copy = lease / offered.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(copy); }, 10000)) << copy;
        QTest::qWait(300);
        shoot(window, "steady-saved-with-comments.png");

        Result<Project> stored = load_project(project_file);
        ASSERT_TRUE(stored) << stored.error().to_string();
        const std::vector<std::string>& ignored = stored->documents[0].ignored;
        EXPECT_NE(std::find(ignored.begin(), ignored.end(), copy.filename().string()), ignored.end());
        // The next reload finds the same two versions.
        ASSERT_TRUE(refresh_project(*stored));
        EXPECT_EQ(stored->documents[0].versions.size(), 2u);
    });
}

TEST_F(SteadyOnX11, AFolderOfTenThousandFilesIsListedWhileTheWindowKeepsAnswering) {
    settings("light");
    const fs::path big = root_ / "Big matter";
    fs::create_directories(big);
    fs::copy_file(kFixtures / "lease-v1.docx", big / "A lease v1.docx");
    fs::copy_file(kFixtures / "lease-v2.docx", big / "A lease v2.docx");
    for (int i = 1; i <= 9998; ++i) std::ofstream(big / fmt::format("Draft {}.docx", i)) << "draft";

    // A tick every 5 ms from the launch on: the longest gap between two is
    // the longest the window did not answer; the program's start (up to the
    // window's first tick) counted apart.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 start = -1;
    qint64 longest = 0;
    int ticks_while_reading = 0;
    bool measuring = true;
    const FolderBrowser* browser = nullptr;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!measuring) return;
        const qint64 now = clock.elapsed();
        if (start < 0)
            start = now;
        else
            longest = std::max(longest, now - last);
        last = now;
        if (browser && browser->reading) ++ticks_while_reading;
    });
    clock.start();
    ticker.start(5);
    testing::run_main_window(
        {(big / "A lease v1.docx").string(), (big / "A lease v2.docx").string()}, [&](kit::Window& window) {
            const qint64 exposed = clock.elapsed();
            RootWidget& view = view_of(window);
            browser = &view.state().folder_browser;
            window.activateWindow();
            // Sorted by date with a click, whether or not the first read is done.
            QPushButton* by_date = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    by_date = window.findChild<QPushButton*>("browser-sort-modified");
                    return by_date && by_date->isVisible();
                },
                10000));
            click(by_date);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return browser->sort.key == BrowserKey::Modified && !browser->reading &&
                           browser->listing.documents.size() == 10000u && window.findChild<BrowserRow*>("document-0");
                },
                120000));
            const qint64 listed = clock.elapsed();
            measuring = false;
            // BrowserRow has no meta-object of its own: told apart by its type.
            std::size_t rows = 0;
            for (QWidget* widget : window.findChildren<QWidget*>())
                rows += dynamic_cast<BrowserRow*>(widget) != nullptr;
            std::cout << "[ MEASURED ] window shown after " << exposed << " ms, the folder listed and drawn after "
                      << listed << " ms; the start took " << start << " ms, the longest stall after it " << longest
                      << " ms; " << ticks_while_reading << " ticks while the folder was read; " << rows
                      << " row widgets\n";
            EXPECT_GT(ticks_while_reading, 0) << "the window answered while the folder was read";
            EXPECT_LT(rows, 100u) << "widgets only for the rows in sight";
            shoot(window, "steady-ten-thousand-files.png");
        });
}

}  // namespace
}  // namespace vantorel
