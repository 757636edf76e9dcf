// Comparing presentations: paragraphs, shapes, tables, slides, moves, names, summary.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/pptx/slide_blocks.h"
#include "engine/pptx/slide_comparison.h"
#include "engine/redline/options.h"
#include "helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Plain paragraphs in the order given, one per string. An empty string gives an empty paragraph,
// not none.
std::vector<SlideParagraph> paragraphs(const std::vector<std::string>& texts) {
    std::vector<SlideParagraph> out;
    for (const std::string& text : texts) out.push_back(text_paragraph(text));
    return out;
}

std::vector<std::string> compared(const std::vector<SlideParagraph>& original,
                                  const std::vector<SlideParagraph>& revised, bool track_formatting = true) {
    // Gives the result as one line per paragraph. The sign after P is the paragraph's own mark and
    // the sign in each bracket that of a run: = kept, + inserted, - deleted. So "P= [=The
    // ][+dog][-cat]" is a kept paragraph with one word replaced.
    std::vector<DisplayBlock> blocks;
    compare_paragraphs(track_formatting, original, revised, blocks);
    return block_lines(blocks);
}

// The first field is printed when a case fails; the last holds the expected lines in order.
struct ParagraphCase {
    const char* what;
    std::vector<std::string> original;
    std::vector<std::string> revised;
    std::vector<std::string> blocks;
};

TEST(CompareParagraphs, TableOfCases) {
    // Several rows make sense only side by side. In "a, b" the comma and space lie between two
    // changes and join them into one replacement, while the full stop of "old." has no change
    // after it and stays. One paragraph against one pairs even with no word in common; one against
    // two does not, and the revised ones then come first. Inside a shape a paragraph that changed
    // places is shown as deleted and inserted, since moves are told for slides.
    const std::vector<ParagraphCase> cases = {
        {"identical",
         {"Hello big world", "Second line here"},
         {"Hello big world", "Second line here"},
         {"P= [=Hello big world]", "P= [=Second line here]"}},
        {"one word replaced", {"The cat sat"}, {"The dog sat"}, {"P= [=The ][+dog][-cat][= sat]"}},
        {"punctuation between changes is absorbed", {"a, b"}, {"x, y"}, {"P= [+x, y][-a, b]"}},
        {"a word between changes is kept", {"a b c"}, {"x b y"}, {"P= [+x][-a][= b ][+y][-c]"}},
        {"trailing punctuation is never absorbed", {"old."}, {"new."}, {"P= [+new][-old][=.]"}},
        {"equal counts pair whatever the similarity",
         {"Completely different words"},
         {"Nothing alike here"},
         {"P= [+Nothing alike here][-Completely different words]"}},
        {"unpaired revised before unpaired original",
         {"alpha beta gamma"},
         {"one two three", "four five six"},
         {"P+ [+one two three]", "P+ [+four five six]", "P- [-alpha beta gamma]"}},
        {"short identical paragraphs pair by similarity", {"Q3 results"}, {"Q3 results"}, {"P= [=Q3 results]"}},
        {"white space amounts anchor but show",
         {"one two three"},
         {"one  two three"},
         {"P= [=one][+  ][- ][=two three]"}},
        {"a paragraph that moved within a shape",
         {"first long para", "second long para", "third long para"},
         {"second long para", "third long para", "first long para"},
         {"P- [-first long para]", "P= [=second long para]", "P= [=third long para]", "P+ [+first long para]"}},
        {"empty original", {}, {"new one", "new two"}, {"P+ [+new one]", "P+ [+new two]"}},
        {"empty revised", {"old one"}, {}, {"P- [-old one]"}},
        {"both empty", {}, {}, {}},
        {"empty paragraphs pair", {""}, {""}, {"P= "}},
    };
    // The reason is printed with a failure, as the lines alone would not tell which row it was.
    for (const ParagraphCase& c : cases)
        EXPECT_THAT(compared(paragraphs(c.original), paragraphs(c.revised)), ElementsAreArray(c.blocks)) << c.what;
}

TEST(CompareParagraphs, ObjectsCompareByTheirKeys) {
    const std::vector<SlideParagraph> same{object_paragraph("[image]", "[image:1]")};
    // Both sides read "[image]", so the result depends on the second text, the key: equal keys
    // leave the object unchanged.
    EXPECT_THAT(compared(same, same), ElementsAre("P= [=[image]]"));
    const std::vector<SlideParagraph> other{object_paragraph("[image]", "[image:2]")};
    // With different keys the object is replaced, although the deleted and the inserted run look
    // the same to the reader.
    EXPECT_THAT(compared(same, other), ElementsAre("P= [+[image]][-[image]]"));
    const std::vector<SlideParagraph> punctuation = paragraphs({"..."});
    // Paragraphs without a single word still pair, and their punctuation is shown as replaced.
    EXPECT_THAT(compared(punctuation, paragraphs({"!!"})), ElementsAre("P= [+!!][-...]"));
}

TEST(CompareParagraphs, FormattingIsMarkedOnlyWhenTracked) {
    const std::vector<SlideParagraph> plain{paragraph_of("<a:r><a:t>a bold word</a:t></a:r>")};
    // The words are the same as in the plain paragraph, so whatever is marked comes from
    // formatting: the centring belongs to the paragraph, the bold to one word and to the space
    // after it. That space is a run of its own, to show that white space is not marked for its
    // formatting.
    const std::vector<SlideParagraph> bold{paragraph_of(
        "<a:pPr algn=\"ctr\"/><a:r><a:t xml:space=\"preserve\">a </a:t></a:r><a:r><a:rPr b=\"1\"/><a:t>bold</a:t></a:r>"
        "<a:r><a:rPr b=\"1\"/><a:t xml:space=\"preserve\"> </a:t></a:r><a:r><a:t>word</a:t></a:r>")};
    std::vector<DisplayBlock> blocks;
    compare_paragraphs(true, plain, bold, blocks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(runs_text(*blocks[0].paragraph()), "[=a ][=*bold][= word]");  // the bold space is not flagged
    // The star in the expected text stands for changed formatting on a run; the alignment is
    // reported apart from it, on the paragraph.
    EXPECT_TRUE(blocks[0].paragraph()->properties_changed);
    // Results are added to the end of the vector, so it has to be emptied before it is used again.
    blocks.clear();
    // Without tracking, the text also comes back as one run, since there is no difference left to
    // split it at.
    compare_paragraphs(false, plain, bold, blocks);
    EXPECT_EQ(runs_text(*blocks[0].paragraph()), "[=a bold word]");
    EXPECT_FALSE(blocks[0].paragraph()->properties_changed);
}

TEST(CompareParagraphs, TheRevisedParagraphDecidesTitleAndBullet) {
    SlideParagraph title = text_paragraph("Heading text");
    title.is_title = true;
    SlideParagraph bullet = text_paragraph("Heading text");
    bullet.bulleted = true;
    std::vector<DisplayBlock> blocks;
    // The two calls fill one vector: the first pairs a bullet with a title, the second has no
    // original at all. Block 0 is therefore the pair and block 1 the inserted bullet.
    compare_paragraphs(true, {bullet}, {title}, blocks);
    compare_paragraphs(true, {}, {bullet}, blocks);
    EXPECT_EQ(blocks[0].paragraph()->style_id, "Heading2");
    EXPECT_FALSE(blocks[0].paragraph()->has_numbering);
    EXPECT_EQ(blocks[1].paragraph()->style_id, std::nullopt);
    EXPECT_TRUE(blocks[1].paragraph()->has_numbering);
    EXPECT_EQ(blocks[1].paragraph()->mark, RevisionMark::Inserted);
}

// ---- Whole presentations ----

PresentationComparison compare_decks(const std::vector<std::string>& original, const std::vector<std::string>& revised,
                                     bool track_formatting = true) {
    // The decks are built from slide XML, one string per slide. A failed comparison is reported
    // here and an empty result returned, so the calling test goes on with its own checks; ASSERT
    // cannot be used in a function that returns a value.
    CompareOptions options;
    options.track_formatting = track_formatting;
    auto result = compare_presentations(deck(original), deck(revised), options);
    EXPECT_TRUE(result) << (result ? "" : result.error().to_string());
    return result ? std::move(*result) : PresentationComparison{};
}

// A slide with a title and one body paragraph of at least three words.
std::string titled(const std::string& title, const std::string& body, const std::string& root = "") {
    // An empty title leaves the title shape out altogether, which makes the slide nameless in the
    // results. The last argument puts attributes on the slide's root, such as the one that hides
    // it.
    return slide_xml((title.empty() ? "" : title_sp(title)) + sp(3, "Body", {body}, "type=\"body\" idx=\"1\""), root);
}

// Without a title the story names stay bare, as in "Slide 1", which keeps expectations about order
// short.
std::string untitled(const std::string& body) { return slide_xml(sp(3, "Text", {body})); }

const Story& story_named(const PresentationComparison& c, const std::string& name) {
    // Returns a reference into the comparison, which must outlive its use. When no name fits, the
    // failure is recorded and a static empty story returned, so the reference stays valid.
    for (const Story& story : c.document.stories)
        if (story.name == name) return story;
    ADD_FAILURE() << "no story " << name;
    static const Story none;
    return none;
}

TEST(CompareSlides, ReorderedSlidesBecomeOneMove) {
    const auto a = untitled("alpha slide words"), b = untitled("beta slide words"), c = untitled("gamma slide words");
    const auto result = compare_decks({a, b, c}, {a, c, b});
    const auto names = story_names(result.document.stories);
    // Which of B and C stays anchored is the diff's choice; either way one slide moves.
    const std::vector<std::string> c_kept{"Slide 1", "Original slide 2 (moved to slide 3)", "Slide 2",
                                          "Slide 3 (moved from slide 2)"};
    const std::vector<std::string> b_kept{"Slide 1", "Slide 2 (moved from slide 3)", "Slide 3",
                                          "Original slide 3 (moved to slide 2)"};
    EXPECT_TRUE(names == c_kept || names == b_kept) << ::testing::PrintToString(names);
    // One slide that moved counts once, although it appears in two stories, at its old place and
    // at its new one.
    EXPECT_EQ(result.summary.moves, 1u);
    EXPECT_EQ(result.summary.insertions + result.summary.deletions, 0u);
    ASSERT_EQ(result.summary.changes.size(), 1u);
    EXPECT_EQ(result.summary.changes[0].kind, ChangeKind::Move);
    // Both stories of the move are marked throughout: < where the slide left and > where it
    // arrived, on the paragraph as well as on its first run.
    for (const Story& story : result.document.stories)
        for (const std::string& line : block_lines(story.blocks)) {
            if (story.name.find("moved to") != std::string::npos) {
                EXPECT_TRUE(line.starts_with("P< [<")) << line;
            }
            if (story.name.find("moved from") != std::string::npos) {
                EXPECT_TRUE(line.starts_with("P> [>")) << line;
            }
        }
}

TEST(CompareSlides, NamesFollowStepsMarksAndTitles) {
    // At 100 characters the title is longer than a story name shows, so the name below ends after
    // 79 of them with an ellipsis.
    const std::string long_title(100, 'x');
    // Gives each kind of name a slide of its own: kept, moved, inserted and deleted, with and
    // without title, hidden and shown. The moved slide is hidden only in the revised deck, so
    // "(hidden)" must appear at its new place and not at its old one.
    const auto result = compare_decks(
        {titled("Intro", "the opening words"), titled("", "to be removed now"),
         titled("Risks", "market and supply risks"), titled("Risks two", "more supply risks"),
         titled("Quarterly results", "numbers went up", "show=\"1\""), titled("End", "thank you all")},
        {titled("Intro", "the opening words"), titled("Quarterly results", "numbers went up", "show=\"0\""),
         titled(long_title, "brand new slide"), titled("Risks", "market and supply risks"),
         titled("Risks two", "more supply risks"), titled("End", "thank you all"),
         titled("Backup", "extra slide words", "show=\"0\"")});
    // Kept, inserted and arriving slides bear their revised number. Deleted and departing ones
    // bear their original number and the word "Original", and stand where they stood among their
    // old neighbours: slide 2 before "Risks", slide 5 before "End". The deleted slide has no
    // title, so nothing follows its name.
    EXPECT_THAT(
        story_names(result.document.stories),
        ElementsAre("Slide 1: Intro", "Slide 2 (moved from slide 5) (hidden): Quarterly results",
                    "Slide 3 (inserted): " + std::string(79, 'x') + "\u2026", "Original slide 2 (deleted)",
                    "Slide 4: Risks", "Slide 5: Risks two", "Original slide 5 (moved to slide 2): Quarterly results",
                    "Slide 6: End", "Slide 7 (inserted) (hidden): Backup"));
    EXPECT_THAT(block_lines(story_named(result, "Original slide 2 (deleted)").blocks),
                ElementsAre("P- [-to be removed now]"));
}

TEST(CompareSlides, NotesStoriesFollowTheirSlide) {
    Package original = deck({titled("Quarterly results", "numbers went up")});
    Package revised = deck({titled("Quarterly results", "numbers went up"), titled("Extra", "an added slide")});
    // The same notes text is used on both sides, so the notes of slide 1 are unchanged and still
    // get a story.
    const std::string notes = fmt::format("<p:notes {}><p:cSld><p:spTree>{}</p:spTree></p:cSld></p:notes>", k_ns,
                                          sp(3, "N", {"Say it loud"}, "type=\"body\""));
    // Slide and notes are tied by a relationship part, so both parts must be put into the package
    // for the notes to be found.
    for (Package* package : {&original, &revised}) {
        put(*package, "ppt/slides/_rels/slide1.xml.rels",
            relationships_xml(relationship("r1", "notesSlide", "../notesSlides/notes1.xml")));
        put(*package, "ppt/notesSlides/notes1.xml", notes);
    }
    // The added slide points to the same notes part as slide 1. Its notes must nonetheless be
    // shown as inserted, because they follow their slide and not the part they are stored in.
    put(revised, "ppt/slides/_rels/slide2.xml.rels",
        relationships_xml(relationship("r1", "notesSlide", "../notesSlides/notes1.xml")));
    auto result = compare_presentations(original, revised, CompareOptions{});
    ASSERT_TRUE(result);
    EXPECT_THAT(story_names(result->document.stories),
                ElementsAre("Slide 1: Quarterly results", "Notes of slide 1: Quarterly results",
                            "Slide 2 (inserted): Extra", "Notes of slide 2 (inserted): Extra"));
    EXPECT_EQ(result->document.stories[1].kind, StoryKind::SlideNotes);
    EXPECT_THAT(block_lines(result->document.stories[3].blocks), ElementsAre("P+ [+Say it loud]"));
}

TEST(CompareSlides, GapsPairByPositionOrListRevisedFirst) {
    const auto keep1 = untitled("first kept slide"), keep2 = untitled("last kept slide");
    // One edited slide between unchanged ones pairs however different it is.
    auto result = compare_decks({keep1, untitled("old middle text"), keep2}, {keep1, untitled("zzz yyy xxx"), keep2});
    // Three stories without a suffix mean that the middle slides were paired, though they have no
    // word in common.
    EXPECT_THAT(story_names(result.document.stories), ElementsAre("Slide 1", "Slide 2", "Slide 3"));
    // Two original slides against one revised, none similar: the inserted one first.
    result = compare_decks({keep1, untitled("aaa bbb ccc"), untitled("ddd eee fff"), keep2},
                           {keep1, untitled("ggg hhh iii"), keep2});
    // With unequal numbers and no likeness there is nothing to pair by, so the slides are listed
    // apart, the deleted ones under their original numbers.
    EXPECT_THAT(story_names(result.document.stories),
                ElementsAre("Slide 1", "Slide 2 (inserted)", "Original slide 2 (deleted)", "Original slide 3 (deleted)",
                            "Slide 3"));
    // A slide with fewer than three tokens never moves.
    const auto picture = slide_xml("<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"P\"/></p:nvPicPr></p:pic>");
    // The picture slide is the same on both sides, yet it shows as deleted at the front and
    // inserted at the back: without words there is too little to recognise it by.
    result = compare_decks({picture, keep1, keep2}, {keep1, keep2, picture});
    EXPECT_THAT(story_names(result.document.stories),
                ElementsAre("Original slide 1 (deleted)", "Slide 1", "Slide 2", "Slide 3 (inserted)"));
    // Empty sides.
    result = compare_decks({}, {keep1, keep2});
    // When one side is empty, the slides of the other are listed in their order, as inserted or as
    // deleted.
    EXPECT_THAT(story_names(result.document.stories), ElementsAre("Slide 1 (inserted)", "Slide 2 (inserted)"));
    result = compare_decks({keep1}, {});
    EXPECT_THAT(story_names(result.document.stories), ElementsAre("Original slide 1 (deleted)"));
    result = compare_decks({}, {});
    EXPECT_TRUE(result.document.stories.empty());
    // Two empty decks are no error: there are no stories, and the summary equals a fresh one.
    EXPECT_EQ(result.summary, RedlineSummary{});
}

TEST(CompareSlides, IdenticalAndSimilarMovesPairInOrder) {
    const auto same = untitled("the very same words");
    const auto anchor = untitled("an anchor in between");
    // Three anchors outnumber the two equal slides, so the longest common run goes through the
    // anchors and leaves both equal slides free on either side.
    const auto a1 = untitled("first anchor slide"), a2 = untitled("second anchor slide"),
               a3 = untitled("third anchor slide");
    // Two original and two revised slides with one text, left unpaired by the
    // longer anchored run: the first moves to the first, the second to the second.
    auto result = compare_decks({same, same, a1, a2, a3}, {a1, a2, a3, same, same});
    EXPECT_THAT(story_names(result.document.stories),
                ElementsAre("Original slide 1 (moved to slide 4)", "Original slide 2 (moved to slide 5)", "Slide 1",
                            "Slide 2", "Slide 3", "Slide 4 (moved from slide 1)", "Slide 5 (moved from slide 2)"));
    // Nine of ten words kept (Jaccard 9/11 >= 0.8): a similar move.
    const auto ten = untitled("one two three four five six seven eight nine ten");
    const auto ten_edited = untitled("one two three four five six seven eight nine eleven");
    result = compare_decks({ten, anchor}, {anchor, ten_edited});
    EXPECT_THAT(story_names(result.document.stories),
                ElementsAre("Original slide 1 (moved to slide 2)", "Slide 1", "Slide 2 (moved from slide 1)"));
    EXPECT_EQ(result.summary.moves, 1u);
}

TEST(CompareSlides, AMoveWhoseWordsChangedShowsThemInsideTheMove) {
    const auto anchor = untitled("an anchor in between");
    const auto ten = untitled("one two three four five six seven eight nine ten");
    const auto ten_edited = untitled("one two three four five six seven eight nine eleven");
    const auto result = compare_decks({ten, anchor}, {anchor, ten_edited});
    // Two stories for the move and one for the anchor: an edited move is not also listed as a
    // deleted and an inserted slide.
    ASSERT_EQ(result.document.stories.size(), 3u);
    // The old place shows the slide as it was, whole.
    EXPECT_THAT(block_lines(story_named(result, "Original slide 1 (moved to slide 2)").blocks),
                ElementsAre("P< [<one two three four five six seven eight nine ten]"));
    // The new place: the kept words moved, the changed word replaced within the move.
    const auto lines = block_lines(story_named(result, "Slide 2 (moved from slide 1)").blocks);
    // The new place holds one paragraph in which all three kinds of marks meet. Whether "eleven"
    // or "ten" comes first is left open, so both orders are accepted.
    ASSERT_EQ(lines.size(), 1u);
    // The paragraph mark stays unmarked: the paragraph was not split or joined.
    EXPECT_TRUE(lines[0] == "P= [>one two three four five six seven eight nine ][+eleven][-ten]" ||
                lines[0] == "P= [>one two three four five six seven eight nine ][-ten][+eleven]")
        << lines[0];
    // The edit inside the move is counted beside it. The text at the old place adds nothing to the
    // counts, or there would be a second move or deletion.
    EXPECT_EQ(result.summary.moves, 1u);
    EXPECT_EQ(result.summary.insertions, 1u);
    EXPECT_EQ(result.summary.deletions, 1u);
    // Order is left open here for the same reason. The move's entry holds the kept words alone,
    // without the replaced one and without the space at its end.
    EXPECT_THAT(change_lines(result.summary),
                ::testing::UnorderedElementsAre("insertion: eleven", "deletion: ten",
                                                "move: one two three four five six seven eight nine"));

    // An identical move is still shown whole, as one mark.
    const auto same = compare_decks({ten, anchor}, {anchor, ten});
    // With no edited word the paragraph mark is marked as moved too, unlike in the edited move
    // above.
    EXPECT_THAT(block_lines(story_named(same, "Slide 2 (moved from slide 1)").blocks),
                ElementsAre("P> [>one two three four five six seven eight nine ten]"));
    EXPECT_EQ(same.summary.insertions + same.summary.deletions, 0u);
}

TEST(CompareSlides, VeryLargeGapsSkipTheSimilarityTable) {
    // Slides made without content give the diff nothing to anchor on, so both calls compare one
    // gap holding the whole deck.
    std::vector<Slide> original(2001), revised(2001);
    DisplayDocument document = compare_slides(original, revised, true);
    // Equal numbers pair by position, which gives one story for each of the 2001 pairs.
    ASSERT_EQ(document.stories.size(), 2001u);
    EXPECT_EQ(document.stories[2000].name, "Slide 2001");
    // One slide less on the revised side ends the pairing by position. Nothing is paired then, and
    // the stories number 2000 inserted plus 2001 deleted, 4001 in all.
    revised.pop_back();
    document = compare_slides(original, revised, true);
    ASSERT_EQ(document.stories.size(), 4001u);
    EXPECT_EQ(document.stories[0].name, "Slide 1 (inserted)");
    // The inserted slides fill places 0 to 1999, so the first deleted one stands at 2000.
    EXPECT_EQ(document.stories[2000].name, "Original slide 1 (deleted)");
}

// ---- Shapes and tables of a slide pair ----

std::vector<std::string> pair_lines(const std::string& original_shapes, const std::string& revised_shapes) {
    // One slide against one always forms a pair, so the lines show what happens between shapes.
    // The count of stories is checked first, because a second story would mean the slides were not
    // paired.
    const auto result = compare_decks({slide_xml(original_shapes)}, {slide_xml(revised_shapes)});
    EXPECT_EQ(result.document.stories.size(), 1u);
    return result.document.stories.empty() ? std::vector<std::string>{}
                                           : block_lines(result.document.stories[0].blocks);
}

TEST(CompareSlidePair, ShapesPairAndRemovedShapesStayWhereTheyWere) {
    // X and Y share no word, so the similarity pass leaves them apart.
    const auto a = sp(3, "A", {"alpha shape text"}), x = sp(4, "X", {"gone entirely now"}),
               b = sp(5, "B", {"beta shape text"}), y = sp(6, "Y", {"fresh content arrives"});
    // The removed shape is shown between its old neighbours, while the new one stands at its place
    // in the revised slide.
    EXPECT_THAT(pair_lines(a + x + b, a + b + y), ElementsAre("P= [=alpha shape text]", "P- [-gone entirely now]",
                                                              "P= [=beta shape text]", "P+ [+fresh content arrives]"));
    // A removed shape with nothing before it goes to the very front.
    EXPECT_THAT(pair_lines(x + a, a), ElementsAre("P- [-gone entirely now]", "P= [=alpha shape text]"));
    // Two shapes against two stay apart when no words are shared. Unlike paragraphs and slides,
    // shapes are not paired just because their numbers agree.
    EXPECT_THAT(pair_lines(a + b, x + y), ElementsAre("P+ [+gone entirely now]", "P+ [+fresh content arrives]",
                                                      "P- [-alpha shape text]", "P- [-beta shape text]"));
    // Similar shapes under other identities still pair by their words.
    EXPECT_THAT(pair_lines(sp(4, "X", {"removed shape text"}), sp(6, "Y", {"added shape text"})),
                ElementsAre("P= [+added][-removed][= shape text]"));
}

TEST(CompareSlidePair, PlaceholdersIdentityAndSimilarityPair) {
    // Same placeholders pair however different the text.
    EXPECT_THAT(pair_lines(sp(2, "T", {"Old"}, "type=\"title\"") + sp(3, "B", {"one"}, "idx=\"1\""),
                           sp(7, "T2", {"New"}, "type=\"title\"") + sp(8, "B2", {"two"}, "idx=\"1\"")),
                ElementsAre("P= [+New][-Old]", "P= [+two][-one]"));
    // A renamed shape is not paired by identity, but by its text.
    EXPECT_THAT(pair_lines(sp(3, "Before", {"same text in it"}), sp(3, "After", {"same text in it"})),
                ElementsAre("P= [=same text in it]"));
    // A text shape and a table with one placeholder key stay apart.
    const auto table =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"T\"/><p:nvPr><p:ph idx=\"1\"/>"
        "</p:nvPr></p:nvGraphicFramePr><a:graphic><a:graphicData><a:tbl><a:tr><a:tc><a:txBody><a:p><a:r>"
        "<a:t>cell</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic>"
        "</p:graphicFrame>";
    // Placeholder and word agree, yet the kinds differ. The revised table is listed first as
    // inserted, then the old text as deleted.
    EXPECT_THAT(pair_lines(sp(3, "B", {"cell"}, "idx=\"1\""), std::string(table)),
                ElementsAre("T", "  R+ |= [+cell]", "P- [-cell]"));
}

TEST(CompareSlidePair, TableRowsAndCells) {
    // Both tables have the same frame number, so they are compared with each other row by row
    // instead of being replaced.
    const auto before = table_frame(4, {{"Region name here", "x"}, {"North", "100"}, {"Total of all", "y"}});
    const auto after = table_frame(4, {{"Region name here", "x"}, {"North", "120", "new"}, {"Total of all", "y"}});
    // The middle row stays a kept row: the number is replaced inside its cell, and the extra cell
    // is marked as inserted by itself. In these lines R begins a row and | a cell, each followed
    // by its mark.
    EXPECT_THAT(pair_lines(before, after),
                ElementsAre("T", "  R= |= [=Region name here] |= [=x]", "  R= |= [=North] |= [+120][-100] |+ [+new]",
                            "  R= |= [=Total of all] |= [=y]"));
    const auto added =
        table_frame(4, {{"Region name here", "x"}, {"North", "100"}, {"South", "80"}, {"Total of all", "y"}});
    // A new row is marked as inserted together with its text, and the rows around it still find
    // their partners.
    EXPECT_THAT(pair_lines(before, added),
                ElementsAre("T", "  R= |= [=Region name here] |= [=x]", "  R= |= [=North] |= [=100]",
                            "  R+ |= [+South] |= [+80]", "  R= |= [=Total of all] |= [=y]"));
}

// ---- Summary ----

TEST(PresentationSummary, CountsRunsAndMoves) {
    // An unchanged slide still has a story but adds nothing to the summary, which must equal a
    // fresh one in each of its counts.
    auto result = compare_decks({titled("Same", "nothing changes here")}, {titled("Same", "nothing changes here")});
    EXPECT_EQ(result.summary, RedlineSummary{});

    result = compare_decks({titled("Gone", "first of three") + "", untitled("stay here please")},
                           {untitled("stay here please")});
    // A deleted slide counts by paragraphs: its title and its body give one deletion each.
    EXPECT_THAT(change_lines(result.summary), ElementsAre("deletion: Gone", "deletion: first of three"));
    EXPECT_EQ(result.summary.deletions, 2u);

    result = compare_decks({titled("Pet", "The cat sat")}, {titled("Pet", "The dog sat")});
    // The replaced word gives two entries, the insertion first, and the unchanged title gives
    // none.
    EXPECT_THAT(change_lines(result.summary), ElementsAre("insertion: dog", "deletion: cat"));
    EXPECT_EQ(result.summary.insertions, 1u);

    // The short words added to this text below bring the slide to three tokens, enough for it to
    // count as a move.
    const std::string long_text(250, 'w');
    const auto a1 = untitled("first anchor slide"), a2 = untitled("second anchor slide"),
               a3 = untitled("third anchor slide");
    result = compare_decks({titled("Moved", "two   paragraphs\there"), untitled(long_text + " a b"), a1, a2, a3},
                           {a1, a2, a3, titled("Moved", "two   paragraphs\there"), untitled(long_text + " a b")});
    // A moved slide gives one entry for all its paragraphs, joined by spaces, whereas a deleted
    // one gives an entry for each. Runs of spaces and the tab shrink to one space, and long text
    // is cut to 200 characters, the last being the ellipsis.
    EXPECT_THAT(change_lines(result.summary),
                ElementsAre("move: Moved two paragraphs here", "move: " + std::string(199, 'w') + "\u2026"));
    EXPECT_EQ(result.summary.moves, 2u);

    result = compare_decks({slide_xml(sp(3, "B", {"plain words here"}))},
                           {slide_xml("<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"B\"/></p:nvSpPr><p:txBody><a:p>"
                                      "<a:pPr algn=\"r\"/><a:r><a:t xml:space=\"preserve\">plain </a:t></a:r><a:r>"
                                      "<a:rPr i=\"1\"/><a:t>words</a:t></a:r><a:r><a:t xml:space=\"preserve\"> here"
                                      "</a:t></a:r></a:p></p:txBody></p:sp>")});
    // The paragraph's alignment changed, and one word's formatting.
    EXPECT_THAT(change_lines(result.summary), ElementsAre("formatting: plain words here", "formatting: words"));
    const auto untracked = compare_decks({slide_xml(sp(3, "B", {"plain words here"}))},
                                         {slide_xml(sp(3, "B", {"plain words here"}))}, false);
    EXPECT_EQ(untracked.summary.formatting_changes, 0u);
}

// ---- Pieces of stories ----

TEST(SlideStories, TruncationNamesAndNotesLabels) {
    // The limit includes the ellipsis: 80 characters fit into 80, while 81 become 79 and the
    // ellipsis.
    EXPECT_EQ(truncate_chars(std::string(80, 'a'), 80), std::string(80, 'a'));
    EXPECT_EQ(truncate_chars(std::string(81, 'a'), 80), std::string(79, 'a') + "\u2026");
    // Each letter here takes two bytes, so the test would fail if bytes were counted or a letter
    // cut in half.
    EXPECT_EQ(truncate_chars("\u00e9\u00e9\u00e9", 2), "\u00e9\u2026");

    Slide slide;
    slide.hidden = true;
    // Without a title the name ends after the marks, with no colon left hanging.
    EXPECT_EQ(slide_story_name(slide, "Slide 2", ""), "Slide 2 (hidden)");
    slide.title = "X";
    EXPECT_EQ(slide_story_name(slide, "Slide 2", ""), "Slide 2 (hidden): X");
    slide.title = std::string(100, 't');
    // The step comes before "(hidden)" and the title last. Only the title is shortened, so the
    // number and the marks survive however long it is.
    EXPECT_EQ(slide_story_name(slide, "Slide 2", " (inserted)"),
              "Slide 2 (inserted) (hidden): " + std::string(79, 't') + "\u2026");

    std::vector<Story> stories;
    // Notes without blocks add no story, so slides without notes leave no empty heading behind.
    push_notes_story(stories, "\u00c9tude", {});
    EXPECT_TRUE(stories.empty());
    // The label follows "Notes of" in the middle of a phrase, so its first letter becomes small,
    // and that must work beyond ASCII too.
    push_notes_story(stories, "\u00c9tude", marked_blocks(paragraphs({"n"}), RevisionMark::None));
    push_notes_story(stories, "Slide 3", marked_blocks(paragraphs({"n"}), RevisionMark::None));
    EXPECT_THAT(story_names(stories), ElementsAre("Notes of \u00e9tude", "Notes of slide 3"));
}

TEST(SlideStories, MarkedBlocksCarryTheirMarkThroughout) {
    const DisplayParagraph block = paragraph_preview_block(
        paragraph_of("<a:r><a:t>Hello</a:t></a:r><a:br/><a:r><a:t>world</a:t></a:r>"), RevisionMark::Deleted);
    // The line break becomes a newline character inside the text, and the equally formatted pieces
    // around it form a single run.
    EXPECT_EQ(runs_text(block), "[-Hello\nworld]");
    EXPECT_EQ(block.mark, RevisionMark::Deleted);
    // An empty paragraph has no run to carry the mark, so the mark on the paragraph is all that
    // shows it was inserted.
    const DisplayParagraph empty = paragraph_preview_block(paragraph_of(""), RevisionMark::Inserted);
    EXPECT_TRUE(empty.runs.empty());
    EXPECT_EQ(empty.mark, RevisionMark::Inserted);
    EXPECT_TRUE(marked_blocks({}, RevisionMark::Inserted).empty());

    auto slides = read_presentation(deck({slide_xml(table_frame(4, {{"a", "b"}}))}));
    ASSERT_TRUE(slides);
    std::vector<Story> stories;
    push_whole_slide_stories(stories, (*slides)[0], "Original slide 1 (deleted)", RevisionMark::Deleted);
    ASSERT_EQ(stories.size(), 1u);
    // The mark reaches the row and the text in its cells, while the cells themselves stay
    // unmarked: it is the row that was deleted.
    EXPECT_THAT(block_lines(stories[0].blocks), ElementsAre("T", "  R- |= [-a] |= [-b]"));
    // This reference points into the stories and ends with them, so it must not be used after they
    // are cleared below.
    const DisplayRow& row = stories[0].blocks[0].table()->rows[0];
    EXPECT_EQ(row.cell_margins, CellMargins{});
    EXPECT_EQ(row.cells[0].grid_span, 1u);

    stories.clear();
    // A slide without content still gets its story, unlike empty notes, so that an inserted blank
    // slide is not lost from the list.
    push_whole_slide_stories(stories, Slide{}, "Slide 1 (inserted)", RevisionMark::Inserted);
    ASSERT_EQ(stories.size(), 1u);
    EXPECT_TRUE(stories[0].blocks.empty());

    const DisplayParagraph title = slide_paragraph_format(true, false);
    EXPECT_EQ(title.style_id, "Heading2");
    EXPECT_EQ(title.mark_style.font, "Times New Roman");
    EXPECT_TRUE(slide_paragraph_format(false, true).has_numbering);
}

TEST(ComparePresentations, ErrorsNameTheSide) {
    Package word;
    // A package with a Word part alone stands in for choosing the wrong kind of file.
    word.parts.push_back({"word/document.xml", "<w:document/>"});
    const Package good = deck({untitled("fine slide here")});
    auto result = compare_presentations(word, good, CompareOptions{});
    ASSERT_FALSE(result);
    // The messages run from the outermost step to the cause: first the side, then what was wrong
    // with it.
    EXPECT_THAT(result.error().messages, ElementsAre("reading the original presentation",
                                                     "not a PowerPoint presentation: missing ppt/presentation.xml"));
    // The slide's XML breaks off inside its first tag, so the deck itself is read and the failure
    // comes from one slide, which the second message names by its part.
    result = compare_presentations(good, deck({"<p:sld"}), CompareOptions{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().messages.front(), "reading the revised presentation");
    EXPECT_EQ(result.error().messages.at(1), "reading ppt/slides/slide1.xml");
    // Both sides are unreadable here; the original is read first, so it is the one reported.
    result = compare_presentations(word, word, CompareOptions{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().messages.front(), "reading the original presentation");
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

using namespace vantorel::testing;

// A slide whose one text shape sits inside `depth` nested groups.
std::string deep_slide(std::size_t depth, const std::string& text) {
    const std::string open = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"7\" name=\"G\"/></p:nvGrpSpPr>";
    std::string shapes;
    // Reserves room once for the opening and closing tags and the one shape between them. At the
    // depth used below the text runs to several megabytes, which would otherwise be copied again
    // and again as it grows.
    shapes.reserve(depth * (open.size() + 11) + 200);
    for (std::size_t i = 0; i < depth; ++i) shapes += open;
    shapes += sp(9, "Leaf", {text});
    // Closes as many groups as were opened, since the XML would not be well formed otherwise.
    for (std::size_t i = 0; i < depth; ++i) shapes += "</p:grpSp>";
    return slide_xml(shapes);
}

TEST(ComparePresentations, DeeplyNestedGroupsCompareLikeFlatShapes) {
    // At 100,000 levels, code that called itself once for each group could run out of stack, so
    // finishing at all is part of what is tested.
    auto result = compare_presentations(deck({deep_slide(100'000, "The cat sat")}),
                                        deck({deep_slide(100'000, "The dog sat")}), CompareOptions{});
    ASSERT_TRUE(result) << result.error().to_string();
    ASSERT_EQ(result->document.stories.size(), 1u);
    // The result is the same as for a shape outside any group: the groups leave no trace in the
    // lines.
    EXPECT_THAT(block_lines(result->document.stories[0].blocks),
                ::testing::ElementsAre("P= [=The ][+dog][-cat][= sat]"));
}

}  // namespace
}  // namespace vantorel
