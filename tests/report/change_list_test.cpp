/*
 * Renders the numbered list of changes into an in-memory report and checks its text, fonts,
 * colours, positions and links, first for small hand-built previews and then for a real comparison
 * written out as a PDF. The small tests build a one-story preview, draw it and read the items back
 * from the writer's pages. Positions, review entries and comparison notes are matched to changes
 * by zero-based index, while the list prints numbers from one. The PDF test depends on order:
 * pages for the groups section are reserved before the body is drawn, and filled once the body has
 * given the changes their places.
 */
#include "outputs/report/change_list.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "document/display/reader.h"
#include "document/view/view.h"
#include "engine/compare/build.h"
#include "engine/redline/options.h"
#include "office/package/package.h"
#include "outputs/report/change_excerpts.h"
#include "outputs/report/cover.h"
#include "outputs/report/pdf.h"
#include "outputs/report/rationale.h"
#include "outputs/report/report_comments.h"
#include "records/review/fingerprint.h"
#include "support/tools.h"

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;
using test::find_text;
using test::find_text_containing;
using test::flat_text;
using test::page_items;

// Wraps the paragraphs in a single story. An empty vector still gives one story without blocks, so
// callers may add to stories[0] afterwards, and the kind decides whether the empty list speaks of
// documents or presentations.
DisplayDocument body_of(std::vector<DisplayParagraph> paragraphs, StoryKind kind = StoryKind::Body) {
    DisplayDocument preview;
    Story story{kind == StoryKind::Slide ? "Slide 1" : "Document", kind, {}};
    for (auto& p : paragraphs) story.blocks.emplace_back(std::move(p));
    preview.stories.push_back(std::move(story));
    return preview;
}

// Makes a paragraph that counts as one insertion: an unmarked run followed by an inserted one. The
// page stays 0 unless given, and the list then shows a dash in its page column.
DisplayParagraph inserted(std::string kept, std::string added, std::uint32_t page = 0) {
    DisplayParagraph p;
    p.runs.push_back(DisplayRun{std::move(kept), false, RevisionMark::None});
    p.runs.push_back(DisplayRun{std::move(added), false, RevisionMark::Inserted});
    p.page = page;
    return p;
}

// Each test gets a fresh fixture object, so notes put into the comparison by one test do not reach
// the next. The writer can't be made in the member initialiser because the fonts must be checked
// first; a failed assertion in SetUp keeps the test body from running.
class ChangeList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(builtin_fonts()) << "the built-in report fonts do not load";
        writer = make_report_writer(builtin_fonts());
    }
    ReportWriter writer;
    ReportComparison comparison = new_report_comparison("a.docx", "b.docx", "2024-01-02");
};

TEST_F(ChangeList, SummaryLine) {
    struct Case {
        const char* name;
        DisplayDocument preview;
        std::string want;
    };
    // One change takes the singular and two the plural. With none, the table header is absent too,
    // and the wording follows the story kind.
    const Case cases[] = {
        {"one", body_of({inserted("Kept ", "new")}),
         "List of changes 1 change in document order. Click a number to go to the change. # Page Type Change 1"},
        {"two", body_of({inserted("Kept ", "new"), inserted("More ", "words")}),
         "List of changes 2 changes in document order. Click a number to go to the change. # Page Type Change 1"},
        {"none", body_of({}), "List of changes The documents have the same text: there are no changes. "},
        {"no slide changes", body_of({}, StoryKind::Slide),
         "List of changes The presentations have the same text: there are no changes. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A writer of its own for each case, since drawing adds to the pages and outline entries
        // already there and the outline check below expects exactly one.
        ReportWriter w = make_report_writer(builtin_fonts());
        render_change_list(w, c.preview, comparison, nullptr, {});
        // Just the start is compared, because the rows of the table follow the header; the closing
        // 1 is the number of the first row.
        EXPECT_TRUE(flat_text(w).starts_with(c.want)) << flat_text(w);
        // The outline entry is made even when there are no changes, so the section can still be
        // reached from the bookmarks.
        ASSERT_EQ(w.outline.size(), 1u);
        EXPECT_EQ(w.outline[0].title, "List of changes");
    }
}

TEST_F(ChangeList, NoteLine) {
    const DisplayDocument preview = body_of({inserted("Kept ", "new"), inserted("More ", "words")});
    comparison.untracked = std::vector<bool>{true};  // shorter than the changes: no note for change 2
    comparison.earlier_captions = std::vector<std::string>{"v2 · sent"};
    // An entry is an index into earlier_captions, not a version number: change 1 has none, and
    // change 2 has 0, which leads to "v2 · sent".
    comparison.since = std::vector<std::optional<std::size_t>>{std::nullopt, 0};
    Review review;
    // The 4 is an identifier that entries refer to. With a single group in the vector, using it as
    // an index would run past the end, so the group has to be looked up by its id.
    review.groups.push_back(GroupEntry{4, "Money", "", std::nullopt});
    ChangeEntry first;
    first.reviewed = true;
    // The outer spaces and the line break are there to show that a note is trimmed and put on one
    // line: it is expected as "Agreed on the phone."
    first.note = " Agreed on\nthe phone. ";
    ChangeEntry second;
    second.group = 4;
    second.tags = {"Price"};
    // The keys are zero-based change indices, so the entry under 0 belongs to the row numbered 1.
    review.entries = {{0, first}, {1, second}};
    render_change_list(writer, preview, comparison, &review, {});

    const std::string text = flat_text(writer);
    // The trailing "2 " is the number of the next row. Finding it directly after the note shows
    // that nothing else was added to the first row.
    EXPECT_NE(text.find("Untracked · reviewed — Agreed on the phone. 2 "), std::string::npos) << text;
    EXPECT_NE(text.find("Since v2 · sent · Group: Money, Price"), std::string::npos) << text;
    const auto* untracked = find_text(writer, "Untracked");
    ASSERT_TRUE(untracked);
    EXPECT_EQ(untracked->font, kBuiltinBold);
    EXPECT_EQ(untracked->colour, rgb(0x9D5D00));
    EXPECT_EQ(untracked->size, 8);
    const auto* since = find_text(writer, "Since v2 · sent");
    ASSERT_TRUE(since);
    EXPECT_EQ(since->font, kBuiltinBold);
    EXPECT_EQ(since->colour, rgb(0x0067C0));
    // The notes from the comparison are bold and those from the review italic, so they must be
    // drawn as separate text items even though they share a line.
    for (const auto& t : page_items<page_item::Text>(writer.pages[0])) {
        if (t.text.find("reviewed") != std::string::npos || t.text.find("Group:") != std::string::npos) {
            EXPECT_EQ(t.font, kBuiltinItalic) << t.text;
            EXPECT_EQ(t.colour, rgb(0x0067C0)) << t.text;
        }
    }
}

// A formatting row says what changed: the paragraph's recorded properties in
// the row of that change, each run's in its own; the untracked note follows.
TEST_F(ChangeList, FormattingRowsSayWhatChanged) {
    // This one paragraph gives three changes: its own properties, the "bold" run and the "more"
    // run. The unmarked runs give none, so the insertion in the next paragraph becomes number 4.
    // All three rows repeat the whole paragraph text and differ in the words after it.
    DisplayParagraph heading;
    heading.runs.push_back(DisplayRun{"Terms ", false, RevisionMark::None});
    heading.runs.push_back(DisplayRun{"bold", true, RevisionMark::None, {"Bold added", "Size 11 → 12 pt"}});
    heading.runs.push_back(DisplayRun{" and ", false, RevisionMark::None});
    heading.runs.push_back(DisplayRun{"more", true, RevisionMark::None, {"Bold added"}});
    heading.properties_changed = true;
    heading.property_words = {"Style Heading 2 → Heading 3"};
    const DisplayDocument preview = body_of({heading, inserted("Kept ", "new")});
    // One flag covers change 1 alone, so "Untracked" is expected after the paragraph's property
    // words and not after the run formatting in rows 2 and 3.
    comparison.untracked = std::vector<bool>{true};
    render_change_list(writer, preview, comparison, nullptr, {});
    const std::string text = flat_text(writer);
    EXPECT_NE(text.find("1 – Formatting Terms bold and more Style Heading 2 → Heading 3 · Untracked 2 – Formatting "
                        "Terms bold and more Bold added; Size 11 → 12 pt 3 – Formatting Terms bold and more Bold "
                        "added 4 – Insertion Kept new"),
              std::string::npos)
        << text;
    const auto* words = find_text_containing(writer, "Size 11");
    ASSERT_TRUE(words);
    EXPECT_EQ(words->size, 8);
    EXPECT_EQ(words->colour, rgb(0x9D5D00));
}

TEST_F(ChangeList, EmptyReviewAddsNoNotes) {
    const DisplayDocument preview = body_of({inserted("Kept ", "new")});
    const Review empty;
    // A review without entries must draw the same as a null pointer, so callers need not tell the
    // two apart.
    render_change_list(writer, preview, comparison, &empty, {});
    ReportWriter without = make_report_writer(builtin_fonts());
    render_change_list(without, preview, comparison, nullptr, {});
    EXPECT_EQ(flat_text(writer), flat_text(without));
    // Equal text alone would miss stray shapes or links, so the number of items on the page is
    // compared as well.
    EXPECT_EQ(writer.pages[0].items.size(), without.pages[0].items.size());
}

TEST_F(ChangeList, ColumnsPagesAndStripes) {
    DisplayParagraph formatted;
    formatted.runs.push_back(DisplayRun{"Bold now", true, RevisionMark::None});
    // Word's rendered page breaks make the pages Word's own.
    DisplayParagraph first = inserted("Kept ", "new", 3);
    first.breaks.push_back(BreakMark{0, BreakKind::RenderedPage, true});
    const DisplayDocument preview = body_of({std::move(first), inserted("More ", "words"), std::move(formatted)});
    // These pages are zero-based places in the report, unrelated to the page column: change 1
    // shows page 3 from its paragraph, while its link goes to report page index 2.
    const std::vector<ChangePosition> positions{{2, 100}, {5, 50}};  // the third has none
    render_change_list(writer, preview, comparison, nullptr, positions);
    const std::string text = flat_text(writer);
    // Only the first paragraph has a page number. The other two keep page 0 and show a dash,
    // although the document does record a rendered break.
    EXPECT_NE(text.find("# Page Type Change 1 3 Insertion Kept new 2 – Insertion More words 3 – Formatting Bold now"),
              std::string::npos)
        << text;
    EXPECT_EQ(find_text(writer, "Formatting")->colour, rgb(0x9D5D00));
    EXPECT_FLOAT_EQ(find_text(writer, "Formatting")->x, 138);
    EXPECT_FLOAT_EQ(find_text(writer, "#")->x, 80);
    EXPECT_FLOAT_EQ(find_text(writer, "Page")->x, 108);
    EXPECT_EQ(find_text(writer, "Page")->colour, rgb(0x5F5F5F));

    const auto links = page_items<page_item::LinkArea>(writer.pages[0]);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].target_page, 2u);
    EXPECT_FLOAT_EQ(links[0].target_y, 100);
    EXPECT_EQ(links[1].target_page, 5u);
    // A change beyond the end of the positions still gets a link, which falls back to the top of
    // the first page.
    EXPECT_EQ(links[2].target_page, 0u);
    EXPECT_FLOAT_EQ(links[2].target_y, 0);
    // The clickable area covers the number and page columns together, from x 76 to 134, so it
    // starts 4 before the number text at 80 and ends 4 before the type text at 138.
    EXPECT_FLOAT_EQ(links[0].width, 58);

    // Only the even change numbers have a light fill, over the row's height.
    std::vector<page_item::FilledShape> stripes;
    for (const auto& s : page_items<page_item::FilledShape>(writer.pages[0]))
        if (s.colour == rgb(0xFAFAFA)) stripes.push_back(s);
    // Of the three changes just number 2 is even, so the one stripe must match the second link in
    // both place and height.
    ASSERT_EQ(stripes.size(), 1u);
    EXPECT_FLOAT_EQ(stripes[0].y, links[1].y);
    EXPECT_FLOAT_EQ(stripes[0].height, links[1].height);
    // Rows touch without a gap, so neighbouring links leave no dead strip between them.
    EXPECT_FLOAT_EQ(links[1].y, links[0].y + links[0].height);
}

TEST_F(ChangeList, NoPageIsClaimedWithoutRenderedPageBreaks) {
    // Estimated pages of a document that records none of Word's page breaks
    // (only an explicit break here) are not shown as fact.
    DisplayParagraph broken = inserted("Before\n", "after", 1);
    // Offset 6 is the line break that follows the six letters of "Before". The break is of the
    // explicit kind, which does not make the page numbers count as Word's own, so both rows show a
    // dash despite having page 1.
    broken.breaks.push_back(BreakMark{6, BreakKind::Page, true});
    const DisplayDocument preview = body_of({inserted("Kept ", "new", 1), std::move(broken)});
    render_change_list(writer, preview, comparison, nullptr, {});
    const std::string text = flat_text(writer);
    EXPECT_NE(text.find("# Page Type Change 1 – Insertion Kept new 2 – Insertion Before after"), std::string::npos)
        << text;
}

TEST_F(ChangeList, RowTallerThanThePageGoesOnUnderARepeatedHeader) {
    // One table row whose cells each hold a changed word: shortening keeps all of it.
    DisplayRow row;
    // The count has to be large enough for the text of this single change to overflow a page; the
    // page count asserted after drawing confirms that it does.
    for (int i = 0; i < 1000; ++i) {
        DisplayCell cell;
        cell.blocks.emplace_back(inserted("kept ", "new"));
        row.cells.push_back(std::move(cell));
    }
    DisplayTable table;
    table.rows.push_back(std::move(row));
    DisplayDocument preview = body_of({});
    // The table row counts as change 1 however many of its cells changed, and the paragraph after
    // it is change 2.
    preview.stories[0].blocks.emplace_back(std::move(table));
    preview.stories[0].blocks.emplace_back(inserted("After ", "this"));
    // The two heights serve as markers: a link with target height 10 belongs to the tall row and
    // one with 20 to the row after it.
    render_change_list(writer, preview, comparison, nullptr, {{1, 10}, {1, 20}});
    ASSERT_GE(writer.pages.size(), 2u) << flat_text(writer).substr(0, 600);
    std::size_t links_to_first = 0;
    for (std::size_t i = 0; i < writer.pages.size(); ++i) {
        SCOPED_TRACE(i);
        const auto texts = page_items<page_item::Text>(writer.pages[i]);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const auto& t) { return t.text == "Change"; }));
        // One unit of slack is allowed below the content area; text further down would mean that a
        // row was not split in time.
        for (const auto& t : texts) EXPECT_LT(t.y, kContentBottom + 1);
        for (const auto& link : page_items<page_item::LinkArea>(writer.pages[i]))
            if (link.target_y == 10) ++links_to_first;
    }
    // Each part of the split row carries its own link, so the reader can click on whichever page
    // the row is continued.
    EXPECT_EQ(links_to_first, writer.pages.size());
    // Number, page and label only once.
    std::size_t labels = 0, ones = 0;
    for (const ReportPage& page : writer.pages)
        for (const auto& t : page_items<page_item::Text>(page)) {
            if (t.text == "Insertion") ++labels;
            // The x position is tested too, so that a "1" standing elsewhere on the page is not
            // taken for the row number.
            if (t.text == "1" && t.x == 80) ++ones;
        }
    EXPECT_EQ(labels, 2u);
    EXPECT_EQ(ones, 1u);
}

// ---- the whole set of sections drawn to PDF for a real comparison ----

// A tool's standard output, its error output dropped.
test::CommandOutput run_quietly(const std::string& command) { return test::run_command(command + " 2>/dev/null"); }

// Turns line breaks, tabs, form feeds and carriage returns into spaces and joins runs of them, so
// phrases can be found across wrapped lines and page ends: "a \n\fb" becomes "a b". A leading
// space is kept, as the row number search looks for a space before the number.
std::string collapse(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char d = (c == '\n' || c == '\t' || c == '\f' || c == '\r') ? ' ' : c;
        if (d != ' ' || out.empty() || out.back() != ' ') out += d;
    }
    return out;
}

TEST(ReportContentsPdf, FixtureComparisonWithStoredReview) {
    // The finished file is examined with these external programs, so without any one of them the
    // test is skipped rather than failed.
    for (const char* tool : {"pdftotext", "pdfinfo", "qpdf"})
        if (!test::have_command(tool)) GTEST_SKIP() << tool << " is not installed (poppler-utils, qpdf)";
    ASSERT_TRUE(builtin_fonts());
    const std::filesystem::path fixtures = std::filesystem::path(VANTOREL_FIXTURES) / "contents";
    auto original = open_package(fixtures / "terms.original.docx");
    auto revised = open_package(fixtures / "terms.revised.docx");
    ASSERT_TRUE(original && revised);
    CompareOptions options = default_compare_options();
    options.date = "2024-06-07T08:09:10Z";
    auto redline = build_redline(*original, *revised, options, false);
    ASSERT_TRUE(redline) << redline.error().message();
    auto preview = read_preview(redline->package);
    ASSERT_TRUE(preview) << preview.error().message();
    auto comments = compared_word_comments(*preview, *original, *revised);
    ASSERT_TRUE(comments) << comments.error().message();
    ASSERT_GE(comments->size(), 3u);
    const ComparisonView view = build_view_model(*preview, *comments);
    const std::vector<BlockChange> changes = changed_blocks(preview->stories);
    ASSERT_GE(changes.size(), 3u);

    // A stored review matched by fingerprint; the stored indices are off by
    // one on purpose so that only the fingerprints can place the entries.
    const std::vector<std::string> fingerprints = change_fingerprints(*preview);
    // Fingerprint i must describe change i; the stored review below and the index checks after
    // loading rely on this pairing.
    ASSERT_EQ(fingerprints.size(), changes.size());
    const nlohmann::ordered_json stored = {
        {"version", 1},
        {"original", "terms.original.docx"},
        {"revised", "terms.revised.docx"},
        {"saved", "2024-06-07T09:00:00Z"},
        {"tags", {"Price", "Legal"}},
        {"tag_colours", {{"Price", "purple"}}},
        {"groups",
         {{{"id", 1},
           {"title", "Payment terms"},
           {"rationale", "The buyer asked for longer credit."},
           {"colour", "teal"}},
          {{"id", 2}, {"title", "Clauses"}, {"rationale", "Storage is billed apart.\n\nDisputes need a forum."}}}},
        {"changes",
         {{{"change", 1},
           {"fingerprint", fingerprints[0]},
           {"tags", {"Price"}},
           {"group", 1},
           {"note", "Checked with finance."},
           {"reviewed", true}},
          {{"change", 2}, {"fingerprint", fingerprints[1]}, {"group", 2}, {"decision", "accept"}},
          {{"change", 0}, {"fingerprint", fingerprints[2]}, {"group", 2}, {"tags", {"Legal"}}}}},
    };
    // Loading places each entry by its fingerprint. For example, the entry stored as change 1
    // carries fingerprint 0 and so must end up under key 0.
    auto loaded = load_review(stored.dump(2), fingerprints);
    ASSERT_TRUE(loaded) << loaded.error().message();
    ASSERT_EQ(loaded->unmatched, 0u);
    const Review& review = loaded->review;
    ASSERT_EQ(review.entries.size(), 3u);
    ASSERT_TRUE(review.entries.count(0) && review.entries.count(1) && review.entries.count(2));

    ReportComparison comparison =
        new_report_comparison(fixtures / "terms.original.docx", fixtures / "terms.revised.docx", options.date);
    // change_rows has one row index per change and may repeat a row that holds several changes.
    // The set removes the repeats, giving the cover the number of changed rows beside the number
    // of changes.
    std::set<std::size_t> changed_rows(view.change_rows.begin(), view.change_rows.end());

    ReportWriter writer = make_report_writer(builtin_fonts());
    render_report_cover(writer, count_changes(redline->summary), changes.size(), changed_rows.size(), 0, view.comments,
                        &review, comparison, false, false);

    // The groups section's pages are reserved, then drawn once the changes' places are known.
    ReportWriter sizing = make_report_writer(builtin_fonts());
    // A trial drawing with default positions, made just to learn how many pages the groups need.
    // This works as long as the page count does not depend on where the links lead, which is
    // asserted again before the real pages are put in.
    render_change_groups(sizing, *preview, review, std::vector<ChangePosition>(changes.size()));
    const std::uint64_t groups_first = writer.pages.size();
    const std::uint64_t groups_count = sizing.pages.size();
    ASSERT_GT(groups_count, 0u);
    for (std::uint64_t i = 0; i < groups_count; ++i) start_page(writer);

    // A plain stand-in for the redline body: each row's text, its comments under it.
    std::vector<ChangePosition> positions(changes.size());
    // Begins the body on a page of its own; without this the first rows could be drawn on the last
    // reserved page.
    start_page(writer);
    for (std::size_t row = 0; row < view.rows.size(); ++row) {
        std::string text;
        if (const auto* title = view.rows[row].as_title()) text = title->text;
        if (const auto* paragraph = view.rows[row].as_paragraph())
            for (const auto& r : paragraph->paragraph.runs) text += r.text;
        // Rows with changes each on a page of their own, so that every link has its own target.
        if (std::find(view.change_rows.begin(), view.change_rows.end(), row) != view.change_rows.end()) {
            start_page(writer);
        }
        // Room must be made before the position is recorded. If this call moves on to a new page
        // afterwards, the stored page and height would point to where the row would have been.
        ensure_page_room(writer, 40);
        // Several changes can share one row, so the scan goes through all of them and gives each
        // the same place. The page is stored as a zero-based index, hence the subtraction.
        for (std::size_t i = 0; i < view.change_rows.size(); ++i)
            if (view.change_rows[i] == row) positions[i] = ChangePosition{writer.pages.size() - 1, writer.y};
        StyledRun run;
        run.text = text.empty() ? "(empty)" : text;
        run.size = 10.5f;
        draw_paragraph_text(writer, {run}, kContentLeft, kContentRight - kContentLeft, 10.5f);
        if (auto found = view.row_comments.find(row); found != view.row_comments.end())
            for (const RowComment& c : found->second) render_word_comments(writer, view.comments[c.comment], c.reply);
    }
    // Index of the list's first page. The list is drawn last, so its pages run from here to the
    // end of the report, which the text extraction and the link check below both use.
    const std::uint64_t list_first = writer.pages.size();
    render_change_list(writer, *preview, comparison, &review, positions);
    ReportWriter groups = make_report_writer(builtin_fonts());
    render_change_groups(groups, *preview, review, positions);
    // Checked before the pages are moved out of the writer. A different count would not fit the
    // gap, and the page indices already recorded for the body rest on that gap.
    ASSERT_EQ(groups.pages.size(), groups_count);
    fill_reserved_pages(writer, groups_first, groups_count, std::move(groups));

    auto pdf = write_report_pdf(writer, *builtin_fonts(),
                                {RunningTitles{"terms.revised.docx", "2024-06-07", "Comparison report", "Terms"}});
    ASSERT_TRUE(pdf) << pdf.error().message();
    // The process id keeps test runs going on at the same time from writing to the same folder.
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("vantorel-contents-test-{}", getpid());
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "contents.pdf").string();
    {
        // The inner scope closes the stream, so the data is fully written before another program
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pdf->data()), static_cast<std::streamsize>(pdf->size()));
    }

    // Status 0 means that qpdf found neither errors nor warnings.
    EXPECT_EQ(run_quietly("qpdf --check " + path).status, 0);

    const std::string text = collapse(run_quietly("pdftotext " + path + " -").out);
    // The phrases may stand anywhere in the text. The counts follow from the stored review: three
    // entries, one of them with reviewed set, and two groups.
    for (const char* expected : {"COMPARISON REPORT",
                                 "terms.revised.docx",
                                 "compared with terms.original.docx",
                                 "Summary of changes",
                                 "Insertions",
                                 "Deletions",
                                 "Moves",
                                 "Formatting",
                                 "Review",
                                 "3 changes annotated, 1 marked as reviewed.",
                                 "2 groups of changes with the reasons for them follow this page.",
                                 "How to read the redline",
                                 "Changes and rationale",
                                 "1. Payment terms",
                                 "2. Clauses",
                                 "Rationale",
                                 "The buyer asked for longer credit.",
                                 "Disputes need a forum.",
                                 "Word comments",
                                 "Ann",
                                 "Is thirty days usual?",
                                 "Yes, for this buyer.",
                                 "Resolved",
                                 "List of changes",
                                 "in document order. Click a number to go to the change.",
                                 "Group: Payment terms, Price",
                                 "reviewed — Checked with finance."}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin: " << text;
    }

    // The layout option keeps the columns of a row side by side, so the number comes before its
    // label in the extracted text. The tool counts pages from 1, so the zero-based index is raised
    // by one.
    const std::string list_text =
        collapse(run_quietly(fmt::format("pdftotext -layout -f {} {} -", list_first + 1, path)).out);
    // Every change's number and kind appear in the list pages, in order.
    std::size_t at = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const ChangeKindLabel kind = change_kind_label(changes[i]);
        // The search goes on from the previous row's label, which is what enforces the order. The
        // spaces around the number keep 1 from matching inside 10.
        const std::size_t number = list_text.find(fmt::format(" {} ", i + 1), at);
        ASSERT_NE(number, std::string::npos) << i + 1 << "\nin: " << list_text;
        const std::size_t label = list_text.find(std::string(kind.label), number);
        ASSERT_NE(label, std::string::npos) << kind.label << "\nin: " << list_text;
        // The label must follow closely, leaving room for little more than the number and the page
        // column. In " 1 – Insertion" the number match and the label are only a few bytes apart.
        EXPECT_LT(label - number, 12u) << i + 1 << " " << kind.label << "\nin: " << list_text;
        at = label;
    }

    // Links of the list: named destinations on the change's page.
    // Lines such as:    4 [ XYZ   76  780 null      ] "p3x7600y6200"
    std::map<std::string, int> destination_pages;
    const std::string dests = run_quietly("pdfinfo -dests " + path).out;
    // Reads the output line by line, taking the end of the text as the end of a last line without
    // a line break. The example line above gives the entry "p3x7600y6200" with page 4.
    for (std::size_t start = 0; start < dests.size();) {
        std::size_t end = dests.find('\n', start);
        if (end == std::string::npos) end = dests.size();
        const std::string line = dests.substr(start, end - start);
        start = end + 1;
        const std::size_t bracket = line.find('[');
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        // Skips headings and other lines without a bracket and a quoted name. With a single quote
        // mark, open and close are the same position, so that line is passed over too.
        if (bracket == std::string::npos || open == std::string::npos || close <= open) continue;
        const std::string page = line.substr(0, bracket);
        // std::stoi throws when there is no number to read, so text without a digit is left out
        // first.
        if (page.find_first_of("0123456789") == std::string::npos) continue;
        destination_pages[line.substr(open + 1, close - open - 1)] = std::stoi(page);
    }
    ASSERT_FALSE(destination_pages.empty()) << dests;

    const auto doc = nlohmann::json::parse(run_quietly("qpdf --json " + path).out);
    const auto& pages = doc["pages"];
    ASSERT_EQ(pages.size(), writer.pages.size());
    // In qpdf's JSON the second element of this array holds the objects, keyed by "obj:" and the
    // reference, such as "obj:7 0 R".
    const auto& objects = doc["qpdf"][1];
    struct Link {
        double top;
        std::string dest;
    };
    std::vector<int> list_targets;  // the pages (from 1) the list's number links lead to, in row order
    for (std::size_t p = list_first; p < pages.size(); ++p) {
        const auto& page = objects["obj:" + pages[p]["object"].get<std::string>()]["value"];
        if (!page.contains("/Annots")) continue;
        auto annots = page["/Annots"];
        // A page may hold its annotations directly as an array or as a reference to one, which
        // appears as a string and has to be looked up.
        if (annots.is_string()) annots = objects["obj:" + annots.get<std::string>()]["value"];
        std::vector<Link> links;
        for (const auto& ref : annots) {
            const auto& annot = objects["obj:" + ref.get<std::string>()]["value"];
            ASSERT_EQ(annot["/Subtype"], "/Link");
            const auto& rect = annot["/Rect"];
            // The list's links cover the number and page columns: x 76 to 134.
            if (std::abs(rect[0].get<double>() - 76) > 0.01 || std::abs(rect[2].get<double>() - 134) > 0.01) continue;
            std::string dest = annot["/Dest"].get<std::string>();
            // qpdf puts "u:" before text strings, while the destination names read from pdfinfo
            // have no such prefix, so it is removed before the lookup.
            if (dest.starts_with("u:")) dest = dest.substr(2);
            // The larger of the two heights is the top edge, whichever corner the rectangle names
            // first.
            links.push_back({std::max(rect[1].get<double>(), rect[3].get<double>()), dest});
        }
        // PDF heights grow upwards, so sorting from the largest top down gives the rows in reading
        // order, whatever the order of the annotations.
        std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.top > b.top; });
        for (const Link& link : links) {
            auto found = destination_pages.find(link.dest);
            ASSERT_NE(found, destination_pages.end()) << link.dest << "\n" << dests;
            list_targets.push_back(found->second);
        }
    }
    // One link per change is expected, which also means that no row of this list is split over two
    // pages, as a split row has a link on each of them.
    ASSERT_EQ(list_targets.size(), changes.size());
    // The recorded pages count from 0 and those from pdfinfo from 1. As changed rows begin on
    // separate pages, a link leading to another row's change would show up as a wrong page.
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(list_targets[i], static_cast<int>(positions[i].page) + 1) << "change " << i + 1;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantorel
