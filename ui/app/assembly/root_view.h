#pragma once
// What the window's root does with the state: the handlers of the sixteen
// actions in the order the root binds them, files dropped anywhere on the window, the next-slot mark kept with
// the keyboard focus, and the window's background greys. The widgets
// (compare_view.h) bind these; the logic is tested without them.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/kit/toolkit/actions.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/compare_job/slot_checks.h"

namespace vantorel {

struct WindowState;
struct Services;

using RootAction = std::function<void(WindowState&, const Services&, const kit::Action&)>;

struct RootHandler {
    std::string_view action;  // "compare_window::NextChange"
    RootAction run;
};

// The sixteen handlers; each checks its own precondition and otherwise does nothing.
std::vector<RootHandler> root_handlers();

// Files dropped anywhere on the window, in the order the system gives them.
void drop_files_on_window(WindowState& view, const Services& services, const std::vector<std::filesystem::path>& paths);

// Where the keyboard focus is as the window sees it: nothing focused, the
// slot input of that slot, or anything else.
struct FocusSeen {
    enum class Kind { Nothing, SlotInput, Elsewhere };
    Kind kind = Kind::Nothing;
    Slot slot = Slot::Original;  // SlotInput
};

// The next-slot mark stays only while its slot's input keeps the focus (or
// nothing in the window has it).
void keep_next_slot_with_focus(WindowState& view, FocusSeen focus);

// The window's background, a fixed grey by the theme's mode ("#rrggbb").
std::string_view window_background(kit::ThemeMode mode);

}  // namespace vantorel
