#include "app/app_view.h"

#include <fmt/format.h>

#include "base/file.h"

namespace vantorel {

namespace fs = std::filesystem;

AppView build_app_view(const std::vector<fs::path>& documents, const std::optional<fs::path>& review) {
    AppView view;
    if (review) {
        view.original_path = *review;
        return view;
    }
    for (const fs::path& document : documents) {
        if (!view.original_path)
            view.original_path = document;
        else
            view.revised_path = document;
    }
    update_next_slot(view);
    return view;
}

void update_next_slot(AppView& view) {
    if (!view.original_path)
        view.next_slot = Slot::Original;
    else if (!view.revised_path)
        view.next_slot = Slot::Revised;
    else
        view.next_slot.reset();
}

void add_dropped_document(AppView& view, const WindowServices& services, const fs::path& path) {
    const bool original = !view.original_path;
    (original ? view.original_path : view.revised_path) = path;
    if (services.notify)
        services.notify(
            {kit::NotificationKind::Info, fmt::format("Added as the {} document", original ? "original" : "revised")});
    update_next_slot(view);
    if (services.redraw) services.redraw();
}

void apply_instance_request(AppView& view, const WindowServices& services, const InstanceRequest& request) {
    if (request.kind != InstanceRequest::Kind::Add) return;
    for (const fs::path& path : request.paths) add_dropped_document(view, services, path);
}

SlotRowModel slot_row_model(const AppView& view, Slot slot) {
    const bool original = slot == Slot::Original;
    const std::optional<fs::path>& path = original ? view.original_path : view.revised_path;
    SlotRowModel model;
    model.id = original ? "name-original" : "name-revised";
    model.label = original ? "Original" : "Revised";
    const std::string name = path ? display_path(path->filename()) : std::string();
    model.empty = name.empty();
    model.name = model.empty ? "No document" : name;
    if (path) model.tooltip = display_path(*path);
    return model;
}

}  // namespace vantorel
