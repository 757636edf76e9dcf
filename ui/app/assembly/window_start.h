#pragma once
// The window put together: its state built for the launch documents (with
// the project they belong to opened in the pane), and the documents dropped
// on the window or handed over by a later launch, where a project file
// opens the project instead.

#include <filesystem>
#include <optional>
#include <vector>

#include "ui/kit/ipc/request.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

struct Services;

// The view for the launch documents (the first fills the original slot, the
// last of the others the revised one; project files are left to the project
// pane) or, when given, the review document alone in the original slot.
// The first comparison starts at once when the documents suit.
WindowState build_app_view(const std::vector<std::filesystem::path>& documents,
                           const std::optional<std::filesystem::path>& review, const Services& services);

// Documents dropped outside the slot rows or handed over by a later launch,
// arriving together (one drop, one request), in their order. One document
// goes into the original slot when it is empty, else the revised one; two or
// more documents together are a new pair: the first goes into the original
// slot even while it holds a document, the last into the revised one. The
// slots change once for them all, with a notice per document for up to
// three and one notice naming the count for more. Project files among them
// open their project and take no slot. The project of a placed document is
// looked for off the UI thread and opened when it is found, no project has
// been opened meanwhile, and a slot still holds the document.
void add_dropped_documents(WindowState& view, const Services& services,
                           const std::vector<std::filesystem::path>& paths);

// A later launch's request: the paths of an Add together; nothing for Activate.
void apply_instance_request(WindowState& view, const Services& services, const InstanceRequest& request);

}  // namespace vantorel
