/*
 * Checks how a paragraph's runs become one string plus styled spans, how that text is extended and
 * cut, and how cell widths, line metrics, spacing, highlight colours and the document-wide font
 * and section setup are worked out. Small builders make paragraphs, pictures and cells with plain
 * defaults, and the tests then overwrite just the fields they are about. Most tests walk a table
 * of cases and print the case's name or input on failure. Spans are mostly compared by byte length
 * and change, with style and flags asserted separately where they matter. No state passes from one
 * test to another.
 */
#include "document/line_layout/styled_text.h"

#include <gtest/gtest.h>

#include "document/line_layout/setup.h"

namespace vantorel {
namespace {

using Mark = RevisionMark;

// Two calls with the same arguments give equal styles, and neighbouring runs can merge only
// because of that. A test that wants a split passes another font name.
RunStyle style_of(std::string font = "Calibri", std::uint16_t size = 22) {
    RunStyle style;
    style.font = std::move(font);
    style.size = size;
    return style;
}

// The mark stands before the flag so that a case can give a mark and leave the flag out, as in
// {"cd", Mark::Deleted}.
struct TestRun {
    std::string text;
    Mark mark = Mark::None;
    bool formatting_changed = false;
};

// A paragraph whose style spans follow its runs one to one, all in `style`.
DisplayParagraph paragraph_of(const std::vector<TestRun>& runs, Mark mark = Mark::None,
                              const RunStyle& style = style_of()) {
    DisplayParagraph p;
    p.mark_style = style;
    p.mark = mark;
    for (const auto& run : runs) {
        // The paragraph's run takes the flag before the mark, the reverse of TestRun, so the two
        // must not be copied across in order.
        p.runs.push_back({run.text, run.formatting_changed, run.mark});
        // Span lengths count bytes, so here they add up to exactly the length of the text. Tests
        // of spans that are too short, too long or off a character boundary replace style_spans
        // afterwards.
        p.style_spans.push_back({style, run.text.size()});
    }
    return p;
}

// (bytes, change) of each span.
using SpanShape = std::vector<std::pair<std::size_t, Mark>>;

// Style, overlay and flags are dropped, so two neighbouring spans can look alike here, as in {{2,
// None}, {2, None}}. What parted them has to be asserted on the spans themselves.
SpanShape shape(const std::vector<StyledSpan>& spans) {
    SpanShape out;
    for (const auto& span : spans) out.emplace_back(span.length, span.change);
    return out;
}

// The offset is the byte in the paragraph's joined text where the picture's "[image]" begins. A
// picture that is not readable is left without data, and layout then keeps its placeholder as
// text.
ImageRef picture_at(std::size_t offset, bool readable) {
    ImageRef image;
    image.relationship_id = "rId7";
    image.offset = offset;
    if (readable) {
        // These four bytes are no complete PNG, yet the picture is expected to be placed, so
        // layout must not depend on decoding the data.
        image.data = std::make_shared<const std::string>("\x89PNG");
        image.format = ImageFormat::Png;
    }
    return image;
}

TEST(LayoutParagraphRuns, TextSpansAndPilcrow) {
    struct Case {
        const char* name;
        DisplayParagraph paragraph;
        std::string text;
        SpanShape spans;
    };
    DisplayParagraph mixed_styles = paragraph_of({{"abcdef"}});
    // The lengths add up to 15 over a text of 6 bytes. Arial takes bytes 0 to 2 and Calibri 2 to
    // 6; Cambria would begin at 6, where the text ends, and yields no span.
    mixed_styles.style_spans = {{style_of("Arial"), 2}, {style_of("Calibri"), 4}, {style_of("Cambria"), 9}};
    // A style span cutting a two-byte character: both pieces touching the cut
    // are dropped, so no broken UTF-8 comes out.
    DisplayParagraph cut_character = paragraph_of({{"\xC3\xA9x"}});
    // The text is three bytes, C3 A9 78. The first span ends after C3 and the second starts at A9,
    // so the "x" goes with the second piece. Nothing remains, and the result is that of an empty
    // paragraph.
    cut_character.style_spans = {{style_of("Arial"), 1}, {style_of("Calibri"), 2}};

    // The paragraph mark is decided by what stands before it. With no text, an unchanged mark
    // gives a no-break space and a changed one a pilcrow. With text, a pilcrow is added only for a
    // changed mark that some run does not share. It is two bytes long, so after an inserted "cd"
    // the joined span holds 2 + 2 = 4.
    const std::vector<Case> cases = {
        {"empty, unchanged mark", paragraph_of({}), "\xC2\xA0", {{2, Mark::None}}},
        {"empty, inserted mark", paragraph_of({}, Mark::Inserted), "\xC2\xB6", {{2, Mark::Inserted}}},
        {"mark shared by every run",
         paragraph_of({{"ab", Mark::Inserted}, {"c", Mark::Inserted}}, Mark::Inserted),
         "abc",
         {{3, Mark::Inserted}}},
        {"pilcrow joins the inserted last span",
         paragraph_of({{"ab"}, {"cd", Mark::Inserted}}, Mark::Inserted),
         "abcd\xC2\xB6",
         {{2, Mark::None}, {4, Mark::Inserted}}},
        {"pilcrow after an unchanged run",
         paragraph_of({{"ab"}}, Mark::Deleted),
         "ab\xC2\xB6",
         {{2, Mark::None}, {2, Mark::Deleted}}},
        {"one style, unchanged then deleted",
         paragraph_of({{"ab"}, {"cd", Mark::Deleted}}),
         "abcd",
         {{2, Mark::None}, {2, Mark::Deleted}}},
        {"equal runs merge", paragraph_of({{"ab"}, {"cd"}}), "abcd", {{4, Mark::None}}},
        {"formatting change splits",
         paragraph_of({{"ab"}, {"cd", Mark::None, true}}),
         "abcd",
         {{2, Mark::None}, {2, Mark::None}}},
        {"style spans cut the run; one past the text is ignored",
         mixed_styles,
         "abcdef",
         {{2, Mark::None}, {4, Mark::None}}},
        {"pieces off character boundaries are skipped", cut_character, "\xC2\xA0", {{2, Mark::None}}},
    };
    for (const auto& c : cases) {
        const StyledText styled = layout_paragraph_runs(c.paragraph, "\t", true);
        EXPECT_EQ(styled.text, c.text) << c.name;
        EXPECT_EQ(shape(styled.spans), c.spans) << c.name;
        // Spans hold lengths and no start, so a span's place is the sum of those before it. A byte
        // left uncovered or counted twice would shift all the spans that follow.
        std::size_t total = 0;
        for (const auto& span : styled.spans) total += span.length;
        EXPECT_EQ(total, styled.text.size()) << c.name;
    }

    // Styles come from the spans (the mark's style only where spans run out).
    const StyledText styled = layout_paragraph_runs(mixed_styles, "\t", true);
    EXPECT_EQ(styled.spans[0].style.font, "Arial");
    EXPECT_EQ(styled.spans[1].style.font, "Calibri");
    DisplayParagraph short_spans = paragraph_of({{"abcd"}}, Mark::None, style_of("Mark"));
    // The one span covers "ab" alone. "cd" falls back to the mark's style, and the differing font
    // keeps it a span of its own.
    short_spans.style_spans = {{style_of("Arial"), 2}};
    const StyledText tail = layout_paragraph_runs(short_spans, "\t", true);
    ASSERT_EQ(tail.spans.size(), 2u);
    EXPECT_EQ(tail.spans[1].style.font, "Mark");
    // The pilcrow of a formatting-changed last run does not merge with it.
    const StyledText flagged =
        layout_paragraph_runs(paragraph_of({{"a"}, {"b", Mark::Inserted, true}}, Mark::Inserted), "\t", true);
    // Without the flag on "b" the pilcrow would join it, giving {1, None} and {3, Inserted}. The
    // flag belongs to the run, so the pilcrow's own span is expected to have it clear.
    EXPECT_EQ(shape(flagged.spans), (SpanShape{{1, Mark::None}, {1, Mark::Inserted}, {2, Mark::Inserted}}));
    EXPECT_FALSE(flagged.spans[2].formatting_changed);
}

TEST(LayoutParagraphRuns, TabsAndShifts) {
    const DisplayParagraph p = paragraph_of({{"a\tb"}, {"\tc", Mark::Inserted}});
    const StyledText kept = layout_paragraph_runs(p, "\t", true);
    EXPECT_EQ(kept.text, "a\tb\tc");
    EXPECT_EQ(kept.first_tab, std::make_pair(std::size_t{1}, std::size_t{2}));
    // A tab is recorded even when its replacement is as long as the tab itself and moves nothing,
    // so the list has an entry for both tabs.
    EXPECT_EQ(kept.shifts, (std::vector<TextShift>{{1, 0}, {3, 0}}));

    const StyledText spaced = layout_paragraph_runs(p, "    ", true);
    EXPECT_EQ(spaced.text, "a    b    c");
    EXPECT_EQ(spaced.first_tab, std::make_pair(std::size_t{1}, std::size_t{5}));
    // A shift pairs an offset in the source text with the bytes gained there, 4 - 1 = 3, and the
    // gains are not summed. The second tab is at source byte 3; adding the 3 gained before it
    // gives 6, its place in the output. By contrast, first_tab holds the start and end in the
    // output.
    EXPECT_EQ(spaced.shifts, (std::vector<TextShift>{{1, 3}, {3, 3}}));
    EXPECT_EQ(shape(spaced.spans), (SpanShape{{6, Mark::None}, {5, Mark::Inserted}}));

    // Without a tab first_tab stays empty, which differs from a tab at offset 0.
    EXPECT_FALSE(layout_paragraph_runs(paragraph_of({{"abc"}}), "\t", true).first_tab);
}

TEST(LayoutParagraphRuns, PicturePlaceholders) {
    DisplayParagraph p = paragraph_of({{"x[image]y[image]z"}});
    // The placeholders begin at bytes 1 and 9, since "[image]" is seven bytes and "y" stands
    // between them. An offset that missed its placeholder would leave it as text.
    p.images = {picture_at(1, true), picture_at(9, false)};
    const StyledText styled = layout_paragraph_runs(p, "\t", true);
    EXPECT_EQ(styled.text, "x\xEF\xBF\xBCy[image]z");
    // The readable picture's seven bytes give way to U+FFFC, which takes three, so the shift is 3
    // - 7 = -4. The unreadable one stays as it was and adds no entry.
    EXPECT_EQ(styled.shifts, (std::vector<TextShift>{{1, -4}}));
    ASSERT_EQ(styled.pictures.size(), 1u);
    EXPECT_EQ(styled.pictures[0].position, 1u);
    EXPECT_EQ(styled.pictures[0].picture, p.images[0]);
    // The replacement character keeps the style and change of the text around it, so it does not
    // cut the span.
    EXPECT_EQ(styled.spans.size(), 1u);
    EXPECT_EQ(styled.spans[0].length, styled.text.size());

    // Not asked for: the placeholder stays text.
    const StyledText plain = layout_paragraph_runs(p, "\t", false);
    EXPECT_EQ(plain.text, "x[image]y[image]z");
    EXPECT_TRUE(plain.pictures.empty());

    // A placeholder cut by a run boundary is not a picture; nor is "[image]"
    // where no picture stands.
    DisplayParagraph split = paragraph_of({{"[ima"}, {"ge]", Mark::Inserted}, {"[image]"}});
    // The first placeholder starts at offset 0 but runs over two runs of four and three bytes. The
    // third run holds a whole one at offset 7, where no picture is listed.
    split.images = {picture_at(0, true)};
    EXPECT_EQ(layout_paragraph_runs(split, "\t", true).text, "[image][image]");
}

TEST(StyledTextEditing, AppendPrependAndRanges) {
    StyledText styled;
    // Adding nothing must not leave a span of length zero behind.
    append_styled_piece(styled, "", style_of(), Mark::None, false);
    EXPECT_TRUE(styled.spans.empty());
    append_styled_piece(styled, "ab", style_of(), Mark::None, false);
    append_styled_piece(styled, "cd", style_of(), Mark::None, false);
    EXPECT_EQ(shape(styled.spans), (SpanShape{{4, Mark::None}}));
    styled.spans.back().overlay = 0x123456;  // an overlay keeps its span closed
    append_styled_piece(styled, "ef", style_of(), Mark::None, false);
    // The flag alone closes a span too, with no overlay colour set. That makes four spans in the
    // end: "abcd" closed by its overlay, "ef" by its flag, "gh" by the change of font, and "ij".
    styled.spans.back().overlay_flag = true;
    append_styled_piece(styled, "gh", style_of(), Mark::None, false);
    append_styled_piece(styled, "ij", style_of("Arial"), Mark::None, false);
    EXPECT_EQ(styled.text, "abcdefghij");
    EXPECT_EQ(shape(styled.spans), (SpanShape{{4, Mark::None}, {2, Mark::None}, {2, Mark::None}, {2, Mark::None}}));

    // A prefix never merges, even in the same style.
    std::string text = "body";
    std::vector<StyledSpan> spans = {{style_of(), std::nullopt, 4, true, false, Mark::Inserted}};
    prepend_run_text(text, spans, "", style_of());
    EXPECT_EQ(spans.size(), 1u);
    prepend_run_text(text, spans, "1.\t", style_of());
    EXPECT_EQ(text, "1.\tbody");
    ASSERT_EQ(spans.size(), 2u);
    // The prefix takes just its style from the caller. Overlay, flags and change stay clear, even
    // though the span it is put before is marked as inserted.
    EXPECT_EQ(spans[0], (StyledSpan{style_of(), std::nullopt, 3, false, false, Mark::None}));
    prepend_run_text(text, spans, "\xE2\x80\xA2\xC2\xA0", style_of());
    // The later prefix goes to the front. The bullet takes three bytes and the no-break space two,
    // hence 5 ahead of the 3 of "1." and its tab.
    EXPECT_EQ(shape(spans), (SpanShape{{5, Mark::None}, {3, Mark::None}, {4, Mark::Inserted}}));

    // Ranges: spans cut to the overlap with every field kept; ends limited.
    StyledText ranged;
    // The three pieces take bytes 0 to 3, 3 to 7 and 7 to 9, which the ranges below cut across.
    append_styled_piece(ranged, "abc", style_of("A"), Mark::None, false);
    append_styled_piece(ranged, "defg", style_of("B"), Mark::Deleted, true);
    append_styled_piece(ranged, "hi", style_of("C"), Mark::Inserted, false);
    struct Case {
        std::size_t start, end;
        std::string text;
        SpanShape spans;
    };
    // The end is exclusive. From 1 to 5 takes "bc" from the first span and "de" from the second; 8
    // to 100 stops at 9 and leaves "i". A range that is empty, reversed or wholly past the text
    // gives no text and no spans.
    const std::vector<Case> cases = {
        {0, 9, "abcdefghi", {{3, Mark::None}, {4, Mark::Deleted}, {2, Mark::Inserted}}},
        {1, 5, "bcde", {{2, Mark::None}, {2, Mark::Deleted}}},
        {3, 7, "defg", {{4, Mark::Deleted}}},
        {8, 100, "i", {{1, Mark::Inserted}}},
        {50, 100, "", {}},
        {4, 4, "", {}},
        {6, 2, "", {}},
    };
    for (const auto& c : cases) {
        const StyledPiece piece = runs_in_range(ranged, c.start, c.end);
        EXPECT_EQ(piece.text, c.text) << c.start << ".." << c.end;
        EXPECT_EQ(shape(piece.spans), c.spans) << c.start << ".." << c.end;
    }
    const StyledPiece middle = runs_in_range(ranged, 4, 5);
    ASSERT_EQ(middle.spans.size(), 1u);
    EXPECT_EQ(middle.spans[0].style.font, "B");
    EXPECT_TRUE(middle.spans[0].formatting_changed);
}

// By default a cell has no width of its own and takes one grid column.
DisplayCell cell(std::optional<std::int32_t> width = std::nullopt, std::uint16_t span = 1) {
    DisplayCell c;
    c.width = width;
    c.grid_span = span;
    return c;
}

// Widths are settled per cell: first from the grid columns it spans, then, past the grid, from its
// own positive width, then from an equal share of what is left. The total is scaled down when it
// exceeds the space, and scaled to the target in either direction when the table gives a
// percentage width.
TEST(TableCellWidths, Cases) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> grid;
        std::vector<DisplayCell> cells;
        TableWidth width;
        std::int32_t available;
        std::vector<std::int32_t> expected;
    };
    // Worked cases: 2500 of 9000 gives 4500, so 5000 stands for the full width. With 8990 of 9000
    // used, the third cell gets 9000 / 3 = 3000, and the sum of 11990 is scaled back to 9000. The
    // results fit running totals rounded down: 4000 becomes 3002, 8990 becomes 6748, and the
    // differences are 3002, 3746 and 2252. The widths therefore add up exactly, at the cost of a
    // possible 0, as in {0, 1}.
    const std::vector<Case> cases = {
        {"grid scaled down to the space", {2000, 3000, 5000}, {cell(), cell(), cell()}, {}, 8000, {1600, 2400, 4000}},
        {"grid that fits is kept", {2000, 3000}, {cell(9999), cell()}, {}, 8000, {2000, 3000}},
        {"spanned columns add up", {1000, 2000, 3000}, {cell(), cell(std::nullopt, 2)}, {}, 9000, {1000, 5000}},
        {"a span of 0 counts as 1", {1000, 2000}, {cell(std::nullopt, 0), cell()}, {}, 9000, {1000, 2000}},
        {"beyond the grid: own width", {3000, 3000}, {cell(), cell(), cell(2000)}, {}, 9000, {3000, 3000, 2000}},
        {"beyond the grid: share of what is left",
         {3000, 3000},
         {cell(), cell(), cell()},
         {},
         9000,
         {3000, 3000, 3000}},
        {"too little left: an equal share, then scaled",
         {4000, 4990},
         {cell(), cell(), cell()},
         {},
         9000,
         {3002, 3746, 2252}},
        {"no grid, table width in twips shared",
         {},
         {cell(), cell(), cell()},
         {TableWidthKind::Twips, 6000},
         9000,
         {2000, 2000, 2000}},
        {"negative own width is not settled", {}, {cell(-50), cell(3000)}, {}, 5000, {2000, 3000}},
        {"percentage target",
         {1000, 1000, 1000},
         {cell(), cell(), cell()},
         {TableWidthKind::Pct, 2500},
         9000,
         {1500, 1500, 1500}},
        {"percentage scales up too", {1000, 2000}, {cell(), cell()}, {TableWidthKind::Pct, 5000}, 6000, {2000, 4000}},
        {"no room at all counts as 1", {100, 100}, {cell(), cell()}, {}, 0, {0, 1}},
        {"shares are at least 1", {}, {cell(), cell()}, {TableWidthKind::Twips, 1}, -5, {0, 1}},
        {"no cells", {1000}, {}, {}, 9000, {}},
    };
    for (const auto& c : cases) {
        DisplayRow row;
        row.grid = c.grid;
        row.cells = c.cells;
        row.width = c.width;
        EXPECT_EQ(table_cell_widths(row, c.available), c.expected) << c.name;
    }
}

TEST(ParagraphMetrics, LineHeightFactor) {
    // Letter case is ignored, but the whole name has to match: "Arial Narrow" and a name with a
    // leading space get the general 1.17.
    const std::vector<std::pair<const char*, float>> cases = {
        {"Times New Roman", 1.15f}, {"TIMES", 1.15f},     {"liberation serif", 1.15f},
        {"Arimo", 1.15f},           {"Helvetica", 1.15f}, {"Calibri", 1.22f},
        {"Calibri Light", 1.22f},   {"carlito", 1.22f},   {"Cambria", 1.17f},
        {"Caladea", 1.17f},         {"Aptos", 1.17f},     {"", 1.17f},
        {"Arial Narrow", 1.17f},    {" Arial", 1.17f},
    };
    // The floats are compared exactly, so the function has to return these very constants and not
    // a nearly equal product.
    for (const auto& [family, factor] : cases) EXPECT_EQ(line_height_factor(family), factor) << family;
}

TEST(ParagraphMetrics, DominantSizeAndFont) {
    // This paragraph has no runs at any point, so the lengths of the style spans are the only
    // weights.
    DisplayParagraph p;
    p.mark_style = style_of("Mark", 30);
    EXPECT_EQ(dominant_font_size(p), 30);
    EXPECT_EQ(dominant_font(p), "Mark");
    p.style_spans = {{style_of("A", 22), 0}};
    EXPECT_EQ(dominant_font_size(p), 30) << "spans without text do not count";

    // A tie goes to the value met first.
    p.style_spans = {{style_of("A", 24), 10}, {style_of("B", 22), 10}};
    EXPECT_EQ(dominant_font_size(p), 24);
    EXPECT_EQ(dominant_font(p), "A");
    p.style_spans = {{style_of("B", 22), 10}, {style_of("A", 24), 10}};
    EXPECT_EQ(dominant_font_size(p), 22);
    EXPECT_EQ(dominant_font(p), "B");
    // Sums per value, over separate spans.
    p.style_spans = {{style_of("A", 24), 6}, {style_of("B", 22), 10}, {style_of("A", 24), 6}};
    EXPECT_EQ(dominant_font_size(p), 24);
    EXPECT_EQ(dominant_font(p), "A");
    // Fonts compare byte for byte.
    p.style_spans = {{style_of("arial", 22), 6}, {style_of("Arial", 22), 5}, {style_of("Arial", 22), 5}};
    EXPECT_EQ(dominant_font(p), "Arial");
}

TEST(ParagraphMetrics, ShortTextFits) {
    struct Case {
        const char* text;
        float size, space;
        bool fits;
    };
    // The limits fit a width of half the font size per character: two at size 10 need 10, twelve
    // need 60. Above twelve characters the answer is no whatever the space, and empty text does
    // not fit either.
    const std::vector<Case> cases = {
        {"1.", 10, 10, true},
        {"1.", 10, 9.99f, false},
        {"", 10, 100, false},
        {"abcdefghijkl", 10, 60, true},
        {"abcdefghijklm", 10, 1000, false},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 10, 60,
         true},  // twelve characters in 24 bytes
    };
    for (const auto& c : cases) EXPECT_EQ(short_text_fits(c.text, c.size, c.space), c.fits) << c.text;
}

// The result has one flag per neighbour. It is true when both paragraphs have the same style id
// and at least one of the two asks for contextual spacing. Two paragraphs without a style id count
// as the same style, and a missing neighbour gives false.
TEST(ParagraphMetrics, ContextualSpacing) {
    auto para = [](std::optional<std::string> style, bool contextual) {
        DisplayParagraph p;
        p.style_id = std::move(style);
        p.format.contextual_spacing = contextual;
        return p;
    };
    const DisplayParagraph list = para("ListParagraph", true);
    const DisplayParagraph plain_list = para("ListParagraph", false);
    const DisplayParagraph normal = para("Normal", true);
    const DisplayParagraph unstyled = para(std::nullopt, false);
    const DisplayParagraph unstyled_ctx = para(std::nullopt, true);
    EXPECT_EQ(same_paragraph_style(plain_list, &list, &plain_list), (ContextualSpacing{true, false}));
    EXPECT_EQ(same_paragraph_style(list, &normal, &plain_list), (ContextualSpacing{false, true}));
    EXPECT_EQ(same_paragraph_style(list, nullptr, nullptr), (ContextualSpacing{false, false}));
    EXPECT_EQ(same_paragraph_style(unstyled, &unstyled_ctx, &list), (ContextualSpacing{true, false}));
    EXPECT_EQ(same_paragraph_style(unstyled, &unstyled, &unstyled), (ContextualSpacing{false, false}));
    // Style ids compare byte for byte.
    EXPECT_EQ(same_paragraph_style(para("listparagraph", true), &list, nullptr), (ContextualSpacing{false, false}));
}

TEST(ParagraphMetrics, HighlightColours) {
    // Names match with their exact case, so "Yellow" and "darkgray" find nothing. Black is a real
    // result of 0, so a caller has to test whether there is a value, not whether it is nonzero.
    const std::vector<std::pair<const char*, std::optional<std::uint32_t>>> cases = {
        {"black", 0x000000},      {"blue", 0x0000FF},       {"cyan", 0x00FFFF},         {"green", 0x00FF00},
        {"magenta", 0xFF00FF},    {"red", 0xFF0000},        {"yellow", 0xFFFF00},       {"white", 0xFFFFFF},
        {"darkBlue", 0x000080},   {"darkCyan", 0x008080},   {"darkGreen", 0x008000},    {"darkMagenta", 0x800080},
        {"darkRed", 0x800000},    {"darkYellow", 0x808000}, {"darkGray", 0x808080},     {"lightGray", 0xC0C0C0},
        {"Yellow", std::nullopt}, {"none", std::nullopt},   {"darkgray", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [name, colour] : cases) EXPECT_EQ(highlight_colour_rgb(name), colour) << name;
}

// --- The document setup for drawing ---

DisplayParagraph body_paragraph(std::uint32_t page, std::string font = "Calibri") {
    DisplayParagraph p = paragraph_of({{"text"}}, Mark::None, style_of(std::move(font)));
    p.page = page;
    return p;
}

TEST(DocumentSetup, FontChoicesAndSubstitutions) {
    DisplayDocument doc;
    // The two spellings of Calibri stay separate keys in the setup, though both lead to the same
    // installed font.
    doc.fonts = {"calibri", "Times New Roman", "Calibri", "Zapfino Fancy"};
    DisplayParagraph labelled = body_paragraph(1);
    labelled.list_label = ListLabel{"1.", std::nullopt, style_of("Wingdings"), LevelSuffix::Tab, 0};
    DisplayParagraph label_in_doc_font = body_paragraph(1);
    label_in_doc_font.list_label = ListLabel{"a)", std::nullopt, style_of("Calibri"), LevelSuffix::Tab, 0};
    // A label inside a table cell of a footnote still counts.
    DisplayTable table;
    table.rows.emplace_back();
    table.rows[0].cells.emplace_back();
    DisplayParagraph nested = body_paragraph(0);
    nested.list_label = ListLabel{"i.", std::nullopt, style_of("Georgia"), LevelSuffix::Tab, 0};
    table.rows[0].cells[0].blocks.emplace_back(nested);
    doc.stories = {Story{"Document", StoryKind::Body, {labelled, label_in_doc_font}},
                   Story{"Footnotes", StoryKind::Footnotes, {table}}};

    const std::vector<std::string> installed = {"Calibri", "Carlito", "Tinos"};
    const DocumentSetup setup = document_setup(doc, installed, "Carlito", true);

    // Four names come from the document's list, and the labels add Wingdings and Georgia. The
    // label in Calibri adds nothing new.
    EXPECT_EQ(setup.font_choices.size(), 6u);
    EXPECT_EQ(setup.font_choices.at("Calibri"), (FontChoice{"Calibri", {"Carlito", "Carlito"}}));
    // The lower-case name finds the installed Calibri.
    EXPECT_EQ(setup.font_choices.at("calibri"), (FontChoice{"Calibri", {"Carlito", "Carlito"}}));
    EXPECT_EQ(setup.font_choices.at("Times New Roman"),
              (FontChoice{"Tinos", {"Times New Roman", "Liberation Serif", "Carlito"}}));
    EXPECT_EQ(setup.font_choices.at("Zapfino Fancy"), (FontChoice{"Carlito", {"Zapfino Fancy"}}));
    EXPECT_EQ(setup.font_choices.at("Wingdings"), (FontChoice{"Carlito", {"Wingdings", "DejaVu Sans"}}));
    EXPECT_EQ(setup.font_choices.at("Georgia").family, "Carlito");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Pairs come in the order the names are first met, the document's fonts before those of
    // labels. A name that differs from the installed one only in case is not listed.
    EXPECT_EQ(setup.substitutions, (Pairs{{"Times New Roman", "Tinos"},
                                          {"Zapfino Fancy", "Carlito"},
                                          {"Wingdings", "Carlito"},
                                          {"Georgia", "Carlito"}}));
    EXPECT_EQ(setup.default_font, "Carlito");
    EXPECT_TRUE(setup.even_and_odd_headers);

    EXPECT_EQ(font_for_family(setup, "Times New Roman"),
              (FontChoice{"Tinos", {"Times New Roman", "Liberation Serif", "Carlito"}}));
    // This lookup goes by the exact key, unlike the search among installed fonts. An unknown name
    // gets the default font with no fallbacks.
    EXPECT_EQ(font_for_family(setup, "times new roman"), (FontChoice{"Carlito", {}}));
    EXPECT_EQ(font_for_family(setup, ""), (FontChoice{"Carlito", {}}));

    // Without Calibri installed the lower-case name is substituted.
    DisplayDocument lower;
    lower.fonts = {"calibri", ""};
    const DocumentSetup substituted = document_setup(lower, {"Carlito", "DejaVu Sans"}, "Carlito", false);
    EXPECT_EQ(substituted.font_choices.at("calibri"), (FontChoice{"Carlito", {"calibri"}}));
    EXPECT_EQ(substituted.font_choices.at(""), (FontChoice{"Carlito", {""}}));
    EXPECT_EQ(substituted.substitutions, (Pairs{{"calibri", "Carlito"}, {"", "Carlito"}}));
}

TEST(DocumentSetup, SectionsPagesAndFlags) {
    // No sections: one default Letter section starting on the first paragraph's page.
    DisplayDocument doc;
    doc.page_count = 0;
    doc.default_tab_stop = 708;
    doc.stories = {Story{"Document", StoryKind::Body, {body_paragraph(3)}}};
    DocumentSetup setup = document_setup(doc, {}, "Carlito", false);
    ASSERT_EQ(setup.sections.size(), 1u);
    EXPECT_EQ(setup.sections[0], SectionLayout{});
    // 12240 twips are 8.5 inches, at 1440 to the inch.
    EXPECT_EQ(setup.sections[0].page_width, 12240);
    EXPECT_EQ(setup.section_first_pages, std::vector<std::uint32_t>{3});
    // A count of 0 is raised to 1, so the setup has at least one page.
    EXPECT_EQ(setup.page_count, 1u);
    EXPECT_EQ(setup.default_tab_stop, 708);
    EXPECT_FALSE(setup.rendered_page_breaks);

    // An empty document still begins on page 1.
    EXPECT_EQ(document_setup(DisplayDocument{}, {}, "Carlito", false).section_first_pages,
              std::vector<std::uint32_t>{1});

    // Sections walk the body paragraphs, tables included; page 0 reads as 1.
    DisplayTable table;
    table.rows.emplace_back();
    table.rows[0].cells.emplace_back();
    // Body paragraphs are numbered through the table's cells: 0 is on page 2, 1 and 2 are the
    // cell's on pages 4 and 5, 3 has page 0 and 4 is on page 7. The footnote on page 9 takes no
    // number, though its story comes first.
    table.rows[0].cells[0].blocks = {body_paragraph(4), body_paragraph(5)};
    DisplayParagraph rendered = body_paragraph(7);
    rendered.breaks = {BreakMark{0, BreakKind::RenderedPage, false}};
    doc.stories = {Story{"Footnotes", StoryKind::Footnotes, {body_paragraph(9)}},
                   Story{"Document", StoryKind::Body, {body_paragraph(2), table, body_paragraph(0), rendered}}};
    doc.page_count = 12;
    std::vector<SectionLayout> sections(5);
    sections[0].last_paragraph = 1;  // ends in the table's first cell paragraph
    sections[1].last_paragraph = 2;
    sections[2].last_paragraph = std::nullopt;  // leaves the index where it is
    sections[3].last_paragraph = 4;
    doc.sections = sections;
    setup = document_setup(doc, {}, "Carlito", false);
    EXPECT_EQ(setup.sections, sections);
    // A section starts at the paragraph after the previous section's last. The starts are
    // therefore 0, 2, 3, 3 and 5: pages 2 and 5, then page 0 read as 1 twice, and last a start
    // past the final paragraph, which also gives 1.
    EXPECT_EQ(setup.section_first_pages, (std::vector<std::uint32_t>{2, 5, 1, 1, 1}));
    EXPECT_EQ(setup.page_count, 12u);
    // A rendered page break counts wherever it stands, even in deleted text.
    EXPECT_TRUE(setup.rendered_page_breaks);

    // Only the body's breaks count.
    DisplayDocument notes_only;
    notes_only.stories = {Story{"Footnotes", StoryKind::Footnotes, {rendered}}};
    EXPECT_FALSE(document_setup(notes_only, {}, "Carlito", false).rendered_page_breaks);
}

}  // namespace
}  // namespace vantorel
