#pragma once
// Removing identifying data from a Word document before it is shared:
// authors, dates and initials of tracked changes and comments, the people
// list, document properties, custom XML, document variables, the attached
// template, editing-session and document ids, file names in picture
// descriptions and image metadata. The cleaned package is checked once more
// after it has been serialised and read back; a run reports what it removed
// and what stays.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "office/package/package.h"
#include "support/base/result.h"

namespace vantorel {

struct SanitizeOptions {
    // Every tracked change, comment and person of the people list is
    // attributed to this name, used exactly as given; it may not be blank.
    std::string author = "Author";
    bool accept_changes = false;
    bool remove_comments = false;
};

struct RemovedProperty {
    std::string name;   // display name ("Last modified by") or a custom property's own name
    std::string value;  // trimmed

    bool operator==(const RemovedProperty&) const = default;
};

// {"name", "value"}, in this order, as the report lists each removed property.
nlohmann::ordered_json removed_property_json(const RemovedProperty& property);

// What one run removed and what remains, in the order of the JSON form.
struct SanitizeReport {
    std::vector<std::string> authors_replaced;  // ascending byte order, the replacement author left out
    std::uint64_t tracked_changes = 0;          // found, before any was accepted
    bool tracked_changes_accepted = false;
    std::uint64_t comments = 0;  // found, before any was removed
    bool comments_removed = false;
    std::vector<RemovedProperty> document_properties;
    std::vector<RemovedProperty> custom_properties;
    std::vector<std::string> document_variables;
    std::uint64_t custom_xml_parts = 0;
    std::optional<std::string> attached_template;  // the relationship's target as written
    std::uint64_t revision_ids = 0;
    std::vector<std::string> image_metadata;  // image part names, package order
    std::uint64_t image_file_names = 0;
    std::vector<std::string> warnings;  // identifying data that stays, one sentence each

    bool operator==(const SanitizeReport&) const = default;
};

// The outcome of sanitize_package: the package read back from `bytes`, the
// serialised archive that the final check examined and that is written.
struct SanitizedPackage {
    Package package;
    SanitizeReport report;
    std::string bytes;
};

// Cleans a copy of the package (the caller's stays as it was), serialises
// it, reads it back and checks it. Any failure, the refusal of the check
// included, gives an error and no package. Every ZIP entry is dated
// 1980-01-01 00:00: neither the input's times (which tell when, and in which
// time zone, it was saved) nor the time of sanitizing are written.
Result<SanitizedPackage> sanitize_package(const Package& package, const SanitizeOptions& options);

// Reads the input, sanitizes it and writes the copy to the output through a
// temporary file and a rename. A password-protected input is told apart
// from a file that is no package at all. The input is never written: an output that
// names the input, or is the same file under another name (a hard link), is
// refused before anything is read.
Result<SanitizeReport> sanitize_file(const std::filesystem::path& input, const std::filesystem::path& output,
                                     const SanitizeOptions& options);

// The refusal of an output that names the input: "the output {output} would
// overwrite the input document; choose another output path".
std::string input_overwrite_refusal(const std::filesystem::path& output);

// "{stem}-sanitized.docx" in the input's folder.
std::filesystem::path sanitized_output_path(const std::filesystem::path& input);

// The fourteen fields as a JSON object, in the report's order.
nlohmann::ordered_json sanitize_report_json(const SanitizeReport& report);

// {"output"} followed by the fourteen fields of the report.
nlohmann::ordered_json sanitize_result_json(const std::filesystem::path& output, const SanitizeReport& report);

}  // namespace vantorel
