/*
 * Draws the project pane from a ProjectPageModel and reports what the user does through callbacks
 * that its owner sets; a callback left unset is skipped. The constructor makes the lasting widgets
 * once: header, tabs, scroll area, new-document input and details panel. After that apply takes in
 * each new model, writes its texts into those widgets, and has rebuild_rows replace the document
 * and version rows only when something they are built from has changed. Typed text goes out as
 * events and comes back in a later model, where sync_input keeps it from overwriting what is being
 * typed. Rows, their menus and their buttons live only until the next rebuild, so their handlers
 * hold copies of the indexes and ids they need.
 */
#include "ui/features/project_pane/project_page.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/toolkit/drops.h"
#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/kit/toolkit/widgets.h"

namespace vantorel {

namespace {

// The model's strings are taken as UTF-8, which is also what toStdString gives back when typed
// text is handed out.
QString text(const std::string& s) { return QString::fromStdString(s); }

using kit::ElidedLabel;
using kit::pixel_font;

// A version row: its slot bar and background painted, faded when its file
// has gone; a click hands the row on with whether Shift was held.
class VersionRow final : public kit::HoverRow {
public:
    // The row keeps its own copies of the model and theme, because it paints and answers clicks
    // long after the call that made it, when the page may already hold another model.
    VersionRow(QWidget* parent, ProjectVersionRowModel model, const kit::Theme& theme)
        : HoverRow(parent), model_(std::move(model)), theme_(theme) {
        setObjectName(text(model_.id));
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        // A click takes the focus, so that a details input being typed in is
        // left, and written, before another version fills it.
        setFocusPolicy(Qt::ClickFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(30, 0, 4, 0);
        row->setSpacing(8);
        auto* texts = new QWidget(this);
        // Document and version are packed into one number, so that a single name or argument
        // identifies the row: document 2, version 3 gives 20003. This stays unique only while
        // version numbers are below 10000, since 1 × 10000 + 10000 would equal document 2, version
        // 0.
        texts->setObjectName(text(fmt::format("project-version-text-{}", model_.document * 10000 + model_.version)));
        texts->setToolTip(text(model_.tooltip));
        auto* column = new QVBoxLayout(texts);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* title = new ElidedLabel(model_.title, texts);
        title->setFont(pixel_font(font(), 13, false));
        auto* facts = new ElidedLabel(model_.facts, texts);
        facts->setFont(pixel_font(font(), 12, false));
        // The label's own palette is copied and only its text colour changed, so its other colours
        // stay as they were.
        QPalette muted = facts->palette();
        muted.setColor(QPalette::WindowText, kit::theme_colour(theme_, "muted.foreground"));
        facts->setPalette(muted);
        column->addWidget(title);
        column->addWidget(facts);
        row->addWidget(texts, 1);
        if (!model_.badge.empty()) {
            badge_ = new QLabel(text(model_.badge), this);
            badge_->setFont(pixel_font(font(), 12, false));
            badge_->setFixedHeight(18);
            // The tooltip names the slot in full, so it can still be read when resizeEvent has cut
            // the badge down to one letter.
            badge_->setToolTip(
                text(fmt::format("In the {} slot", model_.slot == VersionSlot::Original ? "original" : "revised")));
            badge_->setStyleSheet(
                QString("QLabel { color: %1; border: 1px solid %2; border-radius: 2px; padding: 0 6px; }")
                    .arg(kit::theme_colour(theme_, "muted.foreground").name(),
                         kit::theme_colour(theme_, "border").name()));
            row->addWidget(badge_);
        }
        // Made here without an icon or a menu: rebuild_rows fetches it through menu() and adds
        // both, as rendering icons and opening menus belong to the page.
        menu_ = new QPushButton(this);
        menu_->setObjectName(text(fmt::format("project-version-menu-{}", model_.document * 10000 + model_.version)));
        menu_->setProperty("kitStyle", "ghost");
        menu_->setFixedSize(22, 22);
        menu_->setToolTip(text(model_.menu_tooltip));
        row->addWidget(menu_);
        if (model_.missing) {
            // Faded as a whole: the file has gone.
            for (QLabel* label : findChildren<QLabel*>()) {
                // Each label keeps its own colour and only becomes more transparent, so the muted
                // facts line stays weaker than the title. This has to come after the palettes
                // above are set, or they would put back full opacity.
                QPalette faded = label->palette();
                QColor colour = faded.color(QPalette::WindowText);
                colour.setAlphaF(0.55);
                faded.setColor(QPalette::WindowText, colour);
                label->setPalette(faded);
            }
        }
    }

    // Called with the row's own model and true when Shift was held. The reference points into this
    // row, so a receiver that needs the model after the row has been rebuilt must copy it.
    std::function<void(const ProjectVersionRowModel&, bool)> on_click;
    QPushButton* menu() const { return menu_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect(), theme_.radius, theme_.radius);
        // Hover and selection share one fill. A row that is in a slot but neither hovered nor
        // selected gets the active fill instead.
        if (hovered() || model_.selected)
            painter.fillPath(shape, kit::theme_colour(theme_, "list.hover.background"));
        else if (model_.slot != VersionSlot::None)
            painter.fillPath(shape, kit::theme_colour(theme_, "list.active.background"));
        // A selected row in a slot was given the hover fill above, so the active fill is laid over
        // it and the slot still shows. Under the pointer this layer is left out, so hovering looks
        // the same on every row.
        if (model_.slot != VersionSlot::None && !hovered() && model_.selected)
            painter.fillPath(shape, kit::theme_colour(theme_, "list.active.background"));
        if (model_.slot != VersionSlot::None) {
            // The bar sits in the 30 pixel left margin, from x 18 to 21, clear of the texts. It is
            // centred in the fixed row height: 12 above, 16 of bar and 12 below make 40, so a
            // change to that height needs a change here too.
            QPainterPath bar;
            bar.addRoundedRect(QRectF(18, 12, 3, 16), 1.5, 1.5);
            painter.fillPath(bar, kit::theme_colour(theme_, "primary.background"));
        }
    }
    void clicked(Qt::KeyboardModifiers keys) override {
        if (on_click) on_click(model_, keys.testFlag(Qt::ShiftModifier));
    }
    // In a narrow pane the slot's badge is its letter, as the folder
    // browser's, so that the version's name keeps its room.
    void resizeEvent(QResizeEvent* event) override {
        HoverRow::resizeEvent(event);
        // Rows without a badge have nothing to shorten.
        if (!badge_) return;
        // At 239 pixels wide the badge shows its first letter, at 240 the whole word. The cut
        // takes one byte, so a badge has to begin with a plain ASCII letter.
        const QString shown = width() < kWordBadgeWidth ? text(model_.badge.substr(0, 1)) : text(model_.badge);
        // The text is set only when it differs, as each setText on a label asks for a new layout,
        // and this runs at every step while the pane is being dragged wider or narrower.
        if (badge_->text() != shown) badge_->setText(shown);
    }

private:
    static constexpr int kWordBadgeWidth = 240;
    ProjectVersionRowModel model_;
    kit::Theme theme_;
    QLabel* badge_ = nullptr;
    QPushButton* menu_ = nullptr;
};

// A document's row: it lights up under the pointer, and takes files and
// folders dragged from the file manager onto it, drawn as their target
// meanwhile.
class DocumentRow final : public kit::HoverRow {
public:
    DocumentRow(QWidget* parent, std::size_t document, const kit::Theme& theme)
        : HoverRow(parent), document_(document), theme_(theme) {
        // Qt offers drags to the innermost widget that accepts drops, so a drag over this row
        // comes here before it reaches the rows' container, which the page's eventFilter watches.
        setAcceptDrops(true);
    }

    // Given the document's index in the project and the dropped paths, files and folders alike;
    // the list is never empty.
    std::function<void(std::size_t, const std::vector<std::filesystem::path>&)> on_drop;

protected:
    void paintEvent(QPaintEvent*) override {
        // At rest nothing is painted, so the pane's background shows through, including the drop
        // colour that mark_folder_drop gives the viewport.
        if (!hovered() && !dragged_over_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect(), theme_.radius, theme_.radius);
        painter.fillPath(shape,
                         kit::theme_colour(theme_, dragged_over_ ? "drop_target.background" : "list.hover.background"));
    }
    // A click on the row itself does nothing: folding, comparing and the menu each have their own
    // button in it.
    void clicked(Qt::KeyboardModifiers) override {}
    void dragEnterEvent(QDragEnterEvent* event) override {
        // A drag that carries no paths, such as selected text, is not accepted and does not light
        // the row up.
        if (kit::dropped_paths(event->mimeData()).empty()) return;
        event->acceptProposedAction();
        set_dragged_over(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dragLeaveEvent(QDragLeaveEvent*) override { set_dragged_over(false); }
    void dropEvent(QDropEvent* event) override {
        // A drop ends the drag without a leave event, so the highlight is taken off here, before
        // anything can return early.
        set_dragged_over(false);
        const std::vector<std::filesystem::path> paths = kit::dropped_paths(event->mimeData());
        if (paths.empty()) return;
        event->acceptProposedAction();
        if (on_drop) on_drop(document_, paths);
    }

private:
    void set_dragged_over(bool over) {
        dragged_over_ = over;
        update();
    }

    std::size_t document_;
    kit::Theme theme_;
    bool dragged_over_ = false;
};

// A small caption over its input.
QLineEdit* captioned_input(QWidget* parent, QBoxLayout* into, const char* caption, const char* id) {
    auto* box = new QVBoxLayout();
    box->setSpacing(2);
    // The caption and the input are both children of the given parent, while the layout only
    // places them, so they are destroyed with the parent.
    auto* label = new QLabel(caption, parent);
    label->setProperty("kitRole", "muted");
    label->setFont(pixel_font(parent->font(), 12, false));
    auto* input = new QLineEdit(parent);
    input->setObjectName(id);
    box->addWidget(label);
    box->addWidget(input);
    into->addLayout(box, 1);
    return input;
}

// The input shows the model's text when the model changed it: what the user
// types is kept while the model still holds what it held.
void sync_input(QLineEdit* input, const PaneInput& before, const PaneInput& now, bool first) {
    input->setPlaceholderText(text(now.placeholder));
    // The model's text is written only when the model itself has moved. Say it held "A" and the
    // user typed "AB": while it still holds "A" the input is left alone, and when it catches up
    // with "AB" the texts are equal, so setText is skipped and the cursor stays where it is.
    if ((first || now.text != before.text) && input->text() != text(now.text)) input->setText(text(now.text));
    // Not being typed in, a text too long for a narrow pane shows its start
    // ("Blue Heron An…"), not its end ("e Analytics").
    if (!input->hasFocus() && input->cursorPosition() != 0) input->setCursorPosition(0);
}

// The parts of the model that the rows are built from.
bool same_rows(const ProjectPageModel& a, const ProjectPageModel& b) {
    // For the new-document input only its presence counts. Its text changes with each key typed,
    // and comparing that would rebuild all rows at every keystroke; apply passes the text on
    // through sync_input instead. A new field that rebuild_rows reads outside the documents has to
    // be added here, or its changes will not be drawn.
    return a.issues_chosen == b.issues_chosen && a.empty_text == b.empty_text && a.empty_buttons == b.empty_buttons &&
           a.documents == b.documents && a.new_document.has_value() == b.new_document.has_value();
}

}  // namespace

ProjectPage::ProjectPage(QWidget* parent, const kit::AssetSource& assets) : QWidget(parent), assets_(assets) {
    setObjectName("project-pane");
    // The page installs itself in its parent, so the parent has to be given, and must not have a
    // layout yet: Qt refuses a second one.
    auto* outer = new QVBoxLayout(parent);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 4);
    page->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(2);
    name_ = new QLabel(this);
    name_->setObjectName("project-name");
    name_->setFont(pixel_font(font(), 14, true));
    name_->setMinimumWidth(0);
    // The label's size hint is ignored, so a long project name cannot hold the pane wide; it takes
    // whatever room the three buttons leave.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(name_, 1);
    add_document_ = new QPushButton(this);
    add_document_->setObjectName("project-add-document");
    project_menu_ = new QPushButton(this);
    project_menu_->setObjectName("project-menu");
    refresh_ = new QPushButton(this);
    refresh_->setObjectName("project-refresh");
    for (QPushButton* button : {add_document_, project_menu_, refresh_}) {
        button->setProperty("kitStyle", "ghost");
        button->setFixedSize(24, 24);
        header->addWidget(button);
    }
    for (QPushButton* button : {add_document_, project_menu_}) {
        // The object name is also the id that fill_menu receives, so renaming one of these buttons
        // changes which menu is asked for. The number is 0 because neither menu belongs to a
        // document.
        const std::string id = button->objectName().toStdString();
        drop_down(button, id, 0);
    }
    QObject::connect(refresh_, &QPushButton::clicked, this, [this] {
        if (on_button) on_button("project-refresh", 0);
    });
    page->addLayout(header);

    auto* party = new QHBoxLayout();
    party_caption_ = new QLabel(this);
    party_caption_->setFont(pixel_font(font(), 12, false));
    party->addWidget(party_caption_);
    our_party_ = new QLineEdit(this);
    our_party_->setObjectName("project-our-party");
    // This signal covers Return as well as leaving the field, so the party is handed on when
    // typing is finished and not at each key.
    QObject::connect(our_party_, &QLineEdit::editingFinished, this, [this] {
        if (on_our_party) on_our_party(our_party_->text().toStdString());
    });
    party->addWidget(our_party_, 1);
    page->addLayout(party);

    // The tabs wrap rather than be cut in the narrowest panel of a small window.
    auto* tab_row = new QWidget(this);
    auto* tabs = new kit::FlowLayout(tab_row, 4);
    tabs->setContentsMargins(0, 0, 0, 0);
    documents_tab_ = new QPushButton(this);
    documents_tab_->setObjectName("pane-documents");
    issues_tab_ = new QPushButton(this);
    issues_tab_->setObjectName("pane-issues");
    for (QPushButton* tab : {documents_tab_, issues_tab_}) {
        tab->setCheckable(true);
        tab->setFlat(true);
        // Small, so that "Issues (12 open)" keeps the narrow panel beside "Documents".
        tab->setFont(pixel_font(font(), 12, false));
        tab->setStyleSheet("QPushButton { padding: 2px 8px; }");
        const std::string id = tab->objectName().toStdString();
        QObject::connect(tab, &QPushButton::clicked, this, [this, id] {
            if (on_button) on_button(id, 0);
        });
        tabs->addWidget(tab);
    }
    page->addWidget(tab_row);

    auto* scroll = documents_ = new QScrollArea(this);
    scroll->setObjectName("project-documents");
    // The rows always take the viewport's width, and there is no horizontal scrolling, so whatever
    // goes into a row has to be able to shrink, wrap or be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget(scroll);
    rows_->setAutoFillBackground(false);
    rows_layout_ = new QVBoxLayout(rows_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(2);
    scroll->setWidget(rows_);
    // Both backgrounds start unfilled. For the viewport that flag is also how mark_folder_drop
    // knows whether it is marked, and the rows have to stay see-through for its colour to be seen.
    scroll->viewport()->setAutoFillBackground(false);
    // Folders dropped anywhere on the tab become documents; files go on to the window.
    for (QWidget* area : {static_cast<QWidget*>(rows_), scroll->viewport()}) {
        area->setAcceptDrops(true);
        area->installEventFilter(this);
    }
    page->addWidget(scroll, 1);

    // Kept across drawings, so that what is typed stays while rows come and go.
    new_document_ = new QLineEdit(rows_);
    new_document_->setObjectName("project-new-document");
    new_document_->hide();
    // The page's eventFilter turns loss of focus into a Blur event, so that the receiver can tell
    // leaving the input from pressing Enter in it.
    new_document_->installEventFilter(this);
    // Only the user's typing raises textEdited; setText does not. A text that sync_input writes is
    // therefore not reported back as if it had been typed.
    QObject::connect(new_document_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (on_new_document) on_new_document({NewDocumentEvent::Kind::Changed, typed.toStdString()});
    });
    QObject::connect(new_document_, &QLineEdit::returnPressed, this, [this] {
        if (on_new_document) on_new_document({NewDocumentEvent::Kind::Enter, {}});
    });

    details_ = new QFrame(this);
    details_->setObjectName("project-details");
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 8, 0, 4);
    details->setSpacing(6);
    auto* heading = new QHBoxLayout();
    details_heading_ = new QLabel(details_);
    details_heading_->setObjectName("project-details-heading");
    details_heading_->setFont(pixel_font(font(), 14, true));
    details_heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(details_heading_, 1);
    details_close_ = new QPushButton(details_);
    details_close_->setObjectName("project-details-close");
    details_close_->setProperty("kitStyle", "ghost");
    details_close_->setFixedSize(22, 22);
    QObject::connect(details_close_, &QPushButton::clicked, this, [this] {
        if (on_button) on_button("project-details-close", 0);
    });
    heading->addWidget(details_close_);
    details->addLayout(heading);
    auto* label_line = new QHBoxLayout();
    detail_inputs_[0] = captioned_input(details_, label_line, "Label", "project-version-label");
    details->addLayout(label_line);
    auto* from_line = new QHBoxLayout();
    from_line->setSpacing(6);
    detail_inputs_[1] = captioned_input(details_, from_line, "From", "project-version-party");
    detail_inputs_[2] = captioned_input(details_, from_line, "Date", "project-version-date");
    detail_inputs_[2]->setFixedWidth(110);
    details->addLayout(from_line);
    auto* note_line = new QHBoxLayout();
    detail_inputs_[3] = captioned_input(details_, note_line, "Note", "project-version-note");
    details->addLayout(note_line);
    // The order has to match detail_inputs_, the same list in eventFilter and the two lists in
    // apply: index 2, for example, is the date in all of them. A mismatch would write one field's
    // text into another.
    const VersionDetail fields[] = {VersionDetail::Label, VersionDetail::Party, VersionDetail::Date,
                                    VersionDetail::Note};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* input = detail_inputs_[i];
        const VersionDetail field = fields[i];
        input->installEventFilter(this);
        QObject::connect(input, &QLineEdit::textEdited, this, [this, field](const QString& typed) {
            if (on_detail) on_detail(field, {VersionDetailEvent::Kind::Changed, typed.toStdString()});
        });
        QObject::connect(input, &QLineEdit::returnPressed, this, [this, field] {
            if (on_detail) on_detail(field, {VersionDetailEvent::Kind::Enter, {}});
        });
    }
    details_->hide();
    page->addWidget(details_);
}

// Watches widgets that have no class of their own here: the rows' container and viewport for
// dragged folders, and the new-document and details inputs for loss of focus.
bool ProjectPage::eventFilter(QObject* watched, QEvent* event) {
    const bool drop_area = watched == rows_ || (documents_ && watched == documents_->viewport());
    if (drop_area) switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Drag-enter and drag-move events derive from QDropEvent, so one cast serves all three
            // kinds.
            auto* drop = static_cast<QDropEvent*>(event);
            const std::vector<std::filesystem::path> folders = dropped_folders(kit::dropped_paths(drop->mimeData()));
            if (folders.empty()) {
                // Not this tab's: the window puts dropped documents into its slots.
                drop->ignore();
                mark_folder_drop(false);
                return true;
            }
            drop->acceptProposedAction();
            // The mark stays on while folders are over the tab and goes off with the drop itself,
            // which no leave event follows.
            mark_folder_drop(event->type() != QEvent::Drop);
            if (event->type() == QEvent::Drop && on_drop_folders) on_drop_folders(folders);
            return true;
        }
        // Returning false lets the widget handle the leave event itself as well.
        case QEvent::DragLeave: mark_folder_drop(false); return false;
        default: break;
        }
    if (event->type() == QEvent::FocusOut) {
        if (watched == new_document_ && on_new_document) on_new_document({NewDocumentEvent::Kind::Blur, {}});
        const VersionDetail fields[] = {VersionDetail::Label, VersionDetail::Party, VersionDetail::Date,
                                        VersionDetail::Note};
        for (int i = 0; i < 4; ++i)
            if (watched == detail_inputs_[i]) {
                // Left, a long text shows from its start again.
                detail_inputs_[i]->setCursorPosition(0);
                if (on_detail) on_detail(fields[i], {VersionDetailEvent::Kind::Blur, {}});
            }
    }
    // The focus events end up here and are not held back, so the inputs still do their own work on
    // losing focus.
    return QWidget::eventFilter(watched, event);
}

void ProjectPage::mark_folder_drop(bool marked) {
    QWidget* area = documents_->viewport();
    // Drag-move events arrive in a stream, and this stops each one from setting the palette and
    // repainting again.
    if (area->autoFillBackground() == marked) return;
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, kit::theme_colour(theme_, "drop_target.background"));
    area->setPalette(palette);
    area->setAutoFillBackground(marked);
    area->update();
}

// Gives a button a menu that belongs to it and goes when it goes. The menu object is made once,
// but its items are cleared and asked for again at every click, so they match the state at that
// moment. With no fill_menu set, or nothing filled in, no empty box opens.
void ProjectPage::drop_down(QPushButton* button, const std::string& id, std::size_t number) {
    auto* menu = new QMenu(button);
    menu->setObjectName(text(id + "-popup"));
    // Opened without a loop of its own, so that the window goes on drawing
    // and taking events (and a test's tools can reach the items).
    QObject::connect(button, &QPushButton::clicked, this, [this, button, menu, id, number] {
        menu->clear();
        if (fill_menu) fill_menu(id, number, *menu);
        if (!menu->isEmpty()) menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

// Used for the menus of document rows. The number is part of the object name, so index 2 gives
// "project-document-menu-2", while the menu callback gets id and number separately.
QPushButton* ProjectPage::menu_button(QWidget* parent, const std::string& id, std::size_t number,
                                      const std::string& icon, const std::string& tooltip, const kit::Theme& theme) {
    auto* button = new QPushButton(parent);
    button->setObjectName(text(fmt::format("{}-{}", id, number)));
    button->setProperty("kitStyle", "ghost");
    button->setFixedSize(22, 22);
    button->setToolTip(text(tooltip));
    button->setIcon(QIcon(kit::render_icon(assets_, icon, theme.colour("foreground"), 14, devicePixelRatioF())));
    drop_down(button, id, number);
    return button;
}

void ProjectPage::set_issues_tab(QWidget* tab) {
    // The cast relies on the constructor having given the page a QVBoxLayout.
    auto* page = static_cast<QVBoxLayout*>(layout());
    // The model may have been applied before the tab was handed over, so its visibility is set
    // here once; from then on apply keeps it in step.
    tab->setVisible(model_.issues_chosen);
    // Below the tab buttons, in the documents' place.
    page->insertWidget(page->indexOf(documents_) + 1, tab, 1);
    issues_ = tab;
}

void ProjectPage::apply(const ProjectPageModel& model, const kit::Theme& theme) {
    // A new theme repaints the rows and icons even when the model is the same.
    const kit::Rgba colour = theme.colour("foreground");
    // Nothing is touched when neither the model nor the foreground colour has changed, so apply
    // can be called as often as the owner likes.
    if (drawn_ && model == model_ && colour == colour_) return;
    const bool first = !drawn_ || colour != colour_;
    // This has to be worked out before the next line replaces model_, which is still the old model
    // here. The rebuild further down needs the new one in model_, as rebuild_rows reads it from
    // there.
    const bool rows_changed = first || !same_rows(model, model_);
    const ProjectPageModel before = std::exchange(model_, model);
    drawn_ = true;
    colour_ = colour;
    theme_ = theme;
    name_->setText(text(model.name));
    name_->setToolTip(text(model.name_tooltip));
    const qreal ratio = devicePixelRatioF();
    const auto paint = [&](QPushButton* button, const char* icon, int size) {
        button->setIcon(QIcon(kit::render_icon(assets_, icon, colour, size, ratio)));
    };
    // These icons depend only on the colour and never on the model, so they are rendered again
    // only when the colour is new.
    if (first) {
        paint(refresh_, "icons/refresh-cw.svg", 16);
        paint(add_document_, "icons/folder-plus.svg", 16);
        paint(project_menu_, "icons/ellipsis.svg", 16);
        paint(details_close_, "icons/x.svg", 14);
    }
    refresh_->setToolTip(text(model.refresh_tooltip));
    add_document_->setToolTip(text(model.add_document_tooltip));
    project_menu_->setToolTip(text(model.menu_tooltip));
    party_caption_->setText(text(model.our_party_caption));
    our_party_->setToolTip(text(model.our_party_tooltip));
    sync_input(our_party_, before.our_party, model.our_party, first);
    documents_tab_->setText(text(model.documents_tab));
    documents_tab_->setChecked(!model.issues_chosen);
    issues_tab_->setText(text(model.issues_tab));
    issues_tab_->setToolTip(text(model.issues_tooltip));
    issues_tab_->setChecked(model.issues_chosen);
    if (model.new_document)
        sync_input(new_document_, before.new_document.value_or(PaneInput{}), *model.new_document, first);
    if (rows_changed) rebuild_rows(theme);
    documents_->setVisible(!model.issues_chosen);
    // The issues tab is handed over separately by set_issues_tab and may not be there yet.
    if (issues_) issues_->setVisible(model.issues_chosen);
    details_->setStyleSheet(
        QString("QFrame#project-details { border-top: 1px solid %1; }").arg(kit::theme_colour(theme, "border").name()));
    details_close_->setToolTip(text(model.details.close_tooltip));
    details_heading_->setText(text(model.details.heading));
    const PaneInput* now[] = {&model.details.label, &model.details.party, &model.details.date, &model.details.note};
    const PaneInput* was[] = {&before.details.label, &before.details.party, &before.details.date, &before.details.note};
    // When the panel opens, all four inputs are filled from the model whatever they held, so text
    // left from its last use cannot show under another version. While it stays open, only fields
    // that the model changed are written.
    for (int i = 0; i < 4; ++i) sync_input(detail_inputs_[i], *was[i], *now[i], first || !before.details.visible);
    details_->setVisible(model.details.visible);
}

void ProjectPage::add_party_question(const PartyQuestionModel& question, const kit::Theme& theme) {
    auto* block = new QFrame(rows_);
    block->setObjectName("party-question");
    // The selector names this one frame, so the border is not inherited by the labels and buttons
    // inside it.
    block->setStyleSheet(QString("QFrame#party-question { border: 1px solid %1; border-radius: 4px; }")
                             .arg(kit::theme_colour(theme, "border").name()));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* asked = new QLabel(text(question.question), block);
    asked->setObjectName("party-question-text");
    asked->setFont(pixel_font(font(), 14, false));
    column->addWidget(asked);
    auto* buttons = new QWidget(block);
    auto* flow = new kit::FlowLayout(buttons, 4);
    for (const PartyAnswerModel& answer : question.answers) {
        auto* button = new QPushButton(text(answer.label), buttons);
        button->setObjectName(text(answer.id));
        // Small, as the tabs: two answers share a line of the narrow panel.
        button->setFont(pixel_font(font(), 13, false));
        button->setStyleSheet("QPushButton { padding: 2px 8px; }");
        button->setToolTip(text(answer.tooltip));
        // The answer is copied into the handler, because the question belongs to the model, which
        // the next apply replaces.
        QObject::connect(button, &QPushButton::clicked, this, [this, answer] {
            if (on_party) on_party(answer);
        });
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    // Indented as the version rows, with a little room around.
    auto* holder = new QWidget(rows_);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(30, 4, 4, 4);
    margins->addWidget(block);
    rows_layout_->addWidget(holder);
}

void ProjectPage::rebuild_rows(const kit::Theme& theme) {
    // takeAt hands the item over, so it is deleted here; spacings and the stretch have no widget.
    // Widgets go through deleteLater because a rebuild can be set off by a click in one of these
    // very rows, whose handler is still running. The new-document input is only taken out of the
    // layout, never destroyed.
    while (QLayoutItem* item = rows_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != new_document_) widget->deleteLater();
        delete item;
    }
    const QColor muted = kit::theme_colour(theme, "muted.foreground");
    const qreal ratio = devicePixelRatioF();
    QPalette muted_palette = palette();
    muted_palette.setColor(QPalette::WindowText, muted);
    const auto small_text = [&](const std::string& words) {
        auto* label = new QLabel(text(words), rows_);
        label->setWordWrap(true);
        label->setFont(pixel_font(font(), 12, false));
        label->setPalette(muted_palette);
        return label;
    };
    if (!model_.empty_text.empty()) {
        auto* empty = new QWidget(rows_);
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(12);
        auto* words = small_text(model_.empty_text);
        words->setParent(empty);
        column->addWidget(words);
        // One under the other: side by side they would not fit the narrow panel.
        auto* buttons = new QVBoxLayout();
        buttons->setSpacing(8);
        buttons->setAlignment(Qt::AlignLeft);
        for (const PaneButtonModel& model : model_.empty_buttons) {
            auto* button = new QPushButton(text(model.label), empty);
            button->setObjectName(text(model.id));
            button->setIcon(QIcon(kit::render_icon(assets_, model.icon, theme.colour("foreground"), 16, ratio)));
            QObject::connect(button, &QPushButton::clicked, this, [this, id = model.id] {
                if (on_button) on_button(id, 0);
            });
            buttons->addWidget(button, 0, Qt::AlignLeft);
        }
        column->addLayout(buttons);
        rows_layout_->addWidget(empty);
    }
    for (const ProjectDocumentRowModel& document : model_.documents) {
        auto* row = new DocumentRow(rows_, document.document, theme);
        row->on_drop = [this](std::size_t index, const std::vector<std::filesystem::path>& paths) {
            if (on_drop_on_document) on_drop_on_document(index, paths);
        };
        row->setObjectName(text(document.id));
        row->setFixedHeight(32);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 4, 0);
        line->setSpacing(4);
        auto* fold = new QPushButton(row);
        fold->setObjectName(text(fmt::format("project-fold-{}", document.document)));
        fold->setFlat(true);
        fold->setFixedSize(22, 22);
        fold->setToolTip(text(document.fold_tooltip));
        fold->setIcon(
            QIcon(kit::render_icon(assets_, document.folded ? "icons/chevron-right.svg" : "icons/chevron-down.svg",
                                   theme.colour("foreground"), 14, ratio)));
        // Copied, because the handlers run long after the loop and its reference have gone. It is
        // the document's index in the project as the model gives it, not a count of the rows
        // drawn.
        const std::size_t index = document.document;
        QObject::connect(fold, &QPushButton::clicked, this, [this, index] {
            if (on_button) on_button("project-fold", index);
        });
        line->addWidget(fold);
        auto* name = new ElidedLabel(document.name, row);
        name->setObjectName(text(fmt::format("project-document-name-{}", document.document)));
        name->setToolTip(text(document.tooltip));
        name->setFont(pixel_font(font(), 13, true));
        line->addWidget(name, 1);
        auto* count = new QLabel(text(document.count), row);
        count->setFont(pixel_font(font(), 12, false));
        count->setPalette(muted_palette);
        line->addWidget(count);
        // The same string names the button and is what on_button receives, so document 2 gets
        // "project-review-first-2" or "project-compare-latest-2", and the receiver learns which
        // was meant.
        const std::string action = document.review_first ? "project-review-first" : "project-compare-latest";
        // Icons, so that the document's name keeps most of the narrow panel.
        auto* act = new QPushButton(row);
        act->setObjectName(text(fmt::format("{}-{}", action, document.document)));
        act->setToolTip(text(document.action_tooltip));
        act->setEnabled(document.action_enabled);
        act->setProperty("kitStyle", "ghost");
        act->setFixedSize(22, 22);
        act->setIcon(QIcon(kit::render_icon(
            assets_, document.review_first ? "icons/message-square.svg" : "icons/git-compare-arrows.svg",
            theme.colour(document.action_enabled ? "foreground" : "muted.foreground"), 14, ratio)));
        QObject::connect(act, &QPushButton::clicked, this, [this, action, index] {
            if (on_button) on_button(action, index);
        });
        line->addWidget(act);
        line->addWidget(
            menu_button(row, "project-document-menu", index, "icons/ellipsis.svg", document.menu_tooltip, theme));
        rows_layout_->addWidget(row);
        if (!document.hint.empty()) {
            // One line, cut with "…": a line as wide as its text would widen the panel's rows.
            auto* hint = new ElidedLabel(document.hint, rows_);
            hint->setFont(pixel_font(font(), 12, false));
            hint->setPalette(muted_palette);
            hint->setToolTip(text(document.hint));
            hint->setContentsMargins(30, 4, 8, 4);
            rows_layout_->addWidget(hint);
        }
        for (const ProjectVersionRowModel& version : document.versions) {
            auto* version_row = new VersionRow(rows_, version, theme);
            version_row->on_click = [this](const ProjectVersionRowModel& clicked, bool shift) {
                if (on_version) on_version(clicked, shift);
            };
            QPushButton* more = version_row->menu();
            more->setIcon(
                QIcon(kit::render_icon(assets_, "icons/ellipsis.svg", theme.colour("foreground"), 14, ratio)));
            // Packed as in the row's object names, so the menu's receiver can take it apart again:
            // 20003 / 10000 is document 2, and the remainder 3 is the version.
            drop_down(more, "project-version-menu", version.document * 10000 + version.version);
            rows_layout_->addWidget(version_row);
        }
        if (document.party_question) add_party_question(*document.party_question, theme);
    }
    // The input stays the rows' child, so that the keyboard stays in it
    // while the rows around it are built again.
    if (model_.new_document) {
        rows_layout_->addSpacing(4);
        rows_layout_->addWidget(new_document_);
        // The input was hidden explicitly, and a layout does not show such a widget by itself when
        // it is added.
        new_document_->show();
    } else {
        new_document_->hide();
    }
    // Takes up the spare height, so that a few rows stay at the top and are not spread over the
    // tab.
    rows_layout_->addStretch(1);
}

}  // namespace vantorel
