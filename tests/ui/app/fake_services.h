#pragma once
// The window's services without a display: notifications, redraws and
// warnings are recorded, jobs wait until the test runs them, timers fire on
// a fake clock, and the open dialog answers what the test chose.

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/app/assembly/feature_roads.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel::testing {

// The paths the folder pane lists, in its order.
inline std::vector<std::filesystem::path> listed_paths(const std::vector<BrowserEntry>& entries) {
    std::vector<std::filesystem::path> paths;
    for (const BrowserEntry& entry : entries) paths.push_back(entry.path);
    return paths;
}
inline std::vector<std::filesystem::path> listed_documents(const FolderBrowser& browser) {
    return listed_paths(browser.listing.documents);
}
inline std::vector<std::filesystem::path> listed_subfolders(const FolderBrowser& browser) {
    return listed_paths(browser.listing.subfolders);
}

class FakeWindow {
public:
    using Chosen = std::function<void(WindowState&, const Services&, std::optional<std::filesystem::path>)>;

    WindowState view;
    std::vector<kit::Notification> shown;
    std::vector<std::string> warnings;
    int redraws = 0;
    Prefs prefs = default_prefs();
    int pref_changes = 0;
    std::vector<std::string> fonts = {"Liberation Serif", "Carlito", "Carlito", "DejaVu Sans"};
    std::optional<std::filesystem::path> reviews_folder;
    std::deque<std::function<ViewTask()>> jobs;
    // Every dialog opened, oldest first, with what it was opened with: the
    // prompt of an open or folder dialog, the suggested name of a save dialog.
    std::vector<Chosen> dialogs;
    // Every dialog for several files opened, oldest first (its prompt and
    // filter go with the others').
    std::vector<Services::ChosenFiles> file_lists;
    std::vector<std::string> dialog_prompts;
    std::vector<std::filesystem::path> save_folders;
    // The filter of each open and save dialog, in the same order.
    std::vector<std::string> dialog_filters;
    std::vector<std::filesystem::path> open_folders;  // where each dialog for several files started
    // Every question asked, oldest first, and what going ahead with it runs.
    std::vector<std::string> questions;
    std::vector<ViewTask> answers;
    // The files opened with their program, and shown in the file manager.
    std::vector<std::filesystem::path> opened;
    std::vector<std::filesystem::path> shown_in_folder;
    std::chrono::milliseconds clock{0};
    std::shared_ptr<LaunchCompare> launch;  // handed out once
    // The update state, the checks and refreshes asked for, and the restarts
    // into an update with their documents (failing with `restart_error`).
    Updates updates;
    int update_checks = 0;
    int update_refreshes = 0;
    std::vector<std::pair<std::optional<std::filesystem::path>, std::optional<std::filesystem::path>>> restarts;
    std::optional<std::string> restart_error;
    DesktopIntegration* integration = nullptr;

    Services services() {
        Services s;
        s.notify = [this](kit::Notification n) { shown.push_back(std::move(n)); };
        s.redraw = [this] { ++redraws; };
        s.schedule = [this](std::chrono::milliseconds delay, ViewTask task) {
            timers_.push_back({clock + delay, std::move(task)});
        };
        s.spawn = [this](std::function<ViewTask()> job) { jobs.push_back(std::move(job)); };
        s.open_file = [this](std::string prompt, std::string filter, Chosen chosen) {
            dialog_prompts.push_back(std::move(prompt));
            dialog_filters.push_back(std::move(filter));
            dialogs.push_back(std::move(chosen));
        };
        s.open_files = [this](std::filesystem::path folder, std::string prompt, std::string filter,
                              Services::ChosenFiles chosen) {
            open_folders.push_back(std::move(folder));
            dialog_prompts.push_back(std::move(prompt));
            dialog_filters.push_back(std::move(filter));
            file_lists.push_back(std::move(chosen));
        };
        s.choose_folder = [this](std::string prompt, Chosen chosen) {
            dialog_prompts.push_back(std::move(prompt));
            dialogs.push_back(std::move(chosen));
        };
        s.save_file = [this](std::filesystem::path folder, std::string name, std::string filter, Chosen chosen) {
            save_folders.push_back(std::move(folder));
            dialog_prompts.push_back(std::move(name));
            dialog_filters.push_back(std::move(filter));
            dialogs.push_back(std::move(chosen));
        };
        s.confirm = [this](std::string question, std::string go_ahead, ViewTask task) {
            questions.push_back(std::move(question) + " [" + go_ahead + "]");
            answers.push_back(std::move(task));
        };
        s.open_externally = [this](std::filesystem::path path) { opened.push_back(std::move(path)); };
        s.show_in_folder = [this](std::filesystem::path path) { shown_in_folder.push_back(std::move(path)); };
        s.now = [this] { return std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 57)) + clock; };
        s.prefs = [this] { return prefs; };
        s.update_prefs = [this](const std::function<void(Prefs&)>& change) {
            change(prefs);
            ++pref_changes;
        };
        s.installed_fonts = [this] { return fonts; };
        s.ui_font_family = [] { return std::string("Carlito"); };
        s.data_reviews = [this] { return reviews_folder; };
        s.warn = [this](const std::string& line) { warnings.push_back(line); };
        s.take_launch_compare = [this] { return std::exchange(launch, nullptr); };
        connect_features(s);
        s.integration = integration;
        s.updates = [this] { return updates; };
        s.check_for_updates = [this] { ++update_checks; };
        s.refresh_updates_if_stale = [this] { ++update_refreshes; };
        s.restart_to_update = [this](const std::optional<std::filesystem::path>& original,
                                     const std::optional<std::filesystem::path>& revised) {
            restarts.emplace_back(original, revised);
            return restart_error;
        };
        return s;
    }

    // Runs the oldest waiting job to its end and hands its result to the view.
    void run_job() {
        std::function<ViewTask()> job = std::move(jobs.front());
        jobs.pop_front();
        ViewTask task = job();
        task(view, services());
    }

    void run_jobs() {
        while (!jobs.empty()) run_job();
    }

    // Moves the clock on, firing the timers that fall due, in order.
    void advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds end = clock + by;
        for (;;) {
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->due <= end && (next == timers_.end() || it->due < next->due)) next = it;
            if (next == timers_.end()) break;
            clock = next->due;
            ViewTask task = std::move(next->task);
            timers_.erase(next);
            task(view, services());
        }
        clock = end;
    }

    std::size_t pending_timers() const { return timers_.size(); }

private:
    struct Timer {
        std::chrono::milliseconds due;
        ViewTask task;
    };
    std::vector<Timer> timers_;
};

}  // namespace vantorel::testing
