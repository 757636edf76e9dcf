// The page layout on an X server: three comparisons (a title page with even
// and odd headers, the bundled examples, a table with a picture) drawn on
// pages, each with the PDF report of the same comparison rendered at the
// same scale (96 dpi: one pixel per pixel of the page at zoom 1), for a
// person to set side by side. Runs under Xvfb, in the test ui_desktop_xvfb_pagelayout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <compare>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/view/row_text.h"
#include "main_fixture.h"
#include "support/written_comparison.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/row_list.h"
#include "ui/window/panel/row_marker.h"
#include "ui/window/window_views/comparison_area.h"
#include "use_cases/compare_case/compare_case.h"
#include "x11_window.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::X11Test;

const fs::path kPageFixtures = fs::path(VANTOREL_UI_DESKTOP_FIXTURES);

class PageLayoutOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        old_folder_ = fs::current_path();
        fs::current_path(root_);
    }

    void TearDown() override {
        if (root_.empty()) return;
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        fs::current_path(old_folder_);
        X11Test::TearDown();
    }

    // A picture of the window into the shots folder.
    void shoot(kit::Window& window, const std::string& name) { testing::shoot_window(window, shots_ / name); }

    // The report of the comparison, its pages rendered at 96 dpi when
    // poppler is there.
    void write_report(const std::string& name, const fs::path& original, const fs::path& revised) {
        const fs::path pdf = shots_ / ("page-report-" + name + ".pdf");
        const Result<CompareOptions> options = compare_options("vantorel", "2024-07-01T00:00:00Z", false);
        ASSERT_TRUE(options);
        ASSERT_TRUE(test::compare_and_write(original, revised, std::nullopt, pdf, *options, {}));
        QProcess pages;
        pages.start("pdftoppm", {"-png", "-r", "96", QString::fromStdString(pdf.string()),
                                 QString::fromStdString((shots_ / ("page-report-" + name)).string())});
        pages.waitForFinished(60000);
    }

    struct PagePair {
        std::string name;
        fs::path original;
        fs::path revised;
    };
    using OnPages = std::function<void(kit::Window&, RootWidget&, DocumentPanel&, const std::string& name)>;

    // Each pair copied into the folder and its report written, then the
    // pairs compared one after the other in one window, each shown on pages.
    void each_on_pages(const std::vector<PagePair>& pairs, const OnPages& shown) {
        std::vector<std::pair<fs::path, fs::path>> copies;
        for (const PagePair& pair : pairs) {
            copies.emplace_back(root_ / (pair.name + "-original.docx"), root_ / (pair.name + "-revised.docx"));
            fs::copy_file(pair.original, copies.back().first);
            fs::copy_file(pair.revised, copies.back().second);
            write_report(pair.name, copies.back().first, copies.back().second);
        }
        testing::run_main_window({copies[0].first.string(), copies[0].second.string()}, [&](kit::Window& window) {
            auto* view = dynamic_cast<RootWidget*>(window.root()->view());
            ASSERT_TRUE(view);
            // Wide enough for a Letter page at zoom 1 beside the card column, which is always there.
            window.resize(1560, 1040);
            QTest::qWait(300);
            auto* panel = window.findChild<DocumentPanel*>("document-panel");
            ASSERT_TRUE(panel);
            for (std::size_t i = 0; i < pairs.size() && !HasFatalFailure(); ++i) {
                const auto& [original, revised] = copies[i];
                if (i > 0) view->open_launch_documents({original, revised}, std::nullopt);
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return testing::comparison_done_with(view->state(), revised); }, 60000))
                    << pairs[i].name;
                ASSERT_TRUE(view->state().page_setup) << pairs[i].name;
                view->state().layout = Layout::Page;
                view->refresh();
                shown(window, *view, *panel, pairs[i].name);
            }
        });
    }

    fs::path old_folder_;
};

// The longest run of the paper's white across any line of the panel's
// picture: the page's width.
int paper_width(const QImage& image) {
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == 0xffffff) {
                longest = std::max(longest, ++run);
            } else {
                run = 0;
            }
        }
    }
    return longest;
}

// The lines of text on the paper whose ink ends at the right edge of its
// text, `margin` px in from the paper's right edge (a few px of the glyphs'
// side bearings allowed).
int lines_ending_at_right_margin(const QImage& image, int margin) {
    // The paper: the longest run of white across any line.
    int paper_right = -1;
    int longest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == 0xffffff ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                paper_right = x;
            }
        }
    const int paper_left = paper_right - longest + 1;
    const int edge = paper_right - margin;
    int lines = 0;
    int band_right = -1;  // the rightmost ink of the band of lines with ink, -1 between bands
    for (int y = 0; y < image.height(); ++y) {
        int right = -1;
        for (int x = paper_left; x <= paper_right; ++x)
            if (qGray(image.pixel(x, y)) < 150) right = x;
        if (right >= 0) {
            band_right = std::max(band_right, right);
        } else if (band_right >= 0) {
            if (band_right <= edge && band_right >= edge - 4) ++lines;
            band_right = -1;
        }
    }
    return lines;
}

// A band of lines of ink below the last page (the rows of notes), its ink
// from left to right.
struct InkBand {
    int left = 0;
    int right = 0;
};

// The bands of ink under the paper's lowest line, ink left of `from` not counted.
std::vector<InkBand> ink_bands_below_paper(const QImage& image, int from) {
    int paper_bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == 0xffffff ? run + 1 : 0;
            if (run >= 700) {
                paper_bottom = y;
                break;
            }
        }
    std::vector<InkBand> bands;
    bool in_band = false;
    for (int y = paper_bottom + 1; y < image.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = std::max(from, 0); x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 150) {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0) {
            in_band = false;
            continue;
        }
        if (!in_band) bands.push_back(InkBand{left, right});
        in_band = true;
        bands.back().left = std::min(bands.back().left, left);
        bands.back().right = std::max(bands.back().right, right);
    }
    return bands;
}

// The lines of the paper that hold ink in both halves of it, away from its
// edges and its middle: lines of two columns side by side.
int lines_in_both_halves(const QImage& image) {
    int paper_right = -1;
    int longest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0, run = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xffffff) == 0xffffff ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                paper_right = x;
            }
        }
    const int paper_left = paper_right - longest + 1;
    const int middle = (paper_left + paper_right) / 2;
    const auto ink = [&](int y, int from, int to) {
        for (int x = from; x < to; ++x)
            if (qGray(image.pixel(x, y)) < 150) return true;
        return false;
    };
    int lines = 0;
    for (int y = 0; y < image.height(); ++y)
        if (ink(y, paper_left + 40, middle - 8) && ink(y, middle + 8, paper_right - 40)) ++lines;
    return lines;
}

// The first body row on that page of the revised document.
std::optional<std::size_t> first_row_on_page(const WindowState& state, std::uint32_t page) {
    const std::vector<RowSection>& records = *state.row_sections;
    for (std::size_t row = 0; row < records.size(); ++row)
        if (records[row].in_body && records[row].first_page == page) return row;
    return std::nullopt;
}

TEST_F(PageLayoutOnX11, ThreeComparisonsOnPagesBesideTheReport) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "page"})");
    const fs::path examples = kPageFixtures / ".." / ".." / ".." / ".." / "examples";
    const std::vector<PagePair> cases = {
        {"title-pages", kPageFixtures / "title-pages-v1.docx", kPageFixtures / "title-pages-v2.docx"},
        {"examples", examples / "original.docx", examples / "revised.docx"},
        {"table-picture", kPageFixtures / "table-picture-v1.docx", kPageFixtures / "table-picture-v2.docx"},
    };
    each_on_pages(cases, [&](kit::Window& window, RootWidget& view, DocumentPanel& panel, const std::string& name) {
        auto* page_button = window.findChild<QPushButton*>("layout-page");
        ASSERT_TRUE(page_button);
        EXPECT_TRUE(page_button->isChecked()) << name;
        QTest::qWait(200);
        // At zoom 1 the page is as wide as the document says, at 96 px
        // an inch: 816 px for Letter (the title pages and the table),
        // 794 px for A4 (the examples).
        const QImage drawn = panel.viewport()->grab().toImage();
        EXPECT_EQ(paper_width(drawn), name == "examples" ? 794 : 816) << name;
        shoot(window, "page-" + name + ".png");
        if (name != "title-pages") {
            // Further down: the rest of the first page and the next one.
            panel.scroll_to(panel.source()->row_count() / 2);
            shoot(window, "page-" + name + "-further.png");
        }

        if (name == "title-pages") {
            // The foot of page 1, the boundary and the top of page 2
            // with its label and the even page's header.
            const std::optional<std::size_t> second = first_row_on_page(view.state(), 2);
            ASSERT_TRUE(second);
            panel.scroll_to(*second > 0 ? *second - 1 : 0);
            shoot(window, "page-title-pages-page-2.png");
            const std::optional<std::size_t> third = first_row_on_page(view.state(), 3);
            ASSERT_TRUE(third);
            panel.scroll_to(*third - 1);
            shoot(window, "page-title-pages-page-3.png");
            // The two columns on pages.
            view.state().layout = Layout::SideBySide;
            view.refresh();
            panel.scroll_to(0);
            shoot(window, "page-title-pages-side-by-side.png");
            panel.scroll_to(*second - 1);
            shoot(window, "page-title-pages-side-by-side-page-2.png");
        }
    });
}

// Check boxes, a deleted trailing space, a two-column section and long
// documents with and without Word's page breaks, each on its page at its
// first change, beside the report's pages of the same comparison. The
// fixtures are on A4: 794 px wide.
TEST_F(PageLayoutOnX11, LayoutFixturesAtTheirFirstChange) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "page"})");
    const fs::path layout = kPageFixtures / ".." / ".." / ".." / "report" / "fixtures" / "layout";
    std::vector<PagePair> cases;
    for (const char* name :
         {"check_boxes", "trailing_space", "two_columns", "plain_pages", "stale_breaks", "cover_break"})
        cases.push_back(
            {name, layout / (std::string(name) + ".original.docx"), layout / (std::string(name) + ".revised.docx")});
    each_on_pages(cases, [&](kit::Window& window, RootWidget& view, DocumentPanel& panel, const std::string& name) {
        QTest::qWait(200);
        EXPECT_EQ(paper_width(panel.viewport()->grab().toImage()), 794) << name;  // A4, at 96 px an inch
        if (name == "two_columns") {
            // Word gives no pages: the report's own give the clauses three
            // pages, the first two in two columns side by side, and the
            // window draws those pages, the change on page 3 as the report
            // lists it.
            const std::optional<std::size_t> second = first_row_on_page(view.state(), 2);
            ASSERT_TRUE(second);
            EXPECT_TRUE(first_row_on_page(view.state(), 3));
            EXPECT_FALSE(first_row_on_page(view.state(), 4));
            const std::optional<std::size_t> changed = shown_row_of_change(view.state(), 0);
            ASSERT_TRUE(changed);
            EXPECT_EQ((*view.state().row_sections)[*changed].first_page, 3U);
            panel.scroll_to(*second);
            QTest::qWait(300);
            EXPECT_GT(lines_in_both_halves(panel.viewport()->grab().toImage()), 300);
            shoot(window, "page-two_columns-page-2.png");
            panel.scroll_to(0);
            QTest::qWait(300);
            EXPECT_GT(lines_in_both_halves(panel.viewport()->grab().toImage()), 200);
            shoot(window, "page-two_columns-page-1.png");
        }
        auto* next = window.findChild<QPushButton*>("next-change");
        ASSERT_TRUE(next);
        next->click();
        QTest::qWait(300);
        shoot(window, "page-" + name + ".png");
        if (name == "cover_break") {
            // The cover and the page after it, which the break starts.
            panel.scroll_to(0);
            shoot(window, "page-cover_break-cover.png");
        }
    });
}

// Words of the bundled examples dragged over on their page with xdotool and
// commented on: the selection while the button is held, then the comment's
// card beside the words it highlights on the page.
TEST_F(PageLayoutOnX11, ACommentOnWordsOfAPage) {
    if (!testing::run_for_shot("xdotool", {"version"})) GTEST_SKIP() << "xdotool is missing: the window is not driven";
    testing::FolderTest::write(root_ / "settings.json",
                               R"({"appearance": "light", "layout": "page", "reviewer": "Ann"})");
    const fs::path examples = kPageFixtures / ".." / ".." / ".." / ".." / "examples";
    const fs::path original = root_ / "original.docx";
    const fs::path revised = root_ / "revised.docx";
    fs::copy_file(examples / "original.docx", original);
    fs::copy_file(examples / "revised.docx", revised);
    testing::run_main_window({original.string(), revised.string()}, [&](kit::Window& window) {
        window.activateWindow();
        auto* view = dynamic_cast<RootWidget*>(window.root()->view());
        ASSERT_TRUE(view);
        window.resize(1500, 1040);
        const WindowState& state = view->state();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testing::comparison_done_with(state, revised) && state.text_review.store; }, 60000));
        QTest::qWait(300);
        auto* panel = window.findChild<DocumentPanel*>("document-panel");
        ASSERT_TRUE(panel);
        const auto* rows = dynamic_cast<const RowListSource*>(panel->source());
        ASSERT_TRUE(rows && rows->inputs().page_context);
        ASSERT_EQ(rows->inputs().effective_layout, Layout::Page);

        // "a Saturday, a Sunday" in the definition of a Business Day, a
        // paragraph with its label in front.
        constexpr std::size_t kDefinition = 8;
        const std::size_t view_row = state.shown_view->paragraph_rows.at(kDefinition)->row;
        const DisplayParagraph* paragraph = row_paragraph(*state.shown_view, view_row, 0);
        ASSERT_TRUE(paragraph);
        std::string text;
        for (const DisplayRun& run : paragraph->runs) text += run.text;
        for (std::size_t row = 0; row < state.shown_rows->size(); ++row)
            if (const ShownRow::Row* shown = (*state.shown_rows)[row].as_row(); shown && shown->index == view_row)
                panel->scroll_to(row > 2 ? row - 2 : 0);
        QTest::qWait(200);
        const std::string words = "a Saturday, a Sunday";
        const std::size_t from = text.find(words);
        ASSERT_NE(from, std::string::npos) << text;
        testing::drag_over_words(*view, kDefinition, from, from + words.size(), [&] {
            EXPECT_TRUE(state.text_review.selecting);
            ASSERT_TRUE(state.text_review.selection);
            EXPECT_EQ(state.text_review.selection->anchor, from);
            EXPECT_EQ(state.text_review.selection->head, from + words.size());
            QTest::qWait(300);
            testing::shoot_window(window, shots_ / "page-comment-dragging.png", true);
        });
        auto* input = view->findChild<QPlainTextEdit*>("comment-input");
        ASSERT_TRUE(input);
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasFocus(); }, 5000));
        ASSERT_TRUE(testing::run_for_shot("xdotool", {"type", "--delay", "20", "Add bank holidays in Kelbridge"}));
        ASSERT_TRUE(testing::run_for_shot("xdotool", {"key", "ctrl+Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.text_review.store->comments.size() == 1; }, 5000));
        EXPECT_EQ(state.text_review.store->comments[0].anchor.quote, words);
        EXPECT_EQ(state.text_review.store->comments[0].text, "Add bank holidays in Kelbridge");
        shoot(window, "page-comment.png");
    });
}

// A left and a right edge, in px of a picture.
struct Edges {
    int left = 0;
    int right = 0;

    auto operator<=>(const Edges&) const = default;
};

// The two pages beside each other: on the lines of the picture with exactly
// two runs of white at least 150 px long, the pair most of them show (the
// lines between the lines of text, where both pages are blank).
std::optional<std::pair<Edges, Edges>> two_pages(const QImage& image) {
    std::map<std::pair<Edges, Edges>, int> lines;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<Edges> runs;
        int start = -1;
        for (int x = 0; x <= image.width(); ++x) {
            const bool white = x < image.width() && (image.pixel(x, y) & 0xffffff) == 0xffffff;
            if (white && start < 0) start = x;
            if (!white && start >= 0) {
                if (x - start >= 150) runs.push_back({start, x - 1});
                start = -1;
            }
        }
        if (runs.size() == 2) ++lines[{runs[0], runs[1]}];
    }
    const auto most =
        std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == lines.end()) return std::nullopt;
    return most->first;
}

// The divider between the two columns drawn without pages: the x right of
// `from` where a line 1 px wide, unlike both its neighbours, runs down the
// most lines.
int divider_at(const QImage& image, int from) {
    int best = -1;
    int best_count = 0;
    for (int x = std::max(from, 1); x + 1 < image.width(); ++x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb here = image.pixel(x, y);
            if (here != image.pixel(x - 1, y) && here != image.pixel(x + 1, y)) ++count;
        }
        if (count > best_count) {
            best = x;
            best_count = count;
        }
    }
    return best;
}

// The leftmost and rightmost ink (grey under 150) from `from` up to `to`,
// over all lines.
std::optional<Edges> ink_between(const QImage& image, int from, int to) {
    std::optional<Edges> ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 150) {
                if (!ink) ink = Edges{x, x};
                ink->left = std::min(ink->left, x);
                ink->right = std::max(ink->right, x);
            }
    return ink;
}

// The side-by-side column headers over what they head, in one window
// resized, with the side panel hidden and shown: on pages each header's
// title starts at its page's left edge and stays inside the page; over
// columns drawn without pages it starts level with its column's text.
TEST_F(PageLayoutOnX11, SideBySideHeadersStandOverTheirColumns) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "redline"})");
    const fs::path examples = kPageFixtures / ".." / ".." / ".." / ".." / "examples";
    const fs::path original = root_ / "original.docx";
    const fs::path revised = root_ / "revised.docx";
    fs::copy_file(examples / "original.docx", original);
    fs::copy_file(examples / "revised.docx", revised);
    struct Case {
        int width;
        bool side_panel;
        bool on_pages;
    };
    const Case cases[] = {{1280, false, true}, {1280, true, false}, {1024, true, false}, {1560, false, true}};
    testing::run_main_window({original.string(), revised.string()}, [&](kit::Window& window) {
        auto* view = dynamic_cast<RootWidget*>(window.root()->view());
        ASSERT_TRUE(view);
        window.resize(1280, 860);
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing::comparison_done_with(view->state(), revised); }, 60000));
        auto* layout = window.findChild<QPushButton*>("layout-side-by-side");
        ASSERT_TRUE(layout);
        QTest::mouseClick(layout, Qt::LeftButton);
        auto* panel = window.findChild<DocumentPanel*>("document-panel");
        auto* headers = window.findChild<QWidget*>("column-headers");
        ASSERT_TRUE(panel && headers);
        for (const Case& c : cases) {
            const std::string name = std::to_string(c.width) + (c.side_panel ? " with the side panel" : "");
            SCOPED_TRACE(name);
            set_side_panel_shown(view->state(), view->services(), c.side_panel);
            window.resize(c.width, 860);
            view->refresh();
            QTest::qWait(600);
            ASSERT_TRUE(headers->isVisible());
            ASSERT_EQ(view->state().page_zoom >= kSideBySidePageLeast, c.on_pages) << view->state().page_zoom;
            const QImage rows = panel->viewport()->grab().toImage();
            const QImage bar = headers->grab().toImage();
            // The rows' x in the bar's picture.
            const int at = panel->viewport()->mapToGlobal(QPoint(0, 0)).x() - headers->mapToGlobal(QPoint(0, 0)).x();
            std::pair<Edges, Edges> columns;
            int middle = 0;
            if (c.on_pages) {
                const std::optional<std::pair<Edges, Edges>> pages = two_pages(rows);
                ASSERT_TRUE(pages);
                columns = *pages;
                middle = (pages->first.right + pages->second.left) / 2;
            } else {
                // The text of each column, right of the row marker's column.
                middle = divider_at(rows, static_cast<int>(RowMarker::kWidth));
                const std::optional<Edges> left = ink_between(rows, static_cast<int>(RowMarker::kWidth), middle);
                const std::optional<Edges> right = ink_between(rows, middle + 1, rows.width());
                ASSERT_TRUE(left && right);
                columns = {*left, *right};
            }
            const std::optional<Edges> titles[] = {ink_between(bar, 0, at + middle),
                                                   ink_between(bar, at + middle, bar.width())};
            const Edges under[] = {columns.first, columns.second};
            for (int side = 0; side < 2; ++side) {
                ASSERT_TRUE(titles[side]) << side;
                const int left = titles[side]->left - at;
                if (c.on_pages) {
                    // A glyph's own bearing at most inside the page's edge.
                    EXPECT_GE(left, under[side].left) << side;
                    EXPECT_LE(left, under[side].left + 3) << side;
                    EXPECT_LE(titles[side]->right - at, under[side].right) << side;
                } else {
                    EXPECT_NEAR(left, under[side].left, 2) << side;
                }
            }
            shoot(window,
                  "page-side-by-side-headers-" + std::to_string(c.width) + (c.side_panel ? "-panel" : "") + ".png");
        }
    });
}

// In the dark theme the pages stay white on a dark desk, which goes on
// past the last page.
TEST_F(PageLayoutOnX11, WhitePagesOnTheDarkThemesDesk) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "dark", "layout": "page"})");
    const fs::path original = root_ / "title-pages-original.docx";
    const fs::path revised = root_ / "title-pages-revised.docx";
    fs::copy_file(kPageFixtures / "title-pages-v1.docx", original);
    fs::copy_file(kPageFixtures / "title-pages-v2.docx", revised);
    testing::run_main_window({original.string(), revised.string()}, [&](kit::Window& window) {
        auto* view = dynamic_cast<RootWidget*>(window.root()->view());
        ASSERT_TRUE(view);
        window.resize(1560, 1040);
        ASSERT_TRUE(QTest::qWaitFor([&] { return testing::comparison_done_with(view->state(), revised); }, 60000));
        QTest::qWait(300);
        auto* panel = window.findChild<DocumentPanel*>("document-panel");
        ASSERT_TRUE(panel);
        // The end of the document: its last page and the desk below it.
        panel->scroll_to(panel->source()->row_count() - 1);
        QTest::qWait(200);
        const QImage drawn = panel->viewport()->grab().toImage();
        EXPECT_EQ(paper_width(drawn), 816);
        EXPECT_EQ(drawn.pixel(4, drawn.height() - 4) & 0xffffff, 0x202020u);  // the desk, past the last page
        shoot(window, "page-title-pages-dark.png");
    });
}

// Right-to-left documents (Arabic, Hebrew, Persian) and a Japanese one on
// their pages, beside their reports: the right-to-left lines end at the
// right edge of the text.
TEST_F(PageLayoutOnX11, WritingOfOtherScriptsOnPagesBesideTheReport) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "page"})");
    const fs::path writing = kPageFixtures / ".." / ".." / ".." / "report" / "fixtures" / "writing";
    std::vector<PagePair> cases;
    for (const std::string name : {"arabic", "hebrew", "persian", "japanese"})
        cases.push_back({name, writing / (name + ".original.docx"), writing / (name + ".revised.docx")});
    // Margins of an inch: 96 px. Each right-to-left paragraph not aligned
    // to the left ends there.
    const std::map<std::string, int> right_to_left = {{"arabic", 8}, {"hebrew", 3}, {"persian", 3}};
    each_on_pages(cases, [&](kit::Window& window, RootWidget&, DocumentPanel& panel, const std::string& name) {
        QTest::qWait(200);
        const QImage drawn = panel.viewport()->grab().toImage();
        EXPECT_EQ(paper_width(drawn), 794) << name;  // A4
        if (const auto found = right_to_left.find(name); found != right_to_left.end()) {
            EXPECT_GE(lines_ending_at_right_margin(drawn, 96), found->second) << name;
        }
        shoot(window, "page-writing-" + name + ".png");
        panel.scroll_to(panel.source()->row_count() - 1);
        shoot(window, "page-writing-" + name + "-end.png");
        if (name == "arabic") {
            // After the pages, the title "Footnotes" and the lease's note,
            // which reads from the right: its line ends at the right of the
            // text column (760 px from the title's left) and starts far
            // from the column's left.
            QTest::qWait(200);
            const QImage end = panel.viewport()->grab().toImage();
            const std::vector<InkBand> title = ink_bands_below_paper(end, 0);
            ASSERT_GE(title.size(), 2u);
            const std::vector<InkBand> bands = ink_bands_below_paper(end, title[0].left);
            ASSERT_GE(bands.size(), 2u);
            const InkBand& note = bands[1];
            EXPECT_NEAR(note.right, title[0].left + 760, 6);
            EXPECT_GT(note.left, title[0].left + 200);
        }
    });
}

}  // namespace
}  // namespace vantorel
