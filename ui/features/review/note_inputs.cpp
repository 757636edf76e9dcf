/*
 * Keeps the view's copy of each input's text in step with the typing, passes the event on to the
 * review's records, and reports an edit only when they say that something changed.
 */
#include "ui/features/review/note_inputs.h"

#include <string>

#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

void note_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text) {
    if (event == InputEvent::TextChanged && !view.syncing_note) view.note_input = std::string(text);
    if (note_input_changed(view.review_state, view.current_change, event, view.syncing_note, text))
        review_edited(view, services);
}

void rationale_input_edited(WindowState& view, const Services& services, InputEvent event, std::string_view text) {
    // The rationale has its own syncing flag, so a program write into the note does not silence
    // typing here.
    if (event == InputEvent::TextChanged && !view.syncing_rationale) view.rationale_input = std::string(text);
    if (rationale_input_changed(view.review_state, view.current_change, event, view.syncing_rationale, text))
        review_edited(view, services);
}

}  // namespace vantorel
