#include "use_cases/compare_case/shown_report.h"

#include <cstdint>
#include <string_view>

#include "outputs/report/comparison_report.h"
#include "outputs/report/fonts.h"
#include "support/base/file.h"

namespace vantorel {

ReportComparison shown_report_entry(const ShownComparisonFacts& shown) {
    ReportComparison entry = new_report_comparison(shown.original, shown.revised, shown.timestamp);
    entry.original_caption = shown.original_caption;
    entry.untracked = shown.untracked;
    entry.counts = shown.counts;
    return entry;
}

Status write_shown_report(const ShownReport& report) {
    if (!report.view) return fail("the comparison has no view to report");
    const ReportComparison entry = shown_report_entry(report.facts);
    Result<std::vector<std::uint8_t>> bytes =
        write_comparison_report(*report.view, report.comments, entry.counts, &report.review, entry, report.options);
    if (!bytes) return fail(std::move(bytes.error()));
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return replace_file(report.target, data);
}

void prepare_report_faces() { prepare_font_database(); }

}  // namespace vantorel
