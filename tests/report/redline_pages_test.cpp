/*
 * Lays out small comparison bodies into report pages in memory and checks the recorded items:
 * texts, rules, bars, page sizes, the outline and the change positions. The layout tests build
 * paragraphs or blocks with sections, hand them to a fixture that makes the view and the writer
 * and draws, then look the results up by exact text, font size or shape. The label and truncation
 * tests call the drawing helpers directly, the labels on a writer whose page was started first.
 * Expected places come largely from text widths in the same built-in fonts or from a second
 * drawing to compare with, so the tests state relations more than absolute layouts.
 */
#include "outputs/report/redline_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/view/view.h"

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::paragraph;

SectionLayout section(std::size_t last_paragraph, std::int32_t width = 11906, std::int32_t height = 16838,
                      SectionStart start = SectionStart::NewPage) {
    SectionLayout s;
    s.last_paragraph = last_paragraph;
    s.page_width = width;
    s.page_height = height;
    s.landscape = width > height;
    s.start = start;
    return s;
}

// The blocks of a body, tables among its paragraphs.
struct Blocks {
    // A type of its own rather than a bare vector, so that a fixture can be constructed from
    // paragraphs or from mixed blocks through separate constructors.
    std::vector<DisplayBlock> blocks;
};

// Takes the paragraphs by value and moves them out one by one, so a caller that passes its own
// vector by copy can use it again afterwards.
Blocks blocks_of(std::vector<DisplayParagraph> paragraphs) {
    Blocks body;
    for (auto& p : paragraphs) body.blocks.emplace_back(std::move(p));
    return body;
}

// A body of paragraphs over the given sections, drawn as the report draws it.
struct Drawn {
    // Kept beside the view built from it, so that the source of the view lives as long as the view
    // does.
    DisplayDocument preview;
    DocumentFonts document;
    ComparisonView view;
    ReportWriter writer;
    std::vector<ChangePosition> positions;

    // Wraps plain paragraphs as blocks and leaves the work to the other constructor, so both ways
    // in draw through the same steps. A null review draws the pages without one.
    Drawn(std::vector<DisplayParagraph> paragraphs, std::vector<SectionLayout> sections, ReportOptions options = {},
          const Review* review = nullptr)
        : Drawn(blocks_of(std::move(paragraphs)), std::move(sections), options, review) {}

    // The order matters: the story and the sections go into the preview before the view model is
    // built from it, and the view and the writer exist before the pages are drawn. The positions
    // are what the drawing returns, one for each change in the bodies tested here.
    Drawn(Blocks blocks, std::vector<SectionLayout> sections, ReportOptions options = {},
          const Review* review = nullptr) {
        Story body;
        body.name = "Document";
        body.blocks = std::move(blocks.blocks);
        preview.stories.push_back(std::move(body));
        preview.sections = sections;
        // An empty section list stays empty in the preview, while the document setup gets one
        // default section, so the page setup has a section to work with.
        document.setup.sections = sections.empty() ? std::vector<SectionLayout>{SectionLayout{}} : sections;
        document.setup.default_font = "Carlito";
        view = build_view_model(preview, {});
        writer = make_report_writer(builtin_fonts());
        positions = render_redline_pages(writer, document, view, review, options);
    }

    // Font size serves as the mark of what a text is: 7.5 picks out the change numbers in the
    // margin. The exact float comparison works because 7.5 has an exact binary form; a size such
    // as 8.1 would have to be passed as the very same float.
    std::vector<page_item::Text> texts_of_size(float size) const {
        std::vector<page_item::Text> out;
        for (const auto& page : writer.pages)
            for (const auto& item : page.items)
                if (const auto* text = std::get_if<page_item::Text>(&item); text && text->size == size)
                    out.push_back(*text);
        return out;
    }
};

// The label turns a zero-based range with an exclusive end into one-based inclusive numbers: 3 and
// 6 give "4–6", while 3 and 4 hold one change and give "4" with no dash. The amber of the third
// case is drawn in a darker shade as text; the other colours pass unchanged.
TEST(RedlinePages, MarginLabelsShowTheRangeInTheChangeColour) {
    ASSERT_TRUE(builtin_fonts());
    struct Case {
        std::size_t first, end;
        Rgb colour;
        std::string text;
        Rgb shown;
    };
    const Case cases[] = {
        {3, 6, rgb(0x1F4FBF), "4\u20136", rgb(0x1F4FBF)},
        {3, 4, rgb(0x1F4FBF), "4", rgb(0x1F4FBF)},
        {0, 1, rgb(0xE3B514), "1", rgb(0x9D5D00)},
        {9, 11, rgb(0x2E7D32), "10\u201311", rgb(0x2E7D32)},
    };
    for (const auto& c : cases) {
        ReportWriter writer = make_report_writer(builtin_fonts());
        start_page(writer);
        change_number_label(writer, c.first, c.end, 100, c.colour);
        // A single item, since this writer has no change notes that would put a second text under
        // the number.
        ASSERT_EQ(writer.pages.back().items.size(), 1u);
        const auto& text = std::get<page_item::Text>(writer.pages.back().items[0]);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.colour, c.shown);
        // The baseline lies 8.5 points below the 100 that was passed in.
        EXPECT_FLOAT_EQ(text.y, 108.5f);
        // The label is right-aligned, so the check adds its measured width to its x: the right
        // edge stays 16 points left of the content and longer ranges grow outwards. The style has
        // to carry the drawn size, or the measured width would not match.
        LayoutStyle style;
        style.size = 7.5f;
        EXPECT_FLOAT_EQ(text.x + text_width(*builtin_fonts(), style, c.text), kContentLeft - 16);
    }
}

TEST(RedlinePages, MarginNoteOfTheFirstNotedChangeIsCutToTheMargin) {
    ReportWriter writer = make_report_writer(builtin_fonts());
    start_page(writer);
    // Notes are indexed by change, from 0. The range 3 to 6 covers indexes 3, 4 and 5: index 3 has
    // no note, so "since 3" at index 4 is shown and "since 2" at index 5 is passed over.
    writer.change_notes = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "since 3", "since 2"};
    change_number_label(writer, 3, 6, 100, rgb(0x1F4FBF));
    ASSERT_EQ(writer.pages.back().items.size(), 2u);
    const auto& note = std::get<page_item::Text>(writer.pages.back().items[1]);
    EXPECT_EQ(note.text, "since 3");
    EXPECT_EQ(note.font, kBuiltinBold);
    EXPECT_EQ(note.size, 6);
    EXPECT_EQ(note.colour, rgb(0x0067C0));
    // This is 15.5 points below the y passed in, thus 7 points under the baseline of the number,
    // which stands at 108.5.
    EXPECT_FLOAT_EQ(note.y, 115.5f);

    // The range 4 to 5 covers just this entry, so the long text is the one drawn and has to be
    // shortened.
    writer.change_notes[4] = "since 12 · a very long label";
    change_number_label(writer, 4, 5, 200, rgb(0x1F4FBF));
    // The note is added after its number, which makes it the last item on the page.
    const auto& cut = std::get<page_item::Text>(writer.pages.back().items.back());
    EXPECT_TRUE(cut.text.ends_with("\u2026")) << cut.text;
    LayoutStyle style;
    // Measured in the bold face and size the note is drawn in, as the limit of 44 points applies
    // to the drawn width, ellipsis included.
    style.size = 6;
    style.font = kBuiltinBold;
    EXPECT_LE(text_width(*builtin_fonts(), style, cut.text), 44);
}

TEST(RedlinePages, TruncateToWidth) {
    const ReportFonts& fonts = *builtin_fonts();
    LayoutStyle style;
    style.size = 10;
    // The full width is measured first and then used as the limit, so the next check covers the
    // boundary: a text exactly as wide as the limit is left whole.
    const float whole = text_width(fonts, style, "Termination");
    EXPECT_EQ(truncate_to_width(fonts, "Termination", style, whole), "Termination");
    const std::string cut = truncate_to_width(fonts, "Termination", style, whole / 2);
    EXPECT_TRUE(cut.ends_with("\u2026"));
    // The ellipsis takes three bytes in UTF-8, so dropping three bytes leaves the kept letters,
    // which must be a prefix of the input.
    EXPECT_TRUE(std::string("Termination").starts_with(cut.substr(0, cut.size() - 3)));
    EXPECT_LE(text_width(fonts, style, cut), whole / 2);
    // A width with no room for a letter still gives the ellipsis, not an empty string.
    EXPECT_EQ(truncate_to_width(fonts, "Termination", style, 1), "\u2026");
    // Each é is two bytes long. The cut has to fall between characters, not inside one, and the
    // limit is the exact width of the expected result, so one letter fewer would be a failure too.
    EXPECT_EQ(truncate_to_width(fonts, "\u00E9t\u00E9 long", style, text_width(fonts, style, "\u00E9t\u2026")),
              "\u00E9t\u2026");
}

TEST(RedlinePages, GapLabelCentredBetweenTwoRules) {
    // One paragraph takes the singular and seven take the plural; both lengths of label must come
    // out centred.
    for (const auto& [n, text] :
         {std::pair<std::size_t, std::string>{1, "1 unchanged paragraph"}, {7, "7 unchanged paragraphs"}}) {
        ReportWriter writer = make_report_writer(builtin_fonts());
        start_page(writer);
        unchanged_gap_label(writer, n);
        const auto& items = writer.pages.back().items;
        // The two rules come first and the label last; the lookups by index below rely on that
        // order.
        ASSERT_EQ(items.size(), 3u);
        const auto& left = std::get<page_item::Line>(items[0]);
        const auto& right = std::get<page_item::Line>(items[1]);
        const auto& label = std::get<page_item::Text>(items[2]);
        EXPECT_EQ(label.text, text);
        EXPECT_EQ(label.font, kBuiltinItalic);
        LayoutStyle style;
        style.size = 8.5f;
        style.font = kBuiltinItalic;
        // The label's x is its left edge, so half of this width has to be added to reach its
        // middle.
        const float w = text_width(*builtin_fonts(), style, text);
        EXPECT_NEAR(label.x + w / 2, (kContentLeft + kContentRight) / 2, 0.01);
        EXPECT_FLOAT_EQ(left.x1, kContentLeft);
        // Eight points stay free between the label and the rule on either side, so the rules
        // shorten as the label grows, while their outer ends stay at the content edges.
        EXPECT_FLOAT_EQ(left.x2, label.x - 8);
        EXPECT_FLOAT_EQ(right.x1, label.x + w + 8);
        EXPECT_FLOAT_EQ(right.x2, kContentRight);
        // A gap label uses 22 points of height, counted from the top of the content, where the
        // started page leaves the writer.
        EXPECT_FLOAT_EQ(writer.y, kContentTop + 22);
    }
}

// Gives the sizes, in points and page order, of the pages marked as document pages. Pages the
// report lays out in its own format are left out, so the length of the result is the number of
// document pages.
std::vector<std::pair<float, float>> document_page_sizes(const ReportWriter& writer) {
    std::vector<std::pair<float, float>> out;
    for (const auto& format : writer.page_formats)
        if (format.document_page) out.emplace_back(format.width, format.height);
    return out;
}

TEST(RedlinePages, SectionsDecideThePages) {
    using Sizes = std::vector<std::pair<float, float>>;
    // The sizes of section() divided by 20: 11906 gives 595.3 and 16838 gives 841.9, swapped for
    // landscape.
    const std::pair<float, float> a4{595.3f, 841.9f}, landscape{841.9f, 595.3f};
    // Five unchanged paragraphs and one inserted at the end. The sections split them three and
    // three, so the one change lies in the second section.
    auto body = [] {
        return std::vector<DisplayParagraph>{paragraph("One"),   paragraph("Two"),
                                             paragraph("Three"), paragraph("Four"),
                                             paragraph("Five"),  paragraph("Six", RevisionMark::Inserted)};
    };
    struct Case {
        const char* name;
        std::vector<SectionLayout> sections;
        bool changes_only;
        Sizes sizes;
    };
    // A new-page section starts a page whatever its size, while a continuous one stays on the page
    // as long as the size is the same. In the last case nothing of the first section is drawn, so
    // no portrait page may come before the landscape one.
    const Case cases[] = {
        {"new page section", {section(2), section(5)}, false, {a4, a4}},
        {"continuous, same size: one page",
         {section(2), section(5, 11906, 16838, SectionStart::Continuous)},
         false,
         {a4}},
        {"continuous into landscape: a new page",
         {section(2), section(5, 16838, 11906, SectionStart::Continuous)},
         false,
         {a4, landscape}},
        {"first shown row in the second section", {section(2), section(5, 16838, 11906)}, true, {landscape}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportOptions options;
        options.changes_only = c.changes_only;
        const Drawn drawn(body(), c.sections, options);
        const Sizes sizes = document_page_sizes(drawn.writer);
        // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(sizes.size(), c.sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_NEAR(sizes[i].first, c.sizes[i].first, 0.01);
            EXPECT_NEAR(sizes[i].second, c.sizes[i].second, 0.01);
        }
        ASSERT_EQ(drawn.positions.size(), 1u);
        // The change is in the last paragraph, so its position must name the last page of the
        // writer; page numbers count from 0.
        EXPECT_EQ(drawn.positions[0].page, drawn.writer.pages.size() - 1);
        EXPECT_EQ(drawn.writer.outline.front().title, "Redline");
        // The flag has to be down when the drawing returns, whichever sections were drawn.
        EXPECT_FALSE(drawn.writer.document_pages);
    }
}

TEST(RedlinePages, ExplicitPageBreaksSplitAParagraph) {
    DisplayParagraph split = paragraph("One\nTwo\nThree", RevisionMark::Inserted);
    // The offsets are those of the line feeds: "One" fills 0 to 2, so its break is at 3, and "Two"
    // fills 4 to 6, so the next is at 7. Two breaks give three pieces and three pages.
    split.breaks = {BreakMark{3, BreakKind::Page, true}, BreakMark{7, BreakKind::Page, true}};
    DisplayParagraph rendered = paragraph("One\nTwo\nThree", RevisionMark::Inserted);
    // The same text and offsets with other kinds of break, so a difference in the page count can
    // come from the kind alone.
    rendered.breaks = {BreakMark{3, BreakKind::RenderedPage, true}, BreakMark{7, BreakKind::Line, true}};
    DisplayParagraph deleted_break = paragraph("One\nTwo", RevisionMark::Inserted);
    deleted_break.breaks = {BreakMark{3, BreakKind::Page, false}};
    DisplayParagraph before = paragraph("Starts a page", RevisionMark::Inserted);
    // The paragraph is the first of its body and already stands at a page's top, so asking for a
    // break before it must not leave a blank page ahead.
    before.format.page_break_before = true;

    struct Case {
        const char* name;
        DisplayParagraph p;
        std::size_t pages;
    };
    const Case cases[] = {
        {"two explicit breaks: three pieces", split, 3},
        {"rendered and line breaks do not split", rendered, 1},
        {"a break in deleted text does not split", deleted_break, 1},
        {"a page break before at the top of a page is not doubled", before, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn drawn({c.p}, {section(0)});
        EXPECT_EQ(document_page_sizes(drawn.writer).size(), c.pages);
        // The margin number belongs to the paragraph and not to its pieces; with three pieces a
        // number on each would give 3 here.
        EXPECT_EQ(drawn.texts_of_size(7.5f).size(), 1u) << "one margin number for the paragraph";
        // A change that runs over several pages is placed where it begins.
        EXPECT_EQ(drawn.positions[0].page, 0u);
    }
}

// The document page (from 0) a text is drawn on; -1 when it is nowhere.
int page_of(const ReportWriter& writer, std::string_view text) {
    for (std::size_t i = 0; i < writer.pages.size(); ++i)
        for (const auto& item : writer.pages[i].items)
            if (const auto* t = std::get_if<page_item::Text>(&item); t && t->text == text) return static_cast<int>(i);
    return -1;
}

const page_item::Text* text_item(const ReportWriter& writer, std::string_view text) {
    return test::find_text(writer, text);
}

// A page of 180 points of text: a few lines of filler, then what is tested
// where the page ends.
TEST(RedlinePages, LinesAndRowsBreakAcrossPagesAsTheDocumentAsks) {
    ASSERT_TRUE(builtin_fonts());
    // 5040 twentieths are 252 points of height; the two margins of 720 take 36 points each, which
    // leaves the 180 points of text.
    SectionLayout small = section(0, 11906, 5040);
    small.margin_top = small.margin_bottom = 720;
    small.header_distance = small.footer_distance = 0;
    // Without a last paragraph the same section serves the bodies below, whose lengths differ.
    small.last_paragraph.reset();
    // How many one-line paragraphs a page holds.
    std::vector<DisplayParagraph> fill;
    // Forty lines are meant to overflow one page. If they did not, the count below would still
    // end, because the search for "f40" finds nothing and gives -1.
    for (int i = 0; i < 40; ++i) fill.push_back(paragraph("f" + std::to_string(i)));
    const Drawn filled(fill, {small});
    // Counts up to the first filler that is not on page 0. As the fillers are numbered from 0,
    // that index equals the number of lines a page holds.
    int per_page = 0;
    while (page_of(filled.writer, "f" + std::to_string(per_page)) == 0) ++per_page;
    // The cases below leave up to two lines free by drawing per_page less that many fillers, so a
    // page has to hold clearly more than that.
    ASSERT_GT(per_page, 4);

    // One paragraph of three lines parted by line feeds, with no break marks, so what divides it
    // between pages is the room left and the two settings.
    auto three_lines = [](bool widow, bool keep_lines = false) {
        DisplayParagraph p = paragraph("L1\nL2\nL3");
        p.format.widow_control = widow;
        p.format.keep_lines = keep_lines;
        return p;
    };
    auto kept_heading = [] {
        DisplayParagraph p = paragraph("Heading");
        p.format.keep_next = true;
        return p;
    };
    struct Case {
        const char* what;
        int room;  // lines left on the first page
        std::vector<DisplayParagraph> tested;
        std::vector<std::pair<const char*, int>> pages;  // text, page
    };
    // With widow control and two lines of room, L1 and L2 would fit but leave L3 alone on the next
    // page. Moving L2 along would leave L1 alone at the foot, so the whole paragraph moves. With
    // one line of room L1 would stand alone, and the result is the same.
    const Case cases[] = {
        {"no control: the lines go on where they stop fitting", 1, {three_lines(false)}, {{"L1", 0}, {"L2", 1}}},
        {"no lone first line at the foot", 1, {three_lines(true)}, {{"L1", 1}, {"L3", 1}}},
        {"no lone last line at the top: all go where one would stay", 2, {three_lines(true)}, {{"L1", 1}}},
        {"kept together", 2, {three_lines(false, true)}, {{"L1", 1}, {"L3", 1}}},
        {"kept with the next paragraph", 1, {kept_heading(), paragraph("Body")}, {{"Heading", 1}, {"Body", 1}}},
        {"not kept: the heading stays at the foot",
         1,
         {paragraph("Heading"), paragraph("Body")},
         {{"Heading", 0}, {"Body", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DisplayParagraph> body;
        // The filler takes the page's capacity less the wanted room, so the tested paragraphs meet
        // the page end with that many lines left.
        for (int i = 0; i < per_page - c.room; ++i) body.push_back(paragraph("f" + std::to_string(i)));
        for (const DisplayParagraph& p : c.tested) body.push_back(p);
        const Drawn drawn(body, {small});
        for (const auto& [text, page] : c.pages) EXPECT_EQ(page_of(drawn.writer, text), page) << text;
    }

    // Between two paragraphs the larger of the first's space after and the
    // second's space before, not their sum.
    DisplayParagraph spaced_after = paragraph("Above");
    spaced_after.format.space_after = 160;  // 8 pt
    DisplayParagraph spaced_before = paragraph("Below");
    spaced_before.format.space_before = 240;  // 12 pt
    const Drawn spaced({spaced_after, spaced_before, paragraph("Last")}, {small});
    ASSERT_TRUE(text_item(spaced.writer, "Above") && text_item(spaced.writer, "Below"));
    // Neither "Below" nor "Last" adds space between them, so the distance of their baselines is
    // one plain line. "Above" to "Below" must then be that line plus 12, the larger of 8 and 12;
    // adding both would give 20.
    const float line = text_item(spaced.writer, "Last")->y - text_item(spaced.writer, "Below")->y;
    EXPECT_NEAR(text_item(spaced.writer, "Below")->y - text_item(spaced.writer, "Above")->y, line + 12, 0.01);

    // At a page's top the space before stays where a page break began the
    // page and goes where the text's flow did.
    {
        DisplayParagraph intro = paragraph("Intro\n");
        intro.breaks = {BreakMark{5, BreakKind::Page, true}};
        DisplayParagraph broken = paragraph("Broken");
        broken.format.space_before = 240;
        const Drawn with_space({intro, broken}, {small});
        // The same introduction with an unspaced paragraph after it shows where the first line of
        // such a page stands, so the difference is the space before alone: 240 twentieths, 12
        // points.
        const Drawn without({intro, paragraph("Plain")}, {small});
        ASSERT_EQ(page_of(with_space.writer, "Broken"), 1);
        EXPECT_NEAR(text_item(with_space.writer, "Broken")->y - text_item(without.writer, "Plain")->y, 12, 0.01);

        std::vector<DisplayParagraph> flow;
        // Exactly as many fillers as a page holds, so the next paragraph reaches page 1 by
        // overflow and not by a break. Its space before is then dropped and it stands as high as
        // the unspaced paragraph.
        for (int i = 0; i < per_page; ++i) flow.push_back(paragraph("f" + std::to_string(i)));
        DisplayParagraph flowed = paragraph("Flowed");
        flowed.format.space_before = 240;
        flow.push_back(flowed);
        const Drawn flowing(flow, {small});
        ASSERT_EQ(page_of(flowing.writer, "Flowed"), 1);
        EXPECT_NEAR(text_item(flowing.writer, "Flowed")->y, text_item(without.writer, "Plain")->y, 0.01);
    }

    // The larger of the two spaces also after a paragraph that began a page
    // earlier than it ended.
    {
        std::vector<DisplayParagraph> across;
        // One line is left on the first page for the split paragraph to begin on.
        for (int i = 0; i < per_page - 1; ++i) across.push_back(paragraph("f" + std::to_string(i)));
        DisplayParagraph split = paragraph("S1\nS2\nS3");
        split.format.space_after = 160;
        across.push_back(split);
        DisplayParagraph next = paragraph("Next");
        next.format.space_before = 240;
        across.push_back(next);
        across.push_back(paragraph("Last"));
        const Drawn drawn(across, {small});
        ASSERT_EQ(page_of(drawn.writer, "Next"), 1);
        // Again a plain line measured between two paragraphs with no space between them, here on
        // the second page, where the spacing is checked.
        const float line = text_item(drawn.writer, "Last")->y - text_item(drawn.writer, "Next")->y;
        EXPECT_NEAR(text_item(drawn.writer, "Next")->y - text_item(drawn.writer, "S3")->y, line + 12, 0.01);
    }

    // A footnote takes its room at the foot of the page its reference is on.
    {
        DisplayDocument notes;
        Story footnotes;
        footnotes.kind = StoryKind::Footnotes;
        DisplayParagraph note = paragraph("N1\nN2\nN3");
        // The note is tied to its reference by this id; the reference added below names the same
        // "1".
        note.note_id = "1";
        footnotes.blocks.emplace_back(std::move(note));
        notes.stories.push_back(std::move(footnotes));
        std::vector<DisplayParagraph> body;
        // Two lines stay free on the first page. "After" takes one of them when the notes are not
        // known, but a note of three lines needs more than what is left.
        for (int i = 0; i < per_page - 2; ++i) body.push_back(paragraph("f" + std::to_string(i)));
        body.back().note_references.push_back(NoteReference{0, "1", false});
        body.push_back(paragraph("After"));
        Drawn plain(body, {small});
        EXPECT_EQ(page_of(plain.writer, "After"), 0);
        // The same body with its notes known: three lines of note push the last paragraph on.
        Story body_story;
        body_story.name = "Document";
        // Copied and not moved, which keeps the paragraphs of the first drawing intact for this
        // second body.
        for (auto& p : body) body_story.blocks.emplace_back(p);
        // The body goes in front of the footnotes, so it is the first story of the document.
        notes.stories.insert(notes.stories.begin(), std::move(body_story));
        notes.sections = {small};
        DocumentFonts document;
        document.setup.sections = {small};
        document.setup.default_font = "Carlito";
        // The empty owner makes this a pointer that owns nothing: it refers to the local document
        // and frees nothing when it goes. That document therefore has to outlive it, which holds
        // as it is declared earlier in the same block.
        document.preview = std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &notes);
        const ComparisonView view = build_view_model(notes, {});
        ReportWriter writer = make_report_writer(builtin_fonts());
        render_redline_pages(writer, document, view, nullptr, ReportOptions{});
        EXPECT_EQ(page_of(writer, "After"), 1);
    }

    // A paragraph of only a page break that does not fit under a full page
    // moves on, and its break leaves the next page blank, as Word and
    // LibreOffice lay it out; where the pages are Word's it is left out, for
    // there it fitted.
    for (const bool word_pages : {false, true}) {
        SCOPED_TRACE(word_pages ? "Word's pages" : "our own pages");
        DisplayDocument preview;
        Story body;
        body.name = "Document";
        for (int i = 0; i < per_page; ++i) body.blocks.emplace_back(paragraph("f" + std::to_string(i)));
        DisplayParagraph lone = paragraph("\n");
        // The break at offset 0 is the paragraph's whole text, so there is nothing else to draw.
        lone.breaks = {BreakMark{0, BreakKind::Page, true}};
        body.blocks.emplace_back(std::move(lone));
        body.blocks.emplace_back(paragraph("After"));
        preview.stories.push_back(std::move(body));
        preview.sections = {small};
        DocumentFonts document;
        document.setup.sections = {small};
        document.setup.default_font = "Carlito";
        document.setup.word_pages = word_pages;
        const ComparisonView view = build_view_model(preview, {});
        ReportWriter writer = make_report_writer(builtin_fonts());
        render_redline_pages(writer, document, view, nullptr, ReportOptions{});
        EXPECT_EQ(page_of(writer, "f0"), 0);
        // The fillers use up page 0. On our own pages the lone break moves to page 1 and sends
        // "After" on to page 2; with Word's pages it is dropped, and "After" follows on page 1.
        EXPECT_EQ(page_of(writer, "After"), word_pages ? 1 : 2);
    }

    // A framed paragraph takes no room: the next paragraph starts where it does.
    DisplayParagraph framed = paragraph("Frame");
    framed.format.frame = ParagraphAlignment::Right;
    const Drawn frame({framed, paragraph("Next")}, {small});
    ASSERT_TRUE(text_item(frame.writer, "Frame") && text_item(frame.writer, "Next"));
    EXPECT_FLOAT_EQ(text_item(frame.writer, "Frame")->y, text_item(frame.writer, "Next")->y);
    // The frame is set at the right edge while the next paragraph starts at the left, so they
    // share a height without covering each other.
    EXPECT_GT(text_item(frame.writer, "Frame")->x, text_item(frame.writer, "Next")->x + 200) << "at the right";

    // A table row of three lines in a cell with room for one: parted across
    // the pages unless it may not break.
    for (const bool cant_split : {false, true}) {
        SCOPED_TRACE(cant_split ? "a row that may not break" : "a row that may break");
        Blocks body;
        // Two lines of height remain, fewer than the three the row needs, so R3 belongs on the
        // next page whether or not the row may part. R1 shows the difference: it stays behind in a
        // row that may break and moves along in one that may not.
        for (int i = 0; i < per_page - 2; ++i) body.blocks.emplace_back(paragraph("f" + std::to_string(i)));
        DisplayTable table;
        DisplayRow row;
        row.grid = {4000};
        row.cant_split = cant_split;
        DisplayCell cell;
        for (const char* line : {"R1", "R2", "R3"}) cell.blocks.emplace_back(paragraph(line));
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
        body.blocks.emplace_back(std::move(table));
        const Drawn drawn(std::move(body), {small});
        EXPECT_EQ(page_of(drawn.writer, "R1"), cant_split ? 1 : 0);
        EXPECT_EQ(page_of(drawn.writer, "R3"), 1);
    }
}

// Each page's texts (but the change numbers in the margin, which count on)
// with where they stand and their face.
using PageTexts = std::vector<std::tuple<std::string, float, float, float, std::uint16_t>>;
std::vector<PageTexts> page_texts(const ReportWriter& writer) {
    std::vector<PageTexts> pages;
    for (const ReportPage& page : writer.pages) {
        // Added before its items are looked at, so a page without texts still has an entry and the
        // indexes stay those of the writer's pages.
        PageTexts& texts = pages.emplace_back();
        for (const PageItem& item : page.items)
            if (const auto* text = std::get_if<page_item::Text>(&item); text && text->size != 7.5f)
                texts.emplace_back(text->text, text->x, text->y, text->size, text->font);
    }
    return pages;
}

// A long body is laid out on several threads while its pages are drawn: its
// pages must be those the same rows give drawn one after the other. Every
// repeat of a run of paragraphs starts a section on a page of its own, so a
// body of many repeats draws the pages of one repeat (laid out in order, too
// few rows for threads) over and over.
TEST(RedlinePages, ALongBodyDrawsThePagesOfItsRowsInOrder) {
    const std::string words =
        "A paragraph long enough to wrap over several lines of the page, so that where its lines break "
        "depends on the width it is laid out at and on every word measured before the break. ";
    // One repeat: twelve paragraphs, then a table of two rows and a paragraph
    // after it, in the section's two columns.
    auto repeat = [&] {
        // "Before the break" is 16 characters long, which puts the line feed, and so the page
        // break, at offset 16.
        DisplayParagraph split = paragraph("Before the break\nafter it", RevisionMark::Inserted);
        split.breaks = {BreakMark{16, BreakKind::Page, true}};
        DisplayParagraph break_alone = paragraph("\n");
        break_alone.breaks = {BreakMark{0, BreakKind::Page, true}};
        DisplayParagraph heading = paragraph("Heading of the repeat");
        // Makes a repeat begin on a fresh page, so its layout does not depend on where the one
        // before ended. At the top of the very first page this adds no blank page.
        heading.format.page_break_before = true;
        std::vector<DisplayBlock> blocks;
        for (DisplayParagraph& p : std::vector<DisplayParagraph>{
                 heading, paragraph(words + words + words), split, paragraph("Deleted", RevisionMark::Deleted),
                 break_alone, paragraph(words, RevisionMark::Inserted), paragraph(words + words),
                 paragraph("Moved", RevisionMark::MovedTo), paragraph(words + words + words + words),
                 paragraph("Short"), paragraph(words, RevisionMark::None, true), paragraph(words + words)})
            blocks.emplace_back(std::move(p));
        DisplayTable table;
        // Wider than a column: its cells take the width it is laid out at.
        table.grid = {4000, 4000};
        for (const char* which : {"first", "second"}) {
            DisplayRow row;
            row.grid = table.grid;
            // Each row gets a short cell and one long enough to wrap, so the cells of a row differ
            // in height.
            for (const std::string& text : {std::string("Cell of the ") + which + " row", words}) {
                DisplayCell cell;
                cell.blocks = {DisplayBlock(paragraph(text, RevisionMark::Inserted))};
                row.cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(row));
        }
        blocks.emplace_back(std::move(table));
        blocks.emplace_back(paragraph(words));
        return blocks;
    };
    // The body's paragraphs of one repeat, those in the table's cells counted.
    constexpr std::size_t kParagraphs = 12 + 4 + 1;
    auto sections = [](std::size_t repeats) {
        std::vector<SectionLayout> out;
        for (std::size_t r = 0; r < repeats; ++r) {
            // The first repeat has a portrait section ending at paragraph 5 and a landscape one
            // ending at 16; the second has them ending at 22 and 33.
            out.push_back(section(r * kParagraphs + 5));
            // Landscape in two columns: the second column's rows are laid out at its own width.
            SectionLayout columns = section(r * kParagraphs + kParagraphs - 1, 16838, 11906);
            columns.columns = 2;
            out.push_back(columns);
        }
        return out;
    };
    // The repeat is built anew on each pass, because its blocks are moved into the body.
    auto body = [&](std::size_t repeats) {
        Blocks out;
        for (std::size_t r = 0; r < repeats; ++r)
            for (DisplayBlock& block : repeat()) out.blocks.push_back(std::move(block));
        return out;
    };

    const Drawn once(body(1), sections(1));
    constexpr std::size_t kRepeats = 60;
    const Drawn many(body(kRepeats), sections(kRepeats));
    const std::vector<PageTexts> one = page_texts(once.writer);
    const std::vector<PageTexts> all = page_texts(many.writer);
    // The reference needs several pages to say something about page order, and its size is also
    // the divisor below, so it must not be zero.
    ASSERT_GT(one.size(), 2u);
    ASSERT_EQ(all.size(), one.size() * kRepeats);
    for (std::size_t p = 0; p < all.size(); ++p) {
        SCOPED_TRACE(p);
        // Compares text, place, size and font exactly, with no tolerance: the same rows must give
        // the same floats however the work was divided. The remainder finds the page's counterpart
        // within one repeat.
        EXPECT_EQ(all[p], one[p % one.size()]);
    }
    ASSERT_EQ(many.positions.size(), once.positions.size() * kRepeats);
    for (std::size_t k = 0; k < many.positions.size(); ++k) {
        SCOPED_TRACE(k);
        // Integer division of k by the changes in one repeat gives the repeat's number. With n
        // changes per repeat, k = 2n + 1 is the second change of the third repeat, so its page is
        // that change's page in the reference plus two repeats' worth of pages.
        const ChangePosition& here = many.positions[k];
        const ChangePosition& there = once.positions[k % once.positions.size()];
        EXPECT_EQ(here.page, there.page + k / once.positions.size() * one.size());
        EXPECT_EQ(here.y, there.y);
        EXPECT_EQ(here.document_page, there.document_page + k / once.positions.size() * one.size());
    }
}

TEST(RedlinePages, BarColourFollowsTheFirstChange) {
    struct Case {
        DisplayParagraph p;
        Rgb bar;
        Rgb number;
    };
    // The bar keeps the amber of a formatting change, while its number is drawn in the darker
    // shade; the other kinds use one colour for both.
    const Case cases[] = {
        {paragraph("Reformatted", RevisionMark::None, true), rgb(0xE3B514), rgb(0x9D5D00)},
        {paragraph("Added", RevisionMark::Inserted), rgb(0x1F4FBF), rgb(0x1F4FBF)},
        {paragraph("Removed", RevisionMark::Deleted), rgb(0xB3261E), rgb(0xB3261E)},
        {paragraph("Moved", RevisionMark::MovedTo), rgb(0x2E7D32), rgb(0x2E7D32)},
    };
    for (const auto& c : cases) {
        const Drawn drawn({paragraph("Plain"), c.p}, {section(1)});
        const auto numbers = drawn.texts_of_size(7.5f);
        ASSERT_EQ(numbers.size(), 1u);
        // Numbers count changes and not paragraphs: the changed paragraph is the second of the
        // body and still gets 1.
        EXPECT_EQ(numbers[0].text, "1");
        EXPECT_EQ(numbers[0].colour, c.number);
        std::size_t bars = 0;
        // A bar is recognised by its width of 2.5 and its place 12 points left of the text, so
        // other filled shapes on the page are not counted.
        for (const auto& item : drawn.writer.pages[0].items)
            if (const auto* shape = std::get_if<page_item::FilledShape>(&item);
                shape && shape->width == 2.5f && shape->x == drawn.writer.left - 12) {
                EXPECT_EQ(shape->colour, c.bar);
                ++bars;
            }
        EXPECT_EQ(bars, 1u);
    }
}

// A review entry showing anything (a decision alone is enough) puts a change
// header under its row; an entry with nothing set is skipped.
TEST(RedlinePages, ReviewEntriesWithSomethingToShowGetAHeader) {
    auto body = [] {
        return std::vector<DisplayParagraph>{paragraph("First", RevisionMark::Inserted),
                                             paragraph("Second", RevisionMark::Inserted)};
    };
    const Drawn plain(body(), {section(1)});
    Review empty_entry;
    // The entry exists for the first change but holds nothing to show; its mere presence must not
    // take up room.
    empty_entry.entries[0] = ChangeEntry{};
    const Drawn skipped(body(), {section(1)}, {}, &empty_entry);
    Review decided;
    decided.entries[0] = ChangeEntry{};
    decided.entries[0].decision = ChangeDecision::Decline;
    const Drawn annotated(body(), {section(1)}, {}, &decided);

    ASSERT_EQ(plain.positions.size(), 2u);
    // The second change is the one compared, since a header under the first row would push it
    // down. An empty entry must leave its whole position as it was.
    EXPECT_EQ(skipped.positions[1], plain.positions[1]);
    EXPECT_GT(annotated.positions[1].y, plain.positions[1].y);
}

}  // namespace
}  // namespace vantorel
