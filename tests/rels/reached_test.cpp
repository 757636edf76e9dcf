// What a package's relationships reach, and what goes from a package built
// from it: entries nothing refers to, whatever their names or sizes.

#include "office/rels/reached.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

constexpr std::string_view kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// A std::string rather than a view, so that it can be joined to string literals with +.
const std::string kMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// A document with a picture and a custom XML item it refers to, and the
// entries given beside them.
Package document_with(std::vector<std::pair<std::string, std::string>> extra) {
    // Both internal targets are spelled differently from the entries they reach: "image%201.png"
    // stands for "image 1.png", and "..\customXml\Item1.xml" differs from customXml/item1.xml in
    // slashes and case. Matching by exact text would wrongly count both entries as unreferenced.
    // The second override is present even when no such entry is passed in.
    std::vector<std::pair<std::string, std::string>> parts{
        {"[Content_Types].xml",
         content_types_xml("<Override PartName=\"/word/document.xml\" ContentType=\"" + kMain +
                           "\"/><Override PartName=\"/word/\u202Egpj.exe.xml\" ContentType=\"application/xml\"/>")},
        {"_rels/.rels", rels_xml({{"rId1", std::string(kOfficeDocument), "word/document.xml", false}})},
        {"word/document.xml", "<w:document/>"},
        {"word/_rels/document.xml.rels",
         rels_xml({{"rId1", std::string(kImageType), "media/image%201.png", false},
                   {"rId2", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml",
                    "..\\customXml\\Item1.xml", false},
                   {"rId3", std::string(kHyperlinkType), "https://example.com/", true}})},
        {"word/media/image 1.png", "png"},
        {"customXml/item1.xml", "<i/>"},
        {"customXml/_rels/item1.xml.rels", rels_xml({})},
    };
    // The extras go after the fixed parts, in the order given, which the expected lists rely on.
    for (auto& part : extra) parts.push_back(std::move(part));
    return make_package(std::move(parts));
}

std::vector<std::string> names_of(const Package& package) {
    std::vector<std::string> names;
    for (const Part& part : package.parts) names.push_back(part.name);
    return names;
}

TEST(UnreferencedParts, EntriesNothingReachesGoWhateverTheirNames) {
    const std::string long_name = "word/" + std::string(60000, 'a') + ".xml";
    // The relationships of junk.bin point at a picture that is in use, but being a source reaches
    // nothing for junk.bin itself, so both go. The last entry belongs to a part, gone.xml, that
    // does not exist.
    Package package = document_with({
        {"word/\u202Egpj.exe.xml", "<x/>"},
        {long_name, "<x/>"},
        {"word/junk.bin", std::string(60000, 'j')},
        {"word/_rels/junk.bin.rels", rels_xml({{"rId1", std::string(kImageType), "media/image%201.png", false}})},
        {"_rels/gone.xml.rels", rels_xml({})},
    });
    // Listed in package order, since comparing vectors is sensitive to order.
    const std::vector<std::string> junk{"word/\u202Egpj.exe.xml", long_name, "word/junk.bin",
                                        "word/_rels/junk.bin.rels", "_rels/gone.xml.rels"};
    // The query runs before the removal, while the junk is still there; both must return the same
    // list.
    EXPECT_EQ(unreferenced_parts(package), junk);
    EXPECT_EQ(remove_unreferenced_parts(package), junk);
    EXPECT_EQ(names_of(package), names_of(document_with({})));
    // Its content type goes with it.
    const std::string types = find_part(package, "[Content_Types].xml")->data;
    // The name's override must go as well, while the main part's override stays.
    EXPECT_EQ(types.find("gpj"), std::string::npos) << types;
    EXPECT_NE(types.find("/word/document.xml"), std::string::npos) << types;
}

// Nothing is judged where the relationships cannot tell what is reached.
TEST(UnreferencedParts, NothingGoesWhereTheRelationshipsTellNothing) {
    // This entry would be removed if the relationships could be followed, so keeping it shows that
    // the whole judgement was withheld.
    const std::vector<std::pair<std::string, std::string>> junk{{"word/junk.xml", "<x/>"}};
    Package astray = document_with(junk);
    // The root relationship leads to a part that is not in the package.
    find_part(astray, "_rels/.rels")->data = rels_xml({{"rId1", std::string(kOfficeDocument), "other.xml", false}});
    Package unreadable = document_with(junk);
    // The root still leads to the document, but the document's own relationships are cut off in
    // mid-tag, so what it refers to is unknown.
    find_part(unreadable, "word/_rels/document.xml.rels")->data = "<Relationships";
    Package none = document_with(junk);
    std::erase_if(none.parts, [](const Part& part) { return part.name == "_rels/.rels"; });
    for (const Package* package : {&astray, &unreadable, &none}) {
        EXPECT_EQ(unreferenced_parts(*package), std::vector<std::string>{});
        // Removal changes its argument, so it works on a copy that is then compared with the
        // untouched package.
        Package copy = *package;
        EXPECT_EQ(remove_unreferenced_parts(copy), std::vector<std::string>{});
        EXPECT_EQ(copy, *package);
    }
    // A package whose every entry is reached is left as it is, bytes and all.
    Package whole = document_with({});
    // This package still has the override for an absent entry, so the equality below also shows
    // that the content types are not rewritten when no part is removed.
    const Package before = whole;
    EXPECT_EQ(remove_unreferenced_parts(whole), std::vector<std::string>{});
    EXPECT_EQ(whole, before);
}

}  // namespace
}  // namespace vantorel
