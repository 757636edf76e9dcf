#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "document/model/document_model.h"
#include "document/model/tokens.h"
#include "support/xml.h"
#include "support/xml/xml.h"

using namespace vantorel;

namespace {

using test::parse;

const std::string kFfc = "\xEF\xBF\xBC";  // U+FFFC

// What it reads lives as long as the reader.
struct Reader {
    RelationshipKeys keys;
    std::uint64_t counter = 0;
    bool revised = false;
    ModelArena arena;
    std::deque<BlockList> lists;
    ParseContext context() { return ParseContext{keys, counter, revised}; }

    Paragraph paragraph(const std::string& inner) {
        return paragraph_from_xml(arena, context(), parse("<w:p>" + inner + "</w:p>"));
    }
    Block paragraph_block(const std::string& inner) {
        const BlockList& list = lists.emplace_back(body("<w:p>" + inner + "</w:p>"));
        EXPECT_EQ(list.blocks.size(), 1u);
        return list.blocks.empty() ? Block() : list.blocks[0];
    }
    BlockList body(const std::string& inner) {
        XmlElement body = parse("<w:body>" + inner + "</w:body>");
        return blocks_from_xml(context(), body.children);
    }
};

std::string run(const std::string& text, const std::string& props = "") {
    return "<w:r>" + (props.empty() ? "" : "<w:rPr>" + props + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text +
           "</w:t></w:r>";
}

std::string kind_letter(TokenKind kind) {
    switch (kind) {
    case TokenKind::Word: return "W";
    case TokenKind::Space: return "S";
    case TokenKind::Punctuation: return "P";
    case TokenKind::Tab: return "T";
    case TokenKind::Break: return "B";
    case TokenKind::Object: return "O";
    }
    return "?";
}

std::string marker_names(std::span<const XmlNode> markers) {
    std::string out;
    for (const XmlNode& m : markers) out += "@" + m.element().name.substr(2) + " ";
    return out;
}

// Items as "W[Hel|lo]": kind, then each piece (its text, <run child> or {inline element});
// leading markers as "@name " before the item, markers inside it before
// their piece ("W[Hel|@bookmarkStart lo]"), trailing ones at the end.
std::string describe(const Paragraph& paragraph) {
    std::string out;
    for (const ContentItem& item : paragraph.content()) {
        if (!out.empty()) out += ' ';
        out += marker_names(item.leading_markers());
        out += kind_letter(item.kind) + "[";
        for (PieceMarkers at(item); at.next();) {
            const std::size_t i = at.index();
            if (i) out += '|' + marker_names(at.markers());
            const PieceSource& s = item.pieces()[i].source;
            if (s.kind == PieceSourceKind::Text)
                out += s.text;
            else if (s.kind == PieceSourceKind::RunElement)
                out += "<" + s.element->name + ">";
            else
                out += "{" + s.element->name + "}";
        }
        out += "]";
    }
    if (!paragraph.trailing_markers.empty()) out += " " + marker_names(paragraph.trailing_markers);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::uint64_t> ids_of(const Block& block) { return {block.token_ids().begin(), block.token_ids().end()}; }

const std::string kBold = "<w:b/>";
const std::string kBookmark = "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/>";

}  // namespace

struct ParagraphCase {
    const char* name;
    std::string xml;
    std::string expected;
};

TEST(ParagraphContent, ItemsAcrossRunsWrappersAndObjects) {
    const std::vector<ParagraphCase> cases = {
        {"word split over runs of different formatting", run("Hel", kBold) + run("lo"), "W[Hel|lo]"},
        // A marker inside a word does not split it; it stays before the piece it preceded.
        {"range marker inside a word", run("Hel", kBold) + kBookmark + run("lo"), "W[Hel|@bookmarkStart lo]"},
        {"comment range inside a word", run("Hel") + "<w:commentRangeStart w:id=\"1\"/>" + run("lo"),
         "W[Hel|@commentRangeStart lo]"},
        {"Word's hidden bookmark inside a word",
         run("Vid") + "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/>" + run("eo"),
         "W[Vid|@bookmarkStart @bookmarkEnd eo]"},
        {"markers before and inside one word", kBookmark + run("Hel") + "<w:permStart w:id=\"1\"/>" + run("lo"),
         "@bookmarkStart W[Hel|@permStart lo]"},
        {"marker between a word and a space", run("Hel") + kBookmark + run(" lo"), "W[Hel] @bookmarkStart S[ ] W[lo]"},
        {"w:t without xml:space=preserve loses its edges", run("6.34") + "<w:r><w:t> (1.85 </w:t></w:r>" + run(" x"),
         "W[6.34] P[(] W[1.85] S[ ] W[x]"},
        {"apostrophe continues the previous run's word", run("don") + run("\u2019t", kBold), "W[don|\u2019t]"},
        // A word is one word whatever runs carry it, as in one text: Word
        // splits runs at such places between editing sessions.
        {"apostrophe ending a run joins the next run's word", run("Program\u2019") + run("s"), "W[Program|\u2019|s]"},
        {"apostrophe alone in a run between two words", run("don") + run("'") + run("t", kBold), "W[don|'|t]"},
        {"number continued across runs", run("1") + run(",000"), "W[1|,000]"},
        {"number split after its comma", run("2,") + run("000"), "W[2|,|000]"},
        {"number split after its full stop", run("3.") + run("14"), "W[3|.|14]"},
        {"comma after a word stays punctuation", run("a,") + run("b"), "W[a] P[,] W[b]"},
        {"apostrophe before a space", run("dogs\u2019") + run(" bone"), "W[dogs] P[\u2019] S[ ] W[bone]"},
        {"a hyphen or a bracket ends the word", run("well-") + run("known(") + run("x"),
         "W[well] P[-] W[known] P[(] W[x]"},
        {"ideographs split across runs stay one word each", run("\u8fd9\u662f\u4e8e") + run("\u4e1c\u7684"),
         "W[\u8fd9] W[\u662f] W[\u4e8e] W[\u4e1c] W[\u7684]"},
        {"a Latin word ends before an ideograph in the next run", run("abc") + run("\u65e5x"), "W[abc] W[\u65e5] W[x]"},
        {"a joiner after an ideograph stays punctuation", run("\u65e5\u2019") + run("s"), "W[\u65e5] P[\u2019] W[s]"},
        {"space then word are separate items", run("Hello ") + run("world"), "W[Hello] S[ ] W[world]"},
        {"spaces merge across runs", run("a ") + run(" b"), "W[a] S[ | ] W[b]"},
        {"punctuation never merges", run("a.") + run(".b"), "W[a] P[.] P[.] W[b]"},
        {"two w:t in one run merge", "<w:r><w:t>a</w:t><w:t>b</w:t></w:r>", "W[a|b]"},
        {"empty w:t changes nothing", run("Hel") + run("") + run("lo"), "W[Hel|lo]"},
        {"hyperlink boundary does not split a word",
         "<w:hyperlink r:id=\"rId1\">" + run("Hel") + "</w:hyperlink>" + run("lo"), "W[Hel|lo]"},
        {"inserted run continues the word", run("Hel") + "<w:ins w:id=\"1\">" + run("lo") + "</w:ins>", "W[Hel|lo]"},
        {"moved-to run read in place", "<w:moveTo w:id=\"1\">" + run("a") + "</w:moveTo>", "W[a]"},
        {"deleted and moved-from content is absent",
         run("Hel") + "<w:del w:id=\"1\">" + run("XX") + "</w:del><w:moveFrom>" + run("YY") + "</w:moveFrom>" +
             run("lo"),
         "W[Hel|lo]"},
        {"proofing marks are skipped", run("Hel") + "<w:proofErr w:type=\"spellStart\"/>" + run("lo"), "W[Hel|lo]"},
        {"tab separates words", run("Hel") + "<w:r><w:tab/></w:r>" + run("lo"), "W[Hel] T[<w:tab>] W[lo]"},
        {"breaks", "<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/></w:r>", "W[a] B[<w:br>] W[b] B[<w:cr>]"},
        {"an object ends the word and clears the context",
         run("don") + "<w:r><w:drawing><wp:inline/></w:drawing></w:r>" + run("\u2019t"),
         "W[don] O[<w:drawing>] P[\u2019] W[t]"},
        {"symbols and other run children are objects", "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/></w:r>",
         "O[<w:sym>]"},
        {"inline element directly in the paragraph", run("x") + "<m:oMath><m:r><m:t>y</m:t></m:r></m:oMath>",
         "W[x] O[{m:oMath}]"},
        {"element with another prefix is an inline object", "<x:r><x:t>a</x:t></x:r>", "O[{x:r}]"},
        {"paragraph properties are not content", "<w:pPr><w:jc w:val=\"center\"/></w:pPr>" + run("a"), "W[a]"},
        {"marker before the first run", kBookmark + run("a"), "@bookmarkStart W[a]"},
        {"marker after the last run", run("a") + "<w:bookmarkEnd w:id=\"0\"/>", "W[a] @bookmarkEnd"},
        {"markers inside white space stay inside it", run("a ") + kBookmark + "<w:permStart w:id=\"1\"/>" + run(" b"),
         "W[a] S[ |@bookmarkStart @permStart  ] W[b]"},
        {"note and comment references", run("a") + "<w:r><w:footnoteReference w:id=\"2\"/></w:r>",
         "W[a] O[<w:footnoteReference>]"},
        {"simple field wraps its result", "<w:fldSimple w:instr=\" PAGE \">" + run("3") + "</w:fldSimple>", "W[3]"},
        {"smart tag properties are not content",
         "<w:smartTag w:element=\"x\"><w:smartTagPr><w:attr w:name=\"a\"/></w:smartTagPr>" + run("a") + "</w:smartTag>",
         "W[a]"},
        {"custom XML properties are not content",
         "<w:customXml w:element=\"x\"><w:customXmlPr/>" + run("a") + "</w:customXml>", "W[a]"},
        {"content control reads its sdtContent only",
         "<w:sdt><w:sdtPr><w:alias w:val=\"A\"/></w:sdtPr><w:sdtEndPr/><w:sdtContent>" + run("a") +
             "</w:sdtContent></w:sdt>",
         "W[a]"},
        {"content control without content", "<w:sdt><w:sdtPr/></w:sdt>" + run("a"), "W[a]"},
        {"dir and bdo wrappers",
         "<w:dir w:val=\"rtl\">" + run("a") + "</w:dir><w:bdo w:val=\"ltr\">" + run("b") + "</w:bdo>", "W[a|b]"},
    };
    for (const ParagraphCase& c : cases) {
        Reader reader;
        EXPECT_EQ(describe(reader.paragraph(c.xml)), c.expected) << c.name;
    }
}

// An item keeps its text, its object's hash and its markers whichever way
// it packs them: the text its only piece's or its own, markers or none.
TEST(ParagraphContent, ItemsKeepTextHashAndMarkersTogether) {
    const std::uint64_t reference = hash_text("w:footnoteReference");
    const std::string footnote = "<w:r><w:footnoteReference w:id=\"2\"/></w:r>";
    struct Case {
        const char* name;
        std::string xml;
        std::size_t index;
        std::optional<std::string> text;  // absent: an object with `reference` as hash
        std::size_t markers;
        std::size_t leading;
    };
    const std::vector<Case> cases = {
        {"plain word", run("a"), 0, "a", 0, 0},
        {"word after a marker", kBookmark + run("a"), 0, "a", 1, 1},
        {"word over two runs", run("Hel", kBold) + run("lo"), 0, "Hello", 0, 0},
        {"marker inside a word", run("Hel", kBold) + kBookmark + run("lo"), 0, "Hello", 1, 0},
        {"markers before and inside a word", kBookmark + run("Hel") + "<w:permStart w:id=\"1\"/>" + run("lo"), 0,
         "Hello", 2, 1},
        {"normalised space after a marker", run("a") + kBookmark + run("\u00A0b"), 1, " ", 1, 1},
        {"tab after a marker", kBookmark + "<w:r><w:tab/></w:r>", 0, "\t", 1, 1},
        {"object", footnote, 0, std::nullopt, 0, 0},
        {"object after markers", kBookmark + "<w:bookmarkEnd w:id=\"0\"/>" + footnote, 0, std::nullopt, 2, 2},
        {"object as the last item after a word", run("a") + kBookmark + footnote, 1, std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        Reader reader;
        const Paragraph p = reader.paragraph(c.xml);
        ASSERT_LT(c.index, p.content().size()) << c.name;
        const ContentItem& item = p.content()[c.index];
        EXPECT_EQ(item.has_text(), c.text.has_value()) << c.name;
        if (c.text) {
            EXPECT_EQ(item.text(), *c.text) << c.name;
            EXPECT_NE(item.text().data(), nullptr) << c.name;
            EXPECT_EQ(item.object_hash(), 0u) << c.name;
        } else {
            EXPECT_EQ(item.text().data(), nullptr) << c.name;
            EXPECT_EQ(item.object_hash(), reference) << c.name;
        }
        EXPECT_EQ(item.markers().size(), c.markers) << c.name;
        EXPECT_EQ(item.leading_markers().size(), c.leading) << c.name;
        for (const XmlNode& marker : item.markers()) EXPECT_TRUE(is_range_marker(marker.element().name)) << c.name;
    }
}

TEST(ParagraphContent, SplitWordSharesFormatsPerRunAndHasOneId) {
    Reader reader;
    Block block = reader.paragraph_block(run("Hel", kBold) +
                                         "<w:r><w:rPr><w:lang w:val=\"en\"/></w:rPr><w:t>l</w:t><w:t>o</w:t></w:r>");
    const Paragraph& p = *block.as_paragraph();
    ASSERT_EQ(p.content().size(), 1u);
    const ContentItem& item = p.content()[0];
    EXPECT_EQ(item.text(), "Hello");
    EXPECT_FALSE(item.object_hash());
    ASSERT_EQ(item.pieces().size(), 3u);
    EXPECT_EQ(item.pieces()[0].run_format->key, "<w:rPr><w:b></></>");
    EXPECT_NE(item.pieces()[0].run_format, item.pieces()[1].run_format);
    // Pieces of one run share one record; w:lang alone is no formatting.
    EXPECT_EQ(item.pieces()[1].run_format, item.pieces()[2].run_format);
    EXPECT_EQ(item.pieces()[1].run_format->key, "");
    ASSERT_TRUE(item.pieces()[1].run_format->properties);
    EXPECT_EQ(item.pieces()[1].run_format->properties->name, "w:rPr");
    EXPECT_EQ(ids_of(block), std::vector<std::uint64_t>{hash_text("Hello")});
    EXPECT_EQ(block.text(), "Hello");
    EXPECT_EQ(block.word_count, 1u);
    EXPECT_EQ(block.text_hash, hash_text("Hello"));
}

TEST(ParagraphContent, RunFormatDropsRevisionChildrenButKeysTheRest) {
    Reader reader;
    Paragraph p = reader.paragraph(
        "<w:r><w:rPr><w:ins w:id=\"1\"/><w:b/>\n<w:rPrChange w:id=\"2\"><w:rPr/></w:rPrChange><w:del/></w:rPr>"
        "<w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r>");
    ASSERT_EQ(p.content().size(), 1u);
    const RunFormat& format = *p.content()[0].pieces()[0].run_format;
    ASSERT_TRUE(format.properties);
    // The second w:rPr is skipped; text nodes stay in the copy.
    ASSERT_EQ(format.properties->children.size(), 2u);
    EXPECT_EQ(format.properties->children[0].element().name, "w:b");
    EXPECT_TRUE(format.properties->children[1].is_text());
    EXPECT_EQ(format.key, "<w:rPr><w:b></></>");
}

TEST(ParagraphContent, SpaceItemsNormaliseButPiecesKeepTheText) {
    Reader reader;
    Paragraph p = reader.paragraph(run("a\u00A0b") + run("\t ") + run("\u3000c"));
    ASSERT_EQ(p.content().size(), 5u);
    EXPECT_EQ(p.content()[1].kind, TokenKind::Space);
    EXPECT_EQ(p.content()[1].text(), " ");
    EXPECT_EQ(p.content()[1].pieces()[0].source.text, "\u00A0");
    // "\t " and U+3000 across two runs: one item, three characters.
    EXPECT_EQ(p.content()[3].kind, TokenKind::Space);
    EXPECT_EQ(p.content()[3].text(), "   ");
    ASSERT_EQ(p.content()[3].pieces().size(), 2u);
    EXPECT_EQ(p.content()[3].pieces()[1].source.text, "\u3000");
}

TEST(ParagraphContent, ComplexFieldItemsTextAndIds) {
    Reader reader;
    const std::string begin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    const std::string instr = "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>";
    const std::string separate = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    Block block = reader.paragraph_block(begin + instr + separate + run("3") + end);
    const Paragraph& p = *block.as_paragraph();
    EXPECT_EQ(describe(p), "O[<w:fldChar>] O[<w:instrText>] O[<w:fldChar>] W[3] O[<w:fldChar>]");
    const std::string instruction = "\x01instr:PAGE";
    EXPECT_EQ(p.content()[1].text(), instruction);
    EXPECT_FALSE(p.content()[1].object_hash());
    EXPECT_EQ(block.text(), kFfc + instruction + kFfc + "3" + kFfc);
    EXPECT_EQ(block.word_count, 5u);

    auto hash_of = [&](const std::string& xml) {
        XmlElement r = parse(xml);
        return element_hash(r.children[0].element(), reader.keys);
    };
    std::vector<std::uint64_t> expected = {hash_of(begin), hash_of(separate), hash_of(end), hash_text("3")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids_of(block), expected);
    EXPECT_EQ(p.content()[0].object_hash(), hash_of(begin));
}

// An instruction written in several runs is one item, read as the same
// instruction written in one: a field re-run or its table rebuilt reads the
// same. A bookmark between its runs keeps the parts apart.
TEST(ParagraphContent, FieldInstructionIsOneItemAcrossRuns) {
    Reader reader;
    const auto instr = [](const char* text) {
        return std::string("<w:r><w:instrText xml:space=\"preserve\">") + text + "</w:instrText></w:r>";
    };
    const std::string begin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    Block split = reader.paragraph_block(begin + instr(" ") + instr("HYPERLINK \\l \"_Toc271794932\"") + instr(" "));
    Block whole = reader.paragraph_block(begin + instr(" HYPERLINK \\l \"_Toc41997707\" "));
    ASSERT_EQ(split.as_paragraph()->content().size(), 2u);
    EXPECT_EQ(split.as_paragraph()->content()[1].pieces().size(), 3u);
    EXPECT_EQ(split.as_paragraph()->content()[1].text(), "\x01instr:HYPERLINK \\l _Toc");
    EXPECT_EQ(split.text(), whole.text());
    Block marked = reader.paragraph_block(begin + instr("PAGEREF") + "<w:bookmarkStart w:id=\"1\" w:name=\"x\"/>" +
                                          instr(" _Ref123 \\h"));
    EXPECT_EQ(marked.as_paragraph()->content().size(), 3u);
}

TEST(ParagraphContent, ReferencesCompareByNameAndObjectsByTarget) {
    Reader reader;
    reader.keys = {{"rId5", "part:0123456789abcdef"}, {"rId9", "part:0123456789abcdef"}, {"rId7", "part:ffff"}};
    Block a = reader.paragraph_block(run("x") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>");
    Block b = reader.paragraph_block(run("x") + "<w:r><w:footnoteReference w:id=\"7\"/></w:r>");
    EXPECT_EQ(ids_of(a), ids_of(b));
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.as_paragraph()->content()[1].object_hash(), hash_text("w:footnoteReference"));

    auto picture = [&](const char* id) {
        Block block =
            reader.paragraph_block(std::string("<w:r><w:drawing><a:blip r:embed=\"") + id + "\"/></w:drawing></w:r>");
        return ids_of(block);
    };
    EXPECT_EQ(picture("rId5"), picture("rId9"));
    EXPECT_NE(picture("rId5"), picture("rId7"));
}

TEST(ParagraphContent, WrappersAreSharedAndNumberedAcrossTheComparison) {
    Reader reader;
    reader.counter = 40;
    reader.revised = true;
    Paragraph p = reader.paragraph("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + run("a ") +
                                   "<w:hyperlink w:anchor=\"x\">" + run("b") + run("c") +
                                   "</w:hyperlink></w:sdtContent></w:sdt>" + run("d"));
    EXPECT_EQ(describe(p), "W[a] S[ ] W[b|c|d]");
    EXPECT_EQ(reader.counter, 42u);
    const RunPiece& a = p.content()[0].pieces()[0];
    const RunPiece& b = p.content()[2].pieces()[0];
    const RunPiece& c = p.content()[2].pieces()[1];
    const RunPiece& d = p.content()[2].pieces()[2];
    ASSERT_EQ(a.wrappers->size(), 1u);
    const InlineWrapper& sdt = *(*a.wrappers)[0];
    EXPECT_EQ(sdt.id, 40u);
    EXPECT_TRUE(sdt.content_control);
    EXPECT_TRUE(sdt.revised);
    EXPECT_EQ(sdt.shell.name, "w:sdt");
    ASSERT_EQ(sdt.shell.children.size(), 1u);  // w:sdtPr only
    EXPECT_EQ(sdt.shell.children[0].element().name, "w:sdtPr");
    // Pieces at one nesting share the list; the nested list shares the outer record.
    EXPECT_EQ(a.wrappers, p.content()[1].pieces()[0].wrappers);
    EXPECT_EQ(b.wrappers, c.wrappers);
    ASSERT_EQ(b.wrappers->size(), 2u);
    EXPECT_EQ((*b.wrappers)[0], (*a.wrappers)[0]);
    EXPECT_EQ((*b.wrappers)[1]->id, 41u);
    EXPECT_FALSE((*b.wrappers)[1]->content_control);
    EXPECT_EQ((*b.wrappers)[1]->shell.attributes, (std::vector<XmlAttribute>{{"w:anchor", "x"}}));
    EXPECT_TRUE(d.wrappers->empty());
    EXPECT_TRUE(a.revised && d.revised && p.revised);

    // The counter runs on into the next paragraph.
    Paragraph next = reader.paragraph("<w:hyperlink>" + run("e") + "</w:hyperlink>");
    EXPECT_EQ((*next.content()[0].pieces()[0].wrappers)[0]->id, 42u);
}

TEST(ParagraphContent, LastRenderedPageBreakMarksTheNextPieceOfItsRun) {
    Reader reader;
    Paragraph p = reader.paragraph(
        "<w:r><w:t>a</w:t><w:lastRenderedPageBreak/><w:t>b c</w:t></w:r>"
        "<w:r><w:t>d</w:t><w:lastRenderedPageBreak/></w:r>"
        "<w:r><w:t xml:space=\"preserve\"> e</w:t></w:r>"
        "<w:r><w:lastRenderedPageBreak/><w:tab/></w:r>");
    EXPECT_EQ(describe(p), "W[a|b] S[ ] W[c|d] S[ ] W[e] T[<w:tab>]");
    std::vector<bool> flags;
    for (const ContentItem& item : p.content())
        for (const RunPiece& piece : item.pieces()) flags.push_back(piece.page_break_before);
    // a, b, space, c, d, space, e, tab: the break at the end of a run marks nothing.
    EXPECT_EQ(flags, (std::vector<bool>{false, true, false, false, false, false, false, true}));
}

TEST(ParagraphContent, AttributesPropertiesAndEmptyParagraph) {
    Reader reader;
    BlockList list =
        reader.body("<w:p w14:paraId=\"1A\" w:rsidR=\"00\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:pPr/></w:p>");
    ASSERT_EQ(list.blocks.size(), 1u);
    const Block& block = list.blocks[0];
    const Paragraph& p = *block.as_paragraph();
    EXPECT_EQ(p.attributes, (std::vector<XmlAttribute>{{"w14:paraId", "1A"}, {"w:rsidR", "00"}}));
    ASSERT_TRUE(p.properties);
    EXPECT_TRUE(has_child(*p.properties, "w:jc"));
    EXPECT_TRUE(p.content().empty());
    EXPECT_EQ(block.text(), "");
    EXPECT_TRUE(block.token_ids().empty());
    EXPECT_EQ(block.word_count, 0u);
    EXPECT_EQ(block.text_hash, hash_text(""));
}

TEST(ParagraphContent, InlineElementPieceHasEmptyFormat) {
    Reader reader;
    Paragraph p = reader.paragraph("<w:hyperlink><m:oMath/></w:hyperlink>");
    ASSERT_EQ(p.content().size(), 1u);
    const RunPiece& piece = p.content()[0].pieces()[0];
    EXPECT_EQ(piece.source.kind, PieceSourceKind::InlineElement);
    EXPECT_EQ(piece.run_format->key, "");
    EXPECT_FALSE(piece.run_format->properties);
    EXPECT_EQ(piece.wrappers->size(), 1u);
    EXPECT_EQ(p.content()[0].object_hash(), element_hash(XmlElement("m:oMath"), reader.keys));
}

// ---- Block lists ----

TEST(BlockList, MarkersAndSectionProperties) {
    Reader reader;
    {
        BlockList list = reader.body("<w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>");
        EXPECT_TRUE(list.blocks.empty());
        EXPECT_TRUE(list.trailing_markers.empty());
        ASSERT_TRUE(list.section_properties);
        EXPECT_TRUE(has_child(*list.section_properties, "w:pgSz"));
    }
    {
        BlockList list = reader.body(kBookmark + "\n<w:p>" + run("a") + "</w:p>\n<w:bookmarkEnd w:id=\"0\"/>" +
                                     "<w:sectPr w:a=\"1\"/><w:sectPr w:a=\"2\"/>");
        ASSERT_EQ(list.blocks.size(), 1u);
        EXPECT_EQ(marker_names(list.blocks[0].leading_markers), "@bookmarkStart ");
        EXPECT_EQ(marker_names(list.trailing_markers), "@bookmarkEnd ");
        ASSERT_TRUE(list.section_properties);
        EXPECT_EQ(attr(*list.section_properties, "w:a"), "2");  // the last one wins
    }
}

TEST(BlockList, RevisionsInTheBlockList) {
    Reader reader;
    BlockList list = reader.body("<w:p>" + run("a") +
                                 "</w:p>"
                                 "<w:del w:id=\"1\"><w:p>" +
                                 run("gone") + "</w:p>" + kBookmark +
                                 "</w:del>"
                                 "<w:moveFrom><w:p>" +
                                 run("moved") +
                                 "</w:p></w:moveFrom>"
                                 "<w:proofErr/>"
                                 "<w:commentRangeStart w:id=\"3\"/>"
                                 "<w:ins w:id=\"2\"><w:permStart w:id=\"4\"/><w:p>" +
                                 run("b") +
                                 "</w:p><w:sectPr w:a=\"ins\"/>"
                                 "<w:bookmarkEnd w:id=\"0\"/></w:ins>"
                                 "<w:moveTo><w:p>" +
                                 run("c") + "</w:p></w:moveTo>");
    ASSERT_EQ(list.blocks.size(), 3u);
    EXPECT_EQ(list.blocks[0].text(), "a");
    EXPECT_EQ(list.blocks[1].text(), "b");
    EXPECT_EQ(list.blocks[2].text(), "c");
    // The marker before the insertion stays before the first inserted block.
    EXPECT_EQ(marker_names(list.blocks[1].leading_markers), "@commentRangeStart @permStart ");
    EXPECT_EQ(marker_names(list.blocks[2].leading_markers), "@bookmarkEnd ");
    EXPECT_FALSE(list.section_properties);
    EXPECT_TRUE(list.trailing_markers.empty());
}

TEST(BlockList, ContainersAndOtherBlocks) {
    Reader reader;
    reader.keys = {{"rId1", "part:aa"}, {"rId2", "part:aa"}};
    BlockList list = reader.body(
        "<w:sdt><w:sdtPr><w:alias w:val=\"A\"/></w:sdtPr><w:sdtEndPr/><w:sdtContent>"
        "<w:p>" +
        run("a b") + "</w:p><w:p>" + run("c") + "</w:p><w:sectPr/>" + kBookmark +
        "</w:sdtContent></w:sdt>"
        "<w:customXml w:element=\"x\"><w:customXmlPr/><w:p>" +
        run("d") +
        "</w:p></w:customXml>"
        "<w:sdt><w:sdtPr/></w:sdt>"
        "<w:altChunk r:link=\"rId1\"/><w:altChunk r:link=\"rId2\"/>"
        "<x:p/>");
    ASSERT_EQ(list.blocks.size(), 6u);
    EXPECT_FALSE(list.section_properties);

    const Block& sdt = list.blocks[0];
    const Container& c = *sdt.as_container();
    EXPECT_TRUE(c.content_control);
    EXPECT_EQ(c.shell.children.size(), 2u);  // w:sdtPr, w:sdtEndPr
    ASSERT_EQ(c.blocks.size(), 2u);
    EXPECT_EQ(marker_names(c.trailing_markers), "@bookmarkStart ");
    EXPECT_EQ(sdt.text(),
              "a b\x1D"
              "c\x1D");
    EXPECT_EQ(sdt.word_count, 3u);
    std::vector<std::uint64_t> ids = {hash_text("a"), hash_text("b"), hash_text("c")};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids_of(sdt), ids);
    EXPECT_EQ(sdt.text_hash, hash_text(sdt.text()));

    const Container& custom = *list.blocks[1].as_container();
    EXPECT_FALSE(custom.content_control);
    ASSERT_EQ(custom.blocks.size(), 1u);  // w:customXmlPr is no Other block
    EXPECT_EQ(custom.shell.children.size(), 1u);
    EXPECT_EQ(list.blocks[1].text(), "d\x1D");

    const Block& empty = list.blocks[2];
    EXPECT_TRUE(empty.as_container()->blocks.empty());
    EXPECT_EQ(empty.text(), "");

    // Other blocks: no text, hashed by canonical form with relationship keys.
    ASSERT_TRUE(list.blocks[3].as_other());
    EXPECT_EQ(list.blocks[3].text(), "");
    EXPECT_EQ(list.blocks[3].word_count, 0u);
    EXPECT_EQ(list.blocks[3].text_hash, list.blocks[4].text_hash);
    EXPECT_EQ(list.blocks[5].as_other()->name, "x:p");  // another prefix is not a paragraph
}

TEST(Table, OneRowTwoCells) {
    Reader reader;
    BlockList list = reader.body(
        "<w:tbl w:x=\"1\"><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tblGrid/>"
        "<w:tr w:rsidR=\"1\"><w:trPr/><w:tc><w:tcPr><w:tcW w:w=\"1\"/></w:tcPr><w:p>" +
        run("a") + "</w:p></w:tc><w:tc><w:p>" + run("b") + "</w:p></w:tc></w:tr></w:tbl>");
    ASSERT_EQ(list.blocks.size(), 1u);
    const Block& block = list.blocks[0];
    const Table& table = *block.as_table();
    EXPECT_EQ(table.shell.name, "w:tbl");
    EXPECT_EQ(table.shell.attributes.size(), 1u);
    ASSERT_EQ(table.shell.children.size(), 2u);
    ASSERT_EQ(table.rows.size(), 1u);
    const Row& row = table.rows[0];
    EXPECT_EQ(row.text,
              "a\x1D\x1F"
              "b\x1D\x1F");
    EXPECT_EQ(block.text(), row.text + "\x1E");
    EXPECT_EQ(row.word_count, 2u);
    EXPECT_EQ(block.word_count, 2u);
    EXPECT_EQ(row.shell.attributes, (std::vector<XmlAttribute>{{"w:rsidR", "1"}}));
    ASSERT_EQ(row.shell.children.size(), 1u);
    EXPECT_EQ(row.shell.children[0].element().name, "w:trPr");
    ASSERT_EQ(row.cells.size(), 2u);
    ASSERT_EQ(row.cells[0].shell.children.size(), 1u);
    EXPECT_EQ(row.cells[0].shell.children[0].element().name, "w:tcPr");
    EXPECT_EQ(row.cells[0].blocks.size(), 1u);
    std::vector<std::uint64_t> ids = {hash_text("a"), hash_text("b")};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(row.token_ids, ids);
    EXPECT_EQ(ids_of(block), ids);
    EXPECT_EQ(block.text_hash, hash_text(block.text()));
}

TEST(Table, RevisionsWrappersAndMarkers) {
    Reader reader;
    const std::string cell_a = "<w:tc><w:p>" + run("a") + "</w:p></w:tc>";
    BlockList list =
        reader.body("<w:tbl>" + kBookmark + "<w:tr>" + cell_a +
                    "</w:tr>"
                    "<w:del><w:tr>" +
                    cell_a +
                    "</w:tr></w:del><w:moveFrom><w:tr/></w:moveFrom>"
                    "<w:ins><w:tr>" +
                    cell_a + "</w:tr><w:p/>" + kBookmark +
                    "</w:ins>"
                    "<w:sdt><w:sdtPr><w:tag w:val=\"r\"/></w:sdtPr><w:sdtContent><w:bookmarkStart w:id=\"9\"/>"
                    "<w:tr>" +
                    cell_a +
                    "</w:tr></w:sdtContent></w:sdt>"
                    "<w:customXml w:element=\"c\"><w:customXmlPr/><w:tr/></w:customXml>"
                    "<w:tr><w:tblPrEx/><w:commentRangeStart w:id=\"1\"/>"
                    "<w:sdt><w:sdtPr/><w:sdtContent>" +
                    cell_a + "<w:p/></w:sdtContent></w:sdt>" + cell_a +
                    "<w:bookmarkEnd w:id=\"0\"/></w:tr>"
                    "<w:permEnd w:id=\"2\"/></w:tbl>");
    ASSERT_EQ(list.blocks.size(), 1u);
    const Table& table = *list.blocks[0].as_table();
    EXPECT_TRUE(table.shell.children.empty());
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(marker_names(table.rows[0].leading_markers), "@bookmarkStart ");
    EXPECT_TRUE(table.rows[0].wrappers.empty());
    EXPECT_TRUE(table.rows[1].leading_markers.empty());  // the bookmark in w:ins is dropped
    // Rows held by a content control or custom XML carry its shell; the
    // bookmark beside the row inside the w:sdt is dropped.
    ASSERT_EQ(table.rows[2].wrappers.size(), 1u);
    EXPECT_EQ(table.rows[2].wrappers[0]->shell.name, "w:sdt");
    EXPECT_EQ(table.rows[2].wrappers[0]->shell.children.size(), 1u);
    EXPECT_TRUE(table.rows[2].leading_markers.empty());
    ASSERT_EQ(table.rows[3].wrappers.size(), 1u);
    EXPECT_EQ(table.rows[3].wrappers[0]->shell.name, "w:customXml");
    EXPECT_EQ(table.rows[3].text, "");

    const Row& row = table.rows[4];
    ASSERT_EQ(row.shell.children.size(), 1u);
    EXPECT_EQ(row.shell.children[0].element().name, "w:tblPrEx");
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(marker_names(row.cells[0].leading_markers), "@commentRangeStart ");
    ASSERT_EQ(row.cells[0].wrappers.size(), 1u);
    EXPECT_EQ(row.cells[0].wrappers[0]->shell.name, "w:sdt");
    EXPECT_TRUE(row.cells[1].wrappers.empty());
    EXPECT_EQ(marker_names(row.trailing_markers), "@bookmarkEnd ");
    EXPECT_EQ(marker_names(table.trailing_markers), "@permEnd ");
    EXPECT_EQ(list.blocks[0].word_count, 5u);
}

// A repeating section holds one content control per item around each row;
// rows (cells) in nested wrappers are read with every wrapper, outermost
// first, and rows read from one wrapper point to the same record.
TEST(Table, RowsAndCellsInNestedWrappers) {
    Reader reader;
    const std::string cell_a = "<w:tc><w:p>" + run("a") + "</w:p></w:tc>";
    const std::string item = "<w:sdt><w:sdtPr><w15:repeatingSectionItem/></w:sdtPr><w:sdtContent><w:tr>" + cell_a +
                             "</w:tr></w:sdtContent></w:sdt>";
    BlockList list = reader.body(
        "<w:tbl><w:sdt><w:sdtPr><w15:repeatingSection/></w:sdtPr><w:sdtContent>" + item + item + "<w:ins><w:tr>" +
        cell_a + "</w:tr></w:ins><w:del><w:tr>" + cell_a +
        "</w:tr></w:del></w:sdtContent></w:sdt>"
        "<w:customXml w:element=\"x\"><w:customXmlPr/><w:sdt><w:sdtContent><w:tr><w:customXml w:element=\"y\">"
        "<w:sdt><w:sdtContent>" +
        cell_a + "</w:sdtContent></w:sdt></w:customXml>" + cell_a +
        "</w:tr></w:sdtContent></w:sdt></w:customXml></w:tbl>");
    ASSERT_EQ(list.blocks.size(), 1u);
    const Table& table = *list.blocks[0].as_table();
    ASSERT_EQ(table.rows.size(), 4u);
    const auto names = [](const StructureWrappers& wrappers) {
        std::string out;
        for (const StructureWrapper* wrapper : wrappers) out += wrapper->shell.name + " ";
        return out;
    };
    EXPECT_EQ(names(table.rows[0].wrappers), "w:sdt w:sdt ");
    EXPECT_EQ(names(table.rows[1].wrappers), "w:sdt w:sdt ");
    EXPECT_EQ(names(table.rows[2].wrappers), "w:sdt ");  // inserted, beside the items
    EXPECT_EQ(names(table.rows[3].wrappers), "w:customXml w:sdt ");
    // One section: the same record; two items: two records.
    EXPECT_EQ(table.rows[0].wrappers[0], table.rows[1].wrappers[0]);
    EXPECT_EQ(table.rows[0].wrappers[0], table.rows[2].wrappers[0]);
    EXPECT_NE(table.rows[0].wrappers[1], table.rows[1].wrappers[1]);
    EXPECT_EQ(table.rows[3].wrappers[0]->shell.children.size(), 1u);  // w:customXmlPr
    const Row& row = table.rows[3];
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(names(row.cells[0].wrappers), "w:customXml w:sdt ");
    EXPECT_TRUE(row.cells[1].wrappers.empty());
    EXPECT_EQ(list.blocks[0].word_count, 5u);
}

TEST(Table, WithoutRowsAndCellContent) {
    Reader reader;
    BlockList list = reader.body(
        "<w:tbl><w:tblPr/></w:tbl>"
        "<w:tbl><w:tr><w:tc><w:tcPr/>" +
        kBookmark + "<w:p/><w:sectPr/><w:tbl><w:tr><w:tc><w:p>" + run("x") +
        "</w:p></w:tc></w:tr></w:tbl><w:bookmarkEnd w:id=\"0\"/></w:tc></w:tr></w:tbl>");
    ASSERT_EQ(list.blocks.size(), 2u);
    EXPECT_EQ(list.blocks[0].text(), "");
    EXPECT_TRUE(list.blocks[0].as_table()->rows.empty());
    const Cell& cell = list.blocks[1].as_table()->rows[0].cells[0];
    ASSERT_EQ(cell.blocks.size(), 2u);
    EXPECT_EQ(marker_names(cell.blocks[0].leading_markers), "@bookmarkStart ");
    EXPECT_EQ(marker_names(cell.trailing_markers), "@bookmarkEnd ");
    ASSERT_TRUE(cell.blocks[1].as_table());
    EXPECT_EQ(cell.blocks[1].text(), "x\x1D\x1F\x1E");
    EXPECT_EQ(list.blocks[1].text(),
              "\x1D"
              "x\x1D\x1F\x1E\x1D\x1F\x1E");
    EXPECT_FALSE(list.section_properties);  // inside a cell it is discarded
}

TEST(ContainerSignature, ConcatenatesSortedIdsTextsAndCounts) {
    Reader reader;
    BlockList list = reader.body("<w:p>" + run("b a") + "</w:p><w:p/><w:p>" + run("a") + "</w:p>");
    ContainerSignature s = container_signature(list.blocks);
    EXPECT_EQ(s.text,
              "b a\x1D\x1D"
              "a\x1D");
    EXPECT_EQ(s.word_count, 3u);
    std::vector<std::uint64_t> ids = {hash_text("a"), hash_text("a"), hash_text("b")};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(s.token_ids, ids);  // duplicates remain
    EXPECT_EQ(container_signature({}).text, "");
}

TEST(Helpers, WrapperPropertiesShellsAndChangeChildren) {
    struct Case {
        const char* wrapper;
        const char* child;
        bool property;
    };
    const std::vector<Case> cases = {
        {"w:customXml", "w:customXmlPr", true},
        {"w:smartTag", "w:smartTagPr", true},
        {"w:sdt", "w:sdtPr", true},
        {"w:sdt", "w:sdtEndPr", true},
        {"w:sdt", "w:sdtContent", false},
        {"w:smartTag", "w:customXmlPr", false},
        {"w:hyperlink", "w:sdtPr", false},
        {"w:customXml", "w:smartTagPr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_wrapper_property(c.wrapper, c.child), c.property) << c.wrapper << c.child;

    XmlElement sdt = parse("<w:sdt w:a=\"1\">\n<w:sdtPr/>\n<w:sdtContent><w:p/></w:sdtContent><w:sdtEndPr/></w:sdt>");
    XmlElement shell = wrapper_shell(sdt);
    EXPECT_EQ(shell.attributes, sdt.attributes);
    ASSERT_EQ(shell.children.size(), 2u);
    EXPECT_EQ(shell.children[1].element().name, "w:sdtEndPr");
    std::vector<XmlNode> kids = collect_children(sdt);
    ASSERT_EQ(kids.size(), 3u);  // text, text, w:sdtContent
    EXPECT_TRUE(kids[0].is_text() && kids[1].is_text());
    ASSERT_TRUE(kids[2].is_element());
    EXPECT_EQ(kids[2].element().name, "w:sdtContent");

    XmlElement rpr = parse("<w:rPr><w:ins/><w:b/>x<w:del/><w:rPrChange/><w:i/></w:rPr>");
    remove_change_children(rpr.children);
    ASSERT_EQ(rpr.children.size(), 3u);
    EXPECT_EQ(rpr.children[0].element().name, "w:b");
    EXPECT_EQ(rpr.children[1].text(), "x");
    EXPECT_EQ(rpr.children[2].element().name, "w:i");

    for (const char* name :
         {"w:permStart", "w:permEnd", "w:bookmarkStart", "w:bookmarkEnd", "w:commentRangeStart", "w:commentRangeEnd",
          "w:moveFromRangeStart", "w:moveFromRangeEnd", "w:moveToRangeStart", "w:moveToRangeEnd",
          "w:customXmlInsRangeStart", "w:customXmlInsRangeEnd", "w:customXmlDelRangeStart", "w:customXmlDelRangeEnd"}) {
        EXPECT_TRUE(is_range_marker(name)) << name;
    }
    for (const char* name : {"bookmarkStart", "x:bookmarkStart", "w:bookmark", "w:proofErr", "w:commentReference"}) {
        EXPECT_FALSE(is_range_marker(name)) << name;
    }
}

TEST(ItemTokenIds, WordsAndTextlessObjectsOnly) {
    Reader reader;
    Paragraph p = reader.paragraph(run("a, b") + "<w:r><w:tab/><w:br/><w:instrText>X</w:instrText><w:sym/></w:r>");
    std::vector<std::uint64_t> ids = item_token_ids(p.content());
    ASSERT_EQ(ids.size(), 3u);  // a, b, w:sym in item order
    EXPECT_EQ(ids[0], hash_text("a"));
    EXPECT_EQ(ids[1], hash_text("b"));
    EXPECT_EQ(ids[2], element_hash(XmlElement("w:sym"), reader.keys));
}

// ---- Whole documents ----

TEST(DocumentBody, RootCopyAndBodyIndex) {
    Reader reader;
    const std::string text =
        "<w:document xmlns:w=\"urn:w\" mc:Ignorable=\"w14\">\n  <w:background w:color=\"FFFFFF\"/>\n  "
        "<w:body><w:p>" +
        run("a") + "</w:p><w:sectPr/></w:body>\n</w:document>";
    XmlElement root = parse(text);
    const XmlElement untouched = root;
    auto model = parse_document_body(root, reader.context());
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->body_index, 3u);  // text, background, text, body
    EXPECT_EQ(model->root.attributes, root.attributes);
    ASSERT_EQ(model->root.children.size(), root.children.size());
    const XmlElement& body = model->root.children[3].element();
    EXPECT_EQ(body.name, "w:body");
    EXPECT_TRUE(body.children.empty());
    EXPECT_EQ(model->root.children[1].element(), root.children[1].element());
    EXPECT_EQ(model->blocks.size(), 1u);
    EXPECT_TRUE(model->section_properties);
    EXPECT_EQ(root, untouched);  // reading never changes the parsed tree
}

TEST(DocumentBody, WithoutBody) {
    Reader reader;
    for (const char* text : {"<w:document><w:background/></w:document>", "<w:document><x:body/></w:document>",
                             "<w:document>w:body</w:document>"}) {
        auto model = parse_document_body(parse(text), reader.context());
        ASSERT_FALSE(model.has_value()) << text;
        EXPECT_EQ(model.error().to_string(), "word/document.xml has no w:body");
    }
}

// Past the budget a few bytes of XML per paragraph would cost gigabytes
// downstream; paragraphs in tables and content controls count too.
TEST(DocumentBody, RefusesMoreParagraphsThanTheBudget) {
    Reader reader;
    constexpr std::size_t limit = 200'000;
    std::string at_limit = "<w:document><w:body><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>";
    for (std::size_t i = 1; i < limit; ++i) at_limit += "<w:p/>";
    auto read = parse_document_body(parse(at_limit + "</w:body></w:document>"), reader.context());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->blocks.size(), limit);
    const std::string past =
        at_limit + "<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt><w:p/></w:body></w:document>";
    auto refused = parse_document_body(parse(past), reader.context());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().to_string(), "word/document.xml has 200002 paragraphs, past the limit of 200000");
    // Read child by child, the body is refused alike.
    BodyReader streamed(reader.context());
    auto root = parse_xml_streaming(past, xml_element_limit, "w:body", [&](XmlNode& node) { streamed.add(node); });
    ASSERT_TRUE(root.has_value());
    auto streamed_refused = streamed.finish(*root);
    ASSERT_FALSE(streamed_refused.has_value());
    EXPECT_EQ(streamed_refused.error(), refused.error());
}

// Hostile nesting must not exhaust the stack: past a fixed depth the nesting
// element is taken whole.
TEST(DocumentBody, DeepNestingIsTakenWhole) {
    Reader reader;
    constexpr int kDepth = 20000;
    std::string blocks, inline_wrappers, cells;
    for (int i = 0; i < kDepth; ++i) blocks += "<w:sdt><w:sdtContent>";
    blocks += "<w:p>" + run("deep") + "</w:p>";
    for (int i = 0; i < kDepth; ++i) blocks += "</w:sdtContent></w:sdt>";
    for (int i = 0; i < kDepth; ++i) inline_wrappers += "<w:hyperlink><w:ins>";
    inline_wrappers += run("x");
    for (int i = 0; i < kDepth; ++i) inline_wrappers += "</w:ins></w:hyperlink>";
    for (int i = 0; i < 2000; ++i) cells += "<w:tbl><w:tr><w:tc>";
    for (int i = 0; i < 2000; ++i) cells += "</w:tc></w:tr></w:tbl>";
    BlockList list = reader.body(blocks + "<w:p>" + inline_wrappers + "</w:p>" + cells);
    ASSERT_EQ(list.blocks.size(), 3u);
    EXPECT_TRUE(list.blocks[0].as_container());
    const Paragraph& p = *list.blocks[1].as_paragraph();
    ASSERT_FALSE(p.content().empty());
    EXPECT_EQ(p.content().back().kind, TokenKind::Object);
    EXPECT_TRUE(list.blocks[2].as_table());
}

// Run formats are shared between runs with equal w:rPr; every run must still
// report its own formatting, also when many distinct formats alternate.
TEST(BlockList, EveryRunKeepsItsOwnFormat) {
    Reader reader;
    std::string body;
    for (int round = 0; round < 2; ++round) {
        for (int size = 0; size < 40; ++size) {
            std::string props = "<w:sz w:val=\"" + std::to_string(size) + "\"/>";
            body += "<w:p>" + run("a ", props) + run("b", "<w:b/>" + props) + run(" c") + "</w:p>";
        }
    }
    BlockList list = reader.body(body);
    ASSERT_EQ(list.blocks.size(), 80u);
    for (std::size_t i = 0; i < list.blocks.size(); ++i) {
        const std::string size = std::to_string(i % 40);
        const Paragraph& p = *list.blocks[i].as_paragraph();
        ASSERT_EQ(describe(p), "W[a] S[ ] W[b] S[ ] W[c]");
        EXPECT_EQ(p.content()[0].pieces()[0].run_format->key, "<w:rPr><w:sz w:val=" + size + "></></>") << i;
        EXPECT_EQ(p.content()[2].pieces()[0].run_format->key, "<w:rPr><w:b></><w:sz w:val=" + size + "></></>") << i;
        EXPECT_EQ(p.content()[4].pieces()[0].run_format->key, "") << i;
        EXPECT_FALSE(p.content()[4].pieces()[0].run_format->properties) << i;
        ASSERT_TRUE(p.content()[0].pieces()[0].run_format->properties);
        EXPECT_EQ(attr(p.content()[0].pieces()[0].run_format->properties->children[0].element(), "w:val"), size);
    }
    // Properties that differ outside the key keep their own copies.
    BlockList two =
        reader.body("<w:p>" + run("x", "<w:lang w:val=\"en\"/>") + run("y", "<w:lang w:val=\"fr\"/>") + "</w:p>");
    const Paragraph& p = *two.blocks[0].as_paragraph();
    const RunPiece& x = p.content()[0].pieces()[0];
    const RunPiece& y = p.content()[0].pieces()[1];
    EXPECT_EQ(x.run_format->key, y.run_format->key);
    EXPECT_EQ(attr(x.run_format->properties->children[0].element(), "w:val"), "en");
    EXPECT_EQ(attr(y.run_format->properties->children[0].element(), "w:val"), "fr");
}

TEST(ParagraphContent, RunAndParagraphContentEntryPoints) {
    Reader reader;
    XmlElement r = parse("<w:r><w:rPr><w:i/></w:rPr><w:t>lo</w:t><w:tab/></w:r>");
    ItemBuilder builder(reader.arena);
    builder.revised = true;
    builder.previous_char = U'l';
    builder.text_continues = true;
    builder.items.emplace_back();
    builder.items.back().kind = TokenKind::Word;
    const std::string_view hel = "Hel";
    builder.items.back().set_text(&hel);
    const WrapperList* wrappers = no_wrappers();
    run_content_from_xml(reader.keys, r.children, wrappers, builder);
    ASSERT_EQ(builder.items.size(), 2u);
    EXPECT_EQ(builder.items[0].text(), "Hello");
    EXPECT_EQ(builder.items[0].pieces()[0].run_format->key, "<w:rPr><w:i></></>");
    EXPECT_TRUE(builder.items[0].pieces()[0].revised);
    EXPECT_EQ(builder.items[1].kind, TokenKind::Tab);
    EXPECT_EQ(builder.items[1].text(), "\t");
    EXPECT_FALSE(builder.text_continues);
    EXPECT_FALSE(builder.previous_char);

    XmlElement p = parse("<w:p>" + kBookmark + "<w:r><w:t>z</w:t></w:r></w:p>");
    paragraph_content_from_xml(reader.context(), p.children, wrappers, builder);
    ASSERT_EQ(builder.items.size(), 3u);
    EXPECT_EQ(marker_names(builder.items[2].leading_markers()), "@bookmarkStart ");
    EXPECT_TRUE(builder.pending_markers.empty());
}

// A word continued in the next run appends the new piece to the pieces the
// item already holds, copied from that item's own list; none may be lost,
// whether the list held one piece (a closed item in the arena) or is
// growing past its room piece by piece.
TEST(ParagraphContent, ContinuedWordKeepsEveryPieceOfItsOwnList) {
    Reader reader;
    ItemBuilder builder(reader.arena);
    const RunFormat* bold = reader.arena.make<RunFormat>(RunFormat{"b", std::nullopt});
    ContentItem& closed = builder.items.emplace_back();
    closed.kind = TokenKind::Word;
    closed.set_text(reader.arena.make<std::string_view>(reader.arena.text("Hel")));
    RunPiece first;
    first.source.text = closed.text();
    first.run_format = bold;
    first.wrappers = no_wrappers();
    closed.set_pieces(reader.arena.copy(std::span<const RunPiece>(&first, 1)));
    builder.previous_char = U'l';
    builder.text_continues = true;
    XmlElement r = parse("<w:r><w:t>lo</w:t></w:r>");
    run_content_from_xml(reader.keys, r.children, no_wrappers(), builder);
    std::span<const ContentItem> items = finish_items(builder);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].pieces().size(), 2u);
    EXPECT_EQ(items[0].pieces()[0].source.text, "Hel");
    EXPECT_EQ(items[0].pieces()[0].run_format, bold);
    EXPECT_EQ(items[0].pieces()[1].source.text, "lo");
    EXPECT_EQ(items[0].text(), "Hello");

    // One letter per run in alternating formats: one word of 40 pieces.
    std::string runs, word;
    for (int i = 0; i < 40; ++i) {
        const std::string letter(1, static_cast<char>('a' + i % 26));
        runs += run(letter, i % 2 ? kBold : "");
        word += letter;
    }
    const Paragraph p = reader.paragraph(runs);
    ASSERT_EQ(p.content().size(), 1u);
    EXPECT_EQ(p.content()[0].text(), word);
    ASSERT_EQ(p.content()[0].pieces().size(), 40u);
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(p.content()[0].pieces()[i].source.text, word.substr(i, 1)) << i;
        EXPECT_EQ(p.content()[0].pieces()[i].run_format->key.empty(), i % 2 == 0) << i;
    }
}

// Pieces of one plain text are shared between items: a shared piece must
// still be the piece of its own run, wrapper, side and place.
TEST(ParagraphContent, RepeatedWordsKeepTheirOwnRunAndPlace) {
    struct Expected {
        std::string format_key;
        std::size_t wrappers;
        bool page_break;
        std::uint32_t markers;
    };
    Reader reader;
    const std::string link = "<w:hyperlink w:anchor=\"x\">";
    // Each paragraph: "the the" in one setting, then in a plain run.
    const std::vector<std::pair<std::string, Expected>> settings = {
        {run("the the"), {"", 0, false, 0}},
        {run("the the", kBold), {"<w:rPr><w:b></></>", 0, false, 0}},
        {link + run("the the") + "</w:hyperlink>", {"", 1, false, 0}},
        {link + run("the the", kBold) + "</w:hyperlink>", {"<w:rPr><w:b></></>", 1, false, 0}},
        {"<w:r><w:lastRenderedPageBreak/><w:t xml:space=\"preserve\">the the</w:t></w:r>", {"", 0, true, 0}},
        {kBookmark + run("the the"), {"", 0, false, 1}},
    };
    // Each setting twice in one body, once read as the original and once as the revised side.
    for (const bool revised : {false, true}) {
        reader.revised = revised;
        std::string body;
        for (int round = 0; round < 2; ++round)
            for (const auto& setting : settings) body += "<w:p>" + setting.first + run(" the") + "</w:p>";
        const BlockList list = reader.body(body);
        ASSERT_EQ(list.blocks.size(), 2 * settings.size());
        for (std::size_t b = 0; b < list.blocks.size(); ++b) {
            const auto& [xml, expected] = settings[b % settings.size()];
            const Paragraph& p = *list.blocks[b].as_paragraph();
            ASSERT_EQ(describe(p), marker_names(p.content()[0].leading_markers()) + "W[the] S[ ] W[the] S[ ] W[the]")
                << xml;
            for (std::size_t i = 0; i < p.content().size(); ++i) {
                const RunPiece& piece = p.content()[i].pieces()[0];
                // The first word holds the setting's page break and marker; the last space and word are plain.
                const bool plain = i >= 3;
                EXPECT_EQ(piece.run_format->key, plain ? "" : expected.format_key) << xml << " item " << i;
                EXPECT_EQ(piece.wrappers->size(), plain ? 0 : expected.wrappers) << xml << " item " << i;
                EXPECT_EQ(piece.page_break_before, i == 0 && expected.page_break) << xml << " item " << i;
                EXPECT_EQ(piece.marker_count, i == 0 ? expected.markers : 0) << xml << " item " << i;
                EXPECT_EQ(piece.revised, revised) << xml << " item " << i;
                EXPECT_EQ(p.content()[i].text(), piece.source.text) << xml << " item " << i;
            }
        }
    }
}

// Runs whose properties differ only in change children share one format;
// any other difference keeps formats apart, however the runs alternate.
TEST(ParagraphContent, RunFormatsMatchWithoutTheirChangeChildren) {
    Reader reader;
    const std::string change = "<w:rPrChange w:id=\"1\"><w:rPr/></w:rPrChange>";
    const Paragraph p = reader.paragraph(run("a", kBold) + run(" b", kBold + change) + run(" c", "<w:i/>" + change) +
                                         run(" d", "<w:ins w:id=\"2\"/><w:b/>") + run(" e", "<w:b/><w:i/>"));
    ASSERT_EQ(describe(p), "W[a] S[ ] W[b] S[ ] W[c] S[ ] W[d] S[ ] W[e]");
    const auto format = [&](std::size_t item) { return p.content()[item].pieces()[0].run_format; };
    EXPECT_EQ(format(0), format(2));
    EXPECT_EQ(format(0), format(6));
    EXPECT_NE(format(0), format(4));
    EXPECT_NE(format(0), format(8));
    EXPECT_EQ(format(4)->key, "<w:rPr><w:i></></>");
    EXPECT_EQ(format(8)->key, "<w:rPr><w:b></><w:i></></>");
}

void expect_same_model(const DocumentModel& read, const DocumentModel& kept, const std::string& label) {
    EXPECT_EQ(read.root, kept.root) << label;
    EXPECT_EQ(read.body_index, kept.body_index) << label;
    EXPECT_EQ(read.section_properties, kept.section_properties) << label;
    EXPECT_TRUE(nodes_equal(read.trailing_markers, kept.trailing_markers)) << label;
    ASSERT_EQ(read.blocks.size(), kept.blocks.size()) << label;
    for (std::size_t i = 0; i < kept.blocks.size(); ++i) {
        const Block& a = kept.blocks[i];
        const Block& b = read.blocks[i];
        EXPECT_EQ(b.text(), a.text()) << label << " block " << i;
        EXPECT_EQ(ids_of(b), ids_of(a)) << label << " block " << i;
        EXPECT_EQ(b.text_hash, a.text_hash) << label << " block " << i;
        EXPECT_EQ(b.word_count, a.word_count) << label << " block " << i;
        EXPECT_EQ(b.value.index(), a.value.index()) << label << " block " << i;
        EXPECT_TRUE(nodes_equal(b.leading_markers, a.leading_markers)) << label << " block " << i;
        if (a.as_paragraph() && b.as_paragraph()) {
            EXPECT_EQ(describe(*b.as_paragraph()), describe(*a.as_paragraph())) << label << " block " << i;
            for (std::size_t j = 0; j < a.as_paragraph()->content().size(); ++j)
                EXPECT_EQ(b.as_paragraph()->content()[j].pieces()[0].run_format->key,
                          a.as_paragraph()->content()[j].pieces()[0].run_format->key)
                    << label << " block " << i << " item " << j;
        }
    }
}

// The body read while its document is parsed, each child as it comes.
Result<DocumentModel> read_streamed(const std::string& text, const ParseContext& context) {
    BodyReader reader(context);
    Result<XmlElement> root =
        parse_xml_streaming(text, xml_element_limit, "w:body", [&](XmlNode& node) { reader.add(node); });
    if (!root) return fail(std::move(root.error()));
    return reader.finish(*root);
}

// Reading a body while releasing its tree, or child by child while it is
// parsed, gives the model a reading of the kept tree gives; releasing
// leaves the tree empty.
TEST(DocumentBody, ReleasingTheTreeOrStreamingReadsTheSameModel) {
    std::string many = kBookmark;  // more blocks than the streamed reader gathers in one piece
    for (int i = 0; i < 600; ++i)
        many += "<w:p>" + run("paragraph " + std::to_string(i), i % 3 ? "" : kBold) + "</w:p>";
    const std::vector<std::string> bodies = {
        "<w:p>" + run("Hello ", kBold) + run("world") + "</w:p><w:p/><w:sectPr/>",
        kBookmark + "<w:p>" + run("marked") + "</w:p><w:bookmarkEnd w:id=\"0\"/>",
        "<w:ins w:id=\"1\"><w:p>" + run("inserted", kBold) + "</w:p></w:ins><w:p>" + run("after", kBold) +
            "</w:p><w:del w:id=\"2\"><w:p/></w:del>",
        "<w:tbl><w:tblPr/><w:tr><w:tc><w:p>" + run("cell", kBold) +
            "</w:p></w:tc></w:tr></w:tbl><w:sdt><w:sdtPr/><w:sdtContent><w:p>" + run("in control", kBold) +
            "</w:p></w:sdtContent></w:sdt><w:altChunk r:id=\"x\"/>",
        "\n  <w:p>" + run("white space between") + "</w:p>\n  " + kBookmark + "\n",
        many + "<w:sectPr/>",
    };
    for (const std::string& body : bodies) {
        const std::string text = "<w:document><w:background/><w:body>" + body + "</w:body><w:extra/></w:document>";
        Reader kept_reader, released_reader, streamed_reader;
        const XmlElement kept_tree = parse(text);
        XmlElement released_tree = parse(text);
        auto kept = parse_document_body(kept_tree, kept_reader.context());
        auto released = parse_document_body(std::move(released_tree), released_reader.context());
        auto streamed = read_streamed(text, streamed_reader.context());
        ASSERT_TRUE(kept && released && streamed) << body;
        EXPECT_EQ(released_tree, XmlElement()) << body;
        expect_same_model(*released, *kept, "released " + body.substr(0, 60));
        expect_same_model(*streamed, *kept, "streamed " + body.substr(0, 60));
    }
}

// An arena that outgrows its heap blocks goes on in mapped ones: everything
// handed out before and after keeps its bytes and its alignment.
TEST(ModelArena, KeepsEveryValueAcrossHeapAndMappedBlocks) {
    ModelArena arena;
    std::vector<std::string_view> texts;
    std::vector<std::span<const std::uint64_t>> numbers;
    // About 12 MB: past the heap blocks, over several mapped ones, with
    // requests too large for a block among them.
    for (std::uint64_t i = 0; i < 6000; ++i) {
        const std::size_t size = i % 97 == 0 ? 20000 + i : (i * 37) % 3000;
        texts.push_back(arena.text(std::string(size, static_cast<char>('a' + i % 26))));
        const std::vector<std::uint64_t> values(1 + i % 11, i * 1000003);
        numbers.push_back(arena.copy(std::span<const std::uint64_t>(values)));
    }
    for (std::uint64_t i = 0; i < texts.size(); ++i) {
        const std::size_t size = i % 97 == 0 ? 20000 + i : (i * 37) % 3000;
        ASSERT_EQ(texts[i], std::string(size, static_cast<char>('a' + i % 26))) << i;
        ASSERT_EQ(numbers[i].size(), 1 + i % 11) << i;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(numbers[i].data()) % alignof(std::uint64_t), 0u) << i;
        for (std::uint64_t value : numbers[i]) ASSERT_EQ(value, i * 1000003) << i;
    }
}

// A paragraph of plain runs is summed up from its tokens and its items are
// built on first use; a proofing mark, which the reader skips, makes the
// same paragraph read item by item. Both must give the same block.
TEST(PlainParagraphs, SumUpAndBuildAsTheParagraphReadItemByItem) {
    const std::string nbsp = "\xC2\xA0";
    const std::string cjk = "\xE5\x90\x88\xE5\x90\x8C";  // two CJK characters
    const std::string wide_space = "\xE3\x80\x80";       // U+3000, three bytes for one space
    const std::vector<std::string> cases = {
        run("Hello world."),
        run("Hel") + run("lo", kBold) + run(" world"),       // a word across runs
        run("one ") + run(" two") + run("  three"),          // white space across runs
        run("don") + run("'t stop") + run("-") + run("go"),  // apostrophe and hyphen at the edges
        run("a" + nbsp + "b") + run(nbsp + nbsp) + run("c"),
        run(cjk) + run(cjk + ", x"),
        run("") + run("word") + run("") + run(" again"),                                    // empty texts in between
        run("2,") + run("000") + run(" Program\u2019") + run("s") + run(" x,") + run("y"),  // joiners at the edges
        run("1") + run(".") + run("5") + run(" a") + run("'") + run(" b") + run("'"),       // joiners alone
        run(cjk) + run(cjk) + run("x") + run(cjk),                                          // ideographs across runs
        run("a" + wide_space + "b" + nbsp + "c.") + run(nbsp + "d"),  // white space of several bytes
        "<w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>  trimmed  </w:t><w:t xml:space=\"preserve\"> kept "
        "</w:t></w:r>",
        "<w:r><w:rPr><w:i/></w:rPr></w:r>",  // a run without text
        "",
    };
    const auto check = [](const std::string& inner) {
        SCOPED_TRACE(inner);
        Reader reader;
        const Block plain = reader.paragraph_block(inner);
        const Block eager = reader.paragraph_block("<w:proofErr w:type=\"spellStart\"/>" + inner);
        const Paragraph* p = plain.as_paragraph();
        const Paragraph* e = eager.as_paragraph();
        ASSERT_TRUE(p && e);
        EXPECT_TRUE(e->plain_runs().empty());
        EXPECT_EQ(plain.text(), eager.text());
        EXPECT_EQ(plain.text_hash, eager.text_hash);
        EXPECT_EQ(plain.word_count, eager.word_count);
        EXPECT_EQ(ids_of(plain), ids_of(eager));
        EXPECT_EQ(describe(*p), describe(*e));
        const bool one_piece =
            std::ranges::all_of(e->content(), [](const ContentItem& item) { return item.pieces().size() == 1; });
        EXPECT_EQ(p->one_piece_per_item(), one_piece);
        ASSERT_EQ(p->content().size(), e->content().size());
        for (std::size_t i = 0; i < p->content().size(); ++i) {
            EXPECT_EQ(p->content()[i].pieces()[0].run_format->key, e->content()[i].pieces()[0].run_format->key);
            EXPECT_EQ(p->content()[i].pieces()[0].revised, e->content()[i].pieces()[0].revised);
        }
    };
    for (const std::string& inner : cases) check(inner);
    // Runs cut from words, white space, joiners and marks at random, most of
    // them ASCII alone (summed up in one pass over the bytes), some not.
    const std::vector<std::string> ascii = {"a", "Bc", "7", "42", " ", "  ", "\t", "'", ",", ".", "!", "-", "(", "s"};
    std::vector<std::string> pieces = ascii;
    for (const char* other : {"\xE2\x80\x99", "\xE2\x80\x94", "\xC3\xA9", "\xE6\x97\xA5", "\xE3\x80\x80"})
        pieces.emplace_back(other);
    pieces.push_back(nbsp);
    std::mt19937 random(104);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t alphabet = round % 2 != 0 ? ascii.size() : pieces.size();
        std::string inner;
        for (int r = 0, count = 1 + static_cast<int>(random() % 4); r < count; ++r) {
            std::string text;
            for (int k = 0, length = 1 + static_cast<int>(random() % 6); k < length; ++k)
                text += pieces[random() % alphabet];
            inner += run(text, r % 2 ? kBold : "");
        }
        check(inner);
    }
}

TEST(PlainParagraphs, OnlyParagraphsOfTextRunsAreReadAsPlainRuns) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {run("plain") + run("bold", kBold), true},
        {"<w:pPr><w:pStyle w:val=\"Title\"/></w:pPr>" + run("styled"), true},
        {kBookmark + run("marked"), false},
        {"<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", false},
        {"<w:r><w:lastRenderedPageBreak/><w:t>a</w:t></w:r>", false},
        {"<w:hyperlink r:id=\"rId1\">" + run("link") + "</w:hyperlink>", false},
        {"<w:ins w:id=\"1\">" + run("added") + "</w:ins>", false},
    };
    for (const auto& [inner, plain] : cases) {
        SCOPED_TRACE(inner);
        Reader reader;
        const Block block = reader.paragraph_block(inner);
        ASSERT_NE(block.as_paragraph(), nullptr);
        EXPECT_EQ(!block.as_paragraph()->plain_runs().empty(), plain);
    }
}

// Several threads asking for the items and the token ids of the same
// paragraphs at once all get the one list of each that a paragraph builds.
TEST(PlainParagraphs, ItemsAndIdsAreBuiltOnceWhenManyThreadsAskAtOnce) {
    Reader reader;
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += "<w:p>" + run("Clause " + std::to_string(i)) + run(" reads", kBold) + "</w:p>";
    const BlockList& list = reader.lists.emplace_back(reader.body(body));
    ASSERT_EQ(list.blocks.size(), 400u);
    // What each thread saw: the items' and the ids' addresses.
    std::vector<std::vector<const void*>> seen(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                for (std::size_t k = 0; k < list.blocks.size(); ++k) {
                    // Each thread starts elsewhere and half of them ask for
                    // the ids first, so that builds of both kinds overlap.
                    const Block& block = list.blocks[(k + t * 50) % list.blocks.size()];
                    const void* ids = t % 2 ? block.token_ids().data() : nullptr;
                    seen[t].push_back(block.as_paragraph()->content().data());
                    seen[t].push_back(ids ? ids : block.token_ids().data());
                }
            });
    }
    for (std::size_t t = 1; t < seen.size(); ++t) {
        std::vector<const void*> first = seen[0];
        std::vector<const void*> other = seen[t];
        std::ranges::sort(first);
        std::ranges::sort(other);
        EXPECT_EQ(first, other);
    }
    for (const Block& block : list.blocks) {
        const Paragraph& paragraph = *block.as_paragraph();
        EXPECT_EQ(paragraph.content().size(), 5u);
        EXPECT_EQ(paragraph.content()[0].text(), "Clause");
        EXPECT_EQ(block.token_ids().size(), 3u);
        EXPECT_TRUE(std::ranges::is_sorted(block.token_ids()));
    }
}
