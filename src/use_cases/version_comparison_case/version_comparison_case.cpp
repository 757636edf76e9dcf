/*
 * Compares two stored versions of one project document by sending their files through the
 * comparison pipeline, then moves the pipeline's output into a single result beside the file names
 * and indexes that were asked for. A pipeline error is passed on as it stands.
 */
#include "use_cases/version_comparison_case/version_comparison_case.h"

#include <utility>

#include "comparison/pipeline/pipeline.h"
#include "engine/redline/options.h"
#include "records/project/storage.h"
#include "records/project/versions.h"

namespace vantorel {

// The document index is tested first in the condition below, because the other two tests already
// index documents with it.
Result<VersionComparison> open_comparison(const Project& project, std::size_t document, std::size_t from,
                                          std::size_t to) {
    // Callers resolve the indexes first; a wrong one must still not read past the lists.
    if (document >= project.documents.size() || from >= project.documents[document].versions.size() ||
        to >= project.documents[document].versions.size())
        return fail("the project has no such document or version");
    const std::filesystem::path from_path = version_path(project, document, from);
    const std::filesystem::path to_path = version_path(project, document, to);
    // The preview has to be requested here: the code below dereferences compared->preview without
    // testing it.
    const PairPlan plan{.original = {from_path},
                        .revised = {to_path},
                        .steps = {.preview = true,
                                  .review = ReviewLookup{reviews_dir(project), from_path, to_path},
                                  .open_errors = OpenErrors::Named}};
    auto compared = compare_planned(plan, default_compare_options());
    if (!compared) return fail(std::move(compared.error()));

    VersionComparison comparison;
    // These are the project's own file entries, not the resolved paths handed to the pipeline.
    comparison.original = project.documents[document].versions[from].file;
    comparison.revised = project.documents[document].versions[to].file;
    comparison.preview = std::move(*compared->preview);
    comparison.fingerprints = std::move(compared->fingerprints);
    comparison.review = std::move(compared->review);
    comparison.document = document;
    comparison.from = from;
    comparison.to = to;
    return comparison;
}

}  // namespace vantorel
