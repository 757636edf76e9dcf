/*
 * Checks how a review's rationale and change headers are laid out, by rendering into an in-memory
 * report writer and reading back its text, links, shapes, outline and cursor. A shared fixture
 * gives each test a fresh writer with the built-in fonts and a preview of five insertions. Reviews
 * refer to changes by zero-based index, while the drawn numbers start at one. The group renderer
 * opens its own pages, whereas the tests of the rationale and header renderers call start_page
 * first. Positions are exact layout numbers, so a change to spacing or colours in the renderers
 * has to be matched here.
 */
#include "outputs/report/rationale.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::find_text;
using test::flat_text;
using test::items_of;

// Five body paragraphs, each with one inserted word.
DisplayDocument five_changes() {
    // The plain run before each inserted one keeps the insertions apart, so the preview yields
    // five separate changes with indexes 0 to 4.
    DisplayDocument preview;
    Story body{"Document", StoryKind::Body, {}};
    for (int i = 1; i <= 5; ++i) {
        DisplayParagraph p;
        p.runs.push_back(DisplayRun{fmt::format("Paragraph {} keeps ", i), false, RevisionMark::None});
        p.runs.push_back(DisplayRun{"new", false, RevisionMark::Inserted});
        body.blocks.emplace_back(std::move(p));
    }
    preview.stories.push_back(std::move(body));
    return preview;
}

ChangeEntry in_group(std::uint32_t group) {
    ChangeEntry entry;
    entry.group = group;
    return entry;
}

class ChangeGroups : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // writer that was never made.
        ASSERT_TRUE(builtin_fonts()) << "the built-in report fonts do not load";
        writer = make_report_writer(builtin_fonts());
    }
    ReportWriter writer;
    DisplayDocument preview = five_changes();
};

TEST_F(ChangeGroups, GroupsInReviewOrderWithLinkedRows) {
    Review review;
    review.groups.push_back(GroupEntry{7, "Payment terms", "Cash flow.\n\nAgreed by phone.", TagColour::Teal});
    review.groups.push_back(GroupEntry{3, "Unused", "Never shown.", std::nullopt});
    review.groups.push_back(GroupEntry{2, "Ending", "Simpler.", std::nullopt});
    // Keys are change indexes: group 7 holds 1, 3 and 4, which are drawn as 2, 4 and 5. Group 3
    // gets no entry, so it must be left out and must not use up a number in the headings.
    review.entries = {{0, in_group(2)}, {1, in_group(7)}, {3, in_group(7)},
                      {4, in_group(7)}, {2, in_group(2)}, {9, in_group(2)}};  // 9 is past the changes
    // The place in this list is the change index. Change index 1 has page 4 and y 120, which the
    // text shows as "p. 5" because printed page numbers start at one.
    const std::vector<ChangePosition> positions{{0, 0}, {4, 120}, {5, 300}};  // changes 4 and 5 have none
    render_change_groups(writer, preview, review, positions);

    const std::string text = flat_text(writer);
    // The total of 6 includes the entry with index 9, although that entry gets no row. Groups
    // follow the order of review.groups, so group 7 comes before group 2.
    EXPECT_NE(text.find("Changes and rationale 6 changes in 2 groups: each group shows its changes and then why they "
                        "were made. Click a number to go to the change. 1. Payment terms 3 changes 2 p. 5 Insertion"),
              std::string::npos)
        << text;
    // The count is 3 because index 9 is counted here too, while only changes 1 and 3 are listed.
    EXPECT_NE(text.find("2. Ending 3 changes 1 p. 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Unused"), std::string::npos);
    EXPECT_EQ(text.find("Never shown"), std::string::npos);

    ASSERT_EQ(writer.outline.size(), 3u);
    EXPECT_EQ(writer.outline[0].title, "Changes and rationale");
    EXPECT_EQ(writer.outline[0].level, 0);
    EXPECT_EQ(writer.outline[1].title, "1. Payment terms");
    EXPECT_EQ(writer.outline[1].level, 1);
    EXPECT_EQ(writer.outline[2].title, "2. Ending");

    // Rows 2, 4, 5 then 1, 3: each number links to its change; no place means page 0, y 0.
    const auto links = items_of<page_item::LinkArea>(writer);
    // Three rows for the first group and two for the second; index 9 adds no link.
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0].target_page, 4u);
    EXPECT_FLOAT_EQ(links[0].target_y, 120);
    EXPECT_EQ(links[1].target_page, 0u);
    EXPECT_FLOAT_EQ(links[1].target_y, 0);
    EXPECT_FLOAT_EQ(links[0].x, kContentLeft);
    EXPECT_FLOAT_EQ(links[0].width, 64);
    EXPECT_FLOAT_EQ(links[0].height, 22.35f);
    EXPECT_EQ(find_text(writer, "2")->colour, rgb(0x0067C0));
    EXPECT_EQ(find_text(writer, "2")->font, kBuiltinBold);
    EXPECT_FLOAT_EQ(find_text(writer, "Insertion")->x, 140);
    EXPECT_EQ(find_text(writer, "Insertion")->colour, rgb(0x1F4FBF));

    // The coloured group has its square and its count line moves right; the other does not.
    const auto* teal_count = find_text(writer, "3 changes");
    ASSERT_TRUE(teal_count);
    // Without a colour the count line starts at 76, so the square moves it 12 to the right.
    EXPECT_FLOAT_EQ(teal_count->x, 88);
    int squares = 0;
    for (const auto& shape : items_of<page_item::FilledShape>(writer))
        if (shape.width == 8 && shape.height == 8) {
            ++squares;
            EXPECT_EQ(shape.colour, rgb(0x00838F));
        }
    EXPECT_EQ(squares, 1);
    const auto* rationale_labels = find_text(writer, "Rationale");
    ASSERT_TRUE(rationale_labels);
    // The label takes the colour of its group, the same teal as the square.
    EXPECT_EQ(rationale_labels->colour, rgb(0x00838F));
}

TEST_F(ChangeGroups, NothingWithoutGroupedChanges) {
    Review review;
    review.groups.push_back(GroupEntry{1, "Empty", "Why.", std::nullopt});
    // A default entry does not belong to group 1, so the review has a group and an entry but
    // nothing to list.
    review.entries = {{0, ChangeEntry{}}};
    render_change_groups(writer, preview, review, {});
    // No page at all may be started, which means the renderer has to find a grouped change before
    // it opens one.
    EXPECT_TRUE(writer.pages.empty());
    EXPECT_TRUE(writer.outline.empty());
    render_change_groups(writer, preview, Review{}, {});
    EXPECT_TRUE(writer.pages.empty());
}

TEST_F(ChangeGroups, OneChangeInOneGroupWithoutColour) {
    Review review;
    review.groups.push_back(GroupEntry{1, "Alone", "Because.", std::nullopt});
    // Index 2 exists in the preview, but the empty position list gives it no place.
    review.entries = {{2, in_group(1)}};
    render_change_groups(writer, preview, review, {});
    const std::string text = flat_text(writer);
    EXPECT_NE(text.find("1 change in 1 group: each group"), std::string::npos) << text;
    const auto* count = find_text(writer, "1 change");
    ASSERT_TRUE(count);
    EXPECT_FLOAT_EQ(count->x, 76);
    // With no tag colour, the label and the bars beside the text fall back to the blue also used
    // for change numbers.
    EXPECT_EQ(find_text(writer, "Rationale")->colour, rgb(0x0067C0));
    for (const auto& shape : items_of<page_item::FilledShape>(writer)) {
        EXPECT_FALSE(shape.width == 8 && shape.height == 8);
        if (shape.width == 2) {
            EXPECT_EQ(shape.colour, rgb(0x0067C0));
        }
    }
}

class Rationale : public ChangeGroups {};

TEST_F(Rationale, BlankTextDrawsNothing) {
    start_page(writer);
    const float y = writer.y;
    render_rationale(writer, " \n\r\n\t ", TagColour::Pink);
    // Not even the "Rationale" label is drawn when the text is only spaces, tabs and line ends.
    EXPECT_TRUE(writer.pages[0].items.empty());
    EXPECT_FLOAT_EQ(writer.y, y);
}

TEST_F(Rationale, EmptyLineBetweenParagraphsIsABarOfItsOwn) {
    start_page(writer);
    render_rationale(writer, "First paragraph.\r\n\r\nSecond paragraph.", TagColour::Pink);
    const auto* first = find_text(writer, "First paragraph.");
    const auto* second = find_text(writer, "Second paragraph.");
    ASSERT_TRUE(first && second);
    // The second paragraph starts 20.95 lower: 13.65 for the first line, 6.3 for the empty line
    // and 1 of extra space.
    EXPECT_NEAR(second->y - first->y, 13.65f + 6.3f + 1, 0.01f);
    const auto bars = items_of<page_item::FilledShape>(writer);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_FLOAT_EQ(bars[1].height, 6.3f);
    EXPECT_FLOAT_EQ(bars[1].y, bars[0].y + bars[0].height);
    // The empty line's bar touches the one above it, but a gap of 1 separates it from the one
    // below.
    EXPECT_FLOAT_EQ(bars[2].y, bars[1].y + bars[1].height + 1);
    for (const auto& bar : bars) {
        EXPECT_EQ(bar.colour, rgb(0xC2187A));
        EXPECT_FLOAT_EQ(bar.x, 76);
        EXPECT_FLOAT_EQ(bar.width, 2);
    }
    EXPECT_EQ(find_text(writer, "Rationale")->font, kBuiltinBold);
}

class ChangeHeader : public ChangeGroups {};

TEST_F(ChangeHeader, EmptyEntryOnlyMovesTheCursor) {
    start_page(writer);
    const float y = writer.y;
    render_change_header(writer, Review{}, ChangeEntry{}, nullptr, false, 0);
    EXPECT_TRUE(writer.pages[0].items.empty());
    // The closing space of 6 is added even when there is nothing to show.
    EXPECT_FLOAT_EQ(writer.y, y + 6);
}

TEST_F(ChangeHeader, NumberReviewedGroupTagsAndNote) {
    start_page(writer);
    Review review;
    review.groups.push_back(GroupEntry{5, "Payment", "", TagColour::Brown});
    review.tag_colours["Price"] = TagColour::Purple;
    ChangeEntry entry;
    entry.group = 5;
    entry.reviewed = true;
    entry.tags = {"Price", "Legal"};
    entry.note = "  Ask the buyer.  ";
    // The result points into review.groups, so it is valid only while that vector is not resized
    // or destroyed.
    ASSERT_EQ(entry_group(review, entry), &review.groups[0]);
    const float y = writer.y;
    // The flag turns on the number and the last argument is the zero-based index, so 6 is drawn as
    // "Change 7".
    render_change_header(writer, review, entry, entry_group(review, entry), true, 6);
    EXPECT_EQ(flat_text(writer), "Change 7 Reviewed Group: Payment Price Legal Ask the buyer. ");
    EXPECT_FLOAT_EQ(find_text(writer, "Change 7")->x, kContentLeft + 8);
    EXPECT_EQ(items_of<page_item::CheckMark>(writer).size(), 1u);
    EXPECT_EQ(find_text(writer, "Reviewed")->colour, rgb(0x2E7D32));
    EXPECT_EQ(find_text(writer, "Ask the buyer.")->font, kBuiltinItalic);
    // The note's quote bar, then the cursor below it.
    const auto shapes = items_of<page_item::FilledShape>(writer);
    ASSERT_FALSE(shapes.empty());
    EXPECT_FLOAT_EQ(shapes.back().width, 1.5f);
    EXPECT_EQ(shapes.back().colour, rgb(0xE3E3E3));
    EXPECT_FLOAT_EQ(shapes.back().y, y + 18);
    // One row of 18, one note line of 1.3 * 9 = 11.7, then 2 and the closing 6 put the cursor 37.7
    // below the start.
    EXPECT_NEAR(writer.y, y + 18 + 1.3f * 9 + 2 + 6, 0.01f);

    // A group entry naming no group of the review has none.
    entry.group = 99;
    EXPECT_EQ(entry_group(review, entry), nullptr);
}

TEST_F(ChangeHeader, TagsThatDoNotFitWrapToANewLine) {
    start_page(writer);
    ChangeEntry entry;
    for (int i = 0; i < 12; ++i) entry.tags.push_back(fmt::format("Long tag number {}", i));
    const float y = writer.y;
    render_change_header(writer, Review{}, entry, nullptr, false, 0);
    std::vector<float> rows;
    for (const auto& t : items_of<page_item::Text>(writer)) {
        EXPECT_LE(t.x, writer.right);
        // Only the first tag of a row starts at this x, so collecting its y gives one value per
        // row. The exact float comparison needs the same sum as the renderer's.
        if (t.x == kContentLeft + 8 + 6) rows.push_back(t.y);
    }
    ASSERT_GE(rows.size(), 2u);
    EXPECT_FLOAT_EQ(rows[0], y + 10);
    EXPECT_FLOAT_EQ(rows[1], y + 18 + 10);
    // Every row takes 18 and the closing space is added once, so two rows would move the cursor by
    // 42.
    EXPECT_FLOAT_EQ(writer.y, y + 18 * static_cast<float>(rows.size()) + 6);
}

}  // namespace
}  // namespace vantorel
