/*
 * Builds Word packages in memory from body XML, writes them to disk and reads files back as bytes,
 * with helpers that undo a test's changes to its surroundings. Paragraph XML from p goes into
 * docx, whose package write_docx turns into bytes and saves. TempFolder and ScopedEnvironment do
 * their work in the constructor and undo it in the destructor, so each must outlive the code that
 * relies on it.
 */
#pragma once
// Small Word packages for the comment tests: a body, optional further
// parts, and the relationships and content types Word and LibreOffice need
// to open the file.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "office/package/package.h"
#include "support/base/file.h"

namespace vantorel::test {

// Each literal starts with a space because docx appends the result straight after "<w:document". A
// body that uses prefixes other than w and r must declare them itself.
inline const char* w_namespaces() {
    return R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
}

// The text is inserted as XML, so an ampersand or a less-than sign must already be escaped.
// xml:space keeps spaces at its ends.
inline std::string p(const std::string& text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// A document whose body holds the XML given; `extra` parts follow it, with
// `relationships` (inner XML of the document's relationships part).
inline Package docx(const std::string& body, std::vector<Part> extra = {}, const std::string& relationships = {},
                    const std::string& overrides = {}) {
    // Nothing is derived from extra: a part that needs a relationship or its own content type must
    // have matching XML in relationships and overrides. The fixed parts come first.
    Package package;
    package.parts.push_back(
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)" +
             overrides + "</Types>"});
    package.parts.push_back(
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
         R"(</Relationships>)"});
    package.parts.push_back(
        {"word/document.xml", std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") +
                                  "<w:document" + w_namespaces() + "><w:body>" + body + "</w:body></w:document>"});
    package.parts.push_back({"word/_rels/document.xml.rels",
                             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                             R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                                 relationships + "</Relationships>"});
    for (Part& part : extra) package.parts.push_back(std::move(part));
    return package;
}

// A failed ASSERT_TRUE returns from this function alone; the calling test goes on unless it checks
// for fatal failures itself.
inline void write_docx(const std::filesystem::path& path, const Package& package) {
    auto bytes = package_bytes(package);
    ASSERT_TRUE(bytes) << bytes.error().to_string();
    ASSERT_TRUE(write_file(path, *bytes));
}

// A fresh folder under the temporary folder, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-comments-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// Sets an environment variable for the length of a test.
struct ScopedEnvironment {
    std::string name;
    // No value means the variable was unset before, so the destructor unsets it again; an empty
    // string is restored as a value.
    std::optional<std::string> old;
    ScopedEnvironment(std::string variable, const std::optional<std::string>& value) : name(std::move(variable)) {
        if (const char* before = std::getenv(name.c_str())) old = before;
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ~ScopedEnvironment() {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
};

// An unreadable file and an empty one both give an empty string.
inline std::string file_bytes(const std::filesystem::path& path) {
    auto bytes = read_file(path);
    return bytes ? *bytes : std::string();
}

}  // namespace vantorel::test
