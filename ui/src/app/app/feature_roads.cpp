/*
 * Plugs the feature functions into the callbacks of Services: one for an applied comparison, one
 * for starting a turn, and two that add entries to menus. The menu callbacks work out their
 * entries from the view at each call, and the document menu is filled in the order of its three
 * calls.
 */
#include "app/feature_roads.h"

#include <vector>

#include "compare_window/app_view.h"
#include "compare_window/menu_model.h"
#include "compare_window/services.h"
#include "documents_report/documents_report.h"
#include "earlier/earlier_report.h"
#include "issues_pane/issues_export.h"
#include "memo/memo_export.h"
#include "project_pane/project_pane.h"
#include "turn/our_turn.h"

namespace vantorel {

void connect_features(Services& services) {
    services.comparison_applied = follow_applied_comparison;
    services.start_turn = start_turn_or_save_copy;
    services.project_menu_entries = [](const AppView& view, std::vector<MenuEntryModel>& menu) {
        documents_report_menu(menu, documents_report_entries(view));
    };
    services.document_menu_entries = [](const AppView& view, std::vector<MenuEntryModel>& menu) {
        comparison_issues_menu(menu, view);
        earlier_versions_menu(menu, earlier_versions_of_comparison(view));
        memo_menu(menu, view);
    };
}

}  // namespace vantorel
