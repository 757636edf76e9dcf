#pragma once
// The reports of the comparison the window shows, from what the window holds
// of it (its view, counts, comments and review as they stood when the
// export started): nothing is compared again. The lead entry of a report
// that leads with the shown comparison (write_shown_comparison_report's),
// the shown comparison's own PDF report, and the report's faces set up
// ahead, so that neither the shown view's own pages nor a report waits for
// the system's font database.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/model.h"
#include "engine/redline/state.h"
#include "outputs/report/inputs.h"
#include "records/review/review.h"
#include "support/base/result.h"

namespace vantorel {

struct ShownComparisonFacts {
    std::filesystem::path original{};
    std::filesystem::path revised{};
    std::string timestamp{};                        // "%Y-%m-%dT%H:%M:%SZ" when the export started; dated its day
    std::optional<std::string> original_caption{};  // the original's version caption, for a project's version
    std::optional<std::vector<bool>> untracked{};   // per change: made without tracking
    ChangeCounts counts{};
};

// The two file names, the date, the caption, the marks and the counts; the
// view, the Word comments and the review are left to add, since the window
// shares its view with the job that reads it.
ReportComparison shown_report_entry(const ShownComparisonFacts& shown);

// The shown comparison's report as the export took it.
struct ShownReport {
    std::shared_ptr<const DisplayDocument> view{};
    ShownComparisonFacts facts{};
    ReportOptions options{};
    std::vector<PlacedComment> comments{};
    Review review{};
    std::filesystem::path target{};
};

// Renders the report and writes it through a temporary file renamed over
// the target, so that a failed write leaves a file that was there whole.
// The target is the caller's to guard. Errors: "the comparison has no view
// to report", those of rendering and of writing.
Status write_shown_report(const ShownReport& report);

// Sets the system font database up now, for a caller with a thread to
// spare before the shown view's pages are laid out or a report looks
// fonts up.
void prepare_report_faces();

}  // namespace vantorel
