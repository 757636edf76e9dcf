/*
 * Turns the window's menu models into Qt menus and supplies the small pieces they are drawn with.
 * fill_menu walks the entries, calling itself for submenus, and takes icons, tag colours and key
 * texts from the MenuLook. Shortcuts are only looked up in the keymap, never bound here. A chosen
 * entry hands its task to the caller's `run`, which decides the state it runs on.
 */
#include "ui/window/window_views/menus_qt.h"

#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "ui/kit/toolkit/actions.h"
#include "ui/kit/toolkit/icons.h"
#include "ui/window/panel/palette.h"
#include "ui/window/window_views/keys.h"

namespace vantorel {

// The parent owns the button, as Qt deletes children with their parent.
QPushButton* ghost_icon_button(QWidget* parent, const char* id, const char* tooltip) {
    auto* button = new QPushButton(parent);
    button->setObjectName(id);
    button->setProperty("kitStyle", "ghost");
    button->setToolTip(QString::fromUtf8(tooltip));
    button->setFixedSize(28, 28);
    return button;
}

// The length is passed along because a string_view need not end in a null character.
QString utf8_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QIcon colour_dot(TagColour colour, bool dark) {
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const kit::Rgba rgba = tag_colour_rgba(colour, dark);
    painter.setBrush(QColor(rgba.red, rgba.green, rgba.blue, rgba.alpha));
    // The circle is inset by one pixel on each side of the 12 px pixmap, which leaves room for its
    // smoothed edge.
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(dot);
}

QString action_keys(const kit::Keymap* keymap, const std::string& action, std::optional<int> argument) {
    if (!keymap || action.empty()) return {};
    for (const kit::KeyBinding& binding : keymap->bindings) {
        // The argument must match too: asking for index 2 finds only the binding of digit 3, and
        // asking without an argument passes over bindings that have one.
        if (binding.action.name != action || binding.action.argument != argument ||
            binding.context != kCompareWindowContext)
            continue;
        const Result<std::string> keys = kit::portable_keystroke(binding.keystrokes);
        // The first binding that can be written portably wins; one that cannot is passed over and
        // the search goes on.
        if (keys) return QKeySequence(utf8_text(*keys)).toString(QKeySequence::NativeText);
    }
    return {};
}

void fill_menu(QMenu& menu, const std::vector<MenuEntryModel>& entries, const MenuLook& look,
               const std::function<void(const ViewTask&)>& run) {
    // Entries are appended; whatever the menu already holds stays.
    for (const MenuEntryModel& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QIcon icon;
        // A colour goes before an icon name, and without an icon source the entry is drawn with no
        // icon.
        if (entry.colour)
            icon = colour_dot(*entry.colour, look.dark);
        else if (!entry.icon.empty() && look.icons)
            icon = QIcon(kit::render_icon(*look.icons, entry.icon, look.icon_colour, 16, menu.devicePixelRatioF()));
        if (entry.is_submenu) {
            QMenu* sub = menu.addMenu(icon, utf8_text(entry.label));
            fill_menu(*sub, entry.submenu, look, run);
            continue;
        }
        QString text = utf8_text(entry.label);
        // Text after a tab is the menu's shortcut column, shown, not bound:
        // the window's own actions carry the keys.
        if (const QString keys = action_keys(look.keymap, entry.shortcut_action, entry.shortcut_argument);
            !keys.isEmpty())
            text += '\t' + keys;
        QAction* action = menu.addAction(icon, text);
        if (!entry.id.empty()) action->setObjectName(utf8_text(entry.id));
        // A label-only entry is a line of text: disabled here, and left unconnected below.
        action->setEnabled(entry.enabled && !entry.label_only);
        // A checked entry is made checkable even where the model does not say so, since Qt draws a
        // check mark only on checkable actions.
        action->setCheckable(entry.checkable || entry.checked);
        action->setChecked(entry.checked);
        // The connection keeps its own copies of `run` and the task, because the model's entries
        // may be gone when the user chooses. With the menu as context object, Qt drops the
        // connection when the menu is destroyed.
        if (entry.action && !entry.label_only)
            QObject::connect(action, &QAction::triggered, &menu, [run, task = entry.action] {
                if (run) run(task);
            });
    }
}

}  // namespace vantorel
