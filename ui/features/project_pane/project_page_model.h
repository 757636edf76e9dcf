#pragma once
// What the side panel shows of the open project: the header (name, refresh,
// the party we act for), the two tabs, and the documents tab's rows, each
// document followed by its versions oldest first with their slot, selection
// and missing marks. Pure: the page's widgets only draw it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {

struct WindowState;

enum class VersionSlot { None, Original, Revised };

struct ProjectVersionRowModel {
    std::string id;  // "project-version-{document × 10000 + version}"
    std::size_t document = 0;
    std::size_t version = 0;
    std::size_t versions = 0;    // the document's number of versions
    std::filesystem::path path;  // where the version's file is
    std::string title;           // "v{n} · {label}"
    std::string facts;           // party, date, "latest" or "missing", joined by " · "
    std::string tooltip;
    VersionSlot slot = VersionSlot::None;
    std::string badge;  // "Original", "Revised" or empty
    bool selected = false;
    bool missing = false;      // drawn faded
    std::string menu_tooltip;  // "More"

    bool operator==(const ProjectVersionRowModel&) const = default;
};

// One answer of the question who a new version came from.
struct PartyAnswerModel {
    std::string id;  // "party-ours", "party-other", "party-another" or "party-skip"
    std::string label;
    std::string tooltip;
    std::optional<std::string> party;  // what is recorded; none for "Other…" and "Skip"
    bool in_details = false;           // "Other…": typed into the details editor's "From"

    bool operator==(const PartyAnswerModel&) const = default;
};

// The question under the versions of the document it concerns.
struct PartyQuestionModel {
    std::string question;  // "Who is v{n} from?"
    std::vector<PartyAnswerModel> answers;

    bool operator==(const PartyQuestionModel&) const = default;
};

struct ProjectDocumentRowModel {
    std::string id;  // "project-document-{index}"
    std::size_t document = 0;
    std::string name;
    std::string count;  // the number of versions
    std::string tooltip;
    bool folded = false;
    std::string fold_tooltip;  // "Hide the versions" / "Show the versions"
    // One version: the review button; otherwise the compare button.
    bool review_first = false;
    bool action_enabled = false;
    std::string action_tooltip;
    std::string hint;                                  // "Drop its first version here, or use Add version…" for none
    std::string menu_tooltip;                          // "More"
    std::vector<ProjectVersionRowModel> versions;      // empty while folded
    std::optional<PartyQuestionModel> party_question;  // while it asks about one of the versions shown

    bool operator==(const ProjectDocumentRowModel&) const = default;
};

// A labelled button with its icon ("icons/folder-plus.svg").
struct PaneButtonModel {
    std::string id;
    std::string label;
    std::string icon;

    bool operator==(const PaneButtonModel&) const = default;
};

// The details editor of the selected version, under the documents.
struct VersionDetailsModel {
    bool visible = false;
    std::string heading;  // "v{n} · {document}"
    std::string close_tooltip;
    PaneInput label;
    PaneInput party;
    PaneInput date;
    PaneInput note;

    bool operator==(const VersionDetailsModel&) const = default;
};

struct ProjectPageModel {
    bool visible = false;  // a project is open
    std::string name;
    std::string name_tooltip;  // the project file
    std::string refresh_tooltip;
    std::string our_party_caption;     // "We act for"
    std::string add_document_tooltip;  // the header's add button
    std::string menu_tooltip;          // the header's project menu
    std::string our_party_tooltip;
    PaneInput our_party;
    std::string documents_tab;  // "Documents"
    std::string issues_tab;     // "Issues ({} open)" or "Issues"
    std::string issues_tooltip;
    bool issues_chosen = false;
    std::string empty_text;  // the empty state's text, without documents and not adding
    std::vector<PaneButtonModel> empty_buttons;
    std::vector<ProjectDocumentRowModel> documents;
    std::optional<PaneInput> new_document;  // while adding a document
    // The documents tab's; the issues tab, shown in its place while chosen,
    // is the issues pane's own (its model and widgets).
    VersionDetailsModel details;

    bool operator==(const ProjectPageModel&) const = default;
};

// "7 Mar 2025" for "2025-03-07"; any other text as it is.
std::string version_date_text(const std::string& date);

// The question who the pending question's version came from, when it
// concerns that document and the version is still one of its versions.
std::optional<PartyQuestionModel> party_question_model(const ProjectPaneState& pane, std::size_t document);

// The page of the project open in the view; not visible without one. Reads
// each version's file status, as the missing marks must be current.
ProjectPageModel project_page_model(const WindowState& view);

}  // namespace vantorel
