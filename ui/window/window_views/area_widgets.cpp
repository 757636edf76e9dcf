/*
 * Builds the area's header, overview strip and column headers once and from then on only brings
 * them up to date. AreaHeader::apply copies a ComparisonAreaModel into its child widgets, and
 * clicks leave through public callbacks, which are read at the moment of the click and may be
 * unset. OverviewStrip paints its marks and finds the one under the mouse from the same
 * rectangles. ColumnHeaderBar stores titles and names in take, sets the labels over their spans in
 * place, and ends there with fit, which cuts the names to the new widths.
 */
#include "ui/window/window_views/area_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "ui/kit/toolkit/flow_layout.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/panel/gap_row.h"
#include "ui/window/panel/palette.h"
#include "ui/window/window_views/menus_qt.h"

namespace vantorel {

namespace {

// The length is passed along, so the view needs no terminating zero.
QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// An empty label leaves the button's text alone, which suits the arrow buttons that show only an
// icon. In the exclusive layout group Qt ignores unchecking the checked button; checking the newly
// selected one is what releases the old, so the order in which the three are applied does not
// matter.
void apply_button(QPushButton* button, const AreaButton& model) {
    button->setVisible(model.visible);
    button->setEnabled(model.enabled);
    if (button->isCheckable() && button->isChecked() != model.selected) button->setChecked(model.selected);
    if (!model.label.empty()) button->setText(qt_text(model.label));
    button->setToolTip(qt_text(model.tooltip));
}

void apply_checkbox(QCheckBox* box, const AreaCheckbox& model) {
    box->setVisible(model.visible);
    box->setText(qt_text(model.label));
    box->setToolTip(qt_text(model.tooltip));
    if (box->isChecked() != model.checked) box->setChecked(model.checked);
}

}  // namespace

AreaHeader::AreaHeader(QWidget* parent) : QWidget(parent) {
    setObjectName("area-header");
    // The legend on a line of its own, the controls below it, wrapping when narrow.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    column->addLayout(top);
    auto* controls = new QWidget(this);
    auto* row = new kit::FlowLayout(controls, 8);
    column->addWidget(controls);
    // Each item a label of its own in a flowing row: a narrow window breaks the
    // legend between its items, never inside one (one word-wrapped rich-text
    // label did the same at a cost to every applied comparison; bench/NOTES.md,
    // "Labels instead of word-wrapped rich text").
    legend_ = new QWidget(this);
    legend_->setObjectName("legend");
    new kit::FlowLayout(legend_, 0);
    alone_ = new QLabel(this);
    alone_->setObjectName("review-alone-note");
    alone_->setProperty("kitRole", "muted");
    top->addWidget(legend_, 1);
    top->addWidget(alone_);

    // One group with one click handler; the group tells the clicked position.
    auto* group = new QButtonGroup(this);
    // Clicking the layout already chosen leaves it checked, and idClicked still reports it.
    group->setExclusive(true);
    static const char* const ids[] = {"layout-page", "layout-redline", "layout-side-by-side"};
    for (int i = 0; i < 3; ++i) {
        layouts_[i] = new QPushButton(controls);
        layouts_[i]->setObjectName(ids[i]);
        layouts_[i]->setCheckable(true);
        // The id is the button's index in layouts_, the same position on_layout reports.
        group->addButton(layouts_[i], i);
        row->addWidget(layouts_[i]);
    }
    QObject::connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (!applying_ && on_layout) on_layout(static_cast<std::size_t>(id));
    });
    // Takes a pointer to the callback member instead of the function itself: the owner can assign
    // or replace the callback after construction, and the click still finds the current one. The
    // click handler copies that pointer, while the helper's own references to locals are used only
    // inside the constructor.
    const auto checkbox = [&](const char* id, std::function<void(bool)> AreaHeader::*callback) {
        auto* box = new QCheckBox(controls);
        box->setObjectName(id);
        QObject::connect(box, &QCheckBox::clicked, this, [this, callback](bool on) {
            if (!applying_ && this->*callback) (this->*callback)(on);
        });
        row->addWidget(box);
        return box;
    };
    show_comments_ = checkbox("show-comments", &AreaHeader::on_show_comments);
    show_formatting_ = checkbox("show-formatting", &AreaHeader::on_show_formatting);
    only_changes_ = checkbox("only-changes", &AreaHeader::on_only_changes);
    counter_ = new QLabel(controls);
    counter_->setObjectName("change-counter");
    // Its text hugs the arrows; the width it keeps lies on its left.
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(counter_);
    const auto arrow = [&](const char* id, std::function<void()> AreaHeader::*callback) {
        auto* button = new QPushButton(controls);
        button->setObjectName(id);
        button->setProperty("kitStyle", "ghost");
        button->setFixedSize(28, 28);
        QObject::connect(button, &QPushButton::clicked, this, [this, callback] {
            if (this->*callback) (this->*callback)();
        });
        row->addWidget(button);
        return button;
    };
    previous_ = arrow("previous-change", &AreaHeader::on_previous);
    next_ = arrow("next-change", &AreaHeader::on_next);
    // The counter and its arrows wrap as one: never the arrows apart from it.
    for (QWidget* widget :
         {static_cast<QWidget*>(counter_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_)})
        widget->setProperty(kit::kFlowGroup, 1);
}

// Safe to call repeatedly with the same model: the legend's labels, the counter's width and the
// icons are touched only when they differ. The theme's colours are written into the legend's text
// and the icons, so a theme change has to come through here.
void AreaHeader::apply(const ComparisonAreaModel& model, const kit::Theme& theme, const kit::AssetSource& icons) {
    // While this is set, the layout and checkbox handlers report nothing, so bringing the widgets
    // up to date cannot be taken for a user's choice.
    applying_ = true;
    // Indexed by a legend item's kind, which must therefore lie between 0 and 3; a further kind
    // needs a colour here.
    static const char* const kinds[] = {"base.blue", "base.red", "base.green", "base.yellow"};
    std::vector<std::string> legend;
    if (!model.alone_note) {
        for (const LegendItem& item : model.status.legend)
            legend.push_back(fmt::format("<span style=\"color:{}\">\u25CF</span>&nbsp;{}&nbsp;&nbsp;&nbsp;",
                                         kit::theme_colour(theme, kinds[item.kind]).name().toStdString(), item.text));
        if (model.status.no_differences)
            legend.push_back(fmt::format("<span style=\"color:{}\">No differences</span>",
                                         kit::theme_colour(theme, "muted.foreground").name().toStdString()));
    }
    // The comparison covers the colours too, since they are part of each item's markup: the labels
    // are rebuilt for a new theme even if the counts stay the same.
    if (legend != legend_items_) {
        legend_items_ = legend;
        QLayout* items = legend_->layout();
        // takeAt only detaches the layout item. The label belongs to legend_ and would stay
        // visible there, so it is deleted as well, before the item that leads to it.
        while (QLayoutItem* item = items->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const std::string& text : legend) {
            auto* label = new QLabel(qt_text(text), legend_);
            label->setObjectName("legend-item");
            label->setTextFormat(Qt::RichText);
            items->addWidget(label);
        }
    }
    legend_->setVisible(!legend.empty());
    legend_->setToolTip(qt_text(model.status.legend_tooltip));
    alone_->setVisible(model.alone_note.has_value());
    alone_->setText(qt_text(model.alone_note.value_or("")));
    for (int i = 0; i < 3; ++i) apply_button(layouts_[i], model.layouts[static_cast<std::size_t>(i)]);
    apply_checkbox(show_comments_, model.show_comments);
    apply_checkbox(show_formatting_, model.show_formatting);
    apply_checkbox(only_changes_, model.only_changes);
    counter_->setVisible(model.status.counter.has_value());
    counter_->setText(qt_text(model.status.counter.value_or("")));
    // The counter is as wide as the widest text it has to hold, so the arrows beside it do not
    // shift as the text changes: with a current text of 70 px and a widest counter_room text of 84
    // px it keeps 84 px plus its margins.
    int room = counter_->fontMetrics().horizontalAdvance(counter_->text());
    for (const std::string& text : model.status.counter_room)
        room = std::max(room, counter_->fontMetrics().horizontalAdvance(qt_text(text)));
    room += counter_->contentsMargins().left() + counter_->contentsMargins().right();
    if (counter_->minimumWidth() != room || counter_->maximumWidth() != room) counter_->setFixedWidth(room);
    apply_button(previous_, model.previous_change);
    apply_button(next_, model.next_change);
    const kit::Rgba colour = theme.colour("foreground");
    // Rendering the SVG icons is tied to the foreground colour. icon_colour_ starts empty, so the
    // first apply draws them in any case.
    if (icon_colour_ != colour) {
        icon_colour_ = colour;
        previous_->setIcon(QIcon(kit::render_icon(
            icons, model.previous_change.icon.empty() ? "icons/chevron-up.svg" : model.previous_change.icon, colour, 16,
            devicePixelRatioF())));
        next_->setIcon(QIcon(
            kit::render_icon(icons, model.next_change.icon.empty() ? "icons/chevron-down.svg" : model.next_change.icon,
                             colour, 16, devicePixelRatioF())));
    }
    applying_ = false;
}

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("overview-strip");
    setFixedWidth(static_cast<int>(OverviewMark::kStripWidth));
    // Without tracking, Qt sends move events only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
}

void OverviewStrip::apply(std::vector<OverviewMark> marks) {
    // Equal marks need no repaint; the comparison covers position, size and colour as well as the
    // change.
    if (marks == marks_) return;
    marks_ = std::move(marks);
    update();
}

// A plain mark spans x 3 to 12 and is 4 px tall, a large one spans x 1 to 12 and is 6 px tall.
// With top 0.25 in a strip 400 px high either begins at y 100.
QRectF OverviewStrip::mark_rect(const OverviewMark& mark) const {
    const float left = mark.large ? OverviewMark::kLargeLeft : OverviewMark::kLeft;
    const float tall = mark.large ? OverviewMark::kLargeHeight : OverviewMark::kHeight;
    return QRectF(left, mark.top * height(), OverviewMark::kStripWidth - left - OverviewMark::kRight, tall);
}

// Each mark answers 1 px above and below what is drawn: a plain mark painted from y 100 to 104 is
// hit from 99 to 105. The pointer leads into marks_, so it holds only until the next apply.
const OverviewMark* OverviewStrip::mark_at(const QPointF& point) const {
    // The large mark of the current change lies over its neighbours: looked for last-drawn first.
    for (auto it = marks_.rbegin(); it != marks_.rend(); ++it)
        if (mark_rect(*it).adjusted(0, -1, 0, 1).contains(point)) return &*it;
    return nullptr;
}

void OverviewStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A quarter rem at 16 px gives 4 px, more than half of either mark's height, so the limit in
    // draw decides: 2 px for a plain mark and 3 px for a large one, which rounds the ends fully.
    const qreal radius = OverviewMark::kRadiusRem * 16;
    const auto draw = [&](const OverviewMark& mark) {
        painter.setBrush(QColor(mark.colour.red, mark.colour.green, mark.colour.blue, mark.colour.alpha));
        const QRectF rect = mark_rect(mark);
        painter.drawRoundedRect(rect, std::min(radius, rect.height() / 2), std::min(radius, rect.height() / 2));
    };
    // Two passes keep the large mark on top of later neighbours that overlap it; in one pass the
    // next row's mark would cover part of it.
    for (const OverviewMark& mark : marks_)
        if (!mark.large) draw(mark);
    for (const OverviewMark& mark : marks_)
        if (mark.large) draw(mark);
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
    setCursor(mark_at(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const OverviewMark* mark = mark_at(event->position()); mark && on_mark) on_mark(mark->change);
}

ColumnHeaderBar::ColumnHeaderBar(QWidget* parent) : QWidget(parent) {
    setObjectName("column-headers");
    // The fixed vertical policy makes sizeHint the bar's height, which is why fit has to announce
    // a changed text.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    static const char* const ids[] = {"column-original", "column-revised"};
    for (int i = 0; i < 2; ++i) {
        names_[i] = new QLabel(this);
        names_[i]->setObjectName(ids[i]);
        names_[i]->setTextFormat(Qt::RichText);
        // The text starts at its span's left edge, as the column's text or
        // the page does; the bar pads it above and below.
        names_[i]->setContentsMargins(0, 0, 0, 0);
    }
    // Gives the titles and the names' colour a value before the first apply, as a resize can
    // already run fit.
    take(column_headers(std::nullopt, std::nullopt, PanelPalette{}));
}

// The old widget gives up the filter before the new one gets it, so only one widget drives the
// headers. rows_ is a QPointer: once the widget is destroyed it reads as null and place falls back
// to the bar's own width.
void ColumnHeaderBar::follow(QWidget* rows) {
    if (rows_) rows_->removeEventFilter(this);
    rows_ = rows;
    if (rows_) rows_->installEventFilter(this);
    place();
}

void ColumnHeaderBar::apply(const std::optional<std::string>& original, const std::optional<std::string>& revised,
                            const kit::Theme& theme, std::optional<float> pages) {
    // The new names and pages have to be stored before place runs, since it computes the spans
    // from pages_ and ends by fitting the names.
    take(column_headers(original, revised, panel_palette(theme)));
    pages_ = pages;
    place();
}

void ColumnHeaderBar::set_pages(std::optional<float> pages) {
    if (pages == pages_) return;
    pages_ = pages;
    place();
}

QSize ColumnHeaderBar::sizeHint() const {
    // The taller name, one line, with 6 px above and below.
    constexpr int kPaddingY = 6;
    return {0, std::max(names_[0]->sizeHint().height(), names_[1]->sizeHint().height()) + 2 * kPaddingY};
}

bool ColumnHeaderBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rows_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) place();
    // The event is only observed: the base class returns false, so the rows still receive it.
    return QWidget::eventFilter(watched, event);
}

// Both widgets are mapped to the screen and subtracted, which works wherever each sits in the
// widget tree. With the rows at screen x 120 and the bar at 100, a span from 10.4 to 200.6 gives a
// label from 30 to 221.
void ColumnHeaderBar::place() {
    // The rows' left edge in the bar, and their width without the scroll bar.
    const int at = rows_ ? rows_->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x() : 0;
    const int row_width = rows_ ? rows_->width() : width();
    const std::array<HeaderSpan, 2> spans = column_header_spans(static_cast<float>(row_width), pages_);
    for (int i = 0; i < 2; ++i) {
        const int left = at + static_cast<int>(std::lround(spans[i].left));
        const int right = at + static_cast<int>(std::lround(spans[i].right));
        names_[i]->setGeometry(left, 0, std::max(0, right - left), height());
    }
    // Has to come after setGeometry, as fit reads the room from the labels' new widths.
    fit();
}

// Only stores the values; the labels change with the next fit. A missing name becomes an empty
// string, which fit reads as a title standing alone. The revised cell's name colour serves both
// columns.
void ColumnHeaderBar::take(const ColumnHeaders& headers) {
    const HeaderCell* cells[] = {&headers.original, &headers.revised};
    for (int i = 0; i < 2; ++i) {
        titles_[i] = QString::fromStdString(cells[i]->title);
        files_[i] = cells[i]->name ? QString::fromStdString(*cells[i]->name) : QString();
    }
    muted_ = kit::qt_colour(headers.revised.name_colour).name();
}

void ColumnHeaderBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Runs on each resize as well as on new names, starting again from the full name in files_, so a
// column that grows gets back the letters it had lost.
void ColumnHeaderBar::fit() {
    for (int i = 0; i < 2; ++i) {
        QLabel* label = names_[i];
        QString text = QString("<b>%1</b>").arg(titles_[i]);
        if (!files_[i].isEmpty()) {
            QFont bold = label->font();
            bold.setBold(true);
            const QFontMetrics plain(label->font());
            // What is left beside the bold title, two spaces and 2 px to spare: a label of 300 px
            // with a title of 60 and spaces of 4 leaves 230. A narrow column can make this
            // negative, hence the lower limit of 0 in the next step.
            const int room = label->contentsRect().width() - QFontMetrics(bold).horizontalAdvance(titles_[i]) -
                             2 * plain.horizontalAdvance(' ') - 2;
            const QString shown = plain.elidedText(files_[i], Qt::ElideMiddle, std::max(0, room));
            // The name is escaped because the label reads rich text, and only after the cut:
            // cutting escaped text would measure the entities and could split one.
            text += QString("&nbsp;&nbsp;<span style=\"color:%1\">%2</span>").arg(muted_, shown.toHtmlEscaped());
            // The tooltip is there only while the name is cut, and is cleared once it fits again.
            label->setToolTip(shown == files_[i] ? QString() : files_[i]);
        } else {
            label->setToolTip(QString());
        }
        // This check also ends the round trip: updateGeometry may lead the layout to resize the
        // bar, which runs fit again, and an unchanged text then stops there.
        if (label->text() != text) {
            label->setText(text);
            // The bar's height is the names' (sizeHint): the column follows a new one.
            updateGeometry();
        }
    }
}

}  // namespace vantorel
