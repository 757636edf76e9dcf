// The reports of the document menu on an X server, as a person makes them:
// a lease in five rounds opened as a project, v3 compared with v5, the
// document menu opened with the mouse, the earlier versions' submenu shown,
// its "Export PDF…" chosen and a name typed into the save dialog; then the
// key-changes memo saved as Word under a name typed without extension. A
// screenshot of each step, and the report's pages as pictures, go to the
// shots folder for a person to look at. Runs in the test ui_desktop_xvfb.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/compare_view.h"
#include "app/icons.h"
#include "compare_window/slots.h"
#include "desktop/start.h"
#include "install/installer.h"
#include "ipc/instance.h"
#include "kit/app_context.h"
#include "kit/root.h"
#include "kit/window.h"
#include "main_fixture.h"
#include "package/package.h"
#include "project/documents.h"
#include "project/project.h"
#include "project_pane/project_pane.h"
#include "support/docx.h"
#include "support/lease.h"
#include "x11_tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::DesktopTest;
using testing::run_for_shot;

class ReportsOnX11 : public DesktopTest {
protected:
    void SetUp() override {
        if (std::getenv("VANTOREL_NO_XVFB")) GTEST_SKIP() << "xvfb-run is missing: the window is not checked on X11";
        if (!std::getenv("VANTOREL_XVFB")) GTEST_SKIP() << "runs under Xvfb, in the test ui_desktop_xvfb";
        DesktopTest::SetUp();
        const char* shots = std::getenv("VANTOREL_SHOTS_DIR");
        shots_ = shots ? fs::path(shots) : root_ / "shots";
        fs::create_directories(shots_);
        xdotool_ = run_for_shot("xdotool", {"version"});
    }

    void TearDown() override {
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!root_.empty()) DesktopTest::TearDown();
    }

    // The whole screen, so that open menus and dialogs are in the picture.
    void shoot_screen(const std::string& name) {
        QTest::qWait(400);
        const fs::path picture = shots_ / name;
        if (!run_for_shot("import", {"-window", "root", QString::fromStdString(picture.string())}))
            std::cout << "[ SKIPPED  ] no screenshot " << name << ": import (imagemagick) is missing\n";
    }

    // The pages of a PDF as pictures, "{stem}-{page}.png".
    void shoot_pages(const fs::path& pdf, const std::string& stem) {
        if (!run_for_shot("pdftoppm", {"-png", "-r", "70", QString::fromStdString(pdf.string()),
                                       QString::fromStdString((shots_ / stem).string())}))
            std::cout << "[ SKIPPED  ] no pictures of " << pdf << ": pdftoppm is missing\n";
    }

    // A person moves the pointer there and clicks; the toolkit's click without xdotool.
    void click_at(QWidget* widget, QPoint local) {
        const QPoint at = widget->mapToGlobal(local);
        if (!xdotool_ || !run_for_shot("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                                                   QString::number(at.y()), "click", "1"}))
            QTest::mouseClick(widget, Qt::LeftButton, {}, local);
        QTest::qWait(200);
    }

    void hover(QWidget* widget, QPoint local) {
        const QPoint at = widget->mapToGlobal(local);
        if (!xdotool_ ||
            !run_for_shot("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}))
            QTest::mouseMove(widget, local);
        QTest::qWait(300);
    }

    // The open menu whose entries include the label, and that entry.
    static std::pair<QMenu*, QAction*> menu_entry(const QString& label) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu || !menu->isVisible()) continue;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(label)) return {menu, action};
        }
        return {nullptr, nullptr};
    }

    // Waits for the open menu's entry and clicks it (or only points at it).
    void choose(const QString& label, bool click = true) {
        std::pair<QMenu*, QAction*> found;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                found = menu_entry(label);
                return found.first != nullptr;
            },
            10000))
            << "no open menu has " << label.toStdString();
        const QPoint centre = found.first->actionGeometry(found.second).center();
        if (click)
            click_at(found.first, centre);
        else
            hover(found.first, centre);
    }

    // The save dialog once it is up: the name typed over the suggested one, then Enter.
    void type_into_save_dialog(const QString& name, const std::string& shot) {
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
                return dialog != nullptr;
            },
            10000));
        QTest::qWait(300);
        auto* line = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(line);
        line->setFocus();
        line->selectAll();
        if (!xdotool_ || !run_for_shot("xdotool", {"type", "--delay", "15", name})) QTest::keyClicks(line, name);
        QTest::qWait(200);
        shoot_screen(shot);
        if (!xdotool_ || !run_for_shot("xdotool", {"key", "Return"})) QTest::keyClick(line, Qt::Key_Return);
    }

    fs::path shots_;
    bool xdotool_ = false;
};

TEST_F(ReportsOnX11, TheReportWithEarlierVersionsAndTheMemoFromTheDocumentMenu) {
    testing::FolderTest::write(root_ / "settings.json", R"({"appearance": "light", "layout": "redline"})");
    const fs::path matter = root_ / "Deal";
    fs::create_directories(matter / "Lease");
    const std::vector<std::string> bodies = test::lease_rounds();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        ASSERT_TRUE(save_package(test::docx(bodies[i]), matter / "Lease" / fmt::format("Lease v{}.docx", i + 1)));
    Result<Project> created = create_project_file(matter, "Mill Lane lease");
    ASSERT_TRUE(created) << created.error().to_string();
    Project project = std::move(*created);
    std::vector<Version>& versions = project.documents.at(0).versions;
    std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) { return a.file < b.file; });
    const char* labels[] = {"Heads of terms", "Our draft", "Their mark-up", "Their second mark-up", "Their final"};
    const char* parties[] = {"Buyer", "Seller", "Buyer", "Buyer", "Buyer"};
    for (std::size_t v = 0; v < versions.size(); ++v) {
        versions[v].label = labels[v];
        versions[v].party = parties[v];
    }
    project.our_party = "Seller";
    ASSERT_TRUE(store_project(project));

    ClaimOutcome claimed = claim_single_instance({});
    ASSERT_TRUE(std::holds_alternative<BecameInstance>(claimed));
    BecameInstance instance = std::move(std::get<BecameInstance>(claimed));
    kit::AppContext cx;
    cx.set_assets(std::make_shared<IconAssets>());
    const auto installer = not_installed_framework();
    kit::Window& window = open_main_window(cx, *installer, UiLaunch{{}, std::nullopt, std::move(instance.receiver)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    window.resize(1400, 900);
    auto* view = static_cast<CompareView*>(window.findChild<QWidget*>("compare-window"));
    ASSERT_TRUE(view);
    open_project_in_pane(view->state(), view->services(), project.path);
    set_slot_paths(view->state(), view->services(), matter / "Lease" / "Lease v3.docx",
                   matter / "Lease" / "Lease v5.docx");
    const AppView& state = view->state();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.comparison.kind == ComparisonState::Kind::Done && state.shown_view; }, 60000));
    view->refresh();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The document menu, its earlier versions' submenu, and the report.
    auto* save_menu = window.findChild<QPushButton*>("save-menu");
    ASSERT_TRUE(save_menu);
    click_at(save_menu, save_menu->rect().center());
    choose("Export PDF with earlier versions", false);
    shoot_screen("reports-earlier-versions-menu.png");
    choose("Export PDF\u2026");
    const fs::path report = root_ / "Lease v5 with earlier versions.pdf";
    type_into_save_dialog(QString::fromStdString(report.string()), "reports-earlier-save-dialog.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(report) && !window.root()->notifications().empty(); }, 60000));
    EXPECT_EQ(window.root()->notifications().back(),
              (kit::Notification{kit::NotificationKind::Success, "PDF report saved to " + report.string()}));
    shoot_screen("reports-earlier-saved.png");
    shoot_pages(report, "reports-earlier-page");

    // A change tagged Pricing from the keyboard, then the memo as Word, named without extension.
    QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(view, Qt::Key_2, Qt::ControlModifier);
    QCoreApplication::processEvents();
    click_at(save_menu, save_menu->rect().center());
    choose("Key changes memo", false);
    shoot_screen("reports-memo-menu.png");
    choose("Export Word\u2026");
    type_into_save_dialog(QString::fromStdString((root_ / "Memo for the client").string()),
                          "reports-memo-save-dialog.png");
    const fs::path memo = root_ / "Memo for the client.docx";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(memo); }, 60000));
    QTest::qWait(300);
    EXPECT_EQ(window.root()->notifications().back().text.rfind("Key changes memo saved to " + memo.string(), 0), 0u)
        << window.root()->notifications().back().text;
    shoot_screen("reports-memo-saved.png");

    QTimer::singleShot(0, &window, [&] { window.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    release_instance_socket(instance);
}

}  // namespace
}  // namespace vantorel
