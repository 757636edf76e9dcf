// The project tools: the project argument every project-based tool reads
// first, and list_project, create_project, set_our_party,
// add_project_document and add_project_version.

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "front_ends/mcp/tools.h"
#include "front_ends/results/project_results.h"
#include "records/comment_store/store.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "use_cases/project_case/project_case.h"

namespace vantorel {

using Json = nlohmann::ordered_json;

// Every tool that works on a project comes through here. A blank `project` counts as missing,
// since filled_string_arg turns it into nothing. What opening the project has to tell goes into
// `notes`, which call_tool appends to the answer, so it reaches the client even when the tool
// fails later on.
Result<Project> resolve_project_arg(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto text, filled_string_arg(arguments, "project"));
    if (!text) return fail("project is required: the path of a .vantorel file or its matter folder");
    VANTOREL_ASSIGN_OR_RETURN(auto path, expand_home(*text));
    // Issues follow their clauses into the files picked up; a failure there
    // must not stop the tool that only named the project.
    auto opened = open_project(path, true);
    if (!opened) return fail(std::move(opened.error()));
    for (std::string& warning : opened->doubted_folders) notes.push_back(std::move(warning));
    if (opened->unrecorded) notes.push_back(std::move(*opened->unrecorded));
    // picked_up_notes reads the project, so it has to run before the return below moves the
    // project out.
    for (std::string& note : picked_up_notes(opened->project, opened->changes)) notes.push_back(std::move(note));
    // The explicit move matters: `opened->project` is a member, not a local variable, so a plain
    // return would copy the whole project.
    return std::move(opened->project);
}

// Reads `document` with string_arg, so only a missing or null value is reported as required; a
// blank string goes on to resolve_document.
Result<std::size_t> document_arg(const Project& project, const Json& arguments) {
    auto document = string_arg(arguments, "document");
    if (!document) return fail(std::move(document.error()));
    if (!*document) return fail("document is required: its number, name or folder");
    // The first star opens the Result and the second the optional inside it; both were checked
    // above.
    return resolve_document(project, **document);
}

// Both `to` and `from` may be missing: the optionals are passed on as they are, and
// choose_compared_versions settles the pair. Notes are added only once a pair has been chosen; an
// error before that leaves `notes` as it was.
Result<ComparedVersions> compared_versions_arg(const Project& project, std::size_t document, const Json& arguments,
                                               ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto to, string_arg(arguments, "to"));
    VANTOREL_ASSIGN_OR_RETURN(auto from, string_arg(arguments, "from"));
    VANTOREL_ASSIGN_OR_RETURN(auto chosen, choose_compared_versions(project, document, from, to));
    for (const std::string& warning : chosen.passed_over) notes.push_back("warning: " + warning);
    return chosen.versions;
}

// Finds the comments of a document named in one of two ways. A filled `path` wins, and `project`,
// `document` and `version` are then not even read. A blank or missing `path` leads to the project
// route, which needs `document` as well.
Result<DocumentComments> resolve_document_arg(const Json& arguments, ToolNotes& notes) {
    auto path = filled_string_arg(arguments, "path");
    if (!path) return fail(std::move(path.error()));
    if (*path) {
        VANTOREL_ASSIGN_OR_RETURN(auto expanded, expand_home(**path));
        // No project is given on this route, so there is no reviews folder to pass; the project
        // route below passes reviews_dir instead.
        auto store = open_comment_store(expanded, std::nullopt);
        // Told with the answer: a project not believed leaves the comments
        // in another folder than the user may expect.
        if (store)
            for (const std::string& warning : store->warnings) notes.push_back(warning);
        // Returned whether or not it opened: a failed store carries its error to the caller.
        return store;
    }
    auto project = resolve_project_arg(arguments, notes);
    // Neither way of naming the document has worked by now, so the error is given a context that
    // tells the client of both.
    if (!project)
        return fail(
            std::move(project.error()).context("name the document by its path, or by project, document and version"));
    auto document = string_arg(arguments, "document");
    if (!document) return fail(std::move(document.error()));
    if (!*document) return fail("document is required with project: its number, name or folder");
    VANTOREL_ASSIGN_OR_RETURN(auto d, resolve_document(*project, **document));
    VANTOREL_ASSIGN_OR_RETURN(auto version, string_arg(arguments, "version"));
    // A missing or null `version` means "latest". An empty string is a given value and is looked
    // up as written.
    VANTOREL_ASSIGN_OR_RETURN(auto v, resolve_version_name(*project, d, version.value_or("latest")));
    return open_comment_store(version_path(*project, d, v), reviews_dir(*project));
}

Result<Json> tool_list_project(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    return project_json(project);
}

// There is no project to open yet, so resolve_project_arg is not used and the notes stay unnamed.
// All arguments are read into one request first, so that a wrong one fails before create_project
// is called.
Result<Json> tool_create_project(const Json& arguments, ToolNotes&) {
    VANTOREL_ASSIGN_OR_RETURN(auto folder_text, filled_string_arg(arguments, "folder"));
    if (!folder_text) return fail("folder is required: the matter folder");
    auto folder = expand_home(*folder_text);
    if (!folder) return fail(std::move(folder.error()));

    // `folder` is moved from here on; later steps must read `request.folder`.
    NewProject request{.folder = std::move(*folder)};
    auto name = filled_string_arg(arguments, "name");
    if (!name) return fail(std::move(name.error()));
    request.name = std::move(*name);
    // A blank `name` counts as missing too, and the name is then taken from the folder. This needs
    // `request.folder`, so it has to come after the request is built.
    if (!request.name) {
        VANTOREL_ASSIGN_OR_RETURN(auto from_folder, project_name_from_folder(request.folder));
        request.name = std::move(from_folder);
    }
    // A missing or null list leaves `documents` empty. Names are passed on as written, repeated or
    // blank ones included, and one item that is not a string refuses the whole call.
    if (const Json* list = given_arg(arguments, "documents")) {
        if (!list->is_array()) return fail("documents must be a list of names");
        for (const Json& item : *list) {
            if (!item.is_string()) return fail("documents must be a list of names");
            request.documents.push_back(item.get<std::string>());
        }
    }
    auto our_party = string_arg(arguments, "our_party");
    if (!our_party) return fail(std::move(our_party.error()));
    request.our_party = std::move(*our_party);
    VANTOREL_ASSIGN_OR_RETURN(auto created, create_project(request));
    return project_json(created);
}

// Null counts as missing, so `our_party` cannot be cleared by sending null: the call fails before
// anything is committed.
Result<Json> tool_set_our_party(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    auto party = string_arg(arguments, "our_party");
    if (!party) return fail(std::move(party.error()));
    if (!*party) return fail("our_party is required: the party we act for");
    VANTOREL_TRY(commit_our_party(project, **party));
    return project_json(project);
}

// Neither `name` nor `folder` is required here. Each blank one becomes nothing, and
// commit_new_document receives whatever is left.
Result<Json> tool_add_project_document(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    VANTOREL_ASSIGN_OR_RETURN(auto name_text, filled_string_arg(arguments, "name"));
    std::optional<std::string> name;
    if (name_text) name = trim_whitespace(*name_text);
    VANTOREL_ASSIGN_OR_RETURN(auto folder_text, filled_string_arg(arguments, "folder"));
    std::optional<std::string> folder;
    if (folder_text) {
        const std::string trimmed = trim_whitespace(*folder_text);
        const std::filesystem::path written{trimmed};
        // A path starting with "~" is not absolute to the filesystem library, so it is tested for
        // separately; otherwise "~/Leases" would be joined to the project folder.
        if (written.is_absolute() || trimmed.starts_with('~')) {
            VANTOREL_ASSIGN_OR_RETURN(auto expanded, expand_home(trimmed));
            folder = expanded.string();
        } else {
            // A relative folder is read from the project folder, not from the server's working
            // directory as expand_home would do. With the project in /matters/lease, "drafts/side
            // letter" becomes /matters/lease/drafts/side letter.
            folder = (project_folder(project) / written).string();
        }
    }
    // These views point into `folder` and `name`, which must stay alive and unchanged until
    // commit_new_document returns.
    std::optional<std::string_view> folder_view;
    if (folder) folder_view = *folder;
    std::optional<std::string_view> name_view;
    if (name) name_view = *name;
    VANTOREL_TRY(commit_new_document(project, folder_view, name_view));
    return project_json(project);
}

// Checks the arguments one after another and calls add_project_version last, so that a wrong
// argument adds no version.
Result<Json> tool_add_project_version(const Json& arguments, ToolNotes& notes) {
    VANTOREL_ASSIGN_OR_RETURN(auto project, resolve_project_arg(arguments, notes));
    auto document = string_arg(arguments, "document");
    if (!document) return fail(std::move(document.error()));
    if (!*document) return fail("document is required: its number, name or folder");
    // path_arg makes a relative path absolute from the server's working directory, not from the
    // project folder.
    auto file = path_arg(arguments, "file");
    if (!file) return fail(std::move(file.error()));
    // Only a regular file: copying a FIFO or a device in would block the server.
    if (!is_existing_file(*file)) return fail(fmt::format("{} does not exist", display_path(*file)));
    VANTOREL_ASSIGN_OR_RETURN(auto create, bool_arg(arguments, "create_document"));
    auto ours = bool_arg(arguments, "ours");
    if (!ours) return fail(std::move(ours.error()));
    const bool is_ours = ours->value_or(false);
    // `party` is refused as soon as it is given beside a true `ours`, even as an empty string.
    // Null counts as not given, and `ours` set to false leaves `party` free.
    if (is_ours) {
        auto party = string_arg(arguments, "party");
        if (!party) return fail(std::move(party.error()));
        if (*party) return fail("give either `party` or `ours`, not both");
    }
    VersionFields fields;
    // Pairs each argument name with the field it fills. The pointers lead into `fields`, so it may
    // be moved into the request only after the loop.
    for (auto [key, field] : {std::pair{"label", &fields.label}, std::pair{"party", &fields.party},
                              std::pair{"date", &fields.date}, std::pair{"note", &fields.note}}) {
        VANTOREL_ASSIGN_OR_RETURN(auto value, string_arg(arguments, key));
        *field = std::move(value);
    }
    auto added = add_project_version(
        project, VersionRequest{**document, file->string(), create.value_or(false), is_ours, std::move(fields)});
    if (!added) return fail(std::move(added.error()));
    return added_version_json(project, *added);
}

}  // namespace vantorel
