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

#include "mcp/tools.h"
#include "operations/turn.h"
#include "project/versions.h"
#include "turn/turn.h"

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
    auto to = string_arg(arguments, "to");
    if (!to) return fail(std::move(to.error()));
    auto draft = turn_draft(*project, *document, *to);
    if (!draft) return fail(std::move(draft.error()));
    auto from = string_arg(arguments, "from");
    if (!from) return fail(std::move(from.error()));
    std::optional<std::string_view> from_text;
    if (*from) from_text = **from;
    auto turn = open_project_turn(*project, *document, *draft, from_text);
    if (!turn) return fail(std::move(turn.error()));
    for (std::string& warning : passed_over_in_choice(*project, *document, turn->sent, turn->draft,
                                                      !*from || is_base_word(**from), !*to || is_version_keyword(**to)))
        add_tool_note("warning: " + warning);
    // Faults of the arguments read from here on cost a comparison, never a file.
    auto use_review = flag_arg(arguments, "use_review", true);
    if (!use_review) return fail(std::move(use_review.error()));
    if (!*use_review) turn->turn.review.reset();
    auto declines = string_list_arg(arguments, "decline", turn->turn);
    if (!declines) return fail(std::move(declines.error()));
    auto accepts = string_list_arg(arguments, "accept", turn->turn);
    if (!accepts) return fail(std::move(accepts.error()));
    auto decline_all = flag_arg(arguments, "decline_all", false);
    if (!decline_all) return fail(std::move(decline_all.error()));
    const DeclinedSet declined = declined_change_set(turn->turn, turn_review(*turn), *declines, *accepts, *decline_all);

    auto list_only = flag_arg(arguments, "list_only", false);
    if (!list_only) return fail(std::move(list_only.error()));
    if (*list_only) return project_turn_json(*project, *turn, declined, nullptr, FrontEnd::Mcp);
    auto written = write_project_turn(*project, *turn, declined);
    if (!written) return fail(std::move(written.error()));
    return project_turn_json(*project, *turn, declined, &*written, FrontEnd::Mcp);
}

}  // namespace vantorel
