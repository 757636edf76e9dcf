/*
 * Builds output names by adding a suffix and extension to a stem, in the revised document's folder
 * or as a bare name.
 */
#include "support/base/defaults.h"

#include <string>

#include "support/base/utf8.h"

namespace vantorel {
namespace {

std::filesystem::path beside_revised(const std::filesystem::path& revised, std::string_view suffix,
                                     std::string_view extension) {
    // Only the last extension goes: "lease.v2.docx" gives "lease.v2-redline.docx".
    std::string name = lossy_utf8(revised.stem().native());
    name += suffix;
    name += extension;
    return revised.parent_path() / name;
}

}  // namespace

std::filesystem::path default_redline_path(const std::filesystem::path& revised) {
    return beside_revised(revised, kRedlineSuffix, ".docx");
}

std::filesystem::path default_report_path(const std::filesystem::path& revised) {
    return beside_revised(revised, kReportSuffix, ".pdf");
}

// The stem is used as given, so "lease.docx" would give "lease.docx-comparison.pdf".
std::string report_file_name(std::string_view stem) {
    std::string name(stem);
    name += kReportSuffix;
    name += ".pdf";
    return name;
}

}  // namespace vantorel
