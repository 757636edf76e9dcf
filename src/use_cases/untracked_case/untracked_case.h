#pragma once
// untracked: a returned draft checked against the version sent for changes
// made without tracking, the redline and report of those changes written
// when asked; the same for two versions of a project document; and the
// marks of those changes on a comparison the window shows.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comparison/pipeline/pipeline.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "engine/untracked/untracked.h"
#include "engine/untracked/untracked_matching.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "support/base/result.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

struct UntrackedCheckRequest {
    std::filesystem::path sent{};
    std::filesystem::path received{};
    ComparisonOutputs outputs{};
    CompareOptions options{};  // stamped now
    // The window's check: its output is a file of the program's own (in the
    // project's checks folder), which no user named and the guard keeps
    // users' outputs out of; written only when something was made without
    // tracking, its folders made first, so that there is no file to open
    // when there is nothing to see.
    bool own_output = false;
};

// The draft sent, the received one; the redline and the report. Refused
// first in these words: "{output} would overwrite a version; choose another
// path", "the PDF report and the redline cannot be the same file".
OperationFiles operation_files(const UntrackedCheckRequest& request);

// The one road of every check: both files opened, both Word documents, our
// tracked changes told from theirs and the draft resolved, the rest compared
// with the draft sent; the redline, then the PDF report written when their
// paths are given. Errors: an output that would replace an input or the
// other output (before anything is read, unless the output is the
// program's own), those of opening the files,
// "{path} is not a Word document: only Word documents have tracked changes
// to check", those of the comparison, of making the outputs' folders and of
// writing them.
Result<UntrackedReport> run_untracked_check(const UntrackedCheckRequest& request);

// The marks of the changes made without tracking on a comparison already
// made and shown (the window's): both files opened again, the check of the
// same two drafts made and matched with the comparison's changes. Errors:
// those of opening the files and of the check.
Result<UntrackedFindings> mark_shown_comparison(const std::filesystem::path& sent,
                                                const std::filesystem::path& received, const DisplayDocument& preview,
                                                const std::vector<RedlineChange>& changes,
                                                const CompareOptions& options);

// The versions of a project document the check reads.
struct CheckedVersions {
    std::size_t document = 0;
    std::size_t sent = 0;
    std::size_t received = 0;
};

// The check of a version of a project document.
struct ProjectCheckRequest {
    std::size_t document = 0;
    std::string received{"latest"};        // the version checked, by name
    std::optional<std::string> against{};  // the version sent, by name; none: the last from our party before
    ComparisonOutputs outputs{};
    std::optional<std::string> author{};  // none: the default author
    bool track_formatting = true;
    bool drifted_issues = false;  // the issues file read for the document's issues whose clause changed
};

// The check made ready: its versions and its request, the warnings of the
// versions passed over in the choice, and, when asked, the issues with the
// document's drifted ones.
struct ProjectCheck {
    CheckedVersions versions{};
    UntrackedCheckRequest request{};
    std::vector<std::string> passed_over{};
    IssueList issues{};
    std::vector<std::size_t> drifted{};  // indices into `issues`
    KeptOutputs kept{};                  // the outputs kept out of the project's scans while the check runs
};

// The versions resolved, the outputs refused before anything is read (as
// guard_outputs refuses them for the project), the issues read when asked;
// then run_untracked_check runs the request. Errors: those of resolving the
// versions, ErrorKind::OurPartyUnset, "no version from {party} comes before
// {received}", "choose two different versions", the refusal of an output,
// those of reading the issues.
Result<ProjectCheck> prepare_project_check(const Project& project, const ProjectCheckRequest& request);

}  // namespace vantorel
