#pragma once
// The side panel's widgets: the panel frame with its resize handle along the
// right edge, holding the folder browser (or, later, the project pane), and
// the folder browser drawn from its model. They keep no state of their own
// beyond the last model they drew; every click is handed to a callback.

#include <QFrame>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/features/browser/browser_model.h"
#include "ui/kit/toolkit/theme.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace vantorel {

namespace kit {
class AssetSource;
}

// One row of the listing, painted: the active background and marker bar of a
// document in a slot, the icon, the name cut with "…", the short time, the
// slot badge and a folder's chevron.
class BrowserRow final : public QWidget {
public:
    BrowserRow(QWidget* parent, const kit::AssetSource& assets);
    void apply(const BrowserRowModel& model, const kit::Theme& theme);
    const BrowserRowModel& model() const { return model_; }

    // A click: the row, and whether Shift was held.
    std::function<void(const BrowserRowModel&, bool)> on_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const kit::AssetSource& assets_;
    BrowserRowModel model_;
    kit::Theme theme_;
    bool hovered_ = false;
};

class BrowserPanel final : public QWidget {
public:
    BrowserPanel(QWidget* parent, const kit::AssetSource& assets);
    // The rows from `row_at` when given (the model's count of them), from
    // the model's own otherwise; only those in sight become widgets.
    void apply(const BrowserPanelModel& model, const kit::Theme& theme,
               std::function<BrowserRowModel(std::size_t)> row_at = {});

    // A click on a header, sort or choose button, by its id.
    std::function<void(const std::string&)> on_button;
    std::function<void(const BrowserRowModel&, bool)> on_row;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* button(const std::string& id);
    // The header's buttons beside the caption or under it, and "Sort by"
    // shown, as the panel's width has room for.
    void fit_header();
    void paint_icons(const kit::Theme& theme);
    // The rows in sight, drawn and placed; the list as tall as all of them.
    void place_rows();

    const kit::AssetSource& assets_;
    BrowserPanelModel model_;
    bool drawn_ = false;
    std::optional<kit::Rgba> icon_colour_;
    std::map<std::string, QPushButton*> buttons_;
    QGridLayout* header_ = nullptr;
    QWidget* header_buttons_ = nullptr;
    bool header_one_line_ = true;
    QLabel* caption_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* path_ = nullptr;
    QWidget* sort_row_ = nullptr;
    QLabel* sort_caption_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<BrowserRow*> rows_;  // the rows in sight, and those out of use hidden
    std::function<BrowserRowModel(std::size_t)> row_at_;
    kit::Theme theme_;
    QLabel* hint_ = nullptr;
};

// The panel frame: as wide as the browser's width, the content on the left
// and the resize handle over the full height at the right edge. A press on
// the handle starts a drag whose every move hands the pointer's distance
// from the panel's left edge to on_resize; a double-click calls on_reset.
class SidePanelFrame final : public QFrame {
public:
    SidePanelFrame(QWidget* parent, const kit::AssetSource& assets);

    // The frame's and the handle's ids, and which content is shown.
    void show_panel(SidePanel panel);
    BrowserPanel* browser() const { return browser_; }
    // Where the project pane goes while a project is open: shown in the
    // project state once the pane has given it a layout.
    QWidget* project_page() const { return project_page_; }
    QWidget* handle() const { return handle_; }

    std::function<void(float)> on_resize;
    std::function<void()> on_resize_done;  // the button let go after a drag
    std::function<void()> on_reset;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QStackedLayout* pages_ = nullptr;
    BrowserPanel* browser_ = nullptr;
    QWidget* project_page_ = nullptr;
    QWidget* handle_ = nullptr;
    bool dragging_ = false;
};

}  // namespace vantorel
