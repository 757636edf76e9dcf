// The comments bar's text at the widths a window gives it: the hint before
// the first comment reads as whole sentences in whatever room is left
// (the longest of its forms that fits, the whole hint as the tooltip),
// also when the bar is shown only after its width was set; cut with an
// ellipsis only when not even "No comments yet." fits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/fixture.h"
#include "records/comment_store/anchoring.h"
#include "records/comment_store/store.h"
#include "ui/features/text_review/comments_panel.h"
#include "ui/features/text_review/comments_panel_widget.h"
#include "ui/window/comment_stores/text_review.h"
#include "ui/window/window_views/program_icons.h"

namespace vantorel {
namespace {

TEST(CommentsBarText, TheHintReadsAsWholeSentencesAtEveryWidth) {
    TextReview review;
    review.store = new_comment_file();
    review.paragraphs = std::make_shared<const CommentParagraphs>();
    const std::optional<CommentsBarModel> model = comments_bar_model(review);
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->shorter.empty());
    const IconAssets icons;
    const kit::Theme theme = test::bundled_theme(kit::ThemeMode::Light);

    // The bar hidden while the window takes its width, as before a comparison is shown.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new CommentsBar(&window);
    bar->hide();
    layout->addWidget(bar);
    layout->addStretch(1);
    window.resize(1280, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar->apply(*model, theme, icons);
    bar->show();
    QTest::qWait(50);

    const auto* label = bar->findChild<QLabel*>("comments-summary");
    ASSERT_TRUE(label);
    const QString full = QString::fromStdString(model->text);
    std::vector<QString> forms{full};
    for (const std::string& form : model->shorter) forms.push_back(QString::fromStdString(form));
    bool some_shortened = false;
    bool some_whole = false;
    for (const int width : {1600, 1280, 1024, 900, 700, 560, 420, 300}) {
        SCOPED_TRACE(width);
        window.resize(width, 200);
        QTest::qWait(20);
        const QFontMetrics metrics = label->fontMetrics();
        const int room = label->contentsRect().width();
        const QString shown = label->text();
        // The longest form that fits, whole; with none fitting, the shortest cut.
        std::optional<QString> expected;
        for (const QString& form : forms)
            if (metrics.horizontalAdvance(form) <= room) {
                expected = form;
                break;
            }
        if (expected) {
            EXPECT_EQ(shown, *expected);
            EXPECT_TRUE(shown.endsWith('.')) << shown.toStdString();
        } else if (room > metrics.horizontalAdvance(QString::fromUtf8("No\u2026"))) {
            EXPECT_TRUE(shown.endsWith(QString::fromUtf8("\u2026"))) << shown.toStdString() << " in " << room;
            EXPECT_TRUE(forms.back().startsWith(shown.chopped(1))) << shown.toStdString();
        }
        EXPECT_LE(metrics.horizontalAdvance(shown), room);
        EXPECT_EQ(label->toolTip(), shown == full ? QString() : full);
        some_whole = some_whole || shown == full;
        some_shortened = some_shortened || (expected && shown != full);
    }
    // The widths cover each way the hint is shown.
    EXPECT_TRUE(some_whole);
    EXPECT_TRUE(some_shortened);
}

}  // namespace
}  // namespace vantorel
