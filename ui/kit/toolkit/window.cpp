/*
 * Opens top-level windows, keeps the list of those alive and carries mode changes to them. A
 * window enters the list when constructed and leaves it in its destructor, which also posts the
 * news of the close to the UI thread. Observers of closes sit in a WindowEvents global, made when
 * the first one registers. change_mode writes the mode into the theme settings and has
 * apply_current_theme carry it out.
 */
#include "ui/kit/toolkit/window.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/executor.h"
#include "ui/kit/toolkit/root.h"

namespace vantorel::kit {
namespace {

// The open windows; touched on the UI thread only.
std::vector<Window*>& windows() {
    static std::vector<Window*> open;
    return open;
}

struct WindowEvents {
    Observers closed;
    std::vector<Subscription> observers;  // kept for the life of the application
};

}  // namespace

Bounds centred_bounds(Size wanted, std::optional<Bounds> display) {
    if (!display) return {0, 0, wanted.width, wanted.height};
    // A window larger than the display is cut to its size. 800 by 600 on a 1920 by 1080 display at
    // the origin lands at 560, 240.
    const int width = std::min(wanted.width, display->width);
    const int height = std::min(wanted.height, display->height);
    return {display->x + (display->width - width) / 2, display->y + (display->height - height) / 2, width, height};
}

Window::Window(AppContext& app_context, const WindowOptions& options) : app_context_(app_context) {
    // Qt deletes the window when it is closed, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(options.title));
    // The application id names the program to the desktop (its .desktop file
    // and the window class the window manager groups by).
    if (!options.app_id.empty()) QGuiApplication::setDesktopFileName(QString::fromStdString(options.app_id));
    setMinimumSize(options.min_size.width, options.min_size.height);
    if (options.bounds)
        setGeometry(options.bounds->x, options.bounds->y, options.bounds->width, options.bounds->height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    windows().push_back(this);
}

Window::~Window() {
    // Ends the callbacks first, as they may hold this window and must not run while it is torn
    // down.
    subscriptions_.clear();
    std::erase(windows(), this);
    // Observers learn of the close once the window is wholly gone.
    if (auto* events = app_context_.try_global<WindowEvents>()) {
        // The copy shares the list of callbacks, so the posted call needs neither this window nor
        // the global.
        const Observers closed = events->closed;
        Executor::post_to_ui([closed] { closed.notify(); });
    }
}

// Deletes the old root, so the new one must be a different object. Null leaves the window empty.
void Window::set_root(Root* root) {
    if (root_) {
        layout()->removeWidget(root_);
        delete root_;
    }
    root_ = root;
    if (root_) layout()->addWidget(root_);
}

void Window::activate() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

ThemeMode Window::appearance() const { return system_appearance(app_context_).mode(); }

void Window::observe_appearance(std::function<void(Window&)> callback) {
    // The callback captures this, so the subscription stays with the window instead of going to
    // the caller.
    keep(system_appearance(app_context_).on_change([this, callback = std::move(callback)] { callback(*this); }));
}

Result<Window*> open_window(AppContext& app_context, const WindowOptions& options,
                            const std::function<void(Window&)>& build) {
    if (!qApp) return fail("no application is running");
    if (QGuiApplication::platformName().isEmpty()) return fail("no windowing platform");
    auto* window = new Window(app_context, options);
    // Built before it is shown, so the window first appears with its content. The pointer returned
    // is good only until the window closes.
    build(*window);
    window->show();
    return window;
}

// Returns a copy, so closing a window does not disturb a walk over it.
std::vector<Window*> open_windows() { return windows(); }

void on_window_closed(AppContext& app_context, std::function<void()> callback) {
    auto* events = app_context.try_global<WindowEvents>();
    if (!events) events = &app_context.set_global(WindowEvents{});
    events->observers.push_back(events->closed.add(std::move(callback)));
}

void change_mode(AppContext& app_context, ThemeMode mode, Window* window) {
    ThemeSettings& settings = app_context.global<ThemeSettings>();
    // Must precede apply_current_theme, which picks the theme by this mode.
    settings.mode = mode;
    apply_current_theme(app_context);
    if (window) window->update();
}

void sync_system_appearance(AppContext& app_context, Window* window) {
    const ThemeMode mode = window ? window->appearance() : system_appearance(app_context).mode();
    change_mode(app_context, mode, window);
}

}  // namespace vantorel::kit
