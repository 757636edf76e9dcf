#pragma once
// What the X11 tests drive the window with: an X tool (xdotool, import) run
// beside the window, which keeps drawing while it runs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vantorel::testing {

// Runs a program while the window keeps drawing; whether it ran to a good end.
// A tool that stalls (seen on a loaded machine, once in several runs, with
// import and xprop alike) is killed and given a second try before it fails.
inline bool run_for_shot(const QString& program, const QStringList& args) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess process;
        process.start(program, args);
        if (!process.waitForStarted(10000)) return false;
        QElapsedTimer clock;
        clock.start();
        bool stalled = false;
        while (!process.waitForFinished(20)) {
            QCoreApplication::processEvents();
            if (clock.elapsed() > 60000) {
                process.kill();
                process.waitForFinished();
                stalled = true;
                break;
            }
        }
        if (!stalled) return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    ADD_FAILURE() << program.toStdString() << " did not finish, twice";
    return false;
}

}  // namespace vantorel::testing
