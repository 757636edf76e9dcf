#pragma once
// sanitize: a cleaned copy of a Word document written, and what was removed
// reported.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "operations/front_end.h"
#include "sanitize/sanitize.h"

namespace vantorel {

struct SanitizeRequest {
    std::filesystem::path input{};
    std::optional<std::filesystem::path> output{};  // none: "{stem}-sanitized.docx" beside the input
    SanitizeOptions options{};
};

struct SanitizedCopy {
    std::filesystem::path output{};
    SanitizeReport report{};
};

Result<SanitizedCopy> write_sanitized_copy(const SanitizeRequest& request);

// {"output", the report's fields}.
nlohmann::ordered_json sanitized_json(const SanitizedCopy& copy);

// "Wrote {path}" and the report's lines indented; its warnings as warnings.
Printout sanitized_text(const SanitizeRequest& request, const SanitizedCopy& copy);

// The report's lines, in order, each only when it has something to say;
// "No identifying data found to remove" when none has.
std::vector<std::string> sanitize_report_lines(const SanitizeReport& report, std::string_view author);

}  // namespace vantorel
