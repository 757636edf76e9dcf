#pragma once
// The project pane's widgets in the side panel: the header with the
// project's name, its refresh button and the party we act for, the two tab
// buttons, and the documents with their versions, drawn from the page's
// model. They keep no state beyond the last model; every click goes to a
// callback.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "kit/theme.h"
#include "project_pane/project_page_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

namespace kit {
class AssetSource;
}

class ProjectPage final : public QWidget {
public:
    // Gives `parent` its layout, holding the page.
    ProjectPage(QWidget* parent, const kit::AssetSource& assets);
    void apply(const ProjectPageModel& model, const kit::Theme& theme);

    // A header, tab or document button by its id and the document's index.
    std::function<void(const std::string&, std::size_t)> on_button;
    // A version row: the row, and whether Shift was held.
    std::function<void(const ProjectVersionRowModel&, bool)> on_version;
    // The party we act for: its text when the user confirms or leaves it.
    std::function<void(const std::string&)> on_our_party;

private:
    void rebuild_rows(const kit::Theme& theme);

    const kit::AssetSource& assets_;
    ProjectPageModel model_;
    bool drawn_ = false;
    kit::Rgba colour_{};  // the theme's foreground of the last drawing
    QLabel* name_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* party_caption_ = nullptr;
    QLineEdit* our_party_ = nullptr;
    QPushButton* documents_tab_ = nullptr;
    QPushButton* issues_tab_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
};

}  // namespace vantorel
