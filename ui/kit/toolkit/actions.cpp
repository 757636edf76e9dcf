/*
 * Turns binding text into Qt shortcuts and routes a triggered shortcut to a handler by action
 * name. bind_keys checks each keystroke and stores it in the Keymap global; a KeyContext reads
 * that map once, in its constructor, and makes a QAction for each binding of its context. Bindings
 * must therefore be added before the KeyContext that needs them is built.
 */
#include "ui/kit/toolkit/actions.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <fmt/format.h>

#include "ui/kit/toolkit/app_context.h"

namespace vantorel::kit {
namespace {

// Tries the named keys, then a single character, then a function key. Matching is case-sensitive:
// "a" gives "A", but a capital "A" gives nothing.
std::optional<std::string> key_name(std::string_view key) {
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"enter", "Return"}, {"escape", "Esc"},      {"up", "Up"},       {"down", "Down"},           {"left", "Left"},
        {"right", "Right"},  {"tab", "Tab"},         {"space", "Space"}, {"home", "Home"},           {"end", "End"},
        {"pageup", "PgUp"},  {"pagedown", "PgDown"}, {"delete", "Del"},  {"backspace", "Backspace"},
    };
    for (const auto& [from, to] : named)
        if (key == from) return std::string(to);
    if (key.size() == 1) {
        const char c = key.front();
        if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
        if ((c >= '0' && c <= '9') || std::string_view(",.;/[]'`=\\").find(c) != std::string_view::npos)
            return std::string(1, c);
    }
    // "f5" gives "F5"; a lone "f" was already taken as a letter above.
    if (key.size() >= 2 && key.size() <= 3 && key.front() == 'f') {
        const std::string_view digits = key.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string_view::npos) return "F" + std::string(digits);
    }
    return std::nullopt;
}

}  // namespace

Result<std::string> portable_keystroke(std::string_view keystrokes) {
    std::string out;
    std::string_view rest = keystrokes;
    // Modifiers end with "-"; the key is what follows the last of them (which
    // may itself be "-").
    for (;;) {
        // For "ctrl-shift-a" the passes append "Ctrl+" and "Shift+" and leave "a", so the result
        // is "Ctrl+Shift+A".
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos || dash + 1 == rest.size()) break;
        const std::string_view modifier = rest.substr(0, dash);
        if (modifier == "ctrl")
            out += "Ctrl+";
        else if (modifier == "alt")
            out += "Alt+";
        else if (modifier == "shift")
            out += "Shift+";
        else if (modifier == "cmd")
            out += "Meta+";
        else
            return fail(fmt::format("unknown modifier \"{}\" in \"{}\"", modifier, keystrokes));
        rest.remove_prefix(dash + 1);
    }
    const std::optional<std::string> key = key_name(rest);
    if (!key) return fail(fmt::format("unknown key \"{}\" in \"{}\"", rest, keystrokes));
    return out + *key;
}

void bind_keys(AppContext& app_context, std::vector<KeyBinding> bindings) {
    Keymap* keymap = app_context.try_global<Keymap>();
    if (!keymap) keymap = &app_context.set_global(Keymap{});
    for (KeyBinding& binding : bindings) {
        // The converted text is dropped: this is only a check, so that a bad keystroke stops the
        // program here and not when a widget is built.
        if (auto keys = portable_keystroke(binding.keystrokes); !keys) fatal(keys.error().to_string());
        keymap->bindings.push_back(std::move(binding));
    }
}

KeyContext::KeyContext(AppContext& app_context, QWidget& widget, std::string context)
    : context_(std::move(context)), handlers_(std::make_shared<Handlers>()) {
    const Keymap* keymap = app_context.try_global<Keymap>();
    if (!keymap) return;
    for (const KeyBinding& binding : keymap->bindings) {
        if (binding.context != context_) continue;
        // Dereferenced without a test because bind_keys refuses what cannot be converted.
        const std::string keys = *portable_keystroke(binding.keystrokes);
        // Owned by the widget, so the shortcut lasts as long as the widget does.
        auto* action = new QAction(&widget);
        action->setObjectName(QString::fromStdString(binding.action.name));
        QList<QKeySequence> sequences{QKeySequence(QString::fromStdString(keys))};
        // Return and the keypad's Enter are one key to the user.
        if (keys.ends_with("Return")) {
            std::string keypad = keys;
            // 6 is the length of "Return": "Ctrl+Return" has 11 characters, so those from position
            // 5 on are replaced, giving "Ctrl+Enter".
            keypad.replace(keypad.size() - 6, 6, "Enter");
            sequences.push_back(QKeySequence(QString::fromStdString(keypad)));
        }
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The handler is looked up when the shortcut fires, so one registered after construction
        // is found. The action is captured by value, because the key map's vector may grow and
        // move its elements.
        QObject::connect(action, &QAction::triggered, action, [handlers = handlers_, bound = binding.action] {
            const auto found = handlers->find(bound.name);
            if (found != handlers->end()) found->second(bound);
        });
        widget.addAction(action);
    }
}

// A second handler for the same name replaces the first.
void KeyContext::on_action(std::string name, ActionHandler handler) {
    (*handlers_)[std::move(name)] = std::move(handler);
}

bool KeyContext::dispatch(const Action& action) const {
    const auto found = handlers_->find(action.name);
    if (found == handlers_->end()) return false;
    found->second(action);
    return true;
}

}  // namespace vantorel::kit
