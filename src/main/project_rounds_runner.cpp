// The `project` branches that compare versions the project names: compare,
// report, check and turn. They resolve the document and its versions and
// hand the work to the operations, adding the versions' numbers to their JSON.

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "main/compare_runner.h"
#include "main/project_runner.h"
#include "main/turn_runner.h"
#include "main/untracked_runner.h"
#include "operations/documents_report.h"
#include "operations/issues.h"
#include "operations/output_guard.h"
#include "operations/project.h"
#include "operations/turn.h"
#include "project/storage.h"
#include "project/versions.h"
#include "results/comparison.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

void warn_all(Console& console, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) print_warning(console, warning);
}

}  // namespace

// Everything that can be refused before the comparison is settled first: the pair of versions, the
// earlier versions, then the output options. After the comparison the comments are carried, then
// the output files are written, and the JSON or the summary is printed last, so a printed result
// means its files were written.
Result<std::uint32_t> run_project(ProjectCompareArgs& args, Console& console) {
    auto opened = open_told_project(args.project, false, console);
    if (!opened) return fail(std::move(opened.error()));
    const Project& project = opened->project;
    auto chosen = resolve_compared_versions(project, args.document, args.from, args.to);
    if (!chosen) return fail(std::move(chosen.error()));
    warn_all(console, passed_over_in_choice(project, chosen->document, chosen->original, chosen->revised,
                                            is_base_word(args.from), is_version_keyword(args.to)));
    // The versions are held as positions counted from 0, and the last member stays empty unless
    // earlier versions are named below.
    ProjectVersions versions{chosen->document, chosen->original, chosen->revised, {}};
    const std::size_t d = versions.document;
    const CompareOutput& output = args.compare_output;
    // Naming earlier versions changes two things: they are resolved here against the chosen pair,
    // and the step that carries comments further down is skipped.
    if (!output.against.empty()) {
        auto earlier = earlier_project_versions(project, d, versions.original, versions.revised, output.against);
        if (!earlier) return fail(std::move(earlier.error()));
        versions.earlier = std::move(*earlier);
    }
    ComparisonRequest request = project_comparison_request(project, versions);
    if (Status applied = apply_compare_output(request, output); !applied) return fail(std::move(applied.error()));
    auto result = run_comparison(request);
    if (!result) return fail(compare_error_text(std::move(result.error())));
    if (!output.json)
        write_out(console, fmt::format("Comparing {} with {}\n", version_display_name(project, d, versions.original),
                                       version_display_name(project, d, versions.revised)));
    if (output.against.empty()) {
        // Carried once the outputs are known not to replace an input, since
        // it writes; a failure to carry the comments must not stop the
        // comparison.
        const std::filesystem::path reviews = reviews_dir(project);
        // Both versions belong to the one project, so the same reviews folder is passed for both
        // sides.
        const auto carried = carry_comments_quietly(version_path(project, d, versions.original),
                                                    version_path(project, d, versions.revised), reviews, reviews);
        // An empty result and a count of zero both print nothing. With JSON the comments are still
        // carried, but the line is left out so that the output stays one JSON document.
        if (carried && !output.json && carried->carried > 0)
            write_out(console, fmt::format("Carried {} comments to {}: {} on text not changed, {} on changed text, "
                                           "{} on deleted text.\n",
                                           carried->carried, version_display_name(project, d, versions.revised),
                                           carried->not_changed, carried->changed, carried->deleted));
    }
    // Comments carried above stay carried if writing fails here, and in text mode the line naming
    // the two versions has already been printed.
    if (Status written = write_comparison_outputs(request, *result); !written) return fail(std::move(written.error()));
    if (output.json)
        print_json(console, project_comparison_json(project, versions, request, *result, {}));
    else
        print(console, comparison_text(request, *result));
    return 0;
}

// Turns the named documents into positions, lets documents_to_report pick the pairs, and completes
// the request step by step before anything is compared. All documents go into one request with one
// PDF path and one title, and the first failure ends the command.
Result<std::uint32_t> run_project(ProjectReportArgs& args, Console& console) {
    auto opened = open_told_project(args.project, false, console);
    if (!opened) return fail(std::move(opened.error()));
    const Project& project = opened->project;
    std::vector<std::size_t> chosen;
    // The order given is kept and a document named twice is added twice. With no names the list
    // stays empty and is passed on as it is, leaving documents_to_report to decide what that
    // means.
    for (const std::string& reference : args.documents) {
        auto document = resolve_document(project, reference);
        if (!document) return fail(std::move(document.error()));
        chosen.push_back(*document);
    }
    auto comparisons = documents_to_report(project, chosen, FrontEnd::CommandLine);
    if (!comparisons) return fail(std::move(comparisons.error()));
    // This loop has to come before the request is built, because the pairs are moved into it on
    // the next line. It also means the warnings are shown even when a later step fails.
    for (const DocumentPair& pair : comparisons->pairs)
        warn_all(console, default_comparison_warnings(project, pair.document));
    DocumentsReportRequest request{std::move(*comparisons), args.pdf, args.title ? *args.title : project.name, {}, {}};
    // The path is checked before the author and date are read, so when both are bad the error
    // about the path is the one returned.
    if (Status checked = check_report_path(project, request); !checked) return fail(std::move(checked.error()));
    auto options = comparison_options(args.author, args.date, args.ignore_formatting);
    if (!options) return fail(std::move(options.error()));
    request.options = std::move(*options);
    // The argument says what to leave out and the option says what to put in, hence the negation:
    // without the flag word_comments is true.
    request.report = ReportOptions{.changes_only = args.pdf_changes_only, .word_comments = !args.pdf_no_comments};
    auto summaries = run_documents_report(project, request);
    if (!summaries) return fail(std::move(summaries.error()));
    if (args.json)
        print_json(console, documents_report_json(project, request, *summaries, FrontEnd::CommandLine));
    else
        write_out(console, documents_report_text(project, request, *summaries));
    return 0;
}

// Settles the received version first, since the version it is held against is chosen from it. The
// check itself is handed to run_untracked; what this branch adds is the project's side of the
// answer, namely the version numbers and the agreed issues with a drift.
Result<std::uint32_t> run_project(ProjectCheckArgs& args, Console& console) {
    auto opened = open_told_project(args.project, true, console);
    if (!opened) return fail(std::move(opened.error()));
    const Project& project = opened->project;
    auto document = resolve_document(project, args.document);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;
    auto received = resolve_version_name(project, d, args.version);
    if (!received) return fail(std::move(received.error()));
    auto versions = checked_versions(project, d, *received, args.against, FrontEnd::CommandLine);
    if (!versions) return fail(std::move(versions.error()));
    // Without a version to check against, the sent side was chosen by checked_versions and not by
    // the user, which is what the negated argument tells the helper.
    warn_all(console, passed_over_in_choice(project, d, versions->sent, versions->received, !args.against,
                                            is_version_keyword(args.version)));
    UntrackedCheckRequest request = project_check_request(project, *versions, true);
    // The outputs must be in the request before operation_files lists its files, or the guard
    // below would not see them.
    request.outputs = {args.untracked_output.output, args.untracked_output.pdf};
    // Refused before a line is printed or the issues are read.
    auto kept = guard_outputs(operation_files(request), &project);
    if (!kept) return fail(std::move(kept.error()));

    auto issues = load_project_issues(project.path);
    if (!issues) return fail(std::move(issues.error()));
    // These pointers lead into the loaded issues, so that list must stay alive and unchanged until
    // the drift lines at the end are built.
    std::vector<const Issue*> drifted;
    // An issue names its document by folder, not by display name. Only a drift already present in
    // the loaded list counts; nothing is compared in this loop.
    for (const Issue& issue : issues->issues)
        if (issue.document == project.documents[d].folder && issue.drift) drifted.push_back(&issue);
    Json extra = Json::object();
    extra["document"] = project.documents[d].name;
    // Positions count from 0 and the JSON counts from 1, so a version at position 2 is given as 3.
    extra["sent_version"] = versions->sent + 1;
    extra["received_version"] = versions->received + 1;
    Json drifted_json = Json::array();
    for (const Issue* issue : drifted) drifted_json.push_back(issue_json(*issues, *issue, &project));
    // The key is present even when no issue drifted, and then holds an empty array.
    extra["drifted_issues"] = std::move(drifted_json);

    const bool json = args.untracked_output.json;
    if (!json)
        write_out(console, fmt::format("Checking {} against {}\n", version_display_name(project, d, versions->received),
                                       version_display_name(project, d, versions->sent)));
    auto status = run_untracked(std::move(request), args.untracked_output, extra, console);
    if (!status) return fail(std::move(status.error()));
    // The text form of what the JSON already carries in drifted_issues, printed after the result
    // of the check.
    if (!json && !drifted.empty()) {
        std::string text = "Agreed issues whose clause changed since:\n";
        for (const Issue* issue : drifted) text += drift_line(*issue);
        write_out(console, text);
    }
    // The status comes from the check alone; drifted issues do not change it.
    return *status;
}

// Picks the draft, opens the turn on it, settles the decisions, and only then writes a copy.
// Listing goes the same way without the write, so a decision that cannot be resolved is an error
// there too.
Result<std::uint32_t> run_project(ProjectTurnArgs& args, Console& console) {
    auto opened = open_told_project(args.project, false, console);
    if (!opened) return fail(std::move(opened.error()));
    Project& project = opened->project;
    auto document = resolve_document(project, args.document);
    if (!document) return fail(std::move(document.error()));
    auto draft = turn_draft(project, *document, args.to);
    if (!draft) return fail(std::move(draft.error()));
    auto turn = open_project_turn(project, *document, *draft, args.from);
    if (!turn) return fail(std::move(turn.error()));
    // Leaving out the target counts the same as giving a keyword, since in both cases the user
    // named no exact version.
    warn_all(console, passed_over_in_choice(project, *document, turn->sent, turn->draft, is_base_word(args.from),
                                            !args.to || is_version_keyword(*args.to)));
    // The review has to be dropped before the next step, which passes this same turn to
    // turn_review and resolves the decisions against it.
    if (args.no_review) turn->turn.review.reset();
    const TurnDecisions& decisions = args.turn_decisions;
    auto declined = resolve_turn_decisions(turn->turn, turn_review(*turn), turn_choices(decisions));
    if (!declined) return fail(std::move(declined.error()));
    // Stays empty when only a list is asked for; the printing functions then get a null pointer in
    // place of a copy.
    std::optional<ProjectTurnCopy> written;
    if (!decisions.list) {
        auto copy = write_project_turn(project, *turn, *declined);
        if (!copy) return fail(std::move(copy.error()));
        written = std::move(*copy);
    }
    const ProjectTurnCopy* copy = written ? &*written : nullptr;
    if (decisions.json)
        print_json(console, project_turn_json(project, *turn, *declined, copy, FrontEnd::CommandLine));
    else
        print(console, project_turn_text(project, *turn, *declined, copy));
    return 0;
}

}  // namespace vantorel
