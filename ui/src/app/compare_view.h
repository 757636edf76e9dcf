#pragma once
// The widgets of the main window's view: built once, then brought up to date
// from the state's view models by refresh().

#include <QWidget>

#include <memory>

#include "app/app_view.h"
#include "kit/actions.h"

class QLabel;

namespace vantorel {

namespace kit {
class AppContext;
class Window;
}  // namespace kit

class CompareView final : public QWidget {
public:
    CompareView(kit::AppContext& cx, kit::Window& window, AppView state);

    AppView& state() { return state_; }
    const AppView& state() const { return state_; }

    // Notifications go to the window's root view; redraws refresh the widgets.
    WindowServices services();

    void refresh();

private:
    struct SlotRow {
        QLabel* label = nullptr;
        QLabel* name = nullptr;
    };

    kit::AppContext& cx_;
    kit::Window& window_;
    AppView state_;
    kit::KeyContext keys_;
    SlotRow rows_[2];
};

}  // namespace vantorel
