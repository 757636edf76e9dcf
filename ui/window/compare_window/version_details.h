#pragma once
// The project pane's version details editor: choosing the version it
// shows, its four inputs (label, from whom, date, note), and writing them
// to the project file; a new sender of a draft from the other side puts the
// draft beside the version it answers into the slots. Part of the window's
// state, as the turn selects the version it records.

#include <cstddef>
#include <string>
#include <string_view>

#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

struct WindowState;
struct Services;

enum class VersionDetail { Label, Party, Date, Note };

struct VersionDetailEvent {
    enum class Kind { Changed, Enter, Blur };
    Kind kind = Kind::Changed;
    std::string text;  // Changed: the input's text
};

// The version becomes the selected one; its label, party, date and note
// fill the four inputs (under the syncing flag) when it is a version of the
// open project.
void select_version(WindowState& view, const Services& services, std::size_t document, std::size_t version);

// Typing is kept in the input; Enter and leaving an input write the four
// texts. Ignored while the program writes the inputs.
void on_version_detail_event(WindowState& view, const Services& services, VersionDetail field,
                             const VersionDetailEvent& event);

// Writes the four inputs to the selected version unless they hold what it
// has; a failure is an error notification and changes nothing.
void save_version_details(WindowState& view, const Services& services);

// The details editor's close button: the four inputs written, then no
// version selected.
void close_version_details(WindowState& view, const Services& services);

// The edit itself, on a project read again: the version of the document
// whose file is `file` gets the label (an empty one keeps the old label)
// and the party, date and note as typed. "{file} is no longer a version".
Status set_version_details(Project& project, std::size_t document, std::string_view file, const std::string& label,
                           const std::string& party, const std::string& date, const std::string& note);

// The version beside the version it answers in the slots; a first version
// on its own (a Word document for review, anything else into the next slot).
void compare_version(WindowState& view, const Services& services, std::size_t document, std::size_t version);

}  // namespace vantorel
