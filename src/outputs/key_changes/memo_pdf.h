#pragma once
// The key-changes memo as a PDF, laid out with the report page writer on
// the built-in fonts: the same A4 pages, outline and page footers as the
// comparison reports.

#include <string>
#include <string_view>
#include <vector>

#include "outputs/key_changes/excerpt.h"
#include "outputs/key_changes/memo.h"
#include "outputs/report/page.h"
#include "support/base/result.h"

namespace vantorel {

// Errors: those of loading the built-in fonts and of the PDF writer.
Result<std::string> memo_pdf(const KeyChangesMemo& memo);

// One 9.5-point run per piece in the colours and decorations of its mark.
std::vector<StyledRun> excerpt_runs(const std::vector<ExcerptPiece>& pieces, bool formatting_only);
// "Label: text" in the indented column; nothing for a blank text.
void labeled_line(ReportWriter& writer, std::string_view label, std::string_view text);
// A change as a label column and an excerpt column that stay together when they can.
void memo_change_entry(ReportWriter& writer, const MemoChange& change);

}  // namespace vantorel
