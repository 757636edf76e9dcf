#pragma once
// The compare run: the slots checked, the documents compared on a
// background job (compare_job.h), and the result handed back to the window,
// whose state then decides what runs next.

#include "ui/window/compare_job/compare_job.h"

namespace vantorel {

struct WindowState;
struct Services;

// The window action RunCompare: the slots checked (a refusal becomes a
// warning) and the run started; nothing while a run is under way.
void start_compare_run(WindowState& view, const Services& services);

// Starts the comparison when the slots hold a valid pair; silent otherwise.
void compare_when_ready(WindowState& view, const Services& services);

// Sets the comparison running, saves the review being replaced and starts the job.
void start_compare(WindowState& view, const Services& services, const CompareRequest& request);

// The job's result on the view (apply_comparison), then what follows: a
// result the slots no longer hold gives way to the slots' own comparison,
// an applied one goes to the panes (Services::comparison_applied).
void finish_compare(WindowState& view, const Services& services, const CompareRequest& request, CompareResult result);

}  // namespace vantorel
