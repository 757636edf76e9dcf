#pragma once
// What the window tells the user when one of its background file tasks has
// ended: the reports, the memo, the issues list, the review export, the copy
// of a document with its comments, and the check of a received version for
// changes made without tracking. The file-writing tasks share one table of
// notices (file_tasks.cpp): a new task is one more row there. Saving the
// redline reports for itself (exports/redline_save.h).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "ui/kit/toolkit/notification.h"

namespace vantorel {

struct WindowState;
struct Services;

enum class FileTask : std::uint8_t {
    ComparisonReport,  // the PDF report of the comparison
    DocumentsReport,   // the PDF report of a project's documents
    KeyChangesMemo,
    IssuesList,
    ResponseToComments,  // the issues table in its response-to-comments layout
    ReviewExport,
    CopyWithComments,  // the document with its comments as Word comments
};

// How a file task ended.
struct FileTaskResult {
    FileTask task = FileTask::ComparisonReport;
    std::filesystem::path path;        // the file written, or that could not be
    std::optional<std::string> error;  // none: written
    // The documents of a documents report, the changes of a memo, the
    // comments written into a copy.
    std::size_t count = 0;
    std::size_t not_reviewed = 0;  // a memo's changes not marked reviewed
    // Written without something that was asked for: a warning then, with
    // this sentence after the success text.
    std::optional<std::string> left_out{};

    bool operator==(const FileTaskResult&) const = default;
};

// The notice of the task's row for its result.
kit::Notification file_task_notice(const FileTaskResult& result);

// Whether a successful write of the task lists its folder again in the folder pane.
bool file_task_refreshes_folder(FileTask task);

// The completion step, on the UI thread: the folder pane follows a write
// into the folder it shows (where the task's row says so), then the notice.
void file_task_done(WindowState& view, const Services& services, const FileTaskResult& result);

// What the check of a received version found.
struct VersionCheckFound {
    std::size_t untracked = 0;        // changes made without tracking
    std::size_t tracked = 0;          // the version's tracked changes
    std::optional<std::string> note;  // the check's caution about its matching
    // The pair the check produced, which the slots take to show the changes.
    std::filesystem::path original;
    std::filesystem::path revised;

    bool operator==(const VersionCheckFound&) const = default;
};

struct VersionCheckResult {
    std::string checked;                                   // the caption of the version checked
    std::string against;                                   // the caption of the version it was checked against
    std::variant<VersionCheckFound, std::string> outcome;  // the job's error text

    bool operator==(const VersionCheckResult&) const = default;
};

// The check's notice; a check that found changes made without tracking also
// puts the pair it produced into the slots.
void version_check_done(WindowState& view, const Services& services, const VersionCheckResult& result);

}  // namespace vantorel
