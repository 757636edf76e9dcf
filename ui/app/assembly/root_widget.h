#pragma once
// The widgets of the main window: the root, which carries the key context
// "CompareWindow" with the sixteen actions bound to their handlers, takes
// files dropped anywhere on it and ends text selections, and its body: the
// preferences page alone, or the side panel beside the main column (slot
// rows, banners, comparison area). Built once, then brought up to date from
// the state by refresh().

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/app/assembly/root_view.h"
#include "ui/kit/toolkit/actions.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/window_views/toolbar.h"

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QBoxLayout;
class QStackedLayout;

namespace vantorel {

class AlertBar;
class AreaHeader;
class ChangeCardWidget;
class CommentsBar;
class CommentsPanelWidget;
class ColumnHeaderBar;
class FilterBar;
class OverviewStrip;
struct ComparisonAreaModel;
class DocumentPanel;
class RowListSource;
struct PageContext;
class IssuesTab;
class ProjectPage;
class SidePanelFrame;
class PreferencesWidget;
class DesktopIntegration;
class ToolbarRow;

namespace kit {
class AppContext;
class Window;
}  // namespace kit

class RootWidget final : public QWidget {
public:
    // A child of `parent` (the window's root); `handlers` answer the
    // window's actions; tests may give their own.
    RootWidget(kit::AppContext& app_context, kit::Window& window, QWidget* parent,
               std::vector<RootHandler> handlers = root_handlers());
    ~RootWidget() override;

    // Builds the state from the launch documents; a first comparison starts
    // at once, taking over `started` when that job compares the same pair.
    void open_launch_documents(const std::vector<std::filesystem::path>& documents,
                               const std::optional<std::filesystem::path>& review,
                               std::shared_ptr<LaunchCompare> started = nullptr);

    WindowState& state() { return state_; }
    const WindowState& state() const { return state_; }

    // Notifications go to the window's root view, redraws refresh the
    // widgets, jobs run on the application's executor and their results,
    // like timers and dialogs, reach the state only while this widget exists.
    Services services();

    // Tests put fakes of their own (the scheduler, the clock) in place of
    // the window's services.
    std::function<void(Services&)> fake_services;

    void refresh();

    // The menu entry and project file type the preferences page shows.
    void set_integration(DesktopIntegration* integration) { integration_ = integration; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SlotRow {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QLabel* name = nullptr;
        QLineEdit* input = nullptr;
        QPushButton* browse = nullptr;
    };

    void build_main_column(QWidget* column);
    void run_action(const kit::Action& action);
    FocusSeen focus_seen() const;
    Focus focus_of_widget(const QWidget* widget) const;
    void apply_focus();
    // The side panel's, the card column's and the area's widths for the window's width.
    void apply_widths();
    void refresh_slots();
    void refresh_status();
    void refresh_alerts(const kit::Theme& theme);
    void refresh_icons();
    void refresh_panel(const kit::Theme& theme, const ComparisonAreaModel& model);
    // The page's zoom for the rows' width as the layout now gives it.
    void fit_page();
    QPushButton* icon_button(QWidget* parent, const char* id, const char* tooltip);
    // The entries drawn into the menu, their clicks run on the state.
    void fill_window_menu(QMenu& menu, const std::vector<MenuEntryModel>& entries);
    void browser_button(const std::string& id);
    void project_button(const std::string& id, std::size_t document);
    void refresh_preferences();
    // The issues tab, built the first time it is shown.
    IssuesTab& issues_tab();

    kit::AppContext& app_context_;
    kit::Window& window_;
    WindowState state_;
    std::shared_ptr<LaunchCompare> launch_compare_;  // until the first run takes it
    std::vector<ViewTask> after_frame_;              // to run once the next frame is drawn
    std::vector<RootHandler> handlers_;
    kit::KeyContext keys_;
    QWidget* settings_page_ = nullptr;
    std::unique_ptr<kit::KeyContext> settings_keys_;
    SidePanelFrame* side_panel_ = nullptr;
    ProjectPage* project_page_ = nullptr;
    IssuesTab* issues_tab_ = nullptr;  // the issues pane's, on the project page; none until first shown
    QPushButton* settings_back_ = nullptr;
    PreferencesWidget* preferences_ = nullptr;
    DesktopIntegration* integration_ = nullptr;
    // The colour the icons were last drawn in; they are drawn again only when it changes.
    std::optional<kit::Rgba> icon_colour_;
    QWidget* main_column_ = nullptr;
    ToolbarRow* toolbar_ = nullptr;
    QBoxLayout* area_layout_ = nullptr;
    QBoxLayout* body_layout_ = nullptr;
    SlotRow rows_[2];
    QWidget* alerts_ = nullptr;
    // Over the rows: the bar that names the substituted fonts, which comes
    // and goes with the page layouts and so must move no control.
    QWidget* rows_alerts_ = nullptr;
    std::vector<std::pair<std::string, AlertBannerModel>> alert_models_;
    std::vector<AlertBar*> alert_bars_;
    QWidget* empty_state_ = nullptr;
    DocumentPanel* panel_ = nullptr;
    std::shared_ptr<RowListSource> panel_rows_;
    std::shared_ptr<const PageContext> page_context_;  // kept while it draws the same
    std::optional<kit::Rgba> panel_ground_;            // the desk behind the pages, else the theme's
    std::size_t panel_generation_ = 0;
    QLabel* empty_icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    AreaHeader* header_ = nullptr;
    FilterBar* filter_bar_ = nullptr;
    QWidget* body_ = nullptr;
    ColumnHeaderBar* column_headers_ = nullptr;
    OverviewStrip* overview_ = nullptr;
    QWidget* card_column_ = nullptr;
    ChangeCardWidget* change_card_ = nullptr;
    CommentsPanelWidget* comments_panel_ = nullptr;
    CommentsBar* comments_bar_ = nullptr;
    bool refreshing_ = false;
    std::optional<int> fitted_width_;  // the rows' width the page was last fitted to
};

}  // namespace vantorel
