#pragma once
// Documents and versions of a project: creating a project in a matter
// folder, adding documents and versions, picking up files saved into a
// document's folder by hand, and the naming and path helpers the project
// store shares. Everything changes the `Project` in memory only; saving is
// the caller's (see edits.h).

#include <compare>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/project/project.h"
#include "support/base/defaults.h"
#include "support/base/file.h"
#include "support/base/result.h"

namespace vantorel {

// The stem of the files the program writes itself, which scans leave out.
inline constexpr std::string_view output_suffix = kRedlineSuffix;

// What scans of document folders found; each scan appends.
struct FolderChanges {
    struct Added {
        std::size_t document = 0;
        std::string file;
        bool operator==(const Added&) const = default;
    };
    struct Renamed {
        std::size_t document = 0;
        std::string old_file;
        std::string new_file;
        bool operator==(const Renamed&) const = default;
    };
    struct Missing {
        std::size_t document = 0;
        std::string file;
        bool operator==(const Missing&) const = default;
    };
    std::vector<Added> added;
    std::vector<Renamed> renamed;
    std::vector<Missing> missing;

    bool operator==(const FolderChanges&) const = default;
};

// A document file of a folder listing.
struct DirDocument {
    std::string name;
    std::optional<std::filesystem::file_time_type> modified;  // none when it cannot be read
};

// Creates the folder when needed and a project in it with a document for
// every subfolder that holds documents, their files as versions; writes it.
// A name whose file name would not fit a file system's name is refused
// ("the project name is too long: ...") before anything is created.
Result<Project> create_project_file(const std::filesystem::path& folder, std::string_view name);

// The name a project takes from its matter folder: the folder's last
// component, "Project" for a root.
Result<std::string> project_name_from_folder(const std::filesystem::path& dir);

// A new, empty document with a new folder; its index.
Result<std::size_t> create_document(Project& project, std::string_view name);

// The checks of a new document's name that need no project: "the document
// needs a name" for a blank one, "the document name is too long: ..." for
// one whose folder name would not fit a file system's name.
Status check_document_name(std::string_view name);

// An existing folder taken over as a document, its document files recorded
// as versions; its index.
Result<std::size_t> add_document_folder(Project& project, const std::filesystem::path& folder,
                                        std::optional<std::string_view> name, std::string_view suffix);

// Records a file as the newest version of a document, copying it in under a
// free name (its modification time kept) when it lies elsewhere; the
// version's index, that of the existing version when the file is recorded.
// With `copied`, the copy is left pending there, under a hidden name no
// scan takes up, for the caller to publish once the project that records
// it is saved (publish_copies): a copy seen before its record would be
// taken for a version of its own, without its party. Dropped unpublished,
// a copy is removed; one that a killed run left between the record and
// the rename is given its name by the next scan of the folder. Without
// `copied` the copy takes its name at once, before any record is saved.
Result<std::size_t> add_version_file(Project& project, std::size_t document, const std::filesystem::path& file,
                                     std::vector<PendingFile>* copied = nullptr);

// Records a pending file in the document's folder as the newest version,
// under the name it is to take (read from the pending file); its index.
std::size_t add_pending_version(Project& project, std::size_t document, const PendingFile& file);

// The names of the document's ignored files that were kept out of its
// scans for outputs whose writers were killed before writing them: no file
// has the name, and the empty pending file the writer held for it while it
// ran (its claim, keep_outputs_out_of_scans) is left by a writer that is
// gone. A name so kept would keep a file saved there later from being
// taken up.
std::vector<std::string> unwritten_kept_names(const Project& project, std::size_t document);

// For the project as read under the lock of its file: the names of
// unwritten_kept_names leave the document's ignored files; then the copies
// that killed adds left pending in the document's folder are given the
// names their versions record, and the others, which no record names (the
// claims among them), are removed. Failures are passed over.
void tidy_pending_copies(Project& project, std::size_t document);

// add_version_file for each file in order, stopping at the first failure;
// their indexes. Every copy made is added to `copied`, also when a later
// file fails.
Result<std::vector<std::size_t>> add_version_files(Project& project, std::size_t document,
                                                   const std::vector<std::filesystem::path>& files,
                                                   std::vector<PendingFile>& copied);

// Gives each pending copy its name. Errors: "cannot write {path}" above the
// system's error, or with "another file took the name meanwhile".
Status publish_copies(std::vector<PendingFile>& copied);

// The record of a file: label its stem, date its local modification day,
// added now, hash of its bytes.
Version version_from_file(std::string_view name, const std::filesystem::path& path);

// Brings a document's versions up to date with its folder: files renamed by
// hand are followed by their content hash, new files that open as
// documents of the kind their names say become versions (earliest modified
// first), files gone are reported. A version's copy that a killed add left
// pending is given the version's name first (see add_version_file).
void scan_document_folder(Project& project, std::size_t document, std::string_view suffix, FolderChanges& changes);

// Appends the "/"-joined paths, relative to `folder`, of the folders below
// it that hold document files that open as such, a folder before its
// subfolders, down to eight levels. Callers start with an empty prefix and depth 0.
void find_document_folders(const std::filesystem::path& folder, std::string_view prefix, int depth,
                           std::vector<std::string>& found);

// The folder a stored folder text names: an absolute text as it is, else
// its parts (split at "/" and "\", empty and "." parts skipped) below `base`.
std::filesystem::path join_stored_path(const std::filesystem::path& base, std::string_view stored);

// file_stem of the path's final component, unreadable bytes replaced, ".."
// taken whole; none when the path has no final component.
std::optional<std::string> path_stem(const std::filesystem::path& path);

// The 64-bit FNV-1a of the file's bytes as 16 lowercase hexadecimal digits.
std::optional<std::string> file_content_hash(const std::filesystem::path& path);

// The name, or "{stem} ({n}){extension}" for the first n from 2 that is
// free in the folder and not among the `taken` names.
std::string unique_file_name(const std::filesystem::path& folder, std::string_view name,
                             const std::vector<std::string>& taken = {});

// A name fit for a file or folder: control characters and <>:"/\|?* become
// blanks, white space is collapsed, trailing dots and blanks go; the default
// when nothing is left.
std::string safe_file_name(std::string_view text, std::string_view fallback);

// The text without the characters " * / : < > ? \ and |, which a file name
// cannot hold on Windows; nothing else changes.
std::string file_name_safe(std::string_view text);

// Digit runs compared by value, other characters by their lower case.
std::weak_ordering natural_order(std::string_view a, std::string_view b);

// A .docx or .pptx that is neither hidden nor an Office lock file.
bool is_document_file(std::string_view name);

// True when the lower-cased stem ends with the lower-cased suffix (never for an empty suffix).
bool has_output_suffix(std::string_view name, std::string_view suffix);

// The document files of a folder with their modification times, in listing
// order; a folder that cannot be listed has none.
std::vector<DirDocument> collect_dir_documents(const std::filesystem::path& folder);

// Removes every entry equal to the text.
void remove_string(std::vector<std::string>& list, std::string_view text);

}  // namespace vantorel
