/*
 * Ties action names to the functions that carry them out, and holds the small rules of the
 * window's root that need no widget. RootWidget::run_action looks a name up in the handler list
 * and passes in the current state with freshly built services. Nothing is kept here between calls:
 * what lasts is in WindowState.
 */
#include "ui/app/assembly/root_view.h"

#include "ui/app/assembly/window_start.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/features/review/review_actions.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/redline_save.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

using Plain = void (*)(WindowState&, const Services&);

// Wraps a two-parameter function by dropping the action; one that needs a further argument gets a
// lambda of its own below.
RootAction plain(Plain run) {
    return [run](WindowState& view, const Services& services, const kit::Action&) { run(view, services); };
}

}  // namespace

// Names must be unique, as run_action stops at the first match. They are views of literals; a name
// built at run time would dangle.
std::vector<RootHandler> root_handlers() {
    return {
        {"compare_window::NextChange", plain(go_to_change)},
        {"compare_window::PreviousChange", plain(go_to_previous_change)},
        {"compare_window::NextComment",
         [](WindowState& view, const Services& services, const kit::Action&) { step_comments(view, services, true); }},
        {"compare_window::PreviousComment",
         [](WindowState& view, const Services& services, const kit::Action&) { step_comments(view, services, false); }},
        {"compare_window::CommentOnSelection", plain(comment_on_selection_or_change)},
        {"compare_window::RunCompare", plain(start_compare_run)},
        {"compare_window::SaveRedline", plain(save_command)},
        {"compare_window::ToggleReviewed", plain(toggle_reviewed_on_change)},
        {"compare_window::AcceptChange",
         [](WindowState& view, const Services& services, const kit::Action&) {
             decide_and_go_on(view, services, ChangeDecision::Accept);
         }},
        {"compare_window::DeclineChange",
         [](WindowState& view, const Services& services, const kit::Action&) {
             decide_and_go_on(view, services, ChangeDecision::Decline);
         }},
        {"compare_window::ToggleBrowser", plain(toggle_folder_pane)},
        {"compare_window::OpenSettings", plain(open_settings)},
        {"compare_window::CloseSettings", plain(close_settings)},
        {"compare_window::OpenProject", plain(open_project_dialog)},
        {"compare_window::NewProject", plain(new_project)},
        {"compare_window::ToggleTag",
         [](WindowState& view, const Services& services, const kit::Action& action) {
             // Tested before the cast, since -1 would turn into the largest size_t; 0 passes.
             if (action.argument && *action.argument >= 0)
                 toggle_tag_on_change(view, services, static_cast<std::size_t>(*action.argument));
         }},
    };
}

// Drops on a slot's row are taken by RootWidget::eventFilter and do not come this way.
void drop_files_on_window(WindowState& view, const Services& services, const std::vector<fs::path>& paths) {
    add_dropped_documents(view, services, paths);
}

// Called by refresh() after the focus is applied. With the mark on Revised, focus in the Original
// input clears it.
void keep_next_slot_with_focus(WindowState& view, FocusSeen focus) {
    if (!view.next_slot || focus.kind == FocusSeen::Kind::Nothing) return;
    // The kind is tested first, because focus_seen() fills in Original as the slot for other kinds
    // too.
    if (focus.kind == FocusSeen::Kind::SlotInput && focus.slot == *view.next_slot) return;
    view.next_slot.reset();
}

std::string_view window_background(kit::ThemeMode mode) { return mode == kit::ThemeMode::Dark ? "#202020" : "#F3F3F3"; }

}  // namespace vantorel
