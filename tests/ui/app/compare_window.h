#pragma once
// A window holding the compare view under its root, as the program's start
// builds it, for the tests that drive the whole window.

#include <string>
#include <utility>
#include <vector>

#include "app/compare_view.h"
#include "base/result.h"
#include "kit/app_context.h"
#include "kit/root.h"
#include "kit/window.h"

namespace vantorel::testing {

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
