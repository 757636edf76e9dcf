#pragma once
// The counts of the finished comparison as the PDF reports of the window
// show them, the comparison's own report and the report with earlier
// versions alike.

#include "engine/redline/state.h"

namespace vantorel {

struct WindowState;

// The six counts of the finished comparison as its report shows them.
ChangeCounts comparison_report_counts(const WindowState& view);

}  // namespace vantorel
