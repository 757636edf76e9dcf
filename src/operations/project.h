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

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "issues/drift.h"
#include "operations/front_end.h"
#include "project/documents.h"
#include "project/edits.h"
#include "project/project.h"

namespace vantorel {

// The project as loaded, the files saved into its folders picked up, and,
// when asked and new files came in, the issues carried over to them.
struct OpenedProject {
    Project project{};
    std::optional<FolderChanges> changes{};
    std::optional<Result<CheckedIssues>> issues{};
};

// Errors: those of loading and of picking up the new files.
Result<OpenedProject> open_project(const std::filesystem::path& path, bool check_issues);

// What the pick-up step took up, so that no version comes in unseen: "Found
// {path} as {display name}" for each file added as a version, "Followed
// {display name} to {path}" for each renamed by hand.
std::vector<std::string> picked_up_notes(const Project& project, const std::optional<FolderChanges>& changes);

struct NewProject {
    std::filesystem::path folder{};
    std::optional<std::string> name{};  // none: the folder's name
    std::optional<std::string> our_party{};
    std::vector<std::string> documents{};  // created empty, in order
};

Result<Project> create_project(const NewProject& request);

// The party we act for, then the project's documents and versions, one line each.
std::string project_text(const Project& project);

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

// {"document", "number", "title", "path", "versions", "issues"}: the issues'
// check, or its error.
nlohmann::ordered_json added_version_json(const Project& project, const AddedVersion& added);

// "Added {path} as {version}", and what the issues' check flagged.
Printout added_version_text(const Project& project, const AddedVersion& added);

// "Added {name} (folder {path})" and the count of versions the folder brought.
std::string added_document_text(const Project& project, std::size_t document);

// "{name}: we act for {party}", or that the party is not set.
std::string our_party_text(const Project& project);

}  // namespace vantorel
