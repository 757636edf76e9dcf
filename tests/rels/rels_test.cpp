/*
 * Checks how relationships parts are named, read, written, extended and pruned, and how content
 * type overrides are added next to them. The cases build a small in-memory package or XML element,
 * call the function and compare the result, often down to the exact text of the rewritten part.
 * Reading reports a damaged relationships part as an error, while adding a relationship puts a new
 * part in its place. Some cases join two functions, so that what one writes must be read back or
 * resolved to the same value by the other. Every test builds its own data, so they can run in any
 * order.
 */
#include "office/rels/rels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// The folder up to the last slash stays, "_rels/" goes in after it and ".rels" is added to the
// file name. In word/glossary/document.xml only the second slash counts, so _rels lands inside
// glossary. A name without a slash has no folder, and the empty name gives _rels/.rels, where the
// relationships of the package itself are kept.
TEST(RelationshipsPartName, SplitsAtTheLastSlash) {
    struct Case {
        std::string part;
        std::string rels;
    };
    const std::vector<Case> cases = {
        {"word/document.xml", "word/_rels/document.xml.rels"},
        {"a.xml", "_rels/a.xml.rels"},
        {"word/glossary/document.xml", "word/glossary/_rels/document.xml.rels"},
        {"", "_rels/.rels"},
    };
    for (const Case& c : cases) EXPECT_EQ(relationships_part_name(c.part), c.rels) << c.part;
}

TEST(ReadRelationships, FindsThePartsOwnRelationshipsPart) {
    Package package = make_package({
        {"word/document.xml", "<w:document/>"},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kStylesType), "styles.xml", false}})},
        {"a.xml", "<a/>"},
        {"_rels/a.xml.rels", rels_xml({{"rId9", std::string(kImageType), "pic.png", false}})},
        {"b.xml", "<b/>"},
    });
    EXPECT_EQ(read_rels_ok(package, "word/document.xml"),
              (std::vector<Relationship>{{"rId1", std::string(kStylesType), "styles.xml", false}}));
    EXPECT_EQ(read_rels_ok(package, "a.xml"),
              (std::vector<Relationship>{{"rId9", std::string(kImageType), "pic.png", false}}));
    // b.xml has no relationships part, and word/nothing.xml is not in the package at all. Both
    // read as an empty list and not as an error, so a caller cannot tell the two apart from the
    // result.
    EXPECT_TRUE(read_rels_ok(package, "b.xml").empty());
    EXPECT_TRUE(read_rels_ok(package, "word/nothing.xml").empty());
}

TEST(ReadRelationships, ReportsADamagedRelationshipsPart) {
    // The package holds a relationships part for word/footer1.xml but not the footer itself. The
    // read below still finds that part and fails on it, because the lookup goes by the derived
    // name and does not need the source part.
    Package package = make_package({
        {"word/document.xml", "<w:document/>"},
        {"word/_rels/document.xml.rels", "<Relationships><Relationship Id=\"rId1\""},
        {"word/_rels/footer1.xml.rels", "\xff\xfd"},
    });
    auto rels = read_relationships(package, "word/document.xml");
    ASSERT_FALSE(rels.has_value());
    EXPECT_EQ(rels.error().message(), "cannot parse word/_rels/document.xml.rels");

    // The bytes ff and fd never occur in UTF-8. This failure has its own message, separate from
    // the parse error above, and both messages name the relationships part instead of the part
    // that was asked for.
    auto not_utf8 = read_relationships(package, "word/footer1.xml");
    ASSERT_FALSE(not_utf8.has_value());
    EXPECT_EQ(not_utf8.error().message(), "word/_rels/footer1.xml.rels is not UTF-8");
}

TEST(ParseRelationships, ReadsFirstAttributesAndSkipsOtherNodes) {
    XmlElement root = parse_ok(
        "<Relationships>\n"
        "<Relationship Id=\"rId1\" Type=\"t1\"/>\n"
        "<Relationship Id=\"rId2\" Type=\"t2\" Target=\"http://x\" TargetMode=\"external\"/>"
        "<Relationship Target=\"http://y\" TargetMode=\"External\" Id=\"rId3\" Type=\"t3\"/>"
        "<r:Relationship Id=\"rId4\" Type=\"t4\" Target=\"no.xml\"/>"
        "<Other Id=\"rId5\"/>"
        "<Relationship Id=\"rId1\" Type=\"dup\" Target=\"dup.xml\"><Child/></Relationship>"
        "</Relationships>");
    // A hand-built element may carry an attribute twice; the first one counts.
    XmlElement twice("Relationship");
    twice.attributes = {{"Id", "rId6"},
                        {"Id", "rId7"},
                        {"Target", "a.xml"},
                        {"Target", "b.xml"},
                        {"TargetMode", "Internal"},
                        {"TargetMode", "External"}};
    // Appended last, so it must also come out last. It has no Type attribute, which gives an empty
    // type.
    root.children.push_back(XmlNode(std::move(twice)));

    // The first rId1 has no Target and gets an empty one. rId2 stays internal because only the
    // exact spelling "External" counts, and rId3 shows that the order of attributes does not
    // matter. rId4 and rId5 are absent since the element name must be Relationship without a
    // prefix. The second rId1 is kept, so ids in the result need not be unique, and its child
    // element is ignored.
    const std::vector<Relationship> expected = {
        {"rId1", "t1", "", false},         {"rId2", "t2", "http://x", false}, {"rId3", "t3", "http://y", true},
        {"rId1", "dup", "dup.xml", false}, {"rId6", "", "a.xml", false},
    };
    EXPECT_EQ(parse_relationships(root.children), expected);
}

TEST(RelationshipElement, WritesAttributesInFixedOrder) {
    // An internal target is written without TargetMode, which parsing reads back as internal.
    EXPECT_EQ(written(relationship_element({"rId1", "T", "media/a.png", false})),
              "<Relationship Id=\"rId1\" Type=\"T\" Target=\"media/a.png\"/>");
    // The ampersand in the query has to be escaped, or the written part would not be well-formed
    // XML.
    EXPECT_EQ(written(relationship_element({"rId2", "T", "https://a.example/?q=1&r=2", true})),
              "<Relationship Id=\"rId2\" Type=\"T\" Target=\"https://a.example/?q=1&amp;r=2\" "
              "TargetMode=\"External\"/>");
    // Round trip through parsing.
    Relationship rel{"rId3", "T", "x y.xml", true};
    // parse_relationships takes a list of nodes, so the element needs a parent whose children can
    // be handed over.
    XmlElement root("Relationships");
    push_child(root, relationship_element(rel));
    EXPECT_EQ(parse_relationships(parse_ok(written(root)).children), std::vector<Relationship>{rel});
}

TEST(ResolvePartTarget, ResolvesAgainstTheSourceFolder) {
    struct Case {
        std::string source;
        std::string target;
        std::string expected;
    };
    // A relative target starts from the source's folder, and each ".." drops one segment; at the
    // root there is nothing left to drop, so "../../x.xml" gives x.xml. Empty and "." segments of
    // a relative target vanish, while escapes and fragments pass through untouched. A leading
    // slash starts at the package root: that one slash is removed and the rest is kept as written,
    // so "//x/./y" gives "/x/./y". An empty target yields the folder alone. From
    // "word//document.xml" the ".." removes only the empty segment, which leaves word/x.png.
    const std::vector<Case> cases = {
        {"word/document.xml", "media/image1.png", "word/media/image1.png"},
        {"word/document.xml", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word/document.xml", "/word/theme/theme1.xml", "word/theme/theme1.xml"},
        {"word/document.xml", "../../x.xml", "x.xml"},
        {"word/document.xml", "./media//./image1.png", "word/media/image1.png"},
        {"word/document.xml", "media/../styles.xml", "word/styles.xml"},
        {"word/document.xml", "media/a%20b.png#frag", "word/media/a%20b.png#frag"},
        {"word/charts/chart1.xml", "../embeddings/Book1.xlsx", "word/embeddings/Book1.xlsx"},
        {"a.xml", "b/c.xml", "b/c.xml"},
        {"a.xml", "../c.xml", "c.xml"},
        {"_rels/.rels", "word/document.xml", "_rels/word/document.xml"},
        {"word/document.xml", "/", ""},
        {"word/document.xml", "//x/./y", "/x/./y"},
        // Empty folder segments of the source are kept.
        {"word//document.xml", "x.png", "word//x.png"},
        {"word//document.xml", "../x.png", "word/x.png"},
        {"word/document.xml", "", "word"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_part_target(c.source, c.target), c.expected) << c.source << " + " << c.target;
    }
}

TEST(AddPartRelationship, NumbersAfterTheLargestNumericId) {
    Package package = make_package({
        {"word/document.xml", "<w:document/>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId3\" Type=\"A\" Target=\"a.xml\"/><!-- note -->\n"
         "<Relationship Id=\"rIdFoo\" Type=\"B\" Target=\"b.xml\"/>"
         "<Relationship Id=\"rId1\" Type=\"C\" Target=\"c.xml\"/>"
         "<Relationship Id=\"rId\" Type=\"D\" Target=\"d.xml\"/>"
         "<Relationship Id=\"rId9x\" Type=\"E\" Target=\"e.xml\"/>"
         "</Relationships>"},
    });
    // The numeric ids are rId3 and rId1, so the next number is 3 + 1 = 4. rIdFoo, rId and rId9x do
    // not count; reading the 9 out of rId9x would have given rId10.
    EXPECT_EQ(add_part_relationship(package, "word/document.xml", "X", "word/comments.xml"), "rId4");
    // Every call adds one, even with the same type and target.
    EXPECT_EQ(add_part_relationship(package, "word/document.xml", "X", "word/comments.xml"), "rId5");

    const std::string data = part_data(package, "word/_rels/document.xml.rels");
    // The part is parsed and written anew, not patched in place. The XML declaration is added, the
    // comment node is lost, the line break after it survives as text, and new elements go after
    // the existing ones.
    EXPECT_EQ(data, std::string(kDecl) +
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId3\" Type=\"A\" Target=\"a.xml\"/>\n"
                        "<Relationship Id=\"rIdFoo\" Type=\"B\" Target=\"b.xml\"/>"
                        "<Relationship Id=\"rId1\" Type=\"C\" Target=\"c.xml\"/>"
                        "<Relationship Id=\"rId\" Type=\"D\" Target=\"d.xml\"/>"
                        "<Relationship Id=\"rId9x\" Type=\"E\" Target=\"e.xml\"/>"
                        "<Relationship Id=\"rId4\" Type=\"X\" Target=\"comments.xml\"/>"
                        "<Relationship Id=\"rId5\" Type=\"X\" Target=\"comments.xml\"/>"
                        "</Relationships>");
    // The rewritten part kept its place in the package.
    EXPECT_EQ(package.parts[1].name, "word/_rels/document.xml.rels");
}

TEST(AddPartRelationship, CreatesOrReplacesAnUnusableRelationshipsPart) {
    const std::string fresh = std::string(kDecl) +
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"X\" Target=\"header1.xml\"/></Relationships>";
    // In turn: no part at all, a root element that is never closed, and broken UTF-8, where the
    // lead byte c3 is followed by "(" instead of a continuation byte. In each case numbering
    // starts again at rId1.
    const std::vector<std::string> unusable = {"", "<Relationships>", "\xc3("};
    for (const std::string& bad : unusable) {
        Package package = make_package({{"word/document.xml", "<w:document/>"}});
        // The empty entry adds no part, so the loop covers creation as well as replacement.
        if (!bad.empty()) package.parts.push_back({"word/_rels/document.xml.rels", bad});
        EXPECT_EQ(add_part_relationship(package, "word/document.xml", "X", "word/header1.xml"), "rId1");
        EXPECT_EQ(part_data(package, "word/_rels/document.xml.rels"), fresh);
    }
}

TEST(AddPartRelationship, TargetIsRelativeOnlyWithinTheSameFolder) {
    struct Case {
        std::string source;
        std::string target_part;
        std::string target;
    };
    // A bare file name is written only if both parts share a named folder. A subfolder of the
    // source's folder gets an absolute target, and so do two parts at the root, as with a.xml and
    // b.xml.
    const std::vector<Case> cases = {
        {"word/document.xml", "word/comments.xml", "comments.xml"},
        {"word/document.xml", "word/media/image1.png", "/word/media/image1.png"},
        {"word/document.xml", "customXml/item1.xml", "/customXml/item1.xml"},
        {"a.xml", "b.xml", "/b.xml"},
        {"word/document.xml", "b.xml", "/b.xml"},
        {"a.xml", "word/b.xml", "/word/b.xml"},
    };
    for (const Case& c : cases) {
        // a.xml is not in this package, yet a relationship can be added for it: its relationships
        // part is created without looking for the source.
        Package package = make_package({{"word/document.xml", "<w:document/>"}});
        std::string id = add_part_relationship(package, c.source, "X", c.target_part);
        EXPECT_EQ(read_rels_ok(package, c.source), (std::vector<Relationship>{{id, "X", c.target, false}}))
            << c.source << " -> " << c.target_part;
        // Whichever form was chosen, resolving it from the same source must lead back to the part
        // that was meant.
        EXPECT_EQ(resolve_part_target(c.source, c.target), c.target_part);
    }
}

TEST(AddContentTypeOverride, AddsOneOverridePerPart) {
    Package package = make_package({
        {"[Content_Types].xml", content_types_xml("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                                  "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/>")},
        {"word/document.xml", "<w:document/>"},
    });
    // The part name is passed without a leading slash and written with one. word/comments.xml is
    // not in the package, and the override is added all the same.
    ASSERT_TRUE(add_content_type_override(package, "word/comments.xml", "comments").has_value());
    ASSERT_TRUE(add_content_type_override(package, "word/comments.xml", "other").has_value());
    // An existing override keeps its content type.
    ASSERT_TRUE(add_content_type_override(package, "word/document.xml", "changed").has_value());
    // Three calls leave one new override: the second and third succeed without changing anything.
    EXPECT_EQ(
        part_data(package, "[Content_Types].xml"),
        std::string(kDecl) + content_types_xml("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                               "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/>"
                                               "<Override PartName=\"/word/comments.xml\" ContentType=\"comments\"/>"));
}

// A package without "[Content_Types].xml" is given one, from the types of
// its parts; an unreadable one fails and changes nothing.
TEST(AddContentTypeOverride, GivesAMissingContentTypesPartAndFailsOnAnUnreadableOne) {
    Package missing = make_package({{"word/document.xml", "<w:document/>"}});
    ASSERT_TRUE(add_content_type_override(missing, "word/comments.xml", "comments"));
    const std::string types = part_data(missing, "[Content_Types].xml");
    // Looks for single entries instead of comparing the whole text, so the test does not fix their
    // order or what else is listed.
    EXPECT_NE(types.find("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"), std::string::npos) << types;
    EXPECT_NE(types.find("<Override PartName=\"/word/comments.xml\" ContentType=\"comments\"/>"), std::string::npos)
        << types;

    Package damaged = make_package({{"[Content_Types].xml", "<Types>"}, {"word/document.xml", "<w:document/>"}});
    // A full copy, so that the comparison at the end covers every part and not just the damaged
    // one.
    const Package damaged_before = damaged;
    const Status result = add_content_type_override(damaged, "word/comments.xml", "comments");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "cannot parse [Content_Types].xml");
    EXPECT_EQ(damaged, damaged_before);
}

TEST(RemoveRelationshipElements, KeepsEverythingElseInOrder) {
    // Relationship elements go with or without an Id, but the prefixed x:Relationship stays. The
    // text around them stays too: the leading space, the line break and "tail".
    XmlElement root = parse_ok(
        "<Relationships> <Relationship Id=\"a\"/><Keep/>\n<Relationship/><x:Relationship/>tail</Relationships>");
    remove_relationship_elements(root.children);
    EXPECT_EQ(written(root), "<Relationships> <Keep/>\n<x:Relationship/>tail</Relationships>");
}

TEST(NextRelationshipNumber, IgnoresIdsOfOtherForms) {
    struct Case {
        std::vector<std::string> ids;
        std::uint64_t expected;
    };
    // An id counts only if it is "rId", in that exact case, followed by nothing but digits; signs,
    // spaces and prefixes rule it out. Leading zeros are allowed, so rId010 is 10 and gives 11.
    // The long run of nines does not fit in 64 bits and is skipped instead of wrapping round,
    // which leaves rId2 and gives 3. With no usable id the numbering starts at 1.
    const std::vector<Case> cases = {
        {{}, 1},
        {{"rId1", "rId3", "rIdFoo"}, 4},
        {{"rId", "rId-2", "rId+2", "RID7", "rId 8", "xrId9"}, 1},
        {{"rId010"}, 11},
        {{"rId99999999999999999999999", "rId2"}, 3},
    };
    for (const Case& c : cases) {
        std::vector<Relationship> rels;
        for (const std::string& id : c.ids) rels.push_back({id, "T", "t", false});
        EXPECT_EQ(next_relationship_number(rels), c.expected) << ::testing::PrintToString(c.ids);
    }
}

}  // namespace
}  // namespace vantorel
