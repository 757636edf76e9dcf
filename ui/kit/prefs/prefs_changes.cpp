/*
 * Builds functions that alter the settings record, to be run later on whatever record the caller
 * passes. The value is fixed when the function is built and held inside it, so no record changes
 * until the function is called. Two helpers turn a word into an enum value, sending unknown words
 * to a default.
 */
#include "ui/kit/prefs/prefs_changes.h"

#include <utility>

namespace vantorel {

Appearance appearance_from_word(std::string_view word) {
    return word == "light" ? Appearance::Light : word == "dark" ? Appearance::Dark : Appearance::System;
}

Layout layout_from_word(std::string_view word) {
    return word == "side-by-side" ? Layout::SideBySide : word == "redline" ? Layout::Redline : Layout::Page;
}

PrefsChange reviewer_change(std::string text) {
    // The function owns the text and copies it on each call, so it can be applied to more than one
    // record.
    return [text = std::move(text)](Prefs& p) { p.reviewer = text; };
}

PrefsChange tags_change(std::string text) {
    return [text = std::move(text)](Prefs& p) { parse_tags_text(p, text); };
}

PrefsChange appearance_change(std::string_view word) {
    // The word is resolved here and not inside the function, because a captured string_view could
    // outlive the characters it points at.
    return [appearance = appearance_from_word(word)](Prefs& p) { p.appearance = appearance; };
}

PrefsChange change_author_change(std::string text) {
    return [text = std::move(text)](Prefs& p) { p.change_author = text; };
}

PrefsChange redline_suffix_change(std::string text) {
    return [text = std::move(text)](Prefs& p) { p.redline_suffix = text; };
}

PrefsChange track_formatting_change(bool on) {
    return [on](Prefs& p) { p.track_formatting = on; };
}

PrefsChange layout_change(Layout layout) {
    return [layout](Prefs& p) { p.layout = layout; };
}

PrefsChange folder_pane_change(bool shown) {
    return [shown](Prefs& p) { p.folder_pane = shown; };
}

PrefsChange only_changes_change(bool on) {
    return [on](Prefs& p) { p.only_changes = on; };
}

PrefsChange show_comments_change(bool on) {
    return [on](Prefs& p) { p.show_comments = on; };
}

PrefsChange show_formatting_change(bool on) {
    return [on](Prefs& p) { p.show_formatting = on; };
}

PrefsChange side_panel_width_change(std::optional<std::uint32_t> width) {
    return [width](Prefs& p) { p.side_panel_width = width; };
}

PrefsChange clear_open_project_change() {
    return [](Prefs& p) { p.open_project.reset(); };
}

PrefsChange remember_open_project_change(std::filesystem::path project) {
    return [project = std::move(project)](Prefs& p) { remember_project(p, project); };
}

}  // namespace vantorel
