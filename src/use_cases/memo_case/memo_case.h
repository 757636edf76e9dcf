#pragma once
// memo: the key-changes memo of one round of a project document, written as
// a PDF or a Word document from the comparison of two versions, its stored
// review and the project's issues.

#include <filesystem>
#include <optional>
#include <string>

#include "outputs/key_changes/memo.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "records/review/compared_versions.h"
#include "support/base/result.h"

namespace vantorel {

// What the memo is written from: the project's issues and the comparison of
// the two versions, with its stored review.
struct MemoSource {
    ComparedVersions versions{};
    IssueList issues{};
    VersionComparison comparison{};
};

// Errors: those of reading the issues, then those of the comparison.
Result<MemoSource> open_memo_source(const Project& project, const ComparedVersions& versions);

struct MemoRequest {
    std::filesystem::path output{};
    std::optional<std::string> status{};  // the status that needs a decision, for this memo alone
};

Result<KeyChangesMemo> write_memo(const Project& project, const MemoSource& source, const MemoRequest& request);

// The memo of a comparison already made and shown (the window's open one),
// composed from its view and review and, for versions of a project, the
// issues linked to them: nothing is compared again.
KeyChangesMemo compose_shown_memo(const MemoContext& context, const std::optional<MemoIssues>& issues);

// Such a memo written as a PDF or a Word document, by the output's
// extension; the output is the caller's to guard. Errors: those of writing.
Status write_shown_memo(const KeyChangesMemo& memo, const std::filesystem::path& output);

}  // namespace vantorel
