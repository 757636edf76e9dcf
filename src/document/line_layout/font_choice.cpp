/*
 * Picks the family to draw with by trying the wanted name and its table substitutes against the
 * installed names, and keeps the rest as fallbacks. font_candidates does the choosing and takes
 * its substitutes from font_substitutes; both compare names through same_family_name, so letter
 * case in a document does not matter.
 */
#include "document/line_layout/font_choice.h"

#include <array>
#include <initializer_list>

#include "support/base/text_rules.h"

namespace vantorel {

namespace {

struct SubstituteRow {
    std::string_view family;
    std::array<std::string_view, 2> substitutes;  // empty entries unused
};

constexpr std::array<SubstituteRow, 12> kSubstitutes{{
    {"Calibri", {"Carlito", ""}},
    {"Calibri Light", {"Carlito", ""}},
    {"Cambria", {"Caladea", ""}},
    {"Times New Roman", {"Liberation Serif", "Tinos"}},
    {"Times", {"Liberation Serif", "Tinos"}},
    {"Arial", {"Liberation Sans", "Arimo"}},
    {"Helvetica", {"Liberation Sans", "Arimo"}},
    {"Courier New", {"Liberation Mono", "Cousine"}},
    {"Georgia", {"Gelasio", ""}},
    {"Symbol", {"DejaVu Sans", ""}},
    {"Wingdings", {"DejaVu Sans", ""}},
    {"Aptos", {"Carlito", ""}},
}};

}  // namespace

bool same_family_name(std::string_view a, std::string_view b) {
    // Equal lengths also keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::vector<std::string> font_substitutes(std::string_view family) {
    for (const auto& row : kSubstitutes) {
        if (!same_family_name(row.family, family)) continue;
        std::vector<std::string> out;
        for (auto substitute : row.substitutes) {
            if (!substitute.empty()) out.emplace_back(substitute);
        }
        return out;
    }
    return {};
}

// With "Arial" wanted, only "Arimo" installed and "Georgia" as default, the family is "Arimo" and
// the fallbacks are "Arial", "Liberation Sans" and "Georgia".
FontChoice font_candidates(std::string_view family, const std::vector<std::string>& installed_families,
                           std::string_view default_family) {
    std::vector<std::string> candidates{std::string(family)};
    for (auto& substitute : font_substitutes(family)) candidates.push_back(std::move(substitute));

    FontChoice choice;
    bool found = false;
    // Candidates form the outer loop so that their order decides, not the order of the installed
    // list.
    for (const auto& candidate : candidates) {
        for (const auto& installed : installed_families) {
            if (same_family_name(candidate, installed)) {
                choice.family = installed;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    // The default is taken without looking it up among the installed families.
    if (!found) choice.family = std::string(default_family);

    // Runs after the choice is final, since the chosen name must not be its own fallback;
    // candidates that are not installed stay in the list.
    for (auto& candidate : candidates) {
        if (!same_family_name(candidate, choice.family)) choice.fallbacks.push_back(std::move(candidate));
    }
    if (!same_family_name(default_family, choice.family)) choice.fallbacks.emplace_back(default_family);
    return choice;
}

}  // namespace vantorel
