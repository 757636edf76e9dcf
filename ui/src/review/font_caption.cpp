/*
 * Joins the pairs into one line: (A, B) and (C, D) give "Shown with A in place of B, C in place of
 * D".
 */
#include "review/font_caption.h"

#include <fmt/format.h>

namespace vantorel {

std::string substitutions_caption(const std::vector<std::pair<std::string, std::string>>& substitutions) {
    std::string pairs;
    for (const auto& [shown, replaced] : substitutions) {
        if (!pairs.empty()) pairs += ", ";
        pairs += fmt::format("{} in place of {}", shown, replaced);
    }
    return fmt::format("Shown with {}", pairs);
}

}  // namespace vantorel
