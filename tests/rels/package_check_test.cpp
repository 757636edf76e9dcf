/*
 * Checks that the package checker reports exactly the faults it should, by damaging a small sound
 * package and comparing the findings as text. A fixture builds the package, a lambda for each case
 * replaces or adds a part, and the findings are flattened to "part: message" lines. The undamaged
 * package must give no findings, since every damaged case relies on that for its exact list. A
 * last test covers the comparison between a written package and its sources, where faults already
 * in a source are left out.
 */
#include "office/rels/package_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;

// The header type and the image type come from different namespaces, and the sound package uses
// both. The checker therefore has to recognise a kind under either one; messages show only the
// last segment, such as "header" or "image".
constexpr std::string_view kHeaderType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr std::string_view kStrictImageType = "http://purl.oclc.org/ooxml/officeDocument/relationships/image";

// Defaults cover only rels, xml and png, so a part with another extension has no content type
// unless an override names it.
std::string types(std::string_view overrides = "") {
    return content_types_xml(
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
        std::string(overrides));
}

std::string body(std::string_view content) {
    return "<w:document xmlns:w=\"w\" xmlns:r=\"r\"><w:body>" + std::string(content) + "</w:body></w:document>";
}

// A main part with a header, a picture and a link, and what it relates to.
Package sound_package() {
    // Targets resolve against the folder of the part that owns them, so "header1.xml" becomes
    // word/header1.xml. The empty r:id on a:hlinkClick must raise no finding, and the external
    // link names no part to look for.
    return make_package({
        {"[Content_Types].xml", types()},
        {"word/document.xml",
         body("<w:p><w:hyperlink r:id=\"rId3\"><w:r><w:drawing><a:blip r:embed=\"rId2\"/><a:hlinkClick r:id=\"\"/>"
              "</w:drawing></w:r></w:hyperlink></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
              "</w:sectPr>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kHeaderType), "header1.xml", false},
                                                   {"rId2", std::string(kStrictImageType), "media/a.png", false},
                                                   {"rId3", std::string(kHyperlinkType), "https://x.test/", true}})},
        {"word/header1.xml", "<w:hdr xmlns:w=\"w\"/>"},
        {"word/media/a.png", "png"},
        {"_rels/.rels", rels_xml({{"rId1", "officeDocument", "word/document.xml", false}})},
    });
}

// Serves both to replace a part, such as word/document.xml, and to add one, such as
// word/media/b.emf.
void set_part(Package& package, std::string_view name, std::string data) { put_part(package, name, std::move(data)); }

std::vector<std::string> described(const Package& package) {
    std::vector<std::string> out;
    for (const PackageFinding& finding : check_package(package)) out.push_back(finding.part + ": " + finding.message);
    return out;
}

TEST(PackageCheck, ASoundPackageHasNoFinding) { EXPECT_EQ(described(sound_package()), std::vector<std::string>{}); }

TEST(PackageCheck, FindsEachKindOfFault) {
    // The findings are the complete list expected, so an extra finding fails a case just as a
    // missing one does. A plain function pointer is enough for the damage because the lambdas
    // capture nothing.
    struct Case {
        const char* what;
        void (*damage)(Package&);
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        {"a footer reference to an external hyperlink",
         [](Package& p) {
             // The header reference stays valid, so only the footer is reported. The picture is
             // gone too, which leaves rId2 unused, and that is not a finding.
             set_part(
                 p, "word/document.xml",
                 body("<w:sectPr><w:footerReference r:id=\"rId3\"/><w:headerReference r:id=\"rId1\"/></w:sectPr>"));
         },
         {"word/document.xml: w:footerReference r:id=\"rId3\" names a relationship of the kind hyperlink, not footer"}},
        {"a picture that names a header",
         [](Package& p) { set_part(p, "word/document.xml", body("<w:p><a:blip r:embed=\"rId1\"/></w:p>")); },
         {"word/document.xml: a:blip r:embed=\"rId1\" names a relationship of the kind header, not image"}},
        {"an id with no relationship",
         [](Package& p) { set_part(p, "word/document.xml", body("<w:p><w:hyperlink r:id=\"rId9\"/></w:p>")); },
         {"word/document.xml: w:hyperlink r:id=\"rId9\" names no relationship"}},
        {"an element of its own needs its id to resolve only",
         [](Package& p) { set_part(p, "word/document.xml", body("<w:p><x:thing r:id=\"rId7\"/></w:p>")); },
         {"word/document.xml: x:thing r:id=\"rId7\" names no relationship"}},
        {"a relationship to a missing part, and an id used twice",
         [](Package& p) {
             // All three ids used by the document still resolve, so the findings concern the
             // relationships alone. The repeated rId3 is reported once, although its two targets
             // differ.
             set_part(p, "word/_rels/document.xml.rels",
                      rels_xml({{"rId1", std::string(kHeaderType), "header1.xml", false},
                                {"rId2", std::string(kImageType), "media/gone.png", false},
                                {"rId3", std::string(kHyperlinkType), "https://x.test/", true},
                                {"rId3", std::string(kHyperlinkType), "https://y.test/", true}}));
         },
         {"word/_rels/document.xml.rels: relationship rId2 names a missing part word/media/gone.png",
          "word/_rels/document.xml.rels: relationship id rId3 is used twice"}},
        {"the package's own relationships name a missing part",
         [](Package& p) {
             // A target in the package's own relationships resolves from the root. That
             // word/document.xml is no longer pointed to adds no finding.
             set_part(p, "_rels/.rels", rels_xml({{"rId1", "officeDocument", "word/main.xml", false}}));
         },
         {"_rels/.rels: relationship rId1 names a missing part word/main.xml"}},
        {"a part without a content type, and an override of a missing part",
         [](Package& p) {
             set_part(p, "word/media/b.emf", "emf");
             // Override names start with a slash and the message keeps it, while part names
             // elsewhere have none.
             set_part(p, "[Content_Types].xml", types("<Override PartName=\"/word/footer9.xml\" ContentType=\"f\"/>"));
         },
         {"[Content_Types].xml: an override names a missing part /word/footer9.xml",
          "word/media/b.emf: has no content type"}},
        {"a part that is not well-formed",
         [](Package& p) { set_part(p, "word/header1.xml", "<w:hdr>"); },
         {"word/header1.xml: cannot be parsed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh package, so faults cannot carry over from one to the next.
        Package package = sound_package();
        c.damage(package);
        // Parse errors are cut after "cannot be parsed" below. The search for ": " starts at 20
        // because "word/header1.xml" has 16 characters: the separator at 16 is skipped and the
        // next one, at 34, ends the text kept. With no later separator the line stays whole.
        std::vector<std::string> found = described(package);
        // A parse error's own words are the parser's.
        for (std::string& line : found)
            if (line.find("cannot be parsed") != std::string::npos) line = line.substr(0, line.find(": ", 20));
        // Both lists are sorted, so the order in which the checker reports does not matter.
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = c.findings;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

TEST(PackageCheck, NewFindingsLeaveOutWhatTheSourcesHad) {
    Package source = sound_package();
    set_part(source, "word/document.xml", body("<w:p><w:hyperlink r:id=\"rId9\"/></w:p>"));
    // The copy is taken after the source is damaged, so both packages hold the unresolved rId9 and
    // only the header's fault is new.
    Package written = source;
    // The header has no relationships part of its own, so rId4 cannot resolve; the document's
    // relationships do not count for it.
    set_part(written, "word/header1.xml", body("<w:p><a:blip r:embed=\"rId4\"/></w:p>"));
    const Package* sources[] = {&source};
    const std::vector<PackageFinding> found = new_package_findings(written, sources);
    // An assertion that stops the test, because the next line reads found[0].
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].part, "word/header1.xml");
    EXPECT_EQ(describe_findings(found), "word/header1.xml: a:blip r:embed=\"rId4\" names no relationship\n");
}

}  // namespace
}  // namespace vantorel
