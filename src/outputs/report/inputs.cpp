/*
 * Starts a comparison record from two paths and a timestamp, and tells slide decks from other
 * documents by the kinds of their stories.
 */
#include "outputs/report/inputs.h"

#include "document/line_layout/line_layout.h"
#include "support/base/paths.h"
#include "support/base/utf8.h"

namespace vantorel {

ReportComparison new_report_comparison(const std::filesystem::path& original, const std::filesystem::path& revised,
                                       std::string_view timestamp) {
    ReportComparison comparison;
    comparison.original = path_file_name_text(original);
    comparison.revised = path_file_name_text(revised);
    // The first ten characters hold the date: "2024-05-01T09:30:00" gives "2024-05-01".
    comparison.date = lossy_utf8(timestamp.substr(0, utf8_prefix_bytes(timestamp, 10)));
    return comparison;
}

bool is_presentation(std::span<const Story> stories) {
    // One slide among other stories is enough; with no stories the answer is false.
    for (const Story& story : stories)
        if (story.kind == StoryKind::Slide) return true;
    return false;
}

bool is_presentation(const DisplayDocument& preview) {
    return is_presentation(std::span<const Story>(preview.stories));
}

}  // namespace vantorel
