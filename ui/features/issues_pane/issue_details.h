#pragma once
// The editor of the open issue below the issues list, as a model: its
// number, dates, the drift of an agreed clause, its six text fields, the
// status, priority, response and document buttons, and the changes it links
// to; and the menus of its buttons. Pure: the widgets only draw it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/issues/issues_file.h"
#include "records/project/project.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/project_pane_state.h"

namespace vantorel {

// A project document as the document menu offers it: its stored folder (the
// key issues name it by) and its name.
struct IssueDocumentChoice {
    std::string key;
    std::string label;

    bool operator==(const IssueDocumentChoice&) const = default;
};

std::vector<IssueDocumentChoice> issue_document_choices(const std::vector<Document>& documents);

// "v{n}" for a version file of the issue's document; the file name itself
// when the document or the version is not in the project.
std::string issue_version_name(const std::vector<Document>& documents, const std::string& document,
                               const std::string& file);

struct IssueDriftModel {
    std::string headline;  // "The clause changed in v3 since it was agreed (now 12.4)"
    std::string agreed;    // "Agreed: …", or empty
    std::string now;       // "Now: …", or empty

    bool operator==(const IssueDriftModel&) const = default;
};

struct IssueLinkModel {
    std::string id;  // "issue-link-{index}"
    std::size_t index = 0;
    std::string line;  // "Raised by change 5 · v1 → v3"
    std::string text;  // the excerpt

    bool operator==(const IssueLinkModel&) const = default;
};

// A button of the row of four, with the menu it opens.
struct IssueMenuButtonModel {
    std::string id;
    std::string label;
    std::string tooltip;

    bool operator==(const IssueMenuButtonModel&) const = default;
};

struct IssueDetailsModel {
    bool visible = false;
    std::uint32_t issue = 0;
    std::string title;  // "Issue #7"
    std::string dates;  // "Raised 3 Mar 2026 · closed 9 Mar 2026"
    std::optional<IssueDriftModel> drift;
    std::vector<IssueMenuButtonModel> buttons;  // status, priority, response, document
    PaneInput topic;
    PaneInput clause;
    PaneInput owner;
    PaneInput our_position;
    PaneInput their_position;
    PaneInput note;
    std::string no_links;  // shown instead of the links when there are none
    std::vector<IssueLinkModel> links;

    bool operator==(const IssueDetailsModel&) const = default;
};

// Not visible without a list, without an open issue, or when the open issue
// is not in the list.
IssueDetailsModel issue_details_model(const IssuesPane& pane, const std::vector<Document>& documents);

// The menus of the editor's buttons for the issue: one item per status
// ("{} (closes it)" for a closing one), the priorities, the responses, the
// documents then "The whole matter", and "Delete issue"; the current value
// checked.
std::vector<MenuEntryModel> issue_status_menu(const IssueList& list, const Issue& issue);
std::vector<MenuEntryModel> issue_priority_menu(const Issue& issue);
std::vector<MenuEntryModel> issue_response_menu(const Issue& issue);
std::vector<MenuEntryModel> issue_document_menu(const std::vector<IssueDocumentChoice>& choices, const Issue& issue);
std::vector<MenuEntryModel> issue_actions_menu(const Issue& issue);

}  // namespace vantorel
