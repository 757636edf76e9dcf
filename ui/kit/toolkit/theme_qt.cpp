/*
 * Turns a Theme into what Qt draws with: a palette, a style sheet, a font and the colours of the
 * check boxes. apply_current_theme is the way in; it takes the current theme from the settings,
 * hands it to the style, then builds the palette, font and sheet and installs those that differ
 * from what the application has. Check boxes go through ThemedStyle::drawPrimitive, as the sheet
 * has no rule for them. Colours are looked up by key through theme_colour or css, so a key the
 * theme lacks shows up here as magenta, not as an error.
 */
#include "ui/kit/toolkit/theme_qt.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "ui/kit/toolkit/app_context.h"

namespace vantorel::kit {
namespace {

// The channels go in as decimal numbers, alpha included: #ff800080 becomes rgba(255,128,0,128).
std::string css(const Theme& theme, std::string_view key) {
    const Rgba c = theme.colour(key);
    return fmt::format("rgba({},{},{},{})", c.red, c.green, c.blue, c.alpha);
}

}  // namespace

// Asks a Fusion style of its own, dropped again at once, so the answer does not depend on the
// style the application has installed. It is worked out once and is never below 32, which is also
// the answer when Fusion cannot be created.
int scroll_thumb_minimum() {
    static const int minimum = [] {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        return std::max(32, fusion ? fusion->pixelMetric(QStyle::PM_ScrollBarSliderMin) : 0);
    }();
    return minimum;
}

// The proxy owns the Fusion style it is given. The four colours stay invalid until set_theme runs,
// and drawPrimitive tells by that whether it has a theme yet.
ThemedStyle::ThemedStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

// Only stores the colours; they show when a check box is next drawn. theme_colour gives a valid
// colour even for a missing key, so after the first call box_border_ stays valid.
void ThemedStyle::set_theme(const Theme& theme) {
    // The muted text colour keeps its contrast on either theme's background,
    // where Fusion's frame, a shade of the background, vanishes on dark ones.
    box_border_ = theme_colour(theme, "muted.foreground");
    box_fill_ = theme_colour(theme, "background");
    checked_fill_ = theme_colour(theme, "primary.background");
    check_mark_ = theme_colour(theme, "primary.foreground");
}

// Draws the check box indicator itself and leaves the other elements to Fusion, as it does the
// indicator while no theme is set. A checked or partly checked box is filled and gets its mark on
// top; an empty one has only its frame and background.
void ThemedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox || !box_border_.isValid()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The hint, opacity, pen and brush changed below belong to the caller's painter, so restore()
    // at the end must match this on the way out.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    painter->setOpacity(enabled ? 1.0 : 0.5);
    // The box is the largest square that fits, less one pixel, centred in the rectangle. For 16 by
    // 16 at the origin, side is 15, box starts at 0.5 and inner runs from 1 to 15. The outline,
    // one pixel wide and half outside its path, then covers 0.5 to 15.5 and is not cut off at the
    // edge.
    const qreal side = std::min(option->rect.width(), option->rect.height()) - 1;
    const QRectF box(option->rect.x() + (option->rect.width() - side) / 2.0,
                     option->rect.y() + (option->rect.height() - side) / 2.0, side, side);
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    if (on || partly) {
        painter->setPen(QPen(checked_fill_, 1));
        painter->setBrush(checked_fill_);
    } else {
        // An empty box shows the keyboard focus by taking the checked colour for its frame.
        painter->setPen(QPen(option->state & State_HasFocus ? checked_fill_ : box_border_, 1));
        painter->setBrush(box_fill_);
    }
    painter->drawRoundedRect(inner, 3, 3);
    // The stroke grows with the box, 15 / 8 = 1.875 for a side of 15, and stays at 1.5 for sides
    // of 12 or less.
    QPen mark(check_mark_, std::max<qreal>(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(mark);
    painter->setBrush(Qt::NoBrush);
    if (on) {
        QPainterPath tick;
        // The points are fractions of inner, so the tick scales with the box. With inner from 1 to
        // 15 it goes from (4.08, 8.28) down to (6.88, 11.08) and up to (11.92, 5.2).
        tick.moveTo(inner.left() + inner.width() * 0.22, inner.top() + inner.height() * 0.52);
        tick.lineTo(inner.left() + inner.width() * 0.42, inner.top() + inner.height() * 0.72);
        tick.lineTo(inner.left() + inner.width() * 0.78, inner.top() + inner.height() * 0.30);
        painter->drawPath(tick);
    } else if (partly) {
        painter->drawLine(QPointF(inner.left() + inner.width() * 0.25, inner.center().y()),
                          QPointF(inner.right() - inner.width() * 0.25, inner.center().y()));
    }
    painter->restore();
}

ThemedStyle& themed_style() {
    // The pointer turns null when the style is deleted, as happens when the application is given
    // another one. The next call then installs a new style, which has no colours until set_theme
    // is called on it.
    static QPointer<ThemedStyle> style;
    if (!style) {
        style = new ThemedStyle;
        // The application owns its style from here on.
        QApplication::setStyle(style.data());
    }
    return *style;
}

QColor qt_colour(Rgba colour) { return QColor(colour.red, colour.green, colour.blue, colour.alpha); }

QColor theme_colour(const Theme& theme, std::string_view key) { return qt_colour(theme.colour(key)); }

// The three groups differ only in their text: window, input and button text take the muted colour
// when disabled. The roles are set for each group, so nothing is left to Qt's own derived shades
// for them.
QPalette palette_for(const Theme& theme) {
    const auto c = [&](std::string_view key) { return theme_colour(theme, key); };
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c("muted.foreground") : c("foreground");
        palette.setColor(group, QPalette::Window, c("background"));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, c("background"));
        palette.setColor(group, QPalette::AlternateBase, c("muted.background"));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, c("muted.foreground"));
        palette.setColor(group, QPalette::Button, c("button.background"));
        palette.setColor(group, QPalette::ButtonText, disabled ? c("muted.foreground") : c("button.foreground"));
        palette.setColor(group, QPalette::BrightText, c("danger.foreground"));
        palette.setColor(group, QPalette::Highlight, c("selection.background"));
        palette.setColor(group, QPalette::HighlightedText, c("foreground"));
        palette.setColor(group, QPalette::ToolTipBase, c("popover.background"));
        palette.setColor(group, QPalette::ToolTipText, c("popover.foreground"));
        palette.setColor(group, QPalette::Link, c("link"));
        palette.setColor(group, QPalette::LinkVisited, c("link.active"));
        palette.setColor(group, QPalette::Light, c("background"));
        palette.setColor(group, QPalette::Midlight, c("secondary.hover.background"));
        palette.setColor(group, QPalette::Mid, c("border"));
        palette.setColor(group, QPalette::Dark, c("input.border"));
        palette.setColor(group, QPalette::Shadow, c("input.border"));
    }
    return palette;
}

// Covers what a palette cannot say: borders, rounding, padding and the hover, pressed and focus
// states. The kit... selectors match properties set on the widgets; Qt looks at them when it
// polishes a widget, so one that changes such a property later has to be polished again.
QString style_sheet_for(const Theme& theme) {
    const auto c = [&](std::string_view key) { return css(theme, key); };
    // The sheet takes whole pixels, and the cast drops the fraction: 4.9 becomes 4.
    const int radius = static_cast<int>(theme.radius);
    const int radius_lg = static_cast<int>(theme.radius_lg);
    // Doubled braces are literal ones to fmt. Order matters among rules of equal weight, where the
    // later one wins: a pressed button is also hovered, so pressed follows hover. A focused input
    // has a border one pixel wider and padding one pixel smaller, 1 + 3 = 2 + 2 above and 1 + 6 =
    // 2 + 5 at the side for QLineEdit, so its text does not jump. Keep such pairs in step.
    // sideborder is written as #rrggbb and so loses its alpha.
    std::string sheet = fmt::format(
        "QPushButton {{ background: {bg}; color: {fg}; border: 1px solid {border}; border-radius: {r}px;"
        " padding: 4px 12px; }}\n"
        "QPushButton:hover {{ background: {hover}; }}\n"
        "QPushButton:pressed {{ background: {active}; }}\n"
        "QPushButton:disabled {{ color: {muted}; }}\n"
        "QPushButton:checked, QPushButton[kitSelected=\"true\"] {{ background: {checked}; border-color: {ring}; }}\n"
        "QPushButton[kitStyle=\"primary\"] {{ background: {pbg}; color: {pfg}; border-color: {pbg}; }}\n"
        "QPushButton[kitStyle=\"primary\"]:hover {{ background: {phover}; border-color: {phover}; }}\n"
        "QPushButton[kitStyle=\"primary\"]:pressed {{ background: {pactive}; border-color: {pactive}; }}\n"
        "QPushButton[kitStyle=\"primary\"]:disabled {{ background: {bg}; color: {muted}; border-color: {border}; }}\n"
        "QPushButton[kitMenu=\"true\"] {{ padding-right: 22px; }}\n"
        "QPushButton[kitDropdown=\"true\"] {{ padding: 2px; }}\n"
        "QPushButton[kitDropdown=\"true\"]::menu-indicator {{ image: none; width: 0px; }}\n"
        "QPushButton::menu-indicator {{ subcontrol-origin: padding; subcontrol-position: center right; right: 6px; }}\n"
        "QPushButton[kitStyle=\"ghost\"] {{ background: transparent; border: none; padding: 2px; }}\n"
        "QPushButton[kitStyle=\"ghost\"]:hover {{ background: {hover}; }}\n"
        "QLineEdit {{ background: {base}; color: {text}; border: 1px solid {input}; border-radius: {r}px;"
        " padding: 3px 6px; selection-background-color: {selection}; }}\n"
        "QLineEdit:focus {{ border: 2px solid {ring}; padding: 2px 5px; }}\n"
        "QPlainTextEdit {{ background: {base}; color: {text}; border: 1px solid {input}; border-radius: {r}px;"
        " padding: 2px 4px; selection-background-color: {selection}; }}\n"
        "QPlainTextEdit:focus {{ border: 2px solid {ring}; padding: 1px 3px; }}\n"
        "QToolTip {{ background: {pop}; color: {popfg}; border: 1px solid {border}; padding: 4px; }}\n"
        "QLabel[kitRole=\"muted\"] {{ color: {muted}; }}\n"
        "QFrame[kitRole=\"bar\"] {{ background: {secondary}; border: none; border-bottom: 1px solid {border}; }}\n"
        "QFrame[kitRole=\"side-panel\"] {{ border: none; border-right: 1px solid {sideborder}; }}\n"
        "QFrame[kitRole=\"notification\"] {{ background: {pop}; color: {popfg}; border: 1px solid {border};"
        " border-radius: {rlg}px; }}\n"
        "QFrame[kitRole=\"notification\"] QLabel {{ background: transparent; border: none; color: {popfg}; }}\n"
        "QScrollBar {{ background: {sbg}; }}\n"
        "QScrollBar::handle {{ background: {thumb}; border-radius: {r}px; }}\n"
        "QScrollBar::handle:vertical {{ min-height: {thumbmin}px; }}\n"
        "QScrollBar::handle:horizontal {{ min-width: {thumbmin}px; }}\n"
        "QScrollBar::handle:hover {{ background: {thumbhover}; }}\n",
        fmt::arg("bg", c("button.background")), fmt::arg("fg", c("button.foreground")), fmt::arg("border", c("border")),
        fmt::arg("sideborder", theme_colour(theme, "border").name().toStdString()), fmt::arg("r", radius),
        fmt::arg("rlg", radius_lg), fmt::arg("hover", c("button.hover.background")),
        fmt::arg("active", c("button.active.background")), fmt::arg("checked", c("selection.background")),
        fmt::arg("muted", c("muted.foreground")), fmt::arg("pbg", c("button.primary.background")),
        fmt::arg("pfg", c("button.primary.foreground")), fmt::arg("phover", c("button.primary.hover.background")),
        fmt::arg("pactive", c("button.primary.active.background")), fmt::arg("base", c("background")),
        fmt::arg("text", c("foreground")), fmt::arg("input", c("input.border")),
        fmt::arg("selection", c("selection.background")), fmt::arg("ring", c("ring")),
        fmt::arg("pop", c("popover.background")), fmt::arg("popfg", c("popover.foreground")),
        fmt::arg("secondary", c("secondary.background")), fmt::arg("sbg", c("scrollbar.background")),
        fmt::arg("thumb", c("scrollbar.thumb.background")),
        fmt::arg("thumbhover", c("scrollbar.thumb.hover.background")), fmt::arg("thumbmin", scroll_thumb_minimum()));
    return QString::fromStdString(sheet);
}

QFont font_for(const ThemeSettings& settings) {
    QFont font(QString::fromStdString(settings.font_family));
    // Whole pixels here too, so 13.5 becomes 13. Being in pixels, the size does not follow the
    // screen's points per inch.
    font.setPixelSize(static_cast<int>(settings.font_size));
    return font;
}

void apply_current_theme(AppContext& app_context) {
    const ThemeSettings& settings = app_context.global<ThemeSettings>();
    if (qApp) {
        // Setting a style sheet polishes every widget again: only on a change.
        const Theme& theme = settings.current();
        // Comes first, as the first call installs the style that the rest is applied over. It is
        // not behind a comparison: a theme that differs only in primary.background changes neither
        // palette nor sheet, yet the check boxes need it.
        themed_style().set_theme(theme);
        const QPalette palette = palette_for(theme);
        // Setting the palette or the font also sends change events to the widgets, so an equal one
        // is left alone.
        if (!(QApplication::palette() == palette)) QApplication::setPalette(palette);
        const QFont font = font_for(settings);
        if (!(QApplication::font() == font)) QApplication::setFont(font);
        const QString sheet = style_sheet_for(theme);
        if (qApp->styleSheet() != sheet) qApp->setStyleSheet(sheet);
    }
    // Runs even when nothing above differed, or when there is no application object, so that
    // windows can pick up the check box colours and whatever else they read from the settings.
    app_context.refresh_windows();
}

}  // namespace vantorel::kit
