/*
 * Describes a project, the files picked up from its folders, and newly added versions or
 * documents. Document and version indexes count from zero inside and are shown from one. The
 * result of the issues' check on an added version is worded by the issue functions and joined to
 * the version's own account here.
 */
#include "front_ends/results/project_results.h"

#include <fmt/format.h>

#include "front_ends/results/issue_results.h"
#include "records/project/documents.h"
#include "records/project/versions.h"
#include "support/base/file.h"

namespace vantorel {

std::vector<std::string> picked_up_notes(const Project& project, const std::optional<FolderChanges>& changes) {
    std::vector<std::string> notes;
    if (!changes) return notes;
    // Searches from the newest version back, so the newest wins if a file name occurs twice.
    // Testing before decrementing ends the unsigned loop at zero and skips an empty list.
    const auto version_of = [&](std::size_t d, const std::string& file) -> std::optional<std::size_t> {
        const std::vector<Version>& versions = project.documents[d].versions;
        for (std::size_t v = versions.size(); v-- > 0;)
            if (versions[v].file == file) return v;
        return std::nullopt;
    };
    // The document index is tested before version_of, which uses it unchecked. A file that is no
    // longer among the versions gives no note.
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

std::string project_text(const Project& project) {
    std::string text;
    if (!project.our_party.empty()) text += fmt::format("  We act for {}\n", project.our_party);
    // Returns early, keeping the party line if there was one.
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
            // Missing is tested before latest: when the newest file is gone it reads "(missing)",
            // and no older version is called latest in its place.
            if (!version_file_exists(project, d, v))
                text += "  (missing)";
            else if (v + 1 == document.versions.size())
                text += "  (latest)";
            text += "\n";
        }
    }
    return text;
}

nlohmann::ordered_json added_version_json(const Project& project, const AddedVersion& added) {
    nlohmann::ordered_json issues;
    if (added.issues) {
        issues = check_report_json(added.issues->report, added.issues->list, project);
    } else {
        // A failed check keeps the "issues" key an object whose "errors" array holds the one
        // message, so the version is still reported as added.
        issues = nlohmann::ordered_json::object();
        issues["errors"] = nlohmann::ordered_json::array({added.issues.error().to_string()});
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // at() throws on an index outside the project, whereas plain indexing would be undefined
    // behaviour.
    json["document"] = project.documents.at(added.document).name;
    // The stored index counts from zero: 2 becomes number 3, and "versions" equals that number
    // when the added version is the last.
    json["number"] = added.version + 1;
    json["title"] = version_display_name(project, added.document, added.version);
    json["path"] = display_path(version_path(project, added.document, added.version));
    json["versions"] = project.documents.at(added.document).versions.size();
    json["issues"] = std::move(issues);
    return json;
}

Printout added_version_text(const Project& project, const AddedVersion& added) {
    Printout printed = issue_check_text(added.issues);
    // The check's text is made first and the "Added" line put in front of it, which leaves the
    // check's warnings untouched in the error text.
    printed.out = fmt::format("Added {} as {}\n", display_path(version_path(project, added.document, added.version)),
                              version_display_name(project, added.document, added.version)) +
                  printed.out;
    return printed;
}

std::string added_document_text(const Project& project, std::size_t document) {
    const Document& added = project.documents.at(document);
    const std::size_t count = added.versions.size();
    // Three cases: nothing for a folder without versions, ", 1 version" for one, and for example
    // ", 4 versions" for more.
    const std::string versions = count == 0   ? std::string()
                                 : count == 1 ? std::string(", 1 version")
                                              : fmt::format(", {} versions", count);
    return fmt::format("Added {} (folder {}){}\n", added.name, display_path(document_folder_path(project, document)),
                       versions);
}

std::string our_party_text(const Project& project) {
    // An unset party is an empty string, so it gets its own wording rather than a sentence with a
    // blank end.
    if (project.our_party.empty()) return fmt::format("{}: the party we act for is not set\n", project.name);
    return fmt::format("{}: we act for {}\n", project.name, project.our_party);
}

}  // namespace vantorel
