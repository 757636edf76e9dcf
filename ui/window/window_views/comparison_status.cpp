/*
 * Turns the window's state into the words of the comparison area: a title and hint while no view
 * is shown, a change counter and legend once one is. comparison_status is the entry point and goes
 * by shown_view first, by the kind of the comparison second. A failed comparison passes through
 * failure_words, which recognises the failure by the wording of its message and finds the document
 * it names among the two slots. These functions only read the state; change_counter relies on its
 * caller having checked that shown_view is set.
 */
#include "ui/window/window_views/comparison_status.h"

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <string_view>
#include <variant>

#include "support/base/file.h"

#include "ui/window/compare_job/slot_checks.h"
#include "ui/window/compare_window/shown_rows.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/window_views/area_helpers.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The first matching state decides the hint, so a lone document gets its advice even while a
// project is open, and an open project comes before the advice on starting from the file manager.
std::string empty_state_hint(const WindowState& view) {
    if (lone_document(view.original_path, view.revised_path, ""))
        return "Choose the second document to compare the two, or press Review to read this one on its own: select "
               "words to highlight them or to comment on them for a colleague or an AI assistant, and compare the next "
               "version with it when it comes back.";
    if (view.project_pane.project)
        return "Click a version in the project pane: the first click fills the original, the next the revised "
               "document, and each later click replaces the revised one (Shift+click: the original). A document's "
               "compare button compares its two latest versions, and a file dropped on a document becomes its "
               "newest version and is compared with the one before.";
    // Has to stand before the plain explorer_entry test below, which would otherwise catch this
    // case too and tell the user to right-click.
    if (view.explorer_entry && view.menu_place == MenuPlace::OpenWith)
        return "Open two Word documents or two PowerPoint presentations with Vantorel from the file manager, drop "
               "them here, pick them above or click them in the folder pane; the comparison appears as soon as both "
               "are in. To follow a matter's documents through their versions, open or start a project (Ctrl+O, "
               "Ctrl+Shift+N).";
    if (view.explorer_entry)
        return "Right-click two Word documents or two PowerPoint presentations in Explorer, drop them here, pick them "
               "above or click them in the folder pane; the comparison appears as soon as both are in. To follow a "
               "matter's documents through their versions, open or start a project (Ctrl+O, Ctrl+Shift+N).";
    return "Drop two Word documents or two PowerPoint presentations on the window, pick them above or click them in "
           "the folder pane; the comparison appears as soon as both are in. To follow a matter's documents through "
           "their versions, open or start a project (Ctrl+O, Ctrl+Shift+N).";
}

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The reason a document could not be read, as a clause after "it".
std::string unreadable_because(const std::string& message) {
    // The tests are case-sensitive and the first match wins: a message holding both "not found"
    // and "zip" is reported as a missing file, not as a damaged one.
    if (holds(message, "No such file") || holds(message, "not found")) return "it is not there any more";
    if (holds(message, "Permission denied")) return "you are not allowed to read it";
    if (holds(message, "too large") || holds(message, "larger than")) return "it is too large to compare";
    if (holds(message, "not a zip archive") || holds(message, "central directory") || holds(message, "zip") ||
        holds(message, "not a Word document or PowerPoint presentation") || holds(message, "truncated") ||
        holds(message, "corrupt") || holds(message, "XML"))
        return "it is not a Word document or a PowerPoint presentation, or it is damaged";
    return "it could not be read";
}

std::string change_counter(const WindowState& view) {
    const ReviewState& review = view.review_state;
    const std::size_t total = view.shown_view->change_rows.size();
    if (total == 0) return "No changes";
    const auto passes = [&](std::size_t change) { return change_shown(view, change); };
    std::size_t shown = 0;
    for (std::size_t change = 0; change < total; ++change) shown += passes(change) ? 1 : 0;
    const bool filtered = review_filter_active(review);
    // The index is checked against total before the filter is asked about it, as current_change
    // may lie past the end of the shown rows. The position counts only changes that pass the
    // filter: with changes 0, 2 and 5 of 7 passing and 2 current, one passes before it, so the
    // text is "Change 2 of 3 shown".
    if (view.current_change && *view.current_change < total && passes(*view.current_change)) {
        std::size_t position = 1;
        for (std::size_t change = 0; change < *view.current_change; ++change) position += passes(change) ? 1 : 0;
        return filtered ? fmt::format("Change {} of {} shown", position, shown)
                        : fmt::format("Change {} of {}", position, total);
    }
    // Reached with no current change, or with one that the filter hides: in the example above, "3
    // of 7 shown".
    if (filtered) return fmt::format("{} of {} shown", shown, total);
    return total == 1 ? std::string("1 change") : fmt::format("{} changes", total);
}

}  // namespace

// Tries the known failures from the most specific wording to the least and ends in a general
// answer, so a result always has a title and a hint. The texts tested here must stay the same as
// those the failures are raised with; a reworded message falls through to a vaguer answer.
FailureWords failure_words(const WindowState& view, const std::string& message) {
    if (message == "the comparison panicked")
        return {"The comparison stopped on an unexpected error",
                "Compare again; if it stops again, the documents hold something Vantorel cannot compare yet."};
    if (message.starts_with("cannot compare a")) {
        std::string hint = message;
        // The prefix test above guarantees a first character to replace.
        hint[0] = 'C';
        return {"These two cannot be compared", hint + "."};
    }
    // A version in a document folder that others may add files to: the
    // message names the folder and why.
    if (const std::size_t cut = message.rfind(" is not believed: ");
        cut != std::string::npos && message.starts_with("the document folder "))
        for (const std::optional<fs::path>* slot : {&view.revised_path, &view.original_path}) {
            // The message must name this slot's parent folder, written by display_path just as
            // here; an empty slot or another folder moves on to the next one. When neither slot
            // fits, control goes on to the general search below.
            if (!*slot ||
                !message.starts_with(fmt::format("the document folder {} of ", display_path((*slot)->parent_path()))))
                continue;
            std::string because = message.substr(cut + std::string_view(" is not believed: ").size());
            // Nothing may follow the marker, and an empty string has no first letter to raise. The
            // cast to unsigned char keeps toupper defined for bytes above 127.
            if (!because.empty()) because[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(because[0])));
            return {fmt::format("The folder of {} is not trusted", display_path((*slot)->filename())),
                    fmt::format("{}: a file there may have been put in a version's place by someone else. Copy the "
                                "versions into a folder that only you can add files to, and compare them there.",
                                because)};
        }
    // The document the failure names, the revised one first: a message
    // names the path it could not open.
    for (const std::optional<fs::path>* slot : {&view.revised_path, &view.original_path}) {
        // Matches the full displayed path, while the title then shows the file name alone. If the
        // message holds both paths, the revised document is the one reported.
        if (!*slot || !holds(message, display_path(**slot))) continue;
        return {fmt::format("{} could not be opened", display_path((*slot)->filename())),
                fmt::format("{}: open it in Word and save it again, or choose another document.", [&] {
                    std::string because = unreadable_because(message);
                    // Each clause from unreadable_because begins with "it", so the capital makes
                    // it the start of the hint's sentence.
                    because[0] = 'I';
                    return because;
                }())};
    }
    return {"The documents could not be compared", "Choose other documents, or open them in Word and save them again."};
}

ComparisonStatusModel comparison_status(const WindowState& view) {
    ComparisonStatusModel model;
    const ComparisonState& comparison = view.comparison;
    // Both the kind and the held result are needed: the code below dereferences comparison.done on
    // the strength of this flag alone.
    const bool done = comparison.kind == ComparisonState::Kind::Done && comparison.done;
    if (!view.shown_view) {
        switch (comparison.kind) {
        case ComparisonState::Kind::None: {
            // Asks for a request only to learn whether the two slots would be refused; the request
            // itself is dropped. A refusal's message becomes the title, otherwise the neutral one
            // stands.
            const auto request = comparison_request(view.original_path, view.revised_path, "", true, "");
            const SlotRefusal* refusal = std::get_if<SlotRefusal>(&request);
            model.title =
                refusal ? slot_validation_message(*refusal) : "The changes will be listed here after comparing.";
            model.hint = empty_state_hint(view);
            break;
        }
        case ComparisonState::Kind::Running: model.title = "Comparing\u2026"; break;
        case ComparisonState::Kind::Done:
            model.title = "The redline cannot be shown here; save it and open it in Word.";
            break;
        case ComparisonState::Kind::Failed: {
            FailureWords words = failure_words(view, comparison.message);
            model.title = std::move(words.title);
            model.hint = std::move(words.hint);
            // The title and hint are reworded, so the original message is kept here as the
            // tooltip.
            model.title_tooltip = comparison.message;
            break;
        }
        }
        return model;
    }
    const bool alone = done && comparison.done->request.review_alone;
    // A document reviewed alone gets no counter: the optional stays unset, which differs from a
    // comparison that says "No changes".
    if (!alone) {
        model.counter = change_counter(view);
        const std::size_t total = view.shown_view->change_rows.size();
        // Uses the total for the position too, as no position can have more digits: for 12 changes
        // the room is that of "Change 12 of 12", "Change 12 of 12 shown" and "12 changes". With no
        // changes the list stays empty.
        if (total > 0)
            model.counter_room = {fmt::format("Change {0} of {0}", total),
                                  fmt::format("Change {0} of {0} shown", total), fmt::format("{} changes", total)};
    }
    // A view can be shown without a finished result or without counts. The counter is then already
    // set, but the legend stays empty and no_differences stays false, so missing counts are not
    // taken for equal documents.
    if (!done || !comparison.done->counts) return model;
    const ChangeCounts& c = *comparison.done->counts;
    const std::array<std::string, 4> items = change_count_parts(c);
    // The order must match that of change_count_parts and of LegendItem's kinds, since one index
    // serves all three. Counts of 3, 0, 1 and 0 give two items, of kinds 0 and 2.
    const std::uint64_t values[] = {c.insertions, c.deletions, c.moves, c.formatting_changes};
    for (std::size_t i = 0; i < items.size(); ++i)
        if (values[i] != 0) model.legend.push_back({i, items[i]});
    model.legend_tooltip = change_count_text(c);
    model.no_differences = model.legend.empty();
    return model;
}

}  // namespace vantorel
