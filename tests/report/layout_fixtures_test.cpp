// Reports of the layout fixtures (tests/report/fixtures/layout), set beside
// what LibreOffice makes of the revised documents, and the page every
// fixture's list of changes gives its changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "document/line_layout/changed_space.h"
#include "document/line_layout/setup.h"
#include "document/pages/page_numbers.h"
#include "document/view/change_text.h"
#include "document/view/changes.h"
#include "document/view/view.h"
#include "outputs/report/change_list.h"
#include "outputs/report/cover.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/fonts.h"
#include "outputs/report/own_pages.h"
#include "outputs/report/page.h"
#include "outputs/report/render.h"
#include "several_reports_helpers.h"
#include "writer_helpers.h"

namespace vantorel {
namespace {

using namespace report_testing;

const fs::path kLayout = fs::path(VANTOREL_FIXTURES) / "layout";

ComparedPair layout_pair(std::string_view name) {
    const std::string base(name);
    return compare_pair(kLayout / (base + ".original.docx"), kLayout / (base + ".revised.docx"));
}

// The report of a comparison drawn as write_comparison_report draws it, in
// the installed faces.
struct DrawnReport {
    std::shared_ptr<const ReportFonts> fonts;
    std::optional<DocumentFonts> document;
    ReportWriter writer;

    DrawnReport(const ComparedPair& pair, const ReportOptions& options = {},
                std::optional<std::string> revised_name = std::nullopt) {
        auto loaded = load_builtin_fonts();
        EXPECT_TRUE(loaded);
        const DisplayDocument& preview = pair.entry.preview;
        if (!is_presentation(preview))
            document =
                load_report_fonts(std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &preview), *loaded);
        fonts = std::make_shared<const ReportFonts>(std::move(*loaded));
        writer = make_report_writer(fonts);
        ReportComparison comparison = pair.entry;
        if (revised_name) comparison.revised = *revised_name;
        render_comparison(writer, document ? &*document : nullptr, preview, pair.entry.comments, pair.entry.counts,
                          nullptr, comparison, options);
    }

    // The Page column of the list of changes, one entry per row, in order.
    std::vector<std::string> listed_pages() const {
        std::uint64_t first = writer.pages.size();
        for (const OutlineEntry& entry : writer.outline)
            if (entry.title == "List of changes") first = entry.page;
        std::vector<std::string> pages;
        for (std::uint64_t page = first; page < writer.pages.size(); ++page)
            for (const auto& text : test::page_items<page_item::Text>(writer.pages[page]))
                if (text.x == 108 && text.size == 9) pages.push_back(text.text);
        return pages;
    }

    std::size_t document_pages() const {
        return static_cast<std::size_t>(std::count_if(writer.page_formats.begin(), writer.page_formats.end(),
                                                      [](const PageFormat& format) { return format.document_page; }));
    }
};

// Every pair of documents committed as a fixture of a comparison.
std::vector<std::pair<fs::path, fs::path>> fixture_pairs() {
    const fs::path source(VANTOREL_SOURCE_DIR);
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const fs::path& folder :
         {kPairs, fs::path(VANTOREL_FIXTURES) / "trust", fs::path(VANTOREL_FIXTURES) / "contents", kLayout,
          fs::path(VANTOREL_FIXTURES) / "writing", source / "tests/main/fixtures/counts",
          source / "tests/redline/fixtures/story"}) {
        std::vector<fs::path> originals;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".original.docx")) originals.push_back(entry.path());
        }
        std::sort(originals.begin(), originals.end());
        for (const fs::path& original : originals) {
            std::string revised = original.string();
            revised.replace(revised.size() - std::string(".original.docx").size(), std::string::npos, ".revised.docx");
            pairs.emplace_back(original, revised);
        }
    }
    pairs.emplace_back(kVersions / "agreement-v1.docx", kVersions / "agreement-v2.docx");
    pairs.emplace_back(kVersions / "agreement-v2.docx", kVersions / "agreement-v3.docx");
    pairs.emplace_back(source / "examples/original.docx", source / "examples/revised.docx");
    pairs.emplace_back(source / "tests/comments/fixtures/compare-original.docx",
                       source / "tests/comments/fixtures/compare-revised.docx");
    return pairs;
}

// Whether the body refers to the note a change of a notes story belongs to.
bool referred_note(const std::vector<Story>& stories, const BlockChange& change) {
    const std::optional<NoteKey> note = change_note(stories, change);
    if (!note) return false;
    std::vector<const DisplayParagraph*> body;
    paragraph_blocks(stories.front().blocks, body);
    return std::any_of(body.begin(), body.end(), [&](const DisplayParagraph* paragraph) {
        return std::any_of(paragraph->note_references.begin(), paragraph->note_references.end(),
                           [&](const NoteReference& reference) { return refers_to(reference, *note); });
    });
}

TEST(ListedPages, EveryChangeOfTheBodyStandsOnAPageOfTheDocument) {
    const std::vector<std::pair<fs::path, fs::path>> pairs = fixture_pairs();
    ASSERT_GE(pairs.size(), 70u);
    std::size_t notes = 0;
    for (const auto& [original, revised] : pairs) {
        SCOPED_TRACE(revised.filename().string());
        const ComparedPair pair = compare_pair(original, revised);
        const DisplayDocument& preview = pair.entry.preview;
        const std::vector<BlockChange> changes = changed_blocks(preview.stories);
        const DrawnReport whole(pair);
        const std::vector<std::string> pages = whole.listed_pages();
        ASSERT_EQ(pages.size(), changes.size());
        // Word's pages where they are known, else the report's document pages.
        const std::size_t count =
            word_pages_known(preview) ? preview.stated_page_count.value_or(preview.page_count) : whole.document_pages();
        for (std::size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(i + 1);
            // A note's change stands on the page of its reference; a header's
            // may stand on no page (an even header of a one-page section).
            const bool note = referred_note(preview.stories, changes[i]);
            if (changes[i].story != 0 && !note) {
                if (pages[i] == "–") continue;
            } else {
                ASSERT_NE(pages[i], "–");
            }
            if (note) ++notes;
            const int page = std::stoi(pages[i]);
            EXPECT_GE(page, 1);
            EXPECT_LE(static_cast<std::size_t>(page), count);
        }
        // Where Word gives no pages, the window draws the report's own: they
        // put every change of the body on the page the list gives it.
        if (!word_pages_known(preview)) {
            DisplayDocument own = preview;
            auto fonts = load_builtin_fonts();
            ASSERT_TRUE(fonts);
            lay_out_own_pages(own, std::move(*fonts));
            EXPECT_TRUE(own.own_pages);
            EXPECT_EQ(own.page_count, whole.document_pages());
            const std::vector<BlockChange> own_changes = changed_blocks(own.stories);
            ASSERT_EQ(own_changes.size(), changes.size());
            for (std::size_t i = 0; i < own_changes.size(); ++i) {
                if (own_changes[i].story != 0) continue;
                std::vector<const DisplayParagraph*> paragraphs;
                if (const DisplayRow* row = own_changes[i].target.row())
                    for (const DisplayCell& cell : row->cells) paragraph_blocks(cell.blocks, paragraphs);
                else if (const DisplayParagraph* paragraph = own_changes[i].target.paragraph())
                    paragraphs.push_back(paragraph);
                ASSERT_FALSE(paragraphs.empty());
                EXPECT_EQ(std::to_string(paragraphs.front()->page), pages[i]) << "change " << i + 1;
            }
        }
        // A report of the changed paragraphs alone gives the same pages.
        ReportOptions changes_only;
        changes_only.changes_only = true;
        EXPECT_EQ(DrawnReport(pair, changes_only).listed_pages(), pages);
    }
    EXPECT_GE(notes, 4u);
}

// A header's or footer's change stands on the first page that shows the
// header or footer, and on no page when none does: a section of one page
// with a title page shows only its first-page header, and no even one.
TEST(ListedPages, HeadersAndFootersStandOnTheFirstPageThatShowsThem) {
    struct Case {
        const char* pair;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        // Three sections of one page each, every one with a title page.
        {"pd_sections_first_even", {"1", "–", "–", "–", "2", "–"}},
        // One header for both sections in the original, one each in the revised.
        {"pd_shared_header_split", {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const std::string base(c.pair);
        const DrawnReport report(compare_pair(kPairs / (base + ".original.docx"), kPairs / (base + ".revised.docx")));
        EXPECT_EQ(report.listed_pages(), c.listed);
    }
}

// The report's own pages, given to a document Word gives none: each
// paragraph's page and column as the report's pages draw it; a document
// whose pages Word gives keeps them.
TEST(OwnPages, ADocumentWithoutWordsPagesTakesTheReportsPagesAndColumns) {
    const auto own_pages_of = [](const ComparedPair& pair) {
        DisplayDocument own = pair.entry.preview;
        auto fonts = load_builtin_fonts();
        EXPECT_TRUE(fonts);
        if (fonts) lay_out_own_pages(own, std::move(*fonts));
        return own;
    };
    // Clause n's paragraph of the two-column fixture: the heading and the
    // line under it come first.
    const DisplayDocument columns = own_pages_of(layout_pair("two_columns"));
    std::vector<const DisplayParagraph*> body;
    paragraph_blocks(columns.stories.front().blocks, body);
    ASSERT_EQ(body.size(), 42u);
    EXPECT_TRUE(columns.own_pages);
    EXPECT_EQ(columns.page_count, 3u);
    const std::vector<std::tuple<std::size_t, std::uint32_t, std::uint8_t>> clauses = {
        {1, 1, 0}, {8, 1, 0}, {9, 1, 1}, {16, 1, 1}, {17, 2, 0}, {26, 2, 1}, {38, 3, 0}, {40, 3, 0}};
    for (const auto& [clause, page, column] : clauses) {
        SCOPED_TRACE(clause);
        EXPECT_EQ(body[clause + 1]->page, page);
        EXPECT_EQ(body[clause + 1]->column, column);
    }

    // Word's breaks that disagree with the document's own count are dropped.
    const DisplayDocument stale = own_pages_of(layout_pair("stale_breaks"));
    EXPECT_EQ(stale.page_count, 4u);
    EXPECT_FALSE(has_rendered_page_breaks(stale));

    // Word's own pages stay, their columns those Word's breaks begin: three
    // columns on one page, each begun by a column break.
    const fs::path trust = fs::path(VANTOREL_FIXTURES) / "trust";
    const ComparedPair words = compare_pair(trust / "columns.original.docx", trust / "columns.revised.docx");
    ASSERT_TRUE(word_pages_known(words.entry.preview));
    EXPECT_EQ(own_pages_of(words), words.entry.preview);
    std::vector<const DisplayParagraph*> word_body;
    paragraph_blocks(words.entry.preview.stories.front().blocks, word_body);
    std::map<std::string, std::pair<std::uint32_t, std::uint8_t>> starts;  // clause -> page, column
    for (const DisplayParagraph* paragraph : word_body) {
        std::string text;
        for (const DisplayRun& run : paragraph->runs) text += run.text;
        if (text.starts_with("Column ")) starts[text.substr(0, 18)] = {paragraph->page, paragraph->column};
    }
    EXPECT_EQ(starts["Column 1, clause 1"], (std::pair<std::uint32_t, std::uint8_t>{1, 0}));
    EXPECT_EQ(starts["Column 2, clause 1"], (std::pair<std::uint32_t, std::uint8_t>{1, 1}));
    EXPECT_EQ(starts["Column 3, clause 3"], (std::pair<std::uint32_t, std::uint8_t>{1, 2}));
}

// The window's compare job lays out the first pages only: those pages are
// the whole layout's, every paragraph after them stands on the page after,
// and laid out again the document gets the whole layout's pages.
TEST(OwnPages, TheFirstPagesAloneAreTheWholeLayoutsAndTheRestFollowsLater) {
    struct Case {
        const char* pair;
        std::uint32_t first_pages;
        bool partial;
    };
    const Case cases[] = {
        {"stale_breaks", 1, true}, {"stale_breaks", 3, true}, {"stale_breaks", 4, false},
        {"two_columns", 1, true},  {"two_columns", 2, true},  {"two_columns", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pair) + " " + std::to_string(c.first_pages));
        const ComparedPair pair = layout_pair(c.pair);
        auto fonts = load_builtin_fonts();
        ASSERT_TRUE(fonts);
        DisplayDocument whole = pair.entry.preview;
        lay_out_own_pages(whole, *copy_report_fonts(*fonts));
        DisplayDocument first = pair.entry.preview;
        lay_out_own_pages(first, *copy_report_fonts(*fonts), c.first_pages);
        EXPECT_FALSE(whole.own_pages_partial);
        EXPECT_EQ(first.own_pages_partial, c.partial);
        EXPECT_TRUE(first.own_pages);
        std::vector<const DisplayParagraph*> whole_body, first_body;
        paragraph_blocks(whole.stories.front().blocks, whole_body);
        paragraph_blocks(first.stories.front().blocks, first_body);
        ASSERT_EQ(whole_body.size(), first_body.size());
        for (std::size_t p = 0; p < whole_body.size(); ++p) {
            SCOPED_TRACE(p);
            if (whole_body[p]->page <= c.first_pages) {
                EXPECT_EQ(first_body[p]->page, whole_body[p]->page);
                EXPECT_EQ(first_body[p]->column, whole_body[p]->column);
            } else {
                EXPECT_EQ(first_body[p]->page, c.first_pages + 1);
            }
        }
        if (!c.partial) {
            EXPECT_EQ(first, whole);
            continue;
        }
        EXPECT_GE(first.page_count, c.first_pages + 1);
        lay_out_own_pages(first, std::move(*fonts));
        EXPECT_EQ(first, whole);
    }
}

// The view the pages were laid out from, kept and given the comments, is the
// view of the laid-out document: the same rows (on their new pages), changes,
// paragraphs and comments, whichever stories the comments make shown.
TEST(OwnPages, TheViewThePagesWereLaidOutFromIsTheLaidOutDocumentsView) {
    const auto same_view = [](const ComparisonView& a, const ComparisonView& b) {
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.change_rows, b.change_rows);
        EXPECT_EQ(a.change_parts, b.change_parts);
        EXPECT_EQ(a.comments, b.comments);
        EXPECT_EQ(a.paragraph_rows, b.paragraph_rows);
        EXPECT_EQ(a.row_comments, b.row_comments);
        EXPECT_EQ(a.row_first_paragraph, b.row_first_paragraph);
    };
    const fs::path source(VANTOREL_SOURCE_DIR);
    const fs::path story = source / "tests/redline/fixtures/story";
    std::vector<std::pair<fs::path, fs::path>> pairs = {
        {source / "tests/comments/fixtures/compare-original.docx",
         source / "tests/comments/fixtures/compare-revised.docx"},
        {story / "blocks.original.docx", story / "blocks.revised.docx"}};
    for (const char* name : {"two_columns", "stale_breaks", "cover_break", "check_boxes"})
        pairs.emplace_back(kLayout / (std::string(name) + ".original.docx"),
                           kLayout / (std::string(name) + ".revised.docx"));
    std::size_t kept = 0;
    for (const auto& [original, revised] : pairs) {
        SCOPED_TRACE(original.filename().string());
        const ComparedPair pair = compare_pair(original, revised);
        const std::size_t last_story = pair.entry.preview.stories.size() - 1;
        // Its own comments; one found nowhere, with a reply; one in the last
        // story, which may be shown for it alone.
        std::vector<std::vector<PlacedComment>> comment_lists(3, pair.entry.comments);
        const auto comment = [](std::optional<std::size_t> reply_to, std::optional<PlacedAnchor> anchor) {
            PlacedComment placed;
            placed.reply_to = reply_to;
            placed.anchor = anchor;
            placed.text = "added";
            return placed;
        };
        comment_lists[1].push_back(comment(std::nullopt, std::nullopt));
        comment_lists[1].push_back(comment(comment_lists[1].size() - 1, std::nullopt));
        comment_lists[2].push_back(comment(std::nullopt, PlacedAnchor{last_story, 0}));
        for (const std::uint32_t first_pages : {0u, 1u}) {
            SCOPED_TRACE(first_pages);
            auto fonts = load_builtin_fonts();
            ASSERT_TRUE(fonts);
            DisplayDocument laid = pair.entry.preview;
            const std::optional<ComparisonView> view =
                lay_out_own_pages_keeping_view(laid, *copy_report_fonts(*fonts), first_pages);
            DisplayDocument plain = pair.entry.preview;
            lay_out_own_pages(plain, std::move(*fonts), first_pages);
            EXPECT_EQ(laid, plain);
            if (!view) continue;
            ++kept;
            for (const std::vector<PlacedComment>& comments : comment_lists)
                same_view(view_model_from(*view, laid, comments), build_view_model(laid, comments));
        }
    }
    EXPECT_GT(kept, 4u);
}

TEST(LayoutFixtures, PagesAsLibreOfficeLaysOutTheRevisedDocument) {
    // The pages LibreOffice gives each revised document, and the page of its
    // one changed clause there.
    struct Case {
        const char* pair;
        std::size_t pages;
        const char* listed;
    };
    const Case cases[] = {
        {"plain_pages", 4, "4"},   // no rendered break: the report's own pages
        {"stale_breaks", 4, "4"},  // Word's breaks give 2 pages of the 4 it says
        {"two_columns", 3, "3"},   // clauses in two columns
        {"cover_break", 3, "3"},   // no blank page after the cover
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const DrawnReport report(layout_pair(c.pair));
        EXPECT_EQ(report.document_pages(), c.pages);
        EXPECT_EQ(report.listed_pages(), std::vector<std::string>{c.listed});
    }
}

TEST(LayoutFixtures, TwoColumnsStandSideBySide) {
    const DrawnReport report(layout_pair("two_columns"));
    ASSERT_TRUE(report.document);
    const SectionLayout& columns = report.document->setup.sections.back();
    ASSERT_EQ(columns.columns, 2);
    // A4, one-inch margins, 708 twips between the columns.
    const float left = 72, width = (595.3f - 144 - 35.4f) / 2;
    std::map<std::string, float> starts;  // clause number -> x of its first line
    for (std::size_t page = 0; page < report.writer.pages.size(); ++page) {
        if (!report.writer.page_formats[page].document_page) continue;
        for (const auto& text : test::page_items<page_item::Text>(report.writer.pages[page])) {
            const std::size_t dot = text.text.find(". The supplier");
            if (dot != std::string::npos) starts.emplace(text.text.substr(0, dot), text.x);
        }
    }
    ASSERT_EQ(starts.size(), 40u);
    EXPECT_NEAR(starts["1"], left, 0.5f);
    EXPECT_NEAR(starts["12"], left + width + 35.4f, 0.5f);  // the second column of the first page
    for (const auto& [clause, x] : starts) {
        SCOPED_TRACE(clause);
        EXPECT_TRUE(std::abs(x - left) < 0.5f || std::abs(x - (left + width + 35.4f)) < 0.5f) << x;
    }
}

TEST(LayoutFixtures, CheckBoxesShowTheirStateAndATickedOneItsOldAndNewState) {
    const ComparedPair pair = layout_pair("check_boxes");
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(pair.entry.preview.stories.front().blocks, paragraphs);
    std::vector<std::string> texts;
    for (const DisplayParagraph* paragraph : paragraphs) {
        std::string text;
        for (const DisplayRun& run : paragraph->runs) text += run.text;
        texts.push_back(text);
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "Education: ☐ school  ☒ university  ☒ doctorate");
    EXPECT_EQ(texts[3], "unchecked: ☐ / checked: ☒");
    // Each box of the sex was ticked or cleared: the box that was is
    // deleted and the box that is inserted.
    std::vector<std::pair<RevisionMark, std::string>> marked;
    for (const DisplayRun& run : paragraphs[2]->runs)
        if (run.mark != RevisionMark::None) marked.emplace_back(run.mark, run.text);
    const std::vector<std::pair<RevisionMark, std::string>> flips = {{RevisionMark::Inserted, "☐"},
                                                                     {RevisionMark::Deleted, "☒"},
                                                                     {RevisionMark::Inserted, "☒"},
                                                                     {RevisionMark::Deleted, "☐"}};
    EXPECT_EQ(marked, flips);
    // The listed changes and their texts read the boxes.
    std::vector<std::string> summary;
    for (const RedlineChange& change : pair.redline.summary.changes) summary.push_back(change.text);
    EXPECT_EQ(summary, (std::vector<std::string>{"☐", "☒", "☒", "☐"}));
    const std::vector<BlockChange> changes = changed_blocks(pair.entry.preview.stories);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(change_text(changes[0]), "☐☒");
    EXPECT_EQ(change_text(changes[1]), "☒☐");
}

TEST(LayoutFixtures, AChangeOfWhiteSpaceAloneIsDrawnAsAMarkOfItsWidth) {
    const DrawnReport report(layout_pair("trailing_space"));
    // The document's page: marks in a shade of the deletion's and the
    // insertion's colours, each with its strike-through or underline.
    std::size_t page = 0;
    while (page < report.writer.page_formats.size() && !report.writer.page_formats[page].document_page) ++page;
    ASSERT_LT(page, report.writer.pages.size());
    const auto shapes = test::page_items<page_item::FilledShape>(report.writer.pages[page]);
    const auto lines = test::page_items<page_item::Line>(report.writer.pages[page]);
    const auto texts = test::page_items<page_item::Text>(report.writer.pages[page]);
    const page_item::Text* month = nullptr;
    for (const auto& text : texts)
        if (text.text.ends_with("each month.")) month = &text;
    ASSERT_NE(month, nullptr);
    LayoutStyle style;
    style.size = month->size;
    style.font = month->font;
    const float line_end = month->x + text_width(*report.fonts, style, month->text);
    struct Mark {
        Rgb shade;
        Rgb colour;
        std::size_t count;
    };
    // One deleted mark (the trailing space) and one inserted (the space
    // typed into the gap between two words).
    for (const Mark& m : {Mark{rgb(0xECC9C7), rgb(0xB3261E), 1}, Mark{rgb(0xC7D3EF), rgb(0x1F4FBF), 1}}) {
        std::vector<page_item::FilledShape> found;
        for (const auto& shape : shapes)
            if (shape.colour == m.shade) found.push_back(shape);
        ASSERT_EQ(found.size(), m.count);
        for (const auto& shape : found) {
            EXPECT_GE(shape.width, kChangedSpaceMinimum * 11 - 0.01f);
            const bool crossed = std::any_of(lines.begin(), lines.end(), [&](const page_item::Line& line) {
                return line.colour == m.colour && line.x1 == shape.x && line.x2 == shape.x + shape.width;
            });
            EXPECT_TRUE(crossed);
        }
    }
    // The deleted trailing space stands right after the end of its line.
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const page_item::FilledShape& shape) {
        return shape.colour == rgb(0xECC9C7) && std::abs(shape.x - line_end) < 0.5f;
    }));
}

TEST(LayoutFixtures, ALongFileNameLeavesTheCoverOnOnePage) {
    const std::string name(160, 'x');
    const DrawnReport report(layout_pair("trailing_space"), {}, "Master_Services_Agreement_" + name + ".docx");
    // The redline starts on the second page: the whole cover, its legend's
    // closing sentence included, stands on the first.
    ASSERT_GE(report.writer.outline.size(), 2u);
    EXPECT_EQ(report.writer.outline[1].title, "Redline");
    EXPECT_EQ(report.writer.outline[1].page, 1u);
    bool closing = false;
    for (const auto& text : test::page_items<page_item::Text>(report.writer.pages[0]))
        closing = closing || text.text.starts_with("A bar in the left margin");
    EXPECT_TRUE(closing);
    // The title is cut to two lines.
    std::set<float> title_lines;
    for (const auto& text : test::page_items<page_item::Text>(report.writer.pages[0]))
        if (text.size == 22 && text.text.find("xxx") != std::string::npos) title_lines.insert(text.y);
    EXPECT_EQ(title_lines.size(), 2u);
}

}  // namespace
}  // namespace vantorel
