/*
 * Turns a finished comparison into the rows the window lists and moves the current change through
 * them. The full view is installed first, select_shown_view derives from it the view with or
 * without formatting, and rebuild_change_view filters that into shown rows and their page
 * sections. Each step reads what the one before it stored in the window's state, so the order
 * matters. Stepping and selecting then work on change indexes, which shown_row_of_change maps to
 * positions in the row list. The setters store the preference, update the rows or the list and
 * bring the current change back into sight.
 */
#include "ui/window/compare_window/shown_rows.h"

#include <algorithm>
#include <span>

#include "document/line_layout/font_choice.h"
#include "document/view/changes.h"
#include "document/view/row_text.h"
#include "support/base/text_rules.h"
#include "ui/kit/prefs/prefs_changes.h"
#include "ui/window/compare_job/later_pages.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace {

// An index past the end takes the given value, so an empty vector gives one answer for all
// changes.
bool flag_or(const std::vector<bool>& flags, std::size_t index, bool beyond) {
    return index < flags.size() ? static_cast<bool>(flags[index]) : beyond;
}

// False for every change while formatting is shown, since select_shown_view then leaves the flags
// empty.
bool formatting_only(const WindowState& view, std::size_t change) {
    return flag_or(view.review_state.formatting_only, change, false);
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later; the last return covers values outside the enumerators.
bool is_word_story(StoryKind kind) {
    switch (kind) {
    case StoryKind::Body:
    case StoryKind::Footnotes:
    case StoryKind::Endnotes:
    case StoryKind::Header:
    case StoryKind::Footer: return true;
    case StoryKind::Slide:
    case StoryKind::SlideNotes: return false;
    }
    return false;
}

// Written only when it differs, so that an input showing the text keeps
// its cursor and its undo history.
void set_input(bool& syncing, std::string& input, const std::string& text) {
    if (input == text) return;
    syncing = true;
    input = text;
    syncing = false;
}

// Null when no change is current or the current one has no entry yet. The pointer goes into the
// review's own entries, so use it before they change.
const ChangeEntry* current_entry(const WindowState& view) {
    if (!view.current_change) return nullptr;
    const auto& entries = view.review_state.review.entries;
    const auto found = entries.find(*view.current_change);
    return found == entries.end() ? nullptr : &found->second;
}

}  // namespace

bool change_shown(const WindowState& view, std::size_t change) {
    return flag_or(view.review_state.visible, change, true);
}

// The generation advances even when the count stays the same, as in set_layout, where the same
// rows get other heights.
void reset_row_list(RowListState& list, std::size_t items) {
    list.item_count = items;
    list.top_item = 0;
    list.top_offset = 0.0F;
    list.reveal.reset();
    ++list.generation;
}

PageSetup page_setup_for(const DisplayDocument& preview, const std::vector<std::string>& installed_fonts,
                         const std::string& interface_family, bool even_and_odd_headers) {
    std::vector<std::string> families;
    families.reserve(installed_fonts.size());
    for (const std::string& name : installed_fonts) {
        // Qt names a family that several foundries make "Family [Foundry]".
        const std::size_t foundry = name.find(" [");
        // "Sans [A]" becomes "Sans", while "Sans [A" without the closing bracket stays whole.
        families.push_back(foundry != std::string::npos && name.ends_with(']') ? name.substr(0, foundry) : name);
    }
    // std::unique drops only neighbouring duplicates, so the names are sorted first; two
    // foundries' "Sans" then end up as one.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    const auto report_default = std::find_if(families.begin(), families.end(), [](const std::string& name) {
        return same_family_name(name, kDefaultDocumentFamily);
    });
    // The default family is passed on as the installed list spells it; the interface's family
    // stands in when it is not installed.
    const std::string fallback = report_default != families.end() ? *report_default : interface_family;
    return PageSetup{document_setup(preview, families, fallback, even_and_odd_headers)};
}

bool reviewing_alone(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done &&
           view.comparison.done->request.review_alone;
}

bool deciding_possible(const WindowState& view) {
    const ComparisonState& comparison = view.comparison;
    return comparison.kind == ComparisonState::Kind::Done && comparison.done && comparison.done->redline &&
           view.preview;
}

void build_comparison_view(WindowState& view, std::shared_ptr<const DisplayDocument> preview,
                           std::vector<PlacedComment> word_comments) {
    FullView full;
    if (preview) full = build_full_view(*preview, std::move(word_comments));
    install_comparison_view(view, std::move(preview), std::move(full));
}

// For a new comparison: the current change is cleared, because its index counted the changes of
// the view being replaced. The rows come last, since they are built from the shown view and the
// page setup.
void install_comparison_view(WindowState& view, std::shared_ptr<const DisplayDocument> preview, FullView full) {
    view.full_view = std::move(full.view);
    view.has_formatting_changes = full.has_formatting_changes;
    select_shown_view(view);
    // A single slide or slide notes story is enough to leave the page setup null, and the row
    // sections are then empty.
    const bool word = preview && std::all_of(preview->stories.begin(), preview->stories.end(),
                                             [](const Story& story) { return is_word_story(story.kind); });
    view.page_setup = word ? std::make_shared<const PageSetup>(page_setup_for(
                                 *preview, *view.installed_fonts, view.ui_font_family, view.even_and_odd_headers))
                           : nullptr;
    // Moved only here, because the page setup above still reads the preview.
    view.preview = std::move(preview);
    view.current_change.reset();
    rebuild_change_view(view);
}

// For the comparison already open, so the current change is kept, unlike in
// install_comparison_view. The preview must not be null, and its stories are not checked for
// slides again.
void install_laid_out_pages(WindowState& view, std::shared_ptr<const DisplayDocument> preview, FullView full) {
    view.full_view = std::move(full.view);
    view.has_formatting_changes = full.has_formatting_changes;
    select_shown_view(view);
    view.page_setup = std::make_shared<const PageSetup>(
        page_setup_for(*preview, *view.installed_fonts, view.ui_font_family, view.even_and_odd_headers));
    view.preview = std::move(preview);
    rebuild_change_view(view);
}

// Runs in three steps: the start on the UI thread, the layout off it, and a task back on the UI
// thread that installs the result. Nothing happens unless the preview is marked as having only
// part of its pages.
void lay_out_pages_later(WindowState& view, const Services& services) {
    if (!view.preview || !view.preview->own_pages_partial || !view.full_view || !services.spawn) return;
    const auto start = [partial = view.preview](WindowState& view, const Services& services) {
        // Another comparison may have been installed before the frame was drawn. Comparing
        // pointers is enough: the captured one keeps the old preview alive, so a new preview
        // cannot have its address.
        if (view.preview != partial || !view.full_view || !services.spawn) return;
        // The comments are copied while still on the UI thread, so the job works on its own copy
        // and does not touch the window's state.
        services.spawn([partial, comments = view.full_view->comments]() mutable -> ViewTask {
            std::optional<LaidOutPages> laid = lay_out_remaining_pages(*partial, std::move(comments));
            return [partial, laid = std::move(laid)](WindowState& view, const Services& services) mutable {
                // The preview may also have been replaced while the job ran; its pages are then
                // dropped and the window stays as it is.
                if (!laid || view.preview != partial) return;
                install_laid_out_pages(view, std::move(laid->preview), std::move(laid->full));
                redraw(services);
            };
        });
    };
    // The later pages wait for the first frame of the comparison: laid out
    // beside it they took the second of two cores from the frame
    // (bench/NOTES.md, "Later pages laid out after the first frame").
    if (services.after_frame)
        services.after_frame(start);
    else
        start(view, services);
}

// Callers must run rebuild_change_view afterwards, as the shown rows still come from the previous
// view. A null full view counts as keeping the formatting, which guards both dereferences below.
void select_shown_view(WindowState& view) {
    const bool keep = !view.full_view || view.show_formatting;
    view.shown_view =
        keep ? view.full_view : std::make_shared<const ComparisonView>(view_without_formatting(*view.full_view));
    // Set before the refresh, which is given the review state holding these flags.
    view.review_state.formatting_only = keep ? std::vector<bool>() : formatting_only_changes(*view.full_view);
    refresh_visible_changes(view.review_state);
}

// Returns true only when the list was replaced, which also scrolls it to the top; callers then put
// the current change back in place. On false the scroll position and a waiting reveal are
// untouched.
bool rebuild_change_view(WindowState& view) {
    std::vector<ShownRow> candidate;
    std::vector<RowSection> sections;
    if (view.shown_view) {
        // A document reviewed alone ignores the only-changes setting.
        const bool only = view.only_changes && !reviewing_alone(view);
        const std::vector<std::size_t> forced =
            view.text_review.store ? commented_rows(view.text_review.placements, listed_comment_ids(view.text_review))
                                   : std::vector<std::size_t>();
        candidate = visible_rows(*view.shown_view, only, view.review_state.visible, view.show_comments, forced);
        if (view.page_setup) sections = assign_row_sections(*view.shown_view, candidate, view.page_setup->sections);
    }
    // Replaced even when the rows prove to be the same, because the sections also depend on the
    // page setup, which may be new.
    view.row_sections = std::make_shared<const std::vector<RowSection>>(std::move(sections));
    if (candidate == *view.shown_rows && view.row_list.item_count == candidate.size()) return false;
    reset_row_list(view.row_list, candidate.size());
    // A fresh vector rather than an edit in place, so a holder of the old pointer keeps a
    // consistent list.
    view.shown_rows = std::make_shared<const std::vector<ShownRow>>(std::move(candidate));
    return true;
}

namespace {

// On pages a header or footer is drawn on its section's pages: a change of
// one is shown at the section's first shown body row, not at the story's own
// rows listed after the last page.
std::optional<std::size_t> page_row_of_story_change(const WindowState& view, std::size_t row) {
    if (view.layout != Layout::Page || !view.page_setup || !view.preview) return std::nullopt;
    const std::optional<std::size_t> story = story_of_row(*view.shown_view, view.preview->stories, row);
    if (!story || *story >= view.preview->stories.size()) return std::nullopt;
    const StoryKind kind = view.preview->stories[*story].kind;
    if (kind != StoryKind::Header && kind != StoryKind::Footer) return std::nullopt;
    const std::vector<SectionLayout>& sections = view.page_setup->sections;
    std::optional<std::size_t> section;
    // The first section using the story wins: if sections 1 and 2 share a header, the result is 1,
    // because the outer loop stops once a section is set.
    for (std::size_t s = 0; s < sections.size() && !section; ++s)
        for (const auto* bands : {&sections[s].headers, &sections[s].footers})
            for (const auto& [type, index] : *bands)
                if (index == *story) section = s;
    if (!section) return std::nullopt;
    const std::vector<RowSection>& placed = *view.row_sections;
    // A position in the row sections is also a position in the shown rows, since both are built
    // from the same candidate list.
    for (std::size_t i = 0; i < placed.size(); ++i)
        if (placed[i].in_body && placed[i].section == *section) return i;
    // With no body row of that section shown, the caller goes on to look for the story's own row.
    return std::nullopt;
}

}  // namespace

// Maps a change to a position in the shown list, not in the view. With change rows 3, 7, 7 and
// only view rows 3 and 7 shown, change 2 lies in view row 7 and gives position 1. None when its
// row is filtered out.
std::optional<std::size_t> shown_row_of_change(const WindowState& view, std::size_t change) {
    if (!view.shown_view || change >= view.shown_view->change_rows.size()) return std::nullopt;
    const std::size_t row = view.shown_view->change_rows[change];
    if (const std::optional<std::size_t> page_row = page_row_of_story_change(view, row)) return page_row;
    const std::vector<ShownRow>& rows = *view.shown_rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const ShownRow::Row* shown = rows[i].as_row(); shown && shown->index == row) return i;
    return std::nullopt;
}

// Only leaves a request in the list's state; when the change has no shown row, an earlier request
// stays.
void reveal_current_change(WindowState& view) {
    if (!view.current_change) return;
    if (std::optional<std::size_t> row = shown_row_of_change(view, *view.current_change)) view.row_list.reveal = row;
}

// Call it after the list has been reset or rebuilt, since a reset returns the top to 0. It sets
// the position itself and drops a waiting reveal, so that the two do not compete.
void place_current_change_at_top(WindowState& view) {
    if (!view.current_change) return;
    const std::optional<std::size_t> row = shown_row_of_change(view, *view.current_change);
    if (!row) return;
    view.row_list.top_item = std::min(*row, view.row_list.item_count);
    view.row_list.top_offset = 0.0F;
    view.row_list.reveal.reset();
}

void set_layout(WindowState& view, const Services& services, Layout layout) {
    // Stored before the early return, here and in the other setters, so the setting is passed on
    // even when the window already has this value.
    change_prefs(services, layout_change(layout));
    if (layout == view.layout) return;
    // Set before the current change is placed, because in page layout a header's or footer's
    // change is looked up at a body row.
    view.layout = layout;
    // The rows stay; only their heights change with the layout.
    reset_row_list(view.row_list, view.shown_rows->size());
    place_current_change_at_top(view);
    redraw(services);
}

void set_only_changes(WindowState& view, const Services& services, bool on) {
    change_prefs(services, only_changes_change(on));
    if (on == view.only_changes) return;
    view.only_changes = on;
    rebuild_change_view(view);
    place_current_change_at_top(view);
    redraw(services);
}

void set_show_comments(WindowState& view, const Services& services, bool on) {
    change_prefs(services, show_comments_change(on));
    if (on == view.show_comments) return;
    view.show_comments = on;
    rebuild_change_view(view);
    reveal_current_change(view);
    redraw(services);
}

void set_show_formatting(WindowState& view, const Services& services, bool on) {
    change_prefs(services, show_formatting_change(on));
    if (on == view.show_formatting) return;
    view.show_formatting = on;
    // The shown view and the visible flags must be renewed before the rows are rebuilt from them.
    select_shown_view(view);
    rebuild_change_view(view);
    reveal_current_change(view);
    redraw(services);
}

namespace {

// The next or previous shown change from the current one (from either end
// with none current), with no wrap-around: at the last shown change the
// current one stays, and with nothing shown none is current.
void step_change(WindowState& view, const Services& services, bool forward) {
    // A document reviewed alone steps through its comments instead, and the current change is left
    // to step_comments.
    if (reviewing_alone(view)) {
        step_comments(view, services, forward);
        return;
    }
    if (!view.shown_view) {
        view.current_change.reset();
    } else {
        const std::size_t count = view.shown_view->change_rows.size();
        std::optional<std::size_t> found;
        if (forward) {
            // With change 2 current the search starts at 3.
            for (std::size_t change = view.current_change ? *view.current_change + 1 : 0; change < count; ++change)
                if (change_shown(view, change)) {
                    found = change;
                    break;
                }
        } else {
            // The index is lowered after the test, so from change 4 the loop looks at 3, 2, 1 and
            // 0, and with none current among 6 changes it starts at 5. The minimum keeps a current
            // index beyond the count within range.
            for (std::size_t change = view.current_change ? std::min(*view.current_change, count) : count;
                 change-- > 0;)
                if (change_shown(view, change)) {
                    found = change;
                    break;
                }
        }
        if (found) {
            view.current_change = found;
        } else if (view.current_change) {
            // Nothing lies ahead in this direction. The current change stays as long as any change
            // is shown, even if it is itself hidden.
            bool any = false;
            for (std::size_t change = 0; change < count && !any; ++change) any = change_shown(view, change);
            if (!any) view.current_change.reset();
        }
    }
    sync_note_input(view);
    sync_rationale_input(view);
    reveal_current_change(view);
    redraw(services);
}

}  // namespace

void go_to_change(WindowState& view, const Services& services) { step_change(view, services, true); }

void go_to_previous_change(WindowState& view, const Services& services) { step_change(view, services, false); }

void select_row_change(WindowState& view, const Services& services, std::size_t shown_row) {
    if (!view.shown_view || shown_row >= view.shown_rows->size()) return;
    const ShownRow::Row* row = (*view.shown_rows)[shown_row].as_row();
    if (!row) return;
    const std::vector<std::size_t>& change_rows = view.shown_view->change_rows;
    // The binary search needs the change rows in ascending order. Several changes can share a row:
    // with change rows 2, 5, 5, 5, 9, row 5 gives begin 1 and end 4, and a row without changes
    // gives an empty range.
    const auto [first, last] = std::equal_range(change_rows.begin(), change_rows.end(), row->index);
    const std::size_t begin = static_cast<std::size_t>(first - change_rows.begin());
    const std::size_t end = static_cast<std::size_t>(last - change_rows.begin());
    std::optional<std::size_t> chosen;
    // A current change in this row is kept, so selecting the row again does not jump back to its
    // first change. If it is formatting only, nothing is selected.
    if (view.current_change && *view.current_change >= begin && *view.current_change < end) {
        if (formatting_only(view, *view.current_change)) return;
        chosen = view.current_change;
    } else {
        for (std::size_t change = begin; change < end && !chosen; ++change)
            if (!formatting_only(view, change)) chosen = change;
        // The row has no changes, or only formatting ones that are hidden; the focus stays where
        // it was.
        if (!chosen) return;
    }
    select_change(view, services, *chosen);
}

void select_change(WindowState& view, const Services& services, std::size_t change) {
    if (!view.shown_view || change >= view.shown_view->change_rows.size()) return;
    view.focus = Focus::View;
    make_change_current(view, change);
    redraw(services);
}

// Neither checks the index nor redraws nor moves the focus; select_change does all three around
// it. The change is set first, because the inputs and the reveal read it.
void make_change_current(WindowState& view, std::size_t change) {
    view.current_change = change;
    sync_note_input(view);
    sync_rationale_input(view);
    reveal_current_change(view);
}

// Must follow each move of the current change, or the input would keep the previous change's note.
// Without an entry it is emptied.
void sync_note_input(WindowState& view) {
    const ChangeEntry* entry = current_entry(view);
    set_input(view.syncing_note, view.note_input, entry ? entry->note : std::string());
}

// The rationale belongs to the group, so changes in one group show the same text. It is empty when
// the change has no entry or no group, or when the group is not found.
void sync_rationale_input(WindowState& view) {
    const ChangeEntry* entry = current_entry(view);
    const GroupEntry* group =
        entry && entry->group ? find_review_group(view.review_state.review, *entry->group) : nullptr;
    set_input(view.syncing_rationale, view.rationale_input, group ? group->rationale : std::string());
}

}  // namespace vantorel
