// The change card's controls hold still under the pointer on the real
// window: through a new group, a decision and the other one, a tag toggled
// and the first comment, the note box, the tag row, the decision buttons and
// the rows beside them stay where they were, in a window 1024 and 1600 wide.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compare_window.h"
#include "fake_services.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VANTOREL_UI_APP_FIXTURES);

class SteadyCard : public testing::FolderTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        fs::copy_file(kFixtures / "offer-original.docx", root_ / "offer v1.docx");
        fs::copy_file(kFixtures / "offer-revised.docx", root_ / "offer v2.docx");
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        Prefs prefs = default_prefs();
        prefs.reviewer = "Ann";
        prefs.layout = Layout::Redline;
        testing::prepare_light_context(app_context_, prefs);
    }

    void TearDown() override {
        testing::close_windows();
        FolderTest::TearDown();
    }

    RootWidget& open() {
        const auto [width, height] = GetParam();
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Steady", kit::Bounds{0, 0, width, height});
        EXPECT_TRUE(window);
        view_ = window->view;
        view_->fake_services = [this](Services& s) {
            s.schedule = clock_.services().schedule;
            s.now = clock_.services().now;
        };
        view_->open_launch_documents({root_ / "offer v1.docx", root_ / "offer v2.docx"}, std::nullopt);
        const WindowState& state = view_->state();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return state.comparison.kind == ComparisonState::Kind::Done && state.text_review.store; }, 60000));
        settle();
        return *view_;
    }

    void settle() {
        view_->refresh();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    template <typename Widget>
    Widget* find(const char* id) const {
        auto* widget = view_->findChild<Widget*>(id);
        EXPECT_TRUE(widget && widget->isVisible()) << id;
        return widget;
    }

    // Where each control is on the window, and its width.
    std::map<std::string, std::string> places() const {
        std::map<std::string, std::string> out;
        for (const char* id : {"accept-change", "decline-change", "reviewed", "tag0", "tag1", "tag-input", "tags-menu",
                               "group-menu", "note-input", "document-panel", "hide-menu"}) {
            const QWidget* widget = view_->findChild<QWidget*>(id);
            EXPECT_TRUE(widget && widget->isVisible()) << id;
            if (!widget) continue;
            // The note grows downwards with its text: its top is its place.
            const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
            // The group's picker names the group, after which comes only its own actions button.
            const bool grows = id == std::string("note-input") || id == std::string("group-menu");
            out[id] = std::to_string(at.x()) + "," + std::to_string(at.y()) +
                      (grows ? std::string()
                             : " " + std::to_string(widget->width()) + "x" + std::to_string(widget->height()));
        }
        return out;
    }

    kit::AppContext app_context_;
    testing::Environment env_;
    testing::FakeWindow clock_;
    RootWidget* view_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Widths, SteadyCard, ::testing::Values(std::pair{1024, 768}, std::pair{1600, 900}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first);
                         });

TEST_P(SteadyCard, NoControlMovesWhenTheChangesStateDoes) {
    RootWidget& view = open();
    WindowState& state = view.state();
    state.current_change = 0;
    settle();
    const std::map<std::string, std::string> before = places();

    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"a new group",
         [&] {
             auto* group = find<QLineEdit>("group-input");
             group->setFocus();
             QTest::keyClicks(group, "Animals");
             QTest::keyClick(group, Qt::Key_Return);
         }},
        {"the first decision", [&] { QTest::mouseClick(find<QPushButton>("accept-change"), Qt::LeftButton); }},
        {"the other decision", [&] { QTest::mouseClick(find<QPushButton>("decline-change"), Qt::LeftButton); }},
        {"a tag toggled", [&] { QTest::mouseClick(find<QPushButton>("tag0"), Qt::LeftButton); }},
        {"the first comment",
         [&] {
             comment_on_selection_or_change(state, view.services());
             settle();
             auto* input = find<QPlainTextEdit>("comment-input");
             input->setFocus();
             QTest::keyClicks(input, "Ask why");
             QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
             ASSERT_EQ(state.text_review.store->comments.size(), 1u);
             settle();
             QTest::mouseClick(find<QPushButton>("comment-close"), Qt::LeftButton);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.run();
        // The decisions move to the next change of their own: this one stays on the card.
        state.current_change = 0;
        settle();
        const std::map<std::string, std::string> after = places();
        for (const auto& [id, place] : before) EXPECT_EQ(after.at(id), place) << id;
    }
    // The states did come: the tag, the decision and the group are on the change.
    const ChangeEntry& entry = state.review_state.review.entries.at(0);
    EXPECT_EQ(entry.decision, ChangeDecision::Decline);
    EXPECT_TRUE(entry.group);
    EXPECT_FALSE(entry.tags.empty());
    EXPECT_TRUE(find<QWidget>("rationale-input"));
}

}  // namespace
}  // namespace vantorel
