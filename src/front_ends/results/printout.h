#pragma once
// What every result shown shares: the printout of the command line, a path
// or null, the extra fields a project branch adds to a file runner's JSON,
// and texts joined.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel {

// What the program prints for an operation: standard output, then standard error.
struct Printout {
    std::string out{};
    std::string err{};

    // "warning: {message}" and a line feed on standard error.
    void warn(std::string_view message);
};

// The optional path as shown, or null.
nlohmann::ordered_json path_or_null(const std::optional<std::filesystem::path>& path);

// Appends the extra fields in their order; a key already present keeps its
// place and takes the new value.
void merge_extra_fields(nlohmann::ordered_json& object, const std::optional<nlohmann::ordered_json>& extra_fields);

// The texts joined by the separator.
std::string join_texts(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace vantorel
