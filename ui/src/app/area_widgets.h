#pragma once
// The widgets of the comparison area around the rows: its header, the
// filter bar, the overview strip and the column headers of the side-by-side
// layout. Each is built once and brought up to date from the area's model;
// clicks go to the callbacks.

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_helpers.h"
#include "app/comparison_area.h"
#include "kit/assets.h"
#include "kit/theme.h"
#include "review/filter_bar.h"

class QAbstractButton;
class QCheckBox;
class QMenu;
class QLabel;
class QPushButton;

namespace vantorel {

namespace kit {
class FlowLayout;
}

class AreaHeader final : public QWidget {
public:
    explicit AreaHeader(QWidget* parent);

    void apply(const ComparisonAreaModel& model, const kit::Theme& theme, const kit::AssetSource& icons);

    std::function<void(std::size_t position)> on_layout;
    std::function<void(bool)> on_show_comments;
    std::function<void(bool)> on_show_formatting;
    std::function<void(bool)> on_only_changes;
    std::function<void()> on_previous;
    std::function<void()> on_next;

private:
    QWidget* legend_ = nullptr;  // the items' labels in a flowing row
    std::vector<std::string> legend_items_;
    QLabel* alone_ = nullptr;
    QPushButton* layouts_[3] = {};
    QCheckBox* show_comments_ = nullptr;
    QCheckBox* show_formatting_ = nullptr;
    QCheckBox* only_changes_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::optional<kit::Rgba> icon_colour_;
    bool applying_ = false;
};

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
        bool reserve;  // only room kept for a control that may come
        bool operator==(const Look&) const = default;
    };

    kit::FlowLayout* row_ = nullptr;
    std::vector<Look> looks_;
    std::vector<QWidget*> widgets_;
    std::vector<FilterControl> controls_;  // the tasks of the frame last applied
    bool dark_ = false;
};

// The strip of change marks beside the rows: a click on a mark goes to its change.
class OverviewStrip final : public QWidget {
public:
    explicit OverviewStrip(QWidget* parent);

    void apply(std::vector<OverviewMark> marks);

    std::function<void(std::size_t change)> on_mark;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF mark_rect(const OverviewMark& mark) const;
    const OverviewMark* mark_at(const QPointF& point) const;

    std::vector<OverviewMark> marks_;
};

// The file names over the two columns of the side-by-side layout.
class ColumnHeaderBar final : public QWidget {
public:
    explicit ColumnHeaderBar(QWidget* parent);

    void apply(const std::optional<std::string>& original, const std::optional<std::string>& revised,
               const kit::Theme& theme);

private:
    QLabel* names_[2] = {};
};

}  // namespace vantorel
