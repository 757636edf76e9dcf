/*
 * Runs a comparison of two files from start to finish and hands back its summary, leaving the
 * comparing itself to the pipeline. Both public comparisons go through compare_and_mark, which
 * checks the output paths, compares, writes the outputs and only then moves the results out; they
 * differ in whether the untracked step is asked for. comparison_options builds the options such a
 * call takes, and their date is used here as it comes.
 */
#include "entry/entry.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/file.h"
#include "base/text.h"
#include "base/time.h"

namespace vantorel {

namespace {

// The ordinary comparison, with or without the untracked marks.
Result<MarkedComparison> compare_and_mark(const std::filesystem::path& original, const std::filesystem::path& revised,
                                          const ComparisonOutputs& outputs, const CompareOptions& options,
                                          const ReportOptions& report_options, bool mark_untracked,
                                          bool number_changes) {
    if (auto checked = check_outputs(original, revised, outputs.redline, outputs.pdf); !checked)
        return fail(std::move(checked.error()));
    // Three users need the preview: the PDF, the untracked marks and the change numbers. With a
    // redline path alone and neither marks nor numbers wanted, redline_file is the only step set.
    const ComparisonSteps steps{.preview = outputs.pdf.has_value() || mark_untracked || number_changes,
                                .word_comments = outputs.pdf && report_options.word_comments,
                                .untracked = mark_untracked,
                                .redline_file = outputs.redline.has_value()};
    auto compared = compare_paths(original, revised, options, steps);
    if (!compared) return fail(std::move(compared.error()));
    ReportComparison entry = new_report_comparison(original, revised, options.date);
    // Copied rather than moved, because the findings still go out whole in the returned value.
    if (compared->untracked) entry.untracked = compared->untracked->marks.rows;
    if (Status written = write_comparison_outputs(*compared, outputs, entry, report_options); !written)
        return fail(std::move(written.error()));
    // Worked out before the return moves the summary away. The list stays empty when numbers were
    // not asked for, for presentations and without a preview, so check its size before indexing it
    // by listed change.
    std::vector<std::optional<std::size_t>> numbers;
    if (number_changes && compared->kind == DocumentKind::Word && compared->preview)
        numbers = listed_change_numbers(*compared->preview, compared->summary.changes);
    return MarkedComparison{compared->kind, std::move(compared->summary), std::move(compared->untracked),
                            std::move(numbers)};
}

}  // namespace

Result<CompareOptions> comparison_options(const std::string& author, const std::optional<std::string>& date,
                                          bool ignore_formatting) {
    CompareOptions options{author, {}, !ignore_formatting};
    if (!date) {
        options.date = now_utc_text();
        return options;
    }
    // The text is only checked here; the options keep it exactly as given.
    if (Status checked = check_date_time(*date); !checked)
        return fail(std::move(checked.error())
                        .context(fmt::format("date {} is not of the form YYYY-MM-DDThh:mm:ssZ", quoted_text(*date))));
    options.date = *date;
    return options;
}

Result<FileComparison> compare_and_write(const std::filesystem::path& original, const std::filesystem::path& revised,
                                         const std::optional<std::filesystem::path>& output,
                                         const std::optional<std::filesystem::path>& pdf, const CompareOptions& options,
                                         const ReportOptions& report_options, bool number_changes) {
    // With false the untracked step is off, so there are no findings to pass on.
    auto compared = compare_and_mark(original, revised, {output, pdf}, options, report_options, false, number_changes);
    if (!compared) return fail(std::move(compared.error()));
    return FileComparison{compared->kind, std::move(compared->summary), std::move(compared->change_numbers)};
}

Result<MarkedComparison> compare_files(const std::filesystem::path& original, const std::filesystem::path& revised,
                                       const std::optional<std::filesystem::path>& output,
                                       const std::optional<std::filesystem::path>& pdf, const CompareOptions& options,
                                       const ReportOptions& report_options, bool number_changes) {
    return compare_and_mark(original, revised, {output, pdf}, options, report_options, true, number_changes);
}

}  // namespace vantorel
