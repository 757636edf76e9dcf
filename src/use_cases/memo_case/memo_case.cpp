/*
 * Serves two routes to a memo: open_memo_source loads issues and comparison for write_memo, which
 * guards the output before exporting, while compose_shown_memo builds one from data already open
 * and write_shown_memo writes it unguarded.
 */
#include "use_cases/memo_case/memo_case.h"

#include <utility>

#include "outputs/key_changes/memo_docx.h"
#include "records/issues/issue_edits.h"
#include "use_cases/output_guard/output_guard.h"
#include "use_cases/version_comparison_case/version_comparison_case.h"

namespace vantorel {

Result<MemoSource> open_memo_source(const Project& project, const ComparedVersions& versions) {
    VANTOREL_ASSIGN_OR_RETURN(auto issues, load_project_issues(project.path));
    VANTOREL_ASSIGN_OR_RETURN(auto comparison,
                              open_comparison(project, versions.document, versions.original, versions.revised));
    return MemoSource{versions, std::move(issues), std::move(comparison)};
}

Result<KeyChangesMemo> write_memo(const Project& project, const MemoSource& source, const MemoRequest& request) {
    // Held until the export returns: its destructor un-ignores a name whose output is unchanged,
    // so dropping it before the write would let a later scan adopt the memo as a version.
    auto kept = guard_outputs(
        OperationFiles{{}, {{request.output, "the key-changes memo", {OutputKind::Pdf, OutputKind::WordDocument}}}},
        &project);
    if (!kept) return fail(std::move(kept.error()));
    std::optional<std::string_view> status;
    // Views the string inside request, which outlives the export call.
    if (request.status) status = *request.status;
    return export_key_changes_memo(project, source.comparison, source.issues, status, request.output);
}

KeyChangesMemo compose_shown_memo(const MemoContext& context, const std::optional<MemoIssues>& issues) {
    return compose_memo(context, issues);
}

Status write_shown_memo(const KeyChangesMemo& memo, const std::filesystem::path& output) {
    return write_key_changes_memo(memo, output);
}

}  // namespace vantorel
