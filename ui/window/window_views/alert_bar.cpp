#include "ui/window/window_views/alert_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "ui/kit/toolkit/app_context.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/kit/toolkit/theme_qt.h"
#include "ui/window/window_views/menus_qt.h"
#include "ui/window/window_views/wrapped_text.h"

namespace vantorel {

namespace {

constexpr int kRem = 16;
constexpr int kIconSize = kRem;
constexpr int kTextPixels = 14;
constexpr int kLineHeight = 20;

WrappedText* text_column_entry(QWidget* parent, const char* name, QFont::Weight weight) {
    QFont font = parent->font();
    font.setPixelSize(kTextPixels);
    font.setWeight(weight);
    auto* text = new WrappedText(parent, font, kLineHeight);
    text->setObjectName(name);
    return text;
}

void set_text_colour(QWidget* widget, kit::Rgba colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, kit::qt_colour(colour));
    widget->setPalette(palette);
}

}  // namespace

AlertBar::AlertBar(kit::AppContext& app_context, QWidget* parent) : QFrame(parent), app_context_(app_context) {
    setProperty("alertBar", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);  // 0.75 rem across, 0.625 rem down
    layout->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setObjectName("alert-icon");
    icon_->setContentsMargins(0, 2, 0, 0);
    icon_->setFixedSize(kIconSize, kIconSize + 2);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);  // 0.125 rem
    title_ = text_column_entry(this, "alert-title", QFont::DemiBold);
    // The numbers in messages (counts, paths with versions) would be set with
    // tabular lining figures; Qt 6.4 sets no OpenType features.
    message_ = text_column_entry(this, "alert-message", QFont::Normal);
    column->addWidget(title_);
    column->addWidget(message_);
    // The text column takes the rest of the width and may narrow below its text.
    layout->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void AlertBar::apply(const AlertBannerModel& model) {
    if (applied_ && model == model_) return;
    applied_ = true;
    model_ = model;
    icon_->setPixmap(
        kit::render_icon(app_context_.assets(), model.icon, model.colours.icon, kIconSize, devicePixelRatioF()));
    set_text_colour(title_, model.foreground);
    set_text_colour(message_, model.foreground);
    title_->set_text(QString::fromStdString(model.title));
    message_->set_text(QString::fromStdString(model.message));
    message_->setVisible(!model.message.empty());
    update();
}

void AlertBar::set_dismiss(std::function<void()> dismiss) {
    dismiss_ = std::move(dismiss);
    if (!close_) {
        close_ = ghost_icon_button(this, "alert-dismiss", "Dismiss");
        // A click takes no focus: the bar goes once it is dismissed, and a
        // window activated afterwards would give the focus back to its
        // deleted button (a crash under X11 when the click was the first
        // into the window).
        close_->setFocusPolicy(Qt::NoFocus);
        static_cast<QHBoxLayout*>(layout())->addWidget(close_, 0, Qt::AlignTop);
        connect(close_, &QPushButton::clicked, this, [this] {
            if (dismiss_) dismiss_();
        });
    }
    close_->setIcon(
        QIcon(kit::render_icon(app_context_.assets(), "icons/x.svg", model_.foreground, 14, devicePixelRatioF())));
}

void AlertBar::paintEvent(QPaintEvent*) {
    // The box drawn here rather than by a style sheet of its own, which had
    // every bar's widgets polished again.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::qt_colour(model_.border), 1));
    painter.setBrush(kit::qt_colour(model_.colours.background));
    const qreal radius = model_.radius;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

AlertBar* alert_banner(kit::AppContext& app_context, AlertKind kind, std::string title, std::string message,
                       QWidget* parent) {
    auto* bar = new AlertBar(app_context, parent);
    const kit::ThemeSettings& theme = app_context.global<kit::ThemeSettings>();
    bar->apply(alert_banner_model(theme.current(), kind, std::move(title), std::move(message)));
    return bar;
}

}  // namespace vantorel
