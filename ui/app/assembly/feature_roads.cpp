/*
 * Fills four feature hooks of the Services value it is given; RootWidget::services() calls it on
 * each value it builds, before fake_services, which can therefore still replace these hooks.
 */
#include "ui/app/assembly/feature_roads.h"

#include <vector>

#include "ui/features/documents_report/documents_report_export.h"
#include "ui/features/earlier/earlier_report.h"
#include "ui/features/issues_pane/issues_export.h"
#include "ui/features/memo/memo_export.h"
#include "ui/features/project_pane/project_pane.h"
#include "ui/features/turn/our_turn.h"
#include "ui/window/compare_window/menu_model.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

void connect_features(Services& services) {
    services.comparison_applied = follow_applied_comparison;
    services.start_turn = start_turn_or_save_copy;
    services.project_menu_entries = [](const WindowState& view, std::vector<MenuEntryModel>& menu) {
        documents_report_menu(menu, documents_report_entries(view));
    };
    // The three calls share the caller's menu, so each finds in it what the calls before it left
    // there.
    services.document_menu_entries = [](const WindowState& view, std::vector<MenuEntryModel>& menu) {
        comparison_issues_menu(menu, view);
        earlier_versions_menu(menu, earlier_versions_of_comparison(view));
        memo_menu(menu, view);
    };
}

}  // namespace vantorel
