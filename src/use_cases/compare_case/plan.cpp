#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"

#include <string>
#include <utility>

#include "office/package/package.h"
#include "support/base/defaults.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

// The plan of a comparison: the one place of the use cases that reads a
// document's kind, from its file's directory, and only where a decision
// must come before anything is opened.

namespace vantorel {
namespace {

// The pipeline's steps as the request's outputs and marks need them.
ComparisonSteps comparison_steps(const CompareDocumentsRequest& request) {
    const ComparisonOutputs& outputs = request.outputs;
    const bool shown = request.use == ComparisonUse::Shown;
    return ComparisonSteps{.preview = shown || outputs.pdf.has_value() ||
                                      request.untracked == UntrackedChanges::Marked ||
                                      request.numbering == ChangeNumbering::Numbered,
                           .word_comments = shown || (outputs.pdf && request.report.word_comments),
                           .untracked = request.untracked,
                           .redline_written = outputs.redline.has_value(),
                           .failures = shown ? FailurePolicy::Lenient : FailurePolicy::Strict,
                           .tree_freed_later = shown};
}

// The outputs BesideRevised names, told by the original's kind.
Status name_outputs(CompareDocumentsRequest& request, DocumentKind kind) {
    ComparisonOutputs& outputs = request.outputs;
    if (kind == DocumentKind::Word) {
        if (!outputs.redline) outputs.redline = default_redline_path(request.revised);
    } else if (outputs.redline) {
        const bool pdf_name = equal_ignoring_ascii_case(lossy_utf8(outputs.redline->extension().native()), ".pdf");
        if (!pdf_name || (outputs.pdf && !same_path_text(*outputs.pdf, *outputs.redline)))
            return fail(ErrorKind::PresentationOutputNotPdf, std::string(kPresentationRedlineRefusal) + " (`pdf`)");
        outputs.pdf = std::move(outputs.redline);
        outputs.redline.reset();
    } else if (!outputs.pdf) {
        outputs.pdf = default_report_path(request.revised);
    }
    if (!request.earlier.empty() && !outputs.pdf) outputs.pdf = default_report_path(request.revised);
    return {};
}

// Whether the input is a presentation, its kind read from its file when not
// yet told; a file whose kind cannot be read is none.
bool is_presentation_input(PlannedInput& input) {
    if (!input.kind)
        if (const Result<DocumentKind> kind = document_kind_of_file(input.path)) input.kind = *kind;
    return input.kind == DocumentKind::PowerPoint;
}

}  // namespace

Result<ComparisonPlan> plan_comparison(const CompareDocumentsRequest& request) {
    ComparisonPlan plan{request, {}};
    CompareDocumentsRequest& planned = plan.request;
    PairPlan& pair = plan.pair;
    pair.original.path = planned.original;
    pair.revised.path = planned.revised;
    if (planned.unnamed == UnnamedOutputs::BesideRevised) {
        VANTOREL_ASSIGN_OR_RETURN(auto kind, document_kind_of_file(planned.original));
        pair.original.kind = kind;
        VANTOREL_TRY(name_outputs(planned, kind));
    }
    const ComparisonOutputs& outputs = planned.outputs;
    const bool several = !planned.earlier.empty();
    if (several && !outputs.pdf)
        return fail(ErrorKind::EarlierVersionsNeedReport, std::string(kEarlierVersionsNeedReport));
    // Presentations have no redline whatever its name: told before the
    // redline's name is held against its kind.
    if (outputs.redline && is_presentation_input(pair.revised) && (several || is_presentation_input(pair.original)))
        return fail(ErrorKind::PresentationRedline, std::string(kPresentationRedlineRefusal));
    pair.steps = comparison_steps(planned);
    return plan;
}

}  // namespace vantorel
