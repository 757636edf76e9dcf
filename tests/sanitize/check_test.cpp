// The final check for identifying data that remains.

#include <gtest/gtest.h>

#include "helpers.h"
#include "outputs/sanitize/check.h"

namespace vantorel {
namespace {

using testing::document_xml;
using testing::make_package;
using testing::xml_part;

// Feeds small in-memory packages to remaining_identifying_data and compares the returned list,
// wording and order included, with what is expected; two tests also go through sanitize_package,
// which turns leftover findings into an error. The helper below unwraps the result for the tests
// that expect a list, while the failure tests look at the result directly. Expected lists are
// exact, so a finding that is missing, added, reworded or moved breaks a test. Package-wide
// findings come first, then those of the single parts.
std::vector<std::string> remaining(const Package& package, const SanitizeOptions& options = {}) {
    auto result = remaining_identifying_data(package, options);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    // A failed check is recorded here with its error text, and the caller then compares against an
    // empty list.
    EXPECT_TRUE(result) << (result ? "" : result.error().to_string());
    return result ? *result : std::vector<std::string>{};
}

TEST(RemainingIdentifyingData, PackageLevelFindingsComeFirst) {
    // The comments part stands first in the package, yet its author names are expected last, after
    // the package-wide findings. Each name is listed once and sorted, so Bob, Ann, Ann gives Ann,
    // Bob. The name "Author" gives no finding, and neither do the comments themselves under
    // default options.
    const Package package = make_package({
        {"word/comments.xml",
         xml_part("w:comments",
                  "<w:comment w:author=\"Bob\"/><w:comment w:author=\"Ann\"/><w:comment w:author=\"Ann\"/>"
                  "<w:comment w:author=\"Author\"/>")},
        {"docProps/custom.xml", "<Properties/>"},
        {"customXml/item1.xml", "<a/>"},
        {"customXml/item2.xml", "<a/>"},
        {"docProps/core.xml",
         "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\"><dc:title>Named</dc:title><dc:creator> </dc:creator>"
         "<cp:lastModifiedBy>Ann</cp:lastModifiedBy><cp:lastModifiedBy>Ann</cp:lastModifiedBy><x><dc:creator>Ann"
         "</dc:creator></x></cp:coreProperties>"},
        {"docProps/app.xml", "<Properties xmlns=\"e\"><TotalTime>3</TotalTime></Properties>"},
    });
    // The two customXml items share one line, but the repeated lastModifiedBy is reported twice,
    // since properties are not merged. The title and the blank creator give nothing. The creator
    // nested in x is not reported as an author: only the outer element counts, under the name X.
    EXPECT_EQ(remaining(package), (std::vector<std::string>{
                                      "custom document properties (docProps/custom.xml)",
                                      "custom XML parts (customXml/)",
                                      "document property Last modified by",
                                      "document property Last modified by",
                                      // An element outside the table is a property too.
                                      "document property X",
                                      "document property Total editing time (minutes)",
                                      "author name \"Ann\" in word/comments.xml",
                                      "author name \"Bob\" in word/comments.xml",
                                  }));
}

TEST(RemainingIdentifyingData, MarkupFindingsPerPartSortedAndUnique) {
    // Each part holds a different mix of marks, some of them repeated. The rsidR and rsidP
    // attributes in the document give a single line, and an empty w:rsids element in the settings
    // is enough for a finding. The rsid attribute in the .rels part is there to show that such
    // parts are not searched for markup.
    const Package package = make_package({
        {"word/document.xml",
         document_xml("<w:p w:rsidR=\"1\"><w:ins w:author=\"Ann&#9;X\u0301\" w:date=\"d\"/></w:p><w:p w:rsidP=\"2\"/>"
                      "<w:p><w:r w:date=\"kept without author\"/><w:x w15:author=\"Author\" w:date=\"d\"/></w:p>")},
        {"word/settings.xml",
         xml_part("w:settings", "<w:rsids/><w:docVars><w:docVar/></w:docVars><w15:docId/><w:attachedTemplate/>")},
        {"word/people.xml", xml_part("w15:people", "<w15:person w15:author=\"\"><w15:presenceInfo/></w15:person>")},
        {"word/glossary/document.xml", document_xml("<w:p w16du:dateUtc=\"x\"/>")},
        {"word/styles.xml", xml_part("w:styles", "<w:style><w:rsid w:val=\"00FC693F\"/></w:style>")},
        {"word/_rels/document.xml.rels", "<Relationships><x w:rsidR=\"1\"/></Relationships>"},
    });
    EXPECT_EQ(remaining(package), (std::vector<std::string>{
                                      "author name \"Ann\\tX\\u{301}\" in word/document.xml",
                                      "change or comment timestamps in word/document.xml",
                                      "editing-session ids (rsid) in word/document.xml",
                                      "document ids in word/settings.xml",
                                      "document variables in word/settings.xml",
                                      "editing-session ids (rsid) in word/settings.xml",
                                      "the attached template in word/settings.xml",
                                      "account ids in the people list in word/people.xml",
                                      "author name \"\" in word/people.xml",
                                      "change or comment timestamps in word/glossary/document.xml",
                                      "editing-session ids (rsid) in word/styles.xml",
                                  }));
}

TEST(RemainingIdentifyingData, ChangesAndCommentsCountOnlyWhenAskedToGo) {
    // The insertion carries the name "Author", so no author finding can hide what the options do.
    // The document holds both an insertion and a comment, so each option has to pick out its own
    // kind.
    const Package package = make_package({
        {"word/document.xml", document_xml("<w:p><w:ins w:author=\"Author\"/><w:comment/></w:p>")},
        {"word/styles.xml", xml_part("w:styles", "<w:ins/>")},  // not a story
    });
    // With default options, changes and comments may stay in the result, so their presence is not
    // a finding.
    EXPECT_TRUE(remaining(package).empty());
    // Only the document is named: the insertion in the styles part is not counted.
    EXPECT_EQ(remaining(package, {.accept_changes = true}),
              (std::vector<std::string>{"tracked changes in word/document.xml"}));
    EXPECT_EQ(remaining(package, {.remove_comments = true}),
              (std::vector<std::string>{"comments in word/document.xml"}));
}

TEST(RemainingIdentifyingData, AnUnreadablePartEndsTheCheck) {
    // The root element is never closed, so parsing fails. The check then returns an error naming
    // the part instead of a list, because an unread part cannot be reported as having no findings.
    auto result = remaining_identifying_data(make_package({{"word/numbering.xml", "<w:numbering>"}}), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "cannot parse word/numbering.xml");
}

TEST(FinalCheck, RefusalListsEveryFindingOnItsOwnLine) {
    // A document variable outside the settings part is not removed, and the
    // check refuses the result.
    const Package package = make_package({
        {"word/document.xml", document_xml("<w:p><w:r><w:t>Text</w:t></w:r></w:p>")},
        {"word/extra.xml", xml_part("w:extra", "<w:docVars><w:docVar w:name=\"Client\" w:val=\"Acme\"/></w:docVars>")},
        {"word/glossary/document.xml", xml_part("w:glossaryDocument", "<w:attachedTemplate/>")},
    });
    auto result = sanitize_package(package, {});
    ASSERT_FALSE(result);
    // One heading line, then an indented dash line for each finding, in package order and with no
    // newline at the end.
    EXPECT_EQ(result.error().to_string(),
              "the sanitized document still contains identifying data, so nothing was written:\n"
              "  - document variables in word/extra.xml\n"
              "  - the attached template in word/glossary/document.xml");
}

// Stories stored outside "word/" are checked where they are: one found by
// its content type, one only by the main part's relationship.
TEST(RemainingIdentifyingData, StoriesOutsideTheWordFolder) {
    // The header is declared as a story by an Override with its content type. The footer's
    // relationship target is relative to the folder of the main document, so ../notes/footer.xml
    // taken from word/ leads to notes/footer.xml.
    const Package package = make_package({
        {"[Content_Types].xml",
         testing::content_types_xml("<Override PartName=\"/parts/header9.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>")},
        {"word/_rels/document.xml.rels",
         testing::relationships_xml("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                                    "officeDocument/2006/relationships/footer\" Target=\"../notes/footer.xml\"/>")},
        {"parts/header9.xml", xml_part("w:hdr",
                                       "<w:p><w:ins w:author=\"Ann\" w:date=\"d\"><w:r><w:t>x</w:t></w:r></w:ins></w:p>"
                                       "<w:docVars><w:docVar w:name=\"Client\" w:val=\"Acme\"/></w:docVars>")},
        {"notes/footer.xml", xml_part("w:ftr", "<w:p w:rsidR=\"00A1\"><w:del><w:r/></w:del></w:p>")},
    });
    // An insertion and a deletion both count as tracked changes. The deletion has no author or
    // date, so the footer adds only its rsid and the change itself.
    EXPECT_EQ(remaining(package, {.accept_changes = true}),
              (std::vector<std::string>{
                  "author name \"Ann\" in parts/header9.xml", "change or comment timestamps in parts/header9.xml",
                  "document variables in parts/header9.xml", "tracked changes in parts/header9.xml",
                  "editing-session ids (rsid) in notes/footer.xml", "tracked changes in notes/footer.xml"}));
    // The run cleans both, but a variable outside the settings part stays,
    // and the final check refuses it there.
    auto result = sanitize_package(package, {.accept_changes = true});
    ASSERT_FALSE(result);
    // Of the six findings above only the variable is left, which shows that the author, the dates,
    // the changes and the rsid were removed from both parts outside word/.
    EXPECT_EQ(result.error().to_string(),
              "the sanitized document still contains identifying data, so nothing was written:\n"
              "  - document variables in parts/header9.xml");
}

TEST(RemainingIdentifyingData, PartsFoundByWhatTheyAre) {
    // The core properties have an unusual path and are declared only through the content type of
    // their psmdcp extension. The CustomXML folder differs in letter case from the usual customXml
    // and must still be recognised.
    const Package package = make_package({
        {"[Content_Types].xml",
         testing::content_types_xml("<Default Extension=\"psmdcp\" "
                                    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                                    "<Override PartName=\"/_xmlsignatures/sig1.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-package.digital-signature-xmlsignature+xml\"/>")},
        {"package/services/metadata/core-properties/1.psmdcp",
         "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\"><dc:creator>Ann</dc:creator></cp:coreProperties>"},
        {"CustomXML/item1.xml", "<a/>"},
        {"_xmlsignatures/sig1.xml", "<Signature/>"},
        {"docProps/app.xml", "<Properties xmlns=\"e\"><HLinks>file:///C:/a</HLinks></Properties>"},
    });
    // The core properties part comes first in the package, yet its finding follows those for
    // custom XML and the signature: package-wide findings have a fixed order of kinds. The folder
    // is reported in its usual spelling, and the HLinks element under the readable label
    // Hyperlinks.
    EXPECT_EQ(remaining(package),
              (std::vector<std::string>{"custom XML parts (customXml/)", "a digital signature (_xmlsignatures/)",
                                        "document property Author", "document property Hyperlinks"}));
}

}  // namespace
}  // namespace vantorel
