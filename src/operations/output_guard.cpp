/*
 * Refuses outputs that would land on a project's version files. The versions of the given project
 * and of each project found around an input are gathered once per project, appended to the inputs,
 * and the whole set is handed to the overwrite check.
 */
#include "operations/output_guard.h"

#include <utility>

#include <fmt/format.h>

#include "comment_view/store.h"
#include "project/versions.h"

namespace vantorel {
namespace {

void add_versions(std::vector<OperationFile>& inputs, std::vector<std::filesystem::path>& seen,
                  const Project& project) {
    // Projects are told apart by their project file, so one that is passed in and also encloses
    // two inputs adds its versions once.
    for (const std::filesystem::path& path : seen)
        if (same_file(path, project.path)) return;
    seen.push_back(project.path);
    for (OperationFile& file : project_version_files(project)) inputs.push_back(std::move(file));
}

}  // namespace

std::vector<OperationFile> project_version_files(const Project& project) {
    std::vector<OperationFile> files;
    for (std::size_t d = 0; d < project.documents.size(); ++d)
        for (std::size_t v = 0; v < project.documents[d].versions.size(); ++v)
            files.push_back(
                {version_path(project, d, v), fmt::format("version {} of {}", v + 1, project.documents[d].name)});
    return files;
}

Status guard_outputs(OperationFiles files, const Project* project) {
    if (files.outputs.empty()) return {};
    std::vector<std::filesystem::path> seen;
    // Versions are collected apart because the loop below walks files.inputs, and appending to
    // that vector meanwhile could invalidate its iterators.
    std::vector<OperationFile> versions;
    if (project) add_versions(versions, seen, *project);
    for (const OperationFile& input : files.inputs)
        if (std::optional<Project> holder = find_enclosing_project(input.path)) add_versions(versions, seen, *holder);
    for (OperationFile& version : versions) files.inputs.push_back(std::move(version));
    return refuse_overwrites(files);
}

Status guard_outputs(const std::vector<OperationFiles>& sets, const Project* project) {
    for (const OperationFiles& files : sets)
        if (Status refused = guard_outputs(files, project); !refused) return refused;
    return {};
}

}  // namespace vantorel
