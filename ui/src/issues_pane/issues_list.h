#pragma once
// What the issues tab shows of the open project's issues: one row per issue
// the list shows (its label, its details line, its status and a "changed"
// tag for an agreed clause that changed), the open issue marked, closed ones
// faded; or the line that tells the issues could not be read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compare_window/project_pane_state.h"
#include "issues/issues_file.h"

namespace vantorel {

// "#{id} {topic}", or the clause when the topic is empty.
std::string issue_label(const Issue& issue);

// The issues the list shows, in list order: all of them, or with
// `hide_closed` those whose status closes them left out (an issue whose
// status the project does not know is always shown).
std::vector<const Issue*> visible_issues(const IssueList& list, bool hide_closed);

// The document's name, the clause, the priority word and the owner, those
// not empty, joined by " · ".
std::string issue_row_details(const Issue& issue, const Project& project);

// The issues whose status does not close them; 0 without a list.
std::size_t open_issue_count(const std::optional<IssueList>& list);

struct IssueRowModel {
    std::string id;  // "issue-row-{issue id}"
    std::uint32_t issue = 0;
    std::string label;
    std::string details;
    std::string status;
    bool high = false;     // drawn semibold
    bool open = false;     // the issue open in the editor
    bool faded = false;    // closed, without a drift
    bool changed = false;  // the "changed" tag
    std::string changed_tooltip;

    bool operator==(const IssueRowModel&) const = default;
};

struct IssuesTabModel {
    std::string message;  // unreadable, none yet, every one closed; or empty
    std::vector<IssueRowModel> rows;
    bool readable = false;

    bool operator==(const IssuesTabModel&) const = default;
};

IssuesTabModel issues_tab_model(const ProjectPaneState& pane);

}  // namespace vantorel
