/*
 * Keeps the details of the selected project version in step between the pane's inputs and the
 * project, and starts the comparisons that follow from them. select_version fills the inputs,
 * on_version_detail_event stores what is typed there, and save_version_details writes it through
 * edit_project on Enter, blur or closing. A changed party can decide which version a draft
 * answers, so saving one may lead on to compare_version or set the slots directly.
 */
#include "ui/window/compare_window/version_details.h"

#include <fmt/format.h>

#include "records/project/edits.h"
#include "records/project/versions.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/untracked_check.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The selected version, when it still is one of the open project.
const Version* selected(const ProjectPaneState& pane) {
    // The selection is a pair of indices that may outlive the version it named, so both are tested
    // at each use. The returned pointer leads into the project and should not be used after an
    // edit.
    if (!pane.project || !pane.selected_version) return nullptr;
    const auto [document, version] = *pane.selected_version;
    if (document >= pane.project->documents.size()) return nullptr;
    const std::vector<Version>& versions = pane.project->documents[document].versions;
    return version < versions.size() ? &versions[version] : nullptr;
}

PaneInput& input_of(ProjectPaneState& pane, VersionDetail field) {
    switch (field) {
    case VersionDetail::Label: return pane.version_label_input;
    case VersionDetail::Party: return pane.version_party_input;
    case VersionDetail::Date: return pane.version_date_input;
    case VersionDetail::Note: return pane.version_note_input;
    }
    return pane.version_note_input;
}

// Finds the version again by its file name, because an index taken before an edit may no longer
// fit after it. The first match wins.
std::optional<std::size_t> version_named(const Project& project, std::size_t document, std::string_view file) {
    if (document >= project.documents.size()) return std::nullopt;
    const std::vector<Version>& versions = project.documents[document].versions;
    for (std::size_t v = 0; v < versions.size(); ++v)
        if (versions[v].file == file) return v;
    return std::nullopt;
}

}  // namespace

void select_version(WindowState& view, const Services& services, std::size_t document, std::size_t version) {
    ProjectPaneState& pane = view.project_pane;
    pane.selected_version = ProjectVersion{document, version};
    const Version* chosen = selected(pane);
    if (!chosen) return;
    // Writes only a text that differs, leaving an input that already shows the value untouched.
    const auto fill = [](PaneInput& input, const std::string& text) {
        if (input.text != text) input.text = text;
    };
    // While this is set, on_version_detail_event returns at once, so filling the inputs is not
    // taken for typing and cannot save a half-filled set of details.
    pane.inputs_syncing = true;
    fill(pane.version_label_input, chosen->label);
    fill(pane.version_party_input, chosen->party);
    fill(pane.version_date_input, chosen->date);
    fill(pane.version_note_input, chosen->note);
    pane.inputs_syncing = false;
    redraw(services);
}

void on_version_detail_event(WindowState& view, const Services& services, VersionDetail field,
                             const VersionDetailEvent& event) {
    ProjectPaneState& pane = view.project_pane;
    if (pane.inputs_syncing) return;
    switch (event.kind) {
    // Typing only updates the pane's copy; the project is not edited at each key.
    case VersionDetailEvent::Kind::Changed: input_of(pane, field).text = event.text; return;
    case VersionDetailEvent::Kind::Enter:
    // A blur that follows an Enter does no harm: the second save finds the inputs equal to the
    // stored values and returns.
    case VersionDetailEvent::Kind::Blur: save_version_details(view, services); return;
    }
}

// Run by save_version_details inside edit_project. A file no longer listed is a failure, with
// nothing changed.
Status set_version_details(Project& project, std::size_t document, std::string_view file, const std::string& label,
                           const std::string& party, const std::string& date, const std::string& note) {
    const std::optional<std::size_t> index = version_named(project, document, file);
    if (!index) return fail(fmt::format("{} is no longer a version", file));
    Version& version = project.documents[document].versions[*index];
    // An empty label keeps the old one, while an empty party, date or note clears the stored
    // value.
    if (!label.empty()) version.label = label;
    version.party = party;
    version.date = date;
    version.note = note;
    return {};
}

void save_version_details(WindowState& view, const Services& services) {
    ProjectPaneState& pane = view.project_pane;
    const Version* stored = selected(pane);
    if (!stored) return;
    const std::string label = pane.version_label_input.text;
    const std::string party = pane.version_party_input.text;
    const std::string date = pane.version_date_input.text;
    const std::string note = pane.version_note_input.text;
    // Closing the details or leaving an input without a change ends here, with no edit and no new
    // check.
    if (label == stored->label && party == stored->party && date == stored->date && note == stored->note) return;
    // A blank typed after the name is no new sender.
    const bool party_changed = trim_whitespace(stored->party) != trim_whitespace(party);
    const std::size_t document = pane.selected_version->document;
    // Copied, like the party comparison above, before the edit: stored points into the project
    // that is about to change.
    const std::string file = stored->file;

    Status saved = edit_project(*pane.project, [&](Project& project) {
        return set_version_details(project, document, file, label, party, date, note);
    });
    if (!saved) {
        notify(services, kit::NotificationKind::Error, saved.error().to_string());
        return;
    }
    // The party of a version helps decide which one was last sent, so the marks of the shown
    // comparison are brought in line after the edit.
    start_untracked_check(view, services);
    redraw(services);
    if (!party_changed) return;

    const Project& project = *pane.project;
    // Looked up again in the edited project, as the version's index may have moved.
    const std::optional<std::size_t> version = version_named(project, document, file);
    if (!version) return;
    // A version that was waiting for its sender is compared now that the party is entered. The
    // entry is cleared first, so that a later change of party does not count as the awaited one.
    if (pane.awaiting_party_entry && pane.awaiting_party_entry->document == document &&
        pane.awaiting_party_entry->file == file) {
        pane.awaiting_party_entry.reset();
        compare_version(view, services, document, *version);
        return;
    }
    // Only a draft from the other side is set against the version it answers; naming another kind
    // of sender leaves the slots alone.
    if (!is_from_other_side(project, document, *version)) return;
    if (const std::optional<std::size_t> answered = answered_version(project, document, *version))
        set_slot_paths(view, services, version_path(project, document, *answered),
                       version_path(project, document, *version));
}

void close_version_details(WindowState& view, const Services& services) {
    // Saved before the selection is reset, since the save finds its version through it.
    save_version_details(view, services);
    view.project_pane.selected_version.reset();
    redraw(services);
}

// Tries three ways in turn: against the version it answers, as a Word document reviewed alone, or
// as one file put into a slot.
void compare_version(WindowState& view, const Services& services, std::size_t document, std::size_t version) {
    const std::optional<Project>& project = view.project_pane.project;
    if (!project || document >= project->documents.size() || version >= project->documents[document].versions.size())
        return;
    const fs::path path = version_path(*project, document, version);
    if (const std::optional<std::size_t> answered = answered_version(*project, document, version)) {
        // The answered version goes in as the original and this one as the revised.
        set_slot_paths(view, services, version_path(*project, document, *answered), path);
        return;
    }
    if (kind_from_extension(path) == DocumentKindByName::Word) {
        open_review_alone(view, services, path);
        return;
    }
    // Into the next free slot, unless a slot holds it already.
    const auto holds = [&](const std::optional<fs::path>& slot) { return slot && same_path_text(*slot, path); };
    // Without this test, choosing the same version twice would put one file in both slots.
    if (holds(view.original_path) || holds(view.revised_path)) return;
    drop_on_slot(view, services, view.original_path ? Slot::Revised : Slot::Original, path);
}

}  // namespace vantorel
