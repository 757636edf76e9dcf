/*
 * Turns the result of a finished background task into what the user sees. For a file task, the
 * task value picks a row of one constant table, and that row gives the wording of an error, the
 * success notice and whether the folder pane is read again. The completion step refreshes the
 * folder first, then sends the notice and asks for a redraw. The version check has no row: it
 * either reports at once or hands its pair of documents to the slots and leaves the telling for
 * later.
 */
#include "ui/window/compare_window/file_tasks.h"

#include <fmt/format.h>

#include <array>

#include "support/base/file.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/slots.h"
#include "ui/window/compare_window/window_state.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

using Kind = kit::NotificationKind;

// Only a count of exactly 1 takes the singular, so zero reads "0 comments".
std::string_view count_word(std::size_t count, std::string_view one, std::string_view many) {
    return count == 1 ? one : many;
}

// How a failed task words its error.
enum class ErrorText : std::uint8_t {
    CouldNotWrite,  // "Could not write {path}: {error}"
    AsGiven,        // the job's error text, unchanged
};

// The success member is a plain function pointer, which lets the table be a constant: the lambdas
// in it must capture nothing and take all they need from the result and the path text.
struct FileTaskRow {
    FileTask task;
    ErrorText error;
    kit::Notification (*success)(const FileTaskResult&, const std::string& path);
    bool refresh_folder;
};

// One row per task, in the order of FileTask.
constexpr std::array<FileTaskRow, 7> kRows{{
    {FileTask::ComparisonReport, ErrorText::CouldNotWrite,
     [](const FileTaskResult&, const std::string& path) {
         return kit::Notification{Kind::Success, fmt::format("PDF report saved to {}", path)};
     },
     true},
    {FileTask::DocumentsReport, ErrorText::CouldNotWrite,
     [](const FileTaskResult& result, const std::string& path) {
         // The number is part of the phrase, so a count of 1 gives "PDF report of 1 document saved
         // to" and a count of 3 gives "PDF report of 3 documents saved to".
         const std::string documents =
             result.count == 1 ? std::string("1 document") : fmt::format("{} documents", result.count);
         return kit::Notification{Kind::Success, fmt::format("PDF report of {} saved to {}", documents, path)};
     },
     true},
    {FileTask::KeyChangesMemo, ErrorText::CouldNotWrite,
     [](const FileTaskResult& result, const std::string& path) {
         // A memo with unreviewed changes was still written, so it warns and is no error. With 2
         // of 5 changes not reviewed the text ends "2 of its 5 changes are not marked reviewed
         // yet."
         if (result.not_reviewed == 0)
             return kit::Notification{Kind::Success, fmt::format("Key changes memo saved to {}", path)};
         return kit::Notification{
             Kind::Warning,
             fmt::format("Key changes memo saved to {}. {} of its {} changes are not marked reviewed yet.", path,
                         result.not_reviewed, result.count)};
     },
     true},
    {FileTask::IssuesList, ErrorText::CouldNotWrite,
     [](const FileTaskResult&, const std::string& path) {
         return kit::Notification{Kind::Success, fmt::format("Issues list saved to {}", path)};
     },
     true},
    {FileTask::ResponseToComments, ErrorText::CouldNotWrite,
     [](const FileTaskResult&, const std::string& path) {
         return kit::Notification{Kind::Success, fmt::format("Response to comments saved to {}", path)};
     },
     true},
    {FileTask::ReviewExport, ErrorText::CouldNotWrite,
     [](const FileTaskResult&, const std::string& path) {
         return kit::Notification{Kind::Success, fmt::format("Review exported to {}", path)};
     },
     false},
    {FileTask::CopyWithComments, ErrorText::AsGiven,
     [](const FileTaskResult& result, const std::string&) {
         // This notice shows the file name alone, not the whole path. A path without a file name,
         // such as an empty one, gives an empty name.
         const std::string name = result.path.has_filename() ? display_path(result.path.filename()) : std::string();
         return kit::Notification{Kind::Success, fmt::format("Saved {} with {} {}", name, result.count,
                                                             count_word(result.count, "comment", "comments"))};
     },
     true},
}};

// The lookup goes by the row's task and not by its position. A task without a row gets the first
// one, the comparison report's, so a new task needs its own row to be worded rightly.
const FileTaskRow& row_of(FileTask task) {
    for (const FileTaskRow& row : kRows)
        if (row.task == task) return row;
    return kRows.front();
}

}  // namespace

// An error is settled first: such a result never reaches the row's success text, and its left_out
// sentence is not shown.
kit::Notification file_task_notice(const FileTaskResult& result) {
    const FileTaskRow& row = row_of(result.task);
    const std::string path = display_path(result.path);
    if (result.error) {
        if (row.error == ErrorText::AsGiven) return {Kind::Error, *result.error};
        return {Kind::Error, fmt::format("Could not write {}: {}", path, *result.error)};
    }
    kit::Notification notice = row.success(result, path);
    // The row's notice is kept and extended, so a success becomes a warning that still says where
    // the file went: "Issues list saved to {path}. {left_out}".
    if (result.left_out) {
        notice.kind = Kind::Warning;
        notice.text += ". " + *result.left_out;
    }
    return notice;
}

bool file_task_refreshes_folder(FileTask task) { return row_of(task).refresh_folder; }

void file_task_done(WindowState& view, const Services& services, const FileTaskResult& result) {
    // Only a write that succeeded can have changed the folder. The refresh does nothing when the
    // written file lies outside the shown folder.
    if (!result.error && file_task_refreshes_folder(result.task))
        refresh_folder_after_write(view.folder_browser, result.path);
    kit::Notification notice = file_task_notice(result);
    notify(services, notice.kind, std::move(notice.text));
    redraw(services);
}

void version_check_done(WindowState& view, const Services& services, const VersionCheckResult& result) {
    // The outcome holds either the error text or the findings. Once this branch has returned, the
    // std::get below cannot throw for the wrong alternative.
    if (const std::string* error = std::get_if<std::string>(&result.outcome)) {
        notify(services, Kind::Error, fmt::format("The check could not be made: {}", *error));
        return;
    }
    const VersionCheckFound& found = std::get<VersionCheckFound>(result.outcome);
    // The note carries its own leading ". " so that it can be appended to a sentence as it is, and
    // an absent note adds nothing.
    const std::string note = found.note ? ". " + *found.note : std::string();
    if (found.untracked > 0) {
        // Told once the comparison of the pair is shown, in that comparison's
        // count, as the menu's check is: the check's own count takes each
        // insertion, deletion, move and formatting change apart.
        view.project_pane.untracked_shown =
            ProjectPaneState::UntrackedCheckShown{found.original, found.revised, result.checked, result.against, note};
        // The pending notice is stored before the slots change, so it is already in place for
        // whatever the new pair sets off. No notice is sent from here in this case.
        set_slot_paths(view, services, found.original, found.revised);
        return;
    }
    // Reached only with no untracked change. A caution from the check still lowers the good news
    // from a success to a warning.
    notify(services, found.note ? Kind::Warning : Kind::Success,
           fmt::format("{}: every change against {} is tracked ({} tracked changes){}", result.checked, result.against,
                       found.tracked, note));
}

}  // namespace vantorel
