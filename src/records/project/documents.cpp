/*
 * Creates projects and documents on disk and keeps a document's list of versions in step with the
 * files of its folder. A new project is built by searching the tree for document folders and
 * scanning what is found; a scan matches recorded versions to files by name, then by content hash,
 * and appends what is left. A file from elsewhere is first copied to a pending file and recorded
 * from it, and takes its final name when the copy is published. tidy_pending_copies deals with
 * what an interrupted add left behind, and the remaining functions supply the naming, ordering and
 * path rules these steps share.
 */
#include "records/project/documents.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "office/package/package.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/content_hash.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Deeper folders are not looked into: depth 7 is the eighth level below the matter folder.
constexpr int max_folder_depth = 7;

// The most bytes one file or folder name may hold, on every file system
// the program meets.
constexpr std::size_t max_name_bytes = 255;

// Counts bytes, not characters, so a name outside ASCII reaches the limit with fewer letters: 100
// characters of three bytes each are 300 bytes and fail.
Status check_name_length(std::string_view what, std::string_view name) {
    if (name.size() <= max_name_bytes) return {};
    return fail(fmt::format("the {} name is too long: its file system name would hold {} bytes, and {} is the most",
                            what, name.size(), max_name_bytes));
}

Error cannot_create(const fs::path& folder, const std::error_code& ec) {
    return Error(ec.message()).context(fmt::format("cannot create {}", display_path(folder)));
}

// The named parts of a path: its root, then every element but the empty
// ones a trailing separator gives and the "." ones, so that "a/./b/" and
// "a/b" have the same parts.
std::vector<fs::path> path_parts(const fs::path& path) {
    std::vector<fs::path> parts;
    for (const fs::path& part : path)
        if (!part.empty() && part != ".") parts.push_back(part);
    return parts;
}

// The parts of `path` after those of `prefix`, or none when `prefix` does not lead it.
std::optional<std::vector<fs::path>> parts_below(const fs::path& path, const fs::path& prefix) {
    std::vector<fs::path> parts = path_parts(path);
    const std::vector<fs::path> lead = path_parts(prefix);
    // Whole parts are compared, so "/a/bc" is not below "/a/b". "/a/b/c/d" below "/a/b" gives c
    // and d; equal paths give an empty list, which is not the same as none.
    if (lead.size() > parts.size() || !std::equal(lead.begin(), lead.end(), parts.begin())) return std::nullopt;
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(lead.size()));
    return parts;
}

// The absolute path with links and ".." resolved on the disk; none when that fails, as for a path
// that does not exist.
std::optional<fs::path> resolved(const fs::path& path) {
    std::error_code ec;
    fs::path out = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return out;
}

// An existing file, links followed; a folder is none.
bool exists_and_is_no_folder(const fs::path& path) {
    // The error code keeps status() from throwing. Since links are followed, a dangling link
    // counts as absent.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return fs::exists(status) && !fs::is_directory(status);
}

// A link in a folder that leads to a file of that folder or below it: a
// link that leads out of it, to a file anywhere (another user's planted
// one, to a private file of this user's), is never taken for a version.
bool links_inside(const fs::path& link, const std::optional<fs::path>& canonical_folder) {
    const std::optional<fs::path> target = resolved(link);
    if (!target || !canonical_folder) return false;
    // The folder holding the target is compared, not the target itself, so a target right in the
    // folder gives an empty list of parts, which still counts as inside.
    const std::optional<std::vector<fs::path>> below = parts_below(target->parent_path(), *canonical_folder);
    return below.has_value();
}

// A name a version can record: one that stays in its folder and that the
// UTF-8 project file can hold exactly.
bool is_recordable_name(const fs::path& name) {
    const std::string& raw = name.native();
    // A name that the conversion to UTF-8 would change is refused, since the recorded text would
    // no longer find the file.
    return is_plain_file_name(raw) && lossy_utf8(raw) == raw;
}

// The local calendar day of a modification time.
std::string local_date(fs::file_time_type modified) {
    const auto system = std::chrono::file_clock::to_sys(modified);
    // Rounding down, not toward zero, keeps a time before 1970 with a fraction of a second from
    // moving into the next second.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(system));
    std::tm local{};
    // A time that cannot be converted gives an empty date, not an error.
    if (!::localtime_r(&seconds, &local)) return {};
    // tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 5 give 2024-01-05.
    return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The whole file copied beside the name it is to take, pending, with the
// source's modification time, which the version's date is read from.
Result<PendingFile> copy_version_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(from, ec);
    if (ec) return fail(ec.message());
    VANTOREL_ASSIGN_OR_RETURN(auto bytes, read_file(from));
    return write_pending_file(to, bytes, modified);
}

// A recorded version whose file is gone, of the folder's copy that a killed
// add left pending between its record and its rename: its content is the
// version's, so it takes the version's name.
bool finish_pending_copy(const fs::path& folder, const Version& version) {
    // Without a recorded hash no pending file can be shown to hold this version's content, so none
    // is taken.
    if (version.hash.empty()) return false;
    for (const fs::path& pending : stale_pending_files_of(folder / version.file)) {
        // An unreadable pending file has no hash, and an empty optional differs from any string,
        // so it is passed over.
        if (file_content_hash(pending) != version.hash) continue;
        Result<bool> moved = move_to_free_name(pending, folder / version.file);
        // A move that fails or answers false does not end the search; the next pending file is
        // tried.
        if (moved && *moved) return true;
    }
    return false;
}

// A file a scan may take for a version: one that opens as a package of the
// kind its name says (a text file named .docx would fail every comparison).
bool opens_as_document(const fs::path& path) { return document_file_kind(path).has_value(); }

// Names that differ only in ASCII case clash, so "Lease" and "LEASE" cannot both be added.
bool has_document_named(const Project& project, std::string_view name) {
    return std::any_of(project.documents.begin(), project.documents.end(),
                       [&](const Document& d) { return equal_ignoring_ascii_case(d.name, name); });
}

// The text after the last "/" of a relative path, a trailing "/" ignored.
std::string_view last_segment(std::string_view path) {
    while (path.ends_with('/')) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The last part of the absolute, normalized path names the project; a root has no such part and
// gives "Project".
Result<std::string> project_name_from_folder(const fs::path& dir) {
    if (dir.empty()) return fail("cannot make an empty path absolute");
    std::error_code error;
    fs::path absolute = fs::absolute(dir, error);
    if (error) return fail(Error(error.message()).context("cannot make " + display_path(dir) + " absolute"));
    absolute = absolute.lexically_normal();
    // A trailing separator survives the normalizing and leaves the file name empty: "/a/b/"
    // becomes its parent path "/a/b", whose last part is b.
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    if (!absolute.has_relative_path() || !absolute.has_filename()) return std::string("Project");
    return display_path(absolute.filename());
}

// The name is checked before the folder is made, and the project file is written last, once the
// documents and their versions are filled in. A failure before that leaves no project file behind,
// at most the new folder.
Result<Project> create_project_file(const fs::path& folder, std::string_view name) {
    const std::string trimmed = trim_whitespace(name);
    if (trimmed.empty()) return fail("the project needs a name");
    const std::string file_name = fmt::format("{}.{}", safe_file_name(trimmed, "Project"), project_file_extension);
    VANTOREL_TRY(check_name_length("project", file_name));
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(cannot_create(folder, ec));
    auto existing = list_project_files(folder);
    if (!existing) return std::unexpected(std::move(existing.error()));
    if (!existing->empty())
        return fail(fmt::format("{} already has a project: {}", display_path(folder), display_path(existing->front())));

    Project project;
    project.path = folder / file_name;
    project.name = trimmed;
    project.created = now_utc_text();

    std::vector<std::string> found;
    // The search tests only folders below this one, so files lying directly in the project folder
    // do not make a document.
    find_document_folders(folder, "", 0, found);
    std::stable_sort(found.begin(), found.end(),
                     [](const std::string& a, const std::string& b) { return natural_order(a, b) < 0; });
    std::vector<std::string> lowered_segments;
    for (const std::string& relative : found) lowered_segments.push_back(unicode_lower(last_segment(relative)));
    for (std::size_t i = 0; i < found.size(); ++i) {
        // A last segment that several folders share names none of them: "A/Drafts" and "B/Drafts"
        // keep their relative paths as names, while a lone "Lease/Final" becomes Final. The count
        // runs over lowered text, so "drafts" and "Drafts" are shared too.
        const auto same_segment = std::count(lowered_segments.begin(), lowered_segments.end(), lowered_segments[i]);
        Document document;
        document.name = same_segment == 1 ? std::string(last_segment(found[i])) : found[i];
        document.folder = found[i];
        project.documents.push_back(std::move(document));
    }
    // The scans' report is not needed here: in a project just made, every version found is new.
    FolderChanges dropped;
    for (std::size_t i = 0; i < project.documents.size(); ++i) scan_document_folder(project, i, output_suffix, dropped);

    project.saved = now_utc_text();
    if (Status stored = store_project(project); !stored) return std::unexpected(std::move(stored.error()));
    return project;
}

Status check_document_name(std::string_view name) {
    const std::string trimmed = trim_whitespace(name);
    if (trimmed.empty()) return fail("the document needs a name");
    // What is measured is the folder name made from the document name, since that is what the file
    // system has to hold.
    return check_name_length("document", safe_file_name(trimmed, "Document"));
}

// The refusals come first, then the folder is created, and the document is appended last, so an
// error leaves the project's list as it was.
Result<std::size_t> create_document(Project& project, std::string_view name) {
    VANTOREL_TRY(check_document_name(name));
    const std::string trimmed = trim_whitespace(name);
    if (has_document_named(project, trimmed))
        return fail(fmt::format("the project already has a document named {}", trimmed));
    const std::string base = safe_file_name(trimmed, "Document");
    // Its folder would be the project's own store, where versions copied
    // in would lie among the app's files.
    if (equal_ignoring_ascii_case(base, app_folder_name))
        return fail(
            fmt::format("a document cannot be named {}: that is the folder where the project keeps its own "
                        "files",
                        trimmed));
    std::string folder = base;
    // Compared without ASCII case, because on a file system that ignores case "Lease" and "lease"
    // would be one folder.
    auto taken = [&](const std::string& candidate) {
        return std::any_of(project.documents.begin(), project.documents.end(),
                           [&](const Document& d) { return equal_ignoring_ascii_case(d.folder, candidate); });
    };
    // Different document names can give the same folder name: "A/B" and "A:B" both become "A B",
    // so the second one gets "A B (2)".
    for (std::size_t n = 2; taken(folder); ++n) folder = fmt::format("{} ({})", base, n);
    // Measured again, since the added number can push a name that passed the first check over the
    // limit.
    VANTOREL_TRY(check_name_length("document", folder));

    const fs::path path = join_stored_path(project_folder(project), folder);
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return fail(cannot_create(path, ec));
    Document document;
    document.name = trimmed;
    document.folder = std::move(folder);
    project.documents.push_back(std::move(document));
    return project.documents.size() - 1;
}

// Takes an existing folder as a document, recorded relative to the project folder when it lies
// inside it and as an absolute path otherwise. The refusals all come before the document is
// appended, so an error leaves the project unchanged. The new document is scanned at once.
Result<std::size_t> add_document_folder(Project& project, const fs::path& folder, std::optional<std::string_view> name,
                                        std::string_view suffix) {
    const std::string given = display_path(folder);
    // A project's store, this one's or another's, there yet or not.
    if (std::optional<std::string> store = store_refusal(folder)) return fail(std::move(*store));
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return fail(fmt::format("{} is not a folder", given));
    const fs::path absolute = fs::absolute(folder, ec);
    if (ec) return fail(Error(ec.message()).context(fmt::format("cannot find {}", given)));
    fs::path matter = fs::absolute(project_folder(project), ec);
    if (ec) matter = project_folder(project);

    // The paths are tried as written first, so that a link inside the project folder is recorded
    // under its own name. Only when that fails are both resolved, which finds a folder given by
    // another route, such as through a link to the project folder.
    auto below = parts_below(absolute, matter);
    if (!below) {
        auto resolved_folder = resolved(absolute);
        auto resolved_matter = resolved(matter);
        if (resolved_folder && resolved_matter) below = parts_below(*resolved_folder, *resolved_matter);
    }
    std::string stored;
    if (!below) {
        stored = display_path(absolute);
    } else if (below->empty()) {
        stored = std::string(".");  // not from a literal: GCC 12 warns falsely (-Wrestrict)
    } else if (std::find(below->begin(), below->end(), fs::path("..")) != below->end()) {
        // A ".." among the parts can lead out of the project folder again, as in
        // "sub/../../other", so the path is not recorded as a relative one.
        stored = display_path(absolute);
    } else {
        // Joined with "/" whatever the platform's separator is; join_stored_path takes the parts
        // apart again.
        for (const fs::path& part : *below) {
            if (!stored.empty()) stored += '/';
            stored += display_path(part);
        }
    }

    for (std::size_t i = 0; i < project.documents.size(); ++i)
        if (same_file(document_folder_path(project, i), folder))
            return fail(fmt::format("{} is already the folder of {}", given, project.documents[i].name));
    if (std::optional<std::string> doubt = document_folder_doubt(folder))
        return fail(fmt::format("the document folder {} is not believed: {}", given, *doubt));

    std::string document_name;
    // A name of blanks counts as none given, and the document is then named by its folder.
    const std::string trimmed = name ? trim_whitespace(*name) : std::string();
    if (!trimmed.empty()) {
        if (has_document_named(project, trimmed))
            return fail(fmt::format("the project already has a document named {}", trimmed));
        document_name = trimmed;
    } else {
        // A path ending in ".." has no last part to name the document by.
        const std::vector<fs::path> parts = path_parts(absolute.relative_path());
        // The root has no parts at all and takes the project's name too.
        const std::string last = parts.empty() || parts.back() == ".." ? project.name : display_path(parts.back());
        document_name = last;
        if (has_document_named(project, last)) {
            // A second "Drafts" is first named by its stored path, such as "B/Drafts". Only if
            // that is taken as well do numbers follow, and they are put after the short name:
            // "Drafts (2)".
            document_name = stored;
            for (std::size_t n = 2; has_document_named(project, document_name); ++n)
                document_name = fmt::format("{} ({})", last, n);
        }
    }

    Document document;
    document.name = std::move(document_name);
    document.folder = std::move(stored);
    project.documents.push_back(std::move(document));
    const std::size_t index = project.documents.size() - 1;
    FolderChanges dropped;
    scan_document_folder(project, index, suffix, dropped);
    return index;
}

// Records the file as a version and answers its index. A file already in the document's folder is
// recorded where it is; one from elsewhere is copied in under a free name. With `copied` the copy
// is handed over still pending and the caller must publish it; without, it is published here
// before the return.
Result<std::size_t> add_version_file(Project& project, std::size_t document, const fs::path& file,
                                     std::vector<PendingFile>* copied) {
    const fs::path name_path = file.filename();
    if (name_path.empty()) return fail("not a file");
    const std::string name = display_path(name_path);
    if (!is_document_file(name))
        return fail(fmt::format("{} is not a Word document or a PowerPoint presentation", name));
    if (!is_recordable_name(name_path)) return fail(fmt::format("{} cannot be a version's file name", name));

    VANTOREL_TRY(check_document_folder(project, document));
    const fs::path folder = document_folder_path(project, document);
    Document& target = project.documents[document];
    fs::path parent = file.parent_path();
    // A bare file name has an empty parent, which names no folder; "." stands for the current one.
    if (parent.empty()) parent = ".";
    std::string recorded;
    if (same_file(parent, folder)) {
        // Adding a file that is already a version is no error: the existing index is answered and
        // nothing changes.
        for (std::size_t i = 0; i < target.versions.size(); ++i)
            if (target.versions[i].file == name) return i;
        recorded = name;
    } else {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fail(cannot_create(folder, ec));
        // A name a version records is taken, also while its file is missing
        // or not yet in place.
        std::vector<std::string> recorded_names;
        for (const Version& version : target.versions) recorded_names.push_back(version.file);
        recorded = unique_file_name(folder, name, recorded_names);
        const auto cannot_copy = [&](Error error) {
            return fail(std::move(error).context(
                fmt::format("cannot copy {} to {}", display_path(file), display_path(folder))));
        };
        Result<PendingFile> copy = copy_version_file(file, folder / recorded);
        if (!copy) return cannot_copy(std::move(copy.error()));
        const std::size_t index = add_pending_version(project, document, *copy);
        if (copied) {
            copied->push_back(std::move(*copy));
        } else {
            Result<bool> published = copy->publish();
            if (!published || !*published) {
                // The version just appended is still the last one, so this takes out exactly that
                // one. It must not stay recorded when its copy did not get the name.
                target.versions.pop_back();
                if (!published) return cannot_copy(std::move(published.error()));
                return cannot_copy(Error(fmt::format("{} was taken meanwhile", recorded)));
            }
        }
        return index;
    }
    // Only a file already in the folder gets here; the branch for copies has returned.
    Version version = version_from_file(recorded, folder / recorded);
    // The name may be on the ignored list from an earlier removal. Adding the file again takes it
    // off, so that it is not recorded and ignored at once.
    remove_string(target.ignored, recorded);
    target.versions.push_back(std::move(version));
    return target.versions.size() - 1;
}

// Appends a version for a copy that has not been renamed yet: the name comes from the target, the
// date and hash from the temporary file, because the content is not at the target yet. The caller
// must pass a valid document index.
std::size_t add_pending_version(Project& project, std::size_t document, const PendingFile& file) {
    Document& target = project.documents[document];
    const std::string name = display_path(file.target().filename());
    Version version = version_from_file(name, file.temporary());
    remove_string(target.ignored, name);
    target.versions.push_back(std::move(version));
    return target.versions.size() - 1;
}

// Finds the ignored names whose file was not written: nothing stands at the name, and a pending
// file of zero bytes is left for it. One such pending file is enough, and the break keeps a name
// from being listed again for a second one.
std::vector<std::string> unwritten_kept_names(const Project& project, std::size_t document) {
    std::vector<std::string> names;
    const fs::path folder = document_folder_path(project, document);
    for (const std::string& name : project.documents[document].ignored) {
        // A name that is not a plain one could lead out of the document's folder, so nothing is
        // looked up for it.
        if (!is_plain_file_name(name)) continue;
        std::error_code ec;
        // Anything at the name, a dangling link too, may be what was written.
        if (fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found) continue;
        for (const fs::path& pending : stale_pending_files_of(folder / name))
            if (fs::file_size(pending, ec) == 0 && !ec) {
                names.push_back(name);
                break;
            }
    }
    return names;
}

// The order matters. Empty pending files are what unwritten_kept_names goes by, and filled ones
// are what finish_pending_copy renames, so both steps must run before the stale pending files are
// removed.
void tidy_pending_copies(Project& project, std::size_t document) {
    for (const std::string& name : unwritten_kept_names(project, document))
        remove_string(project.documents[document].ignored, name);
    const fs::path folder = document_folder_path(project, document);
    // The answer is dropped on purpose: a version that cannot be completed stays recorded, and a
    // later scan looks for its content under another name or reports it missing.
    for (const Version& version : project.documents[document].versions)
        if (!exists_and_is_no_folder(folder / version.file)) (void)finish_pending_copy(folder, version);
    remove_stale_pending_files(folder);
}

// Stops at the first file that fails; versions recorded and copies collected until then stay in
// `project` and `copied`. The indexes follow the order of `files`, and one can repeat, since a
// file that is already a version gives its existing index.
Result<std::vector<std::size_t>> add_version_files(Project& project, std::size_t document,
                                                   const std::vector<fs::path>& files,
                                                   std::vector<PendingFile>& copied) {
    std::vector<std::size_t> indexes;
    for (const fs::path& file : files) {
        Result<std::size_t> index = add_version_file(project, document, file, &copied);
        if (!index) return fail(std::move(index.error()));
        indexes.push_back(*index);
    }
    return indexes;
}

// Gives the copies their final names in order and stops at the first that fails; the ones before
// it keep their names. A false answer is a failure too, as the version was recorded under exactly
// that name.
Status publish_copies(std::vector<PendingFile>& copied) {
    for (PendingFile& copy : copied) {
        Result<bool> published = copy.publish();
        if (!published)
            return fail(
                std::move(published.error()).context(fmt::format("cannot write {}", display_path(copy.target()))));
        if (!*published)
            return fail(
                fmt::format("cannot write {}: another file took the name meanwhile", display_path(copy.target())));
    }
    return {};
}

// `name` is what gets recorded and `path` is where time and content are read; they differ for a
// pending copy. An unreadable time or content still gives a version, with an empty date or hash,
// and an empty hash rules out finding the file by content later.
Version version_from_file(std::string_view name, const fs::path& path) {
    Version version;
    version.file = std::string(name);
    version.label = file_stem(name);
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(path, ec);
    if (!ec) version.date = local_date(modified);
    version.added = now_utc_text();
    version.hash = file_content_hash(path).value_or("");
    return version;
}

// Works in three passes: collect the files not yet recorded, give versions whose file is gone a
// candidate with the same content, then append the remaining candidates as new. The matching must
// come before the appending, or a renamed file would be added as a second version while the first
// is reported missing.
void scan_document_folder(Project& project, std::size_t document, std::string_view suffix, FolderChanges& changes) {
    const fs::path folder = document_folder_path(project, document);
    // What others may have put there is not looked at (open_project tells why).
    if (document_folder_doubt(folder)) return;
    Document& target = project.documents[document];
    auto recorded = [&](const std::string& name) {
        return std::any_of(target.versions.begin(), target.versions.end(),
                           [&](const Version& v) { return v.file == name; });
    };
    std::vector<DirDocument> candidates;
    for (DirDocument& entry : collect_dir_documents(folder)) {
        if (recorded(entry.name)) continue;
        if (std::find(target.ignored.begin(), target.ignored.end(), entry.name) != target.ignored.end()) continue;
        if (has_output_suffix(entry.name, suffix)) continue;
        // Opening the file costs more than the tests on its name, so it comes after them.
        if (!opens_as_document(folder / entry.name)) continue;
        candidates.push_back(std::move(entry));
    }

    // A candidate's hash is read at most once per scan; none when unreadable.
    std::map<std::string, std::optional<std::string>> hashes;
    // The reference stays valid while more hashes are added, because a std::map does not move its
    // elements. A failed read is stored as well, so that the file is not tried again.
    auto hash_of = [&](const std::string& name) -> const std::optional<std::string>& {
        auto it = hashes.find(name);
        if (it == hashes.end()) it = hashes.emplace(name, file_content_hash(folder / name)).first;
        return it->second;
    };
    for (Version& version : target.versions) {
        // The pending copy is tried only when the file is gone. A version completed that way has
        // its file under its own name again and needs no candidate.
        if (exists_and_is_no_folder(folder / version.file) || finish_pending_copy(folder, version)) continue;
        auto match = candidates.end();
        if (!version.hash.empty())
            match = std::find_if(candidates.begin(), candidates.end(), [&](const DirDocument& c) {
                const auto& hash = hash_of(c.name);
                return hash && *hash == version.hash;
            });
        if (match == candidates.end()) {
            // The version is reported but stays in the list, so it is found again if its file
            // comes back.
            changes.missing.push_back({document, version.file});
            continue;
        }
        // The name is taken before the erase destroys the candidate. Removing the candidate keeps
        // two versions from claiming one file: of two with the same hash, the earlier in the list
        // gets it.
        std::string new_name = std::move(match->name);
        candidates.erase(match);
        changes.renamed.push_back({document, version.file, new_name});
        // Must run before the file name changes. A label that still equals the old stem follows
        // the rename, so "draft" for draft.docx becomes "final" for final.docx; a label that
        // differs is kept.
        if (version.label == file_stem(version.file)) version.label = file_stem(new_name);
        version.file = std::move(new_name);
    }

    // New versions are appended oldest first. Files without a readable time go before all others,
    // and equal times are ordered by name, so the result does not depend on the order the folder
    // was listed in.
    std::stable_sort(candidates.begin(), candidates.end(), [](const DirDocument& a, const DirDocument& b) {
        if (a.modified.has_value() != b.modified.has_value()) return !a.modified.has_value();
        if (a.modified && *a.modified != *b.modified) return *a.modified < *b.modified;
        return natural_order(a.name, b.name) < 0;
    });
    for (const DirDocument& candidate : candidates) {
        target.versions.push_back(version_from_file(candidate.name, folder / candidate.name));
        changes.added.push_back({document, candidate.name});
    }
}

// Goes depth first and collects paths relative to the starting folder, with "/" between the parts.
// A folder counts when at least one of its files opens as a document. Its subfolders are searched
// either way, so a folder and one inside it can both be found.
void find_document_folders(const fs::path& folder, std::string_view prefix, int depth,
                           std::vector<std::string>& found) {
    if (depth > max_folder_depth) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An unreadable folder is passed over without an error, and the search goes on with the
    // others.
    if (ec) return;
    // On an error increment() turns the iterator into the end one instead of throwing, so the loop
    // ends there.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A link to a folder is not descended into.
        std::error_code entry_ec;
        if (it->symlink_status(entry_ec).type() != fs::file_type::directory) continue;
        const std::string name = display_path(it->path().filename());
        // Folders with a leading dot are passed over together with everything below them.
        if (name.starts_with('.')) continue;
        const std::string relative = prefix.empty() ? name : fmt::format("{}/{}", prefix, name);
        const std::vector<DirDocument> documents = collect_dir_documents(it->path());
        if (std::any_of(documents.begin(), documents.end(),
                        [&](const DirDocument& d) { return opens_as_document(it->path() / d.name); }))
            found.push_back(relative);
        find_document_folders(it->path(), relative, depth + 1, found);
    }
}

// Turns a recorded folder into a path. An absolute one is taken as it is and the base is not used;
// a relative one is split at "/" and "\" alike, so either separator works. With the base "/p",
// "a//./b" gives "/p/a/b" and "." gives "/p"; ".." parts are kept.
fs::path join_stored_path(const fs::path& base, std::string_view stored) {
    const fs::path as_path(stored);
    if (as_path.is_absolute()) return as_path;
    fs::path out = base;
    std::size_t start = 0;
    // The bound includes the size, so an empty part at the end is met once and dropped; `start`
    // then lies past the size and the loop ends.
    while (start <= stored.size()) {
        std::size_t end = stored.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = stored.size();
        const std::string_view part = stored.substr(start, end - start);
        if (!part.empty() && part != ".") out /= fs::path(part);
        start = end + 1;
    }
    return out;
}

std::optional<std::string> path_stem(const fs::path& path) {
    if (!path.has_filename()) return std::nullopt;
    const std::string name = display_path(path.filename());
    // std::filesystem counts ".." as a file name, but it has no extension to cut, so it is
    // answered whole.
    if (name == "..") return name;
    return file_stem(name);
}

// None means that the file could not be read. scan_document_folder and finish_pending_copy then
// treat it as no match, while version_from_file records an empty hash.
std::optional<std::string> file_content_hash(const fs::path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return content_hash(*bytes);
}

// Answers the name itself if it is free, else the first free one numbered from 2. Nothing is
// reserved by this, so publishing a copy under the name can still find it taken.
std::string unique_file_name(const fs::path& folder, std::string_view name, const std::vector<std::string>& taken) {
    auto free = [&](std::string_view candidate) {
        if (std::find(taken.begin(), taken.end(), candidate) != taken.end()) return false;
        std::error_code ec;
        // symlink_status() does not follow links, so a dangling link also makes a name taken.
        return !fs::exists(fs::symlink_status(folder / candidate, ec));
    };
    if (free(name)) return std::string(name);
    const std::size_t dot = name.rfind('.');
    // Split at the last dot, unless it leads the name: "a.b.docx" becomes "a.b (2).docx", but
    // ".docx" becomes ".docx (2)".
    const bool split = dot != std::string_view::npos && dot != 0;
    const std::string_view stem = split ? name.substr(0, dot) : name;
    const std::string_view extension = split ? name.substr(dot) : std::string_view();
    for (std::size_t n = 2;; ++n) {
        std::string candidate = fmt::format("{} ({}){}", stem, n, extension);
        if (free(candidate)) return candidate;
    }
}

// Drops the reserved characters where safe_file_name puts a blank: "A/B" becomes "AB" here and "A
// B" there. Control characters and trailing dots stay, and the result can be empty.
std::string file_name_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos) out.push_back(c);
    return out;
}

std::string safe_file_name(std::string_view text, std::string_view fallback) {
    std::string blanked;
    blanked.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        const char32_t cp = c.code_point;
        // Tested on decoded characters, because the bytes 0x80 to 0x9F also occur inside longer
        // UTF-8 sequences, and blanking them one by one would break letters.
        const bool control = cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
        // The ASCII test must come before the cast, which would otherwise fold a larger code point
        // onto a reserved character: U+013A would become ":".
        const bool reserved =
            cp < 0x80 && std::string_view("<>:\"/\\|?*").find(static_cast<char>(cp)) != std::string_view::npos;
        if (control || reserved)
            blanked += ' ';
        else
            blanked.append(text.substr(i, c.length));
        i += c.length;
    }
    std::string out = collapse_whitespace(blanked);
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    if (out.empty()) return std::string(fallback);
    return out;
}

// Compares runs of digits by value and other characters lowered, so "v2" comes before "v10", and
// "V1" and "v01" are equivalent. Equivalent names need not be equal, so the result must not be
// used to tell whether two names are the same.
std::weak_ordering natural_order(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_ascii_digit(a[i]) && is_ascii_digit(b[j])) {
            auto run = [](std::string_view s, std::size_t& at) {
                const std::size_t start = at;
                while (at < s.size() && is_ascii_digit(s[at])) ++at;
                std::string_view digits = s.substr(start, at - start);
                while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
                return digits;
            };
            const std::string_view da = run(a, i);
            const std::string_view db = run(b, j);
            // Without leading zeros the longer run is the larger number, and runs of one length
            // compare as text. No number is built, so a run of any length cannot overflow. A run
            // of zeros is empty by now and sorts below every other number.
            if (da.size() != db.size())
                return da.size() < db.size() ? std::weak_ordering::less : std::weak_ordering::greater;
            if (const int c = da.compare(db); c != 0)
                return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
            continue;
        }
        const Utf8Char ca = utf8_next(a, i);
        const Utf8Char cb = utf8_next(b, j);
        // Lowering one character can give more than one, so strings are compared, not single code
        // points.
        const std::u32string la = unicode_lower(ca.code_point);
        const std::u32string lb = unicode_lower(cb.code_point);
        if (la != lb) return la < lb ? std::weak_ordering::less : std::weak_ordering::greater;
        i += ca.length;
        j += cb.length;
    }
    // One text has run out; the one with something left comes later, so "v1" is before "v1a".
    if (i < a.size()) return std::weak_ordering::greater;
    if (j < b.size()) return std::weak_ordering::less;
    return std::weak_ordering::equivalent;
}

// Goes by the name alone; whether the content fits is tested by opens_as_document. Names starting
// with "~$" are the small owner files Office keeps beside an open document: they carry the same
// extension but hold no document.
bool is_document_file(std::string_view name) {
    if (name.starts_with('.') || name.starts_with("~$")) return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    return equal_ignoring_ascii_case(extension, "docx") || equal_ignoring_ascii_case(extension, "pptx");
}

bool has_output_suffix(std::string_view name, std::string_view suffix) {
    // Every name ends with an empty suffix, so without this test a scan would leave out all files.
    if (suffix.empty()) return false;
    // The suffix is looked for before the extension and without regard to case: "-out" is found in
    // "Lease-OUT.docx".
    return unicode_lower(file_stem(name)).ends_with(unicode_lower(suffix));
}

// Lists the documents of this one folder, without its subfolders and in the order the file system
// gives them, so a caller that needs an order has to sort. An unreadable folder gives an empty
// list.
std::vector<DirDocument> collect_dir_documents(const fs::path& folder) {
    std::vector<DirDocument> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    const std::optional<fs::path> canonical_folder = resolved(folder);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const fs::path name = path.filename();
        if (!is_document_file(display_path(name)) || !is_recordable_name(name)) continue;
        std::error_code entry_ec;
        // status() follows links, so a link to a regular file passes here and is judged by the
        // next test, while folders and dangling links drop out.
        if (!fs::is_regular_file(fs::status(path, entry_ec)) || entry_ec) continue;
        if (it->is_symlink(entry_ec) && !links_inside(path, canonical_folder)) continue;
        DirDocument entry;
        entry.name = name.native();
        const fs::file_time_type modified = fs::last_write_time(path, entry_ec);
        // A file whose time cannot be read is still listed, without one; the scan's sorting allows
        // for that.
        if (!entry_ec) entry.modified = modified;
        out.push_back(std::move(entry));
    }
    return out;
}

// Removes every entry equal to the text, case included; a text that is not in the list changes
// nothing.
void remove_string(std::vector<std::string>& list, std::string_view text) {
    std::erase_if(list, [&](const std::string& entry) { return entry == text; });
}

}  // namespace vantorel
