/*
 * Exercises an XML reader, its streaming and root-only variants, the writer with its escapers, and
 * the helpers that search, edit, copy and compare the element tree. Most tests parse a literal,
 * check the tree, then write it back and compare bytes, so a change to the reader or the writer
 * tends to show up on both sides. Failing input is judged by its whole chain of messages, and
 * parse_xml serves as the yardstick for the streaming and root-only readers. The last tests push
 * nesting to a million levels and replay stored inputs from the fixture directory.
 */
#include "support/xml/xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {
namespace {

// A failed parse is recorded with EXPECT rather than ASSERT, because ASSERT cannot return from a
// function that yields a value. The caller then carries on with a default XmlElement, so tests
// that index into the children assert the count first.
XmlElement parse_ok(std::string_view text) {
    auto parsed = parse_xml(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().to_string());
    return parsed ? std::move(*parsed) : XmlElement();
}

std::string written(const XmlElement& e) {
    // write_xml takes the output string by reference, so a fresh one is handed in here and the
    // result holds this element alone.
    std::string out;
    write_xml(e, out);
    return out;
}

// ---------------------------------------------------------------------------
// Parsing and writing back

TEST(ParseXml, ReferencesAndCdataMergeIntoOneText) {
    // The decoded reference, the plain characters and the CDATA content are neighbours with no
    // element between them, which is why one node results. The tree does not record where a
    // character came from, so the CDATA's angle brackets are written back as references.
    XmlElement a = parse_ok("<a>x &amp; y<![CDATA[<z>]]></a>");
    EXPECT_EQ(a.name, "a");
    ASSERT_EQ(a.children.size(), 1u);
    ASSERT_TRUE(a.children[0].is_text());
    EXPECT_EQ(a.children[0].text(), "x & y<z>");
    EXPECT_EQ(written(a), "<a>x &amp; y&lt;z&gt;</a>");
}

TEST(ParseXml, WhiteSpaceTextIsKeptAndWrittenBackByteForByte) {
    const std::string source = "<a>\n  <b/>\n</a>";
    XmlElement a = parse_ok(source);
    // The indentation before b and the line break after it are nodes of their own, so code that
    // walks children by index must expect text between elements.
    ASSERT_EQ(a.children.size(), 3u);
    EXPECT_EQ(a.children[0].text(), "\n  ");
    EXPECT_EQ(a.children[1].element().name, "b");
    EXPECT_EQ(a.children[2].text(), "\n");
    EXPECT_EQ(written(a), source);
}

TEST(ParseXml, EndTagNamesAreNotCompared) {
    // An end tag closes the innermost open element whatever its name says: here the end tag named
    // a closes b, and the one named b then closes a.
    XmlElement a = parse_ok("<a><b></a></b>");
    EXPECT_EQ(a.name, "a");
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children[0].element().name, "b");
    EXPECT_TRUE(a.children[0].element().children.empty());
}

TEST(ParseXml, CarriageReturnsAreKeptInText) {
    // The XML standard has a reader turn CR LF and a lone CR into LF; this one keeps them. The
    // writer therefore emits CR as a reference, since a standard reader would otherwise change it,
    // while LF goes out raw.
    XmlElement a = parse_ok("<a>x\r\ny\rz</a>");
    EXPECT_EQ(element_text(a), "x\r\ny\rz");
    EXPECT_EQ(written(a), "<a>x&#xD;\ny&#xD;z</a>");
}

TEST(ParseXml, CharacterReferenceToCarriageReturnRoundTrips) {
    XmlElement a = parse_ok("<a>&#xD;</a>");
    EXPECT_EQ(element_text(a), "\r");
    EXPECT_EQ(written(a), "<a>&#xD;</a>");
}

TEST(ParseXml, DecodesReferencesInText) {
    struct Case {
        const char* source;
        const char* text;
    };
    // Hexadecimal digits are accepted in either case and leading zeros are ignored. The third row
    // covers UTF-8 lengths of two, three and four bytes: U+00E9 becomes C3 A9, decimal 8364 is
    // U+20AC and becomes E2 82 AC, and U+1F600 takes four. U+10FFFF is the last code point there
    // is.
    const Case cases[] = {
        {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "<>&'\""},
        {"<a>&#65;&#x42;&#x4a;&#x4A;</a>", "ABJJ"},
        {"<a>&#xE9;&#8364;&#x1F600;</a>", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"<a>&#x10FFFF;</a>", "\xF4\x8F\xBF\xBF"},
        {"<a>&#0065;</a>", "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(element_text(parse_ok(c.source)), c.text) << c.source;
}

TEST(ParseXml, ShortFormForElementsWithoutChildren) {
    // The tree does not tell an empty pair from a short tag, so both are written short. Spaces
    // inside tags are not kept either.
    EXPECT_EQ(written(parse_ok("<a></a>")), "<a/>");
    EXPECT_EQ(written(parse_ok("<a x=\"1\" ></a >")), "<a x=\"1\"/>");
    EXPECT_EQ(written(parse_ok("<a><b></b><c /></a>")), "<a><b/><c/></a>");
}

TEST(ParseXml, DropsEverythingButElementsAndText) {
    struct Case {
        const char* source;
        const char* written;
    };
    // The writer can only emit what the tree holds, so these rows show what the parser threw away.
    // Text split by a comment or a processing instruction joins up again: x, y and z come back as
    // xyz. The empty CDATA row is written as a pair of tags rather than the short form, because
    // the element does have a child, a text node of length zero.
    const Case cases[] = {
        // Declaration, byte-order mark, comments, processing instructions,
        // document type declarations; text outside the root is dropped.
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a/>", "<a/>"},
        {"<!DOCTYPE a [<!ENTITY e \"x>\"> <!-- ] -->]>\n<a>1</a>", "<a>1</a>"},
        {"<!doctype html><a/>", "<a/>"},
        {"top <a>x<!-- c -->y<?pi data?>z</a> tail", "<a>xyz</a>"},
        // Comments are not validated.
        {"<a><!-- a -- b --->c</a>", "<a>c</a>"},
        {"&amp;<a/>&lt;", "<a/>"},
        // A byte-order mark anywhere but at the very start is text.
        {"<a>\xEF\xBB\xBF</a>", "<a>\xEF\xBB\xBF</a>"},
        {"<a><![CDATA[]]></a>", "<a></a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(parse_ok(c.source)), c.written) << c.source;
}

TEST(ParseXml, EmptyCdataStillMakesATextNode) {
    // CDATA is delivered like text, so even an empty one appends a text node.
    XmlElement a = parse_ok("<a><![CDATA[]]></a>");
    // This node is what makes the writer choose a pair of tags over the short form for the same
    // source in the table of dropped constructs.
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children[0].text(), "");
}

TEST(ParseXml, AttributesKeepOrderAndNamesAsWritten) {
    // Namespace declarations are stored as ordinary attributes in their place among the others,
    // and prefixes stay part of the name; nothing is resolved or sorted. Only the quoting changes:
    // the single quotes around urn:r are written as double ones.
    XmlElement e = parse_ok(
        "<w:document xmlns:w=\"urn:w\" xmlns:r='urn:r' w:b=\"2\" w:a=\"1\"><w:p w:rsidR=\"00AB\"/></w:document>");
    EXPECT_EQ(e.name, "w:document");
    ASSERT_EQ(e.attributes.size(), 4u);
    EXPECT_EQ(e.attributes[0], (XmlAttribute{"xmlns:w", "urn:w"}));
    EXPECT_EQ(e.attributes[1], (XmlAttribute{"xmlns:r", "urn:r"}));
    EXPECT_EQ(e.attributes[2], (XmlAttribute{"w:b", "2"}));
    EXPECT_EQ(e.attributes[3], (XmlAttribute{"w:a", "1"}));
    EXPECT_EQ(
        written(e),
        "<w:document xmlns:w=\"urn:w\" xmlns:r=\"urn:r\" w:b=\"2\" w:a=\"1\"><w:p w:rsidR=\"00AB\"/></w:document>");
}

TEST(ParseXml, AttributeValuesAreNormalizedAndDecoded) {
    struct Case {
        const char* source;
        const char* value;
        const char* written;
    };
    // A raw tab, LF or CR in a value becomes a space, and a CR LF pair becomes a single one, while
    // LF followed by CR gives two. The same characters given by reference are kept, and must be
    // written as references again, or the next read would turn them into spaces. References are
    // always written in hexadecimal, so decimal 10 comes back as A. An apostrophe needs no escape
    // because values are written in double quotes.
    const Case cases[] = {
        {"<a v=\"x\ty\"/>", "x y", "<a v=\"x y\"/>"},
        {"<a v=\"x\ny\"/>", "x y", "<a v=\"x y\"/>"},
        {"<a v=\"x\ry\"/>", "x y", "<a v=\"x y\"/>"},
        {"<a v=\"x\r\ny\"/>", "x y", "<a v=\"x y\"/>"},
        {"<a v=\"x\n\ry\"/>", "x  y", "<a v=\"x  y\"/>"},
        {"<a v=\"x&#9;y\"/>", "x\ty", "<a v=\"x&#x9;y\"/>"},
        {"<a v=\"&#xA;&#xD;&#10;\"/>", "\n\r\n", "<a v=\"&#xA;&#xD;&#xA;\"/>"},
        {"<a v=\"&lt;&gt;&amp;&apos;&quot;\"/>", "<>&'\"", "<a v=\"&lt;&gt;&amp;'&quot;\"/>"},
        {"<a v='say \"hi\"'/>", "say \"hi\"", "<a v=\"say &quot;hi&quot;\"/>"},
        {"<a v=\"it's\"/>", "it's", "<a v=\"it's\"/>"},
        {"<a v=\"\"/>", "", "<a v=\"\"/>"},
        {"<a  v = \"1\"\n/>", "1", "<a v=\"1\"/>"},
        {"<a v=\"a>b\"/>", "a>b", "<a v=\"a&gt;b\"/>"},
        {"<a v=\"a/\"/>", "a/", "<a v=\"a/\"/>"},
    };
    for (const Case& c : cases) {
        XmlElement e = parse_ok(c.source);
        // The expected value is wrapped in an optional so that an empty value, as in the row with
        // v set to nothing, stays distinct from a missing attribute.
        EXPECT_EQ(attr(e, "v"), std::optional<std::string_view>(c.value)) << c.source;
        EXPECT_EQ(written(e), c.written) << c.source;
    }
}

// Messages are compared word for word, outermost first, so rewording one in the parser means
// changing it here as well.
TEST(ParseXml, Failures) {
    struct Case {
        const char* source;
        std::vector<std::string> messages;  // the whole chain; "*" = any reader cause
    };
    const Case cases[] = {
        {"<a/><b/>", {"XML document has more than one root element"}},
        {"<a></a><b></b>", {"XML document has more than one root element"}},
        {"<a/><b><c/></b>", {"XML document has more than one root element"}},
        // The second root is only judged when it closes.
        {"<a/><b>", {"unterminated XML element"}},
        {"", {"empty XML document"}},
        {"\xEF\xBB\xBF", {"empty XML document"}},
        {"<?xml version=\"1.0\"?><!-- nothing -->", {"empty XML document"}},
        {"  text only  ", {"empty XML document"}},
        {"<a><b>", {"unterminated XML element"}},
        {"<a>text", {"unterminated XML element"}},
        {"<a>&nbsp;</a>", {"unknown XML entity reference &nbsp;"}},
        {"<a>&#XD;</a>", {"unknown XML entity reference &#XD;"}},
        {"<a>&#xD800;</a>", {"unknown XML entity reference &#xD800;"}},
        {"<a>&#x110000;</a>", {"unknown XML entity reference &#x110000;"}},
        {"<a>&#99999999999999999999;</a>", {"unknown XML entity reference &#99999999999999999999;"}},
        {"<a>&#;</a>", {"unknown XML entity reference &#;"}},
        {"<a>&#x;</a>", {"unknown XML entity reference &#x;"}},
        {"<a>&#12a;</a>", {"unknown XML entity reference &#12a;"}},
        {"<a>&AMP;</a>", {"unknown XML entity reference &AMP;"}},
        // References outside the root are still decoded.
        {"<a/>&nbsp;", {"unknown XML entity reference &nbsp;"}},
        {"<a b=\"1\" b=\"2\"/>", {"malformed XML attribute", "duplicate attribute b at line 1, column 10"}},
        {"<a b/>", {"malformed XML attribute", "attribute b has no value at line 1, column 4"}},
        {"<a b=1/>", {"malformed XML attribute", "value of attribute b is not quoted at line 1, column 4"}},
        {"<a b=\"1\"c=\"2\"/>", {"malformed XML attribute", "*"}},
        {"<a / b=\"1\">", {"malformed XML attribute", "*"}},
        {"<a b=\"&nbsp;\"/>", {"malformed attribute value", "unknown entity reference &nbsp;"}},
        {"<a b=\"&amp\"/>", {"malformed attribute value", "'&' without ';' in attribute value"}},
        {"<a b=\"&#xD800;\"/>", {"malformed attribute value", "invalid character reference &#xD800;"}},
        {"<a b=\"&#X41;\"/>", {"malformed attribute value", "invalid character reference &#X41;"}},
        // An attribute is decoded before the next one is split.
        {"<a b=\"&bad;\" b=\"2\"/>", {"malformed attribute value", "unknown entity reference &bad;"}},
        {"</a>", {"malformed XML", "end tag </a> closes no element at line 1, column 1"}},
        {"<a></a></a>", {"malformed XML", "end tag </a> closes no element at line 1, column 8"}},
        {"<a>\n x & y</a>", {"malformed XML", "'&' does not start a reference at line 2, column 4"}},
        {"<a>&amp</a>", {"malformed XML", "*"}},
        {"<a>&;</a>", {"malformed XML", "*"}},
        {"<a></a x>", {"malformed XML", "*"}},
        {"<a></>", {"malformed XML", "*"}},
        {"<a", {"malformed XML", "*"}},
        {"<a b=\"x>", {"malformed XML", "*"}},
        {"<", {"malformed XML", "*"}},
        {"<>", {"malformed XML", "*"}},
        {"< a/>", {"malformed XML", "*"}},
        {"<a><!-- open</a>", {"malformed XML", "*"}},
        {"<a><![CDATA[open</a>", {"malformed XML", "*"}},
        {"<a><?pi open</a>", {"malformed XML", "*"}},
        {"<!DOCTYPE a [<a/>", {"malformed XML", "*"}},
        {"<a><!bogus></a>", {"malformed XML", "*"}},
    };
    for (const Case& c : cases) {
        auto parsed = parse_xml(c.source);
        ASSERT_FALSE(parsed.has_value()) << c.source;
        const auto& got = parsed.error().messages;
        // The lengths have to match before the loop below uses one index for both lists, hence
        // ASSERT and not EXPECT.
        ASSERT_EQ(got.size(), c.messages.size()) << c.source << ": " << parsed.error().to_string();
        for (std::size_t i = 0; i < got.size(); ++i) {
            // A star still requires a message in that position, through the length check; only its
            // wording is left open.
            if (c.messages[i] != "*") {
                EXPECT_EQ(got[i], c.messages[i]) << c.source;
            }
        }
        // Streaming the children of the root's b fails alike.
        auto streamed = parse_xml_streaming(c.source, xml_element_limit, "b", [](XmlNode&) {});
        // The callback ignores the nodes it is given, since children may already have been handed
        // out by the time the error turns up. The failure must nevertheless carry the same chain.
        ASSERT_FALSE(streamed.has_value()) << c.source;
        EXPECT_EQ(streamed.error().messages, got) << c.source;
    }
}

// XML 1.0 allows no NUL, no C0 control but TAB, LF and CR, and neither
// U+FFFE nor U+FFFF, raw or by reference, anywhere in a document: each is a
// clean error naming the character, never text that a part we write would
// carry on.
TEST(ParseXml, RefusesCharactersXmlDoesNotAllow) {
    struct Case {
        // A std::string instead of a C string, because one source contains a NUL and a pointer
        // would end there.
        std::string source;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"<a>&#0;</a>", {"XML character reference &#0; names a character XML does not allow"}},
        {"<a>&#x1;</a>", {"XML character reference &#x1; names a character XML does not allow"}},
        {"<a>&#8;</a>", {"XML character reference &#8; names a character XML does not allow"}},
        {"<a>&#xB;</a>", {"XML character reference &#xB; names a character XML does not allow"}},
        {"<a>&#12;</a>", {"XML character reference &#12; names a character XML does not allow"}},
        {"<a>&#x1F;</a>", {"XML character reference &#x1F; names a character XML does not allow"}},
        {"<a>&#xFFFE;</a>", {"XML character reference &#xFFFE; names a character XML does not allow"}},
        {"<a>&#65535;</a>", {"XML character reference &#65535; names a character XML does not allow"}},
        {"<a b=\"&#x0;\"/>",
         {"malformed attribute value", "character reference &#x0; names a character XML does not allow"}},
        {std::string("<a>x\0y</a>", 10),
         {"malformed XML", "character U+0000 is not allowed in XML at line 1, column 5"}},
        {"<a>\n\x01</a>", {"malformed XML", "character U+0001 is not allowed in XML at line 2, column 1"}},
        {"<a b=\"\x0B\"/>", {"malformed XML", "character U+000B is not allowed in XML at line 1, column 7"}},
        {"<a><!-- \x1F --></a>", {"malformed XML", "character U+001F is not allowed in XML at line 1, column 9"}},
        {"<a>\xEF\xBF\xBE</a>", {"malformed XML", "character U+FFFE is not allowed in XML at line 1, column 4"}},
        {"<a>\xEF\xBF\xBF</a>", {"malformed XML", "character U+FFFF is not allowed in XML at line 1, column 4"}},
        // Past the first eight bytes, and astride two runs of eight.
        {"<abcdefg>text\x7F\x02</abcdefg>",
         {"malformed XML", "character U+0002 is not allowed in XML at line 1, column 15"}},
        {"<abcde>\xEF\xBF\xBE</abcde>",
         {"malformed XML", "character U+FFFE is not allowed in XML at line 1, column 8"}},
        {"<abcdefghijklm>\xEF\xBF\xBF</abcdefghijklm>",
         {"malformed XML", "character U+FFFF is not allowed in XML at line 1, column 16"}},
        {"<a>\r\n\t\r\n\t\r\n" + std::string(20, ' ') + "\x1E</a>",
         {"malformed XML", "character U+001E is not allowed in XML at line 4, column 21"}},
    };
    for (const Case& c : cases) {
        auto parsed = parse_xml(c.source);
        ASSERT_FALSE(parsed.has_value()) << c.source;
        EXPECT_EQ(parsed.error().messages, c.messages) << c.source;
    }
    // The characters XML allows next to them still read: TAB, LF, CR, U+FFFD, U+FFEF.
    auto allowed = parse_xml("<a b=\"&#9;&#xA;&#xD;\">\t&#xFFFD;\xEF\xBF\xAF\xEF\xBF\xBD</a>");
    ASSERT_TRUE(allowed) << allowed.error().to_string();
    // These came in by reference and so escape the change to spaces that raw ones undergo in a
    // value.
    EXPECT_EQ(allowed->attributes.at(0).value, "\t\n\r");
}

// What a tree holds of them from elsewhere (a comment typed in, a name from
// a file) is left out of what is written, so no output holds one.
TEST(WriteXml, LeavesOutCharactersXmlDoesNotAllow) {
    // The tree is built by hand because the parser would refuse these characters and could not
    // deliver them.
    XmlElement e;
    e.name = "w:t";
    // The length of 9 counts bytes: x, three control characters, the three bytes of U+FFFE, y and
    // the tab. Without it the string would stop at the NUL.
    e.attributes.push_back({"a", std::string("x\0\x01\x1F\xEF\xBF\xBEy\t", 9)});
    // The last three bytes begin like U+FFFE or U+FFFF but end in a line feed. Only the complete
    // sequence may be dropped, so EF BF must survive, as must U+FFFD, which shares those first two
    // bytes.
    e.children.emplace_back(std::string("p\x0Bq\x0C\xEF\xBF\xBFr\xEF\xBF\xBD\xEF\xBF\n"));
    std::string out;
    write_xml(e, out);
    EXPECT_EQ(out, "<w:t a=\"xy&#x9;\">pqr\xEF\xBF\xBD\xEF\xBF\n</w:t>");
}

// The streamed children put back into their element give parse_xml's tree.
TEST(ParseXml, StreamingHandsOutTheChildrenOfTheFirstSuchChildOfTheRoot) {
    struct Case {
        const char* source;
        std::size_t handed;  // nodes handed out
    };
    // The first row hands out six nodes: p, the white space, p, one merged text "x & yz", q and
    // "tail"; the b inside q is part of q and starts nothing new. Only the first b directly under
    // the root is streamed, so an empty first b yields 0 even when a second one has content, and a
    // b below x does not count. When the root itself is called b, it is its child b that is
    // streamed.
    const Case cases[] = {
        {"<d><b><p>1</p>\n <p/>x &amp; y<![CDATA[z]]><q><b><p/></b></q>tail</b></d>", 6},
        {"<d><h/><b>only &lt;text&gt;</b><b><p/></b><e/></d>", 1},
        {"<d><b/><b><p/></b></d>", 0},
        {"<d><x><b><p/></b></x></d>", 0},
        {"<b><b><p/></b></b>", 1},
        {"<d>no body</d>", 0},
        {"<d><b><p a=\"1\"><r/><r>t</r></p></b>after</d>", 1},
    };
    for (const Case& c : cases) {
        std::vector<XmlNode> handed;
        // The callback gets a mutable reference and may move the node out, as here.
        auto streamed = parse_xml_streaming(c.source, xml_element_limit, "b",
                                            [&](XmlNode& node) { handed.push_back(std::move(node)); });
        ASSERT_TRUE(streamed.has_value()) << c.source << ": " << streamed.error().to_string();
        EXPECT_EQ(handed.size(), c.handed) << c.source;
        // The streamed element stays in the returned tree with its name and attributes but no
        // children, which is where the collected nodes go back. Rows without such a child skip
        // this, and their tree must be complete already.
        if (XmlElement* b = child(*streamed, "b")) {
            EXPECT_TRUE(b->children.empty()) << c.source;
            b->children = std::move(handed);
        }
        EXPECT_EQ(*streamed, parse_ok(c.source)) << c.source;
    }
    // Each child is complete when handed: its subtree and its text whole.
    std::vector<std::string> seen;
    auto streamed = parse_xml_streaming(
        "<d><b>a&amp;b<p><r>x</r><r/></p>c</b></d>", xml_element_limit, "b",
        [&](XmlNode& node) { seen.push_back(node.is_text() ? node.text() : written(node.element())); });
    ASSERT_TRUE(streamed.has_value());
    // The text "a&b" arrives as one node although a reference splits it in the source, so a text
    // is held back until the next tag shows that it has ended.
    EXPECT_EQ(seen, (std::vector<std::string>{"a&b", "<p><r>x</r><r/></p>", "c"}));
    // The budget of elements counts the streamed ones too.
    auto past = parse_xml_streaming("<d><b><p/><p/></b></d>", 3, "b", [](XmlNode&) {});
    ASSERT_FALSE(past.has_value());
    // d, b and the two p make four elements against a limit of three.
    EXPECT_EQ(past.error().message(), "XML document has more than 3 elements");
}

// Children left with the parser once handed out lend their lists to those
// parsed after them: each still reads as parse_xml reads it, whatever the
// taker did to the ones before (lists grown past their room, emptied, a
// child nested deeper than the lists are taken back from).
TEST(ParseXml, StreamedChildrenReadAlikeWhenTheChildrenBeforeAreLeftBehind) {
    // A chain of a hundred nested elements, each with an attribute, so leftovers from a deep child
    // are among what later children are parsed after.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<n a=\"" + std::to_string(i) + "\">";
    deep += "deep";
    for (int i = 0; i < 100; ++i) deep += "</n>";
    std::string source = "<d><b>";
    // Forty rounds of varying shape: two rounds in three add an element with three attributes and
    // the rest a bare text, and rounds 0, 10, 20 and 30 also add the deep chain. Attribute and
    // child counts thus go up and down between neighbours, which would expose a stale attribute or
    // child from an earlier node.
    for (int k = 0; k < 40; ++k) {
        const std::string n = std::to_string(k);
        source +=
            "<p a=\"" + n + "\" b=\"x\"><r c=\"1\">a text of run " + n + " long enough for the heap</r><r/>tail</p>";
        source += k % 3 ? "<q x=\"1\" y=\"2\" z=\"3\"/>" : "text between";
        if (k % 10 == 0) source += deep;
        source += "<p a=\"2\"><r>y</r></p>";
    }
    source += "</b></d>";
    std::vector<std::string> seen;
    std::size_t index = 0;
    auto streamed = parse_xml_streaming(source, xml_element_limit, "b", [&](XmlNode& node) {
        // The node is recorded before it is altered below, so what is seen is purely what the
        // parser delivered.
        seen.push_back(node.is_text() ? node.text() : written(node.element()));
        // The node is changed but not moved away, leaving its lists with the parser. An added
        // attribute and child would reappear in a later node if a reused list were not reset.
        if (XmlElement* e = node.as_element()) {
            set_attr(*e, "added", "v");
            push_child(*e, new_element("extra"));
            // The index counts elements only, as texts never get here; emptying every third one
            // leaves a list of length zero behind instead of a grown one.
            if (++index % 3 == 0) e->children.clear();
        }
    });
    ASSERT_TRUE(streamed.has_value()) << streamed.error().to_string();
    // The same source read in one go gives the expected list, written out in the same form node by
    // node.
    const XmlElement whole = parse_ok(source);
    std::vector<std::string> expected;
    for (const XmlNode& node : child(whole, "b")->children)
        expected.push_back(node.is_text() ? node.text() : written(node.element()));
    EXPECT_EQ(seen, expected);
}

TEST(ParseXml, RootStartTagAlone) {
    auto root = parse_xml_root("<?xml version=\"1.0\"?><!-- c --><w:document xmlns:w=\"urn:w\" a=\"&amp;\"><w:body><");
    // The input breaks off in the middle of a tag after the root's start tag, and reading still
    // succeeds because nothing beyond that start tag has to be well formed.
    ASSERT_TRUE(root.has_value()) << root.error().to_string();
    EXPECT_EQ(root->name, "w:document");
    EXPECT_EQ(root->attributes, (std::vector<XmlAttribute>{{"xmlns:w", "urn:w"}, {"a", "&"}}));
    EXPECT_TRUE(root->children.empty());
    auto empty_tag = parse_xml_root("<a b=\"1\"/>");
    ASSERT_TRUE(empty_tag.has_value());
    // For a root without content the start tag is the whole element, so both readers must agree on
    // the entire tree.
    EXPECT_EQ(*empty_tag, parse_ok("<a b=\"1\"/>"));
    // Only what is read for the root's start tag is held to the
    // characters XML allows, unless the root cannot be read at all.
    auto before_the_rest = parse_xml_root("<a b=\"1\"><c>\x01</c></a>");
    ASSERT_TRUE(before_the_rest.has_value()) << before_the_rest.error().to_string();
    EXPECT_EQ(before_the_rest->name, "a");
    for (const char* source :
         {"", "<!-- only -->", "<a b=\"1\" b=\"2\">", "</a>", "<a b=\"\x01\"><c/></a>", "<!-- \x01 --></a>"}) {
        // These inputs lack a usable root start tag or hold a forbidden character before its end.
        // The messages have to equal those of parse_xml, so a caller can use either reader and
        // report alike.
        auto refused = parse_xml_root(source);
        ASSERT_FALSE(refused.has_value()) << source;
        EXPECT_EQ(refused.error().messages, parse_xml(source).error().messages) << source;
    }
}

TEST(ParseXml, DuplicateAttributesFoundInLongAttributeLists) {
    // Long lists are checked through a different path than short ones.
    for (int count : {3, 16, 17, 40, 200}) {
        // The tag is left open here so that the loop below can close it as it stands or add one
        // more attribute first.
        std::string tag = "<a";
        for (int i = 0; i < count; ++i) tag += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        XmlElement ok = parse_ok(tag + "/>");
        ASSERT_EQ(ok.attributes.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(ok.attributes.back().value, std::to_string(count - 1));
        // The repeated name is the first, a middle and the last of the list; with three attributes
        // that is n0, n1 and n2. The failing tag has one attribute more than the count, so 16
        // becomes 17.
        for (int dup : {0, count / 2, count - 1}) {
            auto failed = parse_xml(tag + " n" + std::to_string(dup) + "=\"x\"/>");
            ASSERT_FALSE(failed.has_value()) << count << " " << dup;
            EXPECT_EQ(failed.error().message(), "malformed XML attribute");
            // The trailing space in the prefix matters: without it, a report about n10 would pass
            // for one about n1.
            EXPECT_TRUE(failed.error().messages.back().starts_with("duplicate attribute n" + std::to_string(dup) + " "))
                << failed.error().to_string();
        }
    }
}

// Past the budgets a small part would cost gigabytes once parsed.
TEST(ParseXml, RefusesDocumentsPastTheBudgets) {
    std::string attributes = "<a";
    // Exactly 4096 attributes must still parse; the one called last is number 4097 and tips it
    // over.
    for (int i = 0; i < 4096; ++i) attributes += " n" + std::to_string(i) + "=\"\"";
    EXPECT_EQ(parse_ok(attributes + "/>").attributes.size(), 4096u);
    auto many = parse_xml(attributes + " last=\"\"/>");
    ASSERT_FALSE(many.has_value());
    EXPECT_EQ(many.error().messages, std::vector<std::string>{"XML element has more than 4096 attributes"});

    std::string elements = "<r>";
    // Counting from 1 gives 999,999 children, and the root makes the full million, so the limit
    // covers the root too. One more child is refused.
    for (int i = 1; i < 1'000'000; ++i) elements += "<e/>";
    EXPECT_EQ(parse_ok(elements + "</r>").children.size(), 999'999u);
    auto past = parse_xml(elements + "<e/></r>");
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error().messages, std::vector<std::string>{"XML document has more than 1000000 elements"});
}

TEST(ParseXml, RoundTripKeepsTheTree) {
    const char* sources[] = {
        "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t xml:space=\"preserve\"> a &amp; b </w:t></w:r></w:p>"
        "<w:p/>\n\t<w:sectPr w:val=\"a&#xA;b&#x9;c&#xD;\"/></w:body></w:document>",
        "<a>\r\n<b c='&quot;&apos;'>&#x1F600;&lt;&gt;</b>\r</a>",
    };
    for (const char* source : sources) {
        // The text written first need not equal the source, since quotes and references may change
        // form: the reference to U+1F600 comes back as raw UTF-8. What must hold is that the
        // second tree equals the first and that writing it again changes nothing.
        XmlElement first = parse_ok(source);
        std::string text = written(first);
        XmlElement second = parse_ok(text);
        EXPECT_EQ(first, second) << source;
        EXPECT_EQ(written(second), text);
    }
}

std::string read_fixture(const std::string& name) {
    // Binary mode keeps line ends as they are on disk, which the byte comparisons rely on. A file
    // that cannot be opened records a failure and reads as an empty string.
    std::ifstream in(std::filesystem::path(VANTOREL_FIXTURES) / name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ParseXml, RealPartsWriteBackAsWritten) {
    // Parts written by python-docx (lxml) and by LibreOffice: everything after
    // the declaration comes back byte for byte, empty pairs in short form.
    for (const std::string name : {"word_document", "lo_document"}) {
        XmlElement root = parse_ok(read_fixture(name + ".xml"));
        EXPECT_EQ(root.name, "w:document") << name;
        // The expected file is separate from the source because the declaration is dropped and
        // empty pairs are shortened.
        EXPECT_EQ(written(root), read_fixture(name + ".expected.xml")) << name;
        std::string text = element_text(root);
        // The phrase is searched in decoded form, with the ampersand and angle brackets as plain
        // characters, although the file can hold the ampersand and the opening bracket only
        // escaped.
        EXPECT_NE(text.find("The Supplier shall deliver the Goods within thirty (30) days & \"promptly\" <always>. "
                            "Bold words and italic "),
                  std::string::npos)
            << name;
    }
}

// ---------------------------------------------------------------------------
// Escapers

TEST(Escape, AttributeValueAndTextTables) {
    std::string attr_out, text_out;
    // The two escapers differ in three characters. Tab and LF become references only in a value,
    // where a raw one would be read back as a space, and the double quote only there because it
    // would end the value. CR is escaped in both, and bytes beyond ASCII pass through.
    const std::string all = "\t\n\r\"&<>'x\xC3\xA9";
    escape_attr_value(all, attr_out);
    escape_text(all, text_out);
    EXPECT_EQ(attr_out, "&#x9;&#xA;&#xD;&quot;&amp;&lt;&gt;'x\xC3\xA9");
    EXPECT_EQ(text_out, "\t\n&#xD;\"&amp;&lt;&gt;'x\xC3\xA9");
    // Both append.
    escape_text("&", text_out);
    EXPECT_TRUE(text_out.ends_with("\xC3\xA9&amp;"));
}

TEST(Escape, LongTextsAndValuesWriteAsShortOnes) {
    // A text or value past the writer's room ahead is appended as it is
    // escaped; what is written is the same either way.
    for (const std::size_t repeat : {std::size_t{1}, std::size_t{40'000}}) {
        std::string piece;
        // Each repeat is eight bytes: an ordinary letter, three characters and a CR that grow when
        // escaped in a value, and the three bytes of U+FFFE, which are left out. Forty thousand
        // repeats make 320,000 bytes before escaping, against eight in the short run.
        for (std::size_t i = 0; i < repeat; ++i) piece += "a&<\"\r\xEF\xBF\xBE";
        XmlElement root = new_element("w:r");
        root.children.push_back(XmlNode(with_attr(new_element("w:x"), "w:val", piece)));
        root.children.push_back(XmlNode(with_text(new_element("w:t"), piece)));
        root.children.push_back(XmlNode(new_element("w:tab")));
        std::string value, text;
        escape_attr_value(piece, value);
        escape_text(piece, text);
        // The expected text is put together from the public escapers, so the writer has to agree
        // with them at both sizes. The trailing w:tab shows that writing resumes properly after a
        // long text.
        EXPECT_EQ(written(root), "<w:r><w:x w:val=\"" + value + "\"/><w:t>" + text + "</w:t><w:tab/></w:r>") << repeat;
    }
}

// ---------------------------------------------------------------------------
// Element operations

TEST(ElementOps, AttributesFirstMatchAndRemoveAll) {
    XmlElement e = new_element("w:rPr");
    // A duplicate name cannot come from the parser, but a tree built in code can hold one, and the
    // helpers treat it differently: attr and set_attr stop at the first match, while remove_attr
    // takes out both.
    e.attributes = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    EXPECT_EQ(attr(e, "a"), std::optional<std::string_view>("1"));
    EXPECT_EQ(attr(e, "c"), std::nullopt);
    set_attr(e, "a", "9");
    EXPECT_EQ(e.attributes, (std::vector<XmlAttribute>{{"a", "9"}, {"b", "2"}, {"a", "3"}}));
    set_attr(e, "c", "4");
    EXPECT_EQ(e.attributes.back(), (XmlAttribute{"c", "4"}));
    remove_attr(e, "a");
    EXPECT_EQ(e.attributes, (std::vector<XmlAttribute>{{"b", "2"}, {"c", "4"}}));
    // with_attr sets rather than appends, so the second call replaces the value and the list stays
    // at one entry.
    XmlElement built = with_attr(with_attr(new_element("x"), "k", "1"), "k", "2");
    EXPECT_EQ(built.attributes, (std::vector<XmlAttribute>{{"k", "2"}}));
    // Names are byte-exact, prefix included.
    XmlElement w = parse_ok("<w:x w:val=\"1\"/>");
    EXPECT_EQ(attr(w, "val"), std::nullopt);
    EXPECT_EQ(attr(w, "w:VAL"), std::nullopt);
}

TEST(ElementOps, TextMergingAndBuilders) {
    XmlElement e = with_text(new_element("w:t"), "a");
    // append_text extends a text node that is already last, whereas with_text adds a new node even
    // then. Merging matters to code that compares trees, as two adjacent texts are not the same
    // list of children as one.
    append_text(e, "b");
    ASSERT_EQ(e.children.size(), 1u);
    EXPECT_EQ(e.children[0].text(), "ab");
    // The element is moved into the builder and assigned from its result, which keeps the earlier
    // "ab" node in front.
    e = with_text(std::move(e), "c");
    ASSERT_EQ(e.children.size(), 2u);
    EXPECT_EQ(e.children[1].text(), "c");

    XmlElement f = new_element("f");
    append_text(f, "");
    ASSERT_EQ(f.children.size(), 1u);  // an empty text still adds a node
    push_child(f, new_element("g"));
    append_text(f, "x");  // the last child is an element: new node
    append_text(f, "y");
    ASSERT_EQ(f.children.size(), 3u);
    EXPECT_EQ(f.children[2].text(), "xy");
}

TEST(ElementOps, ChildSearchAndPreOrder) {
    // The numbers follow document order, so the ones collected below show directly which elements
    // matched and when.
    XmlElement root =
        parse_ok("<r><a:t n=\"1\"/>x<t n=\"2\"><t n=\"3\"/></t><w:t n=\"4\"><t n=\"5\"/></w:t><t n=\"6\"/></r>");
    ASSERT_NE(child(root, "t"), nullptr);
    EXPECT_EQ(attr(*child(root, "t"), "n"), std::optional<std::string_view>("2"));
    EXPECT_TRUE(has_child(root, "w:t"));
    // The x here is text, and only elements can match a name.
    EXPECT_FALSE(has_child(root, "x"));
    EXPECT_EQ(child(root, "r"), nullptr);  // direct children only

    EXPECT_EQ(find_element(root, "r"), &root);  // the element itself counts
    EXPECT_EQ(attr(*find_element(root, "t"), "n"), std::optional<std::string_view>("2"));
    EXPECT_EQ(find_element(root, "T"), nullptr);

    std::vector<const XmlElement*> found;
    // The cast picks the overload that collects const pointers, since root itself is mutable.
    descendants_named(static_cast<const XmlElement&>(root), "t", found);
    std::string order;
    for (const XmlElement* e : found) order += *attr(*e, "n");
    // The search goes on inside a match, so 3 follows 2. It also enters elements that do not
    // match: 5 is found below w:t. 1 and 4 are absent because a prefixed name is a different name.
    EXPECT_EQ(order, "2356");

    std::vector<XmlElement*> mutable_found;
    descendants_named(root, "w:t", mutable_found);
    ASSERT_EQ(mutable_found.size(), 1u);
    // The pointers lead into the tree itself, so the change is visible when root is searched
    // again. They hold only as long as the lists they point into are not restructured.
    set_attr(*mutable_found[0], "n", "40");
    EXPECT_EQ(attr(*child(root, "w:t"), "n"), std::optional<std::string_view>("40"));
}

TEST(ElementOps, ChosenAlternativeIsTheFirstChoiceElseTheFallback) {
    // The fallback comes first in the source, so picking by position would return the wrong one; a
    // Choice wins wherever it stands.
    const XmlElement both = parse_ok(
        "<mc:AlternateContent><mc:Fallback n=\"f\"/><mc:Choice n=\"1\"/><mc:Choice n=\"2\"/></mc:AlternateContent>");
    ASSERT_NE(chosen_alternative(both), nullptr);
    EXPECT_EQ(attr(*chosen_alternative(both), "n"), std::optional<std::string_view>("1"));
    const XmlElement fallback = parse_ok("<mc:AlternateContent><x/><mc:Fallback n=\"f\"/></mc:AlternateContent>");
    ASSERT_NE(chosen_alternative(fallback), nullptr);
    EXPECT_EQ(attr(*chosen_alternative(fallback), "n"), std::optional<std::string_view>("f"));
    // With neither a Choice nor a Fallback the result is null, which callers have to check before
    // using it.
    EXPECT_EQ(chosen_alternative(parse_ok("<mc:AlternateContent><x/></mc:AlternateContent>")), nullptr);
}

TEST(ElementOps, TextContentInDocumentOrder) {
    // The pieces are numbered in the order they appear, so descending too late or too early would
    // scramble the digits. The attribute value must not appear.
    XmlElement e = parse_ok("<p a=\"no\">1<r>2<t>3</t>4</r><x/>5</p>");
    EXPECT_EQ(element_text(e), "12345");
    std::string out = "pre:";
    // text_content adds to what the string holds already, where element_text returns a new one.
    text_content(e, out);
    EXPECT_EQ(out, "pre:12345");
}

TEST(ElementOps, ShownTextDropsEdgeWhiteSpaceUnlessPreserved) {
    // Only the ends are trimmed, so the white space between a and b stays. A value of xml:space
    // other than preserve trims as if the attribute were absent. The no-break space literals are
    // split because a hexadecimal escape swallows all hexadecimal digits after it, and the letter
    // a would become part of the number.
    const std::pair<const char*, const char*> cases[] = {
        {"<t> a \t b \r\n</t>", "a \t b"},
        {"<t xml:space=\"preserve\"> a </t>", " a "},
        {"<t xml:space=\"default\"> a </t>", "a"},
        {"<t>   </t>", ""},
        {"<t>\xC2\xA0"
         "a\xC2\xA0</t>",
         "\xC2\xA0"
         "a\xC2\xA0"},  // no XML white space
    };
    for (const auto& [xml, expected] : cases) {
        std::string out = "kept ";  // what stands in `out` already is not trimmed
        shown_text_content(parse_ok(xml), out);
        EXPECT_EQ(out, std::string("kept ") + expected) << xml;
    }
}

TEST(ElementOps, ShownDescendantTextReadsEachTextElementAsShown) {
    // Trimming is applied to each text element separately: "6.34" and " (1.85 " join without a
    // space as "6.34(1.85". In the second row the space comes from the preserved w:t, while the
    // one in w:delText is dropped, otherwise there would be two. The last row shows that the
    // starting element itself counts as a text element.
    const std::pair<const char*, const char*> cases[] = {
        {"<w:p><w:r><w:t>6.34</w:t></w:r><w:r><w:t> (1.85 </w:t></w:r></w:p>", "6.34(1.85"},
        {"<w:p><w:r><w:t xml:space=\"preserve\">6.34 </w:t></w:r><w:r><w:delText> x</w:delText></w:r></w:p>", "6.34 x"},
        // Field instructions and other text are read whole.
        {"<w:p><w:r><w:instrText> PAGE </w:instrText></w:r>loose </w:p>", " PAGE loose "},
        {"<w:t> a </w:t>", "a"},
    };
    for (const auto& [xml, expected] : cases) {
        std::string out = "kept ";
        shown_descendant_text(parse_ok(xml), out);
        EXPECT_EQ(out, std::string("kept ") + expected) << xml;
    }
}

TEST(ElementOps, MapPrefix) {
    // The prefix w is listed twice; the first entry decides, so "ignored" must never appear.
    const PrefixMap map = {{"w", "w1"}, {"a", "b"}, {"w", "ignored"}};
    struct Case {
        const char* in;
        const char* out;
    };
    // Only what stands before the first colon is looked up, and as a whole: a:b:c becomes b:b:c,
    // and ww is not w. A namespace declaration is the exception, where the part after xmlns: is
    // looked up instead, so that declaration and use are renamed together. That part must match
    // entirely too, which leaves xmlns:a:z alone.
    const Case cases[] = {
        {"w:p", "w1:p"},    {"xmlns:w", "xmlns:w1"}, {"xmlns", "xmlns"},         {"p", "p"},       {"x:p", "x:p"},
        {"a:b:c", "b:b:c"}, {"xmlns:x", "xmlns:x"},  {"xmlns:a:z", "xmlns:a:z"}, {"ww:p", "ww:p"}, {":p", ":p"},
    };
    for (const Case& c : cases) {
        std::string name = c.in;
        map_prefix(map, name);
        EXPECT_EQ(name, c.out) << c.in;
    }
}

TEST(ElementOps, WalkElementsVisitsPreOrderAndMayRename) {
    XmlElement root = parse_ok("<w:a xmlns:w=\"u\"><w:b w:x=\"1\"/>t<c><w:d/></c></w:a>");
    std::vector<std::string> seen;
    const PrefixMap map = {{"w", "v"}};
    // The callback runs on an element before its children and may change its name and attributes
    // in place. Names are recorded before mapping, so seen holds the old ones. Mapping attribute
    // names also renames the declaration, which keeps the written prefixes bound.
    walk_elements(root, [&](XmlElement& e) {
        seen.push_back(e.name);
        map_prefix(map, e.name);
        for (XmlAttribute& a : e.attributes) map_prefix(map, a.name);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"w:a", "w:b", "c", "w:d"}));
    EXPECT_EQ(written(root), "<v:a xmlns:v=\"u\"><v:b v:x=\"1\"/>t<c><v:d/></c></v:a>");
}

// ---------------------------------------------------------------------------
// Structural equality

TEST(NodesEqual, StructuralEquality) {
    auto children_of = [](const char* source) { return parse_ok(source).children; };
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Attribute order is significant, so the same two attributes swapped make a difference. How a
    // text was spelled is not: an escaped ampersand and one in CDATA give equal trees.
    const Case cases[] = {
        {"<r><x a=\"1\">t<y/></x>u</r>", "<r><x a=\"1\">t<y/></x>u</r>", true},
        {"<r><x a=\"1\" b=\"2\"/></r>", "<r><x b=\"2\" a=\"1\"/></r>", false},
        {"<r><x a=\"1\"/></r>", "<r><x a=\"2\"/></r>", false},
        {"<r><x/></r>", "<r><y/></r>", false},
        {"<r>t</r>", "<r><t/></r>", false},
        {"<r>t</r>", "<r>u</r>", false},
        {"<r><x><y/></x></r>", "<r><x><y/><y/></x></r>", false},
        {"<r><x><y>a</y></x></r>", "<r><x><y>b</y></x></r>", false},
        {"<r>a&amp;b</r>", "<r><![CDATA[a&b]]></r>", true},
    };
    for (const Case& c : cases) {
        auto a = children_of(c.a);
        auto b = children_of(c.b);
        EXPECT_EQ(nodes_equal(a, b), c.equal) << c.a << " vs " << c.b;
        // Each root is a bare r without attributes, so comparing the whole elements must give the
        // same answer as comparing their children.
        EXPECT_EQ(parse_ok(c.a) == parse_ok(c.b), c.equal) << c.a << " vs " << c.b;
    }
}

// More element siblings with children than the comparison keeps in place:
// a difference below any of them, the first or the last, is found.
TEST(NodesEqual, WideTreesComparedWhole) {
    constexpr std::size_t siblings = 40;
    // An empty optional equals no index, so without a change all siblings hold "a"; otherwise the
    // one at the given index holds "b", three elements below the root's list.
    const auto wide = [](std::optional<std::size_t> changed) {
        std::string source = "<r>";
        for (std::size_t k = 0; k < siblings; ++k)
            source += "<x><y><z>" + std::string(changed == k ? "b" : "a") + "</z></y></x>";
        return parse_ok(source + "</r>");
    };
    const XmlElement same = wide(std::nullopt);
    EXPECT_TRUE(nodes_equal(same.children, wide(std::nullopt).children));
    // Indexes 0 and 39 are the two ends and 15 and 16 lie side by side in between. Both argument
    // orders are tried, since equality has to be symmetric.
    for (std::size_t changed : {std::size_t{0}, std::size_t{15}, std::size_t{16}, siblings - 1}) {
        EXPECT_FALSE(nodes_equal(same.children, wide(changed).children)) << changed;
        EXPECT_FALSE(nodes_equal(wide(changed).children, same.children)) << changed;
    }
}

TEST(Tree, CopiesAreDeepAndMovesSafe) {
    XmlElement original = parse_ok("<a x=\"1\"><b><c>t</c></b>u</a>");
    XmlElement copy = original;
    EXPECT_EQ(copy, original);
    // The edits go two levels down, to an attribute and a text of the nested c. A copy that shared
    // any of these nodes would change the original's output.
    set_attr(*find_element(copy, "c"), "k", "v");
    copy.children[0].element().children[0].element().children[0].text() = "changed";
    EXPECT_EQ(written(original), "<a x=\"1\"><b><c>t</c></b>u</a>");
    EXPECT_NE(copy, original);

    XmlElement assigned;
    assigned = original;
    EXPECT_EQ(assigned, original);

    // Taking over one's own descendant.
    XmlElement self = original;
    // The source of this move lies inside the children the assignment replaces. Its content has to
    // be taken out before the old children are released, or the move would read from freed memory.
    self = std::move(self.children[0].element());
    EXPECT_EQ(written(self), "<b><c>t</c></b>");
}

// ---------------------------------------------------------------------------
// Deep nesting: every walk must be iterative (run under AddressSanitizer).

TEST(Tree, MillionLevelsDeep) {
    // This is also the largest number of elements parse_xml accepts, as the budget test shows, so
    // a greater depth would fail for that reason instead.
    constexpr std::size_t depth = 1'000'000;
    std::string source;
    // A level costs seven bytes, three for the start tag and four for the end tag; the rest is
    // room for the text.
    source.reserve(depth * 7 + 16);
    for (std::size_t i = 0; i < depth; ++i) source += "<a>";
    source += "x";
    for (std::size_t i = 0; i < depth; ++i) source += "</a>";

    XmlElement root = parse_ok(source);
    std::string out;
    write_xml(root, out);
    std::string expected;
    expected.reserve(source.size());
    for (std::size_t i = 0; i < depth; ++i) expected += "<a>";
    expected += "x";
    for (std::size_t i = 0; i < depth; ++i) expected += "</a>";
    // Plain truth checks are used on these large values, because EXPECT_EQ would print megabytes
    // on a mismatch.
    EXPECT_TRUE(out == expected);

    // Copying, comparing and, at the end of the test, destroying both trees go through the full
    // depth as well. One stack frame per level would overflow the stack in any of them.
    XmlElement copy = root;
    EXPECT_TRUE(copy == root);
    EXPECT_EQ(element_text(root), "x");
    EXPECT_EQ(find_element(root, "b"), nullptr);
    std::vector<const XmlElement*> all;
    descendants_named(static_cast<const XmlElement&>(root), "a", all);
    EXPECT_EQ(all.size(), depth);
    std::size_t visited = 0;
    walk_elements(copy, [&](XmlElement&) { ++visited; });
    EXPECT_EQ(visited, depth);

    // An unfinished deep document fails and its partial tree is released.
    auto unfinished = parse_xml(std::string_view(source).substr(0, depth * 3));
    // The first three bytes of each level are its start tag, so the cut leaves a million open
    // elements and no end tag.
    ASSERT_FALSE(unfinished.has_value());
    EXPECT_EQ(unfinished.error().message(), "unterminated XML element");
}

// ---------------------------------------------------------------------------
// Inputs that once broke the parser: each must parse or fail cleanly, and
// whatever parses must survive a write and a re-parse unchanged.

TEST(ParseXml, ReplaysCrashInputs) {
    const std::filesystem::path dir = std::filesystem::path(VANTOREL_FIXTURES) / "crashes";
    std::size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Subdirectories and names starting with a dot are passed over, so hidden files do not
        // count as inputs.
        if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function called bytes.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = parse_xml(bytes);
        ++replayed;
        // A refusal is an accepted outcome for these inputs; only trees that did parse go on to
        // the round trip.
        if (!parsed) continue;
        std::string text = written(*parsed);
        auto again = parse_xml(text);
        // Output of the writer that the parser refuses stops the test here, before the missing
        // tree is read below.
        ASSERT_TRUE(again.has_value()) << entry.path() << ": " << again.error().to_string();
        EXPECT_TRUE(*again == *parsed) << entry.path();
    }
    // The number of inputs is reported for information and not checked, so adding or removing a
    // stored input needs no change here.
    SUCCEED() << replayed << " inputs replayed";
}

}  // namespace
}  // namespace vantorel
