#include "records/project/trust.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "records/project/storage.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> canonical_path(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return canonical;
}

// The first version of the project that is this file.
bool holds_version(const Project& project, const fs::path& canonical_document) {
    for (std::size_t d = 0; d < project.documents.size(); ++d) {
        for (std::size_t v = 0; v < project.documents[d].versions.size(); ++v) {
            const std::optional<fs::path> version = canonical_path(version_path(project, d, v));
            if (version && *version == canonical_document) return true;
        }
    }
    return false;
}

// The project files a folder lists, in listing order; a folder that cannot
// be listed gives none.
std::vector<fs::path> project_entries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& entry = it->path();
        // Byte for byte: "x.VANTOREL" is no project file here.
        if (entry.extension().native() != "." + std::string(project_file_extension)) continue;
        std::error_code type_error;
        if (it->is_directory(type_error)) continue;
        entries.push_back(entry);
    }
    return entries;
}

bool own(const struct stat& info) { return info.st_uid == ::geteuid(); }

bool others_may_replace(const struct stat& info) {
    if (!S_ISDIR(info.st_mode)) return true;
    // The owner of a folder may always rename what it holds; root may anyway.
    if (!own(info) && info.st_uid != 0) return true;
    // The sticky bit leaves an entry to its owner, the folder's and root.
    return (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0;
}

// Why the folder (its attributes given) is not one of this user's whose
// entries no one else may replace; none when it is. `what` names it.
std::optional<std::string> folder_doubt(const struct stat& info, std::string_view what) {
    if (!S_ISDIR(info.st_mode)) return fmt::format("{} is not a folder", what);
    if (!own(info)) return fmt::format("{} belongs to another user", what);
    if (others_may_replace(info)) return fmt::format("anyone may replace what {} holds", what);
    return std::nullopt;
}

// The path lies in the folder or is the folder (both canonical).
bool lies_in(const fs::path& path, const fs::path& folder) {
    auto part = path.begin();
    for (const fs::path& step : folder) {
        if (part == path.end() || *part != step) return false;
        ++part;
    }
    return true;
}

// Why a link at the end of the app folder's path is not believed: it must
// be this user's, ending in a folder inside the project's folder, of this
// user's. None when it is believed.
std::optional<std::string> link_doubt(const fs::path& link, const struct stat& info, const fs::path& project_folder) {
    const std::string shown = display_path(link);
    if (!own(info)) return fmt::format("its app folder {} is a link of another user", shown);
    std::error_code error;
    const fs::path target = fs::canonical(link, error);
    if (error) return fmt::format("its app folder {} is a link that leads nowhere", shown);
    if (std::optional<std::string> out = app_folder_link_out(project_folder)) return out;
    struct stat reached {};
    if (::stat(target.c_str(), &reached) != 0)
        return fmt::format("its app folder {} leads to {}, which cannot be looked at", shown, display_path(target));
    return folder_doubt(reached, fmt::format("the folder {} its app folder {} leads to", display_path(target), shown));
}

// Enough for any chain of links a person makes; a loop ends here.
constexpr int kLinkHops = 40;

}  // namespace

std::optional<std::string> app_folder_link_out(const fs::path& project_folder) {
    const fs::path folder = (project_folder.empty() ? fs::path(".") : project_folder) / app_folder_name;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
    // Where a write through it would land, also when nothing is there yet.
    const fs::path target = resolved_path(folder);
    const fs::path matter = resolved_path(folder.parent_path());
    if (lies_in(target, matter)) return std::nullopt;
    return fmt::format(
        "{} is a link to {}, out of the matter folder {}; the project's own files are kept only in "
        "its matter folder",
        display_path(folder), display_path(target), display_path(matter));
}

namespace {

// Why an entry below the app folder may not be believed: another user's,
// writable by all, a folder whose entries others may replace, or, read by
// the app, a link out of the matter folder. None when it may.
std::optional<std::string> entry_doubt(const fs::path& entry, const struct stat& info, const fs::path& matter,
                                       bool read_by_the_app) {
    const std::string shown = display_path(entry);
    if (!own(info)) return fmt::format("{} in its app folder belongs to another user", shown);
    if (S_ISLNK(info.st_mode)) {
        // Only the entries the app reads and writes through lead anywhere.
        if (!read_by_the_app) return std::nullopt;
        const fs::path target = resolved_path(entry);
        if (!lies_in(target, matter))
            return fmt::format("{} in its app folder is a link to {}, out of the matter folder {}", shown,
                               display_path(target), display_path(matter));
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        if (others_may_replace(info)) return fmt::format("anyone may replace what {} in its app folder holds", shown);
        return std::nullopt;
    }
    if ((info.st_mode & S_IWOTH) != 0) return fmt::format("anyone may write {} in its app folder", shown);
    return std::nullopt;
}

// app_folder_doubt for the project in the folder, then the same of every
// entry below the app folder (issues, reviews, comment files), so that no
// file of another user's is read as the project's nor written through.
std::optional<std::string> app_folder_doubt_at(const fs::path& project_folder) {
    const fs::path folder = project_folder / app_folder_name;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return fmt::format("its app folder {} cannot be looked at", display_path(folder));
    }
    if (S_ISLNK(info.st_mode)) {
        if (std::optional<std::string> doubt = link_doubt(folder, info, project_folder)) return doubt;
    } else if (std::optional<std::string> doubt =
                   folder_doubt(info, fmt::format("its app folder {}", display_path(folder)))) {
        return doubt;
    }
    const fs::path matter = resolved_path(project_folder);
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat entry {};
        if (::lstat(it->path().c_str(), &entry) != 0) continue;  // gone since it was listed
        // The issues file, the reviews folder and all it holds.
        const fs::path below = it->path().lexically_relative(folder);
        const bool read_by_the_app = below == "issues.json" || *below.begin() == "reviews";
        if (std::optional<std::string> doubt = entry_doubt(it->path(), entry, matter, read_by_the_app)) return doubt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> folder_mode_doubt(uid_t owner, mode_t mode, uid_t user, bool group_shared) {
    // The superuser may add files anywhere anyway.
    if (owner != user && owner != 0) return std::string("it belongs to another user");
    if ((mode & S_IWOTH) != 0) return std::string("anyone may add files to it");
    if ((mode & S_IWGRP) != 0 && group_shared) return std::string("others of its group may add files to it");
    return std::nullopt;
}

namespace {

// A group of the owner's alone: the one made for the owner (its name, the
// owner's first group) that lists no other member.
bool owners_own_group(gid_t group, uid_t owner) {
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* found_user = nullptr;
    if (::getpwuid_r(owner, &user, buffer.data(), buffer.size(), &found_user) != 0 || !found_user) return false;
    if (user.pw_gid != group) return false;
    const std::string name = user.pw_name;
    std::vector<char> group_buffer(65536);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(group, &entry, group_buffer.data(), group_buffer.size(), &found) != 0 || !found) return false;
    if (name != entry.gr_name) return false;
    for (char** member = entry.gr_mem; member && *member; ++member)
        if (name != *member) return false;
    return true;
}

}  // namespace

std::optional<std::string> document_folder_doubt(const fs::path& folder) {
    struct stat info {};
    if (::stat((folder.empty() ? fs::path(".") : folder).c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return std::string("it cannot be looked at");
    }
    if (!S_ISDIR(info.st_mode)) return std::string("it is not a folder");
    const bool group_shared = (info.st_mode & S_IWGRP) != 0 && !owners_own_group(info.st_gid, info.st_uid);
    return folder_mode_doubt(info.st_uid, info.st_mode, ::geteuid(), group_shared);
}

std::optional<fs::path> store_around(const fs::path& folder) {
    const fs::path resolved = resolved_path(folder);
    fs::path at;
    for (const fs::path& part : resolved) {
        at /= part;
        if (equal_ignoring_ascii_case(display_path(part), app_folder_name)) return at;
    }
    return std::nullopt;
}

std::optional<std::string> document_folder_around(const fs::path& folder) {
    const fs::path at = resolved_path(folder);
    for (const Project& project : found_projects_from(at)) {
        const fs::path matter = resolved_path(project_folder(project));
        for (std::size_t d = 0; d < project.documents.size(); ++d) {
            const fs::path documents = resolved_path(document_folder_path(project, d));
            if (documents == at)
                return fmt::format("{} is the folder of the document {} of the project {}", display_path(folder),
                                   project.documents[d].name, display_path(project.path));
            if (documents != matter && lies_in(at, documents))
                return fmt::format("{} lies in {}, the folder of the document {} of the project {}",
                                   display_path(folder), display_path(documents), project.documents[d].name,
                                   display_path(project.path));
        }
    }
    return std::nullopt;
}

std::optional<std::string> store_refusal(const fs::path& folder) {
    const std::optional<fs::path> store = store_around(folder);
    if (!store) return std::nullopt;
    if (*store == resolved_path(folder))
        return fmt::format("{} is the folder where a project keeps its own files", display_path(folder));
    return fmt::format("{} lies in {}, where a project keeps its own files", display_path(folder),
                       display_path(*store));
}

Status check_document_folder(const Project& project, std::size_t document) {
    const fs::path folder = document_folder_path(project, document);
    if (std::optional<std::string> doubt = document_folder_doubt(folder))
        return fail(fmt::format("the document folder {} of {} is not believed: {}", display_path(folder),
                                project.documents[document].name, *doubt));
    return {};
}

std::vector<std::string> doubted_document_folders(const Project& project) {
    std::vector<std::string> doubted;
    for (std::size_t d = 0; d < project.documents.size(); ++d) {
        const fs::path folder = document_folder_path(project, d);
        if (std::optional<std::string> doubt = document_folder_doubt(folder))
            doubted.push_back(
                fmt::format("did not look for new files in {}, the folder of {}, which is not believed: {}",
                            display_path(folder), project.documents[d].name, *doubt));
    }
    return doubted;
}

std::optional<std::string> app_folder_doubt(const Project& project) {
    return app_folder_doubt_at(project_folder(project));
}

std::optional<std::string> project_folder_doubt(const fs::path& project_file) {
    const fs::path folder = project_file.parent_path().empty() ? fs::path(".") : project_file.parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return fmt::format("its folder {} cannot be looked at", display_path(folder));
    if (others_may_replace(info)) {
        if (!own(info) && info.st_uid != 0)
            return fmt::format("its folder {} belongs to another user", display_path(folder));
        return fmt::format("anyone may replace what its folder {} holds", display_path(folder));
    }
    return app_folder_doubt_at(folder);
}

std::optional<Project> load_found_project(const fs::path& file, std::vector<std::string>* warnings) {
    const auto ignored = [&](const std::string& why) -> std::optional<Project> {
        if (warnings)
            warnings->push_back(fmt::format("warning: ignored the project file {}: {}", display_path(file), why));
        return std::nullopt;
    };
    struct stat info {};
    // Gone since the folder was listed: nothing to tell.
    if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
    if (S_ISLNK(info.st_mode)) return ignored("it is a link, which is not followed");
    if (!S_ISREG(info.st_mode)) return ignored("it is not a regular file");
    if (!own(info)) return ignored("it belongs to another user");
    if ((info.st_mode & S_IWOTH) != 0) return ignored("anyone may write it");
    if (static_cast<std::uint64_t>(info.st_size) > project_file_limit)
        return ignored(fmt::format("larger than {} bytes", project_file_limit));
    // Before load_project, which refuses the same in words of its own.
    if (std::optional<std::string> doubt = project_folder_doubt(file)) return ignored(*doubt);
    Result<Project> project = load_project(file);
    if (!project) return ignored(project.error().to_string());
    return std::move(*project);
}

fs::path resolved_path(const fs::path& path) {
    std::error_code error;
    fs::path at = fs::absolute(path, error);
    if (error) return path.lexically_normal();
    for (int hop = 0; hop < kLinkHops; ++hop) {
        const fs::path name = at.filename();
        if (name.empty() || name == "." || name == "..") break;
        const fs::path folder = fs::weakly_canonical(at.parent_path(), error);
        if (error) break;
        at = folder / name;
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        const fs::path target = fs::read_symlink(at, error);
        if (error) return at;
        at = target.is_absolute() ? target : folder / target;
    }
    const fs::path canonical = fs::weakly_canonical(at, error);
    return error ? at.lexically_normal() : canonical;
}

std::vector<Project> found_projects_from(const fs::path& start, std::vector<std::string>* warnings) {
    std::vector<Project> projects;
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(start.empty() ? fs::path(".") : start, error), error);
    if (error) return projects;
    for (;; folder = folder.parent_path()) {
        if (Result<std::vector<fs::path>> files = list_project_files(folder))
            for (const fs::path& file : *files)
                if (std::optional<Project> project = load_found_project(file, warnings))
                    projects.push_back(std::move(*project));
        if (folder == folder.parent_path()) break;
    }
    return projects;
}

std::optional<Project> find_enclosing_project(const fs::path& document, std::vector<std::string>* warnings) {
    const std::optional<fs::path> canonical = canonical_path(document);
    if (!canonical) return std::nullopt;
    for (fs::path folder = canonical->parent_path();; folder = folder.parent_path()) {
        for (const fs::path& entry : project_entries(folder)) {
            std::optional<Project> project = load_found_project(entry, warnings);
            if (project && holds_version(*project, *canonical)) return std::move(*project);
        }
        if (folder == folder.parent_path()) return std::nullopt;
    }
}

std::optional<fs::path> reviews_folder_of(const fs::path& file, std::vector<std::string>* warnings) {
    if (std::optional<Project> project = find_enclosing_project(file, warnings)) return reviews_dir(*project);
    return default_reviews_dir();
}

}  // namespace vantorel
