// The issues tab's widgets offscreen: the toolbar, the rows and the editor
// drawn from the model; typing, Enter and leaving reported per field; the
// multi-line inputs growing from one line to five; the menus filled for the
// open issue as they open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

#include "ui/features/issues_pane/issues_tab.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {
namespace {

// Puts the tab in a real, active window and records what it reports: input events in events_,
// clicks in buttons_, both in the order they arrive. Tests draw a model with apply, act on the
// widgets found by their object names, and then compare these records.
class IssuesTabWidget : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed light appearance is set before the themes are set up, so the drawing does not
        // follow the mode of the desktop the test runs on.
        kit::set_system_appearance(app_context_, std::make_shared<kit::ManualAppearance>(kit::ThemeMode::Light));
        kit::init_themes(app_context_);
        host_ = std::make_unique<QWidget>();
        host_->resize(280, 800);
        // The host is the tab's parent and deletes it, so tab_ is a plain pointer that must not be
        // deleted here or used after host_ is reset.
        tab_ = new IssuesTab(host_.get(), assets_);
        tab_->resize(280, 800);
        tab_->on_input = [this](IssueField field, const IssueInputEvent& event) {
            events_.emplace_back(field, event.kind, event.text);
        };
        tab_->on_button = [this](const std::string& id, std::uint32_t number) { buttons_.emplace_back(id, number); };
        host_->show();
        host_->activateWindow();
        // Qt delivers focus changes to widgets of the active window. Without this wait, setFocus
        // might not take effect and the Blur checks would fail at random.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    }

    // The window goes first: its teardown moves the focus, which the tab reports.
    void TearDown() override { host_.reset(); }

    const kit::Theme& theme() { return app_context_.global<kit::ThemeSettings>().current(); }

    // Issue 7 appears in the row, in the row's id and in the details, and the three must agree. In
    // the inputs the first text is the placeholder and the second the content, so the note starts
    // out empty.
    static IssuesTabModel one_open_issue() {
        IssuesTabModel model;
        model.readable = true;
        model.toolbar.export_enabled = true;
        IssueRowModel row;
        row.id = "issue-row-7";
        row.issue = 7;
        row.label = "#7 Liability cap";
        row.status = "open";
        row.open = true;
        model.rows.push_back(row);
        IssueDetailsModel& details = model.details;
        details.visible = true;
        details.issue = 7;
        details.title = "Issue #7";
        details.dates = "Raised 3 Mar 2026";
        details.buttons = {{"issue-status", "open", "The issue's status"},
                           {"issue-priority", "No priority", ""},
                           {"issue-response", "No response", ""},
                           {"issue-document", "Lease", ""}};
        details.topic = {"Topic, such as Liability cap", "Liability cap"};
        details.note = {"Note: the response, a fallback, what was traded", ""};
        details.no_links = "Not linked to a change: link one from the Issue button under a comparison.";
        return model;
    }

    // The check is not fatal, because a function that returns a value cannot use ASSERT. A missing
    // widget is reported by name and null is returned, so a caller that needs to stop tests the
    // pointer itself.
    template <typename T>
    T* child(const char* id) {
        T* found = tab_->findChild<T*>(id);
        EXPECT_TRUE(found) << id;
        return found;
    }

    kit::AppContext app_context_;
    IconAssets assets_;
    std::unique_ptr<QWidget> host_;
    IssuesTab* tab_ = nullptr;
    // Members are destroyed in reverse order, so these records would go before host_. The
    // callbacks write into them, which is why TearDown resets the window while they still exist.
    std::vector<std::tuple<IssueField, IssueInputEvent::Kind, std::string>> events_;
    std::vector<std::pair<std::string, std::uint32_t>> buttons_;
};

TEST_F(IssuesTabWidget, TheEditorsInputsReportTypingEnterAndLeaving) {
    IssuesTabModel model = one_open_issue();
    tab_->apply(model, theme());
    QLineEdit* topic = child<QLineEdit>("issue-topic");
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->text(), "Liability cap");
    EXPECT_TRUE(child<QWidget>("issue-details")->isVisible());
    EXPECT_EQ(child<QPushButton>("issue-status")->text(), "open");

    topic->setFocus();
    // Moves the cursor behind the text without selecting it, so the typed "s" is added and
    // "Liability cap" becomes "Liability caps".
    topic->end(false);
    QTest::keyClicks(topic, "s");
    QTest::keyClick(topic, Qt::Key_Return);
    ASSERT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[0],
              std::make_tuple(IssueField::Topic, IssueInputEvent::Kind::Changed, std::string("Liability caps")));
    EXPECT_EQ(events_[1], std::make_tuple(IssueField::Topic, IssueInputEvent::Kind::Enter, std::string()));

    // Enter in the note is a new line of it, never an Enter event.
    events_.clear();
    QPlainTextEdit* note = child<QPlainTextEdit>("issue-note");
    note->setFocus();
    EXPECT_EQ(std::get<1>(events_.back()), IssueInputEvent::Kind::Blur);  // the topic was left
    EXPECT_EQ(std::get<0>(events_.back()), IssueField::Topic);
    events_.clear();
    QTest::keyClicks(note, "one");
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, "two");
    EXPECT_EQ(note->toPlainText(), "one\ntwo");
    for (const auto& [field, kind, text] : events_) {
        EXPECT_EQ(field, IssueField::Note);
        EXPECT_EQ(kind, IssueInputEvent::Kind::Changed);
    }
    // A Changed event carries the whole text of the input, not the key typed, so the last one
    // holds both lines.
    EXPECT_EQ(std::get<2>(events_.back()), "one\ntwo");

    // A drawing that leaves the note's model text alone keeps the typing;
    // the program's own text replaces it without a Changed event.
    model.details.dates = "Raised 4 Mar 2026";
    tab_->apply(model, theme());
    // The model's note is still empty while the box holds two typed lines. The tab must therefore
    // compare the model with the text it last drew, not with the box, or any redraw would wipe
    // what is being typed.
    EXPECT_EQ(note->toPlainText(), "one\ntwo");
    events_.clear();
    model.details.note.text = "Stored";
    tab_->apply(model, theme());
    EXPECT_EQ(note->toPlainText(), "Stored");
    EXPECT_TRUE(events_.empty());
}

TEST_F(IssuesTabWidget, PositionsGrowFromOneLineToFive) {
    tab_->apply(one_open_issue(), theme());
    QPlainTextEdit* ours = child<QPlainTextEdit>("issue-our-position");
    const int one = ours->height();
    ours->setPlainText("1\n2\n3");
    const int three = ours->height();
    EXPECT_GT(three, one);
    // Eight lines are past the limit, so this is the greatest height, and ten lines must give the
    // same. Heights are only compared with each other, since the pixels depend on the font.
    ours->setPlainText("1\n2\n3\n4\n5\n6\n7\n8");
    const int most = ours->height();
    EXPECT_GT(most, three);
    ours->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    EXPECT_EQ(ours->height(), most);
    ours->setPlainText("");
    EXPECT_EQ(ours->height(), one);
}

TEST_F(IssuesTabWidget, ButtonsAndMenusAreForTheOpenIssue) {
    std::vector<std::pair<std::string, std::uint32_t>> asked;
    // Stands in for the window: it notes which button asked and for which issue, and adds one
    // entry so that the menu has something to show.
    tab_->fill_menu = [&](const std::string& id, std::uint32_t number, QMenu& menu) {
        asked.emplace_back(id, number);
        menu.addAction("An entry");
    };
    IssuesTabModel model = one_open_issue();
    model.details.drift = IssueDriftModel{"The clause changed in v3 since it was agreed", "Agreed: a", "Now: b"};
    model.details.links = {{"issue-link-0", 0, "Raised by change 5 \u00b7 v1 \u2192 v3", "The cap"}};
    model.details.no_links.clear();
    tab_->apply(model, theme());
    for (const char* id : {"issue-status", "issue-document", "issue-actions", "issues-export"}) {
        QTest::mouseClick(child<QPushButton>(id), Qt::LeftButton);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(open) << id;
        // The click returns while the menu is still open. Left open, it would catch the next click
        // and be taken for the next button's menu.
        open->close();
    }
    // Issue buttons pass the open issue's number. Export concerns the whole list and passes 0, as
    // do the new-issue button and the check box further down.
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::uint32_t>>{
                         {"issue-status", 7}, {"issue-document", 7}, {"issue-actions", 7}, {"issues-export", 0}}));
    for (const char* id : {"issue-drift-accept", "issue-details-close", "issues-new"})
        QTest::mouseClick(child<QPushButton>(id), Qt::LeftButton);
    // Links and rows are plain widgets, not buttons, and are clicked in the middle. Each is
    // reported under a common id with its own number: "issue-link-0" arrives as "issue-link" with
    // 0, the link's position, and "issue-row-7" as "issue-row" with 7, the issue.
    QWidget* link = child<QWidget>("issue-link-0");
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    QWidget* row = child<QWidget>("issue-row-7");
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // The check box shows the model's mark, not its own.
    QTest::mouseClick(child<QCheckBox>("issues-hide-closed"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>("issues-hide-closed")->isChecked());
    EXPECT_EQ(buttons_, (std::vector<std::pair<std::string, std::uint32_t>>{{"issue-drift-accept", 7},
                                                                            {"issue-details-close", 7},
                                                                            {"issues-new", 0},
                                                                            {"issue-link", 0},
                                                                            {"issue-row", 7},
                                                                            {"issues-hide-closed", 0}}));

    // An unreadable list: its line alone.
    IssuesTabModel unreadable;
    unreadable.message = "The project's issues could not be read.";
    // Drawn over a full tab, so the toolbar and the editor have to be hidden again, not merely
    // left out of a first drawing.
    tab_->apply(unreadable, theme());
    EXPECT_FALSE(child<QWidget>("issues-hide-closed")->isVisible());
    EXPECT_FALSE(child<QWidget>("issue-details")->isVisible());
    // A widget added to a shown layout is shown by the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return child<QWidget>("issues-message")->isVisible(); }, 2000));
}

}  // namespace
}  // namespace vantorel
