/*
 * Runs the sanitizing of one document and puts its report into words. The runner settles the
 * output path, has sanitize_file do the work, and prints either JSON or the lines built by
 * sanitize_report_lines, followed by the warnings. The line builder only reads the report, so it
 * can be used without a console.
 */
#include "main/sanitize_runner.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/file.h"

namespace vantorel {
namespace {

// The separator goes before each text but the first, so "a" and "b" give "a, b" and an empty list
// gives an empty text.
std::string join(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? ", " : "") + texts[i];
    return joined;
}

}  // namespace

// A group with nothing in it gives no line, and the rest keep a fixed order.
std::vector<std::string> sanitize_report_lines(const SanitizeReport& report, std::string_view author) {
    std::vector<std::string> lines;
    if (!report.authors_replaced.empty())
        lines.push_back(fmt::format("Authors replaced by {}: {}", author, join(report.authors_replaced)));
    // Tracked changes, like comments below, are reported even when they were kept.
    if (report.tracked_changes > 0)
        lines.push_back(fmt::format("Tracked changes {}: {}", report.tracked_changes_accepted ? "accepted" : "kept",
                                    report.tracked_changes));
    if (report.comments > 0)
        lines.push_back(fmt::format("Comments {}: {}", report.comments_removed ? "removed" : "kept", report.comments));
    for (const RemovedProperty& property : report.document_properties)
        lines.push_back(fmt::format("Removed property {}: {}", property.name, property.value));
    for (const RemovedProperty& property : report.custom_properties)
        lines.push_back(fmt::format("Removed custom property {}: {}", property.name, property.value));
    if (!report.document_variables.empty())
        lines.push_back(fmt::format("Removed document variables: {}", join(report.document_variables)));
    if (report.custom_xml_parts > 0)
        lines.push_back(fmt::format("Removed custom XML parts: {}", report.custom_xml_parts));
    if (report.attached_template)
        lines.push_back(fmt::format("Removed attached template: {}", *report.attached_template));
    if (report.revision_ids > 0)
        lines.push_back(fmt::format("Removed editing-session and document ids: {}", report.revision_ids));
    if (!report.image_metadata.empty())
        lines.push_back(fmt::format("Removed image metadata: {}", join(report.image_metadata)));
    if (report.image_file_names > 0)
        lines.push_back(fmt::format("Removed file names used as picture names, titles or alternative text: {}",
                                    report.image_file_names));
    // Looks at the lines, not at removals: three comments that were kept give "Comments kept: 3",
    // and this sentence is then left out.
    if (lines.empty()) lines.push_back("No identifying data found to remove");
    return lines;
}

Result<std::uint32_t> run_sanitize(SanitizeArgs args, Console& console) {
    const std::filesystem::path output = args.output ? *args.output : sanitized_output_path(args.input);
    const SanitizeOptions options{args.author, args.accept_changes, args.remove_comments};
    auto report = sanitize_file(args.input, output, options);
    if (!report) return fail(std::move(report.error()));
    // JSON ends the run here, so the separate warning lines below belong to the text form only.
    if (args.json) {
        print_json(console, sanitize_result_json(output, *report));
        return 0;
    }
    std::string text = fmt::format("Wrote {}\n", display_path(output));
    for (const std::string& line : sanitize_report_lines(*report, args.author)) text += "  " + line + "\n";
    write_out(console, text);
    for (const std::string& warning : report->warnings) print_warning(console, warning);
    return 0;
}

}  // namespace vantorel
