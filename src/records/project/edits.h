#pragma once
// The project as JSON for listings, and the edits of a project: each one
// re-reads the project file, applies its one change to what it read, stamps
// the time of saving, writes the whole file atomically, and only then
// replaces the caller's copy. A change another program made to the file
// since the caller opened it is thereby kept.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/project/documents.h"
#include "records/project/project.h"
#include "support/base/file.h"
#include "support/base/result.h"

namespace vantorel {

// {"name", "project_file", "our_party", "documents": [{"number", "name",
// "folder", "versions": [{"number", "file", "path", "label", "party",
// "date", "note", "ours", "exists"}]}]}, numbers from 1, folders and paths
// in full. Reads the disk only to tell whether each version's file exists.
nlohmann::ordered_json project_json(const Project& project);

// The project file as it stands on disk, to apply an edit to. Only a file
// that is not there is replaced by a copy of the caller's project; one that
// cannot be read or is no project (damaged, from a newer version) fails the
// edit, so that it is never overwritten with what the caller last saw.
Result<Project> reread_project(const Project& project);

// A project file there whose permission bits refuse writing to us (the
// owner's, the group's or the others' bits, whichever apply; also for the
// superuser) is marked read-only by its user: "cannot write {path}: the file
// is read-only". A missing file is no refusal.
Status check_project_writable(const std::filesystem::path& path);

// Stamps `saved` and writes the project.
Status save_edited_project(Project& project);

// Applies `step` (Project& -> Result<T>) to the project re-read under the
// lock of its file (lock_file), saves it, runs `after_save` (-> Status)
// still under the lock, and moves the saved project into `project`. A
// failed step or write leaves the file and `project` as they were; a
// failed `after_save` leaves them as saved, and its error is returned.
template <typename Step, typename AfterSave>
auto edit_project(Project& project, Step&& step, AfterSave&& after_save) -> std::invoke_result_t<Step&, Project&> {
    // Held from the re-read to the rename, so that a parallel edit waits
    // and then re-reads this one's result instead of writing over it.
    auto lock = lock_file(project.path);
    if (!lock) return std::unexpected(std::move(lock.error()));
    if (Status writable = check_project_writable(project.path); !writable)
        return std::unexpected(std::move(writable.error()));
    auto reread = reread_project(project);
    if (!reread) return std::unexpected(std::move(reread.error()));
    auto result = step(*reread);
    if (!result) return result;
    if (Status saved = save_edited_project(*reread); !saved) return std::unexpected(std::move(saved.error()));
    Status after = after_save();
    project = std::move(*reread);
    if (!after) return std::unexpected(std::move(after.error()));
    return result;
}

template <typename Step>
auto edit_project(Project& project, Step&& step) -> std::invoke_result_t<Step&, Project&> {
    return edit_project(project, std::forward<Step>(step), [] { return Status{}; });
}

// Values for a new version's fields; a field without one keeps what the
// file gave it. Applied in the order label, party, date, note.
struct VersionFields {
    std::optional<std::string> label;
    std::optional<std::string> party;
    std::optional<std::string> date;
    std::optional<std::string> note;
};

struct NewVersion {
    std::size_t document = 0;
    std::size_t version = 0;

    bool operator==(const NewVersion&) const = default;
};

// Scans every document's folder, leaving out files whose stem ends with the suffix.
Result<FolderChanges> refresh_project(Project& project, std::string_view suffix = output_suffix);

// The files saved into, or renamed in, the document folders since the last
// run: the folders are scanned without writing; only when something was
// added or renamed, or a name kept for an output that was never written is
// to be let go (unwritten_kept_names), is the project re-read, scanned
// again (tidy_pending_copies letting the names go) and saved, and
// `project` becomes what was saved. Gives the second scan's findings, none
// when nothing was saved. Files found missing alone never cause a write.
Result<std::optional<FolderChanges>> pick_up_folder_changes(Project& project, std::string_view suffix = output_suffix);

// True when the pick-up step saved the project with new files in it.
bool picked_up_new_files(const std::optional<FolderChanges>& changes);

// Adds a file as the newest version of the named document (created first
// when `create` and it is missing); `ours` makes our party the version's party.
Result<NewVersion> commit_new_version(Project& project, std::string_view document, std::string_view file, bool create,
                                      bool ours, VersionFields fields);

// An existing folder taken over as a document, or a new document by name.
Result<std::size_t> commit_new_document(Project& project, std::optional<std::string_view> folder,
                                        std::optional<std::string_view> name);

// Records a working copy written into the document's folder as its newest
// version, labelled "Working copy", from our party, with the note.
Result<std::size_t> commit_working_copy(Project& project, std::size_t document, std::string_view file,
                                        std::string_view note);

// The file a working copy was written to, and its version.
struct WrittenWorkingCopy {
    std::filesystem::path path;
    std::size_t version = 0;
};

// Writes a working copy into the document's folder with `write` (given the
// project as re-read; it gives the pending file it wrote, under a name no
// scan takes up) and records it as commit_working_copy does, then gives it
// its name, all under one hold of the project's lock: a copy seen before
// its record would be taken up as a version of its own, without our party.
// A failed record drops the file.
Result<WrittenWorkingCopy> write_and_commit_working_copy(
    Project& project, std::size_t document, const std::function<Result<PendingFile>(const Project&)>& write,
    std::string_view note);

// Sets our party, trimmed; a blank party clears it.
Status commit_our_party(Project& project, std::string_view party);

// Sets our party when given and creates each named document that does not exist.
Status commit_project_setup(Project& project, std::optional<std::string_view> our_party,
                            const std::vector<std::string>& documents);

}  // namespace vantorel
