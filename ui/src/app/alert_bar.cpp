/*
 * Draws a banner with an icon beside a title and a message. The constructor lays out the labels
 * once and leaves them without content; apply then fills them from a model and may be called again
 * with another one. alert_banner does both steps, with a model made from the theme current at that
 * moment, so the bar keeps those colours until the next apply.
 */
#include "app/alert_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "kit/app_context.h"
#include "kit/icons.h"
#include "kit/theme.h"

namespace vantorel {

namespace {

constexpr int kRem = 16;
constexpr int kIconSize = kRem;

std::string css_colour(kit::Rgba colour) {
    return fmt::format("rgba({}, {}, {}, {})", colour.red, colour.green, colour.blue, colour.alpha);
}

// Rich text with fixed 20 px lines; line feeds in the text stay line breaks.
QString on_fixed_lines(const std::string& text) {
    // Escaped first, because the labels are rich text and would read a "<" in a message as markup.
    // The line feeds come after it, or the inserted breaks would be escaped too and shown as text.
    QString escaped = QString::fromStdString(text).toHtmlEscaped();
    escaped.replace('\n', "<br>");
    return "<p style=\"margin:0; line-height:20px\">" + escaped + "</p>";
}

QLabel* text_label(QWidget* parent, const char* name, QFont::Weight weight) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

}  // namespace

AlertBar::AlertBar(kit::AppContext& cx, QWidget* parent) : QFrame(parent), cx_(cx) {
    setProperty("alertBar", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);  // 0.75 rem across, 0.625 rem down
    layout->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setObjectName("alert-icon");
    icon_->setContentsMargins(0, 2, 0, 0);
    // 18 px high: the top margin of 2 px leaves the icon its full 16 px.
    icon_->setFixedSize(kIconSize, kIconSize + 2);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);  // 0.125 rem
    title_ = text_label(this, "alert-title", QFont::DemiBold);
    // The numbers in messages (counts, paths with versions) would be set with
    // tabular lining figures; Qt 6.4 sets no OpenType features.
    message_ = text_label(this, "alert-message", QFont::Normal);
    column->addWidget(title_);
    column->addWidget(message_);
    // The text column takes the rest of the width and may narrow below its text.
    layout->addLayout(column, 1);
    title_->setMinimumWidth(0);
    message_->setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void AlertBar::apply(const AlertBannerModel& model) {
    // The flag lets the first call through even when its model equals the default-built model_.
    if (applied_ && model == model_) return;
    applied_ = true;
    model_ = model;
    // The frame rule is tied to the property set in the constructor, because QLabel derives from
    // QFrame and would match a bare QFrame selector too.
    setStyleSheet(QString::fromStdString(fmt::format(
        "QFrame[alertBar=\"true\"] {{ background: {}; border: 1px solid {}; border-radius: {}px; }} QLabel {{ color: {}; background: "
        "transparent; border: none; }}",
        css_colour(model.colours.background), css_colour(model.border), model.radius, css_colour(model.foreground))));
    icon_->setPixmap(kit::render_icon(cx_.assets(), model.icon, model.colours.icon, kIconSize, devicePixelRatioF()));
    title_->setText(on_fixed_lines(model.title));
    message_->setText(on_fixed_lines(model.message));
    // A hidden label takes no room in the layout.
    message_->setVisible(!model.message.empty());
}

AlertBar* alert_banner(kit::AppContext& cx, AlertKind kind, std::string title, std::string message, QWidget* parent) {
    // The parent owns the bar; without one, the caller does.
    auto* bar = new AlertBar(cx, parent);
    const kit::ThemeSettings& theme = cx.global<kit::ThemeSettings>();
    bar->apply(alert_banner_model(theme.current(), kind, std::move(title), std::move(message)));
    return bar;
}

}  // namespace vantorel
