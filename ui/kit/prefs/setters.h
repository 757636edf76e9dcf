#pragma once
// Every change of a setting: the change is made to the Prefs global, saves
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

}  // namespace vantorel
