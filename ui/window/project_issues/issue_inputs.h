#pragma once
// The issue editor's six text inputs: filled from the open issue, what the
// user types kept in them, and written back to the issues file, only the
// fields the user changed; and the one read, change and write of the issues
// file that every edit of the pane makes.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "records/issues/issue_edits.h"
#include "ui/window/compare_window/project_pane_state.h"
#include "ui/window/compare_window/services.h"

namespace vantorel {

struct WindowState;

// The six text fields of the issue editor, in the order of `IssuesPane::filled`.
enum class IssueField : std::uint8_t { Topic, Clause, Owner, OurPosition, TheirPosition, Note };

struct IssueInputEvent {
    enum class Kind : std::uint8_t { Changed, Enter, Blur };
    Kind kind = Kind::Changed;
    std::string text;  // Changed: the input's text
};

PaneInput& issue_input(IssuesPane& pane, IssueField field);

// The six inputs from the open issue, each under the guard and only when it
// differs; all emptied when no issue is open or it is not in the list.
void sync_issue_inputs(IssuesPane& pane);

// Typing is kept in the input; Enter in a one-line field and leaving any
// field write the fields the user changed. Ignored while the program
// fills the inputs.
void on_issue_input_event(WindowState& view, const Services& services, IssueField field, const IssueInputEvent& event);

// Writes the fields the user changed since the inputs were filled, and only
// those, so that what another program wrote meanwhile into the others
// stays; a topic and a clause both emptied bring the stored ones back and
// write nothing. A failure is an error notification; the inputs keep what
// was typed.
void commit_issue_inputs(WindowState& view, const Services& services);

// One read, change and write of the pane's issues file under its lock (the
// core's edit_issues): the step's value, with the list written now the
// pane's; or none, after the error was shown (the pane's list and the file
// unchanged). Nothing at all without a list.
template <typename Step>
auto save_issues_change(std::optional<IssueList>& issues, const Services& services, Step&& step)
    -> std::optional<typename std::invoke_result_t<Step&, IssueList&>::value_type> {
    if (!issues) return std::nullopt;
    auto result = edit_issues(*issues, step);
    if (!result) {
        notify(services, kit::NotificationKind::Error, result.error().to_string());
        return std::nullopt;
    }
    return std::move(*result);
}

}  // namespace vantorel
