// sanitize_document and read_document: a cleaned copy of a Word document,
// and the paragraph texts of a document or presentation.

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "json/arrays.h"
#include "mcp/tools.h"
#include "operations/sanitize.h"
#include "package/package.h"
#include "pipeline/pipeline.h"
#include "pptx/slides.h"
#include "results/sanitize.h"
#include "revisions/revisions.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// The match is exact and case counts, so "Accepted" or an empty text is refused.
Status check_view(const std::string& view) {
    if (view == "accepted" || view == "rejected") return {};
    return fail(fmt::format("view must be \"accepted\" or \"rejected\", not {}", quoted_text(view)));
}

}  // namespace

// Reads the arguments one by one and returns the first failure as its own error. The sanitizer
// runs only after all of them have been read, so a faulty argument stops the call before that work
// begins.
Result<Json> tool_sanitize_document(const Json& arguments) {
    auto path = path_arg(arguments, "path");
    if (!path) return fail(std::move(path.error()));
    if (!is_regular_document(*path)) return fail(fmt::format("the document {} does not exist", display_path(*path)));
    auto output_text = string_arg(arguments, "output");
    if (!output_text) return fail(std::move(output_text.error()));
    SanitizeRequest request{.input = *path};
    // Without an output argument request.output keeps its initial value, and the destination is
    // left to run_sanitize.
    if (*output_text) {
        auto expanded = expand_home(**output_text);
        if (!expanded) return fail(std::move(expanded.error()));
        request.output = std::move(*expanded);
    }
    auto author = string_arg(arguments, "author");
    if (!author) return fail(std::move(author.error()));
    auto accept_changes = bool_arg(arguments, "accept_changes");
    if (!accept_changes) return fail(std::move(accept_changes.error()));
    auto remove_comments = bool_arg(arguments, "remove_comments");
    if (!remove_comments) return fail(std::move(remove_comments.error()));
    // Both flags are off unless asked for, so a call with only a path neither accepts changes nor
    // removes comments by request.
    request.options = SanitizeOptions{.author = author->value_or("Author"),
                                      .accept_changes = accept_changes->value_or(false),
                                      .remove_comments = remove_comments->value_or(false)};
    auto copy = run_sanitize(request);
    if (!copy) return fail(std::move(copy.error()));
    return sanitized_json(*copy);
}

// Returns the texts under "paragraphs" for both kinds of document; a presentation also gets them
// grouped under "slides". The view decides how tracked changes are resolved in a Word document.
Result<Json> tool_read_document(const Json& arguments) {
    auto path = path_arg(arguments, "path");
    if (!path) return fail(std::move(path.error()));
    auto view_text = string_arg(arguments, "view");
    if (!view_text) return fail(std::move(view_text.error()));
    const std::string view = view_text->value_or("accepted");
    auto package = open_document(*path, true);
    if (!package) return fail(std::move(package.error()));

    Json result = Json::object();
    result["path"] = display_path(*path);
    result["view"] = view;
    const std::optional<MainPart> main = main_part(*package);
    // A package in which no main part is found is read as Word, under the standard part name, so
    // the error then comes from reading that part.
    if (!main || main->kind == DocumentKind::Word) {
        auto document = read_xml_part(*package, main ? main->name : std::string(word_main_part));
        if (!document) return fail(std::move(document.error()));
        if (Status checked = check_view(view); !checked) return fail(std::move(checked.error()));
        // Works on the parsed tree in memory and must come before the texts are collected, since
        // paragraph_texts reads what is left in that tree.
        resolve_revisions(*document, view == "accepted" ? accept_all : reject_all);
        std::vector<std::string> paragraphs;
        paragraph_texts(*document, paragraphs);
        result["paragraphs"] = json::json_string_array(paragraphs);
        return result;
    }
    // The view is checked before the slides are read: it changes nothing in them.
    if (Status checked = check_view(view); !checked) return fail(std::move(checked.error()));
    auto slides = presentation_text(*package);
    if (!slides) return fail(std::move(slides.error()));
    Json all = Json::array();
    Json per_slide = Json::array();
    // Each text is stored twice, in the flat list and under its slide. Slides with 2, 0 and 1
    // texts give three flat paragraphs and three slide entries; the empty slide keeps its entry,
    // so numbers, counted from 1, still match positions.
    for (std::size_t i = 0; i < slides->size(); ++i) {
        for (const std::string& text : (*slides)[i]) all.push_back(text);
        Json slide = Json::object();
        slide["slide"] = i + 1;
        slide["paragraphs"] = json::json_string_array((*slides)[i]);
        per_slide.push_back(std::move(slide));
    }
    result["paragraphs"] = std::move(all);
    result["slides"] = std::move(per_slide);
    return result;
}

}  // namespace vantorel
