/*
 * Decides by ownership and write permission which project files found on disk get loaded. The
 * search climbs from a folder to the root, and each listed file must pass checks on itself and on
 * its folder before it is parsed; the app folder is checked last, because its place is known only
 * from the parsed project. A check that cannot be carried out counts as failed, except that a
 * missing app folder is accepted. Resolving a path for other uses stands apart from these checks.
 */
#include "project/trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/file.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

bool own(const struct stat& info) { return info.st_uid == ::geteuid(); }

bool others_may_replace(const struct stat& info) {
    // Anything but a directory fails here, so callers need no type check of their own.
    if (!S_ISDIR(info.st_mode)) return true;
    // The owner of a folder may always rename what it holds; root may anyway.
    if (!own(info) && info.st_uid != 0) return true;
    // The sticky bit leaves an entry to its owner, the folder's and root.
    return (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0;
}

// Stricter than the test above: a root-owned folder passes there, but here only when the process
// itself runs as root.
bool own_guarded_folder(const struct stat& info) { return own(info) && !others_may_replace(info); }

// The path lies in the folder or is the folder (both canonical).
bool lies_in(const fs::path& path, const fs::path& folder) {
    // Compares whole components, so /a/bc does not lie in /a/b, although its text begins the same
    // way.
    auto part = path.begin();
    for (const fs::path& step : folder) {
        if (part == path.end() || *part != step) return false;
        ++part;
    }
    return true;
}

// A link at the end of the app folder's path: this user's, ending in a
// folder inside the project's folder.
bool believed_link(const fs::path& link, const struct stat& info, const fs::path& project_folder) {
    if (!own(info)) return false;
    std::error_code error;
    // canonical() needs the target to exist, so a dangling link ends in an error and is refused.
    const fs::path target = fs::canonical(link, error);
    if (error) return false;
    const fs::path matter = fs::canonical(project_folder, error);
    if (error || !lies_in(target, matter)) return false;
    // The info passed in describes the link itself; the folder it reaches needs its own stat.
    struct stat reached {};
    return ::stat(target.c_str(), &reached) == 0 && own_guarded_folder(reached);
}

// Enough for any chain of links a person makes; a loop ends here.
constexpr int kLinkHops = 40;

}  // namespace

bool others_may_replace_entries(const fs::path& folder) {
    struct stat info {};
    // A bare file name has an empty parent path, which stands for the current folder. A folder
    // that cannot be examined counts as replaceable.
    return ::stat((folder.empty() ? fs::path(".") : folder).c_str(), &info) != 0 || others_may_replace(info);
}

bool app_folder_believed(const Project& project) {
    const fs::path folder = project_folder(project) / app_folder_name;
    struct stat info {};
    // lstat shows a link as a link, so the next line can send it through the stricter link test.
    // Only ENOENT means there is no folder yet; any other failure refuses.
    if (::lstat(folder.c_str(), &info) != 0) return errno == ENOENT;
    if (S_ISLNK(info.st_mode)) return believed_link(folder, info, project_folder(project));
    return own_guarded_folder(info);
}

std::optional<Project> load_found_project(const fs::path& file, std::vector<std::string>* warnings) {
    struct stat info {};
    // Because lstat does not follow links, a symbolic link is not a regular file here and is
    // refused.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !own(info) || (info.st_mode & S_IWOTH) != 0)
        return std::nullopt;
    if (others_may_replace_entries(file.parent_path())) return std::nullopt;
    // Tested before loading so that an oversized file is never parsed. This is the only refusal
    // that leaves a warning.
    if (static_cast<std::uint64_t>(info.st_size) > project_file_limit) {
        if (warnings)
            warnings->push_back(fmt::format("warning: ignored the project file {}: larger than {} bytes",
                                            display_path(file), project_file_limit));
        return std::nullopt;
    }
    Result<Project> project = load_project(file);
    if (!project || !app_folder_believed(*project)) return std::nullopt;
    return std::move(*project);
}

// Follows links at the last component one hop at a time, so a path that does not exist yet, or a
// dangling link, still resolves to the place it names.
fs::path resolved_path(const fs::path& path) {
    std::error_code error;
    fs::path at = fs::absolute(path, error);
    if (error) return path.lexically_normal();
    for (int hop = 0; hop < kLinkHops; ++hop) {
        const fs::path name = at.filename();
        // Such an ending names no entry within its parent, so the call after the loop resolves the
        // whole path instead.
        if (name.empty() || name == "." || name == "..") break;
        const fs::path folder = fs::weakly_canonical(at.parent_path(), error);
        if (error) break;
        at = folder / name;
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        const fs::path target = fs::read_symlink(at, error);
        if (error) return at;
        // A relative target counts from the link's own folder: /w/a pointing to ../x/b becomes
        // /w/../x/b, and the next hop turns it into /x/b.
        at = target.is_absolute() ? target : folder / target;
    }
    // Reached by the breaks above or when the hops run out, as in a loop of links.
    const fs::path canonical = fs::weakly_canonical(at, error);
    return error ? at.lexically_normal() : canonical;
}

std::vector<Project> found_projects_from(const fs::path& start) {
    std::vector<Project> projects;
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(start.empty() ? fs::path(".") : start, error), error);
    if (error) return projects;
    for (;; folder = folder.parent_path()) {
        if (Result<std::vector<fs::path>> files = list_project_files(folder))
            for (const fs::path& file : *files)
                if (std::optional<Project> project = load_found_project(file)) projects.push_back(std::move(*project));
        // The root is its own parent; testing this after the listing lets the root folder be
        // searched too.
        if (folder == folder.parent_path()) break;
    }
    return projects;
}

}  // namespace vantorel
