#pragma once
// What the command line and the MCP server show of a turn: the list of
// decisions or what was written.

#include <string>

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "use_cases/turn_case/turn_case.h"

namespace vantorel {

// {"changes": rows} for a list, else {"output", "changes", "declined",
// "accepted", "declined_changes"}.
nlohmann::ordered_json file_turn_json(const FileTurnRequest& request, const FileTurnResult& result);
// The rows, else "Wrote {path} ({summary})".
std::string file_turn_text(const FileTurnRequest& request, const FileTurnResult& result);

// The document and both versions' numbers, then the rows of a list, or the
// version written with its counts and the declined changes.
nlohmann::ordered_json project_turn_json(const Project& project, const ProjectTurn& turn,
                                         const ProjectTurnResult& result);

// The full account: the versions with their titles, whether a review was
// used, the counts and the declined changes, then the list ("change_list")
// or the version written with its title and summary.
nlohmann::ordered_json project_turn_account_json(const Project& project, const ProjectTurn& turn,
                                                 const ProjectTurnResult& result);

// The rows under "{draft} read against {sent}", or the version added with
// the decisions' summary, a note when the project names no party of ours,
// and what the issues' check flagged.
Printout project_turn_text(const Project& project, const ProjectTurn& turn, const ProjectTurnResult& result);

// One line a row: the number in four columns, the decision in eight, the
// text, and "  (decided with {})" when others go with it.
std::string turn_rows_text(const nlohmann::ordered_json& rows);

}  // namespace vantorel
