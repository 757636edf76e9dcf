// The comments panel on the window's real widgets (offscreen): a document
// reviewed alone, words selected by dragging the pointer over them, the
// new-comment card with its tags and Ctrl+Enter, the row's right-click
// entries and Ctrl+Alt+M, the delayed save of a burst of edits beside a
// comment added by the command-line program meanwhile, "Copy for AI" read
// back from the clipboard, and the copy with comments read by python-docx.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "compare_window.h"
#include "fake_services.h"
#include "process.h"
#include "records/comment_store/comment_edits.h"
#include "records/comment_store/store.h"
#include "support/base/file.h"
#include "support/tools.h"
#include "ui/app/assembly/root_widget.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/appearance.h"
#include "ui/kit/toolkit/root.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/window.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/row_list.h"
#include "ui/window/window_views/keys.h"
#include "ui/window/window_views/program_icons.h"
#include "ui/window/window_views/toolbar.h"
#include "ui_fixture.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VANTOREL_UI_APP_FIXTURES);

// The window on offer.docx ("The quick red fox leaps over the lazy dog.",
// "Closing words stay the same here.", "An inserted last paragraph."),
// reviewed alone, its timers on the test's clock and its save dialog
// answering what the test chose.
class CommentsOnWindow : public testing::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        document_ = root_ / "offer.docx";
        fs::copy_file(kFixtures / "offer-revised.docx", document_);
        env_.set({{"VANTOREL_SETTINGS", (root_ / "settings.json").string()},
                  {"VANTOREL_REVIEWS_DIR", (root_ / "reviews").string()}});
        Prefs prefs = default_prefs();
        prefs.reviewer = "Ann";
        testing::prepare_light_context(app_context_, prefs);
    }

    void TearDown() override {
        testing::close_windows();
        FolderTest::TearDown();
    }

    RootWidget& open() {
        Result<testing::CompareWindow> window =
            testing::open_compare_window(app_context_, "Comments", kit::Bounds{0, 0, 1200, 800});
        EXPECT_TRUE(window);
        window_ = window->window;
        view_ = window->view;
        view_->fake_services = [this](Services& s) {
            s.schedule = clock_.services().schedule;
            s.now = clock_.services().now;
            s.save_file = [this](fs::path, std::string name, std::string, Services::Chosen chosen) {
                suggested_.push_back(std::move(name));
                if (save_answer_) chosen(view_->state(), view_->services(), *save_answer_);
            };
        };
        view_->open_launch_documents({}, document_);
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_));
        const WindowState& state = view_->state();
        EXPECT_TRUE(QTest::qWaitFor([&] { return state.comparison.kind == ComparisonState::Kind::Done; }, 60000));
        EXPECT_TRUE(state.text_review.store && state.text_review.paragraphs);
        view_->refresh();
        return *view_;
    }

    // Timers of the window's own run on this clock; the fake's view is not used.
    void advance(std::chrono::milliseconds by) {
        clock_.view = std::move(view_->state());
        clock_.advance(by);
        view_->state() = std::move(clock_.view);
        view_->refresh();
    }

    DocumentPanel* panel() const { return view_->findChild<DocumentPanel*>("document-panel"); }

    // The shown row of the document's paragraph, and a point of the row
    // whose text offset is `offset`.
    std::size_t row_of(std::size_t paragraph) const {
        const WindowState& state = view_->state();
        const std::size_t view_row = state.shown_view->paragraph_rows.at(paragraph)->row;
        for (std::size_t i = 0; i < state.shown_rows->size(); ++i)
            if (const ShownRow::Row* row = (*state.shown_rows)[i].as_row(); row && row->index == view_row) return i;
        ADD_FAILURE() << "paragraph " << paragraph << " is not shown";
        return 0;
    }

    QPoint point_at(std::size_t row, std::size_t offset) const {
        const std::optional<QRect> rect = panel()->row_rect(row);
        EXPECT_TRUE(rect);
        if (!rect) return {};
        RowSource* source = panel()->source();
        for (int y = 0; y < rect->height(); y += 2)
            for (int x = 0; x < rect->width(); ++x) {
                const RowHit hit = source->hit_test(row, QPointF(x, y), panel()->measured_width());
                if (hit.kind == RowHit::Kind::Text && hit.offset == offset) return rect->topLeft() + QPoint(x, y);
            }
        ADD_FAILURE() << "no point of row " << row << " at offset " << offset;
        return {};
    }

    // The pointer pressed at one offset of the paragraph's row and dragged
    // to the other; `between` runs while the button is still held.
    void drag(std::size_t paragraph, std::size_t from, std::size_t to, const std::function<void()>& between = {}) {
        const std::size_t row = row_of(paragraph);
        const QPoint start = point_at(row, from);
        const QPoint end = point_at(row, to);
        QWidget* viewport = panel()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), viewport->mapToGlobal(QPointF(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (between) between();
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    }

    QPlainTextEdit* comment_input() const { return view_->findChild<QPlainTextEdit*>("comment-input"); }

    void ctrl_enter() { QTest::keyClick(comment_input(), Qt::Key_Return, Qt::ControlModifier); }

    std::vector<kit::Notification> notices() const { return window_->root()->notifications(); }

    // The comments of a saved copy and the words each covers, as python-docx
    // reads them; null when the copy cannot be read.
    static nlohmann::json read_copy(const fs::path& copy) {
        const test::CommandOutput read = test::run_command(
            "/usr/bin/python3 " + test::shell_quoted(fs::path(VANTOREL_SOURCE_DIR) / "tests/tools/read_docx.py") + " " +
            test::shell_quoted(copy));
        EXPECT_EQ(read.status, 0) << read.out;
        return read.status == 0 ? nlohmann::json::parse(read.out) : nlohmann::json();
    }

    fs::path comment_file() const {
        const TextReview& review = view_->state().text_review;
        return review.location ? review.location->file : fs::path();
    }

    static std::string sha256(const fs::path& path) {
        const std::string bytes = read_file(path).value_or(std::string());
        return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }

    kit::AppContext app_context_;
    testing::Environment env_;
    testing::FakeWindow clock_;
    kit::Window* window_ = nullptr;
    RootWidget* view_ = nullptr;
    fs::path document_;
    std::optional<fs::path> save_answer_;
    std::vector<std::string> suggested_;
};

// In the redline layout and on pages alike.
class CommentsInEachLayout : public CommentsOnWindow, public ::testing::WithParamInterface<Layout> {};

INSTANTIATE_TEST_SUITE_P(Layouts, CommentsInEachLayout, ::testing::Values(Layout::Redline, Layout::Page),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return info.param == Layout::Redline ? std::string("Redline") : std::string("Page");
                         });

TEST_P(CommentsInEachLayout, DraggingOverWordsOpensTheCardAndCtrlEnterAddsAHighlight) {
    RootWidget& view = open();
    view.state().layout = GetParam();
    view.refresh();
    ASSERT_EQ(dynamic_cast<RowListSource*>(panel()->source())->inputs().effective_layout, GetParam());
    const TextReview& review = view.state().text_review;
    const std::size_t row = row_of(0);
    bool shown_while_dragging = false;
    // "quick red", dragged backwards.
    drag(0, 13, 4, [&] {
        ASSERT_TRUE(review.selection);
        EXPECT_TRUE(review.selecting);
        EXPECT_FALSE(view.findChild<QWidget*>("comments-panel")->isVisible());  // no card while the button is held
        const RowTextComments marks =
            comment_highlights(review, view.state().shown_rows->at(row).as_row()->index, false);
        shown_while_dragging = !marks.highlights.empty() && marks.highlights.back().rgba == kSelectionFill;
    });
    EXPECT_TRUE(shown_while_dragging);
    ASSERT_TRUE(review.selection);
    EXPECT_EQ(review.selection->anchor, 13u);
    EXPECT_EQ(review.selection->head, 4u);
    EXPECT_TRUE(view.findChild<QWidget*>("comments-panel")->isVisible());
    EXPECT_EQ(view.findChild<QLabel*>("comments-panel-detail")->text(), QString::fromUtf8("\u201cquick red\u201d"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return comment_input()->hasFocus(); }, 2000));

    // Nothing typed and no tag: the card stays and says what is missing.
    ctrl_enter();
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(),
              (kit::Notification{kit::NotificationKind::Info,
                                 "Write what to do about the words, or pick a tag to highlight them"}));
    EXPECT_TRUE(review.store->comments.empty());
    EXPECT_TRUE(review.selection);
    EXPECT_TRUE(comment_input()->hasFocus());

    // A tag picked: a highlight, which the comment file holds 400 ms later.
    auto* pricing = view.findChild<QPushButton*>("new-comment-tag1");
    ASSERT_TRUE(pricing);
    EXPECT_EQ(pricing->text(), "Pricing");
    QTest::mouseClick(pricing, Qt::LeftButton);
    EXPECT_EQ(review.picked_tags, std::vector<std::string>{"Pricing"});
    EXPECT_TRUE(comment_input()->hasFocus());
    ctrl_enter();
    ASSERT_EQ(review.store->comments.size(), 1u);
    const TextComment& stored = review.store->comments[0];
    EXPECT_EQ(stored.text, "");
    EXPECT_EQ(stored.tags, std::vector<std::string>{"Pricing"});
    EXPECT_EQ(stored.anchor.quote, "quick red");
    EXPECT_EQ(stored.author, "Ann");
    EXPECT_FALSE(review.selection);
    EXPECT_EQ(review.selected_comment, stored.id);
    EXPECT_EQ(view.findChild<QLabel*>("comments-panel-title")->text(), QString::fromUtf8("Comment 1 \u00b7 1 of 1"));
    EXPECT_FALSE(fs::exists(comment_file()));
    advance(std::chrono::milliseconds(400));
    const Result<CommentFile> saved = load_comment_file(read_file(comment_file()).value_or(""));
    ASSERT_TRUE(saved) << read_file(comment_file()).value_or("");
    ASSERT_EQ(saved->comments.size(), 1u);
    EXPECT_EQ(saved->comments[0].tags, std::vector<std::string>{"Pricing"});

    // The row's right-click menu: a comment on the paragraph, and the current comment's entries.
    QTest::mouseClick(panel()->viewport(), Qt::RightButton, {}, point_at(row, 20));
    QMenu* menu = panel()->context_menu();
    ASSERT_TRUE(menu);
    QStringList labels;
    for (QAction* action : menu->actions()) labels << action->text();
    EXPECT_EQ(labels, (QStringList{"Comment on paragraph", "Comment 1: Resolved", "Delete comment 1"}));
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_TRUE(review.store->comments[0].resolved);

    // A click on the commented words makes their comment current.
    view.state().text_review.selected_comment.reset();
    view.refresh();
    QTest::mouseClick(panel()->viewport(), Qt::LeftButton, {}, point_at(row, 6));
    EXPECT_EQ(review.selected_comment, review.store->comments[0].id);

    // Words selected, then Ctrl+Alt+M from the rows: the keyboard goes into the comment input.
    drag(1, 0, 7);
    panel()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel()->hasFocus(); }, 2000));
    QTest::keyClick(panel(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return comment_input()->hasFocus(); }, 2000));
    QTest::mouseClick(view.findChild<QPushButton*>("cancel-comment"), Qt::LeftButton);
    EXPECT_FALSE(review.selection);
}

TEST_F(CommentsOnWindow, ABurstOfEditsIsOneWriteAndKeepsACommentAddedMeanwhile) {
    RootWidget& view = open();
    const TextReview& review = view.state().text_review;
    drag(0, 4, 13);
    QTest::keyClicks(comment_input(), "Check");
    ctrl_enter();  // edit 1, at 0 ms
    ASSERT_EQ(review.store->comments.size(), 1u);
    advance(std::chrono::milliseconds(150));
    comment_input()->setFocus();
    QTest::keyClick(comment_input(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(comment_input(), "!");  // edit 2, at 150 ms
    advance(std::chrono::milliseconds(150));
    QTest::keyClicks(comment_input(), "?");  // edit 3, at 300 ms
    EXPECT_EQ(review.store->comments[0].text, "Check!?");
    advance(std::chrono::milliseconds(399));
    EXPECT_FALSE(fs::exists(comment_file()));  // 400 ms after the first edit: not yet
    advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(fs::exists(comment_file()));  // 400 ms after the third
    // No other write follows: a file taken away stays away.
    fs::rename(comment_file(), root_ / "first-write.json");
    advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(fs::exists(comment_file()));
    fs::rename(root_ / "first-write.json", comment_file());

    // The command-line program comments on the same document meanwhile.
    const testing::ProcessResult added = testing::run_process(
        {VANTOREL_CLI_BINARY, "comments", "add", document_.string(), "--quote", "lazy dog", "Ask the client"});
    ASSERT_EQ(added.status, 0) << added.err;

    // The next edit of the window, a reply, is saved beside it.
    auto* reply = view.findChild<QLineEdit*>("reply-input");
    ASSERT_TRUE(reply && reply->isVisible());
    reply->setFocus();
    QTest::keyClicks(reply, "Done");
    QTest::keyClick(reply, Qt::Key_Return);
    EXPECT_EQ(reply->text(), "");
    advance(std::chrono::milliseconds(400));
    const Result<CommentFile> saved = load_comment_file(read_file(comment_file()).value_or(""));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->comments.size(), 2u);
    EXPECT_EQ(saved->comments[0].text, "Check!?");
    ASSERT_EQ(saved->comments[0].replies.size(), 1u);
    EXPECT_EQ(saved->comments[0].replies[0].text, "Done");
    EXPECT_EQ(saved->comments[1].text, "Ask the client");
    EXPECT_EQ(saved->comments[1].anchor.quote, "lazy dog");
    EXPECT_EQ(review.store->comments.size(), 2u);  // the window shows it too
    EXPECT_EQ(view.findChild<QLabel*>("comments-summary")->text(), "2 comments");
}

TEST_F(CommentsOnWindow, CopyForAiAndTheCopyWithComments) {
    RootWidget& view = open();
    drag(0, 10, 17);  // "red fox"
    QTest::keyClicks(comment_input(), "Colour?");
    ctrl_enter();
    drag(0, 33, 41);  // "lazy dog"
    QTest::keyClicks(comment_input(), "Which dog");
    ctrl_enter();
    drag(1, 0, 13);  // "Closing words", resolved below
    QTest::keyClicks(comment_input(), "Keep");
    ctrl_enter();
    QTest::mouseClick(view.findChild<QWidget*>("comment-resolved"), Qt::LeftButton);
    ASSERT_EQ(view.state().text_review.store->comments.size(), 3u);
    EXPECT_TRUE(view.state().text_review.store->comments[2].resolved);

    QGuiApplication::clipboard()->clear();
    auto* copy = view.findChild<QPushButton*>("copy-brief");
    ASSERT_TRUE(copy && copy->isVisible() && copy->isEnabled());
    QTest::mouseClick(copy, Qt::LeftButton);
    const std::string brief = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(brief.starts_with("# Comments on offer.docx")) << brief;
    EXPECT_NE(brief.find("Which dog"), std::string::npos) << brief;
    EXPECT_EQ(brief.find("Keep"), std::string::npos) << brief;  // resolved: left out
    EXPECT_EQ(notices().back().text, "Copied 2 open comments as a brief, to paste into a chat or a message");

    // The document itself as the copy's target: refused, the document untouched.
    const std::string before = sha256(document_);
    save_answer_ = document_;
    auto* save = view.findChild<QPushButton*>("save-with-comments");
    ASSERT_TRUE(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(suggested_, std::vector<std::string>{"offer - comments.docx"});
    EXPECT_EQ(
        notices().back(),
        (kit::Notification{kit::NotificationKind::Error,
                           "Save the copy with comments under another name: the document itself stays as it is"}));
    EXPECT_EQ(sha256(document_), before);

    const fs::path copy_path = root_ / "offer - comments.docx";
    save_answer_ = copy_path;
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(notices().back().text, "Saved offer - comments.docx with 2 comments");
    EXPECT_EQ(sha256(document_), before);
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python-docx is missing: the copy is not read";
    const nlohmann::json docx = read_copy(copy_path);
    ASSERT_TRUE(docx.is_object());
    EXPECT_EQ(docx.at("comments"), nlohmann::json::array({"Colour?", "Which dog"}));
    EXPECT_EQ(docx.at("comment_words"), nlohmann::json::array({"red fox", "lazy dog"}));
}

// A clause whose one run starts with the page break Word rendered before it:
// the copy saved from the window marks the dragged words alone.
TEST_F(CommentsOnWindow, TheCopyWithCommentsMarksTheDraggedWordsOfARunWithAPageBreak) {
    document_ = root_ / "notice.docx";
    fs::copy_file(fs::path(VANTOREL_SOURCE_DIR) / "tests/comment_export/fixtures/notice.docx", document_);
    RootWidget& view = open();
    drag(1, 104, 137);  // "10 Business Days’ notice of any"
    QTest::keyClicks(comment_input(), "Say 20");
    ctrl_enter();
    ASSERT_EQ(view.state().text_review.store->comments.size(), 1u);
    EXPECT_EQ(view.state().text_review.store->comments[0].anchor.quote, "10 Business Days\u2019 notice of any");

    const fs::path copy_path = root_ / "notice - comments.docx";
    save_answer_ = copy_path;
    QTest::mouseClick(view.findChild<QPushButton*>("save-with-comments"), Qt::LeftButton);
    EXPECT_EQ(notices().back().text, "Saved notice - comments.docx with 1 comment");
    if (!test::have_python_module("docx")) GTEST_SKIP() << "python-docx is missing: the copy is not read";
    const nlohmann::json docx = read_copy(copy_path);
    ASSERT_TRUE(docx.is_object());
    EXPECT_EQ(docx.at("comments"), nlohmann::json::array({"Say 20"}));
    EXPECT_EQ(docx.at("comment_words"), nlohmann::json::array({"10 Business Days\u2019 notice of any"}));
}

// The fee schedule of page-text.docx (made by make_page_text_fixture.py) on
// its page: a picture before the words, a tab with a leader, a label typed
// in the hanging indent and a number in front of the text.
class CommentsOnPages : public CommentsOnWindow {
protected:
    void SetUp() override {
        CommentsOnWindow::SetUp();
        document_ = root_ / "schedule.docx";
        fs::copy_file(kFixtures / "page-text.docx", document_);
    }

    // How many pixels of the row are drawn in the colour, laid over the paper.
    int pixels_of_row(std::size_t row, QRgb colour) const {
        const QImage drawn = panel()->viewport()->grab().toImage();
        const std::optional<QRect> rect = panel()->row_rect(row);
        if (!rect) return 0;
        int count = 0;
        for (int y = rect->top(); y <= rect->bottom() && y < drawn.height(); ++y)
            for (int x = rect->left(); x <= rect->right() && x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                if (std::abs(qRed(pixel) - qRed(colour)) <= 3 && std::abs(qGreen(pixel) - qGreen(colour)) <= 3 &&
                    std::abs(qBlue(pixel) - qBlue(colour)) <= 3)
                    ++count;
            }
        return count;
    }
};

// The page's fill for an RGBA highlight on white paper.
QRgb over_paper(std::uint32_t rgba) {
    const double alpha = (rgba & 0xff) / 255.0;
    const auto channel = [&](int shift) {
        return static_cast<int>(std::lround(((rgba >> shift) & 0xff) * alpha + 255 * (1 - alpha)));
    };
    return qRgb(channel(24), channel(16), channel(8));
}

TEST_F(CommentsOnPages, ADragOnPageTextOpensTheNewCommentCardOnTheDraggedWords) {
    RootWidget& view = open();
    const WindowState& state = view.state();
    ASSERT_EQ(state.layout, Layout::Page);
    auto* rows = dynamic_cast<RowListSource*>(panel()->source());
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->inputs().page_context);  // drawn on pages
    ASSERT_EQ(rows->inputs().effective_layout, Layout::Page);
    const TextReview& review = state.text_review;

    // Offsets are into each paragraph's own text; the card shows the words between them.
    struct Case {
        const char* what;
        std::size_t paragraph;
        std::size_t from;
        std::size_t to;
        const char* quote;
    };
    const Case cases[] = {
        {"after a picture", 1, 8, 21, "Units shipped"},           // "[image] Units shipped per quarter…"
        {"over a tab", 2, 8, 22, "support 340.50"},               // "Monthly support\t340.50 a month"
        {"after a typed label", 3, 11, 28, "above 5,000 units"},  // "(b)\torders above 5,000 units…"
        {"after a number", 4, 10, 24, "do not combine"},          // "1. " in front of "Discounts do not combine…"
        {"backwards", 5, 20, 11, "in euros"},                     // "Prices are in euros and…"
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::size_t row = row_of(test.paragraph);
        EXPECT_EQ(pixels_of_row(row, over_paper(kSelectionFill)), 0);
        int shown_while_dragging = 0;
        drag(test.paragraph, test.from, test.to, [&] {
            EXPECT_TRUE(review.selecting);
            ASSERT_TRUE(review.selection);
            EXPECT_EQ(review.selection->head, test.to);
            EXPECT_FALSE(view.findChild<QWidget*>("comments-panel")->isVisible());
            shown_while_dragging = pixels_of_row(row, over_paper(kSelectionFill));
        });
        EXPECT_GT(shown_while_dragging, 20);  // the words go blue under the pointer
        ASSERT_TRUE(review.selection);
        EXPECT_EQ(review.selection->anchor, test.from);
        EXPECT_EQ(review.selection->head, test.to);
        EXPECT_TRUE(view.findChild<QWidget*>("comments-panel")->isVisible());
        EXPECT_EQ(view.findChild<QLabel*>("comments-panel-detail")->text().toStdString(),
                  std::string("\u201c") + test.quote + "\u201d");
        QTest::mouseClick(view.findChild<QPushButton*>("cancel-comment"), Qt::LeftButton);
        EXPECT_FALSE(review.selection);
    }

    // A comment added on dragged words is stored on them and drawn on the page in its fill.
    const std::size_t row = row_of(2);
    drag(2, 0, 15);  // "Monthly support"
    QTest::keyClicks(comment_input(), "Per month or per year?");
    ctrl_enter();
    ASSERT_EQ(review.store->comments.size(), 1u);
    EXPECT_EQ(review.store->comments[0].anchor.quote, "Monthly support");
    ASSERT_EQ(review.selected_comment, review.store->comments[0].id);
    EXPECT_GT(pixels_of_row(row, over_paper(kCurrentHighlightFill)), 20);
    // Made current no more, it keeps the plain fill.
    QTest::mouseClick(view.findChild<QWidget*>("comment-close"), Qt::LeftButton);
    EXPECT_FALSE(review.selected_comment);
    EXPECT_EQ(pixels_of_row(row, over_paper(kCurrentHighlightFill)), 0);
    EXPECT_GT(pixels_of_row(row, over_paper(kHighlightFill)), 20);
    // A click on the words on the page makes their comment current again.
    QTest::mouseClick(panel()->viewport(), Qt::LeftButton, {}, point_at(row, 4));
    EXPECT_EQ(review.selected_comment, review.store->comments[0].id);
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// A save of the comments that fails keeps them, says so in a bar of the
// window as well as on standard error, and goes through at the next edit.
TEST_F(CommentsOnWindow, AFailedSaveShowsABarAndTheNextEditSavesAgain) {
    testing::FakeWindow window;
    TextReview& review = window.view.text_review;
    review.store = new_comment_file();
    append_comment(*review.store, TextAnchor{0, "red fox", "", "", ""}, "Colour?", {}, "Ann");
    // The folder of the comment file is a plain file: nothing can be written under it.
    write(root_ / "reviews", "not a folder");
    review.location = CommentsLocation{root_ / "reviews" / "offer.comments.json", "offer.docx", std::nullopt};

    comments_edited(window.view, window.services());
    window.advance(std::chrono::milliseconds(400));
    ASSERT_EQ(window.warnings.size(), 1u);
    EXPECT_TRUE(window.warnings[0].starts_with("warning: could not save the comments: ")) << window.warnings[0];
    ASSERT_TRUE(review.save_error);
    const std::vector<ToolbarAlert> alerts = toolbar_alerts(window.view);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].id, "comments-save-failed");
    EXPECT_EQ(alerts[0].kind, AlertKind::Warning);
    EXPECT_EQ(alerts[0].message, *review.save_error);
    ASSERT_EQ(review.store->comments.size(), 1u);  // kept in memory

    fs::remove(root_ / "reviews");
    review.store->comments[0].text = "Colour of the fox?";
    comments_edited(window.view, window.services());
    window.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(review.save_error);
    EXPECT_TRUE(toolbar_alerts(window.view).empty());
    const Result<CommentFile> saved = load_comment_file(read_file(review.location->file).value_or(""));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->comments.size(), 1u);
    EXPECT_EQ(saved->comments[0].text, "Colour of the fox?");
}

}  // namespace
}  // namespace vantorel
