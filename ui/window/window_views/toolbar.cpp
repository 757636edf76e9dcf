/*
 * Works out what the toolbar shows from the window's state: its controls in order, the alerts
 * under them, and the texts of the two document slots. The functions return plain models, and a
 * control carries its action as a task or a menu builder to be called later. toolbar_model gathers
 * the controls and alerts, and which outputs it offers depends on whether a comparison is done,
 * has a redline, or is a document reviewed alone. swap_slots is the one function here that changes
 * the state.
 */
#include "ui/window/window_views/toolbar.h"

#include <fmt/format.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "engine/redline/caveats.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "ui/window/compare_window/compare_run.h"
#include "ui/window/compare_window/project_versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/annotations.h"
#include "ui/window/exports/comparison_exports.h"
#include "ui/window/exports/redline_save.h"
#include "ui/window/window_views/comparison_area.h"
#include "ui/window/window_views/document_menu.h"
#include "ui/window/window_views/font_caption.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Serves as the whole tooltip of an empty slot and as the second line of a filled one.
constexpr std::string_view kPathHint = "Click to type or paste a path";

// Theme keys for the icon colours. The return after the switch covers a value outside the
// enumerators and treats it as information, as alert_icon does.
const char* icon_colour_key(AlertKind kind) {
    switch (kind) {
    case AlertKind::Information: return "info.background";
    case AlertKind::Warning: return "warning.background";
    case AlertKind::Error: return "danger.background";
    }
    return "info.background";
}

constexpr const char* kCompareTooltip = "Compare the two documents (Ctrl+Enter)";

// Leaves `kind` at its default; dropdown and slot_control set their own. Callers adjust the flags
// (visible, enabled, emphasised, busy) on the returned control.
ToolbarControl button(std::string id, std::string icon, std::string label, std::string tooltip, ViewTask click) {
    ToolbarControl control;
    control.id = std::move(id);
    control.icon = std::move(icon);
    control.label = std::move(label);
    control.tooltip = std::move(tooltip);
    control.click = std::move(click);
    return control;
}

ToolbarControl dropdown(std::string id, bool enabled, std::function<std::vector<MenuEntryModel>()> menu) {
    ToolbarControl control;
    control.kind = ToolbarControl::Kind::Dropdown;
    control.id = std::move(id);
    control.icon = "icons/chevron-down.svg";
    control.enabled = enabled;
    // The entries are not built here: the function is kept and called for them later, so it must
    // own whatever it uses.
    control.menu = std::move(menu);
    return control;
}

// Carries only the kind and the id; what a slot's row says is worked out by slot_row_model.
ToolbarControl slot_control(Slot slot) {
    ToolbarControl control;
    control.kind = ToolbarControl::Kind::Slot;
    control.id = slot == Slot::Original ? "slot-original" : "slot-revised";
    return control;
}

// Null unless the comparison is done and its result is present. The pointer leads into `view`, so
// it serves while a model is built but must not be captured by a control's closure.
const AppliedComparison* done_of(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done ? &*view.comparison.done
                                                                                       : nullptr;
}

// Labelled until the first comparison has been shown, an icon from then on,
// whatever follows (a new run, a failed one, other documents): a label that
// came and went would move the slots' Browse buttons beside it.
ToolbarControl compare_button(const WindowState& view, const AppliedComparison* done) {
    ToolbarControl control = button("compare", "icons/refresh-cw.svg", {}, kCompareTooltip, start_compare_run);
    // Counts comparisons shown so far, not the present one, so that discarding a result does not
    // bring the label back.
    if (view.comparisons_applied == 0) control.label = "Compare";
    // While a run goes on the button only shows that it is busy, and the checks below are skipped.
    if (view.comparison.running()) {
        control.busy = true;
        control.enabled = false;
        return control;
    }
    // The request is built as a trial and thrown away: only whether the two slots are refused
    // matters, so that the button is enabled just when they could be compared.
    control.enabled =
        !std::holds_alternative<SlotRefusal>(comparison_request(view.original_path, view.revised_path, "", true, ""));
    // Emphasis marks the next step: it is given when the documents can be compared and no result
    // is there yet. With a result the button stays plain and its tooltip offers another run.
    if (control.enabled && !done) {
        control.emphasised = true;
    } else if (done) {
        control.tooltip = "Compare again, after a document changed on disk (Ctrl+Enter)";
    }
    return control;
}

// The output buttons of a document reviewed alone.
void add_alone_outputs(std::vector<ToolbarControl>& controls, const WindowState& view) {
    // Both stay 0 without a comment store. With three comments of which one is resolved, `open` is
    // 2 and `all` is 3; once the last two are resolved, saving a copy and copying for AI are
    // disabled while the export still works.
    std::size_t open = 0;
    std::size_t all = 0;
    if (const std::optional<CommentFile>& store = view.text_review.store) {
        all = store->comments.size();
        open = static_cast<std::size_t>(std::count_if(store->comments.begin(), store->comments.end(),
                                                      [](const TextComment& comment) { return !comment.resolved; }));
    }
    ToolbarControl save = button(
        "save-with-comments", {}, "Save with comments…",
        "Save a copy of the document with the open comments as Word comments on their words (Ctrl+S), for a "
        "colleague to work from in Word. The document itself is not changed; your comments are kept automatically.",
        save_copy_with_comments);
    save.emphasised = true;
    // Only open comments go into the copy, so with none left there is nothing to save.
    save.enabled = open > 0;
    controls.push_back(std::move(save));
    // The counts are captured by value, because the menu is built after this function has
    // returned.
    controls.push_back(dropdown("single-save-menu", true, [open, all] {
        return std::vector<MenuEntryModel>{
            menu_item_entry("Copy for AI", "icons/copy.svg", open > 0, copy_comments_brief),
            menu_item_entry("Export comments…", "icons/file-text.svg", all > 0, export_comments_brief),
        };
    }));
}

std::string review_comment_note(const WindowState& view, const AppliedComparison* done) {
    if (!done) return {};
    // Counts the comments that the review's entries yield as annotations, not the entries
    // themselves.
    const std::size_t count = review_annotation_comments(view.review_state.review.entries).size();
    // Nothing is added for zero. Otherwise the text starts with a line break, as it is appended to
    // the save button's tooltip, and one comment has its own singular wording.
    if (count == 0) return {};
    if (count == 1) return "\nIt carries 1 review comment.";
    return fmt::format("\nIt carries {} review comments.", count);
}

kit::Rgba opaque(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return kit::Rgba{red, green, blue, 255}; }

}  // namespace

AlertColours alert_colours(AlertKind kind, const kit::Theme& theme) {
    // The backgrounds are fixed for each kind and mode, while the icon's colour comes from the
    // theme and follows it.
    const bool dark = theme.mode == kit::ThemeMode::Dark;
    kit::Rgba background;
    switch (kind) {
    case AlertKind::Information: background = dark ? opaque(0x2B, 0x2B, 0x2B) : opaque(0xF6, 0xF6, 0xF6); break;
    case AlertKind::Warning: background = dark ? opaque(0x43, 0x35, 0x19) : opaque(0xFF, 0xF4, 0xCE); break;
    case AlertKind::Error: background = dark ? opaque(0x44, 0x27, 0x26) : opaque(0xFD, 0xE7, 0xE9); break;
    }
    return AlertColours{background, theme.colour(icon_colour_key(kind))};
}

std::string_view alert_icon(AlertKind kind) {
    switch (kind) {
    case AlertKind::Information: return "icons/info.svg";
    case AlertKind::Warning: return "icons/triangle-alert.svg";
    case AlertKind::Error: return "icons/circle-x.svg";
    }
    // Same fallback as in icon_colour_key, so that icon and colour agree.
    return "icons/info.svg";
}

AlertBannerModel alert_banner_model(const kit::Theme& theme, AlertKind kind, std::string title, std::string message) {
    const bool dark = theme.mode == kit::ThemeMode::Dark;
    AlertBannerModel model;
    model.kind = kind;
    model.icon = std::string(alert_icon(kind));
    model.colours = alert_colours(kind, theme);
    // The border is a neutral grey that depends on the mode only, not on the kind of alert.
    model.border = dark ? opaque(58, 58, 58) : opaque(224, 224, 224);
    model.foreground = theme.colour("foreground");
    model.radius = theme.radius;
    model.title = std::move(title);
    model.message = std::move(message);
    return model;
}

std::vector<ToolbarAlert> toolbar_alerts(const WindowState& view) {
    // The order of the pushes is the order of the alerts: a failed save first, then the redline's
    // warnings, the view error, unsaved comments and last the font notice. Several can stand at
    // once.
    std::vector<ToolbarAlert> alerts;
    const ComparisonState& comparison = view.comparison;
    if (comparison.kind == ComparisonState::Kind::Done && comparison.done) {
        const AppliedComparison& done = *comparison.done;
        // The alerts inside this block belong to a finished comparison and disappear with it;
        // those after it depend on other parts of the state.
        if (done.redline_save.kind == RedlineSave::Kind::SaveFailed)
            alerts.push_back({"save-failed", AlertKind::Error, "Could not save the redline", done.redline_save.error});
        if (done.counts) {
            const std::vector<std::string> notes = redline_notes(
                done.counts->untracked_blocks, done.counts->untracked_stories, false, done.counts->coarse_paragraphs);
            // The index keeps the ids apart: two notes become "warning-0" and "warning-1". The
            // note itself is the title, and the message stays empty.
            for (std::size_t i = 0; i < notes.size(); ++i)
                alerts.push_back({fmt::format("warning-{}", i), AlertKind::Warning, notes[i], {}});
        }
        if (done.view_error)
            alerts.push_back({"view-error", AlertKind::Warning,
                              "The redline cannot be shown here; save it and open it in Word.", *done.view_error});
    }
    // A failed comparison is told in the comparison area, in words (comparison_status.h).
    if (const std::optional<std::string>& error = view.text_review.save_error)
        alerts.push_back({"comments-save-failed", AlertKind::Warning,
                          "Your comments could not be saved: they are kept here and saved again with your next edit",
                          *error});
    // Only while pages are drawn, and until the bar is dismissed for these fonts.
    const bool pages =
        view.layout == Layout::Page || (view.layout == Layout::SideBySide && view.page_zoom >= kSideBySidePageLeast);
    // The caption lists the substitutions of the current page setup, dismissed or not.
    if (pages && view.page_setup && !view.page_setup->substitutions.empty()) {
        const auto& substitutions = view.page_setup->substitutions;
        std::string caption = substitutions_caption(substitutions);
        // Dismissal is remembered for each pair of fonts. After the pairs A and B were dismissed,
        // a document with A and B stays quiet, while one with A and C shows the notice again
        // because C is new.
        if (std::any_of(substitutions.begin(), substitutions.end(),
                        [&](const auto& pair) { return !view.dismissed_font_substitutions.contains(pair); }))
            alerts.push_back({std::string(kFontSubstitutesAlert), AlertKind::Information, std::move(caption),
                              "The document's fonts are not installed; these have the same or similar metrics."});
    }
    return alerts;
}

ToolbarModel toolbar_model(const WindowState& view, const Services& services, int window_width) {
    ToolbarModel model;
    // A width of 719 is narrow, 720 is not.
    model.narrow = window_width < 720;
    model.banners = toolbar_alerts(view);
    std::vector<ToolbarControl>& controls = model.controls;
    // Null while nothing is finished, so each use below tests it first.
    const AppliedComparison* done = done_of(view);
    const bool running = view.comparison.running();

    ToolbarControl browser =
        button("browser-open", "icons/panel-left-open.svg", {}, "Show the folder pane (Ctrl+B)", toggle_folder_pane);
    // Needed only while the pane is hidden. The control stays in the list either way and is only
    // made invisible, so the positions of the others do not depend on it.
    browser.visible = view.folder_browser.hidden;
    controls.push_back(std::move(browser));
    controls.push_back(slot_control(Slot::Original));
    ToolbarControl swap =
        button("swap", "icons/arrow-left-right.svg", {}, "Swap the original and the revised document", swap_slots);
    // swap_slots refuses during a run as well, so a call that does not come through this button is
    // covered too.
    swap.enabled = !running;
    controls.push_back(std::move(swap));
    controls.push_back(slot_control(Slot::Revised));

    ToolbarControl review = button(
        "review-alone", "icons/message-square.svg", "Review",
        "Open this document on its own, to highlight and comment on its text for a colleague or an AI assistant to "
        "work from (a first draft, say). Choose a second document to compare instead.",
        review_slot_alone);
    review.emphasised = true;
    // Offered only when nothing is running, the document is not already open on its own, and
    // lone_document finds one to open in the slots.
    review.visible = !running && !(done && done->request.review_alone) &&
                     lone_document(view.original_path, view.revised_path, "").has_value();
    controls.push_back(std::move(review));
    controls.push_back(compare_button(view, done));

    // Three sets of outputs: a document reviewed alone gets its comment outputs, a comparison
    // without a redline the PDF report, and everything else the redline buttons. That last set
    // also covers the time before any result, when its buttons stand there disabled.
    if (done && done->request.review_alone) {
        add_alone_outputs(controls, view);
    } else {
        if (done && !done->redline) {
            ToolbarControl pdf = button("export-pdf-result", {}, "Export PDF…",
                                        "Save the comparison as a PDF report (Ctrl+S).\nPowerPoint has no tracked "
                                        "changes, so two presentations are compared into this view and its report, "
                                        "not into a redline. Your review is saved automatically and goes into the "
                                        "report.",
                                        export_comparison_report);
            pdf.emphasised = true;
            // The report is made from the preview, so the button waits until there is one.
            pdf.enabled = view.preview != nullptr;
            controls.push_back(std::move(pdf));
        } else {
            // Saving leaves the button where it is; the saved file's "Open"
            // stands beside it from the start, so that nothing moves.
            const bool saving = done && done->redline_save.kind == RedlineSave::Kind::Saving;
            const bool saved = done && done->redline_save.kind == RedlineSave::Kind::Saved;
            ToolbarControl save =
                button("save-result", {}, "Save redline…",
                       "Save the redline as a .docx file (Ctrl+S)." + review_comment_note(view, done), save_command);
            // Once the file is saved the emphasis goes, but the button stays enabled so that the
            // redline can be saved again. During the save it is disabled and shown as busy.
            save.emphasised = done != nullptr && !saved;
            save.enabled = done && !saving;
            save.busy = saving;
            controls.push_back(std::move(save));
            // A copy of the path, empty unless saved. The task below owns it and does not depend
            // on the comparison still being there when the button is clicked.
            const fs::path saved_path = saved ? done->redline_save.path : fs::path();
            ToolbarControl open = button(
                "open-result", "icons/external-link.svg", "Open",
                saved ? fmt::format("Open {} (saved)", display_path(saved_path)) : "Open the redline once it is saved",
                [saved_path](WindowState&, const Services& services) {
                    if (!saved_path.empty() && services.open_externally) services.open_externally(saved_path);
                });
            // Disabled until the save has succeeded; the task tests the path again and does
            // nothing when it is empty.
            open.enabled = saved;
            controls.push_back(std::move(open));
        }
        // The menu's state is taken now and kept by value, so the menu matches the toolbar it was
        // built with and needs no reference to `view` or `services`.
        controls.push_back(dropdown("save-menu", done != nullptr,
                                    [state = document_menu_state(view, services)] { return document_menu(state); }));
    }
    controls.push_back(button("settings", "icons/settings.svg", {}, "Settings (Ctrl+,)", open_settings));
    return model;
}

void swap_slots(WindowState& view, const Services& services) {
    // A run in progress was started for the slots as they are, so they must not change under it.
    if (view.comparison.running()) return;
    std::swap(view.original_path, view.revised_path);
    // The result belongs to the old order of the documents and has to go before a new comparison
    // may start. The paths are swapped first, so that the calls from here on see the new order.
    discard_comparison(view, services);
    sync_slot_input(view, Slot::Original);
    sync_slot_input(view, Slot::Revised);
    // Comes after the discard and the syncing, so that a comparison started here begins from a
    // settled state; the redraw at the end shows the outcome.
    compare_when_ready(view, services);
    redraw(services);
}

std::string slot_path_tooltip(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::string(kPathHint);
    return fmt::format("{}\n{}", display_path(*path), kPathHint);
}

std::string slot_file_name(const std::filesystem::path& path, const std::optional<std::filesystem::path>& other) {
    const std::filesystem::path name = path.filename();
    // The bare name is enough when there is no other document, when the names differ, or when both
    // slots hold the same path, where no folder could tell them apart.
    if (!other || other->filename() != name || same_path_text(*other, path)) return display_path(name);
    // The trailing components, one more each time, until the other path's differ.
    std::vector<std::filesystem::path> parts(path.begin(), path.end());
    std::vector<std::filesystem::path> others(other->begin(), other->end());
    std::filesystem::path shown = name;
    // Starts at 2 because the name itself is already in `shown`. For /work/v1/lease.docx beside
    // /work/v2/lease.docx the first step puts v1 in front, finds v2 on the other side and stops at
    // "v1/lease.docx".
    for (std::size_t taken = 2; taken <= parts.size(); ++taken) {
        shown = parts[parts.size() - taken] / shown;
        // The component is added before it is compared, so the one that differs is part of the
        // result. The size test comes first to keep the index within the other path; running out
        // of its components counts as a difference.
        if (taken > others.size() || parts[parts.size() - taken] != others[others.size() - taken]) break;
    }
    return display_path(shown.lexically_normal());
}

SlotRowModel slot_row_model(const WindowState& view, Slot slot) {
    const bool original = slot == Slot::Original;
    // `other` is passed to slot_file_name only, to tell two documents of the same name apart.
    const std::optional<std::filesystem::path>& path = original ? view.original_path : view.revised_path;
    const std::optional<std::filesystem::path>& other = original ? view.revised_path : view.original_path;
    SlotRowModel model;
    model.id = original ? "name-original" : "name-revised";
    model.label = original ? "Original" : "Revised";
    // A caption for a project version takes the place of the file name; without one the file name
    // is used, and without a path the name stays empty.
    const std::optional<std::string> caption = path ? version_slot_caption(view, *path) : std::nullopt;
    const std::string name = caption ? *caption : path ? slot_file_name(*path, other) : std::string();
    // Set from the name before the placeholder goes in, so that "No document" is never mistaken
    // for a real name.
    model.empty = name.empty();
    model.name = model.empty ? "No document" : name;
    model.tooltip = slot_path_tooltip(path);
    // At most one row is in editing at a time, since next_slot is compared with this row's own
    // slot.
    model.editing = view.next_slot == slot;
    model.enabled = !view.comparison.running();
    return model;
}

}  // namespace vantorel
