#include "use_cases/project_case/project_case.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "office/package/package.h"
#include "records/issues/issue_edits.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "use_cases/issues_case/carry_over.h"

namespace vantorel {

namespace {

std::vector<std::string> doubted_folder_warnings(const Project& project) {
    std::vector<std::string> warnings = doubted_document_folders(project);
    for (std::string& warning : warnings) warning.insert(0, "warning: ");
    return warnings;
}

}  // namespace

Result<OpenedProject> open_project(const std::filesystem::path& path, bool check_issues) {
    auto project = load_project(path);
    if (!project) return fail(std::move(project.error()));
    std::vector<std::string> doubted = doubted_folder_warnings(*project);
    auto changes = pick_up_folder_changes(*project);
    if (!changes) {
        OpenedProject unscanned{std::move(*project), std::nullopt, std::nullopt};
        unscanned.unrecorded =
            fmt::format("warning: could not record the new files of the project: {}", changes.error().to_string());
        unscanned.doubted_folders = std::move(doubted);
        return unscanned;
    }
    OpenedProject opened{std::move(*project), std::move(*changes), std::nullopt};
    opened.doubted_folders = std::move(doubted);
    // Issues follow their clauses into the files picked up; a failure here
    // is the caller's to tell or to drop.
    if (check_issues && picked_up_new_files(opened.changes)) opened.issues = load_checked_issues(opened.project);
    return opened;
}

namespace {

// The folders a new project creates: its matter folder and the missing
// ones above it, and the entries its matter folder held before.
struct FoldersMade {
    std::vector<std::filesystem::path> missing{};  // the deepest first
    std::vector<std::filesystem::path> entries{};
    std::filesystem::path folder{};
};

FoldersMade folders_to_make(const std::filesystem::path& folder) {
    FoldersMade made{{}, {}, folder};
    std::error_code ec;
    for (std::filesystem::path at = std::filesystem::absolute(folder, ec); !ec && !at.empty(); at = at.parent_path()) {
        if (!is_absent_path(at) || at == at.parent_path()) break;
        made.missing.push_back(at);
    }
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        made.entries.push_back(it->path().filename());
    return made;
}

// Removes what a failed creation left: the empty folders it made in the
// matter folder (its documents' folders), then the folders that were
// missing, as far as they are empty. Nothing anyone else put there goes.
void remove_folders_made(const FoldersMade& made) {
    std::error_code ec;
    std::vector<std::filesystem::path> added;
    for (auto it = std::filesystem::directory_iterator(made.folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (std::find(made.entries.begin(), made.entries.end(), it->path().filename()) == made.entries.end())
            added.push_back(it->path());
    for (const std::filesystem::path& path : added) {
        std::error_code ignored;
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored)) &&
            std::filesystem::is_empty(path, ignored))
            std::filesystem::remove(path, ignored);
    }
    for (const std::filesystem::path& folder : made.missing) {
        std::error_code ignored;
        if (!std::filesystem::is_empty(folder, ignored) || ignored) break;
        std::filesystem::remove(folder, ignored);
    }
}

}  // namespace

Result<Project> create_project(const NewProject& request) {
    std::string name;
    if (request.name) {
        name = *request.name;
    } else {
        VANTOREL_ASSIGN_OR_RETURN(auto from_folder, project_name_from_folder(request.folder));
        name = std::move(from_folder);
    }
    // A project's store and a document's folder hold files the app and
    // scans read as their own: no project starts in them.
    if (std::optional<std::string> store = store_refusal(request.folder))
        return fail(fmt::format("{}; start the project in a folder of its own", *store));
    if (std::optional<std::string> inside = document_folder_around(request.folder))
        return fail(fmt::format("{}; start the project in a folder of its own", *inside));
    // Every name is checked before anything is written: a refusal must leave
    // no project file behind for a retry to trip over.
    for (const std::string& document : request.documents) VANTOREL_TRY(check_document_name(document));
    // What a failure takes back: the folders that did not exist before.
    const FoldersMade made = folders_to_make(request.folder);
    auto created = create_project_file(request.folder, name);
    if (!created) {
        remove_folders_made(made);
        return fail(std::move(created.error()));
    }
    if (request.our_party || !request.documents.empty()) {
        std::optional<std::string_view> party;
        if (request.our_party) party = *request.our_party;
        if (Status set = commit_project_setup(*created, party, request.documents); !set) {
            std::error_code ignored;
            std::filesystem::remove(created->path, ignored);
            remove_folders_made(made);
            return fail(std::move(set.error()));
        }
    }
    return created;
}

Result<AddedVersion> add_project_version(Project& project, VersionRequest request) {
    if (request.fields.date)
        if (Status date = check_calendar_date(*request.fields.date); !date)
            return fail(std::move(date.error())
                            .context(fmt::format("date {} is not of the form YYYY-MM-DD", *request.fields.date)));
    // A file named like a document must open as one of its kind, or every
    // later comparison of the version fails.
    VANTOREL_TRY(document_file_kind(std::filesystem::path(request.file)));
    VANTOREL_ASSIGN_OR_RETURN(
        auto added, commit_new_version(project, request.document, request.file, request.create_document, request.ours,
                                       std::move(request.fields)));
    return AddedVersion{added.document, added.version, load_checked_issues(project)};
}

Result<ChosenVersions> choose_compared_versions(const Project& project, std::size_t document,
                                                const std::optional<std::string>& from,
                                                const std::optional<std::string>& to) {
    VANTOREL_ASSIGN_OR_RETURN(auto revised, resolve_version_name(project, document, to.value_or("latest")));
    VANTOREL_ASSIGN_OR_RETURN(auto original,
                              resolve_original_version(project, document, from.value_or("base"), revised));
    if (original == revised) return fail("choose two different versions to compare");
    return ChosenVersions{
        {document, original, revised},
        passed_over_in_choice(project, document, original, revised, is_base_word(from.value_or("base")),
                              is_version_keyword(to.value_or("latest")))};
}

}  // namespace vantorel
