#pragma once
// The update state the window and the preferences page show, the check and
// download that move it on, the restart into a downloaded update, and the
// step at start that applies an update downloaded earlier. A copy the
// installer did not put in place is NotInstalled for its whole run.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/install/installer.h"

namespace vantorel {

enum class UpdateStatus { NotInstalled, Idle, Checking, UpToDate, Downloading, Ready, Failed };

// The GlobalUpdates global.
struct Updates {
    UpdateStatus status = UpdateStatus::NotInstalled;
    std::string version;                               // Downloading and Ready
    std::string error;                                 // Failed: the error's full text
    std::chrono::system_clock::time_point check_time;  // UpToDate: when the check finished

    bool operator==(const Updates&) const = default;
};

inline constexpr const char* kNotInstalledBySetup = "this copy was not installed by Setup";

// The state a window opens with: NotInstalled without an update manager,
// Ready with a waiting update, else Idle.
Updates initial_updates(const InstallerFramework& installer);

std::optional<std::string> pending_update_state(const InstallerFramework& installer);
Result<std::optional<AvailableUpdate>> check_update_feed(const InstallerFramework& installer);
Status download_update(const InstallerFramework& installer, const AvailableUpdate& update);

// Asks the framework to install the waiting update and restart with the
// arguments; success means the program is to end at once with status 0.
Status request_restart_to_update(const InstallerFramework& installer, const std::vector<std::string>& args);

// request_restart_to_update, and on success the program ends with status 0.
Status restart_to_update(const InstallerFramework& installer, const std::vector<std::string>& args);

// At start, before the window: when an update is waiting, asks the installer
// to apply it and start the new version with these arguments. True when it
// accepted, and the process is to end; a failure is dropped.
bool apply_pending_update(const InstallerFramework& installer, const std::vector<std::string>& args);

// The arguments of the program restarted into an update: each document of
// the filled slots, the original's first, as "--add=PATH", so that a path
// beginning with "-" stays a document.
std::vector<std::string> restart_arguments(const std::optional<std::filesystem::path>& original,
                                           const std::optional<std::filesystem::path>& revised);

// What the state's owner gives the check: where the state is, how to run a
// job off the UI thread, and how to tell the state's observers.
struct UpdateTasks {
    // The state, or null once its owner is gone (a result is then dropped).
    std::function<Updates*()> state;
    // Runs `job` on a background thread, then `done` on the UI thread.
    std::function<void(std::function<void()> job, std::function<void()> done)> run_in_background;
    // Called after every change of the state.
    std::function<void()> changed;
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
};

// Starts a check when the state allows it (Idle, UpToDate, Failed): the
// state becomes Checking, then UpToDate, or Downloading and then Ready, or
// Failed with the error's text.
void check_for_updates(const UpdateTasks& tasks, const InstallerFramework& installer);

// When the preferences page opens: checks again unless the last check
// failed or found nothing newer less than an hour ago.
void refresh_updates_if_stale(const UpdateTasks& tasks, const InstallerFramework& installer);

}  // namespace vantorel
