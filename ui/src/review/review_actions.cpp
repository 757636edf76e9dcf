/*
 * Each action does nothing without a current change; otherwise it edits the review held in the
 * view, reports that through review_edited and then asks for a redraw. A decision also moves on to
 * another change between those last two steps.
 */
#include "review/review_actions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "compare_window/app_view.h"
#include "compare_window/saving.h"
#include "compare_window/services.h"
#include "compare_window/shown_rows.h"
#include "review/deciding.h"
#include "review/editing.h"

namespace vantorel {

void toggle_reviewed_on_change(AppView& view, const Services& services) {
    if (!view.current_change) return;
    toggle_change_reviewed(view.review_state.review, *view.current_change);
    review_edited(view, services);
    redraw(services);
}

void decide_and_go_on(AppView& view, const Services& services, ChangeDecision decision) {
    if (!view.current_change || !deciding_possible(view)) return;
    const std::optional<std::string> partners = decide_change(view.review_state, *view.current_change, decision);
    // The notifier may be unset, so it is tested before the call; the decision stands either way.
    if (partners && services.notify) services.notify({kit::NotificationKind::Info, *partners});
    review_edited(view, services);
    go_to_change(view, services);
    redraw(services);
}

void toggle_tag_on_change(AppView& view, const Services& services, std::size_t index) {
    Review& review = view.review_state.review;
    if (index >= review.tags.size() || !view.current_change) return;
    // A copy, so the name does not depend on the tag list while add_change_tag edits the same
    // review.
    const std::string tag = review.tags[index];
    const auto entry = review.entries.find(*view.current_change);
    // A change without an entry carries no tags, so toggling adds the tag.
    const bool carried =
        entry != review.entries.end() &&
        std::find(entry->second.tags.begin(), entry->second.tags.end(), tag) != entry->second.tags.end();
    add_change_tag(review, *view.current_change, tag, !carried);
    review_edited(view, services);
    redraw(services);
}

}  // namespace vantorel
