#pragma once
// What every operation shares: which front end asked (the program and the
// MCP server word some messages and shape some JSON differently, and both
// keep their own), and the text an operation prints on the command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantorel {

enum class FrontEnd : std::uint8_t { CommandLine, Mcp };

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
