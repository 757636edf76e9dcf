#pragma once
// Window actions and key bindings. An action is a name ("compare_window::
// RunCompare") with an optional whole-number argument. Bindings tie
// keystrokes to an action inside a key context; a widget that carries a key
// context gets one shortcut per binding of its context, and a triggered
// shortcut runs the handler its view registered for that action's name (an
// action without a handler does nothing).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

class QWidget;

namespace vantorel::kit {

class AppContext;

struct Action {
    std::string name;
    std::optional<int> argument;

    bool operator==(const Action&) const = default;
};

struct KeyBinding {
    std::string keystrokes;  // "ctrl-shift-a", "alt-up", "escape"
    Action action;
    std::string context;

    bool operator==(const KeyBinding&) const = default;
};

// One keystroke as the toolkit names it ("Ctrl+Shift+A", "Meta+,", "Esc"):
// the modifiers ctrl, alt, shift and cmd (the platform's command key: the
// Meta key here), then one key. "enter" is the main Return key. An unknown
// modifier or key fails.
Result<std::string> portable_keystroke(std::string_view keystrokes);

// The bindings of the application, a global.
struct Keymap {
    std::vector<KeyBinding> bindings;
};

// Adds bindings to the application's key map; a keystroke that cannot be read
// is a fault of the program and fatal.
void bind_keys(AppContext& app_context, std::vector<KeyBinding> bindings);

using ActionHandler = std::function<void(const Action&)>;

// A key context on a widget: its shortcuts work while the focus is inside it.
class KeyContext {
public:
    // Builds the shortcuts from the bindings of `context` in the key map.
    KeyContext(AppContext& app_context, QWidget& widget, std::string context);

    void on_action(std::string name, ActionHandler handler);

    // Runs the handler of the action, when there is one; gives whether it ran.
    bool dispatch(const Action& action) const;

    const std::string& name() const { return context_; }

private:
    using Handlers = std::map<std::string, ActionHandler, std::less<>>;
    std::string context_;
    // Shared with the widget's shortcuts, which may outlive this object.
    std::shared_ptr<Handlers> handlers_;
};

}  // namespace vantorel::kit
