/*
 * Adds comments to small Word packages built in memory and compares the resulting XML, character
 * for character, with strings spelled out by hand. A test builds a package with docx, passes it to
 * write, which changes it in place, and then reads the parts back through body and comments. The
 * same id must appear in two places: on the range markers in the document body and on the
 * comment's own element in the comments part. The helpers start, end and xml_run spell the
 * expected markers and runs, so a change in how the writer serialises them has to be matched
 * there.
 */
#include "outputs/comment_export/word_writer.h"

#include <gtest/gtest.h>

#include "office/rels/rels.h"
#include "support/comment_docx.h"

namespace vantorel {
namespace {

using namespace test;

// The date is passed in rather than read from a clock, so whole comment elements can be compared
// as literals.
constexpr const char* date = "2024-05-01T00:00:00Z";

// A missing part reads as an empty string, the same as an empty one; has_part tells the two apart
// where that matters.
std::string part_text(const Package& package, std::string_view name) {
    const Part* part = find_part(package, name);
    return part ? part->data : std::string();
}

// The inner XML of the document's body.
std::string body(const Package& package) {
    const std::string text = part_text(package, "word/document.xml");
    // Eight is the length of the opening body tag, so the slice begins just behind it. The tag
    // must be there without attributes, since the result of find is used unchecked.
    const std::size_t start = text.find("<w:body>") + 8;
    return text.substr(start, text.rfind("</w:body>") - start);
}

// The w:comment elements of the comments part.
std::string comments(const Package& package, std::string_view name = "word/comments.xml") {
    const std::string text = part_text(package, name);
    // The space after the name keeps the search from stopping at the enclosing w:comments element,
    // whose name begins with the same letters.
    const std::size_t start = text.find("<w:comment ");
    const std::size_t end = text.rfind("</w:comments>");
    return start == std::string::npos ? std::string() : text.substr(start, end - start);
}

// Runs the writer with the fixed date and gives its result. The author here is the fallback for
// comments that bring no usable name of their own. A failure is recorded without ending the test,
// and an empty result is returned, so the comparisons after it still run and show what the package
// held.
WordCommentsWritten write(Package& package, std::vector<NewWordComment> list, std::string_view author = "Default") {
    auto written = write_word_comments(package, list, author, date);
    EXPECT_TRUE(written) << written.error().to_string();
    return written ? *written : WordCommentsWritten{};
}

std::string start(int id) { return "<w:commentRangeStart w:id=\"" + std::to_string(id) + "\"/>"; }
// The closing marker is followed at once by a run holding the comment's reference, so both are
// expected as one piece with the same id.
std::string end(int id) {
    return "<w:commentRangeEnd w:id=\"" + std::to_string(id) + "\"/><w:r><w:commentReference w:id=\"" +
           std::to_string(id) + "\"/></w:r>";
}
// A run as it looks once its text has been cut: the space attribute is needed because a cut can
// leave a blank at the edge, as in "one " and "two". Expected strings that spell a plain w:t
// instead show a text the writer left alone.
std::string xml_run(const std::string& text, const std::string& properties = "") {
    return "<w:r>" + properties + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// The range 0 to 0 is empty, so the markers enclose the whole paragraph and its run stays uncut.
// Word finds a comments part only through a relationship and a content type, so both are checked
// besides the part itself.
TEST(WriteWordComments, ANewCommentsPartWithItsRelationshipAndContentType) {
    Package package = docx(p("Hello world"));
    EXPECT_EQ(write(package, {{"Hello", "Ann Lee", 0, 0, 0}}).count, 1u);
    EXPECT_EQ(body(package), "<w:p>" + start(0) + xml_run("Hello world") + end(0) + "</w:p>");
    EXPECT_EQ(part_text(package, "word/comments.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<w:comment w:id=\"0\" w:author=\"Ann Lee\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"AL\">"
              "<w:p><w:r><w:annotationRef/></w:r>" +
                  xml_run("Hello") + "</w:p></w:comment></w:comments>");
    auto relationships = read_relationships(package, "word/document.xml");
    ASSERT_TRUE(relationships);
    ASSERT_EQ(relationships->size(), 1u);
    EXPECT_EQ((*relationships)[0].rel_type,
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments");
    // The target is relative to the folder of word/document.xml, hence no "word/" in front.
    EXPECT_EQ((*relationships)[0].target, "comments.xml");
    EXPECT_NE(part_text(package, "[Content_Types].xml")
                  .find("<Override PartName=\"/word/comments.xml\" ContentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.comments+xml\"/>"),
              std::string::npos);

    // No comments: the package is not touched.
    Package untouched = docx(p("Hello"));
    // Copied before the call, since write changes its argument in place; the comparison then
    // covers the entire package and not just the parts a comment would touch.
    const Package before = untouched;
    EXPECT_EQ(write(untouched, {}).count, 0u);
    EXPECT_EQ(untouched, before);
}

// A new id is one above the highest readable one: 0, 1 and 7 give 8, and the gap from 2 to 6 is
// not filled. The id "x9" is not taken for 9, which would have given 10. The existing elements
// must come through unchanged, with the new one after them.
TEST(WriteWordComments, NewIdsFollowTheExistingOnesWhereverThePartIs) {
    const std::string existing =
        "<w:comment w:id=\"0\"/><w:comment w:id=\"1\"/><w:comment w:id=\"7\"/>"
        "<w:comment w:id=\"x9\"/><w:comment w:id=\"+3\"/>";
    // The document names its comments part by a relationship of its own.
    Package package = docx(
        p("Text"),
        {{"word/notes-comments.xml", std::string("<w:comments") + w_namespaces() + ">" + existing + "</w:comments>"}},
        R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="notes-comments.xml"/>)");
    write(package, {{"New", "", 0, 0, 0}});
    EXPECT_EQ(comments(package, "word/notes-comments.xml"),
              existing +
                  "<w:comment w:id=\"8\" w:author=\"Default\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"D\">"
                  "<w:p><w:r><w:annotationRef/></w:r>" +
                  xml_run("New") + "</w:p></w:comment>");
    // A second part under the usual name, or a second relationship, would leave the document with
    // two sets of comments, so both are ruled out.
    EXPECT_FALSE(has_part(package, "word/comments.xml"));
    EXPECT_EQ(read_relationships(package, "word/document.xml")->size(), 1u);
    // With no ids to follow, numbering starts at 0.
    EXPECT_EQ(next_comment_id({}), 0u);
}

// Each line feed in a text starts a new paragraph, so "Ends\n" closes with an empty one, and only
// the first paragraph carries the annotation mark. Forbidden characters go before the author is
// tested for being blank: "\x01" becomes empty and falls back to the default name, as " \t " does.
// A carriage return is written as a character reference, because an XML parser turns a raw one
// into a line feed.
TEST(WriteWordComments, TextsAuthorsAndInitials) {
    struct Case {
        NewWordComment comment;
        // Starts at the author attribute and stops before the closing tag; the loop adds the id in
        // front and the end behind.
        std::string expected;
    } cases[] = {
        {{"Two\nlines", "Ann", 0, 0, 0},
         "w:author=\"Ann\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"A\"><w:p><w:r><w:annotationRef/></w:r>" +
             xml_run("Two") + "</w:p><w:p>" + xml_run("lines") + "</w:p>"},
        {{"Ends\n", "Ann", 0, 0, 0},
         "w:author=\"Ann\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"A\"><w:p><w:r><w:annotationRef/></w:r>" +
             xml_run("Ends") + "</w:p><w:p/>"},
        {{"", "Ann", 0, 0, 0},
         "w:author=\"Ann\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"A\"><w:p><w:r><w:annotationRef/></w:r></w:p>"},
        {{"x", " \t ", 0, 0, 0},
         "w:author=\"Default\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"D\"><w:p><w:r><w:annotationRef/></w:r>" +
             xml_run("x") + "</w:p>"},
        {{"x", "jean luc  picard", 0, 0, 0},
         "w:author=\"jean luc  picard\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"JLP\"><w:p><w:r><w:annotationRef/>"
         "</w:r>" +
             xml_run("x") + "</w:p>"},
        {{"x", "élodie", 0, 0, 0},
         "w:author=\"élodie\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"É\"><w:p><w:r><w:annotationRef/></w:r>" +
             xml_run("x") + "</w:p>"},
        // Characters XML 1.0 forbids are left out; tab, line feed and CR stay.
        {{"a\x01"
          "b\xEF\xBF\xBE"
          "c\x1F\td\r",
          "A\x02nn\xEF\xBF\xBF", 0, 0, 0},
         "w:author=\"Ann\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"A\"><w:p><w:r><w:annotationRef/></w:r>" +
             xml_run("abc\td&#xD;") + "</w:p>"},
        {{"\x02", "\x01", 0, 0, 0},
         "w:author=\"Default\" w:date=\"2024-05-01T00:00:00Z\" w:initials=\"D\"><w:p><w:r><w:annotationRef/></w:r>"
         "</w:p>"},
    };
    // A new package for each case, so the id is 0 every time.
    for (const Case& c : cases) {
        Package package = docx(p("Text"));
        write(package, {c.comment});
        EXPECT_EQ(comments(package), "<w:comment w:id=\"0\" " + c.expected + "</w:comment>") << c.comment.text;
        // Parsing the whole part shows that it is well formed, which comparing the inner elements
        // alone does not.
        EXPECT_TRUE(parse_xml(part_text(package, "word/comments.xml")));
    }
    EXPECT_EQ(comment_initials(""), "");
    EXPECT_EQ(comment_initials("straße"), "S");
    // The capital of "ß" is two letters, so one word can give an initial of two.
    EXPECT_EQ(comment_initials("ßo"), "SS");
}

// A run is cut only where a range begins or ends inside it. Where the words lie in a hyperlink or
// a tracked insertion, the markers go around that whole element instead, so the comment covers
// more than the quote: bytes 8 to 12 are "site", yet the link "the site" is enclosed entire.
TEST(InsertComments, MarkersStandAtTheWords) {
    // Given to a run that is cut, to show that both halves keep the formatting.
    const std::string bold = "<w:rPr><w:b/></w:rPr>";
    struct Case {
        const char* what;
        std::string paragraph;
        // Each entry is text, author, paragraph, then start and end as byte offsets into the
        // paragraph's text. A tab or line break counts as one byte, so in "a", tab, "b" the last
        // letter is 2 to 3. A rendered page break, field characters and field instructions count
        // as nothing: after "see " the word "clause" is 4 to 10. An "é" takes two bytes, so 1 to 2
        // begins inside it.
        std::vector<NewWordComment> comments;
        // Where ranges share a position, the order of markers matters. Ranges 0 to 3 and 0 to 7
        // open with the longer one, so the shorter nests inside it; 0 to 4 and 4 to 7 close the
        // first before opening the second, so they do not overlap. Paragraph properties have to
        // stay the first child, so a start marker goes behind them. When " one two " is cut, its
        // outer blanks are dropped, as the space attribute on the pieces would make them visible.
        std::string expected;
    } cases[] = {
        {"the second word of a run: the run is cut",
         "<w:p><w:r>" + bold + "<w:t>one two</w:t></w:r></w:p>",
         {{"c", "", 0, 4, 7}},
         "<w:p>" + xml_run("one ", bold) + start(0) + xml_run("two", bold) + end(0) + "</w:p>"},
        {"a cut falls at a tab",
         "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>",
         {{"c", "", 0, 2, 3}},
         "<w:p><w:r><w:t>a</w:t><w:tab/></w:r>" + start(0) + "<w:r><w:t>b</w:t></w:r>" + end(0) + "</w:p>"},
        // Content that is not text does not keep a run whole: each child
        // goes to the side where its text lies, one without text with the
        // text after it.
        {"a run that starts with a rendered page break",
         "<w:p><w:r>" + bold +
             "<w:lastRenderedPageBreak/><w:t>Give 10 Business Days' notice of any change</w:t></w:r></w:p>",
         {{"c", "", 0, 5, 36}},
         "<w:p><w:r>" + bold + "<w:lastRenderedPageBreak/><w:t xml:space=\"preserve\">Give </w:t></w:r>" + start(0) +
             xml_run("10 Business Days' notice of any", bold) + end(0) + xml_run(" change", bold) + "</w:p>"},
        {"a page break at the quote's start goes with the quote",
         "<w:p><w:r><w:t xml:space=\"preserve\">one </w:t><w:lastRenderedPageBreak/><w:t>two</w:t></w:r></w:p>",
         {{"c", "", 0, 4, 7}},
         "<w:p>" + xml_run("one ") + start(0) + "<w:r><w:lastRenderedPageBreak/><w:t>two</w:t></w:r>" + end(0) +
             "</w:p>"},
        {"a run with a line break",
         "<w:p><w:r><w:t>one</w:t><w:br/><w:t>two</w:t></w:r></w:p>",
         {{"c", "", 0, 4, 7}},
         "<w:p><w:r><w:t>one</w:t><w:br/></w:r>" + start(0) + "<w:r><w:t>two</w:t></w:r>" + end(0) + "</w:p>"},
        {"a field's characters and instruction in the run",
         "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t><w:fldChar w:fldCharType=\"begin\"/>"
         "<w:instrText>REF a</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>clause 4</w:t>"
         "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         {{"c", "", 0, 4, 10}},
         "<w:p>" + xml_run("see ") + start(0) +
             "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>REF a</w:instrText>"
             "<w:fldChar w:fldCharType=\"separate\"/><w:t xml:space=\"preserve\">clause</w:t></w:r>" +
             end(0) + "<w:r><w:t xml:space=\"preserve\"> 4</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"},
        {"a quote ending inside a note reference takes the reference whole",
         "<w:p><w:r><w:t>Fee</w:t><w:footnoteReference w:id=\"1\"/><w:t xml:space=\"preserve\"> due</w:t></w:r></w:p>",
         {{"c", "", 0, 0, 4}},
         "<w:p>" + start(0) + "<w:r><w:t>Fee</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>" + end(0) +
             xml_run(" due") + "</w:p>"},
        // Text without xml:space="preserve" counts as Word shows it, edge blanks dropped.
        {"a cut between texts Word trims",
         "<w:p><w:r><w:t>6.34</w:t><w:t> (1.85)</w:t></w:r></w:p>",
         {{"c", "", 0, 4, 10}},
         "<w:p><w:r><w:t>6.34</w:t></w:r>" + start(0) + "<w:r><w:t> (1.85)</w:t></w:r>" + end(0) + "</w:p>"},
        {"a cut inside a text Word trims",
         "<w:p><w:r><w:t> one two </w:t></w:r></w:p>",
         {{"c", "", 0, 4, 7}},
         "<w:p>" + xml_run("one ") + start(0) + xml_run("two") + end(0) + "</w:p>"},
        {"inside a character nothing is cut",
         "<w:p><w:r><w:t>é</w:t></w:r></w:p>",
         {{"c", "", 0, 1, 2}},
         "<w:p>" + start(0) + "<w:r><w:t>é</w:t></w:r>" + end(0) + "</w:p>"},
        {"words in a hyperlink: around the whole link",
         "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink r:id=\"rId9\"><w:r><w:t>the site</w:t>"
         "</w:r></w:hyperlink></w:p>",
         {{"c", "", 0, 8, 12}},
         "<w:p>" + xml_run("See ") + start(0) +
             "<w:hyperlink r:id=\"rId9\"><w:r><w:t>the site</w:t></w:r></w:hyperlink>" + end(0) + "</w:p>"},
        {"words of a tracked insertion: around the insertion",
         "<w:p><w:ins w:id=\"5\" w:author=\"A\"><w:r><w:t>new words</w:t></w:r></w:ins></w:p>",
         {{"c", "", 0, 4, 9}},
         "<w:p>" + start(0) + "<w:ins w:id=\"5\" w:author=\"A\"><w:r><w:t>new words</w:t></w:r></w:ins>" + end(0) +
             "</w:p>"},
        {"two comments starting at one word: the later one's start first",
         "<w:p><w:r><w:t>one two</w:t></w:r></w:p>",
         {{"a", "", 0, 0, 3}, {"b", "", 0, 0, 7}},
         "<w:p>" + start(1) + start(0) + xml_run("one") + end(0) + xml_run(" two") + end(1) + "</w:p>"},
        {"a comment ending where another begins: its end first",
         "<w:p><w:r><w:t>one two</w:t></w:r></w:p>",
         {{"a", "", 0, 0, 4}, {"b", "", 0, 4, 7}},
         "<w:p>" + start(0) + xml_run("one ") + end(0) + start(1) + xml_run("two") + end(1) + "</w:p>"},
        {"an empty range: the whole paragraph after its properties",
         "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
         {{"c", "", 0, 3, 3}},
         "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + start(0) + "<w:r><w:t>x</w:t></w:r>" + end(0) + "</w:p>"},
        {"a range past the text: the whole paragraph",
         "<w:p><w:r><w:t>x</w:t></w:r></w:p>",
         {{"c", "", 0, 5, 9}},
         "<w:p>" + start(0) + "<w:r><w:t>x</w:t></w:r>" + end(0) + "</w:p>"},
    };
    for (const Case& c : cases) {
        Package package = docx(c.paragraph);
        write(package, c.comments);
        EXPECT_EQ(body(package), c.expected) << c.what;
    }
}

// Ids are given in document order, whatever the order of the input: "on first" is second in the
// list but gets 0, as its paragraph comes first. The comments part keeps the order of the list, so
// id 1 stands before id 0 there.
TEST(WriteWordComments, IdsInWalkOrderCommentsInInputOrder) {
    Package package = docx(p("First") + p("Second"));
    write(package, {{"on second", "", 1, 0, 0}, {"on first", "", 0, 0, 0}});
    EXPECT_EQ(body(package), "<w:p>" + start(0) + xml_run("First") + end(0) + "</w:p><w:p>" + start(1) +
                                 xml_run("Second") + end(1) + "</w:p>");
    const std::string listed = comments(package);
    EXPECT_LT(listed.find("w:id=\"1\""), listed.find("w:id=\"0\""));
}

TEST(WriteWordComments, ACommentWithoutItsParagraphIsReported) {
    Package package = docx(p("Only"));
    const WordCommentsWritten written = write(package, {{"here", "", 0, 0, 0}, {"nowhere", "", 3, 0, 0}});
    EXPECT_EQ(written.count, 1u);
    // Holds positions in the input list, not paragraph numbers: the comment for paragraph 3 of a
    // one-paragraph document is entry 1. The others are still written, and count covers only
    // those.
    EXPECT_EQ(written.not_placed, (std::vector<std::size_t>{1}));
    EXPECT_EQ(comments(package).find("nowhere"), std::string::npos);
}

TEST(WriteWordComments, AnUnreadableCommentsPartStopsTheWrite) {
    Package package = docx(p("Text"), {{"word/comments.xml", "<w:comments"}});
    const Package before = package;
    // Calls the writer directly, because the helper would record the expected error as a test
    // failure.
    auto refused = write_word_comments(package, std::vector<NewWordComment>{{"x", "", 0, 0, 0}}, "A", date);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().messages[0], "cannot parse word/comments.xml");
    // A refusal must leave no trace, neither markers in the body nor a changed part, so a caller
    // can go on using the package.
    EXPECT_EQ(package, before);
}

}  // namespace
}  // namespace vantorel
