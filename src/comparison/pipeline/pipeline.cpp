#include "comparison/pipeline/pipeline.h"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "engine/compare/build.h"
#include "engine/pptx/slide_comparison.h"
#include "engine/untracked/untracked.h"
#include "engine/untracked/untracked_matching.h"
#include "office/rels/reached.h"
#include "records/review/fingerprint.h"
#include "support/base/file.h"
#include "support/base/run_beside.h"

namespace vantorel {

namespace {

// The steps that need the preview, once the comparison has it.
Status run_preview_steps(Comparison& compared, const Package& original, const Package& revised,
                         const CompareOptions& options, const ComparisonSteps& steps) {
    const DisplayDocument& preview = *compared.preview;
    if (steps.word_comments && compared.kind == DocumentKind::Word) {
        // Comments that cannot be read leave the comparison without them.
        if (auto placed = compared_word_comments(preview, original, revised))
            compared.word_comments = std::move(*placed);
        else
            compared.word_comments_error = std::move(placed.error());
    }
    if (steps.untracked == UntrackedChanges::Marked && compared.kind == DocumentKind::Word) {
        auto findings = compare_with_untracked(original, revised, preview, compared.summary.changes, options);
        if (findings)
            compared.untracked = std::move(*findings);
        else if (steps.failures != FailurePolicy::Strict)
            compared.untracked_error = std::move(findings.error());
        else
            return fail(std::move(findings.error()));
    }
    if (steps.fingerprints || steps.review) compared.fingerprints = change_fingerprints(preview);
    if (steps.review)
        compared.review = load_comparison_review(steps.review->folder, steps.review->original, steps.review->revised,
                                                 compared.fingerprints);
    return {};
}

}  // namespace

Result<Package> open_document(const std::filesystem::path& path, OpenErrors errors) {
    auto package = open_package(path);
    if (!package && errors == OpenErrors::Named)
        return fail(std::move(package.error()).context(fmt::format("could not open {}", display_path(path))));
    return package;
}

Result<OpenedPair> open_pair(const std::filesystem::path& original, const std::filesystem::path& revised,
                             OpenErrors errors) {
    // The original opened on a second thread while this one opens the
    // revised: inflating their parts is most of opening them (with the
    // counts taken before the compression is joined, about 0.87× the wall
    // time; bench/NOTES.md, "Inputs opened side by side").
    std::future<Result<Package>> original_opened = run_beside([&] { return open_document(original, errors); });
    Result<Package> revised_package = open_document(revised, errors);
    VANTOREL_ASSIGN_OR_RETURN(auto original_package, original_opened.get());
    if (!revised_package) return fail(std::move(revised_package.error()));
    return OpenedPair{std::move(original_package), std::move(*revised_package)};
}

Result<OpenedDocument> open_told_document(const std::filesystem::path& path, OpenErrors errors) {
    VANTOREL_ASSIGN_OR_RETURN(auto package, open_document(path, errors));
    std::optional<MainPart> main = main_part(package);
    return OpenedDocument{std::move(package), std::move(main)};
}

PairPlan word_pair_plan(std::filesystem::path original, std::filesystem::path revised, ComparisonSteps steps) {
    return PairPlan{
        {std::move(original), std::nullopt}, {std::move(revised), std::nullopt}, KindRule::WordOnly, std::move(steps)};
}

std::optional<DocumentKind> input_kind(const PlannedInput& input, const Package& package) {
    // A file replaced after the plan read its kind is refused by the engine
    // of the kind told, which checks its main part.
    if (input.kind) return input.kind;
    const std::optional<MainPart> main = main_part(package);
    if (!main) return std::nullopt;
    return main->kind;
}

Result<DocumentKind> comparison_kind(const PairPlan& plan, const Package& original, const Package& revised) {
    const auto first = input_kind(plan.original, original);
    if (!first) return fail("not a Word document or PowerPoint presentation");
    const auto second = input_kind(plan.revised, revised);
    if (!second) return fail("not a Word document or PowerPoint presentation");
    if (*first != *second)
        return fail(fmt::format(
            "cannot compare a {} with a {}: both documents must be Word documents or both PowerPoint presentations",
            document_kind_name(*first), document_kind_name(*second)));
    return *first;
}

Result<Comparison> compare_opened(const PairPlan& plan, const Package& original, const Package& revised,
                                  const CompareOptions& options) {
    const ComparisonSteps& steps = plan.steps;
    Comparison compared;
    if (plan.kinds == KindRule::Told) {
        auto kind = comparison_kind(plan, original, revised);
        if (!kind) return fail(std::move(kind.error()));
        compared.kind = *kind;
    }
    if (compared.kind == DocumentKind::PowerPoint) {
        VANTOREL_ASSIGN_OR_RETURN(auto slides, compare_presentations(original, revised, options));
        compared.summary = std::move(slides.summary);
        compared.preview = std::move(slides.document);
    } else {
        auto redline = build_redline(original, revised, options, steps.merge_comments);
        if (!redline) return fail(std::move(redline.error()));
        compared.summary = std::move(redline->summary);
        compared.redline = std::move(redline->package);
        // Read back within what it holds, which two inputs within the
        // reader's budgets can take past them. Always read, kept when
        // asked for: its numbered changes complete the listed ones that
        // every count is taken from.
        mark_built_here(*compared.redline);
        add_missing_root_relationships(*compared.redline);
        // The revised document's entries that nothing refers to stay out, as
        // they do out of a sanitized copy.
        remove_unreferenced_parts(*compared.redline);
        // The redline's parts are not changed from here on, and each thread
        // only reads them until they are compressed. Compressed beside the
        // reading back: 0.96× the wall time, the same processor time
        // (bench/NOTES.md, "Compression beside the reading back").
        auto compressed =
            steps.redline_written
                ? run_beside([&package = std::as_const(*compared.redline)] { return compressed_parts(package); })
                : std::future<Result<std::vector<StoredPart>>>();
        // Freed here, once the compression has begun, rather than before it:
        // about 3 ms of the four-times pair's frees leave the wait for the
        // compression (bench/NOTES.md, "The revised model freed once the
        // compression has begun").
        redline->revised_model = DocumentModel();
        const bool wanted = steps.preview || steps.word_comments || steps.untracked == UntrackedChanges::Marked ||
                            steps.fingerprints || steps.review.has_value();
        // From the tree the main part was written from, rather than parsing
        // what was written: a third fewer instructions for the large pair's
        // read back. Read only for the counts, it leaves out the list labels,
        // whose numbering part would cost more again to read (bench/NOTES.md,
        // "Read back from the written tree").
        auto preview = read_built_preview(*compared.redline, std::move(redline->main_root),
                                          wanted ? DisplayUse::Whole : DisplayUse::Counts,
                                          steps.tree_freed_later ? TreeFreeing::Later : TreeFreeing::Waited);
        if (preview) complete_listed_changes(compared.summary, *preview);
        // Read for the counts alone, it is freed while the compression may
        // still run rather than after it (bench/NOTES.md, "Inputs opened side
        // by side").
        if (preview && !wanted) *preview = DisplayDocument{};
        if (compressed.valid())
            if (Result<std::vector<StoredPart>> parts = compressed.get(); parts)
                keep_compressed_parts(*compared.redline, std::move(*parts));
        if (!preview) {
            // A caller that asked for nothing read back still has its redline.
            if (wanted && steps.failures != FailurePolicy::Lenient) return fail(std::move(preview.error()));
            compared.preview_error = std::move(preview.error());
            return compared;
        }
        if (!wanted) return compared;
        compared.preview = std::move(*preview);
    }
    VANTOREL_TRY(run_preview_steps(compared, original, revised, options, steps));
    return compared;
}

Result<Comparison> compare_planned(const PairPlan& plan, const CompareOptions& options) {
    VANTOREL_ASSIGN_OR_RETURN(auto pair, open_pair(plan.original.path, plan.revised.path, plan.steps.open_errors));
    return compare_opened(plan, pair.original, pair.revised, options);
}

OperationFiles comparison_files(const std::filesystem::path& original, const std::filesystem::path& revised,
                                const std::optional<std::filesystem::path>& output,
                                const std::optional<std::filesystem::path>& pdf) {
    OperationFiles files{{{original, "the original document"}, {revised, "the revised document"}}, {}};
    if (output) files.outputs.push_back({*output, "the redline output", {OutputKind::WordDocument}});
    if (pdf) files.outputs.push_back({*pdf, "the PDF report", {OutputKind::Pdf}});
    return files;
}

Status check_outputs(const std::filesystem::path& original, const std::filesystem::path& revised,
                     const std::optional<std::filesystem::path>& output,
                     const std::optional<std::filesystem::path>& pdf) {
    return refuse_overwrites(comparison_files(original, revised, output, pdf));
}

}  // namespace vantorel
