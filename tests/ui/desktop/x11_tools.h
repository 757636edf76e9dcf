#pragma once
// What the X11 tests drive the window with: an X tool (xdotool) run
// beside the window, which keeps drawing while it runs.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vantorel::testing {

// Whether running the tool twice does no more than running it once: a
// picture or a pointer move may be taken again, but a click, a key or typed
// text that a stalled first run already sent would be sent twice.
inline bool repeatable(const QString& program, const QStringList& args) {
    if (program != "xdotool") return true;
    for (const QString& arg : args)
        if (arg == "click" || arg == "key" || arg == "type" || arg == "mousedown" || arg == "mouseup") return false;
    return true;
}

// Runs a program while the window keeps drawing; its output, or none when it
// cannot be run or fails. A tool that stalls is killed and, when that is
// safe, given a second try before it fails; one that is not repeatable is
// waited for longer.
inline std::optional<std::string> run_tool(const QString& program, const QStringList& args) {
    const bool again = repeatable(program, args);
    for (int attempt = 0; attempt < (again ? 2 : 1); ++attempt) {
        QProcess process;
        process.start(program, args);
        if (!process.waitForStarted(10000)) return std::nullopt;
        QElapsedTimer clock;
        clock.start();
        bool stalled = false;
        // The events processed here may include the tool's end, after which
        // waitForFinished() answers false at once: the state says it is over.
        while (process.state() != QProcess::NotRunning && !process.waitForFinished(20)) {
            QCoreApplication::processEvents();
            if (clock.elapsed() > (again ? 60000 : 120000)) {
                process.kill();
                process.waitForFinished();
                stalled = true;
                break;
            }
        }
        if (stalled) continue;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
        return process.readAllStandardOutput().toStdString();
    }
    ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << " did not finish"
                  << (again ? ", twice" : "");
    return std::nullopt;
}

// Whether the program ran to a good end (see run_tool).
inline bool run_for_shot(const QString& program, const QStringList& args) {
    return run_tool(program, args).has_value();
}

// A picture of what the X server shows of the window (`window`, an X
// window id), or of an area of the screen (`window` 0: the root window, the
// area in screen coordinates; an empty area: all of it), saved as PNG. Read
// by this process from the X server, as the screenshot tools do, but with
// no tool to start and no grab of the server, which on a loaded machine
// held every other X client (the tests' other windows) for up to a minute.
inline bool grab_picture(const std::string& picture, WId window, const QRect& area = {}) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QPixmap taken = area.isEmpty() ? screen->grabWindow(window)
                                         : screen->grabWindow(window, area.x(), area.y(), area.width(), area.height());
    return !taken.isNull() && taken.save(QString::fromStdString(picture), "PNG");
}

// The file dialog once it is shown, for 10 s at the most; none (and a
// failure) when none is.
inline QFileDialog* shown_file_dialog() {
    QFileDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
            return dialog != nullptr;
        },
        10000);
    EXPECT_TRUE(shown) << "no file dialog is shown";
    return dialog;
}

// Clicks the menu entry with this label once the button's menu is open (the
// menu runs its own event loop until then).
inline void click_menu_entry(QPushButton* button, const QString& label) {
    // Looked for until the menu is up (a loaded machine may take a while), for 10 s at the most.
    auto* poll = new QTimer(button);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, label] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (++*tries > 200) {
                poll->stop();
                poll->deleteLater();
                ADD_FAILURE() << "no menu open";
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        for (QAction* action : menu->actions())
            if (action->text() == label) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        ADD_FAILURE() << "no entry " << label.toStdString();
        menu->close();
    });
    poll->start(50);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace vantorel::testing
