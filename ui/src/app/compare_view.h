#pragma once
// The widgets of the main window's view: built once, then brought up to date
// from the state's view models by refresh().

#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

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
    CompareView(kit::AppContext& cx, kit::Window& window);

    // Builds the state from the launch documents; a first comparison starts at once.
    void open_launch_documents(const std::vector<std::filesystem::path>& documents,
                               const std::optional<std::filesystem::path>& review);

    AppView& state() { return state_; }
    const AppView& state() const { return state_; }

    // Notifications go to the window's root view, redraws refresh the
    // widgets, jobs run on the application's executor and their results,
    // like timers and dialogs, reach the state only while this widget exists.
    Services services();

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
