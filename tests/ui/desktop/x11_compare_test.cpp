// `vantorel-ui original.docx revised.docx` on an X server: the program's
// main routine opens the window, the pair is compared and the window shows
// the comparison; a second launch with another pair hands it over and the
// window compares and shows that. Screenshots of each step go to the shots
// folder for a person to look at. Runs under Xvfb, in the test ui_desktop_xvfb_comparison.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "main_fixture.h"
#include "process.h"
#include "records/review/review_file.h"
#include "support/written_comparison.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/desktop_main.h"
#include "ui/desktop/startup/start.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/install/integration.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/panel/document_panel.h"
#include "use_cases/compare_case/compare_case.h"
#include "x11_tools.h"
#include "x11_window.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::click_menu_entry;
using testing::X11Test;

const fs::path kFixtures = fs::path(VANTOREL_UI_DESKTOP_FIXTURES);

class ComparisonOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"original.docx", "revised.docx", "lease-v1.docx", "lease-v2.docx"})
            fs::copy_file(kFixtures / name, root_ / name);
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
    void shoot(kit::Window& window, const std::string& name, bool now = false) {
        testing::shoot_window(window, shots_ / name, now);
    }

    static const WindowState& state_of(kit::Window& window) {
        return dynamic_cast<RootWidget*>(window.root()->view())->state();
    }

    static bool done_with(const WindowState& state, const fs::path& revised) {
        return testing::comparison_done_with(state, revised);
    }

    static QString text_of(kit::Window& window, const char* id) { return window.findChild<QLabel*>(id)->text(); }

    // The legend's items, one after the other.
    static QString legend_of(kit::Window& window) {
        QString text;
        for (const QLabel* item : window.findChild<QWidget*>("legend")->findChildren<QLabel*>("legend-item"))
            text += item->text();
        return text;
    }

    static void run_main_window(const std::vector<std::string>& args, const std::function<void(kit::Window&)>& body) {
        testing::run_main_window(args, body);
    }

    fs::path old_folder_;
};

TEST_F(ComparisonOnX11, TheLaunchPairIsComparedAndASecondLaunchReplacesIt) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light"})");
    run_main_window({"original.docx", "revised.docx"}, [&](kit::Window& window) {
        const WindowState& state = state_of(window);
        EXPECT_EQ(state.original_path, root_ / "original.docx");
        EXPECT_EQ(state.revised_path, root_ / "revised.docx");
        // On a slow machine the window may be shown only once the small
        // pair is compared; the results are applied on this thread, so the
        // state cannot change between the check and the title's text.
        if (!done_with(state, root_ / "revised.docx")) {
            EXPECT_EQ(text_of(window, "comparison-title"), "Comparing\u2026");
            shoot(window, "compare-running.png", true);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return done_with(state, root_ / "revised.docx"); }, 60000));
        ASSERT_TRUE(state.shown_view);
        EXPECT_EQ(text_of(window, "name-original"), "original.docx");
        EXPECT_EQ(text_of(window, "name-revised"), "revised.docx");
        EXPECT_FALSE(window.findChild<QLabel*>("comparison-title")->isVisible());
        const QString legend = legend_of(window);
        EXPECT_TRUE(legend.contains("insertion")) << legend.toStdString();
        EXPECT_TRUE(legend.contains("deletion")) << legend.toStdString();
        EXPECT_EQ(text_of(window, "change-counter"),
                  QString::fromStdString(fmt::format("{} changes", state.shown_view->change_rows.size())));
        EXPECT_GT(state.shown_view->change_rows.size(), 1u);
        shoot(window, "compare-done.png");

        // The second launch hands its pair over: the two documents are a
        // new pair, as a drop of two files, and that pair is compared.
        const testing::ProcessResult second =
            testing::run_process({VANTOREL_UI_BINARY, "lease-v1.docx", "lease-v2.docx"}, env(), root_);
        ASSERT_EQ(second.status, 0) << second.err;
        ASSERT_TRUE(QTest::qWaitFor([&] { return done_with(state, root_ / "lease-v2.docx"); }, 60000));
        EXPECT_EQ(state.original_path, root_ / "lease-v1.docx");
        EXPECT_EQ(text_of(window, "name-original"), "lease-v1.docx");
        EXPECT_EQ(text_of(window, "name-revised"), "lease-v2.docx");
        EXPECT_NE(legend_of(window), legend);
        EXPECT_EQ(window.root()->notifications(),
                  (std::vector<kit::Notification>{{kit::NotificationKind::Info, "Added as the original document"},
                                                  {kit::NotificationKind::Info, "Added as the revised document"}}));
        shoot(window, "second-launch.png");
    });
}

// The document panel in both layouts on three comparisons (a table, Word
// comments with replies, a presentation), with the PDF report of each
// comparison rendered beside them, for a person to set side by side.
TEST_F(ComparisonOnX11, ThePanelsLayoutsBesideTheReport) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light"})");
    const fs::path pairs = kFixtures / ".." / ".." / ".." / "compare" / "fixtures" / "pairs";
    const fs::path decks = kFixtures / ".." / ".." / ".." / "mcp" / "fixtures";
    struct Pair {
        std::string name;
        fs::path original;
        fs::path revised;
    };
    const std::vector<Pair> cases = {
        {"table", pairs / "lo_table.original.docx", pairs / "lo_table.revised.docx"},
        {"replies", pairs / "pd_comments_replies.original.docx", pairs / "pd_comments_replies.revised.docx"},
        {"deck", decks / "deck-original.pptx", decks / "deck-revised.pptx"},
    };
    std::vector<std::pair<fs::path, fs::path>> copies;
    for (const Pair& pair : cases) {
        const std::string suffix = pair.original.extension().string();
        copies.emplace_back(root_ / (pair.name + "-original" + suffix), root_ / (pair.name + "-revised" + suffix));
        fs::copy_file(pair.original, copies.back().first);
        fs::copy_file(pair.revised, copies.back().second);
        // The report of the same comparison, its pages as pictures when poppler is there.
        const fs::path pdf = shots_ / ("report-" + pair.name + ".pdf");
        const Result<CompareOptions> options = compare_options("vantorel", "2024-07-01T00:00:00Z", false);
        ASSERT_TRUE(options);
        ASSERT_TRUE(
            test::compare_and_write(copies.back().first, copies.back().second, std::nullopt, pdf, *options, {}));
        QProcess pages;
        pages.start("pdftoppm", {"-png", "-r", "60", QString::fromStdString(pdf.string()),
                                 QString::fromStdString((shots_ / ("report-" + pair.name)).string())});
        pages.waitForFinished(60000);
    }

    run_main_window({copies[0].first.string(), copies[0].second.string()}, [&](kit::Window& window) {
        auto* view = dynamic_cast<RootWidget*>(window.root()->view());
        ASSERT_TRUE(view);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& [original, revised] = copies[i];
            if (i > 0) view->open_launch_documents({original, revised}, std::nullopt);
            ASSERT_TRUE(QTest::qWaitFor([&] { return done_with(view->state(), revised); }, 60000)) << cases[i].name;
            auto* panel = window.findChild<DocumentPanel*>("document-panel");
            ASSERT_TRUE(panel);
            ASSERT_TRUE(panel->source());
            EXPECT_GT(panel->source()->row_count(), 0u) << cases[i].name;
            view->state().layout = Layout::Redline;
            view->refresh();
            shoot(window, "panel-" + cases[i].name + "-redline.png");
            view->state().layout = Layout::SideBySide;
            view->refresh();
            shoot(window, "panel-" + cases[i].name + "-side-by-side.png");
        }
    });
}

// A session as a reviewer has it: two changes tagged from the keyboard, the
// list filtered to that tag, both decided from the decide menu, a note
// typed on one of them, the layout switched. The review file then holds
// exactly those edits, 400 ms after the last.
TEST_F(ComparisonOnX11, FilteringDecidingANoteAndALayoutAreSavedAsTheReview) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "redline"})");
    run_main_window({"original.docx", "revised.docx"}, [&](kit::Window& window) {
        const WindowState& state = state_of(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done_with(state, root_ / "revised.docx"); }, 60000));
        ASSERT_TRUE(state.shown_view);
        ASSERT_GE(state.shown_view->change_rows.size(), 3u);
        ASSERT_TRUE(state.review_state.location);
        const fs::path review_file = state.review_state.location->path;
        auto* view = dynamic_cast<RootWidget*>(window.root()->view());
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(view, k, modifiers);
            QCoreApplication::processEvents();
        };

        // Changes 1 and 2 tagged "Pricing" (the catalogue's second tag: Ctrl+2), then on to change 3.
        key(Qt::Key_Down, Qt::AltModifier);
        key(Qt::Key_2, Qt::ControlModifier);
        key(Qt::Key_Down, Qt::AltModifier);
        key(Qt::Key_2, Qt::ControlModifier);
        key(Qt::Key_Down, Qt::AltModifier);
        ASSERT_EQ(state.current_change, 2u);

        auto* tag = window.findChild<QPushButton*>("filter-tag0");
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->text(), "Pricing 2");
        QTest::mouseClick(tag, Qt::LeftButton);
        EXPECT_EQ(text_of(window, "change-counter"),
                  QString::fromStdString(fmt::format("2 of {} shown", state.shown_view->change_rows.size())));
        shoot(window, "session-filtered.png");

        auto* decide = window.findChild<QPushButton*>("decide-menu");
        ASSERT_TRUE(decide);
        click_menu_entry(decide, "Accept the 2 undecided changes shown");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }, 5000));

        // Back to the second change, shown, and a note on it.
        key(Qt::Key_Up, Qt::AltModifier);
        ASSERT_EQ(state.current_change, 1u);
        auto* note = window.findChild<QPlainTextEdit*>("note-input");
        ASSERT_TRUE(note && note->isVisible());
        QTest::mouseClick(note->viewport(), Qt::LeftButton);
        QTest::keyClicks(note, "check the cap");
        EXPECT_EQ(note->toPlainText(), "check the cap");
        shoot(window, "session-note.png");

        auto* side_by_side = window.findChild<QPushButton*>("layout-side-by-side");
        ASSERT_TRUE(side_by_side);
        QTest::mouseClick(side_by_side, Qt::LeftButton);
        EXPECT_EQ(state.layout, Layout::SideBySide);
        EXPECT_TRUE(side_by_side->isChecked());
        shoot(window, "session-side-by-side.png");

        // Saved once the pause after the last edit is over; a loaded machine may fire the timer late.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testing::FolderTest::read(review_file).find("check the cap") != std::string::npos; }, 10000));
        const std::string text = testing::FolderTest::read(review_file);
        const Result<ReviewFile> saved = parse_review_file(text);
        ASSERT_TRUE(saved) << text;
        ASSERT_EQ(saved->changes.size(), 2u) << text;
        ChangeEntry first;
        first.tags = {"Pricing"};
        first.decision = ChangeDecision::Accept;
        ChangeEntry second = first;
        second.note = "check the cap";
        EXPECT_EQ(saved->changes[0].change, 0u);
        EXPECT_EQ(saved->changes[0].entry, first);
        EXPECT_EQ(saved->changes[1].change, 1u);
        EXPECT_EQ(saved->changes[1].entry, second);
        EXPECT_NE(testing::FolderTest::read(root_ / "settings.json").find("\"layout\": \"side-by-side\""),
                  std::string::npos);
    });
}

// What a person does with the mouse and the keyboard, through the X server
// when xdotool is there, else through the toolkit's test events.
void person_clicks(QWidget* widget) {
    // A layout still pending (a tag just added re-lays the card out) would
    // move the widget after its place was read and the click land on its
    // neighbour: the place is read once it has stayed put for 50 ms.
    QPoint at = widget->mapToGlobal(widget->rect().center());
    for (int tries = 0; tries < 40; ++tries) {
        QTest::qWait(50);
        const QPoint now = widget->mapToGlobal(widget->rect().center());
        if (now == at) break;
        at = now;
    }
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) QTest::mouseClick(widget, Qt::LeftButton);
    QTest::qWait(100);
}

// A click into an input, which must then hold the keyboard focus: a click
// the X server delivered too early is made again by the toolkit.
void person_clicks_into(QWidget* input, QWidget* area) {
    person_clicks(area);
    if (!QTest::qWaitFor([&] { return input->hasFocus(); }, 2000)) {
        // A click the X server delivered late, over a neighbouring menu
        // button, opened that menu: it is closed before the click is made again.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QTest::mouseClick(area, Qt::LeftButton);
        input->setFocus(Qt::MouseFocusReason);
    }
    ASSERT_TRUE(input->hasFocus());
}

void person_types(QWidget* widget, const QString& text) {
    QProcess xdotool;
    xdotool.start("xdotool", {"type", "--delay", "20", text});
    if (!xdotool.waitForFinished(30000) || xdotool.exitCode() != 0) QTest::keyClicks(widget, text);
    QTest::qWait(100);
}

TEST_F(ComparisonOnX11, TheChangeCardWithTwoTagsAGroupAndANote) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "redline"})");
    run_main_window({"original.docx", "revised.docx"}, [&](kit::Window& window) {
        const WindowState& state = state_of(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done_with(state, root_ / "revised.docx"); }, 60000));
        ASSERT_TRUE(state.review_state.location);
        const fs::path review_file = state.review_state.location->path;
        auto* view = dynamic_cast<RootWidget*>(window.root()->view());
        window.resize(1400, 900);
        QTest::qWait(300);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
        ASSERT_EQ(state.current_change, 0u);
        // A colour on one tag, as its menu would give it, so that its swatch shows.
        view->state().review_state.review.tag_colours["Pricing"] = TagColour::Teal;
        view->refresh();

        auto* pricing = window.findChild<QPushButton*>("tag1");
        auto* term = window.findChild<QPushButton*>("tag3");
        ASSERT_TRUE(pricing && term);
        ASSERT_EQ(pricing->text(), "Pricing");
        ASSERT_EQ(term->text(), "Term");
        person_clicks(pricing);
        person_clicks(window.findChild<QPushButton*>("tag3"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.findChild<QPushButton*>("tag3")->toolTip() == "Remove the tag Term (Ctrl+4)"; }, 5000));

        auto* group = window.findChild<QLineEdit*>("group-input");
        ASSERT_TRUE(group);
        person_clicks_into(group, group);
        person_types(group, "Price terms");
        ASSERT_TRUE(QTest::qWaitFor([&] { return group->text() == "Price terms"; }, 5000));
        QTest::keyClick(group, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.findChild<QPushButton*>("group-menu")->text() == "Group: Price terms"; }, 5000));
        auto* rationale = window.findChild<QPlainTextEdit*>("rationale-input");
        ASSERT_TRUE(rationale && rationale->isVisible());
        person_clicks_into(rationale, rationale->viewport());
        person_types(rationale, "Indexed to inflation, as agreed on the call");
        auto* note = window.findChild<QPlainTextEdit*>("note-input");
        ASSERT_TRUE(note && note->isVisible());
        person_clicks_into(note, note->viewport());
        person_types(note, "Check the cap with the client");
        ASSERT_TRUE(QTest::qWaitFor([&] { return note->toPlainText() == "Check the cap with the client"; }, 10000));
        // Away from the inputs, so that the picture shows the card as it rests.
        view->findChild<DocumentPanel*>("document-panel")->setFocus();
        shoot(window, "card-tags-group-note.png");

        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return testing::FolderTest::read(review_file).find("Check the cap with the client") !=
                       std::string::npos;
            },
            10000));
        const Result<ReviewFile> saved = parse_review_file(testing::FolderTest::read(review_file));
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->changes.size(), 1u);
        EXPECT_EQ(saved->changes[0].entry.tags, (std::vector<std::string>{"Pricing", "Term"}));
        ASSERT_EQ(saved->groups.size(), 1u);
        EXPECT_EQ(saved->groups[0].title, "Price terms");
        EXPECT_EQ(saved->groups[0].rationale, "Indexed to inflation, as agreed on the call");
    });
}

}  // namespace
}  // namespace vantorel
