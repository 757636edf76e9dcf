#pragma once
// What the project page's controls do: a click on a version row, the
// compare and review buttons of a document, folding a document, the two
// tabs, and the party we act for written to the project file.

#include <cstddef>
#include <filesystem>
#include <string>

namespace vantorel {

struct WindowState;
struct Services;

// Selects the version; unless a comparison was running when the row was
// drawn, a lone Word draft opens for review (not on Shift) and any other
// version goes into a slot (Shift: the original). A file that has gone is
// an error notification.
void click_project_version(WindowState& view, const Services& services, const std::filesystem::path& path,
                           std::size_t document, std::size_t version, std::size_t versions, bool running, bool shift);

// The document's newest version beside the version it answers.
void compare_latest_version(WindowState& view, const Services& services, std::size_t document);

// The document's only version alone for review.
void review_first_version(WindowState& view, const Services& services, std::size_t document);

// The document's versions hidden, or shown again.
void toggle_document_fold(WindowState& view, const Services& services, std::size_t document);

// The issues tab (its list read) or the documents tab.
void choose_pane_tab(WindowState& view, const Services& services, bool issues);

// The "We act for" field's text, trimmed, written to the project file
// unless it is the project's party already; a failure is an error
// notification and changes nothing.
void save_our_party(WindowState& view, const Services& services, const std::string& text);

}  // namespace vantorel
