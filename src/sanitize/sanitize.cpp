/*
 * Takes a document from disk to a cleaned copy on disk, and turns the resulting report into JSON.
 * sanitize_file first refuses an output that is the input, then opens the package, has it cleaned
 * in memory and only then replaces the output, so a failure before that last step leaves an
 * existing output as it was. A default output name beside the input can be derived separately. The
 * JSON functions build on one another and keep their keys in the order they are set.
 */
#include "sanitize/sanitize.h"

#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/file.h"
#include "base/utf8.h"

namespace vantorel {
namespace {

// True when the output would write over the input: the same path once both
// are resolved (or as given, when one cannot be), or the same file reached
// by another name, such as a hard link.
bool same_file(const std::filesystem::path& input, const std::filesystem::path& output) {
    // The output often does not exist yet. Then canonical fails for it, the paths are compared as
    // given, and equivalent reports an error, so the answer is false and the write may go ahead.
    std::error_code in_error, out_error;
    const std::filesystem::path in = std::filesystem::canonical(input, in_error);
    const std::filesystem::path out = std::filesystem::canonical(output, out_error);
    if (!in_error && !out_error) {
        if (in == out) return true;
    } else if (input == output) {
        return true;
    }
    std::error_code error;
    return std::filesystem::equivalent(input, output, error) && !error;
}

nlohmann::ordered_json properties_json(const std::vector<RemovedProperty>& properties) {
    // Starting from an explicit array makes an empty list come out as [] and not as null;
    // texts_json does the same.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const RemovedProperty& property : properties) out.push_back(removed_property_json(property));
    return out;
}

nlohmann::ordered_json texts_json(const std::vector<std::string>& texts) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const std::string& text : texts) out.push_back(text);
    return out;
}

}  // namespace

nlohmann::ordered_json removed_property_json(const RemovedProperty& property) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["name"] = property.name;
    out["value"] = property.value;
    return out;
}

Result<SanitizeReport> sanitize_file(const std::filesystem::path& input, const std::filesystem::path& output,
                                     const SanitizeOptions& options) {
    // Comes before the input is opened, so a refused call does no work.
    if (same_file(input, output))
        return fail(fmt::format("the output {} would overwrite the input document; choose another output path",
                                display_path(output)));
    auto package = open_package(input);
    if (!package) return fail(std::move(package.error()));
    auto sanitized =
        with_context(sanitize_package(*package, options), fmt::format("cannot sanitize {}", display_path(input)));
    if (!sanitized) return fail(std::move(sanitized.error()));
    // The bytes written are the ones the final check read back.
    if (auto s = write_context(replace_file(output, sanitized->bytes), output); !s) return fail(std::move(s.error()));
    return std::move(sanitized->report);
}

// "a/report.docx" gives "a/report-sanitized.docx". The ending is .docx whatever the input had, and
// a path without a file name, such as "a/", gives "a/document-sanitized.docx". Nothing here checks
// whether that file already exists.
std::filesystem::path sanitized_output_path(const std::filesystem::path& input) {
    std::string stem = "document";
    if (input.has_filename()) stem = lossy_utf8(input.stem().native());
    std::filesystem::path out = input;
    out.replace_filename(fmt::format("{}-sanitized.docx", stem));
    return out;
}

nlohmann::ordered_json sanitize_report_json(const SanitizeReport& report) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["authors_replaced"] = texts_json(report.authors_replaced);
    out["tracked_changes"] = report.tracked_changes;
    out["tracked_changes_accepted"] = report.tracked_changes_accepted;
    out["comments"] = report.comments;
    out["comments_removed"] = report.comments_removed;
    out["document_properties"] = properties_json(report.document_properties);
    out["custom_properties"] = properties_json(report.custom_properties);
    out["document_variables"] = texts_json(report.document_variables);
    out["custom_xml_parts"] = report.custom_xml_parts;
    // With no attached template the key is still present, with the value null.
    out["attached_template"] = report.attached_template ? nlohmann::ordered_json(*report.attached_template) : nullptr;
    out["revision_ids"] = report.revision_ids;
    out["image_metadata"] = texts_json(report.image_metadata);
    out["image_file_names"] = report.image_file_names;
    out["warnings"] = texts_json(report.warnings);
    return out;
}

nlohmann::ordered_json sanitize_result_json(const std::filesystem::path& output, const SanitizeReport& report) {
    nlohmann::ordered_json json;
    json["output"] = display_path(output);
    // Kept in a named variable because items() only refers to the object, which must live as long
    // as the loop. "output" is set before the copy, so it comes first.
    const nlohmann::ordered_json fields = sanitize_report_json(report);
    for (const auto& [key, value] : fields.items()) json[key] = value;
    return json;
}

}  // namespace vantorel
