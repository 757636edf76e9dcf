// Resolution of real tracked-change documents agrees with what LibreOffice
// shows after Accept All and Reject All. The documents and LibreOffice's
// texts (NAME.lo.json) are made by fixtures/make_fixtures.py; one test asks
// a running LibreOffice again.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "office/package/package.h"
#include "office/revisions/revisions.h"
#include "support/libreoffice.h"

namespace vantorel {
namespace {

const std::filesystem::path kFixtures = VANTOREL_FIXTURES;

// Documents on which resolution and LibreOffice agree paragraph by paragraph.
const char* const kAgreeing[] = {"text_changes.docx", "moves.docx", "marks.docx", "rows.docx"};

struct Readings {
    std::vector<std::string> accept;
    std::vector<std::string> reject;
};

std::vector<std::string> our_texts(const std::string& file, const RevisionDecider& decider) {
    auto package = open_package(kFixtures / file);
    EXPECT_TRUE(package) << (package ? "" : package.error().to_string());
    if (!package) return {};
    auto root = read_xml_part(*package, "word/document.xml");
    EXPECT_TRUE(root) << (root ? "" : root.error().to_string());
    if (!root) return {};
    resolve_revisions(*root, decider);
    std::vector<std::string> texts;
    const XmlElement* body = child(*root, "w:body");
    EXPECT_NE(body, nullptr);
    if (body != nullptr) paragraph_texts(*body, texts);
    return texts;
}

Readings readings_from_json(const nlohmann::json& json) {
    return {json.at("accept").get<std::vector<std::string>>(), json.at("reject").get<std::vector<std::string>>()};
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Readings stored_libreoffice_texts(const std::string& file) {
    const auto path = kFixtures / std::filesystem::path(file).replace_extension(".lo.json");
    return readings_from_json(nlohmann::json::parse(read_file(path)));
}

TEST(LibreOfficeAgreement, FixturesCarryEveryKindOfChange) {
    // Guards the fixtures themselves: each kind below must stay in them.
    const std::map<std::string, std::vector<std::string>> kinds = {
        {"text_changes.docx", {"w:ins", "w:del", "w:delText", "w:rPrChange"}},
        {"moves.docx", {"w:moveFrom", "w:moveTo", "w:moveFromRangeStart", "w:moveToRangeEnd", "w:delInstrText"}},
        {"rows.docx", {"w:trPr", "w:tbl"}},
    };
    for (const auto& [file, names] : kinds) {
        auto package = open_package(kFixtures / file);
        ASSERT_TRUE(package) << file;
        auto root = read_xml_part(*package, "word/document.xml");
        ASSERT_TRUE(root) << file;
        for (const std::string& name : names) EXPECT_NE(find_element(*root, name), nullptr) << file << " " << name;
    }
    // Paragraph marks: LibreOffice writes the marks of changes that span
    // paragraphs as markers in the mark's run properties.
    for (const char* file : {"text_changes.docx", "marks.docx"}) {
        auto package = open_package(kFixtures / file);
        ASSERT_TRUE(package);
        auto root = read_xml_part(*package, "word/document.xml");
        ASSERT_TRUE(root);
        std::vector<const XmlElement*> marks;
        descendants_named(*root, "w:pPr", marks);
        int inserted = 0, deleted = 0;
        for (const XmlElement* properties : marks) {
            const XmlElement* mark = child(*properties, "w:rPr");
            if (mark == nullptr) continue;
            inserted += has_child(*mark, "w:ins");
            deleted += has_child(*mark, "w:del");
        }
        EXPECT_GT(inserted, 0) << file;
        EXPECT_GT(deleted, 0) << file;
    }
}

TEST(LibreOfficeAgreement, StoredLibreOfficeTexts) {
    for (const char* file : kAgreeing) {
        SCOPED_TRACE(file);
        const Readings expected = stored_libreoffice_texts(file);
        EXPECT_EQ(our_texts(file, accept_all), expected.accept);
        EXPECT_EQ(our_texts(file, reject_all), expected.reject);
    }
}

// An empty paragraph whose deleted mark is accepted and which is followed by a
// table (not directly by a paragraph) is removed, as Word removes it; only its
// bookmark stays in its place. LibreOffice keeps it as an empty paragraph.
// A paragraph with text in the same place stays, as in LibreOffice.
TEST(LibreOfficeAgreement, WordRuleForEmptyParagraphBeforeTable) {
    const std::vector<std::string> ours_accepted = {"Text before a table", "T1", "T2", "U1", "U2",
                                                    "After both tables."};
    const std::vector<std::string> ours_rejected = {"Text before a table", "T1", "T2", "", "U1", "U2",
                                                    "After both tables."};
    EXPECT_EQ(our_texts("marks_word.docx", accept_all), ours_accepted);
    EXPECT_EQ(our_texts("marks_word.docx", reject_all), ours_rejected);

    // LibreOffice differs only by the empty paragraph it keeps.
    const Readings libreoffice = stored_libreoffice_texts("marks_word.docx");
    std::vector<std::string> with_empty = ours_accepted;
    with_empty.insert(with_empty.begin() + 3, "");
    EXPECT_EQ(libreoffice.accept, with_empty);
    EXPECT_EQ(libreoffice.reject, ours_rejected);

    auto package = open_package(kFixtures / "marks_word.docx");
    ASSERT_TRUE(package);
    auto root = read_xml_part(*package, "word/document.xml");
    ASSERT_TRUE(root);
    resolve_revisions(*root, accept_all);
    const XmlElement* body = child(*root, "w:body");
    ASSERT_NE(body, nullptr);
    std::vector<std::string> names;
    for (const XmlNode& node : body->children)
        if (const XmlElement* element = node.as_element()) names.push_back(element->name);
    EXPECT_EQ(names, (std::vector<std::string>{"w:p", "w:tbl", "w:bookmarkStart", "w:bookmarkEnd", "w:tbl", "w:p",
                                               "w:sectPr"}));
}

TEST(LibreOfficeAgreement, LiveLibreOffice) {
    std::vector<std::filesystem::path> files;
    for (const char* file : kAgreeing) files.push_back(kFixtures / file);
    files.push_back(kFixtures / "marks_word.docx");
    const test::LibreOfficeTexts lo = test::libreoffice_texts(files);
    VANTOREL_LIBREOFFICE_OR_SKIP(lo);

    for (const char* file : kAgreeing) {
        SCOPED_TRACE(file);
        const Readings libreoffice = readings_from_json(lo.json.at((kFixtures / file).string()));
        EXPECT_EQ(our_texts(file, accept_all), libreoffice.accept);
        EXPECT_EQ(our_texts(file, reject_all), libreoffice.reject);
    }
    // Where the rules differ, LibreOffice still reads as recorded.
    const Readings stored = stored_libreoffice_texts("marks_word.docx");
    const Readings live = readings_from_json(lo.json.at((kFixtures / "marks_word.docx").string()));
    EXPECT_EQ(live.accept, stored.accept);
    EXPECT_EQ(live.reject, stored.reject);
}

}  // namespace
}  // namespace vantorel
