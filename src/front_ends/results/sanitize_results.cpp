/*
 * Reports what sanitizing a document removed, replaced or kept. The JSON comes straight from the
 * report, while the text form wraps sanitize_report_lines, which can also be called alone for the
 * bare lines.
 */
#include "front_ends/results/sanitize_results.h"

#include <fmt/format.h>

#include "support/base/file.h"

namespace vantorel {

nlohmann::ordered_json sanitized_json(const SanitizedCopy& copy) {
    return sanitize_result_json(copy.output, copy.report);
}

Printout sanitized_text(const SanitizeRequest& request, const SanitizedCopy& copy) {
    Printout printed;
    printed.out = fmt::format("Wrote {}\n", display_path(copy.output));
    // The author comes from the request, since the replacement name is needed to word the first
    // line.
    for (const std::string& line : sanitize_report_lines(copy.report, request.options.author))
        printed.out += "  " + line + "\n";
    // Warnings go to the error text and are not among the report's lines, so a caller using only
    // those lines must show the warnings itself.
    for (const std::string& warning : copy.report.warnings) printed.warn(warning);
    return printed;
}

std::vector<std::string> sanitize_report_lines(const SanitizeReport& report, std::string_view author) {
    std::vector<std::string> lines;
    if (!report.authors_replaced.empty())
        lines.push_back(fmt::format("Authors replaced by {}: {}", author, join_texts(report.authors_replaced, ", ")));
    // Counts what was found, whether accepted or kept, so a line appears even when the changes
    // were left in place. Comments below work the same way.
    if (report.tracked_changes > 0)
        lines.push_back(fmt::format("Tracked changes {}: {}", report.tracked_changes_accepted ? "accepted" : "kept",
                                    report.tracked_changes));
    if (report.comments > 0)
        lines.push_back(fmt::format("Comments {}: {}", report.comments_removed ? "removed" : "kept", report.comments));
    // One line for each property with its old value, so the output repeats the very data taken out
    // of the copy.
    for (const RemovedProperty& property : report.document_properties)
        lines.push_back(fmt::format("Removed property {}: {}", property.name, property.value));
    for (const RemovedProperty& property : report.custom_properties)
        lines.push_back(fmt::format("Removed custom property {}: {}", property.name, property.value));
    if (!report.document_variables.empty())
        lines.push_back(fmt::format("Removed document variables: {}", join_texts(report.document_variables, ", ")));
    if (report.custom_xml_parts > 0)
        lines.push_back(fmt::format("Removed custom XML parts: {}", report.custom_xml_parts));
    if (report.attached_template)
        lines.push_back(fmt::format("Removed attached template: {}", *report.attached_template));
    if (report.revision_ids > 0)
        lines.push_back(fmt::format("Removed editing-session and document ids: {}", report.revision_ids));
    if (!report.image_metadata.empty())
        lines.push_back(fmt::format("Removed image metadata: {}", join_texts(report.image_metadata, ", ")));
    if (report.image_file_names > 0)
        lines.push_back(fmt::format("Removed file names used as picture names, titles or alternative text: {}",
                                    report.image_file_names));
    // Reached only if no line was added. Kept comments or tracked changes count as lines, so two
    // kept comments give "Comments kept: 2" and not this sentence.
    if (lines.empty()) lines.push_back("No identifying data found to remove");
    return lines;
}

}  // namespace vantorel
