// The project page's widgets offscreen: the details editor keeps what is
// typed until the model itself changes a text, its inputs report typing and
// leaving, the new-document input keeps the keyboard while the rows are
// built again, each drop-down is filled for its own row as it opens, files
// and folders dropped on the documents tab go where they belong, and the
// party question shows its answers under its document.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <vector>

#include "ui/features/project_pane/project_page.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {
namespace {

// Every test gets its own window, 240 by 700, with the page as its child. The host owns the page
// through Qt's parent link, so page_ is a plain pointer that is good only while host_ lives. host_
// is declared after app_context_ and assets_ and therefore goes before them, taking the page with
// it.
class ProjectPageWidget : public ::testing::Test {
protected:
    void SetUp() override {
        kit::set_system_appearance(app_context_, std::make_shared<kit::ManualAppearance>(kit::ThemeMode::Light));
        kit::init_themes(app_context_);
        host_ = std::make_unique<QWidget>();
        host_->resize(240, 700);
        page_ = new ::vantorel::ProjectPage(host_.get(), assets_);
        host_->show();
        host_->activateWindow();
        // Keyboard focus is given only in an active window, and the tests below type and check
        // focus. A failure here is fatal in SetUp, so gtest leaves out the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    }

    const kit::Theme& theme() { return app_context_.global<kit::ThemeSettings>().current(); }

    // One document with one version and the details editor open, returned by value so that a test
    // can change its copy and apply it again. In the label's pair the placeholder comes first and
    // the text second.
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

    kit::AppContext app_context_;
    IconAssets assets_;
    std::unique_ptr<QWidget> host_;
    ::vantorel::ProjectPage* page_ = nullptr;
};

TEST_F(ProjectPageWidget, TypedDetailsStayUntilTheModelChangesThemAndLeavingIsReported) {
    std::vector<std::pair<VersionDetailEvent::Kind, std::string>> events;
    page_->on_detail = [&](VersionDetail field, const VersionDetailEvent& event) {
        // Only the label's events are kept, so what the note input reports when it gets the focus
        // below cannot become events.back().
        if (field == VersionDetail::Label) events.emplace_back(event.kind, event.text);
    };
    ProjectPageModel model = model_with_a_version();
    page_->apply(model, theme());
    auto* label = page_->findChild<QLineEdit*>("project-version-label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Lease v1");
    EXPECT_EQ(label->placeholderText(), "Label, such as Buyer's comments");

    label->setFocus();
    // The cursor goes behind the text with nothing selected, so the typed mark is appended: "Lease
    // v1" becomes "Lease v1!".
    label->end(false);
    QTest::keyClicks(label, "!");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(VersionDetailEvent::Kind::Changed, std::string("Lease v1!")));
    // A drawing of another part of the model leaves the typing alone.
    model.name = "Acme lease (renamed)";
    // The model still says "Lease v1" for the label, as it did at the last apply, while the input
    // holds "Lease v1!". The page therefore has to compare the new model with the one before it,
    // not with the input, or it would wipe out the typing.
    page_->apply(model, theme());
    EXPECT_EQ(label->text(), "Lease v1!");
    // Focus moves to the next input, and the label's Blur has to be reported during this call, as
    // no events are processed in between.
    page_->findChild<QLineEdit*>("project-version-note")->setFocus();
    EXPECT_EQ(events.back().first, VersionDetailEvent::Kind::Blur);
    // The program's own text replaces it.
    model.details.label.text = "Their comments";
    // "Their comments" differs from the "Lease v1" applied before, and this difference is what
    // lets the model's text win over the typed one.
    page_->apply(model, theme());
    EXPECT_EQ(label->text(), "Their comments");
    model.details.visible = false;
    page_->apply(model, theme());
    EXPECT_FALSE(page_->findChild<QWidget*>("project-details")->isVisible());
}

TEST_F(ProjectPageWidget, TheNewDocumentInputKeepsTheKeyboardWhileTheRowsAreBuiltAgain) {
    ProjectPageModel model = model_with_a_version();
    // The input is shown while this optional holds a value and hidden once it is reset, which the
    // end of the test checks.
    model.new_document = PaneInput{"New document\u2026", ""};
    page_->apply(model, theme());
    QLineEdit* input = page_->new_document_input();
    ASSERT_TRUE(input->isVisible());
    input->setFocus();
    QTest::keyClicks(input, "Ann");
    model.documents[0].count = "2";  // the rows are built again
    page_->apply(model, theme());
    // Posted events get their turn before the focus is checked, so a loss of focus that only
    // follows from queued work of the rebuilding would show here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), "Ann");
    model.new_document.reset();
    page_->apply(model, theme());
    // The same pointer is used after the reset: the input is hidden and stays alive, unlike the
    // rows, which are built anew.
    EXPECT_FALSE(input->isVisible());
}

TEST_F(ProjectPageWidget, EachDropDownIsFilledForItsOwnRowAsItOpens) {
    std::vector<std::pair<std::string, std::size_t>> asked;
    page_->fill_menu = [&](const std::string& id, std::size_t number, QMenu& menu) {
        asked.emplace_back(id, number);
        menu.addAction("Move later");
    };
    std::vector<std::string> buttons;
    // Clicks on the drop-down buttons must not be reported here. The list compared at the end
    // holds just the two buttons of the empty state, although three drop-downs were clicked before
    // them.
    page_->on_button = [&](const std::string& id, std::size_t) { buttons.push_back(id); };
    ProjectPageModel model = model_with_a_version();
    // The number at the end of the id returns in the name of the row's drop-down button,
    // "project-version-menu-10001", and fill_menu is to get it split into "project-version-menu"
    // and 10001.
    model.documents[0].versions[0].id = "project-version-10001";
    model.documents[0].versions[0].document = 1;
    model.documents[0].versions[0].version = 1;
    model.documents[0].document = 1;
    page_->apply(model, theme());
    for (const char* id : {"project-version-menu-10001", "project-document-menu-1", "project-menu"}) {
        auto* button = page_->findChild<QPushButton*>(id);
        ASSERT_TRUE(button) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        // The click has to return with the menu still open. A menu run in a loop of its own would
        // hold the click until it was closed, and nothing would be found here.
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(open) << id;
        // An open popup takes the mouse, so it is closed before the next button is clicked.
        open->close();
    }
    // One call for each click, in click order: filling the menus already at apply would add calls.
    // The page's own menu has no number in its name and reports 0.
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

// Records the drops that reach the page's parent, as the window's own drop
// handling would take them.
class DropsReachingTheWindow final : public QObject {
public:
    // One entry for each drop, with its paths in the order dragged.
    std::vector<std::vector<std::filesystem::path>> dropped;

protected:
    // As a filter on the host it sees a drag only after the widgets below have let it pass.
    // Returning true ends the event here, and other kinds of event go on to the host untouched.
    // The enter must be accepted, because Qt delivers the drop to the widget that accepted the
    // enter. The cast holds for both kinds, since QDragEnterEvent derives from QDropEvent.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            std::vector<std::filesystem::path> paths;
            for (const QUrl& url : static_cast<QDropEvent*>(event)->mimeData()->urls())
                paths.emplace_back(url.toLocalFile().toStdString());
            dropped.push_back(std::move(paths));
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        }
        return false;
    }
};

// A drag from the file manager onto the widget, entered, then dropped.
void drag_and_drop(QWidget* target, const std::vector<std::filesystem::path>& paths) {
    // The events only point to this data and do not own it. Both are sent synchronously, so a
    // local object lives long enough.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::filesystem::path& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPointF at = QPointF(target->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter comes first and decides who gets the drop: Qt offers it to the target, then to its
    // parents, until one that takes drops accepts it.
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

TEST_F(ProjectPageWidget, FilesOnADocumentAndFoldersOnTheTabAreItsOwnAndOtherFilesGoOnToTheWindow) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vui-drop-folder";
    // A real directory, which the page can tell from a file, while the documents under /in are
    // paths the test does not create. One left over from an earlier run does no harm here.
    std::filesystem::create_directories(folder);
    std::vector<std::pair<std::size_t, std::vector<std::filesystem::path>>> on_document;
    std::vector<std::vector<std::filesystem::path>> on_tab;
    page_->on_drop_on_document = [&](std::size_t document, const std::vector<std::filesystem::path>& paths) {
        on_document.emplace_back(document, paths);
    };
    page_->on_drop_folders = [&](const std::vector<std::filesystem::path>& folders) { on_tab.push_back(folders); };
    DropsReachingTheWindow window;
    // Qt passes over a widget that does not accept drops when an enter climbs to the parents, so
    // without this the filter would see none.
    host_->setAcceptDrops(true);
    host_->installEventFilter(&window);
    page_->apply(model_with_a_version(), theme());

    // Both files, in the order dragged, to the document under them.
    auto* row = page_->findChild<QWidget*>("project-document-0");
    ASSERT_TRUE(row);
    drag_and_drop(row, {"/in/SPA v3.docx", "/in/SPA v4.docx"});
    ASSERT_EQ(on_document.size(), 1u);
    EXPECT_EQ(on_document[0].first, 0u);
    EXPECT_EQ(on_document[0].second, (std::vector<std::filesystem::path>{"/in/SPA v3.docx", "/in/SPA v4.docx"}));
    EXPECT_TRUE(window.dropped.empty());

    // Beside the documents: the folders only; files alone are the window's.
    auto* tab = page_->findChild<QScrollArea*>("project-documents");
    ASSERT_TRUE(tab);
    QWidget* area = tab->widget();
    // Of this mixed drop the page takes the folder and leaves the document out. The window gets
    // nothing of it either: its list further down holds only the drop that follows.
    drag_and_drop(area, {"/in/SPA v5.docx", folder});
    EXPECT_EQ(on_tab, (std::vector<std::vector<std::filesystem::path>>{{folder}}));
    // The mark set while dragging has to be gone after a drop as well, not just after a leave.
    EXPECT_FALSE(tab->viewport()->autoFillBackground());
    drag_and_drop(area, {"/in/SPA v5.docx"});
    EXPECT_EQ(on_tab.size(), 1u);
    EXPECT_EQ(window.dropped, (std::vector<std::vector<std::filesystem::path>>{{"/in/SPA v5.docx"}}));

    // A folder dragged over the tab marks it as the target until it leaves.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
    // Sent by hand rather than through drag_and_drop, so that the state between enter and leave
    // can be looked at.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(tab->viewport()->autoFillBackground());
    QDragLeaveEvent leave;
    QApplication::sendEvent(area, &leave);
    EXPECT_FALSE(tab->viewport()->autoFillBackground());
    std::filesystem::remove_all(folder);
}

TEST_F(ProjectPageWidget, ThePartyQuestionShowsUnderItsDocumentWithItsFourAnswers) {
    std::vector<std::string> answered;
    page_->on_party = [&](const PartyAnswerModel& answer) { answered.push_back(answer.id); };
    ProjectPageModel model = model_with_a_version();
    PartyQuestionModel question;
    question.question = "Who is v4 from?";
    // Id, button text, tooltip, the party if the answer names one, and a flag set only for the
    // answer that leaves the party to be written.
    question.answers = {{"party-ours", "From us", "A version we sent, from Seller", "Seller", false},
                        {"party-other", "From Buyer", "A draft from Buyer", "Buyer", false},
                        {"party-another", "Other\u2026", "Write who it came from", std::nullopt, true},
                        {"party-skip", "Skip", "Leave it", std::nullopt, false}};
    model.documents[0].party_question = question;
    page_->apply(model, theme());
    // The layout has to settle before the vertical positions are compared.
    QCoreApplication::processEvents();
    auto* block = page_->findChild<QWidget*>("party-question");
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->isVisible());
    EXPECT_EQ(page_->findChild<QLabel*>("party-question-text")->text(), "Who is v4 from?");
    // Below the version rows of its document.
    EXPECT_GT(block->mapTo(page_, QPoint(0, 0)).y(),
              page_->findChild<QWidget*>("project-version-0")->mapTo(page_, QPoint(0, 0)).y());
    for (const char* id : {"party-ours", "party-other", "party-another", "party-skip"}) {
        auto* button = page_->findChild<QPushButton*>(id);
        ASSERT_TRUE(button) << id;
        EXPECT_TRUE(button->isVisible()) << id;
        // Answering does not take the question away by itself: the model is unchanged, so the
        // remaining buttons must still be visible on the next rounds of the loop.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(page_->findChild<QPushButton*>("party-other")->text(), "From Buyer");
    EXPECT_EQ(page_->findChild<QPushButton*>("party-other")->toolTip(), "A draft from Buyer");
    EXPECT_EQ(answered, (std::vector<std::string>{"party-ours", "party-other", "party-another", "party-skip"}));
    // Answered, it goes.
    model.documents[0].party_question.reset();
    page_->apply(model, theme());
    // A widget given to deleteLater can still be found until its delete event is delivered. No
    // event loop is running here, so the delivery is asked for explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page_->findChild<QWidget*>("party-question"));
}

}  // namespace
}  // namespace vantorel
