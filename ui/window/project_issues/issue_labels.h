#pragma once
// How the window names and picks the open project's issues: an issue's
// label in rows and notices, the details line of its row, the issues the
// list shows, and how many are open.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/issues/issues_file.h"
#include "records/project/project.h"

namespace vantorel {

// "#{id} {topic}", or the clause when the topic is empty.
std::string issue_label(const Issue& issue);

// The document's name, the clause, the priority word and the owner, those
// not empty, joined by " · ".
std::string issue_row_details(const Issue& issue, const Project& project);

// The issues whose status does not close them; 0 without a list.
std::size_t open_issue_count(const std::optional<IssueList>& list);

}  // namespace vantorel
