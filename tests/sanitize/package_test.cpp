// The pass over the document's parts: authors, dates, initials, ids, the
// people list, comments, tracked changes, picture descriptions, warnings.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "helpers.h"
#include "outputs/sanitize/check.h"
#include "outputs/sanitize/package_pass.h"
#include "support/base/text_rules.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

using testing::document_xml;
using testing::make_package;
using testing::part_data;
using testing::relationships_xml;
using testing::sanitized;
using testing::xml_part;

// Ben's insertion and deletion make two tracked changes by one author. The two rsid attributes and
// the UTC date make three revision ids. Comment 0 is referred to from two runs, one holding
// nothing but its style and the reference, the other also holding "tail", so removing comments
// must treat the two runs differently. The tests below rely on these counts, so a change to this
// markup changes their expected numbers.
const std::string kReviewed = document_xml(
    "<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00B2\"><w:commentRangeStart w:id=\"0\"/>"
    "<w:ins w:id=\"1\" w:author=\"Ben Reviewer\" w:date=\"2024-01-02T03:04:05Z\" "
    "w16du:dateUtc=\"2024-01-02T03:04:05Z\">"
    "<w:r><w:t>new </w:t></w:r></w:ins>"
    "<w:r><w:t>kept</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
    "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"0\"/></w:r>"
    "<w:r><w:t>tail</w:t><w:commentReference w:id=\"0\"/></w:r>"
    "<w:del w:id=\"2\" w:author=\"Ben Reviewer\" w:date=\"2024-01-02T03:04:05Z\"><w:r><w:delText> "
    "old</w:delText></w:r></w:del>"
    "</w:p>");
// The comment's author differs from the author of the tracked changes, so a report that names both
// has gathered names from two parts. The initials "AO" must follow the new author too, or they
// would still point to the old one.
const std::string kComments =
    xml_part("w:comments",
             "<w:comment w:id=\"0\" w:author=\"Ann Other\" w:date=\"2024-01-03T00:00:00Z\" w:initials=\"AO\">"
             "<w:p><w:r><w:t>Why?</w:t></w:r></w:p></w:comment>");

// Builds a new package on each call, so a test may sanitize it with its own options without
// touching what another test sees.
Package reviewed() { return make_package({{"word/document.xml", kReviewed}, {"word/comments.xml", kComments}}); }

// With default options nothing is taken out: the changes and the comment stay, and just their
// attribution is rewritten to "Author", the default name. The report is checked first, then the
// parts are read again from the returned package, so what is reported and what is written must
// agree.
TEST(SanitizePackage, KeptChangesAndCommentsAreAttributedToTheAuthor) {
    const SanitizedPackage out = sanitized(reviewed());
    const SanitizeReport& report = out.report;
    // Vector equality makes the order part of the check. Ann comes first although her comment
    // stands in the second part, and Ben, who made two changes, is listed once.
    EXPECT_EQ(report.authors_replaced, (std::vector<std::string>{"Ann Other", "Ben Reviewer"}));
    // One insertion plus one deletion. The count is of changes found; whether they were accepted
    // is told by the separate flag below.
    EXPECT_EQ(report.tracked_changes, 2u);
    EXPECT_EQ(report.comments, 1u);
    EXPECT_FALSE(report.tracked_changes_accepted);
    EXPECT_FALSE(report.comments_removed);
    EXPECT_EQ(report.revision_ids, 3u);  // two rsid attributes and one UTC date
    // Both the wording and the order of the warnings are checked, so a new warning raised for this
    // package fails the test even if these two are still given.
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{
                  "2 tracked change(s) are kept, now by \"Author\"; the text they delete is still in the document.",
                  "1 comment(s) are kept, now by \"Author\"; their text may still name people."}));

    // The ASSERT stops the test when the part cannot be read, since the result is dereferenced on
    // the next lines.
    auto document = read_xml_part(out.package, "word/document.xml");
    ASSERT_TRUE(document);
    const XmlElement* insertion = find_element(*document, "w:ins");
    ASSERT_NE(insertion, nullptr);
    // Comparing the whole attribute list, not just the author, also proves that w:date and
    // w16du:dateUtc are gone and that the change keeps its id.
    EXPECT_EQ(insertion->attributes, (std::vector<XmlAttribute>{{"w:id", "1"}, {"w:author", "Author"}}));
    auto comments = read_xml_part(out.package, "word/comments.xml");
    ASSERT_TRUE(comments);
    const XmlElement* comment = find_element(*comments, "w:comment");
    ASSERT_NE(comment, nullptr);
    // The initials are rewritten, not dropped: "AO" becomes "A", from the first letter of
    // "Author". The date goes, as it does on a tracked change.
    EXPECT_EQ(comment->attributes,
              (std::vector<XmlAttribute>{{"w:id", "0"}, {"w:author", "Author"}, {"w:initials", "A"}}));
}

// The counts must be the same as when everything is kept, so they have to be taken before the
// changes are accepted and the comments removed. The two flags then say what was done, and the
// warnings about kept material must not appear.
TEST(SanitizePackage, AcceptingAndRemovingCountWhatWasThere) {
    const SanitizedPackage out =
        sanitized(reviewed(), {.author = "Author", .accept_changes = true, .remove_comments = true});
    const SanitizeReport& report = out.report;
    EXPECT_EQ(report.tracked_changes, 2u);
    EXPECT_EQ(report.comments, 1u);
    EXPECT_TRUE(report.tracked_changes_accepted);
    EXPECT_TRUE(report.comments_removed);
    EXPECT_TRUE(report.warnings.empty());

    auto document = read_xml_part(out.package, "word/document.xml");
    ASSERT_TRUE(document);
    std::string body;
    // Writing out just the body leaves the root's attributes out of the comparison. In the text,
    // the insertion gives way to its run, the deletion goes with its content, and the rsid
    // attributes and both comment range markers are gone.
    write_xml(*child(*document, "w:body"), body);
    // The reference-only run is gone; the one with text keeps its text.
    EXPECT_EQ(body,
              "<w:body><w:p><w:r><w:t>new </w:t></w:r><w:r><w:t>kept</w:t></w:r><w:r><w:t>tail</w:t></w:r>"
              "</w:p></w:body>");
    // The comments part itself is not dropped. Its root stays with its attributes and no children,
    // so the part can still be read as XML.
    auto comments = read_xml_part(out.package, "word/comments.xml");
    ASSERT_TRUE(comments);
    EXPECT_TRUE(comments->children.empty());
    EXPECT_FALSE(comments->attributes.empty());
}

// Accepting a row that was inserted and then deleted empties its table: the
// table goes, as in Word, and its bookmark moves to the next paragraph.
TEST(SanitizePackage, AcceptingRemovesATableItEmpties) {
    // The row is marked both inserted and deleted. Accepting the insertion alone would keep it, so
    // it is the deletion that decides. The bookmark's start and end stand beside the row, not in
    // it, and so must outlive both the row and the table.
    const Package package =
        make_package({{"word/document.xml", document_xml("<w:tbl><w:tblPr/><w:bookmarkStart w:id=\"5\" w:name=\"b\"/>"
                                                         "<w:tr><w:trPr><w:ins w:id=\"1\" w:author=\"Ben\"/>"
                                                         "<w:del w:id=\"2\" w:author=\"Ben\"/></w:trPr><w:tc><w:p>"
                                                         "<w:r><w:t>draft</w:t></w:r></w:p></w:tc></w:tr>"
                                                         "<w:bookmarkEnd w:id=\"5\"/></w:tbl>"
                                                         "<w:p><w:r><w:t>after</w:t></w:r></w:p>")}});
    // Just the changes are accepted here; remove_comments keeps its default.
    const SanitizedPackage out = sanitized(package, {.author = "Author", .accept_changes = true});
    auto document = read_xml_part(out.package, "word/document.xml");
    ASSERT_TRUE(document);
    std::string body;
    write_xml(*child(*document, "w:body"), body);
    // Both ends of the bookmark land ahead of the next paragraph's run, start before end, so the
    // bookmark now spans no text. Its id stays 5, which keeps the two ends paired, while its name
    // changes.
    EXPECT_EQ(body,
              // The bookmark, which nothing refers to, gets a name of Word's kind.
              "<w:body><w:p><w:bookmarkStart w:id=\"5\" w:name=\"Bookmark1\"/><w:bookmarkEnd w:id=\"5\"/>"
              "<w:r><w:t>after</w:t></w:r></w:p></w:body>");
}

// Covers both sides of the rule for the name: one made of blanks alone is refused before a package
// is returned, and any other is written as given, with its outer blanks, while the initials are
// worked out from its words.
TEST(SanitizePackage, TheAuthorIsUsedAsGivenAndMayNotBeBlank) {
    // U+3000 is the ideographic space. It has to count as blank like the ASCII space and the tab,
    // so a test for ASCII blanks alone would let the third value through.
    for (const char* blank : {"", "  ", "\t\u3000"}) {
        // Calls sanitize_package itself and not the sanitized helper, because here the error is
        // the result that is looked at.
        auto result = sanitize_package(reviewed(), {.author = blank});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().to_string(), "the replacement author name may not be empty");
    }
    // The blanks around the name stay in w:author but must not reach the initials: " counsel "
    // gives "C", the first letter of its one word, upper-cased.
    const SanitizedPackage out = sanitized(reviewed(), {.author = " counsel "});
    auto comments = read_xml_part(out.package, "word/comments.xml");
    ASSERT_TRUE(comments);
    const XmlElement* comment = find_element(*comments, "w:comment");
    EXPECT_EQ(attr(*comment, "w:author"), " counsel ");
    EXPECT_EQ(attr(*comment, "w:initials"), "C");
    // A no-break space parts words just as an ordinary one does, so "legal" and "team" give "LT".
    // Splitting at ASCII blanks alone would see one word and give "L".
    auto team = read_xml_part(sanitized(reviewed(), {.author = "legal\u00a0team"}).package, "word/comments.xml");
    ASSERT_TRUE(team);
    EXPECT_EQ(attr(*find_element(*team, "w:comment"), "w:initials"), "LT");
}

// The change already carries the name that the defaults would write, so nothing is replaced and
// the report must not list "Author" as a person who was found.
TEST(SanitizePackage, ChangesByTheAuthorAreNotReportedAsReplaced) {
    const Package package =
        make_package({{"word/document.xml", document_xml("<w:p><w:ins w:id=\"1\" w:author=\"Author\"><w:r><w:t>a</w:t>"
                                                         "</w:r></w:ins></w:p>")}});
    EXPECT_TRUE(sanitized(package).report.authors_replaced.empty());
}

// In the styles part an editing session id is an element of its own, w:rsid, where in the text it
// is an attribute. Both forms have to go.
TEST(SanitizePackage, StyleEditingSessionIdsGo) {
    const std::string styles = xml_part("w:styles",
                                        "<w:style w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                                        "<w:rsid w:val=\"00FC693F\"/></w:style>");
    const SanitizedPackage out = sanitized(make_package({{"word/styles.xml", styles}}));
    // The element adds to the same counter as the rsid attributes and UTC dates in the text.
    EXPECT_EQ(out.report.revision_ids, 1u);
    // The whole part is compared, so removing the id may leave no empty element or stray blank
    // behind in the style.
    EXPECT_EQ(part_data(out.package, "word/styles.xml"),
              xml_part("w:styles", "<w:style w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"));
}

// A w:date attribute is taken for the time of a change or comment when its element also has
// w:author. Elsewhere the same attribute may be content and has to stay.
TEST(SanitizePackage, DatesGoOnlyWithAnAuthor) {
    // w:temporary carries w:date without w:author, which is the case checked below. The content
    // control's own date uses another attribute, w:fullDate.
    const Package package = make_package(
        {{"word/document.xml", document_xml("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:sdt><w:sdtPr>"
                                            "<w:date w:fullDate=\"2024-01-01\"/><w:temporary w:date=\"d\"/>"
                                            "</w:sdtPr></w:sdt>")}});
    const std::string document = part_data(sanitized(package).package, "word/document.xml");
    EXPECT_NE(document.find("<w:temporary w:date=\"d\"/>"), std::string::npos);
}

// Each value is put both in a description and in a title, on two kinds of picture element, so one
// rule is seen to cover both attributes and both elements.
TEST(SanitizePackage, FileNamesInPictureDescriptions) {
    struct Case {
        const char* value;
        bool removed;
    };
    // A path, a bare name with an extension in capitals, and a file: address with blanks around it
    // count as file names. "photo.jpg." does not, because it ends in a dot and not in the
    // extension. The empty value names nothing and stays.
    const Case cases[] = {
        {"C:\\Users\\ann\\Pictures\\IMG_0042.jpg", true},
        {"IMG_0042.PNG", true},
        {" file:///tmp/a ", true},
        {"A red square", false},
        {"", false},
        {"photo.jpg.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string descr;
        // Escaping first keeps the built markup well formed whatever value a new row holds.
        escape_attr_value(c.value, descr);
        const Package package = make_package(
            {{"word/document.xml",
              document_xml("<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Picture 1\" descr=\"" + descr +
                           "\"/><pic:cNvPr id=\"0\" title=\"" + descr + "\"/></wp:inline></w:drawing></w:r></w:p>")}});
        const SanitizedPackage out = sanitized(package);
        // One count per attribute, not per picture: descr on the first element and title on the
        // second make 2.
        EXPECT_EQ(out.report.image_file_names, c.removed ? 2u : 0u);
        auto document = read_xml_part(out.package, "word/document.xml");
        ASSERT_TRUE(document);
        // The test is whether the attribute is there at all. A file name must take its attribute
        // with it and not leave an empty one, while the row whose value is empty to begin with
        // must keep its attribute.
        EXPECT_EQ(attr(*find_element(*document, "wp:docPr"), "descr").has_value(), !c.removed);
        EXPECT_EQ(attr(*find_element(*document, "pic:cNvPr"), "title").has_value(), !c.removed);
        // "Picture 1" is a name of Word's kind, so it stays even when the description beside it
        // goes.
        EXPECT_EQ(attr(*find_element(*document, "wp:docPr"), "name"), "Picture 1");
    }
}

// Neither person listed is the new author, so both are reported as replaced. The part ends with
// one entry where there were two, as both would now carry the same name.
TEST(SanitizePackage, PeopleListKeepsOnlyTheAuthor) {
    const Package package =
        make_package({{"word/people.xml",
                       xml_part("w15:people",
                                "<w15:person w15:author=\"Ann Other\"><w15:presenceInfo w15:providerId=\"AD\" "
                                "w15:userId=\"S-1-5\"/></w15:person><w15:person w15:author=\"Ben Reviewer\"/>")}});
    const SanitizedPackage out = sanitized(package);
    EXPECT_EQ(out.report.authors_replaced, (std::vector<std::string>{"Ann Other", "Ben Reviewer"}));
    auto people = read_xml_part(out.package, "word/people.xml");
    ASSERT_TRUE(people);
    ASSERT_EQ(people->children.size(), 1u);
    // Comparing the whole element shows that the presence data, with its provider and user id,
    // went along with the name. An entry that was renamed but kept its w15:presenceInfo would fail
    // here.
    EXPECT_EQ(people->children[0].element(), with_attr(new_element("w15:person"), "w15:author", "Author"));
}

// An external link's relationship.
std::string external(std::string_view id, std::string_view target) {
    // The id and target go into the markup as given, so a target may hold no ampersand, angle
    // bracket or double quote unless already escaped. TargetMode="External" marks the target as an
    // address outside the package and not the name of a part.
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + testing::relationship_type("hyperlink") +
           "\" Target=\"" + std::string(target) + "\" TargetMode=\"External\"/>";
}

// Gathers what the sanitizer keeps and can merely warn about, in several parts at once, to check
// how the warnings are counted, ordered and merged.
TEST(SanitizePackage, HiddenTextEmbeddingsLinksAndMailMergeAreWarned) {
    // The hidden runs use both forms of the switch, w:vanish with the value 1 and w:vanish with no
    // value. Among the links, rId3 is a bare "C:", rId4 a web address and rId5 a local-looking
    // target without TargetMode, and none of these is told. rId6 repeats the target of rId1, and
    // the pair gives one warning.
    const Package package = make_package({
        {"word/document.xml",
         document_xml("<w:p><w:r><w:rPr><w:vanish w:val=\"1\"/></w:rPr><w:t>secret</w:t></w:r><w:r>"
                      "<w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
                      testing::links_to({"rId1", "rId2", "rId3", "rId4", "rId5", "rId6"}))},
        {"word/header1.xml", xml_part("w:hdr", "<w:p><w:r><w:rPr><w:b/><w:vanish/></w:rPr><w:t>h</w:t></w:r></w:p>")},
        {"word/footnotes.xml", xml_part("w:footnotes",
                                        "<w:footnote w:id=\"1\"><w:p><w:r><w:rPr><w:vanish/></w:rPr>"
                                        "</w:r></w:p></w:footnote>")},
        {"word/embeddings/oleObject1.bin", "ole"},
        {"word/settings.xml", xml_part("w:settings", "<w:mailMerge><w:dataSource r:id=\"rId9\"/></w:mailMerge>")},
        {"word/_rels/document.xml.rels",
         relationships_xml(external("rId1", "\\\\server\\share\\a.docx") +
                           external("rId2", "file:///C:/Users/ann/a.docx") + external("rId3", "C:") +
                           external("rId4", "https://example.com/") + "<Relationship Id=\"rId5\" Type=\"" +
                           testing::relationship_type("hyperlink") + "\" Target=\"C:/internal.xml\"/>" +
                           external("rId6", "\\\\server\\share\\a.docx"))},
    });
    // The two hidden runs counted are "secret" and "h"; the footnote's run has no text. A total
    // comes before the places it covers, and the embedded file likewise gets a count and then a
    // line of its own. The file: link is told twice, once as a local path and once with the part
    // it stands in.
    EXPECT_EQ(sanitized(package).report.warnings,
              (std::vector<std::string>{
                  "2 run(s) of hidden text remain; Word does not show them but they are in the document.",
                  // Where each stands, with its text; the footnote's run hides nothing.
                  "The hidden text in word/document.xml is kept: \"secret\"; Word shows it only when asked to show "
                  "hidden text.",
                  "The hidden text in word/header1.xml is kept: \"h\"; Word shows it only when asked to show hidden "
                  "text.",
                  "1 embedded file(s) (word/embeddings/) keep their own metadata.",
                  "The embedded file word/embeddings/oleObject1.bin is kept with its own metadata (authors, paths, "
                  "comments); check it before sharing the document.",
                  "A link points to a local or network path, which may name a user or server: "
                  "\\\\server\\share\\a.docx",
                  "A link points to a local or network path, which may name a user or server: "
                  "file:///C:/Users/ann/a.docx",
                  "The link in word/document.xml to file:///C:/Users/ann/a.docx is kept, as the link would not work "
                  "without it; check that it names no one who should not be named.",
                  "The mail merge settings are kept; their data source path may name a user or server."}));
}

// A part in which nothing has to change must come back byte for byte, not parsed and written anew,
// which could alter its layout without need.
TEST(SanitizePackage, UnchangedPartsKeepTheirBytes) {
    // The newline after the w:font element is part of what is compared.
    const std::string fonts = xml_part("w:fonts", "<w:font w:name=\"Calibri\"/>\n");
    const SanitizedPackage out = sanitized(make_package({{"word/fontTable.xml", fonts}}));
    EXPECT_EQ(part_data(out.package, "word/fontTable.xml"), fonts);
    // The caller's package is not touched, and what is returned was read back.
    auto again = read_package(out.bytes);
    ASSERT_TRUE(again);
    // The bytes and the package in the result must describe the same document. Reading the bytes
    // and comparing the whole package shows that a caller may use either one.
    EXPECT_EQ(*again, out.package);
}

// A part that cannot be read stops the whole run with an error that names it. Passing it through
// unread would return a document in which nobody had looked for names.
TEST(SanitizePackage, PartsThatCannotBeRead) {
    struct Case {
        std::string_view name;
        std::string data;
        std::string message;
    };
    // The first and third rows lack a closing tag. The second is well formed but holds the byte
    // FF, which cannot occur in UTF-8, and it gets a message of its own, not the one for a parse
    // failure. The third shows that relationship parts are held to the same rule.
    const Case cases[] = {
        {"word/styles.xml", "<w:styles>", "cannot parse word/styles.xml"},
        {"word/styles.xml", "<a>\xff</a>", "word/styles.xml is not UTF-8"},
        {"word/_rels/document.xml.rels", "<Relationships>", "cannot parse word/_rels/document.xml.rels"},
    };
    for (const Case& c : cases) {
        auto result = sanitize_package(make_package({{c.name, c.data}}), {});
        ASSERT_FALSE(result);
        // Just the message is compared here, where the other tests of failures compare the full
        // text from to_string().
        EXPECT_EQ(result.error().message(), c.message);
    }
    // Built by hand, because make_package is the helper for Word documents. The single part under
    // ppt/ is enough for the error to name the kind of file.
    Package presentation;
    presentation.parts.push_back({"ppt/presentation.xml", "<p:presentation/>"});
    auto result = sanitize_package(presentation, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "sanitize works on Word documents, and this is a PowerPoint presentation");
}

// The meaning of a name in XML lies in its namespace, not in its prefix. Each row gives a part
// with unusual prefixes and states what must come back: the same bytes, a cleaned part that still
// uses its own prefixes, or a refusal.
TEST(SanitizePackage, NamesAreReadByNamespaceAndWrittenBackWithTheirOwnPrefixes) {
    struct Case {
        const char* what;
        std::string_view name;
        std::string data;
        std::string expected;  // the part afterwards, or the refusal
        // The default lets the rows that succeed leave this out; the last row sets it, and its
        // expected text is then read as the error.
        bool refused = false;
    };
    // This URI and the strict one further down are the two namespaces for the main Word
    // vocabulary. The reader gives both the prefix "w", which is why a part that uses names from
    // both is refused in the last row.
    const std::string main_uri = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string rels_uri = "http://schemas.openxmlformats.org/package/2006/relationships";
    const std::string w14_uri = "http://schemas.microsoft.com/office/word/2010/wordml";
    const std::string strict_uri = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    const std::string drawing_uri = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string template_type = testing::relationship_type("attachedTemplate");
    // A part that was cleaned is written anew and starts with this declaration; one that was left
    // alone keeps its bytes and so has none. In the rows below, the declaration in the expected
    // text therefore tells which of the two happened.
    const std::string decl(testing::kDeclaration);
    // In the second row x:rsidR and x:date go, and x:author becomes "Author", all under the prefix
    // "x". In the row with two prefixes for one namespace, o:author comes back as w:author, so the
    // prefix of a single name may change while its meaning does not.
    const Case cases[] = {
        {"a converter's prefix in a part that needs nothing", "word/webSettings.xml",
         "<ns0:webSettings xmlns:ns0=\"" + main_uri + "\"><ns0:optimizeForBrowser/></ns0:webSettings>",
         "<ns0:webSettings xmlns:ns0=\"" + main_uri + "\"><ns0:optimizeForBrowser/></ns0:webSettings>"},
        {"a cleaned part keeps its prefix", "word/document.xml",
         "<x:document xmlns:x=\"" + main_uri +
             "\"><x:body><x:p x:rsidR=\"00A1\"><x:ins x:author=\"Ann\" x:date=\"2024\"/></x:p></x:body></x:document>",
         decl + "<x:document xmlns:x=\"" + main_uri +
             "\"><x:body><x:p><x:ins x:author=\"Author\"/></x:p></x:body></x:document>"},
        {"the default namespace", "word/webSettings.xml",
         "<webSettings xmlns=\"" + main_uri + "\" xmlns:a=\"" + drawing_uri + "\"><optimizeForBrowser/></webSettings>",
         "<webSettings xmlns=\"" + main_uri + "\" xmlns:a=\"" + drawing_uri + "\"><optimizeForBrowser/></webSettings>"},
        {"relationships under a prefix", "word/_rels/settings.xml.rels",
         "<p:Relationships xmlns:p=\"" + rels_uri + "\"><p:Relationship Id=\"rId1\" Type=\"" + template_type +
             "\" Target=\"x\"/></p:Relationships>",
         "<p:Relationships xmlns:p=\"" + rels_uri + "\"><p:Relationship Id=\"rId1\" Type=\"" + template_type +
             "\" Target=\"x\"/></p:Relationships>"},
        // Either prefix stands for the namespace: the name keeps the same meaning.
        {"two prefixes for one namespace, cleaned", "word/comments.xml",
         "<w:comments xmlns:w=\"" + main_uri + "\" xmlns:o=\"" + main_uri +
             "\"><w:comment w:id=\"0\" o:author=\"Ann\"/></w:comments>",
         decl + "<w:comments xmlns:w=\"" + main_uri + "\" xmlns:o=\"" + main_uri +
             "\"><w:comment w:id=\"0\" w:author=\"Author\"/></w:comments>"},
        // "w14" and "wp14" mean namespaces of the part's own; Word's are written
        // with other prefixes. Neither is taken for the other: Word's ids are
        // renumbered, and the part's own names, which no reader knows, go.
        {"Word's prefixes for other namespaces", "word/document.xml",
         "<w:document xmlns:w=\"" + main_uri + "\" xmlns:w14=\"urn:own\" xmlns:wp14=\"urn:own2\" xmlns:x14=\"" +
             w14_uri +
             "\"><w:body><w:p x14:paraId=\"7A7A7A7A\" w14:paraId=\"own\"><w14:paraId/>"
             "<w:ins w:author=\"Ann\" wp14:editId=\"own\"/></w:p></w:body></w:document>",
         decl + "<w:document xmlns:w=\"" + main_uri + "\" xmlns:x14=\"" + w14_uri +
             "\"><w:body><w:p x14:paraId=\"00000001\"><w:ins w:author=\"Author\"/></w:p></w:body></w:document>"},
        // Names of two namespaces read as one could not be told apart again.
        {"two namespaces under one prefix read", "word/document.xml",
         "<w:document xmlns:w=\"" + main_uri + "\" xmlns:s=\"" + strict_uri +
             "\"><w:body><s:p><w:ins w:author=\"Ann\"/></s:p></w:body></w:document>",
         "word/document.xml writes names of both " + main_uri + " and " + strict_uri +
             ", which the sanitizer reads as one, so it cannot clean this document",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The comments are those the text refers to.
        const std::string text = document_xml("<w:p><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>");
        // A row about another part gets a document that refers to comment 0. A row about the
        // document itself is packed alone, or the package would hold word/document.xml twice.
        auto result = sanitize_package(c.name == "word/document.xml"
                                           ? make_package({{c.name, c.data}})
                                           : make_package({{c.name, c.data}, {"word/document.xml", text}}),
                                       {});
        // A refused row has no package to look at, so it checks the error text and goes on to the
        // next row.
        if (c.refused) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().to_string(), c.expected);
            continue;
        }
        // A failed ASSERT leaves the whole test and not just this row, so the error is printed
        // with it; the rows after it are then not tried.
        ASSERT_TRUE(result) << result.error().to_string();
        EXPECT_EQ(part_data(result->package, c.name), c.expected);
    }
    // Names under another prefix are seen by the final check as well.
    const std::string hidden =
        "<ns0:comments xmlns:ns0=\"" + main_uri + "\"><ns0:comment ns0:author=\"Ann\"/></ns0:comments>";
    // The final check is called directly on a package that was not sanitized. It finds the author
    // under the prefix "ns0" and reports the name and the part, which it could not do if it
    // searched for the text "w:author".
    auto remaining = remaining_identifying_data(make_package({{"word/comments.xml", hidden}}), {});
    ASSERT_TRUE(remaining);
    EXPECT_EQ(*remaining, (std::vector<std::string>{"author name \"Ann\" in word/comments.xml"}));
}

// Names, descriptions, titles and the older VML attributes are treated in different ways: a name
// that is a file name is replaced, since the element goes on having a name, while a descr, title
// or alt that is one is removed.
TEST(SanitizePackage, PictureNamesVmlTitlesAndAltTextsThatNameFiles) {
    // In this namespace too the element is called cNvPr, and its descr has to be cleaned like that
    // of a pic:cNvPr. The part declares the prefix on the element itself, not on the root.
    constexpr std::string_view kShapes = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
    const Package package = make_package(
        {{"word/document.xml", document_xml("<w:p><w:r><w:drawing><wp:inline>"
                                            "<wp:docPr id=\"3\" name=\"C:\\Users\\ann\\Pictures\\IMG_0001.JPG\"/>"
                                            "<pic:cNvPr id=\"0\" name=\"Ann Other.jpg\"/>"
                                            "<wps:cNvPr xmlns:wps=\"" +
                                            std::string(kShapes) +
                                            "\" id=\"4\" name=\"Shape 4\" descr=\"scan.pdf\"/>"
                                            "<wp:docPr id=\"5\" name=\"Picture 5\" descr=\"A chart of sales\"/>"
                                            "<wp:docPr id=\"6\" name=\"/home/ann/photo\" title=\"~/photo\"/>"
                                            "</wp:inline></w:drawing>"
                                            "<w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                                            "xmlns:o=\"urn:schemas-microsoft-com:office:office\" alt=\"C:/x/y\">"
                                            "<v:imagedata r:id=\"rId1\" o:title=\"ann holiday\"/></v:shape>"
                                            "<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" alt=\"Company logo\">"
                                            "<v:imagedata r:id=\"rId1\"/></v:shape></w:pict></w:r></w:p>")}});
    const SanitizedPackage out = sanitized(package);
    // The seven are the names with ids 3, 0 and 6, the description "scan.pdf", the title
    // "~/photo", the alt text "C:/x/y" and the o:title "ann holiday". The last has neither a path
    // nor an extension and still counts, as it stands on the image data of a VML shape.
    EXPECT_EQ(out.report.image_file_names, 7u);
    auto document = read_xml_part(out.package, "word/document.xml");
    ASSERT_TRUE(document);
    std::string body;
    // The new names are built from the element's own id, so 3, 0 and 6 give "Picture 3", "Picture
    // 0" and "Picture 6". "Shape 4", "A chart of sales" and "Company logo" name no file and stay.
    write_xml(*child(*document, "w:body"), body);
    EXPECT_EQ(
        body,
        "<w:body><w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"3\" name=\"Picture 3\"/>"
        "<pic:cNvPr id=\"0\" name=\"Picture 0\"/><wps:cNvPr xmlns:wps=\"" +
            std::string(kShapes) +
            "\" id=\"4\" name=\"Shape 4\"/>"
            "<wp:docPr id=\"5\" name=\"Picture 5\" descr=\"A chart of sales\"/><wp:docPr id=\"6\" name=\"Picture 6\"/>"
            "</wp:inline></w:drawing><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
            "xmlns:o=\"urn:schemas-microsoft-com:office:office\"><v:imagedata r:id=\"rId1\"/></v:shape>"
            "<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" alt=\"Company logo\"><v:imagedata r:id=\"rId1\"/>"
            "</v:shape></w:pict></w:r></w:p></w:body>");
}

// A name that does not look like a file can still tell something, so a drawing keeps its name just
// when it has the form Word gives. Such replacements are told in a warning of their own and not
// counted among the file names.
TEST(SanitizePackage, DrawingNamesNotOfWordsKindAreReplaced) {
    struct Case {
        const char* name;
        const char* after;
    };
    // A word, a blank and a number are not enough: "DSC 0042" has that form and goes, while
    // "Grafik 0" stays. "Image1" goes for want of the blank. The name that is a single blank is
    // left alone.
    const Case cases[] = {
        // Word's own names, in any language, stay.
        {"Picture 3", "Picture 3"},
        {"Text Box 12", "Text Box 12"},
        {"Freeform: Shape 5", "Freeform: Shape 5"},
        {"Grafik 0", "Grafik 0"},
        {"\xE5\x9B\xB3 2", "\xE5\x9B\xB3 2"},
        {" ", " "},
        // A camera's file name, with or without its extension, and names someone gave.
        {"IMG_2041", "Picture 7"},
        {"DSC 0042", "Picture 7"},
        {"Screenshot 2024-05-02 at 10.11.12", "Picture 7"},
        {"Image1", "Picture 7"},
        {"Ann at the signing", "Picture 7"},
    };
    std::string drawings;
    // Two drawings for each case, so a name is tried on both elements. The id of the second has
    // blanks around it, and the new name must still be "Picture 7", which needs the id to be
    // trimmed first.
    for (const Case& c : cases)
        drawings += "<wp:docPr id=\"7\" name=\"" + std::string(c.name) + "\"/><pic:cNvPr id=\" 7 \" name=\"" +
                    std::string(c.name) + "\"/>";
    const SanitizedPackage out =
        sanitized(make_package({{"word/document.xml", document_xml("<w:p><w:r><w:drawing><wp:inline>" + drawings +
                                                                   "</wp:inline></w:drawing></w:r></w:p>")}}));
    auto document = read_xml_part(out.package, "word/document.xml");
    ASSERT_TRUE(document);
    std::vector<std::string> names;
    // The walk collects the name attribute of whatever element has one, in document order, so the
    // document built above may hold no other named element.
    walk_elements(*document, [&](XmlElement& element) {
        if (const auto name = attr(element, "name")) names.emplace_back(*name);
    });
    // Eleven cases give 22 names. The ASSERT guards the indexing below, where case i has its
    // wp:docPr at 2 * i and its pic:cNvPr at 2 * i + 1; one name more or less would shift the
    // rest.
    ASSERT_EQ(names.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(names[2 * i], cases[i].after);
        EXPECT_EQ(names[2 * i + 1], cases[i].after);
    }
    // Names without a file's ending or path are not counted as file names; they are told on their own.
    EXPECT_EQ(out.report.image_file_names, 0u);
    // Five of the cases are renamed, on two elements each, which makes the 10 of the warning.
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{"Renamed 10 picture(s) or shape(s) whose names, which Word shows only in its "
                                        "selection pane, were not of Word's kind and may name a file or a person."}));
    // A copy sanitized again keeps the names it was given.
    EXPECT_EQ(sanitized(out.package).package, out.package);
}

TEST(SanitizePackage, EditingPermissionsOfNamedUsersGo) {
    // Permission 1 names a user and nothing else, so it goes entirely. Permission 2 names a user
    // and a group, so it loses just w:ed and goes on allowing its group. Permission 3 names a
    // group alone and stays. The end of permission 1 stands outside the paragraph that its start
    // precedes, and the two still have to be matched by id.
    const Package package = make_package(
        {{"word/document.xml",
          document_xml("<w:permStart w:id=\"1\" w:ed=\"CORP\\ann\"/><w:p><w:r><w:t>a</w:t></w:r>"
                       "<w:permStart w:id=\"2\" w:ed=\"ann@corp.example\" w:edGrp=\"editors\"/><w:r><w:t>b</w:t></w:r>"
                       "<w:permEnd w:id=\"2\"/><w:permStart w:id=\"3\" w:edGrp=\"everyone\"/><w:r><w:t>c</w:t></w:r>"
                       "<w:permEnd w:id=\"3\"/></w:p><w:permEnd w:id=\"1\"/>")}});
    const SanitizedPackage out = sanitized(package);
    auto document = read_xml_part(out.package, "word/document.xml");
    ASSERT_TRUE(document);
    std::string body;
    // The w:permEnd of permission 1 must be gone along with its start, since an end left behind
    // would close a range that no longer opens.
    write_xml(*child(*document, "w:body"), body);
    EXPECT_EQ(body,
              "<w:body><w:p><w:r><w:t>a</w:t></w:r><w:permStart w:id=\"2\" w:edGrp=\"editors\"/><w:r><w:t>b</w:t></w:r>"
              "<w:permEnd w:id=\"2\"/><w:permStart w:id=\"3\" w:edGrp=\"everyone\"/><w:r><w:t>c</w:t></w:r>"
              "<w:permEnd w:id=\"3\"/></w:p></w:body>");
    // The count is of users taken out, not of elements removed: permission 1 and the w:ed of
    // permission 2 make 2, though the second range is still there.
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{"Removed 2 editing permission(s) given to a named user."}));
}

std::string complex_field(std::string_view instruction, std::string_view result) {
    // Builds the five runs of a field: begin, instruction, separate, result, end. Both texts go in
    // unescaped, so they may hold quotes but no ampersand or angle bracket. An empty result still
    // gives a run with an empty w:t.
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>" + std::string(instruction) +
           "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + std::string(result) +
           "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// A field keeps the last text it showed, so a name removed from the properties may still stand on
// the page. The sanitizer leaves that text alone and warns, with different words depending on
// whether the text is that of a removed property.
TEST(SanitizePackage, FieldsThatShowPropertiesOrPointAtFilesAreTold) {
    // The end shared by the field warnings. The expected texts below are put together from these
    // pieces, so a change in wording is made in one place.
    const std::string shown = "; the text is kept as it is, so check that it names no one who should not be named.";
    const std::string link = "A link points to a local or network path, which may name a user or server: ";
    const std::string removed = "The property ";
    const std::string still = " was removed from the document properties, but the field ";
    // The properties the sanitizer removes; a field that shows one keeps it
    // out of the report.
    const std::string core =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
        "<dc:creator>Ann</dc:creator><cp:lastModifiedBy>Bob</cp:lastModifiedBy>"
        "<dcterms:created>2024-05-02T10:11:12Z</dcterms:created></cp:coreProperties>";
    // The two blanks in the company name matter: the report must keep them, while the field case
    // below, which shows "Acme Ltd" with one, must still be matched to this property.
    const std::string app =
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
        "<Company>Acme  Ltd</Company></Properties>";
    const std::string custom =
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
        "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>Carol</vt:lpwstr>"
        "</property></Properties>";
    // The list is the same for each case, because what is removed from the properties does not
    // depend on what the page shows. The values are the raw ones, with the date unformatted and
    // both blanks in the company name.
    const std::vector<RemovedProperty> all_properties = {
        {"Author", "Ann"}, {"Last modified by", "Bob"}, {"Created", "2024-05-02T10:11:12Z"}, {"Company", "Acme  Ltd"}};
    struct Case {
        const char* what;
        std::string paragraph;
        std::vector<std::string> warnings;
        std::vector<std::string> still_shown{};  // the properties the page still shows, listed all the same
    };
    // Results are matched loosely: "ANN" to "Ann" by case, "2 May 2024" to the created date by its
    // meaning. "Dan" does not match "Bob", so that field is told in the plainer form. In a
    // warning, runs of blanks in the instruction become one and a backslash is doubled. In the
    // last case the doubling goes the other way: a path written with doubled backslashes in the
    // instruction is told with single ones.
    const Case cases[] = {
        {"the author, upper-cased",
         complex_field(" AUTHOR  \\* Upper ", "ANN"),
         {removed + "Author" + still + "\"AUTHOR \\\\* Upper\" in word/document.xml still shows \"ANN\"" + shown},
         {"Author"}},
        {"a property by name, the instruction split over runs",
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>DOCPROPERTY </w:instrText></w:r>"
         "<w:r><w:instrText>Company</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
         "<w:r><w:t>Acme</w:t></w:r><w:r><w:t> Ltd</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         {removed + "Company" + still + "\"DOCPROPERTY Company\" in word/document.xml still shows \"Acme Ltd\"" +
          shown},
         {"Company"}},
        {"the same property shown twice, by INFO and by its own field",
         complex_field("INFO Author", "Ann") + complex_field("AUTHOR", "Ann"),
         {removed + "Author" + still + "\"INFO Author\" in word/document.xml still shows \"Ann\"" + shown,
          removed + "Author" + still + "\"AUTHOR\" in word/document.xml still shows \"Ann\"" + shown},
         {"Author"}},
        {"a date in a form of the field's own",
         complex_field("CREATEDATE \\@ \"d MMMM yyyy\"", "2 May 2024"),
         {removed + "Created" + still +
          "\"CREATEDATE \\\\@ \\\"d MMMM yyyy\\\"\" in word/document.xml still shows "
          "\"2 May 2024\"" +
          shown},
         {"Created"}},
        {"a custom property, named in another case",
         complex_field("DOCPROPERTY client", "Carol"),
         {"The custom property \"client\" was removed with the custom properties, but the field \"DOCPROPERTY "
          "client\" in word/document.xml still shows \"Carol\"" +
          shown},
         {"Client"}},
        {"a result older than the property, which the report keeps",
         complex_field("LASTSAVEDBY", "Dan"),
         {"The field \"LASTSAVEDBY\" in word/document.xml shows \"Dan\"" + shown}},
        {"a simple field of a property that was not there",
         "<w:fldSimple w:instr=\" savedate \"><w:r><w:t>3 May</w:t></w:r></w:fldSimple>",
         {"The field \"savedate\" in word/document.xml shows \"3 May\"" + shown}},
        {"an empty result, kept properties and other fields say nothing",
         complex_field("AUTHOR", " ") + complex_field("PAGE", "2") + complex_field("REF Ann", "Ann") +
             complex_field("DOCPROPERTY Pages", "3") + complex_field("TIME \\@ \"h:mm\"", "9:30"),
         {}},
        {"a nested field inside a property field's result",
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>SUBJECT</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
             complex_field("PAGE", "7") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>",
         {"The field \"SUBJECT\" in word/document.xml shows \"7\"" + shown}},
        {"a picture and a link to local files",
         complex_field("INCLUDEPICTURE \"C:\\\\Users\\\\ann\\\\logo.png\" \\* MERGEFORMATINET", "") +
             "<w:fldSimple w:instr=\"HYPERLINK &quot;\\\\\\\\server\\\\share\\\\a.docx&quot; \\l x\"/>" +
             complex_field("HYPERLINK \"https://example.com/\"", "web"),
         {link + "C:\\Users\\ann\\logo.png", link + "\\\\server\\share\\a.docx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same three property parts go with each paragraph, so a difference between cases
        // comes from the field alone.
        const SanitizedPackage out =
            sanitized(make_package({{"docProps/core.xml", core},
                                    {"docProps/app.xml", app},
                                    {"docProps/custom.xml", custom},
                                    {"word/document.xml", document_xml("<w:p>" + c.paragraph + "</w:p>")}}));
        // Sorted copies are compared, so the order of warnings is left open here, while a missing,
        // extra or repeated one still fails. The repeats matter for the case that shows the author
        // twice.
        std::vector<std::string> expected = c.warnings;
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> warnings = out.report.warnings;
        std::sort(warnings.begin(), warnings.end());
        EXPECT_EQ(warnings, expected);
        // Every removed property is listed, those the page still shows too:
        // they did leave the properties, and their warnings say the rest.
        EXPECT_EQ(out.report.document_properties, all_properties);
        // Custom properties are reported apart from the built-in ones, under the name as the
        // document writes it, even when a field asks for it in another case.
        EXPECT_EQ(out.report.custom_properties, (std::vector<RemovedProperty>{{"Client", "Carol"}}));
        // Looks in the case's own warnings, which were matched to the report just above, and so
        // ties the listed properties to the texts that mention them.
        for (const std::string& name : c.still_shown)
            EXPECT_TRUE(std::any_of(c.warnings.begin(), c.warnings.end(), [&](const std::string& warning) {
                // The second search is for a field that writes the name in another case: "Client"
                // appears in its warning as "client".
                return warning.find(name) != std::string::npos ||
                       warning.find(unicode_lower(name)) != std::string::npos;
            })) << name;
        // The text stays as it was.
        EXPECT_EQ(part_data(out.package, "word/document.xml"), document_xml("<w:p>" + c.paragraph + "</w:p>"));
    }
}

// An add-in may store what it likes in its properties, here a user's address in a quoted string.
// The values cannot be judged one by one, so they go together.
TEST(SanitizePackage, AnAddInsStoredSettingsGo) {
    const std::string we = "xmlns:we=\"http://schemas.microsoft.com/office/webextensions/webextension/2010/11\"";
    const Package package = make_package(
        {{"word/webextensions/webextension1.xml",
          "<we:webextension " + we +
              " id=\"{1}\"><we:reference id=\"wa1\"/><we:properties>"
              "<we:property name=\"user\" value=\"&quot;ann@corp.example&quot;\"/></we:properties><we:bindings/>"
              "</we:webextension>"}});
    const SanitizedPackage out = sanitized(package);
    // The w:properties element of the add-in is emptied but stays, and the reference and bindings
    // around it are untouched, so the add-in is still named in the document. The declaration at
    // the front shows that the part was written anew.
    EXPECT_EQ(part_data(out.package, "word/webextensions/webextension1.xml"),
              std::string(testing::kDeclaration) + "<we:webextension " + we +
                  " id=\"{1}\"><we:reference id=\"wa1\"/><we:properties/><we:bindings/></we:webextension>");
    EXPECT_EQ(out.report.warnings,
              (std::vector<std::string>{"Removed the stored settings of 1 add-in(s), which may name their user."}));
}

TEST(RemoveCommentReferences, RunsWithOtherContentKeepIt) {
    // Calls the step on its own, on a bare tree. The paragraph stands in a table cell, so the
    // removal has to go down through the nesting. The first run holds nothing but the reference;
    // the second also holds a tab, which is content though it is not text.
    auto root = parse_xml(
        "<w:body><w:tbl><w:tc><w:p><w:commentRangeStart w:id=\"1\"/><w:r><w:commentReference w:id=\"1\"/></w:r>"
        "<w:r><w:rPr/><w:tab/><w:commentReference w:id=\"1\"/></w:r><w:commentRangeEnd w:id=\"1\"/></w:p>"
        "</w:tc></w:tbl></w:body>");
    ASSERT_TRUE(root);
    remove_comment_references(*root);
    std::string out;
    write_xml(*root, out);
    // The first run goes entirely, as it would be left empty. The second loses just the reference
    // and keeps its properties and tab, and both range markers are gone.
    EXPECT_EQ(out, "<w:body><w:tbl><w:tc><w:p><w:r><w:rPr/><w:tab/></w:r></w:p></w:tc></w:tbl></w:body>");
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// Paths can stand in places with quite different syntax: link targets, chart formulas, a
// connection string and a query. Each path has to be cut out of its surroundings and told with the
// same warning.
TEST(SanitizePackage, LocalPathsInLinksChartsAndMailMerge) {
    struct Case {
        std::string target;
        bool flagged;
    };
    // Paths are recognised in Unix, Windows and network form, with either slash, relative or
    // absolute, and a scheme such as smb in either case. Web and mail addresses and places within
    // the document are not local, so they raise nothing.
    const Case links[] = {
        {"/home/ann/notes.txt", true},
        {"/Users/ann/Desktop/plan.pdf", true},
        {"//server/share/a.docx", true},
        {"../../Users/ann/brief.docx", true},
        {"..\\..\\Users\\ann\\brief.docx", true},
        {"~/notes.txt", true},
        {"smb://server/share/a.docx", true},
        {"SMB://server/share/a.docx", true},
        {"afp://server/share", true},
        {"drafts/a.docx", true},  // no scheme, a folder: a path beside the document
        {"a.docx", false},        // no folder names anyone
        {"https://example.com/a/b", false},
        {"mailto:ann@example.com", false},
        {"#bookmark", false},
    };
    std::string rels, body;
    // Each target gets both a relationship and a link in the text that uses it, with ids counted
    // from rId0, so no relationship is left without a reader.
    for (std::size_t i = 0; i < std::size(links); ++i) {
        rels += external("rId" + std::to_string(i), links[i].target);
        body += testing::links_to({"rId" + std::to_string(i)});
    }
    // A formula names another workbook when its quoted part holds a path before the bracketed file
    // name. The warning gives what stands between the quotes, so the second formula loses its "="
    // and its cell. The last three formulas name a sheet of their own or a numbered workbook and
    // hold no path.
    const std::string chart =
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:ser>"
        "<c:f>'C:\\Users\\ann\\[Book1.xlsx]Sheet1'!$A$1</c:f><c:f>='\\\\server\\share\\[B.xlsx]S'!$B$1</c:f>"
        "<c:f>Sheet1!$A$1</c:f><c:f>'Sheet 1'!$A$1</c:f><c:f>[1]Sheet1!$C$1</c:f></c:ser></c:chartSpace>";
    // In the connection string the path is the value of Data Source and ends at the semicolon. In
    // the query it stands between backquotes, ahead of the sheet's name, so the expected text is
    // D:\lists\b.xlsx without the sheet.
    const std::string settings = xml_part(
        "w:settings",
        "<w:mailMerge><w:connectString w:val=\"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\\\\server\\lists\\a.xlsx;"
        "Mode=Read;Extended Properties=&quot;HDR=YES;&quot;\"/><w:query w:val=\"SELECT * FROM `D:\\lists\\b.xlsx`."
        "`Sheet1$`\"/></w:mailMerge>");
    const SanitizedPackage out = sanitized(make_package({{"word/document.xml", document_xml(body)},
                                                         {"word/_rels/document.xml.rels", relationships_xml(rels)},
                                                         {"word/charts/chart1.xml", chart},
                                                         {"word/settings.xml", settings}}));
    // A set, because just the paths that are told matter here, not their order. Warnings that do
    // not start with the link text are passed over, so unrelated ones do not disturb the test.
    std::set<std::string> flagged;
    const std::string link = "A link points to a local or network path, which may name a user or server: ";
    for (const std::string& warning : out.report.warnings)
        if (warning.starts_with(link)) flagged.insert(warning.substr(link.size()));
    // The four paths that come from the chart and the mail merge; the flagged link targets are
    // added from the table below.
    std::set<std::string> expected = {"C:\\Users\\ann\\[Book1.xlsx]Sheet1", "\\\\server\\share\\[B.xlsx]S",
                                      "\\\\server\\lists\\a.xlsx", "D:\\lists\\b.xlsx"};
    for (const Case& c : links)
        if (c.flagged) expected.insert(c.target);
    EXPECT_EQ(flagged, expected);
}

// A picture's relationship.
std::string picture_link(std::string_view id, std::string_view target) {
    // Without TargetMode the target is a part of the package, read relative to the folder of the
    // part that owns the relationship: from word/document.xml, "media/x.png" means
    // word/media/x.png.
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + testing::relationship_type("image") +
           "\" Target=\"" + std::string(target) + "\"/>";
}

// Only what no relationship reaches goes; a target that names its part in
// another case, with %-escapes or with backslashes still reaches it.
TEST(SanitizePackage, PartsNothingRefersToGo) {
    // A removed part has to leave the content types as well. word/old.xml has an entry by name,
    // and the extension tmp has a default that no part needs once word/x.tmp is gone.
    const std::string types = testing::content_types_xml(
        "<Override PartName=\"/word/old.xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"tmp\" ContentType=\"application/octet-stream\"/>");
    // The first three pictures are reached through an escaped blank, another case and a backslash.
    // rId4 leads to no part and must do no harm. word/old.xml refers to word/x.tmp but is itself
    // reached from nowhere, so both go: a reference counts just when it starts from the package's
    // own relationships. _rels/missing.xml.rels belongs to a part that is not there.
    const Package package = make_package({
        {"[Content_Types].xml", types},
        {"_rels/.rels", relationships_xml("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                                          "officeDocument/2006/relationships/officeDocument\" "
                                          "Target=\"word/document.xml\"/>")},
        {"word/_rels/document.xml.rels",
         relationships_xml(picture_link("rId1", "media/image%201.png") + picture_link("rId2", "MEDIA/Image2.png") +
                           picture_link("rId3", "media\\image3.png") + picture_link("rId4", "gone.png"))},
        {"word/media/image 1.png", "one"},
        {"word/media/image2.png", "two"},
        {"word/media/image3.png", "three"},
        {"word/old.xml", "<old/>"},
        {"word/_rels/old.xml.rels", relationships_xml(picture_link("rId1", "x.tmp"))},
        {"word/x.tmp", "draft"},
        {"_rels/missing.xml.rels", relationships_xml("")},
        {"word/document.xml",
         document_xml("<w:p><w:r><w:object r:id=\"rId1\"/><w:object r:id=\"rId2\"/><w:object r:id=\"rId3\"/>"
                      "<w:object r:id=\"rId4\"/></w:r></w:p>")},
    });
    const SanitizedPackage out = sanitized(package);
    std::vector<std::string> names;
    for (const Part& part : out.package.parts) names.push_back(part.name);
    // The parts that stay keep their order. The three pictures are still three parts after
    // renaming, so the blank in "image 1.png" may not lead to a clash.
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                               // renamed to Word's kind of picture name
                                               "word/media/image1.png", "word/media/image2.png",
                                               "word/media/image3.png", "word/document.xml"}));
    EXPECT_EQ(part_data(out.package, "[Content_Types].xml").find("old.xml"), std::string::npos);
    EXPECT_EQ(part_data(out.package, "[Content_Types].xml").find("tmp"), std::string::npos);
    // Each removed part is told by name, the relationship parts included. The search is by whole
    // text, and other warnings may stand around it.
    for (const char* gone : {"word/old.xml", "word/_rels/old.xml.rels", "word/x.tmp", "_rels/missing.xml.rels"})
        EXPECT_NE(std::find(out.report.warnings.begin(), out.report.warnings.end(),
                            "Removed the part " + std::string(gone) + ", which nothing in the document refers to."),
                  out.report.warnings.end())
            << gone;

    // Without relationships that lead to the document, nothing is judged;
    // a package without any is given them, as no editor opens one without.
    Package loose = package;
    // Takes away the starting point from which reachability is worked out. Were nothing then
    // counted as reached, the whole document would be removed.
    std::erase_if(loose.parts, [](const Part& part) { return part.name == "_rels/.rels"; });
    const SanitizedPackage given = sanitized(loose);
    // This part goes in the package above and stays here, which shows that no part is judged
    // unreferenced without a way in.
    EXPECT_TRUE(has_part(given.package, "word/old.xml"));
    ASSERT_TRUE(has_part(given.package, "_rels/.rels"));
    // The relationships that are added name the document from the root of the package, with a
    // leading slash.
    EXPECT_NE(part_data(given.package, "_rels/.rels").find("Target=\"/word/document.xml\""), std::string::npos);
}

// A chunk that is a document of its own is typed as a main part by Word; it
// is not read as XML, and a story found elsewhere by its type is.
TEST(SanitizePackage, StoriesAreFoundByTypeAndRelationshipNotChunks) {
    const std::string main_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    // The chunk has the content type of a main document, so going by type alone would take it for
    // the text and fail to parse it; its aFChunk relationship tells it apart. The endnotes stand
    // outside the word/ folder, so just their content type gives them away.
    const Package package = make_package({
        {"[Content_Types].xml",
         testing::content_types_xml("<Override PartName=\"/word/afchunk.docx\" ContentType=\"" + main_type +
                                    "\"/><Override PartName=\"/notes/endnotes.xml\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml\"/>")},
        {"word/_rels/document.xml.rels",
         relationships_xml("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/aFChunk\" Target=\"afchunk.docx\"/>")},
        {"word/afchunk.docx", "PK\x03\x04 a document of its own"},
        {"notes/endnotes.xml", xml_part("w:endnotes",
                                        "<w:endnote><w:p><w:ins w:author=\"Ann\"><w:r><w:t>x</w:t></w:r></w:ins></w:p>"
                                        "</w:endnote>")},
    });
    // The changes are accepted so that there is an effect to see in the endnotes: the insertion
    // must be counted and then unwrapped there.
    const SanitizedPackage out = sanitized(package, {.author = "Author", .accept_changes = true});
    EXPECT_EQ(out.report.tracked_changes, 1u);
    // Ann is listed although accepting the change removed the element that held her name, so names
    // are gathered even from changes that do not survive.
    EXPECT_EQ(out.report.authors_replaced, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(part_data(out.package, "notes/endnotes.xml").find("w:ins"), std::string::npos);
    // The chunk comes back with the same bytes, which shows that it was neither parsed nor written
    // anew.
    EXPECT_EQ(part_data(out.package, "word/afchunk.docx"), part_data(package, "word/afchunk.docx"));
}

TEST(SanitizePackage, BoundControlsAreToldWhenTheirSourceGoes) {
    // Makes a content control with the binding and the text it shows. With placeholder set it is
    // marked as showing its prompt, so its text is no value of a property and need not be told.
    const auto control = [](std::string_view binding, std::string_view shown, bool placeholder = false) {
        return "<w:sdt><w:sdtPr>" + std::string(placeholder ? "<w:showingPlcHdr/>" : "") + std::string(binding) +
               "</w:sdtPr><w:sdtContent><w:r><w:t>" + std::string(shown) + "</w:t></w:r></w:sdtContent></w:sdt>";
    };
    // Builds a binding to one of the core properties; the name of the element in the last step of
    // the path is what tells the properties apart.
    const auto core = [](std::string_view element) {
        return "<w:dataBinding w:xpath=\"/ns1:coreProperties[1]/ns0:" + std::string(element) +
               "[1]\" w:storeItemID=\"{6C3C8BC8-F283-45AE-878A-BAB7291924A1}\"/>";
    };
    // The controls for the creator and the manager are told, as those properties are removed. The
    // title and the page count are properties that stay, so theirs say nothing, and neither does
    // the subject, which shows a placeholder. The last control is bound to custom XML, and what is
    // said of it depends on whether the package holds any.
    const std::string body =
        "<w:p>" + control(core("creator"), "Ann") + control(core("title"), "Kept title") +
        control(core("subject"), "Click here", true) +
        control("<w:dataBinding w:xpath=\"/ns0:Properties[1]/ns0:Manager[1]\"/>", " Carol  Boss ") +
        control("<w:dataBinding w:xpath=\"/ns0:Properties[1]/ns0:Pages[1]\"/>", "3") +
        control("<w:dataBinding w:xpath=\"/client[1]\" w:storeItemID=\"{1}\"/>", "Acme") + "</w:p>";
    const std::string told = "; the text is kept as it is, so check that it names no one who should not be named.";
    // Without custom XML to remove, a control bound to it shows what it
    // showed, and its binding, which binds to nothing, goes.
    EXPECT_EQ(sanitized(make_package({{"word/document.xml", document_xml(body)}})).report.warnings,
              (std::vector<std::string>{
                  "The content control bound to the removed property Author in word/document.xml shows \"Ann\"" + told,
                  "The content control bound to the removed property Manager in word/document.xml shows \"Carol "
                  "Boss\"" +
                      told,
                  "Removed or renamed what no reader sees and what may name people: 1 bindings to custom XML the "
                  "document lacks."}));
    // With a custom XML part in the package there is something to remove, so the last control now
    // shows text whose source has gone. It gets the same kind of warning as the property controls,
    // and it comes last.
    const SanitizedPackage out =
        sanitized(make_package({{"word/document.xml", document_xml(body)}, {"customXml/item1.xml", "<client/>"}}));
    EXPECT_EQ(out.report.warnings.back(),
              "The content control bound to the removed custom XML in word/document.xml shows \"Acme\"" + told);
}

// Paragraph ids join a comment to its entry in the extended part, so they can be replaced just if
// the same old id gets the same new one in every part. Otherwise replies would lose the comment
// they answer.
TEST(SanitizePackage, IdsAreRenumberedAlikeWherever) {
    // The id is written in small letters here and in capitals in the extended part, and both must
    // be taken for one id.
    const std::string comments =
        xml_part("w:comments", "<w:comment w:id=\"0\"><w:p w14:paraId=\"0a1b2c3d\"/></w:comment>");
    const std::string extended =
        "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">"
        "<w15:commentEx w15:paraId=\"0A1B2C3D\"/><w15:commentEx w15:paraId=\"55555555\" w15:paraIdParent=\"0A1B2C3D\"/>"
        "</w15:commentsEx>";
    // Numbers are given in the order in which ids are first met: 7FFFFFFF gets 1, 7FFFFFFE gets 2,
    // the comment's id 3, and 55555555, which just the extended part has, 4. Text ids are counted
    // apart from paragraph ids, and the one shared by both paragraphs becomes 00000001 in both.
    const SanitizedPackage out = sanitized(
        make_package({{"word/document.xml", document_xml("<w:p w14:paraId=\"7FFFFFFF\" w14:textId=\"77777777\"/>"
                                                         "<w:p w14:paraId=\"7FFFFFFE\" w14:textId=\"77777777\"/>"
                                                         "<w:p><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>")},
                      {"word/comments.xml", comments},
                      {"word/commentsExtended.xml", extended}}));
    EXPECT_NE(part_data(out.package, "word/document.xml")
                  .find("<w:p w14:paraId=\"00000001\" w14:textId=\"00000001\"/>"
                        "<w:p w14:paraId=\"00000002\" w14:textId=\"00000001\"/>"),
              std::string::npos);
    EXPECT_NE(part_data(out.package, "word/comments.xml").find("w14:paraId=\"00000003\""), std::string::npos);
    // The case of a hexadecimal id does not make it another.
    EXPECT_NE(part_data(out.package, "word/commentsExtended.xml")
                  .find("<w15:commentEx w15:paraId=\"00000003\"/><w15:commentEx w15:paraId=\"00000004\" "
                        "w15:paraIdParent=\"00000003\"/>"),
              std::string::npos);
    // Ids already in that order are left as they are, and not told (read
    // again as it came, without the relationships the copy was given).
    Package cleaned = out.package;
    std::erase_if(cleaned.parts, [](const Part& part) { return part.name == "_rels/.rels"; });
    const SanitizedPackage again = sanitized(cleaned);
    // A second pass must change nothing. Taking the relationships away first means that they are
    // added again, and in the same form, or the packages would differ.
    EXPECT_EQ(again.package, out.package);
    EXPECT_TRUE(std::none_of(again.report.warnings.begin(), again.report.warnings.end(),
                             [](const std::string& w) { return w.starts_with("Renumbered"); }));
}

// Covers a part the sanitizer knows, one it does not, and one that is not well formed. Comments go
// from the first two; the third cannot be rewritten without being parsed, so it stays as it is and
// is told.
TEST(SanitizePackage, XmlCommentsGoFromEveryPart) {
    const SanitizedPackage out = sanitized(make_package({
        {"word/fontTable.xml", xml_part("w:fonts", "<!-- by Ann --><w:font w:name=\"Calibri\"/>")},
        {"docProps/extra.xml", "<x><!-- Ann's draft --></x>"},
        {"word/notes.vml", "<v:shape><!-- Ann"},  // not XML: told, kept
    }));
    EXPECT_EQ(part_data(out.package, "word/fontTable.xml").find("<!--"), std::string::npos);
    // The comment was all that the root held, so the root is written as an empty element, and the
    // declaration is added because the part is written anew.
    EXPECT_EQ(part_data(out.package, "docProps/extra.xml"), std::string(testing::kDeclaration) + "<x/>");
    // Warnings about what the parts hold come before those about their file names.
    // word/fontTable.xml has a name Word gives, so it appears in the first group alone.
    EXPECT_EQ(
        out.report.warnings,
        (std::vector<std::string>{
            "Removed the XML comments in word/fontTable.xml, which no reader shows.",
            "Removed the XML comments in docProps/extra.xml, which no reader shows.",
            "word/notes.vml holds XML comments but could not be read as XML, so they are "
            "kept; check it before sharing the document.",
            "The part docProps/extra.xml keeps its file name, which is not of the kind Word gives; check that it names "
            "no one who should not be named.",
            "The part word/notes.vml keeps its file name, which is not of the kind Word gives; check that it names "
            "no one who should not be named."}));
}

// A document type declaration that names an outside resource (a beacon a
// fetching reader would call) goes from every part, comments or not.
TEST(SanitizePackage, DocumentTypeDeclarationsGoFromEveryPart) {
    // The address stands in the system identifier of the declaration, where a search of elements
    // and attributes would not meet it.
    const std::string beacon = "<!DOCTYPE x SYSTEM \"http://beacon.example/t.dtd\">";
    // The first part has a declaration and no comment, the second has both, so the two forms of
    // the warning are checked. The first also shows that the removal does not depend on there
    // being comments.
    const SanitizedPackage out = sanitized(make_package({
        {"word/webSettings.xml", std::string(testing::kDeclaration) + beacon + "<w:webSettings/>"},
        {"docProps/extra.xml", beacon + "<x><!-- Ann --></x>"},
    }));
    // In this part the text is searched and not compared whole, since just the absence of the
    // document type matters; the XML declaration before it is another thing and may stay.
    EXPECT_EQ(part_data(out.package, "word/webSettings.xml").find("DOCTYPE"), std::string::npos);
    EXPECT_EQ(part_data(out.package, "docProps/extra.xml"), std::string(testing::kDeclaration) + "<x/>");
    const std::string why =
        ", which no reader shows; a document type declaration may name an outside resource "
        "that tells who opened the document.";
    EXPECT_EQ(
        out.report.warnings,
        (std::vector<std::string>{
            "Removed a document type declaration in word/webSettings.xml" + why,
            "Removed XML comments and a document type declaration in docProps/extra.xml" + why,
            "The part docProps/extra.xml keeps its file name, which is not of the kind Word gives; check that it names "
            "no one who should not be named."}));
}

TEST(SanitizePackage, SvgPicturesKeepWhatIsDrawn) {
    // The drawing mixes what an editor adds (inkscape attributes and an element, metadata) with
    // what is shown. The attribute i:a also has a foreign namespace, but it stands inside
    // foreignObject, whose content is not SVG, and so it must stay.
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" inkscape:version=\"1.2\" width=\"4\">"
        "<metadata><x/></metadata><title>Logo</title>"
        "<inkscape:perspective id=\"p\"/><g inkscape:label=\"Ann's layer\" xml:space=\"preserve\">"
        "<use xlink:href=\"#r\"/><rect id=\"r\" width=\"1\"/></g>"
        "<foreignObject><div xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:i=\"urn:i\" i:a=\"b\">x</div></foreignObject>"
        "</svg>";
    // The second picture is cut off within its first tag. Unlike a broken styles part, it does not
    // stop the run: it is kept and told.
    const SanitizedPackage out =
        sanitized(make_package({{"word/media/image1.svg", svg}, {"word/media/bad.svg", "<svg"}}));
    // The editor's attributes and its element go, while the xmlns:inkscape declaration stays,
    // though no name uses it now. xlink:href and xml:space have prefixes too but affect the
    // drawing, and the title is kept.
    EXPECT_EQ(part_data(out.package, "word/media/image1.svg"),
              std::string(testing::kDeclaration) +
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                  "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"4\"><title>Logo</title>"
                  "<g xml:space=\"preserve\"><use xlink:href=\"#r\"/><rect id=\"r\" width=\"1\"/></g>"
                  "<foreignObject><div xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:i=\"urn:i\" i:a=\"b\">x</div>"
                  "</foreignObject></svg>");
    // Just the picture from which something was taken is listed. The unreadable one is told in a
    // warning instead, as image2.svg, since image1.svg is already in use.
    EXPECT_EQ(out.report.image_metadata, (std::vector<std::string>{"word/media/image1.svg"}));
    // The picture's file name gives way to Word's kind, under which it is told.
    EXPECT_EQ(out.report.warnings, (std::vector<std::string>{
                                       "The picture word/media/image2.svg could not be read as SVG, so any metadata it "
                                       "holds is kept.",
                                       "Removed or renamed what no reader sees and what may name people: 1 picture "
                                       "file names."}));
}

}  // namespace
}  // namespace vantorel
