#pragma once
// The program's window on an X server, as the X11 tests drive it: the main
// routine run with a body on its window, pictures of the window, and the
// end of a comparison.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/compare_view.h"
#include "desktop/desktop_main.h"
#include "desktop/start.h"
#include "install/installer.h"
#include "install/integration.h"
#include "kit/app_context.h"
#include "kit/window.h"

namespace vantorel::testing {

// Whether the comparison of the pair with that revised document is done.
inline bool comparison_done_with(const AppView& state, const std::filesystem::path& revised) {
    return state.comparison.kind == ComparisonState::Kind::Done && state.comparison.done &&
           state.comparison.done->request.revised == revised;
}

// A picture of the window, by the X server when imagemagick is there, else
// as the window draws itself; `now` for a state that may not last until the
// X server has the picture.
inline void shoot_window(kit::Window& window, const std::filesystem::path& picture, bool now = false) {
    if (now) {
        EXPECT_TRUE(window.grab().save(QString::fromStdString(picture.string()))) << picture;
        return;
    }
    QTest::qWait(300);
    QProcess import;
    import.start("import", {"-window", QString::number(window.winId()), QString::fromStdString(picture.string())});
    if (!import.waitForFinished(30000) || import.exitCode() != 0)
        window.grab().save(QString::fromStdString(picture.string()));
    EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
}

// The program's main routine on the arguments; `body` runs on its window
// once the window is exposed, and the window is closed after it.
inline void run_main_window(const std::vector<std::string>& args, const std::function<void(kit::Window&)>& body) {
    const auto installer = not_installed_framework();
    const auto integration = unavailable_integration();
    bool ran = false;
    DesktopPlatform platform{*installer, *integration, [&](UiLaunch launch) {
                                 ran = true;
                                 kit::AppContext cx;
                                 kit::Window& window = open_main_window(cx, *installer, std::move(launch));
                                 ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
                                 body(window);
                                 QTimer::singleShot(0, &window, [&] { window.close(); });
                                 EXPECT_EQ(QApplication::exec(), 0);
                             }};
    EXPECT_EQ(desktop_main(args, platform), 0);
    EXPECT_TRUE(ran);
}

}  // namespace vantorel::testing
