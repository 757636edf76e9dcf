#pragma once
// The paragraph texts of a document: a Word document's as if its tracked
// changes were accepted or rejected, a presentation's slide by slide.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

struct DocumentTextRequest {
    std::filesystem::path path{};
    std::string view = "accepted";  // "accepted" or "rejected"
};

struct DocumentText {
    std::vector<std::string> paragraphs{};                          // every paragraph, slides' in order
    std::optional<std::vector<std::vector<std::string>>> slides{};  // of a presentation
};

// Errors: "could not open {path}" above the package's error, those of
// reading the main part, and "view must be \"accepted\" or \"rejected\", not
// {view}" (for a Word document after its main part is read, since reading it
// is what fails first for a damaged one).
Result<DocumentText> run_document_text(const DocumentTextRequest& request);

}  // namespace vantorel
