#pragma once
// What the window does to the open project's issues file: an issue raised
// from the change in view or from its group, an empty issue, a status,
// priority, response or document chosen, the change in view linked to an issue or unlinked, a drift
// accepted, an issue deleted. Each is one read, change and write of the
// file under its lock (save_issues_change), after which the list
// written replaces the pane's copy; a failure is an error notification and
// changes neither.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "records/issues/issue_edits.h"
#include "records/issues/issues_file.h"
#include "ui/window/project_issues/project_issues.h"

namespace vantorel {

struct WindowState;
struct Services;

enum class RaiseFrom : std::uint8_t { Change, Group };

// The link of the current change (or of its group) with the role, and the
// comparison it was made from; none without a comparison of two versions
// of one project document, a current change, or (for the group) a group.
std::optional<std::pair<Link, ComparisonLinkContext>> current_change_link(const WindowState& view, RaiseFrom from,
                                                                          LinkRole role);

// A new issue linked (raised) to the current change or its group: the
// positions from the change's two sides, theirs the revised text when the
// revised version came from the other side; opened with the keyboard in
// its topic.
void raise_issue(WindowState& view, const Services& services, RaiseFrom from);

// A new issue "New issue", about the compared document when there is one.
void new_issue(WindowState& view, const Services& services);

void set_issue_status(WindowState& view, const Services& services, std::uint32_t id, const std::string& status);
// The first status that does not close (the first when all close; "open" without any).
void reopen_issue(WindowState& view, const Services& services, std::uint32_t id);
void set_issue_priority(WindowState& view, const Services& services, std::uint32_t id,
                        std::optional<IssuePriority> priority);
void set_issue_response(WindowState& view, const Services& services, std::uint32_t id,
                        std::optional<ResponseType> response);
// The document's stored folder; empty for the whole matter.
void set_issue_document(WindowState& view, const Services& services, std::uint32_t id, const std::string& document);

// Links the current change to the issue with the role, gives an existing
// link the role, or removes the link that has it already.
void toggle_issue_link(WindowState& view, const Services& services, std::uint32_t id, LinkRole role);

// The issue takes the new wording as agreed; the inputs are filled again.
void accept_issue_drift(WindowState& view, const Services& services, std::uint32_t id);

// The issue goes from the file, the editor closes, "Removed issue {label}".
void delete_issue_in_pane(WindowState& view, const Services& services, std::uint32_t id);

}  // namespace vantorel
