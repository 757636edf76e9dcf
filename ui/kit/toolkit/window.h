#pragma once
// Windows: a top-level widget with its options, a root view, its own key
// contexts and subscriptions, and the observation of the system's appearance.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/toolkit/subscription.h"
#include "ui/kit/toolkit/theme.h"

namespace vantorel::kit {

class AppContext;
class Root;

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

struct Bounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Bounds&) const = default;
};

// A window of the wanted size, each side no larger than the display's,
// centred on the display; at the origin with the wanted size when no display
// is known.
Bounds centred_bounds(Size wanted, std::optional<Bounds> display);

struct WindowOptions {
    std::string title;
    std::string app_id;
    std::optional<Bounds> bounds;  // none: the toolkit's default place and size
    Size min_size;
};

class Window final : public QWidget {
public:
    Window(AppContext& app_context, const WindowOptions& options);
    ~Window() override;

    AppContext& context() const { return app_context_; }

    // The root view, once the build step has set it.
    Root* root() const { return root_; }
    void set_root(Root* root);

    // Restores the window when minimised, makes it the active window, gives
    // it the keyboard focus and raises it.
    void activate();

    // The system's appearance as this window sees it.
    ThemeMode appearance() const;
    // Runs the callback on every change of the system's appearance, for the
    // window's whole life.
    void observe_appearance(std::function<void(Window&)> callback);

    // Keeps a subscription alive as long as the window.
    void keep(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }

private:
    AppContext& app_context_;
    Root* root_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

// Opens a window: creates it with the options, runs the build step (which
// sets the root view) and shows it. Gives the window, or the reason it could
// not be opened.
Result<Window*> open_window(AppContext& app_context, const WindowOptions& options,
                            const std::function<void(Window&)>& build);

// The open windows of the application, oldest first.
std::vector<Window*> open_windows();

// Runs the callback after any window has closed (and is gone), for the life
// of the application.
void on_window_closed(AppContext& app_context, std::function<void()> callback);

// Changes the theme's mode; the window, when given, is redrawn at once.
void change_mode(AppContext& app_context, ThemeMode mode, Window* window = nullptr);

// Takes the mode of the system's appearance (as the window sees it, when
// one is given).
void sync_system_appearance(AppContext& app_context, Window* window = nullptr);

}  // namespace vantorel::kit
