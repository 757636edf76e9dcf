/*
 * Feeds small WordprocessingML fragments, written as strings, to the paragraph reader and compares
 * the display model it returns. parse_paragraph wraps a fragment in a paragraph element, read
 * turns it into a DisplayParagraph, and text_of joins the runs so that offsets can be checked
 * against the text. Offsets and lengths are bytes of that joined UTF-8 text. Tests are mostly
 * tables of cases, each read in a new context. The list label tests instead read several
 * paragraphs through one LabelFixture, whose counters advance with each numbered paragraph, so the
 * order of their calls decides the expected labels.
 */
#include "document/display/paragraphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/display/side_list_labels.h"
#include "office/numbering/numbering.h"
#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace {

// Declared once on the wrapping paragraph so that the fragments can use these prefixes bare. The
// leading blank is needed because the string is appended directly after the element name.
constexpr std::string_view namespaces =
    R"( xmlns:w="w" xmlns:r="r" xmlns:wp="wp" xmlns:a="a" xmlns:v="v" xmlns:mc="mc" xmlns:m="m" xmlns:wps="wps")";

// A fragment that does not parse is recorded as a failure with its text, and an empty paragraph is
// returned so that the calling test still runs on. EXPECT is used because the fatal ASSERT macros
// need a function returning void.
XmlElement parse_paragraph(std::string_view body) {
    std::string text = "<w:p";
    text += namespaces;
    text += ">";
    text += body;
    text += "</w:p>";
    auto root = parse_xml(text);
    EXPECT_TRUE(root) << body;
    return root ? *root : XmlElement("w:p");
}

// The default argument builds a new context for each call, so nothing such as list counts carries
// over between two plain calls. Tests that need a part, a note or numbering pass their own
// context.
DisplayParagraph read(std::string_view body, const StoryContext& context = new_story_context()) {
    return read_paragraph_block(context, parse_paragraph(body));
}

// Rebuilds the string that breaks, fields, images and anchors point into. Offsets count its bytes,
// not characters: a no-break hyphen, for instance, takes three.
std::string text_of(const DisplayParagraph& paragraph) {
    std::string out;
    for (const DisplayRun& run : paragraph.runs) out += run.text;
    return out;
}

// One input with its expected result. The spans value counts style spans, which are split
// independently of the runs, so it can be larger or smaller than the number of runs.
struct ParagraphRunCase {
    std::string body;
    std::vector<DisplayRun> runs;
    std::size_t spans;
};

// Runs split where the revision mark changes, style spans where the formatting changes. A deleted
// word between two plain ones gives three runs but one span, while plain text followed by bold
// text gives one run, "ab", with two spans.
TEST(ParagraphRuns, SplitsByMarkAndFormatting) {
    using M = RevisionMark;
    // The last two run values tell of tracked formatting: a w:rPrChange with empty old properties
    // beside a present w:i sets the flag and yields "Italic added". The table also fixes what
    // becomes text: a tab stays a tab, w:noBreakHyphen becomes the three bytes of U+2011,
    // w:softHyphen and the w:sym here add nothing, and an embedded object leaves "[object]". Of a
    // w:sdt, the content is read and the properties are not, even if they hold a run.
    const std::vector<ParagraphRunCase> cases = {
        {"<w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:del><w:r><w:delText>b</w:delText></w:r></w:del><w:r>"
         "<w:t xml:space=\"preserve\"> c</w:t></w:r>",
         {{"a ", false, M::None}, {"b", false, M::Deleted}, {" c", false, M::None}},
         1},
        {"<w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r>", {{"ab", false, M::None}}, 2},
        {"<w:r><w:t>a</w:t></w:r><w:ins><w:r><w:t>b</w:t></w:r></w:ins>",
         {{"a", false, M::None}, {"b", false, M::Inserted}},
         1},
        // The innermost wrapper wins.
        {"<w:ins><w:r><w:t>a</w:t></w:r><w:del><w:r><w:delText>b</w:delText></w:r></w:del></w:ins>",
         {{"a", false, M::Inserted}, {"b", false, M::Deleted}},
         1},
        {"<w:moveFrom><w:r><w:t>a</w:t></w:r></w:moveFrom><w:moveTo><w:r><w:t>b</w:t></w:r></w:moveTo>",
         {{"a", false, M::MovedFrom}, {"b", false, M::MovedTo}},
         1},
        {"<w:r><w:rPr><w:i/><w:rPrChange w:id=\"1\"><w:rPr/></w:rPrChange></w:rPr><w:t>x</w:t></w:r>",
         {{"x", true, M::None, {"Italic added"}}},
         1},
        // Runs with only properties, and empty texts, leave nothing.
        {"<w:r><w:rPr><w:b/></w:rPr></w:r><w:r><w:t></w:t></w:r>", {}, 0},
        {"<w:hyperlink r:id=\"x\"><w:r><w:t>link</w:t></w:r></w:hyperlink><w:r><w:sym w:char=\"F0\"/></w:r>",
         {{"link", false, M::None}},
         1},
        {"<w:r><w:tab/><w:t>a</w:t><w:noBreakHyphen/><w:softHyphen/></w:r>", {{"\ta\xE2\x80\x91", false, M::None}}, 1},
        {"<w:r><w:object/></w:r><w:smartTag><w:r><w:t>s</w:t></w:r></w:smartTag>", {{"[object]s", false, M::None}}, 1},
        // Only the chosen branch of alternate content counts: one text box, read once.
        {"<w:r><mc:AlternateContent><mc:Choice><w:drawing><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p>"
         "</w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent><w:p><w:r>"
         "<w:t>box</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>",
         {{"box", false, M::None}},
         1},
        {"<w:r><mc:AlternateContent><mc:Choice><w:drawing/></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
         "</mc:AlternateContent></w:r>",
         {{"[image]", false, M::None}},
         1},
        {"<w:bookmarkStart w:id=\"0\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd "
         "w:id=\"0\"/><w:sdt><w:sdtPr><w:r><w:t>no</w:t>"
         "</w:r></w:sdtPr><w:sdtContent><w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt>",
         {{"ab", false, M::None}},
         1},
    };
    for (const ParagraphRunCase& test : cases) {
        DisplayParagraph paragraph = read(test.body);
        EXPECT_EQ(paragraph.runs, test.runs) << test.body;
        EXPECT_EQ(paragraph.style_spans.size(), test.spans) << test.body;
        // The span lengths must add up to the byte length of the text. This catches a span that is
        // too short or too long even when the number of spans is right.
        std::size_t span_total = 0;
        for (const StyleSpan& span : paragraph.style_spans) span_total += span.length;
        EXPECT_EQ(span_total, text_of(paragraph).size()) << test.body;
    }
}

// A DrawingML text box (wps:txbx) holding the given paragraphs.
std::string drawing_box(std::string_view paragraphs) {
    // The drawing has a size but no a:blip of its own, so a picture can come only from the
    // paragraphs passed in.
    return "<w:drawing><wp:anchor><wp:extent cx=\"100\" cy=\"100\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>"
           "<w:txbxContent>" +
           std::string(paragraphs) +
           "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData>"
           "</a:graphic></wp:anchor></w:drawing>";
}

// The text goes in unescaped, so it must not hold XML markup characters. As xml:space is not set,
// blanks at its edges would be dropped by the reader.
std::string box_paragraph(std::string_view text) {
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// The text of a box is spliced into the paragraph at the place of its drawing. Line breaks set it
// off from text before and after it and separate its paragraphs; where the box starts or ends the
// paragraph, that side gets no break.
TEST(ParagraphTextBoxes, ShownAsTheirTextInTheDrawingsMark) {
    using M = RevisionMark;
    struct Case {
        const char* name;
        std::string body;
        std::vector<DisplayRun> runs;
        std::vector<std::size_t> line_breaks;  // offsets of the Line break marks
    };
    // In the first case "See " fills bytes 0 to 3, so the breaks fall at 4, after "First" at 10
    // and after "Second" at 17. In the replaced box the break at 7 belongs to the deleted run: a
    // separator takes the mark of the box it follows, not of the text it precedes.
    const std::vector<Case> cases = {
        {"box of two paragraphs between text",
         "<w:r><w:t xml:space=\"preserve\">See </w:t>" + drawing_box(box_paragraph("First") + box_paragraph("Second")) +
             "<w:t>after</w:t></w:r>",
         {{"See \nFirst\nSecond\nafter", false, M::None}},
         {4, 10, 17}},
        {"replaced box: the old text deleted, the new inserted",
         "<w:del><w:r>" + drawing_box(box_paragraph("Fee 100")) + "</w:r></w:del><w:ins><w:r>" +
             drawing_box(box_paragraph("Fee 120")) + "</w:r></w:ins>",
         {{"Fee 100\n", false, M::Deleted}, {"Fee 120", false, M::Inserted}},
         {7}},
        {"VML text box; nothing trails a box at the paragraph's end",
         "<w:r><w:t>Note</w:t><w:pict><v:shape style=\"width:1in;height:1in\"><v:textbox><w:txbxContent>" +
             box_paragraph("Boxed") + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>",
         {{"Note\nBoxed", false, M::None}},
         {4}},
        {"a change inside an unchanged box keeps its own mark",
         "<w:r>" +
             drawing_box("<w:p><w:r><w:t xml:space=\"preserve\">Keep </w:t></w:r><w:ins><w:r><w:t>new</w:t>"
                         "</w:r></w:ins></w:p>") +
             "</w:r>",
         {{"Keep ", false, M::None}, {"new", false, M::Inserted}},
         {}},
        {"a line break after the box is the separator",
         "<w:r>" + drawing_box(box_paragraph("Box")) + "<w:br/><w:t>next</w:t></w:r>",
         {{"Box\nnext", false, M::None}},
         {3}},
        {"a box without text keeps the placeholder",
         "<w:ins><w:r>" + drawing_box("<w:p/>") + "</w:r></w:ins>",
         {{"[image]", false, M::Inserted}},
         {}},
    };
    for (const Case& c : cases) {
        // Adds the case name to each failure below, since the assertions in this loop do not print
        // the input themselves.
        SCOPED_TRACE(c.name);
        const DisplayParagraph paragraph = read(c.body);
        EXPECT_EQ(paragraph.runs, c.runs);
        std::vector<std::size_t> line_breaks;
        for (const BreakMark& mark : paragraph.breaks) {
            EXPECT_EQ(mark.kind, BreakKind::Line);
            // Ties the two records of a break together: the mark must stand on a newline byte that
            // is really in the text. An offset at the very end would give an empty string and
            // fail.
            EXPECT_EQ(text_of(paragraph).substr(mark.offset, 1), "\n");
            line_breaks.push_back(mark.offset);
        }
        EXPECT_EQ(line_breaks, c.line_breaks);
        std::size_t span_total = 0;
        for (const StyleSpan& span : paragraph.style_spans) span_total += span.length;
        EXPECT_EQ(span_total, text_of(paragraph).size());
    }
}

TEST(ParagraphTextBoxes, PicturesInsideABoxBelongToItsText) {
    StoryContext context = new_story_context();
    // Relationship ids have meaning only within one document part, so the reader makes an image
    // reference only when the context names that part. Without this line images would stay empty.
    context.part = std::make_shared<const std::string>("word/document.xml");
    // The box's own extent and no blip outside the box: the only picture is
    // the one inside the box's paragraph, at its own placeholder.
    const DisplayParagraph paragraph = read(
        "<w:r><w:t>A</w:t>" +
            drawing_box("<w:p><w:r><w:t>Logo:</w:t><w:drawing><wp:inline><wp:extent cx=\"20\" cy=\"10\"/><a:graphic>"
                        "<a:blip r:embed=\"rId7\"/></a:graphic></wp:inline></w:drawing></w:r></w:p>") +
            "</w:r>",
        context);
    EXPECT_EQ(text_of(paragraph), "A\nLogo:[image]");
    ASSERT_EQ(paragraph.images.size(), 1u);
    EXPECT_EQ(paragraph.images[0].relationship_id, "rId7");
    // "A" is byte 0, the break before the box byte 1 and "Logo:" bytes 2 to 6, so the placeholder
    // starts at 7. The offset is in the text of the outer paragraph, not in that of the box.
    EXPECT_EQ(paragraph.images[0].offset, 7u);
    // The size is that of the inner picture, 20 by 10, and not the 100 by 100 of the box around
    // it.
    EXPECT_EQ(paragraph.images[0].width, 20);
    EXPECT_EQ(paragraph.images[0].height, 10);
}

// Edge white space is dropped from each text element on its own, before the elements are joined,
// unless xml:space is "preserve". Deleted text follows the same rule.
TEST(ParagraphRuns, TextWithoutPreserveDropsItsEdgeWhiteSpace) {
    using M = RevisionMark;
    // Trimming touches the edges only: tab, blank, carriage return and line feed go, but the two
    // blanks inside "a  b" stay. In the last case the second element is trimmed to nothing and
    // adds neither text nor a span.
    const std::vector<ParagraphRunCase> cases = {
        // Word reads "6.34(1.85": the blank before the bracket is not kept.
        {"<w:r><w:t>6.34</w:t><w:t> (1.85</w:t></w:r>", {{"6.34(1.85", false, M::None}}, 1},
        {"<w:r><w:t>6.34</w:t><w:t xml:space=\"preserve\"> (1.85</w:t></w:r>", {{"6.34 (1.85", false, M::None}}, 1},
        {"<w:r><w:t>\t a  b \r\n</w:t></w:r>", {{"a  b", false, M::None}}, 1},
        {"<w:del><w:r><w:delText> gone </w:delText></w:r></w:del>", {{"gone", false, M::Deleted}}, 1},
        {"<w:del><w:r><w:delText xml:space=\"preserve\"> gone </w:delText></w:r></w:del>",
         {{" gone ", false, M::Deleted}},
         1},
        // A no-break space is no XML white space; a text of blanks alone is nothing.
        {"<w:r><w:t>\xC2\xA0x\xC2\xA0</w:t><w:t>   </w:t></w:r>", {{"\xC2\xA0x\xC2\xA0", false, M::None}}, 1},
    };
    for (const ParagraphRunCase& test : cases) {
        DisplayParagraph paragraph = read(test.body);
        EXPECT_EQ(paragraph.runs, test.runs) << test.body;
        EXPECT_EQ(paragraph.style_spans.size(), test.spans) << test.body;
    }
}

// Everything checked here comes from the paragraph properties, as the paragraph has no runs. The
// deletion inside w:rPr applies to the paragraph mark, which is why an empty paragraph can still
// be marked as deleted.
TEST(ParagraphRuns, ParagraphMarkAndFlags) {
    DisplayParagraph empty = read(
        "<w:pPr><w:pStyle w:val=\"Missing\"/><w:numPr><w:numId w:val=\"4\"/></w:numPr><w:sectPr/>"
        "<w:rPr><w:del w:id=\"7\"/></w:rPr><w:pPrChange w:id=\"8\"><w:pPr/></w:pPrChange></w:pPr>");
    EXPECT_TRUE(empty.runs.empty());
    EXPECT_TRUE(empty.style_spans.empty());
    EXPECT_EQ(empty.mark, RevisionMark::Deleted);
    // The id is kept as written in w:pStyle, although nothing in this test defines such a style.
    EXPECT_EQ(empty.style_id, "Missing");
    // Tells that the paragraph refers to a list, which holds even when no label can be made from
    // that reference, as the last check shows.
    EXPECT_TRUE(empty.has_numbering);
    EXPECT_TRUE(empty.ends_section);
    EXPECT_TRUE(empty.properties_changed);
    // The id of the paragraph mark's deletion comes before that of the property change, following
    // their order in the XML.
    EXPECT_EQ(empty.revision_ids, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_FALSE(empty.list_label);  // no numbering in the context
}

// Ids are gathered from the paragraph mark, from run wrappers and from formatting changes alike,
// in the order in which they are met.
TEST(ParagraphRuns, RevisionIdsInDocumentOrder) {
    DisplayParagraph paragraph = read(
        "<w:pPr><w:rPr><w:ins w:id=\"+5\"/></w:rPr></w:pPr><w:ins w:id=\"2\"><w:r><w:rPr><w:rPrChange w:id=\"3\"/>"
        "</w:rPr><w:t>a</w:t></w:r></w:ins><w:del w:id=\"x\"/><w:del w:id=\"-1\"/><w:del w:id=\"4294967296\"/>"
        "<w:moveTo w:id=\"4294967295\"/><w:moveFrom w:id=\"9\"/><w:cellIns w:id=\"10\"/>");
    // "+5" is read as 5. "x", "-1" and 4294967296 are skipped, the last being one more than 32
    // bits can hold, while 4294967295 just fits and stays. The empty w:moveTo and w:moveFrom still
    // give their ids, but w:cellIns is not among the elements looked at.
    EXPECT_EQ(paragraph.revision_ids, (std::vector<std::uint32_t>{5, 2, 3, 4294967295u, 9}));
}

// Line, column and page breaks each put one newline into the text. A rendered page break adds a
// mark but no text, so it can share its offset with another mark.
TEST(ParagraphRuns, Breaks) {
    DisplayParagraph paragraph = read(
        "<w:r><w:t>a</w:t><w:br/><w:cr/><w:br w:type=\"column\"/><w:br w:type=\"textWrapping\"/></w:r>"
        "<w:del><w:r><w:br w:type=\"page\"/><w:lastRenderedPageBreak/></w:r></w:del>"
        "<w:r><w:lastRenderedPageBreak/><w:t>b</w:t></w:r>");
    using K = BreakKind;
    // "a" is byte 0, so the four breaks after it are bytes 1 to 4 and the deleted page break is
    // byte 5. Both rendered page breaks then stand at 6, just before "b". The last value is false
    // for the two breaks inside w:del and true for the others.
    EXPECT_EQ(paragraph.breaks, (std::vector<BreakMark>{{1, K::Line, true},
                                                        {2, K::Line, true},
                                                        {3, K::Column, true},
                                                        {4, K::Line, true},
                                                        {5, K::Page, false},
                                                        {6, K::RenderedPage, false},
                                                        {6, K::RenderedPage, true}}));
    // The newline of a deleted break is deleted text, so it forms a run of its own between the
    // unmarked ones.
    EXPECT_EQ(paragraph.runs, (std::vector<DisplayRun>{{"a\n\n\n\n", false, RevisionMark::None},
                                                       {"\n", false, RevisionMark::Deleted},
                                                       {"b", false, RevisionMark::None}}));
}

TEST(ParagraphRuns, CommentAnchorsAndNotes) {
    StoryContext note = new_story_context();
    // Makes the paragraph part of note 3; w:footnoteRef shows this id as the note's own number.
    note.note_id = "3";
    DisplayParagraph paragraph = read(
        "<w:r><w:footnoteRef/></w:r><w:commentRangeStart w:id=\"c1\"/><w:r><w:t>ab</w:t></w:r>"
        "<w:commentRangeEnd w:id=\"c1\"/><w:commentRangeEnd/><w:r><w:commentReference w:id=\"c1\"/>"
        "<w:footnoteReference w:id=\"3\"/><w:endnoteReference/></w:r>",
        note);
    // The leading 3 is the note's own number and "[3]" a reference to a note. A reference without
    // an id shows "[?]" in its place.
    EXPECT_EQ(text_of(paragraph), "3ab[3][?]");
    // The paragraph knows its note, and where its references stand (one
    // without an id refers to no note).
    EXPECT_EQ(paragraph.note_id, std::optional<std::string>("3"));
    // The reference stands at 3, where "[3]" begins, after "3ab". The last value tells endnotes
    // from footnotes, as the endnote in the next check shows.
    EXPECT_EQ(paragraph.note_references, (std::vector<NoteReference>{{3, "3", false}}));
    EXPECT_EQ(read("<w:r><w:t>x</w:t><w:endnoteReference w:id=\"2\"/></w:r>").note_references,
              (std::vector<NoteReference>{{1, "2", true}}));
    using K = CommentAnchorKind;
    // Anchors add no text: the comment starts at 1, after the note number, and both its end and
    // its reference stand at 3. The w:commentRangeEnd without an id leaves no anchor.
    EXPECT_EQ(paragraph.comment_anchors,
              (std::vector<CommentAnchor>{{"c1", 1, K::Start}, {"c1", 3, K::End}, {"c1", 3, K::Reference}}));
    // Outside a note the note's own number is not shown.
    EXPECT_EQ(text_of(read("<w:r><w:footnoteRef/><w:t>x</w:t></w:r>")), "x");
}

// The first word must be exactly one of the page field names, in either case, so PAGEREF and
// SECTION are no match and neither is a formula that mentions PAGE. Other instructions give no
// value.
TEST(ParagraphFields, Instructions) {
    using K = PageFieldKind;
    using F = PageNumberFormat;
    // The case of the format word picks the case of the numbers: roman is lower, ROMAN upper. The
    // switch and its word must be separate words, so "\*roman" leaves decimal, and a switch at the
    // end without a word is ignored. U+2003 and U+00A0 separate words too. That literal is split
    // before ALPHABETIC because its A is a hex digit and would otherwise be read as part of the
    // escape.
    const std::vector<std::pair<std::string, std::optional<PageField>>> cases = {
        {"PAGE", PageField{K::Page, F::Decimal}},
        {"  page  \\* roman ", PageField{K::Page, F::LowerRoman}},
        {"PAGE \\* MERGEFORMAT", PageField{K::Page, F::Decimal}},
        {"PAGE \\*roman", PageField{K::Page, F::Decimal}},
        {"NUMPAGES \\* ROMAN \\* Arabic", PageField{K::NumPages, F::UpperRoman}},
        {"SectionPages\xE2\x80\x83\\*\xC2\xA0"
         "ALPHABETIC",
         PageField{K::SectionPages, F::UpperLetter}},
        {"PAGE \\* alphabetic \\*", PageField{K::Page, F::LowerLetter}},
        {"= 2 + PAGE", std::nullopt},
        {"SECTION", std::nullopt},
        {"PAGEREF x", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
    };
    for (const auto& [instruction, expected] : cases)
        EXPECT_EQ(read_field_instruction(instruction), expected) << instruction;
}

// A mark covers the stored result of a page field: its first two values are the offset where the
// result begins and its byte length. For a complex field that is the text between separator and
// end, for w:fldSimple the text inside the element.
TEST(ParagraphFields, ComplexAndSimpleFields) {
    using K = PageFieldKind;
    using F = PageNumberFormat;
    struct Case {
        std::string body;
        std::vector<PageFieldMark> fields;
    };
    // In the first case "p" is byte 0, so the result "12" gives offset 1 and length 2. Marks are
    // listed in the order in which fields end: in the nested case the text is "abc", and the inner
    // field with "bc" at 1 comes before the outer one with all three bytes at 0. The revision mark
    // is left out here and so stays at its default.
    const std::vector<Case> cases = {
        {"<w:r><w:t>p</w:t><w:fldChar w:fldCharType=\"begin\"/><w:instrText> PAGE </w:instrText>"
         "<w:fldChar w:fldCharType=\"separate\"/><w:t>12</w:t><w:fldChar w:fldCharType=\"end\"/></w:r>",
         {{1, 2, K::Page, F::Decimal}}},
        // Empty result: a mark of length 0 at the separator.
        {"<w:r><w:t>ab</w:t><w:fldChar w:fldCharType=\"begin\"/><w:instrText>NUMPAGES</w:instrText>"
         "<w:fldChar w:fldCharType=\"separate\"/><w:fldChar w:fldCharType=\"end\"/><w:t>c</w:t></w:r>",
         {{2, 0, K::NumPages, F::Decimal}}},
        // No separator: length 0 at the end.
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText><w:t>xy</w:t>"
         "<w:fldChar w:fldCharType=\"end\"/></w:r>",
         {{2, 0, K::Page, F::Decimal}}},
        // Instruction split over runs, one part deleted; text after the separator is not instruction.
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PA</w:instrText></w:r><w:del><w:r>"
         "<w:delInstrText>GE \\* ROMAN</w:delInstrText></w:r></w:del><w:r><w:fldChar w:fldCharType=\"separate\"/>"
         "<w:instrText> x</w:instrText><w:t>IV</w:t><w:fldChar w:fldCharType=\"end\"/></w:r>",
         {{0, 2, K::Page, F::UpperRoman}}},
        // Nested fields: the inner one ends first.
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText><w:fldChar "
         "w:fldCharType=\"separate\"/>"
         "<w:t>a</w:t><w:fldChar w:fldCharType=\"begin\"/><w:instrText>SECTIONPAGES</w:instrText>"
         "<w:fldChar w:fldCharType=\"separate\"/><w:t>bc</w:t><w:fldChar w:fldCharType=\"end\"/>"
         "<w:fldChar w:fldCharType=\"end\"/></w:r>",
         {{1, 2, K::SectionPages, F::Decimal}, {0, 3, K::Page, F::Decimal}}},
        // A field not ended in the paragraph, an end without a begin, other fields.
        {"<w:r><w:fldChar w:fldCharType=\"end\"/><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText>"
         "<w:t>z</w:t></w:r>",
         {}},
        {"<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>TOC</w:instrText><w:fldChar "
         "w:fldCharType=\"end\"/></w:r>",
         {}},
        {"<w:r><w:t>q</w:t></w:r><w:fldSimple w:instr=\" NUMPAGES \\* roman \"><w:r><w:t>iii</w:t></w:r></w:fldSimple>",
         {{1, 3, K::NumPages, F::LowerRoman}}},
        {"<w:fldSimple w:instr=\"DATE\"><w:r><w:t>today</w:t></w:r></w:fldSimple><w:fldSimple><w:r><w:t>x</w:t>"
         "</w:r></w:fldSimple>",
         {}},
    };
    for (const Case& test : cases) EXPECT_EQ(read(test.body).page_fields, test.fields) << test.body;
}

// The mark of a field comes from where it begins, not from its result. This tells a field that was
// inserted or deleted from one whose stored number merely changed.
TEST(ParagraphFields, AFieldCarriesTheMarkWhereItBegins) {
    using K = PageFieldKind;
    using F = PageNumberFormat;
    using M = RevisionMark;
    struct Case {
        std::string body;
        std::vector<PageFieldMark> fields;
    };
    // Already includes the separator, so whatever a case appends before the end piece is the
    // stored result.
    const std::string begin =
        "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText>"
        "<w:fldChar w:fldCharType=\"separate\"/></w:r>";
    const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    // In the first case the inserted "1" and the deleted "3" both lie in the result, so the length
    // is 2 although the two are alternatives, and the field stays unmarked.
    const std::vector<Case> cases = {
        // Only the stored result changed: the field itself did not.
        {begin + "<w:ins><w:r><w:t>1</w:t></w:r></w:ins><w:del><w:r><w:delText>3</w:delText></w:r></w:del>" + end,
         {{0, 2, K::Page, F::Decimal, M::None}}},
        {"<w:ins>" + begin + "<w:r><w:t>4</w:t></w:r>" + end + "</w:ins>", {{0, 1, K::Page, F::Decimal, M::Inserted}}},
        {"<w:del><w:fldSimple w:instr=\"NUMPAGES\"><w:r><w:delText>9</w:delText></w:r></w:fldSimple></w:del>",
         {{0, 1, K::NumPages, F::Decimal, M::Deleted}}},
    };
    for (const Case& test : cases) EXPECT_EQ(read(test.body).page_fields, test.fields) << test.body;
}

// Both picture formats are reduced to the same crop: the fraction of the width or height cut off
// at each side.
TEST(ParagraphPictures, CropsFromDrawingAndVml) {
    StoryContext context = new_story_context();
    context.part = std::make_shared<const std::string>("word/document.xml");
    // Puts the given a:srcRect, or nothing, beside the blip. The size and the blip are valid in
    // each case, so an image reference exists and only the crop varies.
    auto drawing = [](std::string rect) {
        return "<w:r><w:drawing><wp:anchor><wp:extent cx=\"300\" cy=\"100\"/><a:graphic><pic:pic><pic:blipFill>"
               "<a:blip r:embed=\"rId5\"/>" +
               rect + "</pic:blipFill></pic:pic></a:graphic></wp:anchor></w:drawing></w:r>";
    };
    // The attributes are placed on v:imagedata. The shape needs a width and height that can be
    // read, or there would be no image reference to check.
    auto vml = [](std::string attributes) {
        return "<w:r><w:pict><v:shape style=\"width:30pt;height:10pt\"><v:imagedata r:id=\"rId9\" " + attributes +
               "/></v:shape></w:pict></w:r>";
    };
    // The crop values run left, top, right, bottom. DrawingML counts in 1/100000, so 33333 is
    // 0.33333; VML takes a plain fraction or, with an f, 1/65536 units, so "16384f" is 0.25.
    // Negative and unreadable values count as 0. Left 0.6 and right 0.5 together exceed the whole
    // picture, so the entire crop is dropped rather than one side of it.
    const struct {
        std::string body;
        ImageCrop crop;
    } cases[] = {
        {drawing("<a:srcRect t=\"33333\" b=\"33333\"/>"), {0, 0.33333f, 0, 0.33333f}},
        {drawing("<a:srcRect l=\"25000\" r=\"-10000\"/>"), {0.25f, 0, 0, 0}},
        {drawing("<a:srcRect l=\"60000\" r=\"50000\"/>"), {}},  // nothing left
        {drawing("<a:srcRect l=\"x\"/>"), {}},
        {drawing(""), {}},
        {vml("croptop=\"16384f\" cropleft=\"0.5\""), {0.5f, 0.25f, 0, 0}},
        {vml("cropright=\"-0.2\" cropbottom=\"abc\""), {}},
    };
    for (const auto& test : cases) {
        const DisplayParagraph paragraph = read(test.body, context);
        ASSERT_EQ(paragraph.images.size(), 1u) << test.body;
        const ImageCrop& crop = paragraph.images[0].crop;
        // Compared with a tolerance because the fractions are computed in floating point.
        EXPECT_NEAR(crop.left, test.crop.left, 1e-5) << test.body;
        EXPECT_NEAR(crop.top, test.crop.top, 1e-5) << test.body;
        EXPECT_NEAR(crop.right, test.crop.right, 1e-5) << test.body;
        EXPECT_NEAR(crop.bottom, test.crop.bottom, 1e-5) << test.body;
    }
}

// A picture shows as "[image]" in the text whether or not it can be described. An image reference
// is added only with a known part, a blip or image data id, and a usable width and height.
TEST(ParagraphPictures, DescriptionsAndPlaceholders) {
    StoryContext context = new_story_context();
    context.part = std::make_shared<const std::string>("word/document.xml");
    struct Case {
        std::string body;
        std::optional<std::pair<std::int64_t, std::int64_t>> size;  // none: no ImageRef
        std::string id;
    };
    // Sizes are in EMU, 914400 to the inch and 12700 to the point, so 1in by 36pt gives 914400 by
    // 457200. A zero or unreadable extent, a missing blip and a width in percent each leave the
    // placeholder without a reference. The first VML style also shows that blanks around a
    // property's name and value are accepted.
    const std::vector<Case> cases = {
        {"<w:r><w:t>ab</w:t><w:drawing><wp:inline><wp:extent cx=\"100\" cy=\"200\"/><a:graphic><a:blip "
         "r:embed=\"rId5\"/>"
         "</a:graphic></wp:inline></w:drawing></w:r>",
         std::pair{100, 200}, "rId5"},
        {"<w:r><w:drawing><wp:extent cx=\"0\" cy=\"200\"/><a:blip r:embed=\"rId5\"/></w:drawing></w:r>", std::nullopt,
         ""},
        {"<w:r><w:drawing><wp:extent cx=\"10\" cy=\"x\"/><a:blip r:embed=\"rId5\"/></w:drawing></w:r>", std::nullopt,
         ""},
        {"<w:r><w:drawing><wp:extent cx=\"10\" cy=\"10\"/></w:drawing></w:r>", std::nullopt, ""},
        {"<w:r><w:pict><v:shape style=\"position:absolute; width : 1in;height:36pt\"><v:imagedata r:id=\"rId9\"/>"
         "</v:shape></w:pict></w:r>",
         std::pair{914400, 457200}, "rId9"},
        {"<w:r><w:pict><v:shape style=\"width:50%;height:36pt\"><v:imagedata r:id=\"rId9\"/></v:shape></w:pict></w:r>",
         std::nullopt, ""},
    };
    for (const Case& test : cases) {
        DisplayParagraph paragraph = read(test.body, context);
        std::string text = text_of(paragraph);
        // Guards the subtractions below: 7 is the length of "[image]", and with a shorter text the
        // unsigned result would wrap around.
        ASSERT_GE(text.size(), 7u);
        EXPECT_EQ(text.substr(text.size() - 7), "[image]") << test.body;
        if (!test.size) {
            EXPECT_TRUE(paragraph.images.empty()) << test.body;
            continue;
        }
        ASSERT_EQ(paragraph.images.size(), 1u) << test.body;
        const ImageRef& image = paragraph.images[0];
        EXPECT_EQ(image.relationship_id, test.id);
        EXPECT_EQ(*image.part, "word/document.xml");
        // The reference points at the first byte of its placeholder: 2 in the first case, after
        // "ab".
        EXPECT_EQ(image.offset, text.size() - 7);
        EXPECT_EQ(std::pair(image.width, image.height), *test.size);
        // The reader records where the picture is to be found but does not attach its bytes.
        EXPECT_FALSE(image.data);
    }
    // Without a part there is only the placeholder.
    EXPECT_TRUE(read(cases[0].body).images.empty());
}

// Lengths come back in EMU, and a number without a unit counts as points: 10 gives 127000.
// Negative lengths keep their sign. Property names are matched with their case, the first match
// wins (3pt, not 4pt), an entry without a colon is passed over, and the whole value must be a
// number with a known unit, so "1-2pt" gives nothing.
TEST(ParagraphPictures, VmlLengths) {
    const std::vector<std::tuple<std::string, std::string, std::optional<std::int64_t>>> cases = {
        {"width:1in", "width", 914400},
        {"width:2.54cm", "width", 914400},
        {"width:10mm", "width", 360000},
        {"width:96px", "width", 914400},
        {"width:10", "width", 127000},
        {"width:-1.5pt", "width", -19050},
        {"WIDTH:1in", "width", std::nullopt},
        {"height:1in;width :  3pt ; width:4pt", "width", 38100},
        {"width:1em", "width", std::nullopt},
        {"width:", "width", std::nullopt},
        {"width:1-2pt", "width", std::nullopt},
        {"nocolon;width:1pt", "width", 12700},
        {"", "width", std::nullopt},
    };
    for (const auto& [style, name, expected] : cases) EXPECT_EQ(vml_style_length(style, name), expected) << style;
}

TEST(ParagraphRuns, ElementRangesAndDeepNesting) {
    XmlElement p = parse_paragraph(
        "<w:r><w:t>ab</w:t></w:r><w:bookmarkStart w:id=\"1\"/><w:ins><w:r><w:t>cde</w:t></w:r></w:ins>");
    ParagraphContent content;
    // Ranges are recorded only if this optional map exists, so it must be created before the runs
    // are read.
    content.element_ranges.emplace();
    auto style = std::make_shared<const RunStyle>();
    // Called directly instead of through read because the ranges are keyed by the address of each
    // element. The tree p must therefore stay alive and unchanged until the lookups below are
    // done.
    read_paragraph_runs(new_story_context(), p, RunState{style, style, RevisionMark::None, false}, content);
    const auto& ranges = *content.element_ranges;
    const XmlElement& run = p.children[0].element();
    const XmlElement& marker = p.children[1].element();
    const XmlElement& ins = p.children[2].element();
    // A range holds its start and its end, not a length: "ab" is 0 to 2 and "cde" 2 to 5. The
    // bookmark has no text and gets an empty range at its position, and a wrapper has the same
    // range as the text inside it.
    EXPECT_EQ(ranges.at(&run), (ByteRange{0, 2}));
    EXPECT_EQ(ranges.at(&marker), (ByteRange{2, 2}));
    EXPECT_EQ(ranges.at(&ins), (ByteRange{2, 5}));
    EXPECT_EQ(ranges.at(&ins.children[0].element().children[0].element()), (ByteRange{2, 5}));

    // A hundred thousand nested wrappers must not exhaust the stack.
    constexpr int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "<w:smartTag>";
    deep += "<w:del><w:r><w:delText>x</w:delText></w:r></w:del>";
    for (int i = 0; i < depth; ++i) deep += "</w:smartTag>";
    // Besides the reader, the copy made in parse_paragraph, the XML parser and the destruction of
    // the tree all meet this depth, so recursion per level in one of them could fail here too.
    EXPECT_EQ(read(deep).runs, (std::vector<DisplayRun>{{"x", false, RevisionMark::Deleted}}));
}

// ---- List labels ----

constexpr std::string_view numbering_xml = R"X(<w:numbering xmlns:w="w">
<w:abstractNum w:abstractNumId="1">
 <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl>
 <w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/><w:lvlText w:val="%2)"/></w:lvl>
 <w:lvl w:ilvl="2"><w:start w:val="1"/><w:pStyle w:val="Heading3"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1.%2.%3"/><w:suff w:val="space"/><w:rPr><w:b/></w:rPr></w:lvl>
 <w:lvl w:ilvl="8"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="L%9"/></w:lvl>
</w:abstractNum>
<w:abstractNum w:abstractNumId="2">
 <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val=""/></w:lvl>
</w:abstractNum>
<w:num w:numId="5"><w:abstractNumId w:val="1"/></w:num>
<w:num w:numId="6"><w:abstractNumId w:val="2"/></w:num>
</w:numbering>)X";

// ListStyle names both list 5 and level 1. Heading3 names the list alone; its level is found from
// the other side, through the w:pStyle in level 2 of the numbering. The numbering literal needs
// its X delimiter because the level text "%2)" contains the characters that would end a plain raw
// string.
constexpr std::string_view styles_xml = R"(<w:styles xmlns:w="w">
<w:style w:type="paragraph" w:styleId="ListStyle"><w:pPr><w:numPr><w:numId w:val="5"/><w:ilvl w:val="1"/></w:numPr></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Heading3"><w:pPr><w:numPr><w:numId w:val="5"/></w:numPr></w:pPr></w:style>
</w:styles>)";

// A context with the styles and lists above. Counting goes on across the paragraphs read through
// one fixture, so a test that needs numbers to start again must create a new one.
struct LabelFixture {
    std::shared_ptr<StyleSheet> sheet = std::make_shared<StyleSheet>();
    std::shared_ptr<Numbering> numbering = std::make_shared<Numbering>();
    StoryContext context = new_story_context();

    LabelFixture() {
        // The styles must be resolved first, since reading the numbering takes the style sheet as
        // input.
        resolve_styles(*sheet, *parse_xml(styles_xml));
        read_numbering(*numbering, *parse_xml(numbering_xml), *sheet);
        context.style_sheet = sheet;
        context.numbering = numbering;
    }
    // Reading the paragraph is what counts it, so asking twice for the same body gives two
    // successive numbers. The result is empty when the paragraph has no label.
    std::optional<ListLabel> label(std::string_view body) { return read(body, context).list_label; }
};

// Builds a paragraph with one run, "x". The wrapper marks the run alone and leaves the paragraph
// mark unmarked; deleted text needs w:delText and so gets a run of its own. Other wrapper values
// leave the run plain.
std::string item(std::string_view ppr, std::string_view wrapper = "") {
    std::string run = "<w:r><w:t>x</w:t></w:r>";
    if (wrapper == "ins") run = "<w:ins>" + run + "</w:ins>";
    if (wrapper == "del") run = "<w:del><w:r><w:delText>x</w:delText></w:r></w:del>";
    return "<w:pPr>" + std::string(ppr) + "</w:pPr>" + run;
}

// Level 0 of list 5, which is decimal with the text "%1." and so gives "1.", "2." and so on.
constexpr std::string_view num5 = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"5\"/></w:numPr>";

// Numbers are counted separately for the current and the original document. A paragraph whose
// whole text is inserted counts on the current side only, a deleted one on the original side only.
TEST(ListLabels, BothSidesCount) {
    struct Case {
        std::string name;
        std::vector<std::string> wrappers;
        std::vector<std::pair<std::string, std::optional<std::string>>> labels;
    };
    // With an insertion in the middle the last item is now "3." but was "2."; with a deletion it
    // is now "2." but was "3.". The deleted item shows its number from the original side. The
    // original text is filled in only where a paragraph stands on both sides and its two labels
    // differ.
    const std::vector<Case> cases = {
        {"inserted", {"", "ins", ""}, {{"1.", std::nullopt}, {"2.", std::nullopt}, {"3.", "2."}}},
        {"deleted", {"", "del", ""}, {{"1.", std::nullopt}, {"2.", std::nullopt}, {"2.", "3."}}},
    };
    for (const Case& test : cases) {
        // A new fixture for each case, so that both start counting at 1.
        LabelFixture fixture;
        for (std::size_t i = 0; i < test.wrappers.size(); ++i) {
            auto label = fixture.label(item(num5, test.wrappers[i]));
            ASSERT_TRUE(label) << test.name << i;
            EXPECT_EQ(label->text, test.labels[i].first) << test.name << i;
            EXPECT_EQ(label->original_text, test.labels[i].second) << test.name << i;
        }
    }
}

// A paragraph's list and level are looked up separately, first in its own properties and then in
// its style. The checks share one fixture, so labels compared by text depend on the calls before
// them.
TEST(ListLabels, ListReferences) {
    LabelFixture fixture;
    // Own numId 0 switches a numbered style off.
    EXPECT_FALSE(fixture.label(item("<w:pStyle w:val=\"ListStyle\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr>")));
    EXPECT_FALSE(fixture.label(item("<w:numPr><w:numId w:val=\"77\"/></w:numPr>")));
    // numId from the style, level from the paragraph.
    auto own_level = fixture.label(item("<w:pStyle w:val=\"ListStyle\"/><w:numPr><w:ilvl w:val=\"8\"/></w:numPr>"));
    ASSERT_TRUE(own_level);
    // The first use of level 8, whose text "L%9" shows that level's own counter.
    EXPECT_EQ(own_level->text, "L1");
    EXPECT_EQ(own_level->level, 8);
    auto style_level = fixture.label(item("<w:pStyle w:val=\"ListStyle\"/>"));
    ASSERT_TRUE(style_level);
    // Level 1 counts in lower-case letters and starts at "a" here, although level 8 was used
    // before it.
    EXPECT_EQ(style_level->text, "a)");
    EXPECT_EQ(style_level->level, 1);
    // A heading linked from level 3 by w:pStyle, with no level anywhere.
    auto heading = fixture.label(item("<w:pStyle w:val=\"Heading3\"/>"));
    ASSERT_TRUE(heading);
    // Levels count from 0, so the third level of the list is 2. The suffix and the bold style
    // below come from that level's definition, not from the paragraph.
    EXPECT_EQ(heading->level, 2);
    EXPECT_EQ(heading->suffix, LevelSuffix::Space);
    EXPECT_TRUE(heading->style.bold);
    // Level 12 is clamped to 8; -1 falls back to the style-linked level.
    auto deep = fixture.label(item("<w:numPr><w:ilvl w:val=\"12\"/><w:numId w:val=\"5\"/></w:numPr>"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->level, 8);
    auto negative = fixture.label(item("<w:pStyle w:val=\"Heading3\"/><w:numPr><w:ilvl w:val=\"-1\"/></w:numPr>"));
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->level, 2);
    // An empty level text gives no label.
    EXPECT_FALSE(fixture.label(item("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"6\"/></w:numPr>")));
}

// Without runs there is no text to carry a mark, so the deleted paragraph mark alone decides the
// side on which the paragraph counts.
TEST(ListLabels, EmptyDeletedParagraphCountsOnOriginalSide) {
    LabelFixture fixture;
    // Written out because item would add an unmarked run, and the paragraph would no longer be
    // empty.
    auto first = fixture.label("<w:pPr>" + std::string(num5) + "<w:rPr><w:del w:id=\"1\"/></w:rPr></w:pPr>");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "1.");
    auto second = fixture.label(item(num5));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "1.");
    // The deleted paragraph took number 1 on the original side only, so this one is "1." now and
    // was "2." before.
    EXPECT_EQ(second->original_text, "2.");
}

}  // namespace
}  // namespace vantorel
