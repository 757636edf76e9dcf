/*
 * Builds the whole settings page as data and answers the questions asked of it: which items match
 * a search, which differ from their defaults, and what a reset writes. render_preferences_page
 * calls one builder per section; the builders make bare items and then attach closures that read
 * and write through the callbacks in PreferencesInput. The model holds no values of its own, so
 * reading an item asks the settings record or the window at that moment. Reset runs over the same
 * readers, writers and defaults, which is why an item needs all three to take part in it.
 */
#include "ui/kit/prefs/preferences_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "support/base/defaults.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// Makes an item without reader, writer or default; the section builders below add those, and until
// then item_differs reports false for it.
PrefItem setting(std::string id, std::string title, std::string description, PrefControl control,
                 std::vector<std::string> search_words = {}) {
    PrefItem item;
    // The id becomes part of object names and of a style sheet selector in the widget, so keep it
    // unique on the page and to letters and hyphens.
    item.id = std::move(id);
    item.title = std::move(title);
    item.description = std::move(description);
    item.control = control;
    item.search_words = std::move(search_words);
    return item;
}

// An element item gets no reader, writer or default, so a reset passes it over. Its description is
// copied to the item as well, because item_matches looks there and not in the element.
PrefItem element(std::string id, std::string title, PageElement shown, std::vector<std::string> search_words) {
    PrefItem item;
    item.id = std::move(id);
    // An empty title leaves the optional unset, and the widget then draws no title line at all. A
    // title in the element takes precedence over the one passed in.
    if (!title.empty()) item.title = std::move(title);
    if (shown.title) item.title = shown.title;
    item.description = shown.description;
    item.control = PrefControl::Element;
    item.search_words = std::move(search_words);
    // Moved last, since the title and the description are copied out of it above.
    item.element = std::move(shown);
    return item;
}

// A value of the other kind reads as off, or as the empty text below, instead of throwing as a
// bare std::get would.
bool as_switch(const PrefValue& value) { return std::holds_alternative<bool>(value) && std::get<bool>(value); }
std::string as_text(const PrefValue& value) {
    return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string();
}

// A switch or a text of the settings record, written through a setter's change.
template <class Read, class Change>
void bind_setting(PrefItem& item, const PreferencesInput& input, Read read, Change change) {
    // The closures outlive this call, so they hold copies of the callbacks and not the input
    // reference. The record is fetched on each read, so the item follows later changes; without a
    // prefs callback it shows the defaults.
    item.read = [prefs = input.prefs, read] { return PrefValue(read(prefs ? prefs() : default_prefs())); };
    item.write = [apply = input.change, change](const PrefValue& value) {
        if (!apply) return;
        // The parameter of the change decides the kind of value: one that takes a bool gets the
        // switch's state. A change that takes a string is not callable with a bool, so it falls to
        // the other branch and gets the text.
        if constexpr (std::is_invocable_v<Change, bool>)
            apply(change(as_switch(value)));
        else
            apply(change(as_text(value)));
    };
}

// A switch of the window's view, off once the window is gone.
template <class Field>
void bind_window_switch(PrefItem& item, const PreferencesInput& input, Field field,
                        std::function<void(bool)> PreferencesWindow::*operation) {
    // Two member pointers choose the field to read and the operation to call, so the same code
    // serves the pane switch and the three view switches. The operation is copied out of the
    // window here, at build time.
    item.read = [read = input.window.read, field] {
        const std::optional<WindowViewSettings> settings = read ? read() : std::nullopt;
        return PrefValue(settings ? (*settings).*field : false);
    };
    item.write = [write = input.window.*operation](const PrefValue& value) {
        if (write) write(as_switch(value));
    };
}

PrefSection general(const PreferencesInput& input) {
    PrefItem theme = setting(
        "theme", "Theme", "Light or dark, or as the system is set. The page in Page layout stays white, as it prints.",
        PrefControl::Dropdown);
    theme.entries = appearance_options();
    theme.default_value = PrefValue(std::string("system"));
    // Written out instead of using bind_setting, because the writer below has a second step after
    // the change.
    theme.read = [prefs = input.prefs] {
        return PrefValue(std::string(appearance_word((prefs ? prefs() : default_prefs()).appearance)));
    };
    theme.write = [apply = input.change, appearance = input.apply_appearance](const PrefValue& value) {
        // The order matters: the second call puts the stored appearance into effect, so the new
        // word has to be in the record first.
        if (apply) apply(appearance_change(as_text(value)));
        if (appearance) appearance();
    };
    PrefItem pane = setting("folder-pane", "Folder pane",
                            "The folders and documents at the left of the window (Ctrl+B).", PrefControl::Switch);
    // The defaults of the window items repeat the initial values in WindowViewSettings. Change the
    // two together, or a new window would show a reset control at once.
    pane.default_value = PrefValue(true);
    bind_window_switch(pane, input, &WindowViewSettings::folder_pane_shown, &PreferencesWindow::set_folder_pane_shown);
    return {"General",
            "icons/settings.svg",
            true,
            {{"Appearance", std::nullopt, {std::move(theme)}}, {"Window", std::nullopt, {std::move(pane)}}}};
}

PrefSection comparison(const PreferencesInput& input) {
    PrefItem author =
        setting("change-author", "Author of the changes",
                "The name Word shows on every insertion and deletion of the redline, such as your firm's. "
                "Empty for \"vantorel\".",
                PrefControl::TextField, {"name", "redline", "word"});
    author.default_value = PrefValue(std::string());
    bind_setting(
        author, input, [](const Prefs& p) { return p.change_author; },
        [](std::string text) { return change_author_change(std::move(text)); });
    PrefItem track = setting("track-formatting", "Track formatting changes",
                             "Record bold, italic, font and paragraph format differences as Word formatting changes. "
                             "Off, only the text is compared.",
                             PrefControl::Switch);
    track.default_value = PrefValue(true);
    bind_setting(
        track, input, [](const Prefs& p) { return p.track_formatting; },
        [](bool on) { return track_formatting_change(on); });
    PrefItem suffix = setting("redline-suffix", "Redline file name ending",
                              "Save redline\u2026 suggests the revised document's name with this ending, next to it: "
                              "contract v2-redline.docx.",
                              PrefControl::TextField, {"save", "suffix", "blackline", "compare"});
    // The default comes from the shared constant, so the reset puts back the same ending that the
    // constant gives elsewhere.
    suffix.default_value = PrefValue(std::string(kRedlineSuffix));
    bind_setting(
        suffix, input, [](const Prefs& p) { return p.redline_suffix; },
        [](std::string text) { return redline_suffix_change(std::move(text)); });
    return {"Comparison",
            "icons/file-text.svg",
            true,
            {{"Tracked changes",
              "Apply to the next comparison; press Compare to redo the current one.",
              {std::move(author), std::move(track)}},
             {"Saving", std::nullopt, {std::move(suffix)}}}};
}

PrefSection view(const PreferencesInput& input) {
    PrefItem layout = setting("layout", "Layout",
                              "Page layout shows the redline on the document's pages; Redline in one column, as Word "
                              "does; Side by side, the original next to the revised document.",
                              PrefControl::Dropdown);
    layout.entries = layout_options();
    layout.default_value = PrefValue(std::string("page"));
    // Without a window the item reads as Page layout, the same as its default, so it does not
    // count as changed.
    layout.read = [read = input.window.read] {
        const std::optional<WindowViewSettings> settings = read ? read() : std::nullopt;
        return PrefValue(std::string(layout_word(settings ? settings->layout : Layout::Page)));
    };
    // The word goes through layout_from_word, so a word it does not know selects Page and is not
    // refused.
    layout.write = [write = input.window.set_layout](const PrefValue& value) {
        if (write) write(layout_from_word(as_text(value)));
    };
    PrefItem only = setting("only-changes", "Only changes",
                            "Show the changed paragraphs with one paragraph of context, and fold away the rest.",
                            PrefControl::Switch);
    only.default_value = PrefValue(false);
    bind_window_switch(only, input, &WindowViewSettings::only_changes, &PreferencesWindow::set_only_changes);
    PrefItem comments = setting("word-comments", "Word comments",
                                "Show the comments already in the two documents under the paragraphs they are on.",
                                PrefControl::Switch);
    comments.default_value = PrefValue(true);
    bind_window_switch(comments, input, &WindowViewSettings::show_comments, &PreferencesWindow::set_show_comments);
    PrefItem formatting = setting(
        "formatting-changes", "Formatting changes",
        "Highlight bold, italic, font and paragraph format changes. Off, they are hidden: a paragraph whose formatting "
        "is all that changed reads as unchanged and is skipped. The saved redline keeps them.",
        PrefControl::Switch);
    formatting.default_value = PrefValue(true);
    bind_window_switch(formatting, input, &WindowViewSettings::show_formatting,
                       &PreferencesWindow::set_show_formatting);
    std::vector<PrefItem> items;
    items.push_back(std::move(layout));
    items.push_back(std::move(only));
    items.push_back(std::move(comments));
    items.push_back(std::move(formatting));
    return {"View",
            "icons/eye.svg",
            true,
            {{"Comparison view", "The toolbar above the document changes these too; the window remembers them.",
              std::move(items)}}};
}

PrefSection review(const PreferencesInput& input) {
    // The account name is set into the description when the model is built, so a different name
    // shows with the next draw.
    PrefItem name = setting(
        "reviewer", "Your name",
        fmt::format("The author of the review comments Save redline\u2026 writes into the redline. Empty for your "
                    "account name, \"{}\".",
                    input.default_author),
        PrefControl::TextField, {"author", "reviewer"});
    name.default_value = PrefValue(std::string());
    bind_setting(
        name, input, [](const Prefs& p) { return p.reviewer; },
        [](std::string text) { return reviewer_change(std::move(text)); });
    PrefItem tags = setting(
        "tags", "Tags for a new review",
        "Separated by commas. The first nine get Ctrl+1 to Ctrl+9. A colour in parentheses highlights the tag: "
        "Pricing (purple). The colours are purple, teal, orange, pink, brown, slate and olive. A review that is back "
        "from an earlier session keeps its own tags.",
        PrefControl::TextField);
    // The default and the reader both go through tags_text, so item_differs compares two texts
    // written by the same rules and not a text with a list.
    tags.default_value = PrefValue(tags_text(default_prefs()));
    bind_setting(
        tags, input, [](const Prefs& p) { return tags_text(p); },
        [](std::string text) { return tags_change(std::move(text)); });
    // The section can be reset, yet this item takes no part: it has no default, so both the check
    // and the reset pass over it.
    PrefItem folder =
        element("reviews-folder", "Where reviews are kept", input.reviews_folder, {"data", "folder", "autosave"});
    return {"Review",
            "icons/tag.svg",
            true,
            {{"Comments", std::nullopt, {std::move(name)}},
             {"Tags", std::nullopt, {std::move(tags)}},
             {"Saved reviews", std::nullopt, {std::move(folder)}}}};
}

}  // namespace

std::vector<DropdownEntry> appearance_options() {
    std::vector<DropdownEntry> out;
    const std::pair<Appearance, const char*> labels[] = {
        {Appearance::System, "Use system setting"}, {Appearance::Light, "Light"}, {Appearance::Dark, "Dark"}};
    // The words come from appearance_word, which the reader of "Theme" uses too. The dropdown
    // finds its current entry by comparing these words, so the two must agree.
    for (const auto& [appearance, label] : labels) out.push_back({std::string(appearance_word(appearance)), label});
    return out;
}

std::vector<DropdownEntry> layout_options() {
    std::vector<DropdownEntry> out;
    const std::pair<Layout, const char*> labels[] = {
        {Layout::Page, "Page layout"}, {Layout::Redline, "Redline"}, {Layout::SideBySide, "Side by side"}};
    // Built with layout_word for the same reason: the reader of "Layout" gives a word that has to
    // be found among these entries.
    for (const auto& [layout, label] : labels) out.push_back({std::string(layout_word(layout)), label});
    return out;
}

std::vector<PrefSection> render_preferences_page(const PreferencesInput& input) {
    std::vector<PrefSection> sections;
    sections.push_back(general(input));
    sections.push_back(comparison(input));
    sections.push_back(view(input));
    sections.push_back(review(input));
    PrefItem explorer = element("explorer-entry-item", "Compare with Vantorel", input.explorer_entry,
                                {"windows", "shell", "context menu", "register"});
    // The title comes from the caller, and the widget looks sections up by title with the first
    // match winning. It must therefore differ from the titles of the other five sections.
    sections.push_back({input.explorer_section, "icons/folder.svg", false, {{"Right-click menu", std::nullopt, {}}}});
    sections.back().groups.back().items.push_back(std::move(explorer));
    PrefItem about = element("about", "", input.about, {});
    // The updates item has no search words while it is only the note that
    // this copy does not update itself.
    std::vector<std::string> update_words;
    // Without the extra words the item is still found by its title and its description; the words
    // just widen the search.
    if (!input.updates.muted_text) update_words = {"update", "upgrade", "version", "new", "download", "restart"};
    PrefItem updates = element("updates-item", "", input.updates, std::move(update_words));
    sections.push_back(
        {"About", "icons/info.svg", false, {{std::nullopt, std::nullopt, {}}, {"Updates", std::nullopt, {}}}});
    // The indexes rely on the order of the two groups just above: first the untitled one for the
    // program itself, then "Updates".
    sections.back().groups[0].items.push_back(std::move(about));
    sections.back().groups[1].items.push_back(std::move(updates));
    return sections;
}

bool item_differs(const PrefItem& item) {
    // Both are needed to compare: without a default or a reader the item counts as unchanged,
    // whatever it shows.
    if (!item.default_value || !item.read) return false;
    return item.read() != *item.default_value;
}

bool section_shows_reset(const PrefSection& section) {
    if (!section.resettable) return false;
    // Each check calls the item's reader, so the answer reflects the settings now and not those at
    // the time the model was built. The first item that differs ends the search.
    for (const PrefGroup& group : section.groups)
        for (const PrefItem& item : group.items)
            if (item_differs(item)) return true;
    return false;
}

void reset_section(const PrefSection& section) {
    if (!section.resettable) return;
    // Whether an item differs is asked right before its own write, so it takes in what earlier
    // writes changed, and an item already at its default causes no write. The writers may lead to
    // a redraw, so the section passed in has to outlive the whole loop.
    for (const PrefGroup& group : section.groups)
        for (const PrefItem& item : group.items)
            if (item.default_value && item.write && item_differs(item)) item.write(*item.default_value);
}

bool item_matches(const PrefItem& item, std::string_view query) {
    // All the searchable text goes into one lower-case string. The line feeds between the parts
    // keep a query word from matching across a border: "themelight" does not find "Theme" followed
    // by "Light or dark".
    std::string haystack = unicode_lower(item.title.value_or(std::string()));
    haystack += '\n';
    haystack += unicode_lower(item.description);
    for (const std::string& word : item.search_words) {
        haystack += '\n';
        haystack += unicode_lower(word);
    }
    const std::string wanted = unicode_lower(query);
    std::size_t at = 0;
    while (at < wanted.size()) {
        // Takes the query word by word; a part of a word is enough, and the order is free. For
        // "only ch" the first word spans 0 to 4. The second starts at 5, where find_first_of finds
        // no further blank, so std::min ends it at the size, 7. Both "only" and "ch" occur in
        // "Only changes".
        const std::size_t start = wanted.find_first_not_of(" \t", at);
        // Just blanks are left, so there is no further word to look for; a query of nothing but
        // blanks matches like an empty one.
        if (start == std::string::npos) break;
        const std::size_t end = std::min(wanted.find_first_of(" \t", start), wanted.size());
        if (haystack.find(wanted.substr(start, end - start)) == std::string::npos) return false;
        at = end;
    }
    return true;
}

}  // namespace vantorel
