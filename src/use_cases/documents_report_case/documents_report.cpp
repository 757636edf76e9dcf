/*
 * Chooses which documents of a project go into one PDF report, checks that the report may be
 * written at its path, and hands the pairs on to be compared. The pairs found in the first step
 * travel in the request, and the two later steps read them from there. run_documents_report does
 * not call guard_outputs itself, so check_report_path has to come before it.
 */
#include "documents_report_case/documents_report.h"

#include <algorithm>

#include <fmt/format.h>

#include "output_guard/output_guard.h"
#include "pipeline/pipeline.h"
#include "project/documents.h"
#include "project/storage.h"
#include "project/versions.h"

namespace vantorel {
OperationResult<ReportedDocuments> documents_to_report(const Project& project, const std::vector<std::size_t>& chosen) {
    DefaultComparisons comparisons = default_comparisons(project, chosen);
    if (!comparisons.pairs.empty()) {
        // The comparisons are moved into the result first, so the loop reads the pairs from
        // `reported`; `comparisons` must not be used after this.
        ReportedDocuments reported{std::move(comparisons), {}};
        for (const DocumentPair& pair : reported.comparisons.pairs)
            for (std::string& warning : default_comparison_warnings(project, pair.document))
                reported.passed_over.push_back(std::move(warning));
        return reported;
    }
    // The separator is skipped while the text is empty, so two documents A and B left out give "A:
    // reason; B: reason".
    std::string reasons;
    for (const LeftOut& left : comparisons.left_out)
        reasons +=
            fmt::format("{}{}: {}", reasons.empty() ? "" : "; ", project.documents.at(left.document).name, left.reason);
    return refuse(Refusal::NothingToCompare, "no document has two versions to compare", reasons);
}

Status check_report_path(const Project& project, const DocumentsReportRequest& request, const ReportOverwrite& rule) {
    OperationFiles files;
    for (const DocumentPair& pair : request.comparisons.pairs) {
        files.inputs.push_back({pair.pair.original, fmt::format("the original of {}", pair.pair.document)});
        // The refusal text is built for both versions of each pair, whether or not the PDF clashes
        // with them, so `rule.refusal` must be set: it is null by default.
        files.inputs.push_back({pair.pair.revised, fmt::format("the revised version of {}", pair.pair.document)});
        for (const std::filesystem::path& version : {pair.pair.original, pair.pair.revised})
            files.worded.push_back({request.pdf, version, rule.refusal(request.pdf, pair.pair.document)});
    }
    files.own_versions_guarded = rule.other_versions_refused;
    files.outputs.push_back({request.pdf, "the PDF report", {OutputKind::Pdf}});
    // A PDF report is no document a scan takes up: nothing is kept out of one.
    auto kept = guard_outputs(std::move(files), &project);
    if (!kept) return fail(std::move(kept.error()));
    return {};
}

Result<std::vector<ComparisonSummary>> run_documents_report(const Project& project,
                                                            const DocumentsReportRequest& request) {
    std::vector<VersionPair> pairs;
    for (const DocumentPair& pair : request.comparisons.pairs) pairs.push_back(pair.pair);
    return compare_project_documents(request.title, pairs, request.pdf, request.options, request.report,
                                     reviews_dir(project));
}

}  // namespace vantorel
