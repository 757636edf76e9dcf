#pragma once
// The note of the current change and the rationale of its group, as their
// two inputs edit them: every keystroke that changes the text is stored at
// once, and saved with the review after a pause. What the program writes
// into the inputs itself (sync_note_input, sync_rationale_input) is no edit.

#include <string_view>

#include "records/review/group_operations.h"

namespace vantorel {

struct WindowState;
struct Services;

void note_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text);
void rationale_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text);

}  // namespace vantorel
