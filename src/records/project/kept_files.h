#pragma once
// The files the app keeps beside the user's documents: project files, the
// ".vantorel" folder of a project (its issues file, its reviews and
// comments) and the comment and review files of any reviews folder. An
// output written over one of them loses the work of a negotiation (a project
// that no longer loads, an issues list gone), so no output may name one,
// whatever way the path takes to it.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "records/project/project.h"

namespace vantorel {

// What the path names when it is a kept file, told from its names: the path
// as given and where it leads (resolved_path): "a project file" (a name
// with the project file extension), "one of the app's own files" (inside a
// ".vantorel" folder, or the folder itself), "a comment file" (a comment
// file's name), "a review file" (a review file's name). None for any other
// path; nothing is read.
std::optional<std::string_view> kept_file_kind(const std::filesystem::path& path);

// The kept files of a project that exist: its project file, then every
// file below its app folder (links not followed).
std::vector<std::filesystem::path> kept_files_of(const Project& project);

// The comment and review files of a reviews folder that exist.
std::vector<std::filesystem::path> kept_files_in(const std::filesystem::path& reviews_folder);

}  // namespace vantorel
