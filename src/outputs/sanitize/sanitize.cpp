#include "outputs/sanitize/sanitize.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "outputs/sanitize/check.h"
#include "outputs/sanitize/package_pass.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/utf8.h"

namespace vantorel {
namespace {

// A password-protected Word file is no ZIP archive but an OLE compound file
// whose directory holds an "EncryptionInfo" stream beside the encrypted
// package. The directory is walked through its chain of sectors in the
// allocation table, every step checked against the file's size.
bool is_encrypted_document(std::string_view d) {
    constexpr std::string_view magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (d.size() < 512 || !d.starts_with(magic)) return false;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at])) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(d[at + 1])) << 8;
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::uint32_t shift = u16(30);
    if (shift != 9 && shift != 12) return false;
    const std::size_t sector = std::size_t{1} << shift;
    const auto sector_at = [&](std::uint32_t index) -> std::optional<std::size_t> {
        const std::uint64_t at = (static_cast<std::uint64_t>(index) + 1) * sector;
        if (index >= 0xFFFFFFFA || at + sector > d.size()) return std::nullopt;
        return static_cast<std::size_t>(at);
    };
    // The allocation table's sectors as the header lists them (the first 109).
    std::vector<std::size_t> fat;
    for (std::size_t i = 0; i < 109 && i < u32(44); ++i)
        if (const auto at = sector_at(u32(76 + 4 * i))) fat.push_back(*at);
    const std::size_t per_sector = sector / 4;
    const auto next = [&](std::uint32_t index) -> std::uint32_t {
        const std::size_t table = index / per_sector;
        if (table >= fat.size()) return 0xFFFFFFFE;
        return u32(fat[table] + 4 * (index % per_sector));
    };
    const std::u16string wanted = u"EncryptionInfo";
    std::uint32_t index = u32(48);
    for (std::size_t steps = 0; steps < 4096; ++steps) {
        const auto at = sector_at(index);
        if (!at) return false;
        for (std::size_t entry = *at; entry + 128 <= *at + sector; entry += 128) {
            const std::uint32_t length = u16(entry + 64);  // in bytes, with the final NUL
            if (length != 2 * (wanted.size() + 1)) continue;
            bool same = true;
            for (std::size_t k = 0; k < wanted.size() && same; ++k) same = u16(entry + 2 * k) == wanted[k];
            if (same) return true;
        }
        index = next(index);
    }
    return false;
}

nlohmann::ordered_json properties_json(const std::vector<RemovedProperty>& properties) {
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

std::string input_overwrite_refusal(const std::filesystem::path& output) {
    return fmt::format("the output {} would overwrite the input document; choose another output path",
                       display_path(output));
}

Result<SanitizeReport> sanitize_file(const std::filesystem::path& input, const std::filesystem::path& output,
                                     const SanitizeOptions& options) {
    if (same_file(input, output)) return fail(input_overwrite_refusal(output));
    const std::string opening = fmt::format("cannot open {}", display_path(input));
    // The parts no step reads stay in the input until they are copied into
    // the output as they are stored, so that a document of large pictures
    // costs the memory of one picture at a time.
    auto package = open_package(input);
    if (!package) {
        // An encrypted document is no archive but a compound file, read
        // whole to tell it.
        if (Result<std::string> bytes = read_document_file(input); bytes && is_encrypted_document(*bytes))
            return fail(
                Error("the document is encrypted (password-protected); remove the password first").context(opening));
        return fail(std::move(package.error()));
    }
    auto cleaned =
        with_context(clean_package(*package, options), fmt::format("cannot sanitize {}", display_path(input)));
    if (!cleaned) return fail(std::move(cleaned.error()));
    // What is written is read back from the file before it takes the
    // output's name: no part has a time of its own (each gets the earliest
    // time ZIP holds), and the copy read back must hold no identifying data.
    const PartTimes no_times;
    bool refused = false;
    Status written = replace_file_streamed(output, [&](const StreamedFile& file) -> Status {
        if (Status s = write_package(cleaned->package, &no_times, file.sink()); !s) return s;
        VANTOREL_ASSIGN_OR_RETURN(auto read_back, open_package(file.temporary()));
        mark_built_here(read_back);
        Status checked = check_read_back(read_back, options);
        refused = !checked;
        return checked;
    });
    // The refusal of the final check is the sanitizing's; the rest are the
    // write's.
    if (refused)
        return fail(std::move(written.error()).context(fmt::format("cannot sanitize {}", display_path(input))));
    if (!written) return fail(write_context(std::move(written), output).error());
    return std::move(cleaned->report);
}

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
    const nlohmann::ordered_json fields = sanitize_report_json(report);
    for (const auto& [key, value] : fields.items()) json[key] = value;
    return json;
}

}  // namespace vantorel
