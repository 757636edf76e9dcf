/*
 * Turns typed paths, drops, clicks and the browse dialog's choice into changes of the two slot
 * paths, and starts comparisons from them. Most ways in follow one sequence: set the paths,
 * discard the old comparison, write the paths back into the inputs, move the focus to the next
 * empty slot, let compare_when_ready decide, redraw. The paths in the window state are what gets
 * compared; the input texts are copies of them, written under a guard so that the copy is not
 * taken for typing.
 */
#include "ui/window/compare_window/slots.h"

#include <fmt/format.h>

#include <system_error>

#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/saving.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/text_comments.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Gives a reference, so callers fill or empty the slot through it.
std::optional<fs::path>& slot_path(WindowState& view, Slot slot) {
    return slot == Slot::Original ? view.original_path : view.revised_path;
}

std::string now_text(const Services& services) { return services.now ? utc_text(services.now()) : now_utc_text(); }

void sync_both_inputs(WindowState& view) {
    sync_slot_input(view, Slot::Original);
    sync_slot_input(view, Slot::Revised);
}

void focus_view(WindowState& view) { view.focus = Focus::View; }

// Both are versions of one document of the open project, the first the later one.
bool newer_than(const WindowState& view, const fs::path& first, const fs::path& second) {
    // A path that is no version in the open project gives nothing, and the answer is then false,
    // so such files are never reordered. Of one document, version 3 against 2 is true; 2 against 3
    // and 3 against 3 are false.
    const std::optional<ProjectVersion> a = find_project_version(view, first);
    const std::optional<ProjectVersion> b = find_project_version(view, second);
    return a && b && a->document == b->document && a->version > b->version;
}

// The single-document review of the slots as they are, or the warning.
void review_lone_document(WindowState& view, const Services& services) {
    if (std::optional<CompareRequest> request =
            lone_document(view.original_path, view.revised_path, now_text(services)))
        start_compare(view, services, *request);
    else if (services.notify)
        services.notify({kit::NotificationKind::Warning, "Choose one Word document to review on its own"});
}

}  // namespace

void sync_slot_input(WindowState& view, Slot slot) {
    const std::optional<fs::path>& path = slot_path(view, slot);
    const std::string text = path ? display_path(*path) : std::string();
    std::string& input = view.slot_inputs[slot == Slot::Original ? 0 : 1];
    // The guard is up only during the assignment. A Changed event arriving meanwhile is dropped by
    // on_slot_input_event; otherwise the display form would be stored as a typed path and the
    // comparison discarded.
    if (input == text) return;
    view.slot_input_guard = true;
    input = text;
    view.slot_input_guard = false;
}

void on_slot_input_event(WindowState& view, const Services& services, Slot slot, const SlotInputEvent& event) {
    switch (event.kind) {
    case SlotInputEvent::Kind::Enter:
        // Enter does not read the event's text: the path compared is the one that the last Changed
        // event stored.
        update_next_slot(view, services);
        start_compare_run(view, services);
        return;
    case SlotInputEvent::Kind::Changed: {
        if (view.slot_input_guard) return;
        // The input keeps the text exactly as typed while the path takes it trimmed: " a.docx "
        // stays in the line and gives the path "a.docx". Text of blanks alone empties the slot.
        view.slot_inputs[slot == Slot::Original ? 0 : 1] = event.text;
        const std::string text = trim_whitespace(event.text);
        std::optional<fs::path>& path = slot_path(view, slot);
        if (text.empty()) {
            path.reset();
        } else {
            path = fs::path(text);
            show_folder_of(view.folder_browser, *path);
        }
        // Neither sync_slot_input nor update_next_slot is called here: the first could rewrite the
        // line under the user's hands, the second could move the focus away in the middle of
        // typing.
        discard_comparison(view, services);
        compare_when_ready(view, services);
        redraw(services);
        return;
    }
    case SlotInputEvent::Kind::Focus:
    case SlotInputEvent::Kind::Blur: return;
    }
}

// Only the focus and the input's text change; the path and the comparison stay until something is
// typed.
void pick_slot(WindowState& view, const Services& services, Slot slot) {
    view.next_slot = slot;
    sync_slot_input(view, slot);
    view.focus = slot == Slot::Original ? Focus::OriginalInput : Focus::RevisedInput;
    redraw(services);
}

void update_next_slot(WindowState& view, const Services& services) {
    if (!view.original_path || !view.revised_path) {
        // With both slots empty the original is asked for first. The sync also clears text left in
        // the input of a slot that has no path.
        const Slot slot = !view.original_path ? Slot::Original : Slot::Revised;
        view.next_slot = slot;
        sync_slot_input(view, slot);
        view.focus = slot == Slot::Original ? Focus::OriginalInput : Focus::RevisedInput;
    } else {
        view.next_slot.reset();
        focus_view(view);
    }
    redraw(services);
}

void discard_comparison(WindowState& view, const Services& services) {
    // Must come first: it turns text still being typed into stored comments and marks them for
    // saving, which both branches below then write.
    keep_typed_comments(view, services);
    if (view.comparison.running()) {
        // The run replaces the records when it ends: what waits is written first.
        save_pending_review(view, services);
        save_pending_comments(view, services);
        return;
    }
    // Each review is saved before it is reset, as the reset would take unsaved edits with it. The
    // views are emptied last, so no rows of the dropped comparison remain.
    view.comparison = ComparisonState{};
    ++view.review_state.edit_counter;
    save_review_now(view, services);
    reset_review(view.review_state);
    ++view.text_review.edit_counter;
    save_comments_now(view, services);
    reset_text_review(view.text_review);
    build_comparison_view(view, nullptr, {});
}

void set_slot_paths(WindowState& view, const Services& services, const fs::path& original, const fs::path& revised) {
    // The same pair in the same order keeps the comparison and its review. A and B given as B and
    // A counts as a change.
    if (view.original_path && same_path_text(*view.original_path, original) && view.revised_path &&
        same_path_text(*view.revised_path, revised))
        return;
    view.original_path = original;
    view.revised_path = revised;
    discard_comparison(view, services);
    sync_both_inputs(view);
    update_next_slot(view, services);
    compare_when_ready(view, services);
    redraw(services);
}

// An absent path empties the slot. There is no test for an equal path, so dropping the same
// document again discards the comparison and starts over.
void drop_on_slot(WindowState& view, const Services& services, Slot slot, const std::optional<fs::path>& path) {
    if (path) show_folder_of(view.folder_browser, *path);
    slot_path(view, slot) = path;
    discard_comparison(view, services);
    sync_both_inputs(view);
    update_next_slot(view, services);
    compare_when_ready(view, services);
    redraw(services);
}

void browse_for_slot(WindowState&, const Services& services, Slot slot) {
    if (!services.open_file) return;
    services.open_file("Select", "",
                       [slot](WindowState& view, const Services& services, std::optional<fs::path> chosen) {
                           // A cancelled dialog gives no path and must stop here, since
                           // drop_on_slot would empty the slot. The window and services come as
                           // arguments, not captures.
                           if (chosen) drop_on_slot(view, services, slot, chosen);
                       });
}

void open_review_alone(WindowState& view, const Services& services, const fs::path& path) {
    if (view.comparison.running()) return;
    show_folder_of(view.folder_browser, path);
    view.original_path = path;
    view.revised_path.reset();
    discard_comparison(view, services);
    sync_both_inputs(view);
    // update_next_slot would see the empty revised slot and send the focus there; a review of one
    // document needs no second one.
    view.next_slot.reset();
    focus_view(view);
    redraw(services);
    review_lone_document(view, services);
    redraw(services);
}

void review_slot_alone(WindowState& view, const Services& services) {
    if (view.comparison.running()) return;
    review_lone_document(view, services);
}

void put_document_in_slot(WindowState& view, const Services& services, const fs::path& path, bool to_original) {
    const auto holds = [&](const std::optional<fs::path>& slot) { return slot && same_path_text(*slot, path); };
    // The new pair is worked out on copies, so the slots are untouched if the question below is
    // declined.
    std::optional<fs::path> original = view.original_path;
    std::optional<fs::path> revised = view.revised_path;
    if (to_original) {
        if (holds(original)) return;
        // With A and B in the slots, asking for B as the original gives B and A. If the original
        // slot was empty, the swap leaves the revised one empty.
        if (holds(revised))
            std::swap(original, revised);
        else
            original = path;
    } else {
        if (holds(original) || holds(revised)) return;
        (original ? revised : original) = path;
    }
    // Tested on the finished pair, so it covers a swap as well as a new document. With version 3
    // as the original, a plain click on version 2 ends as 2 against 3.
    if (original && revised && newer_than(view, *original, *revised)) {
        if (!to_original || !services.confirm) {
            std::swap(original, revised);
        } else {
            const auto caption = [&](const fs::path& file) {
                return version_slot_caption(view, file).value_or(display_path(file.filename()));
            };
            services.confirm(fmt::format("{} is newer than {}. Compare it as the original all the same? The redline "
                                         "then shows the newer text as deleted.",
                                         caption(*original), caption(*revised)),
                             "Compare the newer as original",
                             [original = *original, revised = *revised](WindowState& view, const Services& services) {
                                 // The paths are captured as copies because the locals are gone
                                 // when the answer comes. set_slot_paths does not compare
                                 // versions, so the agreed order stands.
                                 set_slot_paths(view, services, original, revised);
                             });
            return;
        }
    }
    view.original_path = std::move(original);
    view.revised_path = std::move(revised);
    discard_comparison(view, services);
    sync_both_inputs(view);
    update_next_slot(view, services);
    compare_when_ready(view, services);
    redraw(services);
}

void open_browser_entry(WindowState& view, const Services& services, const fs::path& path, bool folder,
                        bool running_when_drawn, bool shift) {
    if (folder) {
        set_browser_folder(view.folder_browser, path);
        redraw(services);
        return;
    }
    if (running_when_drawn) return;
    put_document_in_slot(view, services, path, shift);
}

}  // namespace vantorel
