#pragma once
// What the comparison's rendering still keeps in the use-case layer: which
// front end asked, the printout and a path or null. The other use cases
// show their results through src/results; these leave with the comparison's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace vantorel
