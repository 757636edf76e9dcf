/*
 * Runs the UI application around one main window. The entry at the end passes its WindowStart to
 * run_ui_application, which creates the application and calls open_main_window from inside its
 * run. That loads the preferences, makes sure a comparison is under way if the launch asks for
 * one, builds the window's contents and attaches a RequestTask for later launches. The
 * LaunchCompare is shared between the running job and the window, and is connected to the UI
 * thread only while the application runs.
 */
#include "ui/desktop/startup/start.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "support/base/time.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/app/assembly/window_start.h"
#include "ui/desktop/startup/launch.h"
#include "ui/kit/install/update_tasks.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/style/themes.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/application.h"
#include "ui/kit/toolkit/executor.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/compare_job/compare_job.h"
#include "ui/window/compare_job/launch_compare.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {

namespace {

constexpr kit::Size kWindowSize{1080, 840};
constexpr kit::Size kMinimumSize{560, 560};

// On a display larger than it, four fifths of the display, so that a large
// screen gives the document its room; never less than 1080 by 840 where
// the display has that.
kit::Size opening_size(const std::optional<kit::Bounds>& display) {
    // Each side is chosen on its own. A 1920 by 1080 display gives 1536 by 864; a 1280 by 800 one
    // gives 1080 by 840, since four fifths (1024 and 640) fall below the minimum on both sides.
    // Without a display the fixed size is used.
    if (!display) return kWindowSize;
    return {std::max(kWindowSize.width, display->width * 4 / 5), std::max(kWindowSize.height, display->height * 4 / 5)};
}

std::optional<kit::Bounds> primary_display() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    // geometry() is the whole screen, including any part that desktop panels occupy.
    const QRect area = screen->geometry();
    return kit::Bounds{area.x(), area.y(), area.width(), area.height()};
}

// Lives as a child of the main window, so that it goes with it; the channel
// closes when it does.
class RequestTask final : public QObject {
public:
    RequestTask(kit::Window& window, RequestReceiver requests)
        : QObject(&window), window_(window), requests_(std::move(requests)) {
        // The wake callback may outlive the task, so it holds a QPointer, which turns null when
        // the task is destroyed. The pointer is tested inside the posted call, because the window
        // can go between the wake and its turn on the UI thread.
        QPointer<RequestTask> self(this);
        requests_.set_wake([self] {
            kit::Executor::post_to_ui([self] {
                if (self) self->drain();
            });
        });
    }

private:
    void drain() {
        // One call empties the channel, so a later wake may find nothing left, which is harmless.
        while (std::optional<InstanceRequest> request = requests_.try_receive()) {
            auto* root = window_.root();
            auto* view = root ? dynamic_cast<RootWidget*>(root->view()) : nullptr;
            if (!view) return;
            apply_instance_request(view->state(), view->services(), *request);
            window_.activate();
        }
        // Tested after the loop, so requests queued before the channel closed are still applied.
        // deleteLater puts the deletion off to the event loop, so the task is not destroyed inside
        // its own method.
        if (requests_.closed()) deleteLater();
    }

    kit::Window& window_;
    RequestReceiver requests_;
};

}  // namespace

void receive_instance_requests(kit::AppContext&, kit::Window& window, RequestReceiver requests) {
    // Not a leak: the constructor makes the window the task's parent, and Qt deletes children with
    // their parent.
    new RequestTask(window, std::move(requests));
}

void run_ui_application(int& argc, char** argv, InstallerFramework& installer, UiLaunch launch,
                        std::shared_ptr<LaunchCompare> started, const std::function<void(kit::Window&)>& opened) {
    kit::Application app(argc, argv);
    // Connected only once the application exists, as the job's thread may have been running since
    // before the toolkit was loaded.
    if (started) LaunchCompare::reach_ui(started, kit::Executor::post_to_ui);
    app.context().set_assets(std::make_shared<IconAssets>());
    // The callback moves `launch` away, so it can run only once. The reference captures hold
    // because run returns before this function does.
    app.run([&](kit::AppContext& app_context) {
        kit::Window& window = open_main_window(app_context, installer, std::move(launch), started);
        if (opened) opened(window);
    });
    // A comparison still running must not post its end to an application
    // that is going.
    if (started) LaunchCompare::reach_ui(started, {});
}

kit::Window& open_main_window(kit::AppContext& app_context, InstallerFramework& installer, UiLaunch launch,
                              std::shared_ptr<LaunchCompare> started) {
    kit::init_themes(app_context);
    load_prefs(app_context);
    if (!started) {
        // Opened without a job of its own (as the tests open it): the job runs on the window's executor.
        const Prefs& prefs = app_context.global<Prefs>();
        // Reads the preferences that load_prefs has just set. When the launch asks for no
        // comparison, `started` stays null and the window opens without one.
        if (std::optional<CompareRequest> request =
                launch_compare_request(launch.documents, launch.review, prefs, now_utc_text())) {
            started = std::make_shared<LaunchCompare>(*request);
            // The job's input is built here, in the capture, before the job is spawned. The
            // completion callable keeps its own share of `started`, so the record lives until
            // finish has the result, even though the local pointer is moved into the window below.
            app_context.executor().spawn(
                qApp,
                [input = compare_job_input(*request, prefs, application_reviews_folder)]() mutable {
                    return compare_job(std::move(input));
                },
                [started](CompareResult result) { started->finish(std::move(result)); });
        }
    }
    install_updates(app_context, installer);
    install_themes(app_context);
    bind_compare_keys(app_context);

    kit::WindowOptions options;
    options.title = kMainWindowTitle;
    options.app_id = "vantorel-ui";
    const std::optional<kit::Bounds> display = primary_display();
    options.bounds = kit::centred_bounds(opening_size(display), display);
    options.min_size = kMinimumSize;
    // The callback fills the window while it is being opened. It takes the documents, the review
    // and `started` from this scope but leaves launch.requests untouched for the request task
    // below.
    Result<kit::Window*> opened = kit::open_window(app_context, options, [&](kit::Window& window) {
        apply_appearance(window, app_context);
        auto* root = new kit::Root(app_context, &window);
        window.set_root(root);
        auto* compare = new RootWidget(app_context, window, root);
        // Set before the documents are opened, so the view already has its integration when the
        // first comparison arrives.
        compare->set_integration(launch.integration);
        root->set_view(compare);
        compare->open_launch_documents(launch.documents, launch.review, std::move(started));
    });
    if (!opened) kit::fatal("failed to open window: " + opened.error().to_string());
    // Closing one window while another is still open leaves the application running; only the last
    // one quits it.
    kit::on_window_closed(app_context, [] {
        if (kit::open_windows().empty()) kit::quit_application();
    });
    // Attached last, when the window already has the RootWidget that drain looks for.
    receive_instance_requests(app_context, **opened, std::move(launch.requests));
    return **opened;
}

}  // namespace vantorel

// The window library's entry (desktop/launch.h).
extern "C" void vantorel_window_main(vantorel::WindowStart& start) {
    // C linkage keeps the symbol name unmangled, so that dlsym can find it by window_entry_name.
    // `launch` is moved out of the caller's record, while `started` is copied and the caller keeps
    // its share.
    vantorel::run_ui_application(*start.argc, start.argv, *start.installer, std::move(start.launch), start.started,
                                 start.opened);
}
