#pragma once
// The widgets of the comparison area around the rows: its header, the
// column headers of the side-by-side layout, and the note and rationale
// inputs of the current change. Each is built once and brought up to date
// from the area's model; clicks and typing go to the callbacks.

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/comparison_area.h"
#include "kit/assets.h"
#include "kit/theme.h"
#include "review/group_operations.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantorel {

class AreaHeader final : public QWidget {
public:
    explicit AreaHeader(QWidget* parent);

    void apply(const ComparisonAreaModel& model, const kit::Theme& theme, const kit::AssetSource& icons);

    std::function<void(std::size_t position)> on_layout;
    std::function<void(bool)> on_show_comments;
    std::function<void(bool)> on_show_formatting;
    std::function<void(bool)> on_only_changes;
    std::function<void()> on_previous;
    std::function<void()> on_next;

private:
    QLabel* legend_ = nullptr;
    QLabel* alone_ = nullptr;
    QPushButton* layouts_[3] = {};
    QCheckBox* show_comments_ = nullptr;
    QCheckBox* show_formatting_ = nullptr;
    QCheckBox* only_changes_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::optional<kit::Rgba> icon_colour_;
    bool applying_ = false;
};

// The file names over the two columns of the side-by-side layout.
class ColumnHeaders final : public QWidget {
public:
    explicit ColumnHeaders(QWidget* parent);

    void apply(const std::optional<std::string>& original, const std::optional<std::string>& revised,
               const kit::Theme& theme);

private:
    QLabel* names_[2] = {};
};

// The note of the current change and the rationale of its group.
class ChangeInputs final : public QWidget {
public:
    explicit ChangeInputs(QWidget* parent);

    // Writes an input only when it shows another text, so that the cursor
    // and the undo history of an input already showing it survive.
    void apply(const std::string& note, const std::string& rationale);

    std::function<void(InputEvent, std::string_view)> on_note;
    std::function<void(InputEvent, std::string_view)> on_rationale;

private:
    QPlainTextEdit* note_ = nullptr;
    QPlainTextEdit* rationale_ = nullptr;
    bool applying_ = false;
};

}  // namespace vantorel
