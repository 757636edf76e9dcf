#pragma once
// The project edits and listing: a negotiation's matter folder created, the
// party we act for set, documents and versions added, and the project read
// with the files saved into its folders since its last write picked up.
// Every edit re-reads the project file just before its one change and writes
// it back at once.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/issues/drift.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "support/base/result.h"

namespace vantorel {

// The project as loaded, the files saved into its folders picked up, and,
// when asked and new files came in, the issues carried over to them.
struct OpenedProject {
    Project project{};
    std::optional<FolderChanges> changes{};
    std::optional<Result<CheckedIssues>> issues{};
    // Why the files picked up could not be recorded (a project the user
    // may read but not write): "warning: could not record the new files of
    // the project: {error}"; the project is then as it was read.
    std::optional<std::string> unrecorded{};
    // Per document whose folder is not believed (document_folder_doubt):
    // "warning: did not look for new files in {folder}, the folder of
    // {document}, which is not believed: {why}".
    std::vector<std::string> doubted_folders{};
};

// Errors: those of loading. One of picking up the new files is no error,
// so that a project the user may only read can still be listed: it is
// told in `unrecorded`.
Result<OpenedProject> open_project(const std::filesystem::path& path, bool check_issues);

struct NewProject {
    std::filesystem::path folder{};
    std::optional<std::string> name{};  // none: the folder's name
    std::optional<std::string> our_party{};
    std::vector<std::string> documents{};  // created empty, in order
};

Result<Project> create_project(const NewProject& request);

// A file added as the newest version of a document; the issues then follow
// their clauses into it.
struct AddedVersion {
    std::size_t document = 0;
    std::size_t version = 0;
    Result<CheckedIssues> issues{};
};

struct VersionRequest {
    std::string document{};  // its number, name or folder
    std::string file{};
    bool create_document = false;
    bool ours = false;
    VersionFields fields{};
};

Result<AddedVersion> add_project_version(Project& project, VersionRequest request);

// The versions of a comparison: `to` (default "latest"), then `from`
// (default "base") against it, and the warnings of the versions passed over
// in the choice. Errors: those of resolving them, "choose two different
// versions to compare".
struct ChosenVersions {
    ComparedVersions versions{};
    std::vector<std::string> passed_over{};
};
Result<ChosenVersions> choose_compared_versions(const Project& project, std::size_t document,
                                                const std::optional<std::string>& from,
                                                const std::optional<std::string>& to);

}  // namespace vantorel
