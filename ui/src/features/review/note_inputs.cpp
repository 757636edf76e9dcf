/*
 * Copies what is typed in the note and rationale boxes into the view and reports a review edit
 * only when the review state accepts the change.
 */
#include "review/note_inputs.h"

#include <string>

#include "compare_window/app_view.h"
#include "compare_window/saving.h"

namespace vantorel {

void note_input_edited(AppView& view, const Services& services, InputEvent event, std::string_view text) {
    // While syncing_note is set, the text event leaves the stored input alone; the flag is also
    // passed on to note_input_changed.
    if (event == InputEvent::TextChanged && !view.syncing_note) view.note_input = std::string(text);
    if (note_input_changed(view.review_state, view.current_change, event, view.syncing_note, text))
        review_edited(view, services);
}

void rationale_input_edited(AppView& view, const Services& services, InputEvent event, std::string_view text) {
    if (event == InputEvent::TextChanged && !view.syncing_rationale) view.rationale_input = std::string(text);
    if (rationale_input_changed(view.review_state, view.current_change, event, view.syncing_rationale, text))
        review_edited(view, services);
}

}  // namespace vantorel
