/*
 * Applies the project pane's edits to the saved project and brings the pane's state into line
 * afterwards. The upper functions work on a Project alone: within edit_project's callback they
 * turn indexes from the pane into indexes of the file as read again, or refuse the edit. The
 * functions taking a WindowState call these, hand the outcome to edited, and on success go on to
 * the selection, the notices and the redraw. An index taken before an edit may name something else
 * after it, so a document's stored folder and a version's file name carry identity across.
 */
#include "ui/features/project_pane/pane_edits.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "records/project/arrangement.h"
#include "records/project/documents.h"
#include "records/project/edits.h"
#include "records/project/project.h"
#include "records/project/versions.h"
#include "support/base/text_rules.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/untracked_marks.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace {

// The document the pane's index names, found in the file as read again by
// its stored folder: another program may have added or moved documents.
Result<std::size_t> same_document(const Project& shown, const Project& read, std::size_t document) {
    // The index is checked against the shown project, as it was taken from there; read may hold
    // more or fewer documents.
    if (document >= shown.documents.size()) return fail("that document is no longer in the project");
    const Document& wanted = shown.documents[document];
    for (std::size_t d = 0; d < read.documents.size(); ++d)
        if (read.documents[d].folder == wanted.folder) return d;
    // Named from the shown copy, since read has no entry left to take a name from.
    return fail(fmt::format("{} is no longer a document of the project", wanted.name));
}

// Finds a version by an exact match of its file name, returning the first one. The document index
// is not checked here, so a caller must have checked it against this same project.
Result<std::size_t> version_by_file(const Project& project, std::size_t document, std::string_view file) {
    const std::vector<Version>& versions = project.documents[document].versions;
    for (std::size_t v = 0; v < versions.size(); ++v)
        if (versions[v].file == file) return v;
    return fail(fmt::format("{} is no longer a version", file));
}

// The version the pane's indexes name, in the file as read again: its
// document by folder, then the version by its file name.
Result<ProjectVersion> same_version(const Project& shown, const Project& read, std::size_t document,
                                    std::size_t version) {
    // This comes first because it also proves document to be within shown.documents, which the
    // lines below index without a further check.
    Result<std::size_t> d = same_document(shown, read, document);
    if (!d) return fail(std::move(d.error()));
    if (version >= shown.documents[document].versions.size()) return fail("that version is no longer in the project");
    Result<std::size_t> v = version_by_file(read, *d, shown.documents[document].versions[version].file);
    if (!v) return fail(std::move(v.error()));
    // Both indexes are positions in read, not in shown. If another program put a new document at
    // the front, the pane's document 0 comes back as 1.
    return ProjectVersion{*d, *v};
}

// What every pane operation does after its edit: a failure is told with its
// whole chain and changes nothing; a success may start or drop the marks of
// changes made without tracking, as parties and versions may have changed.
// The operation redraws once its own steps are done.
template <typename T>
bool edited(WindowState& view, const Services& services, const Result<T>& outcome) {
    if (!outcome) {
        notify(services, kit::NotificationKind::Error, outcome.error().to_string());
        return false;
    }
    // Reached on success alone, once the project holds the versions and parties just written.
    start_untracked_check(view, services);
    return true;
}

}  // namespace

// Needs no copy of the shown project, unlike the edits below: a new document refers to nothing the
// pane has already drawn, so there is no index to translate.
Result<std::size_t> create_project_document(Project& project, std::string_view name) {
    return edit_project(project, [&](Project& read) { return create_document(read, name); });
}

// Works on the project it is given without saving it, so set_version_party can run it inside
// edit_project on the file as just read. The document index must belong to that same project.
Status apply_version_party(Project& project, std::size_t document, std::string_view file, std::string_view party) {
    if (document >= project.documents.size()) return fail("that document is no longer in the project");
    Result<std::size_t> index = version_by_file(project, document, file);
    if (!index) return fail(std::move(index.error()));
    Version& version = project.documents[document].versions[*index];
    // A blank party is stored as empty, which clears an earlier one. The label is then left as it
    // was, and likewise when the party is ours.
    version.party = trim_whitespace(party);
    // No label is made of a blank party.
    if (!version.party.empty() && !is_our_party(project, version.party))
        version.label = version.party + (version.party.ends_with('s') ? "' comments" : "'s comments");
    return {};
}

Status set_version_party(Project& project, std::size_t document, std::string_view file, std::string_view party) {
    // The copy keeps the lists the pane drew, against which document is an index, apart from the
    // project that edit_project works on and replaces.
    const Project shown = clone_project(project);
    return edit_project(project, [&](Project& read) -> Status {
        Result<std::size_t> d = same_document(shown, read, document);
        if (!d) return fail(std::move(d.error()));
        // Only the document had to be translated: the version already comes by file name, which
        // stays right when the list has been reordered.
        return apply_version_party(read, *d, file, party);
    });
}

Result<std::string> remove_project_version(Project& project, std::size_t document, std::size_t version) {
    const Project shown = clone_project(project);
    return edit_project(project, [&](Project& read) -> Result<std::string> {
        Result<ProjectVersion> found = same_version(shown, read, document, version);
        if (!found) return fail(std::move(found.error()));
        // Copied out before the removal, which takes the entry holding the name. The caller needs
        // it for its notice.
        std::string file = read.documents[found->document].versions[found->version].file;
        remove_document_version(read, found->document, found->version);
        return file;
    });
}

Result<std::string> remove_project_document(Project& project, std::size_t document) {
    const Project shown = clone_project(project);
    return edit_project(project, [&](Project& read) -> Result<std::string> {
        Result<std::size_t> d = same_document(shown, read, document);
        if (!d) return fail(std::move(d.error()));
        // A copy for the same reason as in remove_project_version: erase destroys the document
        // that owns the string.
        std::string name = read.documents[*d].name;
        // Takes out the project's entry alone; nothing here touches the document's folder or the
        // files in it.
        read.documents.erase(read.documents.begin() + static_cast<std::ptrdiff_t>(*d));
        return name;
    });
}

Result<std::size_t> move_project_version(Project& project, std::size_t document, std::size_t version,
                                         std::ptrdiff_t offset) {
    const Project shown = clone_project(project);
    return edit_project(project, [&](Project& read) -> Result<std::size_t> {
        Result<ProjectVersion> found = same_version(shown, read, document, version);
        if (!found) return fail(std::move(found.error()));
        // The offset counts from the version's place in the file as read, not from its place in
        // the pane. The index returned is therefore one in the written project, and move_version
        // uses it as such.
        return move_document_version(read, found->document, found->version, offset);
    });
}

Result<std::size_t> move_project_document_by(Project& project, std::size_t document, std::ptrdiff_t offset) {
    const Project shown = clone_project(project);
    return edit_project(project, [&](Project& read) -> Result<std::size_t> {
        Result<std::size_t> d = same_document(shown, read, document);
        if (!d) return fail(std::move(d.error()));
        return move_project_document(read, *d, offset);
    });
}

void on_new_document_event(WindowState& view, const Services& services, const NewDocumentEvent& event) {
    ProjectPaneState& pane = view.project_pane;
    // Set while the code itself changes the input's text. Without this return, a Changed event
    // raised by that change would be handled as if the user had typed.
    if (pane.inputs_syncing) return;
    switch (event.kind) {
    case NewDocumentEvent::Kind::Changed: pane.new_document_input.text = event.text; return;
    case NewDocumentEvent::Kind::Enter: create_document_from_input(view, services); return;
    case NewDocumentEvent::Kind::Blur:
        // Leaving the input hides it only when it is blank, spaces included, and still shown. A
        // typed name keeps it open, so that clicking elsewhere does not lose the text.
        if (!trim_whitespace(pane.new_document_input.text).empty() || !pane.adding_document) return;
        pane.adding_document = false;
        if (view.focus == Focus::NewDocumentInput) view.focus = Focus::Nothing;
        redraw(services);
        return;
    }
}

void create_document_from_input(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    const std::string name = trim_whitespace(pane.new_document_input.text);
    if (name.empty() || !pane.project) return;
    // On failure the input keeps its text, the focus and its place in the pane, so the name can be
    // corrected and entered again.
    if (!edited(view, services, create_project_document(*pane.project, name))) return;
    // Cleared ahead of the focus change, so that a Blur event arriving afterwards finds nothing to
    // hide and returns.
    pane.adding_document = false;
    // Brackets the clearing of the text so that on_new_document_event ignores an event it sets
    // off.
    pane.inputs_syncing = true;
    pane.new_document_input.text.clear();
    pane.inputs_syncing = false;
    if (view.focus == Focus::NewDocumentInput) view.focus = Focus::Nothing;
    notify(services, kit::NotificationKind::Success, fmt::format("Added {}: drop its versions on it", name));
    redraw(services);
}

void start_adding_document(WindowState& view, const Services& services) {
    // A document can only be created in an open project, so without one the input is not shown at
    // all.
    if (!view.project_pane.project) return;
    view.project_pane.adding_document = true;
    view.focus = Focus::NewDocumentInput;
    redraw(services);
}

void add_version_dialog(WindowState& view, const Services& services, std::size_t document) {
    if (!services.open_files) return;
    // In the document's folder, where its versions are kept.
    const std::optional<Project>& project = view.project_pane.project;
    std::filesystem::path folder;
    if (project && document < project->documents.size()) {
        folder = document_folder_path(*project, document);
        // Passing an error code keeps is_directory from throwing. A folder that is missing or
        // cannot be examined counts as no directory, and the dialog starts in the project's folder
        // instead.
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) folder = project_folder(*project);
    }
    // The callback captures nothing but the index and gets its view and services as arguments, so
    // it holds no reference to this call's own. The index may be out of date by the time files are
    // chosen; add_files_to_document checks it again.
    services.open_files(
        std::move(folder), "Add version", kVersionFilter,
        [document](WindowState& view, const Services& services, std::vector<std::filesystem::path> files) {
            add_files_to_document(view, services, document, files);
        });
}

void add_files_to_document(WindowState& view, const Services& services, std::size_t document,
                           const std::vector<std::filesystem::path>& paths) {
    const std::vector<std::filesystem::path> folders = dropped_folders(paths);
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& path : paths)
        if (std::find(folders.begin(), folders.end(), path) == folders.end()) files.push_back(path);
    // Done before the document is checked, so dropped folders are added even if the document under
    // them has gone. This is an edit of its own, and the project is copied for the files' edit
    // only after it.
    if (!folders.empty()) add_document_folders(view, services, folders);
    ProjectPaneState& pane = view.project_pane;
    // A document that left the pane while the dialog was open, or under the
    // dragged files, takes nothing.
    if (files.empty() || !pane.project || document >= pane.project->documents.size()) return;
    // Kept to find the document again after the edit, when its index may have changed with the
    // file's order.
    const std::string folder = pane.project->documents[document].folder;
    const Project shown = clone_project(*pane.project);
    // The copies stay hidden until the project that records them is saved:
    // a copy the project file does not record would be taken for a new
    // version by the next reading of the folder.
    std::vector<PendingFile> copied;
    // The first callback fills copied and the second publishes what it holds, so the list lives
    // outside both and is captured by reference.
    Result<std::vector<std::size_t>> added = edit_project(
        *pane.project,
        [&](Project& read) -> Result<std::vector<std::size_t>> {
            Result<std::size_t> d = same_document(shown, read, document);
            if (!d) return fail(std::move(d.error()));
            // Runs before add_version_files, while this batch has no pending copies of its own in
            // the folder that a tidying could take.
            tidy_pending_copies(read, *d);
            return add_version_files(read, *d, files, copied);
        },
        [&] { return publish_copies(copied); });
    if (!edited(view, services, added)) return;
    redraw(services);
    // An empty list must stop here: max_element would return its end, and reading through that is
    // undefined.
    if (!pane.project || added->empty()) return;
    std::optional<std::size_t> index;
    for (std::size_t d = 0; d < pane.project->documents.size(); ++d)
        if (pane.project->documents[d].folder == folder) index = d;
    if (!index) return;
    const Document& target = pane.project->documents[*index];
    const std::size_t newest = *std::max_element(added->begin(), added->end());
    if (newest >= target.versions.size()) return;
    // Unfolds the document so that the new version's row can be seen. Folding is recorded by
    // stored folder, and so survives a change of order.
    pane.folded_documents.erase(target.folder);
    std::vector<std::string> numbers;
    // Versions are numbered from one for the reader: indexes 2 and 3 are shown as "v3, v4".
    for (std::size_t v : *added) numbers.push_back(fmt::format("v{}", v + 1));
    notify(services, kit::NotificationKind::Success,
           fmt::format("Added to {} as {}", target.name, fmt::join(numbers, ", ")));
    start_issues_load(view, services);
    select_version(view, services, *index, newest);
    pane.awaiting_party_entry.reset();
    const Version& version = pane.project->documents[*index].versions[newest];
    // The question is asked only if the project names our party and the new version names none.
    // Otherwise the comparison starts at once.
    if (!pane.project->our_party.empty() && trim_whitespace(version.party).empty()) {
        // Holds the file name rather than the version's index, so the answer still finds the
        // version if the list is reordered meanwhile. The comparison waits for
        // answer_party_question.
        pane.pending_party_question = PaneVersionRef{*index, version.file};
        redraw(services);
        return;
    }
    // A question left from an earlier batch is dropped, as the pane has moved on to this version.
    pane.pending_party_question.reset();
    compare_version(view, services, *index, newest);
}

void answer_party_question(WindowState& view, const Services& services, const std::optional<std::string>& party) {
    ProjectPaneState& pane = view.project_pane;
    // Taken and cleared in one step, so a second answer finds no question and neither writes nor
    // compares again.
    const std::optional<PaneVersionRef> question = std::exchange(pane.pending_party_question, std::nullopt);
    if (!question) return;
    if (party && pane.project) {
        // Does not go through edited, whose false result ends the other operations: here a failed
        // write is told and the comparison still follows.
        if (Status written = set_version_party(*pane.project, question->document, question->file, *party); !written)
            notify(services, kit::NotificationKind::Error, written.error().to_string());
        else
            start_untracked_check(view, services);
        redraw(services);
    }
    // Compared whether or not the party could be written: the draft came in
    // to be read.
    if (!pane.project || question->document >= pane.project->documents.size()) return;
    // Looked up after the write, in the project as it now stands, since its versions may have been
    // reordered by the reading.
    const Result<std::size_t> version = version_by_file(*pane.project, question->document, question->file);
    if (!version) return;
    select_version(view, services, question->document, *version);
    compare_version(view, services, question->document, *version);
}

void ask_party_in_details(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    // Consumes the question as answer_party_question does, but writes no party and starts no
    // comparison.
    const std::optional<PaneVersionRef> question = std::exchange(pane.pending_party_question, std::nullopt);
    if (!question || !pane.project || question->document >= pane.project->documents.size()) return;
    const Result<std::size_t> version = version_by_file(*pane.project, question->document, question->file);
    if (!version) return;
    select_version(view, services, question->document, *version);
    // The reference moves from the pending question to this field, which marks the version whose
    // party is now to be typed in the details.
    pane.awaiting_party_entry = *question;
    view.focus = Focus::VersionPartyInput;
    redraw(services);
}

void add_document_folder_dialog(WindowState&, const Services& services) {
    if (!services.choose_folder) return;
    services.choose_folder("Add as a document", [](WindowState& view, const Services& services,
                                                   std::optional<std::filesystem::path> folder) {
        // No folder means there is nothing to add, and the callback then does nothing.
        if (folder) add_document_folders(view, services, {*folder});
    });
}

void add_document_folders(WindowState& view, const Services& services,
                          const std::vector<std::filesystem::path>& folders) {
    ProjectPaneState& pane = view.project_pane;
    if (folders.empty() || !pane.project) return;
    // The preferences service is optional; without it the default redline suffix applies.
    const Prefs prefs = services.prefs ? services.prefs() : default_prefs();
    const std::string suffix = file_name_safe(prefs.redline_suffix);
    const Result<std::vector<std::size_t>> added =
        edit_project(*pane.project, [&](Project& read) -> Result<std::vector<std::size_t>> {
            std::vector<std::size_t> indexes;
            for (const std::filesystem::path& folder : folders) {
                Result<std::size_t> index = add_document_folder(read, folder, std::nullopt, suffix);
                if (!index) return fail(std::move(index.error()));
                indexes.push_back(*index);
            }
            return indexes;
        });
    if (!edited(view, services, added) || !pane.project) return;
    std::vector<std::string> names;
    for (std::size_t index : *added) {
        if (index >= pane.project->documents.size()) continue;
        const Document& document = pane.project->documents[index];
        const std::size_t count = document.versions.size();
        // A document with three versions is told as "Lease (3 versions)", one with a single
        // version as "Lease (1 version)", and one without versions by its name alone.
        if (count == 0)
            names.push_back(document.name);
        else
            names.push_back(fmt::format("{} ({} {})", document.name, count, count == 1 ? "version" : "versions"));
    }
    notify(services, kit::NotificationKind::Success, fmt::format("Added {}", fmt::join(names, ", ")));
    redraw(services);
}

void remove_version(WindowState& view, const Services& services, std::size_t document, std::size_t version) {
    ProjectPaneState& pane = view.project_pane;
    if (!pane.project) return;
    const Result<std::string> removed = remove_project_version(*pane.project, document, version);
    if (!edited(view, services, removed)) return;
    // The selection is a pair of indexes, and the versions after the removed one have moved down
    // by one, so it is dropped rather than left to name a neighbour.
    pane.selected_version.reset();
    notify(services, kit::NotificationKind::Info,
           fmt::format("{} is no longer a version; the file stays in its folder", *removed));
    redraw(services);
}

void remove_document(WindowState& view, const Services& services, std::size_t document) {
    ProjectPaneState& pane = view.project_pane;
    if (!pane.project) return;
    const Result<std::string> removed = remove_project_document(*pane.project, document);
    if (!edited(view, services, removed)) return;
    // Dropped even if another document was selected, since those after the removed one now have
    // lower indexes.
    pane.selected_version.reset();
    notify(services, kit::NotificationKind::Info,
           fmt::format("{} is no longer in the project; its folder and files stay", *removed));
    redraw(services);
}

void move_version(WindowState& view, const Services& services, std::size_t document, std::size_t version,
                  std::ptrdiff_t offset) {
    ProjectPaneState& pane = view.project_pane;
    if (!pane.project || document >= pane.project->documents.size()) return;
    // Read before the edit, while document still indexes the list the pane drew.
    const std::string folder = pane.project->documents[document].folder;
    const Result<std::size_t> moved = move_project_version(*pane.project, document, version, offset);
    if (!edited(view, services, moved)) return;
    // The selection follows the version, to where the file put its document.
    if (pane.selected_version == ProjectVersion{document, version})
        for (std::size_t d = 0; d < pane.project->documents.size(); ++d)
            if (pane.project->documents[d].folder == folder) pane.selected_version = ProjectVersion{d, *moved};
    redraw(services);
}

void move_document(WindowState& view, const Services& services, std::size_t document, std::ptrdiff_t offset) {
    ProjectPaneState& pane = view.project_pane;
    if (!pane.project) return;
    edited(view, services, move_project_document_by(*pane.project, document, offset));
    // A move changes the indexes of the documents it passes as well as its own, so the selection
    // is dropped rather than worked out again.
    pane.selected_version.reset();
    redraw(services);
}

void close_project(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    // Goes first, so that the resets and input syncing below run on a pane that has no project.
    // Nothing is written to the project file: earlier edits were saved as they were made.
    pane.project.reset();
    reset_issues_tab(view, services);
    sync_issue_inputs(pane.issues_pane);
    // The marks are replaced only where some are present; a review without them is left alone.
    if (view.review_state.untracked) replace_untracked_marks(view, std::nullopt);
    pane.selected_version.reset();
    pane.pending_party_question.reset();
    pane.awaiting_party_entry.reset();
    pane.adding_document = false;
    sync_our_party_input(pane);
    change_prefs(services, clear_open_project_change());
    redraw(services);
}

}  // namespace vantorel
