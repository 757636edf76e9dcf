#include "outputs/report/written_comparison.h"

#include <optional>
#include <utility>

#include "engine/redline/state.h"
#include "office/package/package.h"
#include "outputs/report/comparison_report.h"

namespace vantorel {

Result<std::vector<std::uint8_t>> comparison_report_bytes(const Comparison& comparison, const ReportComparison& entry,
                                                          const ReportOptions& options) {
    return write_comparison_report(*comparison.preview, comparison.word_comments, count_changes(comparison.summary),
                                   nullptr, entry, options);
}

Status write_redline_and_report(const Comparison& comparison, const ComparisonOutputs& outputs,
                                const ReportComparison& entry, const ReportOptions& options) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (outputs.pdf) {
        auto rendered = comparison_report_bytes(comparison, entry, options);
        if (!rendered) return fail(std::move(rendered.error()));
        bytes = std::move(*rendered);
    }
    if (outputs.redline) {
        if (Status saved = save_package(*comparison.redline, *outputs.redline); !saved)
            return fail(std::move(saved.error()));
    }
    if (outputs.pdf) {
        if (Status written = write_pdf(*outputs.pdf, *bytes); !written) return fail(std::move(written.error()));
    }
    return {};
}

}  // namespace vantorel
