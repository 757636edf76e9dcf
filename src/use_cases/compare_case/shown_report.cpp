#include "use_cases/compare_case/shown_report.h"

namespace vantorel {

ReportComparison shown_report_entry(const ShownComparisonFacts& shown) {
    ReportComparison entry = new_report_comparison(shown.original, shown.revised, shown.timestamp);
    entry.original_caption = shown.original_caption;
    entry.untracked = shown.untracked;
    entry.counts = shown.counts;
    return entry;
}

}  // namespace vantorel
