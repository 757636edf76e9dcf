/*
 * Builds a Word file in memory from a ready-made body, a styles part and a title. The XML is
 * assembled as text: the body is framed as the main document, the styles pass through unchanged,
 * and the title goes into the core properties. Content types and relationships tie these parts
 * together by name, so a part's path has to agree in all three places. The finished list then goes
 * to the package writer, the one step here that reports an error.
 */
#include "outputs/key_changes/word_package.h"

#include <fmt/format.h>

#include "support/base/time.h"
#include "support/xml/xml.h"

namespace vantorel {

std::string core_properties_part(std::string_view title) {
    // Read once, so that created and modified are equal even if the clock ticks between them.
    const std::string now = now_utc_text();
    // The title is plain text and is escaped here: "R&D" is written as "R&amp;D". A caller that
    // escaped it first would get it escaped twice.
    return fmt::format(
        "{}<cp:coreProperties"
        " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:dcterms=\"http://purl.org/dc/terms/\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dc:title>{}</dc:title>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">{}</dcterms:created>"
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">{}</dcterms:modified>"
        "</cp:coreProperties>",
        kExportXmlDeclaration, xml_text(title), now, now);
}

// Body and styles are not parsed or escaped, so malformed XML in either ends up in the file.
// Styles has to be a complete part with its own declaration.
std::vector<Part> word_package_parts(std::string_view body, std::string styles, std::string_view title) {
    std::vector<Part> parts;
    parts.push_back(
        {"[Content_Types].xml",
         fmt::format(
             "{}<Types xmlns=\"{}\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
             "<Override PartName=\"/word/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
             "<Override PartName=\"/docProps/core.xml\" ContentType=\"{}\"/>"
             "</Types>",
             kExportXmlDeclaration, kContentTypesNamespace, kCorePropertiesContentType)});
    // Targets resolve from the package root here, but from word/ in the document's own
    // relationships below, hence plain "styles.xml" there. Ids need to be unique only within one
    // relationships part, so both can use rId1.
    parts.push_back({"_rels/.rels", fmt::format("{}<Relationships xmlns=\"{}\">"
                                                "<Relationship Id=\"rId1\" Type=\"{}\" Target=\"word/document.xml\"/>"
                                                "<Relationship Id=\"rId2\" Type=\"{}\" Target=\"docProps/core.xml\"/>"
                                                "</Relationships>",
                                                kExportXmlDeclaration, kPackageRelationshipsNamespace,
                                                kOfficeDocumentRelationship, kCorePropertiesRelationship)});
    parts.push_back({"word/_rels/document.xml.rels",
                     fmt::format("{}<Relationships xmlns=\"{}\">"
                                 "<Relationship Id=\"rId1\" Type=\"{}\" Target=\"styles.xml\"/>"
                                 "</Relationships>",
                                 kExportXmlDeclaration, kPackageRelationshipsNamespace, kStylesRelationship)});
    // Only the prefixes w and r are bound here; a body using another has to declare it itself.
    std::string document = fmt::format("{}<w:document xmlns:w=\"{}\" xmlns:r=\"{}\"><w:body>", kExportXmlDeclaration,
                                       kWordMainNamespace, kDocumentRelationshipsNamespace);
    document += body;
    document += "</w:body></w:document>";
    parts.push_back({"word/document.xml", std::move(document)});
    parts.push_back({"word/styles.xml", std::move(styles)});
    parts.push_back({"docProps/core.xml", core_properties_part(title)});
    return parts;
}

Result<std::string> word_package_bytes(std::string_view body, std::string styles, std::string_view title) {
    return package_bytes(Package{word_package_parts(body, std::move(styles), title)});
}

}  // namespace vantorel
