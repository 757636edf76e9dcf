/*
 * Follows a comment's place from a compared document to a stored anchor and back.
 * comment_paragraphs gives the text of one side, original or revised; make_anchor turns a byte
 * range of it into a quote with context, and locate_anchor looks for that quote again, reporting
 * the nearest paragraph when it fails. full_text_range and side_text_offset translate between a
 * side's text and the full text, which holds deleted and inserted runs together. Offsets are bytes
 * throughout.
 */
#include "records/comment_store/anchoring.h"

#include <gtest/gtest.h>

#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

// Puts the blocks in a body story, with further stories behind it, and reads the revised side.
// Paragraphs are numbered on through the stories, so a footnote follows the last body paragraph.
CommentParagraphs revised_of(std::vector<DisplayBlock> blocks, std::vector<Story> more = {}) {
    std::vector<Story> stories{story("Document", StoryKind::Body, std::move(blocks))};
    for (Story& s : more) stories.push_back(std::move(s));
    return comment_paragraphs(document(std::move(stories)), CommentSide::Revised);
}

TEST(CommentParagraphs, EachSideReadsItsOwnRuns) {
    DisplayDocument doc =
        document({story("Document", StoryKind::Body,
                        {para({run("The fee is "), run("100", D), run("120", I), run(" pounds.")}),
                         para({run("Added", I)}, I), table({row({cell({plain("In a cell")})})}), para({}, D)})});
    const CommentParagraphs original = comment_paragraphs(doc, CommentSide::Original);
    const CommentParagraphs revised = comment_paragraphs(doc, CommentSide::Revised);
    // Both sides list all four paragraphs, so one list index means the same paragraph on either;
    // one that a side lacks is marked by having no side_index.
    ASSERT_EQ(original.paragraphs.size(), 4u);
    ASSERT_EQ(revised.paragraphs.size(), 4u);

    EXPECT_EQ(original.paragraphs[0].text, "The fee is 100 pounds.");
    EXPECT_EQ(revised.paragraphs[0].text, "The fee is 120 pounds.");
    // Each span is the start in the side's text, the start in the full text, and the length. The
    // deleted "100" takes bytes 11 to 14 of the full text, so "120" is at 11 on this side but at
    // 14 in full, and the total is 11 + 3 + 3 + 8 = 25.
    EXPECT_EQ(revised.paragraphs[0].runs, (std::vector<RunSpan>{{0, 0, 11}, {11, 14, 3}, {14, 17, 8}}));
    EXPECT_EQ(revised.paragraphs[0].full_length, 25u);

    // A paragraph of inserted runs only is not on the original side; an empty
    // paragraph whose mark was deleted only there.
    EXPECT_EQ(original.paragraphs[1].side_index, std::nullopt);
    EXPECT_EQ(revised.paragraphs[1].side_index, 1u);
    // The table cell is list entry 2 but number 1 on the original side, as the inserted paragraph
    // before it is not counted there.
    EXPECT_EQ(original.paragraphs[2].side_index, 1u);
    EXPECT_EQ(original.paragraphs[3].side_index, 2u);
    EXPECT_EQ(revised.paragraphs[3].side_index, std::nullopt);
}

TEST(CommentParagraphs, ClausesRunOnIntoTheStoriesAfterTheBody) {
    DisplayParagraph heading = plain("Payment");
    // The style marks this paragraph as a heading; its text then names the clause of those after
    // it, until the end of the list here.
    heading.style_id = "Heading1";
    const CommentParagraphs paragraphs =
        revised_of({heading, plain("Due in 30 days.")}, {story("Footnotes", StoryKind::Footnotes, {plain("A note.")})});
    ASSERT_EQ(paragraphs.paragraphs.size(), 3u);
    EXPECT_EQ(paragraphs.paragraphs[1].clause, "Payment");
    EXPECT_EQ(paragraphs.paragraphs[2].clause, "Payment");
}

TEST(MakeAnchor, QuoteWithFortyCharactersOfContextAndWholeCharacters) {
    // Fifty is more than the forty bytes of context kept, so the prefix is seen to be cut.
    const std::string before(50, 'a');
    const CommentParagraphs paragraphs = revised_of({plain("skip"), plain(before + "naïve" + std::string(45, 'z'))});
    // Bytes 50..53 end inside the two-byte "ï": the range widens to it.
    TextAnchor anchor = make_anchor(paragraphs, 1, 50, 53);
    EXPECT_EQ(anchor.quote, "naï");
    EXPECT_EQ(anchor.prefix, std::string(40, 'a'));
    // The range widens to 54, the end of "ï", and the suffix starts there: two bytes of "ve" and
    // 38 of the 45 that follow.
    EXPECT_EQ(anchor.suffix, "ve" + std::string(38, 'z'));
    EXPECT_EQ(anchor.paragraph, 1u);
    // A start inside a character moves back to it.
    EXPECT_EQ(make_anchor(paragraphs, 1, 53, 54).quote, "ï");

    // At the edges of the paragraph the context is empty.
    TextAnchor start = make_anchor(paragraphs, 0, 0, 2);
    EXPECT_EQ(start.prefix, "");
    EXPECT_EQ(start.suffix, "ip");
    // An end past the four bytes of "skip" is taken as the end of the paragraph.
    EXPECT_EQ(make_anchor(paragraphs, 0, 2, 99).suffix, "");
    // There is no paragraph 7, which gives an empty anchor and no error.
    EXPECT_EQ(make_anchor(paragraphs, 7, 0, 1), TextAnchor{});
}

TEST(LocateAnchor, Table) {
    const CommentParagraphs paragraphs = revised_of({
        plain("The Buyer pays the price. Later the Seller pays the price back."),  // 0
        plain("Nothing here."),                                                    // 1
        plain("Either party pays the price."),                                     // 2
        plain("Either party pays the price."),                                     // 3
        para({run("Only inserted words", I)}),                                     // 4
    });
    struct Case {
        const char* what;
        // Paragraph number, quote, prefix and suffix come first. The number only settles ties: a
        // better match of the context wins over it.
        TextAnchor anchor;
        // Paragraph, start, end, and whether the quote was found. In the first case "The Buyer
        // pays the price. " is 26 bytes and "Later the Seller " 17, so the second occurrence is 43
        // to 57. The comparison is exact: "Pay the price" does not match "pays the price", and the
        // range falls back to 0 to 0.
        AnchorMatch expected;
    } cases[] = {
        {"a quote found twice in a paragraph is told apart by its context",
         {0, "pays the price", "Later the Seller ", " back.", ""},
         {0, 43, 57, true}},
        {"the first occurrence, by its own context",
         {0, "pays the price", "The Buyer ", ". Later", ""},
         {0, 10, 24, true}},
        {"equal context: the paragraph nearest the stored number",
         {3, "pays the price", "Either party ", ".", ""},
         {3, 13, 27, true}},
        {"equal score and distance: the leftmost occurrence", {0, "pays the price", "", "", ""}, {0, 10, 24, true}},
        {"a quote whose first word was edited is not found", {2, "Pay the price", "", "", ""}, {2, 0, 0, false}},
        {"an empty quote stands between its prefix and its suffix",
         {0, "", "The Buyer ", "pays", ""},
         {0, 10, 10, true}},
        {"nothing to look for", {3, "", "", "", ""}, {3, 0, 0, false}},
        {"inserted words are on the revised side", {4, "inserted", "Only ", "", ""}, {4, 5, 13, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(locate_anchor(paragraphs, c.anchor), c.expected) << c.what;
}

// An anchor stores a number counted on its own side, while a match reports an index into the whole
// list; the two differ once a paragraph is absent.
TEST(LocateAnchor, SidesAndAbsentParagraphs) {
    DisplayDocument doc = document({story(
        "Document", StoryKind::Body, {plain("Kept text."), para({run("New words", I)}), para({run("Old words", D)})})});
    const CommentParagraphs original = comment_paragraphs(doc, CommentSide::Original);
    const CommentParagraphs revised = comment_paragraphs(doc, CommentSide::Revised);
    EXPECT_FALSE(locate_anchor(original, TextAnchor{1, "New words", "", "", ""}).found);
    EXPECT_FALSE(locate_anchor(revised, TextAnchor{1, "Old words", "", "", ""}).found);
    // Not found: the present paragraph nearest the stored number. On the
    // original side paragraph 1 is absent; side index 1 is list entry 2.
    EXPECT_EQ(locate_anchor(original, TextAnchor{1, "gone", "", "", ""}), (AnchorMatch{2, 0, 0, false}));
    // The stored number does not limit the search: it says 0, but the quote is found in list entry
    // 2.
    EXPECT_EQ(locate_anchor(original, TextAnchor{0, "Old", "", "", ""}), (AnchorMatch{2, 0, 3, true}));
    EXPECT_EQ(locate_anchor(CommentParagraphs{}, TextAnchor{0, "x", "", "", ""}), (AnchorMatch{0, 0, 0, false}));
}

TEST(RangeMapping, SideTextToFullTextAndBack) {
    DisplayDocument doc = document({story(
        "Document", StoryKind::Body, {para({run("The fee is "), run("100", D), run("120", I), run(" pounds.")})})});
    const CommentParagraph revised = comment_paragraphs(doc, CommentSide::Revised).paragraphs[0];
    using Range = std::pair<std::size_t, std::size_t>;
    // Byte 11 is both the end of "The fee is " and the start of "120". A range starting there
    // belongs to the later run, so it begins at 14, behind the deleted text.
    EXPECT_EQ(full_text_range(revised, 11, 14), (Range{14, 17}));  // "120" after the deleted "100"
    // A range across the change becomes one stretch of the full text, with the deleted "100"
    // inside it.
    EXPECT_EQ(full_text_range(revised, 4, 22), (Range{4, 25}));
    EXPECT_EQ(full_text_range(revised, 22, 22), (Range{25, 25}));  // past the last span
    // A paragraph without runs still gives a range of one byte.
    EXPECT_EQ(full_text_range(CommentParagraph{}, 0, 3), (Range{0, 1}));
    EXPECT_EQ(side_text_offset(revised, 12), 11u);  // inside the deleted run: the next span's start
    // Byte 15 is one into the span that starts at 14 in full and 11 on this side, hence 12.
    EXPECT_EQ(side_text_offset(revised, 15), 12u);
    // An offset beyond the full text gives the length of the side's text, 22.
    EXPECT_EQ(side_text_offset(revised, 99), 22u);
    EXPECT_EQ(side_text_offset(CommentParagraph{}, 5), 0u);
}

}  // namespace
}  // namespace vantorel
