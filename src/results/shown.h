#pragma once
// What every result shown shares: the printout of the command line (and a
// path or null, which the comparison's rendering still defines beside it in
// the use-case layer), the extra fields a project branch adds to a file
// runner's JSON, and texts joined.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "operations/front_end.h"

namespace vantorel {

// Appends the extra fields in their order; a key already present keeps its
// place and takes the new value.
void merge_extra_fields(nlohmann::ordered_json& object, const std::optional<nlohmann::ordered_json>& extra_fields);

// The texts joined by the separator.
std::string join_texts(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace vantorel
