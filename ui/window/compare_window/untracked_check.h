#pragma once
// The window's checks of a returned draft for changes made without
// tracking, which the project pane and the turn both start. The automatic one marks the changes of the shown
// comparison, when it is a draft from the other side against the last version we sent: run in the background once the
// comparison is applied, and again whenever the open project changes; the window applies its marks
// (compare_window/untracked_marks.h). The one asked for from a version's
// menu writes the redline of those changes into the project's checks
// folder and shows it beside the version we sent.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/redline/options.h"
#include "support/base/result.h"

namespace vantorel {

struct WindowState;
struct DisplayDocument;
struct Project;
struct RedlineChange;
struct Services;

// Brings the marks in line with the open project: starts the check for the
// pair when it is the last sent base and has no marks yet (unless the same
// pair's check is under way, or failed for this comparison), and drops the
// marks of a pair that no longer is. Word comparisons with a view only.
void start_untracked_check(WindowState& view, const Services& services);

// What the background check does: both documents opened again and the
// untracked check matched with the comparison's changes.
Result<std::vector<bool>> untracked_marking_job(const std::filesystem::path& sent, const std::filesystem::path& draft,
                                                const CompareOptions& options,
                                                std::shared_ptr<const DisplayDocument> preview,
                                                std::shared_ptr<const std::vector<RedlineChange>> changes);

// What the check asked for found: the changes made without tracking, the
// other side's tracked changes, the note when the sides could not be told
// apart by author and time, and the version we sent.
struct UntrackedCheckFindings {
    std::size_t untracked = 0;
    std::uint64_t tracked = 0;
    std::optional<std::string> note;
    std::filesystem::path sent;

    bool operator==(const UntrackedCheckFindings&) const = default;
};

// The newest version of ours before the version, by its party alone.
std::optional<std::size_t> sent_version_before(const Project& project, std::size_t document, std::size_t version);

// ".vantorel/checks/{stem} (tracked changes only).docx" beside the project
// file, the stem being the draft's file name without its extension
// ("draft" when the path has no file name).
std::filesystem::path untracked_check_output(const Project& project, const std::filesystem::path& draft);

// The version menu's "Check for untracked changes": the version against the
// last one we sent before it, in the background; its outcome is a
// notification (show_untracked_check_result).
void check_untracked(WindowState& view, const Services& services, std::size_t document, std::size_t version);

// The background part: the check of run_untracked_check, with the author
// the default author, now, formatting tracked; the redline of the changes made
// without tracking written at the output only when there is one (its
// folders made first). Two checks of one draft write the file each through
// a temporary file of its own, so the last one's whole file is what stays.
Result<UntrackedCheckFindings> untracked_check_job(const std::filesystem::path& sent,
                                                   const std::filesystem::path& draft,
                                                   const std::filesystem::path& output);

// The outcome told: an error; the changes made without tracking, with the
// version we sent and the written redline then compared in the slots; or
// that every change is tracked.
void show_untracked_check_result(WindowState& view, const Services& services,
                                 const Result<UntrackedCheckFindings>& outcome, const std::string& checked_caption,
                                 const std::string& sent_caption, const std::filesystem::path& output);

}  // namespace vantorel
