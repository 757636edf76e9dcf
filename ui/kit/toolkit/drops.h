#pragma once
// Files and folders dragged onto the window from the file manager.

#include <filesystem>
#include <vector>

class QMimeData;

namespace vantorel::kit {

// The local files among the dragged URLs, in the order the platform gives them.
std::vector<std::filesystem::path> dropped_paths(const QMimeData* data);

}  // namespace vantorel::kit
