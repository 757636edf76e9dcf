/*
 * Keeps the issue editor's inputs in step with the open issue. Two texts are held for each field:
 * what the input shows now and, in `filled`, what the program last put there. Filling sets both,
 * typing changes only the first, and a commit sends the fields where they differ to the issues
 * file, then fills again from the list just written.
 */
#include "ui/window/project_issues/issue_inputs.h"

#include <algorithm>
#include <array>

#include "support/base/text_rules.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace {

// Both the fill and the commit loop over this array, so a field left out of it would be neither
// shown nor saved. `filled` is indexed by the enum's value, not by the place here.
constexpr std::array<IssueField, 6> kFields = {IssueField::Topic,       IssueField::Clause,        IssueField::Owner,
                                               IssueField::OurPosition, IssueField::TheirPosition, IssueField::Note};

bool one_line(IssueField field) {
    return field == IssueField::Topic || field == IssueField::Clause || field == IssueField::Owner;
}

const std::string& field_of(const Issue& issue, IssueField field) {
    switch (field) {
    case IssueField::Topic: return issue.topic;
    case IssueField::Clause: return issue.clause;
    case IssueField::Owner: return issue.owner;
    case IssueField::OurPosition: return issue.our_position;
    case IssueField::TheirPosition: return issue.their_position;
    case IssueField::Note: return issue.note;
    }
    return issue.note;
}

std::optional<std::string>& update_of(IssueUpdate& update, IssueField field) {
    switch (field) {
    case IssueField::Topic: return update.topic;
    case IssueField::Clause: return update.clause;
    case IssueField::Owner: return update.owner;
    case IssueField::OurPosition: return update.our_position;
    case IssueField::TheirPosition: return update.their_position;
    case IssueField::Note: return update.note;
    }
    return update.note;
}

// The pointer leads into the pane's own list, so it holds only until that list is replaced, as a
// successful save does.
const Issue* open_issue_of(const IssuesPane& pane) {
    if (!pane.issues || !pane.open_issue_id) return nullptr;
    const auto found = std::find_if(pane.issues->issues.begin(), pane.issues->issues.end(),
                                    [&](const Issue& issue) { return issue.id == *pane.open_issue_id; });
    return found == pane.issues->issues.end() ? nullptr : &*found;
}

}  // namespace

PaneInput& issue_input(IssuesPane& pane, IssueField field) {
    switch (field) {
    case IssueField::Topic: return pane.topic_input;
    case IssueField::Clause: return pane.clause_input;
    case IssueField::Owner: return pane.owner_input;
    case IssueField::OurPosition: return pane.our_position_input;
    case IssueField::TheirPosition: return pane.their_position_input;
    case IssueField::Note: return pane.note_input;
    }
    return pane.note_input;
}

void sync_issue_inputs(IssuesPane& pane) {
    const Issue* issue = open_issue_of(pane);
    const Issue none;
    // While this is set on_issue_input_event returns at once, so a change event raised by the fill
    // is not taken for typing.
    pane.issue_inputs_syncing = true;
    for (IssueField field : kFields) {
        const std::string& text = field_of(issue ? *issue : none, field);
        PaneInput& input = issue_input(pane, field);
        // Left alone when it holds the text already: its cursor stays.
        if (input.text != text) input.text = text;
        // Recorded even when the input held the text already, since this is the baseline that the
        // next commit compares with.
        pane.filled[static_cast<std::size_t>(field)] = text;
    }
    pane.issue_inputs_syncing = false;
}

void on_issue_input_event(WindowState& view, const Services& services, IssueField field, const IssueInputEvent& event) {
    IssuesPane& pane = view.project_pane.issues_pane;
    if (pane.issue_inputs_syncing) return;
    switch (event.kind) {
    case IssueInputEvent::Kind::Changed: issue_input(pane, field).text = event.text; break;
    case IssueInputEvent::Kind::Enter:
        // Enter in a position or the note is a new line of it.
        if (one_line(field)) commit_issue_inputs(view, services);
        break;
    // After an Enter that saved, the blur that follows writes nothing: the refill made each input
    // equal to its baseline.
    case IssueInputEvent::Kind::Blur: commit_issue_inputs(view, services); break;
    }
}

void commit_issue_inputs(WindowState& view, const Services& services) {
    IssuesPane& pane = view.project_pane.issues_pane;
    const Issue* stored = open_issue_of(pane);
    if (!stored) return;
    IssueUpdate update;
    bool changed = false;
    // Only the fields the user changed since the program filled them: the
    // others may have been changed in the file by another program since.
    for (IssueField field : kFields) {
        // Both texts are trimmed for the comparison, so typing "Rent " over "Rent" is no change.
        std::string now = trim_whitespace(issue_input(pane, field).text);
        if (now == trim_whitespace(pane.filled[static_cast<std::size_t>(field)])) continue;
        update_of(update, field) = std::move(now);
        changed = true;
    }
    if (!changed) return;
    // A field not in the update counts with its stored text. With the topic "Rent" and no clause
    // stored, emptying the topic leaves both empty and is refused; with the clause "4.2" stored it
    // goes through.
    if (update.topic.value_or(stored->topic).empty() && update.clause.value_or(stored->clause).empty()) {
        // An issue keeps a topic or a clause: the stored ones come back.
        sync_issue_inputs(pane);
        redraw(services);
        return;
    }
    // Copied out because the save replaces the pane's list, after which `stored` may point at
    // nothing.
    const std::uint32_t id = stored->id;
    // Returning before the refill keeps both the typed text and the old baseline, so the next
    // Enter or blur tries the same change again.
    if (!save_issues_change(pane.issues, services,
                            [&](IssueList& fresh) { return edit_issue(fresh, id, update, std::nullopt, false); }))
        return;
    // The fields the user left alone show what the file holds now; those
    // written show how they were stored.
    sync_issue_inputs(pane);
    redraw(services);
}

}  // namespace vantorel
