#pragma once
// Which installed family draws a document's font family: the family itself,
// then its metric-compatible substitutes, then the report's default family.

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct FontChoice {
    std::string family;                  // as the system names it, or the default family
    std::vector<std::string> fallbacks;  // the other candidates, in order of preference
    bool operator==(const FontChoice&) const = default;
};

// True when the two names are equal ignoring ASCII case.
bool same_family_name(std::string_view a, std::string_view b);

// The metric-compatible substitutes of a family, or an empty list.
std::vector<std::string> font_substitutes(std::string_view family);

FontChoice font_candidates(std::string_view family, const std::vector<std::string>& installed_families,
                           std::string_view default_family);

}  // namespace vantorel
