#include "ui/desktop/startup/launch.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "support/base/heap.h"
#include "support/base/time.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_job/launch_compare.h"

namespace vantorel {

namespace fs = std::filesystem;

fs::path window_library_beside_program() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    // Without the link the loader's own search finds it, if anything does.
    return ec ? fs::path(window_library_name) : program.parent_path() / window_library_name;
}

int launch_window(const fs::path& library, int& argc, char** argv, InstallerFramework& installer, UiLaunch launch,
                  std::function<void(kit::Window&)> opened) {
    const Prefs prefs = read_settings();
    std::shared_ptr<LaunchCompare> started;
    // Joined when this returns: the window has stopped posting to the
    // application by then.
    std::jthread job;
    if (std::optional<CompareRequest> request =
            launch_compare_request(launch.documents, launch.review, prefs, now_utc_text())) {
        started = std::make_shared<LaunchCompare>(*request);
        CompareJobInput input = compare_job_input(*request, prefs, application_reviews_folder);
        input.first_paragraphs = [started](LaunchCompare::FirstParagraphs first) {
            LaunchCompare::deliver_first_paragraphs(started, std::move(first));
        };
        job = std::jthread([started, input = std::move(input)]() mutable {
            // Its heap advised as the program's main heap is (program/main.cpp).
            prepare_thread_heap();
            LaunchCompare::deliver(started, compare_job(std::move(input)));
        });
    }
    // Never closed: the toolkit keeps what it set up until the process ends.
    void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    auto entry = handle ? reinterpret_cast<WindowEntry>(dlsym(handle, window_entry_name)) : nullptr;
    if (!entry) {
        const char* reason = dlerror();
        std::fputs(fmt::format("error: the window could not be loaded: {}\n", reason ? reason : "no entry").c_str(),
                   stderr);
        return 1;
    }
    WindowStart start{&argc, argv, &installer, std::move(launch), started, std::move(opened)};
    entry(start);
    return 0;
}

}  // namespace vantorel
