#pragma once
// What the command line and the MCP server show of a key-changes memo.

#include <nlohmann/json.hpp>

#include "front_ends/results/printout.h"
#include "use_cases/memo_case/memo_case.h"

namespace vantorel {

// The memo's summary, "output" and whether the comparison has a review:
// "review" alone, or, with titles, the versions' titles, "has_review" and
// the memo's lead as "summary".
nlohmann::ordered_json memo_json(const Project& project, const MemoSource& source, const MemoRequest& request,
                                 const KeyChangesMemo& memo, bool with_titles);

// What was written and the memo's lead, and a note on how far the review has got.
Printout memo_text(const MemoSource& source, const MemoRequest& request, const KeyChangesMemo& memo);

}  // namespace vantorel
