/*
 * Opens and creates projects, adds versions to them and words the results for the front ends.
 * Opening loads the project, takes up what changed in its folders and, on request, checks the
 * issues when new files came in. Creating notes the state of the folders beforehand, so that a
 * failure at either writing step can take back what was made. Adding a version commits it and then
 * checks the issues, whose failure travels inside the result. The text and JSON functions only
 * read the project, turning its zero-based indexes into numbers from 1.
 */
#include "operations/project.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "base/file.h"
#include "base/time.h"
#include "operations/issues.h"
#include "package/package.h"
#include "project/versions.h"

namespace vantorel {

Result<OpenedProject> open_project(const std::filesystem::path& path, bool check_issues) {
    auto project = load_project(path);
    if (!project) return fail(std::move(project.error()));
    auto changes = pick_up_folder_changes(*project);
    if (!changes) return fail(std::move(changes.error()));
    // The project moves into the result before the issue check, which therefore has to read it
    // from there and not from the emptied local.
    OpenedProject opened{std::move(*project), std::move(*changes), std::nullopt};
    // Issues follow their clauses into the files picked up; a failure here
    // is the caller's to tell or to drop.
    if (check_issues && picked_up_new_files(opened.changes)) opened.issues = load_checked_issues(opened.project);
    return opened;
}

// Renames are told before additions. An entry whose document index is out of range, or whose file
// no version holds, gives no note instead of an error.
std::vector<std::string> picked_up_notes(const Project& project, const std::optional<FolderChanges>& changes) {
    std::vector<std::string> notes;
    if (!changes) return notes;
    const auto version_of = [&](std::size_t d, const std::string& file) -> std::optional<std::size_t> {
        const std::vector<Version>& versions = project.documents[d].versions;
        // The test reads v before lowering it, so three versions are tried as 2, 1, 0 and an empty
        // list is never indexed. Going backwards, the newest version wins when several name the
        // same file.
        for (std::size_t v = versions.size(); v-- > 0;)
            if (versions[v].file == file) return v;
        return std::nullopt;
    };
    for (const FolderChanges::Renamed& renamed : changes->renamed)
        if (renamed.document < project.documents.size())
            if (const auto v = version_of(renamed.document, renamed.new_file))
                notes.push_back(fmt::format("Followed {} to {}", version_display_name(project, renamed.document, *v),
                                            display_path(version_path(project, renamed.document, *v))));
    for (const FolderChanges::Added& added : changes->added)
        if (added.document < project.documents.size())
            if (const auto v = version_of(added.document, added.file))
                notes.push_back(fmt::format("Found {} as {}", display_path(version_path(project, added.document, *v)),
                                            version_display_name(project, added.document, *v)));
    return notes;
}

namespace {

// The folders a new project creates: its matter folder and the missing
// ones above it, and the entries its matter folder held before.
struct FoldersMade {
    std::vector<std::filesystem::path> missing{};  // the deepest first
    // Kept as bare file names, so that the cleanup can compare them with a later listing of the
    // same folder.
    std::vector<std::filesystem::path> entries{};
    std::filesystem::path folder{};
};

// Must run before anything is created, since the cleanup takes whatever differs from this record
// as new. With /a present and /a/b/c requested, the missing folders are /a/b/c and then /a/b.
FoldersMade folders_to_make(const std::filesystem::path& folder) {
    FoldersMade made{{}, {}, folder};
    std::error_code ec;
    for (std::filesystem::path at = std::filesystem::absolute(folder, ec); !ec && !at.empty(); at = at.parent_path()) {
        // The climb ends at the first path that exists, or at the root, which is its own parent
        // and would otherwise repeat forever.
        if (!is_absent_path(at) || at == at.parent_path()) break;
        made.missing.push_back(at);
    }
    // A folder that does not exist yet sets the error code and skips the loop, leaving no entries,
    // so everything found there later counts as added.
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
    // The new entries are listed in full before any is removed, because deleting while a directory
    // iterator runs leaves it unspecified what the iterator still shows.
    std::vector<std::filesystem::path> added;
    for (auto it = std::filesystem::directory_iterator(made.folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (std::find(made.entries.begin(), made.entries.end(), it->path().filename()) == made.entries.end())
            added.push_back(it->path());
    for (const std::filesystem::path& path : added) {
        std::error_code ignored;
        // The status is that of the entry itself, so a symbolic link to a folder does not pass for
        // a folder and stays.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored)) &&
            std::filesystem::is_empty(path, ignored))
            std::filesystem::remove(path, ignored);
    }
    for (const std::filesystem::path& folder : made.missing) {
        std::error_code ignored;
        // Going from the deepest folder up, each parent can only be empty once its child is gone.
        // The first folder that holds something, or cannot be read, ends the walk, as those above
        // it hold it in turn.
        if (!std::filesystem::is_empty(folder, ignored) || ignored) break;
        std::filesystem::remove(folder, ignored);
    }
}

}  // namespace

// Works in the order name, checks, folder record, project file, then party and documents. Only the
// last two steps write, and each undoes the earlier work when it fails.
Result<Project> create_project(const NewProject& request) {
    std::string name;
    if (request.name) {
        name = *request.name;
    } else {
        auto from_folder = project_name_from_folder(request.folder);
        if (!from_folder) return fail(std::move(from_folder.error()));
        name = std::move(*from_folder);
    }
    // Every name is checked before anything is written: a refusal must leave
    // no project file behind for a retry to trip over.
    for (const std::string& document : request.documents)
        if (Status checked = check_document_name(document); !checked) return fail(std::move(checked.error()));
    // What a failure takes back: the folders that did not exist before.
    const FoldersMade made = folders_to_make(request.folder);
    // A project without a party or documents is complete after this step; the setup below is
    // skipped for it.
    auto created = create_project_file(request.folder, name);
    if (!created) {
        remove_folders_made(made);
        return fail(std::move(created.error()));
    }
    if (request.our_party || !request.documents.empty()) {
        // Stays empty when the request names no party, which keeps "not given" distinct from an
        // empty name.
        std::optional<std::string_view> party;
        if (request.our_party) party = *request.our_party;
        if (Status set = commit_project_setup(*created, party, request.documents); !set) {
            std::error_code ignored;
            // The project file has to go first: while it lies in the matter folder, that folder is
            // not empty and the cleanup would leave it and its parents standing.
            std::filesystem::remove(created->path, ignored);
            remove_folders_made(made);
            return fail(std::move(set.error()));
        }
    }
    return created;
}

// Lists each document with its versions beneath it, oldest index first. A second and last version
// might read "   v2 Second draft · Buyer  [b.docx]  (latest)"; an empty party or date drops out
// together with its separator.
std::string project_text(const Project& project) {
    std::string text;
    if (!project.our_party.empty()) text += fmt::format("  We act for {}\n", project.our_party);
    if (project.documents.empty()) return text + "  (no documents yet)\n";
    for (std::size_t d = 0; d < project.documents.size(); ++d) {
        const Document& document = project.documents[d];
        text += fmt::format("{}. {} ({}/)\n", d + 1, document.name, document.folder);
        for (std::size_t v = 0; v < document.versions.size(); ++v) {
            const Version& version = document.versions[v];
            text += fmt::format("   v{} {}", v + 1, version.label);
            if (!version.party.empty()) text += fmt::format(" · {}", version.party);
            if (!version.date.empty()) text += fmt::format(" · {}", version.date);
            text += fmt::format("  [{}]", version.file);
            // A missing file is told before the latest mark, so a newest version whose file is
            // gone shows only "(missing)".
            if (!version_file_exists(project, d, v))
                text += "  (missing)";
            else if (v + 1 == document.versions.size())
                text += "  (latest)";
            text += "\n";
        }
    }
    return text;
}

// The date and the file's kind are both checked ahead of the commit, so a refusal on either adds
// no version.
Result<AddedVersion> add_project_version(Project& project, VersionRequest request) {
    if (request.fields.date)
        if (Status date = check_calendar_date(*request.fields.date); !date)
            return fail(std::move(date.error())
                            .context(fmt::format("date {} is not of the form YYYY-MM-DD", *request.fields.date)));
    // A file named like a document must open as one of its kind, or every
    // later comparison of the version fails.
    if (auto kind = document_file_kind(std::filesystem::path(request.file)); !kind)
        return fail(std::move(kind.error()));
    // The fields are moved away here, which is why the date check that reads them has to stand
    // above.
    auto added = commit_new_version(project, request.document, request.file, request.create_document, request.ours,
                                    std::move(request.fields));
    if (!added) return fail(std::move(added.error()));
    // The version is already committed at this point, so a failed issue check is carried in the
    // result and does not turn the addition into an error.
    return AddedVersion{added->document, added->version, load_checked_issues(project)};
}

nlohmann::ordered_json added_version_json(const Project& project, const AddedVersion& added) {
    nlohmann::ordered_json issues;
    // "issues" holds the check's report, or, when the check failed, an object with nothing but an
    // "errors" array of one message; the version's own keys are given either way.
    if (added.issues) {
        issues = check_report_json(added.issues->report, added.issues->list, project);
    } else {
        issues = nlohmann::ordered_json::object();
        issues["errors"] = nlohmann::ordered_json::array({added.issues.error().to_string()});
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // An index outside the documents throws here, as at() checks its range.
    json["document"] = project.documents.at(added.document).name;
    json["number"] = added.version + 1;
    json["title"] = version_display_name(project, added.document, added.version);
    json["path"] = display_path(version_path(project, added.document, added.version));
    json["versions"] = project.documents.at(added.document).versions.size();
    json["issues"] = std::move(issues);
    return json;
}

Printout added_version_text(const Project& project, const AddedVersion& added) {
    Printout printed = issue_check_text(added.issues);
    // The issue text is produced first and the "Added" line put in front of it, so the reader sees
    // the addition before what it flagged; warnings on standard error stay as they were.
    printed.out = fmt::format("Added {} as {}\n", display_path(version_path(project, added.document, added.version)),
                              version_display_name(project, added.document, added.version)) +
                  printed.out;
    return printed;
}

std::string added_document_text(const Project& project, std::size_t document) {
    const Document& added = project.documents.at(document);
    const std::size_t count = added.versions.size();
    // No versions add nothing, one gives ", 1 version" and three give ", 3 versions".
    const std::string versions = count == 0   ? std::string()
                                 : count == 1 ? std::string(", 1 version")
                                              : fmt::format(", {} versions", count);
    return fmt::format("Added {} (folder {}){}\n", added.name, display_path(document_folder_path(project, document)),
                       versions);
}

std::string our_party_text(const Project& project) {
    if (project.our_party.empty()) return fmt::format("{}: the party we act for is not set\n", project.name);
    return fmt::format("{}: we act for {}\n", project.name, project.our_party);
}

}  // namespace vantorel
