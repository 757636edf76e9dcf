#pragma once
// Small Word packages written out part by part for the sanitizer's tests.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "office/package/package.h"
#include "outputs/sanitize/sanitize.h"

namespace vantorel::testing {

inline constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The namespaces of the prefixes the tests write.
inline constexpr std::string_view kNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
    "xmlns:w16du=\"http://schemas.microsoft.com/office/word/2023/wordml/word16du\"";

// A part whose root element is `root` holding `inner`, with the namespaces.
inline std::string xml_part(std::string_view root, std::string_view inner) {
    return std::string(kDeclaration) + "<" + std::string(root) + " " + std::string(kNamespaces) + ">" +
           std::string(inner) + "</" + std::string(root) + ">";
}

inline std::string document_xml(std::string_view body) {
    return xml_part("w:document", "<w:body>" + std::string(body) + "</w:body>");
}

inline std::string relationships_xml(std::string_view inner) {
    return std::string(kDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(inner) + "</Relationships>";
}

// A relationship type of the document's kinds: "styles", "image", "hyperlink".
inline std::string relationship_type(std::string_view kind) {
    return "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + std::string(kind);
}

// Paragraphs of links that refer to the relationships with these ids.
inline std::string links_to(std::initializer_list<std::string> ids) {
    std::string out;
    for (const std::string& id : ids)
        out += "<w:p><w:hyperlink r:id=\"" + id + "\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>";
    return out;
}

inline std::string content_types_xml(std::string_view inner) {
    return std::string(kDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
           std::string(inner) + "</Types>";
}

// A package of these parts in this order; a document part is added at the
// end when none is given.
inline Package make_package(std::initializer_list<std::pair<std::string_view, std::string>> parts) {
    Package package;
    for (const auto& [name, data] : parts) package.parts.push_back({std::string(name), data});
    if (!has_part(package, "word/document.xml"))
        package.parts.push_back({"word/document.xml", document_xml("<w:p><w:r><w:t>Text</w:t></w:r></w:p>")});
    return package;
}

// The part's bytes, read from its file where it stays there.
inline std::string part_data(const Package& package, std::string_view name) {
    const Part* part = find_part(package, name);
    if (!part) return std::string();
    std::string read;
    const Result<std::string_view> bytes = part_bytes(package, *part, read);
    return bytes ? std::string(*bytes) : std::string();
}

// sanitize_package, which must succeed.
inline SanitizedPackage sanitized(const Package& package, const SanitizeOptions& options = {}) {
    auto result = sanitize_package(package, options);
    EXPECT_TRUE(result) << (result ? "" : result.error().to_string());
    if (!result) return {};
    return std::move(*result);
}

}  // namespace vantorel::testing
