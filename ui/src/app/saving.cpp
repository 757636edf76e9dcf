/*
 * Both the delayed save and the immediate one end in save_now. The pending flag set by each edit
 * tells save_pending_review whether there is anything to write before the review is replaced.
 */
#include "app/saving.h"

namespace vantorel {

namespace {

void save_now(AppView& view, const Services& services, std::uint64_t counter) {
    // Cleared before the result is known, so a failed save is only reported and does not stay
    // pending.
    view.review_save_pending = false;
    if (Status saved = save_review_when_idle(view.review_state, counter); !saved && services.warn)
        services.warn("warning: could not save the review: " + saved.error().to_string());
}

}  // namespace

void review_edited(AppView& view, const Services& services) {
    const std::uint64_t counter = review_state_edited(view.review_state);
    view.review_save_pending = true;
    // Without a scheduler the edit stays pending until save_pending_review is called.
    if (services.schedule)
        services.schedule(kSaveDelay, [counter](AppView& view, const Services& services) {
            save_review_if_unchanged(view, services, counter);
        });
}

void save_review_if_unchanged(AppView& view, const Services& services, std::uint64_t counter) {
    if (view.review_state.edit_counter != counter) return;
    save_now(view, services, counter);
}

void save_pending_review(AppView& view, const Services& services) {
    if (!view.review_save_pending) return;
    save_now(view, services, view.review_state.edit_counter);
}

}  // namespace vantorel
