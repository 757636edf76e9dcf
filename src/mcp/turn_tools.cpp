// start_turn: our turn on a draft the other side returned. The draft is
// compared with the version it answers and every change decided; the call
// either lists the decisions or writes the working copy and records it as
// the document's newest version.

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file.h"
#include "issues/drift.h"
#include "mcp/tools.h"
#include "project/versions.h"
#include "turn/turn.h"
#include "turn/working_copy.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Absent: none. Each text names one change of the turn's comparison, by its
// number or by words only it contains; repeats are kept.
Result<std::vector<std::size_t>> string_list_arg(const Json& arguments, std::string_view name,
                                                 const TurnComparison& turn) {
    const Json* list = given_arg(arguments, name);
    if (list == nullptr) return std::vector<std::size_t>();
    if (!list->is_array()) return fail(fmt::format("{} must be a list of strings", name));
    auto texts = string_list_items(*list, name);
    if (!texts) return fail(std::move(texts.error()));
    return resolve_change_references(turn, *texts);
}

Result<bool> flag_arg(const Json& arguments, std::string_view name, bool absent) {
    auto flag = bool_arg(arguments, name);
    if (!flag) return fail(std::move(flag.error()));
    return flag->value_or(absent);
}

}  // namespace

Result<Json> tool_start_turn(const Json& arguments) {
    auto project = resolve_project_arg(arguments);
    if (!project) return fail(std::move(project.error()));
    auto document = document_arg(*project, arguments);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;

    auto to = string_arg(arguments, "to");
    if (!to) return fail(std::move(to.error()));
    auto draft_found = *to ? resolve_version_name(*project, d, **to) : latest_from_other_side(*project, d);
    if (!draft_found) return fail(std::move(draft_found.error()));
    const std::size_t draft = *draft_found;
    auto from = string_arg(arguments, "from");
    if (!from) return fail(std::move(from.error()));
    std::optional<std::string_view> from_text;
    if (*from) from_text = **from;
    auto sent_found = resolve_sent_version(*project, d, from_text, draft);
    if (!sent_found) return fail(std::move(sent_found.error()));
    const std::size_t sent = *sent_found;

    auto turn = compare_versions_for_turn(*project, d, sent, draft);
    if (!turn) return fail(std::move(turn.error()));
    // Faults of the arguments read from here on cost a comparison, never a file.
    auto use_review = flag_arg(arguments, "use_review", true);
    if (!use_review) return fail(std::move(use_review.error()));
    if (!*use_review) turn->review.reset();
    const Review* review = turn->review ? &*turn->review : nullptr;
    auto declines = string_list_arg(arguments, "decline", *turn);
    if (!declines) return fail(std::move(declines.error()));
    auto accepts = string_list_arg(arguments, "accept", *turn);
    if (!accepts) return fail(std::move(accepts.error()));
    auto decline_all = flag_arg(arguments, "decline_all", false);
    if (!decline_all) return fail(std::move(decline_all.error()));
    const DeclinedSet declined = declined_change_set(*turn, review, *declines, *accepts, *decline_all);

    const std::size_t changes = turn_change_count(*turn);
    Json result = Json::object();
    result["document"] = project->documents.at(d).name;
    result["sent_version"] = sent + 1;
    result["sent_title"] = version_display_name(*project, d, sent);
    result["received_version"] = draft + 1;
    result["received_title"] = version_display_name(*project, d, draft);
    result["has_review"] = review != nullptr;
    result["changes"] = changes;
    result["declined"] = declined.size();
    result["accepted"] = changes - declined.size();
    Json numbers = Json::array();
    for (std::size_t index : declined) numbers.push_back(index + 1);
    result["declined_changes"] = std::move(numbers);

    auto list_only = flag_arg(arguments, "list_only", false);
    if (!list_only) return fail(std::move(list_only.error()));
    if (*list_only) {
        result["change_list"] = turn_change_rows(turn->preview, review, declined, turn->linked);
        result["written"] = false;
        return result;
    }

    auto prepared = prepare_working_copy(*project, d, draft, turn->redline, declined);
    if (!prepared) return fail(std::move(prepared.error()));
    // The issues follow their clauses into the working copy; the copy is
    // written and recorded whatever becomes of them.
    (void)load_checked_issues(*project);
    result["written"] = true;
    result["version"] = prepared->version + 1;
    result["version_title"] = version_display_name(*project, d, prepared->version);
    result["output"] = display_path(prepared->path);
    result["summary"] = decline_summary(prepared->total, prepared->declined);
    return result;
}

}  // namespace vantorel
