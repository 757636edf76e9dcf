/*
 * Derives what the editor of the open issue shows, and the menus behind its buttons, from the
 * pane, the issue list and the project's documents. issue_details_model finds the open issue by
 * its id and fills one model with labels, drift, inputs and links; an empty model means nothing is
 * shown. The menu functions mark the current value and give each entry an action that carries the
 * issue's id and the new value, and the issue operations called there make the change. Nothing
 * here alters an issue directly.
 */
#include "ui/features/issues_pane/issue_details.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "records/issues/issue_edits.h"
#include "support/base/time.h"
#include "ui/window/project_issues/issue_operations.h"

namespace vantorel {

namespace {

// Null when there is no list, no open issue, or an open id that is not in the list. The pointer
// leads into pane.issues, so it holds only until that list changes.
const Issue* open_issue_in(const IssuesPane& pane) {
    if (!pane.issues || !pane.open_issue_id) return nullptr;
    const auto found = std::find_if(pane.issues->issues.begin(), pane.issues->issues.end(),
                                    [&](const Issue& issue) { return issue.id == *pane.open_issue_id; });
    return found == pane.issues->issues.end() ? nullptr : &*found;
}

// The order here is the order of the priority menu.
constexpr std::array<IssuePriority, 3> kPriorities = {IssuePriority::High, IssuePriority::Medium, IssuePriority::Low};

// Both the button's label and the response menu read this table, so a type added here shows up in
// both with the same words.
constexpr std::array<std::pair<ResponseType, const char*>, 3> kResponses = {
    {{ResponseType::Accepted, "Accepted"},
     {ResponseType::Rejected, "Rejected"},
     {ResponseType::AcceptedAsAmended, "Accepted as amended"}}};

std::string priority_label(const std::optional<IssuePriority>& priority) {
    return priority ? fmt::format("Priority: {}", priority_text(*priority)) : std::string("No priority");
}

std::string response_label(const std::optional<ResponseType>& response) {
    // An unset response equals none of the values and falls through to the last line.
    for (const auto& [value, word] : kResponses)
        if (response == value) return word;
    return "No response";
}

// A key without a matching choice, an empty one included, is shown as the whole matter.
std::string document_label(const std::vector<IssueDocumentChoice>& choices, const std::string& key) {
    for (const IssueDocumentChoice& choice : choices)
        if (choice.key == key) return choice.label;
    return "The whole matter";
}

std::string link_line(const Link& link, const std::vector<Document>& documents, const std::string& document) {
    // The most specific name wins: a group's title if the link has a group, otherwise the change's
    // number, otherwise just "a change". Changes are counted from zero, so a stored 4 reads
    // "change 5".
    std::string subject = "a change";
    if (link.group)
        subject = fmt::format("group {}", link.group_title);
    else if (link.change)
        subject = fmt::format("change {}", *link.change + 1);
    return fmt::format("{} by {} \u00b7 {} \u2192 {}", link.role == LinkRole::Raised ? "Raised" : "Resolved", subject,
                       issue_version_name(documents, document, link.original),
                       issue_version_name(documents, document, link.revised));
}

}  // namespace

std::vector<IssueDocumentChoice> issue_document_choices(const std::vector<Document>& documents) {
    std::vector<IssueDocumentChoice> choices;
    for (const Document& document : documents) choices.push_back({document.folder, document.name});
    return choices;
}

std::string issue_version_name(const std::vector<Document>& documents, const std::string& document,
                               const std::string& file) {
    // Documents are matched by folder, the key issues store, and not by name. Versions are
    // numbered by position from one, so the file at index 2 reads "v3". A file the project no
    // longer lists keeps its own name, so the line still says which one was meant.
    const auto found = std::find_if(documents.begin(), documents.end(),
                                    [&](const Document& candidate) { return candidate.folder == document; });
    if (found != documents.end())
        for (std::size_t v = 0; v < found->versions.size(); ++v)
            if (found->versions[v].file == file) return fmt::format("v{}", v + 1);
    return file;
}

IssueDetailsModel issue_details_model(const IssuesPane& pane, const std::vector<Document>& documents) {
    IssueDetailsModel model;
    const Issue* issue = open_issue_in(pane);
    if (!issue) return model;
    // Finding an issue implies that the list is set, so it can be dereferenced here.
    const IssueList& list = *pane.issues;
    model.visible = true;
    model.issue = issue->id;
    model.title = fmt::format("Issue #{}", issue->id);
    model.dates = fmt::format("Raised {}", short_shown_date(issue->raised));
    // Needs both a status that closes and a date, so a closing date still stored on an issue that
    // is open again is not shown.
    if (status_closes(list, issue->status) && !issue->closed.empty())
        model.dates += fmt::format(" \u00b7 closed {}", short_shown_date(issue->closed));
    // An empty drift text means the clause is gone: the headline says "taken out" and no "Now"
    // line follows. Otherwise it says "changed" and shows the new text.
    if (const std::optional<Drift>& drift = issue->drift) {
        IssueDriftModel box;
        box.headline =
            fmt::format("The clause {} in {} since it was agreed", drift->text.empty() ? "taken out" : "changed",
                        issue_version_name(documents, issue->document, drift->version));
        // The clause number is added only if it is known and differs from the issue's own: an
        // agreed clause 12.3 now at 12.4 gets " (now 12.4)".
        if (!drift->clause.empty() && drift->clause != issue->clause)
            box.headline += fmt::format(" (now {})", drift->clause);
        if (!drift->agreed.empty()) box.agreed = "Agreed: " + drift->agreed;
        if (!drift->text.empty()) box.now = "Now: " + drift->text;
        model.drift = std::move(box);
    }
    model.buttons = {
        {"issue-status", issue->status, "The issue's status"},
        {"issue-priority", priority_label(issue->priority), ""},
        {"issue-response", response_label(issue->response_type),
         "How we answered their comment, for a response-to-comments schedule"},
        {"issue-document", document_label(issue_document_choices(documents), issue->document),
         "The document the issue is about"},
    };
    // The six fields come from the pane's inputs and not from the issue, so rebuilding the model
    // does not overwrite what is being typed with stored values.
    model.topic = pane.topic_input;
    model.clause = pane.clause_input;
    model.owner = pane.owner_input;
    model.our_position = pane.our_position_input;
    model.their_position = pane.their_position_input;
    model.note = pane.note_input;
    if (issue->links.empty())
        model.no_links = "Not linked to a change: link one from the Issue button under a comparison.";
    // The id and the index both come from the link's position, so they hold for this model only;
    // removing a link shifts those after it.
    for (std::size_t i = 0; i < issue->links.size(); ++i) {
        const Link& link = issue->links[i];
        model.links.push_back(
            {fmt::format("issue-link-{}", i), i, link_line(link, documents, issue->document), link.text});
    }
    return model;
}

std::vector<MenuEntryModel> issue_status_menu(const IssueList& list, const Issue& issue) {
    std::vector<MenuEntryModel> menu;
    // Statuses come from the list and are matched by name, so the check mark depends on the issue
    // storing exactly the name the list uses. The action copies the id and the name, since it runs
    // after these references may have ended.
    for (const IssueStatus& status : list.statuses)
        menu.push_back(menu_check_entry(
            status.closed ? fmt::format("{} (closes it)", status.name) : status.name, status.name == issue.status,
            [id = issue.id, name = status.name](WindowState& view, const Services& services) {
                set_issue_status(view, services, id, name);
            }));
    return menu;
}

std::vector<MenuEntryModel> issue_priority_menu(const Issue& issue) {
    std::vector<MenuEntryModel> menu;
    for (IssuePriority value : kPriorities)
        menu.push_back(menu_check_entry(std::string(priority_text(value)), issue.priority == value,
                                        [id = issue.id, value](WindowState& view, const Services& services) {
                                            set_issue_priority(view, services, id, value);
                                        }));
    // Clearing is a choice of its own: an unset priority is passed on as nullopt, and this entry
    // is the checked one when none of the three above is.
    menu.push_back(menu_check_entry(
        "No priority", !issue.priority,
        [id = issue.id](WindowState& view, const Services& s) { set_issue_priority(view, s, id, std::nullopt); }));
    return menu;
}

std::vector<MenuEntryModel> issue_response_menu(const Issue& issue) {
    std::vector<MenuEntryModel> menu;
    // The action passes on the response type; the words serve as label only.
    for (const auto& [value, word] : kResponses)
        menu.push_back(menu_check_entry(word, issue.response_type == value,
                                        [id = issue.id, value](WindowState& view, const Services& services) {
                                            set_issue_response(view, services, id, value);
                                        }));
    menu.push_back(menu_check_entry("No response", !issue.response_type,
                                    [id = issue.id](WindowState& view, const Services& services) {
                                        set_issue_response(view, services, id, std::nullopt);
                                    }));
    return menu;
}

std::vector<MenuEntryModel> issue_document_menu(const std::vector<IssueDocumentChoice>& choices, const Issue& issue) {
    std::vector<MenuEntryModel> menu;
    // Builds one action per key, so the document entries and the last one share the same code.
    // Each action takes its own copy of the id and the key and refers to nothing in this function.
    const auto choose = [id = issue.id](std::string key) {
        return [id, key = std::move(key)](WindowState& view, const Services& services) {
            set_issue_document(view, services, id, key);
        };
    };
    for (const IssueDocumentChoice& choice : choices)
        menu.push_back(menu_check_entry(choice.label, choice.key == issue.document, choose(choice.key)));
    // An issue tied to no single document has an empty key, which checks this entry.
    menu.push_back(menu_check_entry("The whole matter", issue.document.empty(), choose("")));
    return menu;
}

std::vector<MenuEntryModel> issue_actions_menu(const Issue& issue) {
    // The action keeps the id rather than the issue, so the issue is looked up when the entry is
    // chosen and not when the menu is built.
    return {menu_item_entry(
        "Delete issue", "icons/trash.svg", true,
        [id = issue.id](WindowState& view, const Services& services) { delete_issue_in_pane(view, services, id); })};
}

}  // namespace vantorel
