#pragma once
// The project a compared pair belongs to, as a run needs it: which paths are
// its versions, the project that holds a document (found by reading the
// project files above it), whether the pair is the other side's answer to
// the version we last sent, and the folders of the project that the run's
// review and text comments live in. Shared by the window and the job the
// program starts for its launch documents, so that both find the same.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

struct CompareRequest;

// Document and version indices, from 0.
struct ProjectVersion {
    std::size_t document = 0;
    std::size_t version = 0;

    bool operator==(const ProjectVersion&) const = default;
};

// The version stored at that path: the path's folder is a document's folder
// (equal by components, letter case counting) and its file name, exactly,
// one of that document's version files.
std::optional<ProjectVersion> find_version_in_project(const Project& project, const std::filesystem::path& path);

// The project a document belongs to: looking upwards from the document's
// folder to the root, the first project (in each folder's sorted listing)
// that has a document in that very folder, whether or not the file is one
// of its versions; else the first project met in the document's own folder,
// its parent or its grandparent; else none. Only believed project files
// are read (load_found_project; one past the size limit adds a line to
// `warnings`). It reads files: the window calls it off the UI thread.
std::optional<Project> project_for_path(const std::filesystem::path& document,
                                        std::vector<std::string>* warnings = nullptr);

// Both paths are versions of one document of the project and comparing them
// marks the changes made without tracking (marks_untracked).
bool is_last_sent_base_in(const Project& project, const std::filesystem::path& original,
                          const std::filesystem::path& revised);

// What a run keeps in a project: its reviews folder holds the pair's review
// when both documents are its versions, and each version's text comments;
// and whether the changes made without tracking are marked.
struct RunProjectFolders {
    std::optional<std::filesystem::path> project_review_folder;
    std::optional<std::filesystem::path> original_comments_folder;
    std::optional<std::filesystem::path> revised_comments_folder;
    bool untracked_check = false;

    bool holds_a_version() const { return original_comments_folder || revised_comments_folder; }
    bool operator==(const RunProjectFolders&) const = default;
};

RunProjectFolders run_project_folders(const Project& project, const CompareRequest& request);

// Whether the run may read the request's documents as the project's
// versions: not when a document folder that one of them is a version of is
// not believed (check_document_folder's error, "the document folder
// {folder} of {document} is not believed: {why}"), as a comparison of the
// project's versions on the command line refuses them. What others may add
// to such a folder may be a link to a private file, and the run would keep
// its review and comments with the project as if it were a version.
Status check_request_folders(const Project& project, const CompareRequest& request);

// Both documents of the request (the one, reviewed alone) are versions of the project.
bool holds_request(const Project& project, const CompareRequest& request);

// The project of the request's documents, looked for from each in turn
// (the original first), as the window's launch opens it: the first found
// that has either as a version; none when no project has.
std::optional<Project> project_of_request(const CompareRequest& request, std::vector<std::string>* warnings = nullptr);

}  // namespace vantorel
