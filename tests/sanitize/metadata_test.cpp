// Custom XML, custom, core and extended properties, and the settings part.

#include <gtest/gtest.h>

#include "helpers.h"
#include "office/rels/rels.h"
#include "outputs/sanitize/metadata.h"
#include "outputs/sanitize/parts.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using testing::content_types_xml;
using testing::document_xml;
using testing::make_package;
using testing::part_data;
using testing::relationships_xml;
using testing::sanitized;
using testing::xml_part;

// A content control bound to custom XML twice, once by the w: element and once by the w15: one,
// around the visible text Bound. Tests expect both bindings to go and the text to stay, so a
// search for dataBinding without a prefix covers the two forms.
const std::string kBound = document_xml(
    "<w:sdt><w:sdtPr><w:dataBinding w:xpath=\"/a\" w:storeItemID=\"{1}\"/><w15:dataBinding w:xpath=\"/a\"/>"
    "</w:sdtPr><w:sdtContent><w:p><w:r><w:t>Bound</w:t></w:r></w:p></w:sdtContent></w:sdt>");

TEST(CustomXml, ItemsTheirPartsLinksAndOverridesGo) {
    // Three details make this harder than a plain case. One override writes its part name with two
    // slashes and must still be matched to the item. The hyperlink's target looks like a path
    // under customXml, but it is external and so names no part. A link using rId3 is spliced in
    // before the end of the body, so that the hyperlink's relationship is in use.
    Package package = make_package({
        {"[Content_Types].xml", content_types_xml("<Override PartName=\"/customXml/itemProps1.xml\" ContentType=\"a\"/>"
                                                  "<Override PartName=\"/word/document.xml\" ContentType=\"b\"/>"
                                                  "<Override PartName=\"//customXml/item1.xml\" ContentType=\"c\"/>")},
        {"word/document.xml",
         kBound.substr(0, kBound.find("</w:body>")) + testing::links_to({"rId3"}) + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels",
         relationships_xml(
             "<Relationship Id=\"rId1\" Type=\"" + testing::relationship_type("customXml") +
             "\" Target=\"../customXml/item1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             testing::relationship_type("styles") + "\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" +
             testing::relationship_type("hyperlink") + "\" Target=\"customXml/x.xml\" TargetMode=\"External\"/>")},
        {"customXml/item1.xml", "<a/>"},
        {"customXml/itemProps1.xml", "<b/>"},
        {"customXml/_rels/item1.xml.rels", relationships_xml("")},
    });
    const SanitizedPackage out = sanitized(package);
    // The count is of items: item1.xml counts, its properties part and its relationship part do
    // not, although the loop below requires those to be gone as well.
    EXPECT_EQ(out.report.custom_xml_parts, 1u);
    for (const Part& part : out.package.parts) EXPECT_FALSE(part.name.starts_with("customXml/")) << part.name;

    // Parsed rather than searched as text, because the hyperlink that stays has customXml in its
    // target and a plain search would find it.
    auto rels = read_xml_part(out.package, "word/_rels/document.xml.rels");
    ASSERT_TRUE(rels);
    std::vector<std::string> ids;
    for (const Relationship& r : parse_relationships(rels->children)) ids.push_back(r.id);
    // rId1, which led to the item, is the one that goes. The others keep their ids and their
    // order.
    EXPECT_EQ(ids, (std::vector<std::string>{"rId2", "rId3"}));  // the external one stays

    // The search covers the three spellings of the overrides at once, the one with two slashes
    // included. The entry for the main document must survive beside them.
    const std::string types = part_data(out.package, "[Content_Types].xml");
    EXPECT_EQ(types.find("customXml"), std::string::npos);
    EXPECT_NE(types.find("/word/document.xml"), std::string::npos);

    const std::string document = part_data(out.package, "word/document.xml");
    EXPECT_EQ(document.find("dataBinding"), std::string::npos);
    EXPECT_NE(document.find("Bound"), std::string::npos);
}

// Without custom XML a binding to it binds to nothing and goes (its path
// and namespaces may name a client); one to the document's properties stays.
TEST(CustomXml, WithoutCustomXmlOnlyBindingsToThePropertiesStay) {
    // No part here is custom XML, so the count is zero, yet the bindings of kBound still have to
    // go. The cleaning of bindings must therefore not depend on having removed an item first.
    const SanitizedPackage out = sanitized(make_package({{"word/document.xml", kBound}}));
    EXPECT_EQ(out.report.custom_xml_parts, 0u);
    EXPECT_EQ(part_data(out.package, "word/document.xml").find("dataBinding"), std::string::npos);

    // This binding's path leads to the title in the core properties, a part the sanitizer keeps.
    // Dropping it would cut the control off from a value that is still there.
    const std::string to_properties = document_xml(
        "<w:sdt><w:sdtPr><w:dataBinding w:prefixMappings=\"xmlns:ns0='http://purl.org/dc/elements/1.1/'\" "
        "w:xpath=\"/ns0:coreProperties[1]/ns0:title[1]\" "
        "w:storeItemID=\"{6C3C8BC8-F283-45AE-878A-BAB7291924A1}\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Title"
        "</w:t></w:r></w:p></w:sdtContent></w:sdt>");
    // The comparison is with the whole input, so nothing else in the part may change either, down
    // to the order of attributes and the quotes.
    EXPECT_EQ(part_data(sanitized(make_package({{"word/document.xml", to_properties}})).package, "word/document.xml"),
              to_properties);
}

TEST(CustomProperties, ListedAndRemovedWithTheirLinks) {
    // Each of the three properties tests a different way of being listed: one with spaces around
    // its value, one with an empty value, and one with a number and no name attribute.
    Package package = make_package({
        {"[Content_Types].xml", content_types_xml("<Override PartName=\"/docProps/custom.xml\" ContentType=\"x\"/>")},
        {"_rels/.rels",
         relationships_xml("<Relationship Id=\"rId1\" Type=\"" + testing::relationship_type("custom-properties") +
                           "\" Target=\"docProps/custom.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                           testing::relationship_type("officeDocument") + "\" Target=\"word/document.xml\"/>")},
        {"docProps/custom.xml",
         "<Properties xmlns=\"p\" xmlns:vt=\"v\"><property fmtid=\"f\" pid=\"2\" name=\"Client\">"
         "<vt:lpwstr> Acme Ltd </vt:lpwstr></property><property pid=\"3\" name=\"Empty\"><vt:lpwstr/></property>"
         "<property pid=\"4\"><vt:i4>7</vt:i4></property></Properties>"},
    });
    const SanitizedPackage out = sanitized(package);
    // Values are trimmed, so " Acme Ltd " is listed as "Acme Ltd". An empty value is still listed
    // under its name, and a property without a name gets "(unnamed)". The type of the value does
    // not matter: the vt:i4 is listed as the text 7.
    EXPECT_EQ(out.report.custom_properties,
              (std::vector<RemovedProperty>{{"Client", "Acme Ltd"}, {"Empty", ""}, {"(unnamed)", "7"}}));
    EXPECT_FALSE(has_part(out.package, "docProps/custom.xml"));
    // Both the relationship's type and its target contain the word custom, so one search shows
    // that the link is gone and not just the part it led to.
    EXPECT_EQ(part_data(out.package, "_rels/.rels").find("custom"), std::string::npos);
    EXPECT_EQ(part_data(out.package, "[Content_Types].xml").find("custom"), std::string::npos);
}

TEST(CustomProperties, AnUnreadablePartIsRemovedUnlisted) {
    // The open elements make the part impossible to parse, so its properties cannot be listed. It
    // is still deleted, since removing a part whole does not need its contents. Core properties
    // differ: they are rewritten, and an unreadable part of that kind ends the run.
    const SanitizedPackage out = sanitized(make_package({{"docProps/custom.xml", "<Properties><oops>"}}));
    EXPECT_TRUE(out.report.custom_properties.empty());
    EXPECT_FALSE(has_part(out.package, "docProps/custom.xml"));
}

// The namespaces are single letters, so the expected results also show that the elements are
// recognised without their real namespace URIs.
const std::string kCoreHead = "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\" xmlns:dcterms=\"t\">";

TEST(CoreProperties, RemovedReportedAndRevisionReset) {
    // The creator holds nothing but spaces and TotalTime is 0: both are removed, but neither is
    // worth a line in the report. The two cp:keywords elements test that a repeated element is
    // listed once for each occurrence.
    Package package = make_package({
        {"docProps/core.xml", kCoreHead +
                                  "<dc:title> Offer to the board </dc:title><dc:creator>  </dc:creator>"
                                  "<cp:lastModifiedBy> Legal team </cp:lastModifiedBy><cp:revision>7</cp:revision>"
                                  "<dcterms:created>2024-01-02T03:04:05Z</dcterms:created><cp:keywords>a</cp:keywords>"
                                  "<cp:keywords>b</cp:keywords></cp:coreProperties>"},
        {"docProps/app.xml",
         "<Properties xmlns=\"e\"><Template>Normal.dotm</Template><TotalTime>0</TotalTime>"
         "<Company> Acme </Company><Pages>2</Pages></Properties>"},
    });
    const SanitizedPackage out = sanitized(package);
    // The revision number comes after the tags here although it stands before them in the part, so
    // the list does not follow the order of the elements throughout. The core properties come
    // before the extended ones.
    EXPECT_EQ(out.report.document_properties, (std::vector<RemovedProperty>{{"Last modified by", "Legal team"},
                                                                            {"Created", "2024-01-02T03:04:05Z"},
                                                                            {"Tags", "a"},
                                                                            {"Tags", "b"},
                                                                            {"Revision number", "7"},
                                                                            {"Template", "Normal.dotm"},
                                                                            {"Company", "Acme"}}));
    // front() on an empty vector is undefined, so this has to stop the test before the next check
    // reads the first warning.
    ASSERT_FALSE(out.report.warnings.empty());
    // The title is quoted without its outer spaces, while the part below keeps them: trimming is
    // for the report and does not alter what is kept.
    EXPECT_EQ(out.report.warnings.front(),
              "The title \"Offer to the board\" is kept; check that it names no one who should not be named.");
    // The revision is set to 1 and not removed, unlike the other elements that are listed. A
    // changed part is written anew and then starts with testing::kDeclaration, which the input did
    // not have.
    EXPECT_EQ(part_data(out.package, "docProps/core.xml"),
              std::string(testing::kDeclaration) + kCoreHead +
                  "<dc:title> Offer to the board </dc:title><cp:revision>1</cp:revision></cp:coreProperties>");
    EXPECT_EQ(part_data(out.package, "docProps/app.xml"),
              std::string(testing::kDeclaration) + "<Properties xmlns=\"e\"><Pages>2</Pages></Properties>");
}

TEST(CoreProperties, NothingToRemoveKeepsTheBytes) {
    // The revision is already 1 and nothing else is there to clean. A rewritten part would begin
    // with the XML declaration, as the test above expects, so comparing with the input shows that
    // this one was left alone.
    const std::string core = kCoreHead + "<cp:revision>1</cp:revision>\n</cp:coreProperties>";
    const std::string app = "<Properties xmlns=\"e\"><TotalTime>12</TotalTime></Properties>";
    const SanitizedPackage out = sanitized(make_package({{"docProps/core.xml", core}, {"docProps/app.xml", app}}));
    EXPECT_EQ(part_data(out.package, "docProps/core.xml"), core);
    // The core part adds nothing to the list, not even its revision number, because it is 1
    // already. The editing time is listed here as 12, whereas the zero in the test above was left
    // out.
    EXPECT_EQ(out.report.document_properties, (std::vector<RemovedProperty>{{"Total editing time (minutes)", "12"}}));
}

TEST(CoreProperties, AnUnreadablePartEndsTheRun) {
    // Calls sanitize_package directly because this test needs the error, where the others use the
    // finished package. The root element is left open, so the part cannot be parsed, and the run
    // has to fail rather than hand back properties it could not clean.
    auto result = sanitize_package(make_package({{"docProps/core.xml", "<cp:coreProperties>"}}), {});
    ASSERT_FALSE(result);
    // The message names the part, so that whoever runs the sanitizer can tell which one to look
    // at.
    EXPECT_EQ(result.error().message(), "cannot parse docProps/core.xml");
}

// Wraps the given elements in a settings root. The text goes in as it is, so it must be well
// formed and use prefixes that the root declares.
std::string settings_xml(std::string_view inner) { return xml_part("w:settings", inner); }

// The root's child element names in order.
std::vector<std::string> child_names(const Package& package, std::string_view part) {
    // Gives names with their prefixes, as written in the part. Text between the elements is
    // skipped because as_element gives null for it.
    std::vector<std::string> names;
    auto root = read_xml_part(package, part);
    // An EXPECT and not an ASSERT, since ASSERT macros can only be used in functions that return
    // void. The test for root on the next line is then needed, and an unreadable part gives an
    // empty list.
    EXPECT_TRUE(root);
    if (root)
        for (const XmlNode& node : root->children)
            if (const XmlElement* e = node.as_element()) names.push_back(e->name);
    return names;
}

TEST(Settings, IdsVariablesTemplateGoAndPrivacyFlagsArrive) {
    // The template is named by a relationship id, and its path stands in the relationship part.
    // Reporting it means following rId1 there before that relationship is removed. The second
    // variable has no name, and rId2 is a relationship of another type that must stay.
    Package package = make_package({
        {"word/settings.xml",
         settings_xml("<w:zoom w:percent=\"100\"/><w:attachedTemplate r:id=\"rId1\"/><w:defaultTabStop w:val=\"720\"/>"
                      "<w:rsids><w:rsidRoot w:val=\"00A1\"/><w:rsid w:val=\"00A1\"/><w:rsid w:val=\"00B2\"/></w:rsids>"
                      "<w:docVars><w:docVar w:name=\"Client\" w:val=\"Acme\"/><w:docVar w:val=\"x\"/></w:docVars>"
                      "<w15:docId w15:val=\"{1}\"/>")},
        {"word/_rels/settings.xml.rels",
         relationships_xml("<Relationship Id=\"rId1\" Type=\"" + testing::relationship_type("attachedTemplate") +
                           "\" Target=\"file:///C:/Users/ann/Normal.dotm\" TargetMode=\"External\"/>"
                           "<Relationship Id=\"rId2\" Type=\"" +
                           testing::relationship_type("recipientData") + "\" Target=\"x.xml\"/>")},
    });
    const SanitizedPackage out = sanitized(package);
    // A variable without a name is still listed, as "(unnamed)". The values Acme and x are not
    // part of the report.
    EXPECT_EQ(out.report.document_variables, (std::vector<std::string>{"Client", "(unnamed)"}));
    EXPECT_EQ(out.report.attached_template, "file:///C:/Users/ann/Normal.dotm");
    // Entries are counted, not distinct values: 00A1 stands in both w:rsidRoot and w:rsid and
    // counts twice, 00B2 once, and w15:docId adds the fourth.
    EXPECT_EQ(out.report.revision_ids, 4u);  // three rsids entries and one document id
    // The order matters, because the schema of the settings part is a fixed sequence. The two
    // flags belong after w:zoom and before w:defaultTabStop, so adding them at the end would make
    // the part invalid.
    EXPECT_EQ(
        child_names(out.package, "word/settings.xml"),
        (std::vector<std::string>{"w:zoom", "w:removePersonalInformation", "w:removeDateAndTime", "w:defaultTabStop"}));
    const std::string rels = part_data(out.package, "word/_rels/settings.xml.rels");
    // The template's relationship has to go along with its element, since the path with the user's
    // folder is stored there and not in the settings part.
    EXPECT_EQ(rels.find("rId1"), std::string::npos);
    EXPECT_NE(rels.find("rId2"), std::string::npos);
    // The link went with the template, so no link warning names it.
    for (const std::string& warning : out.report.warnings) EXPECT_EQ(warning.find("Normal.dotm"), std::string::npos);
}

TEST(Settings, PrivacyFlagsPlacement) {
    struct Case {
        const char* inner;
        std::vector<std::string> names;
    };
    // Flags already present stay where they are and are not added twice, even in the wrong order.
    // Otherwise they go after the last of w:view, w:writeProtection and w:zoom, here behind the
    // third element. With none of those they go to the front, before w:defaultTabStop, and an
    // empty root gets just the two.
    const Case cases[] = {
        {"<w:removeDateAndTime/><w:zoom/><w:removePersonalInformation/>",
         {"w:removeDateAndTime", "w:zoom", "w:removePersonalInformation"}},
        {"<w:view w:val=\"web\"/><w:writeProtection/><w:zoom/><w:defaultTabStop w:val=\"720\"/>",
         {"w:view", "w:writeProtection", "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime",
          "w:defaultTabStop"}},
        {"<w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/>",
         {"w:removePersonalInformation", "w:removeDateAndTime", "w:defaultTabStop", "w:characterSpacingControl"}},
        {"", {"w:removePersonalInformation", "w:removeDateAndTime"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        const SanitizedPackage out = sanitized(make_package({{"word/settings.xml", settings_xml(c.inner)}}));
        EXPECT_EQ(child_names(out.package, "word/settings.xml"), c.names);
    }
    // Both flags present and nothing else to clean: the part keeps its bytes.
    const std::string clean = settings_xml("<w:removePersonalInformation/><w:removeDateAndTime/>");
    EXPECT_EQ(part_data(sanitized(make_package({{"word/settings.xml", clean}})).package, "word/settings.xml"), clean);
}

TEST(Settings, TemplateWithoutRelationshipIdIsRemovedUnreported) {
    // The element has no r:id, so there is no relationship to read a path from. attached_template
    // stays empty, but the element must still go.
    const SanitizedPackage out =
        sanitized(make_package({{"word/settings.xml", settings_xml("<w:attachedTemplate w:val=\"x\"/>")}}));
    EXPECT_FALSE(out.report.attached_template);
    EXPECT_EQ(part_data(out.package, "word/settings.xml").find("attachedTemplate"), std::string::npos);
}

TEST(Settings, VariablesOfEverySettingsPartAreReported) {
    // A glossary document has a settings part of its own.
    Package package = make_package({
        {"word/settings.xml", settings_xml("<w:docVars><w:docVar w:name=\"Main\" w:val=\"1\"/></w:docVars>")},
        {"word/glossary/settings.xml",
         settings_xml("<w:docVars><w:docVar w:name=\"Glossary\" w:val=\"2\"/></w:docVars>")},
    });
    const SanitizedPackage out = sanitized(package);
    // The lists of both parts are joined in the order the parts have in the package, and the
    // second does not replace the first.
    EXPECT_EQ(out.report.document_variables, (std::vector<std::string>{"Main", "Glossary"}));
    EXPECT_EQ(part_data(out.package, "word/glossary/settings.xml").find("docVar"), std::string::npos);
}

TEST(CustomXml, PartNamesCompareWithoutCase) {
    // The folder is spelled CUSTOMXML in the override and for the properties part, customXML for
    // the item and in the relationship's target. Part names are equal when they differ only in
    // case, so a comparison by exact text would miss these and leave the client's name behind.
    Package package = make_package({
        {"[Content_Types].xml",
         content_types_xml("<Override PartName=\"/CUSTOMXML/itemProps1.xml\" ContentType=\"a\"/>")},
        {"word/document.xml", kBound},
        {"word/_rels/document.xml.rels",
         relationships_xml("<Relationship Id=\"rId1\" Type=\"" + testing::relationship_type("customXml") +
                           "\" Target=\"../customXML/item1.xml\"/>")},
        {"customXML/item1.xml", "<client>Ann Other</client>"},
        {"CUSTOMXML/itemProps1.xml", "<b/>"},
    });
    const SanitizedPackage out = sanitized(package);
    EXPECT_EQ(out.report.custom_xml_parts, 1u);
    // The prefix is compared without case, because a plain starts_with with one spelling would
    // pass even if a part of another spelling had stayed.
    for (const Part& part : out.package.parts) EXPECT_FALSE(starts_with_ignoring_case(part.name, "customxml/"));
    EXPECT_EQ(part_data(out.package, "word/_rels/document.xml.rels").find("customXML"), std::string::npos);
    EXPECT_EQ(part_data(out.package, "[Content_Types].xml").find("CUSTOMXML"), std::string::npos);
    EXPECT_EQ(part_data(out.package, "word/document.xml").find("dataBinding"), std::string::npos);
}

// Content type that marks a part as core properties whatever its name or folder. The next test
// uses it once for an extension and once for a single part.
const std::string kCorePropertiesType = "application/vnd.openxmlformats-package.core-properties+xml";

TEST(CoreProperties, EveryPartThatHoldsThemIsCleaned) {
    const std::string core_ns = "xmlns:cp=\"c\" xmlns:dc=\"d\"";
    // None of these parts has the usual name. core2.xml and custom2.xml are told by the content
    // type of their overrides, the .psmdcp part by the Default for its extension and by a
    // relationship, and App.xml by its relationship, with a capital that sets it apart from
    // app.xml.
    Package package = make_package({
        {"[Content_Types].xml",
         content_types_xml("<Default Extension=\"psmdcp\" ContentType=\"" + kCorePropertiesType +
                           "\"/><Override PartName=\"/docProps/core2.xml\" ContentType=\"" + kCorePropertiesType +
                           "\"/><Override PartName=\"/docProps/custom2.xml\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.custom-properties+xml\"/>")},
        {"_rels/.rels",
         relationships_xml("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                           "relationships/metadata/core-properties\" Target=\"package/services/metadata/"
                           "core-properties/1.psmdcp\"/><Relationship Id=\"rId2\" Type=\"http://"
                           "schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
                           "Target=\"docProps/App.xml\"/>")},
        {"docProps/core2.xml", "<cp:coreProperties " + core_ns +
                                   "><dc:creator>Ann</dc:creator><dc:title>Offer</dc:title></cp:coreProperties>"},
        {"package/services/metadata/core-properties/1.psmdcp",
         "<cp:coreProperties " + core_ns + "><cp:lastModifiedBy>Ben</cp:lastModifiedBy></cp:coreProperties>"},
        {"docProps/App.xml", "<Properties xmlns=\"e\"><Company>Acme</Company></Properties>"},
        {"docProps/custom2.xml", "<Properties xmlns=\"p\"><property name=\"Client\">Acme</property></Properties>"},
    });
    const SanitizedPackage out = sanitized(package);
    // The lists of the two core parts are joined in the order of the parts, Ann from core2.xml
    // before Ben from the .psmdcp part, and the extended property comes last.
    EXPECT_EQ(out.report.document_properties,
              (std::vector<RemovedProperty>{{"Author", "Ann"}, {"Last modified by", "Ben"}, {"Company", "Acme"}}));
    EXPECT_EQ(out.report.custom_properties, (std::vector<RemovedProperty>{{"Client", "Acme"}}));
    EXPECT_FALSE(has_part(out.package, "docProps/custom2.xml"));
    // The title in core2.xml gets the same warning as one in docProps/core.xml would, so the
    // warning does not depend on the part's usual name either.
    EXPECT_EQ(out.report.warnings.front(),
              "The title \"Offer\" is kept; check that it names no one who should not be named.");
}

TEST(ExtendedProperties, TheListOfHyperlinksGoes) {
    // The vector mixes a number, a path and an empty string. Only the path is of use in the
    // report, so the number 65 and the empty entry must not turn up there, while the whole HLinks
    // element goes from the part.
    const std::string app =
        "<Properties xmlns=\"e\" xmlns:vt=\"v\"><HLinks><vt:vector size=\"6\" baseType=\"variant\"><vt:variant>"
        "<vt:i4>65</vt:i4></vt:variant><vt:variant><vt:lpwstr>file:///C:\\Users\\ann\\a.xlsx</vt:lpwstr>"
        "</vt:variant><vt:variant><vt:lpwstr></vt:lpwstr></vt:variant></vt:vector></HLinks><Pages>1</Pages>"
        "</Properties>";
    const SanitizedPackage out = sanitized(make_package({{"docProps/app.xml", app}}));
    EXPECT_EQ(out.report.document_properties,
              (std::vector<RemovedProperty>{{"Hyperlinks", "file:///C:\\Users\\ann\\a.xlsx"}}));
    EXPECT_EQ(
        part_data(out.package, "docProps/app.xml"),
        std::string(testing::kDeclaration) + "<Properties xmlns=\"e\" xmlns:vt=\"v\"><Pages>1</Pages></Properties>");
}

// Core elements outside the usual ones (Dublin Core's contributor,
// publisher, rights and the rest) go under their own names, and the
// extended properties' titles of parts with the headings that count them.
TEST(Properties, ElementsOutsideTheTablesAndTheTitlesOfPartsGo) {
    // The empty dc:rights and the heading pairs are removed without a line in the report. The
    // title is kept, and the revision is already 1, so neither of these is listed.
    const SanitizedPackage out = sanitized(make_package({
        {"docProps/core.xml", kCoreHead + "<dc:title>Offer</dc:title><dc:contributor> Ann </dc:contributor>"
                                          "<dc:rights/><dcterms:dateSubmitted>2024</dcterms:dateSubmitted>"
                                          "<cp:revision>1</cp:revision></cp:coreProperties>"},
        {"docProps/app.xml",
         "<Properties xmlns=\"e\" xmlns:vt=\"v\"><HeadingPairs><vt:vector><vt:variant><vt:lpstr>Title</vt:lpstr>"
         "</vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector><vt:lpstr>Offer to Ann</vt:lpstr>"
         "</vt:vector></TitlesOfParts><Pages>1</Pages></Properties>"},
    }));
    // Elements without a label in the tables get one made from their own name: dateSubmitted
    // becomes "Date submitted". Values are trimmed here too, so " Ann " is listed as "Ann".
    EXPECT_EQ(out.report.document_properties,
              (std::vector<RemovedProperty>{
                  {"Contributor", "Ann"}, {"Date submitted", "2024"}, {"Titles of parts", "Offer to Ann"}}));
    EXPECT_EQ(part_data(out.package, "docProps/core.xml"),
              std::string(testing::kDeclaration) + kCoreHead +
                  "<dc:title>Offer</dc:title><cp:revision>1</cp:revision></cp:coreProperties>");
    // HeadingPairs has to go together with TitlesOfParts, because it describes and counts the
    // titles; left alone it would describe a list that is no longer there.
    EXPECT_EQ(
        part_data(out.package, "docProps/app.xml"),
        std::string(testing::kDeclaration) + "<Properties xmlns=\"e\" xmlns:vt=\"v\"><Pages>1</Pages></Properties>");
}

TEST(Signatures, TheSignatureItsLinksAndContentTypesGo) {
    // Common start of the two relationship types below: the package links to the origin part with
    // the ending origin, and the origin links to the signature with the ending signature.
    const std::string signature_rel = "http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/";
    // The signature part is reached only through the origin's own relationships, so removing what
    // the package links to directly would leave sig1.xml, and the name in its comment, behind. No
    // signature can remain valid anyway once the sanitizer has changed what it covers.
    Package package = make_package({
        {"[Content_Types].xml", content_types_xml("<Default Extension=\"sigs\" ContentType=\"application/"
                                                  "vnd.openxmlformats-package.digital-signature-origin\"/><Override "
                                                  "PartName=\"/_xmlsignatures/sig1.xml\" ContentType=\"application/"
                                                  "vnd.openxmlformats-package.digital-signature-xmlsignature+xml\"/>")},
        {"_rels/.rels",
         relationships_xml("<Relationship Id=\"rId9\" Type=\"" + signature_rel +
                           "origin\" Target=\"_xmlsignatures/origin.sigs\"/><Relationship Id=\"rId1\" "
                           "Type=\"" +
                           testing::relationship_type("officeDocument") + "\" Target=\"word/document.xml\"/>")},
        {"_xmlsignatures/origin.sigs", ""},
        {"_xmlsignatures/_rels/origin.sigs.rels",
         relationships_xml("<Relationship Id=\"rId1\" Type=\"" + signature_rel + "signature\" Target=\"sig1.xml\"/>")},
        {"_xmlsignatures/sig1.xml", "<Signature><SignatureComments>Approved by Ann</SignatureComments></Signature>"},
    });
    const SanitizedPackage out = sanitized(package);
    std::vector<std::string> names;
    for (const Part& part : out.package.parts) names.push_back(part.name);
    // Compares the full list, so a leftover relationship part of the origin would fail it too.
    // word/document.xml is not in the list given above; make_package supplies it.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
    EXPECT_EQ(part_data(out.package, "[Content_Types].xml").find("signature"), std::string::npos);
    EXPECT_EQ(part_data(out.package, "_rels/.rels").find("signature"), std::string::npos);
    // The signature takes up three parts, but the report has one warning for it as a whole.
    EXPECT_EQ(out.report.warnings, (std::vector<std::string>{"Removed the digital signature."}));
}

TEST(PrinterSettings, ThePartItsLinksAndReferencesGo) {
    // The link to the printer settings is held in three places: the content type, the relationship
    // and the w:printerSettings element in the section. The element has to go with the other two,
    // or its r:id would refer to a relationship that no longer exists.
    Package package = make_package({
        {"[Content_Types].xml",
         content_types_xml("<Default Extension=\"bin\" ContentType=\"application/"
                           "vnd.openxmlformats-officedocument.wordprocessingml.printerSettings\"/>")},
        {"word/document.xml",
         document_xml("<w:p/><w:sectPr><w:pgSz w:w=\"11906\"/><w:printerSettings r:id=\"rId4\"/></w:sectPr>")},
        {"word/_rels/document.xml.rels",
         relationships_xml("<Relationship Id=\"rId4\" Type=\"" + testing::relationship_type("printerSettings") +
                           "\" Target=\"printerSettings/printerSettings1.bin\"/><Relationship Id=\"rId5\" Type=\"" +
                           testing::relationship_type("styles") + "\" Target=\"styles.xml\"/>")},
        {"word/printerSettings/printerSettings1.bin", "\\\\PRINTSRV\\Legal"},
    });
    const SanitizedPackage out = sanitized(package);
    EXPECT_FALSE(has_part(out.package, "word/printerSettings/printerSettings1.bin"));
    EXPECT_EQ(part_data(out.package, "word/_rels/document.xml.rels").find("printerSettings"), std::string::npos);
    // The rewritten part begins with testing::kDeclaration. The expected text therefore takes the
    // same number of characters off the front of document_xml's output and puts that declaration
    // in their place. The page size must stay in the section.
    EXPECT_EQ(
        part_data(out.package, "word/document.xml"),
        std::string(testing::kDeclaration) +
            document_xml("<w:p/><w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr>").substr(testing::kDeclaration.size()));
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{"Removed the printer settings word/printerSettings/printerSettings1.bin, which "
                                        "name a printer and may name a user."}));
}

TEST(TreeOperations, CountAndRemoveAtAnyDepth) {
    // One b is a direct child of the root, one lies in c, and a third lies inside that second one.
    // The text t is a neighbour of the nested pair and must outlive their removal.
    auto root = parse_xml("<a><b/><c><b><b/></b>t</c><d/></a>");
    ASSERT_TRUE(root);
    constexpr std::array<std::string_view, 2> names = {"b", "a"};
    // The count includes the element it is given: three b elements and the root a make 4. An
    // element inside another that matches is counted as well.
    EXPECT_EQ(count_named(names, *root), 4u);
    // Works on what lies below the given element and not on that element itself, so a stays
    // although its name is in the list. Removing the outer b takes the inner one along, and c is
    // kept with its text.
    remove_elements_named(*root, names);
    std::string out;
    write_xml(*root, out);
    EXPECT_EQ(out, "<a><c>t</c><d/></a>");  // the element itself stays
}

}  // namespace
}  // namespace vantorel
