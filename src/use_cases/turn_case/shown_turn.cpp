/*
 * Decides where the working copy of a displayed draft goes, and afterwards whether the written
 * file becomes a project version. The first function runs before the write and the second after
 * it.
 */
#include "use_cases/turn_case/shown_turn.h"

#include <utility>

#include "outputs/turn/turn.h"
#include "outputs/turn/working_copy.h"
#include "records/project/versions.h"
#include "support/base/paths.h"

namespace vantorel {

WorkingCopyPlace working_copy_place(const std::filesystem::path& draft, const Project* project,
                                    const std::optional<DraftVersion>& version) {
    WorkingCopyPlace place;
    place.name = working_copy_name(draft);
    if (project && version) {
        place.path = new_file_path_in_document(*project, version->document, place.name);
        return place;
    }
    // A bare name such as draft.docx has an empty parent path, so the current folder stands in.
    place.folder = draft.has_parent_path() ? draft.parent_path() : std::filesystem::path(".");
    return place;
}

Result<KeptWorkingCopy> keep_working_copy(const std::filesystem::path& output, const WrittenTurn& written,
                                          Project* project, const std::optional<DraftVersion>& version) {
    KeptWorkingCopy kept{decline_summary(written.total, written.declined), std::nullopt};
    // Folders are compared as path text. A copy saved elsewhere returns here with its summary, no
    // version index and the project untouched.
    if (!project || !version ||
        !same_path_text(output.parent_path(), document_folder_path(*project, version->document)))
        return kept;
    VANTOREL_ASSIGN_OR_RETURN(auto added, add_working_copy_version(*project, version->document, version->version,
                                                                   output, written.total, written.declined));
    kept.version = added;
    return kept;
}

}  // namespace vantorel
