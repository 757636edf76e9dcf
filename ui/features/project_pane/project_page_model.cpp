/*
 * Builds, from the window's state, the plain values the side panel draws for the open project. One
 * entry function fills the header and tabs, then makes a row for each document; a document row in
 * turn makes its version rows and the question of who a new version came from. The version details
 * come last. The state is taken by const reference throughout, while the missing marks come from
 * asking the disk about the version files. Rows carry indices into the project's documents and
 * versions, so a model belongs to the project as it stood when built.
 */
#include "ui/features/project_pane/project_page_model.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <system_error>

#include "records/project/arrangement.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/issue_labels.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Compares the last five characters, folding only A to Z by hand so that the locale plays no part:
// "Draft.DOCX" passes.
bool ends_with_docx(const std::string& file) {
    // A shorter name would make the unsigned subtraction below wrap round to a huge position, and
    // substr would throw.
    if (file.size() < 5) return false;
    std::string tail = file.substr(file.size() - 5);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return tail == ".docx";
}

// A file name from the project file that could leave the document's folder
// is never joined onto it: such a version counts as missing.
std::optional<fs::path> version_file_path(const Project& project, std::size_t document, std::size_t version) {
    if (!is_plain_file_name(project.documents[document].versions[version].file)) return std::nullopt;
    return version_path(project, document, version);
}

// No path, a failed status query, a path that does not exist and a directory all count as no file.
// The status follows symbolic links, so a link to a file passes.
bool names_file(const std::optional<fs::path>& path) {
    if (!path) return false;
    std::error_code error;
    const fs::file_status status = fs::status(*path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool same_slot_path(const std::optional<fs::path>& slot, const fs::path& path) {
    return slot && same_path_text(*slot, path);
}

ProjectVersionRowModel version_row(const WindowState& view, const Project& project, std::size_t d, std::size_t v) {
    const Document& document = project.documents[d];
    const Version& version = document.versions[v];
    ProjectVersionRowModel row;
    // Document 2, version 3 (both counted from 0) gives 20003. The ids stay distinct as long as a
    // document has fewer than 10000 versions.
    row.id = fmt::format("project-version-{}", d * 10000 + v);
    row.document = d;
    row.version = v;
    row.versions = document.versions.size();
    const std::optional<fs::path> path = version_file_path(project, d, v);
    // Empty when the file name was refused, while the optional itself is kept for the checks that
    // must tell the two apart.
    row.path = path.value_or(fs::path());
    row.missing = !names_file(path);
    row.title = fmt::format("v{} \u00b7 {}", v + 1, version.label);

    // Collected first and joined afterwards, so that an absent party or date leaves no stray
    // separator: "Buyer (us) · 7 Mar 2025 · latest", or just "latest".
    std::vector<std::string> facts;
    if (is_our_party(project, version.party))
        facts.push_back(fmt::format("{} (us)", trim_whitespace(version.party)));
    else if (!version.party.empty())
        facts.push_back(version.party);
    if (!version.date.empty()) facts.push_back(version_date_text(version.date));
    // Missing wins over latest: when the newest version's file is gone, no row of the document
    // says "latest", as the mark does not pass to the version before it.
    if (row.missing)
        facts.push_back("missing");
    else if (v + 1 == document.versions.size())
        facts.push_back("latest");
    row.facts = fmt::format("{}", fmt::join(facts, " \u00b7 "));

    row.tooltip = fmt::format("{}\n{}", version.file, display_path(row.path));
    if (!version.note.empty()) row.tooltip += "\n" + version.note;
    row.tooltip +=
        "\nClick to compare: it fills the empty slot, then replaces the revised document. Shift+click makes it the "
        "original.";

    // The original slot is tested first, so a version that sits in both slots is badged
    // "Original". A refused file name has no path and matches neither.
    if (path && same_slot_path(view.original_path, *path)) {
        row.slot = VersionSlot::Original;
        row.badge = "Original";
    } else if (path && same_slot_path(view.revised_path, *path)) {
        row.slot = VersionSlot::Revised;
        row.badge = "Revised";
    }
    const std::optional<ProjectVersion>& selected = view.project_pane.selected_version;
    // The selection is held as indices, so both must match; the same version number in another
    // document is not selected.
    row.selected = selected && selected->document == d && selected->version == v;
    row.menu_tooltip = "More";
    return row;
}

ProjectDocumentRowModel document_row(const WindowState& view, const Project& project, std::size_t d) {
    const Document& document = project.documents[d];
    const ProjectPaneState& pane = view.project_pane;
    const std::size_t count = document.versions.size();
    ProjectDocumentRowModel row;
    row.id = fmt::format("project-document-{}", d);
    row.document = d;
    row.name = document.name;
    row.count = fmt::format("{}", count);
    row.tooltip = fmt::format("{}\n{} {} in {}\nDrop a file here to add it as the newest version", document.name, count,
                              count == 1 ? "version" : "versions", display_path(document_folder_path(project, d)));
    // Folding is remembered by the document's folder and not by its index, so it does not depend
    // on the document's place in the list.
    row.folded = pane.folded_documents.contains(document.folder);
    row.fold_tooltip = row.folded ? "Show the versions" : "Hide the versions";
    const bool running = view.comparison.running();
    // Exactly one version offers the review, which is what makes reading versions[0] below valid.
    // With none, the compare button is shown but stays disabled, since it needs two.
    row.review_first = count == 1;
    if (row.review_first) {
        row.action_enabled = !running && ends_with_docx(document.versions[0].file);
        row.action_tooltip =
            "Review the first draft on its own: highlight and comment on its text for a colleague or an AI assistant "
            "to work from";
    } else {
        row.action_enabled = count >= 2 && !running;
        row.action_tooltip =
            "Compare the latest version with the one it answers: the last version we sent when it came from the "
            "other side, otherwise the one before it";
    }
    row.menu_tooltip = "More";
    // A folded document stops here: its versions' files are not looked up on disk, and the hint
    // and the party question are left out with the rows they belong under.
    if (row.folded) return row;
    if (count == 0) row.hint = "Drop its first version here, or use Add version\u2026";
    for (std::size_t v = 0; v < count; ++v) row.versions.push_back(version_row(view, project, d, v));
    row.party_question = party_question_model(pane, d);
    return row;
}

// Shown while the selected version is still one of the project's.
VersionDetailsModel version_details_model(const ProjectPaneState& pane) {
    VersionDetailsModel details;
    const std::optional<ProjectVersion>& selected = pane.selected_version;
    // Needs an open project, which the caller has checked. The selected indices may no longer fit
    // the project, so the document index is tested before it is used to reach the versions; a
    // selection that does not fit gives the hidden default.
    if (!selected || selected->document >= pane.project->documents.size()) return details;
    const Document& document = pane.project->documents[selected->document];
    if (selected->version >= document.versions.size()) return details;
    details.visible = true;
    details.heading = fmt::format("v{} \u00b7 {}", selected->version + 1, document.name);
    details.close_tooltip = "Close the details";
    // Taken from the pane's inputs and not from the stored version, so the editor shows what the
    // inputs hold even where that differs from the record.
    details.label = pane.version_label_input;
    details.party = pane.version_party_input;
    details.date = pane.version_date_input;
    details.note = pane.version_note_input;
    return details;
}

}  // namespace

std::optional<PartyQuestionModel> party_question_model(const ProjectPaneState& pane, std::size_t document) {
    const std::optional<PaneVersionRef>& pending = pane.pending_party_question;
    if (!pane.project || !pending || pending->document != document) return std::nullopt;
    const Project& project = *pane.project;
    if (document >= project.documents.size()) return std::nullopt;
    const std::vector<Version>& versions = project.documents[document].versions;
    // The question remembers its version by file name, so its number is worked out afresh from the
    // current list: a file found at index 2 is asked about as v3.
    const auto asked = std::find_if(versions.begin(), versions.end(),
                                    [&](const Version& version) { return version.file == pending->file; });
    if (asked == versions.end()) return std::nullopt;
    PartyQuestionModel question;
    question.question = fmt::format("Who is v{} from?", asked - versions.begin() + 1);
    question.answers.push_back({"party-ours", "From us", fmt::format("A version we sent, from {}", project.our_party),
                                project.our_party, false});
    // Offered only when the project yields another party, so the question has three or four
    // answers.
    if (const std::optional<std::string> other = latest_other_party(project))
        question.answers.push_back(
            {"party-other", fmt::format("From {}", *other),
             fmt::format("A draft from {}: compared with the last version we sent, and its changes made without "
                         "tracking marked",
                         *other),
             *other, false});
    // This answer and "Skip" both carry no party; the last field, true here, is what tells them
    // apart and sends the user to the details editor.
    question.answers.push_back(
        {"party-another", "Other\u2026", "Write who it came from in \"From\"", std::nullopt, true});
    question.answers.push_back(
        {"party-skip", "Skip", "Leave \"From\" empty and compare with the version before", std::nullopt, false});
    return question;
}

std::string version_date_text(const std::string& date) { return short_shown_date(date); }

ProjectPageModel project_page_model(const WindowState& view) {
    ProjectPageModel model;
    const ProjectPaneState& pane = view.project_pane;
    // The default model is not visible. The helpers called further down rely on this check and use
    // the project without testing it again.
    if (!pane.project) return model;
    const Project& project = *pane.project;
    model.visible = true;
    model.name = project.name;
    model.name_tooltip = display_path(project.path);
    model.refresh_tooltip = "Read the project again and pick up files saved into its folders";
    model.our_party_caption = "We act for";
    model.our_party = pane.our_party_input;
    model.documents_tab = "Documents";
    model.add_document_tooltip = "Add a document";
    model.menu_tooltip = "Project";
    model.our_party_tooltip =
        "The party we act for, as \"From\" names it on versions. A draft from anyone else is compared with the last "
        "version we sent, and checked for changes made without tracking.";
    const std::size_t open = open_issue_count(pane.issues_pane.issues);
    model.issues_tab = open == 0 ? std::string("Issues") : fmt::format("Issues ({} open)", open);
    model.issues_tooltip = "The open points of the negotiation, linked to the changes that raised or resolved them";
    model.issues_chosen = pane.issues_tab;
    // While a document is being added its input takes the place of the empty state, so text and
    // buttons are both withheld.
    if (project.documents.empty() && !pane.adding_document)
        model.empty_text =
            "No documents yet. Add one (the SHA, an appendix\u2026); each gets a folder beside the project file, and "
            "every version you drop on it is kept there. Or add a folder that already holds a document's versions, "
            "from anywhere: choose it, or drop it here.";
    if (!model.empty_text.empty())
        model.empty_buttons = {{"project-add-document-empty", "Add document\u2026", "icons/folder-plus.svg"},
                               {"project-add-folder-empty", "Add a folder\u2026", "icons/folder-open.svg"}};
    // Built in project order whichever tab is chosen, so a row's position equals its document
    // index.
    for (std::size_t d = 0; d < project.documents.size(); ++d)
        model.documents.push_back(document_row(view, project, d));
    // The optional being set is itself the sign that a document is being added, even when nothing
    // has been typed yet.
    if (pane.adding_document) model.new_document = pane.new_document_input;
    // With the issues tab chosen the details stay at their hidden default, though the selection
    // itself is kept in the pane.
    if (!pane.issues_tab) model.details = version_details_model(pane);
    return model;
}

}  // namespace vantorel
