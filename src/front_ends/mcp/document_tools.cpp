// sanitize_document and read_document: a cleaned copy of a Word document,
// and the paragraph texts of a document or presentation.

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "front_ends/mcp/tools.h"
#include "front_ends/results/sanitize_results.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/json/arrays.h"
#include "use_cases/document_text_case/document_text.h"
#include "use_cases/sanitize_case/sanitize_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

Result<Json> tool_sanitize_document(const Json& arguments, ToolNotes&) {
    VANTOREL_ASSIGN_OR_RETURN(auto path, path_arg(arguments, "path"));
    // Checked before the other arguments are read, so a missing document is told ahead of a bad
    // option.
    if (!is_existing_file(path)) return fail(fmt::format("the document {} does not exist", display_path(path)));
    VANTOREL_ASSIGN_OR_RETURN(auto output_text, string_arg(arguments, "output"));
    SanitizeRequest request{.input = path};
    // Without this argument request.output keeps its initial state, and choosing the place of the
    // copy is left to run_sanitize.
    if (output_text) {
        VANTOREL_ASSIGN_OR_RETURN(auto expanded, expand_home(*output_text));
        request.output = std::move(expanded);
    }
    auto author = string_arg(arguments, "author");
    if (!author) return fail(std::move(author.error()));
    auto accept_changes = bool_arg(arguments, "accept_changes");
    if (!accept_changes) return fail(std::move(accept_changes.error()));
    auto remove_comments = bool_arg(arguments, "remove_comments");
    if (!remove_comments) return fail(std::move(remove_comments.error()));
    // Both flags have to be asked for. The fallback name differs from the one the comment tools
    // use.
    request.options = SanitizeOptions{.author = author->value_or("Author"),
                                      .accept_changes = accept_changes->value_or(false),
                                      .remove_comments = remove_comments->value_or(false)};
    VANTOREL_ASSIGN_OR_RETURN(auto copy, run_sanitize(request));
    return sanitized_json(copy);
}

Result<Json> tool_read_document(const Json& arguments, ToolNotes&) {
    auto path = path_arg(arguments, "path");
    if (!path) return fail(std::move(path.error()));
    auto view = string_arg(arguments, "view");
    if (!view) return fail(std::move(view.error()));
    // The view is not tested here: the word goes on as given, "accepted" when absent, and is
    // repeated in the result so the caller sees which one was used.
    const DocumentTextRequest request{*path, view->value_or("accepted")};
    auto text = run_document_text(request);
    if (!text) return fail(std::move(text.error()));

    Json result = Json::object();
    result["path"] = display_path(request.path);
    result["view"] = request.view;
    result["paragraphs"] = json::json_string_array(text->paragraphs);
    // Text without slides gives a result with no "slides" key at all, rather than an empty array.
    if (!text->slides) return result;
    Json per_slide = Json::array();
    // Every slide gets an entry, even one with no paragraphs, so the numbers stay in step with the
    // presentation: index 0 is slide 1, index 4 is slide 5.
    for (std::size_t i = 0; i < text->slides->size(); ++i) {
        Json slide = Json::object();
        slide["slide"] = i + 1;
        slide["paragraphs"] = json::json_string_array((*text->slides)[i]);
        per_slide.push_back(std::move(slide));
    }
    result["slides"] = std::move(per_slide);
    return result;
}

}  // namespace vantorel
