#include "support/xml/canonical.h"

#include <gtest/gtest.h>

#include <string>

#include "support/xml/namespaces.h"
#include "support/xml/xml.h"

namespace vantorel {
namespace canonical_cases {

XmlElement parse_ok(std::string_view text) {
    auto parsed = parse_xml(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().to_string());
    return parsed ? std::move(*parsed) : XmlElement();
}

std::string written(const XmlElement& e) {
    std::string out;
    write_xml(e, out);
    return out;
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Pairs that another tool's save of the same content gives: equal as XML.
TEST(XmlEqual, SavedAgainByOtherMeans) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        // attribute order
        {R"(<a:ext cx="1" cy="2"/>)", R"(<a:ext cy="2" cx="1"/>)", true},
        // the empty-element forms
        {"<a:off/>", "<a:off></a:off>", true},
        // white space between elements (pretty-printed)
        {"<wp:inline><wp:extent cx=\"1\"/><wp:docPr id=\"1\"/></wp:inline>",
         "<wp:inline>\n  <wp:extent cx=\"1\"/>\n  <wp:docPr id=\"1\"/>\n</wp:inline>", true},
        // a declaration moved to the element, or repeated
        {"<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:x/></a:graphic>",
         "<a:graphic><a:x/></a:graphic>", true},
        // another prefix for the same namespace
        {"<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:x q=\"1\"/></a:graphic>",
         "<ns3:graphic xmlns:ns3=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><ns3:x q=\"1\"/>"
         "</ns3:graphic>",
         true},
        // a default namespace for the same namespace
        {"<x:root xmlns:x=\"urn:x\"><x:k/></x:root>", "<root xmlns=\"urn:x\"><k/></root>", true},
        // Differences a reader sees stay differences.
        {R"(<a:ext cx="1" cy="2"/>)", R"(<a:ext cx="1" cy="3"/>)", false},
        {"<w:t> a</w:t>", "<w:t>a</w:t>", false},                         // text of a text-only element
        {"<x:k xmlns:x=\"urn:x\"/>", "<x:k xmlns:x=\"urn:y\"/>", false},  // one prefix, two namespaces
        {"<x:k xmlns:x=\"urn:x\"/>", "<k/>", false},                      // a namespace against none
        {"<a><b/><c/></a>", "<a><c/><b/></a>", false},                    // element order
        {"<a q=\"1\"/>", "<a r=\"1\"/>", false},
    };
    for (const Case& c : cases) {
        const XmlElement a = parse_ok(c.a);
        const XmlElement b = parse_ok(c.b);
        EXPECT_EQ(xml_equal(a, b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(xml_hash(a) == xml_hash(b), c.equal) << c.a << " / " << c.b;
    }
}

// Each child of a property element sets one property: editors write them
// in orders of their own. Order elsewhere stays order.
TEST(XmlEqual, PropertyChildrenInAnyOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"<w:rPr><w:b/><w:i/><w:sz w:val=\"24\"/></w:rPr>", "<w:rPr><w:sz w:val=\"24\"/><w:i/><w:b/></w:rPr>", true},
        {"<w:pPr><w:jc w:val=\"left\"/><w:ind w:left=\"1\"/></w:pPr>",
         "<w:pPr>\n <w:ind w:left=\"1\"/>\n <w:jc w:val=\"left\"/>\n</w:pPr>", true},
        // nested: the paragraph mark's run properties inside the paragraph's
        {"<w:pPr><w:rPr><w:b/><w:i/></w:rPr><w:jc w:val=\"left\"/></w:pPr>",
         "<w:pPr><w:jc w:val=\"left\"/><w:rPr><w:i/><w:b/></w:rPr></w:pPr>", true},
        {"<w:tblPr><w:tblW w:w=\"0\"/><w:tblLook w:val=\"1\"/></w:tblPr>",
         "<w:tblPr><w:tblLook w:val=\"1\"/><w:tblW w:w=\"0\"/></w:tblPr>", true},
        {"<w:tcPr><w:tcW w:w=\"1\"/><w:vAlign w:val=\"top\"/></w:tcPr>",
         "<w:tcPr><w:vAlign w:val=\"top\"/><w:tcW w:w=\"1\"/></w:tcPr>", true},
        {"<w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>", "<w:trPr><w:tblHeader/><w:cantSplit/></w:trPr>", true},
        {"<w:sectPr><w:pgSz w:w=\"1\"/><w:pgMar w:top=\"1\"/></w:sectPr>",
         "<w:sectPr><w:pgMar w:top=\"1\"/><w:pgSz w:w=\"1\"/></w:sectPr>", true},
        // a set, not a list: one child more is a difference
        {"<w:rPr><w:b/></w:rPr>", "<w:rPr><w:b/><w:b/></w:rPr>", false},
        {"<w:rPr><w:b/><w:i/></w:rPr>", "<w:rPr><w:i/><w:b w:val=\"0\"/></w:rPr>", false},
        // the tab stops inside are a list
        {"<w:pPr><w:tabs><w:tab w:pos=\"1\"/><w:tab w:pos=\"2\"/></w:tabs></w:pPr>",
         "<w:pPr><w:tabs><w:tab w:pos=\"2\"/><w:tab w:pos=\"1\"/></w:tabs></w:pPr>", false},
        // a paragraph's runs are content, in order
        {"<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
         "<w:p><w:r><w:t>b</w:t></w:r><w:r><w:t>a</w:t></w:r></w:p>", false},
    };
    for (const Case& c : cases) {
        const XmlElement a = parse_ok(c.a);
        const XmlElement b = parse_ok(c.b);
        EXPECT_EQ(xml_equal(a, b, word_property_element), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(xml_hash(a, word_property_element) == xml_hash(b, word_property_element), c.equal)
            << c.a << " / " << c.b;
    }
    // Without the rule order counts.
    EXPECT_FALSE(xml_equal(parse_ok("<w:rPr><w:b/><w:i/></w:rPr>"), parse_ok("<w:rPr><w:i/><w:b/></w:rPr>")));
}

TEST(UsualPrefixes, AnyPrefixForAKnownNamespaceReadsAsTheUsualOne) {
    struct Case {
        std::string source;
        std::string read;  // written back after use_usual_prefixes
    };
    const std::string main = kMain;
    const Case cases[] = {
        // another prefix for the main namespace, attributes and mc:Ignorable included
        {"<ns0:document xmlns:ns0=\"" + main +
             "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"ns0 x\">"
             "<ns0:body><ns0:p><ns0:pPr><ns0:jc ns0:val=\"left\"/></ns0:pPr></ns0:p></ns0:body></ns0:document>",
         "<w:document xmlns:w=\"" + main +
             "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w x\">"
             "<w:body><w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p></w:body></w:document>"},
        // the main namespace as the default namespace
        {"<document xmlns=\"" + main + "\"><body><p/></body></document>",
         "<w:document xmlns:w=\"" + main + "\"><w:body><w:p/></w:body></w:document>"},
        // a declaration deeper in the tree
        {"<w:p xmlns:w=\"" + main + "\"><q:r xmlns:q=\"" + main + "\"><q:t>x</q:t></q:r></w:p>",
         "<w:p xmlns:w=\"" + main + "\"><w:r xmlns:w=\"" + main + "\"><w:t>x</w:t></w:r></w:p>"},
        // the usual prefix taken by another namespace: left as written
        {"<w:a xmlns:w=\"urn:other\" xmlns:n=\"" + main + "\"><n:p/></w:a>",
         "<w:a xmlns:w=\"urn:other\" xmlns:n=\"" + main + "\"><n:p/></w:a>"},
        // the relationships part with a prefix
        {"<pr:Relationships xmlns:pr=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<pr:Relationship Id=\"rId1\"/></pr:Relationships>",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\"/></Relationships>"},
    };
    for (const Case& c : cases) {
        XmlElement e = parse_ok(c.source);
        const bool changed = use_usual_prefixes(e);
        EXPECT_EQ(written(e), c.read) << c.source;
        EXPECT_EQ(changed, c.source != c.read) << c.source;
    }
    // Usual prefixes: the tree is not touched.
    const std::string usual = "<w:document xmlns:w=\"" + main + "\"><w:body/></w:document>";
    XmlElement e = parse_ok(usual);
    EXPECT_FALSE(has_unusual_prefixes(e));
    EXPECT_FALSE(use_usual_prefixes(e));
    EXPECT_EQ(written(e), usual);
    EXPECT_TRUE(has_unusual_prefixes(parse_ok("<d xmlns=\"" + main + "\"/>")));
}

TEST(UsualPrefixes, ASubtreeTakesTheDeclarationsOfItsRoot) {
    const XmlElement root = parse_ok(std::string("<ns0:document xmlns:ns0=\"") + kMain + "\"/>");
    XmlElement p = parse_ok("<ns0:p><ns0:r/></ns0:p>");
    EXPECT_TRUE(use_usual_prefixes(p, &root));
    EXPECT_EQ(written(p), "<w:p><w:r/></w:p>");
    // The root's declarations taken in once serve subtree after subtree, a
    // subtree's own declarations only itself.
    InheritedNamespaces inherited(root);
    const std::string main = kMain;
    const std::pair<std::string, std::string> subtrees[] = {
        {"<ns0:p><ns0:r/></ns0:p>", "<w:p><w:r/></w:p>"},
        {"<ns0:p xmlns:ns0=\"urn:other\"><ns0:r/></ns0:p>", "<ns0:p xmlns:ns0=\"urn:other\"><ns0:r/></ns0:p>"},
        {"<ns0:tbl><q:tr xmlns:q=\"" + main + "\"/></ns0:tbl>", "<w:tbl><w:tr xmlns:w=\"" + main + "\"/></w:tbl>"},
        {"<ns0:p/>", "<w:p/>"},
    };
    for (const auto& [source, read] : subtrees) {
        XmlElement subtree = parse_ok(source);
        XmlElement alone = subtree;
        EXPECT_EQ(use_usual_prefixes(subtree, inherited), use_usual_prefixes(alone, &root)) << source;
        EXPECT_EQ(written(subtree), read) << source;
        EXPECT_EQ(subtree, alone) << source;
    }
}

std::string utf16(std::u16string_view text, bool little, bool mark) {
    std::string out;
    if (mark) out += little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : text) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += little ? lo : hi;
        out += little ? hi : lo;
    }
    return out;
}

TEST(Utf16Parts, ReadAsUtf8) {
    const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\u00e9\">\U0001F600</a>";
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\xC3\xA9\">\xF0\x9F\x98\x80</a>";
    for (bool little : {true, false})
        for (bool mark : {true, false}) {
            auto read = utf16_part_as_utf8(utf16(text, little, mark));
            ASSERT_TRUE(read.has_value());
            ASSERT_TRUE(read->has_value()) << little << mark;
            EXPECT_EQ(**read, utf8);
        }
    // UTF-8 (with or without its mark) is left to the UTF-8 reader.
    EXPECT_FALSE(utf16_part_as_utf8("<?xml version=\"1.0\"?><a/>")->has_value());
    EXPECT_FALSE(utf16_part_as_utf8("\xEF\xBB\xBF<a/>")->has_value());
    // A lone surrogate, an odd length.
    struct Bad {
        std::string bytes;
        const char* message;
    };
    const Bad bad[] = {
        {utf16(u"<a>", true, true) + std::string("\x00\xD8", 2), "invalid UTF-16 at byte 8"},
        {utf16(u"<a>", true, true) + "x", "invalid UTF-16 at byte 8"},
    };
    for (const Bad& b : bad) {
        auto read = utf16_part_as_utf8(b.bytes);
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().to_string(), b.message);
    }
}

}  // namespace canonical_cases
}  // namespace vantorel
