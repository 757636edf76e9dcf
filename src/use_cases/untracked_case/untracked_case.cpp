/*
 * Finds changes that the other side made in a returned draft without tracking them. The received
 * draft has its tracked changes resolved and is then compared with the draft sent, so the
 * differences left are the untracked ones. For a project, prepare_project_check resolves the
 * versions, guards the outputs and fills in a request, which run_untracked_check then carries out;
 * loose files can go to the latter directly. mark_shown_comparison instead matches the findings
 * with a comparison already made, and writes no files.
 */
#include "use_cases/untracked_case/untracked_case.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "comparison/pipeline/pipeline.h"
#include "office/package/package.h"
#include "outputs/report/inputs.h"
#include "outputs/report/written_comparison.h"
#include "records/issues/issue_edits.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/utf8.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
namespace {

// The error_code overload returns a failure instead of throwing it, and the folder's path is added
// as context because the system's message alone does not name it.
Status make_parent_folders(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(Error(ec.message()).context(fmt::format("cannot create {}", display_path(path.parent_path()))));
    return {};
}

// The version sent, by name, else the last one from our party before the
// received one.
Result<CheckedVersions> checked_versions(const Project& project, std::size_t document, std::size_t received,
                                         const std::optional<std::string>& sent) {
    // The 0 for the version sent is a placeholder; both branches below set it or return an error.
    CheckedVersions versions{document, 0, received};
    if (sent) {
        VANTOREL_ASSIGN_OR_RETURN(auto named, resolve_version_name(project, document, *sent));
        versions.sent = named;
    } else {
        // Without a named version the choice depends on who sent what, so an unset party is
        // reported as its own kind of error that a caller can recognise.
        if (project.our_party.empty())
            return fail(ErrorKind::OurPartyUnset, "the project does not say which party we act for");
        // With our versions at 0 and 2 and theirs at 1 and 3, checking 3 picks 2.
        const std::optional<std::size_t> ours = last_sent_before(project, document, versions.received);
        if (!ours)
            return fail(fmt::format("no version from {} comes before {}", project.our_party,
                                    version_display_name(project, document, versions.received)));
        versions.sent = *ours;
    }
    // A version named by the caller may resolve to the very one being checked.
    if (versions.sent == versions.received) return fail("choose two different versions");
    return versions;
}

}  // namespace

OperationFiles operation_files(const UntrackedCheckRequest& request) {
    const ComparisonOutputs& outputs = request.outputs;
    // With both outputs set, the code below adds five worded pairs: each of the two outputs
    // against each of the two versions, then one output against the other. With one output it adds
    // two, and with none it adds nothing.
    OperationFiles files = comparison_files(request.sent, request.received, outputs.redline, outputs.pdf);
    // Each output over either version first, then the two outputs as one file.
    for (const std::optional<std::filesystem::path>& output : {outputs.redline, outputs.pdf})
        if (output)
            for (const std::filesystem::path& version : {request.sent, request.received})
                files.worded.push_back(
                    {*output, version,
                     fmt::format("{} would overwrite a version; choose another path", display_path(*output))});
    if (outputs.redline && outputs.pdf)
        files.worded.push_back(
            {*outputs.redline, *outputs.pdf, "the PDF report and the redline cannot be the same file"});
    return files;
}

Result<UntrackedReport> run_untracked_check(const UntrackedCheckRequest& request) {
    // Lives at function level so that the guard's result lasts until the outputs are written. With
    // `own_output` it stays default-constructed and no guard is run.
    KeptOutputs kept;
    if (!request.own_output) {
        VANTOREL_ASSIGN_OR_RETURN(auto guarded, guard_outputs(operation_files(request)));
        kept = std::move(guarded);
    }
    // What is left between the draft sent and the received one with its
    // tracked changes resolved was made without tracking.
    const PairPlan plan = word_pair_plan(request.sent, request.received,
                                         {.preview = true,
                                          .word_comments = request.outputs.pdf.has_value(),
                                          .redline_written = request.outputs.redline.has_value()});
    // The packages are opened here rather than inside the comparison, because their kinds must be
    // checked and the tracked changes resolved first.
    auto pair = open_pair(plan.original.path, plan.revised.path, OpenErrors::Plain);
    if (!pair) return fail(std::move(pair.error()));
    // The draft sent is tested before the received one, so when neither is a Word document the
    // error names the draft sent.
    for (const auto& [package, input] :
         {std::pair{&pair->original, &plan.original}, std::pair{&pair->revised, &plan.revised}})
        if (input_kind(*input, *package) != DocumentKind::Word)
            return fail(fmt::format("{} is not a Word document: only Word documents have tracked changes to check",
                                    display_path(input->path)));
    VANTOREL_ASSIGN_OR_RETURN(auto check, find_untracked_changes(pair->original, pair->revised));
    const ReportOptions report_options{.changes_only = false, .word_comments = true};
    // The revised side is the resolved draft, not the package as opened; with the latter, tracked
    // edits would count as differences too.
    VANTOREL_ASSIGN_OR_RETURN(auto compared, compare_opened(plan, pair->original, check.resolved, request.options));

    // A copy, because the request is const and the paths may be cleared below.
    ComparisonOutputs outputs = request.outputs;
    // Clearing both paths leaves nothing to create folders for or to write. Paths named by a user
    // are kept even when no change was found.
    if (request.own_output && compared.summary.changes.empty()) outputs = {};
    if (request.own_output)
        for (const std::optional<std::filesystem::path>& output : {outputs.redline, outputs.pdf})
            if (output) VANTOREL_TRY(make_parent_folders(*output));
    // The captions set here tell the reader that the revised side shows untracked changes, which
    // the file name alone would not say.
    ReportComparison entry = new_report_comparison(request.sent, request.received, request.options.date);
    entry.original_caption = file_display_name(request.sent);
    entry.revised_caption = fmt::format("{} (changes made without tracking)", file_display_name(request.received));
    VANTOREL_TRY(write_redline_and_report(compared, outputs, entry, report_options));
    UntrackedReport report;
    // The summary is moved out only after the redline and report are written, since that step
    // takes the whole comparison.
    report.summary = std::move(compared.summary);
    report.tracked_by = std::move(check.tracked_by);
    report.tracked_changes = check.tracked_changes;
    report.our_open_changes = check.our_open_changes;
    report.sides_uncertain = check.sides_uncertain;
    return report;
}

Result<UntrackedFindings> mark_shown_comparison(const std::filesystem::path& sent,
                                                const std::filesystem::path& received, const DisplayDocument& preview,
                                                const std::vector<RedlineChange>& changes,
                                                const CompareOptions& options) {
    VANTOREL_ASSIGN_OR_RETURN(auto pair, open_pair(sent, received, OpenErrors::Plain));
    return compare_with_untracked(pair.original, pair.revised, preview, changes, options);
}

Result<ProjectCheck> prepare_project_check(const Project& project, const ProjectCheckRequest& request) {
    const std::size_t d = request.document;
    // Resolved first, because the default for the version sent is searched for backwards from this
    // one.
    auto received = resolve_version_name(project, d, request.received);
    if (!received) return fail(std::move(received.error()));
    auto versions = checked_versions(project, d, *received, request.against);
    if (!versions) return std::unexpected(std::move(versions.error()));
    ProjectCheck check;
    check.versions = *versions;
    // The flags mark the sides not pinned to one particular version: no `against` given, or
    // `received` being a keyword such as "latest".
    check.passed_over = passed_over_in_choice(project, d, versions->sent, versions->received, !request.against,
                                              is_version_keyword(request.received));
    check.request.sent = version_path(project, d, versions->sent);
    check.request.received = version_path(project, d, versions->received);
    check.request.outputs = request.outputs;
    check.request.options = compare_options_now(request.author, request.track_formatting);
    // Refused before a line is printed or the issues are read.
    auto kept = guard_outputs(operation_files(check.request), &project);
    if (!kept) return fail(std::move(kept.error()));
    // Moved into the returned check so that it outlives this function and still holds while the
    // caller runs the request. run_untracked_check guards the same files again but without the
    // project, so the check against the project happens here.
    check.kept = std::move(*kept);
    if (request.drifted_issues) {
        auto issues = load_project_issues(project.path);
        if (!issues) return fail(std::move(issues.error()));
        // Moved before the loop so that the indices collected refer to the list the caller
        // receives; reordering or trimming that list would make them wrong.
        check.issues = std::move(*issues);
        for (std::size_t i = 0; i < check.issues.issues.size(); ++i) {
            const Issue& issue = check.issues.issues[i];
            // Issues name their document by its folder, not by its index, so the folder is what is
            // compared. If issues 0 and 2 belong here and only 2 has drifted, `drifted` holds just
            // 2.
            if (issue.document == project.documents[d].folder && issue.drift) check.drifted.push_back(i);
        }
    }
    return check;
}

}  // namespace vantorel
