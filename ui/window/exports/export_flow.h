#pragma once
// The one road of the window's file exports: the documents report, the
// key-changes memo, the report with earlier versions and the issues tables.
// The save dialog asks for the target; a target that would replace one of
// the documents the export reads, or any version of the project, is
// refused; a background job writes the file from inputs copied when the
// export started; one notice tells how it went. The window keeps nothing of
// a running export, so several may run at once.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/project/project.h"
#include "ui/window/compare_window/file_tasks.h"

namespace vantorel {

struct WindowState;
struct Services;

// How a background export ended.
struct ExportOutcome {
    std::optional<std::string> error{};  // none: written
    // Written, but without something that was asked for: the sentence the
    // notice adds ("It leaves out …").
    std::optional<std::string> left_out{};

    bool operator==(const ExportOutcome&) const = default;
};

// The refusals of a target that is one of the documents an export reads.
inline constexpr std::string_view kReportOverwriteRefusal = "the report would overwrite one of the compared documents";
inline constexpr std::string_view kMemoOverwriteRefusal = "the memo would overwrite one of the compared documents";

// What one export is, besides what it writes.
struct ExportPlan {
    FileTask task = FileTask::ComparisonReport;  // its notices
    std::filesystem::path folder;                // where the save dialog starts
    std::string name;                            // the suggested file name
    std::string_view refusal = kReportOverwriteRefusal;
    // The documents the export reads, which the target may not be; the
    // versions of this project, and of any project holding one of them,
    // may not be either.
    std::vector<std::filesystem::path> compared;
    std::optional<Project> project;
    // The memo's: a chosen name without ".pdf" or ".docx" gets "." and this appended.
    std::optional<std::string> extension;
    std::size_t count = 0;         // the notice's count (documents, listed changes)
    std::size_t not_reviewed = 0;  // the memo's changes not marked reviewed
};

// Writes the file at the target; runs off the UI thread on its own copies.
using ExportJob = std::function<ExportOutcome(const std::filesystem::path& target)>;

// The save dialog, in the plan's folder with its name, then finish_export
// with the chosen path; nothing at all when the dialog is cancelled.
void start_export(WindowState& view, const Services& services, ExportPlan plan, ExportJob job);

// The steps once a path is chosen: the memo's extension (a name that gets
// one and then names an existing file asks before replacing it), the
// refusal, the job, the notice.
void finish_export(WindowState& view, const Services& services, ExportPlan plan, ExportJob job,
                   std::filesystem::path chosen);

// Whether the target is one of the compared documents or a version of the
// project (or of a project holding one of them): by file identity when the
// files exist, else by the paths' text.
bool overwrites_compared_document(const std::vector<std::filesystem::path>& compared,
                                  const std::filesystem::path& target, const Project* project);

// The memo's target: the chosen path itself when its extension is "pdf" or
// "docx" in any letter case, else with "." and the extension appended.
std::filesystem::path with_memo_extension(const std::filesystem::path& chosen, std::string_view extension);

// The file type a save dialog for the suggested name offers: PDF, Word or
// Excel by its extension (any letter case); every file for another.
std::string export_filter(const std::filesystem::path& name);

// The stem a save dialog suggests names from: the document's file name
// without its last extension; a name whose only "." leads, and "..", stay
// whole; "document" without a file name.
std::string export_stem(const std::filesystem::path& document);

// Where a save dialog starts: the document's folder; without one the
// current folder; when that cannot be read, no folder (empty).
std::filesystem::path export_start_folder(const std::filesystem::path& document);

// The folder of the project file; "." when its path has none.
std::filesystem::path project_start_folder(const Project& project);

// A suggested name with the characters a file name cannot hold left out, so
// that a "/" in a project's name cannot lead the file out of the folder.
std::string suggested_file_name(std::string_view name);

// Now, "%Y-%m-%dT%H:%M:%SZ", by the window's clock.
std::string export_timestamp(const Services& services);

// "{names[0]}, {names[1]} and {names[2]}".
std::string joined_names(const std::vector<std::string>& names);

}  // namespace vantorel
