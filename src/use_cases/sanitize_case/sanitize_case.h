#pragma once
// sanitize: a cleaned copy of a Word document written, and what was removed
// reported.

#include <filesystem>
#include <optional>

#include "outputs/sanitize/sanitize.h"
#include "support/base/result.h"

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

// Errors: an output that would replace the input, those of the sanitizer.
Result<SanitizedCopy> run_sanitize(const SanitizeRequest& request);

}  // namespace vantorel
