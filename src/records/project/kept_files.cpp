/*
 * Tells from the names in a path whether it leads to one of the app's kept files, and lists the
 * kept files found on disk. The name test runs on the path as written, then on what resolved_path
 * makes of it. The listings walk folders with error codes, so a folder that cannot be opened adds
 * nothing instead of throwing.
 */
#include "records/project/kept_files.h"

#include <system_error>

#include "records/project/trust.h"
#include "records/review/review.h"
#include "records/text_comments/comment_file.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The folder test comes first, so "a/.vantorel/b.vantorel" is reported as the app's own file and
// not as a project file.
std::optional<std::string_view> kind_from_names(const fs::path& path) {
    // Case does not count, as on the file systems of the users' machines.
    for (const fs::path& part : path)
        if (equal_ignoring_ascii_case(part.native(), app_folder_name)) return "one of the app's own files";
    const std::string name = path.filename().native();
    if (is_project_file(path)) return "a project file";
    if (is_comment_file_name(name)) return "a comment file";
    if (is_review_file_name(name)) return "a review file";
    return std::nullopt;
}

bool regular_file(const fs::directory_entry& entry) {
    std::error_code error;
    // is_regular_file looks through a link at its target, so the second test is what keeps out a
    // link to a regular file.
    return entry.is_regular_file(error) && !entry.is_symlink(error);
}

}  // namespace

std::optional<std::string_view> kept_file_kind(const fs::path& path) {
    if (std::optional<std::string_view> kind = kind_from_names(path.lexically_normal())) return kind;
    return kind_from_names(resolved_path(path));
}

std::vector<fs::path> kept_files_of(const Project& project) {
    std::vector<fs::path> files;
    std::error_code error;
    if (fs::is_regular_file(project.path, error)) files.push_back(project.path);
    fs::recursive_directory_iterator it(project_folder(project) / app_folder_name, error);
    // A failed step sets the error and ends the walk; what was gathered until then is returned.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (regular_file(*it)) files.push_back(it->path());
    return files;
}

std::vector<fs::path> kept_files_in(const fs::path& reviews_folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(reviews_folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().native();
        if ((is_comment_file_name(name) || is_review_file_name(name)) && regular_file(*it)) files.push_back(it->path());
    }
    return files;
}

}  // namespace vantorel
