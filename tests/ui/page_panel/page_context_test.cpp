// The page context: the header or footer each page takes, with no other
// tried in its place, the page numbers of the fields, the label between
// pages and the page geometry.

#include "ui/window/page_panel/page_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages.h"

namespace vantorel {
namespace {

using page_test::context_of;
using page_test::letter_setup;
using page_test::story_of;

using Kind = HeaderFooterType;

// The kind is settled in order: the section's first page with title_page set is First, then an
// even page with even_and_odd_headers set is Even, and the rest are Default. Both switches start
// on here so that the cases can show which wins.
TEST(PageHeaderKind, EachPageTakesTheKindItsNumberAndItsSectionGive) {
    DocumentSetup setup = letter_setup(2);
    setup.sections[0].title_page = true;
    setup.sections[1].title_page = true;
    // Section 0 starts on page 1 and section 1 on page 4. Page 4 is therefore both even and a
    // first page, which tells the two rules apart.
    setup.section_first_pages = {1, 4};
    setup.page_count = 6;
    setup.even_and_odd_headers = true;
    const PageContext context = context_of(setup);
    struct Case {
        std::uint32_t page;
        std::size_t section;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {1, 0, Kind::First},   {2, 0, Kind::Even}, {3, 0, Kind::Default},
        {4, 1, Kind::First},  // an even page, but the section's first with a title page
        {5, 1, Kind::Default}, {6, 1, Kind::Even}, {9, 7, Kind::Default},  // a section past the end: the last one
    };
    for (const Case& c : cases) EXPECT_EQ(header_kind_for(context, c.page, c.section), c.kind) << "page " << c.page;

    // With both switches off for section 0, page 1 is no longer First and page 2 no longer Even.
    // Section 1 keeps its title_page, but is not asked about here.
    setup.even_and_odd_headers = false;
    setup.sections[0].title_page = false;
    const PageContext plain = context_of(setup);
    EXPECT_EQ(header_kind_for(plain, 1, 0), Kind::Default);
    EXPECT_EQ(header_kind_for(plain, 2, 0), Kind::Default);
}

TEST(PageHeaderKind, APageWhoseKindTheSectionLacksHasNoHeader) {
    DocumentSetup setup = letter_setup();
    setup.sections[0].title_page = true;
    setup.even_and_odd_headers = true;
    // The number beside each kind is an index into the story list passed to context_of below: 0 is
    // the body, 1 the default header, 2 the even footer and 3 the first-page footer.
    setup.sections[0].headers = {{Kind::Default, 1}};
    setup.sections[0].footers = {{Kind::Even, 2}, {Kind::First, 3}};
    const PageContext context =
        context_of(setup, {story_of("Document", StoryKind::Body, {"body"}),
                           story_of("Header (default pages, section 1)", StoryKind::Header, {"default header"}),
                           story_of("Footer (even pages, section 1)", StoryKind::Footer, {"even footer"}),
                           story_of("Footer (first page, section 1)", StoryKind::Footer, {"first footer"})});
    // No first-page and no even header: the default one is not used instead.
    EXPECT_FALSE(header_footer_blocks(context, 1, 0, false));
    EXPECT_FALSE(header_footer_blocks(context, 2, 0, false));
    const auto header = header_footer_blocks(context, 3, 0, false);
    // The result is empty when the page has no header, so this must stop the test before the
    // blocks are read.
    ASSERT_TRUE(header);
    ASSERT_EQ(header->size(), 1u);
    EXPECT_EQ((*header)[0].paragraph()->runs[0].text, "default header");

    // The last argument picks the footer when true and the header when false. Pages 1, 2 and 3 ask
    // for First, Even and Default in turn.
    const auto first = header_footer_blocks(context, 1, 0, true);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[0].paragraph()->runs[0].text, "first footer");
    const auto even = header_footer_blocks(context, 2, 0, true);
    ASSERT_TRUE(even);
    EXPECT_EQ((*even)[0].paragraph()->runs[0].text, "even footer");
    EXPECT_FALSE(header_footer_blocks(context, 3, 0, true));  // no default footer
}

// The header's index 0 does name a story, but one of kind Body; the footer's index 9 is past the
// end of the one-story list. Both must give an empty result rather than the body's text or a read
// out of range.
TEST(PageHeaderKind, AReferenceToAStoryThatIsNoHeaderOrIsMissingGivesNone) {
    DocumentSetup setup = letter_setup();
    setup.sections[0].headers = {{Kind::Default, 0}};
    setup.sections[0].footers = {{Kind::Default, 9}};
    const PageContext context = context_of(setup, {story_of("Document", StoryKind::Body, {"body"})});
    EXPECT_FALSE(header_footer_blocks(context, 1, 0, false));
    EXPECT_FALSE(header_footer_blocks(context, 1, 0, true));
}

TEST(PageHeaderKind, OnASideTheHeaderShowsThatSidesText) {
    DocumentSetup setup = letter_setup();
    setup.sections[0].headers = {{Kind::Default, 1}};
    Story header = story_of("Header (default pages, section 1)", StoryKind::Header, {});
    // Unmarked text belongs to both sides, inserted text to the revised side and deleted text to
    // the original, so each side keeps two of the three runs.
    header.blocks.emplace_back(page_test::paragraph_of({DisplayRun{"Draft ", false, RevisionMark::None},
                                                        DisplayRun{"two", false, RevisionMark::Inserted},
                                                        DisplayRun{"one", false, RevisionMark::Deleted}}));
    PageContext context = context_of(setup, {story_of("Document", StoryKind::Body, {"body"}), header});
    // The side is read from the context at each call, so it is set before the call it is meant
    // for.
    context.side = Side::Original;
    const auto original = header_footer_blocks(context, 1, 0, false);
    context.side = Side::Revised;
    const auto revised = header_footer_blocks(context, 1, 0, false);
    ASSERT_TRUE(original && revised);
    // Joining the runs checks the text a side shows without fixing how many runs it is split into.
    const auto text = [](const DisplayBlock& block) {
        std::string out;
        for (const DisplayRun& run : block.paragraph()->runs) out += run.text;
        return out;
    };
    EXPECT_EQ(text((*original)[0]), "Draft one");
    EXPECT_EQ(text((*revised)[0]), "Draft two");
}

// The count is the larger of the setup's page count and the page asked for, so a field never reads
// "page 5 of 3": page 2 gives 3, page 5 gives 5.
TEST(PageNumbers, NumPagesIsTheCountOrThePageWhenLater) {
    const PageContext context = context_of(letter_setup());  // 3 pages
    EXPECT_EQ(page_numbers_for(context, 2, 0).page_number, 2u);
    EXPECT_EQ(page_numbers_for(context, 2, 0).page_count, 3u);
    EXPECT_EQ(page_numbers_for(context, 5, 0).page_count, 5u);
}

TEST(PageNumbers, SectionPagesCountTheSectionsOwnPages) {
    DocumentSetup setup = letter_setup(3);
    setup.section_first_pages = {1, 3, 3};  // the third section starts on the second's first page
    setup.page_count = 7;
    const PageContext context = context_of(setup);
    // A section that has a successor ends on the page before the successor's first: 3 - 1 = 2
    // pages. For the second section the same sum is 3 - 3 = 0, which is raised to 1.
    EXPECT_EQ(page_numbers_for(context, 1, 0).section_page_count, 2u);
    EXPECT_EQ(page_numbers_for(context, 3, 1).section_page_count, 1u);  // at least one
    EXPECT_EQ(page_numbers_for(context, 4, 2).section_page_count, 5u);  // pages 3 to 7
    // Page 9 is past the 7 counted, so the last section is taken to run to page 9: 9 - 3 + 1 = 7.
    EXPECT_EQ(page_numbers_for(context, 9, 2).section_page_count, 7u);  // the count grows with the page
}

TEST(PageLabel, WordsPagesAreNamedAsWordLaidThemOut) {
    EXPECT_EQ(page_label_text(context_of(letter_setup()), 2),
              "Page 2 \u00B7 as last laid out by Word in the revised document");
    DocumentSetup setup = letter_setup();
    // Without rendered page breaks the label drops the number, even though page 2 is still passed
    // in.
    setup.rendered_page_breaks = false;
    EXPECT_EQ(page_label_text(context_of(setup), 2), "Page break");
}

TEST(PageGeometry, APageIsItsWidthInTwipsOverFifteenTimesTheZoom) {
    const PageContext context = context_of(letter_setup());
    const SectionLayout& letter = page_section(context, 0);
    EXPECT_EQ(page_width_px(context, letter), 816.0f);
    // 816 * 0.2 has no exact float value, hence the tolerant comparison; 816 itself is exact.
    EXPECT_FLOAT_EQ(page_width_px(context_of(letter_setup(), {}, {}, 0.2f), letter), 163.2f);
    EXPECT_EQ(page_text_width(letter), 12240 - 2 * 1440);
    SectionLayout crowded = letter;
    // The margins add up to 18000 twips on a page of 12240, which would leave -5760; the text
    // width is held at 1 so that it stays positive.
    crowded.margin_left = 9000;
    crowded.margin_right = 9000;
    EXPECT_EQ(page_text_width(crowded), 1);
    // The gutter comes off the text width along with the margins: 1000 + 1000 + 100 = 2100.
    crowded.gutter = 100;
    crowded.margin_left = 1000;
    crowded.margin_right = 1000;
    EXPECT_EQ(page_text_width(crowded), 12240 - 2100);
}

TEST(PageGeometry, ASectionPastTheEndIsTheLast) {
    DocumentSetup setup = letter_setup(2);
    // Only the second section gets this width, so reading it back for index 5 shows that the last
    // section was used and not the first.
    setup.sections[1].page_width = 16838;
    const PageContext context = context_of(setup);
    EXPECT_EQ(page_section(context, 5).page_width, 16838);
    PageContext bare;
    EXPECT_EQ(page_section(bare, 0).page_width, 12240);  // Letter without a setup
}

TEST(PageContextEquality, SharedPartsCompareByIdentity) {
    const PageContext a = context_of(letter_setup());
    // The copy points to the same setup object as a, which is why the two compare equal.
    PageContext b = a;
    EXPECT_EQ(a, b);
    b.setup = std::make_shared<const DocumentSetup>(*a.setup);
    EXPECT_NE(a, b);  // equal values, another setup
}

}  // namespace
}  // namespace vantorel
