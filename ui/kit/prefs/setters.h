#pragma once
// Every change of a setting: the setter changes the Prefs global, saves
// settings.json when, and only when, the record really changed, reports a
// failed save on standard error without undoing the change, and redraws the
// windows.

#include <filesystem>
#include <functional>
#include <string>

#include "ui/kit/prefs/prefs.h"

namespace vantorel {

namespace kit {
class AppContext;
}

// Field by field; paths by their components.
bool prefs_changed(const Prefs& before, const Prefs& after);

// The common course of the setters below.
void update_prefs(kit::AppContext& app_context, const std::function<void(Prefs&)>& change);

void set_layout_pref(kit::AppContext& app_context, Layout layout);
void set_folder_pane_pref(kit::AppContext& app_context, bool shown);
void set_only_changes_pref(kit::AppContext& app_context, bool on);
void set_show_comments_pref(kit::AppContext& app_context, bool on);
void set_show_formatting_pref(kit::AppContext& app_context, bool on);
void clear_open_project_pref(kit::AppContext& app_context);
// Puts the project first in the recent projects (at most eight) and makes it
// the open project.
void remember_open_project(kit::AppContext& app_context, const std::filesystem::path& project);

}  // namespace vantorel
