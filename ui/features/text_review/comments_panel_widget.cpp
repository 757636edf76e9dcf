/*
 * Shows the comment models in Qt widgets and sends what the user does back as tasks. The panel
 * builds the widgets of both its cards once, and apply then shows, hides and fills them from each
 * new model; the tag chips alone are made anew, when they change. Clicks hand a task to `run`, and
 * typing goes to the input callbacks, so the widgets hold no comments of their own, just the last
 * model. The bar works likewise, and besides picks the longest form of its text that fits.
 */
#include "ui/features/text_review/comments_panel_widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/widgets.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/exports/comparison_exports.h"
#include "ui/window/panel/palette.h"
#include "ui/window/window_views/menus_qt.h"

namespace vantorel {

namespace {

constexpr int kPanelGap = 4;

// The parent owns the button, so nobody deletes it by hand. The id becomes the object name by
// which it can be found.
QPushButton* panel_text_button(QWidget* parent, const char* id, const char* label) {
    auto* button = new QPushButton(QString::fromUtf8(label), parent);
    button->setObjectName(id);
    return button;
}

// Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
bool is_enter_key(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

CommentsPanelWidget::CommentsPanelWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("comments-panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QWidget(this);
    auto* header_row = new kit::FlowLayout(header, kPanelGap);
    title_ = new QLabel(header);
    title_->setObjectName("comments-panel-title");
    QFont bold = title_->font();
    // font() gives a reference to the widget's own font, so the weight is changed on a copy and
    // set back.
    bold.setWeight(QFont::DemiBold);
    title_->setFont(bold);
    header_row->addWidget(title_);
    auto* buttons = new QWidget(header);
    auto* buttons_row = new QHBoxLayout(buttons);
    buttons_row->setContentsMargins(0, 0, 0, 0);
    buttons_row->setSpacing(kPanelGap);
    cancel_ = panel_text_button(buttons, "cancel-comment", "Cancel");
    add_ = panel_text_button(buttons, "add-comment", "Comment");
    // A string view need not end in a zero byte, so the length is passed along with the data.
    add_->setToolTip(QString::fromUtf8(kAddCommentTooltip.data(), static_cast<int>(kAddCommentTooltip.size())));
    add_->setProperty("kitStyle", "primary");
    previous_ = ghost_icon_button(buttons, "comment-prev", "Previous comment (Ctrl+Alt+Up)");
    next_ = ghost_icon_button(buttons, "comment-next", "Next comment (Ctrl+Alt+Down)");
    resolved_ = new QCheckBox("Resolved", buttons);
    resolved_->setObjectName("comment-resolved");
    resolved_->setToolTip("Mark the comment as done");
    delete_ = ghost_icon_button(buttons, "comment-delete", "Delete the comment");
    close_ = ghost_icon_button(buttons, "comment-close", "Back to the current change");
    // The casts bring the different widget types to one pointer type, which a braced list in a
    // loop needs. The order in the list is the order on screen.
    for (QWidget* widget :
         {static_cast<QWidget*>(cancel_), static_cast<QWidget*>(add_), static_cast<QWidget*>(previous_),
          static_cast<QWidget*>(next_), static_cast<QWidget*>(resolved_), static_cast<QWidget*>(delete_),
          static_cast<QWidget*>(close_)})
        buttons_row->addWidget(widget);
    header_row->addWidget(buttons);
    column->addWidget(header);

    // The quoted words, or the comment's author and origin.
    detail_ = new QLabel(this);
    detail_->setObjectName("comments-panel-detail");
    detail_->setProperty("kitRole", "muted");
    detail_->setWordWrap(true);
    // Quoted words and names come from documents and people: as plain text, a "<b>" in them shows
    // as typed instead of turning into markup.
    detail_->setTextFormat(Qt::PlainText);
    column->addWidget(detail_);

    chips_ = new QWidget(this);
    chips_row_ = new kit::FlowLayout(chips_, kPanelGap);
    column->addWidget(chips_);

    comment_input_ = new QPlainTextEdit(this);
    comment_input_->setObjectName("comment-input");
    // Tab moves on to the next widget here instead of putting a tab into the comment.
    comment_input_->setTabChangesFocus(true);
    comment_input_->setPlaceholderText(
        QString::fromUtf8(kCommentPlaceholder.data(), static_cast<int>(kCommentPlaceholder.size())));
    // The filter sees the editor's keys before the editor does, and its resizes too.
    comment_input_->installEventFilter(this);
    column->addWidget(comment_input_);

    replies_ = new QLabel(this);
    replies_->setObjectName("comment-replies");
    replies_->setWordWrap(true);
    replies_->setTextFormat(Qt::PlainText);
    column->addWidget(replies_);

    reply_row_ = new QWidget(this);
    auto* reply_layout = new QHBoxLayout(reply_row_);
    reply_layout->setContentsMargins(0, 0, 0, 0);
    reply_layout->setSpacing(kPanelGap);
    reply_input_ = new QLineEdit(reply_row_);
    reply_input_->setObjectName("reply-input");
    reply_input_->setPlaceholderText(
        QString::fromUtf8(kReplyPlaceholder.data(), static_cast<int>(kReplyPlaceholder.size())));
    reply_input_->installEventFilter(this);
    reply_ = panel_text_button(reply_row_, "comment-reply", "Reply");
    reply_layout->addWidget(reply_input_, 1);
    reply_layout->addWidget(reply_);
    column->addWidget(reply_row_);
    // Takes up the spare height at the bottom, so the rows above stay together at the top.
    column->addStretch(1);

    // Wraps a task as a click handler. `run` is looked up at the click and not now, so it can be
    // set or replaced after the panel is built, and a click before that does nothing.
    const auto task = [this](ViewTask t) {
        return [this, t = std::move(t)] {
            if (run) run(t);
        };
    };
    connect(cancel_, &QPushButton::clicked, this, task(cancel_new_comment));
    connect(add_, &QPushButton::clicked, this, task(add_comment_on_selection));
    connect(previous_, &QPushButton::clicked, this,
            task([](WindowState& view, const Services& services) { step_comments(view, services, false); }));
    connect(next_, &QPushButton::clicked, this,
            task([](WindowState& view, const Services& services) { step_comments(view, services, true); }));
    // The comment's id is read at the click, when model_ holds the card then on screen, and is
    // copied into the task.
    connect(delete_, &QPushButton::clicked, this, [this] {
        const std::uint32_t id = model_.comment;
        if (run) run([id](WindowState& view, const Services& services) { remove_comment(view, services, id); });
    });
    connect(close_, &QPushButton::clicked, this, task(close_text_comment));
    // The mark is drawn from the model: a click asks, the next frame shows.
    connect(resolved_, &QCheckBox::clicked, this, [this] {
        // Qt has already flipped the box when clicked arrives, so this puts it back to the model's
        // state. setChecked does not emit clicked, so the handler does not call itself.
        resolved_->setChecked(model_.resolved);
        const std::uint32_t id = model_.comment;
        if (run) run([id](WindowState& view, const Services& services) { resolve_text_comment(view, services, id); });
    });
    // The button sends the same event as Enter in the reply line, so both ways of sending take one
    // path.
    connect(reply_, &QPushButton::clicked, this, [this] {
        if (on_reply_input) on_reply_input(InputEvent::Enter, reply_input_->text().toStdString());
    });
    // textChanged also comes when apply sets the text. applying_ keeps that from being reported as
    // typing, while the height is adjusted in both cases.
    connect(comment_input_, &QPlainTextEdit::textChanged, this, [this] {
        grow();
        if (!applying_ && on_comment_input)
            on_comment_input(InputEvent::TextChanged, comment_input_->toPlainText().toStdString());
    });
    // textEdited comes from the user's edits and not from setText, so this one needs no guard.
    connect(reply_input_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (on_reply_input) on_reply_input(InputEvent::TextChanged, text.toStdString());
    });
    // Sets the starting height, since no textChanged has come yet.
    grow();
}

// Sees the events of both inputs first. Returning true ends an event here; whatever it does not
// handle goes on to the base class, and from there to the input.
bool CommentsPanelWidget::eventFilter(QObject* watched, QEvent* event) {
    const bool comment = watched == comment_input_;
    if (!comment && watched != reply_input_) return QWidget::eventFilter(watched, event);
    // A new width wraps the text differently, so the height is worked out again. The resize itself
    // is then passed on below.
    if (comment && event->type() == QEvent::Resize) grow();
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Enter in the comment, and Enter with or without it in the
    // reply, belong to the input, not to the window's keys.
    const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    // Plain Enter in the comment stays with the editor and starts a new line; with Ctrl it goes on
    // to add the comment. In the reply, Enter goes on either way.
    if (!is_enter_key(key) || (comment && !ctrl)) return QWidget::eventFilter(watched, event);
    event->accept();
    // Qt asks with ShortcutOverride before it tries the shortcuts. Accepting it makes Qt send the
    // key to the input as a KeyPress, and acting on that second event alone sends the text once
    // and not twice.
    if (event->type() == QEvent::ShortcutOverride) return true;
    if (comment && on_comment_input) on_comment_input(InputEvent::Enter, comment_input_->toPlainText().toStdString());
    if (!comment && on_reply_input) on_reply_input(InputEvent::Enter, reply_input_->text().toStdString());
    // Stops the key here, or the editor would also handle it after the comment was sent.
    return true;
}

void CommentsPanelWidget::grow() {
    // From two lines to six as the text grows.
    kit::grow_to_text(comment_input_, 2, 6);
}

// Makes the chips from the given list and remembers it. It reads model_, the colours and icons_,
// so apply sets those first.
void CommentsPanelWidget::fill_chips(const std::vector<CommentTagChip>& chips) {
    // apply may run on every redraw. Keeping the buttons while the list is the same lets a press
    // and its release land on one button, which a click needs.
    if (chips == chip_models_) return;
    chip_models_ = chips;
    // A click may be what brought the change: the clicked chip goes once its signal is over.
    for (QWidget* widget : chip_widgets_) {
        // deleteLater leaves the old chip alive until control returns to the event loop. Until
        // then it must not be seen, and with its name cleared a search for that name finds the new
        // chip.
        widget->hide();
        widget->setObjectName(QString());
        chips_row_->removeWidget(widget);
        widget->deleteLater();
    }
    chip_widgets_.clear();
    for (const CommentTagChip& chip : chip_models_) {
        auto* button = new QPushButton(utf8_text(chip.tag), chips_);
        button->setObjectName(utf8_text(chip.id + std::to_string(chip.index)));
        button->setToolTip(utf8_text(chip.tooltip));
        // Chips: bordered, in the tag's colour where it has one.
        const kit::Rgba border = chip.colour ? tag_colour_rgba(*chip.colour, dark_) : divider_;
        // The doubled braces are how fmt writes a single brace. The border is opaque, and the same
        // colour fills the chip with an alpha of 60 when it is on and 20 when it is off.
        button->setStyleSheet(QString::fromStdString(fmt::format(
            "QPushButton {{ border: 1px solid rgba({},{},{},255); border-radius: 4px; padding: 2px 8px; "
            "background: rgba({},{},{},{}); }}",
            border.red, border.green, border.blue, border.red, border.green, border.blue, chip.checked ? 60 : 20)));
        const qreal ratio = devicePixelRatioF();
        if (chip.colour || (chip.checked && icons_)) {
            // The tag's swatch, then its tick while it is on.
            const QSize size(chip.colour && chip.checked ? 30 : 14, 14);
            // The pixmap is sized in device pixels and drawn on in logical ones. With both parts
            // it is 30 wide: the swatch takes 0 to 12, the tick 16 to 30. At a ratio of 2 that
            // makes 60 by 28 device pixels. With one part alone, 14 by 14 is enough.
            QPixmap both(size * ratio);
            both.setDevicePixelRatio(ratio);
            // A new pixmap holds undefined pixels, so it is cleared before the parts are drawn.
            both.fill(Qt::transparent);
            QPainter painter(&both);
            if (chip.colour)
                painter.drawPixmap(QPointF(0, 1), colour_dot(*chip.colour, dark_).pixmap(QSize(12, 12), ratio));
            if (chip.checked && icons_)
                painter.drawPixmap(QPointF(chip.colour ? 16 : 0, 0),
                                   kit::render_icon(*icons_, "icons/check.svg", foreground_, 14, ratio));
            // The drawing is ended before the pixmap is copied into the icon, as a painter should
            // not be active on it then.
            painter.end();
            button->setIconSize(size);
            button->setIcon(QIcon(both));
        }
        // A chip leaves the keyboard in the comment input, where Ctrl+Enter adds the comment.
        button->setFocusPolicy(Qt::NoFocus);
        // The id prefix tells the two cards apart: a chip for a new comment changes the picked
        // tags, the other kind tags a stored comment.
        const bool fresh = chip.id == "new-comment-tag";
        const std::string tag = chip.tag;
        // Fixed when the chip is made, unlike the ids of the buttons above, which are read at the
        // click. That is why apply has the chips made again when the comment changes, even if
        // their tags and ticks are the same.
        const std::uint32_t id = model_.comment;
        connect(button, &QPushButton::clicked, this, [this, fresh, tag, id] {
            if (!run) return;
            if (fresh)
                run([tag](WindowState& view, const Services& services) { pick_new_comment_tag(view, services, tag); });
            else
                run([id, tag](WindowState& view, const Services& services) {
                    tag_text_comment(view, services, id, tag);
                });
        });
        chips_row_->addWidget(button);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        button->show();
        chip_widgets_.push_back(button);
    }
}

// Brings the widgets in line with the model and with the texts held outside. The order matters at
// the start: what has changed is found against the old members before they are overwritten, and
// fill_chips comes after them because it reads the new ones.
void CommentsPanelWidget::apply(const CommentsPanelModel& model, const std::string& comment_text,
                                const std::string& reply_text, const kit::Theme& theme, const kit::AssetSource& icons) {
    applying_ = true;
    // Must be compared before model_ is replaced in the next step, or it would be false every
    // time.
    const bool comment_changed = model.comment != model_.comment;
    model_ = model;
    // Kept by address for fill_chips, so the source of the icons has to live as long as the chips
    // may be drawn from it.
    icons_ = &icons;
    const kit::Rgba foreground = theme.colour("foreground");
    divider_ = theme.colour("border");
    // The chips have their colours baked into style sheets and pixmaps, so a change of the
    // foreground or of light and dark means making them again.
    const bool repaint = foreground != foreground_ || dark_ != (theme.mode == kit::ThemeMode::Dark);
    foreground_ = foreground;
    dark_ = theme.mode == kit::ThemeMode::Dark;
    const qreal ratio = devicePixelRatioF();
    const auto paint = [&](QPushButton* button, std::string_view path) {
        button->setIcon(QIcon(kit::render_icon(icons, path, foreground, 16, ratio)));
    };
    paint(previous_, "icons/chevron-up.svg");
    paint(next_, "icons/chevron-down.svg");
    paint(delete_, "icons/trash.svg");
    paint(close_, "icons/x.svg");
    paint(add_, "icons/message-square.svg");
    const bool fresh = model.kind == CommentsPanelModel::Kind::NewComment;
    // The quoted words, or the meta text (its leading " · " left out), stand under the title.
    title_->setText(utf8_text(model.title));
    constexpr std::string_view kJoin = " \u00b7 ";
    // Takes the separator off by its length in bytes, not in characters: " · Ann" becomes "Ann". A
    // new comment's quoted words are left alone, even if they should begin the same way.
    const std::string detail =
        !fresh && model.detail.starts_with(kJoin) ? model.detail.substr(kJoin.size()) : model.detail;
    detail_->setText(utf8_text(detail));
    detail_->setVisible(!detail.empty());
    cancel_->setVisible(fresh);
    add_->setVisible(fresh);
    for (QWidget* widget : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_),
                            static_cast<QWidget*>(resolved_), static_cast<QWidget*>(delete_)})
        widget->setVisible(!fresh);
    close_->setVisible(!fresh && model.closable);
    // Setting the box from code does not emit clicked, so no task is sent.
    resolved_->setChecked(model.resolved);
    // Forgetting the remembered list makes any chips in the model count as changed, so fill_chips
    // builds them again with the new colours or the new comment's id.
    if (repaint || comment_changed) chip_models_.clear();
    fill_chips(model.chips);
    chips_->setVisible(!model.chips.empty());
    reply_row_->setVisible(!fresh);
    QStringList replies;
    for (const std::string& reply : model.replies) replies.push_back(utf8_text(reply));
    // One reply to a line; in plain text a line break shows as one.
    replies_->setText(replies.join('\n'));
    replies_->setVisible(!fresh && !replies.isEmpty());
    // Written just when it differs, because setPlainText moves the cursor to the start and clears
    // the undo history. While the user types, the text given back is normally the same and the
    // editor is left alone.
    if (comment_input_->toPlainText().toStdString() != comment_text)
        comment_input_->setPlainText(utf8_text(comment_text));
    if (reply_input_->text().toStdString() != reply_text) reply_input_->setText(utf8_text(reply_text));
    // From here on, a change of the text counts as typing again.
    applying_ = false;
}

// Builds the row once; apply later sets the words and which controls show. The label takes the
// spare width and the controls follow in the order of the list below.
CommentsBar::CommentsBar(QWidget* parent) : QWidget(parent) {
    setObjectName("comments-bar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPanelGap);
    text_ = new QLabel(this);
    text_->setObjectName("comments-summary");
    text_->setProperty("kitRole", "muted");
    // One line, whatever it says: the bar is as tall with no comment as
    // with many, and the page under it stays where it is.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Its room changes as the buttons beside it come and go, not only with the bar's width.
    text_->installEventFilter(this);
    // The stretch gives the label all the width the controls leave, and that is the room fit_text
    // measures.
    row->addWidget(text_, 1);
    show_resolved_ = new QCheckBox("Resolved", this);
    show_resolved_->setObjectName("show-resolved");
    show_resolved_->setToolTip("Show the resolved comments too");
    previous_ = ghost_icon_button(this, "comments-prev", "Previous comment (Ctrl+Alt+Up)");
    next_ = ghost_icon_button(this, "comments-next", "Next comment (Ctrl+Alt+Down)");
    copy_ = panel_text_button(this, "copy-brief", "Copy for AI");
    copy_->setToolTip(QString::fromUtf8(kCopyBriefTooltip.data(), static_cast<int>(kCopyBriefTooltip.size())));
    // The controls that come with the first comment keep their room before it.
    for (QWidget* widget : {static_cast<QWidget*>(show_resolved_), static_cast<QWidget*>(previous_),
                            static_cast<QWidget*>(next_), static_cast<QWidget*>(copy_)}) {
        // sizePolicy returns a copy, so the changed policy has to be set back on the widget.
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        row->addWidget(widget);
    }
    // `on` is the state after the click, and the task sets that state rather than toggling. The
    // box keeps its new tick until the next apply sets it from the model.
    connect(show_resolved_, &QCheckBox::clicked, this, [this](bool on) {
        if (run)
            run([on](WindowState& view, const Services& services) { set_comments_show_resolved(view, services, on); });
    });
    connect(previous_, &QPushButton::clicked, this, [this] {
        if (run) run([](WindowState& view, const Services& services) { step_comments(view, services, false); });
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        if (run) run([](WindowState& view, const Services& services) { step_comments(view, services, true); });
    });
    connect(copy_, &QPushButton::clicked, this, [this] {
        if (run) run(copy_comments_brief);
    });
}

// The base class comes first, then the text is fitted to the new width.
void CommentsBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_text();
}

// Just watches: the resize is passed on whether or not the text was fitted.
bool CommentsBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::Resize) fit_text();
    return QWidget::eventFilter(watched, event);
}

// Tries the whole text and then the shorter forms, longest first, and takes the first that fits.
// With forms 500, 300 and 100 wide and room for 350, the second is shown and the whole text
// becomes the tooltip.
void CommentsBar::fit_text() {
    const QFontMetrics metrics = text_->fontMetrics();
    // Before the first layout the label may have no width; the room is kept at 1 or more.
    const int room = std::max(1, text_->contentsRect().width());
    QString shown;
    for (const QString& form : QStringList{full_text_} + shorter_)
        if (metrics.horizontalAdvance(form) <= room) {
            shown = form;
            break;
        }
    // No form fitted, so the last and shortest is cut off with an ellipsis, or the whole text if
    // there are no shorter forms.
    if (shown.isNull())
        shown = metrics.elidedText(shorter_.isEmpty() ? full_text_ : shorter_.back(), Qt::ElideRight, room);
    // This runs on every resize and every apply, so the label and the tooltip are written just
    // when they differ.
    if (text_->text() != shown) text_->setText(shown);
    // The whole text needs no tooltip repeating it; a shortened or cut one does.
    const QString tooltip = shown == full_text_ ? QString() : full_text_;
    if (text_->toolTip() != tooltip) text_->setToolTip(tooltip);
}

// Both texts must be in place before fit_text, which reads them from the members and not from the
// model.
void CommentsBar::apply(const CommentsBarModel& model, const kit::Theme& theme, const kit::AssetSource& icons) {
    full_text_ = utf8_text(model.text);
    shorter_.clear();
    for (const std::string& form : model.shorter) shorter_.push_back(utf8_text(form));
    fit_text();
    show_resolved_->setVisible(model.show_resolved_visible);
    show_resolved_->setChecked(model.show_resolved);
    for (QWidget* widget :
         {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_), static_cast<QWidget*>(copy_)})
        widget->setVisible(model.buttons);
    // The button can be visible and disabled at once: with comments that are all resolved there is
    // nothing open to copy.
    copy_->setEnabled(model.copy_enabled);
    const kit::Rgba colour = theme.colour("foreground");
    // Drawing the icons is the costly part, so it is skipped while the colour is the same.
    // Whatever must follow the model on every call belongs above this return.
    if (icon_colour_ == colour) return;
    icon_colour_ = colour;
    const qreal ratio = devicePixelRatioF();
    previous_->setIcon(QIcon(kit::render_icon(icons, "icons/chevron-up.svg", colour, 16, ratio)));
    next_->setIcon(QIcon(kit::render_icon(icons, "icons/chevron-down.svg", colour, 16, ratio)));
    copy_->setIcon(QIcon(kit::render_icon(icons, "icons/copy.svg", colour, 16, ratio)));
}

}  // namespace vantorel
