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

#include "front_ends/mcp/tools.h"
#include "front_ends/results/turn_results.h"
#include "use_cases/turn_case/turn_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Absent: none. Each text names one change of the turn's comparison, by its
// number or by words only it contains; repeats are kept.
Result<std::vector<std::string>> string_list_arg(const Json& arguments, std::string_view name) {
    const Json* list = given_arg(arguments, name);
    if (list == nullptr) return std::vector<std::string>();
    if (!list->is_array()) return fail(fmt::format("{} must be a list of strings", name));
    return string_list_items(*list, name);
}

Result<bool> flag_arg(const Json& arguments, std::string_view name, bool absent) {
    VANTOREL_ASSIGN_OR_RETURN(auto flag, bool_arg(arguments, name));
    return flag.value_or(absent);
}

}  // namespace

Result<Json> tool_start_turn(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    auto document = document_arg(project, arguments);
    if (!document) return fail(std::move(document.error()));
    ProjectTurnRequest request{.document = *document};
    auto to = string_arg(arguments, "to");
    if (!to) return fail(std::move(to.error()));
    request.to = std::move(*to);
    auto from = string_arg(arguments, "from");
    if (!from) return fail(std::move(from.error()));
    request.from = std::move(*from);
    VANTOREL_ASSIGN_OR_RETURN(auto turn, open_project_turn(project, request));
    for (const std::string& warning : turn.passed_over) notes.push_back("warning: " + warning);
    // Faults of the arguments read from here on cost a comparison, never a file.
    ProjectTurnChoices choices;
    auto use_review = flag_arg(arguments, "use_review", true);
    if (!use_review) return fail(std::move(use_review.error()));
    choices.use_review = *use_review;
    VANTOREL_ASSIGN_OR_RETURN(auto declines, string_list_arg(arguments, "decline"));
    choices.choices.decline = std::move(declines);
    VANTOREL_ASSIGN_OR_RETURN(auto accepts, string_list_arg(arguments, "accept"));
    choices.choices.accept = std::move(accepts);
    auto decline_all = flag_arg(arguments, "decline_all", false);
    if (!decline_all) return fail(std::move(decline_all.error()));
    choices.choices.decline_all = *decline_all;
    VANTOREL_ASSIGN_OR_RETURN(auto list_only, flag_arg(arguments, "list_only", false));
    choices.list = list_only;
    VANTOREL_ASSIGN_OR_RETURN(auto result, run_project_turn(project, turn, choices));
    return project_turn_account_json(project, turn, result);
}

}  // namespace vantorel
