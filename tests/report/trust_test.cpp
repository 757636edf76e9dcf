// Reports of the trust fixtures (tests/report/fixtures/trust): each pair shows
// one way a report could mislead its reader, and what the report must show.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/reader.h"
#include "document/view/changes.h"
#include "document/view/view.h"
#include "office/styles/symbol_fonts.h"
#include "outputs/report/block_layout.h"
#include "outputs/report/change_excerpts.h"
#include "outputs/report/change_list.h"
#include "outputs/report/comparison_report.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/fonts.h"
#include "outputs/report/page.h"
#include "outputs/report/pdf.h"
#include "outputs/report/redline_pages.h"
#include "several_reports_helpers.h"
#include "support/base/text_rules.h"
#include "writer_helpers.h"

namespace vantorel {
namespace {

using namespace report_testing;

// A pair is two Word files in this folder that share a stem, <name>.original.docx and
// <name>.revised.docx.
const fs::path kTrust = fs::path(VANTOREL_FIXTURES) / "trust";

// The stems of the pairs whose change counts and listed pages are checked in one loop further
// down. A stem added here needs both of its files, and its cover must then agree with its list.
const char* const kTrustPairs[] = {"scripts",
                                   "symbols",
                                   "moved_placeholder",
                                   "fallback_text_box",
                                   "columns",
                                   "breaks",
                                   "notes",
                                   "formatted_deletion",
                                   "toc",
                                   "split_table",
                                   "margin_table",
                                   "highlight"};

// Runs the comparison anew on each call and returns both documents together with the redline and
// the report entry made from them.
ComparedPair trust_pair(std::string_view name) {
    const std::string base(name);
    return compare_pair(kTrust / (base + ".original.docx"), kTrust / (base + ".revised.docx"));
}

using test::fallback_faces_missing;

// Builds the finished report for a pair, writes it to the given folder and reads it back with the
// PDF tools, so callers check what a reader would see and not the layout's own data.
PdfView report_pdf(const ComparedPair& pair, const TempDir& dir, std::string_view name,
                   const ReportOptions& options = {}) {
    const auto bytes =
        redline_report(pair.redline.package, pair.original, pair.revised, pair.redline.summary, pair.entry, options);
    // The message after the check is evaluated only when the check fails, so error() is not called
    // on a successful result.
    EXPECT_TRUE(bytes) << bytes.error().to_string();
    // The file is called after the name passed in; the font check below relies on this to open the
    // same file again.
    const fs::path path = dir.path / (std::string(name) + ".pdf");
    if (bytes) write_bytes(path, *bytes);
    return read_pdf(path);
}

// --- Every script readable ---

TEST(ReportTrust, OtherScriptsAndSymbolsAreDrawnInEmbeddedInstalledFaces) {
    if (tools_missing() || !have_tool("pdffonts")) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    struct Case {
        const char* pair;
        std::vector<std::string> words;  // as pdftotext reads them
        std::vector<std::string> subsets;
    };
    // The subset names are searched for as parts of a line, so "+DejaVuSans" is also found in the
    // name of a bold or otherwise suffixed face of that family.
    const Case cases[] = {
        {"scripts",
         {"أحكام", "شروط", "يتفق الطرفان", "规定", "条款", "規定", "条件"},
         {"+DejaVuSans", "+WenQuanYiZenHei"}},
        {"symbols", {"☐☒ Standard", "☒☐ Express", "▪ Wingdings", "• Symbol", "➔ ➢", "tick ✓"}, {"+DejaVuSans"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const PdfView pdf = report_pdf(trust_pair(c.pair), dir, c.pair);
        EXPECT_EQ(pdf.check_status, 0) << pdf.check;
        for (const std::string& word : c.words) EXPECT_TRUE(contains(pdf.text, word)) << word << "\n" << pdf.text;
        const std::string fonts =
            run_tool(fmt::format("pdffonts '{}'", (dir.path / (std::string(c.pair) + ".pdf")).string())).output;
        // A subset passes if at least one line of the font list names it as embedded; further
        // lines for other faces of the family do no harm.
        for (const std::string& subset : c.subsets) {
            // A subset's name carries a six-letter tag before "+"; both "yes" columns follow.
            bool embedded = false;
            std::istringstream lines(fonts);
            for (std::string line; std::getline(lines, line);) {
                if (line.find(subset) == std::string::npos) continue;
                embedded = embedded || line.find(" yes yes ") != std::string::npos;
            }
            EXPECT_TRUE(embedded) << subset << "\n" << fonts;
        }
    }
}

// Checks how a single character gets its face and glyph, then that measuring a whole text follows
// the same choices.
TEST(ReportFonts, CharactersNoReportFaceMapsComeFromAnInstalledFace) {
    if (fallback_faces_missing()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-zenhei is not installed";
    const ReportFonts fonts = test::fresh_builtin_fonts();
    // The cases index the list with the built-in constants, so it has to hold the three built-in
    // faces before they run.
    ASSERT_EQ(fonts.faces.size(), 3u);
    struct Case {
        char32_t c;
        std::uint16_t font;
        bool builtin;  // drawn in the face asked for
        bool mapped;   // a glyph other than 0
    };
    // A character the requested face lacks is drawn in an installed face if one maps it. White
    // space stays in the requested face, and so does U+10FFFD, a private-use character that no
    // face here maps: it is drawn there as the missing glyph 0.
    const Case cases[] = {
        {U'A', kBuiltinRegular, true, true},           {U'\u0628', kBuiltinRegular, false, true},  // Arabic beh
        {U'\u5408', kBuiltinRegular, false, true},                                                 // CJK
        {U'\u3042', kBuiltinItalic, false, true},                                                  // hiragana
        {U'\u2610', kBuiltinBold, false, true},                                                    // ballot box
        {U'\u00A0', kBuiltinRegular, true, true},  // a space the face lacks stays in it
        {U'\U0010FFFD', kBuiltinRegular, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.c));
        const DrawnGlyph drawn = drawn_glyph(fonts, c.font, c.c);
        ASSERT_NE(drawn.face, nullptr);
        // Faces are compared by address: a built-in glyph must point at the very element of the
        // report's list that was asked for, while a fallback face lives elsewhere.
        EXPECT_EQ(drawn.face == &fonts.faces[c.font], c.builtin);
        EXPECT_EQ(drawn.glyph.glyph != 0, c.mapped);
        if (c.mapped) {
            EXPECT_GT(drawn.glyph.advance, 0);
        }
    }
    // The bold face of a fallback family is taken for bold text when it has one.
    EXPECT_TRUE(drawn_glyph(fonts, kBuiltinBold, U'\u0628').face->bold);
    // Measuring and drawing agree: the width is the sum of the drawn advances,
    // and the glyphs of one face are one stretch.
    LayoutStyle style;
    style.size = 10;
    // Four letters and blanks of Latin, three Arabic letters, a blank and two ideographs: enough
    // to change the face at every script boundary.
    const std::string text = "Pay \u0628\u062A\u062B \u5408\u540C";
    const std::vector<TextGlyph> glyphs = collect_text_glyphs(text, fonts, kBuiltinRegular);
    float em = 0;
    std::size_t stretches = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        em += glyphs[i].advance;
        EXPECT_NE(glyphs[i].glyph, 0u) << i;
        // A stretch starts at the first glyph and wherever the face differs from that of the glyph
        // before it.
        if (i == 0 || glyphs[i].face != glyphs[i - 1].face) ++stretches;
    }
    // Advances are in units of the font size, so the width of the text at 10 points is ten times
    // their sum. If measuring chose other faces than drawing does, lines would be broken at the
    // wrong places.
    EXPECT_FLOAT_EQ(text_width(fonts, style, text), 10 * em);
    EXPECT_EQ(stretches, 4u);  // Latin, Arabic, the blank in the face asked for, CJK
}

// Symbol fonts number their glyphs in their own way, so their characters have to be translated
// before they can be drawn in another face.
TEST(ReportFonts, SymbolFontCharactersBecomeTheirStandardOnes) {
    struct Case {
        const char* family;
        char32_t c;
        char32_t drawn;
    };
    // Word stores such a character either as the bare byte or as the byte plus 0xF000, and both
    // forms must agree: 0xF061 and "a", which is 0x61, both give alpha in Symbol. The family name
    // is matched regardless of case. Characters without an entry, characters that are already
    // standard ones and characters of ordinary fonts come back unchanged.
    const Case cases[] = {
        {"Symbol", U'\uF0B7', U'\u2022'},    {"symbol", U'\uF061', U'\u03B1'},    {"Wingdings", U'\uF0A7', U'\u25AA'},
        {"Wingdings", U'\uF0FC', U'\u2713'}, {"Wingdings", U'\uF0FE', U'\u2611'}, {"Wingdings", U'\uF0D8', U'\u27A2'},
        {"Wingdings", U'\uF001', U'\uF001'}, {"Wingdings", U'\uF0C5', U'\uF0C5'},  // no standard character
        {"Symbol", U'a', U'\u03B1'},     // the old code page's byte: Symbol "a" is alpha
        {"Wingdings", U'u', U'\u25C6'},  // and Wingdings "u" the diamond
        {"Wingdings", U'\u25C6', U'\u25C6'}, {"Calibri", U'\uF0B7', U'\uF0B7'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} U+{:04X}", c.family, static_cast<std::uint32_t>(c.c)));
        EXPECT_EQ(symbol_font_character(c.family, c.c), c.drawn);
    }
}

// Runs arrive in reading order and have to be drawn from left to right, so right-to-left text
// needs both its runs and its letters turned round.
TEST(ReportPage, RightToLeftStretchesAreDrawnInVisualOrder) {
    const auto fonts = test::builtin_fonts();
    ASSERT_TRUE(fonts);
    auto run = [&](std::string text, Rgb colour) {
        LaidRun piece;
        piece.size = 10;
        piece.font = kBuiltinRegular;
        piece.colour = colour;
        piece.text = std::move(text);
        // The width is measured on the text in reading order and kept with the run, which gives
        // the total that the reordered pieces are compared with below.
        piece.width = text_width(*fonts, piece, piece.text);
        return piece;
    };
    const Rgb plain = rgb(0x1B1B1B);
    const Rgb inserted = rgb(0x1F4FBF);
    struct Case {
        const char* name;
        std::vector<LaidRun> runs;
        std::vector<std::string> drawn;  // left to right
    };
    // The first strong letter sets the direction of the line. After "Pay " the Arabic run keeps
    // its place and only its letters are reversed. In a line that begins in Arabic, the runs are
    // reversed as well, and the closing full stop ends up leftmost. Brackets are swapped for their
    // mirror images, so that they still enclose the same letter once the order is turned.
    const Case cases[] = {
        {"Latin only", {run("Pay ", plain), run("now", inserted)}, {"Pay ", "now"}},
        {"Arabic after Latin",
         {run("Pay ", plain), run("\u0627\u0628\u062A", inserted)},
         {"Pay ", "\u062A\u0628\u0627"}},
        {"an Arabic line of two runs",
         {run("\u0627\u0628 ", plain), run("\u062A\u062B", inserted), run(".", plain)},
         {".", "\u062B\u062A", " \u0628\u0627"}},
        {"brackets mirrored", {run("\u0627(\u0628)", plain)}, {"(\u0628)\u0627"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DrawnRun> visual = visual_order(*fonts, c.runs, BaseDirection::FirstStrong);
        std::vector<std::string> drawn;
        float width = 0;
        for (const DrawnRun& piece : visual) {
            drawn.push_back(piece.text);
            width += piece.width;
            // The text of a drawn piece is already in visual order, and the measuring function has
            // to be told so, or it would treat the letters as if they still stood in reading
            // order.
            EXPECT_FLOAT_EQ(piece.width, text_width(*fonts, piece, piece.text, TextOrder::Drawn));
        }
        EXPECT_EQ(drawn, c.drawn);
        float logical = 0;
        for (const LaidRun& piece : c.runs) logical += piece.width;
        // Reordering must not change the length of the line. A small tolerance allows for sums of
        // floats taken in a different order and over different pieces.
        EXPECT_NEAR(width, logical, 0.01);
    }
}

// --- No hidden or phantom change ---

TEST(ReportTrust, AMovedPlaceholderShowsTheWordItGained) {
    // A moved paragraph that also gained a word holds two changes. Reporting just the move would
    // hide the new word from the reader.
    const ComparedPair pair = trust_pair("moved_placeholder");
    std::vector<std::pair<ChangeKind, std::string>> listed;
    for (const RedlineChange& change : pair.redline.summary.changes) listed.emplace_back(change.kind, change.text);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].first, ChangeKind::Move);
    // The inserted text includes its trailing blank, and the insertion is listed after the move
    // that contains it.
    EXPECT_EQ(listed[1], std::pair(ChangeKind::Insertion, std::string("Zephyr90 ")));
    EXPECT_EQ(pair.redline.summary.moves, 1u);
    // The moved-to paragraph, inside its content control, marks the new word
    // as inserted and the rest as moved; the moved-from copy marks no deletion.
    bool inserted = false, moved_to = false, deleted = false;
    for (const BlockChange& change : changed_blocks(pair.entry.preview.stories)) {
        const DisplayParagraph* paragraph = change.target.paragraph();
        // The target of a changed block can also be a table row, for which paragraph() gives null.
        ASSERT_NE(paragraph, nullptr);
        for (const DisplayRun& run : paragraph->runs) {
            // Comparing the whole text of the run shows that the insertion mark covers the new
            // word and nothing beside it.
            inserted = inserted || (run.mark == RevisionMark::Inserted && run.text == "Zephyr90 ");
            moved_to = moved_to || run.mark == RevisionMark::MovedTo;
            deleted = deleted || run.mark == RevisionMark::Deleted;
        }
    }
    EXPECT_TRUE(inserted);
    EXPECT_TRUE(moved_to);
    EXPECT_FALSE(deleted);
}

// Word stores a text box twice, once for current programs and once as a fallback for older ones. A
// difference in the fallback alone is one that no reader of the document sees.
TEST(ReportTrust, ATextBoxWhoseFallbackCopyAloneDiffersIsNoChange) {
    const ComparedPair pair = trust_pair("fallback_text_box");
    // The list of changes and the marks in the preview are separate results, and both have to be
    // empty for the report to show nothing.
    EXPECT_TRUE(pair.redline.summary.changes.empty());
    EXPECT_TRUE(changed_blocks(pair.entry.preview.stories).empty());
    // The box's text is still there, once.
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(pair.entry.preview.stories.front().blocks, paragraphs);
    std::string text;
    for (const DisplayParagraph* paragraph : paragraphs)
        for (const DisplayRun& run : paragraph->runs) text += run.text;
    // The price that is shown must be the 1,200 of the box; finding 1,100 anywhere in the body
    // would mean that text of another copy had got into the report.
    EXPECT_NE(text.find("Price: 1,200 euros a month"), std::string::npos) << text;
    EXPECT_EQ(text.find("1,100"), std::string::npos) << text;
}

// --- Pages that exist, counts that add up ---

// The changes an entry of the list shows, counted as the cover counts them:
// each stretch of changed words of a paragraph (ended by unchanged or moved
// words) once for each kind it holds, and a moved paragraph once.
ChangeCounts entry_counts(const BlockChange& change) {
    std::vector<const DisplayParagraph*> paragraphs;
    // An excerpt, where there is one, is what the list prints, so it is counted in place of the
    // whole block. Otherwise the paragraph itself is counted, or for a table row the paragraphs of
    // all its cells.
    if (change.excerpt) {
        paragraphs.push_back(change.excerpt.get());
    } else if (const DisplayParagraph* paragraph = change.target.paragraph()) {
        paragraphs.push_back(paragraph);
    } else if (const DisplayRow* row = change.target.row()) {
        for (const DisplayCell& cell : row->cells) paragraph_blocks(cell.blocks, paragraphs);
    }
    ChangeCounts counts;
    for (const DisplayParagraph* paragraph : paragraphs) {
        bool inserted = false, deleted = false, formatting = false, moved = false;
        // Adds at most one to each kind, since the flags are booleans, and clears them for the
        // next stretch. Deleted words followed directly by inserted ones thus count as one
        // deletion and one insertion, however many runs they are made of.
        auto end_stretch = [&] {
            counts.insertions += inserted;
            counts.deletions += deleted;
            counts.formatting_changes += formatting;
            inserted = deleted = formatting = false;
        };
        for (const DisplayRun& run : paragraph->runs) {
            if (run.mark == RevisionMark::MovedTo || run.mark == RevisionMark::MovedFrom) {
                // Only the moved-to side counts as a move. Both sides of a move can be listed, and
                // counting the moved-from copy as well would give two for one.
                moved = moved || run.mark == RevisionMark::MovedTo;
                end_stretch();
            } else if (run.mark == RevisionMark::None && !run.formatting_changed) {
                // Unchanged blanks do not end a stretch: two inserted words with a plain space
                // between them are one insertion, while an unchanged word between them makes it
                // two.
                if (!is_blank_text(run.text)) end_stretch();
            } else {
                inserted = inserted || run.mark == RevisionMark::Inserted;
                deleted = deleted || run.mark == RevisionMark::Deleted;
                // A run that is both inserted and reformatted counts as an insertion alone;
                // formatting is counted just for runs without a revision mark.
                formatting = formatting || (run.formatting_changed && run.mark == RevisionMark::None);
            }
        }
        // Closes a stretch that runs to the end of the paragraph, which no unchanged word has
        // ended; without this call its changes would be lost.
        end_stretch();
        counts.moves += moved;
    }
    return counts;
}

TEST(ReportTrust, ListedPagesExistAndTheCoverCountsTheList) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    // The page the list must give for the one change of these pairs.
    const std::map<std::string, std::optional<std::uint32_t>> expected_page = {
        {"columns", 1},  // the last of three columns of the only page
        {"breaks", 2},   // after a page break in a paragraph of its own; a box's break does not count
    };
    TempDir dir;
    for (const char* name : kTrustPairs) {
        SCOPED_TRACE(name);
        const ComparedPair pair = trust_pair(name);
        const DisplayDocument& preview = pair.entry.preview;
        const std::vector<BlockChange> changes = changed_blocks(preview.stories);
        ChangeCounts listed;
        for (const BlockChange& change : changes) {
            // The empty position offers no page from the report's own layout, so any page given
            // here comes from the breaks recorded in the document.
            const std::optional<std::uint32_t> page = listed_change_page(preview, change, ChangePosition{});
            if (page) {
                EXPECT_GE(*page, 1u);
                EXPECT_LE(*page, preview.page_count);
                if (preview.stated_page_count) {
                    EXPECT_LE(*page, *preview.stated_page_count);
                }
            }
            if (auto found = expected_page.find(name); found != expected_page.end()) {
                // Both sides are optional, so a change listed without a page fails here just like
                // one with the wrong page.
                EXPECT_EQ(page, found->second);
            }
            const ChangeCounts entry = entry_counts(change);
            listed.insertions += entry.insertions;
            listed.deletions += entry.deletions;
            listed.moves += entry.moves;
            listed.formatting_changes += entry.formatting_changes;
        }
        const ChangeCounts& counts = pair.entry.counts;
        // The cover's totals were counted by the comparison, the others were recounted above from
        // the marks in the listed paragraphs. Each kind is compared separately, so that a surplus
        // in one cannot hide a gap in another.
        EXPECT_EQ(counts.insertions, listed.insertions);
        EXPECT_EQ(counts.deletions, listed.deletions);
        EXPECT_EQ(counts.moves, listed.moves);
        EXPECT_EQ(counts.formatting_changes, listed.formatting_changes);

        // What the reader sees: the cover names as many changes as the list has.
        const PdfView pdf = report_pdf(pair, dir, name);
        EXPECT_EQ(pdf.check_status, 0) << pdf.check;
        // Changes and changed blocks are different figures, and the cover states both.
        const std::size_t rows = changed_block_count(preview.stories);
        // The wording has to follow the cover exactly, with singular and plural chosen for each
        // figure. With no changes the cover has a shorter form that leaves out the number of
        // changes.
        const std::string cover_changes =
            changes.empty()
                ? std::string("Changes 0 changed paragraphs or rows")
                : fmt::format("Changes {} {} in {} {}", changes.size(), changes.size() == 1 ? "change" : "changes",
                              rows, rows == 1 ? "changed paragraph or row" : "changed paragraphs or rows");
        EXPECT_TRUE(contains(pdf.text, cover_changes)) << cover_changes << "\n" << pdf.text;
        if (!changes.empty()) {
            const std::string list =
                fmt::format("{} {} in document order.", changes.size(), changes.size() == 1 ? "change" : "changes");
            EXPECT_TRUE(contains(pdf.text, list)) << list;
        }
    }
}

TEST(ReportTrust, WordsPagesAreGivenOnlyWhenItsBreaksAgreeWithTheDocumentsOwnCount) {
    // Rendered breaks on three pages of a document that says it has two.
    DisplayDocument preview;
    preview.stories.push_back(Story{"Document", StoryKind::Body, {}});
    // Pages 2 and 3 begin with a rendered break at offset 0, and the paragraph on page 3 is the
    // only one with a mark. The breaks thus give three pages, with the single change on the last
    // of them.
    for (std::uint32_t page = 1; page <= 3; ++page) {
        DisplayParagraph paragraph = test::paragraph("Clause", page == 3 ? RevisionMark::Inserted : RevisionMark::None);
        if (page > 1) paragraph.breaks.push_back(BreakMark{0, BreakKind::RenderedPage, true});
        preview.stories[0].blocks.emplace_back(std::move(paragraph));
    }
    preview.page_count = estimate_pages({}, preview.stories[0].blocks);
    ASSERT_EQ(preview.page_count, 3u);
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    ASSERT_EQ(changes.size(), 1u);
    struct Case {
        std::optional<std::uint32_t> stated;
        std::uint32_t own_page;  // the page of the report's own layout, 0 for none
        std::optional<std::uint32_t> listed;
    };
    // Word's page where its breaks give the count the document states;
    // otherwise, its breaks giving more pages than it says or fewer (pages
    // whose breaks were not recorded), the page of the report's own layout.
    for (const Case& c :
         {Case{std::nullopt, 0, 3}, Case{3, 2, 3}, Case{2, 2, 2}, Case{9, 4, 4}, Case{2, 0, std::nullopt}}) {
        SCOPED_TRACE(c.own_page);
        // Both inputs are set anew for each case, so nothing carries over from one to the next.
        // With 3 pages stated, the breaks agree and page 3 is listed although the own layout says
        // 2. With 2 stated they disagree and the own page counts; if there is none, the change is
        // listed without a page.
        preview.stated_page_count = c.stated;
        ChangePosition position;
        position.document_page = c.own_page;
        EXPECT_EQ(listed_change_page(preview, changes[0], position), c.listed);
    }
}

// --- Notes ---

TEST(ReportTrust, UnchangedNotesAreShownAndTheirMarkersTellFootnotesFromEndnotes) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    // Footnotes are numbered 1, 2, 3 and endnotes i, ii, so that a marker such as [1] or [i] in
    // the text leads to the right list.
    const ComparedPair pair = trust_pair("notes");
    TempDir dir;
    const PdfView whole = report_pdf(pair, dir, "whole");
    for (const char* text : {"The prices[1] are fixed for the term[i].", "The rules[2] apply", "Footnotes",
                             "1 See the schedule of prices.", "2 As amended in 2023.", "3 Working days only.",
                             "Endnotes", "i Defined in clause 1.", "ii Subject to the law of England."}) {
        EXPECT_TRUE(contains(whole.text, text)) << text << "\n" << whole.text;
    }
    // Only the changed paragraphs: the unchanged notes stay out.
    ReportOptions changes_only;
    // The second report is made from the same comparison, so the missing notes can only be due to
    // this option.
    changes_only.changes_only = true;
    const PdfView changed = report_pdf(pair, dir, "changed", changes_only);
    EXPECT_FALSE(contains(changed.text, "See the schedule of prices.")) << changed.text;
}

// --- Layout ---

TEST(ReportTrust, PageBreaksInParagraphsOfTheirOwnStartPages) {
    if (tools_missing()) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    TempDir dir;
    const PdfView pdf = report_pdf(trust_pair("breaks"), dir, "breaks");
    // The texts in the order of the document's pages; the loop below records where each is first
    // found.
    const std::vector<std::string> order = {"Page one: the recitals", "Page two: the parties",
                                            "Page three: signatures"};
    std::vector<std::size_t> pages;
    for (const std::string& text : order) {
        for (std::size_t page = 0; page < pdf.page_texts.size(); ++page) {
            if (contains(pdf.page_texts[page], text)) {
                pages.push_back(page);
                // Stops at the first page with the text, since a report may repeat it later, for
                // instance in its list of changes, and a second hit would upset the count of
                // three.
                break;
            }
        }
    }
    ASSERT_EQ(pages.size(), 3u) << pdf.text;
    // The pages are compared with one another and not with fixed numbers, as pages of the report's
    // own may come before the document's.
    EXPECT_EQ(pages[1], pages[0] + 1);
    EXPECT_EQ(pages[2], pages[1] + 1);
}

// A contents entry is a title, a tab with a dotted leader and a page number. If the indent is not
// taken into account, the number no longer fits and slips to a line of its own.
TEST(ReportTrust, IndentedContentsEntriesKeepTheirLeaderAndPageOnTheLine) {
    const ComparedPair pair = trust_pair("toc");
    ReportFonts fonts = test::fresh_builtin_fonts();
    // The shared pointer is built with an empty owner, so it refers to the preview without keeping
    // it alive. The pair has to outlive the loaded fonts, which hold on to this pointer.
    const DocumentFonts document =
        load_report_fonts(std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &pair.entry.preview), fonts);
    const SectionLayout& section = document.setup.sections.front();
    // Page measures are in twentieths of a point, so dividing by 20 gives the width of the text
    // column in points.
    const float width = static_cast<float>(section.page_width - section.margin_left - section.margin_right) / 20;
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(pair.entry.preview.stories.front().blocks, paragraphs);
    std::size_t entries = 0;
    for (const DisplayParagraph* paragraph : paragraphs) {
        std::string text;
        for (const DisplayRun& run : paragraph->runs) text += run.text;
        // The tab is what tells a contents entry from an ordinary paragraph, such as a heading.
        if (text.find('\t') == std::string::npos) continue;
        SCOPED_TRACE(text);
        ++entries;
        const StyledText styled = layout_paragraph_runs(*paragraph, "\t", false);
        const ParagraphBands bands =
            lay_out_paragraph(document, fonts, *paragraph, styled, ParagraphPiece{0, styled.text.size(), true}, width);
        ASSERT_EQ(bands.lines.size(), 1u);
        // A row of dots runs up to the page number, which ends at the right tab.
        const page_item::Text* dots = nullptr;
        const page_item::Text* number = nullptr;
        for (const PageItem& item : bands.lines[0].items) {
            if (const auto* t = std::get_if<page_item::Text>(&item)) {
                if (t->text.find("....") != std::string::npos) dots = t;
                // Each text item overwrites the one before, so after the loop this is the last
                // item on the line, the page number.
                number = t;
            }
        }
        ASSERT_NE(dots, nullptr);
        ASSERT_NE(number, nullptr);
        LayoutStyle style;
        style.size = number->size;
        style.font = number->font;
        // The right tab stands at 9016 twentieths, which is 450.8 points. The number is aligned by
        // its right end, so its measured width is added to its left edge before comparing.
        EXPECT_NEAR(number->x + text_width(fonts, style, number->text), 9016.0f / 20, 0.5f);
    }
    // Makes sure that the checks above ran; a filter that matched nothing would otherwise let the
    // test pass.
    EXPECT_EQ(entries, 5u);
}

// The columns are measured from the drawn lines, so the check covers the finished pages and not
// just the computed widths.
TEST(ReportTrust, AContinuedTableKeepsItsColumnsOnTheNextPage) {
    const ComparedPair pair = trust_pair("split_table");
    const auto fonts = test::builtin_fonts();
    ASSERT_TRUE(fonts);
    ReportFonts own = test::fresh_builtin_fonts();
    const DocumentFonts document =
        load_report_fonts(std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &pair.entry.preview), own);
    // The faces are handed over only after loading, because loading adds the document's faces to
    // this list and the writer shares it as constant.
    auto shared = std::make_shared<const ReportFonts>(std::move(own));
    ReportWriter writer = make_report_writer(shared);
    const ComparisonView view = build_view_model(pair.entry.preview, {}, true);
    render_redline_pages(writer, document, view, nullptr, ReportOptions{});
    ASSERT_GE(writer.pages.size(), 2u);
    // The left and right edges of the grid's vertical lines on each page.
    std::vector<std::pair<float, float>> edges;
    for (const ReportPage& page : writer.pages) {
        // The starting values lie beyond any page, so the first vertical line replaces both. A
        // page without one keeps right below left and is left out further down.
        float left = 1e9f, right = -1e9f;
        for (const PageItem& item : page.items) {
            if (const auto* line = std::get_if<page_item::Line>(&item); line && line->x1 == line->x2) {
                left = std::min(left, line->x1);
                right = std::max(right, line->x1);
            }
        }
        // A page needs two vertical lines at different positions to count as part of the table,
        // which leaves out pages that show only text.
        if (right > left) edges.emplace_back(left, right);
    }
    // Two pages with a grid are required, or there would be no continuation to compare with the
    // first part.
    ASSERT_GE(edges.size(), 2u);
    for (std::size_t page = 1; page < edges.size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_FLOAT_EQ(edges[page].first, edges[0].first);
        EXPECT_FLOAT_EQ(edges[page].second, edges[0].second);
    }
}

// Printers cannot reach the edge of the sheet. A number with a note beside it is widest, and it
// must be kept in even when the text begins close to the edge.
TEST(ReportTrust, ChangeNumbersStayInsideThePrintableArea) {
    const auto fonts = test::builtin_fonts();
    ASSERT_TRUE(fonts);
    // From an ordinary margin down to 20 points, where the text itself begins just 2 points inside
    // the limit of 18 and leaves no room for a label on its left.
    for (const float left : {76.0f, 36.0f, 20.0f}) {
        SCOPED_TRACE(left);
        ReportWriter writer = make_report_writer(fonts);
        start_page(writer);
        writer.left = left;
        // The note belongs to the change at index 0, the one labelled below, and makes the label
        // longer than a bare number.
        writer.change_notes = {std::string("since v3")};
        change_number_label(writer, 0, 12, 100, rgb(0x1F4FBF));
        for (const auto& text : test::items_of<page_item::Text>(writer)) EXPECT_GE(text.x, 18.0f) << text.text;
    }
}

// The redline pages of a trust pair, drawn in the installed faces.
ReportWriter redline_of(const ComparedPair& pair) {
    // Loading has to come before the faces are moved into the shared list. The loaded fonts refer
    // to the pair's preview without owning it, which is enough here because they are used only
    // until the pages are drawn.
    ReportFonts own = test::fresh_builtin_fonts();
    const DocumentFonts document =
        load_report_fonts(std::shared_ptr<const DisplayDocument>(std::shared_ptr<void>(), &pair.entry.preview), own);
    auto shared = std::make_shared<const ReportFonts>(std::move(own));
    ReportWriter writer = make_report_writer(shared);
    const ComparisonView view = build_view_model(pair.entry.preview, {}, true);
    render_redline_pages(writer, document, view, nullptr, ReportOptions{});
    return writer;
}

TEST(ReportTrust, ChangeMarksStandOutsideATableIndentedIntoTheMargin) {
    const ReportWriter writer = redline_of(trust_pair("margin_table"));
    // The table's extent is taken from all lines drawn on the pages; the start values are beyond
    // any page, so the first line sets both.
    float table_left = 1e9f, table_right = -1e9f;
    for (const auto& line : test::items_of<page_item::Line>(writer)) {
        table_left = std::min({table_left, line.x1, line.x2});
        table_right = std::max({table_right, line.x1, line.x2});
    }
    ASSERT_LT(table_left, 72.0f - 30);  // the table reaches well into the inch of margin
    const auto fonts = test::builtin_fonts();
    ASSERT_TRUE(fonts);
    std::size_t numbers = 0, bars = 0;
    for (const auto& text : test::items_of<page_item::Text>(writer)) {
        // The change number has no marker of its own among the text items, so it is recognised by
        // its text and its size of 7.5 points; a "1" in the document's text has another size.
        if (text.text != "1" || text.size != 7.5f) continue;
        ++numbers;
        LayoutStyle style;
        style.size = text.size;
        style.font = text.font;
        const float end = text.x + text_width(*fonts, style, text.text);
        EXPECT_TRUE(end <= table_left || text.x >= table_right) << text.x;  // never inside the table
        EXPECT_GE(text.x, 18.0f);
    }
    for (const auto& shape : test::items_of<page_item::FilledShape>(writer)) {
        // The change bars are picked out by their width of 2.5 points, which tells them from cell
        // shading and highlights.
        if (shape.width != 2.5f) continue;
        ++bars;
        EXPECT_TRUE(shape.x + shape.width <= table_left || shape.x >= table_right) << shape.x;
    }
    // Without these counts the loops above would also pass if no mark had been drawn at all. One
    // change has one number, but its bar may be drawn in several pieces.
    EXPECT_EQ(numbers, 1u);
    EXPECT_GE(bars, 1u);
}

TEST(ReportTrust, TheReformattedMarkIsAFrameAndTheDocumentsHighlightsStay) {
    // The marks for formatting must not look like the document's own colouring, so both are
    // counted on the drawn pages: filled shapes for highlights, outlined ones for the frame.
    const ReportWriter writer = redline_of(trust_pair("highlight"));
    std::size_t yellow = 0;
    for (const auto& shape : test::items_of<page_item::FilledShape>(writer))
        if (shape.colour == rgb(0xFFFF00)) ++yellow;
    EXPECT_EQ(yellow, 2u);  // the two placeholders, as the document highlights them
    std::size_t frames = 0;
    for (const auto& frame : test::items_of<page_item::OutlinedShape>(writer))
        if (frame.colour == kReformattedFrame) ++frames;
    EXPECT_EQ(frames, 1u);  // round the word made bold, and nothing else
}

// The number and bar of a change normally stand in the left margin and move to the right one if
// the text or table leaves too little room.
TEST(ReportTrust, MarginMarksGoWhereTheMarginHasRoom) {
    struct Case {
        float left, right, page_width, number;
        bool right_side;
        float bar_x;
    } cases[] = {
        {72, 523, 595, 8, false, 60},     // the usual left margin
        {31, 523, 595, 8, true, 532.5f},  // a table in the left margin: the right margin
        {31, 590, 595, 8, false, 19},     // no room on either side: the left, clear of the page's edge
        {10, 590, 595, 8, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // On the left the bar starts 12 points before the content: 72 - 12 = 60 and 31 - 12 = 19.
        // On the right it starts 9.5 points after it: 523 + 9.5 = 532.5. The gap is the same on
        // both sides, since 12 less the bar's width of 2.5 is 9.5. In the last case 10 - 12 would
        // lie off the page, so the bar is held at 2.
        const MarginMarks marks = margin_marks(c.left, c.right, c.page_width, c.number);
        EXPECT_EQ(marks.right_side, c.right_side);
        EXPECT_FLOAT_EQ(marks.bar_x, c.bar_x);
    }
}

}  // namespace
}  // namespace vantorel
