#pragma once
// Saving what the comparison produced: the window action SaveRedline
// (Ctrl+S), which for two Word documents asks where to write the redline,
// and the write itself: the target checked, the review's annotations and the
// reviewer's text comments added as Word comments to a copy of the redline
// in a background job, and the outcome recorded in the comparison's state.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "use_cases/compare_case/shown_redline.h"

namespace vantorel {

struct WindowState;
struct Services;

// The action's handler: nothing unless a comparison is Done; a document
// reviewed alone saves its copy with comments, two presentations their PDF
// report; otherwise, unless a save is under way, the save dialog in the
// default target's folder with its name.
void save_command(WindowState& view, const Services& services);

// The document menu's "Save as…": the save dialog, then the write.
void save_redline(WindowState& view, const Services& services);

// The redline's default target: where it was saved last, else the revised
// document's stem with the "redline-suffix" setting (its characters that
// cannot stand in a file name left out) and ".docx" beside it.
std::filesystem::path default_redline_target(const WindowState& view, const std::string& suffix);

// The chosen target, on the UI thread: checked against the compared
// documents (by file identity) and its folder, the save marked as under
// way, the comments placed (redline_comments) and the job started. The job
// refuses what the command line refuses of a redline output (a version of
// the open project or another, a file the app keeps, a hard link, a file of
// another kind): the save then fails with the command line's words.
void save_redline_to(WindowState& view, const Services& services, const std::filesystem::path& target);

// What the background job owns.
struct SaveRedlineJob {
    ShownRedline save;
    std::uint64_t generation = 0;  // of the comparison saved
};

// The job: the redline written by its use case (save_shown_redline). The
// error with its causes, or none.
std::optional<std::string> write_redline_copy(const SaveRedlineJob& job);

// The job's outcome, on the UI thread: recorded only while the comparison it
// was started for is still shown and still saving; a success is announced
// and the folder pane follows it.
void redline_saved(WindowState& view, const Services& services, std::uint64_t generation,
                   const std::filesystem::path& target, const std::optional<std::string>& error);

}  // namespace vantorel
