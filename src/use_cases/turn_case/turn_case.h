#pragma once
// turn: our turn on a draft the other side returned. The draft is compared
// with the version sent; its changes are listed with their decisions, or the
// working copy is written: the draft with the declined changes undone and
// every other change accepted. For two loose files the copy is written
// where asked; for a project it is recorded as the document's newest version.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/redline/options.h"
#include "outputs/turn/turn.h"
#include "outputs/turn/working_copy.h"
#include "records/issues/drift.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

// The project road: `from` (the version sent) against `to` (the draft), with
// the stored review. Errors: "choose two different versions", those of compare_for_turn.
Result<TurnComparison> compare_versions_for_turn(const Project& project, std::size_t document, std::size_t from,
                                                 std::size_t to);

// The loose-file road: no review. Errors: "could not open {path}" above the
// package error, those of the comparison, of reading it back and of linked_changes.
Result<TurnComparison> compare_for_turn(const std::filesystem::path& original, const std::filesystem::path& revised,
                                        const CompareOptions& options);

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
    DeclinedSet declined{};
    std::optional<TurnComparison> listed{};         // the comparison whose changes a list shows
    std::optional<std::filesystem::path> output{};  // the working copy written
    std::uint64_t total = 0;
    std::uint64_t declined_count = 0;
};

// Errors: those of the comparison and the decisions, "the working copy would
// overwrite one of the two documents", those of resolving and saving.
Result<FileTurnResult> run_file_turn(const FileTurnRequest& request);

// A turn decided on a comparison shown: its changes must still be those the
// decisions were made on.
struct DecidedTurnRequest {
    std::filesystem::path sent{};
    std::filesystem::path received{};
    CompareOptions options{};
    std::vector<std::string> fingerprints{};  // of the changes decided, in change order
    DeclinedSet declined{};
    std::filesystem::path output{};  // its folders made first
};

struct WrittenTurn {
    std::uint64_t total = 0;
    std::uint64_t declined = 0;
};

// The documents compared again and the working copy written. Errors: those
// of the comparison, "the documents have changed since they were compared;
// compare them again", those of making the folders, resolving and saving.
Result<WrittenTurn> run_decided_turn(const DecidedTurnRequest& request);

// The turn on a project's draft.
struct ProjectTurnRequest {
    std::size_t document = 0;
    std::optional<std::string> to{};    // the draft, by name; none: the newest version from the other side
    std::optional<std::string> from{};  // the version sent, by name or "base"; none: the one the draft answers
};

// The draft and the version it answers, compared, with the stored review,
// and the warnings of the versions passed over in the choice.
struct ProjectTurn {
    std::size_t document = 0;
    std::size_t sent = 0;
    std::size_t draft = 0;
    TurnComparison turn{};
    std::vector<std::string> passed_over{};
};

// The first step: the versions chosen and compared. Errors: those of
// resolving the versions and of the comparison.
Result<ProjectTurn> open_project_turn(const Project& project, const ProjectTurnRequest& request);

// The review the decisions start from, when there is one.
const Review* turn_review(const ProjectTurn& turn);

// The working copy written into the document's folder and recorded as its
// newest version; the issues then follow their clauses into it (their
// check's outcome is the caller's to tell).
struct ProjectTurnCopy {
    PreparedWorkingCopy prepared{};
    Result<CheckedIssues> issues{};
};

struct ProjectTurnResult {
    DeclinedSet declined{};
    std::optional<ProjectTurnCopy> written{};  // none for a list
};

// What is decided on the opened turn.
struct ProjectTurnChoices {
    TurnChoices choices{};
    bool use_review = true;  // the decisions start from the stored review; without, the turn drops it
    bool list = false;       // only the change list; nothing is written
};

// The second step: the changes decided, and the working copy written unless
// only the list is asked for. Errors: those of the decisions and of writing.
Result<ProjectTurnResult> run_project_turn(Project& project, ProjectTurn& turn, const ProjectTurnChoices& choices);

}  // namespace vantorel
