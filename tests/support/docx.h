#pragma once
// Small Word packages for the tests, complete enough for LibreOffice and
// python-docx to open: content types, the package and document
// relationships, the body and, when given, footnotes; Word comments with
// their threads added by with_comments.

#include <string>
#include <string_view>
#include <vector>

#include "office/package/package.h"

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

// A Word comment for with_comments: its w:id, author, date (left out when
// empty), text, and, for the threads of word/commentsExtended.xml, the
// w14:paraId of its paragraph, the paraId it answers and its done mark.
struct CommentSpec {
    std::string id;
    std::string author;
    std::string date;
    std::string text;
    std::string para_id;
    std::string parent_para_id;
    bool done = false;
};

// The comment's range around the runs, and its reference run after them.
inline std::string commented(std::string_view id, const std::string& runs) {
    const std::string key(id);
    return "<w:commentRangeStart w:id=\"" + key + "\"/>" + runs + "<w:commentRangeEnd w:id=\"" + key +
           "\"/><w:r><w:commentReference w:id=\"" + key + "\"/></w:r>";
}

// The package with word/comments.xml and, when any comment has a paraId,
// word/commentsExtended.xml, both related from the main part.
inline Package with_comments(Package package, const std::vector<CommentSpec>& comments) {
    std::string xml = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:comments" +
                      std::string(kWordNamespaces) +
                      R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml">)";
    std::string extended;
    for (const CommentSpec& c : comments) {
        xml += "<w:comment w:id=\"" + c.id + "\" w:author=\"" + c.author + "\"";
        if (!c.date.empty()) xml += " w:date=\"" + c.date + "\"";
        xml += "><w:p";
        if (!c.para_id.empty()) xml += " w14:paraId=\"" + c.para_id + "\"";
        xml += ">" + r(c.text) + "</w:p></w:comment>";
        if (c.para_id.empty()) continue;
        extended += "<w15:commentEx w15:paraId=\"" + c.para_id + "\"";
        if (!c.parent_para_id.empty()) extended += " w15:paraIdParent=\"" + c.parent_para_id + "\"";
        extended += std::string(" w15:done=\"") + (c.done ? "1" : "0") + "\"/>";
    }
    xml += "</w:comments>";
    std::string types;
    std::string rels;
    package.parts.push_back({"word/comments.xml", xml});
    types +=
        R"(<Override PartName="/word/comments.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"/>)";
    rels +=
        R"(<Relationship Id="rIdComments" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="comments.xml"/>)";
    if (!extended.empty()) {
        package.parts.push_back(
            {"word/commentsExtended.xml",
             std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                 R"(<w15:commentsEx xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml">)" + extended +
                 "</w15:commentsEx>"});
        types +=
            R"(<Override PartName="/word/commentsExtended.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml"/>)";
        rels +=
            R"(<Relationship Id="rIdCommentsEx" Type="http://schemas.microsoft.com/office/2011/relationships/commentsExtended" Target="commentsExtended.xml"/>)";
    }
    for (Part& part : package.parts) {
        if (part.name == "[Content_Types].xml") part.data.insert(part.data.rfind("</Types>"), types);
        if (part.name == "word/_rels/document.xml.rels") part.data.insert(part.data.rfind("</Relationships>"), rels);
    }
    return package;
}

}  // namespace vantorel::test
