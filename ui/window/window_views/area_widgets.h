#pragma once
// The widgets of the comparison area around the rows: its header, the
// overview strip and the column headers of the side-by-side layout (the
// filter bar under the header is the review's). Each is built once and
// brought up to date from the area's model; clicks go to the callbacks.

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/window_views/area_helpers.h"
#include "ui/window/window_views/comparison_area.h"

class QAbstractButton;
class QCheckBox;
class QMenu;
class QLabel;
class QPushButton;

namespace vantorel {

namespace kit {
class FlowLayout;
}
struct ColumnHeaders;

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

// The file names over the two columns of the side-by-side layout, each
// name's text over its column's text, or over its page edge to edge where
// the columns are drawn on pages (column_header_spans).
class ColumnHeaderBar final : public QWidget {
public:
    explicit ColumnHeaderBar(QWidget* parent);

    // The widget the rows are laid out across (the panel's viewport, which
    // the scroll bar narrows): the headers follow its width and place.
    // Without one, the bar's own.
    void follow(QWidget* rows);
    // `pages`: the width of the pages the columns are drawn on; none when
    // they are drawn without pages.
    void apply(const std::optional<std::string>& original, const std::optional<std::string>& revised,
               const kit::Theme& theme, std::optional<float> pages = std::nullopt);
    // The pages alone, as the page's fit has just set them.
    void set_pages(std::optional<float> pages);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The names over their spans, then fitted to them.
    void place();
    // Each column's title with its file name cut in the middle to the room
    // the column leaves it, the whole name in its tooltip.
    void fit();
    // The titles, names and the names' colour of column_headers.
    void take(const ColumnHeaders& headers);

    QLabel* names_[2] = {};
    QString titles_[2];
    QString files_[2];
    QString muted_;
    QPointer<QWidget> rows_;
    std::optional<float> pages_;
};

}  // namespace vantorel
