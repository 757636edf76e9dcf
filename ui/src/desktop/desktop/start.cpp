/*
 * Brings up the desktop UI and keeps its one main window supplied with work. run_ui_application
 * starts the event loop and calls open_main_window inside it, which prepares the application-wide
 * state, picks or starts the first comparison and builds the view. Later launches then arrive
 * through a channel whose wake-ups are posted to the UI thread, where RequestTask applies them to
 * the same view. The window owns that task, so the channel's receiving end goes with the window.
 */
#include "desktop/start.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "app/compare_view.h"
#include "app/window_start.h"
#include "base/time.h"
#include "compare_job/compare_job.h"
#include "compare_job/launch_compare.h"
#include "desktop/launch.h"
#include "install/update_tasks.h"
#include "kit/app_context.h"
#include "kit/application.h"
#include "kit/executor.h"
#include "kit/root.h"
#include "kit/theme.h"
#include "kit/window.h"
#include "prefs/prefs.h"
#include "style/themes.h"
#include "window_views/icons.h"
#include "window_views/keys.h"

namespace vantorel {

namespace {

constexpr kit::Size kWindowSize{1080, 840};
constexpr kit::Size kMinimumSize{560, 560};

// On a display larger than it, four fifths of the display, so that a large
// screen gives the document its room; never less than 1080 by 840 where
// the display has that.
kit::Size opening_size(const std::optional<kit::Bounds>& display) {
    if (!display) return kWindowSize;
    // Each side is chosen on its own: 1920 by 1080 gives 1536 by 864, while 1280 by 800 gives 1080
    // by 840. The second is taller than its display, so the result here is not limited to the
    // display.
    return {std::max(kWindowSize.width, display->width * 4 / 5), std::max(kWindowSize.height, display->height * 4 / 5)};
}

std::optional<kit::Bounds> primary_display() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QRect area = screen->geometry();
    return kit::Bounds{area.x(), area.y(), area.width(), area.height()};
}

// Lives as a child of the main window, so that it goes with it; the channel
// closes when it does.
class RequestTask final : public QObject {
public:
    RequestTask(kit::Window& window, RequestReceiver requests)
        : QObject(&window), window_(window), requests_(std::move(requests)) {
        QPointer<RequestTask> self(this);
        // The wake runs with the channel's lock held, and drain takes that lock again, so draining
        // directly here would deadlock. Requests that came before the window existed are not lost,
        // since setting the wake fires it when something already waits.
        requests_.set_wake([self] {
            kit::Executor::post_to_ui([self] {
                // The window may have gone between posting and running; the QPointer is then null
                // and the post does nothing.
                if (self) self->drain();
            });
        });
    }

private:
    // One call empties the queue, so a wake-up posted for a request that an earlier call already
    // took finds nothing and does no harm.
    void drain() {
        while (std::optional<InstanceRequest> request = requests_.try_receive()) {
            auto* root = window_.root();
            auto* view = root ? dynamic_cast<CompareView*>(root->view()) : nullptr;
            if (!view) return;
            apply_instance_request(view->state(), view->services(), *request);
            window_.activate();
        }
        // The sender's closing also wakes the task, which is how this point is reached with no
        // request left. Deletion waits for the event loop because drain is still running on this
        // object.
        if (requests_.closed()) deleteLater();
    }

    kit::Window& window_;
    RequestReceiver requests_;
};

}  // namespace

void receive_instance_requests(kit::AppContext&, kit::Window& window, RequestReceiver requests) {
    new RequestTask(window, std::move(requests));
}

void run_ui_application(int& argc, char** argv, InstallerFramework& installer, UiLaunch launch,
                        std::shared_ptr<LaunchCompare> started, const std::function<void(kit::Window&)>& opened) {
    kit::Application app(argc, argv);
    if (started) LaunchCompare::reach_ui(started, kit::Executor::post_to_ui);
    app.context().set_assets(std::make_shared<IconAssets>());
    app.run([&](kit::AppContext& cx) {
        kit::Window& window = open_main_window(cx, installer, std::move(launch), started);
        if (opened) opened(window);
    });
    // A comparison still running must not post its end to an application
    // that is going.
    if (started) LaunchCompare::reach_ui(started, {});
}

kit::Window& open_main_window(kit::AppContext& cx, InstallerFramework& installer, UiLaunch launch,
                              std::shared_ptr<LaunchCompare> started) {
    kit::init_themes(cx);
    // Must precede the block below, which reads the Prefs global.
    load_prefs(cx);
    if (!started) {
        // Opened without a job of its own (as the tests open it): the job runs on the window's executor.
        const Prefs& prefs = cx.global<Prefs>();
        // With no request to make, started stays null and the view is given a null job.
        if (std::optional<CompareRequest> request =
                launch_compare_request(launch.documents, launch.review, prefs, now_utc_text())) {
            started = std::make_shared<LaunchCompare>(*request);
            cx.executor().spawn(
                qApp,
                [input = compare_job_input(*request, prefs, application_reviews_folder)]() mutable {
                    return compare_job(std::move(input));
                },
                [started](CompareResult result) { started->finish(std::move(result)); });
        }
    }
    install_updates(cx, installer);
    install_themes(cx);
    bind_compare_keys(cx);

    kit::WindowOptions options;
    options.title = kMainWindowTitle;
    options.app_id = "vantorel-ui";
    const std::optional<kit::Bounds> display = primary_display();
    options.bounds = kit::centred_bounds(opening_size(display), display);
    options.min_size = kMinimumSize;
    Result<kit::Window*> opened = kit::open_window(cx, options, [&](kit::Window& window) {
        apply_appearance(window, cx);
        auto* root = new kit::Root(cx, &window);
        window.set_root(root);
        auto* compare = new CompareView(cx, window, root);
        compare->set_integration(launch.integration);
        root->set_view(compare);
        compare->open_launch_documents(launch.documents, launch.review, std::move(started));
    });
    if (!opened) kit::fatal("failed to open window: " + opened.error().to_string());
    kit::on_window_closed(cx, [] {
        if (kit::open_windows().empty()) kit::quit_application();
    });
    // Handed over only after the view is set, because drain needs a CompareView under the window's
    // root to apply a request.
    receive_instance_requests(cx, **opened, std::move(launch.requests));
    return **opened;
}

}  // namespace vantorel

// The window library's entry (desktop/launch.h).
extern "C" void vantorel_window_main(vantorel::WindowStart& start) {
    vantorel::run_ui_application(*start.argc, start.argv, *start.installer, std::move(start.launch), start.started,
                                 start.opened);
}
