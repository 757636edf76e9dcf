// The side panel and the preferences page on an X server, driven with
// xdotool as a person would: the folder browser sorted by date with a
// document clicked into a slot, and the preferences page, in the light and
// the dark theme, each with a screenshot for a person to look at. Runs under
// Xvfb, in the test ui_desktop_xvfb_sidepanel.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "main_fixture.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/desktop/startup/start.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/ipc/instance.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_window/folder_browser.h"
#include "ui/window/window_views/program_icons.h"
#include "x11_tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::run_for_shot;
using testing::X11Test;

// Drives the main window on an X server with real pointer clicks and keys, and keeps pictures of
// what it shows. SetUp lays out a matter folder whose file dates are known; check() then writes
// the settings, claims the single instance, opens the window, sorts and clicks in the folder
// browser, opens the preferences and closes the window through the event loop. The order matters:
// the settings and the claim come before the launch, and the instance is released last.
class SidePanelOnX11 : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // again here.
        if (IsSkipped()) return;
        // A matter folder as a user keeps it.
        matter_ = root_ / "Acme lease";
        fs::create_directories(matter_);
        const fs::path fixtures = VANTOREL_UI_DESKTOP_FIXTURES;
        const std::pair<const char*, const char*> files[] = {
            {"lease-v1.docx", "Lease v1.docx"},
            {"lease-v2.docx", "Lease v2 (their draft).docx"},
            {"original.docx", "Draft 2.docx"},
            {"revised.docx", "Draft 10.docx"},
            {"original.docx", "draft 1.docx"},
            {"revised.docx", "Schedule 4 - Landlord's works and specifications (final agreed form).docx"},
        };
        const auto now = fs::file_time_type::clock::now();
        int minutes = 0;
        for (const auto& [from, to] : files) {
            fs::copy_file(fixtures / from, matter_ / to);
            // The step is added before use: the first file is 45 minutes old, the second 90, the
            // sixth 270. No two share a date, so the order by date is fixed.
            fs::last_write_time(matter_ / to, now - std::chrono::minutes(minutes += 45));
        }
        // Replaces the 225 minutes the loop gave this file, making it the oldest by far.
        fs::last_write_time(matter_ / "draft 1.docx", now - std::chrono::hours(24 * 400));
        testing::FolderTest::write(matter_ / "notes.txt", "not listed");
        testing::FolderTest::write(matter_ / "~$ase v1.docx", "a lock file");
        fs::create_directories(matter_ / "Archive");
        fs::create_directories(matter_ / "Correspondence");
    }

    void TearDown() override {
        // An ASSERT that fails in check() returns with the window still open. GoogleTest runs
        // TearDown even then, so what is left is deleted before the base cleans up.
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!root_.empty()) X11Test::TearDown();
    }

    // Moves the pointer to the widget's centre and clicks, as a person would.
    static bool click(QWidget* widget) {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        const bool clicked =
            run_for_shot("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        // The click comes back through the X server, so the event loop must run before a caller
        // looks at its effect. The result tells only whether xdotool ran.
        QTest::qWait(150);
        return clicked;
    }

    void shoot(kit::Window& window, const std::string& name) {
        QTest::qWait(400);
        const fs::path picture = shots_ / name;
        ASSERT_TRUE(testing::grab_picture(picture.string(), window.winId())) << picture;
        // A picture that cannot be read has size 0x0 and fails here too.
        EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(), QSize(1536, 864)) << picture;
    }

    void check(const std::string& appearance) {
        testing::FolderTest::write(root_ / "settings.json", "{\"appearance\": \"" + appearance + "\"}");
        ClaimOutcome claimed = claim_single_instance({});
        ASSERT_TRUE(std::holds_alternative<BecameInstance>(claimed));
        // The receiver is moved on into the launch below; the rest stays here until the socket is
        // released.
        BecameInstance instance = std::move(std::get<BecameInstance>(claimed));
        kit::AppContext app_context;
        app_context.set_assets(std::make_shared<IconAssets>());  // as the program's start sets them
        const auto installer = not_installed_framework();
        kit::Window& window =
            open_main_window(app_context, *installer, UiLaunch{{}, std::nullopt, std::move(instance.receiver)});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
        // RootWidget has no meta-object of its own: found by its name.
        auto* view = static_cast<RootWidget*>(window.findChild<QWidget*>("compare-window"));
        ASSERT_TRUE(view);
        // The folder as "Choose folder…" would give it.
        set_browser_folder(view->state().folder_browser, matter_);
        view->refresh();
        QTest::qWait(200);
        // Without xdotool only the driven steps drop out; the pictures are still taken.
        if (!run_for_shot("xdotool", {"version"})) {
            std::cout << "[ SKIPPED  ] xdotool is missing: the window is not driven\n";
        } else {
            ASSERT_TRUE(click(view->findChild<QPushButton*>("browser-sort-modified")));
            EXPECT_EQ(view->state().folder_browser.sort, (BrowserSort{BrowserKey::Modified, true}));
            ASSERT_TRUE(click(view->findChild<QWidget*>("document-1")));
            EXPECT_TRUE(view->state().original_path);
        }
        shoot(window, appearance + "-browser.png");

        // With --window xdotool sends a synthetic event, which a program may ignore, so a miss is
        // printed and is no failure.
        if (run_for_shot("xdotool", {"key", "--window", QString::number(window.winId()), "ctrl+comma"}) &&
            !QTest::qWaitFor([&] { return view->state().settings_open; }, 5000))
            std::cout << "ctrl+comma from xdotool did not reach the window; the page is opened directly\n";
        // Also covers a missing xdotool.
        if (!view->state().settings_open) open_settings(view->state(), view->services());
        shoot(window, appearance + "-preferences.png");
        if (QWidget* review = view->findChild<QPushButton*>("settings-section-Review")) click(review);
        shoot(window, appearance + "-preferences-review.png");

        // Queued first because exec() blocks; the close runs once the loop has started.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        QTimer guard;
        guard.setSingleShot(true);
        // If closing does not end the loop within 20 seconds, exit code 7 fails the check below
        // instead of hanging the test.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(20000);
        EXPECT_EQ(QApplication::exec(), 0);
        // Lets the next test in this process claim the instance again.
        release_instance_socket(instance);
    }

    fs::path matter_;
};

TEST_F(SidePanelOnX11, TheBrowserAndThePreferencesPageInTheLightTheme) { check("light"); }

// The theme also begins the picture names, so dark-browser.png does not overwrite
// light-browser.png.
TEST_F(SidePanelOnX11, TheBrowserAndThePreferencesPageInTheDarkTheme) { check("dark"); }

}  // namespace
}  // namespace vantorel
