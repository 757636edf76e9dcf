/*
 * Builds the entries of two report submenus from the current state of the application.
 * earlier_versions_of_comparison works out which older versions can be offered and which are
 * ticked, and earlier_versions_menu turns those choices into entries. memo_menu_info collects the
 * statuses and the decision status, which are what memo_menu takes for its second half. The
 * entries keep their own copies of paths and status names, because their actions run after the
 * builders have returned.
 */
#include "issues_pane/report_menus.h"

#include <algorithm>

#include "compare_window/app_view.h"
#include "compare_window/project_versions.h"
#include "issues/operations.h"
#include "issues_pane/issues_pane.h"
#include "prefs/path_equality.h"
#include "project/versions.h"

namespace vantorel {

namespace fs = std::filesystem;

std::vector<EarlierVersionChoice> earlier_versions_of_comparison(const AppView& view) {
    std::vector<EarlierVersionChoice> out;
    const std::optional<Project>& project = view.project_pane.project;
    // An empty result covers every case without an offer: no finished comparison, no open project,
    // or, below, a side that is not a version in the project.
    if (view.comparison.kind != ComparisonState::Kind::Done || !view.comparison.done || !project) return out;
    const CompareRequest& request = view.comparison.done->request;
    const std::optional<ProjectVersion> original = find_project_version(view, request.original);
    const std::optional<ProjectVersion> revised = find_project_version(view, request.revised);
    // Versions are compared by index, where a lower one is older; equal or reversed versions offer
    // nothing.
    if (!original || !revised || original->document != revised->document || original->version >= revised->version)
        return out;
    const std::size_t document = revised->document;
    const std::vector<Version>& versions = project->documents[document].versions;
    // The latest version of ours before the revised one. It may be the original or lie after it,
    // and then no choice carries the "(sent)" mark.
    std::optional<std::size_t> sent;
    // Testing before the decrement walks from version - 1 down to 0 without wrapping the unsigned
    // index; at version 0 the body never runs.
    for (std::size_t v = revised->version; v-- > 0;)
        if (is_our_party(*project, versions[v].party)) {
            sent = v;
            break;
        }
    // With the original at index 2 and the revised at 4, indexes 1 and 0 are offered in that
    // order. If 3 and 2 are not ours but 1 is, 1 gets "(sent)".
    for (std::size_t v = original->version; v-- > 0;) {
        // A version whose file is gone is left out, so the default tick below falls on the newest
        // one still there.
        if (!version_file_exists(*project, document, v)) continue;
        EarlierVersionChoice choice;
        choice.caption = version_caption(*project, document, v) + (sent == v ? " (sent)" : "");
        choice.path = version_path(*project, document, v);
        out.push_back(std::move(choice));
    }
    // No stored choice differs from an empty one: without a choice the newest is ticked, while an
    // empty stored list leaves everything unticked.
    if (!view.earlier_versions) {
        if (!out.empty()) out.front().ticked = true;
        return out;
    }
    // Ticks are worked out afresh from the stored paths, so a stored path that is not on offer
    // here has no effect.
    for (EarlierVersionChoice& choice : out)
        choice.ticked = std::any_of(view.earlier_versions->begin(), view.earlier_versions->end(),
                                    [&](const fs::path& path) { return same_path_text(path, choice.path); });
    return out;
}

std::vector<MenuEntryModel> earlier_versions_menu(const std::vector<EarlierVersionChoice>& versions) {
    std::vector<MenuEntryModel> entries{menu_label_entry("Also compare with")};
    bool ticked = false;
    for (const EarlierVersionChoice& choice : versions) {
        // The path is copied into the action, since the versions passed in may be gone when the
        // entry is clicked.
        entries.push_back(menu_check_entry(choice.caption, choice.ticked,
                                           [path = choice.path](AppView& view, const Services& services) {
                                               toggle_earlier_version(view, services, path);
                                           }));
        ticked = ticked || choice.ticked;
    }
    entries.push_back(menu_separator_entry());
    // The third argument enables the entry, so the export can be chosen once at least one version
    // is ticked.
    entries.push_back(menu_item_entry("Export PDF\u2026", "", ticked, start_earlier_report));
    return entries;
}

std::vector<MenuEntryModel> memo_menu(bool disabled, const std::vector<std::string>& statuses,
                                      const std::optional<std::string>& decision_status) {
    std::vector<MenuEntryModel> entries{
        menu_item_entry(
            "Export PDF\u2026", "", !disabled,
            [](AppView& view, const Services& services) { start_memo_export(view, services, MemoFormat::Pdf); }),
        menu_item_entry(
            "Export Word\u2026", "", !disabled,
            [](AppView& view, const Services& services) { start_memo_export(view, services, MemoFormat::Word); }),
    };
    // Without statuses there is nothing to decide by, so the menu ends after the two exports.
    if (statuses.empty()) return entries;
    entries.push_back(menu_separator_entry());
    entries.push_back(menu_label_entry("Decisions needed: issues that are"));
    // An absent decision status equals no name, so no status is checked and the last entry is
    // checked instead. A decision status that is not among the statuses leaves all of these
    // entries unchecked.
    for (const std::string& status : statuses)
        entries.push_back(menu_check_entry(
            status, decision_status == status,
            [status](AppView& view, const Services& services) { choose_decision_status(view, services, status); }));
    // An empty name stands for no status here, as the operation takes a plain string.
    entries.push_back(
        menu_check_entry("(none: only changes tagged For client)", !decision_status,
                         [](AppView& view, const Services& services) { choose_decision_status(view, services, ""); }));
    return entries;
}

MemoMenuInfo memo_menu_info(const AppView& view) {
    MemoMenuInfo info;
    const std::optional<IssueList>& issues = view.project_pane.issues_pane.issues;
    // The info stays empty unless the issues are loaded and the comparison has a link context;
    // given to memo_menu, it yields the exports alone.
    if (!issues || !comparison_link_context(view)) return info;
    for (const IssueStatus& status : issues->statuses) info.statuses.push_back(status.name);
    info.decision_status = decision_status(*issues);
    return info;
}

void export_comparison_issues(AppView&, const Services&) {}
void export_matter_issues(AppView&, const Services&, TableLayout, TableFormat) {}
void toggle_earlier_version(AppView&, const Services&, const fs::path&) {}
void start_earlier_report(AppView&, const Services&) {}
void start_memo_export(AppView&, const Services&, MemoFormat) {}
void choose_decision_status(AppView&, const Services&, const std::string&) {}

}  // namespace vantorel
