/*
 * Connects the update check to the running application: it stores the installer and the update
 * state as globals and supplies the callbacks through which a check reads state, runs work and
 * redraws windows. install_updates comes first, since the other two entry points do nothing until
 * the installer is stored.
 */
#include "install/update_tasks.h"

#include <QCoreApplication>

#include "kit/app_context.h"
#include "kit/executor.h"

namespace vantorel {

// The callbacks hold the context by reference, so it must outlive them.
UpdateTasks update_tasks(kit::AppContext& cx) {
    UpdateTasks tasks;
    tasks.state = [&cx] { return cx.try_global<Updates>(); };
    tasks.run_in_background = [&cx](std::function<void()> job, std::function<void()> done) {
        // The continuation is dropped with the application.
        cx.executor().spawn(
            QCoreApplication::instance(),
            [job = std::move(job)] {
                // The job has no result of its own; the true merely gives the continuation a
                // value, which it ignores.
                job();
                return true;
            },
            [done = std::move(done)](bool) { done(); });
    };
    tasks.changed = [&cx] { cx.refresh_windows(); };
    return tasks;
}

// Both globals are set before the check that relies on them. The installer is kept by address, so
// it must live as long as checks can run.
void install_updates(kit::AppContext& cx, const InstallerFramework& installer) {
    cx.set_global(UpdateSource{&installer});
    cx.set_global(initial_updates(installer));
    check_for_updates(cx);
}

void check_for_updates(kit::AppContext& cx) {
    if (const UpdateSource* source = cx.try_global<UpdateSource>(); source && source->installer)
        check_for_updates(update_tasks(cx), *source->installer);
}

void refresh_updates_if_stale(kit::AppContext& cx) {
    if (const UpdateSource* source = cx.try_global<UpdateSource>(); source && source->installer)
        refresh_updates_if_stale(update_tasks(cx), *source->installer);
}

}  // namespace vantorel
