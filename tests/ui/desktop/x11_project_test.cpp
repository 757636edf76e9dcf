// The project pane on an X server: a project of two documents opened in the
// window, one version clicked into a slot with xdotool as a person would,
// and a screenshot for a person to look at. Runs in the test
// ui_desktop_xvfb, under Xvfb.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

#include "app/compare_view.h"
#include "app/icons.h"
#include "desktop/start.h"
#include "install/installer.h"
#include "ipc/instance.h"
#include "kit/app_context.h"
#include "kit/root.h"
#include "kit/window.h"
#include "main_fixture.h"
#include "project/documents.h"
#include "project/edits.h"
#include "project_pane/project_pane.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::DesktopTest;

bool run_tool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) return false;
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(20)) {
        QCoreApplication::processEvents();
        if (clock.elapsed() > 120000) {
            process.kill();
            process.waitForFinished();
            return false;
        }
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class ProjectOnX11 : public DesktopTest {
protected:
    void SetUp() override {
        if (std::getenv("VANTOREL_NO_XVFB")) GTEST_SKIP() << "xvfb-run is missing: the window is not checked on X11";
        if (!std::getenv("VANTOREL_XVFB")) GTEST_SKIP() << "runs under Xvfb, in the test ui_desktop_xvfb";
        DesktopTest::SetUp();
        const char* shots = std::getenv("VANTOREL_SHOTS_DIR");
        shots_ = shots ? fs::path(shots) : root_ / "shots";
        fs::create_directories(shots_);
    }

    void TearDown() override {
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!root_.empty()) DesktopTest::TearDown();
    }

    fs::path shots_;
};

TEST_F(ProjectOnX11, TwoDocumentsWithTheirVersionsAndParties) {
    // A matter of two documents: a lease in three rounds, a side letter in one.
    const fs::path matter = root_ / "Acme lease";
    const fs::path fixtures = VANTOREL_UI_DESKTOP_FIXTURES;
    fs::create_directories(matter / "Lease");
    fs::create_directories(matter / "Side letter");
    fs::copy_file(fixtures / "lease-v1.docx", matter / "Lease" / "Lease v1.docx");
    fs::copy_file(fixtures / "lease-v2.docx", matter / "Lease" / "Lease v2.docx");
    fs::copy_file(fixtures / "revised.docx", matter / "Lease" / "Lease v3.docx");
    fs::copy_file(fixtures / "original.docx", matter / "Side letter" / "Side letter v1.docx");
    Result<Project> created = create_project_file(matter, "Acme lease");
    ASSERT_TRUE(created) << created.error().to_string();
    Project project = std::move(*created);
    ASSERT_TRUE(commit_project_setup(project, "Landlord", {}));
    ASSERT_TRUE(edit_project(project, [](Project& p) -> Status {
        for (Document& document : p.documents) {
            std::sort(document.versions.begin(), document.versions.end(),
                      [](const Version& a, const Version& b) { return a.file < b.file; });
            const char* parties[] = {"Landlord", "Tenant", "Landlord"};
            const char* dates[] = {"2026-11-02", "2026-11-20", "2026-12-04"};
            for (std::size_t v = 0; v < document.versions.size() && v < 3; ++v) {
                document.versions[v].party = parties[v];
                document.versions[v].date = dates[v];
            }
        }
        return {};
    }));

    ClaimOutcome claimed = claim_single_instance({});
    ASSERT_TRUE(std::holds_alternative<BecameInstance>(claimed));
    BecameInstance instance = std::move(std::get<BecameInstance>(claimed));
    kit::AppContext cx;
    cx.set_assets(std::make_shared<IconAssets>());
    const auto installer = not_installed_framework();
    kit::Window& window = open_main_window(cx, *installer, UiLaunch{{}, std::nullopt, std::move(instance.receiver)});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    auto* view = static_cast<CompareView*>(window.findChild<QWidget*>("compare-window"));
    ASSERT_TRUE(view);
    open_project_in_pane(view->state(), view->services(), project.path);
    view->refresh();
    QTest::qWait(300);
    ASSERT_TRUE(view->findChild<QWidget*>("project-pane"));
    QWidget* row = view->findChild<QWidget*>("project-version-0");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(view->findChild<QWidget*>("project-version-10000"));
    if (run_tool("xdotool", {"version"})) {
        const QPoint at = row->mapToGlobal(row->rect().center());
        ASSERT_TRUE(run_tool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        QTest::qWait(300);
        EXPECT_TRUE(view->state().original_path);
    } else {
        std::cout << "[ SKIPPED  ] xdotool is missing: the pane is not clicked\n";
    }
    QTest::qWait(400);
    const fs::path picture = shots_ / "project-pane.png";
    if (!run_tool("import", {"-window", QString::number(window.winId()), QString::fromStdString(picture.string())}))
        std::cout << "[ SKIPPED  ] no screenshot: import (imagemagick) is missing\n";
    else
        EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull()) << picture;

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
