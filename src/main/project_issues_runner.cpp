// The `project` branches of the issues list: listing, adding, updating,
// removing, the statuses, the check against the newest versions, and the
// key-changes memo. Every change re-reads the issues file, applies its one
// change and writes the whole file before anything is printed.

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/file.h"
#include "base/text.h"
#include "issue_table/table.h"
#include "issues/drift.h"
#include "issues/issue_json.h"
#include "issues/links.h"
#include "key_changes/memo.h"
#include "key_changes/memo_docx.h"
#include "main/project_runner.h"
#include "main/untracked_runner.h"
#include "project/documents.h"
#include "project/edits.h"
#include "project/versions.h"
#include "sites/sites.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// "v{n}" when the file is a version of the document, else the file name as stored.
std::string link_version(const Project& project, std::optional<std::size_t> document, const std::string& file) {
    if (document) {
        const std::vector<Version>& versions = project.documents[*document].versions;
        // Versions are numbered from 1 by their place in the list, so a match at index 0 reads
        // "v1".
        for (std::size_t v = 0; v < versions.size(); ++v)
            if (versions[v].file == file) return fmt::format("v{}", v + 1);
    }
    return file;
}

// Builds the whole entry first and writes it in one call. The heading has the number, status and
// topic, then whichever of place, priority, owner and response type are present; indented lines
// follow for dates, drift, positions and links.
void print_issue(const Project& project, const IssueList& list, const Issue& issue, Console& console) {
    const std::optional<std::size_t> document = issue_document(project, issue);
    std::string text = fmt::format("#{} [{}] {}", issue.id, issue.status, issue.topic);
    std::string place = issue_document_name(issue, &project);
    // The space is added only after a document name, so a clause alone has no leading blank.
    // "Lease" and "7.2" give "Lease 7.2".
    if (!issue.clause.empty()) place += (place.empty() ? "" : " ") + issue.clause;
    // Missing items become empty strings, which the loop below skips together with their
    // separator. A place "Lease 7.2", no priority and the owner "Legal" give " · Lease 7.2 ·
    // Legal".
    const std::string items[] = {
        place,
        issue.priority ? std::string(priority_text(*issue.priority)) : std::string(),
        issue.owner,
        issue.response_type ? std::string(response_words(*issue.response_type)) : std::string(),
    };
    for (const std::string& item : items)
        if (!item.empty()) text += " · " + item;
    text += "\n";
    text += fmt::format("   raised {}", issue.raised);
    // The closing date is shown only while the current status is a closing one, so a date still
    // stored on an issue with another status stays hidden.
    if (status_closes(list, issue.status) && !issue.closed.empty()) text += fmt::format(", closed {}", issue.closed);
    text += "\n";
    if (issue.drift) {
        // The description of the drift comes first, and the present wording, clipped to 100,
        // follows if there is any.
        text += fmt::format("   ! Clause {}\n", describe_drift(*issue.drift, issue.clause));
        if (!issue.drift->text.empty()) text += fmt::format("     Now: {}\n", clip_text(issue.drift->text, 100));
    }
    const std::pair<const char*, const std::string*> positions[] = {
        {"Ours", &issue.our_position}, {"Theirs", &issue.their_position}, {"Note", &issue.note}};
    for (const auto& [label, value] : positions)
        if (!value->empty()) text += fmt::format("   {}: {}\n", label, clip_text(*value, 100));
    for (const Link& link : issue.links) {
        std::string target = "change";
        // A group takes precedence over a single change. Changes are stored counting from 0 and
        // shown from 1, so change 0 prints as "change 1"; a link with neither prints just
        // "change".
        if (link.group)
            target = "group " + quoted_text(link.group_title, true);
        else if (link.change)
            target = fmt::format("change {}", *link.change + 1);
        // The files are looked up among the versions of the issue's document. When the issue has
        // no document, the stored file names are printed instead.
        text += fmt::format("   {} by {} of {} → {}: {}\n", role_text(link.role), target,
                            link_version(project, document, link.original),
                            link_version(project, document, link.revised), clip_text(link.text, 70));
    }
    write_out(console, text);
}

// The link to a change or group the arguments name, none when they name neither.
Result<std::optional<LinkTarget>> link_target_from_args(const Project& project, std::optional<std::size_t> document,
                                                        const IssueLinkArgs& link) {
    // Naming no target is a success with an empty value, which callers must keep apart from a
    // failure. --from or --to alone is refused, because they only say which comparison a change or
    // group belongs to.
    if (!link.change && !link.group) {
        if (link.from || link.to) return fail("--from and --to name the comparison of a --change or --group");
        return std::optional<LinkTarget>();
    }
    // Changes and groups are looked up within one document's comparison, so a target without a
    // document cannot be resolved.
    if (!document) return fail("name the document (--document) whose comparison holds the change");
    auto role = parse_role(link.role);
    if (!role) return fail(std::move(role.error()));
    auto target = resolve_link(project, *document, link.from, link.to, link.change, link.group, *role);
    if (!target) return fail(std::move(target.error()));
    return std::optional<LinkTarget>(std::move(*target));
}

// Returns the number of the new issue. The callback works on the freshly read list it is handed;
// changing the caller's list there would bypass the re-read. Afterwards the caller finds the new
// issue in its own list.
Result<std::uint32_t> save_new_issue(IssueList& list, const IssueUpdate& update,
                                     const std::optional<LinkTarget>& link) {
    return edit_issues(list, [&](IssueList& fresh) { return create_linked_issue(fresh, update, link); });
}

// The drift acknowledged and the fields changed in one write, so that a
// later failure saves neither.
Result<bool> save_issue_update(IssueList& list, const std::optional<LinkTarget>& link, const IssueUpdate& update,
                               bool acknowledge, std::uint32_t number, bool unlink) {
    // The issue is looked up again in the fresh list, so the drift is judged by what the file
    // holds now and not by what the caller loaded earlier.
    return edit_issues(list, [&](IssueList& fresh) -> Result<bool> {
        if (acknowledge) {
            auto issue = find_issue(fresh, number);
            if (!issue) return fail(std::move(issue.error()));
            // With nothing to acknowledge the whole update is refused, including field and link
            // changes given in the same command.
            if (!accept_drift(**issue))
                return fail(fmt::format("issue #{}'s clause has not changed since it was agreed", number));
        }
        // The result is passed through to the caller, which reads false after an unlink as "there
        // was no such link".
        return edit_issue(fresh, number, update, link, unlink);
    });
}

Status save_statuses(IssueList& list, const std::vector<std::pair<std::string, bool>>& statuses) {
    return edit_issues(list, [&](IssueList& fresh) { return set_statuses(fresh, statuses); });
}

Status save_decision_status(IssueList& list, std::string_view text) {
    return edit_issues(list, [&](IssueList& fresh) { return set_decision_status(fresh, text); });
}

// A number that is not in the list prints nothing. The callers pass one they have just saved.
void print_issue_json(const Project& project, const IssueList& list, std::uint32_t number, Console& console) {
    auto issue = find_issue(list, number);
    if (issue) print_json(console, issue_json(list, **issue, &project));
}

void print_check_report(const Project& project, const IssueList& list, const CheckReport& report, Console& console) {
    std::string text;
    if (report.checked_against.empty()) {
        // The message needs both lists to be empty: if nothing was checked but there were errors,
        // the warnings at the end tell the story instead.
        if (report.errors.empty()) text += "The issues are up to date with the newest versions\n";
    } else {
        for (const CheckedVersion& checked : report.checked_against) {
            // The report identifies a document by its folder. The project's name for it is shown
            // instead, and the folder stays as the fallback when no document matches.
            std::string name = checked.document;
            for (const Document& document : project.documents)
                if (document.folder == checked.document) {
                    name = document.name;
                    break;
                }
            text += fmt::format("Checked {} against {}\n", name, checked.version);
        }
    }
    // Each heading is paired with a pointer to its list in the report, so the loop below formats
    // them alike and skips the empty ones. The order here is the printed order.
    const std::pair<const char*, const std::vector<std::uint32_t>*> lists[] = {
        {"Unchanged", &report.carried},
        {"Reworded (open, following the new wording)", &report.followed},
        {"Reads as agreed again", &report.cleared},
        {"Not found in their version", &report.lost},
    };
    for (const auto& [label, numbers] : lists) {
        if (numbers->empty()) continue;
        std::string joined;
        // The separator goes in front of each number but the first: 3 and 7 give "#3, #7".
        for (std::uint32_t number : *numbers) joined += fmt::format("{}#{}", joined.empty() ? "" : ", ", number);
        text += fmt::format("{}: {}\n", label, joined);
    }
    write_out(console, text);
    // Makes the heading appear once, just before the first issue with drift, and not at all when
    // no issue has any.
    bool heading = false;
    for (const Issue& issue : list.issues) {
        if (!issue.drift) continue;
        if (!heading) write_out(console, "Agreed issues whose clause changed since:\n");
        heading = true;
        print_drift_line(issue, console);
    }
    // Errors of single checks are shown as warnings after the results; they do not change the
    // command's status.
    for (const std::string& error : report.errors) print_warning(console, error);
}

// Whether each name is among the closing ones: both trimmed, ASCII case ignored.
std::vector<std::pair<std::string, bool>> closing_status_flags(const std::vector<std::string>& names,
                                                               const std::vector<std::string>& closed) {
    // Gives one pair for each name, in the order given and with the name as typed. The names
    // "Open" and "Done " with "done" as closing give "Open" with false and "Done " with true. A
    // closing entry that matches no name has no effect here, so run_issue_statuses refuses it
    // beforehand.
    std::vector<std::pair<std::string, bool>> flags;
    for (const std::string& name : names) {
        bool closes = false;
        for (const std::string& entry : closed)
            closes = closes || equal_ignoring_ascii_case(trim_white_space_view(entry), trim_white_space_view(name));
        flags.emplace_back(name, closes);
    }
    return flags;
}

// The filtered issues as a table file, then one line (or one JSON object)
// saying what was written.
Result<std::uint32_t> write_issues_export(const IssueList& list, const Project& project,
                                          const std::vector<const Issue*>& issues, std::string_view layout,
                                          const fs::path& output, bool json, Console& console) {
    // An unknown layout is refused before the export, so it leaves no table file behind.
    auto parsed = parse_layout(layout);
    if (!parsed) return fail(std::move(parsed.error()));
    auto table = export_issue_table(list, project, issues, *parsed, output);
    if (!table) return fail(std::move(table.error()));
    // The count comes from the table that was made, not from the list of issues passed in.
    const std::size_t rows = table->rows.size();
    if (json) {
        Json out = Json::object();
        out["output"] = display_path(output);
        out["layout"] = *parsed == TableLayout::Issues ? "issues" : "comments";
        out["rows"] = rows;
        print_json(console, out);
        return 0;
    }
    write_out(console, fmt::format("Wrote {} ({} {}) to {}\n", layout_title(*parsed), rows,
                                   rows == 1 ? "issue" : "issues", display_path(output)));
    return 0;
}

// The memo of the comparison written to the output path, then the summary:
// as JSON, or as text with a note on how far the review has got.
Result<std::uint32_t> write_key_changes(const Project& project, const VersionComparison& comparison,
                                        const IssueList& issues, const KeyChangesArgs& args, Console& console) {
    // A view into args, which the caller keeps alive for the whole call.
    std::optional<std::string_view> status;
    if (args.status) status = *args.status;
    auto memo = export_key_changes_memo(project, comparison, issues, status, args.output);
    if (!memo) return fail(std::move(memo.error()));
    // Decides the "review" field in the JSON form and, in the text form, which note is printed.
    const bool reviewed = comparison.review.has_value();
    if (args.json) {
        Json out = memo_summary_json(*memo);
        out["output"] = display_path(args.output);
        out["review"] = reviewed;
        print_json(console, out);
        return 0;
    }
    // The versions compared ("... compared with ..."), not the dated subtitle.
    write_out(console, fmt::format("Wrote the key changes of {} to {}\n", memo->compared, display_path(args.output)));
    write_out(console, memo->lead + "\n");
    // The notes go to the error output, so the normal output holds just the summary. With 2
    // unreviewed changes among 9 listed, the second note reads "2 of the 9 changes"; with a review
    // and none left over there is no note.
    if (!reviewed)
        write_err(console,
                  "note: the comparison has no review yet: tag and group its changes in the desktop app to fill the "
                  "memo\n");
    else if (memo->unreviewed > 0)
        write_err(console, fmt::format("note: {} of the {} changes in the memo are not marked reviewed\n",
                                       memo->unreviewed, memo->listed));
    return 0;
}

}  // namespace

// Lists the issues that pass the filter, or exports them to a table file. Document and status are
// checked against the project first, so a mistyped name gives an error and not an empty list.
Result<std::uint32_t> run_project_issues(IssuesArgs args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    IssueFilter filter;
    if (args.document) {
        auto document = resolve_document(*project, *args.document);
        if (!document) return fail(std::move(document.error()));
        // The argument is resolved to a document first, because the filter compares by folder.
        filter.document = project->documents[*document].folder;
    }
    if (args.status) {
        if (!find_status(*list, *args.status))
            return fail(fmt::format("{} is not a status of this project", quoted_text(*args.status, true)));
        filter.status = args.status;
    }
    // Set only when the flag is given; otherwise the filter keeps its default.
    if (args.open) filter.open = true;
    filter.closed = args.closed;
    filter.drifted = args.drifted;

    // The export takes precedence: with both options the table is written, and the JSON describes
    // that file instead of listing the issues.
    if (!args.export_ && args.json) {
        print_json(console, issues_list_json(*list, &*project, filter));
        return 0;
    }
    // These are pointers to issues owned by the list, so the list must stay alive and unchanged
    // until they have been printed or exported.
    const std::vector<const Issue*> shown = filtered_issues(*list, filter);
    if (args.export_)
        return write_issues_export(*list, *project, shown, args.layout, *args.export_, args.json, console);
    if (shown.empty()) {
        write_out(console, "No issues\n");
        return 0;
    }
    for (const Issue* issue : shown) print_issue(*project, *list, *issue, console);
    return 0;
}

// Resolves the document, the fields and the link before anything is saved, so a bad argument
// leaves the issues file as it was.
Result<std::uint32_t> run_add_issue(AddIssueArgs args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    std::optional<std::size_t> document;
    if (args.document) {
        auto resolved = resolve_document(*project, *args.document);
        if (!resolved) return fail(std::move(resolved.error()));
        document = *resolved;
    }
    auto update = issue_update_from_args(args.issue_fields);
    if (!update) return fail(std::move(update.error()));
    auto link = link_target_from_args(*project, document, args.issue_link);
    if (!link) return fail(std::move(link.error()));
    // The issue stores the document's folder, while the link above was resolved with its index in
    // the project.
    if (document) update->document = project->documents[*document].folder;
    auto list = load_project_issues(project->path);
    if (!list) return fail(std::move(list.error()));
    auto number = save_new_issue(*list, *update, *link);
    if (!number) return fail(std::move(number.error()));
    if (args.json) {
        print_issue_json(*project, *list, *number, console);
        return 0;
    }
    write_out(console, fmt::format("Added issue #{}\n", *number));
    // The list is searched again for the new number, so what is printed is the issue as saved,
    // with its number and status.
    if (auto issue = find_issue(*list, *number)) print_issue(*project, *list, **issue, console);
    return 0;
}

// Changes the fields, drift and links of one issue in a single save. The document used to resolve
// a link is the one given or, failing that, the issue's own.
Result<std::uint32_t> run_update_issue(UpdateIssueArgs args, Console& console) {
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
        // Naming a document does two things: it sets where the link is looked up and it assigns
        // the issue to that document.
        update->document = project->documents[*resolved].folder;
    } else {
        // Without --document the issue must already exist at this point, since its own document is
        // needed. That may still be none, which link_target_from_args refuses only if a change or
        // group was named.
        auto issue = find_issue(*list, args.id);
        if (!issue) return fail(std::move(issue.error()));
        document = issue_document(*project, **issue);
    }
    auto link = link_target_from_args(*project, document, args.issue_link);
    if (!link) return fail(std::move(link.error()));
    // The link is an optional inside a result: the line above ruled out a failure, and this one
    // tests whether a target was named at all.
    if (args.unlink && !*link) return fail("name the change or group to unlink with --change or --group");
    auto changed = save_issue_update(*list, *link, *update, args.acknowledge_drift, args.id, args.unlink);
    if (!changed) return fail(std::move(changed.error()));
    if (args.json) {
        print_issue_json(*project, *list, args.id, console);
        return 0;
    }
    // Removing a link that is not there is no error: the note is printed, the other changes stand
    // and the status is 0. The JSON form has returned above without this note.
    if (args.unlink && !*changed) write_out(console, "The issue had no such link\n");
    write_out(console, fmt::format("Updated issue #{}\n", args.id));
    if (auto issue = find_issue(*list, args.id)) print_issue(*project, *list, **issue, console);
    return 0;
}

Result<std::uint32_t> run_check_issues(ProjectCommand::CheckIssues args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    // Comes before the check because load_checked_issues works on the same project object and
    // should see it as updated by this call.
    auto picked = pick_up_folder_changes(*project);
    if (!picked) return fail(std::move(picked.error()));
    auto checked = load_checked_issues(*project);
    if (!checked) return fail(std::move(checked.error()));
    if (args.json)
        print_json(console, check_report_json(checked->report, checked->list, *project));
    else
        print_check_report(*project, checked->list, checked->report, console);
    return 0;
}

Result<std::uint32_t> run_remove_issue(ProjectCommand::RemoveIssue args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    // The deleted issue is handed back, so its topic can still be named in the message.
    auto removed = delete_issue(*list, args.id);
    if (!removed) return fail(std::move(removed.error()));
    write_out(console, fmt::format("Removed issue #{} {}\n", args.id, removed->topic));
    return 0;
}

// Sets the statuses, the decision status or both, and then prints the resulting list. With no
// names and no decision status it changes nothing and only prints.
Result<std::uint32_t> run_issue_statuses(ProjectCommand::IssueStatuses args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto list = load_issues(issues_path(project->path));
    if (!list) return fail(std::move(list.error()));
    // The closing marks are set together with the names, so they mean nothing without them.
    if (args.names.empty() && !args.closed.empty())
        return fail("name the statuses too: --closed marks which of them close an issue");
    if (!args.names.empty()) {
        // Each --closed entry must match one of the names, compared as in closing_status_flags:
        // trimmed and without regard to ASCII case. This runs before the save, so a mistyped entry
        // changes nothing.
        for (const std::string& entry : args.closed) {
            bool found = false;
            for (const std::string& name : args.names)
                found = found || equal_ignoring_ascii_case(trim_white_space_view(entry), trim_white_space_view(name));
            if (!found)
                return fail(
                    fmt::format("{} is given with --closed but is not one of the statuses", quoted_text(entry, true)));
        }
        if (Status saved = save_statuses(*list, closing_status_flags(args.names, args.closed)); !saved)
            return fail(std::move(saved.error()));
    }
    // Saved after the statuses and on a freshly read list, so it can name a status set by the same
    // command.
    if (args.decisions)
        if (Status saved = save_decision_status(*list, *args.decisions); !saved) return fail(std::move(saved.error()));
    // Read after both saves, so the printed list shows the state they left. One status can carry
    // both remarks.
    const std::optional<std::string> decisions = decision_status(*list);
    std::string text;
    for (const IssueStatus& status : list->statuses) {
        text += status.name;
        if (status.closed) text += " (closes the issue)";
        if (decisions && *decisions == status.name) text += " (decisions in the key-changes memo)";
        text += "\n";
    }
    write_out(console, text);
    return 0;
}

Result<std::uint32_t> run_key_changes(KeyChangesArgs args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    // The folder is read before the versions are chosen, so that the choice is made on the updated
    // project.
    auto picked = pick_up_folder_changes(*project);
    if (!picked) return fail(std::move(picked.error()));
    auto chosen = resolve_compared_versions(*project, args.document, args.from, args.to);
    if (!chosen) return fail(std::move(chosen.error()));
    // The index of the document comes first, then those of the original and the revised version,
    // the order in which open_comparison takes them below.
    const auto [d, original, revised] = *chosen;
    auto issues = load_project_issues(project->path);
    if (!issues) return fail(std::move(issues.error()));
    auto comparison = open_comparison(*project, d, original, revised);
    if (!comparison) return fail(std::move(comparison.error()));
    // By now the project, the issues and the comparison have all loaded, so a failure in any of
    // them comes before a memo is written.
    return write_key_changes(*project, *comparison, *issues, args, console);
}

}  // namespace vantorel
