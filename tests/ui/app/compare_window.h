#pragma once
// A window holding the compare view under its root, as the program's start
// builds it, for the tests that drive the whole window.

#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "app/compare_view.h"
#include "base/result.h"
#include "kit/app_context.h"
#include "kit/appearance.h"
#include "kit/root.h"
#include "kit/theme.h"
#include "kit/window.h"
#include "prefs/prefs.h"
#include "window_views/icons.h"
#include "window_views/keys.h"

namespace vantorel::testing {

// The context a window test's windows share: the bundled icons, the light
// theme, the preferences given and the window's key bindings.
inline void prepare_light_context(kit::AppContext& cx, const Prefs& prefs) {
    cx.set_assets(std::make_shared<IconAssets>());
    kit::set_system_appearance(cx, std::make_shared<kit::ManualAppearance>(kit::ThemeMode::Light));
    kit::init_themes(cx);
    cx.set_global(prefs);
    bind_compare_keys(cx);
}

// Closes every window a test left open, with the events their closing posts.
inline void close_windows() {
    for (kit::Window* window : kit::open_windows()) delete window;
    QCoreApplication::processEvents();
}

struct CompareWindow {
    kit::Window* window = nullptr;
    CompareView* view = nullptr;
};

inline Result<CompareWindow> open_compare_window(kit::AppContext& cx, std::string title, kit::Bounds bounds,
                                                 std::vector<RootHandler> handlers = root_handlers()) {
    CompareView* view = nullptr;
    Result<kit::Window*> window = kit::open_window(cx, {std::move(title), "", bounds, {}}, [&](kit::Window& w) {
        auto* root = new kit::Root(cx, &w);
        w.set_root(root);
        view = new CompareView(cx, w, root, std::move(handlers));
        root->set_view(view);
    });
    if (!window) return std::unexpected(window.error());
    return CompareWindow{*window, view};
}

}  // namespace vantorel::testing
