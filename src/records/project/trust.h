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

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/project/project.h"
#include "support/base/result.h"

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

// Why a folder is no document folder to believe, from its owner, its
// permission bits and this user: one that anyone but its owner (and the
// superuser) may add files to, another user's ("it belongs to another
// user"), one writable by all, with the sticky bit or without ("anyone
// may add files to it"), or by a group that other users may be in
// ("others of its group may add files to it"; not the owner's own group,
// which a umask of 002 gives every folder). What they add a scan takes for
// versions: a link to a private file of this user's is read by every
// comparison, and the working copy of a turn written beside it, for its
// maker to read. None when it may be believed.
std::optional<std::string> folder_mode_doubt(uid_t owner, mode_t mode, uid_t user, bool group_shared);

// folder_mode_doubt of the folder as it stands, its links followed, its
// group shared unless it is the owner's own (named as the owner, the
// owner's first group, no other member); "it is not a folder" for
// something else; none when nothing is there (a scan finds nothing in it,
// and a write makes it this user's).
std::optional<std::string> document_folder_doubt(const std::filesystem::path& folder);

// "the document folder {folder} of {document} is not believed: {why}"
// where document_folder_doubt has a why for the document's folder: no
// version of it is read, no file written into it, nothing found in it
// taken up.
Status check_document_folder(const Project& project, std::size_t document);

// Per document whose folder is not believed, in order: "did not look for new
// files in {folder}, the folder of {document}, which is not believed: {why}",
// as a listing of the project tells it (without "warning: ") and the window
// shows it.
std::vector<std::string> doubted_document_folders(const Project& project);

// The project store (a folder named app_folder_name, in any letter case)
// that the folder, resolved through its links, is or lies in; none when it
// lies in none.
std::optional<std::filesystem::path> store_around(const std::filesystem::path& folder);

// Where store_around finds a store: "{folder} is the folder where a project
// keeps its own files", or "{folder} lies in {store}, where a project keeps
// its own files".
std::optional<std::string> store_refusal(const std::filesystem::path& folder);

// Where a new project in the folder would stand in a document folder of a
// believed project found in it or above it (found_projects_from): "{folder}
// is the folder of the document {name} of the project {file}", or "...
// lies in {document folder}, the folder of ...". A project whose own folder
// is a document's folder holds projects below it as any matter folder
// does. None when it stands in none.
std::optional<std::string> document_folder_around(const std::filesystem::path& folder);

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
