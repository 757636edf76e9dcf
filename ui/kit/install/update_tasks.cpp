/*
 * Connects the update check to the window's application context, so that the check itself needs to
 * know nothing of globals, executors or windows. install_updates has to run first: until it sets
 * UpdateSource, the other entry points do nothing. The callbacks hold the context by reference, so
 * it must outlive them.
 */
#include "ui/kit/install/update_tasks.h"

#include <QCoreApplication>

#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/executor.h"

namespace vantorel {

UpdateTasks update_tasks(kit::AppContext& app_context) {
    UpdateTasks tasks;
    // Looked up at each call instead of kept as a pointer, so a job that ends late sees whether
    // the global is still there.
    tasks.state = [&app_context] { return app_context.try_global<Updates>(); };
    tasks.run_in_background = [&app_context](std::function<void()> job, std::function<void()> done) {
        // The continuation is dropped with the application.
        app_context.executor().spawn(
            QCoreApplication::instance(),
            [job = std::move(job)] {
                job();
                return true;
            },
            [done = std::move(done)](bool) { done(); });
    };
    tasks.changed = [&app_context] { app_context.refresh_windows(); };
    return tasks;
}

void install_updates(kit::AppContext& app_context, const InstallerFramework& installer) {
    // Only the installer's address is kept, so it must outlive the globals and the jobs.
    app_context.set_global(UpdateSource{&installer});
    app_context.set_global(initial_updates(installer));
    check_for_updates(app_context);
}

void check_for_updates(kit::AppContext& app_context) {
    if (const UpdateSource* source = app_context.try_global<UpdateSource>(); source && source->installer)
        check_for_updates(update_tasks(app_context), *source->installer);
}

void refresh_updates_if_stale(kit::AppContext& app_context) {
    if (const UpdateSource* source = app_context.try_global<UpdateSource>(); source && source->installer)
        refresh_updates_if_stale(update_tasks(app_context), *source->installer);
}

}  // namespace vantorel
