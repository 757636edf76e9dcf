/*
 * Joins font substitutions into one caption: the pairs (Arial, Arimo) and (Cambria, Caladea) give
 * "Shown with Arimo in place of Arial, Caladea in place of Cambria".
 */
#include "ui/window/window_views/font_caption.h"

#include <fmt/format.h>

namespace vantorel {

std::string substitutions_caption(const std::vector<std::pair<std::string, std::string>>& substitutions) {
    std::string pairs;
    for (const auto& [asked, drawn] : substitutions) {
        if (!pairs.empty()) pairs += ", ";
        pairs += fmt::format("{} in place of {}", drawn, asked);
    }
    return fmt::format("Shown with {}", pairs);
}

}  // namespace vantorel
