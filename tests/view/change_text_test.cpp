/*
 * Checks the strings and the shortened paragraphs made from tracked changes. Hand-built paragraphs
 * go through changed_blocks or changed_run_ranges, or are paired with a hand-written part;
 * change_text then gives the stored form, the shown_ functions give what a reader sees, and
 * change_excerpt gives the paragraph cut down to one change. A target holds the address of its
 * paragraph or row, so that object has to outlive the change. Pictures, breaks, page fields and
 * comment anchors are placed by byte offset into the joined run text, and style spans by length,
 * so cutting a run has to move or shorten them too.
 */
#include "document/view/change_text.h"

#include <gtest/gtest.h>

#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

// «Pay » «ten»(deleted) «twenty»(inserted) « days and » «net»(inserted).
DisplayParagraph pay_paragraph() {
    // « days and » holds words of its own, so it splits the paragraph into two changes: runs 1 and
    // 2, then run 4.
    DisplayParagraph p = para({run("Pay "), run("ten", D), run("twenty", I), run(" days and "), run("net", I)});
    // Offset 7 is 4 bytes of «Pay » plus 3 of «ten». It lies on the edge of text that one excerpt
    // cuts and the other keeps, so the two must give different offsets.
    p.comment_anchors.push_back({"7", 7, CommentAnchorKind::End});  // end of «ten»
    return p;
}

// The pieces a reader is shown: runs of one mark joined, empty runs left
// out, the separator between removed and added words only, cut to the runs.
TEST(ShownRunPieces, RunsOfOneMarkWithTheSeparatorBetweenReplacedWords) {
    // Run 3 is empty and stands between a deleted and an inserted run; it must neither make a
    // piece nor hide the change of mark that calls for a separator.
    const DisplayParagraph p = para({run("Pay "), run("ten", D), run(" days", D), run(""), run("twenty", I),
                                     run(" and", MF), run("net", I), run(" more", I), run("!", MT)});
    const std::string separator(kReplacementSeparator);
    // The end 99 is beyond the nine runs and is cut back to 9. Separators come where removed text
    // meets added text in either order, so «twenty» before « and» gets one as well. There is none
    // between «Pay » and «ten days», where one side is unmarked, nor between «net more» and «!»,
    // which are both added.
    EXPECT_EQ(shown_run_pieces(p, 0, 99), (std::vector<ShownPiece>{{"Pay ", N},
                                                                   {"ten days", D},
                                                                   {separator, N},
                                                                   {"twenty", I},
                                                                   {separator, N},
                                                                   {" and", MF},
                                                                   {separator, N},
                                                                   {"net more", I},
                                                                   {"!", MT}}));
    // The end is exclusive: runs 1 and 2 give one piece, and no separator trails it because
    // «twenty» is outside the range.
    EXPECT_EQ(shown_run_pieces(p, 1, 3), (std::vector<ShownPiece>{{"ten days", D}}));
    EXPECT_EQ(shown_run_pieces(p, 3, 3), std::vector<ShownPiece>{});
}

TEST(ChangeText, PayTenTwentyDays) {
    DisplayDocument doc = document({story("Document", StoryKind::Body, {pay_paragraph()})});
    std::vector<BlockChange> changes = changed_blocks(doc.stories);
    ASSERT_EQ(changes.size(), 2u);
    // Part bounds are run indexes, not bytes, with an exclusive end: 1 to 3 covers «ten» and
    // «twenty».
    EXPECT_EQ(changes[0].part->start, 1u);
    EXPECT_EQ(changes[0].part->end, 3u);
    EXPECT_EQ(changes[1].part->start, 4u);
    EXPECT_EQ(changes[1].part->end, 5u);
    EXPECT_EQ(change_text(changes[0]), "tentwenty");
    EXPECT_EQ(change_text(changes[1]), "net");
    // Shown to a reader, the replaced words stand apart; stored texts keep change_text.
    EXPECT_EQ(shown_change_text(changes[0]), "ten / twenty");
    EXPECT_EQ(shown_change_text(changes[1]), "net");

    // Seen from the second change, the first one is settled: the deleted «ten» is gone and the
    // inserted «twenty» has lost its mark. The unmarked neighbours then join, so five runs become
    // two.
    const DisplayParagraph& excerpt = *changes[1].excerpt;
    ASSERT_EQ(excerpt.runs.size(), 2u);
    EXPECT_EQ(excerpt.runs[0], run("Pay twenty days and "));
    EXPECT_EQ(excerpt.runs[1], run("net", I));
    ASSERT_EQ(excerpt.comment_anchors.size(), 1u);
    // With «ten» cut, the anchor at 7 falls back to 4, the place where the cut began.
    EXPECT_EQ(excerpt.comment_anchors[0].offset, 4u);
    ASSERT_EQ(excerpt.style_spans.size(), 1u);
    // The single span has to cover the shortened text exactly: 4 + 6 + 10 + 3 = 23 bytes.
    EXPECT_EQ(excerpt.style_spans[0].length, std::string("Pay twenty days and net").size());

    // The first part keeps the deleted «ten»: nothing outside it is removed.
    const DisplayParagraph& first = *changes[0].excerpt;
    ASSERT_EQ(first.runs.size(), 4u);
    EXPECT_EQ(first.runs[1], run("ten", D));
    // «net» belongs to the other change, so here it reads as plain text and joins the run before
    // it.
    EXPECT_EQ(first.runs[3], run(" days and net"));
    // Nothing before the anchor was cut, so it keeps its offset of 7.
    EXPECT_EQ(first.comment_anchors[0].offset, 7u);
}

// Covers parts whose own runs give nothing readable, where change_text has to answer with a name
// or a sign instead of an empty or blank string.
TEST(ChangeText, PartsWithoutText) {
    struct Case {
        const char* name;
        ChangePart part;
        const char* expected;
    };
    // One paragraph serves all the cases: its runs 0, 2 and 4 are changed, and so are its mark and
    // its properties. The parts below are written by hand, so a case can combine flags and runs
    // freely.
    DisplayParagraph p = para({run("a", I), run(" x "), run("  ", I), run(" y "), run("b", D)}, I, true);
    // Each part reads index, count, start, end, mark, properties. An empty range such as 5 to 5
    // has no text and is named by its flag. Run 2 alone is two spaces and becomes «space
    // inserted», but when the mark is also in the part the mark's sign wins. Runs 0 and 1 keep the
    // trailing space of «a x ».
    const std::vector<Case> cases = {
        {"mark only", {3, 4, 5, 5, true, false}, "\xC2\xB6"},
        {"properties only", {0, 4, 0, 0, false, true}, "(paragraph formatting)"},
        {"inserted spaces", {1, 4, 2, 3, false, false}, "space inserted"},
        {"inserted spaces with the mark", {1, 4, 2, 3, true, false}, "\xC2\xB6"},
        {"text kept untrimmed", {0, 4, 0, 2, false, false}, "a x "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The excerpt is left null because change_text works from the target and the part alone.
        BlockChange change{ChangeTarget{&p}, c.part, 0, nullptr};
        EXPECT_EQ(change_text(change), c.expected);
    }
    // Without a part the whole text is given, even for a properties-only change.
    DisplayParagraph formatted = para({run("Whole "), run("text")}, N, true);
    EXPECT_EQ(change_text(BlockChange{ChangeTarget{&formatted}, std::nullopt, 0, nullptr}), "Whole text");
    // With no text and no part the answer is an empty string; the wording for changed formatting
    // belongs to a part that carries the properties flag.
    DisplayParagraph empty = para({}, N, true);
    EXPECT_EQ(change_text(BlockChange{ChangeTarget{&empty}, std::nullopt, 0, nullptr}), "");
    // Two paragraphs joined with a space: the space is named, the mark shows apart.
    DisplayParagraph joined = para({run("First clause."), run(" ", I)}, D);
    EXPECT_EQ(change_text(BlockChange{ChangeTarget{&joined}, std::nullopt, 0, nullptr}), "space inserted");
}

TEST(ChangeText, RowTextJoinsCellsWithTabsAndParagraphsWithLineFeeds) {
    // The third cell begins with an empty paragraph, which must add no line feed before «D». The
    // fourth holds a nested table, whose cells «E» and «F» are parted by line feeds, so that tabs
    // mark the outer row's cells only.
    DisplayRow r = row({
        cell({plain("A")}),
        cell({plain("B"), plain("C")}),
        cell({para({}), plain("D")}),
        cell({table({row({cell({plain("E")}), cell({plain("F")})})}), plain("G")}),
    });
    EXPECT_EQ(change_text_with_tab(ChangeTarget{&r}), "A\tB\nC\tD\tE\nF\nG");
    EXPECT_EQ(shown_text_with_tab(ChangeTarget{&r}), "A\tB\nC\tD\tE\nF\nG");
    // Shown, a cell's replaced words stand apart, as a paragraph's do.
    const DisplayRow replaced = row({cell({plain("Widgets")}), cell({para({run("120", D), run("100", I)})})});
    EXPECT_EQ(change_text_with_tab(ChangeTarget{&replaced}), "Widgets\t120100");
    EXPECT_EQ(shown_text_with_tab(ChangeTarget{&replaced}), "Widgets\t120 / 100");
    // For a row without a part, the shown change text is the same as the shown row text.
    EXPECT_EQ(shown_change_text(BlockChange{ChangeTarget{&replaced}, std::nullopt, 0, nullptr}), "Widgets\t120 / 100");
    std::string text;
    // The result arrives through the second argument, and the empty first paragraph leaves no line
    // feed in front of «D».
    blocks_text({para({}), plain("D")}, text);
    EXPECT_EQ(text, "D");
}

// A style that differs from the default one, so that neighbouring spans in the excerpt test can be
// told apart.
RunStyle bold() {
    RunStyle style;
    style.bold = true;
    return style;
}

TEST(ChangeExcerpt, PositionsMoveIntoTheShortenedText) {
    // «keep »«old[image]»(deleted)«new»(inserted)« more »«gone»(moved from)«[image]»(inserted)
    // byte offsets: keep 0-5, old[image] 5-15, new 15-18, more 18-24, gone 24-28, [image] 28-35
    DisplayParagraph p =
        para({run("keep "), run("old[image]", D), run("new", I), run(" more "), run("gone", MF), run("[image]", I)});
    // The spans add up to the 35 bytes of text. The first border, at 8, lies inside the deleted
    // «old[image]», so cutting that run has to shorten two spans.
    p.style_spans = {StyleSpan{RunStyle{}, 8}, StyleSpan{bold(), 10}, StyleSpan{RunStyle{}, 17}};
    // Each offset is where an «[image]» placeholder begins: 5 + 3 for the first, 28 for the
    // second.
    p.images = {ImageRef{"rId1", nullptr, 8, 1, 1, nullptr, std::nullopt, {}},
                ImageRef{"rId2", nullptr, 28, 1, 1, nullptr, std::nullopt, {}}};
    // One break lies in the deleted run and one in the plain « more », so cutting the former drops
    // one and moves the other.
    p.breaks = {BreakMark{6, BreakKind::Line, false}, BreakMark{20, BreakKind::Line, true}};
    p.page_fields = {PageFieldMark{25, 2, PageFieldKind::Page, PageNumberFormat::Decimal},
                     PageFieldMark{30, 3, PageFieldKind::NumPages, PageNumberFormat::Decimal}};
    // This anchor is in the middle of «gone», which the first excerpt cuts and the second keeps.
    p.comment_anchors = {CommentAnchor{"1", 26, CommentAnchorKind::Start}};

    std::vector<ChangePart> parts = changed_run_ranges(p);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[1].start, 4u);  // «gone»«[image]»

    // Part 1: «old[image]» (outside, deleted) is cut; its picture and break go.
    DisplayParagraph second = change_excerpt(p, parts[1]);
    // Cutting bytes 5 to 15 moves all that follows back by 10: the picture from 28 to 18, the
    // break from 20 to 10, the page fields from 25 and 30 to 15 and 20, and the anchor from 26 to
    // 16.
    EXPECT_EQ(second.runs, (std::vector<DisplayRun>{run("keep new more "), run("gone", MF), run("[image]", I)}));
    ASSERT_EQ(second.images.size(), 1u);
    EXPECT_EQ(second.images[0].relationship_id, "rId2");
    EXPECT_EQ(second.images[0].offset, 18u);
    ASSERT_EQ(second.breaks.size(), 1u);
    EXPECT_EQ(second.breaks[0].offset, 10u);
    ASSERT_EQ(second.page_fields.size(), 2u);
    EXPECT_EQ(second.page_fields[0].start, 15u);
    EXPECT_EQ(second.page_fields[1].start, 20u);
    EXPECT_EQ(second.page_fields[1].length, 3u);
    EXPECT_EQ(second.comment_anchors[0].offset, 16u);
    // Spans: 8 plain (5 after the cut), 10 bold (3 left), 17 plain.
    EXPECT_EQ(second.style_spans, (std::vector<StyleSpan>{{RunStyle{}, 5}, {bold(), 3}, {RunStyle{}, 17}}));

    // Part 0: the picture inside its own deleted text stays; «gone» (moved
    // from, outside) is cut with the page field that starts in it.
    DisplayParagraph first = change_excerpt(p, parts[0]);
    EXPECT_EQ(first.runs,
              (std::vector<DisplayRun>{run("keep "), run("old[image]", D), run("new", I), run(" more [image]")}));
    ASSERT_EQ(first.images.size(), 2u);
    // Offset 8 is before the cut and stays; the second picture moves back by the 4 bytes of
    // «gone», from 28 to 24.
    EXPECT_EQ(first.images[0].offset, 8u);
    EXPECT_EQ(first.images[1].offset, 24u);
    ASSERT_EQ(first.page_fields.size(), 1u);
    EXPECT_EQ(first.page_fields[0].start, 26u);
    // An anchor inside cut text is not dropped as a picture or page field is. It moves to where
    // the cut began, so the comment keeps its place.
    EXPECT_EQ(first.comment_anchors[0].offset, 24u);
    EXPECT_EQ(first.breaks.size(), 2u);
}

TEST(ChangeExcerpt, FlagsFollowThePart) {
    // Three parts come out of this: the changed properties alone, «a», and «b» together with the
    // mark, since «b» is the last run.
    DisplayParagraph p = para({run("a", I), run(" x "), run("b", D)}, D, true);
    p.list_label = ListLabel{"1.", std::nullopt, RunStyle{}, LevelSuffix::Tab, 0};
    p.style_id = "Body";
    std::vector<ChangePart> parts = changed_run_ranges(p);
    ASSERT_EQ(parts.size(), 3u);
    DisplayParagraph properties = change_excerpt(p, parts[0]);
    // Each excerpt carries only the flags of its own part, or the same mark or formatting change
    // would show up under several changes.
    EXPECT_TRUE(properties.properties_changed);
    EXPECT_EQ(properties.mark, N);
    DisplayParagraph last = change_excerpt(p, parts[2]);
    EXPECT_FALSE(last.properties_changed);
    EXPECT_EQ(last.mark, D);
    // The list label and the style are not changes themselves, so they are copied into the excerpt
    // whatever the part is.
    EXPECT_EQ(last.list_label, p.list_label);
    EXPECT_EQ(last.style_id, p.style_id);
    EXPECT_EQ(last.runs, (std::vector<DisplayRun>{run("a x "), run("b", D)}));
}

}  // namespace
}  // namespace vantorel
