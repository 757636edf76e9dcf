/*
 * Renders a finished comparison as a PDF in memory and writes the files that were asked for. Every
 * step passes its failure up, and the order of the steps decides what is on disk after one.
 */
#include "outputs/report/written_comparison.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/redline/state.h"
#include "office/package/package.h"
#include "outputs/report/comparison_report.h"
#include "support/base/file.h"

namespace vantorel {

Status write_pdf(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (Status written = replace_file(path, data); !written)
        return fail(*writing_context(std::move(written.error()), path));
    return {};
}

Result<std::vector<std::uint8_t>> comparison_report_bytes(const Comparison& comparison, const ReportComparison& entry,
                                                          const ReportOptions& options) {
    // The preview is dereferenced unchecked, so the caller must make sure it is there. The null
    // stands for the absent review.
    return write_comparison_report(*comparison.preview, comparison.word_comments, count_changes(comparison.summary),
                                   nullptr, entry, options);
}

Status write_redline_and_report(const Comparison& comparison, const ComparisonOutputs& outputs,
                                const ReportComparison& entry, const ReportOptions& options) {
    // Rendering comes first so that a report that can't be made leaves both files untouched.
    std::optional<std::vector<std::uint8_t>> bytes;
    if (outputs.pdf) {
        VANTOREL_ASSIGN_OR_RETURN(auto rendered, comparison_report_bytes(comparison, entry, options));
        bytes = std::move(rendered);
    }
    if (outputs.redline) {
        VANTOREL_TRY(save_package(*comparison.redline, *outputs.redline));
    }
    if (outputs.pdf) {
        // The bytes are set here, as the same condition filled them above. If this write fails,
        // the redline has already been saved.
        VANTOREL_TRY(write_pdf(*outputs.pdf, *bytes));
    }
    return {};
}

}  // namespace vantorel
