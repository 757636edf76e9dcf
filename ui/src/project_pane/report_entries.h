#pragma once
// The hook by which the project menu offers the documents report: the
// entries of its submenu "Export PDF of documents". The documents report's
// export fills them in; until it does there are none, and the project menu
// leaves the submenu out.

#include <vector>

#include "compare_window/menu_model.h"

namespace vantorel {

struct AppView;
struct Services;

// The submenu's entries for the open project; none without one.
std::vector<MenuEntryModel> project_menu_report_entries(const AppView& view, const Services& services);

}  // namespace vantorel
