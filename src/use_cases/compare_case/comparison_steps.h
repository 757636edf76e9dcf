#pragma once
// The steps of a comparison inside the compare use case: its plan, the run,
// the writing of its outputs and the comparisons a report of several makes.
// Front ends and the window go through compare_case.h's face
// (compare_documents and the shown outputs); the use cases built on a
// comparison, tests and benchmarks take the steps from here.

#include <filesystem>
#include <optional>
#include <vector>

#include "comparison/pipeline/pipeline.h"
#include "engine/redline/options.h"
#include "outputs/combined_reports/combined_reports.h"
#include "outputs/comment_carry/carry.h"
#include "support/base/operation_files.h"
#include "support/base/result.h"
#include "use_cases/compare_case/compare_case.h"

namespace vantorel {

// What run_comparison gives: the comparison and, for a report of several,
// the report's entries with their views, kept beside it until
// write_comparison_outputs renders them.
struct ComparisonRun {
    Comparison comparison{};
    std::vector<ReportComparison> report_entries{};
};

// A comparison as decided before any document is opened: the request as it
// runs (the outputs it leaves unnamed named) and the pipeline's plan of the
// pair, with the kinds those decisions needed and the steps the outputs and
// marks need. For several earlier versions only the revised document's
// kind and the request count; each earlier comparison is planned as it is
// made.
struct ComparisonPlan {
    CompareDocumentsRequest request{};
    PairPlan pair{};
};

// Every decision of a comparison that the documents' kinds alone settle,
// made once: the outputs BesideRevised names, told by the original's kind
// (read strictly from its file, since a presentation has no redline
// whatever its output is called: its one named output is its PDF report);
// several earlier versions refused without a report; a redline refused for
// presentations (the revised document's kind and, for two files, the
// original's, read leniently: a file that cannot be read is no
// presentation, and its opening tells why). The steps come from the use,
// the outputs, the marks and the numbering. Reads no more than the files'
// directories. Errors, in this order: those of telling the original's kind
// and "{presentation refusal} (`pdf`)" of kind PresentationOutputNotPdf
// (BesideRevised only), kEarlierVersionsNeedReport, the presentation
// refusal of kind PresentationRedline.
Result<ComparisonPlan> plan_comparison(const CompareDocumentsRequest& request);

// The files of each comparison the request makes: the two documents, or
// each earlier version with the revised one; the redline and the report.
// Refused first in these words: "the PDF report and the redline cannot be
// the same file", "the output {} would overwrite the {original|revised}
// document; choose another output path", "the PDF report {} would
// overwrite the {original|revised} document; choose another path", "the
// PDF report {} would overwrite the earlier version {}; choose another path".
std::vector<OperationFiles> operation_files(const CompareDocumentsRequest& request);

// Each set of operation_files refused as refuse_version_overwrites refuses
// it, with the request's project; the first refusal ends it. A request that
// writes nothing is refused nothing. Reads no document; writes nothing.
Status refuse_output_overwrites(const CompareDocumentsRequest& request);

// The comparison the plan asks for, its outputs checked against its inputs
// (and the project's versions) before anything is read; nothing is
// written. Errors: the output refusals, and those of the comparisons.
Result<ComparisonRun> run_comparison(const ComparisonPlan& plan);

// The request planned (plan_comparison), then run. Errors: those of both.
Result<ComparisonRun> run_comparison(const CompareDocumentsRequest& request);

// The comparison's outputs that the request names: the report rendered
// first, then the redline saved, then the report written; for a project,
// its outputs kept out of its documents' scans before. Errors: those of the
// report, "cannot write {redline}", "writing {pdf}".
Status write_comparison_outputs(const CompareDocumentsRequest& request, const ComparisonRun& run);

// What carrying the original's open text comments to the revised Word
// document did, the comparison's kind told. None for a presentation, when
// there was nothing to carry and on any failure: a comparison never fails
// for its comments.
std::optional<CarryReport> carry_comments_quietly(DocumentKind kind, const std::filesystem::path& original,
                                                  const std::filesystem::path& revised,
                                                  const std::filesystem::path& original_folder,
                                                  const std::filesystem::path& revised_folder);

// Compares an earlier file with the revised one (whose package is open,
// its kind told when the plan read it). A report needs the view, so the
// failures are Strict or UntrackedOptional (a failed check for changes
// made without tracking leaves the comparison without its marks, the error
// kept). Errors: "could not open {earlier}", those of telling the kinds
// apart, of the comparison and of the untracked marks.
Result<ComparisonForReport> compare_for_report(const std::filesystem::path& earlier, const PlannedInput& revised,
                                               const Package& revised_package, UntrackedChanges untracked,
                                               const CompareOptions& options, bool with_comments,
                                               const std::optional<std::filesystem::path>& reviews,
                                               FailurePolicy failures = FailurePolicy::Strict);

// The revised file compared with each earlier version, in order, for one
// report: the kind, the newest comparison's redline and summary, each
// comparison's summary with its round marks, and the report's entries
// beside it.
// Errors: "there is no earlier version to compare with", "could not open
// {revised}", those of the comparisons, "a document and a presentation
// cannot be compared with each other". (A redline file for presentations
// is refused by the plan.)
Result<ComparisonRun> compare_with_earlier_versions(const PlannedInput& revised,
                                                    const std::vector<EarlierVersion>& earlier,
                                                    const CompareOptions& options, bool with_comments,
                                                    const std::optional<std::filesystem::path>& reviews);

}  // namespace vantorel
