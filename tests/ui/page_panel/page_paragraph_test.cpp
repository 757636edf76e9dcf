// A paragraph on a page: the shown characters mapped back to the
// paragraph's own text, the runs and their styles, pictures, tab stops,
// spacing, the pieces of a paragraph cut by page breaks, and its labels.

#include "ui/window/page_panel/page_paragraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/line_layout/changed_space.h"
#include "document/line_layout/styled_text.h"
#include "office/styles/format.h"
#include "pages.h"

namespace vantorel {
namespace {

using page_test::context_of;
using page_test::letter_setup;
using page_test::style_of;

// --- map_display_offsets

struct OffsetCase {
    const char* what;
    std::size_t shown;
    std::size_t prefix;
    std::size_t base;
    std::vector<TextShift> shifts;
    std::size_t expected;
};

TEST(MapDisplayOffsets, CaseTable) {
    // A picture: "[image]" (7 bytes) of the paragraph shown as U+FFFC (3 bytes), a change of −4.
    const std::vector<TextShift> picture = {{10, -4}};
    const std::vector<TextShift> two_pictures = {{10, -4}, {20, -4}};
    const std::vector<TextShift> tab = {{5, 0}};  // a tab kept as itself
    const std::vector<OffsetCase> cases = {
        {"no replacement", 5, 0, 0, {}, 5},
        {"the piece's base is added", 5, 0, 10, {}, 15},
        {"the label prefix is taken off", 8, 3, 0, {}, 5},
        {"a label character maps to the text's start", 1, 3, 0, {}, 0},
        {"a bullet and no-break space (5 bytes) in front", 5, 5, 0, {}, 0},
        {"prefix and base together", 9, 5, 20, {}, 24},
        {"before a picture", 9, 0, 0, picture, 9},
        {"at the picture", 10, 0, 0, picture, 10},
        {"inside the picture's character", 11, 0, 0, picture, 10},
        {"the picture's last byte", 12, 0, 0, picture, 10},
        {"after the picture: 4 bytes further", 13, 0, 0, picture, 17},
        {"at the second picture", 16, 0, 0, two_pictures, 20},
        {"inside the second picture", 18, 0, 0, two_pictures, 20},
        {"after both pictures: 8 bytes further", 19, 0, 0, two_pictures, 27},
        {"a prefix before a picture", 16, 5, 0, picture, 10},
        {"a base past a picture", 2, 0, 13, picture, 19},
        {"at a tab", 5, 0, 0, tab, 5},
        {"after a tab", 6, 0, 0, tab, 6},
    };
    for (const OffsetCase& c : cases)
        EXPECT_EQ(map_display_offsets(c.shown, c.prefix, c.base, c.shifts), c.expected) << c.what;
}

// --- build_page_runs

struct Built {
    std::vector<PageRun> runs;
    std::vector<PageRunStyle> styles;
    std::vector<PageImage> images;
    std::vector<std::size_t> offsets;
};

StyledSpan span_of(std::size_t length, RunStyle style = style_of(), RevisionMark change = RevisionMark::None) {
    StyledSpan span;
    span.style = std::move(style);
    span.length = length;
    span.change = change;
    return span;
}

Built build(std::string_view text, const std::vector<StyledSpan>& spans, const std::vector<TextPicture>& pictures = {},
            std::ptrdiff_t origin = 0) {
    Built built;
    const PageContext context = context_of(letter_setup());
    built.runs = build_page_runs(text, spans, 16, pictures, origin, built.styles, built.images, built.offsets, context,
                                 page_test::light_palette());
    return built;
}

TEST(PageRuns, AChangedRunShowsItsChangeAndNotItsOwnLines) {
    const PanelPalette palette = page_test::light_palette();
    RunStyle underlined = style_of();
    underlined.underline = "single";
    underlined.strike = true;
    const Built built = build("newoldsame", {span_of(3, underlined, RevisionMark::Inserted),
                                             span_of(3, underlined, RevisionMark::Deleted), span_of(4, underlined)});
    ASSERT_EQ(built.styles.size(), 3u);
    const PageRunStyle& inserted = built.styles[0];
    ASSERT_TRUE(inserted.underline);
    EXPECT_EQ(inserted.underline->colour, palette.inserted);
    EXPECT_FALSE(inserted.strikethrough);
    EXPECT_EQ(inserted.colour.alpha, 255);
    const PageRunStyle& deleted = built.styles[1];
    ASSERT_TRUE(deleted.strikethrough);
    EXPECT_EQ(deleted.strikethrough->colour, palette.deleted);
    EXPECT_FALSE(deleted.underline);
    const PageRunStyle& same = built.styles[2];
    ASSERT_TRUE(same.underline && same.strikethrough);
    EXPECT_FALSE(same.underline->colour);  // the text's own colour
    EXPECT_EQ(same.colour, (kit::Rgba{0x1A, 0x1A, 0x1A, 255}));
    EXPECT_EQ(same.font.family, page_test::kFamily);
}

TEST(PageRuns, AnUnderlineOfNoneIsNoUnderlineAndTheLaterBackgroundWins) {
    const PanelPalette palette = page_test::light_palette();
    RunStyle none = style_of();
    none.underline = "none";
    none.highlight = "yellow";
    none.bold = true;
    none.italic = true;
    StyledSpan marked = span_of(4, none);
    marked.formatting_changed = true;
    marked.overlay_flag = true;
    StyledSpan highlighted = marked;
    highlighted.overlay = 0x11223380;
    const Built built = build("abcdefghijkl", {span_of(4, none), marked, highlighted});
    ASSERT_EQ(built.styles.size(), 3u);
    EXPECT_FALSE(built.styles[0].underline);
    EXPECT_EQ(built.styles[0].background, (kit::Rgba{0xFF, 0xFF, 0x00, 255}));
    EXPECT_EQ(built.styles[0].font.weight, 700);
    EXPECT_TRUE(built.styles[0].font.italic);
    EXPECT_EQ(built.styles[1].background, with_alpha(palette.primary, 0.18));  // marked over formatting
    EXPECT_EQ(built.styles[2].background, (kit::Rgba{0x11, 0x22, 0x33, 0x80}));
}

TEST(PageRuns, SmallCapitalsAreDrawnAtEightTenthsInRunsOfTheirOwn) {
    RunStyle small = style_of(30);  // 20 px
    small.small_caps = true;
    const Built built = build("Ab", {span_of(2, small)});
    ASSERT_EQ(built.runs.size(), 2u);
    EXPECT_EQ(built.runs[0].text, "A");
    EXPECT_EQ(built.runs[0].size, 20.0f);
    EXPECT_EQ(built.runs[1].text, "B");
    EXPECT_FLOAT_EQ(built.runs[1].size, 16.0f);
    EXPECT_EQ(built.offsets, (std::vector<std::size_t>{0, 1}));
}

TEST(PageRuns, EqualNeighboursJoinAndARunWithoutASizeTakesTheBase) {
    RunStyle unsized = style_of(0);
    const Built built = build("one two", {span_of(7, unsized)});
    ASSERT_EQ(built.runs.size(), 1u);
    EXPECT_EQ(built.runs[0].text, "one two");
    EXPECT_EQ(built.runs[0].size, 16.0f);
    EXPECT_EQ(built.offsets.size(), 7u);
}

TEST(PageRuns, SuperscriptIsSmallerAndRaised) {
    RunStyle raised = style_of(30);
    raised.vertical_align = VerticalAlign::Superscript;
    const Built built = build("2", {span_of(1, raised)});
    ASSERT_EQ(built.runs.size(), 1u);
    EXPECT_LT(built.runs[0].size, 20.0f);
    EXPECT_GT(built.runs[0].shift, 0.0f);
}

TEST(PageRuns, AChangeOfWhiteSpaceAloneIsAMarkOfItsWidthAndItsBlanksTakeNoRoom) {
    // "month." with its two trailing spaces deleted, then "a" and an
    // inserted space too narrow to see.
    const Built built = build("month.  a ", {span_of(6), span_of(2, style_of(), RevisionMark::Deleted), span_of(1),
                                             span_of(1, style_of(2), RevisionMark::Inserted)});
    // Each mark, then its white space at no width, so that the text still
    // reads and selects as it is and a line may break there.
    std::vector<PageRun> marks;
    for (std::size_t i = 0; i < built.runs.size(); ++i)
        if (built.runs[i].kind == PageRunKind::ChangedSpace && built.runs[i].text == "\uFFFC") {
            marks.push_back(built.runs[i]);
            ASSERT_LT(i + 1, built.runs.size());
            EXPECT_EQ(built.runs[i + 1].kind, PageRunKind::ChangedSpace);
            EXPECT_EQ(built.runs[i + 1].text, marks.size() == 1 ? "  " : " ");
            EXPECT_EQ(built.runs[i + 1].image_width, 0.0f);
        }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_GT(marks[0].image_width, kChangedSpaceMinimum * 16);  // two spaces' own width
    EXPECT_FLOAT_EQ(marks[1].image_width, kChangedSpaceMinimum * marks[1].size);
    EXPECT_EQ(built.offsets, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 9}));
}

TextPicture picture_at(std::size_t position, std::int64_t width, std::int64_t height, bool known = true) {
    TextPicture picture;
    picture.position = position;
    picture.picture.width = width;
    picture.picture.height = height;
    picture.picture.data = std::make_shared<const std::string>("bytes");
    if (known) picture.picture.format = ImageFormat::Png;
    return picture;
}

TEST(PageRuns, APictureIsARunOfItsSizeWhenItsFormatIsKnownAndItsSizeDrawable) {
    const std::string text = "a\uFFFCb";   // the picture's character at byte 1
    constexpr std::int64_t inch = 914400;  // EMU: 1440 twips, 96 px
    const Built shown = build(text, {span_of(text.size())}, {picture_at(1, inch, inch / 2)});
    ASSERT_EQ(shown.runs.size(), 3u);
    EXPECT_EQ(shown.runs[1].kind, PageRunKind::Image);
    EXPECT_EQ(shown.runs[1].image_width, 96.0f);
    EXPECT_EQ(shown.runs[1].image_height, 48.0f);
    EXPECT_EQ(shown.runs[1].image, 0u);
    ASSERT_EQ(shown.images.size(), 1u);
    EXPECT_EQ(shown.offsets, (std::vector<std::size_t>{0, 1, 4}));

    // Found by its place counted from the origin of the text given.
    const Built later = build("\uFFFC", {span_of(3)}, {picture_at(10, inch, inch)}, 10);
    ASSERT_EQ(later.runs.size(), 1u);
    EXPECT_EQ(later.runs[0].kind, PageRunKind::Image);

    const auto as_character = [&](const std::vector<TextPicture>& pictures, const char* what) {
        const Built built = build(text, {span_of(text.size())}, pictures);
        ASSERT_EQ(built.runs.size(), 1u) << what;
        EXPECT_EQ(built.runs[0].kind, PageRunKind::Text) << what;
        EXPECT_EQ(built.runs[0].text, text) << what;
        EXPECT_TRUE(built.images.empty()) << what;
    };
    as_character({picture_at(1, inch, inch, false)}, "an unknown format");
    as_character({picture_at(1, 0, inch)}, "no width");
    as_character({picture_at(1, inch, 400)}, "less than a twip high");
    as_character({picture_at(1, inch * 1000, inch)}, "a thousand inches wide");
    as_character({picture_at(5, inch, inch)}, "a picture somewhere else");
    as_character({}, "no picture");
}

// --- page_tab_stops

TEST(PageTabStops, StopsInPixelsSortedWithoutBarsCountedFromTheMargin) {
    const std::vector<TabStop> tabs = {TabStop{1440, TabKind::Left, U'.'}, TabStop{2160, TabKind::Bar, std::nullopt},
                                       TabStop{720, TabKind::Decimal, std::nullopt}};
    const PageTabs stops = page_tab_stops(tabs, 0, false, 1, 24);
    ASSERT_EQ(stops.stops.size(), 2u);
    EXPECT_EQ(stops.stops[0].position, 48.0f);
    EXPECT_EQ(stops.stops[0].alignment, TabAlignment::Decimal);
    EXPECT_EQ(stops.stops[1].position, 96.0f);
    EXPECT_EQ(stops.stops[1].leader, U'.');
    EXPECT_EQ(stops.default_interval, 48.0f);  // 720 twips when the document gives none
    EXPECT_EQ(stops.origin, -24.0f);

    const PageTabs zoomed = page_tab_stops(tabs, 360, false, 2, 0);
    EXPECT_EQ(zoomed.stops[0].position, 96.0f);
    EXPECT_EQ(zoomed.default_interval, 48.0f);
}

TEST(PageTabStops, AHangingParagraphGetsAStopAtZero) {
    const PageTabs hanging = page_tab_stops({TabStop{720, TabKind::Left, std::nullopt}}, 720, true, 1, 0);
    ASSERT_EQ(hanging.stops.size(), 2u);
    EXPECT_EQ(hanging.stops[0].position, 0.0f);
    EXPECT_FALSE(hanging.stops[0].leader);
    const PageTabs already = page_tab_stops({TabStop{0, TabKind::Right, std::nullopt}}, 720, true, 1, 0);
    ASSERT_EQ(already.stops.size(), 1u);
    EXPECT_EQ(already.stops[0].alignment, TabAlignment::Right);
}

// --- render_page_paragraph

PageTextInput text_input_of(const PageBox& box) {
    for (const PageBox& child : box.children)
        if (child.kind == PageBox::Kind::Text && child.text) return child.text->input();
    ADD_FAILURE() << "no page text";
    return {};
}

std::string runs_text(const std::vector<PageRun>& runs) {
    std::string text;
    for (const PageRun& run : runs) text += run.text;
    return text;
}

StyledText styled_of(std::string text, RunStyle style = style_of()) {
    StyledText styled;
    styled.spans = {span_of(text.size(), std::move(style))};
    styled.text = std::move(text);
    return styled;
}

PageBox render(const DisplayParagraph& paragraph, const StyledText& styled, PagePiece piece,
               PageSelectionCallback selection = {}) {
    const PageContext context = context_of(letter_setup());
    return render_page_paragraph(paragraph, styled, piece, context, page_test::light_palette(), selection);
}

PagePiece whole(const StyledText& styled) { return PagePiece{0, styled.text.size(), true, false, false}; }

const PageSelectionCallback kSelecting = [](SelectPhase, std::size_t) {};

TEST(PageParagraph, AnEmptyParagraphShowsANoBreakSpaceInItsMarksStyle) {
    DisplayParagraph paragraph = page_test::paragraph_of({});
    paragraph.mark_style = style_of(36);
    const StyledText styled;
    const PageTextInput& input = text_input_of(render(paragraph, styled, whole(styled)));
    ASSERT_EQ(input.runs.size(), 1u);
    EXPECT_EQ(input.runs[0].text, "\u00A0");
    EXPECT_EQ(input.runs[0].size, 24.0f);
}

TEST(PageParagraph, SpacingBeforeOnlyOnTheFirstPieceAndAutoSpacingIsFixed) {
    DisplayParagraph paragraph = page_test::text_paragraph("Text");
    paragraph.format.space_before = 240;
    paragraph.format.space_after = 120;
    paragraph.format.indent_left = 720;
    paragraph.format.indent_right = -150;
    const StyledText styled = styled_of("Text");
    const PageBox first = render(paragraph, styled, whole(styled));
    EXPECT_EQ(first.pad_top, 16.0f);
    EXPECT_EQ(first.pad_bottom, 8.0f);
    EXPECT_EQ(first.pad_left, 48.0f);
    EXPECT_EQ(first.pad_right, -10.0f);  // as written
    EXPECT_EQ(render(paragraph, styled, PagePiece{2, 4, false, false, false}).pad_top, 0.0f);
    EXPECT_EQ(render(paragraph, styled, PagePiece{0, 4, true, true, true}).pad_top, 0.0f);
    EXPECT_EQ(render(paragraph, styled, PagePiece{0, 4, true, true, true}).pad_bottom, 0.0f);

    paragraph.format.before_autospacing = true;
    paragraph.format.after_autospacing = true;
    const PageBox automatic = render(paragraph, styled, whole(styled));
    EXPECT_FLOAT_EQ(automatic.pad_top, 18.666666f);
    EXPECT_FLOAT_EQ(automatic.pad_bottom, 18.666666f);
}

TEST(PageParagraph, ARightToLeftParagraphHasItsStartIndentAtTheRight) {
    DisplayParagraph paragraph = page_test::text_paragraph("Text");
    paragraph.format.indent_left = 720;
    paragraph.format.indent_right = 150;
    paragraph.format.bidi = true;
    const StyledText styled = styled_of("Text");
    const PageBox box = render(paragraph, styled, whole(styled));
    EXPECT_EQ(box.pad_left, 10.0f);
    EXPECT_EQ(box.pad_right, 48.0f);
    EXPECT_TRUE(text_input_of(box).right_to_left);
}

TEST(PageParagraph, PiecesLoseTheLineFeedsThatCutThem) {
    const DisplayParagraph paragraph = page_test::text_paragraph("one\ntwo\nthree");
    const StyledText styled = styled_of("one\ntwo\nthree");
    const auto piece_text = [&](PagePiece piece) {
        return runs_text(text_input_of(render(paragraph, styled, piece)).runs);
    };
    EXPECT_EQ(piece_text(PagePiece{0, 4, true, false, false}), "one");      // the closing line feed
    EXPECT_EQ(piece_text(PagePiece{3, 8, false, false, false}), "two");     // both
    EXPECT_EQ(piece_text(PagePiece{7, 13, false, false, false}), "three");  // the leading one
    const StyledText feed = styled_of("\n");
    EXPECT_EQ(runs_text(text_input_of(render(paragraph, feed, whole(feed))).runs), "\n");  // a line feed alone stays

    // The positions of a later piece count from after its line feed.
    const PageTextInput& later =
        text_input_of(render(paragraph, styled, PagePiece{7, 13, false, false, false}, kSelecting));
    ASSERT_TRUE(later.selection);
    EXPECT_EQ(later.selection->positions, (std::vector<std::size_t>{8, 9, 10, 11, 12, 13}));
}

TEST(PageParagraph, WhatTheDisplayTextAddsAtItsEndSelectsUpToTheTextsEnd) {
    // An inserted paragraph mark that its runs do not share is shown as "¶".
    DisplayParagraph paragraph = page_test::text_paragraph("Text");
    paragraph.mark = RevisionMark::Inserted;
    const StyledText marked = layout_paragraph_runs(paragraph, "\t", true);
    ASSERT_EQ(marked.text, "Text\u00B6");
    const PageTextInput& input = text_input_of(render(paragraph, marked, whole(marked), kSelecting));
    ASSERT_TRUE(input.selection);
    EXPECT_EQ(input.selection->positions, (std::vector<std::size_t>{0, 1, 2, 3, 4, 4}));

    // An empty paragraph's no-break space selects nothing.
    const DisplayParagraph empty = page_test::paragraph_of({});
    const StyledText blank = layout_paragraph_runs(empty, "\t", true);
    const PageTextInput& nothing = text_input_of(render(empty, blank, whole(blank), kSelecting));
    ASSERT_TRUE(nothing.selection);
    EXPECT_EQ(nothing.selection->positions, (std::vector<std::size_t>{0, 0}));
}

TEST(PageParagraph, AListLabelWithATabSitsInTheHangAndOtherwiseInFront) {
    DisplayParagraph paragraph = page_test::text_paragraph("Text");
    paragraph.format.indent_left = 720;
    paragraph.format.first_line = -720;
    paragraph.list_label = ListLabel{"(a)", std::nullopt, style_of(), LevelSuffix::Tab, 0};
    const StyledText styled = styled_of("Text");
    const PageTextInput& hung = text_input_of(render(paragraph, styled, whole(styled), kSelecting));
    ASSERT_TRUE(hung.label_runs);
    EXPECT_EQ(runs_text(*hung.label_runs), "(a)");
    EXPECT_EQ(runs_text(hung.runs), "Text");
    EXPECT_TRUE(hung.hanging);
    EXPECT_EQ(hung.hang, 48.0f);
    EXPECT_EQ(hung.left_room, 48.0f);
    EXPECT_EQ(hung.selection->positions, (std::vector<std::size_t>{0, 1, 2, 3, 4}));

    paragraph.list_label->suffix = LevelSuffix::Space;
    const PageTextInput& front = text_input_of(render(paragraph, styled, whole(styled), kSelecting));
    EXPECT_FALSE(front.label_runs);
    EXPECT_EQ(runs_text(front.runs), "(a) Text");
    // The label's characters map to the text's start.
    EXPECT_EQ(front.selection->positions, (std::vector<std::size_t>{0, 0, 0, 0, 0, 1, 2, 3, 4}));

    // No label on a later piece.
    const PageTextInput& later = text_input_of(render(paragraph, styled, PagePiece{2, 4, false, false, false}));
    EXPECT_FALSE(later.label_runs);
    EXPECT_EQ(runs_text(later.runs), "xt");
}

TEST(PageParagraph, ANumberedParagraphWithoutALabelShowsABullet) {
    DisplayParagraph paragraph = page_test::text_paragraph("Item");
    paragraph.has_numbering = true;
    const StyledText styled = styled_of("Item");
    const PageTextInput& input = text_input_of(render(paragraph, styled, whole(styled), kSelecting));
    EXPECT_EQ(runs_text(input.runs), "\u2022\u00A0Item");
    EXPECT_EQ(input.selection->positions, (std::vector<std::size_t>{0, 0, 0, 1, 2, 3, 4}));
}

TEST(PageParagraph, AShortTypedLabelBeforeATabGoesIntoAWideEnoughHang) {
    DisplayParagraph paragraph = page_test::text_paragraph("abc\tText");
    paragraph.format.indent_left = 720;
    paragraph.format.first_line = -720;  // 48 px: three characters at 16 px need 24
    StyledText styled = styled_of("abc\tText");
    styled.first_tab = std::pair<std::size_t, std::size_t>{3, 4};
    const PageTextInput& typed = text_input_of(render(paragraph, styled, whole(styled), kSelecting));
    ASSERT_TRUE(typed.label_runs);
    EXPECT_EQ(runs_text(*typed.label_runs), "abc");
    EXPECT_EQ(runs_text(typed.runs), "Text");
    EXPECT_EQ(typed.selection->positions, (std::vector<std::size_t>{4, 5, 6, 7, 8}));

    paragraph.format.first_line = -300;  // 20 px: too narrow
    const PageTextInput& narrow = text_input_of(render(paragraph, styled, whole(styled)));
    EXPECT_FALSE(narrow.label_runs);
    EXPECT_EQ(runs_text(narrow.runs), "abc\tText");

    DisplayParagraph long_prefix = page_test::text_paragraph("abcdefghijklm\tText");
    long_prefix.format.first_line = -7200;
    StyledText long_styled = styled_of("abcdefghijklm\tText");
    long_styled.first_tab = std::pair<std::size_t, std::size_t>{13, 14};
    const PageTextInput& kept = text_input_of(render(long_prefix, long_styled, whole(long_styled)));
    EXPECT_FALSE(kept.label_runs);  // 13 characters stay in the text
    EXPECT_EQ(runs_text(kept.runs), "abcdefghijklm\tText");
}

TEST(PageParagraph, TheTextTakesTheParagraphsLineAlignmentAndSizes) {
    DisplayParagraph paragraph = page_test::text_paragraph("Text");
    paragraph.format.line = 360;
    paragraph.format.line_rule = LineRule::Auto;
    paragraph.format.alignment = ParagraphAlignment::Justify;
    paragraph.format.first_line = 360;
    const StyledText styled = styled_of("Text");
    const PageTextInput& automatic = text_input_of(render(paragraph, styled, whole(styled)));
    EXPECT_EQ(automatic.line_value, 360.0f);  // 240ths of a line
    EXPECT_EQ(automatic.alignment, ParagraphAlignment::Justify);
    EXPECT_EQ(automatic.first_line_indent, 24.0f);
    EXPECT_FALSE(automatic.hanging);
    EXPECT_EQ(automatic.base_size, 16.0f);
    EXPECT_FALSE(automatic.selection);  // no callback: nothing to select

    paragraph.format.line_rule = LineRule::Exact;
    paragraph.format.line = 300;
    EXPECT_EQ(text_input_of(render(paragraph, styled, whole(styled))).line_value, 20.0f);
}

}  // namespace
}  // namespace vantorel
