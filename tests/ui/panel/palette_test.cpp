// The panel palette of the program's own themes, its paper variant, the tag
// colours and the marker column beside each row.

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "ui/window/panel/palette.h"
#include "ui/window/panel/row_marker.h"

namespace vantorel {
namespace {

using test::hex;

// Ties one palette field to the colour expected of it in three settings, so that two tests can
// share one table: the first reads the light and dark columns, the paper test the last one. The
// name does no more than label the failure through SCOPED_TRACE.
struct Entry {
    const char* name;
    // A pointer to member: light.*entry.field and dark.*entry.field read the same field from two
    // palettes, which lets one loop check every row of the table.
    kit::Rgba PanelPalette::*field;
    kit::Rgba light;
    kit::Rgba dark;
    kit::Rgba page_in_dark;  // the paper's colour under a dark theme
};

// The table is built on the first call and then kept, so both tests read the same rows. hex falls
// back to a default colour when a text does not parse, so a mistyped value shows up as a colour
// mismatch, not as a parsing error.
const std::vector<Entry>& entries() {
    // An alpha is written where a colour is translucent; the rest take hex's default of 255. Of
    // 255, 0x66 is 102 or 0.4, 153 is 0.6 and 115 about 0.45.
    static const std::vector<Entry> table = {
        {"inserted", &PanelPalette::inserted, hex("#1F4FBF"), hex("#7FAAFF"), hex("#0F6CBD")},
        {"deleted", &PanelPalette::deleted, hex("#B3261E"), hex("#FF8A80"), hex("#C50F1F")},
        {"moved", &PanelPalette::moved, hex("#2E7D32"), hex("#7ED37C"), hex("#107C10")},
        {"formatting", &PanelPalette::formatting, hex("#E3B514"), hex("#E9C84A"), hex("#986F0B")},
        {"formatting light", &PanelPalette::formatting_light, hex("#F7D849", 0x66), hex("#E9C84A", 0x55),
         hex("#FFF4CE")},
        {"text", &PanelPalette::text, hex("#1B1B1B"), hex("#FFFFFF"), hex("#1A1A1A")},
        {"muted text", &PanelPalette::muted_text, hex("#5F5F5F"), hex("#C5C5C5"), hex("#605E5C")},
        {"divider", &PanelPalette::divider, hex("#E3E3E3"), hex("#3D3D3D"), hex("#D1D1D1")},
        {"current row", &PanelPalette::current_row, hex("#EEEEEE"), hex("#3A3A3A"), hex("#3A3A3A")},
        {"primary", &PanelPalette::primary, hex("#0067C0"), hex("#4CC2FF"), hex("#0067C0")},
        {"warning", &PanelPalette::warning, hex("#9D5D00"), hex("#FCE100"), hex("#9D5D00")},
        {"empty side", &PanelPalette::empty_side, hex("#F5F5F5", 153), hex("#333333", 153), hex("#F0F0F0")},
        {"light fill", &PanelPalette::light_fill, hex("#F5F5F5", 115), hex("#333333", 115), hex("#F5F5F5")},
    };
    return table;
}

TEST(PanelPalette, TheBundledThemesGiveTheirColours) {
    const PanelPalette light = test::light_palette();
    const PanelPalette dark = test::dark_palette();
    for (const Entry& entry : entries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(light.*entry.field, entry.light);
        EXPECT_EQ(dark.*entry.field, entry.dark);
    }
    // The flag is a bool and has no place in a table of Rgba fields, so it is checked apart.
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
}

TEST(PanelPalette, PaperStaysWhiteUnderADarkTheme) {
    // The page palette is derived from the panel's, and not every field turns into a paper colour:
    // the current row keeps the dark theme's #3A3A3A, while primary and warning come out with the
    // light theme's values, #0067C0 and #9D5D00.
    const PanelPalette dark_page = page_palette(test::dark_palette());
    for (const Entry& entry : entries()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(dark_page.*entry.field, entry.page_in_dark);
    }
    // The paper is a light surface even in a dark window, so the flag drops; a caller that chooses
    // tag colours by it then gets their light column.
    EXPECT_FALSE(dark_page.dark);

    // Under a light theme the change colours are the theme's; ink and the
    // surfaces around the text are the paper's own.
    const PanelPalette light = test::light_palette();
    // For example, inserted stays at the light theme's #1F4FBF, where a dark theme's page has
    // #0F6CBD, while the text moves from #1B1B1B to the paper's #1A1A1A.
    const PanelPalette light_page = page_palette(light);
    EXPECT_EQ(light_page.inserted, light.inserted);
    EXPECT_EQ(light_page.formatting_light, light.formatting_light);
    EXPECT_EQ(light_page.text, hex("#1A1A1A"));
    EXPECT_EQ(light_page.muted_text, hex("#605E5C"));
    EXPECT_EQ(light_page.divider, hex("#D1D1D1"));
    EXPECT_EQ(light_page.primary, light.primary);
}

TEST(PanelPalette, TagColoursAndChangeKinds) {
    struct Case {
        TagColour colour;
        kit::Rgba light, dark;
    };
    // The second argument of tag_colour_rgba picks the column: false gives the colour for a light
    // surface, true the one for a dark surface.
    const Case cases[] = {
        {TagColour::Purple, hex("#7B3FB5"), hex("#C39BF0")}, {TagColour::Teal, hex("#00838F"), hex("#4FC9D3")},
        {TagColour::Orange, hex("#D8670A"), hex("#F5A05A")}, {TagColour::Pink, hex("#C2187A"), hex("#F27AB8")},
        {TagColour::Brown, hex("#8D5A32"), hex("#C99A6E")},  {TagColour::Slate, hex("#5C6B7A"), hex("#A3B1BF")},
        {TagColour::Olive, hex("#7A741C"), hex("#C5BB5A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(tag_colour_name(c.colour)));
        EXPECT_EQ(tag_colour_rgba(c.colour, false), c.light);
        EXPECT_EQ(tag_colour_rgba(c.colour, true), c.dark);
    }

    const PanelPalette palette = test::light_palette();
    // None does not mean unchanged here: it is a change that neither inserts, deletes nor moves
    // words, so it takes the formatting colour. An unchanged row is an empty optional instead.
    EXPECT_EQ(change_kind_colour(palette, RevisionMark::None), palette.formatting);
    EXPECT_EQ(change_kind_colour(palette, RevisionMark::Inserted), palette.inserted);
    EXPECT_EQ(change_kind_colour(palette, RevisionMark::Deleted), palette.deleted);
    // Both ends of a move share one colour, so the bar alone does not tell where the words left
    // from where they arrived.
    EXPECT_EQ(change_kind_colour(palette, RevisionMark::MovedFrom), palette.moved);
    EXPECT_EQ(change_kind_colour(palette, RevisionMark::MovedTo), palette.moved);
}

TEST(RowMarker, DotsBarAndCurrentMarker) {
    const PanelPalette palette = test::dark_palette();
    const std::vector<kit::Rgba> tags = {tag_colour_rgba(TagColour::Teal, true),
                                         tag_colour_rgba(TagColour::Olive, true),
                                         tag_colour_rgba(TagColour::Pink, true)};
    const RowMarker marker = render_row_marker(RevisionMark::Deleted, true, tags, palette);
    // The model holds no row height; place_marker_box works out the rectangle for the height it is
    // given. At 60 the bar, inset 4 at both ends, is 60 - 8 = 52 high, and the current marker,
    // inset 6, is 60 - 12 = 48.
    const float height = 60;

    ASSERT_EQ(marker.dots.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Dots hang from the top whatever the height: 5 px boxes in steps of 7, at 6, 13 and 20,
        // which leaves 2 px between them.
        EXPECT_EQ(place_marker_box(marker.dots[k], height), (MarkerRect{13, 6 + 7.0F * k, 5, 5}));
        EXPECT_EQ(marker.dots[k].colour, tags[k]);
        EXPECT_EQ(marker.dots[k].radius, 9999);
    }
    ASSERT_TRUE(marker.bar);
    EXPECT_EQ(place_marker_box(*marker.bar, height), (MarkerRect{8, 4, 2, 52}));
    EXPECT_EQ(marker.bar->colour, palette.deleted);
    ASSERT_TRUE(marker.current);
    EXPECT_EQ(place_marker_box(*marker.current, height), (MarkerRect{0, 6, 3, 48}));
    EXPECT_EQ(marker.current->colour, palette.primary);
    EXPECT_EQ(marker.current->radius, 9999);
    // From left to right the column holds the current marker at 0 to 3, the bar at 8 to 10 and the
    // dots at 13 to 18.
    EXPECT_EQ(RowMarker::kWidth, 22);

    // A formatting change has the formatting colour; a row shorter than the
    // insets gets an empty bar, never a negative one.
    const RowMarker formatting = render_row_marker(RevisionMark::None, false, {}, palette);
    ASSERT_TRUE(formatting.bar);
    EXPECT_EQ(formatting.bar->colour, palette.formatting);
    // A height of 6 less the two insets of 4 would be -2; the result stops at 0.
    EXPECT_EQ(place_marker_box(*formatting.bar, 6).height, 0);
    EXPECT_FALSE(formatting.current);
    EXPECT_TRUE(formatting.dots.empty());

    // An unchanged row that is not current shows nothing.
    EXPECT_EQ(render_row_marker(std::nullopt, false, {}, palette), RowMarker{});

    // The signs of what was decided stand under the dots, inside the column.
    using Sign = MarkerSign::Kind;
    const std::vector<Sign> signs = {Sign::Declined, Sign::Accepted, Sign::Untracked};
    // The signs come out in the order they were given, and borrow colours the palette already has:
    // declined the deletion's, accepted the insertion's.
    const RowMarker decided = render_row_marker(RevisionMark::Inserted, false, tags, palette, signs);
    ASSERT_EQ(decided.signs.size(), 3u);
    const kit::Rgba colours[] = {palette.deleted, palette.inserted, palette.warning};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const MarkerSign& sign = decided.signs[k];
        EXPECT_EQ(sign.kind, signs[k]);
        EXPECT_EQ(sign.colour, colours[k]);
        // The third dot starts at 6 + 14 = 20 and ends at 25, so no sign may start above 25.
        // Bounds are checked here, not exact places, which leaves the layout free to shift inside
        // them.
        EXPECT_GE(sign.top, 6 + 7.0F * 2 + 5);  // below the last dot
        EXPECT_LE(sign.left + sign.size, RowMarker::kWidth);
        EXPECT_GT(sign.left, 10);  // clear of the change bar
    }
}

// The bar of each row of a comparison follows the kind of its first change.
TEST(RowMarker, BarsOfAComparison) {
    using test::p;
    using test::r;
    // Third in the original and last in the revised document, with the same words in both, so it
    // is reported as a move.
    const std::string moved = "This paragraph travels to the end of the document with all of its many words intact.";
    const std::string original = p("Opening words stay.") + p("The fee is ten pounds.") + p(moved) +
                                 p("This clause goes away.") + p("Plain then bold.") + p("Closing words stay.");
    // The bold paragraph is written as raw XML because its words equal the original's and the run
    // property alone differs, which makes it a change of formatting.
    const std::string revised = p("Opening words stay.") + p("The fee is twelve pounds.") +
                                "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Plain then bold.</w:t></w:r></w:p>" +
                                p("A new clause arrives.") + p("Closing words stay.") + p(moved);
    const test::Comparison comparison = test::compare_documents(test::docx(original), test::docx(revised));
    const PanelPalette palette = test::light_palette();

    struct Expect {
        std::string text;  // the texts of the row's runs, both sides
        std::optional<RevisionMark> kind;
        kit::Rgba bar;
    };
    std::vector<Expect> rows;
    for (const ViewRow& row : comparison.view.rows) {
        const ViewRow::Paragraph* paragraph = row.as_paragraph();
        // A row may be something other than a paragraph; the runs are read through this pointer
        // below.
        ASSERT_TRUE(paragraph);
        const std::optional<RevisionMark> kind = block_change_kind(row);
        const RowMarker marker = render_row_marker(kind, false, {}, palette);
        // A bar exists exactly when the row has a change kind. A row without one is recorded with
        // a default colour, which is what the empty braces in the expected list stand for.
        ASSERT_EQ(marker.bar.has_value(), kind.has_value());
        std::string text;
        // Runs of both sides are joined with nothing between them, which is how "twelve" and "ten"
        // become "twelveten".
        for (const DisplayRun& run : paragraph->paragraph.runs) text += run.text;
        rows.push_back({text, kind, marker.bar ? marker.bar->colour : kit::Rgba{}});
    }
    // Six paragraphs on each side give eight rows: four are paired, the moved one takes a row at
    // each end, and the deleted and the inserted one take a row each.
    const std::vector<Expect> expected = {
        {"Opening words stay.", std::nullopt, {}},
        // The redline puts the inserted words before the deleted ones.
        {"The fee is twelveten pounds.", RevisionMark::Inserted, palette.inserted},
        {moved, RevisionMark::MovedFrom, palette.moved},
        {"This clause goes away.", RevisionMark::Deleted, palette.deleted},
        {"Plain then bold.", RevisionMark::None, palette.formatting},
        {"A new clause arrives.", RevisionMark::Inserted, palette.inserted},
        // Unchanged words, but the paragraph mark that now ends them is new.
        {"Closing words stay.", RevisionMark::Inserted, palette.inserted},
        {moved, RevisionMark::MovedTo, palette.moved},
    };
    // The loop indexes both lists by the same number, so unequal lengths must stop the test first.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].text, expected[i].text);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].bar, expected[i].bar);
    }
}

}  // namespace
}  // namespace vantorel
