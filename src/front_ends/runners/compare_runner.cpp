/*
 * Fills a comparison request from the command line's options, runs it and prints the outcome.
 * apply_compare_output is to be called on the request before run_compare, which takes it as
 * finished and reads only the JSON choice from the output options.
 */
#include "front_ends/runners/compare_runner.h"

#include <utility>

#include "front_ends/results/comparison.h"

namespace vantorel {

Status apply_compare_output(CompareDocumentsRequest& request, const CompareOutput& output) {
    // The options are built first because they can fail; the request is then still untouched.
    auto options = compare_options(output.author, output.date, output.ignore_formatting);
    if (!options) return fail(std::move(options.error()));
    request.outputs = {output.output, output.pdf};
    request.options = std::move(*options);
    request.report = ReportOptions{.changes_only = output.pdf_changes_only, .word_comments = !output.pdf_no_comments};
    // The JSON names each stretch's change, so that a caller can name "change 7" as the report does.
    if (output.json) request.numbering = ChangeNumbering::Numbered;
    return {};
}

Error compare_error_text(Error error) {
    if (error.kind == ErrorKind::EarlierVersionsNeedReport) error.messages.push_back("give --pdf");
    return error;
}

Result<std::uint32_t> run_compare(const CompareDocumentsRequest& request, const CompareOutput& output,
                                  const std::optional<nlohmann::ordered_json>& extra_fields, Console& console) {
    auto outcome = compare_documents(request);
    if (!outcome) return fail(compare_error_text(std::move(outcome.error())));
    if (output.json) {
        // The printing uses the request that came back with the outcome, not the one passed in.
        // The extra fields reach only the JSON.
        nlohmann::ordered_json json = comparison_json(outcome->request, outcome->comparison, {});
        merge_extra_fields(json, extra_fields);
        print_json(console, json);
    } else {
        print(console, comparison_text(outcome->request, outcome->comparison));
    }
    return 0;
}

}  // namespace vantorel
