/*
 * Makes the key-changes memo of two compared versions and tells the caller what was made. The
 * issues list and the opened comparison are gathered first into one source, which the writing and
 * both accounts then share. Writing yields the memo's figures, and the JSON and printed accounts
 * are drawn from those figures without reading the memo back.
 */
#include "operations/memo.h"

#include <utility>

#include <fmt/format.h>

#include "base/file.h"
#include "issues/operations.h"
#include "key_changes/memo_docx.h"
#include "operations/output_guard.h"

namespace vantorel {

Result<MemoSource> open_memo_source(const Project& project, const ComparedVersions& versions) {
    auto issues = load_project_issues(project.path);
    if (!issues) return fail(std::move(issues.error()));
    auto comparison = open_comparison(project, versions.document, versions.original, versions.revised);
    if (!comparison) return fail(std::move(comparison.error()));
    return MemoSource{versions, std::move(*issues), std::move(*comparison)};
}

Result<KeyChangesMemo> write_memo(const Project& project, const MemoSource& source, const MemoRequest& request) {
    // The input list is empty, yet the memo still cannot replace a version: passing the project
    // makes the guard add its version files as inputs.
    auto kept = guard_outputs(OperationFiles{{}, {{request.output, "the key-changes memo"}}}, &project);
    if (!kept) return fail(std::move(kept.error()));
    // The view borrows the request's string, which outlives the export call; left empty, it passes
    // on that no status was named.
    std::optional<std::string_view> status;
    if (request.status) status = *request.status;
    return export_key_changes_memo(project, source.comparison, source.issues, status, request.output);
}

nlohmann::ordered_json memo_json(const Project& project, const MemoSource& source, const MemoRequest& request,
                                 const KeyChangesMemo& memo, FrontEnd front) {
    const bool reviewed = source.comparison.review.has_value();
    nlohmann::ordered_json json = memo_summary_json(memo);
    json["output"] = display_path(request.output);
    // The two front ends get different keys for the same fact: "review" on the command line,
    // "has_review" for the MCP server, which also gets the titles and the lead.
    if (front == FrontEnd::CommandLine) {
        json["review"] = reviewed;
        return json;
    }
    const ComparedVersions& versions = source.versions;
    json["original_title"] = version_display_name(project, versions.document, versions.original);
    json["revised_title"] = version_display_name(project, versions.document, versions.revised);
    json["has_review"] = reviewed;
    json["summary"] = memo.lead;
    return json;
}

Printout memo_text(const MemoSource& source, const MemoRequest& request, const KeyChangesMemo& memo) {
    Printout printed;
    // The versions compared ("... compared with ..."), not the dated subtitle.
    printed.out = fmt::format("Wrote the key changes of {} to {}\n", memo.compared, display_path(request.output));
    printed.out += memo.lead + "\n";
    // At most one note is printed, and a comparison without a review takes precedence over the
    // count of unreviewed changes.
    if (!source.comparison.review)
        printed.err =
            "note: the comparison has no review yet: tag and group its changes in the desktop app to fill the memo\n";
    else if (memo.unreviewed > 0)
        printed.err = fmt::format("note: {} of the {} changes in the memo are not marked reviewed\n", memo.unreviewed,
                                  memo.listed);
    return printed;
}

}  // namespace vantorel
