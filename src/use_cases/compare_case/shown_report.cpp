/*
 * Writes the shown comparison's PDF report and its Markdown review from data the caller already
 * holds. Both describe their inputs and output as an operation, pass it through the output guard,
 * and replace the target file only after that. The guard's result must stay alive until the write
 * is done.
 */
#include "use_cases/compare_case/shown_report.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "comparison/pipeline/pipeline.h"
#include "outputs/report/comparison_report.h"
#include "outputs/report/fonts.h"
#include "support/base/file.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

// Fills only what the facts hold; the view, comments and review go to the renderer separately.
ReportComparison shown_report_entry(const ShownComparisonFacts& shown) {
    ReportComparison entry = new_report_comparison(shown.original, shown.revised, shown.timestamp);
    entry.original_caption = shown.original_caption;
    entry.untracked = shown.untracked;
    entry.counts = shown.counts;
    return entry;
}

Status write_shown_report(const ShownReport& report) {
    if (!report.view) return fail("the comparison has no view to report");
    // Guarded as the command line's PDF report is; held until it is written.
    const CompareDocumentsRequest request{.original = report.facts.original,
                                          .revised = report.facts.revised,
                                          .outputs = {std::nullopt, report.target},
                                          .project = report.project ? &*report.project : nullptr};
    VANTOREL_ASSIGN_OR_RETURN(const KeptOutputs kept, guard_outputs(operation_files(request), request.project));
    const ReportComparison entry = shown_report_entry(report.facts);
    // Rendering finishes in memory before the target is touched, so a rendering error leaves an
    // existing file as it was.
    Result<std::vector<std::uint8_t>> bytes =
        write_comparison_report(*report.view, report.comments, entry.counts, &report.review, entry, report.options);
    if (!bytes) return fail(std::move(bytes.error()));
    // This view borrows the rendered bytes, so `bytes` must outlive the write.
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return replace_file(report.target, data);
}

Status write_shown_review(const std::filesystem::path& original, const std::filesystem::path& revised,
                          std::string_view text, const std::filesystem::path& target, const Project* project) {
    // No redline or PDF is named here, so the review is added by hand, with its own wording and
    // kind for the refusals.
    OperationFiles files = comparison_files(original, revised, std::nullopt, std::nullopt);
    files.outputs.push_back({target, "the Markdown review", {OutputKind::Markdown}});
    // Named, not discarded, so that it lives until the function returns, after the write.
    VANTOREL_ASSIGN_OR_RETURN(const KeptOutputs kept, guard_outputs(std::move(files), project));
    return replace_file(target, text);
}

void prepare_report_faces() { prepare_font_database(); }

}  // namespace vantorel
