// The issue tools (list_issues, add_issue, update_issue, check_issues,
// export_issues) and export_key_changes: a project's issues list kept and
// exported, and the key-changes memo of one round. Every change goes
// through the issues list's save steps, which re-read the issues file just
// before their one change and write it whole.

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "front_ends/mcp/tools.h"
#include "front_ends/results/issue_results.h"
#include "front_ends/results/memo_results.h"
#include "outputs/issue_table/table.h"
#include "outputs/key_changes/memo.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issue_json.h"
#include "use_cases/issues_case/carry_over.h"
#include "use_cases/issues_case/issues_case.h"
#include "use_cases/issues_case/link_lookup.h"
#include "use_cases/memo_case/memo_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// The optional string, or the first failure, read into `field`.
Status read_text(const Json& arguments, std::string_view name, std::optional<std::string>& field) {
    VANTOREL_ASSIGN_OR_RETURN(auto text, string_arg(arguments, name));
    // An absent argument empties the field, whatever it held before; a failed read returns earlier
    // and leaves it untouched.
    field = std::move(text);
    return {};
}

// The project document the `document` argument names, when it is given.
Result<std::optional<std::size_t>> named_document(const Project& project, const Json& arguments) {
    VANTOREL_ASSIGN_OR_RETURN(auto text, string_arg(arguments, "document"));
    // Absent is a success with no value, which callers tell apart from a name that could not be
    // resolved. The value is an index into project.documents.
    if (!text) return std::optional<std::size_t>();
    VANTOREL_ASSIGN_OR_RETURN(auto document, resolve_document(project, *text));
    return std::optional<std::size_t>(document);
}

// The fields of an issue, in the order they are read; the document is the
// caller's to set.
Result<IssueUpdate> issue_field_args(const Json& arguments) {
    IssueUpdate update;
    // The pairs hold pointers into `update`, so one loop reads each argument straight into its
    // member. Fields not given stay empty, and the first bad one ends the reading.
    for (auto [name, field] :
         {std::pair{"topic", &update.topic}, std::pair{"clause", &update.clause},
          std::pair{"our_position", &update.our_position}, std::pair{"their_position", &update.their_position}})
        VANTOREL_TRY(read_text(arguments, name, *field));
    auto priority = string_arg(arguments, "priority");
    if (!priority) return fail(std::move(priority.error()));
    // Priority and response are parsed into their own types here, so a word the parser refuses
    // stops the call before an issue is created or edited. The plain text fields are stored as
    // they come.
    if (*priority) {
        auto parsed = parse_priority(**priority);
        if (!parsed) return fail(std::move(parsed.error()));
        update.priority = *parsed;
    }
    // A second loop rather than a longer first one, because priority is read between them: with a
    // bad priority and a bad owner, the priority is reported.
    for (auto [name, field] : {std::pair{"owner", &update.owner}, std::pair{"status", &update.status},
                               std::pair{"note", &update.note}, std::pair{"raised", &update.raised}})
        VANTOREL_TRY(read_text(arguments, name, *field));
    auto response = string_arg(arguments, "response");
    if (!response) return fail(std::move(response.error()));
    if (*response) {
        VANTOREL_ASSIGN_OR_RETURN(auto parsed, parse_response(**response));
        update.response = parsed;
    }
    return update;
}

// The change or group to link, in the comparisons of `document`; none when
// the arguments name neither.
Result<std::optional<LinkTarget>> link_args(const Project& project, std::optional<std::size_t> document,
                                            const Json& arguments) {
    std::optional<std::string> change, group;
    VANTOREL_TRY(read_text(arguments, "change", change));
    VANTOREL_TRY(read_text(arguments, "group", group));
    // Role, from and to only qualify a link, so without a change or group they are not read and a
    // wrong role goes unreported.
    if (!change && !group) return std::optional<LinkTarget>();
    // A change or group is looked up within one document's comparisons, so it cannot be resolved
    // without knowing which document. An update falls back on the issue's own document before it
    // calls this.
    if (!document) return fail("name the document whose comparison holds the change (`document`)");
    VANTOREL_ASSIGN_OR_RETURN(auto role_text, string_arg(arguments, "role"));
    VANTOREL_ASSIGN_OR_RETURN(auto role, parse_role(role_text.value_or("raised")));
    std::optional<std::string> from, to;
    VANTOREL_TRY(read_text(arguments, "from", from));
    VANTOREL_TRY(read_text(arguments, "to", to));
    // Takes the optional by reference because the view points into its string; a view of a
    // by-value copy would dangle as soon as the lambda returned. The four strings live until
    // resolve_link is done.
    const auto view = [](const std::optional<std::string>& text) {
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    };
    VANTOREL_ASSIGN_OR_RETURN(auto target,
                              resolve_link(project, *document, view(from), view(to), view(change), view(group), role));
    return std::optional<LinkTarget>(std::move(target));
}

// The filters of a listing or an export.
Result<IssueFilter> issue_filter_args(const Project& project, const IssueList& list, const Json& arguments) {
    IssueFilter filter;
    auto document = named_document(project, arguments);
    if (!document) return fail(std::move(document.error()));
    // The filter holds the document's folder, not its index, which is also how an issue's document
    // is set.
    if (*document) filter.document = project.documents[**document].folder;
    auto status = string_arg(arguments, "status");
    if (!status) return fail(std::move(status.error()));
    if (*status) {
        // The word has to be one of the list's own statuses, which is why the list must be loaded
        // before the filters are read. The name kept is the one from the list.
        const IssueStatus* found = find_status(list, **status);
        if (found == nullptr) return fail(fmt::format("{} is not a status of this project", **status));
        filter.exact_status = found->name;
    }
    auto open = bool_arg(arguments, "open");
    if (!open) return fail(std::move(open.error()));
    // Kept as an optional, so not given stays distinct from false. The drifted flag below has only
    // two states, with absent read as false.
    filter.open = *open;
    auto drifted = bool_arg(arguments, "drifted");
    if (!drifted) return fail(std::move(drifted.error()));
    filter.drifted = drifted->value_or(false);
    return filter;
}

// An issue's number: a JSON integer from 1 to 4294967295. A null id is no
// number either, unlike other arguments, where null counts as absent.
Result<std::uint32_t> issue_number_arg(const Json& arguments) {
    const auto found = arguments.find("id");
    if (found == arguments.end()) return fail("id is required: the issue's number");
    const Json& id = *found;
    // The bound is compared in 64 bits before the cast: narrowed first, 4294967297 would become 1
    // and name a different issue.
    constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
    if (id.is_number_unsigned() && id.get<std::uint64_t>() >= 1 && id.get<std::uint64_t>() <= largest)
        return static_cast<std::uint32_t>(id.get<std::uint64_t>());
    // Covers integers stored as signed, such as those built in code. The test against 1 comes
    // before the cast to unsigned, so the upper bound is only compared for positive values.
    if (id.is_number_integer() && !id.is_number_unsigned() && id.get<std::int64_t>() >= 1 &&
        static_cast<std::uint64_t>(id.get<std::int64_t>()) <= largest)
        return static_cast<std::uint32_t>(id.get<std::int64_t>());
    // Also the answer to 0, 7.0, "7" and null.
    return fail("id must be an issue number");
}

}  // namespace

Result<Json> tool_list_issues(const Json& arguments, ToolNotes& notes) {
    auto project = resolve_project_arg(arguments, notes);
    if (!project) return fail(std::move(project.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_project_issues(project->path));
    // A bad filter is an error, not an empty listing: an unknown status fails here instead of
    // matching nothing.
    VANTOREL_ASSIGN_OR_RETURN(auto filter, issue_filter_args(*project, list, arguments));
    return issues_list_json(list, &*project, filter);
}

Result<Json> tool_add_issue(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    // The document, the fields and the link are all settled before the issue is created, so a
    // change that cannot be resolved leaves no half-made issue behind.
    auto document = named_document(project, arguments);
    if (!document) return fail(std::move(document.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto update, issue_field_args(arguments));
    if (*document) update.document = project.documents[**document].folder;
    VANTOREL_ASSIGN_OR_RETURN(auto link, link_args(project, *document, arguments));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_project_issues(project.path));
    VANTOREL_ASSIGN_OR_RETURN(auto number, create_issue_and_save(list, update, link));
    // Built from the list that was just saved and the number the new issue received, so the caller
    // can use that number in later updates.
    return issue_result_json(project, list, number);
}

Result<Json> tool_update_issue(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    VANTOREL_ASSIGN_OR_RETURN(auto number, issue_number_arg(arguments));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_project_issues(project.path));

    VANTOREL_ASSIGN_OR_RETURN(auto remove, bool_arg(arguments, "delete"));
    // Deletion comes first and ends the call: field, link and acknowledgement arguments given with
    // it are not read, not even to refuse bad ones.
    if (remove.value_or(false)) {
        VANTOREL_ASSIGN_OR_RETURN(auto removed, remove_issue_and_save(list, number));
        Json result = Json::object();
        result["deleted"] = number;
        // The removed issue is handed back by the save step, so its topic can still be told once
        // it is gone from the list.
        result["topic"] = removed.topic;
        return result;
    }
    // Saved on its own before the fields are read: a field refused below
    // leaves the acknowledgement on disk.
    VANTOREL_ASSIGN_OR_RETURN(auto acknowledge, bool_arg(arguments, "acknowledge_drift"));
    if (acknowledge.value_or(false)) VANTOREL_TRY(accept_drift_and_save(list, number));

    VANTOREL_ASSIGN_OR_RETURN(auto update, issue_field_args(arguments));
    VANTOREL_ASSIGN_OR_RETURN(auto named, named_document(project, arguments));
    std::optional<std::size_t> document = named;
    // A named document does two jobs: it becomes the issue's document and it is where the change
    // or group is looked for. Without one, the issue's own document is searched and
    // update.document stays unset.
    if (document) {
        update.document = project.documents[*document].folder;
    } else {
        VANTOREL_ASSIGN_OR_RETURN(auto issue, find_issue(list, number));
        document = issue_document(project, *issue);
    }
    VANTOREL_ASSIGN_OR_RETURN(auto link, link_args(project, document, arguments));
    auto unlink = bool_arg(arguments, "unlink");
    if (!unlink) return fail(std::move(unlink.error()));
    // Unlinking has to know which link is meant, so the flag alone is refused before the edit is
    // made.
    if (unlink->value_or(false) && !link) return fail("name the change or group to unlink with `change` or `group`");
    auto changed = update_issue(list, IssueEdit{number, std::move(update), link, unlink->value_or(false), false});
    if (!changed) return fail(std::move(changed.error()));
    auto result = issue_result_json(project, list, number);
    // The edit has already succeeded at this point, so a failure here concerns only the answer and
    // does not undo the change.
    if (!result) return result;
    (*result)["links_changed"] = *changed;
    return result;
}

Result<Json> tool_check_issues(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    // The report and the list it is shown with come from one call; a second load could read a file
    // that had changed in between.
    VANTOREL_ASSIGN_OR_RETURN(auto checked, load_checked_issues(project));
    return check_report_json(checked.report, checked.list, project);
}

Result<Json> tool_export_issues(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    VANTOREL_ASSIGN_OR_RETURN(auto output_text, filled_string_arg(arguments, "output"));
    // Output and layout are refused before the issues are loaded, so a call that could never write
    // its file stops early.
    if (!output_text) return fail("output is required: the path of a .docx or .xlsx file");
    VANTOREL_ASSIGN_OR_RETURN(auto output, expand_home(*output_text));
    VANTOREL_ASSIGN_OR_RETURN(auto layout_text, string_arg(arguments, "layout"));
    VANTOREL_ASSIGN_OR_RETURN(auto layout, parse_layout(layout_text.value_or("issues")));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_project_issues(project.path));
    // Uses the same filters as list_issues, so equal arguments select by the same rules in the
    // listing and in the exported file.
    VANTOREL_ASSIGN_OR_RETURN(auto filter, issue_filter_args(project, list, arguments));
    VANTOREL_ASSIGN_OR_RETURN(auto exported, export_issues(list, project, filter, layout, output));
    return issues_export_json(exported);
}

Result<Json> tool_export_key_changes(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    auto document = string_arg(arguments, "document");
    if (!document) return fail(std::move(document.error()));
    // Needed here, while the issue tools accept its absence: the memo covers the compared versions
    // of a single document.
    if (!*document) return fail("document is required: its number, name or folder");
    VANTOREL_ASSIGN_OR_RETURN(auto output_text, filled_string_arg(arguments, "output"));
    if (!output_text) return fail("output is required: the path of a .pdf or .docx file");
    VANTOREL_ASSIGN_OR_RETURN(auto output, expand_home(*output_text));
    // A wrong extension is told before any document is opened.
    VANTOREL_TRY(memo_format(output));

    VANTOREL_ASSIGN_OR_RETURN(auto found, resolve_document(project, **document));
    const std::size_t d = found;
    // The versions are picked from the remaining arguments for this one document, and the memo's
    // source is then opened from that choice.
    VANTOREL_ASSIGN_OR_RETURN(auto compared, compared_versions_arg(project, d, arguments, notes));
    VANTOREL_ASSIGN_OR_RETURN(auto source, open_memo_source(project, compared));
    // Read only after the source is open, so a bad value is told last. Unlike the issue filters,
    // it is not looked up among the project's statuses here; absent, it is passed on empty.
    VANTOREL_ASSIGN_OR_RETURN(auto status, string_arg(arguments, "status"));
    const MemoRequest request{output, status};
    VANTOREL_ASSIGN_OR_RETURN(auto memo, write_memo(project, source, request));
    return memo_json(project, source, request, memo, true);
}

}  // namespace vantorel
