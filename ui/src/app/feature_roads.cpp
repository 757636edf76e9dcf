/*
 * Fills hooks of the services with functions from separate features, so that a feature calls a
 * hook instead of including another feature.
 */
#include "app/feature_roads.h"

#include <vector>

#include "compare_window/app_view.h"
#include "compare_window/menu_model.h"
#include "compare_window/services.h"
#include "documents_report/documents_report.h"
#include "project_pane/project_pane.h"
#include "turn/our_turn.h"

namespace vantorel {

void connect_features(Services& services) {
    services.comparison_applied = follow_applied_comparison;
    services.start_turn = start_turn_or_save_copy;
    // The report's entries are worked out from the view at each call.
    services.project_menu_entries = [](const AppView& view, std::vector<MenuEntryModel>& menu) {
        documents_report_menu(menu, documents_report_entries(view));
    };
}

}  // namespace vantorel
