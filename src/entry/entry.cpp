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
    const ComparisonSteps steps{.preview = outputs.pdf.has_value() || mark_untracked || number_changes,
                                .word_comments = outputs.pdf && report_options.word_comments,
                                .untracked = mark_untracked,
                                .redline_file = outputs.redline.has_value()};
    auto compared = compare_paths(original, revised, options, steps);
    if (!compared) return fail(std::move(compared.error()));
    ReportComparison entry = new_report_comparison(original, revised, options.date);
    if (compared->untracked) entry.untracked = compared->untracked->marks.rows;
    if (Status written = write_comparison_outputs(*compared, outputs, entry, report_options); !written)
        return fail(std::move(written.error()));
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

Result<UntrackedReport> check_untracked_files(const std::filesystem::path& sent, const std::filesystem::path& received,
                                              const std::optional<std::filesystem::path>& output,
                                              const std::optional<std::filesystem::path>& pdf,
                                              const CompareOptions& options, const ReportOptions& report_options) {
    if (Status checked = check_outputs(sent, received, output, pdf); !checked) return fail(std::move(checked.error()));
    auto pair = open_pair(sent, received, false);
    if (!pair) return fail(std::move(pair.error()));
    for (const auto& [package, path] : {std::pair{&pair->original, &sent}, std::pair{&pair->revised, &received}}) {
        const std::optional<MainPart> main = main_part(*package);
        if (!main || main->kind != DocumentKind::Word)
            return fail(fmt::format("{} is not a Word document: only Word documents have tracked changes to check",
                                    display_path(*path)));
    }
    auto check = find_untracked_changes(pair->original, pair->revised);
    if (!check) return fail(std::move(check.error()));
    // What is left between the draft sent and the received one with its
    // tracked changes resolved was made without tracking.
    const ComparisonSteps steps{
        .preview = true, .word_comments = pdf && report_options.word_comments, .word_only = true};
    auto compared = compare_opened(pair->original, check->resolved, options, steps);
    if (!compared) return fail(std::move(compared.error()));

    ReportComparison entry = new_report_comparison(sent, received, options.date);
    entry.original_caption = file_display_name(sent);
    entry.revised_caption = fmt::format("{} (changes made without tracking)", file_display_name(received));
    if (Status written = write_comparison_outputs(*compared, {output, pdf}, entry, report_options); !written)
        return fail(std::move(written.error()));
    UntrackedReport report;
    report.summary = std::move(compared->summary);
    report.tracked_by = std::move(check->tracked_by);
    report.tracked_changes = check->tracked_changes;
    report.our_open_changes = check->our_open_changes;
    report.sides_uncertain = check->sides_uncertain;
    return report;
}

}  // namespace vantorel
