// The `project` branches of the issues list: listing, adding, updating,
// removing, the statuses, the check against the newest versions, and the
// key-changes memo. Every change re-reads the issues file, applies its one
// change and writes the whole file before anything is printed.

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "front_ends/results/issue_results.h"
#include "front_ends/results/memo_results.h"
#include "front_ends/runners/project_runner.h"
#include "records/project/documents.h"
#include "records/project/versions.h"
#include "support/base/text_rules.h"
#include "use_cases/issues_case/carry_over.h"
#include "use_cases/issues_case/issues_case.h"
#include "use_cases/issues_case/link_lookup.h"
#include "use_cases/memo_case/memo_case.h"
#include "use_cases/project_case/project_case.h"

namespace vantorel {
namespace {

// The link to a change or group the arguments name, none when they name neither.
Result<std::optional<LinkTarget>> link_target_from_args(const Project& project, std::optional<std::size_t> document,
                                                        const IssueLinkArgs& link) {
    // Versions given without a change or group would have nothing to locate, so they are refused
    // rather than silently ignored. With none of the four, the empty optional says that no link
    // was asked for.
    if (!link.change && !link.group) {
        if (link.from || link.to) return fail("--from and --to name the comparison of a --change or --group");
        return std::optional<LinkTarget>();
    }
    // The link is resolved inside one document, so its index must be known by now. Adding an issue
    // takes it from --document; updating one falls back on the document of the issue itself.
    if (!document) return fail("name the document (--document) whose comparison holds the change");
    VANTOREL_ASSIGN_OR_RETURN(auto role, parse_role(link.role));
    VANTOREL_ASSIGN_OR_RETURN(auto target,
                              resolve_link(project, *document, link.from, link.to, link.change, link.group, role));
    return std::optional<LinkTarget>(std::move(target));
}

// The issue as JSON, or its text under the line that says what was done.
void print_issue_outcome(const Project& project, const IssueList& list, std::uint32_t number, bool json,
                         std::string done, Console& console) {
    // The change is already made at this point, so a lookup that fails is not turned into an
    // error: JSON output then prints nothing, and text output is the done line alone.
    auto issue = find_issue(list, number);
    if (json) {
        if (issue) print_json(console, issue_json(list, **issue, &project));
        return;
    }
    if (issue) done += issue_text(project, list, **issue);
    write_out(console, done);
}

// The document a branch names, when it names one.
Result<std::optional<std::size_t>> named_document(const Project& project, const std::optional<std::string>& name) {
    // The Result fails for a name that cannot be resolved, while the optional inside it is empty
    // for a name not given. Callers therefore test the outer layer, then the inner one, and
    // dereference twice for the index.
    if (!name) return std::optional<std::size_t>();
    VANTOREL_ASSIGN_OR_RETURN(auto document, resolve_document(project, *name));
    return std::optional<std::size_t>(document);
}

}  // namespace

// Builds one filter from the arguments and hands it to whichever output was asked for: the JSON
// list, the export or the text list.
Result<std::uint32_t> run_project(IssuesArgs& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_issues(issues_path(project->path)));
    IssueFilter filter;
    auto document = named_document(*project, args.document);
    if (!document) return fail(std::move(document.error()));
    if (*document) filter.document = project->documents[**document].folder;
    if (args.status) {
        // Checked against the project's own statuses, so that a misspelt one is an error and not
        // an empty list.
        if (!find_status(list, *args.status))
            return fail(fmt::format("{} is not a status of this project", quoted_text(*args.status, true)));
        filter.status = args.status;
    }
    if (args.open) filter.open = true;
    filter.closed = args.closed;
    filter.drifted = args.drifted;

    // With --export, --json describes the export instead of listing the issues, so this early
    // answer must leave that pair to the branch below.
    if (!args.export_ && args.json) {
        print_json(console, issues_list_json(list, &*project, filter));
        return 0;
    }
    if (args.export_) {
        VANTOREL_ASSIGN_OR_RETURN(auto layout, parse_layout(args.layout));
        VANTOREL_ASSIGN_OR_RETURN(auto exported, export_issues(list, *project, filter, layout, *args.export_));
        if (args.json)
            print_json(console, issues_export_json(exported));
        else
            write_out(console, issues_export_text(exported));
        return 0;
    }
    const std::vector<const Issue*> shown = filtered_issues(list, filter);
    std::string text = shown.empty() ? "No issues\n" : "";
    for (const Issue* issue : shown) text += issue_text(*project, list, *issue);
    write_out(console, text);
    return 0;
}

// Resolves the document, the fields and the link before the issues are loaded, so an argument that
// cannot be read ends the run before create_issue_and_save is reached. The update takes the
// document's folder, the link its index.
Result<std::uint32_t> run_project(AddIssueArgs& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, load_project(args.project));
    auto document = named_document(project, args.document);
    if (!document) return fail(std::move(document.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto update, issue_update_from_args(args.issue_fields));
    VANTOREL_ASSIGN_OR_RETURN(auto link, link_target_from_args(project, *document, args.issue_link));
    if (*document) update.document = project.documents[**document].folder;
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_project_issues(project.path));
    VANTOREL_ASSIGN_OR_RETURN(auto number, create_issue_and_save(list, update, link));
    print_issue_outcome(project, list, number, args.json, fmt::format("Added issue #{}\n", number), console);
    return 0;
}

// Applies the fields, the link and the drift acknowledgement to one issue as a single edit. The
// list is loaded early because, without --document, the issue itself tells in which document the
// link is looked up.
Result<std::uint32_t> run_project(UpdateIssueArgs& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, load_project(args.project));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_issues(issues_path(project.path)));
    VANTOREL_ASSIGN_OR_RETURN(auto update, issue_update_from_args(args.issue_fields));
    // The document the link is looked up in. Naming one also puts its folder into the update;
    // taking it from the issue leaves the update's document unset.
    std::optional<std::size_t> document;
    if (args.document) {
        VANTOREL_ASSIGN_OR_RETURN(auto resolved, resolve_document(project, *args.document));
        document = resolved;
        update.document = project.documents[resolved].folder;
    } else {
        auto issue = find_issue(list, args.id);
        if (!issue) return fail(std::move(issue.error()));
        document = issue_document(project, **issue);
    }
    auto link = link_target_from_args(project, document, args.issue_link);
    if (!link) return fail(std::move(link.error()));
    // Unlinking needs a target: with --unlink alone there would be nothing to remove.
    if (args.unlink && !*link) return fail("name the change or group to unlink with --change or --group");
    auto changed =
        update_issue(list, IssueEdit{args.id, std::move(update), *link, args.unlink, args.acknowledge_drift});
    if (!changed) return fail(std::move(changed.error()));
    // A link that was not there is told without failing the run: for issue 7 the text says that
    // the issue had no such link, then that issue #7 was updated. JSON output leaves both lines
    // out.
    std::string done = args.unlink && !*changed ? "The issue had no such link\n" : "";
    print_issue_outcome(project, list, args.id, args.json, done + fmt::format("Updated issue #{}\n", args.id), console);
    return 0;
}

// Opens the project without its own issue check, since load_checked_issues makes that check on the
// opened project. Files picked up while opening are thus already versions when the issues are
// checked.
Result<std::uint32_t> run_project(ProjectCommand::CheckIssues& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_project(args.project, false, console));
    VANTOREL_ASSIGN_OR_RETURN(auto checked, load_checked_issues(opened.project));
    if (args.json)
        print_json(console, check_report_json(checked.report, checked.list, opened.project));
    else
        print(console, check_report_text(opened.project, checked.list, checked.report));
    return 0;
}

// delete_issue hands back what it removed, which is how the topic can still be printed afterwards.
Result<std::uint32_t> run_project(ProjectCommand::RemoveIssue& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, load_project(args.project));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_issues(issues_path(project.path)));
    VANTOREL_ASSIGN_OR_RETURN(auto removed, delete_issue(list, args.id));
    write_out(console, fmt::format("Removed issue #{} {}\n", args.id, removed.topic));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::IssueStatuses& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, load_project(args.project));
    VANTOREL_ASSIGN_OR_RETURN(auto list, load_issues(issues_path(project.path)));
    if (auto edited = edit_statuses(list, StatusesEdit{args.names, args.closed, args.decisions}); !edited)
        return fail(command_line_error(std::move(edited.error())));
    write_out(console, statuses_text(list));
    return 0;
}

// Resolves the document and its two versions, opens the memo's source from them, and writes the
// memo before anything about it is printed. The request is kept in a variable because the output
// describes it too.
Result<std::uint32_t> run_project(KeyChangesArgs& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_project(args.project, false, console));
    const Project& project = opened.project;
    VANTOREL_ASSIGN_OR_RETURN(auto chosen, resolve_compared_versions(project, args.document, args.from, args.to));
    VANTOREL_ASSIGN_OR_RETURN(auto source, open_memo_source(project, chosen));
    const MemoRequest request{args.output, args.status};
    VANTOREL_ASSIGN_OR_RETURN(auto memo, write_memo(project, source, request));
    if (args.json)
        print_json(console, memo_json(project, source, request, memo, false));
    else
        print(console, memo_text(source, request, memo));
    return 0;
}

}  // namespace vantorel
