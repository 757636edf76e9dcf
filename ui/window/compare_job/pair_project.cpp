/*
 * Tells which project a document belongs to and, from that, which folders a compare job uses for
 * its review and comments. `find_version_in_project` is the base: it matches a path against the
 * versions a loaded project records, and the folder choice and the checks build on it.
 * `project_for_path` instead searches the disk upwards from the document, and `project_of_request`
 * tries it for the original and then the revised document.
 */
#include "ui/window/compare_job/pair_project.h"

#include <system_error>

#include "records/project/documents.h"
#include "records/project/storage.h"
#include "records/project/trust.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/utf8.h"
#include "ui/window/compare_job/slot_checks.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The folders whose project a loose document falls back on: its own, its
// parent and its grandparent.
constexpr int kFallbackLevels = 3;

}  // namespace

std::optional<ProjectVersion> find_version_in_project(const Project& project, const fs::path& path) {
    // "/" and "\" both end the folder, as in the path rules the slots go by:
    // a version's file name never holds either, so the part after the last
    // one is the only name that can match.
    const std::string& text = path.native();
    // The folder keeps its separator: "/m/docs/a.docx" gives "/m/docs/" and "a.docx", and a file
    // in the root still has the folder "/" rather than an empty one. A bare file name has no
    // folder to match and is no version.
    const std::size_t cut = text.find_last_of("/\\");
    if (cut == std::string::npos) return std::nullopt;
    const std::string folder = text.substr(0, cut + 1);
    const std::string name = text.substr(cut + 1);
    if (name.empty() || !is_valid_utf8(name)) return std::nullopt;
    for (std::size_t d = 0; d < project.documents.size(); ++d) {
        if (!same_path_text(std::string_view(document_folder_path(project, d).native()), std::string_view(folder)))
            continue;
        const std::vector<Version>& versions = project.documents[d].versions;
        for (std::size_t v = 0; v < versions.size(); ++v)
            if (versions[v].file == name) return ProjectVersion{d, v};
    }
    return std::nullopt;
}

std::optional<Project> project_for_path(const fs::path& document, std::vector<std::string>* warnings) {
    std::error_code error;
    // Links are resolved first, so the walk climbs the real folders; a path that cannot be
    // resolved is used as given.
    fs::path path = fs::canonical(document, error);
    if (error) path = document;
    const fs::path own = path.parent_path();
    // The first project in the document's folder, its parent or its
    // grandparent serves when no project claims the folder: a document saved
    // loose in a matter folder belongs to that matter.
    std::optional<Project> fallback;
    fs::path folder = own;
    // The walk goes on past a fallback, since a project further up that claims the folder wins
    // over a nearer one that does not. For /a/b/c/d/x.docx, the folders d, c and b (levels 0 to 2)
    // can give the fallback, while a project in /a counts only if one of its documents has the
    // folder d.
    for (int level = 0; !folder.empty(); ++level) {
        if (Result<std::vector<fs::path>> files = list_project_files(folder))
            for (const fs::path& file : *files) {
                std::optional<Project> project = load_found_project(file, warnings);
                if (!project) continue;
                for (std::size_t d = 0; d < project->documents.size(); ++d)
                    if (same_file(document_folder_path(*project, d), own)) return std::move(*project);
                if (level < kFallbackLevels && !fallback) fallback = std::move(*project);
            }
        fs::path parent = folder.parent_path();
        // The root is its own parent, so without this test the walk would never end there; a
        // relative path ends on the empty folder instead.
        if (parent == folder) break;
        folder = std::move(parent);
    }
    return fallback;
}

bool is_last_sent_base_in(const Project& project, const fs::path& original, const fs::path& revised) {
    const std::optional<ProjectVersion> sent = find_version_in_project(project, original);
    const std::optional<ProjectVersion> draft = find_version_in_project(project, revised);
    // Two versions of different documents are no sent-and-draft pair, even within one project.
    if (!sent || !draft || sent->document != draft->document) return false;
    return marks_untracked(project, draft->document, sent->version, draft->version);
}

RunProjectFolders run_project_folders(const Project& project, const CompareRequest& request) {
    RunProjectFolders folders;
    const bool original_version = find_version_in_project(project, request.original).has_value();
    const bool revised_version = find_version_in_project(project, request.revised).has_value();
    const fs::path reviews = reviews_dir(project);
    // The review needs both documents in the project, whereas comments follow each document alone:
    // with only the original a version, just its comments folder is set. A document reviewed alone
    // sets at most the revised side's folder.
    if (original_version && revised_version && !request.review_alone) folders.project_review_folder = reviews;
    if (original_version && !request.review_alone) folders.original_comments_folder = reviews;
    if (revised_version) folders.revised_comments_folder = reviews;
    folders.untracked_check = !request.review_alone && is_last_sent_base_in(project, request.original, request.revised);
    return folders;
}

Status check_request_folders(const Project& project, const CompareRequest& request) {
    for (const fs::path* document : {&request.original, &request.revised})
        if (const std::optional<ProjectVersion> version = find_version_in_project(project, *document))
            if (Status believed = check_document_folder(project, version->document); !believed) return believed;
    return {};
}

bool holds_request(const Project& project, const CompareRequest& request) {
    return find_version_in_project(project, request.original) && find_version_in_project(project, request.revised);
}

std::optional<Project> project_of_request(const CompareRequest& request, std::vector<std::string>* warnings) {
    std::vector<fs::path> documents{request.original};
    // A request naming one path twice searches the disk once.
    if (!same_path_text(request.revised, request.original)) documents.push_back(request.revised);
    for (const fs::path& document : documents) {
        std::optional<Project> project = project_for_path(document, warnings);
        // The project may be a mere fallback in which the document lies loose, so it is taken only
        // if the request's folders hold a version; otherwise the next document is tried.
        if (project && run_project_folders(*project, request).holds_a_version()) return project;
    }
    return std::nullopt;
}

}  // namespace vantorel
