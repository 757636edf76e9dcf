#pragma once
// The project file of a matter folder and the loaded project. The file is
// the only record of a project's documents, of which files are their
// versions and of whom each version came from; every operation of the
// project store works on the loaded `Project` and writes it back whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

inline constexpr std::string_view project_file_extension = "vantorel";
inline constexpr std::string_view project_format = "vantorel-project";
inline constexpr std::uint32_t project_format_version = 1;

// A project file holds names and dates: megabytes would be a great many
// versions. A larger file is refused from its size, before a byte is read,
// so that a giant one cannot hold whoever opens it.
inline constexpr std::uint64_t project_file_limit = std::uint64_t{16} << 20;

// The folder beside the project file that holds the app's own files of the
// project (its issues, reviews and comments).
inline constexpr std::string_view app_folder_name = ".vantorel";

struct Version {
    std::string file;   // the file's name in the document's folder, never a path
    std::string label;  // the file's stem when it was added
    std::string party;  // whom the version came from; empty when not known
    std::string date;   // "%Y-%m-%d"
    std::string note;
    std::string added;  // when recorded, "%Y-%m-%dT%H:%M:%SZ"
    std::string hash;   // content hash; empty when the file could not be read

    bool operator==(const Version&) const = default;
};

struct Document {
    std::string name;  // unique within the project ignoring ASCII case
    // "." for the project's own folder; a "/"-joined path below it; or an
    // absolute path.
    std::string folder;
    std::vector<Version> versions;     // oldest first
    std::vector<std::string> ignored;  // file names a scan must not pick up

    bool operator==(const Document&) const = default;
};

// The file as stored.
struct ProjectFile {
    std::string format;  // "vantorel-project", or empty
    std::uint32_t version = 0;
    std::string name;
    std::string created;
    std::string saved;
    std::string our_party;
    std::vector<Document> documents;

    bool operator==(const ProjectFile&) const = default;
};

struct Project {
    std::filesystem::path path;  // the project file; relative folders resolve against its folder
    std::string name;
    std::string created;
    std::string saved;      // stamped anew before every write
    std::string our_party;  // trimmed; empty when not set
    std::vector<Document> documents;

    bool operator==(const Project&) const = default;
};

// Reads the stored record strictly: a byte-order mark, a key given twice, a
// value of the wrong type or anything after the object refuses the text.
// Keys it does not know are skipped.
Result<ProjectFile> parse_project_file(std::string_view text);

// Opens a project file, or the one project file of a folder. A file larger
// than project_file_limit is refused unread ("cannot read {file}" above
// "larger than {limit} bytes"); so is a project whose app folder is a link
// out of its matter folder, with the message of app_folder_link_out
// (project/trust.h), so that no command reads or writes its issues,
// comments or reviews there; and so is one whose folder or app folder is
// not believed: "the project file {file} is not believed: {why}", why as
// project_folder_doubt tells it.
Result<Project> load_project(const std::filesystem::path& path);

// The text of the project file, format and version set anew.
std::string write_project_json(const Project& project);

// write_project_json, written atomically to the project's path.
Status store_project(const Project& project);

// The project files of a folder, in path order.
Result<std::vector<std::filesystem::path>> list_project_files(const std::filesystem::path& folder);

// True when the file name's extension is the project file extension, ignoring ASCII case.
bool is_project_file(const std::filesystem::path& path);

// The document a user named: its number from 1, its name or its stored
// folder (both ignoring ASCII case); the index from 0.
Result<std::size_t> resolve_document(const Project& project, std::string_view reference);

// "the project has no document {} (it has: {})".
Error no_such_document_error(const Project& project, std::string_view trimmed_reference);

Project clone_project(const Project& project);

// The folder that holds the project file, "." for a bare file name: the
// base of every relative document folder.
std::filesystem::path project_folder(const Project& project);

// True when a version's `file` can only name a file inside its document's
// folder: not empty, not "." or "..", no NUL, no separator ("/" or "\", so
// that a project file made here is safe on Windows too) and no root or drive.
bool is_plain_file_name(std::string_view name);

}  // namespace vantorel
