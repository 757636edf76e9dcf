#pragma once
// JSON arrays built from lists, for the JSON outputs that list records or texts.

#include <span>
#include <string>

#include <nlohmann/json.hpp>

namespace vantorel::json {

// The texts as JSON strings, in order.
inline nlohmann::ordered_json json_string_array(std::span<const std::string> texts) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const std::string& text : texts) out.push_back(text);
    return out;
}

// Each item converted to its JSON value by `convert`, in order.
template <typename Range, typename Convert>
nlohmann::ordered_json json_value_array(const Range& items, Convert&& convert) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : items) out.push_back(convert(item));
    return out;
}

}  // namespace vantorel::json
