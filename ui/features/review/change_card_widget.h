#pragma once
// The change card's widgets: built once, brought up to date from the card's
// model on every refresh. Its buttons and chips run their tasks, its menu
// buttons build their menus as they open, and its four inputs report what
// the user does in them (a text change, Enter with or without Ctrl,
// gaining and losing the focus), never what the program writes.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/features/review/change_card.h"
#include "ui/kit/toolkit/assets.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_window/window_state.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;

namespace vantorel {

namespace kit {
class FlowLayout;
struct Keymap;
}  // namespace kit

// The texts the inputs are to show, and the input asked to take the focus.
struct ChangeCardInputs {
    std::string note;
    std::string tag;
    std::string rationale;
    std::string group;
    std::optional<ReviewInput> focus;
};

class ChangeCardWidget final : public QWidget {
public:
    explicit ChangeCardWidget(QWidget* parent);

    void apply(const ChangeCardModel& model, const ChangeCardInputs& inputs, const kit::Theme& theme,
               const kit::AssetSource& icons, const kit::Keymap* keymap);

    std::function<void(const ViewTask&)> run;
    std::function<void(ReviewInput, InputEvent, std::string_view)> on_input;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a row of controls looks like: its widgets are made anew only when it changes.
    struct Look {
        std::string name;
        std::string label;
        std::string tooltip;
        std::string icon;
        std::optional<TagColour> colour;
        bool checked;
        bool menu;
        kit::Rgba ink;  // the icons' colour: a new theme draws them again
        bool operator==(const Look&) const = default;
    };

    void report(ReviewInput input, InputEvent event);
    QPushButton* make_button(const CardControl& control, const std::function<const CardControl*()>& now);
    void fill_row(kit::FlowLayout* row, std::vector<QWidget*>& widgets, std::vector<Look>& looks,
                  const std::vector<CardControl>& controls, std::vector<CardControl>& kept, QWidget* after);
    void apply_button(QPushButton* button, const CardControl& control);
    void grow(QPlainTextEdit* input, int fewest, int most);
    // The title and the rationale's caption as tall as the longest of theirs
    // at this width, so that no change's texts move the controls under them.
    void reserve_text_room();

    QLabel* title_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* decline_ = nullptr;
    QWidget* spacer_ = nullptr;
    QCheckBox* reviewed_ = nullptr;
    kit::FlowLayout* tags_row_ = nullptr;
    std::vector<QWidget*> tag_widgets_;
    std::vector<Look> tag_looks_;
    QLineEdit* tag_input_ = nullptr;
    QPushButton* tags_menu_ = nullptr;
    QPushButton* group_menu_ = nullptr;
    QLineEdit* group_input_ = nullptr;
    QPushButton* group_actions_ = nullptr;
    QWidget* rationale_block_ = nullptr;
    QLabel* rationale_caption_ = nullptr;
    QPlainTextEdit* rationale_ = nullptr;
    QWidget* issues_ = nullptr;
    kit::FlowLayout* issues_row_ = nullptr;
    std::vector<QWidget*> issue_widgets_;
    std::vector<Look> issue_looks_;
    QPlainTextEdit* note_ = nullptr;

    ChangeCardModel model_;  // the tasks and menus of the frame last applied
    std::vector<CardControl> tags_kept_;
    std::vector<CardControl> issues_kept_;
    const kit::AssetSource* icons_ = nullptr;
    const kit::Keymap* keymap_ = nullptr;
    kit::Rgba foreground_;
    bool dark_ = false;
    bool applying_ = false;
};

}  // namespace vantorel
