/*
 * Turns short literals into packages and XML text, and turns results back into plain values that a
 * test can compare. Text from rels_xml and content_types_xml goes into make_package as part data;
 * after the call under test, part_data or the "_ok" readers take it out again. Those readers
 * record a test failure and return an empty value, so the calling test goes on.
 */
#pragma once
// Small in-memory packages for the relationship and importer tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "support/xml/xml.h"

namespace vantorel::testing {

inline constexpr std::string_view kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::string_view kStylesType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kChartType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::string_view kPackageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
// The text that rewritten parts start with, line break included; tests put it before the expected
// XML.
inline constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Parts keep the given order, which tests rely on when they index into parts. Names are not
// checked for duplicates.
inline Package make_package(std::vector<std::pair<std::string, std::string>> parts) {
    Package package;
    for (auto& [name, data] : parts) package.parts.push_back({std::move(name), std::move(data)});
    return package;
}

// A relationships part holding the given relationships, in order.
inline std::string rels_xml(const std::vector<Relationship>& rels) {
    std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Goes through the library's own writer, so escaping and attribute order match what it
    // produces.
    for (const Relationship& rel : rels) write_xml(relationship_element(rel), out);
    out += "</Relationships>";
    return out;
}

// The children are inserted as they are, so the caller must pass well-formed XML.
inline std::string content_types_xml(std::string_view children) {
    return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + std::string(children) +
           "</Types>";
}

inline XmlElement parse_ok(std::string_view text) {
    auto parsed = parse_xml(text);
    // EXPECT and not ASSERT, since ASSERT macros need a function that returns void.
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? std::move(*parsed) : XmlElement();
}

inline XmlElement read_part_ok(const Package& package, std::string_view name) {
    auto root = read_xml_part(package, name);
    // The error is read only on failure; a successful result has none.
    EXPECT_TRUE(root.has_value()) << name << ": " << (root ? "" : root.error().to_string());
    return root ? std::move(*root) : XmlElement();
}

inline std::vector<Relationship> read_rels_ok(const Package& package, std::string_view part) {
    auto rels = read_relationships(package, part);
    EXPECT_TRUE(rels.has_value()) << part << ": " << (rels ? "" : rels.error().to_string());
    return rels ? std::move(*rels) : std::vector<Relationship>{};
}

inline std::string part_data(const Package& package, std::string_view name) {
    const Part* part = find_part(package, name);
    // A marker no real part should equal, so a comparison shows an absent part apart from an
    // unreadable one, which gives an empty string.
    if (!part) return std::string("<missing>");
    // A part that stays in its file is read from it.
    std::string read;
    // The view may point into the local buffer, so the bytes are copied before returning.
    const Result<std::string_view> bytes = part_bytes(package, *part, read);
    return bytes ? std::string(*bytes) : std::string();
}

inline std::string written(const XmlElement& element) {
    std::string out;
    write_xml(element, out);
    return out;
}

}  // namespace vantorel::testing
