/*
 * Applies a change to the one Prefs global, compares the record with a copy taken beforehand to
 * decide whether to write it to disk, and asks the windows to redraw in either case.
 */
#include "ui/kit/prefs/setters.h"

#include <cstdio>

#include <fmt/format.h>

#include "support/base/paths.h"
#include "ui/kit/toolkit/app_context.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

void save_prefs(const Prefs& prefs) {
    const std::optional<fs::path> path = settings_path();
    // Without a settings path the change still holds in memory, and nothing is reported.
    if (!path) return;
    if (Status saved = write_prefs(prefs, *path); !saved)
        fmt::print(stderr, "warning: could not save the settings: {}\n", saved.error().to_string());
}

// Order counts: the same projects in another order are a difference.
bool same_paths(const std::vector<fs::path>& a, const std::vector<fs::path>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_path_text(a[i], b[i])) return false;
    return true;
}

}  // namespace

// A new field of Prefs has to be compared here too, or a change to it alone is not saved.
bool prefs_changed(const Prefs& before, const Prefs& after) {
    // Both must be set, or both empty, before either is dereferenced.
    const bool same_project = before.open_project.has_value() == after.open_project.has_value() &&
                              (!before.open_project || same_path_text(*before.open_project, *after.open_project));
    return before.appearance != after.appearance || before.folder_pane != after.folder_pane ||
           before.side_panel_width != after.side_panel_width || before.change_author != after.change_author ||
           before.track_formatting != after.track_formatting || before.redline_suffix != after.redline_suffix ||
           before.layout != after.layout || before.only_changes != after.only_changes ||
           before.show_comments != after.show_comments || before.show_formatting != after.show_formatting ||
           before.reviewer != after.reviewer || before.tags != after.tags || before.tag_colours != after.tag_colours ||
           !same_paths(before.recent_projects, after.recent_projects) || !same_project;
}

void update_prefs(kit::AppContext& app_context, const std::function<void(Prefs&)>& change) {
    // A copy, since a reference would show the changed record and the comparison would find no
    // difference.
    const Prefs before = app_context.global<Prefs>();
    app_context.update_global<Prefs>(change);
    const Prefs& after = app_context.global<Prefs>();
    if (prefs_changed(before, after)) save_prefs(after);
    app_context.refresh_windows();
}

}  // namespace vantorel
