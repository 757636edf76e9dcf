// The `project` branches of the issues list: listing, adding, updating,
// removing, the statuses, the check against the newest versions, and the
// key-changes memo. Every change re-reads the issues file, applies its one
// change and writes the whole file before anything is printed.

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "front_ends/results/issues.h"
#include "front_ends/results/memo.h"
#include "front_ends/runners/project_runner.h"
#include "records/project/documents.h"
#include "records/project/versions.h"
#include "support/base/text_rules.h"
#include "use_cases/issues_case/carry_over.h"
#include "use_cases/issues_case/issues.h"
#include "use_cases/issues_case/link_lookup.h"
#include "use_cases/memo_case/memo.h"
#include "use_cases/project_case/project.h"

namespace vantorel {
namespace {

// The link to a change or group the arguments name, none when they name neither.
Result<std::optional<LinkTarget>> link_target_from_args(const Project& project, std::optional<std::size_t> document,
                                                        const IssueLinkArgs& link) {
    if (!link.change && !link.group) {
        if (link.from || link.to) return fail("--from and --to name the comparison of a --change or --group");
        return std::optional<LinkTarget>();
    }
    if (!document) return fail("name the document (--document) whose comparison holds the change");
    auto role = parse_role(link.role);
    if (!role) return fail(std::move(role.error()));
    auto target = resolve_link(project, *document, link.from, link.to, link.change, link.group, *role);
    if (!target) return fail(std::move(target.error()));
    return std::optional<LinkTarget>(std::move(*target));
}

// The issue as JSON, or its text under the line that says what was done.
void print_issue_outcome(const Project& project, const IssueList& list, std::uint32_t number, bool json,
                         std::string done, Console& console) {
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
    if (!name) return std::optional<std::size_t>();
    auto document = resolve_document(project, *name);
    if (!document) return fail(std::move(document.error()));
    return std::optional<std::size_t>(*document);
}

}  // namespace

Result<std::uint32_t> run_project(IssuesArgs& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    IssueFilter filter;
    auto document = named_document(*project, args.document);
    if (!document) return fail(std::move(document.error()));
    if (*document) filter.document = project->documents[**document].folder;
    if (args.status) {
        if (!find_status(*list, *args.status))
            return fail(fmt::format("{} is not a status of this project", quoted_text(*args.status, true)));
        filter.status = args.status;
    }
    if (args.open) filter.open = true;
    filter.closed = args.closed;
    filter.drifted = args.drifted;

    if (!args.export_ && args.json) {
        print_json(console, issues_list_json(*list, &*project, filter));
        return 0;
    }
    if (args.export_) {
        auto layout = parse_layout(args.layout);
        if (!layout) return fail(std::move(layout.error()));
        auto exported = export_issues(*list, *project, filter, *layout, *args.export_);
        if (!exported) return fail(std::move(exported.error()));
        if (args.json)
            print_json(console, issues_export_json(*exported));
        else
            write_out(console, issues_export_text(*exported));
        return 0;
    }
    const std::vector<const Issue*> shown = filtered_issues(*list, filter);
    std::string text = shown.empty() ? "No issues\n" : "";
    for (const Issue* issue : shown) text += issue_text(*project, *list, *issue);
    write_out(console, text);
    return 0;
}

Result<std::uint32_t> run_project(AddIssueArgs& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto document = named_document(*project, args.document);
    if (!document) return fail(std::move(document.error()));
    auto update = issue_update_from_args(args.issue_fields);
    if (!update) return fail(std::move(update.error()));
    auto link = link_target_from_args(*project, *document, args.issue_link);
    if (!link) return fail(std::move(link.error()));
    if (*document) update->document = project->documents[**document].folder;
    auto list = load_project_issues(project->path);
    if (!list) return fail(std::move(list.error()));
    auto number = create_issue_and_save(*list, *update, *link);
    if (!number) return fail(std::move(number.error()));
    print_issue_outcome(*project, *list, *number, args.json, fmt::format("Added issue #{}\n", *number), console);
    return 0;
}

Result<std::uint32_t> run_project(UpdateIssueArgs& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    auto update = issue_update_from_args(args.issue_fields);
    if (!update) return fail(std::move(update.error()));
    std::optional<std::size_t> document;
    if (args.document) {
        auto resolved = resolve_document(*project, *args.document);
        if (!resolved) return fail(std::move(resolved.error()));
        document = *resolved;
        update->document = project->documents[*resolved].folder;
    } else {
        auto issue = find_issue(*list, args.id);
        if (!issue) return fail(std::move(issue.error()));
        document = issue_document(*project, **issue);
    }
    auto link = link_target_from_args(*project, document, args.issue_link);
    if (!link) return fail(std::move(link.error()));
    if (args.unlink && !*link) return fail("name the change or group to unlink with --change or --group");
    auto changed =
        update_issue(*list, IssueEdit{args.id, std::move(*update), *link, args.unlink, args.acknowledge_drift});
    if (!changed) return fail(std::move(changed.error()));
    std::string done = args.unlink && !*changed ? "The issue had no such link\n" : "";
    print_issue_outcome(*project, *list, args.id, args.json, done + fmt::format("Updated issue #{}\n", args.id),
                        console);
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::CheckIssues& args, Console& console) {
    auto opened = open_told_project(args.project, false, console);
    if (!opened) return fail(std::move(opened.error()));
    auto checked = load_checked_issues(opened->project);
    if (!checked) return fail(std::move(checked.error()));
    if (args.json)
        print_json(console, check_report_json(checked->report, checked->list, opened->project));
    else
        print(console, check_report_text(opened->project, checked->list, checked->report));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::RemoveIssue& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    auto removed = delete_issue(*list, args.id);
    if (!removed) return fail(std::move(removed.error()));
    write_out(console, fmt::format("Removed issue #{} {}\n", args.id, removed->topic));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::IssueStatuses& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    if (auto edited = edit_statuses(*list, StatusesEdit{args.names, args.closed, args.decisions}); !edited)
        return fail(command_line_error(std::move(edited.error())));
    write_out(console, statuses_text(*list));
    return 0;
}

Result<std::uint32_t> run_project(KeyChangesArgs& args, Console& console) {
    auto opened = open_told_project(args.project, false, console);
    if (!opened) return fail(std::move(opened.error()));
    const Project& project = opened->project;
    auto chosen = resolve_compared_versions(project, args.document, args.from, args.to);
    if (!chosen) return fail(std::move(chosen.error()));
    auto source = open_memo_source(project, *chosen);
    if (!source) return fail(std::move(source.error()));
    const MemoRequest request{args.output, args.status};
    auto memo = write_memo(project, *source, request);
    if (!memo) return fail(std::move(memo.error()));
    if (args.json)
        print_json(console, memo_json(project, *source, request, *memo, false));
    else
        print(console, memo_text(*source, request, *memo));
    return 0;
}

}  // namespace vantorel
