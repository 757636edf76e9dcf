/*
 * Carries out clicks and edits on a project's page against the shared WindowState: filling the
 * comparison slots, opening one version for review, folding documents and saving the party.
 * Documents arrive as indexes into the pane's project, so the functions that look them up there
 * first check that a project is loaded and the index is in range, and otherwise do nothing.
 * Failures the user has to know about go out through notify.
 */
#include "ui/features/project_pane/page_actions.h"

#include <fmt/format.h>

#include <system_error>

#include "records/project/edits.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/version_details.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// A status that cannot be read counts as no file, and so does a directory. Links are followed, so
// a link whose target is gone is refused too.
bool names_file(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

// Lowers ASCII letters only, which is enough for the extension: "Draft.DOCX" passes, "draft.doc"
// does not.
bool is_docx_name(const fs::path& path) {
    std::string name = path.filename().string();
    if (name.size() < 5) return false;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name.ends_with(".docx");
}

}  // namespace

void click_project_version(WindowState& view, const Services& services, const fs::path& path, std::size_t document,
                           std::size_t version, std::size_t versions, bool running, bool shift) {
    // Selection comes before the checks, so the row is selected even while a comparison runs or
    // when its file has gone.
    select_version(view, services, document, version);
    if (running) return;
    if (path.empty() || !names_file(path)) {
        notify(services, kit::NotificationKind::Error,
               fmt::format("{} is not in the document's folder any more", display_path(path)));
        return;
    }
    // Only a document with a single version opens alone; with Shift, or when the file is not a
    // Word file, that version goes into a slot like the others.
    if (versions == 1 && !shift && is_docx_name(path)) {
        open_review_alone(view, services, path);
        return;
    }
    // With both slots full the click replaces the revised document, as it
    // always has; a version of another document than the original's is
    // compared with it all the same, but said so, as it is seldom meant.
    const bool replaces = !shift && view.original_path && view.revised_path &&
                          !same_path_text(*view.original_path, path) && !same_path_text(*view.revised_path, path);
    // Whether the click replaces something is worked out before this call, because the call
    // changes the slots it is judged by.
    put_document_in_slot(view, services, path, shift);
    if (!replaces || !view.original_path) return;
    const std::optional<ProjectVersion> original = find_project_version(view, *view.original_path);
    // Two versions of one document are the usual comparison and need no warning.
    if (original && original->document == document) return;
    // The captions fall back to the bare file name when the path has no version caption.
    const std::string caption = version_slot_caption(view, path).value_or(display_path(path.filename()));
    const std::string beside =
        version_slot_caption(view, *view.original_path).value_or(display_path(view.original_path->filename()));
    notify(services, kit::NotificationKind::Warning,
           fmt::format("{} replaced the revised document and is compared with {}, a version of another document. "
                       "Shift+click puts a version in the original slot.",
                       caption, beside));
}

void compare_latest_version(WindowState& view, const Services& services, std::size_t document) {
    const std::optional<Project>& project = view.project_pane.project;
    if (!project || document >= project->documents.size() || project->documents[document].versions.empty()) return;
    // The check for an empty list above keeps this subtraction from wrapping round. With three
    // versions the latest is index 2; if it answers index 1, the slots get versions 1 and 2 in
    // that order. When it answers none, the slots stay as they are.
    const std::size_t latest = project->documents[document].versions.size() - 1;
    if (const std::optional<std::size_t> answered = answered_version(*project, document, latest))
        set_slot_paths(view, services, version_path(*project, document, *answered),
                       version_path(*project, document, latest));
}

void review_first_version(WindowState& view, const Services& services, std::size_t document) {
    const std::optional<Project>& project = view.project_pane.project;
    if (!project || document >= project->documents.size() || project->documents[document].versions.empty()) return;
    open_review_alone(view, services, version_path(*project, document, 0));
}

void toggle_document_fold(WindowState& view, const Services& services, std::size_t document) {
    ProjectPaneState& pane = view.project_pane;
    if (!pane.project || document >= pane.project->documents.size()) return;
    const std::string& folder = pane.project->documents[document].folder;
    // Erasing returns 0 when the folder was not in the set, and only then is it inserted, so one
    // line does both directions. The fold is stored by folder rather than index, so it does not
    // depend on the document's position in the list.
    if (!pane.folded_documents.erase(folder)) pane.folded_documents.insert(folder);
    redraw(services);
}

void choose_pane_tab(WindowState& view, const Services& services, bool issues) {
    choose_issues_tab(view, services, issues);
}

void save_our_party(WindowState& view, const Services& services, const std::string& text) {
    ProjectPaneState& pane = view.project_pane;
    // While the inputs are being synced the text is dropped without being stored.
    if (pane.inputs_syncing) return;
    // The field's text is kept as typed, even with no project loaded; only the trimmed copy is
    // compared and saved. Typing "Tenant " when the party is "Tenant" therefore writes nothing.
    pane.our_party_input.text = text;
    if (!pane.project) return;
    const std::string party = trim_whitespace(text);
    if (party == pane.project->our_party) return;
    // The edit re-reads the file and refuses to write over one it cannot
    // read; the pane keeps the project as it was.
    if (Status saved = commit_our_party(*pane.project, party); !saved) {
        // The typed text stays in the field's state after a failure, and since the project's party
        // is unchanged, the next call with it tries the write again.
        notify(services, kit::NotificationKind::Error, saved.error().to_string());
        return;
    }
    start_untracked_check(view, services);
    redraw(services);
}

}  // namespace vantorel
