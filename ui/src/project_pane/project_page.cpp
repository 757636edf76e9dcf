/*
 * Draws the project pane from a ProjectPageModel. The constructor builds the fixed frame once
 * (header, party field, tabs and scroll area) and connects its signals. After that, apply() fills
 * in texts and icons and lets rebuild_rows() discard and remake the document and version rows; it
 * returns early when neither the model nor the theme's foreground colour has changed. Clicks leave
 * through on_button, on_version and on_our_party, which are looked up when the signal fires, so
 * they can be set after construction or left empty.
 */
#include "project_pane/project_page.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "kit/icons.h"
#include "kit/theme_qt.h"

namespace vantorel {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Starts from the widget's own font, so the family is kept; without `semibold` the weight of
// `base` stays as it is.
QFont pixel_font(const QFont& base, int pixels, bool semibold) {
    QFont font = base;
    font.setPixelSize(pixels);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

// A label on one line that ends in "…" when it is too narrow.
class ElidedLabel final : public QLabel {
public:
    // Inside this class `text` means QLabel::text(), which hides the helper above, hence the
    // direct conversion. The label itself starts empty: the first resize event puts the text in.
    ElidedLabel(const std::string& full, QWidget* parent) : QLabel(parent), full_(QString::fromStdString(full)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // Elides from full_ and not from the text shown, so that a label which was cut short gets
        // its words back when it widens.
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()));
        if (QLabel::text() != shown) setText(shown);
    }
    // A minimum width of zero lets a layout squeeze the label below its text; otherwise a long
    // name would force the row wider instead of being elided.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // The wanted width is that of the full text. Taken from the shortened text, it would keep the
    // label from asking for its room again.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_), QLabel::sizeHint().height()}; }

private:
    QString full_;
};

// A version row: its slot bar and background painted, faded when its file
// has gone; a click hands the row on with whether Shift was held.
class VersionRow final : public QWidget {
public:
    // The row keeps its own copies of the model and the theme, because painting and clicks happen
    // long after the caller's objects may have changed.
    VersionRow(QWidget* parent, ProjectVersionRowModel model, const kit::Theme& theme)
        : QWidget(parent), model_(std::move(model)), theme_(theme) {
        setObjectName(text(model_.id));
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setToolTip(text(model_.tooltip));
        auto* row = new QHBoxLayout(this);
        // The left margin of 30 leaves room for the slot bar, which paintEvent() draws from x = 18
        // to 21.
        row->setContentsMargins(30, 0, 4, 0);
        row->setSpacing(8);
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        auto* title = new ElidedLabel(model_.title, this);
        title->setObjectName("project-version-text");
        title->setFont(pixel_font(font(), 13, false));
        auto* facts = new ElidedLabel(model_.facts, this);
        facts->setFont(pixel_font(font(), 12, false));
        // Set before the fading below, which starts from each label's current colour and only
        // changes its alpha.
        QPalette muted = facts->palette();
        muted.setColor(QPalette::WindowText, kit::theme_colour(theme_, "muted.foreground"));
        facts->setPalette(muted);
        column->addWidget(title);
        column->addWidget(facts);
        row->addLayout(column, 1);
        if (!model_.badge.empty()) {
            auto* badge = new QLabel(text(model_.badge), this);
            badge->setFont(pixel_font(font(), 12, false));
            badge->setFixedHeight(18);
            badge->setStyleSheet(
                QString("QLabel { color: %1; border: 1px solid %2; border-radius: 2px; padding: 0 6px; }")
                    .arg(kit::theme_colour(theme_, "muted.foreground").name(),
                         kit::theme_colour(theme_, "border").name()));
            row->addWidget(badge);
        }
        // Must come after the labels are made, since findChildren() sees only those that exist. It
        // finds the ElidedLabels too, as they derive from QLabel.
        if (model_.missing) {
            // Faded as a whole: the file has gone.
            for (QLabel* label : findChildren<QLabel*>()) {
                QPalette faded = label->palette();
                QColor colour = faded.color(QPalette::WindowText);
                colour.setAlphaF(0.55);
                faded.setColor(QPalette::WindowText, colour);
                label->setPalette(faded);
            }
        }
    }

    std::function<void(const ProjectVersionRowModel&, bool)> on_click;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(rect(), theme_.radius, theme_.radius);
        // The hover colour serves for a hovered row and for a selected one; a row that only has a
        // slot gets the active colour. A selected row with a slot, while not hovered, gets the
        // active colour painted over the hover colour by the next test.
        if (hovered_ || model_.selected)
            painter.fillPath(shape, kit::theme_colour(theme_, "list.hover.background"));
        else if (model_.slot != VersionSlot::None)
            painter.fillPath(shape, kit::theme_colour(theme_, "list.active.background"));
        if (model_.slot != VersionSlot::None && !hovered_ && model_.selected)
            painter.fillPath(shape, kit::theme_colour(theme_, "list.active.background"));
        if (model_.slot != VersionSlot::None) {
            QPainterPath bar;
            // Centred in the row's fixed height of 40: 12 above, 16 of bar, 12 below.
            bar.addRoundedRect(QRectF(18, 12, 3, 16), 1.5, 1.5);
            painter.fillPath(bar, kit::theme_colour(theme_, "primary.background"));
        }
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release counts as a click only inside the row, so pressing the button, dragging away
        // and letting go does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click)
            on_click(model_, event->modifiers().testFlag(Qt::ShiftModifier));
    }

private:
    ProjectVersionRowModel model_;
    kit::Theme theme_;
    bool hovered_ = false;
};

}  // namespace

// `assets` is kept by reference and used at every redraw, so it must outlive the page. `parent`
// must not have a layout yet, as Qt does not install a second one.
ProjectPage::ProjectPage(QWidget* parent, const kit::AssetSource& assets) : QWidget(parent), assets_(assets) {
    setObjectName("project-pane");
    auto* outer = new QVBoxLayout(parent);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(this);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 4);
    page->setSpacing(6);

    auto* header = new QHBoxLayout();
    name_ = new QLabel(this);
    name_->setObjectName("project-name");
    name_->setFont(pixel_font(font(), 14, true));
    name_->setMinimumWidth(0);
    header->addWidget(name_, 1);
    refresh_ = new QPushButton(this);
    refresh_->setObjectName("project-refresh");
    refresh_->setFlat(true);
    QObject::connect(refresh_, &QPushButton::clicked, this, [this] {
        // The header and the tabs belong to no document, so their index is a plain 0; the id tells
        // the receiver which button it was.
        if (on_button) on_button("project-refresh", 0);
    });
    header->addWidget(refresh_);
    page->addLayout(header);

    auto* party = new QHBoxLayout();
    party_caption_ = new QLabel(this);
    party_caption_->setFont(pixel_font(font(), 12, false));
    party->addWidget(party_caption_);
    our_party_ = new QLineEdit(this);
    our_party_->setObjectName("project-our-party");
    // Return fires this even when the text is unchanged, so the receiver can be handed the same
    // party again.
    QObject::connect(our_party_, &QLineEdit::editingFinished, this, [this] {
        if (on_our_party) on_our_party(our_party_->text().toStdString());
    });
    party->addWidget(our_party_, 1);
    page->addLayout(party);

    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(4);
    documents_tab_ = new QPushButton(this);
    documents_tab_->setObjectName("pane-documents");
    issues_tab_ = new QPushButton(this);
    issues_tab_->setObjectName("pane-issues");
    for (QPushButton* tab : {documents_tab_, issues_tab_}) {
        tab->setCheckable(true);
        tab->setFlat(true);
        // Copied into the handler, so the id sent out is the object name given above.
        const std::string id = tab->objectName().toStdString();
        QObject::connect(tab, &QPushButton::clicked, this, [this, id] {
            if (on_button) on_button(id, 0);
        });
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    page->addLayout(tabs);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("project-documents");
    // The rows follow the viewport's width, and with no horizontal scroll bar the names have to
    // shrink, which ElidedLabel allows.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget(scroll);
    rows_->setAutoFillBackground(false);
    // The layout is in place before setWidget(), because the scroll area sizes its content from
    // it.
    rows_layout_ = new QVBoxLayout(rows_);
    rows_layout_->setContentsMargins(0, 0, 0, 0);
    rows_layout_->setSpacing(2);
    scroll->setWidget(rows_);
    scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll, 1);
}

void ProjectPage::apply(const ProjectPageModel& model, const kit::Theme& theme) {
    // A new theme repaints the rows and icons even when the model is the same.
    const kit::Rgba colour = theme.colour("foreground");
    // drawn_ makes the first call go through even if the model and colour equal the members'
    // initial values.
    if (drawn_ && model == model_ && colour == colour_) return;
    // Stored before rebuild_rows(), which reads model_ and takes only the theme as a parameter.
    model_ = model;
    drawn_ = true;
    colour_ = colour;
    name_->setText(text(model.name));
    name_->setToolTip(text(model.name_tooltip));
    refresh_->setToolTip(text(model.refresh_tooltip));
    refresh_->setIcon(
        QIcon(kit::render_icon(assets_, "icons/refresh-cw.svg", theme.colour("foreground"), 16, devicePixelRatioF())));
    party_caption_->setText(text(model.our_party_caption));
    our_party_->setPlaceholderText(text(model.our_party.placeholder));
    // Only a changed text is written, so that the cursor stays while typing.
    if (!our_party_->hasFocus() && our_party_->text() != text(model.our_party.text))
        our_party_->setText(text(model.our_party.text));
    documents_tab_->setText(text(model.documents_tab));
    documents_tab_->setChecked(!model.issues_chosen);
    issues_tab_->setText(text(model.issues_tab));
    issues_tab_->setToolTip(text(model.issues_tooltip));
    issues_tab_->setChecked(model.issues_chosen);
    rebuild_rows(theme);
}

void ProjectPage::rebuild_rows(const kit::Theme& theme) {
    // takeAt() hands over the layout item but not the widget, so each is disposed of separately;
    // the closing stretch is an item without a widget. deleteLater() matters when a row's own
    // click handler leads here: the row, and the model_ it passed by reference, must last until
    // that handler has returned.
    while (QLayoutItem* item = rows_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const QColor muted = kit::theme_colour(theme, "muted.foreground");
    const qreal ratio = devicePixelRatioF();
    // With the issues tab chosen the list holds nothing but the stretch.
    if (!model_.issues_chosen) {
        if (!model_.empty_text.empty()) {
            auto* empty = new QLabel(text(model_.empty_text), rows_);
            empty->setWordWrap(true);
            empty->setFont(pixel_font(font(), 12, false));
            QPalette palette = empty->palette();
            palette.setColor(QPalette::WindowText, muted);
            empty->setPalette(palette);
            rows_layout_->addWidget(empty);
        }
        for (const ProjectDocumentRowModel& document : model_.documents) {
            auto* row = new QWidget(rows_);
            row->setObjectName(text(document.id));
            row->setFixedHeight(32);
            row->setToolTip(text(document.tooltip));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 0, 4, 0);
            line->setSpacing(4);
            auto* fold = new QPushButton(row);
            fold->setObjectName("project-fold");
            fold->setFlat(true);
            fold->setFixedSize(22, 22);
            fold->setToolTip(text(document.fold_tooltip));
            fold->setIcon(
                QIcon(kit::render_icon(assets_, document.folded ? "icons/chevron-right.svg" : "icons/chevron-down.svg",
                                       theme.colour("foreground"), 14, ratio)));
            // The model's own document number, not the position in this loop. It is copied because
            // the handlers outlive the `document` reference, whose model is replaced by the next
            // apply().
            const std::size_t index = document.document;
            QObject::connect(fold, &QPushButton::clicked, this, [this, index] {
                if (on_button) on_button("project-fold", index);
            });
            line->addWidget(fold);
            auto* name = new ElidedLabel(document.name, row);
            name->setObjectName("project-document-name");
            name->setFont(pixel_font(font(), 13, true));
            line->addWidget(name, 1);
            auto* count = new QLabel(text(document.count), row);
            count->setFont(pixel_font(font(), 12, false));
            // The muted palette is used again for the hint below.
            QPalette palette = count->palette();
            palette.setColor(QPalette::WindowText, muted);
            count->setPalette(palette);
            line->addWidget(count);
            // The same flag picks the id and the button's caption, so the two must change
            // together: "project-review-first" goes with "Review", "project-compare-latest" with
            // "Compare".
            const std::string action = document.review_first ? "project-review-first" : "project-compare-latest";
            auto* act = new QPushButton(text(document.review_first ? "Review" : "Compare"), row);
            act->setObjectName(text(action));
            act->setToolTip(text(document.action_tooltip));
            act->setEnabled(document.action_enabled);
            // Compact, so that the document's name keeps most of the narrow panel.
            act->setFont(pixel_font(font(), 12, false));
            act->setFixedHeight(24);
            act->setStyleSheet("QPushButton { padding: 0 6px; }");
            act->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            QObject::connect(act, &QPushButton::clicked, this, [this, action, index] {
                if (on_button) on_button(action, index);
            });
            line->addWidget(act);
            rows_layout_->addWidget(row);
            // The hint is a sibling of the row in the list, not its child, since the row has a
            // fixed height of 32; the margin of 30 lines it up with the version texts.
            if (!document.hint.empty()) {
                auto* hint = new QLabel(text(document.hint), rows_);
                hint->setContentsMargins(30, 4, 8, 4);
                hint->setFont(pixel_font(font(), 12, false));
                hint->setPalette(palette);
                rows_layout_->addWidget(hint);
            }
            // The folded flag only picks the arrow icon above; the versions drawn are those the
            // model lists.
            for (const ProjectVersionRowModel& version : document.versions) {
                auto* version_row = new VersionRow(rows_, version, theme);
                version_row->on_click = [this](const ProjectVersionRowModel& row, bool shift) {
                    if (on_version) on_version(row, shift);
                };
                rows_layout_->addWidget(version_row);
            }
        }
    }
    // Takes up the spare height, so that a short list stays at the top.
    rows_layout_->addStretch(1);
}

}  // namespace vantorel
