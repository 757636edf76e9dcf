#pragma once
// The main window's state: for now the two document slots, which the launch
// documents and the documents of later launches fill. The window's other
// state (comparison, review, panes) joins it as those parts are built.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ipc/request.h"
#include "kit/root.h"

namespace vantorel {

enum class Slot { Original, Revised };

struct AppView {
    std::optional<std::filesystem::path> original_path;
    std::optional<std::filesystem::path> revised_path;
    // Which slot the next document fills; none when both are filled.
    std::optional<Slot> next_slot;
};

// What the operations on the view ask of their window.
struct WindowServices {
    std::function<void(kit::Notification)> notify;
    std::function<void()> redraw;
};

// The view for the launch documents (the first fills the original slot, the
// last of the others the revised one) or, when given, the review document
// alone in the original slot.
AppView build_app_view(const std::vector<std::filesystem::path>& documents,
                       const std::optional<std::filesystem::path>& review);

// Original when that slot is empty, else Revised when that one is, else none.
void update_next_slot(AppView& view);

// A document dropped on the window or handed over by a later launch: it fills
// the original slot when that is empty and the revised slot otherwise, and a
// notification says which.
void add_dropped_document(AppView& view, const WindowServices& services, const std::filesystem::path& path);

// A later launch's request: each path of an Add in order; nothing for Activate.
void apply_instance_request(AppView& view, const WindowServices& services, const InstanceRequest& request);

// What a slot row shows.
struct SlotRowModel {
    std::string id;       // "name-original", "name-revised"
    std::string label;    // "Original", "Revised"
    std::string name;     // the file name, or "No document"
    std::string tooltip;  // the full path, or empty
    bool empty = true;
};

SlotRowModel slot_row_model(const AppView& view, Slot slot);

}  // namespace vantorel
