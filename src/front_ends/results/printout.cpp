/*
 * Small helpers that collect warnings, show optional paths, merge JSON fields and join texts.
 */
#include "front_ends/results/printout.h"

#include "support/base/file.h"

namespace vantorel {

void Printout::warn(std::string_view message) { err += "warning: " + std::string(message) + "\n"; }

nlohmann::ordered_json path_or_null(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    return display_path(*path);
}

void merge_extra_fields(nlohmann::ordered_json& object, const std::optional<nlohmann::ordered_json>& extra_fields) {
    // Anything but an object is ignored, because items() on an array would add its indexes as
    // keys.
    if (!extra_fields || !extra_fields->is_object()) return;
    for (const auto& [key, value] : extra_fields->items()) object[key] = value;
}

std::string join_texts(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // No separator before the first text, so an empty list gives an empty string.
        if (i) joined += separator;
        joined += texts[i];
    }
    return joined;
}

}  // namespace vantorel
