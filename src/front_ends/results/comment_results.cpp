/*
 * Turns a document's comments, an export of them and a carry into what a user sees, as JSON or
 * text. For an export, the files named in the request decide which keys or lines appear.
 */
#include "front_ends/results/comment_results.h"

#include <fmt/format.h>

#include "records/comment_store/comment_edits.h"
#include "support/base/file.h"

namespace vantorel {

nlohmann::ordered_json comment_result_json(const DocumentComments& store, std::uint64_t id) {
    const TextComment* comment = find_comment(store.file, id);
    return comment != nullptr ? comment_json(*comment, &store.paragraphs) : nlohmann::ordered_json::object();
}

nlohmann::ordered_json comments_export_json(const DocumentComments& store, const CommentsExport& request,
                                            const CommentsExported& exported) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["document"] = display_path(store.path);
    // A request for a Word copy must come with exported.count set: it is read without a check here
    // and in comments_export_text.
    if (request.word_copy) {
        json["output"] = display_path(*request.word_copy);
        json["word_comments"] = *exported.count;
    }
    if (request.markdown) json["markdown"] = display_path(*request.markdown);
    // With either file asked for, the JSON carries paths alone; the brief's text goes in only when
    // there is no file to point to.
    if (!request.word_copy && !request.markdown) json["brief"] = exported.brief;
    return json;
}

std::string comments_export_text(const CommentsExport& request, const CommentsExported& exported) {
    std::string text;
    if (request.word_copy)
        text += fmt::format("Wrote {} with {} comments.\n", display_path(*request.word_copy), *exported.count);
    if (request.markdown) text += fmt::format("Wrote {}.\n", display_path(*request.markdown));
    return text;
}

std::string carry_text(const std::filesystem::path& earlier, const std::optional<CarryReport>& report) {
    // Without a report there are no counts to give, so the line names the earlier document
    // instead.
    if (!report) return fmt::format("{} has no open comments.\n", display_path(earlier));
    return fmt::format("Carried {} comments: {} on text not changed, {} on changed text, {} on deleted text.\n",
                       report->carried, report->not_changed, report->changed, report->deleted);
}

}  // namespace vantorel
