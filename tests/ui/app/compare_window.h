#pragma once
// A window holding the compare view under its root, as the program's start
// builds it, for the tests that drive the whole window.

#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "support/base/result.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel::testing {

// The context a window test's windows share: the bundled icons, the light
// theme, the preferences given and the window's key bindings.
inline void prepare_light_context(kit::AppContext& app_context, const Prefs& prefs) {
    app_context.set_assets(std::make_shared<IconAssets>());
    kit::set_system_appearance(app_context, std::make_shared<kit::ManualAppearance>(kit::ThemeMode::Light));
    kit::init_themes(app_context);
    app_context.set_global(prefs);
    bind_compare_keys(app_context);
}

// Closes every window a test left open, with the events their closing posts.
inline void close_windows() {
    for (kit::Window* window : kit::open_windows()) delete window;
    QCoreApplication::processEvents();
}

struct CompareWindow {
    kit::Window* window = nullptr;
    RootWidget* view = nullptr;
};

inline Result<CompareWindow> open_compare_window(kit::AppContext& app_context, std::string title, kit::Bounds bounds,
                                                 std::vector<RootHandler> handlers = root_handlers()) {
    RootWidget* view = nullptr;
    Result<kit::Window*> window =
        kit::open_window(app_context, {std::move(title), "", bounds, {}}, [&](kit::Window& w) {
            auto* root = new kit::Root(app_context, &w);
            w.set_root(root);
            view = new RootWidget(app_context, w, root, std::move(handlers));
            root->set_view(view);
        });
    if (!window) return std::unexpected(window.error());
    return CompareWindow{*window, view};
}

}  // namespace vantorel::testing
