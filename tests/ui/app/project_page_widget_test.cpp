// The project page's widgets offscreen: the details editor keeps what is
// typed until the model itself changes a text, its inputs report typing and
// leaving, the new-document input keeps the keyboard while the rows are
// built again, and each drop-down is filled for its own row as it opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include "app/icons.h"
#include "kit/app_context.h"
#include "kit/appearance.h"
#include "kit/theme.h"
#include "project_pane/project_page.h"

namespace vantorel {
namespace {

class ProjectPageWidget : public ::testing::Test {
protected:
    void SetUp() override {
        kit::set_system_appearance(cx_, std::make_shared<kit::ManualAppearance>(kit::ThemeMode::Light));
        kit::init_themes(cx_);
        host_ = std::make_unique<QWidget>();
        host_->resize(240, 700);
        page_ = new ::vantorel::ProjectPage(host_.get(), assets_);
        host_->show();
        host_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    }

    const kit::Theme& theme() { return cx_.global<kit::ThemeSettings>().current(); }

    static ProjectPageModel model_with_a_version() {
        ProjectPageModel model;
        model.visible = true;
        model.name = "Acme lease";
        ProjectDocumentRowModel document;
        document.id = "project-document-0";
        document.name = "Lease";
        document.count = "1";
        ProjectVersionRowModel version;
        version.id = "project-version-0";
        version.title = "v1 \u00b7 Lease v1";
        version.versions = 1;
        document.versions.push_back(version);
        model.documents.push_back(document);
        model.details.visible = true;
        model.details.heading = "v1 \u00b7 Lease";
        model.details.label = {"Label, such as Buyer's comments", "Lease v1"};
        return model;
    }

    kit::AppContext cx_;
    IconAssets assets_;
    std::unique_ptr<QWidget> host_;
    ::vantorel::ProjectPage* page_ = nullptr;
};

TEST_F(ProjectPageWidget, TypedDetailsStayUntilTheModelChangesThemAndLeavingIsReported) {
    std::vector<std::pair<VersionDetailEvent::Kind, std::string>> events;
    page_->on_detail = [&](VersionDetail field, const VersionDetailEvent& event) {
        if (field == VersionDetail::Label) events.emplace_back(event.kind, event.text);
    };
    ProjectPageModel model = model_with_a_version();
    page_->apply(model, theme());
    auto* label = page_->findChild<QLineEdit*>("project-version-label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Lease v1");
    EXPECT_EQ(label->placeholderText(), "Label, such as Buyer's comments");

    label->setFocus();
    label->end(false);
    QTest::keyClicks(label, "!");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(VersionDetailEvent::Kind::Changed, std::string("Lease v1!")));
    // A drawing of another part of the model leaves the typing alone.
    model.name = "Acme lease (renamed)";
    page_->apply(model, theme());
    EXPECT_EQ(label->text(), "Lease v1!");
    page_->findChild<QLineEdit*>("project-version-note")->setFocus();
    EXPECT_EQ(events.back().first, VersionDetailEvent::Kind::Blur);
    // The program's own text replaces it.
    model.details.label.text = "Their comments";
    page_->apply(model, theme());
    EXPECT_EQ(label->text(), "Their comments");
    model.details.visible = false;
    page_->apply(model, theme());
    EXPECT_FALSE(page_->findChild<QWidget*>("project-details")->isVisible());
}

TEST_F(ProjectPageWidget, TheNewDocumentInputKeepsTheKeyboardWhileTheRowsAreBuiltAgain) {
    ProjectPageModel model = model_with_a_version();
    model.new_document = PaneInput{"New document\u2026", ""};
    page_->apply(model, theme());
    QLineEdit* input = page_->new_document_input();
    ASSERT_TRUE(input->isVisible());
    input->setFocus();
    QTest::keyClicks(input, "Ann");
    model.documents[0].count = "2";  // the rows are built again
    page_->apply(model, theme());
    QCoreApplication::processEvents();
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), "Ann");
    model.new_document.reset();
    page_->apply(model, theme());
    EXPECT_FALSE(input->isVisible());
}

TEST_F(ProjectPageWidget, EachDropDownIsFilledForItsOwnRowAsItOpens) {
    std::vector<std::pair<std::string, std::size_t>> asked;
    page_->fill_menu = [&](const std::string& id, std::size_t number, QMenu& menu) {
        asked.emplace_back(id, number);
        menu.addAction("Move later");
    };
    std::vector<std::string> buttons;
    page_->on_button = [&](const std::string& id, std::size_t) { buttons.push_back(id); };
    ProjectPageModel model = model_with_a_version();
    model.documents[0].versions[0].id = "project-version-10001";
    model.documents[0].versions[0].document = 1;
    model.documents[0].versions[0].version = 1;
    model.documents[0].document = 1;
    page_->apply(model, theme());
    for (const char* id : {"project-version-menu-10001", "project-document-menu-1", "project-menu"}) {
        auto* button = page_->findChild<QPushButton*>(id);
        ASSERT_TRUE(button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(open) << id;
        open->close();
    }
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::size_t>>{
                         {"project-version-menu", 10001}, {"project-document-menu", 1}, {"project-menu", 0}}));

    // The empty state's two buttons.
    model.documents.clear();
    model.empty_text = "No documents yet.";
    model.empty_buttons = {{"project-add-document-empty", "Add document\u2026", "icons/folder-plus.svg"},
                           {"project-add-folder-empty", "Add a folder\u2026", "icons/folder-open.svg"}};
    page_->apply(model, theme());
    QTest::mouseClick(page_->findChild<QPushButton*>("project-add-document-empty"), Qt::LeftButton);
    QTest::mouseClick(page_->findChild<QPushButton*>("project-add-folder-empty"), Qt::LeftButton);
    EXPECT_EQ(buttons, (std::vector<std::string>{"project-add-document-empty", "project-add-folder-empty"}));
}

}  // namespace
}  // namespace vantorel
