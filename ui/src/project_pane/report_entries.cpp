/*
 * Returns an empty list whatever the view and services hold.
 */
#include "project_pane/report_entries.h"

namespace vantorel {

std::vector<MenuEntryModel> project_menu_report_entries(const AppView&, const Services&) { return {}; }

}  // namespace vantorel
