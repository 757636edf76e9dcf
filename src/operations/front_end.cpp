/*
 * Builds the warning lines of a printout's error text and shows an optional path as text or JSON
 * null.
 */
#include "operations/front_end.h"

#include "base/file.h"

namespace vantorel {

void Printout::warn(std::string_view message) { err += "warning: " + std::string(message) + "\n"; }

nlohmann::ordered_json path_or_null(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    return display_path(*path);
}

}  // namespace vantorel
