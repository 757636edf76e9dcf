/*
 * Carries one export from the save dialog to its notice. start_export opens the dialog, whose
 * callback passes the chosen path to finish_export; that settles the final name, asks again where
 * it must, and calls write_export. There the target is either refused at once or handed to a
 * spawned job, and both ways end in file_task_done. Plan, job and result travel by value through
 * the callbacks, since each step may run long after the one before it has returned. The other
 * functions work out names, folders, filters and times.
 */
#include "ui/window/exports/export_flow.h"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "records/project/documents.h"
#include "support/base/file.h"
#include "support/base/operation_files.h"
#include "support/base/paths.h"
#include "support/base/time.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Serves both the check before the job and the hold during it, so the two judge the same inputs
// and the same output.
OperationFiles export_files(const std::vector<fs::path>& compared, const fs::path& target) {
    OperationFiles files;
    for (const fs::path& document : compared) files.inputs.push_back({document, "a compared document"});
    files.outputs.push_back({target, "the export"});
    return files;
}

// The file written in the background; the notice once it is.
void write_export(WindowState& view, const Services& services, ExportPlan plan, ExportJob job, fs::path target) {
    const Project* project = plan.project ? &*plan.project : nullptr;
    // Starts out as a success; a refusal, a failed hold, the job's own error or an exception fills
    // in the error later.
    FileTaskResult result{plan.task, target, std::nullopt, plan.count, plan.not_reviewed};
    // Checked before anything is spawned, so a refused target starts no job and its notice comes
    // at once.
    if (overwrites_compared_document(plan.compared, target, project)) {
        result.error = std::string(plan.refusal);
        file_task_done(view, services, result);
        return;
    }
    if (!services.spawn) return;
    // Moved into the job, which shares nothing with the window.
    auto owned = std::make_shared<ExportPlan>(std::move(plan));
    // The lambda is mutable because it fills in its own copy of the result and then moves it on.
    services.spawn([owned, job = std::move(job), result = std::move(result)]() mutable -> ViewTask {
        // Taken anew from the owned plan: the pointer above leads into the parameter, which is
        // gone once write_export returns.
        const Project* project = owned->project ? &*owned->project : nullptr;
        try {
            // An export saved into a document's folder is no new version of it.
            // Held until the export is written: a name it did not write is taken back.
            if (auto kept = keep_outputs_out_of_scans(export_files(owned->compared, result.path), project); !kept) {
                // Without the hold the job is not run, so nothing is written.
                result.error = kept.error().to_string();
            } else {
                // The hold is still in scope in this branch, so it lasts through the whole job and
                // ends with the if statement, also when the job throws.
                ExportOutcome outcome = job(result.path);
                result.error = std::move(outcome.error);
                result.left_out = std::move(outcome.left_out);
            }
        } catch (const std::exception& error) {
            // An exception ends in the same notice as an error the job returns.
            result.error = error.what();
        }
        // Only this returned task touches the window, which it gets as an argument rather than
        // capturing it.
        return [result = std::move(result)](WindowState& view, const Services& services) {
            file_task_done(view, services, result);
        };
    });
}

}  // namespace

void start_export(WindowState&, const Services& services, ExportPlan plan, ExportJob job) {
    if (!services.save_file) return;
    // Folder and name are copied out because the call below also moves the whole plan into its
    // callback, and the order in which arguments are evaluated is not fixed.
    fs::path folder = plan.folder;
    std::string name = plan.name;
    // Worked out before the name is moved away.
    const std::string filter = export_filter(name);
    services.save_file(std::move(folder), std::move(name), filter,
                       [plan = std::move(plan), job = std::move(job)](WindowState& view, const Services& services,
                                                                      std::optional<fs::path> chosen) {
                           if (chosen) finish_export(view, services, plan, job, *chosen);
                       });
}

void finish_export(WindowState& view, const Services& services, ExportPlan plan, ExportJob job, fs::path chosen) {
    fs::path target = plan.extension ? with_memo_extension(chosen, *plan.extension) : chosen;
    std::error_code error;
    // The dialog asked before replacing the name as typed, not the one it became.
    if (target != chosen && fs::exists(target, error)) {
        if (!services.confirm) return;
        services.confirm(
            fmt::format("{} already exists. Replace it?", display_path(target.filename())), "Replace",
            [plan = std::move(plan), job = std::move(job), target](WindowState& view, const Services& services) {
                write_export(view, services, plan, job, target);
            });
        // From here only the confirm callback can write the file.
        return;
    }
    write_export(view, services, std::move(plan), std::move(job), std::move(target));
}

// Reduces the guard's answer to yes or no; write_export shows the plan's own refusal instead of
// the guard's text.
bool overwrites_compared_document(const std::vector<fs::path>& compared, const fs::path& target,
                                  const Project* project) {
    return !refuse_version_overwrites(export_files(compared, target), project);
}

fs::path with_memo_extension(const fs::path& chosen, std::string_view extension) {
    const std::string given = export_extension(chosen);
    if (given == "pdf" || given == "docx") return chosen;
    // Appended, not replaced: with "docx", "Terms v1.2" becomes "Terms v1.2.docx", where
    // replace_extension would give "Terms v1.docx".
    return fs::path(chosen.native() + "." + std::string(extension));
}

std::string export_filter(const fs::path& name) {
    const std::string extension = export_extension(name);
    if (extension == "pdf") return kPdfFilter;
    if (extension == "docx") return kWordFilter;
    if (extension == "xlsx") return kExcelFilter;
    return {};
}

std::string export_stem(const fs::path& document) {
    if (!document.has_filename()) return "document";
    const std::string name = display_path(document.filename());
    const std::size_t dot = name.rfind('.');
    // "a.b.docx" gives "a.b" and ".docx" stays whole because its dot is at 0. The last dot of ".."
    // is at 1, so without its own test it would be cut to ".".
    if (name == ".." || dot == std::string::npos || dot == 0) return name;
    return name.substr(0, dot);
}

fs::path export_start_folder(const fs::path& document) {
    const fs::path folder = document.parent_path();
    // A bare name such as "a.docx" has an empty parent path.
    if (!folder.empty()) return folder;
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? fs::path() : current;
}

fs::path project_start_folder(const Project& project) {
    const fs::path folder = project.path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string suggested_file_name(std::string_view name) { return file_name_safe(name); }

std::string export_timestamp(const Services& services) {
    return services.now ? utc_text(services.now()) : now_utc_text();
}

std::string joined_names(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For three names, i = 1 adds ", " and i = 2, the last, adds " and ". Two names get only "
        // and ", one stands alone, and none gives an empty string.
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace vantorel
