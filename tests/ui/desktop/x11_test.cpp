// The main window on an X server: its title, size and place as the X server
// sees them, in both themes, with a screenshot of each for a person to look
// at. Runs under Xvfb, in the test ui_desktop_xvfb_mainwindow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "main_fixture.h"
#include "process.h"
#include "ui/desktop/startup/start.h"
#include "ui/kit/install/installer.h"
#include "ui/kit/ipc/instance.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/window.h"
#include "x11_tools.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::X11Test;

class MainWindowOnX11 : public X11Test {
protected:
    void TearDown() override {
        for (kit::Window* window : kit::open_windows()) delete window;
        QCoreApplication::processEvents();
        if (!root_.empty()) X11Test::TearDown();
    }

    // Opens the window with that appearance setting; a second launch may hand
    // documents over before the picture is taken.
    void check_window(const std::string& appearance, const std::vector<std::string>& handed_over,
                      const std::string& shot, QRgb background) {
        testing::FolderTest::write(root_ / "settings.json", "{\"appearance\": \"" + appearance + "\"}");
        ClaimOutcome claimed = claim_single_instance({});
        ASSERT_TRUE(std::holds_alternative<BecameInstance>(claimed));
        BecameInstance instance = std::move(std::get<BecameInstance>(claimed));
        kit::AppContext app_context;
        const auto installer = not_installed_framework();
        kit::Window& window =
            open_main_window(app_context, *installer, UiLaunch{{}, std::nullopt, std::move(instance.receiver)});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
        if (!handed_over.empty()) {
            std::vector<std::string> launch{VANTOREL_UI_BINARY};
            launch.insert(launch.end(), handed_over.begin(), handed_over.end());
            // The hand-over is served by the listener thread, not by this one.
            const testing::ProcessResult second = testing::run_process(launch, env(), root_);
            ASSERT_EQ(second.status, 0) << second.err;
            // Up to three documents get a notice each, more one notice together.
            const std::size_t notices = handed_over.size() > 3 ? 1 : handed_over.size();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.root()->notifications().size() == notices; }, 20000));
        }
        QTest::qWait(400);  // let the window draw

        const QString id = QString::number(window.winId());
        const std::optional<std::string> props =
            testing::run_tool("xprop", {"-id", id, "_NET_WM_NAME", "WM_NORMAL_HINTS"});
        const std::optional<std::string> info = testing::run_tool("xwininfo", {"-id", id});
        if (props && info) {
            EXPECT_NE(props->find("_NET_WM_NAME(UTF8_STRING) = \"Vantorel \u2013 Compare\""), std::string::npos)
                << *props;
            EXPECT_NE(props->find("minimum size: 560 by 560"), std::string::npos) << *props;
            // Four fifths of the 1920 by 1080 screen, centred.
            EXPECT_NE(info->find("Width: 1536"), std::string::npos) << *info;
            EXPECT_NE(info->find("Height: 864"), std::string::npos) << *info;
            EXPECT_NE(info->find("Absolute upper-left X:  192"), std::string::npos) << *info;
            EXPECT_NE(info->find("Absolute upper-left Y:  108"), std::string::npos) << *info;
        } else {
            ADD_FAILURE() << "xprop and xwininfo (x11-utils) are needed to read the window from the X server";
        }
        const fs::path picture = shots_ / shot;
        ASSERT_TRUE(testing::grab_picture(picture.string(), window.winId())) << picture;
        const QImage image(QString::fromStdString(picture.string()));
        ASSERT_EQ(image.size(), QSize(1536, 864));
        // Below the slot rows, the window's own grey for the theme's mode.
        EXPECT_EQ(image.pixel(540, 600) & 0xffffff, background & 0xffffff) << picture;
        QTimer::singleShot(0, &window, [&] { window.close(); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(20000);
        EXPECT_EQ(QApplication::exec(), 0);
        release_instance_socket(instance);
    }
};

TEST_F(MainWindowOnX11, OpensTitledAndSizedInTheLightTheme) {
    check_window("light", {}, "light-empty.png", qRgb(0xf3, 0xf3, 0xf3));
    check_window("light", {"Lease v1.docx", "Lease v2 (their draft).docx"}, "light-two-documents.png",
                 qRgb(0xf3, 0xf3, 0xf3));
}

TEST_F(MainWindowOnX11, ASecondLaunchOfManyDocumentsShowsOneNotice) {
    std::vector<std::string> many;
    for (int i = 1; i <= 400; ++i) many.push_back("Selected " + std::to_string(i) + ".docx");
    check_window("light", many, "light-many-documents.png", qRgb(0xf3, 0xf3, 0xf3));
}

TEST_F(MainWindowOnX11, OpensTitledAndSizedInTheDarkTheme) {
    check_window("dark", {}, "dark-empty.png", qRgb(0x20, 0x20, 0x20));
    check_window("dark", {"Lease v1.docx", "Lease v2 (their draft).docx"}, "dark-two-documents.png",
                 qRgb(0x20, 0x20, 0x20));
}

}  // namespace
}  // namespace vantorel
