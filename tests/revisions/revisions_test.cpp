/*
 * Checks the resolution of tracked changes on small hand-written WordprocessingML texts. Most
 * tests take one path: a literal is parsed into an XmlElement tree, resolve_revisions changes that
 * tree in place as a decider directs, and the result is compared as written XML or as a list of
 * paragraph texts. Tables of cases cover the kinds of revision element, paragraph marks that join
 * paragraphs, and tables, rows and cells that lose their content. The remaining tests cover
 * deciders that look at the element, the helpers for names and texts, and very long or very deep
 * input.
 */
#include "office/revisions/revisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {
namespace {

// A text that does not parse is reported as a non-fatal failure, and the caller goes on with an
// empty element, so its own comparison fails as well instead of the program stopping. The literals
// declare no namespace for their prefixes; the parser has to take names such as w:p as they are
// written.
XmlElement parse_ok(std::string_view text) {
    auto parsed = parse_xml(text);
    // The error is read only when parsing failed; on success the message ends in an empty string.
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().to_string());
    return parsed ? std::move(*parsed) : XmlElement();
}

// Comparing serialised text makes the tests strict about child order, attributes, white space and
// the form of empty elements: an element without children has to come out as <w:p/>, not as a pair
// of tags.
std::string written(const XmlElement& element) {
    std::string out;
    write_xml(element, out);
    return out;
}

// Parses the text anew on each call because resolution changes the tree in place. Accepting and
// rejecting the same literal therefore both start from the unresolved document.
std::string resolved(std::string_view xml, const RevisionDecider& decider) {
    XmlElement root = parse_ok(xml);
    resolve_revisions(root, decider);
    return written(root);
}

// One string for each paragraph, in document order. Tests use it where only the visible text
// matters and the written XML would be too long to compare.
std::vector<std::string> texts_of(const XmlElement& element) {
    std::vector<std::string> out;
    paragraph_texts(element, out);
    return out;
}

// True when nothing that resolution must remove is left below the element.
bool free_of_revision_markup(const XmlElement& root) {
    bool clean = true;
    // walk_elements hands its callback a mutable element, which a const root cannot give, so the
    // walk goes over a copy.
    XmlElement copy = root;
    walk_elements(copy, [&](XmlElement& element) {
        const std::string& name = element.name;
        // The range markers and w:cellMerge have to be named here because revision_element_kind
        // does not count them as revision elements, although resolution must remove them too.
        if (revision_element_kind(name) || name == "w:cellMerge" || name == "w:moveFromRangeStart" ||
            name == "w:moveFromRangeEnd" || name == "w:moveToRangeStart" || name == "w:moveToRangeEnd")
            clean = false;
    });
    return clean;
}

// ---------------------------------------------------------------------------
// Every kind of revision element, accepted and rejected.

struct KindCase {
    // Shown by SCOPED_TRACE, so a failure inside the loop names its case.
    const char* label;
    const char* input;
    // Complete expected output when every change is accepted, compared character by character.
    const char* accepted;
    // Expected output when every change is rejected. It is set in every case of this table, so the
    // test compares it without a null check.
    const char* rejected;
};

// Some results are less obvious. Rejecting the deletion that holds an insertion restores "a" as
// w:t but drops "b", since the inner insertion is rejected as well. A rejected w:pPrChange brings
// back the old w:ind and w:spacing, while the current w:rPr and w:sectPr stay and follow them,
// because the old record does not list them. Of the three changed cells, accepting drops the one
// with w:cellDel and rejecting the one with w:cellIns; the merged cell only loses its marker, so
// both ways leave two cells with an empty w:tcPr.
const KindCase kKindCases[] = {
    {"insertion around a run",
     R"(<w:p><w:ins w:id="1" w:author="A" w:date="d"><w:r><w:t>a</w:t></w:r></w:ins><w:r><w:t>b</w:t></w:r></w:p>)",
     R"(<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>)", R"(<w:p><w:r><w:t>b</w:t></w:r></w:p>)"},
    {"deletion around a run keeps xml:space when restored",
     R"(<w:p><w:del w:id="1"><w:r><w:rPr><w:b/></w:rPr><w:delText xml:space="preserve">a </w:delText></w:r></w:del></w:p>)",
     R"(<w:p/>)", R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">a </w:t></w:r></w:p>)"},
    {"deleted field code",
     R"(<w:p><w:del w:id="1"><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:delInstrText> PAGE </w:delInstrText></w:r></w:del></w:p>)",
     R"(<w:p/>)",
     R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r></w:p>)"},
    {"move with its range markers",
     R"(<w:body><w:p><w:moveFromRangeStart w:id="1" w:name="m"/><w:moveFrom w:id="2"><w:r><w:t>x</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id="1"/><w:r><w:t>y</w:t></w:r></w:p>)"
     R"(<w:p><w:moveToRangeStart w:id="3" w:name="m"/><w:moveTo w:id="4"><w:r><w:t>x</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="3"/></w:p></w:body>)",
     R"(<w:body><w:p><w:r><w:t>y</w:t></w:r></w:p><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body>)",
     R"(<w:body><w:p><w:r><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p><w:p/></w:body>)"},
    {"nested insertion inside a deletion",
     R"(<w:p><w:del w:id="1"><w:r><w:delText>a</w:delText></w:r><w:ins w:id="2"><w:r><w:delText>b</w:delText></w:r></w:ins></w:del></w:p>)",
     R"(<w:p/>)", R"(<w:p><w:r><w:t>a</w:t></w:r></w:p>)"},
    {"run property change",
     R"(<w:r><w:rPr><w:i/><w:rPrChange w:id="1" w:author="A"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr><w:t>a</w:t></w:r>)",
     R"(<w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r>)", R"(<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>)"},
    {"run property change without earlier properties", R"(<w:r><w:rPr><w:i/><w:rPrChange w:id="1"/></w:rPr></w:r>)",
     R"(<w:r><w:rPr><w:i/></w:rPr></w:r>)", R"(<w:r><w:rPr/></w:r>)"},
    {"paragraph property change keeps mark properties and section",
     R"(<w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w="1"/></w:sectPr>)"
     R"(<w:pPrChange w:id="1"><w:pPr><w:ind w:left="5"/><w:spacing w:after="0"/></w:pPr></w:pPrChange></w:pPr></w:p>)",
     R"(<w:p><w:pPr><w:jc w:val="center"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:pPr></w:p>)",
     R"(<w:p><w:pPr><w:ind w:left="5"/><w:spacing w:after="0"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:pPr></w:p>)"},
    {"paragraph mark run properties change",
     R"(<w:p><w:pPr><w:rPr><w:b/><w:rPrChange w:id="1"><w:rPr/></w:rPrChange></w:rPr></w:pPr></w:p>)",
     R"(<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr></w:p>)", R"(<w:p><w:pPr><w:rPr/></w:pPr></w:p>)"},
    {"section property change",
     R"(<w:body><w:sectPr><w:pgSz w:w="2"/><w:sectPrChange w:id="1"><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:sectPrChange></w:sectPr></w:body>)",
     R"(<w:body><w:sectPr><w:pgSz w:w="2"/></w:sectPr></w:body>)",
     R"(<w:body><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:body>)"},
    {"table, grid, row, cell and exception property changes",
     R"(<w:tbl><w:tblPr><w:tblW w:w="2"/><w:tblPrChange w:id="1"><w:tblPr><w:tblW w:w="1"/></w:tblPr></w:tblPrChange></w:tblPr>)"
     R"(<w:tblGrid><w:gridCol w:w="2"/><w:tblGridChange w:id="2"><w:tblGrid><w:gridCol w:w="1"/></w:tblGrid></w:tblGridChange></w:tblGrid>)"
     R"(<w:tr><w:tblPrEx><w:jc w:val="left"/><w:tblPrExChange w:id="3"><w:tblPrEx/></w:tblPrExChange></w:tblPrEx>)"
     R"(<w:trPr><w:cantSplit/><w:trPrChange w:id="4"><w:trPr><w:jc w:val="right"/></w:trPr></w:trPrChange></w:trPr>)"
     R"(<w:tc><w:tcPr><w:shd w:fill="red"/><w:tcPrChange w:id="5"><w:tcPr><w:tcW w:w="1"/></w:tcPr></w:tcPrChange></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)",
     R"(<w:tbl><w:tblPr><w:tblW w:w="2"/></w:tblPr><w:tblGrid><w:gridCol w:w="2"/></w:tblGrid><w:tr><w:tblPrEx><w:jc w:val="left"/></w:tblPrEx>)"
     R"(<w:trPr><w:cantSplit/></w:trPr><w:tc><w:tcPr><w:shd w:fill="red"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)",
     R"(<w:tbl><w:tblPr><w:tblW w:w="1"/></w:tblPr><w:tblGrid><w:gridCol w:w="1"/></w:tblGrid><w:tr><w:tblPrEx/>)"
     R"(<w:trPr><w:jc w:val="right"/></w:trPr><w:tc><w:tcPr><w:tcW w:w="1"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>)"},
    {"numbering change inside numPr goes either way",
     R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/><w:numberingChange w:id="1" w:original="%1."/></w:numPr></w:pPr>)",
     R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)",
     R"(<w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr>)"},
    {"numbering change of a numbering element",
     R"(<w:numbering><w:num w:numId="2"/><w:numberingChange w:id="1"><w:numbering><w:num w:numId="1"/></w:numbering></w:numberingChange></w:numbering>)",
     R"(<w:numbering><w:num w:numId="2"/></w:numbering>)", R"(<w:numbering><w:num w:numId="1"/></w:numbering>)"},
    {"inserted and deleted rows",
     R"(<w:tbl><w:tr><w:trPr><w:ins w:id="1"/></w:trPr><w:tc><w:p><w:ins w:id="3"><w:r><w:t>new</w:t></w:r></w:ins></w:p></w:tc></w:tr>)"
     R"(<w:tr><w:trPr><w:del w:id="2"/></w:trPr><w:tc><w:p><w:del w:id="4"><w:r><w:delText>old</w:delText></w:r></w:del></w:p></w:tc></w:tr></w:tbl>)",
     R"(<w:tbl><w:tr><w:trPr/><w:tc><w:p><w:r><w:t>new</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
     R"(<w:tbl><w:tr><w:trPr/><w:tc><w:p><w:r><w:t>old</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"},
    {"inserted, deleted and merged cells",
     R"(<w:tr><w:tc><w:tcPr><w:cellIns w:id="1"/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:cellDel w:id="2"/></w:tcPr><w:p/></w:tc>)"
     R"(<w:tc><w:tcPr><w:cellMerge w:id="3" w:vMerge="rest"/></w:tcPr><w:p/></w:tc></w:tr>)",
     R"(<w:tr><w:tc><w:tcPr/><w:p/></w:tc><w:tc><w:tcPr/><w:p/></w:tc></w:tr>)",
     R"(<w:tr><w:tc><w:tcPr/><w:p/></w:tc><w:tc><w:tcPr/><w:p/></w:tc></w:tr>)"},
    {"anchors stay while move ranges go",
     R"(<w:p><w:bookmarkStart w:id="0" w:name="b"/><w:commentRangeStart w:id="1"/><w:permStart w:id="2"/>)"
     R"(<w:moveToRangeStart w:id="3" w:name="m"/><w:moveToRangeEnd w:id="3"/><w:permEnd w:id="2"/><w:commentRangeEnd w:id="1"/><w:bookmarkEnd w:id="0"/></w:p>)",
     R"(<w:p><w:bookmarkStart w:id="0" w:name="b"/><w:commentRangeStart w:id="1"/><w:permStart w:id="2"/><w:permEnd w:id="2"/><w:commentRangeEnd w:id="1"/><w:bookmarkEnd w:id="0"/></w:p>)",
     R"(<w:p><w:bookmarkStart w:id="0" w:name="b"/><w:commentRangeStart w:id="1"/><w:permStart w:id="2"/><w:permEnd w:id="2"/><w:commentRangeEnd w:id="1"/><w:bookmarkEnd w:id="0"/></w:p>)"},
    {"revisions inside unknown containers and text boxes",
     R"(<w:p><w:sdt><w:sdtContent><w:ins w:id="1"><w:r><w:t>a</w:t></w:r></w:ins></w:sdtContent></w:sdt>)"
     R"(<w:r><w:txbxContent><w:p><w:del w:id="2"><w:r><w:delText>b</w:delText></w:r></w:del></w:p></w:txbxContent></w:r></w:p>)",
     R"(<w:p><w:sdt><w:sdtContent><w:r><w:t>a</w:t></w:r></w:sdtContent></w:sdt><w:r><w:txbxContent><w:p/></w:txbxContent></w:r></w:p>)",
     R"(<w:p><w:sdt><w:sdtContent/></w:sdt><w:r><w:txbxContent><w:p><w:r><w:t>b</w:t></w:r></w:p></w:txbxContent></w:r></w:p>)"},
    {"white-space text between elements is kept",
     "<w:p>\n  <w:ins w:id=\"1\">\n <w:r><w:t>a</w:t></w:r></w:ins>\n</w:p>",
     "<w:p>\n  \n <w:r><w:t>a</w:t></w:r>\n</w:p>", "<w:p>\n  \n</w:p>"},
};

// Runs each case through both deciders, first against the expected texts and then through a check
// that does not depend on them: a revision marker copied into an expected text by mistake would
// pass the first and fail the second.
TEST(ResolveRevisions, EveryKindAcceptedAndRejected) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(resolved(c.input, accept_all), c.accepted);
        EXPECT_EQ(resolved(c.input, reject_all), c.rejected);
        // The list holds pointers, so the two shared deciders are used where they are and not
        // copied.
        for (const RevisionDecider* decider : {&accept_all, &reject_all}) {
            // resolved() returns only text, and the markup check needs a tree, so the input is
            // parsed and resolved once more.
            XmlElement root = parse_ok(c.input);
            resolve_revisions(root, *decider);
            EXPECT_TRUE(free_of_revision_markup(root)) << written(root);
        }
    }
}

// A text said to hold no revisions resolves to itself; every text that
// resolution changes is said to hold some.
TEST(ResolveRevisions, TextsThatMayHoldRevisions) {
    // Each input of the table holds revision markup, so a false answer here would mean that a
    // caller relying on it could leave changes unresolved.
    for (const KindCase& c : kKindCases) EXPECT_TRUE(may_hold_revisions(c.input)) << c.label;
    struct Case {
        const char* text;
        // The answer is one-sided. False has to be certain, as the loop below proves by resolving
        // the text; true may be a false alarm, as for the <w:del> that stands inside an XML
        // comment.
        bool may_hold;
    };
    // The false cases are near misses: names in running text without an opening bracket,
    // w:insideH, which merely begins like w:ins, another prefix, and w:delText or w:cellMerged,
    // which continue a known name. The true cases include a name ended by a line break and one
    // ended by the end of the text, so a name counts as complete without a space or bracket behind
    // it.
    const Case cases[] = {
        {R"(<w:p><w:r><w:t>w:ins and w:del, a Change</w:t></w:r></w:p>)", false},
        {R"(<w:tbl><w:tblPr><w:tblBorders><w:insideH w:val="single"/></w:tblBorders></w:tblPr></w:tbl>)", false},
        {R"(<x:p><x:ins><x:r/></x:ins><x:rPrChange/></x:p>)", false},
        {R"(<w:p><w:delText>a</w:delText><w:cellMerged/></w:p>)", false},
        {"", false},
        {"<w:p><w:ins\nw:id=\"1\"/></w:p>", true},
        {R"(<w:p><w:moveToRangeEnd w:id="1"/></w:p>)", true},
        {R"(<w:tc><w:tcPr><w:cellMerge/></w:tcPr></w:tc>)", true},
        {R"(<w:sectPr><w:sectPrChange w:id="1"/></w:sectPr>)", true},
        {R"(<w:p><!-- <w:del> --></w:p>)", true},
        {"<w:p><w:del", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(may_hold_revisions(c.text), c.may_hold) << c.text;
        // The empty text is left out because it has no root element, and parse_ok would report it
        // as a failure.
        if (!c.may_hold && *c.text) {
            // These texts are in the form the writer produces, so an unchanged tree gives back the
            // same characters. The lone w:delText keeps its name even when rejecting, since no
            // w:del around it is being undone.
            EXPECT_EQ(resolved(c.text, accept_all), c.text);
            EXPECT_EQ(resolved(c.text, reject_all), c.text);
        }
    }
}

// Here the w:rPr that holds the change record is itself the root. Its old properties have to be
// put into the element in place, as there is no parent in which it could be exchanged for another.
TEST(ResolveRevisions, OwnPropertyChangeOfTheRootElement) {
    const char* input = R"(<w:rPr><w:i/><w:rPrChange w:id="1"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>)";
    EXPECT_EQ(resolved(input, accept_all), "<w:rPr><w:i/></w:rPr>");
    EXPECT_EQ(resolved(input, reject_all), "<w:rPr><w:b/></w:rPr>");
}

TEST(ResolveRevisions, NamesAreMatchedWithTheirPrefix) {
    // Another prefix is another element: nothing is resolved.
    const char* input = R"(<x:p><x:ins><x:r/></x:ins><x:del><x:delText>a</x:delText></x:del></x:p>)";
    // The input is its own expected result both ways. On rejecting, x:delText keeps its name too,
    // so the renaming of deleted text also goes by the full name.
    EXPECT_EQ(resolved(input, accept_all), input);
    EXPECT_EQ(resolved(input, reject_all), input);
}

// ---------------------------------------------------------------------------
// Paragraph marks: joining and the last-paragraph rule.

struct MarkCase {
    // Names the case in the trace of a failure.
    const char* label;
    const char* input;
    const char* accepted;
    // Null where rejecting is not checked for the case; the loops test for this before they
    // compare.
    const char* rejected;
};

// A whole w:pPr whose w:del marks the paragraph's own end as deleted, not its text. It is a macro
// so that it can be pasted between neighbouring string literals. Where the mark survives, only the
// w:del goes and <w:pPr><w:rPr/></w:pPr> stays behind, which is why that remainder appears in so
// many expected texts.
#define DEL_MARK R"(<w:pPr><w:rPr><w:del w:id="9"/></w:rPr></w:pPr>)"
// The mirror of DEL_MARK: an inserted paragraph end, which goes when the change is rejected and
// stays when it is accepted.
#define INS_MARK R"(<w:pPr><w:rPr><w:ins w:id="9"/></w:rPr></w:pPr>)"

// A paragraph whose mark goes gives its content to the next one, and the next one's properties
// win: "a" with a deleted mark before a right-aligned "b" becomes one right-aligned paragraph
// "ab". The content goes in directly behind those properties, or in front if there are none. What
// stood ahead of the properties therefore stays first, and bookmark p2 ends up before p1. The
// joined paragraph stands where the last one stood, so white space between the paragraphs comes
// out in front of it.
const MarkCase kMarkCases[] = {
    {"deleted mark joins into the next paragraph",
     R"(<w:body><w:p>)" DEL_MARK
     R"(<w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p><w:sectPr/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p><w:sectPr/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p><w:sectPr/></w:body>)"},
    {"three deleted marks and a fourth paragraph become one",
     R"(<w:body><w:p>)" DEL_MARK R"(<w:r><w:t>1</w:t></w:r></w:p><w:p>)" DEL_MARK
     R"(<w:r><w:t>2</w:t></w:r></w:p><w:p>)" DEL_MARK
     R"(<w:r><w:t>3</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t>4</w:t></w:r></w:p></w:body>)",
     R"(<w:body><w:p><w:pPr><w:jc w:val="both"/></w:pPr><w:r><w:t>1</w:t></w:r><w:r><w:t>2</w:t></w:r><w:r><w:t>3</w:t></w:r><w:r><w:t>4</w:t></w:r></w:p></w:body>)",
     nullptr},
    {"joined run ending the container keeps the last paragraph's properties",
     R"(<w:tc><w:p>)" DEL_MARK
     R"(<w:r><w:t>1</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val="left"/><w:rPr><w:del w:id="8"/></w:rPr></w:pPr><w:r><w:t>2</w:t></w:r></w:p></w:tc>)",
     R"(<w:tc><w:p><w:pPr><w:jc w:val="left"/><w:rPr/></w:pPr><w:r><w:t>1</w:t></w:r><w:r><w:t>2</w:t></w:r></w:p></w:tc>)",
     nullptr},
    {"last paragraph of the body keeps its mark",
     R"(<w:body><w:tbl/><w:p>)" DEL_MARK R"(<w:r><w:t>a</w:t></w:r></w:p><w:sectPr/></w:body>)",
     R"(<w:body><w:tbl/><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:sectPr/></w:body>)",
     R"(<w:body><w:tbl/><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:sectPr/></w:body>)"},
    {"last, empty paragraph of a cell stays a paragraph", R"(<w:tc><w:tcPr/><w:p>)" DEL_MARK R"(</w:p></w:tc>)",
     R"(<w:tc><w:tcPr/><w:p><w:pPr><w:rPr/></w:pPr></w:p></w:tc>)",
     R"(<w:tc><w:tcPr/><w:p><w:pPr><w:rPr/></w:pPr></w:p></w:tc>)"},
    {"inserted mark joins when rejected",
     R"(<w:body><w:p>)" INS_MARK R"(<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>)",
     // The next paragraph has no properties: the content goes in front.
     R"(<w:body><w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p></w:body>)"},
    {"moved marks behave like inserted and deleted ones",
     R"(<w:body><w:p><w:pPr><w:rPr><w:moveFrom w:id="1"/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:rPr><w:moveTo w:id="2"/></w:rPr></w:pPr><w:r><w:t>b</w:t></w:r></w:p><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>)"},
    {"empty paragraph before a table leaves only its bookmark",
     R"(<w:body><w:p>)" DEL_MARK
     R"(<w:bookmarkStart w:id="0" w:name="x"/><w:proofErr w:type="spellStart"/></w:p><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:bookmarkStart w:id="0" w:name="x"/><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:bookmarkStart w:id="0" w:name="x"/><w:proofErr w:type="spellStart"/></w:p><w:tbl/><w:p/></w:body>)"},
    {"a run of properties and an empty text is no content",
     R"(<w:body><w:p>)" DEL_MARK
     R"(<w:bookmarkStart w:id="0" w:name="x"/><w:bookmarkEnd w:id="0"/><w:r><w:rPr><w:b/></w:rPr><w:t/></w:r></w:p>)"
     R"(<w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:bookmarkStart w:id="0" w:name="x"/><w:bookmarkEnd w:id="0"/><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:bookmarkStart w:id="0" w:name="x"/><w:bookmarkEnd w:id="0"/>)"
     R"(<w:r><w:rPr><w:b/></w:rPr><w:t/></w:r></w:p><w:tbl/><w:p/></w:body>)"},
    {"a run with a space is content",
     R"(<w:body><w:p>)" DEL_MARK R"(<w:r><w:t xml:space="preserve"> </w:t></w:r></w:p><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t xml:space="preserve"> </w:t></w:r></w:p><w:tbl/><w:p/></w:body>)",
     nullptr},
    {"paragraph whose only wrapper goes counts as empty",
     R"(<w:body><w:p>)" DEL_MARK
     R"(<w:del w:id="3"><w:r><w:delText>gone</w:delText></w:r></w:del></w:p><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>gone</w:t></w:r></w:p><w:tbl/><w:p/></w:body>)"},
    {"paragraph with text before a table is not joined",
     R"(<w:body><w:p>)" DEL_MARK R"(<w:r><w:t>a</w:t></w:r></w:p><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:tbl/><w:p/></w:body>)", nullptr},
    {"a kept empty wrapper is content", R"(<w:body><w:p>)" DEL_MARK R"(<w:ins w:id="3"/></w:p><w:tbl/><w:p/></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr></w:p><w:tbl/><w:p/></w:body>)", nullptr},
    // White space between the paragraphs (a part written indented) is no
    // content: accepting joins across it, as Word does.
    {"white space between paragraphs joins all the same",
     "<w:body><w:p>" DEL_MARK "<w:r><w:t>a</w:t></w:r></w:p>\n<w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>",
     "<w:body>\n<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p></w:body>", nullptr},
    {"indented: white space around a run of joined paragraphs",
     "<w:body>\n  <w:p>" DEL_MARK "<w:r><w:t>a</w:t></w:r></w:p>\n  <w:p>" DEL_MARK
     "<w:r><w:t>b</w:t></w:r></w:p>\n  <w:p><w:r><w:t>c</w:t></w:r></w:p>\n</w:body>",
     "<w:body>\n  \n  \n  <w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p>\n</w:body>",
     nullptr},
    {"white space, then a table that goes whole, then a paragraph",
     "<w:body><w:p>" DEL_MARK "<w:r><w:t>a</w:t></w:r></w:p>\n<w:tbl><w:tr><w:trPr>"
     "<w:del w:id=\"9\"/></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl>\n<w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>",
     "<w:body>\n\n<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p></w:body>", nullptr},
    {"children before the properties keep their place when joined",
     R"(<w:body><w:p><w:bookmarkStart w:id="1" w:name="p1"/>)" DEL_MARK R"(<w:r><w:t>1</w:t></w:r></w:p>)"
     R"(<w:p><w:bookmarkStart w:id="2" w:name="p2"/>)" DEL_MARK
     R"(<w:r><w:t>2</w:t></w:r></w:p><w:p><w:r><w:t>3</w:t></w:r></w:p></w:body>)",
     R"(<w:body><w:p><w:bookmarkStart w:id="2" w:name="p2"/><w:bookmarkStart w:id="1" w:name="p1"/><w:r><w:t>1</w:t></w:r><w:r><w:t>2</w:t></w:r><w:r><w:t>3</w:t></w:r></w:p></w:body>)",
     nullptr},
    {"a mark that goes joins across a table whose rows all go",
     R"(<w:body><w:p>)" DEL_MARK
     R"(<w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:trPr><w:del w:id="5"/></w:trPr><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>)",
     // The emptied table goes too.
     R"(<w:body><w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:trPr/><w:tc><w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>)"},
    {"an inserted nested table ending a cell goes with the inserted mark before it",
     R"(<w:tc><w:p>)" INS_MARK
     R"(<w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:trPr><w:ins w:id="5"/></w:trPr><w:tc><w:p/></w:tc></w:tr><w:tr><w:trPr><w:ins w:id="6"/></w:trPr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p><w:pPr><w:jc w:val="left"/></w:pPr></w:p></w:tc>)",
     R"(<w:tc><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:trPr/><w:tc><w:p/></w:tc></w:tr><w:tr><w:trPr/><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p><w:pPr><w:jc w:val="left"/></w:pPr></w:p></w:tc>)",
     R"(<w:tc><w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p></w:tc>)"},
    {"a table with a row that stays stops the join",
     R"(<w:tc><w:p>)" INS_MARK
     R"(<w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:trPr><w:ins w:id="5"/></w:trPr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc>)",
     R"(<w:tc><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:trPr/><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc>)",
     R"(<w:tc><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc>)"},
    {"an inserted paragraph inside an inserted wrapper is joined there",
     R"(<w:body><w:ins w:id="1"><w:p>)" INS_MARK
     R"(<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:ins></w:body>)",
     R"(<w:body><w:p><w:pPr><w:rPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p></w:body>)",
     R"(<w:body/>)"},
};

// A mark can go only if there is a paragraph to join with. The last paragraph of a body or cell
// keeps its mark, and so does one with content before a table that stays. Without content, a
// paragraph before such a table is removed and leaves just its bookmarks in its place. White
// space, or a table that goes completely, does not stand in the way of a join.
TEST(ResolveRevisions, ParagraphMarks) {
    for (const MarkCase& c : kMarkCases) {
        SCOPED_TRACE(c.label);
        // The cases also fix what counts as content before a table. A run with a single space
        // does, and so does an accepted empty w:ins, although nothing of it is left afterwards. A
        // run with only properties and an empty w:t does not, nor does a w:del whose content has
        // just gone.
        EXPECT_EQ(resolved(c.input, accept_all), c.accepted);
        if (c.rejected != nullptr) {
            // With a w:ins around both paragraphs, rejecting removes the wrapper and everything in
            // it, so the body ends up empty rather than with a joined paragraph.
            EXPECT_EQ(resolved(c.input, reject_all), c.rejected);
        }
    }
}

// ---------------------------------------------------------------------------
// Tables, rows and cells that resolution empties: Word removes a table with
// its last row and a row with its last cell, and a cell keeps a block.

#define GONE_ROW(text)                                                                        \
    "<w:tr><w:trPr><w:ins w:id=\"1\"/><w:del w:id=\"2\"/></w:trPr><w:tc><w:p><w:r><w:t>" text \
    "</w:t></w:r></w:p></w:tc></w:tr>"
// An inserted row: it goes when rejected and becomes KEPT_ROW when accepted. GONE_ROW differs in
// carrying both markers, so one of them removes it whichever way the changes are decided.
#define INS_ROW(text) \
    "<w:tr><w:trPr><w:ins w:id=\"3\"/></w:trPr><w:tc><w:p><w:r><w:t>" text "</w:t></w:r></w:p></w:tc></w:tr>"
// A deleted row. Its text is a plain w:t, so only the marker in w:trPr decides about the row, and
// restoring it gives exactly KEPT_ROW with the same text.
#define DEL_ROW(text) \
    "<w:tr><w:trPr><w:del w:id=\"4\"/></w:trPr><w:tc><w:p><w:r><w:t>" text "</w:t></w:r></w:p></w:tc></w:tr>"
// A row without any change; having one of these keeps its table in place.
#define ROW(text) "<w:tr><w:tc><w:p><w:r><w:t>" text "</w:t></w:r></w:p></w:tc></w:tr>"
// What a marked row looks like once it has been kept: the marker is gone but the emptied w:trPr
// remains. It is used in expected texts only.
#define KEPT_ROW(text) "<w:tr><w:trPr/><w:tc><w:p><w:r><w:t>" text "</w:t></w:r></w:p></w:tc></w:tr>"
// The opening halves of a bookmark and a comment range. They are apart from MARKS_END so that a
// case can put rows between the two, directly inside the table.
#define MARKS_START R"(<w:bookmarkStart w:id="7" w:name="b"/><w:commentRangeStart w:id="8"/>)"
// Ids 7 and 8 pair these ends with the starts above. Losing one half would leave the other without
// its partner, so both have to outlive the table they stood in.
#define MARKS_END R"(<w:commentRangeEnd w:id="8"/><w:bookmarkEnd w:id="7"/>)"
// One item of a repeating section, a content control around a row. The control has to go when its
// row goes.
#define ITEM(row) "<w:sdt><w:sdtPr><w15:repeatingSectionItem/></w:sdtPr><w:sdtContent>" row "</w:sdtContent></w:sdt>"
// The outer control around one or more ITEMs. Removal has to climb: row, then item, then the
// section once its last item is gone.
#define SECTION(items) "<w:sdt><w:sdtPr><w15:repeatingSection/></w:sdtPr><w:sdtContent>" items "</w:sdtContent></w:sdt>"

// Anchors from a table that goes have an order of destinations. They move to the next paragraph,
// behind its properties; failing that, to the end of the paragraph before; and if a cell has
// neither, they stay in the cell and an empty paragraph is added after them. A w:sectPr is no
// destination. Only containers that resolution itself emptied are removed: the last case starts
// out with an empty table, row and content control and has to come back unchanged.
const MarkCase kEmptiedCases[] = {
    {"a table whose only row was inserted and deleted goes; its anchors move to the next paragraph",
     "<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid/>" MARKS_START GONE_ROW("x") MARKS_END
     R"(</w:tbl><w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p></w:body>)",
     "<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" MARKS_START MARKS_END
     "<w:r><w:t>b</w:t></w:r></w:p></w:body>",
     "<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" MARKS_START MARKS_END
     "<w:r><w:t>b</w:t></w:r></w:p></w:body>"},
    {"emptied tables one after the other keep their anchors in order",
     "<w:body><w:tbl><w:bookmarkStart w:id=\"7\" w:name=\"b\"/>" GONE_ROW("x") "</w:tbl>\n<w:tbl>" GONE_ROW(
         "y") "<w:bookmarkEnd w:id=\"7\"/></w:tbl><w:p/></w:body>",
     "<w:body>\n<w:p><w:bookmarkStart w:id=\"7\" w:name=\"b\"/><w:bookmarkEnd w:id=\"7\"/></w:p></w:body>",
     "<w:body>\n<w:p><w:bookmarkStart w:id=\"7\" w:name=\"b\"/><w:bookmarkEnd w:id=\"7\"/></w:p></w:body>"},
    {"with no paragraph after it, the anchors go to the end of the paragraph before",
     "<w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl>" MARKS_START INS_ROW("x") MARKS_END "</w:tbl><w:sectPr/></w:tc>",
     "<w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl>" MARKS_START KEPT_ROW("x") MARKS_END "</w:tbl><w:sectPr/></w:tc>",
     "<w:tc><w:p><w:r><w:t>a</w:t></w:r>" MARKS_START MARKS_END "</w:p><w:sectPr/></w:tc>"},
    {"a cell that held only the emptied table keeps its anchors and gets a paragraph",
     "<w:tc><w:tcPr/><w:tbl>" MARKS_START INS_ROW("x") "</w:tbl></w:tc>",
     "<w:tc><w:tcPr/><w:tbl>" MARKS_START KEPT_ROW("x") "</w:tbl></w:tc>",
     "<w:tc><w:tcPr/>" MARKS_START "<w:p/></w:tc>"},
    {"an item of a repeating section goes with its row, the section with its last item",
     "<w:tbl>" ROW("a") SECTION(ITEM(DEL_ROW("b")) ITEM(DEL_ROW("c"))) "</w:tbl>", "<w:tbl>" ROW("a") "</w:tbl>",
     "<w:tbl>" ROW("a") SECTION(ITEM(KEPT_ROW("b")) ITEM(KEPT_ROW("c"))) "</w:tbl>"},
    {"a table whose rows are all in content controls goes when they all go",
     "<w:body><w:tbl>" SECTION(ITEM(GONE_ROW("b"))) "<w:customXml w:element=\"c\">" GONE_ROW(
         "c") "</w:customXml></w:tbl><w:p/></w:body>",
     "<w:body><w:p/></w:body>", "<w:body><w:p/></w:body>"},
    {"a row goes with its last cell; a cell's content control goes with the cell",
     "<w:tbl><w:tr><w:tc><w:p/></w:tc><w:sdt><w:sdtContent><w:tc><w:tcPr><w:cellDel/></w:tcPr><w:p/></w:tc>"
     "</w:sdtContent></w:sdt></w:tr><w:tr><w:sdt><w:sdtContent><w:tc><w:tcPr><w:cellDel/></w:tcPr><w:p/></w:tc>"
     "</w:sdtContent></w:sdt></w:tr></w:tbl>",
     "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
     "<w:tbl><w:tr><w:tc><w:p/></w:tc><w:sdt><w:sdtContent><w:tc><w:tcPr/><w:p/></w:tc></w:sdtContent></w:sdt></w:tr>"
     "<w:tr><w:sdt><w:sdtContent><w:tc><w:tcPr/><w:p/></w:tc></w:sdtContent></w:sdt></w:tr></w:tbl>"},
    {"a document's own empty table, row and content control are left alone",
     "<w:body><w:tbl/><w:tbl><w:tr/><w:sdt/>" ROW("a") "</w:tbl><w:tbl><w:tr><w:tc/></w:tr></w:tbl><w:p/></w:body>",
     "<w:body><w:tbl/><w:tbl><w:tr/><w:sdt/>" ROW("a") "</w:tbl><w:tbl><w:tr><w:tc/></w:tr></w:tbl><w:p/></w:body>",
     nullptr},
};

// Compares complete output, so these cases also pin the order of the moved anchors and the white
// space left where a table stood.
TEST(ResolveRevisions, EmptiedTablesRowsAndCells) {
    for (const MarkCase& c : kEmptiedCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(resolved(c.input, accept_all), c.accepted);
        // The case without any change in it has no rejected text, since accepting already shows
        // that it is left alone.
        if (c.rejected != nullptr) {
            EXPECT_EQ(resolved(c.input, reject_all), c.rejected);
        }
    }
}

TEST(ResolveRevisions, LongRunOfJoinedParagraphs) {
    // Thousands of consecutive deleted marks collapse into one paragraph with
    // every content in order.
    std::string body = "<w:body>";
    // Large enough to make the cost of joining matter: moving all earlier content again for every
    // paragraph would come to about 200 million moves (20000 * 20000 / 2).
    const int count = 20000;
    for (int i = 0; i < count; ++i) body += "<w:p>" DEL_MARK "<w:r><w:t>x</w:t></w:r></w:p>";
    // The closing paragraph has no deleted mark, so it is the one that survives and its centred
    // alignment is the one to expect.
    body += R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>end</w:t></w:r></w:p></w:body>)";
    XmlElement root = parse_ok(body);
    resolve_revisions(root, accept_all);
    // A fatal check, because the next line reads the first child.
    ASSERT_EQ(root.children.size(), 1u);
    const XmlElement& paragraph = root.children[0].element();
    // 20002 children: the properties, 20000 runs with "x" and the run with "end".
    ASSERT_EQ(paragraph.children.size(), static_cast<std::size_t>(count) + 2);
    EXPECT_EQ(written(paragraph.children[0].element()), R"(<w:pPr><w:jc w:val="center"/></w:pPr>)");
    // A list of one text, as the whole body now reads as a single paragraph.
    EXPECT_EQ(texts_of(root), std::vector<std::string>{std::string(count, 'x') + "end"});
}

// ---------------------------------------------------------------------------
// Deciders that look at the element.

const char* const kTwoAuthors =
    R"(<w:body>)"
    R"(<w:p><w:ins w:id="1" w:author="Alice"><w:r><w:t>A+</w:t></w:r></w:ins>)"
    R"(<w:ins w:id="2" w:author="Bob"><w:r><w:t>B+</w:t></w:r></w:ins>)"
    R"(<w:del w:id="3" w:author="Alice"><w:r><w:delText>A-</w:delText></w:r></w:del>)"
    R"(<w:del w:id="4" w:author="Bob"><w:r><w:delText>B-</w:delText></w:r></w:del>)"
    R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="5" w:author="Bob"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>Bf</w:t></w:r>)"
    R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="6" w:author="Alice"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>Af</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:rPr><w:del w:id="7" w:author="Bob"/></w:rPr></w:pPr><w:r><w:t>p1</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:rPr><w:del w:id="8" w:author="Alice"/></w:rPr></w:pPr><w:r><w:t>p2</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>p3</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tr><w:trPr><w:ins w:id="9" w:author="Bob"/></w:trPr><w:tc><w:p><w:r><w:t>rowB</w:t></w:r></w:p></w:tc></w:tr>)"
    R"(<w:tr><w:trPr><w:ins w:id="10" w:author="Alice"/></w:trPr><w:tc><w:p><w:r><w:t>rowA</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p/></w:body>)";

// As the answer of a decider, true rejects the change and false accepts it, so returning this for
// "Bob" undoes Bob's changes and keeps everyone else's.
bool authored_by(const XmlElement& element, std::string_view author) { return attr(element, "w:author") == author; }

TEST(ResolveRevisions, RejectingOneAuthorsChanges) {
    XmlElement root = parse_ok(kTwoAuthors);
    // Records the name of each element the decider is shown, so the test can count at the end that
    // both formatting changes were put to it, once each.
    std::vector<std::string> asked;
    resolve_revisions(root, [&](const XmlElement& element) {
        asked.push_back(element.name);
        return authored_by(element, "Bob");
    });
    // Alice's changes are accepted and Bob's rejected. "A+" stays and "B+" goes; "A-" goes and
    // "B-" comes back. Bob's deleted mark after p1 is restored, so p1 stands alone, while Alice's
    // after p2 takes effect and joins p2 with p3. Bob's inserted row disappears, Alice's stays,
    // and the empty text is the closing paragraph.
    EXPECT_EQ(texts_of(root), (std::vector<std::string>{"A+B-BfAf", "p1", "p2p3", "rowA", ""}));
    EXPECT_TRUE(free_of_revision_markup(root)) << written(root);
    // Bob's formatting change went back to italic, Alice's stayed bold.
    EXPECT_NE(written(root).find(R"(<w:r><w:rPr><w:i/></w:rPr><w:t>Bf</w:t></w:r>)"), std::string::npos);
    EXPECT_NE(written(root).find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t>Af</w:t></w:r>)"), std::string::npos);
    // The property change records are shown to the decider too.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "w:rPrChange"), 2);
}

TEST(ResolveRevisions, DeciderByRevisionId) {
    // Decline exactly the revisions with the ids a reviewer picked.
    XmlElement root = parse_ok(kTwoAuthors);
    // The same document, decided by id across both authors. Ids are compared as text.
    resolve_revisions(root, [](const XmlElement& element) {
        auto id = attr(element, "w:id");
        return id == "1" || id == "4" || id == "8";
    });
    // Declining 1 removes "A+", declining 4 restores "B-", and declining 8 keeps the mark after
    // p2. All else is accepted: the mark with id 7 goes, which joins p1 with p2, and both inserted
    // rows stay.
    EXPECT_EQ(texts_of(root), (std::vector<std::string>{"B+B-BfAf", "p1p2", "p3", "rowB", "rowA", ""}));
}

TEST(ResolveRevisions, DeciderSeesDeepCopyOfPropertyChange) {
    XmlElement root = parse_ok(
        R"(<w:r><w:rPr><w:b/><w:rPrChange w:id="5" w:author="Bob"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr></w:r>)");
    // Filled while the decider runs, so it shows the change record as it was at the moment of
    // asking, before the decision is carried out.
    std::string seen;
    resolve_revisions(root, [&](const XmlElement& element) {
        seen = written(element);
        // Accepting would throw the old properties away, yet the decider must still have been able
        // to read them.
        return false;
    });
    // The record arrives with its attributes and the earlier properties inside it, so a decider
    // can judge by what the formatting was and not just by who changed it.
    EXPECT_EQ(seen, R"(<w:rPrChange w:id="5" w:author="Bob"><w:rPr><w:i/></w:rPr></w:rPrChange>)");
}

// ---------------------------------------------------------------------------
// Names and texts.

TEST(RevisionElementKind, ExactlyTheRevisionElements) {
    // The elements that stand for a change to be accepted or rejected. The result is used as a
    // truth value here; which kind comes back is not checked.
    for (const char* name : {"w:ins", "w:del", "w:moveTo", "w:moveFrom", "w:rPrChange", "w:pPrChange", "w:trPrChange",
                             "w:tcPrChange", "w:tblPrChange", "w:sectPrChange", "w:tblPrExChange", "w:tblGridChange",
                             "w:cellIns", "w:cellDel", "w:numberingChange"})
        EXPECT_TRUE(revision_element_kind(name)) << name;
    // Resolution also removes the range markers and w:cellMerge, but does so the same way on
    // accepting and on rejecting, so they are no revision elements. The other names check for an
    // exact match: no missing or different prefix, no other case, and no longer name that starts
    // alike.
    for (const char* name : {"w:moveFromRangeStart", "w:moveToRangeEnd", "w:cellMerge", "ins", "x:ins", "w:Ins",
                             "w:insText", "w:delText", "w:bookmarkStart", ""})
        EXPECT_FALSE(revision_element_kind(name)) << name;
}

// The rename works on the element in place and touches nothing but the name; the attribute and the
// leading space of the first text have to survive.
TEST(UndeleteTextName, RenamesOnlyDeletedTextNames) {
    XmlElement text = parse_ok(R"(<w:delText xml:space="preserve"> a</w:delText>)");
    undelete_text_name(text);
    EXPECT_EQ(written(text), R"(<w:t xml:space="preserve"> a</w:t>)");
    // Deleted field codes have a name of their own and must turn into w:instrText, not w:t, or the
    // code would show up as text.
    XmlElement code = parse_ok("<w:delInstrText>PAGE</w:delInstrText>");
    undelete_text_name(code);
    EXPECT_EQ(code.name, "w:instrText");
    // Any other name is left as it is, so the function can be called on an element without
    // checking it first.
    XmlElement other = parse_ok("<w:t>x</w:t>");
    undelete_text_name(other);
    EXPECT_EQ(other.name, "w:t");
}

TEST(ParagraphTexts, TabsBreaksTablesAndTextBoxes) {
    // Holds text that must not be counted, a w:t inside the properties and characters placed
    // directly in the paragraph, next to the elements that stand for a character: w:tab, w:br and
    // w:cr.
    XmlElement body = parse_ok(
        R"(<w:body><w:p><w:pPr><w:rPr><w:t>not shown</w:t></w:rPr></w:pPr>stray<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/></w:r></w:p>)"
        R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p><w:p/></w:tc><w:tc><w:p><w:r><w:cr/><w:delText>d</w:delText></w:r></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:r><w:t>x</w:t><w:pict><w:txbxContent><w:p><w:r><w:t>in box</w:t></w:r></w:p></w:txbxContent></w:pict></w:r></w:p>)"
        R"(<w:sectPr/></w:body>)");
    // A tab reads as \t, and w:br and w:cr both as \n. Cells add their paragraphs in order, the
    // empty one as an empty string. Deleted text counts as text, as this tree is not resolved. The
    // paragraph in the text box gets no entry of its own; its text continues the paragraph that
    // holds the box, giving "xin box".
    EXPECT_EQ(texts_of(body), (std::vector<std::string>{"a\tb\n", "c1", "", "\nd", "xin box"}));
    // A paragraph given directly yields exactly one text.
    EXPECT_EQ(texts_of(body.children[0].element()), std::vector<std::string>{"a\tb\n"});
}

TEST(ParagraphTexts, TextWithoutPreserveReadsAsWordShowsIt) {
    // Mixes texts with and without xml:space="preserve" inside one paragraph, because the trimming
    // goes by text element and not by paragraph.
    XmlElement body = parse_ok(
        R"(<w:body><w:p><w:r><w:t>6.34</w:t><w:t> (1.85</w:t><w:t xml:space="preserve"> kept </w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:delText> gone </w:delText><w:t>  a  b  </w:t></w:r></w:p></w:body>)");
    // Without preserve, white space at both ends of an element is dropped, so " (1.85" follows
    // "6.34" directly, while " kept " retains both spaces. In the second paragraph " gone "
    // becomes "gone" and "  a  b  " becomes "a  b": the two spaces inside stay. w:delText is
    // trimmed by the same rule.
    EXPECT_EQ(texts_of(body), (std::vector<std::string>{"6.34(1.85 kept ", "gonea  b"}));
}

// ---------------------------------------------------------------------------
// Deep trees are walked without recursion.

TEST(ResolveRevisions, DeepTreeDoesNotOverflowTheStack) {
    // Parsing, reading, resolving, writing and destroying a tree this deep all have to manage
    // without a stack frame for each level.
    const int depth = 200000;
    std::string xml;
    // Even levels are insertions and odd ones content controls, so half of the levels are opened
    // up on accepting and half remain. Level 0, the outermost, is an insertion.
    for (int i = 0; i < depth; ++i) xml += i % 2 == 0 ? "<w:ins w:id=\"1\">" : "<w:sdt>";
    xml += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
    // Counts from depth - 1 down to 0, so the same test for even levels picks the end tag that
    // matches the start tag.
    for (int i = depth; i-- > 0;) xml += i % 2 == 0 ? "</w:ins>" : "</w:sdt>";
    XmlElement accepted = parse_ok("<w:body>" + xml + "</w:body>");
    // Reading the texts before resolving shows that the deep paragraph is found through wrappers
    // of both sorts.
    EXPECT_EQ(texts_of(accepted), std::vector<std::string>{"deep"});
    resolve_revisions(accepted, accept_all);
    // The 100000 insertions are gone but the 100000 content controls still surround the paragraph,
    // so this second reading goes through a deep tree as well.
    EXPECT_EQ(texts_of(accepted), std::vector<std::string>{"deep"});
    XmlElement rejected = parse_ok("<w:body>" + xml + "</w:body>");
    resolve_revisions(rejected, reject_all);
    // The outermost insertion holds everything in the body, so rejecting it leaves nothing. The
    // body itself is the root and stays.
    EXPECT_EQ(written(rejected), "<w:body/>");
}

}  // namespace
}  // namespace vantorel
