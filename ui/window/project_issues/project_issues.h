#pragma once
// What the compare window does with the open project's issues: reading the
// issues file into the issues tab, filling the issue editor's inputs, the
// project coordinates of the comparison on screen, and showing the change or
// the review group an issue links to (at once, or once the comparison it
// waits for has been applied). The issues tab, the change card, the memo,
// the turn and the project pane all work on these, so they lie below them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/issues/drift.h"
#include "records/issues/issues_file.h"
#include "ui/window/compare_window/project_pane_state.h"
#include "ui/window/project_issues/issue_inputs.h"

namespace vantorel {

struct WindowState;
struct Services;

// The comparison on screen as two versions of one document of the open project.
struct ComparisonLinkContext {
    std::string document;  // the document's folder as stored: the key issues name it by
    std::string name;      // the document's name, for showing
    std::string original;  // the versions' file names
    std::string revised;
    std::size_t document_index = 0;

    bool operator==(const ComparisonLinkContext&) const = default;
};

// Reads the open project's issues file into the tab (none without a
// project, or with a warning when it cannot be read) and refills the
// editor's inputs, what was typed into them committed first.
void load_pane_issues(WindowState& view, const Services& services);

// The editor's inputs filled again from the open issue, what was typed
// into them and never written committed first.
void refill_issue_inputs(WindowState& view, const Services& services);

// The carry-over of the open project's issues to its new versions, in the
// background on a copy of the project; at most one runs, and none for a
// project whose issues could not be read or that has none.
void start_issues_load(WindowState& view, const Services& services);

// The carry-over's result, either the list it left with its report or the
// error's text.
struct IssuesCheck {
    std::optional<CheckedIssues> checked;
    std::string error;
};

// The carry-over's end on the UI thread: dropped unless the project it ran
// on (`project_file`) is still open; a failure is a warning; a check that
// did anything has the issues read again, agreed clauses that changed are
// named in a warning, and so are the comparisons it could not make.
void check_issue_drift(WindowState& view, const Services& services, IssuesCheck result,
                       const std::filesystem::path& project_file);

// The labels of the flagged issues found in the list, in the ids' order.
std::vector<std::string> flagged_issue_labels(const std::vector<std::uint32_t>& flagged, const IssueList& list);

// The issues tab shown (the side panel too) with the issue open in its
// editor; the inputs of another issue open before are committed first.
void open_issue(WindowState& view, const Services& services, std::uint32_t id);

// A click on an issue's row: the inputs committed, then the issue opened,
// or the editor closed when it is the open one.
void toggle_open_issue(WindowState& view, const Services& services, std::uint32_t id);

// The editor's close button: its inputs committed, no issue open.
void close_issue_details(WindowState& view, const Services& services);

// The "Hide closed" check box.
void toggle_hide_closed(WindowState& view, const Services& services);

// The tab buttons: the issues tab reads the file again; leaving it commits
// the editor's inputs (the open issue stays open).
void choose_issues_tab(WindowState& view, const Services& services, bool issues);

// The issues tab as a newly opened project starts it: no list, no open
// issue, the documents tab shown, no link waiting. What was typed into the
// editor goes to the issues file it came from first.
void reset_issues_tab(WindowState& view, const Services& services);

// None unless the finished comparison's two documents are versions of one
// document of the open project.
std::optional<ComparisonLinkContext> comparison_link_context(const WindowState& view);

// A group link shows that group alone and makes its first change current; a
// change link finds its change by fingerprint (else by its stored index),
// clears the filters when they hide it, and makes it current. A group or
// change that is gone is a warning.
void show_linked_change(WindowState& view, const Services& services, const Link& link);

// A click on the link at `index` of the issue: the change or group shown at
// once when its comparison is on screen, else its two versions put into the
// slots and the link kept until that comparison has been applied. A
// document or version no longer in the project is a warning.
void open_issue_link(WindowState& view, const Services& services, std::uint32_t issue, std::size_t index);

// The link waiting for a comparison is taken out; it is shown when the
// comparison on screen is of its two versions, dropped silently otherwise.
void show_pending_link(WindowState& view, const Services& services);

// Every change passes the review filter again: tag states, untagged only,
// hide reviewed and decided, one group only and untracked only all off; the
// current change stays in view.
void show_every_change(WindowState& view, const Services& services);

}  // namespace vantorel
