/*
 * Composes the key-changes memo from the comparison a window shows and hands it to the export
 * flow, and builds the submenu that starts this. A menu click runs start_memo_export, which
 * gathers names, review and project issues, composes the memo at once and gives start_export a job
 * that writes it through memo_export_job. The decision status links the parts:
 * choose_decision_status stores it in the issues list, the submenu ticks it and the next memo is
 * composed with it. Nothing is kept here between calls.
 */
#include "ui/features/memo/memo_export.h"

#include <utility>

#include <fmt/format.h>

#include "records/issues/issue_edits.h"
#include "records/project/versions.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/project_issues/project_issues.h"
#include "use_cases/memo_case/memo_case.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// start_memo_export dereferences both the finished result and the preview after this check, so the
// kind alone is not enough.
bool done_with_preview(const WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done && view.preview;
}

// The display name of the document's first version with that file name; the
// file name itself when no version has it.
std::string version_title(const Project& project, std::size_t document, const std::string& file) {
    // The document index is not checked here; the caller takes it from the link context of the
    // same window.
    const std::vector<Version>& versions = project.documents[document].versions;
    for (std::size_t v = 0; v < versions.size(); ++v)
        if (versions[v].file == file) return version_display_name(project, document, v);
    return file;
}

// A path that ends in a separator, such as "drafts/", has no file name and gives an empty title.
std::string loose_title(const fs::path& path) { return path.has_filename() ? export_stem(path) : std::string(); }

}  // namespace

MemoMenuInfo memo_menu_info(const WindowState& view) {
    MemoMenuInfo info;
    const std::optional<IssueList>& issues = view.project_pane.issues_pane.issues;
    // The empty result has no statuses, and that is what makes the submenu leave out its whole
    // decision part.
    if (!issues || !comparison_link_context(view)) return info;
    for (const IssueStatus& status : issues->statuses) info.statuses.push_back(status.name);
    info.decision_status = decision_status(*issues);
    return info;
}

void start_memo_export(WindowState& view, const Services& services, MemoFormat format) {
    if (!done_with_preview(view)) return;
    const CompareRequest& request = view.comparison.done->request;
    const ProjectPaneState& pane = view.project_pane;
    // The context and the issues only point into the window's state, so they are used up by
    // compose_shown_memo before this function returns.
    MemoContext context;
    context.preview = view.preview.get();
    context.review = &view.review_state.review;
    std::optional<MemoIssues> issues;
    const std::optional<ComparisonLinkContext> link = comparison_link_context(view);
    // Project titles need the issues, the project and the link together. If one is missing, the
    // titles come from the compared paths, the project and document names stay unset and the memo
    // is composed without issues.
    if (pane.issues_pane.issues && pane.project && link) {
        const Project& project = *pane.project;
        context.project_name = project.name;
        context.document_name = project.documents[link->document_index].name;
        context.original_name = version_title(project, link->document_index, link->original);
        context.revised_name = version_title(project, link->document_index, link->revised);
        const IssueList& list = *pane.issues_pane.issues;
        issues = MemoIssues{&list, link->document, link->original, link->revised, decision_status(list)};
    } else {
        context.original_name = loose_title(request.original);
        context.revised_name = loose_title(request.revised);
    }
    KeyChangesMemo memo = compose_shown_memo(context, issues);
    // Unreviewed changes alone do not make a memo: with these three lists empty the user gets the
    // notice and no export starts.
    if (memo.decisions.empty() && memo.themes.empty() && memo.raised_or_resolved.empty()) {
        notify(services, kit::NotificationKind::Info, std::string(kNothingForMemoMessage));
        return;
    }
    const std::string extension = format == MemoFormat::Pdf ? "pdf" : "docx";
    ExportPlan plan;
    plan.task = FileTask::KeyChangesMemo;
    plan.folder = export_start_folder(request.revised);
    // For a stem of "Lease v3" and PDF the text handed to suggested_file_name is "Lease
    // v3-key-changes.pdf".
    plan.name = suggested_file_name(fmt::format("{}-key-changes.{}", export_stem(request.revised), extension));
    plan.refusal = kMemoOverwriteRefusal;
    plan.compared = {request.original, request.revised};
    plan.project = pane.project;
    plan.extension = extension;
    // Both counts have to be read before the memo is moved into the job below.
    plan.count = memo.listed;
    plan.not_reviewed = memo.unreviewed;
    // The job owns the memo, so it needs none of this function's locals when it runs.
    start_export(view, services, std::move(plan),
                 [memo = std::move(memo)](const fs::path& target) { return memo_export_job(memo, target); });
}

ExportOutcome memo_export_job(const KeyChangesMemo& memo, const fs::path& target) {
    // A failed write puts its error text in the outcome; a default outcome means success.
    if (Status written = write_shown_memo(memo, target); !written) return {written.error().to_string(), {}};
    return {};
}

void choose_decision_status(WindowState& view, const Services& services, const std::string& status) {
    std::optional<IssueList>& list = view.project_pane.issues_pane.issues;
    if (!list) return;
    // Read again, changed and written whole; the pane's list only once it is.
    Result<bool> chosen = edit_issues(*list, [&](IssueList& fresh) -> Result<bool> {
        // Returning the error from the callback makes the whole edit fail, so a status that cannot
        // be set ends in the notice below.
        if (Status set = set_decision_status(fresh, std::string_view(status)); !set)
            return std::unexpected(std::move(set.error()));
        return true;
    });
    if (!chosen) {
        notify(services, kit::NotificationKind::Error, chosen.error().to_string());
        return;
    }
    redraw(services);
}

void memo_menu(std::vector<MenuEntryModel>& menu, bool disabled, const std::vector<std::string>& statuses,
               const std::optional<std::string>& decision_status) {
    // The disabled flag reaches only the two export items; the status items below stay selectable.
    std::vector<MenuEntryModel> entries{
        menu_item_entry(
            "Export PDF\u2026", "", !disabled,
            [](WindowState& view, const Services& services) { start_memo_export(view, services, MemoFormat::Pdf); }),
        menu_item_entry(
            "Export Word\u2026", "", !disabled,
            [](WindowState& view, const Services& services) { start_memo_export(view, services, MemoFormat::Docx); }),
    };
    if (!statuses.empty()) {
        entries.push_back(menu_separator_entry());
        entries.push_back(menu_label_entry("Decisions needed: issues that are"));
        // The tick compares an optional with a name, so with "Open" stored only "Open" is ticked,
        // and with nothing stored only the last item is. Each action captures its own copy of the
        // name because the entry outlives the loop.
        for (const std::string& status : statuses)
            entries.push_back(menu_check_entry(status, decision_status == status,
                                               [status](WindowState& view, const Services& services) {
                                                   choose_decision_status(view, services, status);
                                               }));
        entries.push_back(menu_check_entry(
            "(none: only changes tagged For client)", !decision_status,
            [](WindowState& view, const Services& services) { choose_decision_status(view, services, ""); }));
    }
    menu.push_back(menu_submenu_entry("Key changes memo", "icons/file-text.svg", std::move(entries)));
}

void memo_menu(std::vector<MenuEntryModel>& menu, const WindowState& view) {
    const bool held = view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done;
    const MemoMenuInfo info = memo_menu_info(view);
    memo_menu(menu, !held, info.statuses, info.decision_status);
}

}  // namespace vantorel
