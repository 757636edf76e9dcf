/*
 * Draws report covers into an in-memory writer and checks the resulting page items and wording; no
 * PDF is written. A test fills a CoverInput, whose defaults describe a comparison without changes,
 * and draw_cover turns it into a ReportWriter. From there flat_text gives the wording as one
 * string, while find_text and the item lists of the pages give colours, sizes and positions. A
 * table of cases covers the sentences and their singular and plural forms; the opening page, the
 * review section and the layout have tests of their own. The built-in fonts must load first, since
 * each writer here is made with them.
 */
#include "outputs/report/cover.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::find_text;
using test::flat_text;

// Author and text stay fixed because the cases vary only what the cover counts: the side a comment
// belongs to, and whether it is done, which the cover words as "resolved".
PlacedComment placed(CommentVersion version, bool done = false) {
    PlacedComment c;
    c.author = "Ann";
    c.text = "text";
    c.version = version;
    c.done = done;
    return c;
}

// A case sets only the fields it is about. Nothing derives changes, changed_rows and counts from
// one another, so a case has to pick numbers that agree wherever the expected sentence relates
// them.
struct CoverInput {
    ChangeCounts counts;
    std::size_t changes = 0;  // of the list of changes
    std::size_t changed_rows = 0;
    std::vector<PlacedComment> comments;
    // No value means no Review row on the cover. An empty Review{} is a different input: it gives
    // a row of zeros.
    std::optional<Review> review;
    // The folder and the time of day are here to be dropped: the cover is expected to show bare
    // file names and the date alone.
    ReportComparison comparison =
        new_report_comparison("deals/Lease-old.docx", "deals/Lease-new.docx", "2024-05-06T07:08:09Z");
    bool changes_only = false;
    bool presentation = false;
};

// Both flags go onto the writer before rendering, because the closing sentence of the cover
// depends on them. They are parameters rather than fields of CoverInput since they belong to the
// whole report, not to one comparison.
ReportWriter draw_cover(const CoverInput& input, bool several = false, bool since = false) {
    ReportWriter writer = make_report_writer(builtin_fonts());
    writer.several_comparisons = several;
    writer.since_notes_shown = since;
    // Each flagged change stands in a paragraph of its own here.
    const std::size_t untracked_rows =
        input.comparison.untracked ? static_cast<std::size_t>(std::count(input.comparison.untracked->begin(),
                                                                         input.comparison.untracked->end(), true))
                                   : 0;
    // An absent review is passed as a null pointer. Otherwise the pointer leads into input, which
    // outlives the call.
    render_report_cover(writer, input.counts, input.changes, input.changed_rows, untracked_rows, input.comments,
                        input.review ? &*input.review : nullptr, input.comparison, input.changes_only,
                        input.presentation);
    return writer;
}

class Cover : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the fonts
    // without checking them again.
    void SetUp() override { ASSERT_TRUE(builtin_fonts()) << "the built-in report fonts do not load"; }
};

TEST_F(Cover, TextsOfTheCover) {
    // A string in present may run across several neighbouring texts of the page, so it fixes their
    // order as well as their wording. The strings in absent guard against rows and sentences that
    // should appear only with other input.
    struct Case {
        const char* name;
        CoverInput input;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    std::vector<Case> cases;
    {
        // With everything at its default the rows for Word comments, the untracked check and the
        // review must be missing altogether, not shown with a zero.
        Case c{"a comparison without changes", {}, {}, {}};
        c.present = {
            "COMPARISON REPORT Lease-new.docx compared with Lease-old.docx Original Lease-old.docx Revised "
            "Lease-new.docx Compared 2024-05-06 Shown The whole document, with every change marked Changes "
            "0 changed paragraphs or rows Summary of changes 0 Insertions 0 Deletions 0 Moves 0 Formatting",
            "How to read the redline Inserted text is in the revised document only.",
            "and so does a table row inserted or deleted whole. A moved paragraph counts once, where it arrives.",
            "The tiles count stretches of changed text, as the JSON results list them",
            "The 0 changes of the list of changes hold these 0 stretches, one or more each.",
            "at the end of the report."};
        c.absent = {"Word comments", "Untracked", "Review", "Untagged"};
        cases.push_back(c);
    }
    {
        // Every count is 1, which checks the singular forms. The one comment is not done, so the
        // part about resolved comments has to be left out rather than read "0 resolved".
        Case c{"one row, one comment",
               {},
               {"Changes 1 change in 1 changed paragraph or row Word comments 1 comment (1 in the revised document)"},
               {"resolved"}};
        c.input.changes = 1;
        c.input.changed_rows = 1;
        c.input.comments = {placed(CommentVersion::Revised)};
        cases.push_back(c);
    }
    {
        // One paragraph holds two changes; the tiles count three stretches.
        Case c{"changes, rows and stretches",
               {},
               {"Changes 3 changes in 2 changed paragraphs or rows Summary",
                "The 3 changes of the list of changes hold these 4 stretches, one or more each."},
               {}};
        // Three separate counts meet here: 3 changes in the list, 2 rows holding them, and 2 + 1 +
        // 1 = 4 stretches from insertions, deletions and formatting. Without a move the sentence
        // ends at "one or more each".
        c.input.changes = 3;
        c.input.changed_rows = 2;
        c.input.counts.insertions = 2;
        c.input.counts.deletions = 1;
        c.input.counts.formatting_changes = 1;
        cases.push_back(c);
    }
    {
        // A move is two changes of the list and one stretch: 10 changes, 9 stretches.
        Case c{"a move among the changes",
               {},
               {"The 10 changes of the list of changes hold these 9 stretches: one or more each, except that a move "
                "is two changes, where its text left and where it arrives, holding its one stretch."},
               {"9 stretches in 10 changes"}};
        // The stretches are 5 + 3 + 1 = 9, while the list counts the move twice, 5 + 3 + 2 = 10.
        // With fewer stretches than changes "one or more each" would be untrue, hence the longer
        // sentence.
        c.input.changes = 10;
        c.input.changed_rows = 10;
        c.input.counts.insertions = 5;
        c.input.counts.deletions = 3;
        c.input.counts.moves = 1;
        cases.push_back(c);
    }
    {
        // Two comments of the original and one of both sides make 3. The revised document has none
        // of its own, so it is not mentioned, and the single done comment gives "1 resolved".
        Case c{"comments of both sides", {}, {"3 comments (2 in the original, 1 in both), 1 resolved"}, {}};
        c.input.comments = {placed(CommentVersion::Original), placed(CommentVersion::Both, true),
                            placed(CommentVersion::Original)};
        cases.push_back(c);
    }
    {
        Case c{"with a title and captions", {}, {}, {}};
        // The revised caption differs from its file name, so the file name follows in parentheses.
        // The original caption equals its file name and must not be repeated that way.
        c.input.comparison.title = "Lease";
        c.input.comparison.revised_caption = "v2 · signed";
        c.input.comparison.original_caption = "Lease-old.docx";  // equal to the file name
        c.present = {
            "COMPARISON REPORT Lease v2 · signed compared with Lease-old.docx Original Lease-old.docx Revised "
            "v2 · signed (Lease-new.docx) Compared"};
        c.absent = {"(Lease-old.docx)"};
        cases.push_back(c);
    }
    {
        Case c{"changed paragraphs only, presentation", {}, {}, {}};
        c.input.changes_only = true;
        c.input.presentation = true;
        c.present = {"Shown Changed paragraphs only, with one paragraph of context around each",
                     "A moved slide counts once. PowerPoint has no tracked changes: this report is the comparison."};
        cases.push_back(c);
    }
    {
        Case c{"whole presentation", {}, {"The whole presentation, with every change marked"}, {}};
        c.input.presentation = true;
        cases.push_back(c);
    }
    {
        // A list holding only false means the check ran and found nothing, which the cover states.
        // This differs from the default without a list, where no Untracked row appears.
        Case c{"untracked check with none found",
               {},
               {"Untracked None: every change against the version sent was tracked"},
               {"without tracking:"}};
        c.input.comparison.untracked = std::vector<bool>{false, false};
        cases.push_back(c);
    }
    {
        Case c{"one untracked change", {}, {}, {"Untracked None"}};
        // One true value gives one row, so the whole sentence is singular, from "holds" to "It is
        // marked". The next case covers the plural with two.
        c.input.comparison.untracked = std::vector<bool>{false, true};
        c.present = {
            "1 changed paragraph or row holds changes made without tracking: the other side's redline does "
            "not show it. It is marked Untracked in the list of changes."};
        cases.push_back(c);
    }
    {
        Case c{"two untracked changes", {}, {}, {}};
        c.input.comparison.untracked = std::vector<bool>{true, true};
        c.present = {
            "2 changed paragraphs or rows hold changes made without tracking: the other side's redline does "
            "not show them. They are marked Untracked in the list of changes."};
        cases.push_back(c);
    }
    {
        Case c{"untracked blocks and stories", {}, {}, {}};
        // One block and two stories put a singular and a plural sentence into the same cover; the
        // case after this one checks the story sentence in the singular.
        c.input.counts.untracked_blocks = 1;
        c.input.counts.untracked_stories = 2;
        c.present = {
            "1 block the comparison does not understand (such as embedded documents or custom XML) came over "
            "from the revised document without tracking.",
            "2 headers or footers of sections only the original document has are not shown."};
        cases.push_back(c);
    }
    {
        Case c{"one untracked story",
               {},
               {"1 header or footer of sections only the original document has is not shown."},
               {}};
        c.input.counts.untracked_stories = 1;
        cases.push_back(c);
    }
    {
        Case c{"a paragraph compared in part whole", {}, {}, {}};
        c.input.counts.coarse_paragraphs = {"The Seller shall deliver\u2026"};
        c.present = {
            "The paragraph \u201cThe Seller shall deliver\u2026\u201d has too many changes to be compared word by "
            "word throughout: part of it is shown deleted and inserted whole."};
        cases.push_back(c);
    }
    {
        Case c{"earlier versions", {}, {}, {}};
        c.input.changes = 4;
        c.input.changed_rows = 3;
        c.input.comparison.earlier_captions = std::vector<std::string>{"v2", "v3"};
        // One entry for each of the 4 changes; a value is an index into earlier_captions. The
        // single 1 points at "v3", giving 0 changes since v2 and 1 since v3, and the three entries
        // without a value are the ones "already in v3".
        c.input.comparison.since = std::vector<std::optional<std::size_t>>{std::nullopt, 1, std::nullopt, std::nullopt};
        c.present = {
            "Of the 4 changes, 0 were changed since v2, 1 was changed since v3. It is "
            "marked “since …” in the margin and in the list of changes; the others were already in v3."};
        cases.push_back(c);
    }
    {
        Case c{"empty review",
               {},
               {"Review 0 changes annotated, 0 marked as reviewed. How to read the redline"},
               {"Untagged", "group"}};
        c.input.review = Review{};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = flat_text(draw_cover(c.input));
        for (const auto& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\nin: " << text;
        for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\nin: " << text;
    }
}

TEST_F(Cover, OpeningPageTilesAndNotes) {
    CoverInput input;
    // The values are positional, so reordering the fields of ChangeCounts would change this input
    // without a compile error. The distinct numbers 3, 2, 1, 4 let the checks below find a tile by
    // its count.
    input.counts = ChangeCounts{3, 2, 1, 4, 1, 0};
    input.comparison.untracked = std::vector<bool>{true};
    const ReportWriter writer = draw_cover(input);
    ASSERT_FALSE(writer.pages.empty());
    EXPECT_EQ(writer.header_free_pages, std::vector<std::uint64_t>{0});
    ASSERT_FALSE(writer.outline.empty());
    EXPECT_EQ(writer.outline[0].title, "Summary");
    EXPECT_EQ(writer.outline[0].level, 0);
    EXPECT_TRUE(std::holds_alternative<page_item::Icon>(writer.pages[0].items.front()));
    EXPECT_EQ(find_text(writer, "COMPARISON REPORT")->colour, rgb(0x0067C0));

    // The formatting count is drawn darker than its tile's stripe.
    const auto* formatting = find_text(writer, "4");
    ASSERT_TRUE(formatting);
    EXPECT_EQ(formatting->colour, rgb(0x9D5D00));
    EXPECT_EQ(formatting->size, 22);
    bool gold_stripe = false;
    int warning_notes = 0;
    for (const PageItem& item : writer.pages[0].items) {
        if (const auto* shape = std::get_if<page_item::FilledShape>(&item)) {
            // The factor 3 selects the fourth tile, with 117.82 points from one tile to the next.
            // The position is compared exactly, so it has to come out as the same float.
            if (shape->colour == rgb(0xE3B514) && shape->height == 3 && shape->x == kContentLeft + 3 * 117.82f)
                gold_stripe = true;
            if (shape->colour == rgb(0xFFF4CE)) ++warning_notes;
        }
    }
    EXPECT_TRUE(gold_stripe);
    EXPECT_EQ(warning_notes, 2);  // untracked changes, untracked blocks
    EXPECT_EQ(find_text(writer, "3")->colour, rgb(0x1F4FBF));
}

// Draws the same input with three settings of the writer. A report with several comparisons points
// to the end of "this comparison", and the sentence about "since" labels is added only when
// since_notes_shown is set too.
TEST_F(Cover, ClosingSentenceFollowsTheWriterFlags) {
    const CoverInput input;
    EXPECT_NE(flat_text(draw_cover(input)).find("in the list of changes at the end of the report."), std::string::npos);
    const std::string several = flat_text(draw_cover(input, true));
    EXPECT_NE(several.find("at the end of this comparison."), std::string::npos);
    EXPECT_EQ(several.find("since v3"), std::string::npos);
    EXPECT_NE(flat_text(draw_cover(input, true, true))
                  .find("at the end of this comparison. A label such as “since v3” under the number marks a change "
                        "made after that newer version."),
              std::string::npos);
}

// Covers each way an entry can count. Entry 0 is tagged, 1 and 2 have no tags but a review mark or
// a note, and 4 has only a decision and a group. The tag "Unused" and the group "Empty group" have
// no entries, so the cover should leave both out.
Review sample_review() {
    Review review;
    review.tags = {"Price", "Legal", "Unused"};
    review.tag_colours["Price"] = TagColour::Purple;
    review.groups.push_back(GroupEntry{1, "Payment", "Why.", TagColour::Teal});
    review.groups.push_back(GroupEntry{2, "Empty group", "", std::nullopt});
    ChangeEntry priced;
    priced.tags = {"Price", "Legal"};
    priced.group = 1;
    ChangeEntry reviewed;
    reviewed.reviewed = true;
    ChangeEntry noted;
    noted.note = "Check this.";
    ChangeEntry decided;
    decided.decision = ChangeDecision::Accept;
    decided.group = 1;
    review.entries = {{0, priced}, {1, reviewed}, {2, noted}, {4, decided}};
    return review;
}

TEST_F(Cover, ReviewSection) {
    CoverInput input;
    input.review = sample_review();
    const ReportWriter writer = draw_cover(input);
    const std::string text = flat_text(writer);
    // Four entries make 4 annotated, and one of them is reviewed. Only group 1 has members, hence
    // 1 group. Entries 1 and 2 are the 2 untagged ones; the decided entry 4 is not among them.
    EXPECT_NE(text.find("Review 4 changes annotated, 1 marked as reviewed. 1 group of changes with the reasons for "
                        "them follow this page. Price 1 change Legal 1 change Untagged 2 changes How to read"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Unused"), std::string::npos);

    // A coloured chip is the base colour mixed with white; an uncoloured one is accent on light blue.
    auto chip_fill = [&](std::string_view name) -> std::optional<Rgb> {
        for (const ReportPage& page : writer.pages) {
            // Relies on a chip being drawn as its shape first and its text right after, so the
            // latest shape before the text is the chip's fill. The value starts afresh on each
            // page, so a shape of an earlier page cannot be taken for it.
            std::optional<Rgb> last_fill;
            for (const PageItem& item : page.items) {
                if (const auto* s = std::get_if<page_item::FilledShape>(&item)) last_fill = s->colour;
                if (const auto* t = std::get_if<page_item::Text>(&item); t && t->text == name) return last_fill;
            }
        }
        return std::nullopt;
    };
    EXPECT_EQ(chip_fill("Price"), rgb(0xE5D9F0));
    EXPECT_EQ(find_text(writer, "Price")->colour, rgb(0x1B1B1B));
    EXPECT_EQ(chip_fill("Legal"), rgb(0xE8F1FA));
    EXPECT_EQ(find_text(writer, "Legal")->colour, rgb(0x0067C0));

    // Entries with only decisions or groups count as neither tagged nor untagged.
    Review decisions;
    ChangeEntry decided;
    decided.decision = ChangeDecision::Decline;
    decisions.entries = {{0, decided}};
    input.review = decisions;
    const std::string only_decisions = flat_text(draw_cover(input));
    EXPECT_NE(only_decisions.find("1 change annotated, 0 marked as reviewed. How to read"), std::string::npos)
        << only_decisions;
    EXPECT_EQ(only_decisions.find("Untagged"), std::string::npos);
}

TEST_F(Cover, LongFactValueWrapsAndPushesTheNextRowDown) {
    CoverInput input;
    // Measured with the short file name before input is changed below, so the test compares two
    // covers and does not depend on the absolute row height.
    const float short_gap = [&] {
        const ReportWriter w = draw_cover(input);
        return find_text(w, "Revised")->y - find_text(w, "Original")->y;
    }();
    // The blanks between the long runs of letters are the places where the value can break into
    // lines. The row below must then move down by more than 10 points compared with the short
    // name.
    input.comparison.original =
        std::string(40, 'x') + " " + std::string(60, 'y') + " " + std::string(60, 'z') + ".docx";
    const ReportWriter w = draw_cover(input);
    EXPECT_GT(find_text(w, "Revised")->y - find_text(w, "Original")->y, short_gap + 10);
}

TEST_F(Cover, DrawTagChipAndSubheading) {
    ReportWriter writer = make_report_writer(builtin_fonts());
    // Opens the first page, so that the chip's items land in pages[0].
    start_page(writer);
    const float width = draw_tag_chip(writer, 100, 200, "Price", TagColour::Olive);
    LayoutStyle style;
    style.size = 8;
    // The chip is 6 points wider than its text on each side: the width is the text plus 12, and a
    // chip at x 100 has its text at 106.
    EXPECT_FLOAT_EQ(width, text_width(*builtin_fonts(), style, "Price") + 12);
    ASSERT_EQ(writer.pages[0].items.size(), 2u);
    const auto& fill = std::get<page_item::FilledShape>(writer.pages[0].items[0]);
    EXPECT_EQ(fill.colour, (Rgb{0xE4, 0xE3, 0xD2}));
    EXPECT_FLOAT_EQ(fill.height, 14);
    EXPECT_FLOAT_EQ(fill.corner_radius, 3);
    const auto& text = std::get<page_item::Text>(writer.pages[0].items[1]);
    EXPECT_FLOAT_EQ(text.x, 106);
    EXPECT_FLOAT_EQ(text.y, 210);

    // A subheading that would leave too little room goes to a new page, with no outline entry.
    writer.y = writer.bottom - 60;
    draw_subheading(writer, "Review");
    EXPECT_EQ(writer.pages.size(), 2u);
    EXPECT_TRUE(writer.outline.empty());
    // After the page break the heading starts at the top of the content area. It takes 1.3 × 13 =
    // 16.9 points for its line and 6 below, 22.9 in all.
    EXPECT_NEAR(writer.y, kContentTop + 1.3f * 13 + 6, 0.01f);
}

}  // namespace
}  // namespace vantorel
