#pragma once
// A project's issues file holding one open issue, "Deposit", as a party
// raised it before the window read the file.

#include <filesystem>

#include "records/issues/issues_file.h"
#include "support/base/result.h"

namespace vantorel::testing {

inline Status save_one_open_issue(const std::filesystem::path& project_file) {
    IssueList list;
    list.path = issues_path(project_file);
    list.statuses = default_statuses();
    Issue issue;
    issue.id = 1;
    issue.topic = "Deposit";
    issue.status = "open";
    list.issues = {issue};
    list.next_id = 2;
    return save_issues(list);
}

}  // namespace vantorel::testing
