/*
 * Checks the short notes that say since which earlier comparison a change exists, then renders
 * whole reports from small comparisons. The rendering tests pass a preview, a document and a
 * comparison through render_comparison and read the result back from the writer: outline titles
 * and their pages, the flattened text, link targets and margin notes. A review is optional, and
 * the tests compare which sections appear with and without one that has something to show.
 */
#include "outputs/report/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::paragraph;

// The note takes the caption up to its first middle dot, without the blanks around it, so a second
// dot plays no part. A caption with no dot is used whole.
TEST(RenderComparison, SinceNotes) {
    EXPECT_EQ(since_note("3 \u00B7 Their reply"), "since 3");
    EXPECT_EQ(since_note("  4  \u00B7 x \u00B7 y"), "since 4");
    EXPECT_EQ(since_note("Draft"), "since Draft");

    ReportComparison comparison;
    // With neither captions nor origins the result is an empty list, not three empty notes.
    EXPECT_TRUE(change_since_notes(comparison, 3).empty());
    comparison.earlier_captions = std::vector<std::string>{"3 \u00B7 Reply", "2 \u00B7 Draft"};
    // The values are indexes into the captions: 1 means "2 · Draft" and gives "since 2", 0 gives
    // "since 3". Index 7 lies beyond the two captions and yields no note. The list has five
    // entries while four changes are asked for, so the last is ignored.
    comparison.since = std::vector<std::optional<std::size_t>>{std::nullopt, 1, 7, 0, 0};
    EXPECT_EQ(change_since_notes(comparison, 4),
              (std::vector<std::optional<std::string>>{std::nullopt, "since 2", std::nullopt, "since 3"}));
}

// A report over one inserted, one unchanged and one deleted paragraph. The insertion is change 0
// and the deletion change 1, which are the indexes the reviews and since values below refer to.
struct Rendered {
    DisplayDocument preview;
    DocumentFonts document;
    ReportWriter writer;

    // The comparison is taken by value because its names and date are set here; captions and since
    // values that a test passed in are kept.
    explicit Rendered(const Review* review, ReportComparison comparison = {}) {
        Story body;
        body.name = "Document";
        body.blocks.emplace_back(paragraph("Price is 120", RevisionMark::Inserted));
        body.blocks.emplace_back(paragraph("Unchanged"));
        body.blocks.emplace_back(paragraph("Old clause", RevisionMark::Deleted));
        preview.stories.push_back(std::move(body));
        document.setup.sections = {SectionLayout{}};
        document.setup.default_font = "Carlito";
        comparison.original = "a.docx";
        comparison.revised = "b.docx";
        comparison.date = "2024-05-06";
        writer = make_report_writer(builtin_fonts());
        render_comparison(writer, &document, preview, {}, ChangeCounts{1, 1, 0, 0, 0, 0}, review, comparison,
                          ReportOptions{});
    }

    // Entries nested deeper are left out, so the tests compare the order of the main sections
    // alone.
    std::vector<std::string> top_outline() const {
        std::vector<std::string> out;
        for (const auto& entry : writer.outline)
            if (entry.level == 0) out.push_back(entry.title);
        return out;
    }
};

TEST(RenderComparison, CoverCountsTheListsChangesAndTheirRows) {
    // One paragraph with two separate insertions and one deleted paragraph:
    // three changes in two changed paragraphs.
    DisplayParagraph two_parts = paragraph("Pay ");
    // The unchanged run in the middle keeps the two insertions apart, so they count as two changes
    // inside one paragraph.
    for (const auto& [text, mark] :
         std::vector<std::pair<std::string, RevisionMark>>{{"promptly ", RevisionMark::Inserted},
                                                           {"within the month of the invoice, ", RevisionMark::None},
                                                           {"in euros", RevisionMark::Inserted}}) {
        two_parts.runs.push_back(DisplayRun{text, false, mark});
        // The first style span has to grow with each added run, or it would end after "Pay " and
        // leave the new text without a style.
        two_parts.style_spans.front().length += text.size();
    }
    DisplayDocument preview;
    preview.stories.push_back(Story{"Document", StoryKind::Body, {}});
    preview.stories[0].blocks.emplace_back(std::move(two_parts));
    preview.stories[0].blocks.emplace_back(paragraph("Old clause", RevisionMark::Deleted));
    DocumentFonts document;
    document.setup.sections = {SectionLayout{}};
    document.setup.default_font = "Carlito";
    ReportComparison comparison = new_report_comparison("a.docx", "b.docx", "2024-05-06");
    ReportWriter writer = make_report_writer(builtin_fonts());
    render_comparison(writer, &document, preview, {}, ChangeCounts{2, 1, 0, 0, 0, 0}, nullptr, comparison,
                      ReportOptions{});
    const std::string text = test::flat_text(writer);
    // Changes and rows are counted separately: the first paragraph brings two changes and the
    // deleted one a third, in two changed paragraphs. The list of changes must state the same 3.
    EXPECT_NE(text.find("Changes 3 changes in 2 changed paragraphs or rows"), std::string::npos) << text;
    EXPECT_NE(text.find("3 changes in document order."), std::string::npos) << text;
}

TEST(RenderComparison, SectionsInOrderWithoutReview) {
    Review no_entries;
    // A group to which no change is assigned, so the report must look as it does with no review at
    // all.
    no_entries.groups.push_back(GroupEntry{1, "Pricing", "Market rate", std::nullopt});
    for (const Review* review : std::vector<const Review*>{nullptr, &no_entries}) {
        const Rendered rendered(review);
        EXPECT_EQ(rendered.top_outline(), (std::vector<std::string>{"Summary", "Redline", "List of changes"}));
        EXPECT_TRUE(rendered.writer.change_notes.empty());
    }
}

TEST(RenderComparison, GroupsSectionIsReservedBehindTheCoverAndLinksIntoTheBody) {
    Review review;
    review.groups.push_back(GroupEntry{1, "Pricing", "Market rate", std::nullopt});
    // This assignment is what gives the group section something to show; the note on the other
    // change does not belong to the group.
    review.entries[0].group = 1;
    review.entries[1].note = "Check";
    const Rendered rendered(&review);
    EXPECT_EQ(rendered.top_outline(),
              (std::vector<std::string>{"Summary", "Changes and rationale", "Redline", "List of changes"}));
    // Page numbers count from 0 and the cover is page 0, so a title missing from the outline
    // leaves a 0 that fails the checks below.
    std::uint64_t groups_page = 0, redline_page = 0;
    for (const auto& entry : rendered.writer.outline) {
        if (entry.title == "Changes and rationale") groups_page = entry.page;
        if (entry.title == "Redline") redline_page = entry.page;
    }
    EXPECT_EQ(groups_page, 1u);
    EXPECT_EQ(redline_page, 2u);
    ASSERT_FALSE(rendered.writer.pages[1].items.empty()) << "the reserved page was filled";
    // One link area that leads to the page where the redline starts is enough; other links on the
    // page may lead elsewhere.
    bool link_to_body = false;
    for (const auto& item : rendered.writer.pages[1].items)
        if (const auto* link = std::get_if<page_item::LinkArea>(&item))
            link_to_body = link_to_body || link->target_page == redline_page;
    EXPECT_TRUE(link_to_body);

    // Groups that hold no change reserve nothing.
    Review ungrouped;
    ungrouped.groups.push_back(GroupEntry{1, "Pricing", "", std::nullopt});
    // A note alone puts no change into the group, so the section is left out although the review
    // has an entry.
    ungrouped.entries[0].note = "Only a note";
    const Rendered plain(&ungrouped);
    EXPECT_EQ(plain.top_outline(), (std::vector<std::string>{"Summary", "Redline", "List of changes"}));
}

TEST(RenderComparison, SinceNotesReachTheMarginAndAreClearedAfter) {
    ReportComparison comparison;
    comparison.earlier_captions = std::vector<std::string>{"2 \u00B7 Draft"};
    // Change 0 has no earlier origin, and change 1, the deleted paragraph, refers to the first
    // caption, which gives "since 2".
    comparison.since = std::vector<std::optional<std::size_t>>{std::nullopt, 0};
    const Rendered rendered(nullptr, comparison);
    std::size_t notes = 0;
    for (const auto& page : rendered.writer.pages)
        for (const auto& item : page.items)
            if (const auto* text = std::get_if<page_item::Text>(&item); text && text->text == "since 2") ++notes;
    EXPECT_GE(notes, 1u);
    // The notes are put on the writer for the drawing and must be gone afterwards, so that they do
    // not reach whatever is drawn with it next.
    EXPECT_TRUE(rendered.writer.change_notes.empty());
}

}  // namespace
}  // namespace vantorel
