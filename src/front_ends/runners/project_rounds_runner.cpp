// The `project` branches that compare versions the project names: compare,
// report, check and turn. They resolve the document and its versions and
// hand the work to the operations, adding the versions' numbers to their JSON.

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_ends/results/comparison.h"
#include "front_ends/results/documents_report_results.h"
#include "front_ends/results/turn_results.h"
#include "front_ends/results/untracked_results.h"
#include "front_ends/runners/compare_runner.h"
#include "front_ends/runners/project_runner.h"
#include "front_ends/runners/turn_runner.h"
#include "front_ends/runners/untracked_runner.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "use_cases/documents_report_case/documents_report_case.h"
#include "use_cases/output_guard/output_guard.h"
#include "use_cases/project_case/project_case.h"
#include "use_cases/turn_case/turn_case.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

void warn_all(Console& console, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) print_warning(console, warning);
}

}  // namespace

// Compares two versions of one document. The document, the versions and any earlier versions are
// settled first and turned into one request; nothing goes to standard output until the comparison
// has succeeded, so a failed one leaves it empty.
Result<std::uint32_t> run_project(ProjectCompareArgs& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_project(args.project, false, console));
    const Project& project = opened.project;
    auto document = resolve_document(project, args.document);
    if (!document) return fail(std::move(document.error()));
    VANTOREL_ASSIGN_OR_RETURN(auto chosen, choose_compared_versions(project, *document, args.from, args.to));
    warn_all(console, chosen.passed_over);
    // The earlier versions start empty and are filled just below when --against is given. They
    // must be in place before project_comparison_request reads the struct.
    ProjectVersions versions{*document, chosen.versions.original, chosen.versions.revised, {}};
    const std::size_t d = versions.document;
    const CompareOutput& output = args.compare_output;
    if (!output.against.empty()) {
        auto earlier = earlier_project_versions(project, d, versions.original, versions.revised, output.against);
        if (!earlier) return fail(std::move(earlier.error()));
        versions.earlier = std::move(*earlier);
    }
    CompareDocumentsRequest request = project_comparison_request(project, versions);
    VANTOREL_TRY(apply_compare_output(request, output));
    // The original's comments go to the revised version with a comparison of two.
    const std::filesystem::path reviews = reviews_dir(project);
    // The same reviews directory is given for both versions, as both belong to this project. With
    // --against no carry is set on the request.
    if (output.against.empty())
        request.carry = CommentCarry{version_path(project, d, versions.original),
                                     version_path(project, d, versions.revised), reviews, reviews};
    auto outcome = compare_documents(request);
    if (!outcome) return fail(compare_error_text(std::move(outcome.error())));
    if (!output.json)
        write_out(console, fmt::format("Comparing {} with {}\n", version_display_name(project, d, versions.original),
                                       version_display_name(project, d, versions.revised)));
    const std::optional<CarryReport>& carried = outcome->carried;
    // A carry of zero comments gets no line, and JSON output has to stay one value, so both cases
    // skip this.
    if (carried && !output.json && carried->carried > 0)
        write_out(console, fmt::format("Carried {} comments to {}: {} on text not changed, {} on changed text, "
                                       "{} on deleted text.\n",
                                       carried->carried, version_display_name(project, d, versions.revised),
                                       carried->not_changed, carried->changed, carried->deleted));
    // Both outputs are made from the request inside the outcome, not from the local one that was
    // handed to compare_documents.
    if (output.json)
        print_json(console, project_comparison_json(project, versions, outcome->request, outcome->comparison, {}));
    else
        print(console, comparison_text(outcome->request, outcome->comparison));
    return 0;
}

// Makes one report over several documents of the project. The documents are resolved, the report's
// path is checked and the options are read before run_documents_report starts, so a bad argument
// or a refused path ends the run before that work begins.
Result<std::uint32_t> run_project(ProjectReportArgs& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_project(args.project, false, console));
    const Project& project = opened.project;
    // Stays empty when no document is named; documents_to_report then gets the empty list. The
    // first reference that cannot be resolved ends the run.
    std::vector<std::size_t> chosen;
    for (const std::string& reference : args.documents) {
        auto document = resolve_document(project, reference);
        if (!document) return fail(std::move(document.error()));
        chosen.push_back(*document);
    }
    auto reported = documents_to_report(project, chosen);
    if (!reported) return fail(command_line_error(std::move(reported.error())));
    warn_all(console, reported->passed_over);
    // The title falls back on the project's name. The options and the report settings are filled
    // in further down, once the path has been accepted.
    DocumentsReportRequest request{
        std::move(reported->comparisons), args.pdf, args.title ? *args.title : project.name, {}, {}};
    // Supplies the words for a report path that would replace a version; the message names the
    // document and leaves the path out.
    const ReportOverwrite overwrite{[](const std::filesystem::path&, std::string_view document) {
        return fmt::format("the report would overwrite a version of {}; choose another file", document);
    }};
    VANTOREL_TRY(check_report_path(project, request, overwrite));
    auto options = compare_options(args.author, args.date, args.ignore_formatting);
    if (!options) return fail(std::move(options.error()));
    request.options = std::move(*options);
    // The arguments say what to leave out, word_comments says what to include, hence the negation:
    // pdf_no_comments false gives word_comments true.
    request.report = ReportOptions{.changes_only = args.pdf_changes_only, .word_comments = !args.pdf_no_comments};
    VANTOREL_ASSIGN_OR_RETURN(auto summaries, run_documents_report(project, request));
    if (args.json)
        print_json(console, documents_report_json(project, request, summaries, false));
    else
        write_out(console, documents_report_text(project, request, summaries));
    return 0;
}

// Checks a draft through run_untracked, the runner for loose files. Text comes out in three parts,
// in this order: the heading, the account run_untracked prints, then the drifted issues. JSON has
// to be one object, so there the project's part travels as extra fields that run_untracked merges
// in.
Result<std::uint32_t> run_project(ProjectCheckArgs& args, Console& console) {
    // Opened with the issue check on, unlike in the other branches here.
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_project(args.project, true, console));
    const Project& project = opened.project;
    VANTOREL_ASSIGN_OR_RETURN(auto document, resolve_document(project, args.document));
    const UntrackedOutput& output = args.untracked_output;
    // run_untracked sets the outputs, the author and the formatting flag again from the same
    // arguments, so a change to how they are read has to be made in both places.
    auto check = prepare_project_check(project, ProjectCheckRequest{document,
                                                                    args.version,
                                                                    args.against,
                                                                    {output.output, output.pdf},
                                                                    output.author,
                                                                    !output.ignore_formatting,
                                                                    true});
    if (!check) return fail(command_line_error(std::move(check.error())));
    warn_all(console, check->passed_over);
    if (!output.json) write_out(console, project_check_heading(project, *check));
    VANTOREL_ASSIGN_OR_RETURN(auto status,
                              run_untracked(check->request, output, project_check_fields(project, *check), console));
    if (!output.json) write_out(console, drifted_issues_text(*check));
    return status;
}

// Opens the turn, runs it with the decisions from the command line, then prints from the project,
// the turn and the result. Unlike in the branches above, the project is held by a reference that
// is not const.
Result<std::uint32_t> run_project(ProjectTurnArgs& args, Console& console) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_project(args.project, false, console));
    Project& project = opened.project;
    VANTOREL_ASSIGN_OR_RETURN(auto document, resolve_document(project, args.document));
    auto turn = open_project_turn(project, ProjectTurnRequest{document, args.to, args.from});
    if (!turn) return fail(std::move(turn.error()));
    warn_all(console, turn->passed_over);
    const TurnDecisions& decisions = args.turn_decisions;
    // turn_choices is also what the turn on loose files uses, so both commands read the decisions
    // alike. The review is on by default: no_review false becomes true here.
    auto result =
        run_project_turn(project, *turn, ProjectTurnChoices{turn_choices(decisions), !args.no_review, decisions.list});
    if (!result) return fail(std::move(result.error()));
    if (decisions.json)
        print_json(console, project_turn_json(project, *turn, *result));
    else
        print(console, project_turn_text(project, *turn, *result));
    return 0;
}

}  // namespace vantorel
