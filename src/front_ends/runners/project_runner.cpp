/*
 * Carries out the project branches for set-up and listing, and holds what the other branches
 * share. run_project_command picks the run_project overload for the parsed command. The editing
 * branches load the project, hand one change to the project operations and print from the same
 * project object afterwards. Listing goes through open_told_project, which also reports what
 * opening the project turned up. Failures travel back as results and are not printed here.
 */
#include "front_ends/runners/project_runner.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "front_ends/results/issue_results.h"
#include "front_ends/results/project_results.h"
#include "support/base/file.h"
#include "use_cases/project_case/project_case.h"

namespace vantorel {

// Tells the doubted folders first, then the unrecorded note, then the files picked up. A failed
// opening tells nothing here and is returned as it is, so callers still have to test the result.
Result<OpenedProject> open_told_project(const std::filesystem::path& path, bool check_issues, Console& console) {
    auto opened = open_project(path, check_issues);
    if (opened) {
        for (const std::string& warning : opened->doubted_folders) write_err(console, warning + "\n");
        if (opened->unrecorded) write_err(console, *opened->unrecorded + "\n");
        for (const std::string& note : picked_up_notes(opened->project, opened->changes))
            write_err(console, note + "\n");
    }
    return opened;
}

Result<std::uint32_t> run_project(ProjectCommand::New& args, Console& console) {
    auto project = create_project(NewProject{args.dir, args.name, args.our_party, {}});
    if (!project) return fail(std::move(project.error()));
    if (args.json) {
        print_json(console, project_json(*project));
        return 0;
    }
    write_out(console, fmt::format("Created {}\n", display_path(project->path)) + project_text(*project));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::Set& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, load_project(args.project));
    // Without a party nothing is committed, and the command just shows the current one.
    if (args.our_party) VANTOREL_TRY(commit_our_party(project, *args.our_party));
    write_out(console, our_party_text(project));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::AddDocument& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, load_project(args.project));
    // Without a folder a missing name goes to the store as the empty text,
    // so that its own message answers it.
    std::optional<std::string> folder;
    if (args.folder) folder = args.folder->string();
    // A view into the text held by args, which outlives the call below. It stays unset when a
    // folder is given without a name.
    std::optional<std::string_view> name;
    if (args.name)
        name = *args.name;
    else if (!folder)
        name = std::string_view();
    VANTOREL_ASSIGN_OR_RETURN(auto added, commit_new_document(project, folder, name));
    write_out(console, added_document_text(project, added));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::AddVersion& args, Console& console) {
    auto project = load_project(args.project);
    if (!project) return fail(std::move(project.error()));
    // Told before the document is looked up; the store checks the party
    // again on the file as it re-reads it.
    if (args.ours && project->our_party.empty())
        return fail("the project does not say which party we act for; set it with `vantorel project set --our-party`");
    // With --ours the party argument is dropped and the flag is passed on in the request instead,
    // so the two cannot disagree.
    VersionFields fields{args.label, args.ours ? std::nullopt : args.party, args.date, args.note};
    auto added =
        add_project_version(*project, VersionRequest{args.document, args.file.string(), false, args.ours, fields});
    if (!added) return fail(std::move(added.error()));
    print(console, added_version_text(*project, *added));
    return 0;
}

Result<std::uint32_t> run_project(ProjectCommand::List& args, Console& console) {
    auto opened = open_told_project(args.project, true, console);
    if (!opened) return fail(std::move(opened.error()));
    const Project& project = opened->project;
    if (args.json) {
        print_json(console, project_json(project));
        return 0;
    }
    // The check ran for JSON output too, but its text is printed in this form alone, above the
    // list.
    if (opened->issues) print(console, issue_check_text(*opened->issues));
    write_out(console, fmt::format("{} ({})\n", project.name, display_path(project.path)) + project_text(project));
    return 0;
}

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
    // Priority and response arrive as text and must be parsed, so they can fail; the fields above
    // are copied as given. One left out stays unset in the update.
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

// The command is taken by value, so the branches get a reference to this copy and may change it
// freely. A new kind of command needs its own run_project overload for the visit to compile.
Result<std::uint32_t> run_project_command(ProjectCommand command, Console& console) {
    return std::visit([&](auto& branch) { return run_project(branch, console); }, command.command);
}

}  // namespace vantorel
