#pragma once
// The issues tab's widgets in the side panel: the toolbar ("Hide closed",
// "Export", "New issue"), the issues' rows in a scrolled list, and below
// them the editor of the open issue (its dates, the drift box, the six text
// inputs, the status, priority, response and document buttons and its
// links), drawn from the tab's model. They keep no state beyond the last
// model; every click, menu and input event goes to a callback.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/features/issues_pane/issues_list.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/project_issues/issue_inputs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel {

namespace kit {
class AssetSource;
}

class IssuesTab final : public QWidget {
public:
    IssuesTab(QWidget* parent, const kit::AssetSource& assets);
    ~IssuesTab() override;
    void apply(const IssuesTabModel& model, const kit::Theme& theme);

    // A button by its id with its number (an issue's id, a link's index).
    std::function<void(const std::string&, std::uint32_t)> on_button;
    // An input's typing, Enter and leaving.
    std::function<void(IssueField, const IssueInputEvent&)> on_input;
    // Fills a drop-down as it opens: "issues-export", or a button of the
    // editor ("issue-status", …, "issue-actions") with the issue's id.
    std::function<void(const std::string&, std::uint32_t, QMenu&)> fill_menu;

    QLineEdit* topic_input() const { return topic_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build_details(QWidget* parent);
    void fit_toolbar();
    void rebuild_rows(const kit::Theme& theme);
    void rebuild_links(const kit::Theme& theme);
    void apply_details(const IssueDetailsModel& before, bool first, const kit::Theme& theme);
    // The button's menu, filled as it opens, for the issue the editor shows.
    void drop_down(QPushButton* button, const std::string& id);
    void report(IssueField field, IssueInputEvent::Kind kind, std::string text = {});
    void grow(QPlainTextEdit* input);

    const kit::AssetSource& assets_;
    IssuesTabModel model_;
    bool drawn_ = false;
    bool applying_ = false;  // the program writes the multi-line inputs
    kit::Rgba colour_{};     // the theme's foreground of the last drawing

    QWidget* toolbar_ = nullptr;
    QCheckBox* hide_closed_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* new_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;

    QScrollArea* details_scroll_ = nullptr;
    QFrame* details_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* actions_ = nullptr;
    QPushButton* close_ = nullptr;
    QLabel* dates_ = nullptr;
    QFrame* drift_ = nullptr;
    QLabel* drift_headline_ = nullptr;
    QLabel* drift_agreed_ = nullptr;
    QLabel* drift_now_ = nullptr;
    QPushButton* reopen_ = nullptr;
    QPushButton* accept_ = nullptr;
    QLineEdit* topic_ = nullptr;
    std::vector<QPushButton*> menu_buttons_;  // status, priority, response, document
    QLineEdit* clause_ = nullptr;
    QLineEdit* owner_ = nullptr;
    QPlainTextEdit* our_position_ = nullptr;
    QPlainTextEdit* their_position_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* no_links_ = nullptr;
    QWidget* links_ = nullptr;
    QVBoxLayout* links_layout_ = nullptr;
};

}  // namespace vantorel
