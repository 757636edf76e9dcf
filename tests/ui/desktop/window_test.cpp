// The main window opened by the start routine on the offscreen platform:
// its options, its themes, the requests of later launches applied by the real
// UI task, the compared rows in the document panel and a click on one, and
// the end of the application when it closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "main_fixture.h"
#include "process.h"
#include "records/project/documents.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/launch.h"
#include "ui/desktop/startup/start.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/ipc/instance.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/kit/prefs/setters.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/panel/document_panel.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::DesktopTest;
using testing::run_process;

class MainWindowTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appearance_ = std::make_shared<kit::ManualAppearance>(kit::ThemeMode::Light);
        kit::set_system_appearance(app_context_, appearance_);
    }

    void TearDown() override {
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        DesktopTest::TearDown();
    }

    kit::Window& open(std::vector<fs::path> documents = {}, std::optional<fs::path> review = {}) {
        ClaimOutcome claimed = claim_single_instance({});
        EXPECT_TRUE(std::holds_alternative<BecameInstance>(claimed));
        instance_ = std::move(std::get<BecameInstance>(claimed));
        return open_main_window(app_context_, *installer_,
                                UiLaunch{std::move(documents), std::move(review), std::move(instance_->receiver)});
    }

    static RootWidget& view_of(kit::Window& window) { return *dynamic_cast<RootWidget*>(window.root()->view()); }

    static QString window_colour() { return QApplication::palette().color(QPalette::Window).name(QColor::HexRgb); }

    kit::AppContext app_context_;
    std::unique_ptr<InstallerFramework> installer_ = not_installed_framework();
    std::shared_ptr<kit::ManualAppearance> appearance_;
    std::optional<BecameInstance> instance_;
};

// A window library that cannot be loaded ends the launch with status 1 and
// says why; the program's own library is found in its folder.
TEST_F(MainWindowTest, AWindowLibraryThatCannotBeLoadedEndsTheLaunchWithItsReason) {
    ClaimOutcome claimed = claim_single_instance({});
    ASSERT_TRUE(std::holds_alternative<BecameInstance>(claimed));
    int argc = 1;
    char name[] = "vantorel-ui";
    char* argv[] = {name, nullptr};
    ::testing::internal::CaptureStderr();
    const int status = launch_window("/nonexistent/libvantorel-ui-window.so", argc, argv, *installer_,
                                     UiLaunch{{}, {}, std::move(std::get<BecameInstance>(claimed).receiver)});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(said.starts_with("error: the window could not be loaded: /nonexistent/libvantorel-ui-window.so"))
        << said;
    EXPECT_EQ(window_library_beside_program().filename(), window_library_name);
}

TEST_F(MainWindowTest, OpensWithItsTitleSizeAndTheLaunchDocuments) {
    kit::Window& window = open({"/m/a.docx", "/m/b.docx", "/m/c.docx"});
    EXPECT_EQ(window.windowTitle().toStdString(), "Vantorel \u2013 Compare");
    EXPECT_EQ(window.minimumSize(), QSize(560, 560));
    EXPECT_EQ(QGuiApplication::desktopFileName(), "vantorel-ui");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize expected(std::min(1080, screen.width()), std::min(840, screen.height()));
    EXPECT_EQ(window.size(), expected);
    const kit::Bounds centred =
        kit::centred_bounds({1080, 840}, kit::Bounds{screen.x(), screen.y(), screen.width(), screen.height()});
    EXPECT_EQ(window.pos(), QPoint(centred.x, centred.y)) << window.geometry().x() << "," << window.geometry().y();
    EXPECT_TRUE(window.isVisible());

    // The first document is the original, the last of the others the revised.
    const WindowState& state = view_of(window).state();
    EXPECT_EQ(state.original_path, fs::path("/m/a.docx"));
    EXPECT_EQ(state.revised_path, fs::path("/m/c.docx"));
    EXPECT_EQ(window.findChild<QLabel*>("name-original")->text(), "a.docx");
    EXPECT_EQ(window.findChild<QLabel*>("name-revised")->toolTip(), "/m/c.docx\nClick to type or paste a path");
}

// The project page's issues tab is built the first time it is chosen: a
// project opened at launch has none yet, choosing it shows one with its
// inputs, and going back to the documents keeps that one, hidden.
TEST_F(MainWindowTest, TheIssuesTabIsBuiltWhenFirstChosenAndKept) {
    const fs::path matter = root_ / "Matter";
    fs::create_directories(matter);
    Result<Project> created = create_project_file(matter, "Matter");
    ASSERT_TRUE(created) << created.error().to_string();
    kit::Window& window = open({created->path});
    RootWidget& view = view_of(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().project_pane.project.has_value(); }, 10000));
    view.refresh();
    auto* issues_button = window.findChild<QPushButton*>("pane-issues");
    auto* documents_button = window.findChild<QPushButton*>("pane-documents");
    ASSERT_TRUE(issues_button && documents_button);
    EXPECT_FALSE(window.findChild<QWidget*>("issues-tab"));

    issues_button->click();
    QWidget* issues = window.findChild<QWidget*>("issues-tab");
    ASSERT_TRUE(issues);
    EXPECT_TRUE(issues->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QWidget*>("issue-topic"));

    documents_button->click();
    EXPECT_EQ(window.findChild<QWidget*>("issues-tab"), issues);
    EXPECT_FALSE(issues->isVisibleTo(&window));
    issues_button->click();
    EXPECT_EQ(window.findChildren<QWidget*>("issues-tab").size(), 1);
    EXPECT_TRUE(issues->isVisibleTo(&window));
}

TEST_F(MainWindowTest, TheUiTaskAppliesTheDocumentsOfASecondLaunch) {
    kit::Window& window = open();
    EXPECT_EQ(window.findChild<QLabel*>("name-original")->text(), "No document");
    const auto second = run_process({VANTOREL_UI_BINARY, "a.docx", "sub/../b.docx"}, env(), root_);
    ASSERT_EQ(second.status, 0) << second.err;
    const WindowState& state = view_of(window).state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.revised_path.has_value(); }, 20000));
    EXPECT_EQ(state.original_path, root_ / "a.docx");
    EXPECT_EQ(state.revised_path, root_ / "b.docx");
    EXPECT_FALSE(state.next_slot);
    EXPECT_EQ(window.findChild<QLabel*>("name-revised")->text(), "b.docx");
    EXPECT_EQ(window.root()->notifications(),
              (std::vector<kit::Notification>{{kit::NotificationKind::Info, "Added as the original document"},
                                              {kit::NotificationKind::Info, "Added as the revised document"}}));
    // A launch without documents only brings the window forward: no card is
    // added (one may go away meanwhile, when a loaded machine takes longer
    // than its five seconds).
    const std::vector<kit::Notification> before = window.root()->notifications();
    ASSERT_EQ(run_process({VANTOREL_UI_BINARY}, env(), root_).status, 0);
    QTest::qWait(100);
    const std::vector<kit::Notification> after = window.root()->notifications();
    EXPECT_LE(after.size(), before.size());
    for (const kit::Notification& shown : after)
        EXPECT_NE(std::find(before.begin(), before.end(), shown), before.end()) << shown.text;
}

TEST_F(MainWindowTest, TheComparedRowsAreListedAndAClickOnARowSelectsItsChange) {
    const fs::path fixtures(VANTOREL_UI_DESKTOP_FIXTURES);
    for (const char* name : {"original.docx", "revised.docx"}) fs::copy_file(fixtures / name, root_ / name);
    kit::Window& window = open({root_ / "original.docx", root_ / "revised.docx"});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* panel = window.findChild<DocumentPanel*>("document-panel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());  // nothing compared yet
    const WindowState& state = view_of(window).state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.comparison.kind == ComparisonState::Kind::Done; }, 60000));
    ASSERT_TRUE(state.shown_view);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(panel->source());
    EXPECT_EQ(panel->source()->row_count(), state.shown_rows->size());

    // The first row in view that holds a change, and its first change.
    std::optional<std::size_t> shown;
    std::size_t change = 0;
    for (std::size_t i = 0; i < state.shown_rows->size() && !shown; ++i) {
        const ShownRow::Row* row = (*state.shown_rows)[i].as_row();
        if (!row || !panel->row_rect(i)) continue;
        const auto& rows = state.shown_view->change_rows;
        const auto first = std::find(rows.begin(), rows.end(), row->index);
        if (first == rows.end()) continue;
        shown = i;
        change = static_cast<std::size_t>(first - rows.begin());
    }
    ASSERT_TRUE(shown);
    EXPECT_FALSE(state.current_change);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->row_rect(*shown)->center());
    EXPECT_EQ(state.current_change, change);

    // The list's scroll state moves the panel, and the panel's scrolling is kept in it.
    const std::size_t last = state.shown_rows->size() - 1;
    view_of(window).state().row_list.top_item = last;
    view_of(window).refresh();
    EXPECT_TRUE(panel->row_rect(last));
    EXPECT_EQ(state.row_list.top_item, panel->top_row());
    // (The rows may all fit: the list then stays at its top.)
    panel->scroll_to(1, 3);
    EXPECT_EQ(state.row_list.top_item, panel->top_row());
    EXPECT_EQ(state.row_list.top_offset, panel->top_offset());
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheApplicationAndTheChannel) {
    kit::Window& window = open();
    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);  // ended by the close, not by the guard
    EXPECT_TRUE(kit::open_windows().empty());
    // The UI task is gone with the window: the listener stops at its next
    // request, and that launch is told that its document was not taken.
    ASSERT_EQ(run_process({VANTOREL_UI_BINARY, "x.docx"}, env(), root_).status, 1);
}

TEST_F(MainWindowTest, TheAppearanceSettingChoosesTheThemeAndSystemFollowsTheSystem) {
    appearance_->set(kit::ThemeMode::Dark);
    fs::remove(root_ / "settings.json");
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light"})");
    kit::Window& window = open();
    EXPECT_EQ(window_colour(), "#ffffff");
    appearance_->set(kit::ThemeMode::Light);
    appearance_->set(kit::ThemeMode::Dark);
    EXPECT_EQ(window_colour(), "#ffffff");  // Light holds whatever the system does

    update_prefs(app_context_, appearance_change("system"));
    appearance_->set(kit::ThemeMode::Light);
    appearance_->set(kit::ThemeMode::Dark);
    EXPECT_EQ(app_context_.global<kit::ThemeSettings>().mode, kit::ThemeMode::Dark);
    EXPECT_EQ(window_colour(), "#2b2b2b");
    appearance_->set(kit::ThemeMode::Light);
    EXPECT_EQ(window_colour(), "#ffffff");

    update_prefs(app_context_, appearance_change("dark"));
    kit::change_mode(app_context_, kit::ThemeMode::Dark, &window);  // what the preferences page does with the choice
    appearance_->set(kit::ThemeMode::Dark);
    appearance_->set(kit::ThemeMode::Light);
    EXPECT_EQ(window_colour(), "#2b2b2b");
}

TEST_F(MainWindowTest, ADarkSettingOpensTheWindowDark) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "dark"})");
    open();
    EXPECT_EQ(app_context_.global<kit::ThemeSettings>().current().name, "Vantorel Dark");
    EXPECT_EQ(window_colour(), "#2b2b2b");
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    EXPECT_EQ(QApplication::font().family(), "Segoe UI");
}

}  // namespace
}  // namespace vantorel
