#pragma once
// Our turn on a draft the window shows: where its working copy goes, and
// what becomes of the copy once written (recorded as the newest version of
// the draft's project document when it lies in that document's folder).
// The comparison and the write are run_decided_turn's.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "records/project/project.h"
#include "support/base/result.h"
#include "use_cases/turn_case/turn_case.h"

namespace vantorel {

// The draft as a version of a project's document.
struct DraftVersion {
    std::size_t document = 0;
    std::size_t version = 0;
};

// Where the working copy of a draft goes: for a version of a project, a free
// name in its document's folder, taken without asking; otherwise the folder
// a save dialog opens in (the draft's) and the name it suggests, "{stem} -
// working copy.docx".
struct WorkingCopyPlace {
    std::optional<std::filesystem::path> path{};
    std::filesystem::path folder{};
    std::string name{};
};

// `project` is needed only with `version`.
WorkingCopyPlace working_copy_place(const std::filesystem::path& draft, const Project* project,
                                    const std::optional<DraftVersion>& version);

// A written working copy: its decisions in words ("{k} of {n} changes
// declined" and the like) and, when recorded, the new version's index.
struct KeptWorkingCopy {
    std::string summary{};
    std::optional<std::size_t> version{};
};

// The copy is recorded as the newest version of the draft's document (made
// from the draft, with its decisions in the note) only when the draft is a
// version of `project` and the copy lies in its document's folder. Errors:
// those of recording the version (the file stays written).
Result<KeptWorkingCopy> keep_working_copy(const std::filesystem::path& output, const WrittenTurn& written,
                                          Project* project, const std::optional<DraftVersion>& version);

}  // namespace vantorel
