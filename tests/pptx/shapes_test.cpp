// Reading shape trees: text, placeholders, pictures, frames, tables, groups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/model/tokens.h"
#include "engine/pptx/slides.h"
#include "helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using ::testing::ElementsAre;

// Works only for shapes that hold paragraphs, because the result of paragraphs() is dereferenced
// without a check. A table shape must be read through content.table() instead.
std::vector<std::string> paragraph_texts(const SlideShape& shape) {
    std::vector<std::string> texts;
    for (const SlideParagraph& paragraph : *shape.content.paragraphs())
        texts.push_back(paragraph_display_text(paragraph));
    return texts;
}

std::vector<SlideTokenKind> kinds(const SlideParagraph& paragraph) {
    std::vector<SlideTokenKind> out;
    for (const SlideToken& token : paragraph.tokens) out.push_back(token.kind);
    return out;
}

TEST(SlideShapes, TextShapesKeepTheirParagraphsAndDropEmptyOnes) {
    // Five elements go in and two shapes come out. A shape whose paragraphs are all empty, one
    // without a text body and a connector are dropped; "Break" stays because a line break alone is
    // content.
    const auto shapes =
        read_tree(sp(3, "Empty", {"", ""}) + sp(4, "Mixed", {"", "Hello"}) +
                  "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"Break\"/></p:nvSpPr><p:txBody>"
                  "<a:p><a:br/></a:p></p:txBody></p:sp>" +
                  "<p:sp><p:nvSpPr><p:cNvPr id=\"6\" name=\"No body\"/></p:nvSpPr></p:sp>" + "<p:cxnSp/>");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].key, "4");
    // Empty paragraphs go only when the whole shape is empty. Next to "Hello" the blank one is
    // kept, so paragraph positions inside a shape still match the slide.
    EXPECT_THAT(paragraph_texts(shapes[0]), ElementsAre("", "Hello"));
    EXPECT_EQ(shapes[1].name, "Break");
    const SlideParagraph& line = shapes[1].content.paragraphs()->front();
    EXPECT_THAT(kinds(line), ElementsAre(SlideTokenKind::LineBreak));
    // A line break is a token in the list but does not add to token_count.
    EXPECT_EQ(line.token_count, 0u);
}

TEST(SlideShapes, TokensCompareWhiteSpaceAsPlainSpaces) {
    // The two spaces form one Space token, which keeps its length in compare_text. The paragraph
    // hash ignores that length, so "big  deal" and "big deal" hash alike. token_count covers the
    // two words and leaves the space out.
    const SlideParagraph two = text_paragraph("big  deal");
    ASSERT_EQ(two.tokens.size(), 3u);
    EXPECT_THAT(kinds(two), ElementsAre(SlideTokenKind::Word, SlideTokenKind::Space, SlideTokenKind::Word));
    EXPECT_EQ(two.tokens[1].compare_text, "  ");
    EXPECT_EQ(two.text_hash, text_paragraph("big deal").text_hash);
    EXPECT_EQ(two.token_count, 2u);

    // A no-break space separates words like a plain one. The token's text keeps the original
    // character for display, while compare_text holds an ordinary space, so the two kinds of space
    // compare as equal.
    const SlideParagraph nbsp = text_paragraph("big\u00A0deal");
    ASSERT_EQ(nbsp.tokens.size(), 3u);
    EXPECT_EQ(nbsp.tokens[1].text, "\u00A0");
    EXPECT_EQ(nbsp.tokens[1].compare_text, " ");

    const SlideParagraph tab = text_paragraph("a\tb");
    EXPECT_THAT(kinds(tab), ElementsAre(SlideTokenKind::Word, SlideTokenKind::Tab, SlideTokenKind::Word));

    // Two a:t children join; a field's text counts like a run's.
    const SlideParagraph joined = paragraph_of(
        "<a:r><a:t>sl</a:t><a:t>ide</a:t></a:r><a:fld type=\"slidenum\"><a:t> "
        "4</a:t></a:fld><a:br/><a:r><a:t>x</a:t></a:r>");
    // "sl" and "ide" make one word, the field adds " 4", the break shows as a newline and the last
    // run adds "x".
    EXPECT_EQ(paragraph_display_text(joined), "slide 4\nx");
}

TEST(SlideShapes, PlaceholdersDecideTitleBulletsAndSkipping) {
    // Eight shapes go in. The slide number and the date are dropped by their placeholder types,
    // which leaves six and shifts the indexes below: 0 Title, 1 Footer, 2 Body, 3 Plain, 4 T2, 5
    // Box.
    const auto shapes = read_tree(
        sp(2, "Title", {"Heading"}, "type=\"title\"") + sp(3, "Number", {"12"}, "type=\"sldNum\"") +
        sp(4, "Date", {"today"}, "type=\"dt\"") + sp(5, "Footer", {"Confidential"}, "type=\"ftr\"") +
        sp(6, "Body", {"point"}, "idx=\"1\"") +
        "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"Plain\"/><p:nvPr><p:ph type=\"body\"/></p:nvPr></p:nvSpPr>"
        "<p:txBody><a:p><a:pPr><a:buNone/></a:pPr><a:r><a:t>not bulleted</a:t></a:r></a:p></p:txBody></p:sp>" +
        "<p:sp><p:nvSpPr><p:cNvPr id=\"8\" name=\"T2\"/><p:nvPr><p:ph type=\"ctrTitle\" idx=\"\"/></p:nvPr></p:nvSpPr>"
        "<p:txBody><a:p><a:pPr><a:buChar char=\"x\"/></a:pPr><a:r><a:t>centred</a:t></a:r></a:p></p:txBody></p:sp>" +
        "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"Box\"/></p:nvSpPr><p:txBody><a:p><a:pPr><a:buAutoNum "
        "type=\"arabicPeriod\"/>"
        "</a:pPr><a:r><a:t>one</a:t></a:r></a:p><a:p><a:r><a:t>two</a:t></a:r></a:p></p:txBody></p:sp>");
    ASSERT_EQ(shapes.size(), 6u);
    // A missing idx reads as "0". The extra parentheses keep the comma inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(shapes[0].placeholder, (Placeholder{"title", "0"}));
    EXPECT_TRUE(shapes[0].content.paragraphs()->front().is_title);
    EXPECT_EQ(shapes[1].name, "Footer");  // a footer is a plain shape
    EXPECT_FALSE(shapes[1].content.paragraphs()->front().bulleted);
    // A placeholder without a type reads as "obj". Its paragraphs are bulleted by default,
    // although this one has no bullet markup of its own.
    EXPECT_EQ(shapes[2].placeholder, (Placeholder{"obj", "1"}));
    EXPECT_TRUE(shapes[2].content.paragraphs()->front().bulleted);
    // An explicit a:buNone overrides the bullet that a body placeholder would otherwise give.
    EXPECT_FALSE(shapes[3].content.paragraphs()->front().bulleted);
    // An idx that is present but empty stays empty; the default "0" is only for a missing
    // attribute.
    EXPECT_EQ(shapes[4].placeholder, (Placeholder{"ctrTitle", ""}));
    // A title is not bulleted even when its paragraph names a bullet character.
    EXPECT_FALSE(shapes[4].content.paragraphs()->front().bulleted);
    // Outside a placeholder the bullet depends on each paragraph's own markup, so numbering on the
    // first does not carry over to the second.
    EXPECT_TRUE(shapes[5].content.paragraphs()->at(0).bulleted);
    EXPECT_FALSE(shapes[5].content.paragraphs()->at(1).bulleted);
}

TEST(SlideShapes, PicturesChartsDiagramsAndObjects) {
    auto frame = [](int id, const std::string& inner) {
        return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"F\"/></p:nvGraphicFramePr>" + inner + "</p:graphicFrame>";
    };
    auto picture = [](int id, const std::string& blip) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"P\"/></p:nvPicPr><p:blipFill>" +
               blip + "</p:blipFill></p:pic>";
    };
    // Stands in for the lookup of a picture's content. Only rId7 has a key, and 0xABC must appear
    // as the lower-case "abc" in compare_text.
    ImageKeyFn key_of = [](std::string_view id) -> std::optional<std::uint64_t> {
        if (id == "rId7") return 0xABCULL;
        return std::nullopt;
    };
    // The pictures cover an embedded image, a linked one with the same id, an id without a key and
    // a picture with no a:blip. The frames are told apart by the uri of their graphic data; a
    // frame with no graphic at all still becomes an object.
    const auto shapes =
        read_tree(picture(1, "<a:blip r:embed=\"rId7\"/>") + picture(2, "<a:blip r:link=\"rId7\"/>") +
                      picture(3, "<a:blip r:embed=\"rId9\"/>") + picture(4, "") +
                      frame(5,
                            "<a:graphic><a:graphicData "
                            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphic>") +
                      frame(6,
                            "<a:graphic><a:graphicData "
                            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:graphic>") +
                      frame(7,
                            "<a:graphic><a:graphicData "
                            "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"/></a:graphic>") +
                      frame(8, "") + frame(9, "<a:graphic><a:graphicData><a:tbl/></a:graphicData></a:graphic>"),
                  key_of);
    ASSERT_EQ(shapes.size(), 9u);
    const char* shown[] = {"[image]", "[image]", "[image]", "[image]", "[chart]", "[diagram]", "[object]", "[object]"};
    const char* compared[] = {"[image:abc]", "[image:abc]", "[image]",  "[image]",
                              "[chart]",     "[diagram]",   "[object]", "[object]"};
    // Stops before the ninth shape, which is a table and is checked separately below. The
    // displayed text never shows the key, so two different pictures look the same to a reader but
    // differ in compare_text.
    for (int k = 0; k < 8; ++k) {
        const SlideToken& token = shapes[k].content.paragraphs()->front().tokens.front();
        EXPECT_EQ(token.text, shown[k]) << k;
        EXPECT_EQ(token.compare_text, compared[k]) << k;
        EXPECT_EQ(token.kind, SlideTokenKind::Object);
        // A placeholder such as "[chart]" also gets a token id, one for each shape.
        EXPECT_EQ(shapes[k].token_ids.size(), 1u);
    }
    ASSERT_TRUE(shapes[8].content.is_table());  // a table without rows is still a shape
    EXPECT_TRUE(shapes[8].content.table()->empty());
}

TEST(SlideShapes, ImageKeysFollowTheRelationshipTarget) {
    Package package;
    package.parts.push_back({"ppt/media/a.png", "PNGDATA"});
    package.parts.push_back({"ppt/media/copy.png", "PNGDATA"});
    std::vector<Relationship> rels{{"rId1", "t/image", "../media/a.png", false},
                                   {"rId2", "t/image", "../media/copy.png", false},
                                   {"rId3", "t/image", "http://example.com/x.png", true},
                                   {"rId4", "t/image", "../media/gone.png", false}};
    // Relative targets count from the folder of the slide part, so "../media/a.png" leads to
    // ppt/media/a.png. The key is a hash of that part's bytes.
    const auto key1 = image_key(rels, package, "ppt/slides/slide1.xml", "rId1");
    ASSERT_TRUE(key1);
    EXPECT_EQ(*key1, hash_bytes(std::string_view("PNGDATA")));
    EXPECT_EQ(image_key(rels, package, "ppt/slides/slide1.xml", "rId2"), key1);  // same bytes, other name
    // An external picture has no bytes in the package, so its key is the hash of the target text
    // itself.
    EXPECT_EQ(image_key(rels, package, "ppt/slides/slide1.xml", "rId3"), hash_text("http://example.com/x.png"));
    // A relationship to a part that is absent and an id with no relationship both give no key, not
    // an error.
    EXPECT_EQ(image_key(rels, package, "ppt/slides/slide1.xml", "rId4"), std::nullopt);
    EXPECT_EQ(image_key(rels, package, "ppt/slides/slide1.xml", "rId5"), std::nullopt);
}

TEST(SlideShapes, TableRowsLeaveMergedCellsOut) {
    const auto shapes = read_tree(
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" "
        "name=\"T\"/></p:nvGraphicFramePr><a:graphic><a:graphicData>"
        "<a:tbl><a:tblPr/><a:tblGrid/><a:tr><a:tc gridSpan=\"2\"><a:txBody><a:p><a:r><a:t>wide</a:t></a:r></a:p>"
        "<a:p><a:r><a:t>cell</a:t></a:r></a:p></a:txBody></a:tc><a:tc hMerge=\"1\"><a:txBody><a:p><a:r><a:t>gone</a:t>"
        "</a:r></a:p></a:txBody></a:tc><a:tc hMerge=\"true\"/></a:tr><a:tr><a:tc vMerge=\"1\"/><a:tc><a:txBody><a:p>"
        "<a:pPr><a:buChar char=\"-\"/></a:pPr><a:r><a:t>x</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl>"
        "</a:graphicData></a:graphic></p:graphicFrame>");
    ASSERT_EQ(shapes.size(), 1u);
    const auto& rows = *shapes[0].content.table();
    ASSERT_EQ(rows.size(), 2u);
    // The first row has three a:tc elements. The one with hMerge="1" is left out together with its
    // text "gone", and the gridSpan of the wide cell adds no extra cells.
    EXPECT_EQ(rows[0].cells.size(), 2u);  // hMerge="true" stays
    // Paragraphs in a cell are joined by a newline and cells by a tab. The tab at the end comes
    // from the second cell, which is kept but has no text.
    EXPECT_EQ(rows[0].text, "wide\ncell\t");
    EXPECT_EQ(rows[0].token_count, 2u);
    // The vMerge="1" cell is left out, so "x" moves to index 0 although it stands in the second
    // column.
    ASSERT_EQ(rows[1].cells.size(), 1u);
    EXPECT_TRUE(rows[1].cells[0][0].bulleted);
    // The shape gathers the ids of all its rows: wide, cell and x.
    EXPECT_EQ(shapes[0].token_ids.size(), 3u);
}

TEST(SlideShapes, AlternateContentTakesTheChoiceElseTheFallback) {
    const auto shapes =
        read_tree("<mc:AlternateContent><mc:Choice Requires=\"p14\">" + sp(3, "Choice", {"chosen"}) +
                  "</mc:Choice><mc:Fallback>" + sp(4, "Fallback", {"fallback"}) +
                  "</mc:Fallback></mc:AlternateContent>" + "<mc:AlternateContent><mc:Fallback>" +
                  sp(5, "Only", {"only fallback"}) + "</mc:Fallback></mc:AlternateContent>" + "<mc:AlternateContent/>");
    // The first block gives its choice and drops the fallback, the second has only a fallback and
    // uses it, and the empty third gives nothing. Taking both branches would show the same content
    // twice.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].name, "Choice");
    EXPECT_EQ(shapes[1].name, "Only");

    // The same rule holds for runs inside a paragraph, here with a choice that has no Requires
    // attribute.
    const SlideParagraph runs = paragraph_of(
        "<mc:AlternateContent><mc:Choice><a:r><a:t>new</a:t></a:r></mc:Choice><mc:Fallback><a:r><a:t>old</a:t></a:r>"
        "</mc:Fallback></mc:AlternateContent>");
    EXPECT_EQ(paragraph_display_text(runs), "new");
}

TEST(SlideShapes, GroupsPrefixTheKeysOfTheirShapes) {
    const auto shapes = read_tree(grp(2, "Outer", grp(5, "Inner", sp(9, "Leaf", {"deep"})) + sp(3, "Side", {"near"})) +
                                  sp(4, "Top", {"top"}));
    ASSERT_EQ(shapes.size(), 3u);
    // Each enclosing group adds its name, "#" and its id, from the outermost inwards, and the
    // shape's own id ends the key. The name field uses the same prefix but ends in the shape's
    // name.
    EXPECT_EQ(shapes[0].key, "Outer#2/Inner#5/9");
    EXPECT_EQ(shapes[0].name, "Outer#2/Inner#5/Leaf");
    // "Side" follows the inner group, so that group's prefix must be gone again by then.
    EXPECT_EQ(shapes[1].key, "Outer#2/3");
    EXPECT_EQ(shapes[2].key, "4");
}

TEST(SlideShapes, FormattingKeysCountOnlyTheirAttributes) {
    auto style_of = [](const std::string& rpr) {
        return paragraph_of("<a:r>" + rpr + "<a:t>w</a:t></a:r>").tokens.front().style;
    };
    // Zero means no formatting that counts. Language and the dirty flag leave the key at zero, so
    // a run that differs only in these compares as equal.
    EXPECT_EQ(style_of(""), 0u);
    EXPECT_EQ(style_of("<a:rPr lang=\"en-GB\" dirty=\"0\"/>"), 0u);
    // An explicit b="0" is not the same as b="1", so the key depends on the attribute's value and
    // not just on its presence.
    EXPECT_NE(style_of("<a:rPr b=\"1\"/>"), style_of("<a:rPr b=\"0\"/>"));
    EXPECT_EQ(style_of("<a:rPr b=\"1\" lang=\"en-GB\"/>"), style_of("<a:rPr lang=\"fr-FR\" b=\"1\"/>"));
    EXPECT_NE(style_of("<a:rPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr>"),
              style_of("<a:rPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:rPr>"));
    // A child element that does not count leaves the key at zero, as if there were no formatting
    // at all.
    EXPECT_EQ(style_of("<a:rPr><a:effectLst/></a:rPr>"), 0u);

    EXPECT_EQ(paragraph_of("<a:r><a:t>w</a:t></a:r>").properties_key, 0u);
    // An empty a:pPr already gives a key other than zero, so it differs from a paragraph without
    // one. The checks after this compare with that value: bullet colour and size leave it
    // unchanged, a level changes it.
    const auto empty = paragraph_of("<a:pPr/><a:r><a:t>w</a:t></a:r>").properties_key;
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(paragraph_of("<a:pPr><a:buClr/><a:buSzPct val=\"1\"/></a:pPr><a:r><a:t>w</a:t></a:r>").properties_key,
              empty);
    EXPECT_NE(paragraph_of("<a:pPr lvl=\"1\"/><a:r><a:t>w</a:t></a:r>").properties_key, empty);
}

// Builds "<p:grpSp>…" nested `depth` times around one shape, without recursion.
std::string nested_groups(std::size_t depth, bool shape_per_level) {
    // Only the opening part of a group; the closing tags are added in a second loop once the
    // innermost shape is in place.
    std::string open = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"7\" name=\"G\"/></p:nvGrpSpPr>";
    std::string level_shape = shape_per_level ? sp(8, "S", {"level"}) : "";
    std::string xml;
    // Reserves the full size in advance so that a string of many thousand levels does not grow
    // step by step. The 12 leaves room for each closing tag, which has ten characters.
    xml.reserve(depth * (open.size() + level_shape.size() + 12) + 200);
    for (std::size_t i = 0; i < depth; ++i) xml += open + level_shape;
    xml += sp(9, "Leaf", {"bottom"});
    for (std::size_t i = 0; i < depth; ++i) xml += "</p:grpSp>";
    return xml;
}

TEST(SlideShapes, DeeplyNestedGroupsDoNotExhaustStackOrMemory) {
    // At this depth a reader that called itself once for each group could run out of stack.
    const auto deep = read_tree(nested_groups(100'000, false));
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(paragraph_texts(deep[0]), std::vector<std::string>{"bottom"});
    // Unfolded, the prefix alone would be "G#7/" 100,000 times, or 400,000 characters. The shape's
    // own id still follows the digest in plain form.
    EXPECT_LT(deep[0].key.size(), 1100u);  // long prefixes are folded into a digest
    EXPECT_TRUE(deep[0].key.ends_with("/9"));

    // A shape on every level: keys stay short, and equal trees give equal keys.
    const auto wide = read_tree(nested_groups(20'000, true));
    // One shape for each level and the leaf at the bottom. With full prefixes of four characters a
    // level the keys would take about 800 million characters together, which is why their length
    // has to be bounded.
    ASSERT_EQ(wide.size(), 20'001u);
    std::size_t longest = 0;
    for (const SlideShape& shape : wide) longest = std::max(longest, shape.key.size());
    EXPECT_LT(longest, 1100u);
    // Shape 3 sits inside four groups, and a prefix this short is still written out in full.
    EXPECT_EQ(wide[3].key, "G#7/G#7/G#7/G#7/8");
    const auto again = read_tree(nested_groups(20'000, true));
    // The digest must depend only on the tree, so that a shape gets the same key when the same
    // content is read again.
    EXPECT_EQ(again.back().key, wide.back().key);
    // Both shapes have id 8 and only the number of groups above them differs. Folded keys must
    // still tell them apart.
    EXPECT_NE(wide[19'000].key, wide[18'000].key);
}

}  // namespace
}  // namespace vantorel
