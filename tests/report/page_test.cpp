/*
 * Builds pages in memory and compares the writer's public state (pages, page formats, outline,
 * cursor) with positions worked out by hand. A typical test makes a writer over one shared set of
 * fonts, puts the cursor `y` where the case needs it, draws once and reads back the items. Line
 * heights are expected as 1.3 times the font size and baselines as 1.02 times the size below the
 * line's top. Pages and page formats grow in step, so one index serves both, and outline entries
 * refer to pages by that index, from 0.
 */
#include "outputs/report/page.h"

#include <gtest/gtest.h>

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::page_items;

// The static is filled on the first call and shared by later ones. It is const, so no test can
// alter the widths another one measures.
std::shared_ptr<const ReportFonts> fonts() {
    static const std::shared_ptr<const ReportFonts> shared = [] {
        auto loaded = load_builtin_fonts();
        EXPECT_TRUE(loaded);
        return std::make_shared<const ReportFonts>(std::move(*loaded));
    }();
    return shared;
}

StyledRun styled(std::string text, float size = 11, Decoration decoration = Decoration::None) {
    StyledRun run;
    run.text = std::move(text);
    run.size = size;
    run.decoration = decoration;
    run.colour = kTextColour;
    return run;
}

TEST(ReportWriter, FirstItemOpensAnA4Page) {
    ReportWriter writer = make_report_writer(fonts());
    // A new writer has its cursor at the top already, though it has no page until an item is
    // pushed.
    EXPECT_EQ(writer.y, 74);
    EXPECT_EQ(writer.bottom, kContentBottom);
    push_page_item(writer, page_item::Icon{1, 2, 3});
    push_page_item(writer, page_item::Icon{4, 5, 6});
    ASSERT_EQ(writer.pages.size(), 1u);
    EXPECT_EQ(writer.pages[0].items.size(), 2u);
    ASSERT_EQ(writer.page_formats.size(), 1u);
    EXPECT_EQ(writer.page_formats[0].width, kA4Width);
    EXPECT_EQ(writer.page_formats[0].height, kA4Height);
    EXPECT_FALSE(writer.page_formats[0].document_page);
}

TEST(ReportWriter, HeadingKeepsFortyPointsBelowIt) {
    ReportWriter writer = make_report_writer(fonts());
    start_page(writer);
    const float h = 1.3f * 16;
    // h is 20.8, so 59.8 points are left where the heading asks for 60.8.
    writer.y = writer.bottom - h - 39;  // h + 40 does not fit
    draw_heading(writer, "Summary", 16, 0);
    ASSERT_EQ(writer.pages.size(), 2u);
    ASSERT_EQ(writer.outline.size(), 1u);
    // The entry records the place after the page break, not the cursor's place before it.
    EXPECT_EQ(writer.outline[0].page, 1u);
    EXPECT_EQ(writer.outline[0].y, 74);
    EXPECT_EQ(writer.outline[0].level, 0);
    EXPECT_EQ(writer.y, 74 + h);
    const auto texts = page_items<page_item::Text>(writer.pages[1]);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font, kBuiltinBold);
    EXPECT_EQ(texts[0].y, 74 + 1.02f * 16);

    // Taller than the page, but the cursor is at the top: no new page.
    ReportWriter tall = make_report_writer(fonts());
    start_page(tall);
    // Being 0.4 below the top still counts as the top. The heading needs 1.3 * 700 = 910 points,
    // more than an A4 page has, so a break would only leave an empty page behind.
    tall.y += 0.4f;
    draw_heading(tall, "I", 700, 1);
    EXPECT_EQ(tall.pages.size(), 1u);
    EXPECT_EQ(tall.outline[0].page, 0u);
}

TEST(ReportWriter, ParagraphContinuesOnANewPageWithItsBar) {
    ReportWriter writer = make_report_writer(fonts());
    start_page(writer);
    const float h = 1.3f * 11;
    // h is 14.3 and 35.75 points are left: two lines take 28.6, a third would need 42.9.
    writer.y = kContentBottom - 2.5f * h;  // two lines fit, the third does not
    std::string text;
    for (int i = 0; i < 60; ++i) text += "word ";
    draw_paragraph_text(writer, {styled(text)}, 100, 200, 11, rgb(0x1F4FBF));
    ASSERT_EQ(writer.pages.size(), 2u);
    const auto first_bars = page_items<page_item::FilledShape>(writer.pages[0]);
    const auto next_bars = page_items<page_item::FilledShape>(writer.pages[1]);
    // Each line of text draws its own piece of the bar, hence two pieces for the two lines that
    // fit.
    ASSERT_EQ(first_bars.size(), 2u);
    ASSERT_FALSE(next_bars.empty());
    EXPECT_EQ(next_bars[0].y, 74);
    // The pieces are exactly as high as a line, so stacked they look like one unbroken bar.
    for (const auto& bar : next_bars) {
        EXPECT_EQ(bar.x, 64);
        EXPECT_EQ(bar.width, 2.5f);
        EXPECT_EQ(bar.height, h);
    }
    EXPECT_EQ(page_items<page_item::Text>(writer.pages[1])[0].x, 100);
}

TEST(ReportWriter, DrawTextLineDecorationsAndBlankRuns) {
    ReportWriter writer = make_report_writer(fonts());
    auto line_of = [&](std::vector<StyledRun> runs) {
        return collect_laid_lines(layout_lines(*fonts(), runs, LineWidths{1000, 1000, 0, 0})).at(0);
    };
    // Underlined blanks draw their text and the rule; plain blanks only move the pen.
    StyledRun blanks = styled("a", 10);
    StyledRun under = styled("   x", 10, Decoration::Underline);
    ReportLine line = line_of({blanks, under});
    // Swapped after layout, so the run keeps its measured width and its underline but holds no
    // visible character.
    line.runs[1].text = "   ";  // a run of blanks only
    EXPECT_EQ(draw_text_line(writer, line, 50, 100, 10), 13);
    auto texts = page_items<page_item::Text>(writer.pages[0]);
    auto rules = page_items<page_item::Line>(writer.pages[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text, "   ");
    EXPECT_EQ(texts[1].x, 50 + line.runs[0].width);
    ASSERT_EQ(rules.size(), 1u);
    const float baseline = 100 + 1.02f * 10;
    EXPECT_FLOAT_EQ(rules[0].y1, baseline + 1.3f);
    // Rule thickness follows the run's size: 0.6 at size 10 here, 1.2 at size 20 below.
    EXPECT_FLOAT_EQ(rules[0].thickness, 0.6f);

    ReportWriter plain = make_report_writer(fonts());
    ReportLine spaces = line_of({styled("a", 10)});
    spaces.runs[0].text = "  ";
    draw_text_line(plain, spaces, 0, 0, 10);
    // Nothing was pushed, so not even a page was opened.
    EXPECT_TRUE(plain.pages.empty());

    // Double underline, strike-through, highlight and a raised run.
    ReportWriter marks = make_report_writer(fonts());
    StyledRun twice = styled("b", 20, Decoration::DoubleUnderline);
    StyledRun struck = styled("c", 20, Decoration::StrikeThrough);
    struck.highlight = rgb(0xFCEFB6);
    struck.rise = 5;
    draw_text_line(marks, line_of({twice, struck}), 0, 0, 11);
    rules = page_items<page_item::Line>(marks.pages[0]);
    ASSERT_EQ(rules.size(), 3u);
    // The size passed in is 11, but the baseline follows the larger runs: 1.02 * 20 = 20.4.
    const float b = 1.02f * 20;
    EXPECT_FLOAT_EQ(rules[0].y1, b + 0.11f * 20);
    EXPECT_FLOAT_EQ(rules[1].y1, b + 0.24f * 20);
    // The strike-through rises with its text: 20.4 - 5 - 5.4 = 10.
    EXPECT_FLOAT_EQ(rules[2].y1, b - 5 - 0.27f * 20);
    EXPECT_FLOAT_EQ(rules[2].thickness, 1.2f);
    const auto fills = page_items<page_item::FilledShape>(marks.pages[0]);
    ASSERT_EQ(fills.size(), 1u);
    // The highlight ignores the rise and hangs from the line's own baseline: 20.4 - 16.4 = 4.
    EXPECT_FLOAT_EQ(fills[0].y, b - 0.82f * 20);
    EXPECT_EQ(page_items<page_item::Text>(marks.pages[0])[1].y, b - 5);

    // Without runs the height comes from the size passed in, 1.3 * 10.
    EXPECT_EQ(draw_text_line(marks, ReportLine{}, 0, 0, 10), 13);
}

TEST(ReportWriter, ReportLinesMergeEqualRunsAndCountSpaces) {
    ReportLine line;
    LaidRun a;
    a.text = "one ";
    a.width = 4;
    a.size = 10;
    LaidRun tab = a;
    tab.text = "\t";
    tab.is_tab = true;
    append_report_run(line, a);
    append_report_run(line, a);
    append_report_run(line, tab);
    a.size = 12;
    append_report_run(line, a);
    ASSERT_EQ(line.runs.size(), 3u);
    // The first two runs are equal and merge; the tab and the run of size 12 each start a new one.
    EXPECT_EQ(line.runs[0].text, "one one ");
    EXPECT_EQ(line.width, 16);
    EXPECT_EQ(line.size, 12);
    const LineSpaces spaces = count_line_spaces(line);
    // Counting starts after the tab, at run 2, whose text holds one space. The two spaces in run 0
    // are left out.
    EXPECT_EQ(spaces.first_run, 2u);
    EXPECT_EQ(spaces.spaces, 1u);
    EXPECT_EQ(count_line_spaces(ReportLine{}).first_run, 0u);
}

TEST(ReportWriter, TruncateLineEndsInAnEllipsis) {
    const ReportFonts& f = *fonts();
    ReportLine line =
        collect_laid_lines(layout_lines(f, {styled("Alpha beta gamma")}, LineWidths{1000, 1000, 0, 0})).at(0);
    StyledRun probe = styled("");
    const float upto_blank = text_width(f, probe, "Alpha beta ");
    const float ellipsis = text_width(f, probe, "\u2026");
    // Room for the text up to the blank, the ellipsis, and 0.01 against float rounding. The blank
    // before the ellipsis is then dropped, so the result is narrower than the limit.
    truncate_line(line, f, upto_blank + ellipsis + 0.01f);
    ASSERT_EQ(line.runs.size(), 1u);
    EXPECT_EQ(line.runs[0].text, "Alpha beta\u2026");
    EXPECT_FLOAT_EQ(line.width, text_width(f, probe, "Alpha beta") + ellipsis);

    ReportLine fits = collect_laid_lines(layout_lines(f, {styled("Short")}, LineWidths{1000, 1000, 0, 0})).at(0);
    truncate_line(fits, f, 1000);
    // The ellipsis is added even though the text fits, so the caller decides whether a line needs
    // cutting.
    EXPECT_EQ(fits.runs[0].text, "Short\u2026");

    ReportLine tiny = collect_laid_lines(layout_lines(f, {styled("Ωμέγα")}, LineWidths{1000, 1000, 0, 0})).at(0);
    truncate_line(tiny, f, 0);
    // With no room the ellipsis still stays. The Greek letters take two bytes each, and no half of
    // one may be left in front of it.
    EXPECT_EQ(tiny.runs.back().text, "\u2026");

    ReportLine empty;
    truncate_line(empty, f, 10);
    EXPECT_TRUE(empty.runs.empty());
}

TEST(ReportWriter, FillReservedPages) {
    ReportWriter writer = make_report_writer(fonts());
    draw_heading(writer, "Cover", 20, 0);
    start_page(writer);  // reserved 1
    start_page(writer);  // reserved 2
    // This page takes "Later", so its outline entry exists before those of the reserved pages in
    // front of it.
    start_page(writer);
    draw_heading(writer, "Later", 16, 0);

    ReportWriter scratch = make_report_writer(fonts());
    draw_heading(scratch, "Changes", 16, 0);
    draw_heading(scratch, "Detail", 12, 1);
    // An unusual width shows that formats are carried over along with items.
    scratch.page_formats[0].width = 300;
    fill_reserved_pages(writer, 1, 2, std::move(scratch));

    ASSERT_EQ(writer.pages.size(), 4u);
    EXPECT_EQ(writer.page_formats[1].width, 300);
    EXPECT_FALSE(writer.pages[1].items.empty());
    EXPECT_TRUE(writer.pages[2].items.empty());  // the scratch writer made one page only
    ASSERT_EQ(writer.outline.size(), 4u);
    EXPECT_EQ(writer.outline[0].title, "Cover");
    EXPECT_EQ(writer.outline[1].title, "Changes");
    // Scratch page 0 became page 1, and its entries were put in by page order rather than at the
    // end.
    EXPECT_EQ(writer.outline[1].page, 1u);
    EXPECT_EQ(writer.outline[2].title, "Detail");
    EXPECT_EQ(writer.outline[3].title, "Later");
}

TEST(ReportWriter, DocumentPageModeStartsPages) {
    // An override must do all that opening a page needs: add the page and its format together,
    // then set cursor and top.
    struct Mode : DocumentPageMode {
        int started = 0;
        void start_page(ReportWriter& writer) override {
            ++started;
            EXPECT_EQ(writer.document_pages, nullptr);  // taken out while it runs
            writer.pages.emplace_back();
            writer.page_formats.push_back(PageFormat{612, 792, true});
            writer.y = writer.top = 90;
        }
    };
    ReportWriter writer = make_report_writer(fonts());
    auto mode = std::make_unique<Mode>();
    // Ownership moves to the writer, so this pointer is good only until the reset below.
    Mode* seen = mode.get();
    writer.document_pages = std::move(mode);
    push_page_item(writer, page_item::Icon{});
    EXPECT_EQ(seen->started, 1);
    // The mode is put back after it has run, ready for the next page.
    ASSERT_NE(writer.document_pages, nullptr);
    EXPECT_TRUE(writer.page_formats[0].document_page);
    writer.document_pages.reset();
    start_page(writer);
    EXPECT_FALSE(writer.page_formats[1].document_page);
    // The mode's top of 90 does not linger: an ordinary page starts at 74 again.
    EXPECT_EQ(writer.y, 74);
}

}  // namespace
}  // namespace vantorel
