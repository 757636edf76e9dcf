#pragma once
// turn: our turn on a draft the other side returned. The draft is compared
// with the version sent; its changes are listed with their decisions, or the
// working copy is written: the draft with the declined changes undone and
// every other change accepted. For two loose files the copy is written
// where asked; for a project it is recorded as the document's newest version.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "issues/drift.h"
#include "operations/front_end.h"
#include "project/project.h"
#include "turn/turn.h"
#include "turn/working_copy.h"

namespace vantorel {

// The decisions on the changes, each change named by its number or by words
// only it contains.
struct TurnChoices {
    std::vector<std::string> decline{};
    std::vector<std::string> accept{};
    bool decline_all = false;
};

// The declines resolved in order, then the accepts; the first reference
// that names no change, or several, is the error.
Result<DeclinedSet> resolve_turn_decisions(const TurnComparison& turn, const Review* review,
                                           const TurnChoices& choices);

// The turn on two loose files.
struct FileTurnRequest {
    std::filesystem::path sent{};
    std::filesystem::path received{};
    std::optional<std::filesystem::path> output{};  // none: beside the draft, named as a working copy
    TurnChoices choices{};
    bool track_formatting = true;
    bool list = false;  // only the change list; nothing is written
};

struct FileTurnResult {
    nlohmann::ordered_json rows{};  // the change list
    DeclinedSet declined{};
    std::optional<std::filesystem::path> output{};  // the working copy written
    std::uint64_t total = 0;
    std::uint64_t declined_count = 0;
};

// Errors: those of the comparison and the decisions, "the working copy would
// overwrite one of the two documents", those of resolving and saving.
Result<FileTurnResult> run_file_turn(const FileTurnRequest& request);

// {"changes": rows} for a list, else {"output", "changes", "declined",
// "accepted", "declined_changes"}.
nlohmann::ordered_json file_turn_json(const FileTurnRequest& request, const FileTurnResult& result);
// The rows, else "Wrote {path} ({summary})".
std::string file_turn_text(const FileTurnRequest& request, const FileTurnResult& result);

// The turn on a project's draft: the draft and the version it answers,
// compared, with the stored review.
struct ProjectTurn {
    std::size_t document = 0;
    std::size_t sent = 0;
    std::size_t draft = 0;
    TurnComparison turn{};
};

// The draft by name, else the newest version from the other side.
Result<std::size_t> turn_draft(const Project& project, std::size_t document, const std::optional<std::string>& to);

// The draft and the version sent (by name or "base", else the one the draft
// answers) compared. Errors: those of resolving the version and of the comparison.
Result<ProjectTurn> open_project_turn(const Project& project, std::size_t document, std::size_t draft,
                                      std::optional<std::string_view> from);

// The review the decisions start from, when there is one.
const Review* turn_review(const ProjectTurn& turn);

// The working copy written into the document's folder and recorded as its
// newest version; the issues then follow their clauses into it (their
// check's outcome is the caller's to tell).
struct ProjectTurnCopy {
    PreparedWorkingCopy prepared{};
    Result<CheckedIssues> issues{};
};
Result<ProjectTurnCopy> write_project_turn(Project& project, const ProjectTurn& turn, const DeclinedSet& declined);

// The JSON of a project turn as each front end gives it: the list of
// decisions, or what was written.
nlohmann::ordered_json project_turn_json(const Project& project, const ProjectTurn& turn, const DeclinedSet& declined,
                                         const ProjectTurnCopy* written, FrontEnd front);

// The command line's account: the rows under "{draft} read against {sent}",
// or the version added with the decisions' summary, a note when the project
// names no party of ours, and what the issues' check flagged.
Printout project_turn_text(const Project& project, const ProjectTurn& turn, const DeclinedSet& declined,
                           const ProjectTurnCopy* written);

// One line a row: the number in four columns, the decision in eight, the
// text, and "  (decided with {})" when others go with it.
std::string turn_rows_text(const nlohmann::ordered_json& rows);

}  // namespace vantorel
