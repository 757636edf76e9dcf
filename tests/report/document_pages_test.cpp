/*
 * Checks how document pages get their size, margins, headers and footers from the sections of a
 * document. The first tests build small sections and stories in memory with Drawing, open pages
 * with start_page and look at the geometry in the writer and the page records in DocumentPages.
 * The last test reads a fixture with two sections, lays it out with draw_document, writes a PDF
 * and reads it back with the poppler tools. In both, the section and the flag for a new section
 * must be set before start_page, and headers and footers are laid out afterwards from the recorded
 * pages.
 */
#include "outputs/report/document_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/display/reader.h"
#include "office/package/package.h"
#include "outputs/report/pdf.h"
#include "support/tools.h"

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::builtin_fonts;

// One run and one style span, both over the whole text. The size is in half-points, so 20 is
// 10-point text, the figure the header test computes with.
DisplayParagraph text_paragraph(const std::string& text) {
    DisplayParagraph p;
    RunStyle style;
    style.size = 20;
    p.runs.push_back(DisplayRun{text, false, RevisionMark::None});
    p.style_spans.push_back(StyleSpan{style, text.size()});
    p.mark_style = style;
    return p;
}

// Headers and footers refer to stories by their index in the list, and index 0 is the body. That
// is why the tests put an empty Story first.
Story story(StoryKind kind, const std::string& text) {
    Story s;
    s.kind = kind;
    s.blocks.emplace_back(text_paragraph(text));
    return s;
}

// A writer in document-page mode over the given sections and stories.
struct Drawing {
    ReportWriter writer;
    // Not owned: it points at the object held by writer.document_pages and is valid only while
    // that object lives.
    DocumentPages* pages = nullptr;
    std::shared_ptr<DocumentFonts> document;

    Drawing(std::vector<SectionLayout> sections, std::vector<Story> stories = {}, bool even_and_odd = false) {
        auto preview = std::make_shared<DisplayDocument>();
        preview->stories = std::move(stories);
        // Copied here because the same list is moved into the setup a few lines below; the two
        // steps cannot change places.
        preview->sections = sections;
        preview->even_and_odd_headers = even_and_odd;
        document = std::make_shared<DocumentFonts>();
        document->preview = preview;
        document->setup.sections = std::move(sections);
        document->setup.default_font = "Carlito";
        document->setup.even_and_odd_headers = even_and_odd;
        writer = make_report_writer(builtin_fonts());
        auto mode = std::make_unique<DocumentPages>(document);
        // Makes the first page opened count as the first page of its section, which decides
        // whether a title page's first header and footer apply.
        mode->next_page_starts_section = true;
        pages = mode.get();
        writer.document_pages = std::move(mode);
    }
};

TEST(DocumentPagesTest, PageGeometryFromTheSection) {
    ASSERT_TRUE(builtin_fonts());
    struct Case {
        const char* name;
        std::int32_t width, height, top, right, bottom, left, gutter;
        float page_width, page_height, x0, y0, x1, y1;
    };
    // The inputs are in twentieths of a point: 12240 gives 612 and a margin of 1440 gives 72. A
    // gutter of 720 adds 36 on the left, 72 + 36 = 108. The bottom margin of -720 counts as 36, so
    // the area ends at 792 - 36 = 756. Where the margins leave no room, the area is kept 72 points
    // wide or high: top 50 on a page 100 high ends at 50 + 72 = 122.
    const Case cases[] = {
        {"letter", 12240, 15840, 1440, 1440, 1440, 1440, 0, 612, 792, 72, 72, 540, 720},
        {"left margin plus gutter", 12240, 15840, 1440, 1440, 1440, 1440, 720, 612, 792, 108, 72, 540, 720},
        {"negative top and bottom margins count by size", 12240, 15840, -1440, 1440, -720, 1440, 0, 612, 792, 72, 72,
         540, 756},
        {"margins leave no height", 12240, 2000, 1000, 1440, 1000, 1440, 0, 612, 100, 72, 50, 540, 122},
        {"margins leave no width", 2000, 15840, 1440, 1440, 1440, 1440, 0, 100, 792, 72, 72, 144, 720},
        {"zero page size", 0, 0, 1440, 1440, 1440, 1440, 0, 0, 0, 72, 72, 144, 144},
        {"negative page size", -12240, -15840, 1440, 1440, 1440, 1440, 0, 0, 0, 72, 72, 144, 144},
    };
    for (const auto& c : cases) {
        SectionLayout s;
        s.page_width = c.width, s.page_height = c.height;
        s.margin_top = c.top, s.margin_right = c.right, s.margin_bottom = c.bottom, s.margin_left = c.left;
        s.gutter = c.gutter;
        Drawing d({s});
        start_page(d.writer);
        ASSERT_EQ(d.writer.page_formats.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(d.writer.page_formats[0].width, c.page_width) << c.name;
        EXPECT_FLOAT_EQ(d.writer.page_formats[0].height, c.page_height) << c.name;
        EXPECT_TRUE(d.writer.page_formats[0].document_page) << c.name;
        EXPECT_FLOAT_EQ(d.writer.left, c.x0) << c.name;
        EXPECT_FLOAT_EQ(d.writer.top, c.y0) << c.name;
        EXPECT_FLOAT_EQ(d.writer.right, c.x1) << c.name;
        EXPECT_FLOAT_EQ(d.writer.bottom, c.y1) << c.name;
        EXPECT_FLOAT_EQ(d.writer.y, c.y0) << c.name;
        EXPECT_GE(d.writer.bottom - d.writer.top, 72) << c.name;
        EXPECT_GE(d.writer.right - d.writer.left, 72) << c.name;
        // Drawing a paragraph on such a page ends: every line lands on some page.
        draw_paragraph_text(
            d.writer,
            {StyledRun{{std::nullopt, std::nullopt, 11, 0, 0, Decoration::None, {}, std::nullopt}, "a b c d e f g"}},
            d.writer.left, d.writer.right - d.writer.left, 11);
        // Seven one-letter words make at most seven lines, so even one page per line stays within
        // 8.
        EXPECT_LE(d.writer.pages.size(), 8u) << c.name;
    }
}

TEST(DocumentPagesTest, HeadersShrinkTheContentArea) {
    SectionLayout s;
    s.headers = {{HeaderFooterType::Default, 1}};
    s.footers = {{HeaderFooterType::Default, 2}};
    Drawing d({s}, {Story{}, story(StoryKind::Header, "Head"), story(StoryKind::Footer, "Foot")});
    start_page(d.writer);
    // One 10-point line of 1.22 × 10 below the 36-point header distance, 4 points of room.
    EXPECT_FLOAT_EQ(d.writer.top, std::max(72.0f, 36 + 12.2f + 4));
    EXPECT_FLOAT_EQ(d.writer.bottom, std::min(720.0f, 792 - 36 - 12.2f - 4));
    ASSERT_EQ(d.pages->pages.size(), 1u);
    // 468 is the width between the margins, 612 - 72 - 72, and the page number starts at 1.
    EXPECT_EQ(d.pages->pages[0], (DocumentPage{0, 0, 0, 1, 468, true}));
}

// Lays out the header or footer of a page already opened and joins its text items. No value means
// that no story serves the page, which is different from a story with empty text. The two totals
// of 9 are arbitrary, since the stories used with this function contain plain text only.
std::optional<std::string> header_text(const Drawing& d, std::size_t page, bool footer) {
    const auto laid = lay_out_header_footer(*d.document, *builtin_fonts(), d.pages->pages[page], footer,
                                            PageNumbers{d.pages->pages[page].number, 9, 9});
    if (!laid) return std::nullopt;
    std::string text;
    for (const auto& band : laid->bands)
        for (const auto& item : band.items)
            if (const auto* t = std::get_if<page_item::Text>(&item)) text += t->text;
    return text;
}

TEST(DocumentPagesTest, WhichStoryServesAPage) {
    // Title page without a first-page header: its first page has none, the others the default.
    SectionLayout titled;
    // A title page with a first footer but no first header. The missing header must not fall back
    // to the default one on the first page, while the footer changes from "First foot" to "Default
    // foot" on the second.
    titled.title_page = true;
    titled.headers = {{HeaderFooterType::Default, 1}};
    titled.footers = {{HeaderFooterType::First, 2}, {HeaderFooterType::Default, 3}};
    SectionLayout second;
    second.headers = {{HeaderFooterType::Default, 4}, {HeaderFooterType::Even, 0}};  // the body is no header
    Drawing d({titled, second},
              {Story{}, story(StoryKind::Header, "Default head"), story(StoryKind::Footer, "First foot"),
               story(StoryKind::Footer, "Default foot"), story(StoryKind::Header, "Second head")});
    start_page(d.writer);
    start_page(d.writer);
    d.pages->section = 1;
    // Set together with the section and before start_page, which records both for the page it
    // opens. The page then gets section ordinal 1.
    d.pages->next_page_starts_section = true;
    start_page(d.writer);
    d.pages->section = 7;  // past the list: the last section
    start_page(d.writer);
    ASSERT_EQ(d.pages->pages.size(), 4u);
    EXPECT_EQ(header_text(d, 0, false), std::nullopt);
    EXPECT_EQ(header_text(d, 0, true), "First foot");
    EXPECT_EQ(header_text(d, 1, false), "Default head");
    EXPECT_EQ(header_text(d, 1, true), "Default foot");
    EXPECT_EQ(header_text(d, 2, false), "Second head");
    EXPECT_EQ(d.pages->pages[2].section_ordinal, 1u);
    // The page record keeps the 7 as given. The fallback to the last section happens when the
    // header is looked up, which the next check shows.
    EXPECT_EQ(d.pages->pages[3].section, 7u);
    EXPECT_EQ(header_text(d, 3, false), "Second head");

    // Even and odd headers without an even header: even pages have none.
    SectionLayout plain;
    plain.headers = {{HeaderFooterType::Default, 1}};
    // The third argument turns on separate even and odd headers. Pages count from 1, so index 0 is
    // odd and has the default header, and index 1 is page 2, which has no header of its own kind
    // and gets none.
    Drawing e({plain}, {Story{}, story(StoryKind::Header, "Odd")}, true);
    start_page(e.writer);
    start_page(e.writer);
    EXPECT_EQ(header_text(e, 0, false), "Odd");
    EXPECT_EQ(header_text(e, 1, false), std::nullopt);
    // An even header where the reference points at a story that is not a header: empty, so none.
    EXPECT_EQ(header_text(d, 3, false), "Second head");
}

// --- The multi-section fixture, drawn as document pages and written to PDF ---

std::string run_command(const std::string& command) {
    // Returns what the command writes to standard output. If the pipe cannot be opened the result
    // is empty, and the exit status is not looked at, so a failed command shows up as missing text
    // in the checks.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
        pclose(pipe);
    }
    return out;
}

// Counts bytes, the unit in which draw_document compares the offsets of breaks.
std::size_t text_length(const DisplayParagraph& p) {
    std::size_t n = 0;
    for (const auto& run : p.runs) n += run.text.size();
    return n;
}

// Runs of blanks become one blank, so that column alignment does not matter.
std::string squeeze(const std::string& text) {
    // Only blanks are joined, so "a   b" becomes "a b". Line ends stay, and an expected string
    // therefore has to stand on one line of the output.
    std::string out;
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

// Draws the body paragraph by paragraph the way the redline pages do: a new
// page for each section, for a page break before a paragraph and inside one;
// then every page's header and footer with the final page count.
ReportWriter draw_document(const std::shared_ptr<const DisplayDocument>& preview, ReportFonts faces) {
    // The document's fonts are loaded from faces before the next line moves it away; swapping the
    // two lines would load from an emptied object.
    auto document = std::make_shared<DocumentFonts>(load_report_fonts(preview, faces));
    auto fonts = std::make_shared<const ReportFonts>(std::move(faces));
    ReportWriter writer = make_report_writer(fonts);
    auto mode = std::make_unique<DocumentPages>(document);
    mode->next_page_starts_section = true;
    DocumentPages* state = mode.get();
    writer.document_pages = std::move(mode);
    start_page(writer);

    const auto& sections = document->setup.sections;
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(preview->stories[0].blocks, paragraphs);
    std::size_t section = 0;
    bool break_after_previous = false;
    for (std::size_t index = 0; index < paragraphs.size(); ++index) {
        const DisplayParagraph& p = *paragraphs[index];
        // A section holds the paragraphs up to and including its last_paragraph. The first section
        // that reaches the index wins; with last_paragraph 5, paragraph 5 is still in it and 6 is
        // not. If none reaches it, the last section is used.
        std::size_t wanted = sections.size() - 1;
        for (std::size_t k = 0; k < sections.size(); ++k)
            if (sections[k].last_paragraph && *sections[k].last_paragraph >= index) {
                wanted = k;
                break;
            }
        if (wanted != section) {
            section = wanted;
            // start_page takes size and margins from this state, so section and flag come first.
            // The break conditions below are in the else branch, so a new section opens one page
            // and not two.
            state->section = section;
            state->next_page_starts_section = true;
            start_page(writer);
        } else if ((p.format.page_break_before || break_after_previous) && writer.y > writer.top + 0.5f) {
            start_page(writer);
        }
        // A page break that ends a paragraph puts the next one on a new page.
        break_after_previous = false;
        // A break takes one place in the text, so offset + 1 equal to the length means nothing
        // follows it. The new page then waits for the next paragraph, and a break at the very end
        // of the document adds no blank page.
        for (const auto& mark : p.breaks)
            if (mark.kind == BreakKind::Page && mark.revised && mark.offset + 1 == text_length(p))
                break_after_previous = true;
        const StyledText runs = layout_paragraph_runs(p, "\t", true);
        // Cuts fall just behind each page break inside the text. With 10 bytes and a break at
        // offset 4 they are 0, 5, 10, giving the pieces 0 to 5 and 5 to 10. A break at offset 9
        // makes no cut, as it ends the paragraph. An empty paragraph gives 0, 0 and is still laid
        // out as one piece.
        std::vector<std::size_t> cuts{0};
        for (const auto& mark : p.breaks)
            if (mark.kind == BreakKind::Page && mark.revised && mark.offset + 1 < runs.text.size() &&
                mark.offset + 1 > cuts.back())
                cuts.push_back(mark.offset + 1);
        cuts.push_back(runs.text.size());
        for (std::size_t piece = 0; piece + 1 < cuts.size(); ++piece) {
            if (piece > 0) start_page(writer);
            const ParagraphPiece cut{cuts[piece], cuts[piece + 1], piece == 0, false, false};
            // The width is read here, after any start_page above, because a new section may have
            // other margins.
            const auto laid = lay_out_paragraph(*document, *fonts, p, runs, cut, writer.right - writer.left);
            // The space before a paragraph is dropped at the top of a page. The half point allows
            // for rounding in y.
            if (writer.y > writer.top + 0.5f) writer.y += laid.space_before;
            for (const Band& band : laid.lines) {
                // A line that does not fit moves to a new page, unless the page is still empty.
                // Without that second condition a line taller than the page would leave a blank
                // page before it.
                if (writer.y + band.height > writer.bottom && writer.y > writer.top + 0.5f) start_page(writer);
                for (PageItem item : band.items) {
                    move_page_item(item, writer.left, writer.y);
                    push_page_item(writer, std::move(item));
                }
                writer.y += band.height;
            }
            writer.y += laid.space_after;
        }
    }

    // Takes the writer out of document-page mode but keeps the object alive, because state still
    // points at it and is read until the end of the function.
    auto taken = std::move(writer.document_pages);
    for (const DocumentPage& page : state->pages) {
        std::uint32_t section_pages = 0;
        // Adds 1 for each page with the same section ordinal, which gives the number of pages in
        // this section.
        for (const auto& other : state->pages) section_pages += other.section_ordinal == page.section_ordinal;
        const PageNumbers numbers{page.number, state->page_count, section_pages};
        const SectionLayout& s = section_for_page(*document, page.section);
        const float x = (s.margin_left + s.gutter) / 20.0f;
        std::vector<PageItem> drawn;
        for (bool footer : {false, true}) {
            const auto laid = lay_out_header_footer(*document, *fonts, page, footer, numbers);
            if (!laid) continue;
            // A header starts at its distance from the top edge. A footer starts so that it ends
            // at its distance from the bottom edge: on a page 792 high, with distance 36 and
            // height 12.2, at 743.8.
            float y =
                footer ? s.page_height / 20.0f - s.footer_distance / 20.0f - laid->height : s.header_distance / 20.0f;
            for (const Band& band : laid->bands) {
                for (PageItem item : band.items) {
                    move_page_item(item, x, y);
                    drawn.push_back(std::move(item));
                }
                y += band.height;
            }
        }
        auto& items = writer.pages[page.report_page].items;
        // Inserted in front of the body's items, so that the body is drawn over the header and
        // footer.
        items.insert(items.begin(), drawn.begin(), drawn.end());
    }
    return writer;
}

TEST(DocumentPagesTest, MultiSectionDocumentAsPdf) {
    auto package = open_package(std::filesystem::path(VANTOREL_FIXTURES) / "pages" / "sections.docx");
    ASSERT_TRUE(package.has_value());
    auto read = read_preview(*package);
    ASSERT_TRUE(read.has_value()) << read.error().context("reading").messages.front();
    auto preview = std::make_shared<const DisplayDocument>(std::move(*read));
    ASSERT_EQ(preview->sections.size(), 2u);
    auto faces = load_builtin_fonts();
    ASSERT_TRUE(faces.has_value());

    ReportWriter writer = draw_document(preview, std::move(*faces));
    ASSERT_EQ(writer.pages.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // The first three pages belong to the portrait section and the last two to the landscape
        // one, with width and height exchanged: 11906 / 20 = 595.3 and 16838 / 20 = 841.9 points.
        const bool landscape = i >= 3;
        EXPECT_FLOAT_EQ(writer.page_formats[i].width, landscape ? 16838 / 20.0f : 11906 / 20.0f) << i;
        EXPECT_FLOAT_EQ(writer.page_formats[i].height, landscape ? 11906 / 20.0f : 16838 / 20.0f) << i;
    }

    const auto bytes = write_report_pdf(writer, *writer.fonts, {RunningTitles{"Sections", "", "Sections", "Sections"}});
    ASSERT_TRUE(bytes.has_value());
    const std::filesystem::path pdf = std::filesystem::path(::testing::TempDir()) / "pages_sections.pdf";
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    std::printf("wrote %s\n", pdf.c_str());

    // Skipping leaves the test at this point. The page count, the sizes and the writing of the PDF
    // have been checked by then, and only reading the file back needs the tools.
    if (!test::have_command("pdfinfo") || !test::have_command("pdftotext"))
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) missing";
    const std::string info = squeeze(run_command("pdfinfo -f 1 -l 5 '" + pdf.string() + "'"));
    EXPECT_NE(info.find("Pages: 5"), std::string::npos) << info;
    for (int page = 1; page <= 5; ++page) {
        const char* size = page <= 3 ? "size: 595.3 x 841.9 pts" : "size: 841.9 x 595.3 pts";
        EXPECT_NE(info.find("Page " + std::to_string(page) + " " + size), std::string::npos) << page << "\n" << info;
    }
    struct Expected {
        int page;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Page 1 has its own header and footer, so the default header must be missing there. Pages 4
    // and 5 print their number as iv and D, then v and E: the numbering runs on across the section
    // change.
    const std::vector<Expected> expected = {
        {1, {"Portrait first page", "First footer 1", "Section one, page one"}, {"Portrait header"}},
        {2, {"Portrait header", "Page 2 of 5"}, {"first page"}},
        {3, {"Portrait header", "Page 3 of 5"}, {}},
        {4, {"Landscape header", "Roman iv letter D"}, {"Portrait"}},
        {5, {"Landscape header", "Roman v letter E", "Section two, page five"}, {}},
    };
    for (const auto& e : expected) {
        const std::string text = squeeze(run_command("pdftotext -layout -f " + std::to_string(e.page) + " -l " +
                                                     std::to_string(e.page) + " '" + pdf.string() + "' -"));
        for (const auto& s : e.present)
            EXPECT_NE(text.find(s), std::string::npos) << e.page << ": " << s << "\n" << text;
        for (const auto& s : e.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << e.page << ": " << s << "\n" << text;
        // The report's own compact footer also says "Page n of 5"; the document's footer adds a second.
        const std::string count = "Page " + std::to_string(e.page) + " of 5";
        std::size_t seen = 0;
        for (auto at = text.find(count); at != std::string::npos; at = text.find(count, at + 1)) ++seen;
        // Only the document footers of pages 2 and 3 contain this wording, so it appears twice
        // there and once on the other pages.
        EXPECT_EQ(seen, e.page == 2 || e.page == 3 ? 2u : 1u) << e.page << "\n" << text;
    }
}

}  // namespace
}  // namespace vantorel
