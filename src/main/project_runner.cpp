/*
 * Sends a parsed project command to the branch for its type and holds the branches that create,
 * set up, extend and list a project. Each of these branches loads or creates the project, lets a
 * commit function make the change, and then prints from the same project object, so the commits
 * must leave that object up to date. Errors travel back as results and are not printed here.
 * Adding a version, or finding new files while listing, also starts a check of the issues, whose
 * failure never fails the command. The printing and field-reading helpers at the end serve the
 * other branches as well.
 */
#include "main/project_runner.h"

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "base/file.h"
#include "base/text.h"
#include "issues/drift.h"
#include "project/edits.h"
#include "project/versions.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoPartyForOurs =
    "the project does not say which party we act for; set it with `vantorel project set --our-party`";

// Creates the file first and sets the party as a second edit. If the party is refused, the command
// fails but the new project file stays in place.
Result<std::uint32_t> run_new(ProjectCommand::New args, Console& console) {
    std::string name;
    if (args.name) {
        name = *args.name;
    } else {
        // The folder name is looked at only when no name is given, so a folder that yields no
        // usable name is no obstacle once the user supplies one.
        auto from_folder = project_name_from_folder(args.dir);
        if (!from_folder) return fail(std::move(from_folder.error()));
        name = std::move(*from_folder);
    }
    auto created = create_project_file(args.dir, name);
    if (!created) return fail(std::move(created.error()));
    Project project = std::move(*created);
    if (args.our_party)
        if (Status set = commit_our_party(project, *args.our_party); !set) return fail(std::move(set.error()));
    if (args.json) {
        print_json(console, project_json(project));
        return 0;
    }
    write_out(console, fmt::format("Created {}\n", display_path(project.path)));
    print_project(project, console);
    return 0;
}

// Without a party this changes nothing and just reports the present one. The message is read from
// the project after the commit, so it shows what was stored and not what was typed.
Result<std::uint32_t> run_set(ProjectCommand::Set args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    if (args.our_party)
        if (Status set = commit_our_party(*project, *args.our_party); !set) return fail(std::move(set.error()));
    if (project->our_party.empty())
        write_out(console, fmt::format("{}: the party we act for is not set\n", project->name));
    else
        write_out(console, fmt::format("{}: we act for {}\n", project->name, project->our_party));
    return 0;
}

Result<std::uint32_t> run_add_document(ProjectCommand::AddDocument args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    // Without a folder a missing name goes to the store as the empty text,
    // so that its own message answers it.
    std::optional<std::string> folder;
    if (args.folder) folder = args.folder->string();
    // A view into the arguments, which must outlive the commit. Given a folder and no name it
    // stays unset, which is different from the empty text used when both are missing.
    std::optional<std::string_view> name;
    if (args.name)
        name = *args.name;
    else if (!folder)
        name = std::string_view();
    auto added = commit_new_document(*project, folder, name);
    if (!added) return fail(std::move(added.error()));
    const Document& document = project->documents.at(*added);
    // A new document can have versions at once. A count of 0 adds nothing to the message, 1 adds
    // ", 1 version" and 3 adds ", 3 versions".
    const std::size_t count = document.versions.size();
    const std::string versions = count == 0   ? std::string()
                                 : count == 1 ? std::string(", 1 version")
                                              : fmt::format(", {} versions", count);
    write_out(console, fmt::format("Added {} (folder {}){}\n", document.name,
                                   display_path(document_folder_path(*project, *added)), versions));
    return 0;
}

Result<std::uint32_t> run_add_version(ProjectCommand::AddVersion args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    // Told before the document is looked up; the store checks the party
    // again on the file as it re-reads it.
    if (args.ours && project->our_party.empty()) return fail(std::string(kNoPartyForOurs));
    // With the flag for our own version, a party given beside it is dropped here, and the flag
    // itself is passed to the commit separately.
    VersionFields fields{args.label, args.ours ? std::nullopt : args.party, args.date, args.note};
    auto added = commit_new_version(*project, args.document, args.file.string(), false, args.ours, std::move(fields));
    if (!added) return fail(std::move(added.error()));
    write_out(console,
              fmt::format("Added {} as {}\n", display_path(version_path(*project, added->document, added->version)),
                          version_display_name(*project, added->document, added->version)));
    // Runs after the commit so that the check sees the new version. The version is already stored,
    // so trouble with the issues is told as a warning and the status stays 0.
    check_issues_and_warn(*project, console);
    return 0;
}

// Listing is not just reading: changes found in the folders are taken into the project before
// anything is printed, and a failure to do so ends the command.
Result<std::uint32_t> run_list(ProjectCommand::List args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto changes = pick_up_folder_changes(*project);
    if (!changes) return fail(std::move(changes.error()));
    // The issues are checked only when new files came in; a plain listing leaves them alone. For
    // JSON the silent form is used, as drift lines would break up the document.
    if (picked_up_new_files(*changes)) {
        if (args.json)
            check_issues_silently(*project);
        else
            check_issues_and_warn(*project, console);
    }
    if (args.json) {
        print_json(console, project_json(*project));
        return 0;
    }
    write_out(console, fmt::format("{} ({})\n", project->name, display_path(project->path)));
    print_project(*project, console);
    return 0;
}

}  // namespace

void check_issues_and_warn(const Project& project, Console& console) {
    auto checked = load_checked_issues(project);
    // Without a checked list there is nothing to show, so the warning stands in for both the drift
    // lines and the report's own errors.
    if (!checked) {
        print_warning(console, "could not check the issues: " + checked.error().to_string());
        return;
    }
    for (std::uint32_t number : checked->report.flagged) {
        // The report holds numbers only, so each is looked up in the list that came with it, and a
        // number not found there is skipped.
        auto issue = find_issue(checked->list, number);
        if (issue) print_drift_line(**issue, console);
    }
    for (const std::string& error : checked->report.errors) print_warning(console, error);
}

// The call is made for its effect on the issues; the cast shows that dropping the result is
// intended.
void check_issues_silently(const Project& project) { (void)load_checked_issues(project); }

// An issue without a drift prints nothing, so callers need not test for it. The clause stands in
// for an empty topic: issue 4 with status open, no topic and clause 7.2 starts "! #4 [open] 7.2:
// clause ".
void print_drift_line(const Issue& issue, Console& console) {
    if (!issue.drift) return;
    write_out(console, fmt::format("! #{} [{}] {}: clause {}\n", issue.id, issue.status,
                                   issue.topic.empty() ? issue.clause : issue.topic,
                                   describe_drift(*issue.drift, issue.clause)));
}

// Gathers the whole listing in one text and writes it once. Documents and versions are numbered
// from 1, while the positions handed to other functions count from 0.
void print_project(const Project& project, Console& console) {
    std::string text;
    if (!project.our_party.empty()) text += fmt::format("  We act for {}\n", project.our_party);
    // The line about our party, if there is one, is still printed ahead of this note.
    if (project.documents.empty()) {
        text += "  (no documents yet)\n";
        write_out(console, text);
        return;
    }
    for (std::size_t d = 0; d < project.documents.size(); ++d) {
        const Document& document = project.documents[d];
        text += fmt::format("{}. {} ({}/)\n", d + 1, document.name, document.folder);
        for (std::size_t v = 0; v < document.versions.size(); ++v) {
            const Version& version = document.versions[v];
            text += fmt::format("   v{} {}", v + 1, version.label);
            if (!version.party.empty()) text += fmt::format(" · {}", version.party);
            if (!version.date.empty()) text += fmt::format(" · {}", version.date);
            text += fmt::format("  [{}]", version.file);
            // A missing file outranks being the newest. With three versions and the file of v3
            // gone, v3 is marked missing and v2 gets no mark, so no version is shown as the
            // latest.
            if (!version_file_exists(project, d, v))
                text += "  (missing)";
            else if (v + 1 == document.versions.size())
                text += "  (latest)";
            text += "\n";
        }
    }
    write_out(console, text);
}

// Only the priority and the response are parsed here. The other fields, the status among them, are
// copied as given, so a bad value in one of those is not caught at this point.
Result<IssueUpdate> issue_update_from_args(const IssueFieldArgs& fields) {
    IssueUpdate update;
    update.topic = fields.topic;
    update.clause = fields.clause;
    update.our_position = fields.our_position;
    update.their_position = fields.their_position;
    update.owner = fields.owner;
    update.status = fields.status;
    update.note = fields.note;
    update.raised = fields.raised;
    // A priority that was not given is left unset in the update and is not replaced by a default.
    if (fields.priority) {
        auto priority = parse_priority(*fields.priority);
        if (!priority) return fail(std::move(priority.error()));
        update.priority = *priority;
    }
    if (fields.response) {
        auto response = parse_response(*fields.response);
        if (!response) return fail(std::move(response.error()));
        update.response = *response;
    }
    return update;
}

Result<std::uint32_t> run_project_command(ProjectCommand command, Console& console) {
    // The command is visited as an rvalue, so each branch can take its arguments by move. They are
    // used up by the call and must not be read afterwards.
    return std::visit(
        [&](auto&& branch) -> Result<std::uint32_t> {
            using Branch = std::decay_t<decltype(branch)>;
            if constexpr (std::is_same_v<Branch, ProjectCommand::New>)
                return run_new(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::Set>)
                return run_set(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::AddDocument>)
                return run_add_document(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::AddVersion>)
                return run_add_version(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::List>)
                return run_list(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCompareArgs>)
                return run_project_compare(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectReportArgs>)
                return run_project_report(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCheckArgs>)
                return run_project_check(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectTurnArgs>)
                return run_project_turn(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, IssuesArgs>)
                return run_project_issues(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, AddIssueArgs>)
                return run_add_issue(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, UpdateIssueArgs>)
                return run_update_issue(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::CheckIssues>)
                return run_check_issues(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::RemoveIssue>)
                return run_remove_issue(std::move(branch), console);
            else if constexpr (std::is_same_v<Branch, ProjectCommand::IssueStatuses>)
                return run_issue_statuses(std::move(branch), console);
            else {
                // The last case is asserted, not assumed: a new kind of command added without its
                // own branch stops the build here and cannot slip through to the key changes.
                static_assert(std::is_same_v<Branch, KeyChangesArgs>);
                return run_key_changes(std::move(branch), console);
            }
        },
        std::move(command.command));
}

}  // namespace vantorel
