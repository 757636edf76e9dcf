#pragma once
// The comments panel's widgets in the card column (the new-comment card on
// selected words, or the current comment's card) and the comments bar over
// the rows: built once, brought up to date from their models on every
// refresh. Clicks run their tasks on the window's state; the two inputs
// report what the user does in them, never what the program writes.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/features/text_review/comments_panel.h"
#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantorel {

namespace kit {
class FlowLayout;
}

class CommentsPanelWidget final : public QWidget {
public:
    explicit CommentsPanelWidget(QWidget* parent);

    // The inputs show `comment_text` and `reply_text` unless they already do.
    void apply(const CommentsPanelModel& model, const std::string& comment_text, const std::string& reply_text,
               const kit::Theme& theme, const kit::AssetSource& icons);

    QPlainTextEdit* comment_input() const { return comment_input_; }

    std::function<void(const ViewTask&)> run;
    std::function<void(InputEvent, std::string_view)> on_comment_input;
    std::function<void(InputEvent, std::string_view)> on_reply_input;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void grow();
    void fill_chips(const std::vector<CommentTagChip>& chips);

    CommentsPanelModel model_;
    QLabel* title_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QCheckBox* resolved_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
    QWidget* chips_ = nullptr;
    kit::FlowLayout* chips_row_ = nullptr;
    std::vector<QWidget*> chip_widgets_;
    std::vector<CommentTagChip> chip_models_;
    QPlainTextEdit* comment_input_ = nullptr;
    QLabel* replies_ = nullptr;
    QWidget* reply_row_ = nullptr;
    QLineEdit* reply_input_ = nullptr;
    QPushButton* reply_ = nullptr;
    const kit::AssetSource* icons_ = nullptr;
    kit::Rgba foreground_;
    kit::Rgba divider_;
    bool dark_ = false;
    bool applying_ = false;
};

class CommentsBar final : public QWidget {
public:
    explicit CommentsBar(QWidget* parent);

    void apply(const CommentsBarModel& model, const kit::Theme& theme, const kit::AssetSource& icons);

    std::function<void(const ViewTask&)> run;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The summary on one line, in the longest of its forms the room the
    // bar leaves it takes whole; cut only when not even the shortest fits.
    void fit_text();

    QLabel* text_ = nullptr;
    QString full_text_;
    QStringList shorter_;
    QCheckBox* show_resolved_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* copy_ = nullptr;
    std::optional<kit::Rgba> icon_colour_;
};

}  // namespace vantorel
