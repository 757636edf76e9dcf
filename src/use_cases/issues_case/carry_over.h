#pragma once
// The carry-over of a project's issues to the newest version of their
// documents, each anchored version compared with the newest one.

#include "records/issues/drift.h"
#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

// The project's issues, carried over when there are any.
Result<CheckedIssues> load_checked_issues(const Project& project);

// Runs the carry-over on the list's file and saves it when it followed any
// issue; on success `list` is the list as saved. Errors: those of reading
// and writing the issues file (the list is then kept); a comparison that
// fails is only reported in `errors`.
Result<CheckReport> refresh_issues(const Project& project, IssueList& list);

}  // namespace vantorel
