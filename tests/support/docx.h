#pragma once
// Small Word packages for the tests, complete enough for LibreOffice and
// python-docx to open: content types, the package and document
// relationships, the body and, when given, footnotes.

#include <string>
#include <string_view>

#include "package/package.h"

namespace vantorel::test {

inline constexpr std::string_view kWordNamespaces =
    R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A paragraph of one plain run.
inline std::string p(std::string_view text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// A plain run.
inline std::string r(std::string_view text) {
    return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

// A heading paragraph (style Heading1).
inline std::string heading(std::string_view text) {
    return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" + r(text) + "</w:p>";
}

// A tracked insertion of one run.
inline std::string ins(std::string_view id, std::string_view author, std::string_view date, std::string_view text) {
    return "<w:ins w:id=\"" + std::string(id) + "\" w:author=\"" + std::string(author) + "\" w:date=\"" +
           std::string(date) + "\">" + r(text) + "</w:ins>";
}

// A tracked deletion of one run.
inline std::string del(std::string_view id, std::string_view author, std::string_view date, std::string_view text) {
    return "<w:del w:id=\"" + std::string(id) + "\" w:author=\"" + std::string(author) + "\" w:date=\"" +
           std::string(date) + "\"><w:r><w:delText xml:space=\"preserve\">" + std::string(text) +
           "</w:delText></w:r></w:del>";
}

// The package of a body (the inner XML of w:body) and, when not empty, the
// ordinary notes of word/footnotes.xml (separators are added).
inline Package docx(const std::string& body, const std::string& footnotes = "") {
    const bool notes = !footnotes.empty();
    Package package;
    std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
    if (notes)
        types +=
            R"(<Override PartName="/word/footnotes.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"/>)";
    types += "</Types>";
    package.parts.push_back({"[Content_Types].xml", types});
    package.parts.push_back(
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
         R"(</Relationships>)"});
    package.parts.push_back({"word/document.xml",
                             std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:document" +
                                 std::string(kWordNamespaces) + "><w:body>" + body + "</w:body></w:document>"});
    std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    if (notes)
        rels +=
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/>)";
    rels += "</Relationships>";
    package.parts.push_back({"word/_rels/document.xml.rels", rels});
    if (notes)
        package.parts.push_back(
            {"word/footnotes.xml",
             std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:footnotes" +
                 std::string(kWordNamespaces) + ">" +
                 R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                 R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)" +
                 footnotes + "</w:footnotes>"});
    return package;
}

}  // namespace vantorel::test
