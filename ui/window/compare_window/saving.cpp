#include "ui/window/compare_window/saving.h"

#include <optional>
#include <string>

#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace {

void warn(const Services& services, const char* what, const Status& saved) {
    if (!saved && services.warn)
        services.warn(std::string("warning: could not save the ") + what + ": " + saved.error().to_string());
}

}  // namespace

void save_review_now(WindowState& view, const Services& services) {
    view.review_save_pending = false;
    if (view.review_state.location)
        warn(services, "review",
             save_review(*view.review_state.location, view.review_state.review, view.review_state.fingerprints));
}

void save_comments_now(WindowState& view, const Services& services) {
    const Status saved = save_text_comments(view.text_review);
    warn(services, "comments", saved);
    // Edits that could not be saved still wait: a new comparison tries them once more.
    view.comments_save_pending = !saved;
    // A windowed program's standard error goes unseen: the bar says it too,
    // until a later save (the next edit's) goes through.
    std::optional<std::string> error = saved ? std::nullopt : std::optional<std::string>(saved.error().to_string());
    if (error != view.text_review.save_error) {
        view.text_review.save_error = std::move(error);
        redraw(services);
    }
}

void review_edited(WindowState& view, const Services& services) {
    // The shown-change flags first: the rows follow them.
    const std::uint64_t counter = review_state_edited(view.review_state);
    // New rows scroll back to the top: the current change's row goes there instead.
    if (rebuild_change_view(view)) place_current_change_at_top(view);
    view.review_save_pending = true;
    if (services.schedule)
        services.schedule(kSaveDelay, [counter](WindowState& view, const Services& services) {
            save_review_if_unchanged(view, services, counter);
        });
}

void comments_edited(WindowState& view, const Services& services) {
    place_comments(view.text_review, view.shown_view.get());
    rebuild_change_view(view);
    const std::uint64_t counter = ++view.text_review.edit_counter;
    view.comments_save_pending = true;
    if (services.schedule)
        services.schedule(kSaveDelay, [counter](WindowState& view, const Services& services) {
            save_comments_if_unchanged(view, services, counter);
        });
}

void save_review_if_unchanged(WindowState& view, const Services& services, std::uint64_t counter) {
    // A later edit has a save of its own waiting.
    if (view.review_state.edit_counter != counter) return;
    view.review_save_pending = false;
    warn(services, "review", save_review_when_idle(view.review_state, counter));
}

void save_comments_if_unchanged(WindowState& view, const Services& services, std::uint64_t counter) {
    if (view.text_review.edit_counter != counter) return;
    save_comments_now(view, services);
}

void save_pending_review(WindowState& view, const Services& services) {
    if (view.review_save_pending) save_review_now(view, services);
}

void save_pending_comments(WindowState& view, const Services& services) {
    if (view.comments_save_pending) save_comments_now(view, services);
}

}  // namespace vantorel
