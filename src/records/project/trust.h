#pragma once
// Which projects met while looking around a file are believed: the project
// that holds a document (where its comments are kept), the projects whose
// versions and files an output must not replace, the project the window
// opens for a dropped document. Another user who may write a folder above
// the file (/tmp, a shared drive) could plant a project file there that
// claims the document, beside a ".vantorel" that links to a folder of their
// own: the comments kept there would be theirs to read and to rewrite. A
// planted file of gigabytes would hold the lookup. So only the user's own
// files, in folders that no one else may rearrange, are believed, and none
// larger than a project can be is read. A project the user names
// (load_project) is held to the same rules for its folder and its app
// folder (project_folder_doubt): only its project file is taken as named.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/project/project.h"

namespace vantorel {

// When the app folder (".vantorel") in the project's folder is a link that
// leads out of that folder (followed to its end, also when nothing is
// there yet), the message that says so: "{app folder} is a link to
// {target}, out of the matter folder {folder}; the project's own files are
// kept only in its matter folder". None for a folder, a link that ends
// inside, or nothing. load_project refuses such a project, named or found:
// its issues, comments and reviews would be read from and written to a
// folder the matter does not hold, perhaps another user's.
std::optional<std::string> app_folder_link_out(const std::filesystem::path& project_folder);

// Why the project's app folder (".vantorel" beside the project file) may
// not be believed, for a warning ("its app folder {path} belongs to another
// user", "anyone may replace what its app folder {path} holds", "... is a
// link of another user", "... is a link that leads nowhere", the message
// of app_folder_link_out, ...); none when it may be: there is none yet, or
// it is a folder of this user's whose entries others may not replace,
// reached through a link only when the link is this user's and ends inside
// the project's folder.
// Every entry below the app folder is held to the same: this user's, not
// writable by all, no folder whose entries others may replace, no link out
// of the matter folder ("{entry} in its app folder belongs to another
// user", ...).
std::optional<std::string> app_folder_doubt(const Project& project);

// Why the project of the file may not be believed, named or found: its
// folder may have its entries replaced by others ("its folder {folder}
// belongs to another user", "anyone may replace what its folder {folder}
// holds"), or app_folder_doubt. None when it may.
std::optional<std::string> project_folder_doubt(const std::filesystem::path& project_file);

// The project file met while looking around a file, loaded when it is
// believed: a regular file (not a link) that this user owns and others may
// not write, in a folder whose entries others may not replace, no larger
// than project_file_limit (a larger one is not read), that loads as a
// project whose app folder is believed. None otherwise, and, for a file
// that is there, the line "warning: ignored the project file {file}:
// {why}" added to the warnings, so that no one's comments or issues go to
// another folder without a word: why is "it is a link, which is not
// followed", "it belongs to another user", "anyone may write it", "its
// folder {folder} belongs to another user", "anyone may replace what its
// folder {folder} holds", "larger than {limit} bytes", the error of
// load_project or the doubt about its app folder (app_folder_doubt).
std::optional<Project> load_found_project(const std::filesystem::path& file,
                                          std::vector<std::string>* warnings = nullptr);

// Where the path leads: absolute, every link along it followed, a link at
// its end too even when what it names does not exist yet (a write there
// would create that file); the parts that do not exist kept as written.
std::filesystem::path resolved_path(const std::filesystem::path& path);

// The believed projects of the project files in the folder and in each
// folder above it, nearest first, with the warnings of load_found_project
// for the others. The folder is resolved through links first. Reads only
// the project files.
std::vector<Project> found_projects_from(const std::filesystem::path& folder,
                                         std::vector<std::string>* warnings = nullptr);

// The project one of whose versions is this very file, found in the folder
// of the document or the nearest ancestor holding one; only believed
// project files count (load_found_project, whose warnings for the others
// are added to `warnings`). None on any failure.
std::optional<Project> find_enclosing_project(const std::filesystem::path& document,
                                              std::vector<std::string>* warnings = nullptr);

// The folder of a loose file's text comments and stored reviews: the
// reviews folder of the project holding it as a version (the lookup's
// warnings added to `warnings`), else the application's; none when there
// is neither.
std::optional<std::filesystem::path> reviews_folder_of(const std::filesystem::path& file,
                                                       std::vector<std::string>* warnings = nullptr);

}  // namespace vantorel
