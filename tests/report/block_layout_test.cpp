#include "outputs/report/block_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vantorel {
namespace {

class BlockLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = load_builtin_fonts();
        ASSERT_TRUE(loaded.has_value());
        fonts = std::move(*loaded);
        document.setup.sections.emplace_back();
        document.setup.default_font = "Carlito";
    }

    ReportFonts fonts;
    DocumentFonts document;  // no document faces: the built-in Carlito draws everything
};

RunStyle sized(std::uint16_t half_points) {
    RunStyle style;
    style.size = half_points;
    return style;
}

DisplayParagraph para(const std::string& text, std::uint16_t half_points = 22) {
    DisplayParagraph p;
    if (!text.empty()) {
        p.runs.push_back(DisplayRun{text, false, RevisionMark::None});
        p.style_spans.push_back(StyleSpan{sized(half_points), text.size()});
    }
    p.mark_style = sized(half_points);
    return p;
}

std::vector<const page_item::Text*> texts(const Band& band) {
    std::vector<const page_item::Text*> out;
    for (const auto& item : band.items)
        if (const auto* text = std::get_if<page_item::Text>(&item)) out.push_back(text);
    return out;
}

template <class T>
std::vector<const T*> items_of(const Band& band) {
    std::vector<const T*> out;
    for (const auto& item : band.items)
        if (const auto* value = std::get_if<T>(&item)) out.push_back(value);
    return out;
}

TEST_F(BlockLayoutTest, SpacingBandsAroundEveryParagraph) {
    DisplayParagraph empty = para("", 24);
    auto bands = lay_out_blocks(document, fonts, {DisplayBlock(empty)}, 400);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].height, 0);
    EXPECT_TRUE(bands[0].items.empty());
    EXPECT_FLOAT_EQ(bands[1].height, 1.22f * 12);  // one no-break space at the mark's 12 points
    EXPECT_EQ(bands[2].height, 0);

    DisplayParagraph spaced = para("Text");
    spaced.format.space_before = 240;
    spaced.format.space_after = 120;
    bands = lay_out_blocks(document, fonts, {DisplayBlock(spaced)}, 400);
    EXPECT_FLOAT_EQ(bands.front().height, 12);
    EXPECT_FLOAT_EQ(bands.back().height, 6);
    spaced.format.before_autospacing = true;
    bands = lay_out_blocks(document, fonts, {DisplayBlock(spaced)}, 400);
    EXPECT_FLOAT_EQ(bands.front().height, 14);

    // Contextual spacing between two paragraphs of one style; a table between them cancels it.
    DisplayParagraph a = para("One"), b = para("Two");
    a.format.space_after = b.format.space_after = 200;
    a.format.space_before = b.format.space_before = 200;
    a.format.contextual_spacing = true;
    bands = lay_out_blocks(document, fonts, {DisplayBlock(a), DisplayBlock(b)}, 400);
    ASSERT_EQ(bands.size(), 6u);
    EXPECT_FLOAT_EQ(bands[0].height, 10);
    EXPECT_FLOAT_EQ(bands[2].height, 0);
    EXPECT_FLOAT_EQ(bands[3].height, 0);
    EXPECT_FLOAT_EQ(bands[5].height, 10);
    DisplayTable table;
    bands = lay_out_blocks(document, fonts, {DisplayBlock(a), DisplayBlock(table), DisplayBlock(b)}, 400);
    EXPECT_FLOAT_EQ(bands[2].height, 10);
    EXPECT_FLOAT_EQ(bands[3].height, 10);

    // Between two paragraphs the larger of the two spaces stands, or their
    // sum where the document's settings add them.
    DisplayParagraph first = para("One"), second = para("Two");
    first.format.space_after = 160;    // 8 pt
    second.format.space_before = 240;  // 12 pt
    const struct {
        bool added;
        float between;
    } cases[] = {{false, 12}, {true, 20}};
    for (const auto& c : cases) {
        document.setup.paragraph_spaces_added = c.added;
        bands = lay_out_blocks(document, fonts, {DisplayBlock(first), DisplayBlock(second)}, 400);
        ASSERT_EQ(bands.size(), 6u);
        EXPECT_FLOAT_EQ(bands[2].height + bands[3].height, c.between) << c.added;
    }
    document.setup.paragraph_spaces_added = false;
}

// A line break that ends the paragraph leaves an empty last line, as Word
// draws it (bulleted items ending in one stand a line apart); a page or
// column break at the end makes none.
TEST_F(BlockLayoutTest, LineBreakAtTheEndLeavesAnEmptyLine) {
    const struct {
        const char* text;
        BreakKind kind;
        std::size_t lines;
    } cases[] = {
        {"Item\n", BreakKind::Line, 2},     {"Item\n", BreakKind::Page, 1},       {"Item\n", BreakKind::Column, 1},
        {"Item\nNext", BreakKind::Line, 2}, {"Item\nNext\n", BreakKind::Line, 3},
    };
    for (const auto& c : cases) {
        DisplayParagraph p = para(c.text);
        const std::string text = c.text;
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            p.breaks.push_back(BreakMark{at, c.kind, true});
        const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(p)}, 400);
        ASSERT_GE(bands.size(), 2u);
        EXPECT_EQ(bands.size() - 2, c.lines) << c.text << " " << static_cast<int>(c.kind);
    }
}

// An anchored picture takes no room in its line: beside the text it takes
// the width of the lines that reach down its height, above the text a band
// of its own; the paragraph reaches at least to its foot.
TEST_F(BlockLayoutTest, AnchoredPicturesStandBesideOrAboveTheText) {
    const std::string words =
        "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four twenty-five twenty-six "
        "twenty-seven twenty-eight twenty-nine thirty thirty-one thirty-two thirty-three thirty-four thirty-five";
    auto with_picture = [&](PictureWrap wrap, std::int64_t height_emu) {
        DisplayParagraph p = para("[image]" + words);
        ImageRef picture;
        picture.offset = 0;
        picture.width = 1'270'000;  // 100 points
        picture.height = height_emu;
        picture.data = std::make_shared<const std::string>("\x89PNG fake");
        picture.format = ImageFormat::Png;
        picture.wrap = wrap;
        picture.at_right = true;
        p.images.push_back(picture);
        return p;
    };
    auto laid = [&](const DisplayParagraph& p) {
        const StyledText runs = layout_paragraph_runs(p, "\t", true);
        return lay_out_paragraph(document, fonts, p, runs, ParagraphPiece{0, runs.text.size()}, 300);
    };
    auto right_edge = [](const Band& band) {
        float right = 0;
        for (const PageItem& item : band.items)
            if (const auto* text = std::get_if<page_item::Text>(&item))
                right = std::max(right, text->x + 5.0f * static_cast<float>(text->text.size()));
        return right;
    };
    auto images = [](const Band& band) {
        std::vector<page_item::Image> out;
        for (const PageItem& item : band.items)
            if (const auto* image = std::get_if<page_item::Image>(&item)) out.push_back(*image);
        return out;
    };

    // Beside the text at the right, 30 points high: the first lines stop short of it.
    const ParagraphBands beside = laid(with_picture(PictureWrap::Beside, 381'000));
    ASSERT_GE(beside.lines.size(), 4u);
    ASSERT_EQ(images(beside.lines.front()).size(), 1u);
    EXPECT_FLOAT_EQ(images(beside.lines.front())[0].x, 200);
    EXPECT_LT(right_edge(beside.lines.front()), 200);
    float widest_below = 0;
    for (std::size_t k = 3; k < beside.lines.size(); ++k)
        widest_below = std::max(widest_below, right_edge(beside.lines[k]));
    EXPECT_GT(widest_below, 220) << "the lines below it take the whole width again";

    // Beside a picture taller than its text, what follows starts at the
    // picture's foot or below the paragraph's space after, whichever is lower.
    struct TallCase {
        std::int64_t picture_emu;
        std::int32_t space_after;  // twips
        float reach;               // points from the paragraph's top to what follows
    };
    const float one_line = 1.22f * 11;
    const TallCase tall_cases[] = {
        {12'700'000, 0, 1000},          // 1000 points
        {12'700'000, 200, 1000},        // the space after lies beside the picture
        {254'000, 200, one_line + 10},  // 20 points: the space after reaches further
        {508'000, 200, 40},             // 40 points
    };
    for (const TallCase& c : tall_cases) {
        DisplayParagraph p = with_picture(PictureWrap::Beside, c.picture_emu);
        p.runs.front().text = "[image]One";
        p.style_spans.front().length = p.runs.front().text.size();
        p.format.space_after = c.space_after;
        const ParagraphBands tall = laid(p);
        float reach = tall.space_after;
        for (const Band& band : tall.lines) reach += band.height;
        EXPECT_NEAR(reach, c.reach, 0.5) << c.picture_emu << " " << c.space_after;
        EXPECT_EQ(tall.pictures_above, 0u);
    }

    // Above and below: a band of the picture's height (and a gap) before the first line.
    const ParagraphBands above = laid(with_picture(PictureWrap::AboveAndBelow, 381'000));
    ASSERT_EQ(images(above.lines.front()).size(), 1u);
    EXPECT_GE(above.lines.front().height, 30);
    EXPECT_EQ(above.pictures_above, 1u) << "the picture may stand on a page after the first lines";
    EXPECT_TRUE(std::none_of(above.lines.front().items.begin(), above.lines.front().items.end(),
                             [](const PageItem& item) { return std::holds_alternative<page_item::Text>(item); }));

    // In front of or behind the text: drawn, taking no room.
    const ParagraphBands over = laid(with_picture(PictureWrap::Over, 381'000));
    const ParagraphBands inline_free = laid(para(words));
    EXPECT_EQ(over.lines.size(), inline_free.lines.size());
    EXPECT_EQ(images(over.lines.front()).size(), 1u);
}

TEST_F(BlockLayoutTest, LabelsHangInTheIndent) {
    struct Case {
        const char* name;
        bool list_label;
        LevelSuffix suffix;
        std::string text;
        bool label_apart;
    };
    const Case cases[] = {
        {"list label with a tab", true, LevelSuffix::Tab, "Item text", true},
        {"list label with a space", true, LevelSuffix::Space, "Item text", false},
        {"typed number before a tab", false, LevelSuffix::Tab, "(a)\tItem text", true},
        {"thirteen characters before the tab", false, LevelSuffix::Tab, "1234567890123\tItem", false},
    };
    for (const auto& c : cases) {
        DisplayParagraph p = para(c.text);
        p.format.indent_left = 720;
        p.format.first_line = -360;
        if (c.list_label) p.list_label = ListLabel{"1.", std::nullopt, sized(22), c.suffix, 0};
        const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(p)}, 400);
        ASSERT_EQ(bands.size(), 3u) << c.name;
        const auto drawn = texts(bands[1]);
        ASSERT_FALSE(drawn.empty()) << c.name;
        if (c.label_apart) {
            ASSERT_EQ(drawn.size(), 2u) << c.name;
            const auto* label = drawn[1];  // drawn after the line it hangs before
            const auto* body = drawn[0];
            EXPECT_FLOAT_EQ(label->x, 18) << c.name;
            LayoutStyle style;
            style.size = 11;
            const float lw = text_width(fonts, style, label->text);
            EXPECT_FLOAT_EQ(body->x, std::max(36.0f, 18 + lw + 0.3f * 11)) << c.name;
            EXPECT_EQ(body->text, "Item text") << c.name;
            EXPECT_FLOAT_EQ(label->y, body->y) << c.name;
        } else {
            EXPECT_FLOAT_EQ(drawn[0]->x, 18) << c.name;
            EXPECT_EQ(drawn[0]->text.substr(0, 2), c.list_label ? "1." : "12") << c.name;
        }
    }
}

TEST_F(BlockLayoutTest, LineHeightsByRule) {
    struct Case {
        LineRule rule;
        std::int32_t line;
        float height;
    };
    const Case cases[] = {
        {LineRule::Exact, 240, 12},   {LineRule::Auto, 480, 1.22f * 12 * 2}, {LineRule::Auto, 240, 1.22f * 12},
        {LineRule::AtLeast, 400, 20}, {LineRule::AtLeast, 100, 1.22f * 12},
    };
    for (const auto& c : cases) {
        DisplayParagraph p = para("Line", 24);
        p.format.line_rule = c.rule;
        p.format.line = c.line;
        const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(p)}, 400);
        EXPECT_FLOAT_EQ(bands[1].height, c.height) << static_cast<int>(c.rule) << " " << c.line;
    }
}

TEST_F(BlockLayoutTest, LinesSnapToTheLineGrid) {
    // An 18-point grid; a single 12-point line of Carlito is 14.64 points.
    struct Case {
        std::uint16_t half_points;
        LineRule rule;
        std::int32_t line;
        bool snap;
        float height;
    };
    const float single = 1.22f * 12;
    const Case cases[] = {
        {24, LineRule::Auto, 240, true, 18},                  // one row
        {40, LineRule::Auto, 240, true, 36},                  // 24.4 points take two rows
        {24, LineRule::Auto, 360, true, 18 + 0.5f * single},  // a larger spacing adds to the rows
        {24, LineRule::Auto, 200, true, 18},                  // a smaller one takes nothing away
        {24, LineRule::Exact, 200, true, 18},                 // the grid wins over an exact height
        {24, LineRule::AtLeast, 500, true, 18},               // and over a least one
        {24, LineRule::Auto, 240, false, single},             // a paragraph off the grid
        {24, LineRule::Auto, 480, false, 2 * single},
    };
    document.setup.sections.front().line_pitch = 360;
    for (const auto& c : cases) {
        DisplayParagraph p = para("Line", c.half_points);
        p.format.line_rule = c.rule;
        p.format.line = c.line;
        p.format.snap_to_grid = c.snap;
        const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(p)}, 400);
        EXPECT_NEAR(bands[1].height, c.height, 0.01f) << c.half_points << " " << c.line << " " << c.snap;
    }
}

TEST_F(BlockLayoutTest, NoLeadingTakesTheFacesOwnHeight) {
    // Without leading a line is the face's ascent and descent alone; with
    // it, the face's whole line, which for the built-in Carlito is 1.22 em.
    const ReportFace& face = fonts.faces[kBuiltinRegular];
    ASSERT_NEAR(face_line_height(face, false), 1.22f, 0.005f);
    ASSERT_GT(face_line_height(face, true), 0.9f);
    ASSERT_LE(face_line_height(face, true), face_line_height(face, false));
    document.faces.emplace(FaceKey{RunStyle{}.font, false, false}, kBuiltinRegular);
    for (const bool no_leading : {false, true}) {
        document.setup.no_leading = no_leading;
        const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(para("Line", 24))}, 400);
        EXPECT_NEAR(bands[1].height, no_leading ? 12 * face_line_height(face, true) : 1.22f * 12, 0.01f) << no_leading;
    }
}

TEST_F(BlockLayoutTest, ChineseTextTakesTheHeightOfTheFaceThatDrawsIt) {
    // The ideographs are drawn in whichever installed face has them; a line
    // of them is as tall as that face's line, a Latin line keeps its own.
    document.faces.emplace(FaceKey{RunStyle{}.font, false, false}, kBuiltinRegular);
    const DrawnGlyph drawn = drawn_glyph(fonts, kBuiltinRegular, U'\u4E2D');
    if (!drawn.face || drawn.glyph.glyph == 0) GTEST_SKIP() << "no installed face draws Chinese";
    const float tallest = std::max(1.22f, face_line_height(*drawn.face, false));
    const auto chinese = lay_out_blocks(document, fonts, {DisplayBlock(para("\u4E2D\u6587", 24))}, 400);
    EXPECT_NEAR(chinese[1].height, 12 * tallest, 0.01f);
    const auto latin = lay_out_blocks(document, fonts, {DisplayBlock(para("Latin", 24))}, 400);
    EXPECT_NEAR(latin[1].height, 12 * 1.22f, 0.01f);
}

TEST_F(BlockLayoutTest, JustifiesAllButTheLastLine) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word ";
    text += "end";
    DisplayParagraph p = para(text);
    p.format.alignment = ParagraphAlignment::Justify;
    const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(p)}, 200);
    ASSERT_GT(bands.size(), 4u);
    LayoutStyle style;
    style.size = 11;
    auto right_edge = [&](const Band& band) {
        const auto drawn = texts(band);
        return drawn.back()->x + text_width(fonts, style, drawn.back()->text);
    };
    for (std::size_t i = 1; i + 2 < bands.size(); ++i) EXPECT_NEAR(right_edge(bands[i]), 200, 0.01) << i;
    EXPECT_LT(right_edge(bands[bands.size() - 2]), 150);
}

TEST_F(BlockLayoutTest, DotLeaderEndsAtTheStop) {
    DisplayParagraph p = para("Name\t12");
    p.format.tab_stops = {TabStop{2880, TabKind::Left, U'.'}};
    const auto bands = lay_out_blocks(document, fonts, {DisplayBlock(p)}, 400);
    const auto drawn = texts(bands[1]);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1]->text.find_first_not_of('.'), std::string::npos);
    LayoutStyle style;
    style.size = 11;
    EXPECT_NEAR(drawn[1]->x + text_width(fonts, style, drawn[1]->text), 144, 0.01);
    EXPECT_FLOAT_EQ(drawn[2]->x, 144);
}

TEST_F(BlockLayoutTest, TabStopsForLayout) {
    const std::vector<TabStop> stops{TabStop{1440, TabKind::Right, std::nullopt},
                                     TabStop{720, TabKind::Bar, std::nullopt}, TabStop{360, TabKind::Decimal, U'-'}};
    const auto result = tab_stops(stops, 0, true);
    ASSERT_EQ(result.stops.size(), 3u);
    EXPECT_EQ(result.stops[0].position, 0);  // added for the hanging indent
    EXPECT_EQ(result.stops[1].position, 18);
    EXPECT_EQ(result.stops[1].alignment, TabAlignment::Decimal);
    EXPECT_EQ(result.stops[1].leader, U'-');
    EXPECT_EQ(result.stops[2].position, 72);
    EXPECT_EQ(result.default_interval, 36);
    EXPECT_EQ(tab_stops({}, 567, false).default_interval, 567 / 20.0f);
}

DisplayRow grid_row(std::vector<DisplayCell> cells) {
    DisplayRow row;
    row.grid = std::vector<std::int32_t>(cells.size(), 2000);
    row.cells = std::move(cells);
    return row;
}

DisplayCell cell_with(const std::string& text) {
    DisplayCell cell;
    cell.blocks = {DisplayBlock(para(text))};
    return cell;
}

TEST_F(BlockLayoutTest, TableRows) {
    // Exact height below the content: the band keeps it and the content overflows.
    DisplayRow exact = grid_row({cell_with("A"), cell_with("B")});
    exact.height = RowHeight{200, true};
    Band band = lay_out_table(document, fonts, exact, 8000, false);
    EXPECT_FLOAT_EQ(band.height, 10);
    EXPECT_EQ(texts(band).size(), 2u);
    // Rows in between get no bottom line; each cell draws two sides and a top.
    EXPECT_EQ(items_of<page_item::Line>(band).size(), 6u);

    // A continued merge: no top line and no content, but its sides and fill stay.
    DisplayRow merged = grid_row({cell_with("A"), cell_with("hidden")});
    merged.cells[1].vertical_merge = VerticalMerge::Continue;
    merged.cells[1].shading = 0xFF0000;
    band = lay_out_table(document, fonts, merged, 8000, true);
    ASSERT_EQ(texts(band).size(), 1u);
    const auto fills = items_of<page_item::FilledShape>(band);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->colour, rgb(0xFF0000));
    EXPECT_FLOAT_EQ(fills[0]->x, 100);
    int tops = 0, bottoms = 0;
    for (const auto* line : items_of<page_item::Line>(band)) {
        if (line->y1 == 0 && line->y2 == 0) ++tops;
        if (line->y1 == band.height && line->y2 == band.height) ++bottoms;
    }
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(bottoms, 2);  // the last row closes the grid

    // A header row always draws the thick line; an inserted row is filled whatever the shading.
    DisplayRow header = grid_row({cell_with("H")});
    header.header = true;
    header.mark = RevisionMark::Inserted;
    header.cells[0].shading = 0x00FF00;
    band = lay_out_table(document, fonts, header, 8000, false);
    ASSERT_EQ(items_of<page_item::FilledShape>(band).size(), 1u);
    EXPECT_EQ(items_of<page_item::FilledShape>(band)[0]->colour, rgb(0xECF1FC));
    bool thick = false;
    for (const auto* line : items_of<page_item::Line>(band))
        thick = thick || (line->thickness == 1.5f && line->colour == rgb(0x3B3A39) && line->y1 == band.height);
    EXPECT_TRUE(thick);

    // A white cell gets no fill; a negative indent starts left of the column.
    DisplayRow indented = grid_row({cell_with("X")});
    indented.indent = -200;
    indented.cells[0].shading = 0xFFFFFF;
    band = lay_out_table(document, fonts, indented, 8000, false);
    EXPECT_TRUE(items_of<page_item::FilledShape>(band).empty());
    EXPECT_FLOAT_EQ(items_of<page_item::Line>(band)[0]->x1, -10);
    EXPECT_FLOAT_EQ(texts(band)[0]->x, -10 + 108 / 20.0f);

    // At least: the content decides when taller; nothing is below 6 points.
    DisplayRow empty = grid_row({});
    EXPECT_FLOAT_EQ(lay_out_table(document, fonts, empty, 8000, false).height, 6);
}

TEST_F(BlockLayoutTest, ChangeColoursAndCaps) {
    DisplayParagraph p = para("");
    RunStyle struck = sized(24);
    struck.strike = true;
    RunStyle caps = sized(20);
    caps.small_caps = true;
    RunStyle super = sized(24);
    super.vertical_align = VerticalAlign::Superscript;
    const std::string text = "new" +
                             std::string(
                                 "Stra\xC3\x9F"
                                 "e") +
                             "x";
    std::vector<StyledSpan> spans(3);
    spans[0].style = struck, spans[0].length = 3, spans[0].change = RevisionMark::Inserted;
    spans[1].style = caps, spans[1].length = 7;
    spans[2].style = super, spans[2].length = 1;
    std::vector<ReportPicture> pictures;
    const auto runs = style_layout_runs(document, fonts, text, spans, nullptr, pictures, 100);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].colour, rgb(0x1F4FBF));
    EXPECT_EQ(runs[0].decoration, Decoration::Underline);
    EXPECT_EQ(runs[1].text, "S");
    EXPECT_FLOAT_EQ(runs[1].size, 10);
    EXPECT_EQ(runs[2].text, "TRASSE");
    EXPECT_FLOAT_EQ(runs[2].size, 8);
    EXPECT_FLOAT_EQ(runs[3].size, 8);
    EXPECT_FLOAT_EQ(runs[3].rise, 4);
}

}  // namespace
}  // namespace vantorel
