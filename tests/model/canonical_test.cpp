#include "document/model/tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

XmlElement parse_ok(std::string_view text) {
    auto parsed = parse_xml(text);
    EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error().to_string());
    return parsed ? std::move(*parsed) : XmlElement();
}

std::string canonical(const XmlElement& e, const RelationshipKeys& keys = {}) {
    std::string out;
    canonical_xml(e, keys, out);
    return out;
}

TEST(CanonicalXml, RunWithPreservedSpace) {
    XmlElement r = parse_ok("<w:r w:rsidR=\"00A1\"><w:t xml:space=\"preserve\"> </w:t></w:r>");
    EXPECT_EQ(canonical(r), "<w:r><w:t xml:space=preserve> </></>");
    XmlElement p = parse_ok("<w:p>\n  <w:r>\n    <w:t xml:space=\"preserve\"> </w:t>\n  </w:r>\n</w:p>");
    EXPECT_EQ(canonical(p), "<w:p><w:r><w:t xml:space=preserve> </></></>");
}

// A text element without xml:space="preserve" counts as Word shows it,
// without its leading and trailing white space.
TEST(CanonicalXml, UnpreservedTextLosesItsEdges) {
    const std::pair<const char*, const char*> cases[] = {
        {"<w:r><w:t> a b\t</w:t></w:r>", "<w:r><w:t>a b</></>"},
        {"<w:r><w:t> </w:t></w:r>", "<w:r><w:t></></>"},
        {"<w:r><w:delText> a </w:delText></w:r>", "<w:r><w:delText>a</></>"},
        {"<w:r><w:t xml:space=\"preserve\"> a </w:t></w:r>", "<w:r><w:t xml:space=preserve> a </></>"},
        {"<w:r><w:instrText> PAGE </w:instrText></w:r>", "<w:r><w:instrText> PAGE </></>"},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(canonical(parse_ok(source)), expected) << source;
    // A text box whose texts differ only in edges Word drops is the same box.
    EXPECT_EQ(canonical(parse_ok("<w:txbxContent><w:p><w:r><w:t>fee </w:t></w:r></w:p></w:txbxContent>")),
              canonical(parse_ok("<w:txbxContent><w:p><w:r><w:t>fee</w:t></w:r></w:p></w:txbxContent>")));
}

// Of alternate content only the branch a reader shows counts: its choice,
// else its fallback.
TEST(CanonicalXml, AlternateContentIsItsChosenBranch) {
    auto alternate = [](const char* choice, const char* fallback) {
        std::string text = "<w:r><mc:AlternateContent>";
        if (choice) text += std::string("<mc:Choice Requires=\"wps\"><w:t>") + choice + "</w:t></mc:Choice>";
        if (fallback) text += std::string("<mc:Fallback><w:t>") + fallback + "</w:t></mc:Fallback>";
        return canonical(parse_ok(text + "</mc:AlternateContent></w:r>"));
    };
    EXPECT_EQ(alternate("box", "old box"), alternate("box", "older box"));
    EXPECT_EQ(alternate("box", "old box"), "<w:r><mc:Choice Requires=wps><w:t>box</></></>");
    EXPECT_NE(alternate("box", "old box"), alternate("new box", "old box"));
    EXPECT_NE(alternate(nullptr, "old box"), alternate(nullptr, "older box"));
    // The element itself given: its branch stands for it.
    EXPECT_EQ(canonical(parse_ok("<mc:AlternateContent><mc:Fallback><w:t>a</w:t></mc:Fallback></mc:AlternateContent>")),
              "<mc:Fallback><w:t>a</></>");
}

TEST(CanonicalXml, LeftOutAttributesAndWhiteSpace) {
    struct Case {
        const char* source;
        const char* canonical;
    };
    const Case cases[] = {
        {"<x id=\"1\" w:id=\"2\" w14:paraId=\"3\" w14:textId=\"4\" anchorId=\"5\" a:editId=\"6\" w:rsidRPr=\"7\" "
         "rsid=\"8\" keep=\"9\"/>",
         "<x keep=9></>"},
        {"<x o:spid=\"_x1\" v:spid=\"k\" o:spidx=\"k\"/>", "<x o:spidx=k v:spid=k></>"},
        {"<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"d\"/>", "<wp:docPr descr=d></>"},
        {"<wp:inline name=\"kept\"/>", "<wp:inline name=kept></>"},
        {"<x v=\"a b&quot;&lt;\"/>", "<x v=a b\"<></>"},
        {"<x>a &amp; <y/>\xC2\xA0\xE3\x80\x80</x>", "<x>a & <y></></>"},
        {"<w:delText xml:space=\"preserve\">\t</w:delText>", "<w:delText xml:space=preserve>\t</>"},
        {"<w:instrText> </w:instrText>", "<w:instrText> </>"},
        {"<w:delInstrText> </w:delInstrText>", "<w:delInstrText> </>"},
        {"<t> </t>", "<t></>"},
        {"<x> \xC2</x>", "<x> \xC2</>"},  // invalid UTF-8 is not white space
    };
    for (const Case& c : cases) EXPECT_EQ(canonical(parse_ok(c.source)), c.canonical) << c.source;
}

TEST(CanonicalXml, RelationshipReferencesCompareByKey) {
    RelationshipKeys keys;
    keys["rId5"] = "image:abc";
    XmlElement e = parse_ok("<a:blip r:embed=\"rId5\" r:link=\"rId9\" r:id=\"rId5\" x:embed=\"rId5\"/>");
    EXPECT_EQ(canonical(e, keys), "<a:blip r:embed=image:abc r:link=rId9 x:embed=rId5></>");
    // Attributes are a set: another tool's order keys the same.
    EXPECT_EQ(canonical(parse_ok("<x a=\"1\" b=\"2\"/>")), canonical(parse_ok("<x b=\"2\" a=\"1\"/>")));
}

TEST(CanonicalXml, MillionLevelsDeep) {
    constexpr std::size_t depth = 1'000'000;
    std::string source;
    for (std::size_t i = 0; i < depth; ++i) source += "<a>";
    source += "x";
    for (std::size_t i = 0; i < depth; ++i) source += "</a>";
    const XmlElement root = parse_ok(source);
    std::string key;
    canonical_xml(root, {}, key);
    EXPECT_EQ(key.size(), depth * 3 + 1 + depth * 3);
}

}  // namespace
}  // namespace vantorel
