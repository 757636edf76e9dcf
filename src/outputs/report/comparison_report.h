#pragma once
// The PDF report of one comparison, as bytes; nothing here writes a file.

#include <cstdint>
#include <vector>

#include "engine/redline/state.h"
#include "office/package/package.h"
#include "outputs/report/inputs.h"
#include "support/base/result.h"

namespace vantorel {

// Budget of one word (characters between white space) in a report: every
// character of a line costs its glyph, its measure and its place in the
// excerpts of the list of changes many times over, and a word is never
// broken. Real words, long web addresses included, stay far below it.
inline constexpr std::size_t kReportWordLimit = 100'000;

// Succeeds when no word of the preview's text is longer than the budget.
// Error: "a word of more than {kReportWordLimit} characters is too long for
// the report".
Status check_report_words(const DisplayDocument& preview);

// The report of any comparison whose preview is at hand (a presentation
// comparison's preview draws as slide text).
Result<std::vector<std::uint8_t>> write_comparison_report(const DisplayDocument& preview,
                                                          const std::vector<PlacedComment>& comments,
                                                          const ChangeCounts& counts, const Review* review,
                                                          const ReportComparison& comparison,
                                                          const ReportOptions& options);

}  // namespace vantorel
