// The rows of the page layout and of the side-by-side pages: headers before
// the first row, footers after the last, the boundary (footer, label,
// header) where the page changes between rows or inside a paragraph,
// tables with their borders, the filler of a side without the row, and a
// drag over the page text in the panel, which reaches the row's word
// selection.

#include "ui/window/page_panel/page_layout_rows.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/view/view.h"
#include "pages.h"
#include "ui/window/page_panel/page_rows.h"
#include "ui/window/panel/document_panel.h"
#include "ui/window/panel/row_list.h"

namespace vantorel {
namespace {

using page_test::context_of;
using page_test::letter_setup;
using page_test::story_of;
using page_test::text_paragraph;

ViewRow paragraph_row(DisplayParagraph paragraph) { return ViewRow{ViewRow::Paragraph{std::move(paragraph)}}; }

RowSection body_record(std::uint32_t first_page, std::uint32_t previous_last_page) {
    RowSection record;
    record.in_body = 1;
    record.first_page = first_page;
    record.previous_last_page = previous_last_page;
    return record;
}

// A view of the rows, every one shown, on pages with a default header
// "HEAD" and a default footer "FOOT".
RowListInputs page_inputs(std::vector<ViewRow> rows, std::vector<RowSection> records, Layout layout = Layout::Page,
                          std::uint8_t columns = 1) {
    DocumentSetup setup = letter_setup();
    setup.sections[0].columns = columns;
    setup.sections[0].headers = {{HeaderFooterType::Default, 1}};
    setup.sections[0].footers = {{HeaderFooterType::Default, 2}};
    auto view = std::make_shared<ComparisonView>();
    view->rows = std::move(rows);
    auto shown = std::make_shared<std::vector<ShownRow>>();
    for (std::size_t i = 0; i < view->rows.size(); ++i) shown->push_back(ShownRow{ShownRow::Row{i}});
    RowListInputs inputs;
    inputs.page_context = std::make_shared<const PageContext>(
        context_of(setup,
                   {story_of("Document", StoryKind::Body, {}),
                    story_of("Header (default pages, section 1)", StoryKind::Header, {"HEAD"}),
                    story_of("Footer (default pages, section 1)", StoryKind::Footer, {"FOOT"})},
                   std::move(records)));
    inputs.shown_view = std::move(view);
    inputs.shown_rows = std::move(shown);
    inputs.palette = page_test::light_palette();
    inputs.effective_layout = layout;
    return inputs;
}

std::vector<std::string> texts_of(const PageBox& box) {
    std::vector<std::string> texts;
    for (const PageBox* leaf : page_box_leaves(box, PageBox::Kind::Text)) {
        std::string text;
        for (const PageRun& run : leaf->text->input().runs) text += run.text;
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> labels_of(const PageBox& box) {
    std::vector<std::string> labels;
    for (const PageBox* leaf : page_box_leaves(box, PageBox::Kind::Label)) labels.push_back(leaf->label);
    return labels;
}

const std::string kPage2 = "Page 2 \u00B7 as last laid out by Word in the revised document";
const std::string kPage3 = "Page 3 \u00B7 as last laid out by Word in the revised document";

std::vector<ViewRow> three_rows() {
    return {paragraph_row(text_paragraph("Intro")), paragraph_row(text_paragraph("aaaa bbbb cccc")),
            paragraph_row(text_paragraph("End"))};
}

TEST(PageLayoutRows, TheFirstRowHasTheHeaderAndTheLastTheFooter) {
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(1, 1)};
    records[0].first_body_row = true;
    records[2].last_body_row = true;
    const RowListInputs inputs = page_inputs(three_rows(), records);
    const auto first = render_page_layout_row(inputs, 0, nullptr);
    const auto middle = render_page_layout_row(inputs, 1, nullptr);
    const auto last = render_page_layout_row(inputs, 2, nullptr);
    ASSERT_TRUE(first && middle && last);
    EXPECT_EQ(texts_of(*first), (std::vector<std::string>{"HEAD", "Intro"}));
    EXPECT_EQ(texts_of(*middle), (std::vector<std::string>{"aaaa bbbb cccc"}));
    EXPECT_EQ(texts_of(*last), (std::vector<std::string>{"End", "FOOT"}));
    EXPECT_TRUE(labels_of(*first).empty() && labels_of(*middle).empty() && labels_of(*last).empty());
}

TEST(PageLayoutRows, AParagraphWithTwoInnerBreaksIsThreePiecesWithTwoBoundaries) {
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(3, 3)};
    records[1].page_starts = {{5, 2}, {10, 3}};
    const RowListInputs inputs = page_inputs(three_rows(), records);
    const auto row = render_page_layout_row(inputs, 1, nullptr);
    ASSERT_TRUE(row);
    EXPECT_EQ(texts_of(*row), (std::vector<std::string>{"aaaa ", "FOOT", "HEAD", "bbbb ", "FOOT", "HEAD", "cccc"}));
    EXPECT_EQ(labels_of(*row), (std::vector<std::string>{kPage2, kPage3}));
    // The next row starts on the page the last piece is on: no boundary.
    EXPECT_TRUE(labels_of(*render_page_layout_row(inputs, 2, nullptr)).empty());
}

TEST(PageLayoutRows, ABreakAtAParagraphsStartMakesNoPiece) {
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(2, 2)};
    records[1].page_starts = {{0, 2}};
    const RowListInputs inputs = page_inputs(three_rows(), records);
    const auto row = render_page_layout_row(inputs, 1, nullptr);
    ASSERT_TRUE(row);
    EXPECT_EQ(texts_of(*row), (std::vector<std::string>{"aaaa bbbb cccc"}));
    EXPECT_TRUE(labels_of(*row).empty());
}

TEST(PageLayoutRows, APageChangeBetweenRowsPutsTheBoundaryBeforeTheRow) {
    const RowListInputs inputs = page_inputs(three_rows(), {body_record(1, 0), body_record(1, 1), body_record(2, 1)});
    const auto row = render_page_layout_row(inputs, 2, nullptr);
    ASSERT_TRUE(row);
    EXPECT_EQ(texts_of(*row), (std::vector<std::string>{"FOOT", "HEAD", "End"}));
    EXPECT_EQ(labels_of(*row), (std::vector<std::string>{kPage2}));
}

TEST(PageLayoutRows, ARowOutsideTheBodyIsNoPageRow) {
    std::vector<RowSection> records = {body_record(1, 0), RowSection{}, body_record(1, 1)};
    const RowListInputs inputs = page_inputs(three_rows(), records);
    EXPECT_FALSE(render_page_layout_row(inputs, 1, nullptr));
    EXPECT_FALSE(render_side_by_side_page_row(inputs, 1, nullptr));
    EXPECT_FALSE(render_page_layout_row(inputs, 7, nullptr));  // past the records
}

TEST(PageLayoutRows, ThePageIsTheSectionsWidthWithItsMarginsInside) {
    REQUIRE_PAGE_FONT();
    const RowListInputs inputs = page_inputs(three_rows(), {body_record(1, 0), body_record(1, 1), body_record(1, 1)});
    auto row = render_page_layout_row(inputs, 1, nullptr);
    ASSERT_TRUE(row);
    lay_out_page_box(*row, 1000, QFont());
    const std::vector<const PageBox*> texts = page_box_leaves(*row, PageBox::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // Centred in 1000 px: the page from 92 to 908, its text 96 px in from each side.
    EXPECT_NEAR(texts[0]->rect.left(), 92 + 96, 0.01);
    EXPECT_NEAR(texts[0]->rect.width(), 816 - 2 * 96, 0.01);
}

DisplayRow table_row(std::vector<std::string> cells, bool header = false, RevisionMark mark = RevisionMark::None) {
    DisplayRow row;
    for (std::string& text : cells) {
        DisplayCell cell;
        cell.blocks.emplace_back(text_paragraph(std::move(text)));
        row.cells.push_back(std::move(cell));
        row.grid.push_back(2000);
    }
    row.header = header;
    row.mark = mark;
    return row;
}

// A tag's or group's chip stands in the page's right margin beside the
// row's first line and moves none of the text: the row is as tall as
// untagged, its texts where they were. It is a small chip, and several stand
// as the first one counting the others: a short row would cut off a taller
// chip or a second line. So on a table row, and on the revised page side by
// side. A note, or a row in columns (no margin beside it), keeps its line
// under the text.
TEST(PageLayoutRows, ATagsChipStandsInTheMarginAndTheRowKeepsItsHeight) {
    REQUIRE_PAGE_FONT();
    const auto cards_with = [](std::vector<TagWithColour> tags, std::optional<std::string> group, std::string note) {
        RowCards cards;
        RowChangeEntry entry;
        entry.annotations.tags = std::move(tags);
        if (group) entry.annotations.group = std::pair{*group, std::optional<TagColour>()};
        entry.annotations.note = std::move(note);
        cards.changes = {entry};
        return cards;
    };
    const RowCards tagged = cards_with({{"Pricing", TagColour::Teal}}, std::nullopt, "");
    const RowCards grouped = cards_with({}, "Rent", "");
    const RowCards several = cards_with({{"Pricing", std::nullopt}, {"Term", TagColour::Olive}}, "Rent", "");
    const RowCards noted = cards_with({{"Pricing", std::nullopt}}, std::nullopt, "Ask about the cap");
    const struct Case {
        const char* name;
        Layout layout;
        bool table;
        std::uint8_t columns;
        const RowCards* cards;
        std::optional<std::string> in_margin;  // the chip beside the text, the row as tall as untagged
    } cases[] = {
        {"tag", Layout::Page, false, 1, &tagged, "Pricing"},
        {"group", Layout::Page, false, 1, &grouped, "Group: Rent"},
        {"group and two tags", Layout::Page, false, 1, &several, "Group: Rent +2"},
        {"tag and note", Layout::Page, false, 1, &noted, std::nullopt},
        {"tag in columns", Layout::Page, false, 2, &tagged, std::nullopt},
        {"tag on a table row", Layout::Page, true, 1, &tagged, "Pricing"},
        {"tag side by side", Layout::SideBySide, false, 1, &tagged, "Pricing"},
        {"group and two tags side by side", Layout::SideBySide, false, 1, &several, "Group: Rent +2"},
        {"tag on a table row side by side", Layout::SideBySide, true, 1, &tagged, "Pricing"},
        {"tag and note side by side", Layout::SideBySide, false, 1, &noted, std::nullopt},
    };
    const QFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(1, 1)};
        std::vector<ViewRow> rows = three_rows();
        if (c.table) rows[1] = ViewRow{ViewRow::TableRow{table_row({"aaaa", "bbbb cccc"})}};
        const RowListInputs inputs = page_inputs(std::move(rows), records, c.layout, c.columns);
        // A run of rows in columns is drawn by its first row.
        const std::size_t row = c.columns > 1 ? 0 : 1;
        const auto render = c.layout == Layout::Page ? &render_page_layout_row : &render_side_by_side_page_row;
        std::optional<PageBox> plain = render(inputs, row, nullptr);
        std::optional<PageBox> marked = render(inputs, row, c.cards);
        ASSERT_TRUE(plain && marked);
        const float plain_height = lay_out_page_box(*plain, 1000, font);
        const float marked_height = lay_out_page_box(*marked, 1000, font);
        const std::vector<const PageBox*> texts = page_box_leaves(*marked, PageBox::Kind::Text);
        const std::vector<const PageBox*> chips = page_box_leaves(*marked, PageBox::Kind::Cards);
        ASSERT_FALSE(texts.empty());
        ASSERT_EQ(chips.size(), 1u);
        if (c.in_margin) {
            EXPECT_EQ(marked_height, plain_height) << "the chip moved the text";
            std::vector<QRectF> before;
            std::vector<QRectF> after;
            for (const PageBox* text : page_box_leaves(*plain, PageBox::Kind::Text)) before.push_back(text->rect);
            for (const PageBox* text : texts) after.push_back(text->rect);
            EXPECT_EQ(after, before) << "the chip moved the text";
            EXPECT_GT(chips[0]->rect.left(), texts.back()->rect.right()) << "the chip is not in the margin";
            EXPECT_NEAR(chips[0]->rect.top(), texts.back()->rect.top(), 1.5) << "the chip is not beside the first line";
            ASSERT_EQ(chips[0]->cards->changes.size(), 1u);
            const ChangeLine& line = chips[0]->cards->changes[0];
            std::vector<std::string> labels;
            if (line.group) labels.push_back(line.group->label);
            for (const TagChip& tag : line.tags) {
                labels.push_back(tag.label);
                EXPECT_TRUE(tag.small) << "a full-size chip is taller than a line of page text";
            }
            EXPECT_EQ(labels, std::vector<std::string>{*c.in_margin});
        } else {
            EXPECT_GT(marked_height, plain_height);
            EXPECT_GE(chips[0]->rect.top(), texts[0]->rect.bottom());
        }
    }
}

TEST(PageTableRows, CellsAreFramedAndAHeaderRowHasItsRule) {
    const PageContext context = context_of(letter_setup());
    const PanelPalette palette = page_test::light_palette();
    const PageBox header = render_page_table_row(table_row({"A", "B"}, true), 9360, false, context, palette);
    ASSERT_EQ(header.children.size(), 2u);  // the cells and the rule
    const PageBox& cells = header.children[0];
    ASSERT_EQ(cells.children.size(), 2u);
    ASSERT_TRUE(cells.children[0].borders && cells.children[1].borders);
    EXPECT_TRUE(cells.children[0].borders->left && cells.children[0].borders->top);
    EXPECT_FALSE(cells.children[0].borders->right);
    EXPECT_TRUE(cells.children[1].borders->right);
    EXPECT_EQ(cells.children[0].borders->colour, kTableBorderColour);
    EXPECT_EQ(header.children[1].background, kHeaderRuleColour);

    const PageBox last =
        render_page_table_row(table_row({"C", "D"}, false, RevisionMark::Inserted), 9360, true, context, palette);
    ASSERT_EQ(last.children.size(), 1u);
    EXPECT_TRUE(last.children[0].children[0].borders->bottom);  // the table's last row closes it
    EXPECT_EQ(last.children[0].children[0].background, with_alpha(palette.inserted, 0.08));
    EXPECT_EQ(texts_of(last), (std::vector<std::string>{"C", "D"}));
}

// The bottom borders of the cells of a table's rows, in drawing order.
std::vector<bool> bottom_borders(const PageBox& box) {
    std::vector<bool> bottoms;
    const std::function<void(const PageBox&)> walk = [&](const PageBox& at) {
        if (at.borders) bottoms.push_back(at.borders->bottom);
        for (const PageBox& child : at.children) walk(child);
    };
    walk(box);
    return bottoms;
}

TEST(PageTableRows, TheCardsOfATableComeUnderItsLastRow) {
    // Two rows of one table, one with a note or a tag on a change in it. On
    // pages a note waits for the table's last row, which closes the table:
    // a card under the first row would part it. Side by side it stands on
    // the revised side under its row, whose cells close their frames. A tag
    // alone stands in the margin beside its own row, parting nothing.
    const std::vector<ViewRow> rows = {ViewRow{ViewRow::TableRow{table_row({"A", "B"})}},
                                       ViewRow{ViewRow::TableRow{table_row({"C", "D"})}}};
    const std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1)};
    RowCards tagged;
    RowChangeEntry entry;
    entry.annotations.tags = {{"Pricing", std::nullopt}};
    tagged.changes = {entry};
    RowCards noted = tagged;
    noted.changes[0].annotations.note = "Ask about the cap";
    enum class Chip : std::uint8_t { None, Beside, Under };
    const struct Case {
        Layout layout;
        std::size_t row;
        const RowCards* cards;
        std::vector<bool> bottoms;  // the original side's cells first side by side
        Chip chip;
    } cases[] = {
        {Layout::Page, 0, nullptr, {false, false}, Chip::None},
        {Layout::Page, 0, &noted, {false, false}, Chip::None},
        {Layout::Page, 1, &noted, {true, true}, Chip::Under},
        {Layout::Page, 0, &tagged, {false, false}, Chip::Beside},
        {Layout::Page, 1, &tagged, {true, true}, Chip::Beside},
        {Layout::SideBySide, 0, nullptr, {false, false, false, false}, Chip::None},
        {Layout::SideBySide, 0, &noted, {false, false, true, true}, Chip::Under},
        {Layout::SideBySide, 0, &tagged, {false, false, false, false}, Chip::Beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout) * 100 + static_cast<int>(c.row) * 10 + (c.cards == &tagged));
        const RowListInputs inputs = page_inputs(rows, records, c.layout);
        const std::optional<PageBox> row = c.layout == Layout::Page
                                               ? render_page_layout_row(inputs, c.row, c.cards)
                                               : render_side_by_side_page_row(inputs, c.row, c.cards);
        ASSERT_TRUE(row);
        EXPECT_EQ(bottom_borders(*row), c.bottoms);
        Chip chip = Chip::None;
        const std::function<void(const PageBox&)> walk = [&](const PageBox& at) {
            if (at.kind == PageBox::Kind::Cards) chip = at.overlay ? Chip::Beside : Chip::Under;
            for (const PageBox& child : at.children) walk(child);
        };
        walk(*row);
        EXPECT_EQ(chip, c.chip);
    }
}

TEST(PageTableRows, AnEarlierRowsTagStandsBesideItAndItsDecisionUnderTheTable) {
    // The first row's change tagged and declined: its chip stands in the
    // margin beside that row; under the table, which its last row closes,
    // the change's line keeps the decision but not the chip a second time.
    const std::vector<ViewRow> rows = {
        ViewRow{ViewRow::TableRow{table_row({"A", "B"}, false, RevisionMark::Inserted)}},
        ViewRow{ViewRow::TableRow{table_row({"C", "D"}, false, RevisionMark::Inserted)}}};
    RowListInputs inputs = page_inputs(rows, {body_record(1, 0), body_record(1, 1)});
    auto view = std::make_shared<ComparisonView>(*inputs.shown_view);
    view->change_rows = {0, 1};
    view->change_parts.resize(2);
    inputs.shown_view = view;
    std::vector<CardAnnotations> annotations(2);
    annotations[0].tags = {{"Pricing", std::nullopt}};
    annotations[0].decision = ChangeDecision::Decline;
    inputs.change_annotations = std::make_shared<const std::vector<CardAnnotations>>(annotations);
    inputs.formatting_only = std::make_shared<const std::vector<bool>>(2, false);

    const auto cards_boxes = [&](std::size_t row) {
        std::optional<RowCards> cards = dispatch_row(inputs, row).cards;
        const std::optional<PageBox> box = render_page_layout_row(inputs, row, cards ? &*cards : nullptr);
        std::vector<const PageBox*> found;
        if (box) found = page_box_leaves(*box, PageBox::Kind::Cards);
        return std::pair{box, found};
    };
    const auto [first, beside] = cards_boxes(0);
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_TRUE(beside[0]->overlay);
    ASSERT_EQ(beside[0]->cards->changes.size(), 1u);
    ASSERT_EQ(beside[0]->cards->changes[0].tags.size(), 1u);
    EXPECT_EQ(beside[0]->cards->changes[0].tags[0].label, "Pricing");

    const auto [last, under] = cards_boxes(1);
    ASSERT_EQ(under.size(), 1u);
    EXPECT_FALSE(under[0]->overlay);
    ASSERT_EQ(under[0]->cards->changes.size(), 1u);
    const ChangeLine& line = under[0]->cards->changes[0];
    ASSERT_TRUE(line.header);
    EXPECT_EQ(line.header->label, "Change 1");
    ASSERT_TRUE(line.decision);
    EXPECT_EQ(line.decision->label, "Declined");
    EXPECT_TRUE(line.tags.empty()) << "the chip shown twice";
}

TEST(PageTableRows, ARightToLeftRowStandsAtTheRightWithItsFirstCellRightmost) {
    const PageContext context = context_of(letter_setup());
    const PanelPalette palette = page_test::light_palette();
    DisplayRow row = table_row({"A", "B"}, true);
    row.indent = 300;  // from the right, in a right-to-left table
    row.right_to_left = true;
    const PageBox out = render_page_table_row(row, 9360, false, context, palette);
    const PageBox& cells = out.children[0];
    EXPECT_EQ(texts_of(cells), (std::vector<std::string>{"B", "A"}));
    EXPECT_FLOAT_EQ(cells.margin_left, page_px(9360 - 300 - 4000, 1));
    EXPECT_FLOAT_EQ(out.children[1].margin_left, cells.margin_left);  // the header's rule under it
    // The table's right border is on its first cell, now at the right.
    EXPECT_FALSE(cells.children[0].borders->right);
    EXPECT_TRUE(cells.children[1].borders->right);
}

TEST(SideBySidePageRows, ARowMissingOnASideIsAFillerThere) {
    std::vector<ViewRow> rows = three_rows();
    rows[1] = paragraph_row(text_paragraph("new words", RevisionMark::Inserted));
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(1, 1)};
    records[0].first_body_row = true;
    const RowListInputs inputs = page_inputs(std::move(rows), records, Layout::SideBySide);
    const auto row = render_side_by_side_page_row(inputs, 1, nullptr);
    ASSERT_TRUE(row);
    EXPECT_EQ(texts_of(*row), (std::vector<std::string>{"new words"}));  // the revised side only
    bool filler = false;
    const std::function<void(const PageBox&)> walk = [&](const PageBox& box) {
        if (box.background == kEmptySideColour) filler = true;
        for (const PageBox& child : box.children) walk(child);
    };
    walk(*row);
    EXPECT_TRUE(filler);
    // Both sides' headers above the first row.
    EXPECT_EQ(texts_of(*render_side_by_side_page_row(inputs, 0, nullptr)),
              (std::vector<std::string>{"HEAD", "HEAD", "Intro", "Intro"}));
}

TEST(SideBySidePageRows, ARowRunningOntoALaterPageTurnsThePageAfterIt) {
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(2, 2)};
    records[1].page_starts = {{14, 2}};
    const RowListInputs inputs = page_inputs(three_rows(), records, Layout::SideBySide);
    const auto row = render_side_by_side_page_row(inputs, 1, nullptr);
    ASSERT_TRUE(row);
    EXPECT_EQ(texts_of(*row),
              (std::vector<std::string>{"aaaa bbbb cccc", "aaaa bbbb cccc", "FOOT", "FOOT", "HEAD", "HEAD"}));
    EXPECT_EQ(labels_of(*row), (std::vector<std::string>{kPage2}));
    EXPECT_TRUE(labels_of(*render_side_by_side_page_row(inputs, 2, nullptr)).empty());
}

// The column headers stand over the pages where page_pair_places says
// they are: the headers' bands and the row's strips, laid out by the boxes,
// start there on each side, at rows that centre the pages and at one too
// narrow for them.
TEST(SideBySidePageRows, ThePagesStandWherePagePairPlacesSays) {
    REQUIRE_PAGE_FONT();
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(1, 1)};
    records[0].first_body_row = true;
    const RowListInputs inputs = page_inputs(three_rows(), records, Layout::SideBySide);
    constexpr float kLetter = 816;  // at zoom 1
    constexpr float kMargin = 96;   // the letter setup's side margins
    for (const float width : {1700.0F, 2001.0F, 1200.0F}) {
        SCOPED_TRACE(width);
        auto row = render_side_by_side_page_row(inputs, 0, nullptr);
        ASSERT_TRUE(row);
        lay_out_page_box(*row, width, QFont());
        const PagePairPlaces places = page_pair_places(width, kLetter);
        const std::vector<const PageBox*> texts = page_box_leaves(*row, PageBox::Kind::Text);
        ASSERT_EQ(texts_of(*row), (std::vector<std::string>{"HEAD", "HEAD", "Intro", "Intro"}));
        for (const std::size_t band : {0u, 2u}) {
            EXPECT_NEAR(texts[band]->rect.left() - kMargin, places.original_left, 0.01);
            EXPECT_NEAR(texts[band + 1]->rect.left() - kMargin, places.revised_left, 0.01);
        }
    }
}

TEST(PageLayoutRows, ADragOverThePageTextReachesTheRowsWordSelection) {
    REQUIRE_PAGE_FONT();
    RowListInputs inputs = page_inputs(three_rows(), {body_record(1, 0), body_record(1, 1), body_record(1, 1)});
    std::vector<std::tuple<std::size_t, std::size_t, SelectPhase, std::size_t>> heard;
    inputs.comments.highlights = [](std::size_t, const PanelPalette&) { return RowComments(); };
    inputs.comments.word_selection_handler = [&heard](std::size_t view_row) -> WordSelectionHandler {
        return [&heard, view_row](std::size_t part, SelectPhase phase, std::size_t offset) {
            heard.emplace_back(view_row, part, phase, offset);
        };
    };
    const QFont font;
    RowRenderers renderers{nullptr, nullptr, gap_row_renderer(font),
                           side_by_side_page_row_renderer(font, nullptr, nullptr),
                           page_row_renderer(font, nullptr, nullptr)};
    auto source = std::make_shared<RowListSource>(inputs, renderers);
    DocumentPanel panel;
    panel.resize(1000, 400);
    panel.set_source(source);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // The start of the second row's text: the page is centred, its text 96 px in.
    const std::optional<QRect> rect = panel.row_rect(1);
    ASSERT_TRUE(rect);
    const int left = (panel.viewport()->width() - 816) / 2 + 96;
    const QPoint start(left + 1, rect->center().y());
    const QPoint end(left + 60, rect->center().y());
    ASSERT_EQ(source->hit_test(1, QPointF(start - rect->topLeft()), panel.viewport()->width()).kind,
              RowHit::Kind::Text);
    QTest::mousePress(panel.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(panel.viewport(), end);
    QMouseEvent move(QEvent::MouseMove, QPointF(end + QPoint(40, 0)),
                     panel.viewport()->mapToGlobal(QPointF(end + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel.viewport(), &move);
    QTest::mouseRelease(panel.viewport(), Qt::LeftButton, {}, end + QPoint(40, 0));

    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(std::get<0>(heard.front()), 1u);
    EXPECT_EQ(std::get<1>(heard.front()), 0u);
    EXPECT_EQ(std::get<2>(heard.front()), SelectPhase::Press);
    EXPECT_EQ(std::get<3>(heard.front()), 0u);
    EXPECT_EQ(std::get<2>(heard.back()), SelectPhase::Release);
    EXPECT_GT(std::get<3>(heard.back()), 4u);  // past "aaaa"
    EXPECT_LE(std::get<3>(heard.back()), 14u);
}

RowSection column_record(std::uint32_t page, std::uint8_t column, std::uint32_t previous_last_page) {
    RowSection record = body_record(page, previous_last_page);
    record.column = column;
    return record;
}

// Four rows on page 1 of a section in two columns, two in each, and a fifth
// on page 2: the first draws the four, each in its column, side by side.
TEST(PageLayoutRows, RowsInColumnsAreDrawnByTheFirstOfThemInTheirColumns) {
    std::vector<ViewRow> rows;
    for (const char* text : {"one", "two", "three", "four", "five"})
        rows.push_back(paragraph_row(text_paragraph(text)));
    std::vector<RowSection> records = {column_record(1, 0, 0), column_record(1, 0, 1), column_record(1, 1, 1),
                                       column_record(1, 1, 1), column_record(2, 0, 1)};
    records.front().first_body_row = true;
    records.back().last_body_row = true;
    RowListInputs inputs = page_inputs(std::move(rows), records, Layout::Page, 2);
    inputs.comments.highlights = [](std::size_t, const PanelPalette&) { return RowComments(); };
    inputs.comments.word_selection_handler = [](std::size_t) -> WordSelectionHandler {
        return [](std::size_t, SelectPhase, std::size_t) {};
    };

    EXPECT_EQ(column_run(inputs, 0), (ColumnRun{0, 4}));
    EXPECT_EQ(column_run(inputs, 3), (ColumnRun{0, 4}));
    EXPECT_EQ(column_run(inputs, 4), (ColumnRun{4, 5}));
    EXPECT_FALSE(render_page_layout_row(inputs, 1, nullptr));
    std::optional<PageBox> first = render_page_layout_row(inputs, 0, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(texts_of(*first), (std::vector<std::string>{"HEAD", "one", "two", "three", "four"}));
    // The second page starts after the run, with its boundary; the footer ends the body.
    EXPECT_EQ(texts_of(*render_page_layout_row(inputs, 4, nullptr)),
              (std::vector<std::string>{"FOOT", "HEAD", "five", "FOOT"}));

    // Letter at zoom 1: 816 px, margins of 96 px, 720 twips (48 px) between
    // the columns, each (816 - 192 - 48) / 2 = 288 px wide.
    const QFont font;
    lay_out_page_box(*first, 1000, font);
    std::map<std::string, QRectF> placed;
    for (const PageBox* leaf : page_box_leaves(*first, PageBox::Kind::Text))
        placed[leaf->text->input().runs.front().text] = leaf->rect;
    const float left = (1000.0f - 816) / 2 + 96;
    EXPECT_NEAR(placed["one"].left(), left, 1);
    EXPECT_NEAR(placed["three"].left(), left + 288 + 48, 1);
    EXPECT_NEAR(placed["one"].width(), 288, 1);
    EXPECT_NEAR(placed["three"].width(), 288, 1);
    EXPECT_NEAR(placed["three"].top(), placed["one"].top(), 0.5);
    EXPECT_NEAR(placed["four"].top(), placed["two"].top(), 0.5);

    // In the panel: the others draw nothing, and are revealed, clicked and
    // selected in where the first draws them.
    RowRenderers renderers{nullptr, nullptr, gap_row_renderer(font),
                           side_by_side_page_row_renderer(font, nullptr, nullptr),
                           page_row_renderer(font, nullptr, nullptr)};
    RowListSource source(inputs, renderers);
    EXPECT_EQ(source.row_height(2, 1000), 0);
    EXPECT_EQ(source.drawing_row(2), 0U);
    EXPECT_EQ(source.drawing_row(4), 4U);
    const float height = source.row_height(0, 1000);
    ASSERT_GT(height, 0);
    EXPECT_EQ(source.row_at_point(0, placed["three"].center(), 1000), 2U);
    EXPECT_EQ(source.row_at_point(0, placed["two"].center(), 1000), 1U);
    const RowHit hit = source.hit_test(0, placed["three"].center(), 1000);
    EXPECT_EQ(hit.kind, RowHit::Kind::Text);
    EXPECT_EQ(hit.row, std::optional<std::size_t>(2));
}

TEST(PageLayoutRows, AClickOnAHeaderWithAChangeMakesItCurrent) {
    std::vector<ViewRow> rows = three_rows();
    rows.push_back(ViewRow{ViewRow::Title{"Header (default pages, section 1)"}});
    rows.push_back(paragraph_row(text_paragraph("HEAD", RevisionMark::Inserted)));
    std::vector<RowSection> records = {body_record(1, 0), body_record(1, 1), body_record(1, 1)};
    records[0].first_body_row = true;
    records[2].last_body_row = true;
    RowListInputs inputs = page_inputs(std::move(rows), records);
    auto view = std::make_shared<ComparisonView>(*inputs.shown_view);
    view->change_rows = {4};
    view->paragraph_rows = {ParagraphRow{4, 0}, std::nullopt};  // the header's paragraph, the footer's
    inputs.shown_view = view;
    std::vector<std::size_t> made_current;
    inputs.on_change_click = [&made_current](std::size_t change) { made_current.push_back(change); };

    struct Case {
        const char* name;
        std::size_t row;
        bool from_top;  // the point 20 px below the row's top, or above its foot
        bool clicked;
    };
    const std::vector<Case> cases = {
        {"the header", 0, true, true},
        {"the footer, no change", 2, false, false},
        {"the body", 1, true, false},
    };
    const QFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        made_current.clear();
        std::optional<PageBox> box = render_page_layout_row(inputs, c.row, nullptr);
        ASSERT_TRUE(box);
        const std::unique_ptr<RowContent> content =
            page_row_content(std::move(*box), nullptr, font, nullptr, story_change_click(inputs));
        const float height = content->height(1000);
        const QPointF point(500, c.from_top ? 20 : height - 20);
        EXPECT_EQ(content->click(point, 1000), c.clicked);
        EXPECT_EQ(made_current, c.clicked ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
    }
}

}  // namespace
}  // namespace vantorel
