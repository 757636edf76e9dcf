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
#include <string_view>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "engine/redline/state.h"
#include "outputs/report/inputs.h"
#include "records/project/project.h"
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
    // The project open beside the comparison (a copy: the export runs apart
    // from the window), whose versions no report replaces.
    std::optional<Project> project{};
};

// Renders the report and writes it through a temporary file renamed over
// the target, so that a failed write leaves a file that was there whole,
// once the target is refused nothing a comparison's PDF report is refused,
// in the same words (the compared documents, a version, a file the app
// keeps, a hard link, a file of another kind); kept out of the scans until
// it is written. Errors: "the comparison has no view to report", the
// refusals, those of rendering and of writing.
Status write_shown_report(const ShownReport& report);

// The Markdown of the shown comparison's review, as the window built it,
// refused as write_shown_report's target is, but as "the Markdown review",
// a Markdown file; then kept out of the scans and written as the report is.
// `project` as ShownReport's. Errors: the refusals, those of keeping it out
// of the scans and of writing.
Status write_shown_review(const std::filesystem::path& original, const std::filesystem::path& revised,
                          std::string_view text, const std::filesystem::path& target, const Project* project);

// Sets the system font database up now, for a caller with a thread to
// spare before the shown view's pages are laid out or a report looks
// fonts up.
void prepare_report_faces();

}  // namespace vantorel
