/*
 * Tests how parts and relationships that a piece of XML refers to are carried from one document
 * package into another. Nearly every test takes the same path: open an importer on a source and a
 * target package, rewrite the ids in an element or import a single id, then commit and read the
 * target back. Until the commit the importer gathers new relationships, copied parts and content
 * type entries in its own fields, which the tests inspect at that stage. The commit consumes the
 * importer, so later checks look at the target package. Two hand-made packages with clashing part
 * names serve most cases; a real document and LibreOffice close the run.
 */
#include "office/rels/importer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/libreoffice.h"
#include "test_support.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

constexpr std::string_view kDoc = "word/document.xml";
constexpr std::string_view kDocRels = "word/_rels/document.xml.rels";
constexpr std::string_view kTypes = "[Content_Types].xml";
// The hex escape stops at "P", which is not a hex digit, so the first byte is 0x89 and plain text
// follows. The two strings differ so that a test can tell from the bytes which picture was copied.
const std::string kRedPng = "\x89PNG red";
const std::string kBluePng = "\x89PNG blue";

// A failed open is reported without ending the test: the caller then goes on with an empty
// importer, and its later expectations fail too. The part names default to the main document on
// both sides; one test passes a different target part.
PartImporter open_ok(const Package& source, const Package& target, std::string_view source_part = kDoc,
                     std::string_view target_part = kDoc) {
    auto importer = open_part_importer(source, target, source_part, target_part);
    // The error is read only in the failing branch, because a result that holds a value has no
    // error to print.
    EXPECT_TRUE(importer.has_value()) << (importer ? "" : importer.error().to_string());
    return importer ? std::move(*importer) : PartImporter{};
}

// Moves from the caller's importer although it is taken by plain reference. Read the importer's
// fields before this call; afterwards only the target package is meaningful.
void commit_ok(PartImporter& importer, Package& target) {
    auto result = commit_relationships(std::move(importer), target);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().to_string());
}

// The original: pictures, an external link, a chart with its own
// relationships, a dangling reference and a few content types.
Package original_package() {
    // Each relationship stands for one case. rId5 and rId6 reach the same part by a relative and
    // an absolute target, rId8 names a part that is not in the list, and rId12 is a separate part
    // with the same bytes as rId5. rId9 has its extension in capitals where the content types say
    // "png", and rId11 has no extension, so its type comes from an Override. Changing an entry
    // changes the ids and names expected in several tests.
    return make_package({
        {std::string(kTypes),
         content_types_xml("<Default Extension=\"png\" ContentType=\"image/png\"/>"
                           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                           "relationships+xml\"/>"
                           "<Default Extension=\"xlsx\" ContentType=\"sheet\"/>"
                           "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/>"
                           "<Override PartName=\"/word/charts/chart1.xml\" ContentType=\"chart\"/>"
                           "<Override PartName=\"/word/media/blob\" ContentType=\"blob\"/>")},
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels), rels_xml({
                                    {"rId5", std::string(kImageType), "media/image1.png", false},
                                    {"rId6", std::string(kImageType), "/word/media/image1.png", false},
                                    {"rId7", std::string(kHyperlinkType), "https://example.com/terms", true},
                                    {"rId8", std::string(kImageType), "media/missing.png", false},
                                    {"rId9", std::string(kImageType), "media/image2.PNG", false},
                                    {"rId10", std::string(kChartType), "charts/chart1.xml", false},
                                    {"rId11", std::string(kImageType), "media/blob", false},
                                    {"rId12", std::string(kImageType), "media/image3.png", false},
                                })},
        {"word/media/image1.png", kRedPng},
        {"word/media/image2.PNG", kBluePng},
        {"word/media/image3.png", kRedPng},
        {"word/media/blob", "blob bytes"},
        {"word/charts/chart1.xml", "<c:chartSpace/>"},
        {"word/charts/_rels/chart1.xml.rels",
         rels_xml({{"rId1", std::string(kPackageType), "../embeddings/Book1.xlsx", false},
                   {"rId2", std::string(kHyperlinkType), "https://example.com/data", true}})},
        {"word/embeddings/Book1.xlsx", "xlsx bytes"},
    });
}

// The revised document: its own picture under the original's name, a
// styles relationship, an external link to the same address.
Package revised_package() {
    // The ids are out of order and one has no number, so the next free id has to come from the
    // highest number, 4, and not from the count or the last entry. The content types spell the
    // extension "PNG", against "png" in the source, to test matching without regard to case.
    return make_package({
        {std::string(kTypes), content_types_xml("<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                                "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/>")},
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels), rels_xml({
                                    {"rId1", std::string(kStylesType), "styles.xml", false},
                                    {"rId4", std::string(kHyperlinkType), "https://example.com/terms", true},
                                    {"rId2", std::string(kImageType), "media/image1.png", false},
                                    {"rIdX", std::string(kImageType), "media/other.png", false},
                                })},
        {"word/styles.xml", "<w:styles/>"},
        {"word/media/image1.png", "\x89PNG revised"},
    });
}

// Holds both things an import may rewrite: the picture reference in r:embed and the drawing id in
// wp:docPr, here 1. Passing an id that the source lacks, such as rId99, leaves the drawing id as
// the sole candidate for change.
XmlElement picture_run(std::string_view id) {
    return parse_ok(
        "<w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic><a:graphicData>"
        "<pic:pic><pic:blipFill><a:blip r:embed=\"" +
        std::string(id) +
        "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
        "</w:drawing></w:r>");
}

// A missing a:blip and a missing r:embed both give an empty string, so a comparison with an
// expected id fails cleanly instead of following a null pointer.
std::string blip_id(const XmlElement& run) {
    const XmlElement* blip = find_element(run, "a:blip");
    return blip ? std::string(attr(*blip, "r:embed").value_or("")) : std::string();
}

TEST(PartImporter, PictureUnderATakenNameIsCopiedBesideIt) {
    const Package original = original_package();
    Package revised = revised_package();
    PartImporter importer = open_ok(original, revised);
    // The numbers in use are 1, 4 and 2, and rIdX contributes none, so numbering goes on at 4 + 1
    // = 5.
    EXPECT_EQ(importer.next_relationship_number, 5u);

    XmlElement run = picture_run("rId5");
    import_relationships(importer, run);
    // The id looks unchanged but has a new meaning. It was rId5 of the source and is now the
    // target's next free id, which happens to be 5 as well.
    EXPECT_EQ(blip_id(run), "rId5");
    // Nothing reaches the target before the commit.
    EXPECT_EQ(revised, revised_package());

    commit_ok(importer, revised);
    // The suffix goes before the extension, so the copy is still a .png file and a Default content
    // type can cover it.
    EXPECT_EQ(part_data(revised, "word/media/image1_orig1.png"), kRedPng);
    EXPECT_EQ(part_data(revised, "word/media/image1.png"), "\x89PNG revised");
    // Comparing the full list shows that the existing entries keep their ids and order and that
    // the new one is appended.
    const std::vector<Relationship> expected = {
        {"rId1", std::string(kStylesType), "styles.xml", false},
        {"rId4", std::string(kHyperlinkType), "https://example.com/terms", true},
        {"rId2", std::string(kImageType), "media/image1.png", false},
        {"rIdX", std::string(kImageType), "media/other.png", false},
        {"rId5", std::string(kImageType), "media/image1_orig1.png", false},
    };
    EXPECT_EQ(read_rels_ok(revised, kDoc), expected);
    // The stored target is relative to the folder of the document part; resolving it from there
    // must lead back to the name of the copy.
    EXPECT_EQ(resolve_part_target(std::string(kDoc), expected.back().target), "word/media/image1_orig1.png");
    // The target already has a "Default" for png (as "PNG"): nothing added.
    EXPECT_EQ(read_part_ok(revised, kTypes), read_part_ok(revised_package(), kTypes));
}

// Copies are shared by the source part a relationship resolves to. Neither the spelling of the
// target nor equality of bytes decides it, as the alias and the twin below show.
TEST(PartImporter, RepeatedAndAliasedPicturesShareOneCopy) {
    const Package original = original_package();
    Package revised = revised_package();
    PartImporter importer = open_ok(original, revised);

    XmlElement first = picture_run("rId5");
    XmlElement again = picture_run("rId5");
    XmlElement alias = picture_run("rId6");  // same picture, absolute target
    import_relationships(importer, first);
    import_relationships(importer, again);
    import_relationships(importer, alias);
    EXPECT_EQ(blip_id(first), "rId5");
    EXPECT_EQ(blip_id(again), "rId5");
    // The alias was rId6 in the source and now points at the relationship made for rId5, so no
    // second relationship to the same copy is added.
    EXPECT_EQ(blip_id(alias), "rId5");
    ASSERT_EQ(importer.copied_parts.size(), 1u);
    EXPECT_EQ(importer.copied_parts[0].name, "word/media/image1_orig1.png");

    // Same bytes under another name is a separate part: a new copy.
    XmlElement twin = picture_run("rId12");
    import_relationships(importer, twin);
    // The counter moves on only when a relationship is added: three imports used up number 5
    // alone, so the twin gets 6. This rId6 has nothing to do with the source's rId6.
    EXPECT_EQ(blip_id(twin), "rId6");
    EXPECT_EQ(importer.copied_parts.size(), 2u);
    // No part of the target has this name, so the copy keeps it without a suffix.
    EXPECT_EQ(importer.copied_parts[1].name, "word/media/image3.png");

    commit_ok(importer, revised);
    std::vector<Relationship> rels = read_rels_ok(revised, kDoc);
    // Four relationships were there and two were added. The assertion stops the test before
    // rels[5] could be read out of range.
    ASSERT_EQ(rels.size(), 6u);
    EXPECT_EQ(rels[5], (Relationship{"rId6", std::string(kImageType), "media/image3.png", false}));
}

// An external link has no part to copy, so an existing external relationship of the target with
// the same address can stand in for it.
TEST(PartImporter, ExternalLinksReuseAnEqualTargetRelationship) {
    const Package original = original_package();
    Package revised = revised_package();
    PartImporter importer = open_ok(original, revised);

    XmlElement link = parse_ok("<w:hyperlink r:id=\"rId7\" w:history=\"1\"><w:r><w:t>terms</w:t></w:r></w:hyperlink>");
    import_relationships(importer, link);
    EXPECT_EQ(attr(link, "r:id"), "rId4");
    EXPECT_TRUE(importer.copied_parts.empty());
    // The flag stays false because only the id in the element changed, from rId7 to rId4; the
    // target's relationship list is untouched.
    EXPECT_FALSE(importer.relationships_changed);

    // Without an equal one, a new external relationship is added.
    Package bare = make_package({{std::string(kTypes), content_types_xml("")}, {std::string(kDoc), "<w:document/>"}});
    // This target has no relationships part at all. Opening still succeeds, and numbering starts
    // at rId1.
    PartImporter fresh = open_ok(original, bare);
    XmlElement again = link;
    // The copied element carries rId4 from the first import, and the source has no such id.
    // Without this reset the second import would find nothing to map and leave the attribute
    // alone.
    set_attr(again, "r:id", "rId7");
    import_relationships(fresh, again);
    EXPECT_EQ(attr(again, "r:id"), "rId1");
    commit_ok(fresh, bare);
    // The comparison is exact, because the relationships part is created by the commit: XML
    // declaration, namespace, and TargetMode="External" on the link.
    EXPECT_EQ(part_data(bare, kDocRels),
              std::string(kDecl) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" +
                  std::string(kHyperlinkType) +
                  "\" Target=\"https://example.com/terms\" TargetMode=\"External\"/></Relationships>");
}

TEST(PartImporter, UnknownAndDanglingIdsStayAsTheyAre) {
    const Package original = original_package();
    Package revised = revised_package();
    PartImporter importer = open_ok(original, revised);

    // Four cases in one element: an id the source does not have, an id whose part is absent, a
    // value that looks like a valid id in an attribute that is no relationship reference, and an
    // empty reference. A rewrite of w:rsid would show that values were matched without looking at
    // the attribute's name.
    XmlElement element = parse_ok("<w:p><w:r r:id=\"rId99\" r:embed=\"rId8\" w:rsid=\"rId5\"/><x r:link=\"\"/></w:p>");
    import_relationships(importer, element);
    EXPECT_EQ(written(element), "<w:p><w:r r:id=\"rId99\" r:embed=\"rId8\" w:rsid=\"rId5\"/><x r:link=\"\"/></w:p>");
    EXPECT_TRUE(importer.copied_parts.empty());
    EXPECT_FALSE(importer.relationships_changed);

    // Nothing to commit leaves the target exactly as it was.
    commit_ok(importer, revised);
    // Whole packages are compared, so even a harmless reformatting of the relationships or content
    // types by an empty commit would fail here.
    EXPECT_EQ(revised, revised_package());
}

// Renumbering of drawings is off until next_drawing_id is set. The pictures use rId99, which maps
// to nothing, so the drawing ids can be watched on their own.
TEST(PartImporter, DrawingIdsAreFreshOnlyWhenAStartIsSet) {
    const Package original = original_package();
    const Package revised = revised_package();

    PartImporter untouched = open_ok(original, revised);
    XmlElement kept = picture_run("rId99");
    import_relationships(untouched, kept);
    EXPECT_EQ(attr(*find_element(kept, "wp:docPr"), "id"), "1");

    PartImporter importer = open_ok(original, revised);
    // The start value belongs to the importer and counts on across calls, which keeps ids distinct
    // between separately imported elements.
    importer.next_drawing_id = 100;
    XmlElement first = parse_ok("<w:p><w:r>" + written(picture_run("rId99")) + "</w:r></w:p>");
    // The first wp:docPr has no id and must neither gain one nor use up a number. The a:docPr has
    // the same local name under another prefix and must be left alone.
    XmlElement second = parse_ok(
        "<w:p><w:r><w:drawing><wp:anchor><wp:docPr name=\"no id\"/><wp:docPr id=\"7\" name=\"Shape\"/>"
        "</wp:anchor></w:drawing></w:r><a:docPr id=\"5\"/></w:p>");
    import_relationships(importer, first);
    import_relationships(importer, second);
    std::vector<const XmlElement*> second_prs;
    descendants_named(second, "wp:docPr", second_prs);
    EXPECT_EQ(attr(*find_element(first, "wp:docPr"), "id"), "100");
    EXPECT_EQ(attr(*second_prs[0], "id"), std::nullopt);
    EXPECT_EQ(attr(*second_prs[1], "id"), "101");
    EXPECT_EQ(attr(*find_element(second, "a:docPr"), "id"), "5");
    // Two ids were handed out, 100 and 101, so the counter stands at 102.
    EXPECT_EQ(importer.next_drawing_id, 102u);
}

// A copy keeps its name if that is free; otherwise _orig1, _orig2 and so on are tried until a free
// name turns up. Names taken by earlier copies count as well as those of the target's parts.
TEST(PartImporter, CopyNamesSkipTakenNamesAndDifferentCopies) {
    struct Case {
        std::string related;             // part of the original
        std::vector<std::string> taken;  // parts already in the target
        std::string expected;
    };
    // The last dot of the file name marks the extension, so a.b.png becomes a.b_orig1.png. A dot
    // in a folder name does not count: word/media.d/blob gets its suffix at the very end.
    const std::vector<Case> cases = {
        {"word/media/image1.png", {}, "word/media/image1.png"},
        {"word/media/image1.png", {"word/media/image1.png"}, "word/media/image1_orig1.png"},
        {"word/media/image1.png",
         {"word/media/image1.png", "word/media/image1_orig1.png"},
         "word/media/image1_orig2.png"},
        {"word/media/blob", {"word/media/blob"}, "word/media/blob_orig1"},
        {"word/media.d/blob", {"word/media.d/blob"}, "word/media.d/blob_orig1"},
        {"word/media/a.b.png", {"word/media/a.b.png"}, "word/media/a.b_orig1.png"},
    };
    for (const Case& c : cases) {
        // A fresh pair of packages for each case keeps names taken in one case from affecting the
        // next. The leading slash makes the relationship target absolute, so c.related can be used
        // as it stands.
        Package source = make_package({
            {std::string(kDoc), "<w:document/>"},
            {std::string(kDocRels), rels_xml({{"rId1", "T", "/" + c.related, false}})},
            {c.related, "bytes"},
        });
        Package target = make_package({{std::string(kDoc), "<w:document/>"}});
        for (const std::string& name : c.taken) target.parts.push_back({name, "other"});
        PartImporter importer = open_ok(source, target);
        // The target has no relationships yet, so the first id is rId1 whatever the source called
        // it.
        EXPECT_EQ(import_part(importer, "rId1"), "rId1");
        ASSERT_EQ(importer.copied_parts.size(), 1u) << c.related;
        EXPECT_EQ(importer.copied_parts[0].name, c.expected) << c.related;
    }

    // A candidate already taken by an earlier copy with other bytes is passed over.
    Package source = make_package({
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels),
         rels_xml({{"rId1", "T", "media/image1.png", false}, {"rId2", "T", "media/image1_orig1.png", false}})},
        {"word/media/image1.png", kRedPng},
        {"word/media/image1_orig1.png", kBluePng},
    });
    Package target = make_package({{std::string(kDoc), "<w:document/>"}, {"word/media/image1.png", "x"}});
    PartImporter importer = open_ok(source, target);
    EXPECT_EQ(import_part(importer, "rId1"), "rId1");
    // The order of these two imports matters. The first copy takes image1_orig1.png because
    // image1.png is in use; the second part bears exactly that name in the source and has to move
    // on to image1_orig1_orig1.png.
    EXPECT_EQ(import_part(importer, "rId2"), "rId2");
    ASSERT_EQ(importer.copied_parts.size(), 2u);
    EXPECT_EQ(importer.copied_parts[0], (Part{"word/media/image1_orig1.png", kRedPng}));
    EXPECT_EQ(importer.copied_parts[1], (Part{"word/media/image1_orig1_orig1.png", kBluePng}));
}

// The type of a copy is looked up in the source and carried along in the form found there: a
// Default for an extension, or an Override for one part name.
TEST(PartImporter, ContentTypesFollowTheCopies) {
    const Package original = original_package();
    Package revised = revised_package();
    PartImporter importer = open_ok(original, revised);

    import_part(importer, "rId9");   // image2.PNG: the original's "png" Default
    import_part(importer, "rId11");  // media/blob: an Override, no extension
    import_part(importer, "rId5");   // image1_orig1.png: "png" Default again
    // Three imports give three entries, although two of them concern the png extension. Repeats
    // are sorted out at the commit, not while importing.
    ASSERT_EQ(importer.content_type_entries.size(), 3u);
    EXPECT_EQ(written(importer.content_type_entries[0]), "<Default Extension=\"png\" ContentType=\"image/png\"/>");
    EXPECT_EQ(written(importer.content_type_entries[1]),
              "<Override PartName=\"/word/media/blob\" ContentType=\"blob\"/>");

    commit_ok(importer, revised);
    // "png" is known to the target as "PNG"; the Override is new.
    EXPECT_EQ(part_data(revised, kTypes),
              std::string(kDecl) + content_types_xml("<Default Extension=\"PNG\" ContentType=\"image/png\"/>"
                                                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                                     "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/>"
                                                     "<Override PartName=\"/word/media/blob\" ContentType=\"blob\"/>"));

    // Renamed copies get an Override under their new name; a target without
    // a png Default gains the original's.
    Package plain = make_package({
        {std::string(kTypes), content_types_xml("<Override PartName=\"/word/media/blob\" ContentType=\"mine\"/>")},
        {std::string(kDoc), "<w:document/>"},
        {"word/media/blob", "mine"},
    });
    // The target's own blob forces the copy to become blob_orig1, so the source's Override cannot
    // be taken over word for word. The two pictures that follow need the same png Default, which
    // must appear once in the result.
    PartImporter second = open_ok(original, plain);
    import_part(second, "rId11");
    import_part(second, "rId5");
    import_part(second, "rId9");
    commit_ok(second, plain);
    EXPECT_EQ(
        part_data(plain, kTypes),
        std::string(kDecl) + content_types_xml("<Override PartName=\"/word/media/blob\" ContentType=\"mine\"/>"
                                               "<Override PartName=\"/word/media/blob_orig1\" ContentType=\"blob\"/>"
                                               "<Default Extension=\"png\" ContentType=\"image/png\"/>"));
}

// Importing a part also brings in the parts it refers to. Both the chart and its workbook clash
// with parts of the target here, so each is renamed and the chart's relationships must name the
// renamed workbook.
TEST(PartImporter, CopiedPartsCarryTheirOwnRelationships) {
    const Package original = original_package();
    Package revised = revised_package();
    revised.parts.push_back({"word/charts/chart1.xml", "<c:chartSpace>revised</c:chartSpace>"});
    revised.parts.push_back({"word/embeddings/Book1.xlsx", "revised xlsx"});
    PartImporter importer = open_ok(original, revised);

    XmlElement chart = parse_ok("<w:r><c:chart r:id=\"rId10\"/></w:r>");
    import_relationships(importer, chart);
    // Only the document's reference gets a new id. Inside the copied chart the ids stay rId1 and
    // rId2, which is why its XML can be copied byte for byte.
    EXPECT_EQ(attr(*find_element(chart, "c:chart"), "r:id"), "rId5");
    commit_ok(importer, revised);

    EXPECT_EQ(part_data(revised, "word/charts/chart1_orig1.xml"), "<c:chartSpace/>");
    EXPECT_EQ(part_data(revised, "word/embeddings/Book1_orig1.xlsx"), "xlsx bytes");
    const std::vector<Relationship> chart_rels = read_rels_ok(revised, "word/charts/chart1_orig1.xml");
    // The workbook lies outside word/charts, so its target is written from the package root, while
    // the external link keeps its address unchanged.
    const std::vector<Relationship> expected = {
        {"rId1", std::string(kPackageType), "/word/embeddings/Book1_orig1.xlsx", false},
        {"rId2", std::string(kHyperlinkType), "https://example.com/data", true},
    };
    EXPECT_EQ(chart_rels, expected);
    // The revised chart keeps its own workbook.
    EXPECT_EQ(part_data(revised, "word/embeddings/Book1.xlsx"), "revised xlsx");
    EXPECT_EQ(read_rels_ok(revised, kDoc).back(),
              (Relationship{"rId5", std::string(kChartType), "charts/chart1_orig1.xml", false}));
    // The list compared below holds Default entries as well as Overrides. Besides the chart and
    // the workbook, the copied relationships part needs a type of its own, hence the Default for
    // "rels" at the end.
    const XmlElement types = read_part_ok(revised, kTypes);
    std::vector<std::string> overrides;
    for (const XmlNode& node : types.children) {
        if (const XmlElement* e = node.as_element()) overrides.push_back(written(*e));
    }
    EXPECT_EQ(overrides, (std::vector<std::string>{
                             "<Default Extension=\"PNG\" ContentType=\"image/png\"/>",
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
                             "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/>",
                             "<Override PartName=\"/word/charts/chart1_orig1.xml\" ContentType=\"chart\"/>",
                             "<Default Extension=\"xlsx\" ContentType=\"sheet\"/>",
                             "<Default Extension=\"rels\" "
                             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
                         }));
}

// The source has a loop from a.xml to b.xml and back, and b.xml also refers to itself. Following
// it ends only if a part already being copied is recognised when it is met again.
TEST(PartImporter, RelationshipCyclesBetweenCopiedPartsEnd) {
    Package source = make_package({
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels), rels_xml({{"rId1", "T", "diagrams/a.xml", false}})},
        {"word/diagrams/a.xml", "<a/>"},
        {"word/diagrams/_rels/a.xml.rels", rels_xml({{"rId1", "T", "b.xml", false}})},
        {"word/diagrams/b.xml", "<b/>"},
        {"word/diagrams/_rels/b.xml.rels", rels_xml({{"rId1", "T", "a.xml", false}, {"rId2", "T", "b.xml", false}})},
    });
    Package target = make_package({{std::string(kDoc), "<w:document/>"}, {"word/diagrams/a.xml", "<mine/>"}});
    PartImporter importer = open_ok(source, target);
    EXPECT_EQ(import_part(importer, "rId1"), "rId1");
    commit_ok(importer, target);
    EXPECT_EQ(read_rels_ok(target, "word/diagrams/a_orig1.xml"),
              (std::vector<Relationship>{{"rId1", "T", "b.xml", false}}));
    // The link back to a.xml follows the rename to a_orig1.xml; otherwise the copied b.xml would
    // point at the target's unrelated a.xml. Parts in the same folder are named relatively.
    EXPECT_EQ(read_rels_ok(target, "word/diagrams/b.xml"),
              (std::vector<Relationship>{{"rId1", "T", "a_orig1.xml", false}, {"rId2", "T", "b.xml", false}}));
    EXPECT_EQ(part_data(target, "word/diagrams/a.xml"), "<mine/>");
}

// Relationship elements are written anew from id, type, target and mode, so the attribute Extra
// disappears. The root's attributes, the whitespace and the foreign Keep element survive, with the
// relationships placed after them.
TEST(PartImporter, CommitRewritesTheRelationshipsPartFromItsValues) {
    Package source = make_package({
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels), rels_xml({{"rId1", std::string(kHyperlinkType), "https://a.example/", true}})},
    });
    Package target = make_package({
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\" a=\"b\">\n"
         "<Relationship Id=\"rId2\" Type=\"S\" Target=\"styles.xml\" Extra=\"dropped\"/><Keep/>"
         "</Relationships>"},
    });
    PartImporter importer = open_ok(source, target);
    // The highest id in the target is rId2, so the added link becomes rId3.
    EXPECT_EQ(import_part(importer, "rId1"), "rId3");
    commit_ok(importer, target);
    EXPECT_EQ(part_data(target, kDocRels),
              std::string(kDecl) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\" a=\"b\">\n"
                  "<Keep/><Relationship Id=\"rId2\" Type=\"S\" Target=\"styles.xml\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" +
                  std::string(kHyperlinkType) +
                  "\" Target=\"https://a.example/\" TargetMode=\"External\"/></Relationships>");
}

// A target without "[Content_Types].xml" is given one holding the entries
// of the parts copied into it; a link needs none.
TEST(PartImporter, CommitGivesATargetWithoutContentTypesThem) {
    const Package original = original_package();
    Package target = make_package({{std::string(kDoc), "<w:document/>"}});
    PartImporter importer = open_ok(original, target);
    import_part(importer, "rId5");
    commit_ok(importer, target);
    EXPECT_EQ(part_data(target, "word/media/image1.png"), kRedPng);
    EXPECT_EQ(read_rels_ok(target, kDoc),
              (std::vector<Relationship>{{"rId1", std::string(kImageType), "media/image1.png", false}}));
    const std::string types = part_data(target, std::string(kTypes));
    EXPECT_NE(types.find("Extension=\"png\" ContentType=\"image/png\""), std::string::npos) << types;

    Package linked = make_package({{std::string(kDoc), "<w:document/>"}});
    PartImporter link_importer = open_ok(original, linked);
    EXPECT_EQ(import_part(link_importer, "rId7"), "rId1");
    commit_ok(link_importer, linked);
    // The link adds a relationship but copies no part, so no content type entry arises and no
    // types part is created.
    EXPECT_FALSE(has_part(linked, std::string(kTypes)));
}

// Damaged relationships on either side make the open fail, since ids could not be mapped or
// numbered without them. Damaged content types in the source are tolerated: parts are still
// copied, but without type entries.
TEST(PartImporter, OpenReportsDamagedRelationshipsButNotContentTypes) {
    const std::string damaged = "<Relationships><Relationship";
    Package good = make_package({{std::string(kDoc), "<w:document/>"}});
    Package bad = make_package({{std::string(kDoc), "<w:document/>"}, {std::string(kDocRels), damaged}});

    // The good package has no relationships part, which is no error. Each call therefore fails on
    // the one damaged side, and the message names the part, not which package it came from.
    auto target_fails = open_part_importer(good, bad, kDoc, kDoc);
    ASSERT_FALSE(target_fails.has_value());
    EXPECT_EQ(target_fails.error().message(), "cannot parse word/_rels/document.xml.rels");
    auto source_fails = open_part_importer(bad, good, kDoc, kDoc);
    ASSERT_FALSE(source_fails.has_value());
    EXPECT_EQ(source_fails.error().message(), "cannot parse word/_rels/document.xml.rels");

    Package source = original_package();
    // The root element is never closed, so the part exists but cannot be parsed; the importer then
    // holds no source content types.
    put_part(source, std::string(kTypes), "<Types>");
    Package target = revised_package();
    PartImporter importer = open_ok(source, target);
    EXPECT_FALSE(importer.source_content_types.has_value());
    import_part(importer, "rId9");
    EXPECT_TRUE(importer.content_type_entries.empty());
    EXPECT_EQ(importer.copied_parts.size(), 1u);
}

// A target is written relative to the folder of the part that refers to it when the copy lies
// below that folder, and from the package root otherwise. No "../" form is produced, even though
// the source uses one.
TEST(PartImporter, TargetsOutsideTheTargetFolderAreAbsolute) {
    Package source = make_package({
        {std::string(kDoc), "<w:document/>"},
        {std::string(kDocRels),
         rels_xml({{"rId1", "T", "media/image1.png", false}, {"rId2", "T", "../customXml/item1.xml", false}})},
        {"word/media/image1.png", kRedPng},
        {"customXml/item1.xml", "<item/>"},
    });
    struct Case {
        std::string target_part;
        std::string picture_target;
    };
    // From word/header1.xml the picture lies below word/, so the short form is used. From
    // word/glossary/document.xml the folder is word/glossary/ and the picture lies outside it. A
    // part at the package root, which has no folder, gets the absolute form too.
    const std::vector<Case> cases = {
        {"word/document.xml", "media/image1.png"},
        {"word/header1.xml", "media/image1.png"},
        {"word/glossary/document.xml", "/word/media/image1.png"},
        {"ppt/slides/slide1.xml", "/word/media/image1.png"},
        {"root.xml", "/word/media/image1.png"},
    };
    for (const Case& c : cases) {
        Package target = make_package({{std::string(kDoc), "<w:document/>"}, {c.target_part, "<x/>"}});
        PartImporter importer = open_ok(source, target, kDoc, c.target_part);
        import_part(importer, "rId1");
        import_part(importer, "rId2");
        ASSERT_EQ(importer.target_relationships.size(), 2u);
        EXPECT_EQ(importer.target_relationships[0].target, c.picture_target) << c.target_part;
        EXPECT_EQ(importer.target_relationships[1].target, "/customXml/item1.xml") << c.target_part;
        // Read from the target part, each target names the copy made for it.
        for (std::size_t i = 0; i < 2; ++i) {
            // Each import adds one relationship and one copy, and the target began with no
            // relationships, so equal indexes belong together.
            EXPECT_EQ(resolve_part_target(c.target_part, importer.target_relationships[i].target),
                      importer.copied_parts[i].name)
                << c.target_part;
        }
    }
}

// With 200000 nested elements, a walk that calls itself once per level could exhaust the stack.
// The picture at the very bottom proves that the import reached the end.
TEST(PartImporter, DeepTreesAreWalkedWithoutRecursion) {
    const Package original = original_package();
    const Package revised = revised_package();
    PartImporter importer = open_ok(original, revised);
    XmlElement root("w:p");
    XmlElement* deepest = &root;
    for (int i = 0; i < 200000; ++i) {
        push_child(*deepest, XmlElement("w:sdt"));
        // The pointer stays valid while the tree grows, because each element receives a single
        // child and its list of children is not extended after the step down.
        deepest = &deepest->children.back().element();
    }
    push_child(*deepest, picture_run("rId9"));
    import_relationships(importer, root);
    EXPECT_EQ(blip_id(*find_element(root, "w:r")), "rId5");
}

// A document written by python-docx with two pictures and a hyperlink,
// imported into a copy of itself: every picture needs a renamed copy, the
// link is shared, and the result still reads as a package.
TEST(PartImporter, RealDocumentImportedIntoItself) {
    const std::filesystem::path path = std::filesystem::path(VANTOREL_FIXTURES) / "pictures_and_link.docx";
    auto opened = open_package(path);
    ASSERT_TRUE(opened.has_value()) << opened.error().to_string();
    const Package original = *opened;
    // Source and target are equal copies, so every picture name is taken from the start, while the
    // link finds its own relationship again.
    Package revised = *opened;

    PartImporter importer = open_ok(original, revised);
    importer.next_drawing_id = 50;
    XmlElement body = read_part_ok(original, kDoc);
    import_relationships(importer, body);
    // The rewritten body must be stored separately: the import changes the element in memory, and
    // the commit adds the relationships and parts that its new ids refer to.
    write_xml_part(revised, kDoc, body);
    commit_ok(importer, revised);

    // Going through bytes and back tests the package as a file would hold it, including the newly
    // added parts.
    auto bytes = package_bytes(revised);
    ASSERT_TRUE(bytes.has_value());
    auto reread = read_package(*bytes);
    ASSERT_TRUE(reread.has_value());
    const XmlElement document = read_part_ok(*reread, kDoc);
    const std::vector<Relationship> rels = read_rels_ok(*reread, kDoc);

    std::vector<const XmlElement*> blips;
    descendants_named(document, "a:blip", blips);
    ASSERT_EQ(blips.size(), 2u);
    std::set<std::string> picture_parts;
    for (const XmlElement* blip : blips) {
        std::string id(attr(*blip, "r:embed").value_or(""));
        const Relationship* rel = nullptr;
        for (const Relationship& r : rels) {
            if (r.id == id) rel = &r;
        }
        ASSERT_NE(rel, nullptr) << id;
        std::string name = resolve_part_target(kDoc, rel->target);
        EXPECT_TRUE(name.ends_with("_orig1.png")) << name;
        // The ending "_orig1.png" has 10 characters. Cutting them off and adding ".png" turns
        // image1_orig1.png into image1.png, the part whose bytes the copy must equal.
        EXPECT_EQ(part_data(*reread, name), part_data(original, name.substr(0, name.size() - 10) + ".png"));
        picture_parts.insert(name);
    }
    // A set drops duplicates, so a size of 2 shows that the two pictures did not end up sharing
    // one copy.
    EXPECT_EQ(picture_parts.size(), 2u);

    const XmlElement* link = find_element(document, "w:hyperlink");
    ASSERT_NE(link, nullptr);
    const XmlElement original_document = read_part_ok(original, kDoc);
    const XmlElement* original_link = find_element(original_document, "w:hyperlink");
    EXPECT_EQ(attr(*link, "r:id"), attr(*original_link, "r:id"));

    std::vector<const XmlElement*> prs;
    descendants_named(document, "wp:docPr", prs);
    ASSERT_EQ(prs.size(), 2u);
    // Numbers are handed out in document order from the start value 50.
    EXPECT_EQ(attr(*prs[0], "id"), "50");
    EXPECT_EQ(attr(*prs[1], "id"), "51");
    // Every original relationship is still there, two more were added.
    EXPECT_EQ(rels.size(), read_rels_ok(original, kDoc).size() + 2);

    // LibreOffice opens the result and finds both pictures and the link.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel-rels-test-" + std::to_string(::getpid()));
    // The process id keeps concurrent runs apart, but a later process can get the same number, so
    // leftovers are cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(save_package(*reread, dir / "imported.docx").has_value());
    // Flat ODF is a single XML file with pictures embedded as base64 text, so the result can be
    // checked with plain string searches and no unpacking.
    const test::LibreOfficeConversion flat_odf = test::libreoffice_convert(dir / "imported.docx", "fodt", dir);
    VANTOREL_LIBREOFFICE_OR_SKIP(flat_odf);
    std::ifstream in(flat_odf.converted, std::ios::binary);
    const std::string flat((std::istreambuf_iterator<char>(in)), {});
    std::size_t images = 0;
    // Counts the embedded pictures. Searching again from one character past the last hit keeps the
    // same tag from being counted twice.
    for (std::size_t at = flat.find("<office:binary-data>"); at != std::string::npos;
         at = flat.find("<office:binary-data>", at + 1)) {
        ++images;
    }
    EXPECT_EQ(images, 2u);
    EXPECT_NE(flat.find("https://example.com/terms"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantorel
