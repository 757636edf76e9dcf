// Reading a presentation: slide list, titles, notes, hidden slides, errors.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/model/tokens.h"
#include "engine/pptx/slides.h"
#include "helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using ::testing::ElementsAre;

// Builds a notes part around shape markup, with the p:cSld and p:spTree levels the shape tree sits
// under. The shapes are passed as a format argument, so braces inside them are kept as text and
// not read as fields.
std::string notes_xml(const std::string& shapes) {
    return fmt::format("<p:notes {}><p:cSld><p:spTree>{}</p:spTree></p:cSld></p:notes>", k_ns, shapes);
}

// The three packages fail for different reasons and give one message. The first has no
// presentation part, the second is a good deck that also holds word/document.xml, and the third
// has the part under a name in upper case. So a Word main part rules a package out even beside a
// presentation, and part names are matched with their letter case.
TEST(ReadPresentation, RefusesPackagesThatAreNotPresentations) {
    Package word;
    word.parts.push_back({"word/document.xml", "<w:document/>"});
    Package both = deck({slide_xml(title_sp("T"))});
    both.parts.push_back({"word/document.xml", "<w:document/>"});
    Package lower;
    lower.parts.push_back({"PPT/presentation.xml", "<p:presentation/>"});
    for (const Package* package : {&word, &both, &lower}) {
        auto slides = read_presentation(*package);
        ASSERT_FALSE(slides);
        EXPECT_EQ(slides.error().to_string(), "not a PowerPoint presentation: missing ppt/presentation.xml");
    }
}

TEST(ReadPresentation, FollowsTheSlideListAndSkipsWhatDoesNotResolve) {
    Package package = deck({slide_xml(sp(3, "A", {"first"})), slide_xml(sp(3, "B", {"second"}))});
    // Slide 2 first, slide 1 twice; a layout, an external and an unknown id are skipped;
    // the later of two relationships with one id wins.
    put(package, "ppt/presentation.xml",
        fmt::format("<p:presentation {}><p:sldIdLst><p:sldId r:id=\"rId2\"/><p:sldId r:id=\"rId1\"/>"
                    "<p:sldId r:id=\"rId1\"/><p:sldId r:id=\"rL\"/><p:sldId r:id=\"rX\"/><p:sldId r:id=\"rNone\"/>"
                    "<p:sldId/><p:sldId r:id=\"rDup\"/></p:sldIdLst></p:presentation>",
                    k_ns));
    // Targets come in two forms: "slides/slide1.xml" counts from the folder of
    // ppt/presentation.xml, while "/ppt/slides/slide2.xml" counts from the package root. Both must
    // lead to a part under ppt/slides. rNone gets no relationship, so its list entry has nothing
    // to resolve to.
    put(package, "ppt/_rels/presentation.xml.rels",
        relationships_xml(relationship("rId1", "slide", "slides/slide1.xml") +
                          relationship("rId2", "slide", "/ppt/slides/slide2.xml") +
                          relationship("rL", "slideLayout", "slideLayouts/slideLayout1.xml") +
                          relationship("rX", "slide", "http://example.com/s.xml", true) +
                          relationship("rDup", "slide", "slides/slide1.xml") +
                          relationship("rDup", "slide", "slides/slide2.xml")));
    auto text = presentation_text(package);
    ASSERT_TRUE(text) << text.error().to_string();
    // Eight list entries leave four slides: rId2, rId1 twice, and rDup, which ends at slide 2. A
    // skipped entry neither leaves a gap nor fails the read.
    EXPECT_THAT(*text,
                ElementsAre(ElementsAre("second"), ElementsAre("first"), ElementsAre("first"), ElementsAre("second")));
    auto slides = read_presentation(package);
    ASSERT_TRUE(slides);
    // A slide listed twice is read into two equal values, so nothing in a Slide may depend on its
    // position in the list.
    EXPECT_EQ((*slides)[1], (*slides)[2]);
}

TEST(ReadPresentation, EmptyOrMissingSlideListsGiveNoSlides) {
    Package none = deck({});
    // The root element here has no p:sldIdLst at all. That must count as a deck of zero slides, a
    // success with an empty result and not an error.
    put(none, "ppt/presentation.xml", fmt::format("<p:presentation {}/>", k_ns));
    Package empty = deck({});
    for (const Package* package : {&none, &empty}) {
        auto text = presentation_text(*package);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->empty());
    }
}

TEST(ReadPresentation, TitleMovesToTheFrontAndFillsTheTitle) {
    // The first slide has its title last and inside a group, the second a title of spaces, the
    // third and fourth two spellings of the show attribute.
    auto slides = read_presentation(deck({
        slide_xml(sp(3, "Body", {"Body text"}) + grp(4, "G", sp(5, "T", {"  Group  ", "title "}, "type=\"ctrTitle\""))),
        slide_xml(sp(2, "T", {"   "}, "type=\"title\"") + sp(3, "B", {"text"})),
        slide_xml(sp(3, "B", {"no title here"}), "show=\"false\""),
        slide_xml(title_sp("Hidden one"), "show=\"0\""),
    }));
    ASSERT_TRUE(slides) << slides.error().to_string();
    ASSERT_EQ(slides->size(), 4u);
    const Slide& first = (*slides)[0];
    // The title shape is written after the body but comes first in the result, and it keeps the
    // group prefix in its key: group name G, group id 4, shape id 5.
    EXPECT_EQ(first.shapes[0].key, "G#4/5");
    EXPECT_EQ(first.shapes[1].key, "3");
    // The title's two paragraphs, "  Group  " and "title ", lose their outer spaces and are joined
    // by a single one.
    EXPECT_EQ(first.title, "Group title");
    EXPECT_EQ(first.token_count, 4u);
    EXPECT_EQ((*slides)[1].title, std::nullopt);  // white space only: no title
    EXPECT_EQ((*slides)[1].shapes.size(), 2u);    // but the shape stays
    // Of the two spellings only "0" hides the slide; "false" leaves it visible.
    EXPECT_FALSE((*slides)[2].hidden);
    EXPECT_EQ((*slides)[2].title, std::nullopt);
    EXPECT_TRUE((*slides)[3].hidden);
}

TEST(ReadPresentation, NotesComeFromTheFirstNotesRelationshipsBodyPlaceholders) {
    Package package = deck({slide_xml(title_sp("One")), slide_xml(title_sp("Two")), slide_xml(title_sp("Three"))});
    put(package, "ppt/slides/_rels/slide1.xml.rels",
        relationships_xml(relationship("r1", "notesSlide", "../notesSlides/n1.xml") +
                          relationship("r2", "notesSlide", "../notesSlides/n2.xml")));
    put(package, "ppt/slides/_rels/slide2.xml.rels",
        relationships_xml(relationship("r1", "notesSlide", "../notesSlides/broken.xml")));
    put(package, "ppt/slides/_rels/slide3.xml.rels",
        relationships_xml(relationship("r1", "notesSlide", "../notesSlides/n2.xml")));
    // Of these four shapes only the two with a body placeholder give notes: the text shape and the
    // picture. The slide image and the shape without a placeholder are left out.
    put(package, "ppt/notesSlides/n1.xml",
        notes_xml(sp(2, "Image", {"slide image"}, "type=\"sldImg\"") +
                  sp(3, "Notes", {"Say this", "then that"}, "type=\"body\" idx=\"1\"") + sp(4, "Other", {"not notes"}) +
                  "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"P\"/><p:nvPr><p:ph type=\"body\"/></p:nvPr></p:nvPicPr>"
                  "<p:blipFill><a:blip r:embed=\"r9\"/></p:blipFill></p:pic>"));
    put(package, "ppt/notesSlides/n2.xml", notes_xml(sp(3, "Notes", {"second notes"}, "type=\"body\"")));
    put(package, "ppt/notesSlides/broken.xml", "<p:notes");
    auto slides = read_presentation(package);
    ASSERT_TRUE(slides) << slides.error().to_string();
    std::vector<std::string> notes;
    for (const SlideParagraph& paragraph : (*slides)[0].notes) notes.push_back(paragraph_display_text(paragraph));
    EXPECT_THAT(notes, ElementsAre("Say this", "then that", "[image]"));
    EXPECT_EQ((*slides)[0].notes[2].tokens[0].compare_text, "[image]");  // notes pictures are never keyed
    // Notes that cannot be parsed are dropped and the slide is still read, whereas a broken slide
    // part fails the whole read.
    EXPECT_TRUE((*slides)[1].notes.empty());
    EXPECT_EQ((*slides)[2].notes.size(), 1u);
    // One word of title, four words of notes (Say, this, then, that) and one for the picture:
    // notes count towards the slide's total.
    EXPECT_EQ((*slides)[0].token_count, 1u + 4u + 1u);

    auto text = presentation_text(package);
    ASSERT_TRUE(text);
    EXPECT_THAT((*text)[0], ElementsAre("One", "Say this", "then that", "[image]"));
}

TEST(ReadPresentation, SlidePartErrorsNameTheSlide) {
    Package missing = deck({slide_xml(title_sp("One"))});
    put(missing, "ppt/_rels/presentation.xml.rels",
        relationships_xml(relationship("rId1", "slide", "slides/slide3.xml")));
    auto slides = read_presentation(missing);
    ASSERT_FALSE(slides);
    // Messages run from the outer step to the cause, so the slide's part name comes first and the
    // reason follows. The other cases here rely on the same order.
    EXPECT_THAT(slides.error().messages,
                ElementsAre("reading ppt/slides/slide3.xml", "package has no part ppt/slides/slide3.xml"));

    Package broken = deck({slide_xml(title_sp("One")), "<p:sld"});
    slides = read_presentation(broken);
    ASSERT_FALSE(slides);
    EXPECT_EQ(slides.error().messages.front(), "reading ppt/slides/slide2.xml");
    EXPECT_EQ(slides.error().messages.at(1), "cannot parse ppt/slides/slide2.xml");

    Package bad_rels = deck({slide_xml(title_sp("One"))});
    // The slide itself is well formed here. Its relationships part is cut off, which still fails
    // the read and is reported under the slide's name, not under the name of the relationships
    // part.
    put(bad_rels, "ppt/slides/_rels/slide1.xml.rels", "<Relationships");
    slides = read_presentation(bad_rels);
    ASSERT_FALSE(slides);
    EXPECT_EQ(slides.error().messages.front(), "reading ppt/slides/slide1.xml");
}

TEST(ReadPresentation, SlideAggregatesCoverShapesTablesAndNotes) {
    auto slides = read_presentation(deck({slide_xml(title_sp("Title") + table_frame(4, {{"a b", "c"}, {"d"}}))}));
    ASSERT_TRUE(slides);
    const Slide& slide = (*slides)[0];
    // Title, a, b, c and d: a cell with two words counts as two tokens.
    EXPECT_EQ(slide.token_count, 5u);
    EXPECT_TRUE(std::is_sorted(slide.token_ids.begin(), slide.token_ids.end()));
    // The slide's hash is taken over the hashes of its paragraphs, joined by commas in reading
    // order: the title, then the table row by row. Moving a paragraph or changing the separator
    // therefore changes the hash of the slide.
    const std::string hashes =
        fmt::format("{},{},{},{}", text_paragraph("Title").text_hash, text_paragraph("a b").text_hash,
                    text_paragraph("c").text_hash, text_paragraph("d").text_hash);
    EXPECT_EQ(slide.text_hash, hash_text(hashes));
}

}  // namespace
}  // namespace vantorel
