#pragma once
// The filter bar's widgets over the rows: built from the bar's model (review/filter_bar.h).

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/features/review/filter_bar.h"
#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/services.h"

namespace vantorel {

namespace kit {
class FlowLayout;
}

// The filter bar: its controls made afresh whenever their set changes,
// their menus built as they open. A click runs the control's task through
// `run`, which the window gives the state and its services.
class FilterBar final : public QWidget {
public:
    explicit FilterBar(QWidget* parent);

    void apply(const FilterBarModel& model, const kit::Theme& theme, const kit::AssetSource& icons);

    std::function<void(const ViewTask&)> run;

private:
    // What a control looks like: the widgets are made anew only when it changes.
    struct Look {
        std::string id;
        FilterControlKind kind;
        std::string label;
        std::string tooltip;
        std::string icon;
        std::optional<TagColour> colour;
        bool selected;
        bool enabled;
        bool reserve;   // only room kept for a control that may come
        kit::Rgba ink;  // the icons' colour: a new theme draws them again
        bool operator==(const Look&) const = default;
    };

    kit::FlowLayout* row_ = nullptr;
    std::vector<Look> looks_;
    std::vector<QWidget*> widgets_;
    std::vector<FilterControl> controls_;  // the tasks of the frame last applied
    bool dark_ = false;
};

}  // namespace vantorel
