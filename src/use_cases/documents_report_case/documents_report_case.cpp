/*
 * Compares the chosen documents of a project pair by pair and puts the results into one PDF. The
 * pairs are picked and the target is guarded in separate steps that the caller runs first; the
 * comparing step then collects a summary and a comparison for each pair, builds the report in
 * memory and writes it last. An error in any pair ends the run before the PDF is written, so a
 * report with some pairs missing is not produced.
 */
#include "use_cases/documents_report_case/documents_report_case.h"

#include <algorithm>

#include <fmt/format.h>

#include "comparison/pipeline/pipeline.h"
#include "outputs/report/several_reports.h"
#include "outputs/report/written_comparison.h"
#include "records/project/documents.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
Result<ReportedDocuments> documents_to_report(const Project& project, const std::vector<std::size_t>& chosen) {
    DefaultComparisons comparisons = default_comparisons(project, chosen);
    if (!comparisons.pairs.empty()) {
        ReportedDocuments reported{std::move(comparisons), {}};
        // Warnings are gathered only for documents that have a pair; a document left out is
        // explained by its reason, which is used when no pair is found at all.
        for (const DocumentPair& pair : reported.comparisons.pairs)
            for (std::string& warning : default_comparison_warnings(project, pair.document))
                reported.passed_over.push_back(std::move(warning));
        return reported;
    }
    std::string reasons;
    // `left.document` is an index into the project's documents, so the project must be the one the
    // comparisons were made from.
    for (const LeftOut& left : comparisons.left_out)
        reasons +=
            fmt::format("{}{}: {}", reasons.empty() ? "" : "; ", project.documents.at(left.document).name, left.reason);
    return fail(ErrorKind::NothingToCompare, "no document has two versions to compare", reasons);
}

Status check_report_path(const Project& project, const DocumentsReportRequest& request, const ReportOverwrite& rule) {
    OperationFiles files;
    // Both versions of a pair are listed twice: as inputs described for the guard's own message,
    // and as worded entries holding the front end's message for that file. The original goes in
    // before the revised version, pair by pair.
    for (const DocumentPair& pair : request.comparisons.pairs) {
        files.inputs.push_back({pair.pair.original, fmt::format("the original of {}", pair.pair.document)});
        files.inputs.push_back({pair.pair.revised, fmt::format("the revised version of {}", pair.pair.document)});
        for (const std::filesystem::path& version : {pair.pair.original, pair.pair.revised})
            files.worded.push_back({request.pdf, version, rule.refusal(request.pdf, pair.pair.document)});
    }
    files.own_versions_guarded = rule.other_versions_refused;
    files.outputs.push_back({request.pdf, "the PDF report", {OutputKind::Pdf}});
    // A PDF report is no document a scan takes up: nothing is kept out of one.
    VANTOREL_TRY(guard_outputs(std::move(files), &project));
    return {};
}

Result<std::vector<ComparisonSummary>> run_documents_report(const Project& project,
                                                            const DocumentsReportRequest& request) {
    std::vector<VersionPair> pairs;
    for (const DocumentPair& pair : request.comparisons.pairs) pairs.push_back(pair.pair);
    return compare_project_documents(request.title, pairs, request.pdf, request.options, request.report,
                                     reviews_dir(project));
}

namespace {

// Reads the preview's stories and the comments error, so it must run while the comparison is still
// whole. The comments error is reduced to a yes or no, and the number of changes is the number of
// changed blocks.
ComparisonSummary summary_of(const ComparisonForReport& comparison, std::optional<RoundMarks> rounds) {
    return ComparisonSummary{comparison.summary, comparison.untracked, std::move(rounds),
                             changed_blocks(comparison.preview.stories).size(), comparison.comments_error.has_value()};
}

}  // namespace

Result<std::vector<ComparisonSummary>> compare_project_documents(const std::string& project_name,
                                                                 const std::vector<VersionPair>& pairs,
                                                                 const std::filesystem::path& pdf,
                                                                 const CompareOptions& options,
                                                                 const ReportOptions& report_options,
                                                                 const std::optional<std::filesystem::path>& reviews) {
    if (pairs.empty()) return fail("there is no document to compare");
    // Each pair is checked against the PDF before the first comparison starts, so a target that
    // clashes with the last pair costs no comparison work.
    for (const VersionPair& pair : pairs) VANTOREL_TRY(check_outputs(pair.original, pair.revised, std::nullopt, pdf));

    std::vector<ComparisonSummary> summaries;
    std::vector<ComparisonForReport> comparisons;
    for (const VersionPair& pair : pairs) {
        // An error in opening the revised version is returned from here as it is; only errors of
        // the comparison below get the "comparing {document}" context.
        VANTOREL_ASSIGN_OR_RETURN(auto revised_package, open_document(pair.revised, OpenErrors::Named));
        const UntrackedChanges untracked = pair.mark_untracked ? UntrackedChanges::Marked : UntrackedChanges::Unmarked;
        auto comparison = compare_for_report(pair.original, PlannedInput{pair.revised}, revised_package, untracked,
                                             options, report_options.word_comments, reviews);
        if (!comparison) return fail(std::move(comparison.error()).context(fmt::format("comparing {}", pair.document)));
        // The summary is taken before the comparison is moved into the list below, which would
        // leave nothing to count.
        summaries.push_back(summary_of(*comparison, std::nullopt));
        // All the comparisons stay in memory until the report is built, so the unused redline is
        // released now.
        comparison->redline.reset();  // a project report writes no redline
        comparisons.push_back(std::move(*comparison));
    }
    // Each turn of the loop adds one comparison or returns, so `comparisons[i]` belongs to
    // `pairs[i]` here; skipping a pair in the loop would break that match.
    const std::vector<ReportComparison> entries = project_report_entries(pairs, comparisons, options);
    VANTOREL_ASSIGN_OR_RETURN(auto bytes, build_report(entries, project_name, report_options));
    // The report is complete in memory by now, so a failure to build it returns before anything is
    // written to the PDF path.
    VANTOREL_TRY(write_pdf(pdf, bytes));
    return summaries;
}

}  // namespace vantorel
