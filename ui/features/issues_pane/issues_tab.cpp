/*
 * Draws the issues tab with Qt widgets and reports what the user does through callbacks, without
 * changing any issue itself. The toolbar, the list area and the editor are built once; after that,
 * apply compares each new model with the last one drawn and touches what differs, recreating the
 * rows and links when they changed. Clicks and typing go out through on_button, on_input and
 * fill_menu, and their effect comes back as a later model. Text being typed must survive such a
 * redraw, so the inputs are refilled just when the model's own text moved or another issue is
 * shown.
 */
#include "ui/features/issues_pane/issues_tab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <initializer_list>
#include <tuple>
#include <utility>

#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/widgets.h"

namespace vantorel {

namespace {

using kit::pixel_font;

// The editor's box is never taller than this; its content scrolls within.
constexpr int kDetailsHeight = 460;

QString text(const std::string& s) { return QString::fromStdString(s); }

// The palette is copied, changed and set back, since a widget's own palette can't be edited in
// place. IssueRow reads the same colour role again when it fades its labels.
void set_colour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* small_label(QWidget* parent, const QColor& colour, bool wrap) {
    auto* label = new QLabel(parent);
    label->setFont(pixel_font(parent->font(), 12, false));
    label->setWordWrap(wrap);
    set_colour(label, colour);
    return label;
}

QPushButton* ghost_button(QWidget* parent, const char* id, const char* tooltip) {
    auto* button = new QPushButton(parent);
    button->setObjectName(id);
    button->setProperty("kitStyle", "ghost");
    button->setFixedSize(22, 22);
    button->setToolTip(tooltip);
    return button;
}

// The id becomes the object name and nothing is connected here: callers wire the click, and the
// drift buttons read their id back from that name.
QPushButton* small_button(QWidget* parent, const char* id, const char* label) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(id);
    button->setFont(pixel_font(parent->font(), 12, false));
    button->setStyleSheet("QPushButton { padding: 2px 8px; }");
    return button;
}

// A small caption over the input, added to the layout.
void caption(QWidget* parent, QVBoxLayout* into, const char* words, QWidget* input) {
    auto* box = new QVBoxLayout();
    box->setSpacing(2);
    auto* label = new QLabel(words, parent);
    label->setProperty("kitRole", "muted");
    label->setFont(pixel_font(parent->font(), 12, false));
    box->addWidget(label);
    box->addWidget(input);
    // The box is a loose layout until this call, which hands it over to the outer layout.
    into->addLayout(box);
}

// The input shows the model's text when the model changed it: what the user
// types is kept while the model still holds what it held.
void sync_line(QLineEdit* input, const PaneInput& before, const PaneInput& now, bool force) {
    input->setPlaceholderText(text(now.placeholder));
    // The first test asks whether the model moved, the second spares the cursor when the text is
    // already right. If the model holds "Rent" and the user types "Rent cap", a frame still
    // holding "Rent" changes nothing; when the model becomes "Rent cap" too, the texts are equal
    // and the cursor stays where it was.
    if ((force || now.text != before.text) && input->text() != text(now.text)) {
        // setText does not emit textEdited, the signal the tab listens to, so filling a line is
        // not reported as typing.
        input->setText(text(now.text));
        input->setCursorPosition(0);
    }
}

// An issue's row: its label and details, a "changed" tag for an agreed
// clause that changed, its status; the open issue on the active background.
class IssueRow final : public kit::HoverRow {
public:
    // The row keeps its own copies of the model and theme, as it is painted and clicked long after
    // the constructor's arguments are gone. It is not updated later: a changed model gets new
    // rows.
    IssueRow(QWidget* parent, IssueRowModel model, const kit::Theme& theme)
        : HoverRow(parent), model_(std::move(model)), theme_(theme) {
        setObjectName(text(model_.id));
        setMinimumHeight(40);
        // The whole label and details, which the narrow panel may cut.
        setToolTip(text(model_.details.empty() ? model_.label : model_.label + "\n" + model_.details));
        setCursor(Qt::PointingHandCursor);
        // A click takes the focus, so that an input being typed in is left,
        // and written, before another issue fills it.
        setFocusPolicy(Qt::ClickFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 2, 6, 2);
        row->setSpacing(6);
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        auto* label = new kit::ElidedLabel(model_.label, this);
        label->setFont(pixel_font(font(), 13, model_.high));
        auto* details = new kit::ElidedLabel(model_.details, this);
        details->setFont(pixel_font(font(), 12, false));
        set_colour(details, kit::theme_colour(theme_, "muted.foreground"));
        column->addWidget(label);
        column->addWidget(details);
        row->addLayout(column, 1);
        // Tags join the row in the order of the calls, so "changed" stands to the left of the
        // status. The label is returned so that the caller can name it and give it a tooltip.
        const auto badge = [&](const std::string& words, const QColor& colour, const QColor& outline) {
            auto* tag = new QLabel(text(words), this);
            tag->setFont(pixel_font(font(), 12, false));
            tag->setFixedHeight(18);
            tag->setStyleSheet(
                QString("QLabel { color: %1; border: 1px solid %2; border-radius: %3px; padding: 0 6px; }")
                    .arg(colour.name(), outline.name())
                    .arg(theme_.radius));
            row->addWidget(tag);
            return tag;
        };
        if (model_.changed) {
            const QColor warning = kit::theme_colour(theme_, "warning.background");
            QLabel* tag = badge("changed", warning, warning);
            tag->setObjectName(text(fmt::format("issue-drift-{}", model_.issue)));
            tag->setToolTip(text(model_.changed_tooltip));
        }
        if (!model_.status.empty())
            badge(model_.status, kit::theme_colour(theme_, "muted.foreground"), kit::theme_colour(theme_, "border"));
        // Has to come last, because findChildren sees just the labels that exist by now. Each one
        // keeps its own colour and gets an opacity of 0.6, so muted text stays distinct from the
        // label above it.
        if (model_.faded)
            for (QLabel* child : findChildren<QLabel*>()) {
                QColor colour = child->palette().color(QPalette::WindowText);
                colour.setAlphaF(0.6);
                set_colour(child, colour);
            }
    }

    // Receives the issue's id, not the row's position, so a reordered list can't send a click to
    // the wrong issue. While it is unset, clicks do nothing.
    std::function<void(std::uint32_t)> on_click;

protected:
    // Paints just the background; the labels are child widgets and draw themselves on top. An open
    // row that is also hovered keeps the active colour, as `open` is tested first.
    void paintEvent(QPaintEvent*) override {
        if (!hovered() && !model_.open) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect(), theme_.radius, theme_.radius);
        painter.fillPath(shape,
                         kit::theme_colour(theme_, model_.open ? "list.active.background" : "list.hover.background"));
    }
    void clicked(Qt::KeyboardModifiers) override {
        if (on_click) on_click(model_.issue);
    }

private:
    IssueRowModel model_;
    kit::Theme theme_;
};

// A link of the open issue: what it links and between which versions, and
// the linked words; a click shows the change.
class LinkRow final : public kit::HoverRow {
public:
    LinkRow(QWidget* parent, IssueLinkModel model, const kit::Theme& theme)
        : HoverRow(parent), model_(std::move(model)), theme_(theme) {
        setObjectName(text(model_.id));
        setToolTip("Open the comparison and go to the change");
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::ClickFocus);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 2, 4, 2);
        column->setSpacing(0);
        auto* line = new kit::ElidedLabel(model_.line, this);
        line->setFont(pixel_font(font(), 12, false));
        set_colour(line, kit::theme_colour(theme_, "link"));
        auto* words = new kit::ElidedLabel(model_.text, this);
        words->setFont(pixel_font(font(), 12, false));
        set_colour(words, kit::theme_colour(theme_, "muted.foreground"));
        column->addWidget(line);
        // The second line is left out when the link has no words, so such a row takes the height
        // of one line.
        if (!model_.text.empty()) column->addWidget(words);
    }

    // Receives the link's index within the open issue, so it has a meaning just while that issue
    // stays open.
    std::function<void(std::size_t)> on_click;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hovered()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect(), theme_.radius, theme_.radius);
        painter.fillPath(shape, kit::theme_colour(theme_, "list.hover.background"));
    }
    void clicked(Qt::KeyboardModifiers) override {
        if (on_click) on_click(model_.index);
    }

private:
    IssueLinkModel model_;
    kit::Theme theme_;
};

QPlainTextEdit* multi_line_input(QWidget* parent, const char* id) {
    auto* input = new QPlainTextEdit(parent);
    input->setObjectName(id);
    // Tab leaves the input, as in the one-line fields; Enter is a new line.
    input->setTabChangesFocus(true);
    // With no sideways scrolling, long text wraps and the box gains height through IssuesTab::grow
    // instead.
    input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return input;
}

}  // namespace

// Builds the widgets empty; the texts that depend on issues, the icons and the theme's colours
// arrive with the first call of apply.
IssuesTab::IssuesTab(QWidget* parent, const kit::AssetSource& assets) : QWidget(parent), assets_(assets) {
    setObjectName("issues-tab");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    toolbar_ = new QWidget(this);
    // A plain QBoxLayout rather than a QHBoxLayout, because fit_toolbar turns its direction when
    // the panel is narrow.
    auto* tools = new QBoxLayout(QBoxLayout::LeftToRight, toolbar_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(4);
    hide_closed_ = new QCheckBox("Hide closed", toolbar_);
    hide_closed_->setObjectName("issues-hide-closed");
    hide_closed_->setFont(pixel_font(font(), 12, false));
    // The mark is drawn from the model: a click asks, the next frame shows.
    QObject::connect(hide_closed_, &QCheckBox::clicked, this, [this] {
        // Qt has already flipped the mark when this runs, so it is put back to the model's value
        // before the click is reported. setChecked does not emit clicked, so this doesn't call
        // itself again.
        hide_closed_->setChecked(model_.toolbar.hide_closed);
        if (on_button) on_button("issues-hide-closed", 0);
    });
    tools->addWidget(hide_closed_, 0, Qt::AlignLeft);
    tools->addStretch(1);
    export_ = small_button(toolbar_, "issues-export", "Export");
    drop_down(export_, "issues-export");
    new_ = small_button(toolbar_, "issues-new", "New issue");
    QObject::connect(new_, &QPushButton::clicked, this, [this] {
        if (on_button) on_button("issues-new", 0);
    });
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(4);
    buttons->addStretch(1);
    buttons->addWidget(export_);
    buttons->addWidget(new_);
    tools->addLayout(buttons);
    column->addWidget(toolbar_);

    list_ = new QScrollArea(this);
    list_->setObjectName("issues-list");
    // The rows follow the panel's width, and with the sideways bar off their labels are cut short
    // rather than scrolled.
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget(list_);
    rows_layout_ = new QVBoxLayout(rows_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(2);
    list_->setWidget(rows_);
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_, 1);

    details_scroll_ = new QScrollArea(this);
    details_scroll_->setWidgetResizable(true);
    details_scroll_->setFrameShape(QFrame::NoFrame);
    details_scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    details_scroll_->setMaximumHeight(kDetailsHeight);
    details_scroll_->setWidget(build_details(details_scroll_));
    details_scroll_->viewport()->setAutoFillBackground(false);
    // Kept hidden until apply gets a model whose details are visible.
    details_scroll_->hide();
    column->addWidget(details_scroll_);
}

// The list below has to name the same six inputs that build_details wires; an input added there
// belongs here and in eventFilter as well.
IssuesTab::~IssuesTab() {
    // Qt takes the inputs down after this object's members are gone, and
    // they tell of their text and focus as they go: they are cut off first.
    for (QWidget* input :
         std::initializer_list<QWidget*>{topic_, clause_, owner_, our_position_, their_position_, note_}) {
        // Focus changes arrive through the event filter and text changes through the connections,
        // so both ways have to be closed.
        input->removeEventFilter(this);
        QObject::disconnect(input, nullptr, this, nullptr);
    }
}

// Lays the editor out from top to bottom and wires the six text inputs at the end, when all of
// them exist. The returned frame goes into the scroll area, which takes ownership of it.
QWidget* IssuesTab::build_details(QWidget* parent) {
    details_ = new QFrame(parent);
    details_->setObjectName("issue-details");
    auto* column = new QVBoxLayout(details_);
    column->setContentsMargins(0, 8, 2, 4);
    column->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(2);
    title_ = new QLabel(details_);
    title_->setObjectName("issue-details-title");
    title_->setFont(pixel_font(font(), 14, true));
    // The title's own width is ignored, so a long topic can't force the panel wider than the user
    // made it.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(title_, 1);
    actions_ = ghost_button(details_, "issue-actions", "More");
    drop_down(actions_, "issue-actions");
    close_ = ghost_button(details_, "issue-details-close", "Close the details");
    QObject::connect(close_, &QPushButton::clicked, this, [this] {
        // The issue is read from the model at the moment of the click, so this one button serves
        // whichever issue is open by then.
        if (on_button) on_button("issue-details-close", model_.details.issue);
    });
    header->addWidget(actions_);
    header->addWidget(close_);
    column->addLayout(header);

    // The colour given here is provisional: apply replaces it with the muted one as soon as it has
    // a theme.
    dates_ = small_label(details_, palette().color(QPalette::WindowText), false);
    dates_->setObjectName("issue-dates");
    column->addWidget(dates_);

    drift_ = new QFrame(details_);
    drift_->setObjectName("issue-drift-box");
    auto* drift = new QVBoxLayout(drift_);
    drift->setContentsMargins(6, 6, 6, 6);
    drift->setSpacing(4);
    drift_headline_ = small_label(drift_, palette().color(QPalette::WindowText), true);
    drift_headline_->setFont(pixel_font(font(), 12, true));
    drift_agreed_ = small_label(drift_, palette().color(QPalette::WindowText), true);
    drift_now_ = small_label(drift_, palette().color(QPalette::WindowText), true);
    drift->addWidget(drift_headline_);
    drift->addWidget(drift_agreed_);
    drift->addWidget(drift_now_);
    auto* drift_buttons = new QHBoxLayout();
    drift_buttons->setSpacing(4);
    reopen_ = small_button(drift_, "issue-drift-reopen", "Re-open");
    reopen_->setToolTip("Give the issue the first open status again");
    accept_ = small_button(drift_, "issue-drift-accept", "Accept new wording");
    accept_->setToolTip("Keep the status and take the new wording as the agreed one");
    // Both buttons share one handler; the id is copied into it, so each click reports its own
    // button's name with the open issue.
    for (QPushButton* button : {reopen_, accept_}) {
        const std::string id = button->objectName().toStdString();
        QObject::connect(button, &QPushButton::clicked, this, [this, id] {
            if (on_button) on_button(id, model_.details.issue);
        });
        drift_buttons->addWidget(button);
    }
    drift_buttons->addStretch(1);
    drift->addLayout(drift_buttons);
    column->addWidget(drift_);

    topic_ = new QLineEdit(details_);
    topic_->setObjectName("issue-topic");
    caption(details_, column, "Topic", topic_);

    auto* buttons_box = new QWidget(details_);
    auto* buttons = new kit::FlowLayout(buttons_box, 4);
    // The order matters: apply_details fills these buttons by position from the model's list, so a
    // change here needs the same change there.
    for (const char* id : {"issue-status", "issue-priority", "issue-response", "issue-document"}) {
        QPushButton* button = small_button(buttons_box, id, "");
        button->setProperty("kitMenu", true);
        drop_down(button, id);
        buttons->addWidget(button);
        menu_buttons_.push_back(button);
    }
    column->addWidget(buttons_box);

    auto* clause_line = new QHBoxLayout();
    clause_line->setSpacing(8);
    clause_ = new QLineEdit(details_);
    clause_->setObjectName("issue-clause");
    auto* clause_box = new QVBoxLayout();
    caption(details_, clause_box, "Clause", clause_);
    // The owner's column is a widget and not a bare layout, because a fixed width can be set on a
    // widget; the clause takes the rest of the line.
    auto* owner_box = new QWidget(details_);
    owner_box->setFixedWidth(110);
    auto* owner_column = new QVBoxLayout(owner_box);
    owner_column->setContentsMargins(0, 0, 0, 0);
    owner_ = new QLineEdit(owner_box);
    owner_->setObjectName("issue-owner");
    caption(owner_box, owner_column, "Owner", owner_);
    clause_line->addLayout(clause_box, 1);
    clause_line->addWidget(owner_box);
    column->addLayout(clause_line);

    our_position_ = multi_line_input(details_, "issue-our-position");
    their_position_ = multi_line_input(details_, "issue-their-position");
    note_ = multi_line_input(details_, "issue-note");
    caption(details_, column, "Our position", our_position_);
    caption(details_, column, "Their position", their_position_);
    caption(details_, column, "Note", note_);

    auto* changes = small_label(details_, palette().color(QPalette::WindowText), false);
    changes->setText("Changes");
    changes->setProperty("kitRole", "muted");
    column->addWidget(changes);
    no_links_ = small_label(details_, palette().color(QPalette::WindowText), true);
    no_links_->setProperty("kitRole", "muted");
    column->addWidget(no_links_);
    // The links have a container of their own, so that rebuild_links can empty and hide it without
    // touching the rest of the editor.
    links_ = new QWidget(details_);
    links_layout_ = new QVBoxLayout(links_);
    links_layout_->setContentsMargins(0, 0, 0, 0);
    links_layout_->setSpacing(2);
    column->addWidget(links_);

    const std::pair<QLineEdit*, IssueField> lines[] = {
        {topic_, IssueField::Topic}, {clause_, IssueField::Clause}, {owner_, IssueField::Owner}};
    for (const auto& [input, field] : lines) {
        input->installEventFilter(this);
        // textEdited is emitted for the user's typing and not for setText, so these lines need no
        // `applying_` guard as the larger inputs do.
        QObject::connect(input, &QLineEdit::textEdited, this, [this, field](const QString& typed) {
            report(field, IssueInputEvent::Kind::Changed, typed.toStdString());
        });
        // Enter is reported for the one-line inputs alone; in the larger ones it starts a new
        // line.
        QObject::connect(input, &QLineEdit::returnPressed, this,
                         [this, field] { report(field, IssueInputEvent::Kind::Enter); });
    }
    const std::pair<QPlainTextEdit*, IssueField> areas[] = {{our_position_, IssueField::OurPosition},
                                                            {their_position_, IssueField::TheirPosition},
                                                            {note_, IssueField::Note}};
    for (const auto& [input, field] : areas) {
        input->installEventFilter(this);
        // textChanged is also emitted when apply_details sets the text, and `applying_` keeps that
        // from being reported as typing. The box is sized before that test, so it fits text from
        // either source.
        QObject::connect(input, &QPlainTextEdit::textChanged, this, [this, input = input, field = field] {
            grow(input);
            if (!applying_) report(field, IssueInputEvent::Kind::Changed, input->toPlainText().toStdString());
        });
        // Gives the empty input its starting height, as no text change has happened yet.
        grow(input);
    }
    return details_;
}

// Compares with `note_`, so all three larger inputs must be assigned before the first call;
// build_details creates them before it wires any.
void IssuesTab::grow(QPlainTextEdit* input) {
    // A position is seldom one line: its box shows two from the start.
    kit::grow_to_text(input, input == note_ ? 1 : 2, 5);
}

// Enter and Blur come without text: what was typed has already gone out with the Changed events
// before them.
void IssuesTab::report(IssueField field, IssueInputEvent::Kind kind, std::string typed) {
    if (on_input) on_input(field, {kind, std::move(typed)});
}

// Watches the six inputs for two events, loss of focus and a new size, and passes every event on
// to the base class, so the inputs still handle them as usual.
bool IssuesTab::eventFilter(QObject* watched, QEvent* event) {
    const std::pair<QObject*, IssueField> inputs[] = {
        {topic_, IssueField::Topic},
        {clause_, IssueField::Clause},
        {owner_, IssueField::Owner},
        {our_position_, IssueField::OurPosition},
        {their_position_, IssueField::TheirPosition},
        {note_, IssueField::Note},
    };
    for (const auto& [input, field] : inputs) {
        if (watched != input) continue;
        // The reason for losing the focus isn't looked at, so moving to another window or opening
        // a popup menu counts as leaving the input too.
        if (event->type() == QEvent::FocusOut) {
            // Left, a long text shows from its start again.
            if (auto* line = qobject_cast<QLineEdit*>(input)) line->setCursorPosition(0);
            report(field, IssueInputEvent::Kind::Blur);
        }
        // A new width wraps the text differently: three lines may become four in a narrower panel,
        // so the height is worked out again.
        if (event->type() == QEvent::Resize)
            if (auto* area = qobject_cast<QPlainTextEdit*>(input)) grow(area);
    }
    return QWidget::eventFilter(watched, event);
}

// The menu belongs to the button and is used again for each opening; the id tells fill_menu which
// entries are wanted.
void IssuesTab::drop_down(QPushButton* button, const std::string& id) {
    auto* menu = new QMenu(button);
    menu->setObjectName(text(id + "-popup"));
    // Opened without a loop of its own, so that the window goes on drawing
    // and taking events (and a test's tools can reach the items).
    QObject::connect(button, &QPushButton::clicked, this, [this, button, menu, id] {
        // Emptied and filled at each click, so the entries match the issue as it is now and not as
        // it was when the button was made.
        menu->clear();
        // Exporting concerns the whole list, so it passes 0; the other menus pass the id of the
        // open issue.
        if (fill_menu) fill_menu(id, id == "issues-export" ? 0 : model_.details.issue, *menu);
        // Without entries, for example when the issue is gone, nothing pops up. Otherwise the menu
        // opens at the button's lower left corner.
        if (!menu->isEmpty()) menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

// Safe to call for every frame: an unchanged model and colour return at once. The steps depend on
// their order, since the differences are worked out against the old model before it is replaced.
void IssuesTab::apply(const IssuesTabModel& model, const kit::Theme& theme) {
    const kit::Rgba colour = theme.colour("foreground");
    if (drawn_ && model == model_ && colour == colour_) return;
    // A new foreground colour is taken as a new theme and handled like the first drawing, so
    // icons, style sheets, rows and links are all made again.
    const bool first = !drawn_ || colour != colour_;
    const bool rows_changed = first || model.rows != model_.rows || model.message != model_.message;
    const bool links_changed = first || model.details.links != model_.details.links;
    // The old model is kept for apply_details, which needs the previous texts to tell a change of
    // the model from the user's typing. From here on `model_` is the new one, and the helpers
    // below read it.
    const IssuesTabModel before = std::exchange(model_, model);
    drawn_ = true;
    colour_ = colour;
    if (first) {
        // The icons are rendered as pixels, so they need the screen's scale to come out sharp.
        const qreal ratio = devicePixelRatioF();
        export_->setIcon(QIcon(kit::render_icon(assets_, "icons/file-text.svg", colour, 14, ratio)));
        new_->setIcon(QIcon(kit::render_icon(assets_, "icons/flag.svg", colour, 14, ratio)));
        actions_->setIcon(QIcon(kit::render_icon(assets_, "icons/ellipsis.svg", colour, 14, ratio)));
        close_->setIcon(QIcon(kit::render_icon(assets_, "icons/x.svg", colour, 14, ratio)));
        // Called after the icons are set, because they widen the buttons and so change the width
        // the toolbar needs.
        fit_toolbar();
        const QColor muted = kit::theme_colour(theme, "muted.foreground");
        // By a style sheet of their own: the details' style sheet below
        // would put the palette's colour back on its labels.
        for (QLabel* label : {dates_, drift_agreed_, drift_now_})
            label->setStyleSheet(QString("color: %1;").arg(muted.name()));
        drift_headline_->setStyleSheet(
            QString("color: %1;").arg(kit::theme_colour(theme, "warning.background").name()));
        drift_->setStyleSheet(QString("QFrame#issue-drift-box { border: 1px solid %1; border-radius: %2px; }")
                                  .arg(kit::theme_colour(theme, "warning.background").name())
                                  .arg(theme.radius));
        details_->setStyleSheet(QString("QFrame#issue-details { border-top: 1px solid %1; }")
                                    .arg(kit::theme_colour(theme, "border").name()));
    }
    toolbar_->setVisible(model.readable);
    hide_closed_->setChecked(model.toolbar.hide_closed);
    export_->setEnabled(model.toolbar.export_enabled);
    export_->setToolTip(text(model.toolbar.export_tooltip));
    // Rows are made again just when they or the message differ, so a change in the open issue's
    // note alone leaves the list and its widgets as they are.
    if (rows_changed) rebuild_rows(theme);
    apply_details(before.details, first, theme);
    if (links_changed) rebuild_links(theme);
    // Comes after the filling, so the editor appears with the new issue's content and not with the
    // last one's.
    details_scroll_->setVisible(model.readable && model.details.visible);
}

// Each new width may cross the point where the toolbar has to change its direction.
void IssuesTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_toolbar();
}

void IssuesTab::fit_toolbar() {
    // The buttons go under the check box when the panel is too narrow for
    // the three side by side, rather than each showing cut.
    auto* tools = static_cast<QBoxLayout*>(toolbar_->layout());
    // Adds the three preferred widths and three gaps. With widths of 90, 80 and 95 and a spacing
    // of 4 that is 265 + 12 = 277: a tab 277 wide keeps one line, one of 276 stacks them.
    const int needed = hide_closed_->sizeHint().width() + export_->sizeHint().width() + new_->sizeHint().width() +
                       3 * tools->spacing();
    tools->setDirection(needed <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void IssuesTab::apply_details(const IssueDetailsModel& before, bool first, const kit::Theme&) {
    const IssueDetailsModel& now = model_.details;
    // Visibility counts as well as the id, so closing an issue and opening the same one again
    // refills the inputs from the model and drops text left over in them.
    const bool another = first || before.issue != now.issue || before.visible != now.visible;
    // Another issue is shown from its header down, whatever the last one was scrolled to.
    if (another) details_scroll_->verticalScrollBar()->setValue(0);
    title_->setText(text(now.title));
    dates_->setText(text(now.dates));
    // The box's labels are filled just when there is a drift; otherwise they keep old words, which
    // stay unseen with the hidden box.
    drift_->setVisible(now.drift.has_value());
    if (now.drift) {
        drift_headline_->setText(text(now.drift->headline));
        drift_agreed_->setText(text(now.drift->agreed));
        drift_agreed_->setVisible(!now.drift->agreed.empty());
        drift_now_->setText(text(now.drift->now));
        drift_now_->setVisible(!now.drift->now.empty());
    }
    // Buttons and model entries are paired by position, and buttons without an entry are hidden.
    // With three entries, the fourth button, "issue-document", disappears.
    for (std::size_t i = 0; i < menu_buttons_.size(); ++i) {
        const bool shown = i < now.buttons.size();
        menu_buttons_[i]->setVisible(shown);
        if (!shown) continue;
        menu_buttons_[i]->setText(text(now.buttons[i].label));
        menu_buttons_[i]->setToolTip(text(now.buttons[i].tooltip));
    }
    sync_line(topic_, before.topic, now.topic, another);
    sync_line(clause_, before.clause, now.clause, another);
    sync_line(owner_, before.owner, now.owner, another);
    // Must be on around every setPlainText below and off again afterwards: left on, the user's
    // typing in these inputs would no longer be reported.
    applying_ = true;
    const std::tuple<QPlainTextEdit*, const PaneInput*, const PaneInput*> areas[] = {
        {our_position_, &before.our_position, &now.our_position},
        {their_position_, &before.their_position, &now.their_position},
        {note_, &before.note, &now.note},
    };
    for (const auto& [input, was, is] : areas) {
        input->setPlaceholderText(text(is->placeholder));
        // The same rule as in sync_line. Setting equal text again would move the cursor to the
        // start and clear the undo history while the user is typing.
        if ((another || is->text != was->text) && input->toPlainText() != text(is->text))
            input->setPlainText(text(is->text));
    }
    applying_ = false;
    no_links_->setText(text(now.no_links));
    no_links_->setVisible(!now.no_links.empty());
}

// Empties the layout and fills it again from the model. takeAt gives up just the layout's item, so
// the item and its widget are released separately; the stretch at the end has no widget, hence the
// test.
void IssuesTab::rebuild_rows(const kit::Theme& theme) {
    while (QLayoutItem* item = rows_layout_->takeAt(0)) {
        // Deleted later and not at once, so that a row whose own click led to this redraw still
        // exists until its handler has returned.
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    if (!model_.message.empty()) {
        QLabel* message = small_label(rows_, kit::theme_colour(theme, "muted.foreground"), true);
        message->setObjectName("issues-message");
        message->setText(text(model_.message));
        message->setContentsMargins(2, 4, 2, 4);
        rows_layout_->addWidget(message);
    }
    for (const IssueRowModel& issue : model_.rows) {
        auto* row = new IssueRow(rows_, issue, theme);
        row->on_click = [this](std::uint32_t id) {
            if (on_button) on_button("issue-row", id);
        };
        rows_layout_->addWidget(row);
    }
    // Takes up the height left over, so that a few rows sit at the top instead of spreading out.
    // It has to be added last, and the loop above removes it at the next rebuild.
    rows_layout_->addStretch(1);
}

// Works like rebuild_rows but without a stretch, as the links take just the height they need
// inside the editor.
void IssuesTab::rebuild_links(const kit::Theme& theme) {
    while (QLayoutItem* item = links_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const IssueLinkModel& link : model_.details.links) {
        auto* row = new LinkRow(links_, link, theme);
        row->on_click = [this](std::size_t index) {
            // The index travels in the number that other buttons use for an issue's id; the
            // receiver tells them apart by "issue-link".
            if (on_button) on_button("issue-link", static_cast<std::uint32_t>(index));
        };
        links_layout_->addWidget(row);
    }
    // An empty container is hidden, since a visible one would still add the column's spacing below
    // the line that says there are no links.
    links_->setVisible(!model_.details.links.empty());
}

}  // namespace vantorel
