/*
 * Carries out the pane's edits of the project's issues. Each operation prepares an update or a
 * link from the window's state, then hands save_issues_change a step that applies it to the list
 * just read from the file, and a failed save leaves the pane's list as it was. Steps find their
 * issue by id in that fresh list, because pointers into the pane's list do not carry over. Raising
 * an issue and toggling a link both start from current_change_link, which describes the current
 * change or its group.
 */
#include "ui/window/project_issues/issue_operations.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "document/change_sites/change_sites.h"
#include "records/issues/links.h"
#include "records/project/versions.h"
#include "support/base/text_rules.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/issue_inputs.h"
#include "ui/window/project_issues/issue_labels.h"

namespace vantorel {

namespace {

constexpr std::size_t kExcerpt = site_excerpt_limit;

// The pointer leads into `list` and must not be kept across a save, which replaces the list.
const Issue* issue_in(const std::optional<IssueList>& list, std::uint32_t id) {
    if (!list) return nullptr;
    const auto found =
        std::find_if(list->issues.begin(), list->issues.end(), [id](const Issue& issue) { return issue.id == id; });
    return found == list->issues.end() ? nullptr : &*found;
}

// Whether the revised version of the comparison is a draft of the other side.
bool revised_is_theirs(const Project& project, const ComparisonLinkContext& context) {
    // Every doubtful case answers false: no party of our own, no such document, no version with
    // that file, or a version with a blank party. The revised text is then taken as ours.
    if (project.our_party.empty() || context.document_index >= project.documents.size()) return false;
    for (const Version& version : project.documents[context.document_index].versions)
        if (version.file == context.revised) {
            const std::string party = trim_whitespace(version.party);
            return !party.empty() && !is_our_party(project, party);
        }
    return false;
}

// The setters below share this, each with an update that has one member assigned. The redraw comes
// only after a successful save; otherwise save_issues_change has shown the error.
void edited(WindowState& view, const Services& services, std::uint32_t id, const IssueUpdate& update) {
    if (save_issues_change(view.project_pane.issues_pane.issues, services,
                           [&](IssueList& fresh) { return edit_issue(fresh, id, update, std::nullopt, false); }))
        redraw(services);
}

// Opens the new issue with the keyboard in its topic.
void opened_new(WindowState& view, const Services& services, std::uint32_t id) {
    // Both callers come here after a successful save, so the pane's list already holds the new
    // issue when it is opened.
    redraw(services);
    open_issue(view, services, id);
    view.focus = Focus::IssueTopicInput;
    redraw(services);
}

}  // namespace

// Gives none when there is no comparison, no current change or no preview, and for a group also
// when the change is in none. It never falls back from the group to the single change, so callers
// can rely on getting what they asked for.
std::optional<std::pair<Link, ComparisonLinkContext>> current_change_link(const WindowState& view, RaiseFrom from,
                                                                          LinkRole role) {
    std::optional<ComparisonLinkContext> context = comparison_link_context(view);
    if (!context || !view.current_change || !view.preview) return std::nullopt;
    const std::size_t change = *view.current_change;
    std::optional<Link> link =
        change_link(*view.preview, view.review_state.fingerprints, change, context->original, context->revised, role);
    if (!link) return std::nullopt;
    if (from == RaiseFrom::Group) {
        const Review& review = view.review_state.review;
        const auto entry = review.entries.find(change);
        if (entry == review.entries.end() || !entry->second.group) return std::nullopt;
        const GroupEntry* group = find_review_group(review, *entry->second.group);
        if (!group) return std::nullopt;
        // The link was made for the change, so what names that change is taken out and the group
        // put in its place. The rest of what change_link set stays.
        link->change.reset();
        link->fingerprint.clear();
        link->group = group->id;
        link->group_title = group->title;
    }
    return std::pair{std::move(*link), std::move(*context)};
}

void raise_issue(WindowState& view, const Services& services, RaiseFrom from) {
    std::optional<std::pair<Link, ComparisonLinkContext>> linked = current_change_link(view, from, LinkRole::Raised);
    const std::optional<Project>& project = view.project_pane.project;
    // `linked` being set already implies a preview and a current change; the project is the
    // condition that current_change_link does not test.
    if (!linked || !project || !view.preview || !view.current_change) return;
    auto& [link, context] = *linked;
    const std::size_t change = *view.current_change;
    const std::optional<ChangeSite> site = locate_change(*view.preview, change);

    const std::string revised = excerpt(change_side_text(*view.preview, change, TextSide::Revised), kExcerpt);
    const std::string original = excerpt(change_side_text(*view.preview, change, TextSide::Original), kExcerpt);
    const bool theirs = revised_is_theirs(*project, context);

    IssueUpdate update;
    update.document = context.document;
    // The revised wording belongs to whoever made the revised version. If that is the other side,
    // it becomes their position and the original ours; otherwise the two are swapped.
    update.our_position = theirs ? original : revised;
    update.their_position = theirs ? revised : original;
    // A group's title comes first. Without one the topic stays empty if the change lies in a
    // clause, because issue_label then shows the clause, as in "#7 4.2"; with no clause either,
    // the fixed text keeps the issue from having no name.
    if (from == RaiseFrom::Group && !link.group_title.empty())
        update.topic = link.group_title;
    else
        update.topic = site && !site->clause.empty() ? std::string() : std::string("New issue");
    // Moves the link away, so the group title has to be read before this.
    LinkTarget target{std::move(link), site ? site->clause : std::string(), site ? site->excerpt : std::string()};

    if (const std::optional<std::uint32_t> id =
            save_issues_change(view.project_pane.issues_pane.issues, services,
                               [&](IssueList& fresh) { return create_linked_issue(fresh, update, target); }))
        opened_new(view, services, *id);
}

// Needs no current change: with no comparison open the issue is made without a document.
void new_issue(WindowState& view, const Services& services) {
    IssueUpdate update;
    if (const std::optional<ComparisonLinkContext> context = comparison_link_context(view))
        update.document = context->document;
    update.topic = "New issue";
    if (const std::optional<std::uint32_t> id =
            save_issues_change(view.project_pane.issues_pane.issues, services,
                               [&](IssueList& fresh) { return create_issue(fresh, update); }))
        opened_new(view, services, *id);
}

void set_issue_status(WindowState& view, const Services& services, std::uint32_t id, const std::string& status) {
    IssueUpdate update;
    update.status = status;
    edited(view, services, id, update);
}

// Statuses are the list's own, so the one to go back to is searched for: the first that does not
// close an issue, else the first of all, else "open" for a list without statuses. With "agreed"
// closed and "pending" not, the issue becomes "pending".
void reopen_issue(WindowState& view, const Services& services, std::uint32_t id) {
    const std::optional<IssueList>& list = view.project_pane.issues_pane.issues;
    if (!list) return;
    std::string status = "open";
    const auto open = std::find_if(list->statuses.begin(), list->statuses.end(),
                                   [](const IssueStatus& candidate) { return !candidate.closed; });
    if (open != list->statuses.end())
        status = open->name;
    else if (!list->statuses.empty())
        status = list->statuses.front().name;
    // `status` is a copy, so it stays valid when the save replaces the list it was taken from.
    set_issue_status(view, services, id, status);
}

void set_issue_priority(WindowState& view, const Services& services, std::uint32_t id,
                        std::optional<IssuePriority> priority) {
    IssueUpdate update;
    update.priority = priority;
    edited(view, services, id, update);
}

void set_issue_response(WindowState& view, const Services& services, std::uint32_t id,
                        std::optional<ResponseType> response) {
    IssueUpdate update;
    update.response = response;
    edited(view, services, id, update);
}

void set_issue_document(WindowState& view, const Services& services, std::uint32_t id, const std::string& document) {
    IssueUpdate update;
    update.document = document;
    edited(view, services, id, update);
}

void toggle_issue_link(WindowState& view, const Services& services, std::uint32_t id, LinkRole role) {
    // Links the change alone, even when it belongs to a group.
    std::optional<std::pair<Link, ComparisonLinkContext>> linked = current_change_link(view, RaiseFrom::Change, role);
    const std::optional<IssueList>& list = view.project_pane.issues_pane.issues;
    if (!linked || !list) return;
    const Link& link = linked->first;
    bool same_role = false;
    if (const Issue* issue = issue_in(list, id)) {
        const auto existing = std::find_if(issue->links.begin(), issue->links.end(),
                                           [&](const Link& other) { return same_link_target(link, other); });
        // Only a link to the same target in the same role is taken off. If the target is linked in
        // another role, add_link is called with the new one instead. This is decided from the
        // pane's list, before the file is read again.
        same_role = existing != issue->links.end() && existing->role == role;
    }
    // has_value asks whether the save went through. The bool that add_link or remove_link gives is
    // not looked at.
    const bool saved =
        save_issues_change(view.project_pane.issues_pane.issues, services, [&](IssueList& fresh) -> Result<bool> {
            if (!same_role) return add_link(fresh, id, link);
            // The issue may have gone from the file since the pane read it. Returning the error
            // ends the step with nothing written and the message shown.
            auto issue = find_issue(fresh, id);
            if (!issue) return std::unexpected(std::move(issue.error()));
            return remove_link((*issue)->links, link);
        }).has_value();
    if (saved) redraw(services);
}

void accept_issue_drift(WindowState& view, const Services& services, std::uint32_t id) {
    if (save_issues_change(view.project_pane.issues_pane.issues, services, [&](IssueList& fresh) -> Result<bool> {
            // Looked up in the fresh list, so the drift is accepted on the issue as the file holds
            // it now.
            auto issue = find_issue(fresh, id);
            if (!issue) return std::unexpected(std::move(issue.error()));
            return accept_drift(**issue);
        }))
        redraw(services);
    refill_issue_inputs(view, services);
}

void delete_issue_in_pane(WindowState& view, const Services& services, std::uint32_t id) {
    // The step's value is the removed issue itself, kept because the notice below needs its label
    // after the list has lost it.
    const std::optional<Issue> removed = save_issues_change(view.project_pane.issues_pane.issues, services,
                                                            [&](IssueList& fresh) { return remove_issue(fresh, id); });
    if (!removed) return;
    IssuesPane& pane = view.project_pane.issues_pane;
    // Cleared before the sync, which then finds no open issue and empties the inputs with their
    // baselines. A blur arriving later has no issue to write to.
    pane.open_issue_id.reset();
    sync_issue_inputs(pane);
    notify(services, kit::NotificationKind::Info, fmt::format("Removed issue {}", issue_label(*removed)));
    redraw(services);
}

}  // namespace vantorel
