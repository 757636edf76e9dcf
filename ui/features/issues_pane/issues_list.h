#pragma once
// What the issues tab shows of the open project's issues: the toolbar
// ("Hide closed", "Export", "New issue"), one row per issue the list shows
// (its label, its details line, its status and a "changed" tag for an
// agreed clause that changed), the open issue marked, closed ones faded,
// and the editor of the open issue below; or the line that tells the
// issues could not be read. And what the tab's buttons and menus do.

#include <cstdint>
#include <string>
#include <vector>

#include "records/issues/issues_file.h"
#include "ui/features/issues_pane/issue_details.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/project_pane_state.h"
#include "ui/window/project_issues/issue_labels.h"

namespace vantorel {

struct WindowState;
struct Services;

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

struct IssuesToolbarModel {
    bool hide_closed = false;  // the check box's mark
    bool export_enabled = false;
    std::string export_tooltip;

    bool operator==(const IssuesToolbarModel&) const = default;
};

struct IssuesTabModel {
    std::string message;  // unreadable, none yet, every one closed; or empty
    std::vector<IssueRowModel> rows;
    bool readable = false;  // the toolbar, the rows and the editor are shown
    IssuesToolbarModel toolbar;
    IssueDetailsModel details;

    bool operator==(const IssuesTabModel&) const = default;
};

IssuesTabModel issues_tab_model(const ProjectPaneState& pane);

// A click on a button of the tab: "issues-hide-closed", "issues-new",
// "issue-row" (the issue's id), "issue-details-close",
// "issue-drift-reopen" and "issue-drift-accept" (the issue's id),
// "issue-link" (the link's index in the open issue).
void issues_tab_button(WindowState& view, const Services& services, const std::string& id, std::uint32_t number);

// The entries of a menu of the tab as it opens: "issues-export", and for the
// issue `number` "issue-status", "issue-priority", "issue-response",
// "issue-document" and "issue-actions"; none for an issue not in the list.
std::vector<MenuEntryModel> issues_tab_menu(const WindowState& view, const std::string& id, std::uint32_t number);

}  // namespace vantorel
