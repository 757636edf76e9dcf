// The redline and side-by-side rows as models: the paragraph text with its
// pieces and offset table, the row kinds of a comparison in both layouts,
// tints, dimming, headings and the Word comments of each side.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "ui/window/panel/paragraph_text.h"
#include "ui/window/panel/redline_row.h"
#include "ui/window/panel/side_by_side_row.h"
#include "view_rows.h"

namespace vantorel {
namespace {

using test::D;
using test::I;
using test::N;
using test::OneView;
using test::para;
using test::paragraph_row;
using test::run;
using test::view_of;

constexpr RevisionMark MF = RevisionMark::MovedFrom;
constexpr RevisionMark MT = RevisionMark::MovedTo;

// The mark defaults to N, which leaves a cell's tint to its row: in a deleted row such a cell gets
// the deleted tint, while a cell with its own mark keeps its own.
DisplayCell cell(std::vector<DisplayBlock> blocks, RevisionMark mark = N) {
    DisplayCell c;
    c.blocks = std::move(blocks);
    c.mark = mark;
    return c;
}

// This and the pilcrow take two bytes each in UTF-8. Offsets and piece ranges in these tests count
// bytes, so a lone pilcrow is the piece 0..2 and not 0..1.
const std::string nbsp = "\u00A0";
const std::string pilcrow = "\u00B6";

TEST(ParagraphText, TextPrefixPilcrowAndOffsets) {
    const PanelPalette palette = test::light_palette();
    DisplayParagraph labelled = para({run("Text")});
    // The label is followed by one no-break space in the displayed text although its suffix is a
    // tab, so "1." puts four bytes in front of the paragraph's own text.
    labelled.list_label = ListLabel{"1.", std::nullopt, {}, LevelSuffix::Tab, 0};
    DisplayParagraph empty_label = para({run("Hi")});
    // A label with no text differs from no label at all: its presence alone brings in the no-break
    // space.
    empty_label.list_label = ListLabel{};
    // The first slot is the mark's colour and the second the background. The third is set for
    // inserted and moved-to text, the fourth for deleted and moved-from text, so the two
    // directions of a change stay apart even where they share a colour, as moves do.
    const PieceStyle inserted{palette.inserted, std::nullopt, palette.inserted, std::nullopt};
    const PieceStyle deleted{palette.deleted, std::nullopt, std::nullopt, palette.deleted};
    const struct {
        const char* why;
        DisplayParagraph paragraph;
        // The displayed text, which can differ from the runs. An inserted paragraph mark adds a
        // pilcrow at the end, a tab widens to four spaces, and an empty unmarked paragraph becomes
        // a no-break space so that its line keeps its height.
        std::string text;
        // One entry for each displayed byte and one for the end, giving the offset in the
        // paragraph's own text. For "a\tb" the display has six bytes and the table seven entries:
        // 0 for "a", 1 four times for the widened tab, 2 for "b" and 3 for the end.
        std::vector<std::size_t> offsets;
        // Half-open byte ranges of the displayed text. Plain stretches get no piece, so "a" before
        // an inserted "b" is simply skipped. Neighbours of equal style are not joined: "b" is 1..2
        // and the pilcrow 2..4, both inserted.
        std::vector<TextPiece> pieces;
    } cases[] = {
        {"an empty paragraph keeps one line", para({}), nbsp, {0, 0, 0}, {}},
        {"an empty paragraph with an inserted mark shows the pilcrow",
         para({}, I),
         pilcrow,
         {0, 0, 0},
         {{0, 2, inserted}}},
        {"all deleted with a deleted mark: no pilcrow",
         para({run("gone", D)}, D),
         "gone",
         {0, 1, 2, 3, 4},
         {{0, 4, deleted}}},
        {"all deleted with an unmarked mark: no pilcrow",
         para({run("gone", D)}),
         "gone",
         {0, 1, 2, 3, 4},
         {{0, 4, deleted}}},
        {"inserted and unmarked runs with an inserted mark",
         para({run("a"), run("b", I)}, I),
         "ab" + pilcrow,
         {0, 1, 2, 2, 2},
         {{1, 2, inserted}, {2, 4, inserted}}},
        {"a tab is four spaces, all of them the tab's", para({run("a\tb")}), "a    b", {0, 1, 1, 1, 1, 2, 3}, {}},
        {"a list label and a no-break space, all at offset 0",
         labelled,
         "1." + nbsp + "Text",
         {0, 0, 0, 0, 0, 1, 2, 3, 4},
         {}},
        {"an empty label still gives the no-break space", empty_label, nbsp + "Hi", {0, 0, 0, 1, 2}, {}},
        {"a character of two bytes maps both to its start",
         para({run("\u00E9t\u00E9")}),
         "\u00E9t\u00E9",
         {0, 0, 2, 3, 3, 5},
         {}},
        {"moves",
         para({run("x", MF), run("y", MT)}),
         "xy",
         {0, 1, 2},
         {{0, 1, PieceStyle{palette.moved, std::nullopt, std::nullopt, palette.moved}},
          {1, 2, PieceStyle{palette.moved, std::nullopt, palette.moved, std::nullopt}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Redline layout with no current change and no highlights, so the styles seen here come
        // from the revision marks alone.
        const StyledParagraphText text = styled_paragraph_text(c.paragraph, palette, false, std::nullopt, {});
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.offsets, c.offsets);
        EXPECT_EQ(text.pieces, c.pieces);
    }
}

TEST(ParagraphText, GroundsOfFormattingAndTheCurrentChange) {
    const PanelPalette palette = test::light_palette();
    // The ground of the current change. Where it applies it replaces the formatting ground, while
    // the colour of the mark stays.
    const kit::Rgba current = with_alpha(palette.primary, 0.18);
    // Runs: unmarked, inserted with changed formatting, unmarked with changed formatting; mark inserted.
    const DisplayParagraph p = para({run("a"), run("b", I, true), run("c", N, true)}, I);
    // The display is "abc" and a pilcrow: "a" at 0..1, "b" at 1..2, "c" at 2..3 and the two bytes
    // of the pilcrow at 3..5.
    const struct {
        const char* why;
        bool side_by_side;
        // A half-open range of run indices, with a flag that adds the paragraph mark. {1, 2, true}
        // is the run "b" and the pilcrow; {0, 1, false} is the run "a" alone, which gets a piece
        // only because it is current.
        std::optional<CurrentChangeRange> current;
        // Side by side the pieces carry backgrounds and no colours. "b" is both inserted and
        // reformatted there, and the formatting ground wins; only the pilcrow shows the stronger
        // inserted tint.
        std::vector<TextPiece> pieces;
    } cases[] = {
        {"redline",
         false,
         std::nullopt,
         {{1, 2, {palette.inserted, palette.formatting_light, palette.inserted, std::nullopt}},
          {2, 3, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}},
          {3, 5, {palette.inserted, std::nullopt, palette.inserted, std::nullopt}}}},
        {"redline, the inserted run and the mark current",
         false,
         CurrentChangeRange{1, 2, true},
         {{1, 2, {palette.inserted, current, palette.inserted, std::nullopt}},
          {2, 3, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}},
          {3, 5, {palette.inserted, current, palette.inserted, std::nullopt}}}},
        {"redline, the unmarked run current",
         false,
         CurrentChangeRange{0, 1, false},
         {{0, 1, {std::nullopt, current, std::nullopt, std::nullopt}},
          {1, 2, {palette.inserted, palette.formatting_light, palette.inserted, std::nullopt}},
          {2, 3, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}},
          {3, 5, {palette.inserted, std::nullopt, palette.inserted, std::nullopt}}}},
        {"side by side: tints only",
         true,
         std::nullopt,
         {{1, 2, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}},
          {2, 3, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}},
          {3, 5, {std::nullopt, with_alpha(palette.inserted, 0.22), std::nullopt, std::nullopt}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(styled_paragraph_text(p, palette, c.side_by_side, c.current, {}).pieces, c.pieces);
    }
}

TEST(ParagraphText, HighlightsRecutThePiecesAndTheLaterWins) {
    const PanelPalette palette = test::light_palette();
    // "one two three", "two" inserted, after a prefix of three bytes ("a" and the no-break space).
    DisplayParagraph p = para({run("one "), run("two", I), run(" three")});
    // The prefix shifts what is displayed but not the offsets of the highlights, which count from
    // the start of the paragraph's own text. Offset 2 is therefore displayed byte 5.
    p.list_label = ListLabel{"a", std::nullopt, {}, LevelSuffix::Tab, 0};
    const kit::Rgba red = rgba_colour(0xFF000080);
    const kit::Rgba blue = rgba_colour(0x0000FF40);
    // The packed colour holds red, green, blue and alpha from the highest byte down, so the last
    // byte, 0x80, is an alpha of 128.
    EXPECT_EQ(red, (kit::Rgba{255, 0, 0, 128}));
    const PieceStyle ins{palette.inserted, std::nullopt, palette.inserted, std::nullopt};
    // A highlight replaces only the background. The inserted word keeps its colour and its third
    // slot, which is why these styles start as copies of the inserted one.
    PieceStyle ins_blue = ins;
    ins_blue.background = blue;
    PieceStyle ins_red = ins;
    ins_red.background = red;
    const PieceStyle only_red{std::nullopt, red, std::nullopt, std::nullopt};
    const PieceStyle only_blue{std::nullopt, blue, std::nullopt, std::nullopt};
    // Display: "a" and the no-break space 0..3, "one " 3..7, "two" 7..10, " three" 10..16; the red
    // range lands on 5..9, the blue one on 8..12.
    const std::vector<CommentHighlight> highlights = {{2, 6, 0, 0xFF000080}, {5, 9, 0, 0x0000FF40}};
    // The highlights overlap in 8..9, and their edges fall inside the inserted word at 7..10, so
    // the pieces have to be cut both at the ends of runs and at the ends of highlights.
    const StyledParagraphText text = styled_paragraph_text(p, palette, false, std::nullopt, highlights);
    // The cuts fall at 5, 7, 8, 9, 10 and 12. In 8..9 both colours apply and the blue one, later
    // in the list, wins. 8..9 and 9..10 end up with the same style but stay two pieces, because
    // the red range ends at 9.
    EXPECT_EQ(text.pieces,
              (std::vector<TextPiece>{
                  {5, 7, only_red}, {7, 8, ins_red}, {8, 9, ins_blue}, {9, 10, ins_blue}, {10, 12, only_blue}}));
    // Ranges covering nothing, or past the text, are dropped; without any left the pieces stay.
    const std::vector<CommentHighlight> empty = {{4, 4, 0, 0xFF000080}, {40, 50, 0, 0xFF000080}};
    EXPECT_EQ(styled_paragraph_text(p, palette, false, std::nullopt, empty).pieces,
              (std::vector<TextPiece>{{7, 10, ins}}));
    // The same two ranges, given straight to the step that maps offsets to displayed bytes,
    // already come out as nothing: 4..4 has no length and 40..50 lies past the end of the text.
    EXPECT_EQ(highlight_runs(empty, text.offsets, text.text), std::vector<DisplayHighlight>{});
    // A range starting inside a character begins at the next one.
    const DisplayParagraph accented = para({run("\u00E9a")});
    const StyledParagraphText accent = styled_paragraph_text(accented, palette, false, std::nullopt, {});
    const std::vector<CommentHighlight> inside = {{1, 3, 0, 0xFF000080}};
    // The accented letter takes bytes 0 and 1, and both map to offset 0, which lies before the
    // range. The first displayed byte whose offset falls in 1..3 is byte 2, the "a", so the run is
    // 2..3.
    EXPECT_EQ(highlight_runs(inside, accent.offsets, accent.text), (std::vector<DisplayHighlight>{{2, 3, red}}));
}

// Goes through a real comparison of two documents instead of hand-made rows, so it also covers how
// the view's rows and their marks reach the redline.
TEST(RedlineRow, ParagraphRowsOfAComparison) {
    using test::p;
    using test::r;
    const Package original =
        test::docx(p("Opening words stay.") + p("The fee is ten pounds.") + test::heading("Terms"));
    const Package revised = test::docx(p("Opening words stay.") + p("The fee is twelve pounds.") +
                                       p("A whole new paragraph.") + test::heading("Terms"));
    const test::Comparison comparison = test::compare_documents(original, revised);
    const PanelPalette palette = test::light_palette();
    std::vector<ShownRow> shown;
    // Each view row is shown once and in order, so an index into the shown rows is also the index
    // of the view row.
    for (std::size_t i = 0; i < comparison.view.rows.size(); ++i) shown.push_back(ShownRow{ShownRow::Row{i}});
    // This has to stop the test on a mismatch, because the loop below uses the same index for the
    // four expected rows.
    ASSERT_EQ(shown.size(), 4u);
    struct Expected {
        // A replaced word shows the new text directly before the old one, with nothing between
        // them: "twelve" and "ten" read "twelveten".
        std::string text;
        // The row with the replaced word holds an insertion and a deletion, and its bar takes the
        // inserted colour.
        std::optional<RevisionMark> bar;
        bool current;
        float font_size;
        int weight;
    };
    const Expected expected[] = {
        {"Opening words stay.", std::nullopt, false, 14, 400},
        {"The fee is twelveten pounds.", RevisionMark::Inserted, true, 14, 400},
        {"A whole new paragraph.", RevisionMark::Inserted, false, 14, 400},
        {"Terms", std::nullopt, false, 16, 600},
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        // The fourth argument is the current row, here row 1, and the null pointer means the row
        // has no cards. The flag before the palette turns on the Word comments.
        const PanelRow row = render_redline_row(shown, i, comparison.view, 1, nullptr, true, palette);
        // Asking for a pointer turns a row of another kind into a test failure with its index;
        // std::get would throw instead.
        const auto* paragraph = std::get_if<RedlineParagraphRow>(&row);
        ASSERT_TRUE(paragraph);
        EXPECT_EQ(paragraph->text.text, expected[i].text);
        EXPECT_EQ(paragraph->frame.marker.bar.has_value(), expected[i].bar.has_value());
        if (expected[i].bar) {
            EXPECT_EQ(paragraph->frame.marker.bar->colour, change_kind_colour(palette, *expected[i].bar));
        }
        EXPECT_EQ(paragraph->frame.current, expected[i].current);
        // Being current shows in three places that must agree: the flag, the row's background and
        // the marker. The other rows have no background at all, not a transparent one.
        EXPECT_EQ(paragraph->frame.background, expected[i].current ? std::optional(palette.current_row) : std::nullopt);
        EXPECT_EQ(paragraph->frame.marker.current.has_value(), expected[i].current);
        // Without cards nothing can be filtered out, so no row is dimmed, and there is neither
        // word selection nor a set of cards to draw.
        EXPECT_EQ(paragraph->frame.opacity, 1.0f);
        EXPECT_EQ(paragraph->type.font_size, expected[i].font_size);
        EXPECT_EQ(paragraph->type.weight, expected[i].weight);
        EXPECT_FALSE(paragraph->word_selection);
        EXPECT_FALSE(paragraph->cards);
    }
}

// The style name is matched without regard to case. Heading2 and Heading9 share one type, while
// Heading0 and Heading10 lie outside the levels and fall back to the type of body text, as does a
// paragraph without a style.
TEST(RedlineRow, HeadingLevelsSetTheType) {
    const struct {
        std::optional<std::string> style;
        // The first number is the font size and the third the weight, so a title is 18 at 600 and
        // body text 14 at 400.
        TextType type;
    } cases[] = {
        {"Title", {18, 26, 600, 16}},     {"tITLE", {18, 26, 600, 16}},    {"Heading1", {16, 24, 600, 12}},
        {"heading1", {16, 24, 600, 12}},  {"Heading2", {14, 22, 600, 8}},  {"Heading9", {14, 22, 600, 8}},
        {"Heading0", {14, 22, 400, 6}},   {"Heading10", {14, 22, 400, 6}}, {"Normal", {14, 22, 400, 6}},
        {std::nullopt, {14, 22, 400, 6}},
    };
    const PanelPalette palette = test::light_palette();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style.value_or("(none)"));
        DisplayParagraph p = para({run("Words")});
        p.style_id = c.style;
        const OneView one = view_of({paragraph_row(p)});
        const PanelRow redline = render_redline_row(one.shown, 0, one.view, std::nullopt, nullptr, true, palette);
        EXPECT_EQ(std::get<RedlineParagraphRow>(redline).type, c.type);
        const PanelRow side = render_side_by_side_row(one.shown, 0, one.view, std::nullopt, nullptr, true, palette);
        // The paragraph is unmarked and therefore stands on both sides, so both columns have a
        // paragraph to read the type from.
        EXPECT_EQ(std::get<SideBySideRow>(side).original.paragraph->type, c.type);
        EXPECT_EQ(std::get<SideBySideRow>(side).revised.paragraph->type, c.type);
    }
}

TEST(RedlineRow, CardsGiveHighlightsCurrentChangeAndWordSelection) {
    const PanelPalette palette = test::light_palette();
    // The display is "a b c": the unmarked run at 0..2, the inserted one at 2..3 and the deleted
    // one at 3..5.
    const OneView one = view_of({paragraph_row(para({run("a "), run("b", I), run(" c", D)}))});
    RowCards cards;
    cards.changes.resize(2);
    // These are run indices, not bytes: the range means the third run, " c", at bytes 3..5. Read
    // as bytes it would be the inserted "b".
    cards.current_change_range = CurrentChangeRange{2, 3, false};
    // The third field is the part of the row a highlight belongs to. A paragraph row takes part 0
    // only; if the second entry got through, its colour would cover bytes 0..4 and change all
    // three pieces.
    cards.highlights = {{0, 1, 0, 0x11223344}, {0, 4, 1, 0xFF0000FF}};  // the second is another part's
    // The callback does nothing because only its presence is checked: given with the cards, it has
    // to arrive in the row.
    cards.word_selection = [](std::size_t, SelectPhase, std::size_t) {};
    const PanelRow row = render_redline_row(one.shown, 0, one.view, 0, &cards, true, palette);
    // This refers into the row above, so the row must stay alive and unchanged while the checks
    // read it.
    const auto& paragraph = std::get<RedlineParagraphRow>(row);
    const PieceStyle highlighted{std::nullopt, rgba_colour(0x11223344), std::nullopt, std::nullopt};
    const PieceStyle current_deleted{palette.deleted, with_alpha(palette.primary, 0.18), std::nullopt, palette.deleted};
    // The highlight covers "a" but not the space after it, so byte 1..2 has no piece. The deleted
    // run keeps its colour and fourth slot on top of the ground of the current change.
    EXPECT_EQ(paragraph.text.pieces,
              (std::vector<TextPiece>{{0, 1, highlighted},
                                      {2, 3, {palette.inserted, std::nullopt, palette.inserted, std::nullopt}},
                                      {3, 5, current_deleted}}));
    EXPECT_TRUE(paragraph.word_selection);
}

TEST(RedlineRow, AllFilteredOutDimsTheRowAndDropsTheBar) {
    const PanelPalette palette = test::light_palette();
    const OneView one = view_of({paragraph_row(para({run("x", I)}))});
    RowCards cards;
    cards.changes.resize(2);
    // A row is dimmed only when every one of its changes is filtered out, so both entries are set
    // here and one is cleared again further down.
    for (RowChangeEntry& entry : cards.changes) entry.annotations.filtered_out = true;
    // The frame follows the marks it is given: dimmed, no bar whatever the kind.
    const RowFrame dimmed = row_frame(RowMarks{true, RevisionMark::Inserted, {}, {}}, true, palette);
    EXPECT_EQ(dimmed.opacity, 0.4f);
    EXPECT_FALSE(dimmed.marker.bar);
    // Dimming takes away the bar but not the marker of the current row, so a filtered row can
    // still be seen as the current one.
    EXPECT_TRUE(dimmed.marker.current);
    // Both renderers have the same signature, so one loop can hold the two layouts to the same
    // dimming rule.
    for (const auto render : {&render_redline_row, &render_side_by_side_row}) {
        const PanelRow row = render(one.shown, 0, one.view, std::nullopt, &cards, true, palette);
        // The kind of row returned tells which layout was rendered; the frame is the part that
        // both have.
        const RowFrame& frame = std::holds_alternative<RedlineParagraphRow>(row)
                                    ? std::get<RedlineParagraphRow>(row).frame
                                    : std::get<SideBySideRow>(row).frame;
        EXPECT_EQ(frame.opacity, 0.4f);
        EXPECT_FALSE(frame.marker.bar);
    }
    // One change that passes the filter is enough to bring back full opacity and the bar, even
    // though the other is still filtered out.
    cards.changes[1].annotations.filtered_out = false;
    const PanelRow kept = render_redline_row(one.shown, 0, one.view, std::nullopt, &cards, true, palette);
    EXPECT_EQ(std::get<RedlineParagraphRow>(kept).frame.opacity, 1.0f);
    EXPECT_TRUE(std::get<RedlineParagraphRow>(kept).frame.marker.bar);
}

TEST(RedlineRow, TitlesGapsAndTableRows) {
    const PanelPalette palette = test::light_palette();
    DisplayRow table;
    // The row is deleted, the first two cells have no mark of their own and the third is marked
    // inserted, which sets the row's tint against a cell's.
    table.mark = D;
    table.cells = {cell({para({run("one", D)})}), cell({para({run("two", D)}), para({run("three", D)})}),
                   cell({para({run("new", I)})}, I)};
    OneView one = view_of({ViewRow{ViewRow::Title{"Footnotes"}}, ViewRow{ViewRow::TableRow{table}}});
    // The gap is added to the shown rows only and has no view row behind it. It lands at index 2,
    // after the title and the table row, and the renderers take indices into this list.
    one.shown.push_back(ShownRow{ShownRow::Gap{3}});

    // A title is never current, and has no marker or frame at all.
    const PanelRow title = render_redline_row(one.shown, 0, one.view, 0, nullptr, true, palette);
    ASSERT_TRUE(std::holds_alternative<TitleRow>(title));
    EXPECT_EQ(std::get<TitleRow>(title), (TitleRow{"Footnotes", palette.muted_text, {}}));
    // The side-by-side layout gives the very same title row, not two columns.
    EXPECT_EQ(std::get<TitleRow>(render_side_by_side_row(one.shown, 0, one.view, 0, nullptr, true, palette)),
              std::get<TitleRow>(title));

    const PanelRow gap = render_redline_row(one.shown, 2, one.view, 0, nullptr, true, palette);
    // The gap's count of 3 is passed on unchanged, and the row is the one render_gap_row makes for
    // it.
    EXPECT_EQ(std::get<GapRow>(gap), render_gap_row(3, palette));

    const PanelRow row = render_redline_row(one.shown, 1, one.view, 1, nullptr, true, palette);
    const auto& cells = std::get<RedlineTableRow>(row).cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].background, with_alpha(palette.deleted, 0.08));
    EXPECT_EQ(cells[1].background, with_alpha(palette.deleted, 0.08));
    EXPECT_EQ(cells[2].background, with_alpha(palette.inserted, 0.08));  // its own mark wins
    // The two paragraphs of a cell stay separate elements with their own text instead of being
    // joined.
    EXPECT_EQ(cells[1].paragraphs.size(), 2u);
    EXPECT_EQ(cells[1].paragraphs[1].text, "three");
    EXPECT_EQ(cells[0].border, palette.divider);
    EXPECT_TRUE(std::get<RedlineTableRow>(row).frame.current);
    // The bar follows the mark of the row, so the inserted cell does not change its colour.
    EXPECT_EQ(std::get<RedlineTableRow>(row).frame.marker.bar->colour, palette.deleted);
    // An unmarked cell of an unmarked row has no tint.
    EXPECT_EQ(render_table_cell(cell({para({run("x")})}), N, palette).background, std::nullopt);
}

// The two documents differ only in their comment, so the same paragraph carries one comment from
// each side and the row itself has no change in its text.
TEST(RedlineRow, WordCommentsOnlyWhileShown) {
    using test::commented;
    using test::p;
    using test::r;
    const Package original =
        test::with_comments(test::docx(p("Plain.") + "<w:p>" + commented("1", r("Old note")) + "</w:p>"),
                            {{"1", "Ann", "2024-05-01", "From the original", "", "", false}});
    const Package revised =
        test::with_comments(test::docx(p("Plain.") + "<w:p>" + commented("2", r("Old note")) + "</w:p>"),
                            {{"2", "Ben", "2024-05-02", "From the revised", "", "", false}});
    const test::Comparison comparison = test::compare_documents(original, revised);
    const PanelPalette palette = test::light_palette();
    std::vector<ShownRow> shown;
    for (std::size_t i = 0; i < comparison.view.rows.size(); ++i) shown.push_back(ShownRow{ShownRow::Row{i}});
    ASSERT_GE(shown.size(), 2u);
    // Comments are looked up by the index of their view row; row 1 is the paragraph after
    // "Plain.".
    ASSERT_TRUE(comparison.view.row_comments.contains(1));

    const PanelRow on = render_redline_row(shown, 1, comparison.view, std::nullopt, nullptr, true, palette);
    std::vector<std::string> authors;
    for (const CommentCard& card : std::get<RedlineParagraphRow>(on).comments) authors.push_back(card.author);
    // Sorted because the test does not fix the order in which the redline lists the comments of
    // the two documents, only that both are there.
    std::sort(authors.begin(), authors.end());
    EXPECT_EQ(authors, (std::vector<std::string>{"Ann", "Ben"}));
    // Only the flag before the palette differs from the call above, so it alone makes the cards
    // disappear.
    const PanelRow off = render_redline_row(shown, 1, comparison.view, std::nullopt, nullptr, false, palette);
    EXPECT_TRUE(std::get<RedlineParagraphRow>(off).comments.empty());

    // Side by side each goes under its own document's column.
    const PanelRow side = render_side_by_side_row(shown, 1, comparison.view, std::nullopt, nullptr, true, palette);
    const auto& both = std::get<SideBySideRow>(side);
    EXPECT_TRUE(both.comments_line);
    // Index 0 is the original document and index 1 the revised one, the same order as the columns.
    ASSERT_EQ(both.comments[0].size(), 1u);
    EXPECT_EQ(both.comments[0][0].author, "Ann");
    ASSERT_EQ(both.comments[1].size(), 1u);
    EXPECT_EQ(both.comments[1][0].author, "Ben");
    const PanelRow hidden = render_side_by_side_row(shown, 1, comparison.view, std::nullopt, nullptr, false, palette);
    EXPECT_FALSE(std::get<SideBySideRow>(hidden).comments_line);

    // A row whose comments all come from the revised document leaves the original side empty.
    std::vector<RowComment> revised_only;
    // A row comment refers to the view's list by index, so the index is stored and not the comment
    // itself.
    for (std::size_t i = 0; i < comparison.view.comments.size(); ++i)
        if (comparison.view.comments[i].version == CommentVersion::Revised) revised_only.push_back({i, false});
    ASSERT_EQ(revised_only.size(), 1u);
    // A side without comments gives no element at all, not an empty one, while the same list gives
    // one card for the revised side.
    EXPECT_EQ(render_side_comments(comparison.view, revised_only, Side::Original, palette), std::nullopt);
    EXPECT_EQ(row_pieces_of_side(revised_only, Side::Revised, comparison.view, palette).size(), 1u);
}

TEST(SideBySideRow, SidesOfParagraphs) {
    const PanelPalette palette = test::light_palette();
    // The weak 0.06 tint fills a whole column. Single changed words inside it get 0.22 of the same
    // colour, so that they stand out from the fill.
    const kit::Rgba ins = with_alpha(palette.inserted, 0.06);
    const kit::Rgba del = with_alpha(palette.deleted, 0.06);
    const kit::Rgba fmt = with_alpha(palette.formatting, 0.06);
    // What one column should show. A placeholder stands for a side on which the paragraph does not
    // exist; it has the empty-side fill and no text or pieces to compare.
    struct SideExpected {
        bool placeholder;
        std::optional<kit::Rgba> fill;
        std::string text;
        // A paragraph inserted whole has no pieces, since the column's fill already says it. With
        // one word changed, "a old" and "a new" each get one piece at 2..5. The pilcrow of an
        // empty paragraph keeps its piece at 0..2.
        std::vector<TextPiece> pieces;
    };
    const struct {
        const char* why;
        DisplayParagraph paragraph;
        SideExpected original, revised;
    } cases[] = {
        {"inserted whole: plain text on the tint",
         para({run("All new", I)}, I),
         {true, palette.empty_side, "", {}},
         {false, ins, "All new", {}}},
        {"one deleted and one inserted word",
         para({run("a "), run("old", D), run("new", I)}),
         {false, del, "a old", {{2, 5, {std::nullopt, with_alpha(palette.deleted, 0.22), std::nullopt, std::nullopt}}}},
         {false,
          ins,
          "a new",
          {{2, 5, {std::nullopt, with_alpha(palette.inserted, 0.22), std::nullopt, std::nullopt}}}}},
        {"formatting only: both sides tinted",
         para({run("same", N, true)}),
         {false, fmt, "same", {{0, 4, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}}}},
         {false, fmt, "same", {{0, 4, {std::nullopt, palette.formatting_light, std::nullopt, std::nullopt}}}}},
        {"empty and unmarked: on both sides, no tint",
         para({}),
         {false, std::nullopt, nbsp, {}},
         {false, std::nullopt, nbsp, {}}},
        {"empty with an inserted mark: revised only",
         para({}, I),
         {true, palette.empty_side, "", {}},
         {false,
          ins,
          pilcrow,
          {{0, 2, {std::nullopt, with_alpha(palette.inserted, 0.22), std::nullopt, std::nullopt}}}}},
        {"empty with a deleted mark: original only",
         para({}, D),
         {false, del, pilcrow, {{0, 2, {std::nullopt, with_alpha(palette.deleted, 0.22), std::nullopt, std::nullopt}}}},
         {true, palette.empty_side, "", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const OneView one = view_of({paragraph_row(c.paragraph)});
        const PanelRow row = render_side_by_side_row(one.shown, 0, one.view, std::nullopt, nullptr, true, palette);
        const auto& sides = std::get<SideBySideRow>(row);
        // Pairs each column with its expectation through pointers, so that both sides go through
        // the same checks and nothing is copied.
        for (const auto& [column, expected] : {std::pair{&sides.original, &c.original}, {&sides.revised, &c.revised}}) {
            EXPECT_EQ(column->placeholder, expected->placeholder);
            EXPECT_EQ(column->fill, expected->fill);
            EXPECT_EQ(column->paragraph.has_value(), !expected->placeholder);
            // A placeholder has no paragraph, and reading its text would go through an empty
            // optional.
            if (!column->paragraph) continue;
            EXPECT_EQ(column->paragraph->text.text, expected->text);
            EXPECT_EQ(column->paragraph->text.pieces, expected->pieces);
        }
        // The padding belongs to the column and not to its content, so it is the same in each
        // case, placeholders included.
        EXPECT_EQ(sides.original.padding_right, 12);
        EXPECT_EQ(sides.revised.padding_right, 24);
        EXPECT_FALSE(sides.comments_line);
    }
}

TEST(SideBySideRow, SidesOfTableRows) {
    const PanelPalette palette = test::light_palette();
    DisplayRow inserted;
    inserted.mark = I;
    // The cells are unmarked and only the row and the runs are inserted, so the original side must
    // become a placeholder because of the row's mark.
    inserted.cells = {cell({para({run("one", I)})}), cell({para({run("two", I)})})};
    const OneView one = view_of({ViewRow{ViewRow::TableRow{inserted}}});
    const PanelRow row = render_side_by_side_row(one.shown, 0, one.view, 0, nullptr, true, palette);
    const auto& sides = std::get<SideBySideRow>(row);
    EXPECT_TRUE(sides.frame.current);
    EXPECT_TRUE(sides.original.placeholder);
    EXPECT_EQ(sides.original.fill, palette.empty_side);
    EXPECT_EQ(sides.revised.fill, with_alpha(palette.inserted, 0.06));
    ASSERT_EQ(sides.revised.cells.size(), 2u);
    // The fill of the column already shows the insertion, so the text comes without pieces.
    EXPECT_EQ(sides.revised.cells[1].paragraphs, (std::vector<TextElement>{{"two", {}}}));  // marks cleared

    // A cell deleted from a row that stays.
    DisplayRow kept;
    // The row itself is unmarked, so neither column gets a fill and the tint has to come from the
    // single deleted cell.
    kept.cells = {cell({para({run("stays")})}), cell({para({run("gone", D)})}, D)};
    const SideColumn original = render_side_table_cell(kept, Side::Original, palette);
    const SideColumn revised = render_side_table_cell(kept, Side::Revised, palette);
    EXPECT_EQ(original.fill, std::nullopt);
    EXPECT_EQ(original.cells[1].background, with_alpha(palette.deleted, 0.06));
    EXPECT_EQ(original.cells[1].paragraphs, (std::vector<TextElement>{{"gone", {}}}));
    // The deleted cell keeps its place on the revised side as an empty cell with the empty-side
    // ground, so the index of a cell means the same cell in both columns.
    EXPECT_EQ(revised.cells[1].background, palette.empty_side);
    EXPECT_TRUE(revised.cells[1].paragraphs.empty());
    EXPECT_EQ(revised.cells[0].background, std::nullopt);
    // In an unmarked cell of an unmarked row a marked paragraph keeps its styling.
    DisplayRow unmarked;
    unmarked.cells = {cell({para({run("new", I)})})};
    // Nothing around the paragraph shows the insertion here, so dropping the piece would hide the
    // change.
    EXPECT_EQ(render_side_table_cell(unmarked, Side::Revised, palette).cells[0].paragraphs[0].pieces.size(), 1u);
}

}  // namespace
}  // namespace vantorel
