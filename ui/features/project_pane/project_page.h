#pragma once
// The project pane's widgets in the side panel: the header with the
// project's name, its add-document, menu and refresh buttons and the party
// we act for, the two tab buttons, the documents with their versions (or
// the issues tab the window puts in their place), the new-document input and the selected version's details
// editor, drawn from the page's model. They keep no state beyond the last
// model; every click, menu and input event goes to a callback.

#include <QWidget>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/features/project_pane/pane_edits.h"
#include "ui/features/project_pane/project_page_model.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/version_details.h"

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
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

    // A header, tab, document or details button by its id and the
    // document's index.
    std::function<void(const std::string&, std::size_t)> on_button;
    // A version row: the row, and whether Shift was held.
    std::function<void(const ProjectVersionRowModel&, bool)> on_version;
    // The party we act for: its text when the user confirms or leaves it.
    std::function<void(const std::string&)> on_our_party;
    // The details editor's and the new-document input's events.
    std::function<void(VersionDetail, const VersionDetailEvent&)> on_detail;
    std::function<void(const NewDocumentEvent&)> on_new_document;
    // A button of the party question.
    std::function<void(const PartyAnswerModel&)> on_party;
    // Files and folders dropped on a document's row (the document's index,
    // every path in the order given); folders dropped on the rest of the
    // documents tab (the folders among the paths; a drop without any goes
    // on to the window).
    std::function<void(std::size_t, const std::vector<std::filesystem::path>&)> on_drop_on_document;
    std::function<void(const std::vector<std::filesystem::path>&)> on_drop_folders;
    // Fills a drop-down as it opens: "project-menu", "project-add-document",
    // "project-document-menu" (the document's index) or
    // "project-version-menu" (the version row's number).
    std::function<void(const std::string&, std::size_t, QMenu&)> fill_menu;

    QLineEdit* new_document_input() const { return new_document_; }
    QLineEdit* version_party_input() const { return detail_inputs_[1]; }
    // The issues tab, shown in place of the documents while it is chosen:
    // the issues pane's widget, which the window puts here and draws.
    void set_issues_tab(QWidget* tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild_rows(const kit::Theme& theme);
    void add_party_question(const PartyQuestionModel& question, const kit::Theme& theme);
    // The documents tab drawn as the target of folders being dragged, or not.
    void mark_folder_drop(bool marked);
    void apply_details(const VersionDetailsModel& details);
    // The button's menu, filled as it opens.
    void drop_down(QPushButton* button, const std::string& id, std::size_t number);
    QPushButton* menu_button(QWidget* parent, const std::string& id, std::size_t number, const std::string& icon,
                             const std::string& tooltip, const kit::Theme& theme);

    const kit::AssetSource& assets_;
    ProjectPageModel model_;
    bool drawn_ = false;
    kit::Rgba colour_{};  // the theme's foreground of the last drawing
    kit::Theme theme_;    // of the last drawing
    QLabel* name_ = nullptr;
    QPushButton* add_document_ = nullptr;
    QPushButton* project_menu_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QLabel* party_caption_ = nullptr;
    QLineEdit* our_party_ = nullptr;
    QPushButton* documents_tab_ = nullptr;
    QPushButton* issues_tab_ = nullptr;
    QScrollArea* documents_ = nullptr;  // the scrolled documents and versions
    QWidget* issues_ = nullptr;         // none until the window puts it here
    QWidget* rows_ = nullptr;
    QVBoxLayout* rows_layout_ = nullptr;
    QLineEdit* new_document_ = nullptr;
    QFrame* details_ = nullptr;
    QLabel* details_heading_ = nullptr;
    QPushButton* details_close_ = nullptr;
    QLineEdit* detail_inputs_[4] = {};  // label, from, date, note
};

}  // namespace vantorel
