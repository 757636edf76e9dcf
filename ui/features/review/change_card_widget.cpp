#include "ui/features/review/change_card_widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/widgets.h"
#include "ui/window/window_views/menus_qt.h"

namespace vantorel {

namespace {

// Between the card's controls: 0.25 rem.
constexpr int kGap = 4;

// The rationale's height in lines, whatever it holds.
constexpr int kRationaleLines = 2;

void retain_room(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The button as wide as it is with an icon of `size` in front of its label,
// whether it carries one now or not: an icon that comes with a state (a
// decision's tick, a tag's check) moves nothing beside it.
void reserve_icon_room(QPushButton* button, QSize size) {
    const QIcon icon = button->icon();
    const QSize icon_size = button->iconSize();
    int widest = button->sizeHint().width();
    if (icon.isNull() || icon_size.width() < size.width()) {
        QPixmap blank(size);
        blank.fill(Qt::transparent);
        button->setIconSize(size);
        button->setIcon(QIcon(blank));
        widest = std::max(widest, button->sizeHint().width());
        button->setIcon(icon);
        button->setIconSize(icon_size);
    }
    if (button->minimumWidth() != widest) button->setMinimumWidth(widest);
}

// The lines `text` takes wrapped at `width`.
int wrapped_lines(const QFontMetrics& metrics, int width, const QString& text) {
    const QRect box = metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text);
    const int spacing = std::max(1, metrics.lineSpacing());
    return std::max(1, (box.height() + spacing / 2) / spacing);
}

// `text` cut with an ellipsis so that it takes at most `lines` lines at `width`.
QString fitted(const QFontMetrics& metrics, int width, const QString& text, int lines) {
    if (wrapped_lines(metrics, width, text) <= lines) return text;
    qsizetype keep = text.size();
    while (keep > 0 && wrapped_lines(metrics, width, text.left(keep).trimmed() + QString::fromUtf8("\u2026")) > lines)
        --keep;
    return text.left(keep).trimmed() + QString::fromUtf8("\u2026");
}

QLineEdit* one_line_input(QWidget* parent, const char* id, int width) {
    auto* input = new QLineEdit(parent);
    input->setObjectName(id);
    input->setFixedWidth(width);
    return input;
}

QPlainTextEdit* multi_line_input(QWidget* parent, const char* id) {
    auto* input = new QPlainTextEdit(parent);
    input->setObjectName(id);
    input->setTabChangesFocus(true);
    return input;
}

QPushButton* menu_button(QWidget* parent, const char* id, bool labelled) {
    auto* button = new QPushButton(parent);
    button->setObjectName(id);
    if (labelled)
        button->setProperty("kitMenu", true);
    else
        // The ellipsis says that a menu opens: no arrow beside it.
        button->setStyleSheet("QPushButton::menu-indicator { image: none; width: 0px; }");
    return button;
}

void set_text(QLineEdit* input, const std::string& text) {
    const QString wanted = utf8_text(text);
    if (input->text() != wanted) input->setText(wanted);
}

void set_text(QPlainTextEdit* input, const std::string& text) {
    const QString wanted = utf8_text(text);
    if (input->toPlainText() != wanted) input->setPlainText(wanted);
}

}  // namespace

ChangeCardWidget::ChangeCardWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("change-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The header: the title on a line of its own, wrapped, as tall as the
    // longest title of this comparison needs, then the decisions and the
    // reviewed mark; so no title moves them, and none is cut.
    title_ = new QLabel(this);
    title_->setObjectName("change-title");
    title_->setTextFormat(Qt::RichText);
    title_->setWordWrap(true);
    column->addWidget(title_);
    auto* header = new QWidget(this);
    auto* header_row = new kit::FlowLayout(header, kGap);
    accept_ = new QPushButton(header);
    accept_->setObjectName("accept-change");
    decline_ = new QPushButton(header);
    decline_->setObjectName("decline-change");
    spacer_ = new QWidget(header);
    spacer_->setFixedWidth(8);
    reviewed_ = new QCheckBox(header);
    reviewed_->setObjectName("reviewed");
    // One group, wrapping within itself in a column too narrow for it, never cut.
    for (QWidget* widget :
         {static_cast<QWidget*>(accept_), static_cast<QWidget*>(decline_), spacer_, static_cast<QWidget*>(reviewed_)}) {
        widget->setProperty(kit::kFlowGroup, 1);
        header_row->addWidget(widget);
    }
    column->addWidget(header);
    const auto click = [this](const char* id) {
        return [this, id] {
            for (const CardControl& control : model_.actions)
                if (control.id == id && control.click && run) {
                    // A copy: the task redraws the card, whose new model replaces this one.
                    const ViewTask task = control.click;
                    run(task);
                    return;
                }
        };
    };
    connect(accept_, &QPushButton::clicked, this, click("accept-change"));
    connect(decline_, &QPushButton::clicked, this, click("decline-change"));
    // The mark is drawn from the model: a click asks, the next frame shows.
    connect(reviewed_, &QCheckBox::clicked, this, [this, click] {
        reviewed_->setChecked(!reviewed_->isChecked());
        click("reviewed")();
    });

    // The tags: a button per tag of the catalogue, the input, the menu.
    auto* tags = new QWidget(this);
    tags_row_ = new kit::FlowLayout(tags, kGap);
    tag_input_ = one_line_input(tags, "tag-input", 140);
    tags_menu_ = menu_button(tags, "tags-menu", false);
    tags_row_->addWidget(tag_input_);
    tags_row_->addWidget(tags_menu_);
    column->addWidget(tags);

    // The group: the picker, the input naming a new group, its actions.
    auto* group = new QWidget(this);
    auto* group_row = new kit::FlowLayout(group, kGap);
    group_menu_ = menu_button(group, "group-menu", true);
    group_input_ = one_line_input(group, "group-input", 180);
    group_actions_ = menu_button(group, "group-actions", false);
    // The picker's label names the group and the actions come with one: the
    // input goes on a line of its own, and the actions keep their room, so
    // that a new group moves nothing.
    group_row->addWidget(group_menu_);
    group_row->addWidget(group_actions_);
    retain_room(group_actions_);
    column->addWidget(group);
    column->addWidget(group_input_);

    rationale_block_ = new QWidget(this);
    auto* rationale_column = new QVBoxLayout(rationale_block_);
    rationale_column->setContentsMargins(0, 0, 0, 0);
    rationale_column->setSpacing(kGap);
    rationale_caption_ = new QLabel(rationale_block_);
    rationale_caption_->setObjectName("rationale-caption");
    rationale_caption_->setProperty("kitRole", "muted");
    rationale_caption_->setWordWrap(true);
    QFont small = rationale_caption_->font();
    // The theme may size its font in pixels or in points.
    if (small.pixelSize() > 0)
        small.setPixelSize(std::max(1, small.pixelSize() * 9 / 10));
    else
        small.setPointSizeF(small.pointSizeF() * 0.9);
    rationale_caption_->setFont(small);
    rationale_ = multi_line_input(rationale_block_, "rationale-input");
    rationale_column->addWidget(rationale_caption_);
    rationale_column->addWidget(rationale_);
    column->addWidget(rationale_block_);
    // Only a change in a group shows it, but every change keeps its room,
    // so that the note below is where it was when a group is made.
    retain_room(rationale_block_);

    note_ = multi_line_input(this, "note-input");
    column->addWidget(note_);

    // Under the note: an issue raised, which adds the issue's chip to the
    // row, moves no box the user types in.
    issues_ = new QWidget(this);
    issues_->setObjectName("issues-row");
    issues_row_ = new kit::FlowLayout(issues_, kGap);
    column->addWidget(issues_);
    column->addStretch(1);

    for (QWidget* input : {static_cast<QWidget*>(tag_input_), static_cast<QWidget*>(group_input_),
                           static_cast<QWidget*>(rationale_), static_cast<QWidget*>(note_)})
        input->installEventFilter(this);
    connect(tag_input_, &QLineEdit::textEdited, this, [this] { report(ReviewInput::Tag, InputEvent::TextChanged); });
    connect(group_input_, &QLineEdit::textEdited, this,
            [this] { report(ReviewInput::GroupTitle, InputEvent::TextChanged); });
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        grow(note_, 1, 4);
        report(ReviewInput::Note, InputEvent::TextChanged);
    });
    // Of one height whatever is typed: a longer rationale scrolls, the note under it stays.
    connect(rationale_, &QPlainTextEdit::textChanged, this,
            [this] { report(ReviewInput::Rationale, InputEvent::TextChanged); });
    grow(note_, 1, 4);
    grow(rationale_, kRationaleLines, kRationaleLines);

    const auto open_menu = [this](QPushButton* button, std::function<const CardControl*()> now) {
        auto* menu = new QMenu(button);
        menu->setObjectName(button->objectName() + "-popup");
        connect(menu, &QMenu::aboutToShow, this, [this, menu, now] {
            menu->clear();
            const CardControl* control = now();
            if (control && control->menu)
                fill_menu(*menu, control->menu(), MenuLook{icons_, foreground_, dark_, keymap_},
                          [this](const ViewTask& task) {
                              if (run) run(task);
                          });
        });
        button->setMenu(menu);
    };
    open_menu(tags_menu_, [this] { return &model_.tags_menu; });
    open_menu(group_menu_, [this] { return &model_.group_menu; });
    open_menu(group_actions_, [this] { return model_.group_actions ? &*model_.group_actions : nullptr; });
}

void ChangeCardWidget::report(ReviewInput input, InputEvent event) {
    // The program's own writes are no events of the user's.
    if (applying_ || !on_input) return;
    std::string text;
    switch (input) {
    case ReviewInput::Tag: text = tag_input_->text().toStdString(); break;
    case ReviewInput::GroupTitle: text = group_input_->text().toStdString(); break;
    case ReviewInput::Rationale: text = rationale_->toPlainText().toStdString(); break;
    case ReviewInput::Note: text = note_->toPlainText().toStdString(); break;
    }
    on_input(input, event, text);
}

bool ChangeCardWidget::eventFilter(QObject* watched, QEvent* event) {
    ReviewInput input = ReviewInput::Note;
    if (watched == tag_input_)
        input = ReviewInput::Tag;
    else if (watched == group_input_)
        input = ReviewInput::GroupTitle;
    else if (watched == rationale_)
        input = ReviewInput::Rationale;
    else if (watched != note_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // A new width wraps the text anew.
    case QEvent::Resize:
        if (input == ReviewInput::Note) grow(note_, 1, 4);
        if (input == ReviewInput::Rationale) grow(rationale_, kRationaleLines, kRationaleLines);
        break;
    case QEvent::FocusIn: report(input, InputEvent::Focus); break;
    case QEvent::FocusOut: report(input, InputEvent::Blur); break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) break;
        const bool one_line = input == ReviewInput::Tag || input == ReviewInput::GroupTitle;
        const bool secondary = key->modifiers().testFlag(Qt::ControlModifier);
        // A plain Enter in a note or a rationale is a new line of it.
        if (!one_line && !secondary) break;
        report(input, InputEvent::Enter);
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ChangeCardWidget::grow(QPlainTextEdit* input, int fewest, int most) { kit::grow_to_text(input, fewest, most); }

void ChangeCardWidget::reserve_text_room() {
    const int width = contentsRect().width();
    if (width <= 0) return;
    // The title as tall as the longest one of this comparison: the last
    // change's number, a place in its paragraph and the filter's words.
    QFont bold = title_->font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics title_metrics(bold);
    const std::size_t of = model_.title.rfind(" of ");
    const std::size_t digits = of == std::string::npos ? 1 : model_.title.size() - of - 4;
    const std::string widest_number(std::max<std::size_t>(digits, 1), '8');
    const QString widest_title = utf8_text("Change " + widest_number + " of " + widest_number +
                                           " \u00b7 88 of 88 in "
                                           "this paragraph \u00b7 left out by the filter");
    const int title_lines = wrapped_lines(title_metrics, width, widest_title);
    const int title_height = title_lines * title_metrics.lineSpacing() + 2;
    if (title_->minimumHeight() != title_height) title_->setFixedHeight(title_height);

    // The caption in the lines a caption of a middling title takes; a longer title is cut.
    const QFontMetrics caption_metrics(rationale_caption_->font());
    const QString usual = utf8_text(
        "Rationale for Payment terms \u00b7 88 changes \u00b7 shown after them in the "
        "PDF report");
    const int caption_lines = wrapped_lines(caption_metrics, width, usual);
    const int caption_height = caption_lines * caption_metrics.lineSpacing() + 2;
    if (rationale_caption_->minimumHeight() != caption_height) rationale_caption_->setFixedHeight(caption_height);
    const QString caption = utf8_text(model_.rationale_caption.value_or(std::string()));
    rationale_caption_->setText(fitted(caption_metrics, width, caption, caption_lines));
    rationale_caption_->setToolTip(caption);
}

void ChangeCardWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reserve_text_room();
}

void ChangeCardWidget::apply_button(QPushButton* button, const CardControl& control) {
    button->setText(utf8_text(control.label));
    button->setToolTip(utf8_text(control.tooltip));
    const bool drawn_icon = !control.icon.empty() && icons_;
    if (drawn_icon && control.colour) {
        // A tag on the change shows its swatch, then its tick.
        const qreal ratio = devicePixelRatioF();
        QPixmap both(QSize(30, 14) * ratio);
        both.setDevicePixelRatio(ratio);
        both.fill(Qt::transparent);
        QPainter painter(&both);
        painter.drawPixmap(QPointF(0, 1), colour_dot(*control.colour, dark_).pixmap(QSize(12, 12), ratio));
        painter.drawPixmap(QPointF(16, 0), kit::render_icon(*icons_, control.icon, foreground_, 14, ratio));
        painter.end();
        button->setIconSize(QSize(30, 14));
        button->setIcon(QIcon(both));
    } else if (drawn_icon) {
        button->setIconSize(QSize(14, 14));
        button->setIcon(QIcon(kit::render_icon(*icons_, control.icon, foreground_, 14, devicePixelRatioF())));
    } else if (control.colour) {
        button->setIconSize(QSize(12, 12));
        button->setIcon(colour_dot(*control.colour, dark_));
    } else {
        button->setIcon(QIcon());
    }
}

QPushButton* ChangeCardWidget::make_button(const CardControl& control, const std::function<const CardControl*()>& now) {
    auto* button = new QPushButton(this);
    button->setObjectName(utf8_text(control.object_name()));
    apply_button(button, control);
    if (control.menu) {
        auto* menu = new QMenu(button);
        menu->setObjectName(button->objectName() + "-popup");
        connect(menu, &QMenu::aboutToShow, this, [this, menu, now] {
            menu->clear();
            const CardControl* current = now();
            if (current && current->menu)
                fill_menu(*menu, current->menu(), MenuLook{icons_, foreground_, dark_, keymap_},
                          [this](const ViewTask& task) {
                              if (run) run(task);
                          });
        });
        button->setMenu(menu);
        button->setProperty("kitMenu", true);
    } else {
        connect(button, &QPushButton::clicked, this, [this, now] {
            const CardControl* current = now();
            if (!current || !current->click || !run) return;
            const ViewTask task = current->click;  // a copy, as above
            run(task);
        });
    }
    return button;
}

void ChangeCardWidget::fill_row(kit::FlowLayout* row, std::vector<QWidget*>& widgets, std::vector<Look>& looks,
                                const std::vector<CardControl>& controls, std::vector<CardControl>& kept,
                                QWidget* after) {
    kept = controls;
    std::vector<Look> wanted;
    for (const CardControl& control : controls)
        wanted.push_back({control.object_name(), control.label, control.tooltip, control.icon, control.colour,
                          control.checked, static_cast<bool>(control.menu), foreground_});
    if (wanted == looks) return;
    looks = std::move(wanted);
    // A click may be what brought the change: the clicked button goes once its signal is over.
    for (QWidget* widget : widgets) {
        widget->hide();
        widget->setObjectName(QString());
        row->removeWidget(widget);
        widget->deleteLater();
    }
    widgets.clear();
    // The row's fixed widgets (the tag input and the tags menu) stay after the buttons.
    std::vector<QWidget*> fixed;
    if (after) {
        for (int i = row->count() - 1; i >= 0; --i)
            if (QWidget* widget = row->itemAt(i)->widget()) fixed.insert(fixed.begin(), widget);
        for (QWidget* widget : fixed) row->removeWidget(widget);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        QPushButton* button =
            make_button(kept[i], [&kept, i]() -> const CardControl* { return i < kept.size() ? &kept[i] : nullptr; });
        // A tag's button keeps the width of its ticked state: a toggle moves no other.
        if (!kept[i].menu) reserve_icon_room(button, kept[i].colour ? QSize(30, 14) : QSize(14, 14));
        row->addWidget(button);
        button->show();
        widgets.push_back(button);
    }
    for (QWidget* widget : fixed) row->addWidget(widget);
}

void ChangeCardWidget::apply(const ChangeCardModel& model, const ChangeCardInputs& inputs, const kit::Theme& theme,
                             const kit::AssetSource& icons, const kit::Keymap* keymap) {
    applying_ = true;
    model_ = model;
    icons_ = &icons;
    keymap_ = keymap;
    foreground_ = theme.colour("foreground");
    dark_ = theme.mode == kit::ThemeMode::Dark;
    const QString muted = kit::theme_colour(theme, "muted.foreground").name();
    title_->setText(
        QString("<span style=\"font-weight:600\">%1</span><span style=\"font-weight:400; color:%2\">%3</span>")
            .arg(utf8_text(model.title).toHtmlEscaped(), muted, utf8_text(model.detail).toHtmlEscaped()));

    const auto find_action = [&](const char* id) -> const CardControl* {
        for (const CardControl& control : model.actions)
            if (control.id == id) return &control;
        return nullptr;
    };
    const CardControl* accept = find_action("accept-change");
    const CardControl* decline = find_action("decline-change");
    accept_->setVisible(accept != nullptr);
    decline_->setVisible(decline != nullptr);
    spacer_->setVisible(model.decision_spacer);
    if (accept) apply_button(accept_, *accept);
    if (decline) apply_button(decline_, *decline);
    reserve_icon_room(accept_, QSize(14, 14));
    reserve_icon_room(decline_, QSize(14, 14));
    if (const CardControl* reviewed = find_action("reviewed")) {
        reviewed_->setText(utf8_text(reviewed->label));
        reviewed_->setToolTip(utf8_text(reviewed->tooltip));
        reviewed_->setChecked(reviewed->checked);
    }

    fill_row(tags_row_, tag_widgets_, tag_looks_, model.tags, tags_kept_, tag_input_);
    tag_input_->setPlaceholderText(utf8_text(model.tag_placeholder));
    apply_button(tags_menu_, model.tags_menu);
    apply_button(group_menu_, model.group_menu);
    group_input_->setPlaceholderText(utf8_text(model.group_placeholder));
    group_actions_->setVisible(model.group_actions.has_value());
    if (model.group_actions) apply_button(group_actions_, *model.group_actions);

    rationale_block_->setVisible(model.rationale_caption.has_value());
    rationale_->setPlaceholderText(utf8_text(model.rationale_placeholder));

    issues_->setVisible(model.issues.has_value());
    fill_row(issues_row_, issue_widgets_, issue_looks_, model.issues.value_or(std::vector<CardControl>()), issues_kept_,
             nullptr);
    note_->setPlaceholderText(utf8_text(model.note_placeholder));
    grow(note_, 1, 4);
    grow(rationale_, kRationaleLines, kRationaleLines);
    reserve_text_room();

    set_text(tag_input_, inputs.tag);
    set_text(group_input_, inputs.group);
    set_text(rationale_, inputs.rationale);
    set_text(note_, inputs.note);
    if (inputs.focus) {
        QWidget* target = nullptr;
        switch (*inputs.focus) {
        case ReviewInput::Note: target = note_; break;
        case ReviewInput::Tag: target = tag_input_; break;
        case ReviewInput::Rationale: target = rationale_; break;
        case ReviewInput::GroupTitle: target = group_input_; break;
        }
        if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
        // A rename starts from the old title, selected: typing replaces it.
        if (target == group_input_ && target->isVisible()) group_input_->selectAll();
    }
    applying_ = false;
}

}  // namespace vantorel
