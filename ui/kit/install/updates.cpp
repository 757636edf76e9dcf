/*
 * Moves the update state through check and download, and hands a downloaded update to the
 * installer. check_for_updates queries the feed in a background job and, when there is something
 * newer, goes straight on to download_found, which ends in Ready or Failed. The jobs never touch
 * the state: they fill a shared slot, and the callback on the UI thread reads the slot and changes
 * the state. Functions that need an UpdateManager build their own, and a null one means this copy
 * cannot be updated.
 */
#include "ui/kit/install/updates.h"

#include <cstdlib>
#include <memory>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

void set_failed(Updates& updates, const Error& error) {
    updates.status = UpdateStatus::Failed;
    // A failed download would otherwise leave the version it was fetching beside the error.
    updates.version.clear();
    updates.error = error.to_string();
}

void download_found(const UpdateTasks& tasks, const InstallerFramework& installer, AvailableUpdate update) {
    // Shared by the job, which fills it, and the callback, which runs after the job and reads it,
    // so it needs no lock.
    auto done = std::make_shared<Status>();
    tasks.run_in_background([&installer, update, done] { *done = download_update(installer, update); },
                            [tasks, done, version = update.version] {
                                // Fetched again here, because the owner may have gone while the
                                // download ran.
                                Updates* updates = tasks.state();
                                if (!updates) return;
                                if (*done) {
                                    *updates = Updates{UpdateStatus::Ready, version, {}, {}};
                                } else {
                                    set_failed(*updates, done->error());
                                }
                                tasks.changed();
                            });
}

}  // namespace

Updates initial_updates(const InstallerFramework& installer) {
    std::unique_ptr<UpdateManager> manager = installer.build_update_manager();
    // A default Updates is NotInstalled, a status from which check_for_updates returns at once.
    if (!manager) return {};
    if (std::optional<std::string> version = manager->waiting_update())
        return {UpdateStatus::Ready, std::move(*version), {}, {}};
    return {UpdateStatus::Idle, {}, {}, {}};
}

// None stands both for a copy without a manager and for one with no update waiting.
std::optional<std::string> pending_update_state(const InstallerFramework& installer) {
    std::unique_ptr<UpdateManager> manager = installer.build_update_manager();
    return manager ? manager->waiting_update() : std::nullopt;
}

// A failure and an empty optional differ: check_for_updates turns the first into Failed and the
// second into UpToDate.
Result<std::optional<AvailableUpdate>> check_update_feed(const InstallerFramework& installer) {
    std::unique_ptr<UpdateManager> manager = installer.build_update_manager();
    if (!manager) return fail(kNotInstalledBySetup);
    return manager->check();
}

Status download_update(const InstallerFramework& installer, const AvailableUpdate& update) {
    std::unique_ptr<UpdateManager> manager = installer.build_update_manager();
    if (!manager) return fail(kNotInstalledBySetup);
    return manager->download(update);
}

Status request_restart_to_update(const InstallerFramework& installer, const std::vector<std::string>& args) {
    std::unique_ptr<UpdateManager> manager = installer.build_update_manager();
    if (!manager) return fail(kNotInstalledBySetup);
    // Asked again instead of taken from the state shown, since the download may have disappeared
    // after the status became Ready.
    const std::optional<std::string> waiting = manager->waiting_update();
    if (!waiting) return fail("the downloaded update is gone; check for updates again");
    return manager->apply_and_restart(*waiting, args);
}

Status restart_to_update(const InstallerFramework& installer, const std::vector<std::string>& args) {
    if (Status requested = request_restart_to_update(installer, args); !requested) return requested;
    // Ends the process without destroying the local objects of the callers, so whatever they must
    // finish has to be done before the call. When this function does return, it carries a failure.
    std::exit(0);
}

bool apply_pending_update(const InstallerFramework& installer, const std::vector<std::string>& args) {
    std::unique_ptr<UpdateManager> manager = installer.build_update_manager();
    if (!manager) return false;
    const std::optional<std::string> waiting = manager->waiting_update();
    // A failed request is dropped: the window then opens with the update Ready.
    return waiting && manager->apply_and_restart(*waiting, args).has_value();
}

std::vector<std::string> restart_arguments(const std::optional<fs::path>& original,
                                           const std::optional<fs::path>& revised) {
    std::vector<std::string> args;
    // An empty slot adds nothing: with a.docx as the original and no revised document the result
    // is just "--add=a.docx".
    for (const std::optional<fs::path>& document : {original, revised})
        if (document) args.push_back("--add=" + document->string());
    return args;
}

void check_for_updates(const UpdateTasks& tasks, const InstallerFramework& installer) {
    Updates* updates = tasks.state();
    if (!updates) return;
    // A check or download under way is not started twice, and a Ready update is not thrown away
    // for a new check. With no default branch, the compiler can warn when a status is added.
    switch (updates->status) {
    case UpdateStatus::NotInstalled:
    case UpdateStatus::Checking:
    case UpdateStatus::Downloading:
    case UpdateStatus::Ready: return;
    case UpdateStatus::Idle:
    case UpdateStatus::UpToDate:
    case UpdateStatus::Failed: break;
    }
    *updates = Updates{UpdateStatus::Checking, {}, {}, {}};
    // Announced before the job starts, so the windows can show Checking while it runs.
    tasks.changed();
    auto found = std::make_shared<Result<std::optional<AvailableUpdate>>>();
    tasks.run_in_background([&installer, found] { *found = check_update_feed(installer); },
                            [tasks, &installer, found] {
                                Updates* updates = tasks.state();
                                if (!updates) return;
                                // Three layers are unwrapped here: *found is the result, **found
                                // the optional inside it, and ***found the update.
                                if (!*found) {
                                    set_failed(*updates, found->error());
                                } else if (!**found) {
                                    *updates = Updates{UpdateStatus::UpToDate, {}, {}, tasks.now()};
                                } else {
                                    *updates = Updates{UpdateStatus::Downloading, (**found)->version, {}, {}};
                                    // The state has taken its copy of the version by now, which
                                    // matters because the next line moves the update away. The
                                    // return keeps changed from being called a second time.
                                    tasks.changed();
                                    download_found(tasks, installer, std::move(***found));
                                    return;
                                }
                                tasks.changed();
                            });
}

void refresh_updates_if_stale(const UpdateTasks& tasks, const InstallerFramework& installer) {
    const Updates* updates = tasks.state();
    // Opening the page does not repeat a failed check; that takes a direct call of
    // check_for_updates.
    if (!updates || updates->status == UpdateStatus::Failed) return;
    if (updates->status == UpdateStatus::UpToDate) {
        // A check that ended 3599 seconds ago is still fresh, one that ended 3600 seconds ago is
        // repeated.
        const auto elapsed = tasks.now() - updates->check_time;
        // A clock that went back counts as fresh too.
        if (elapsed < std::chrono::seconds(3600)) return;
    }
    // Idle gets here without a look at the time, and check_for_updates itself turns away the
    // statuses that must not start a check.
    check_for_updates(tasks, installer);
}

}  // namespace vantorel
