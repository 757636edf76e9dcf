#pragma once
// What the exports that build their XML parts as text share: the
// declaration every part starts with, the namespaces and relationship
// types, the core properties part and the frame of a Word package around a
// body and a styles part.

#include <string>
#include <string_view>
#include <vector>

#include "office/package/package.h"
#include "support/base/result.h"

namespace vantorel {

// The declaration and one line feed; the part follows on the second line.
inline constexpr std::string_view kExportXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline constexpr std::string_view kWordMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kDocumentRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kContentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kSpreadsheetMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kOfficeDocumentRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kStylesRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kWorksheetRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view kCorePropertiesRelationship =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view kCorePropertiesContentType =
    "application/vnd.openxmlformats-package.core-properties+xml";

// "docProps/core.xml": the title, and created and modified both now (UTC).
std::string core_properties_part(std::string_view title);

// The six parts of a Word package around the body (the children of
// w:body, already built) and the styles part, titled `title`.
std::vector<Part> word_package_parts(std::string_view body, std::string styles, std::string_view title);
// Those parts as the bytes of the archive, or the package writer's error.
Result<std::string> word_package_bytes(std::string_view body, std::string styles, std::string_view title);

}  // namespace vantorel
