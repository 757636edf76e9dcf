#pragma once
// What the command line and the MCP server show of a check for changes
// made without tracking.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/project/project.h"
#include "use_cases/untracked_case/untracked_case.h"

namespace vantorel {

// The findings, then "output" and "pdf" when written.
nlohmann::ordered_json untracked_check_json(const UntrackedCheckRequest& request, const UntrackedReport& report);

// The account: the tracked changes by each side, the changes made without
// tracking (or that there are none) and what was written.
std::string untracked_check_text(const UntrackedCheckRequest& request, const UntrackedReport& report);

// "document", "sent_version", "received_version" and the document's
// "drifted_issues", which the command line adds to the findings.
nlohmann::ordered_json project_check_fields(const Project& project, const ProjectCheck& check);

// "Checking {received} against {sent}".
std::string project_check_heading(const Project& project, const ProjectCheck& check);

// The drifted issues under their heading; nothing when there are none.
std::string drifted_issues_text(const ProjectCheck& check);

// The document and both versions with their titles, the findings with at
// most `max_changes` changes, then "output" and "pdf" when written.
nlohmann::ordered_json project_check_json(const Project& project, const ProjectCheck& check,
                                          const UntrackedReport& report, std::size_t max_changes);

// White space runs made one blank and both ends trimmed; a text of more than
// `limit` characters keeps its first `limit` and gets "…".
std::string clip_text(std::string_view text, std::size_t limit);

}  // namespace vantorel
