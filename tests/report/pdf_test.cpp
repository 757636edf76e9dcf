/*
 * Writes a five-page sample report as PDF and examines the file with qpdf and poppler's
 * command-line tools, then calls the helpers for parts, outlines, headers, shapes and glyphs
 * directly. `sample_report` builds the writer together with its fonts, `write_sample` turns them
 * into bytes, and `save` puts those on disk for the tools. The number of pages per part is varied
 * so that a file joined from parts can be held against one written whole. Checks that need a tool
 * are skipped where it is not installed. Page numbers count from 0 in the writer and from 1 in
 * what the tools print.
 */
#include "outputs/report/pdf.h"

#include <cairo.h>
#include <fmt/format.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <tuple>

// libjpeg's header needs <cstdio> first.
#include <jpeglib.h>

#include "outputs/report/pdf_join.h"
#include "support/tools.h"

namespace vantorel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

// --- small images made here ---

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    // cairo may deliver one image in several calls, so the data is appended; a status other than
    // success would stop the writing.
    static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

SharedBytes make_png(int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.1, 0.6, 0.2);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto bytes = std::make_shared<Bytes>();
    cairo_surface_write_to_png_stream(surface, append_png, bytes.get());
    cairo_surface_destroy(surface);
    return bytes;
}

SharedBytes make_jpeg(int w, int h, bool cmyk) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard handler ends the process on a fatal error, so the calls below need no checks of
    // their own.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one itself and enlarges it as needed. It belongs to the
    // caller afterwards, which is why it is copied and freed at the end.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults are derived from the input colour space, so that must be set before this call,
    // and settings must be complete before compression starts.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // CMYK as Adobe writes it (inverted: 255 is no ink), a light cyan; RGB a red.
    std::vector<unsigned char> row(static_cast<std::size_t>(w * info.input_components), cmyk ? 255 : 0);
    // Steps from pixel to pixel and changes the first component alone, giving 200, 0, 0 for RGB
    // and 55, 255, 255, 255 for CMYK.
    for (std::size_t i = 0; i < row.size(); i += static_cast<std::size_t>(info.input_components))
        row[i] = cmyk ? 55 : 200;
    // libjpeg advances next_scanline itself as it takes rows; the same row buffer serves for the
    // full height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    auto bytes = std::make_shared<Bytes>(out, out + size);
    free(out);
    return bytes;
}

// giflib takes a result other than the full length for a failed write.
int append_gif(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

SharedBytes make_gif(int w, int h) {
    auto bytes = std::make_shared<Bytes>();
    int error = 0;
    // The first argument comes back as `UserData` in append_gif, so the byte vector must outlive
    // the file handle.
    GifFileType* gif = EGifOpen(bytes.get(), append_gif, &error);
    const GifColorType colours[2] = {{200, 30, 30}, {30, 30, 200}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, w, h, 1, 0, map);
    // Without a colour map of its own the image uses the one given for the screen.
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    std::vector<GifPixelType> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        // Makes a chequerboard of 4 by 4 squares: at x 5, y 2 the sum is 1 + 0, so colour 1, the
        // blue; at x 5, y 6 it is 1 + 1, so colour 0, the red.
        for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((x / 4 + y / 4) % 2);
        EGifPutLine(gif, row.data(), w);
    }
    EGifCloseFile(gif, &error);
    // giflib keeps a copy of the map, so the one made here has to be freed separately.
    GifFreeMapObject(map);
    return bytes;
}

// --- the tools a reader of the PDF would use ---

// A tool's standard and error output together.
test::CommandOutput run_with_errors(const std::string& command) { return test::run_command(command + " 2>&1"); }

// The process id in the directory name keeps test processes running side by side apart. Within one
// process a repeated name overwrites the earlier file, so files to be compared need different
// names.
std::string save(const Bytes& pdf, const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("vantorel-pdf-test-{}", getpid());
    std::filesystem::create_directories(dir);
    const auto path = (dir / name).string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    return path;
}

// Gives a new set on each call, not const because sample_report hands it to report_face_for.
// Threads writing samples at once therefore have a set each.
std::shared_ptr<ReportFonts> fresh_shared_fonts() {
    auto loaded = load_builtin_fonts();
    EXPECT_TRUE(loaded);
    return std::make_shared<ReportFonts>(std::move(*loaded));
}

StyledRun styled_in_face(std::string text, float size = 11, std::uint16_t font = 0) {
    StyledRun run;
    run.text = std::move(text);
    run.size = size;
    run.font = font;
    run.colour = kTextColour;
    return run;
}

// Items name their font by its index, so the writer and the fonts it was built with travel
// together and are passed to write_report_pdf as a pair.
struct Sample {
    std::shared_ptr<ReportFonts> fonts;
    ReportWriter writer;
    std::vector<std::string> extra_texts;  // drawn in installed faces, when there are any
};

// Five pages: a cover with every kind of item and a link forward, two
// sections, an appendix linking back, and a page in a document's own size.
Sample sample_report() {
    Sample s;
    s.fonts = fresh_shared_fonts();
    const std::vector<std::pair<std::string, std::string>> installed = {
        {"DejaVu Sans", "Ελληνικά και кириллица в DejaVu"},
        {"Noto Sans CJK SC", "中文文本"},
        {"WenQuanYi Zen Hei", "中文文本"},
        {"Droid Sans Fallback", "中文文本"},
    };
    std::vector<StyledRun> extra;
    for (const auto& [family, text] : installed) {
        const std::uint16_t face = report_face_for(*s.fonts, family, false, false);
        // An index below 3 is taken to mean that the family is not installed. Its text is then
        // neither drawn nor looked for later, so the test also runs on machines without these
        // fonts.
        if (face < 3) continue;
        // The drawn run ends in a blank to keep it apart from its neighbour; the stored text has
        // none, since it is searched for as it stands.
        extra.push_back(styled_in_face(text + " ", 11, face));
        s.extra_texts.push_back(text);
    }
    s.writer = make_report_writer(s.fonts);
    ReportWriter& w = s.writer;
    draw_heading(w, "Cover", 20, 0);
    draw_paragraph_text(
        w, {styled_in_face("Greek Ωμέγα and Cyrillic Привет in Carlito. "), styled_in_face("Bold words.", 11, 1)},
        w.left, w.right - w.left, 11, rgb(0x1F4FBF));
    if (!extra.empty()) draw_paragraph_text(w, extra, w.left, w.right - w.left, 11);
    push_page_item(w, page_item::Icon{400, 74, 48});
    push_page_item(w, page_item::CheckMark{76, 200, 12, rgb(0x2E7D32)});
    push_page_item(w, page_item::FilledShape{100, 200, 120, 40, 8, rgb(0xECF1FC)});
    push_page_item(w, page_item::OutlinedShape{100, 200, 120, 40, 8, rgb(0x0067C0)});
    push_page_item(w, page_item::Line{76, 260, 537.28f, 260, 1, rgb(0xB3261E)});
    // The second field is the number of bytes to read. The picture is made twice, which works
    // because equal arguments give the same length.
    push_page_item(w, page_item::Image{make_png(40, 30), make_png(40, 30)->size(), ImageFormat::Png, 76, 300, 80, 60});
    auto jpeg = make_jpeg(32, 32, false);
    push_page_item(w, page_item::Image{jpeg, jpeg->size(), ImageFormat::Jpeg, 170, 300, 60, 60});
    auto cmyk = make_jpeg(16, 16, true);
    push_page_item(w, page_item::Image{cmyk, cmyk->size(), ImageFormat::Jpeg, 240, 300, 60, 60});
    auto gif = make_gif(24, 24);
    push_page_item(w, page_item::Image{gif, gif->size(), ImageFormat::Gif, 310, 300, 60, 60});
    push_page_item(w, page_item::Image{gif, gif->size(), ImageFormat::Gif, 380, 300, 0, 60});  // no size: left out
    // The target comes first, as page 3 counted from 0 and y 74. That page does not exist yet when
    // the link is pushed, so targets can be judged only when the report is written.
    push_page_item(w, page_item::LinkArea{3, 74, 76, 400, 200, 20});                           // forward
    push_page_item(w, page_item::LinkArea{5, 74, 76, 430, 200, 20});                           // past the end: dropped
    start_page(w);
    draw_heading(w, "Section A", 14, 1);
    start_page(w);
    draw_heading(w, "Section B", 14, 1);
    draw_heading(w, "Detail", 12, 2);
    start_page(w);
    draw_heading(w, "Appendix", 16, 0);
    w.y += 100;
    // Level 2 straight below a level 0 heading: the outline has to nest it although level 1 is
    // missing.
    draw_heading(w, "Deep", 12, 2);
    push_page_item(w, page_item::LinkArea{0, 74, 76, 300, 200, 20});  // backward
    // Added by hand rather than through start_page to give the page its own size; the format must
    // be added along with it to keep the two lists in step.
    w.pages.emplace_back();
    w.page_formats.push_back(PageFormat{612, 792, true});
    push_page_item(w, page_item::Text{"Document page text", 72, 100, 12, 0, kTextColour});
    w.header_free_pages = {0};
    return s;
}

// With one entry, the same titles serve all pages. The first and third texts appear in the line
// with the page count, the second is the date that the cover must not show, and the fourth becomes
// the title in the PDF's information.
const std::vector<RunningTitles> kTitles = {
    {"Comparison of Contract.docx", "1 March 2024", "Vantorel report", "Contract report"}};

// Builds the report anew on each call, so two results share no state. A failed write is reported
// here and gives empty bytes, which is why callers that compare files first check that one is not
// empty.
Bytes write_sample(std::size_t pages_per_part = kPagesPerPdfPart) {
    Sample s = sample_report();
    auto pdf = write_report_pdf(s.writer, *s.fonts, kTitles, pages_per_part);
    EXPECT_TRUE(pdf) << (pdf ? "" : pdf.error().to_string());
    return pdf ? *pdf : Bytes{};
}

void expect_readers_see_fonts_text_and_information(std::size_t pages_per_part) {
    SCOPED_TRACE(fmt::format("parts of {} pages", pages_per_part));
    Sample s = sample_report();
    auto pdf = write_report_pdf(s.writer, *s.fonts, kTitles, pages_per_part);
    ASSERT_TRUE(pdf) << pdf.error().to_string();
    const std::string path = save(*pdf, "sample.pdf");

    const test::CommandOutput check = run_with_errors("qpdf --check " + path);
    EXPECT_EQ(check.status, 0) << check.out;

    const test::CommandOutput fonts = run_with_errors("pdffonts " + path);
    ASSERT_EQ(fonts.status, 0) << fonts.out;
    std::istringstream lines(fonts.out);
    std::string line;
    int listed = 0;
    for (int n = 0; std::getline(lines, line); ++n) {
        // pdffonts prints two heading lines before the list.
        if (n < 2 || line.empty()) continue;
        ++listed;
        // The three columns say that the font is embedded, that it is a subset, and that it has a
        // map back to Unicode, without which text could not be copied or searched reliably.
        EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << "not embedded as a subset: " << line;
        // A subset's name begins with six letters and a plus sign, as in ABCDEF+Name, so the plus
        // is at index 6.
        EXPECT_EQ(line[6], '+') << line;  // subset tag
    }
    // At least the regular and bold built-in faces and one for each installed face drawn. Written
    // in parts, a face can be listed more than once, so the number is a lower limit.
    EXPECT_GE(listed, 2 + static_cast<int>(s.extra_texts.size()));

    const test::CommandOutput text = run_with_errors("pdftotext -layout " + path + " -");
    ASSERT_EQ(text.status, 0);
    // The page counts and the date were never pushed as items: they show that the running lines
    // are drawn, and that they count the pages of the whole report rather than those of a part.
    for (const std::string expected :
         {"Cover", "Greek Ωμέγα and Cyrillic Привет in Carlito.", "Bold words.", "Appendix", "Document page text",
          "Page 2 of 5", "1 March 2024", "Vantorel report · Comparison of Contract.docx · Page 5 of 5"}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    }
    for (const auto& extra : s.extra_texts) EXPECT_NE(text.out.find(extra), std::string::npos) << extra;
    if (s.extra_texts.size() < 2) {
        std::cerr << "note: no installed CJK face; non-Latin text checked in Carlito"
                  << (s.extra_texts.empty() ? "" : " and DejaVu Sans") << " only\n";
    }
    // The cover has no running header; the second page has.
    const test::CommandOutput cover = run_with_errors("pdftotext -f 1 -l 1 " + path + " -");
    EXPECT_EQ(cover.out.find("1 March 2024"), std::string::npos);

    const test::CommandOutput info = run_with_errors("pdfinfo " + path);
    EXPECT_NE(info.out.find("Title:           Contract report"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Creator:         Vantorel"), std::string::npos);
    // A creation date would make files from equal input differ, which the byte comparison further
    // down rules out.
    EXPECT_EQ(info.out.find("CreationDate"), std::string::npos);
    EXPECT_NE(info.out.find("Pages:           5"), std::string::npos);
    // Page sizes are kept page by page: the last page has its own 612 by 792, though the report
    // opened with A4.
    const test::CommandOutput sizes = run_with_errors("pdfinfo -f 5 -l 5 " + path);
    EXPECT_NE(sizes.out.find("612 x 792"), std::string::npos) << sizes.out;

    if (test::have_command("pdfimages")) {
        const test::CommandOutput images = run_with_errors("pdfimages -list " + path);
        int count = 0, jpegs = 0;
        std::istringstream rows(images.out);
        for (int n = 0; std::getline(rows, line); ++n) {
            if (n < 2 || line.empty()) continue;
            // The transparency mask of a picture gets a row of its own and is not counted as a
            // picture.
            if (line.find(" smask ") != std::string::npos) continue;
            ++count;
            jpegs += line.find(" jpeg ") != std::string::npos;
        }
        // One PNG, two JPEGs and one GIF; the GIF of width 0 is absent. Only one row may say jpeg,
        // so the CMYK picture has to be stored in another encoding.
        EXPECT_EQ(count, 4) << images.out;
        EXPECT_EQ(jpegs, 1) << "the RGB JPEG is embedded as is\n" << images.out;
    }
}

TEST(ReportPdf, ReadersSeeFontsTextAndInformation) {
    for (const char* tool : {"qpdf", "pdffonts", "pdftotext", "pdfinfo"}) {
        if (!test::have_command(tool)) GTEST_SKIP() << tool << " is not installed (poppler-utils, qpdf)";
    }
    // Whole, and in parts of two pages and of one.
    for (const std::size_t pages_per_part : {kPagesPerPdfPart, std::size_t{2}, std::size_t{1}})
        expect_readers_see_fonts_text_and_information(pages_per_part);
}

// Each part embeds subsets of its own: more fonts listed than in the whole
// shows that a file was joined from parts, not written again whole.
std::ptrdiff_t fonts_listed(const std::string& path) {
    const test::CommandOutput fonts = run_with_errors("pdffonts " + path);
    EXPECT_EQ(fonts.status, 0) << fonts.out;
    // The two heading lines are counted as well. That does no harm, because results are only
    // compared with each other.
    return std::count(fonts.out.begin(), fonts.out.end(), '\n');
}

void expect_links_and_outline(std::size_t pages_per_part) {
    SCOPED_TRACE(fmt::format("parts of {} pages", pages_per_part));
    const std::string path = save(write_sample(pages_per_part), "links.pdf");
    if (pages_per_part < kPagesPerPdfPart && test::have_command("pdffonts")) {
        EXPECT_GT(fonts_listed(path), fonts_listed(save(write_sample(), "links-whole.pdf")));
    }

    // Destination names encode page, x and y; pdfinfo tells the page each is on (from 1).
    const test::CommandOutput dests = run_with_errors("pdfinfo -dests " + path);
    // The target was page 3, y 74. The name keeps page 3, x 76.00 and y 62.00, which is 12 points
    // above the place asked for. pdfinfo counts pages from 1 and PDF measures y from the bottom,
    // so it prints page 4 and about 842 - 62 = 780.
    EXPECT_NE(dests.out.find("   4 [ XYZ   76  780 null      ] \"p3x7600y6200\""), std::string::npos) << dests.out;
    EXPECT_NE(dests.out.find("   1 [ XYZ   76  780 null      ] \"p0x7600y6200\""), std::string::npos) << dests.out;

    const test::CommandOutput json = run_with_errors("qpdf --json " + path);
    ASSERT_EQ(json.status, 0);
    const auto doc = nlohmann::json::parse(json.out);

    // Link annotations: one on the cover (forward), one on the appendix (backward), none past the end.
    std::vector<std::vector<std::string>> link_dests(5);
    const auto& pages = doc["pages"];
    ASSERT_EQ(pages.size(), 5u);
    // qpdf puts the objects in the second element of this array, keyed by "obj:" and the
    // reference, as in "obj:12 0 R".
    const auto& objects = doc["qpdf"][1];
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& page = objects["obj:" + pages[p]["object"].get<std::string>()]["value"];
        if (!page.contains("/Annots")) continue;
        auto annots = page["/Annots"];
        // The list of annotations may stand in the page itself or be an object of its own; in the
        // second case the value is a reference given as a string, which is followed once.
        if (annots.is_string()) annots = objects["obj:" + annots.get<std::string>()]["value"];
        for (const auto& ref : annots) {
            const auto& annot = objects["obj:" + ref.get<std::string>()]["value"];
            EXPECT_EQ(annot["/Subtype"], "/Link");
            // Dumped to text because the name may carry a type prefix in qpdf's output; the checks
            // below look for it inside the text.
            link_dests[p].push_back(annot["/Dest"].dump());
        }
    }
    ASSERT_EQ(link_dests[0].size(), 1u);
    EXPECT_NE(link_dests[0][0].find("p3x7600y6200"), std::string::npos) << link_dests[0][0];
    ASSERT_EQ(link_dests[3].size(), 1u);
    EXPECT_NE(link_dests[3][0].find("p0x7600y6200"), std::string::npos) << link_dests[3][0];
    EXPECT_TRUE(link_dests[1].empty() && link_dests[2].empty() && link_dests[4].empty());

    // Outline: Cover (open) > Section A, Section B (closed) > Detail; Appendix (open) > Deep.
    const auto& outline = doc["outlines"];
    // The levels were 0, 1, 1, 2, 0, 2 in page order, which gives two roots.
    ASSERT_EQ(outline.size(), 2u) << outline.dump(1);
    EXPECT_EQ(outline[0]["title"], "Cover");
    EXPECT_EQ(outline[0]["open"], true);
    EXPECT_EQ(outline[0]["destpageposfrom1"], 1);
    ASSERT_EQ(outline[0]["kids"].size(), 2u);
    EXPECT_EQ(outline[0]["kids"][0]["title"], "Section A");
    EXPECT_EQ(outline[0]["kids"][0]["destpageposfrom1"], 2);
    const auto& b = outline[0]["kids"][1];
    EXPECT_EQ(b["title"], "Section B");
    EXPECT_EQ(b["open"], false);
    ASSERT_EQ(b["kids"].size(), 1u);
    EXPECT_EQ(b["kids"][0]["title"], "Detail");
    EXPECT_EQ(outline[1]["title"], "Appendix");
    EXPECT_EQ(outline[1]["open"], true);
    EXPECT_EQ(outline[1]["destpageposfrom1"], 4);
    ASSERT_EQ(outline[1]["kids"].size(), 1u);
    EXPECT_EQ(outline[1]["kids"][0]["title"], "Deep");
    EXPECT_EQ(outline[1]["kids"][0]["destpageposfrom1"], 4);
}

TEST(ReportPdf, LinksReachEarlierAndLaterPagesAndTheOutlineNests) {
    if (!test::have_command("pdfinfo") || !test::have_command("qpdf"))
        GTEST_SKIP() << "pdfinfo or qpdf is not installed";
    // In parts of one page each link and outline entry reaches a page of another part.
    for (const std::size_t pages_per_part : {kPagesPerPdfPart, std::size_t{1}})
        expect_links_and_outline(pages_per_part);
}

// The parts' pages draw as the whole's do, pixel for pixel, and read the
// same: only the fonts are embedded once for each part.
TEST(ReportPdf, APdfWrittenInPartsShowsWhatTheWholeShows) {
    for (const char* tool : {"pdftoppm", "pdftotext", "pdfinfo", "pdffonts"}) {
        if (!test::have_command(tool)) GTEST_SKIP() << tool << " is not installed (poppler-utils)";
    }
    const std::string whole = save(write_sample(), "whole.pdf");
    const std::string parts = save(write_sample(2), "parts.pdf");
    EXPECT_GT(fonts_listed(parts), fonts_listed(whole));
    for (const std::string command : {"pdftotext -layout {} -", "pdfinfo -dests {}"}) {
        // The command is picked at run time, so fmt cannot check it while compiling and needs to
        // be told so.
        const test::CommandOutput a = run_with_errors(fmt::format(fmt::runtime(command), whole));
        const test::CommandOutput b = run_with_errors(fmt::format(fmt::runtime(command), parts));
        EXPECT_EQ(a.status, 0) << a.out;
        EXPECT_EQ(a.out, b.out) << command;
    }
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(fmt::format("page {}", page));
        const auto base = std::filesystem::temp_directory_path() / fmt::format("parts-{}-{}", getpid(), page);
        std::vector<Bytes> drawn;
        for (const std::string& path : {whole, parts}) {
            const std::string out = base.string() + (path == whole ? "-whole" : "-parts");
            // With -singlefile pdftoppm adds no page number, so the picture is found at the given
            // name plus ".png".
            ASSERT_EQ(
                run_with_errors(fmt::format("pdftoppm -r 50 -png -singlefile -f {0} -l {0} {1} {2}", page, path, out))
                    .status,
                0);
            std::ifstream in(out + ".png", std::ios::binary);
            drawn.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Two files that could not be read would both be empty and compare equal, so that is ruled
        // out first.
        ASSERT_FALSE(drawn[0].empty());
        EXPECT_EQ(drawn[0], drawn[1]);
    }
}

TEST(ReportPdf, PartsOfAReportDependOnItsPagesAlone) {
    // The count is rounded down and kept between 1 and kMostPdfParts. Five pages in twos give 5 /
    // 2 = 2 parts, so a part may hold more pages than asked for, and a second default-sized part
    // appears only at twice the default. An empty report and a part size of 0 both give one part.
    const std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> cases = {
        // pages, pages per part, parts
        {0, kPagesPerPdfPart, 1},
        {2 * kPagesPerPdfPart - 1, kPagesPerPdfPart, 1},
        {2 * kPagesPerPdfPart, kPagesPerPdfPart, 2},
        {5756, kPagesPerPdfPart, kMostPdfParts},
        {5, 2, 2},
        {5, 1, 5},
        {5, 0, 1},
    };
    for (const auto& [pages, per_part, parts] : cases)
        EXPECT_EQ(pdf_part_count(pages, per_part), parts) << pages << " pages in parts of " << per_part;
}

TEST(ReportPdf, PartsThatAreNotTheWritersOwnAreRefused) {
    const Bytes good = write_sample(kPagesPerPdfPart);
    ASSERT_FALSE(good.empty());
    const std::string text = "not a PDF at all";
    const Bytes junk(text.begin(), text.end());
    // Half a file still begins like a PDF but has lost its end, so it gets past the first check
    // and fails at the cross-reference table.
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    // Messages count parts from 1. A good first part does not hide a bad second one, and an empty
    // list is an error rather than an empty file.
    const std::vector<std::pair<std::vector<Bytes>, std::string>> cases = {
        {{good, junk}, "part 2: not a PDF"},
        {{cut}, "part 1: no cross-reference table"},
        {{}, "no parts"},
    };
    for (const auto& [parts, message] : cases) {
        const auto joined = join_pdf_parts(parts);
        ASSERT_FALSE(joined) << message;
        EXPECT_EQ(joined.error().to_string(), message);
    }
    // One part alone is joined into a file that reads as well.
    const auto alone = join_pdf_parts(std::vector<Bytes>{good});
    ASSERT_TRUE(alone) << alone.error().to_string();
    if (test::have_command("qpdf")) {
        const test::CommandOutput check = run_with_errors("qpdf --check " + save(*alone, "alone.pdf"));
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

TEST(ReportPdf, EqualInputsGiveEqualBytesOnAnyThread) {
    const Bytes first = write_sample();
    const Bytes second = write_sample();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    // Each thread writes to a variable of its own, and both are read only after the joins. No lock
    // is needed, as write_sample builds its own fonts and writer.
    Bytes a, b;
    std::thread one([&] { a = write_sample(); });
    std::thread two([&] { b = write_sample(); });
    one.join();
    two.join();
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first);

    // Parts written at once on several threads join into the same bytes each time.
    const Bytes parts = write_sample(1);
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(write_sample(1), parts);
    // Reuses `a`, which is free again because the first thread has been joined.
    std::thread three([&] { a = write_sample(1); });
    three.join();
    EXPECT_EQ(a, parts);
}

TEST(ReportPdf, BadPageSizesAndBrokenImages) {
    auto fonts = fresh_shared_fonts();
    // NaN compares false with every number, so a test such as height <= 0 alone would let it
    // through; infinity needs a check of its own too.
    for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        ReportWriter w = make_report_writer(fonts);
        start_page(w);
        start_page(w);
        // The second page is spoiled, not the first, so a check of the first page alone would not
        // do.
        w.page_formats[1].height = bad;
        auto pdf = write_report_pdf(w, *fonts, kTitles);
        ASSERT_FALSE(pdf);
        EXPECT_EQ(pdf.error().message(), "bad page size");
    }

    // Past the page budget nothing is drawn.
    {
        ReportWriter many = make_report_writer(fonts);
        // One page above the limit is already refused: 50001 where 50000 are allowed.
        append_blank_pages(many, kReportPageLimit + 1);
        auto refused = write_report_pdf(many, *fonts, kTitles);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "the report would have 50001 pages, past the limit of 50000");
    }

    // Undecodable or oversized images and odd items are left out; the page is still written.
    ReportWriter w = make_report_writer(fonts);
    auto junk = std::make_shared<Bytes>(Bytes{1, 2, 3, 4, 5});
    push_page_item(w, page_item::Image{junk, junk->size(), ImageFormat::Png, 10, 10, 10, 10});
    push_page_item(w, page_item::Image{junk, junk->size(), ImageFormat::Jpeg, 10, 10, 10, 10});
    push_page_item(w, page_item::Image{junk, junk->size(), ImageFormat::Gif, 10, 10, 10, 10});
    // Works on a copy of a good PNG. Bytes 16 to 19 hold the width, highest byte first, so 00 01
    // 00 00 reads as 65536 while the picture data is still that of a 2 by 2 image.
    auto huge = std::make_shared<Bytes>(*make_png(2, 2));
    (*huge)[16] = 0x00, (*huge)[17] = 0x01, (*huge)[18] = 0x00, (*huge)[19] = 0x00;  // width 65536 claimed
    push_page_item(w, page_item::Image{huge, huge->size(), ImageFormat::Png, 10, 10, 10, 10});
    auto cut = make_jpeg(8, 8, false);
    // Declares half the bytes of a good JPEG, so the data stops before the picture is complete.
    push_page_item(w, page_item::Image{cut, cut->size() / 2, ImageFormat::Jpeg, 10, 10, 10, 10});
    // FF and FE never occur in UTF-8. Each becomes one replacement character, so the text search
    // below expects two of them and the words around them unharmed.
    push_page_item(w, page_item::Text{"bad \xFF\xFE bytes", 76, 100, 10, 0, kTextColour});
    push_page_item(w, page_item::Text{"no size", 76, 120, 0, 0, kTextColour});
    push_page_item(w, page_item::FilledShape{10, 10, -4, 10, 0, kTextColour});
    push_page_item(w, page_item::Line{std::nanf(""), 0, 10, 10, 1, kTextColour});
    auto pdf = write_report_pdf(w, *fonts, kTitles);
    ASSERT_TRUE(pdf) << pdf.error().to_string();
    if (test::have_command("pdftotext")) {
        const std::string path = save(*pdf, "odd.pdf");
        EXPECT_NE(run_with_errors("pdftotext " + path + " -").out.find("bad \uFFFD\uFFFD bytes"), std::string::npos);
        if (test::have_command("qpdf")) {
            EXPECT_EQ(run_with_errors("qpdf --check " + path).status, 0);
        }
    }
}

// Three upright stripes, red, green and blue, each a third of the width.
SharedBytes make_striped_png(int w, int h) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
        // For a width of 90 the stripes start at 0, 30 and 60, on whole pixels, so no edge is
        // blended. A width that 3 does not divide would give mixed colours there.
        cairo_rectangle(cr, i * w / 3.0, 0, w / 3.0, h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    auto bytes = std::make_shared<Bytes>();
    cairo_surface_write_to_png_stream(surface, append_png, bytes.get());
    cairo_surface_destroy(surface);
    return bytes;
}

TEST(ReportPdf, CroppedPicturesShowOnlyTheirKeptPartOverTheWholeBox) {
    if (!test::have_command("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed (poppler-utils)";
    auto fonts = fresh_shared_fonts();
    ReportWriter w = make_report_writer(fonts);
    start_page(w);
    auto png = make_striped_png(90, 30);
    // Uncropped at x 100; the outer thirds cut off at x 300; a bad crop (nothing left) draws nothing.
    push_page_item(w, page_item::Image{png, png->size(), ImageFormat::Png, 100, 100, 90, 90});
    // The last four values are shares of the picture to cut away. A third off the left and a third
    // off the right leave the green stripe, stretched over the full 90 by 90 box.
    push_page_item(w, page_item::Image{png, png->size(), ImageFormat::Png, 300, 100, 90, 90, 1 / 3.0f, 0, 1 / 3.0f, 0});
    // Cutting 0.6 from both sides takes more than the whole width, so nothing is left to draw.
    push_page_item(w, page_item::Image{png, png->size(), ImageFormat::Png, 100, 300, 90, 90, 0.6f, 0, 0.6f, 0});
    auto pdf = write_report_pdf(w, *fonts, kTitles);
    ASSERT_TRUE(pdf) << pdf.error().to_string();
    const std::string path = save(*pdf, "cropped.pdf");
    const std::string out = (std::filesystem::temp_directory_path() / fmt::format("cropped-{}", getpid())).string();
    // At 72 dots per inch one point is one pixel, so item coordinates can be used directly as
    // pixel positions.
    ASSERT_EQ(run_with_errors("pdftoppm -r 72 -png -singlefile " + path + " " + out).status, 0);
    cairo_surface_t* page = cairo_image_surface_create_from_png((out + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    // cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(page);
    const unsigned char* data = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    auto colour = [&](int x, int y) {
        // The stride is in bytes and may include padding, so the row offset is added before the
        // cast to 32-bit pixels and x after it.
        const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
        // Drops the top byte, which holds alpha or nothing depending on the surface format.
        return *pixel & 0xFFFFFFu;
    };
    constexpr std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
    // The probes lie 5, 45 and 85 points into a box, well inside the stripes at 0 to 30, 30 to 60
    // and 60 to 90, so blurred edges from scaling do not reach them.
    const struct {
        int x, y;
        std::uint32_t expected;
    } probes[] = {{105, 145, red},   {145, 145, green}, {185, 145, blue},   // whole picture
                  {305, 145, green}, {345, 145, green}, {385, 145, green},  // the middle third fills the box
                  {145, 345, white}};
    for (const auto& probe : probes) EXPECT_EQ(colour(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
    cairo_surface_destroy(page);
    std::filesystem::remove(out + ".png");
}

TEST(ReportPdf, OutlineTreeFromLevels) {
    std::vector<OutlineEntry> entries = {
        {"a", 0, 100, 0}, {"b", 0, 5, 1}, {"c", 1, 0, 1}, {"d", 2, 0, 0}, {"e", 3, 0, 2}};
    std::size_t cursor = 0;
    // The cursor is moved past each entry taken into the tree, children included, so at the end it
    // must equal the number of entries. The last argument is the level to start from.
    const auto nodes = build_outline(entries, cursor, 0);
    EXPECT_EQ(cursor, entries.size());
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].title, "a");
    // A node aims 12 points above its heading, 100 - 12 = 88. For "b", 5 - 12 would be -7, so it
    // is held at 0.
    EXPECT_EQ(nodes[0].y, 88);
    EXPECT_TRUE(nodes[0].open);
    ASSERT_EQ(nodes[0].children.size(), 2u);
    EXPECT_EQ(nodes[0].children[0].y, 0);  // never above the page
    EXPECT_FALSE(nodes[0].children[0].open);
    // "d" returns to level 0 and becomes a root; "e" is at level 2 but hangs directly below it, as
    // no level 1 entry comes between.
    ASSERT_EQ(nodes[1].children.size(), 1u);
    EXPECT_EQ(nodes[1].children[0].title, "e");
}

TEST(ReportPdf, PartsHeadersAndShortening) {
    // Each pair is a first page and the part that starts there; the last start at or before a page
    // decides. Page 8 falls between 3 and 9, so it is in part 1. A part index beyond the last is
    // lowered to it, 7 to 2 for three parts, and pages before the first start get part 0.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> starts = {{0, 0}, {3, 1}, {9, 2}};
    EXPECT_EQ(page_part(starts, 2, 3), 0u);
    EXPECT_EQ(page_part(starts, 3, 3), 1u);
    EXPECT_EQ(page_part(starts, 8, 3), 1u);
    EXPECT_EQ(page_part(starts, 9, 3), 2u);
    EXPECT_EQ(page_part({{0, 7}}, 4, 3), 2u);
    EXPECT_EQ(page_part({}, 4, 3), 0u);
    EXPECT_EQ(page_part({{2, 1}}, 1, 3), 0u);

    // With no pages listed, page 0 alone goes without a header.
    EXPECT_TRUE(page_has_no_header({}, 0));
    EXPECT_FALSE(page_has_no_header({}, 1));
    EXPECT_TRUE(page_has_no_header({0, 5}, 5));
    EXPECT_FALSE(page_has_no_header({0, 5}, 1));

    auto fonts = fresh_shared_fonts();
    LayoutStyle style;
    style.size = 8;
    const std::string title = "A rather long title of a comparison";
    const float whole = text_width(*fonts, style, title);
    // Room exactly as wide as the title is enough: it comes back unchanged.
    EXPECT_EQ(shorten_to_width(*fonts, title, 0, 8, whole), title);
    const std::string cut = shorten_to_width(*fonts, title, 0, 8, whole / 2);
    EXPECT_LE(text_width(*fonts, style, cut), whole / 2);
    // The ellipsis takes three bytes in UTF-8, so the last three bytes are split off to compare
    // the rest.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    // rfind from position 0 can match only at the start, so this checks that what was kept is the
    // beginning of the title.
    EXPECT_EQ(title.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
    // Even without room the ellipsis is returned, so a result can be wider than the limit.
    EXPECT_EQ(shorten_to_width(*fonts, title, 0, 8, 0), "\u2026");
}

TEST(ReportPdf, ShapePaths) {
    using K = PathCommand::Kind;
    // Radius 0 gives straight corners: the far edges are 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(shape_path(1, 2, 3, 4, 0),
              (VectorPath{{K::Move, 1, 2}, {K::Line, 4, 2}, {K::Line, 4, 6}, {K::Line, 1, 6}, {K::Close}}));
    EXPECT_TRUE(shape_path(1, 2, -3, 4, 0).empty());
    EXPECT_TRUE(shape_path(std::nanf(""), 2, 3, 4, 2).empty());
    const VectorPath round = shape_path(0, 0, 10, 4, 5);  // radius limited to half the height
    // A move, four sides, four corner curves and the closing command.
    ASSERT_EQ(round.size(), 10u);
    EXPECT_EQ(round[0], (PathCommand{K::Move, 2, 0}));
    // The curve's end point comes first, then its control point, here the corner (10, 0) that is
    // rounded off. With the radius lowered from 5 to 2 the curve ends at y 2.
    EXPECT_EQ(round[2], (PathCommand{K::Quad, 10, 2, 10, 0}));
    const VectorPath sheet = icon_sheet_path(0, 0, 1, 0);
    EXPECT_EQ(sheet[1], (PathCommand{K::Line, 11, 3}));
    // The step from (11, 3) to (14, 6) is the slanted corner of the sheet.
    EXPECT_EQ(sheet[2], (PathCommand{K::Line, 14, 6}));
}

TEST(ReportPdf, GlyphsTieEachCharacterToItsBytes) {
    auto fonts = fresh_shared_fonts();
    const auto glyphs = collect_text_glyphs("aΩ\u2026", fonts->faces[0]);
    ASSERT_EQ(glyphs.size(), 3u);
    // Offsets count bytes of UTF-8, not characters: one for "a", two for the Greek letter and
    // three for the ellipsis, so the glyphs start at 0, 1 and 3.
    EXPECT_EQ(glyphs[1].byte_start, 1u);
    EXPECT_EQ(glyphs[1].byte_length, 2u);
    EXPECT_EQ(glyphs[2].byte_start, 3u);
    EXPECT_EQ(glyphs[2].byte_length, 3u);
    // Glyph numbers depend on the font file, so they are compared with a direct lookup instead of
    // fixed values.
    EXPECT_EQ(glyphs[1].glyph, glyph_advance(fonts->faces[0], U'Ω').glyph);
    EXPECT_EQ(glyphs[0].advance, glyph_advance(fonts->faces[0], U'a').advance);
}

}  // namespace
}  // namespace vantorel
