#pragma once
// Our turn from the window: the draft of the shown Word comparison with
// every change the review declines undone and every other change accepted,
// written as a working copy without tracked changes. A draft that is a
// version of the open project gets its working copy in its document's
// folder, recorded as the newest version; any other draft asks where to save.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "ui/window/compare_job/slot_checks.h"
#include "use_cases/turn_case/turn_case.h"

namespace vantorel {

struct WindowState;
struct Services;

// The click of "start-turn": nothing unless a finished Word comparison with
// its view is shown and no turn is being written.
void start_turn_or_save_copy(WindowState& view, const Services& services);

// The turn on the chosen working copy's path: the path checked (a refusal is
// a warning), the review saved at once, the job started.
void start_our_turn(WindowState& view, const Services& services, const std::filesystem::path& output);

// Everything the turn's job owns.
struct TurnJob {
    CompareRequest request;
    std::vector<std::string> fingerprints;  // of the changes on screen, in change order
    std::filesystem::path output;
    DeclinedSet declined;
};

// Compares the two documents again, refuses when their changes are no longer
// those on screen, resolves and writes the working copy. The error text
// carries its causes joined by ": ".
std::variant<WrittenTurn, std::string> turn_job(TurnJob job);

// The job's result on the view: turn_running cleared, the outcome told, and
// the working copy recorded in the project when it lies in the draft's
// document folder.
void apply_turn_result(WindowState& view, const Services& services, const std::filesystem::path& draft,
                       const std::filesystem::path& output, const std::variant<WrittenTurn, std::string>& result);

}  // namespace vantorel
