/*
 * Draws the side panel from models handed to it and turns pointer input back into callbacks.
 * BrowserPanel::apply() stores the model, theme and row source and fills the fixed widgets;
 * place_rows() then asks the source for the entries in sight and gives each to a reused
 * BrowserRow, which paints itself. Clicks travel back through on_row and on_button, while the
 * frame's event filter reports drags of the handle. Scrolling and resizing run place_rows() again
 * without a new model, so the stored model and row source must match: row_count bounds the indexes
 * the source is asked for.
 */
#include "ui/features/browser/browser_panel.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"

namespace vantorel {

namespace {

// One height for all rows turns an index into a position by multiplying and back by dividing,
// which place_rows() relies on. The marker bar in BrowserRow::paintEvent() is placed for this
// height too: 8 above, 16 of bar, 8 below.
constexpr int kRowHeight = 32;
constexpr int kHandleWidth = 6;
constexpr int kHeaderSpacing = 2;

QFont pixel_font(const QFont& base, int pixels, bool semibold) {
    QFont font = base;
    font.setPixelSize(pixels);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// The resize handle along the panel's edge: a quiet grip of three dots at
// mid-height, a shade over the handle while the pointer is on it or drags
// it, so that a reader finds where the panel is widened.
class ResizeHandle final : public QWidget {
public:
    using QWidget::QWidget;

    // Called from the frame's event filter, which consumes the handle's mouse buttons and moves.
    // The handle therefore learns of a drag only through this call, and stays lit when the pointer
    // runs ahead of it.
    void set_dragging(bool dragging) {
        if (dragging_ == dragging) return;
        dragging_ = dragging;
        update();
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        QWidget::enterEvent(event);
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent* event) override {
        QWidget::leaveEvent(event);
        hovered_ = false;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool lit = hovered_ || dragging_;
        QColor ink = palette().color(QPalette::WindowText);
        if (lit) {
            QColor shade = ink;
            shade.setAlphaF(0.12F);
            painter.fillRect(rect(), shade);
        }
        ink.setAlphaF(lit ? 0.6F : 0.35F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // The dots sit 5 pixels apart around the centre, at -5, 0 and +5, each 2.5 pixels across.
        const QPointF middle(width() / 2.0, height() / 2.0);
        for (const int step : {-1, 0, 1}) painter.drawEllipse(middle + QPointF(0, step * 5.0), 1.25, 1.25);
    }

private:
    bool hovered_ = false;
    bool dragging_ = false;
};

// A label on one line whose text ends in "…" when the label is too narrow.
class ElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // The whole text is kept apart from what QLabel shows, so a label that grows wider can get its
    // cut letters back. Text set through setText() alone would be replaced by full_ at the next
    // resize.
    void set_full_text(const QString& full) {
        full_ = full;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }
    // A plain QLabel asks for at least the width of its text, and the layout would then never make
    // it narrow enough to be cut. A minimum width of 0 lets it shrink with the panel.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    void elide() {
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()));
        // Setting a label's text asks the layout for a new pass, which can resize the label and
        // lead back here. Skipping an unchanged text ends that circle.
        if (QLabel::text() != shown) setText(shown);
    }
    QString full_;
};

}  // namespace

BrowserRow::BrowserRow(QWidget* parent, const kit::AssetSource& assets) : QWidget(parent), assets_(assets) {
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// place_rows() calls this for each row widget at every scroll step, so an unchanged entry returns
// before any repaint. The widget is reused for other entries, hence the object name, tooltip and
// cursor are all set again along with the model.
void BrowserRow::apply(const BrowserRowModel& model, const kit::Theme& theme) {
    if (model == model_ && theme == theme_) return;
    // Another entry in the same place: hovered only while the pointer is on it.
    if (model.id != model_.id) hovered_ = underMouse();
    model_ = model;
    theme_ = theme;
    setObjectName(text(model.id));
    setToolTip(text(model.tooltip));
    setCursor(model.active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void BrowserRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const qreal radius = theme_.radius;
    // A row in a slot has its background at rest; other rows get one only under the pointer. For
    // an active row the hover colour wins over the slot's, and the bar below still marks the slot.
    if (model_.slot != RowSlot::None || hovered_) {
        QPainterPath shape;
        shape.addRoundedRect(area, radius, radius);
        painter.fillPath(shape, kit::theme_colour(theme_, hovered_ && model_.active ? "list.hover.background"
                                                                                    : "list.active.background"));
    }
    if (model_.slot != RowSlot::None) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 8, 3, 16), 1.5, 1.5);
        painter.fillPath(bar, kit::theme_colour(theme_, "primary.background"));
    }
    const qreal ratio = devicePixelRatioF();
    const kit::Rgba muted = theme_.colour("muted.foreground");
    // left and right close in on the space for the name: the icon moves left, then chevron, badge
    // and time each move right by their width and a gap of 8. In a folder row 300 wide, left
    // becomes 12 + 16 + 8 = 36 and right goes from 292 to 272 after the chevron. The drawing order
    // is therefore also the order from the right edge inwards.
    int left = 12;  // 0.75 rem
    int right = width() - 8;
    const int icon = 16;
    painter.drawPixmap(left, (height() - icon) / 2, kit::render_icon(assets_, model_.icon, muted, icon, ratio));
    left += icon + 8;
    const QFont small = pixel_font(font(), 12, false);
    const QFontMetrics small_metrics(small);
    if (model_.chevron) {
        const int chevron = 12;
        right -= chevron;
        painter.drawPixmap(right, (height() - chevron) / 2,
                           kit::render_icon(assets_, "icons/chevron-right.svg", muted, chevron, ratio));
        right -= 8;
    }
    const QFont name_font = pixel_font(font(), 13, false);
    const QFontMetrics name_metrics(name_font);
    if (model_.badge) {
        QString badge = text(*model_.badge);
        // In a narrow panel the badge shrinks to its first letter before it
        // cuts the name ("lease-v1.…"), which tells the versions apart.
        const int full_width = small_metrics.horizontalAdvance(badge) + 12;
        const int time_width =
            model_.modified_text ? small_metrics.horizontalAdvance(text(*model_.modified_text)) + 8 : 0;
        // Tests whether the whole name fits once the full badge and the time have taken their
        // share. With left 36, right 292, a badge of 60 and a time of 40, the name has 292 - 60 -
        // 8 - 40 - 36 = 148 pixels; a name of 160 reduces the badge to one letter.
        if (name_metrics.horizontalAdvance(text(model_.name)) > right - full_width - 8 - time_width - left)
            badge = badge.left(1);
        const int badge_width = small_metrics.horizontalAdvance(badge) + 12;
        const QRectF box(right - badge_width, (height() - 18) / 2.0, badge_width, 18);
        painter.setPen(QPen(kit::theme_colour(theme_, "border"), 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixel inwards puts the one-pixel pen on pixel centres; on the box's own edge,
        // antialiasing would smear the line over two pixels.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter.setFont(small);
        painter.setPen(kit::qt_colour(muted));
        painter.drawText(box, Qt::AlignCenter, badge);
        right -= badge_width + 8;
    }
    if (model_.modified_text) {
        const QString time = text(*model_.modified_text);
        const int time_width = small_metrics.horizontalAdvance(time);
        painter.setFont(small);
        painter.setPen(kit::qt_colour(muted));
        painter.drawText(QRect(right - time_width, 0, time_width, height()), Qt::AlignVCenter | Qt::AlignLeft, time);
        right -= time_width + 8;
    }
    painter.setFont(name_font);
    painter.setPen(kit::theme_colour(theme_, "foreground"));
    const int name_width = std::max(0, right - left);
    // A name too long loses its extension first, then the middle of its
    // stem: its end ("… v2") is what tells versions apart. The tooltip has it whole.
    QString name = text(model_.name);
    if (name_metrics.horizontalAdvance(name) > name_width) {
        const qsizetype dot = name.lastIndexOf('.');
        // Only a dot after the first character starts an extension, so ".profile" keeps its name,
        // and a folder called "v1.2" is left whole. "archive.tar.gz" loses just ".gz". If the stem
        // then fits, elidedText() returns it unchanged and no "…" shows.
        if (!model_.folder && dot > 0) name.truncate(dot);
        name = name_metrics.elidedText(name, Qt::ElideMiddle, name_width);
    }
    painter.drawText(QRect(left, 0, name_width, height()), Qt::AlignVCenter | Qt::AlignLeft, name);
}

void BrowserRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void BrowserRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void BrowserRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even with the pointer elsewhere by
    // then. Testing the position lets a reader call off a click by sliding away from the row. Rows
    // that are not active are reported as well, so the receiver has to look at the model.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // A copy: the click redraws the list, which may give this row another.
    const BrowserRowModel clicked = model_;
    if (on_click) on_click(clicked, event->modifiers().testFlag(Qt::ShiftModifier));
}

// Builds the fixed widgets once and leaves them without texts; apply() fills them in. Qt parents
// own everything created here, so the members are plain pointers and nothing is deleted by hand.
BrowserPanel::BrowserPanel(QWidget* parent, const kit::AssetSource& assets) : QWidget(parent), assets_(assets) {
    setObjectName("browser-content");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 8, 8);
    layout->setSpacing(6);

    // The caption beside its buttons; in a panel too narrow for both on one
    // line (a small window's), the buttons go on a line of their own under it.
    header_ = new QGridLayout();
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setHorizontalSpacing(kHeaderSpacing);
    header_->setVerticalSpacing(4);
    auto* caption = new ElidedLabel(this);
    caption->setObjectName("browser-caption");
    caption->setFont(pixel_font(font(), 14, true));
    caption_ = caption;
    // The buttons share one container so that fit_header() can move them between the two lines as
    // a single grid item.
    header_buttons_ = new QWidget(this);
    auto* strip = new QHBoxLayout(header_buttons_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(kHeaderSpacing);
    // The ids in a model's header must be among these, and those in its sort row among the two
    // further down: apply(), paint_icons() and fit_header() look buttons up by id and use the
    // result at once.
    for (const char* id : {"browser-up", "browser-choose", "browser-refresh", "browser-project", "browser-close"}) {
        QPushButton* b = button(id);
        b->setParent(header_buttons_);
        b->setProperty("kitStyle", "ghost");
        b->setFixedSize(24, 24);
        strip->addWidget(b);
    }
    header_->addWidget(caption_, 0, 0);
    header_->addWidget(header_buttons_, 0, 1);
    header_->setColumnStretch(0, 1);
    layout->addLayout(header_);

    auto* name = new ElidedLabel(this);
    name->setObjectName("browser-folder-name");
    name->setFont(pixel_font(font(), 14, true));
    name_ = name;
    auto* path = new ElidedLabel(this);
    path->setObjectName("browser-folder-path");
    path->setFont(pixel_font(font(), 12, false));
    path->setProperty("kitRole", "muted");
    path_ = path;
    layout->addWidget(name_);
    layout->addWidget(path_);

    sort_row_ = new QWidget(this);
    // Wrapping in the narrowest panel, never cut.
    auto* sort = new kit::FlowLayout(sort_row_, 4);
    sort->setContentsMargins(0, 4, 0, 0);
    sort_caption_ = new QLabel(sort_row_);
    sort_caption_->setFont(pixel_font(font(), 12, false));
    sort_caption_->setProperty("kitRole", "muted");
    sort->addWidget(sort_caption_);
    for (const char* id : {"browser-sort-name", "browser-sort-modified"}) {
        QPushButton* b = button(id);
        b->setParent(sort_row_);
        b->setProperty("kitStyle", "ghost");
        b->setLayoutDirection(Qt::RightToLeft);  // the arrow after the label
        sort->addWidget(b);
    }
    layout->addWidget(sort_row_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("browser-listing");
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area keeps the list as wide as its viewport, while the fixed height set in
    // place_rows() overrides the viewport's height and gives the scroll bar its range.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows in sight only, each placed by hand at its row's place, so
    // that a folder of ten thousand files costs what a screenful does.
    auto* list = new QWidget(scroll_);
    list->setObjectName("browser-rows");
    list->setAutoFillBackground(false);
    // The list's resize changes the width of the rows, the viewport's changes how many are in
    // sight. Both are watched through eventFilter(), since neither reaches the panel's own
    // resizeEvent().
    list->installEventFilter(this);
    list_ = list;
    // These two labels are children of the list but in no layout; place_rows() gives them their
    // place and height.
    const auto padded = [&](const char* id) {
        auto* label = new QLabel(list);
        label->setObjectName(id);
        label->setWordWrap(true);
        label->setFont(pixel_font(font(), 12, false));
        label->setProperty("kitRole", "muted");
        label->setContentsMargins(12, 8, 8, 8);
        return label;
    };
    error_ = padded("browser-error");
    empty_ = padded("browser-empty");
    scroll_->setWidget(list);
    scroll_->viewport()->installEventFilter(this);
    QObject::connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_rows(); });
    // The rows stand on the panel's own background.
    scroll_->setStyleSheet("QScrollArea#browser-listing, QWidget#browser-rows { background: transparent; }");
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    hint_ = new QLabel(this);
    hint_->setObjectName("browser-hint");
    hint_->setWordWrap(true);
    hint_->setFont(pixel_font(font(), 12, false));
    hint_->setProperty("kitRole", "muted");
    hint_->setContentsMargins(0, 8, 0, 4);
    layout->addWidget(hint_);
    QPushButton* choose = button("browser-choose-empty");
    layout->addWidget(choose, 0, Qt::AlignLeft);
    // While the listing is hidden nothing else takes the spare height, and this space keeps the
    // hint and its button up under the header. With the listing shown, its stretch of 1 takes the
    // room instead.
    layout->addStretch(0);
}

// Finds or creates, so an id has one button for the panel's whole life. The id is captured by
// value and on_button is read at the click, which allows the callback to be set or replaced after
// construction. Focus comes by Tab only, so a mouse click leaves it where it was.
QPushButton* BrowserPanel::button(const std::string& id) {
    if (auto found = buttons_.find(id); found != buttons_.end()) return found->second;
    auto* b = new QPushButton(this);
    b->setObjectName(text(id));
    b->setFocusPolicy(Qt::TabFocus);
    QObject::connect(b, &QPushButton::clicked, this, [this, id] {
        if (on_button) on_button(id);
    });
    buttons_[id] = b;
    return b;
}

void BrowserPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_header();
}

// Runs at every resize and at the end of apply(). It measures the full texts from model_, not from
// the labels, because the caption label may already hold a shortened text and would then seem to
// fit.
void BrowserPanel::fit_header() {
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    const int caption = caption_->fontMetrics().horizontalAdvance(text(model_.caption));
    // The five buttons take 5 * 24 + 4 * 2 = 128 pixels. In a panel 260 wide, room is 260 - 12 - 8
    // = 240, so a caption of up to 110 shares the line and one of 120 sends the buttons below it.
    const bool one_line = caption + kHeaderSpacing + header_buttons_->sizeHint().width() <= room;
    // The grid is touched only when the answer changes, so an ordinary resize does not rearrange
    // it. header_one_line_ starts true to agree with the cell chosen in the constructor.
    if (one_line != header_one_line_) {
        header_one_line_ = one_line;
        header_->removeWidget(header_buttons_);
        if (one_line)
            header_->addWidget(header_buttons_, 0, 1);
        else
            header_->addWidget(header_buttons_, 1, 0, 1, 2, Qt::AlignRight);
    }
    // "Sort by" gives way before the sort buttons wrap: their tooltips say it.
    int sort_width = 0;
    for (const SortButtonModel& sort : model_.sort_row) sort_width += buttons_[sort.id]->sizeHint().width() + 4;
    const int sort_caption = sort_caption_->fontMetrics().horizontalAdvance(text(model_.sort_caption)) + 4;
    sort_caption_->setVisible(sort_caption + sort_width <= room);
}

// The icons are pixmaps drawn in one fixed colour and do not follow the palette. icon_colour_
// remembers the colour used, and apply() compares it with the next theme's to know when they must
// be drawn again. Reads model_, which has to hold the new model by then.
void BrowserPanel::paint_icons(const kit::Theme& theme) {
    const kit::Rgba colour = theme.colour("foreground");
    const qreal ratio = devicePixelRatioF();
    for (const BrowserButtonModel& header : model_.header)
        buttons_[header.id]->setIcon(QIcon(kit::render_icon(assets_, header.icon, colour, 16, ratio)));
    for (const SortButtonModel& sort : model_.sort_row)
        buttons_[sort.id]->setIcon(sort.icon ? QIcon(kit::render_icon(assets_, *sort.icon, colour, 14, ratio))
                                             : QIcon());
    buttons_["browser-choose-empty"]->setIcon(
        QIcon(kit::render_icon(assets_, "icons/folder-open.svg", colour, 16, ratio)));
    icon_colour_ = colour;
}

void BrowserPanel::apply(const BrowserPanelModel& model, const kit::Theme& theme,
                         std::function<BrowserRowModel(std::size_t)> row_at) {
    // Theme and row source are replaced before the test for an unchanged model, because even then
    // place_rows() must draw from the new source.
    theme_ = theme;
    if (row_at) {
        row_at_ = std::move(row_at);
    } else {
        // Copies the rows into the function, so later scrolling does not depend on the caller's
        // model staying alive. at() throws past the end, so without a source of its own the
        // model's row_count must not exceed its rows.
        row_at_ = [rows = model.rows](std::size_t index) { return rows.at(index); };
    }
    // drawn_ covers the first call, when a default model would equal the untouched model_ and the
    // widgets would never be filled.
    const bool same = drawn_ && model == model_;
    const bool recolour = icon_colour_ != theme.colour("foreground");
    if (same && !recolour) {
        // The rows in sight may read otherwise (the slots, a new listing of as many rows).
        place_rows();
        return;
    }
    // Has to be worked out before model_ is overwritten, since it compares the old sort row with
    // the new one.
    const bool icons_changed = !drawn_ || recolour || model.sort_row != model_.sort_row;
    model_ = model;
    // Set ahead of place_rows(), which does nothing until a model has been drawn.
    drawn_ = true;
    static_cast<ElidedLabel*>(caption_)->set_full_text(text(model.caption));
    for (const BrowserButtonModel& header : model.header) {
        QPushButton* b = buttons_[header.id];
        b->setToolTip(text(header.tooltip));
        b->setEnabled(header.enabled);
    }
    static_cast<ElidedLabel*>(name_)->set_full_text(text(model.folder_name));
    name_->setToolTip(model.folder_name_tooltip ? text(*model.folder_name_tooltip) : QString());
    static_cast<ElidedLabel*>(path_)->set_full_text(text(model.folder_path));
    path_->setToolTip(model.folder_path_tooltip ? text(*model.folder_path_tooltip) : QString());
    path_->setVisible(model.folder_shown);
    sort_row_->setVisible(!model.sort_row.empty());
    sort_caption_->setText(text(model.sort_caption));
    for (const SortButtonModel& sort : model.sort_row) {
        QPushButton* b = buttons_[sort.id];
        b->setText(text(sort.label));
        b->setToolTip(text(sort.tooltip));
    }
    scroll_->setVisible(model.folder_shown);
    // Visibility and text of both labels must be settled before place_rows(): it reads the first
    // to decide whether they take up room and measures the second for their height.
    error_->setVisible(model.error.has_value());
    error_->setText(model.error ? text(*model.error) : QString());
    empty_->setVisible(model.empty_text.has_value());
    empty_->setText(model.empty_text ? text(*model.empty_text) : QString());

    place_rows();

    hint_->setVisible(model.hint.has_value());
    hint_->setText(model.hint ? text(*model.hint) : QString());
    QPushButton* choose = buttons_["browser-choose-empty"];
    choose->setVisible(model.choose_empty_label.has_value());
    choose->setText(model.choose_empty_label ? text(*model.choose_empty_label) : QString());
    // Comes before fit_header(), as a sort button's size hint includes its icon.
    if (icons_changed) paint_icons(theme);
    fit_header();
}

// Stacks the browser and the project page in one content widget, the browser being current as the
// first one added. The handle stays out of the layout and lies over the content, so resizeEvent()
// has to place it.
SidePanelFrame::SidePanelFrame(QWidget* parent, const kit::AssetSource& assets) : QFrame(parent) {
    setObjectName("browser");
    // Its border is the application's style sheet's: a sheet of its own
    // would polish every widget of both panes again, hidden ones too (4 ms
    // of the window's start; bench/NOTES.md, "The side panel's border from
    // the application's sheet").
    setProperty("kitRole", "side-panel");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* content = new QWidget(this);
    pages_ = new QStackedLayout(content);
    browser_ = new BrowserPanel(content, assets);
    project_page_ = new QWidget(content);
    project_page_->setObjectName("project-pane-content");
    pages_->addWidget(browser_);
    pages_->addWidget(project_page_);
    layout->addWidget(content, 1);
    handle_ = new ResizeHandle(this);
    handle_->setObjectName("browser-resize");
    handle_->setCursor(Qt::SizeHorCursor);
    handle_->setFixedWidth(kHandleWidth);
    handle_->installEventFilter(this);
    handle_->raise();
}

// The ids follow the requested panel, not the page in view: a project whose page has no layout yet
// already carries the project's ids above the browser. Nothing here watches for that layout, so
// this must be called again once it is set.
void SidePanelFrame::show_panel(SidePanel panel) {
    const QString id = text(side_panel_id(panel));
    if (objectName() != id) setObjectName(id);
    const QString handle = text(resize_handle_id(panel));
    if (handle_->objectName() != handle) handle_->setObjectName(handle);
    // Until the project pane has put its widgets into its page, an open
    // project leaves the folder browser in view rather than an empty panel.
    const bool project = panel == SidePanel::Project && project_page_->layout();
    pages_->setCurrentWidget(project ? project_page_ : static_cast<QWidget*>(browser_));
}

void SidePanelFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Over the content, along the right edge and the full height.
    handle_->setGeometry(width() - kHandleWidth, 0, kHandleWidth, height());
    handle_->raise();
}

// place_rows() may resize the list itself and so arrive here again. That ends by itself, because
// the height then matches and is not set anew. The event is only observed and still goes on to its
// target.
bool BrowserPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == list_ || watched == scroll_->viewport()) && event->type() == QEvent::Resize) place_rows();
    return QWidget::eventFilter(watched, event);
}

// Keeps just enough row widgets for the part in sight and deals the entries out to them afresh at
// each call. The list is still given the height of all rows, so the scroll bar behaves as if each
// had a widget.
void BrowserPanel::place_rows() {
    if (!drawn_) return;
    // The empty text stands after the folders (there are no documents
    // then); a read error in the rows' place.
    const int width = list_->width();
    const int rows_width = std::max(0, width - 4);
    const std::size_t count = model_.error ? 0 : model_.row_count;
    int height = static_cast<int>(count) * kRowHeight;
    // isVisibleTo() asks whether the label would show along with the panel. isVisible() would say
    // no while the window is still hidden, and a first apply() would then leave out the label's
    // height.
    if (error_->isVisibleTo(this)) {
        error_->setGeometry(0, 0, width, error_->heightForWidth(width));
        height = error_->height();
    }
    if (empty_->isVisibleTo(this)) {
        // With three folders the text starts at 3 * 32 = 96, and the list grows if the text
        // reaches below the last row.
        const int top = static_cast<int>(model_.folder_count) * kRowHeight;
        empty_->setGeometry(0, top, width, empty_->heightForWidth(width));
        height = std::max(height, top + empty_->height());
    }
    // Done before the scroll position is read: a list that gets shorter can pull the scroll bar
    // back, and the rows must be chosen from the new position.
    if (list_->minimumHeight() != height || list_->maximumHeight() != height) list_->setFixedHeight(height);
    // The rows in sight and one more on either side.
    const int top = scroll_->verticalScrollBar()->value();
    const int seen = scroll_->viewport()->height();
    // Scrolled to 100 with 300 pixels in sight, first is 100 / 32 - 1 = 2 and last is 400 / 32 + 2
    // = 14, not included: rows 3 to 12 show, 2 and 13 are the spares. Both ends are held to count,
    // so first never passes last and the unsigned difference below cannot wrap.
    const std::size_t first = std::min(count, static_cast<std::size_t>(std::max(0, top / kRowHeight - 1)));
    const std::size_t last = std::min(count, static_cast<std::size_t>((top + seen) / kRowHeight + 2));
    // The pool only grows, up to the tallest view so far. The callback reads on_row at the click,
    // so rows made earlier follow a later change of it.
    while (rows_.size() < last - first) {
        auto* row = new BrowserRow(list_, assets_);
        row->on_click = [this](const BrowserRowModel& clicked, bool shift) {
            if (on_row) on_row(clicked, shift);
        };
        rows_.push_back(row);
    }
    // Rows out of use are hidden, never deleted: the clicked one may be
    // among them while its click is handled. They give up their names.
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        BrowserRow* row = rows_[k];
        const std::size_t index = first + k;
        if (index >= last) {
            row->hide();
            row->apply(BrowserRowModel{}, theme_);
            continue;
        }
        row->apply(row_at_(index), theme_);
        // Placed in the list's coordinates, so the scroll offset does not enter: row 5 is at 160
        // wherever the list stands.
        row->setGeometry(0, static_cast<int>(index) * kRowHeight, rows_width, kRowHeight);
        row->show();
    }
}

// Handles the mouse for the handle and returns true for it, so those events stop here. Enter,
// leave and paint events pass through to the handle, which needs them for its shade.
bool SidePanelFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != handle_) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) dragging_ = true;
        static_cast<ResizeHandle*>(handle_)->set_dragging(dragging_);
        return true;
    case QEvent::MouseMove:
        // The handle keeps the pointer while the button is held, so the width
        // follows it beyond the handle; measured from the panel's left edge.
        if (dragging_ && on_resize) {
            // Global coordinates, because the handle moves as the width changes and a position
            // within it would shift under the pointer. With the panel's left edge at 200 and the
            // pointer at 520, the width reported is 320.
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            on_resize(static_cast<float>(global.x() - mapToGlobal(QPoint(0, 0)).x()));
        }
        return true;
    case QEvent::MouseButtonRelease:
        static_cast<ResizeHandle*>(handle_)->set_dragging(false);
        // The flag is cleared before the callback runs, and a release without a drag reports
        // nothing. Such a release follows each double-click, since Qt sends press, release,
        // double-click, release.
        if (std::exchange(dragging_, false) && on_resize_done) on_resize_done();
        return true;
    case QEvent::MouseButtonDblClick:
        dragging_ = false;
        static_cast<ResizeHandle*>(handle_)->set_dragging(false);
        if (on_reset) on_reset();
        return true;
    default: return QFrame::eventFilter(watched, event);
    }
}

}  // namespace vantorel
