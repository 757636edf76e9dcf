/*
 * Builds the JSON listing of a project and commits the edits of its file. An edit here is a lambda
 * run through edit_project, which hands it the project re-read under the lock; the lambda must
 * work on its parameter `p`, since a change to the captured `project` would be overwritten by the
 * saved copy. An error from the lambda ends the edit before anything is saved. Edits that bring in
 * a file keep it in a vector declared outside the lambda, because the publishing step runs after
 * the save and needs it still alive.
 */
#include "records/project/edits.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

Json project_json(const Project& project) {
    Json documents = Json::array();
    for (std::size_t d = 0; d < project.documents.size(); ++d) {
        const Document& document = project.documents[d];
        Json versions = Json::array();
        for (std::size_t v = 0; v < document.versions.size(); ++v) {
            const Version& version = document.versions[v];
            Json entry = Json::object();
            // Listings count from 1 while the functions here take and return indexes from 0, so
            // the version at index 0 is listed as number 1.
            entry["number"] = v + 1;
            entry["file"] = version.file;
            entry["path"] = display_path(version_path(project, d, v));
            entry["label"] = version.label;
            entry["party"] = version.party;
            entry["date"] = version.date;
            entry["note"] = version.note;
            // Worked out on each call from the project's present party, so changing our party
            // changes this for existing versions without touching them.
            entry["ours"] = is_our_party(project, version.party);
            entry["exists"] = version_file_exists(project, d, v);
            versions.push_back(std::move(entry));
        }
        Json entry = Json::object();
        entry["number"] = d + 1;
        entry["name"] = document.name;
        entry["folder"] = display_path(document_folder_path(project, d));
        entry["versions"] = std::move(versions);
        documents.push_back(std::move(entry));
    }
    Json out = Json::object();
    out["name"] = project.name;
    out["project_file"] = display_path(project.path);
    out["our_party"] = project.our_party;
    out["documents"] = std::move(documents);
    return out;
}

Result<Project> reread_project(const Project& project) {
    auto loaded = load_project(project.path);
    if (loaded) return loaded;
    // With no file there, the edit starts from the caller's project and its save creates the file.
    if (is_absent_path(project.path)) return clone_project(project);
    return loaded;
}

// The save replaces the file by a rename, which needs write permission on the folder and not on
// the file, so a read-only mark has to be looked for here to have any effect.
Status check_project_writable(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // One class of bits decides, the owner's before the group's before the others'. A file of ours
    // with mode 0464 is therefore refused, although its group may write.
    mode_t bit = S_IWOTH;
    if (info.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (info.st_gid == ::getegid())
        bit = S_IWGRP;
    if ((info.st_mode & bit) != 0) return {};
    return fail(fmt::format("cannot write {}: the file is read-only", display_path(path)));
}

Status save_edited_project(Project& project) {
    // Stamped before the write so that the file carries the time. In edit_project this is the
    // re-read copy, so a failed write leaves the caller's stamp alone.
    project.saved = now_utc_text();
    return store_project(project);
}

// The save follows even when the scans find nothing, so each successful call rewrites the file
// with a new time; pick_up_folder_changes looks first to avoid that.
Result<FolderChanges> refresh_project(Project& project, std::string_view suffix) {
    return edit_project(project, [suffix](Project& p) -> Result<FolderChanges> {
        FolderChanges changes;
        for (std::size_t i = 0; i < p.documents.size(); ++i) {
            scan_document_folder(p, i, suffix, changes);
            tidy_pending_copies(p, i);
        }
        return changes;
    });
}

Result<std::optional<FolderChanges>> pick_up_folder_changes(Project& project, std::string_view suffix) {
    // The first scan records its findings in a throwaway clone, so `project` stays unchanged when
    // there is nothing to save.
    Project scanned = clone_project(project);
    FolderChanges found;
    bool unwritten = false;
    for (std::size_t i = 0; i < scanned.documents.size(); ++i) {
        scan_document_folder(scanned, i, suffix, found);
        // A name kept for an output its killed writer never wrote is let go,
        // so that a file saved there later is taken up.
        unwritten = unwritten || !unwritten_kept_names(scanned, i).empty();
    }
    // Two files missing and nothing else gives none and no write; one missing and one added leads
    // to a save, and the result then reports both.
    if (found.added.empty() && found.renamed.empty() && !unwritten) return std::optional<FolderChanges>();
    VANTOREL_ASSIGN_OR_RETURN(auto saved, refresh_project(project, suffix));
    return std::optional<FolderChanges>(std::move(saved));
}

// Changes can be present with nothing added, as after a rename or a kept name let go, so having a
// value is not enough.
bool picked_up_new_files(const std::optional<FolderChanges>& changes) { return changes && !changes->added.empty(); }

Result<NewVersion> commit_new_version(Project& project, std::string_view document, std::string_view file, bool create,
                                      bool ours, VersionFields fields) {
    // The copy stays hidden until the project that records it is saved; an
    // edit that fails drops it.
    std::vector<PendingFile> copied;
    return edit_project(
        project,
        [&](Project& p) -> Result<NewVersion> {
            // Checked before a document is created or a file copied, so a refusal leaves nothing
            // behind. Our party comes from the re-read project and replaces a party given in
            // `fields`.
            if (ours) {
                if (p.our_party.empty())
                    return fail("the project does not say which party we act for; call set_our_party first");
                fields.party = p.our_party;
            }
            auto index = resolve_document(p, document);
            if (!index) {
                if (!create) return std::unexpected(std::move(index.error()));
                index = create_document(p, document);
                if (!index) return std::unexpected(std::move(index.error()));
            }
            // Leftovers of killed adds are dealt with while this edit has no pending copy of its
            // own yet.
            tidy_pending_copies(p, *index);
            auto version = add_version_file(p, *index, fs::path(file), &copied);
            if (!version) return std::unexpected(std::move(version.error()));
            // Taken only after the add, since a version appended to the vector can move the others
            // and leave an earlier reference dangling.
            Version& added = p.documents[*index].versions[*version];
            // A field that is given but empty still replaces the value. When the file was recorded
            // already, the index is that of the existing version, and the fields change that one.
            if (fields.label) added.label = *fields.label;
            if (fields.party) added.party = *fields.party;
            if (fields.date) added.date = *fields.date;
            if (fields.note) added.note = *fields.note;
            return NewVersion{*index, *version};
        },
        [&] { return publish_copies(copied); });
}

Result<std::size_t> commit_new_document(Project& project, std::optional<std::string_view> folder,
                                        std::optional<std::string_view> name) {
    return edit_project(project, [&](Project& p) -> Result<std::size_t> {
        // The folder decides when both are given; the name then only goes along with it.
        if (folder) return add_document_folder(p, fs::path(*folder), name, output_suffix);
        if (name) return create_document(p, *name);
        return fail("give the document's name, or the folder to add as a document");
    });
}

namespace {

// The fields of a working copy's version.
std::size_t mark_working_copy(Project& p, std::size_t document, std::size_t version, std::string_view note) {
    // The date stays as the file gave it. The index is handed back so that callers can return this
    // call's result directly.
    Version& added = p.documents[document].versions[version];
    added.label = "Working copy";
    added.party = p.our_party;
    added.note = std::string(note);
    return version;
}

}  // namespace

Result<std::size_t> commit_working_copy(Project& project, std::size_t document, std::string_view file,
                                        std::string_view note) {
    // A file from elsewhere is copied in, hidden until the project records it.
    std::vector<PendingFile> copied;
    return edit_project(
        project,
        [&](Project& p) -> Result<std::size_t> {
            // The index came from the caller's copy, and the re-read project may hold fewer
            // documents, so it is checked against `p`. The error names the number counted from 1:
            // index 2 is reported as "3".
            if (document >= p.documents.size()) return fail(no_such_document_error(p, std::to_string(document + 1)));
            tidy_pending_copies(p, document);
            auto version = add_version_file(p, document, fs::path(file), &copied);
            if (!version) return version;
            return mark_working_copy(p, document, *version, note);
        },
        [&] { return publish_copies(copied); });
}

Result<WrittenWorkingCopy> write_and_commit_working_copy(
    Project& project, std::size_t document, const std::function<Result<PendingFile>(const Project&)>& write,
    std::string_view note) {
    std::vector<PendingFile> written;
    Result<std::size_t> version = edit_project(
        project,
        [&](Project& p) -> Result<std::size_t> {
            if (document >= p.documents.size()) return fail(no_such_document_error(p, std::to_string(document + 1)));
            tidy_pending_copies(p, document);
            // `write` runs under the lock and sees the re-read project, so other edits wait until
            // it is done.
            VANTOREL_ASSIGN_OR_RETURN(auto file, write(p));
            // Moved out of the lambda before it is recorded, so that the file stays pending
            // through the save and can be published afterwards.
            written.push_back(std::move(file));
            return mark_working_copy(p, document, add_pending_version(p, document, written.back()), note);
        },
        [&] { return publish_copies(written); });
    if (!version) return fail(std::move(version.error()));
    // Success means that the lambda ran to its end and stored one file, so back() is valid here.
    return WrittenWorkingCopy{written.back().target(), *version};
}

Status commit_our_party(Project& project, std::string_view party) {
    return edit_project(project, [&](Project& p) -> Status {
        p.our_party = trim_whitespace(party);
        return {};
    });
}

Status commit_project_setup(Project& project, std::optional<std::string_view> our_party,
                            const std::vector<std::string>& documents) {
    return edit_project(project, [&](Project& p) -> Status {
        if (our_party) p.our_party = trim_whitespace(*our_party);
        for (const std::string& name : documents) {
            // Looked up in `p`, which already holds the documents created earlier in this loop.
            if (resolve_document(p, name)) continue;
            // One name that fails ends the whole edit: neither the party nor the documents created
            // before it reach the project file.
            if (auto created = create_document(p, name); !created) return std::unexpected(std::move(created.error()));
        }
        return {};
    });
}

}  // namespace vantorel
