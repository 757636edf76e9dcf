/*
 * Checks how the report's faces are measured, added, copied and found among the installed fonts.
 * read_hmtx parses advances straight from the font bytes, so the widths that glyph_advance and
 * text_width give are compared with a second, separate reading of the same data. Tests that need
 * faces start from a ReportFonts of their own holding the three built-in ones at positions 0 to 2,
 * so the first face added stands at 3, a number several tests assert. Tests that need particular
 * installed fonts skip themselves where these are missing.
 */
#include "outputs/report/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "outputs/report/pdf.h"
#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::fresh_builtin_fonts;

// An independent reading of a TrueType file's horizontal metrics.
struct Hmtx {
    std::uint16_t units_per_em = 0;
    std::vector<std::uint16_t> advances;  // one per long metric
    std::uint16_t advance(std::uint32_t glyph) const {
        // Glyphs past the last long metric share its advance, as the hmtx format lays down: with 3
        // metrics, glyph 7 takes advances[2]. The table must therefore hold at least one metric.
        return glyph < advances.size() ? advances[glyph] : advances.back();
    }
};

std::uint16_t u16(std::span<const unsigned char> b, std::size_t at) { return std::uint16_t(b[at] << 8 | b[at + 1]); }
std::uint32_t u32(std::span<const unsigned char> b, std::size_t at) {
    // The cast comes before the shift because a uint16_t would be promoted to a signed int, which
    // a high half of 0x8000 or more would overflow.
    return std::uint32_t(u16(b, at)) << 16 | u16(b, at + 2);
}

// Walks the table directory for the three offsets, then reads the advances. It expects a complete
// file holding a single font: offsets are used as they are read, and a tag that is not found
// leaves its offset at 0.
Hmtx read_hmtx(std::span<const unsigned char> file) {
    std::size_t head = 0, hhea = 0, hmtx = 0;
    const std::uint16_t tables = u16(file, 4);
    for (std::uint16_t i = 0; i < tables; ++i) {
        // The directory follows a 12-byte header in records of 16 bytes, each with its tag first
        // and the table's offset 8 bytes in. For i = 2 the record starts at 44 and the offset is
        // read at 52.
        const std::size_t record = 12 + 16 * std::size_t(i);
        const std::string tag(reinterpret_cast<const char*>(file.data() + record), 4);
        const std::uint32_t offset = u32(file, record + 8);
        if (tag == "head") head = offset;
        if (tag == "hhea") hhea = offset;
        if (tag == "hmtx") hmtx = offset;
    }
    Hmtx out;
    out.units_per_em = u16(file, head + 18);
    const std::uint16_t metrics = u16(file, hhea + 34);
    // A long metric is 4 bytes, the advance and then the left side bearing; only the advance is
    // kept.
    for (std::uint16_t i = 0; i < metrics; ++i) out.advances.push_back(u16(file, hmtx + 4 * std::size_t(i)));
    return out;
}

TEST(ReportFonts, BuiltinFacesComeFirstAndMeasureByTheirHmtxTable) {
    ReportFonts fonts = fresh_builtin_fonts();
    ASSERT_EQ(fonts.faces.size(), 3u);
    for (std::uint16_t which : {kBuiltinRegular, kBuiltinBold, kBuiltinItalic}) {
        const ReportFace& face = fonts.faces[which];
        const Hmtx hmtx = read_hmtx(builtin_font_data(which)->bytes);
        EXPECT_EQ(face.units_per_em, hmtx.units_per_em);
        const std::u32string sample = U"AVWaiflm ,.;0123456789ΩωЖж\u00E9\u2026";
        for (char32_t c : sample) {
            const GlyphAdvance g = glyph_advance(face, c);
            // Glyph 0 is ruled out first, since the comparison of advances below would also hold
            // for a character the face lacks.
            EXPECT_NE(g.glyph, 0u) << std::hex << unsigned(c);
            // Exact equality works only while glyph_advance divides once in float as here: an
            // advance of 1000 in 2048 units per em is 0.48828125.
            EXPECT_EQ(g.advance, static_cast<float>(hmtx.advance(g.glyph)) / hmtx.units_per_em) << unsigned(c);
        }
        // An unmapped character takes glyph 0 and its advance.
        const GlyphAdvance missing = glyph_advance(face, 0xE000);
        EXPECT_EQ(missing.glyph, 0u);
        EXPECT_EQ(missing.advance, static_cast<float>(hmtx.advance(0)) / hmtx.units_per_em);
        // The sample above has already looked up U'A', so at() finds it; without caching, at()
        // would throw. The cache is filled even though the face is const here.
        EXPECT_EQ(glyph_advance(face, U'A'), face.glyph_cache.at(U'A'));
    }
}

TEST(ReportFonts, BuiltinFacesAreTheDebianCarlitoFiles) {
    const char* names[] = {"Regular", "Bold", "Italic"};
    // The order of names must match the built-in positions, as the same index picks both the file
    // and the embedded data.
    for (std::uint16_t which = 0; which < 3; ++which) {
        std::ifstream in(std::string("/usr/share/fonts/truetype/crosextra/Carlito-") + names[which] + ".ttf",
                         std::ios::binary);
        if (!in) GTEST_SKIP() << "fonts-crosextra-carlito is not installed";
        const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto data = builtin_font_data(which);
        // Sizes must agree before the memcmp, which reads file.size() bytes from both sides.
        ASSERT_EQ(data->bytes.size(), file.size());
        EXPECT_EQ(std::memcmp(data->bytes.data(), file.data(), file.size()), 0);
    }
}

TEST(ReportFonts, TextWidth) {
    ReportFonts fonts = fresh_builtin_fonts();
    const Hmtx hmtx = read_hmtx(builtin_font_data(kBuiltinRegular)->bytes);
    LayoutStyle style;
    style.size = 11;
    float em = 0;
    // Advances are summed in ems and multiplied by the size once at the end. Scaling every glyph
    // before adding could round differently and break the exact comparison below.
    for (char c : std::string("Hello"))
        em += float(hmtx.advance(glyph_advance(fonts.faces[0], char32_t(c)).glyph)) / hmtx.units_per_em;
    EXPECT_EQ(text_width(fonts, style, "Hello"), 11 * em);
    EXPECT_EQ(text_width(fonts, style, ""), 0);
    style.font = kBuiltinBold;
    EXPECT_GT(text_width(fonts, style, "Hello"), 11 * em);  // bold is wider
    // With an image in the style, each U+FFFC measures as the image's width of 40, not as a glyph
    // and not scaled by the size of 11; two of them make 80.
    style.image = InlineImage{40, 0, 30};
    EXPECT_EQ(text_width(fonts, style, "\uFFFC"), 40);
    EXPECT_EQ(text_width(fonts, style, "\uFFFC\uFFFC"), 80);
}

TEST(ReportFonts, SpacesAFaceLacksAreItsOwnSpace) {
    ReportFonts fonts = fresh_builtin_fonts();
    ASSERT_EQ(fonts.faces.size(), 3u);
    for (std::uint16_t which : {kBuiltinRegular, kBuiltinBold, kBuiltinItalic}) {
        const ReportFace& face = fonts.faces[which];
        const GlyphAdvance space = glyph_advance(face, U' ');
        ASSERT_NE(space.glyph, 0u);
        // The missing glyph is far wider than a space: measuring with it was the fault.
        const Hmtx hmtx = read_hmtx(builtin_font_data(which)->bytes);
        EXPECT_GT(static_cast<float>(hmtx.advance(0)) / hmtx.units_per_em, 1.5f * space.advance);
        // Carlito maps neither; each is drawn as a space, the ideographic
        // space as wide as an ideograph.
        EXPECT_EQ(glyph_advance(face, 0x00A0), space);
        // The ideographic space keeps the glyph of the plain space but advances a full em, so at
        // size 11 it takes 11 units.
        EXPECT_EQ(glyph_advance(face, 0x3000), (GlyphAdvance{space.glyph, 1.0f}));
        LayoutStyle style;
        style.size = 11;
        style.font = which;
        EXPECT_EQ(text_width(fonts, style, "10 %"), text_width(fonts, style, "10 %"));
        // The glyphs collected for drawing must carry the same space as the measuring does, or
        // drawn text would drift from its laid-out width.
        const std::vector<TextGlyph> drawn = collect_text_glyphs("a b", face);
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[1].glyph, space.glyph);
        EXPECT_EQ(drawn[1].advance, space.advance);
        // What is no space still shows the face's missing glyph.
        EXPECT_EQ(glyph_advance(face, 0xE000).glyph, 0u);
    }
}

TEST(ReportFonts, AddFaceOncePerDataAndBrokenFaces) {
    ReportFonts fonts = fresh_builtin_fonts();
    const auto data = builtin_font_data(kBuiltinRegular);
    auto first = add_face(fonts, data, 0);
    auto again = add_face(fonts, data, 0);
    ASSERT_TRUE(first && again);
    // The data is that of the built-in regular face, yet it gets a new position instead of 0. Only
    // the second call, with the same data and index, finds the face already added.
    EXPECT_EQ(*first, 3);
    EXPECT_EQ(*again, 3);
    EXPECT_EQ(fonts.faces.size(), 4u);

    auto no_such_face = add_face(fonts, data, 5);
    ASSERT_FALSE(no_such_face);
    // rfind from position 0 tests for a prefix, so the message may go on with details.
    EXPECT_EQ(no_such_face.error().message().rfind("the report font is broken", 0), 0u);

    auto garbage = std::make_shared<FontData>();
    // The bytes are set from a pointer and a length without copying, so the array is static to
    // outlive whatever still holds the font data.
    static const unsigned char junk[] = "not a font at all";
    garbage->bytes = {junk, sizeof junk};
    auto broken = parse_report_font(garbage, 0);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().message(), "the report font is broken");
    EXPECT_EQ(fonts.faces.size(), 4u);
}

TEST(ReportFonts, ACopyHoldsTheSameFacesAtTheSamePositionsWithFacesOfItsOwn) {
    ReportFonts fonts = fresh_builtin_fonts();
    // A face added plain and the same face emboldened: two positions past the built-in ones.
    auto plain = add_face(fonts, builtin_font_data(kBuiltinItalic), 0);
    auto bold = add_face(fonts, builtin_font_data(kBuiltinRegular), 0, true);
    ASSERT_TRUE(plain && bold);
    auto copy = copy_report_fonts(fonts);
    ASSERT_TRUE(copy) << copy.error().to_string();
    ASSERT_EQ(copy->faces.size(), fonts.faces.size());
    EXPECT_EQ(copy->face_positions, fonts.face_positions);
    for (std::size_t k = 0; k < fonts.faces.size(); ++k) {
        SCOPED_TRACE(k);
        const ReportFace& mine = fonts.faces[k];
        const ReportFace& theirs = copy->faces[k];
        EXPECT_EQ(theirs.data, mine.data) << "the bytes are shared";
        EXPECT_NE(theirs.face, mine.face) << "the parsed face is not";
        EXPECT_EQ(theirs.bold, mine.bold);
        EXPECT_EQ(theirs.italic, mine.italic);
        EXPECT_EQ(theirs.synthetic_bold, mine.synthetic_bold);
        // This has to come before the lookups below, which fill the copy's cache.
        EXPECT_TRUE(theirs.glyph_cache.empty());
        for (const char32_t c : {U'a', U'W', U' ', U'\u00A0', U'\uE000'})
            EXPECT_EQ(glyph_advance(theirs, c), glyph_advance(mine, c));
        LayoutStyle style;
        style.size = 11;
        style.font = static_cast<std::uint16_t>(k);
        EXPECT_EQ(text_width(*copy, style, "Copied faces measure alike"),
                  text_width(fonts, style, "Copied faces measure alike"));
    }
    EXPECT_TRUE(copy->faces[*bold].synthetic_bold);

    // A face at a position no key names cannot be copied: it came in some other way.
    ReportFonts unkeyed = fresh_builtin_fonts();
    auto extra = parse_report_font(builtin_font_data(kBuiltinBold), 0);
    ASSERT_TRUE(extra);
    // Pushing straight into faces gives the face position 3 without an entry in face_positions.
    unkeyed.faces.push_back(std::move(*extra));
    EXPECT_FALSE(copy_report_fonts(unkeyed));
}

bool carlito_installed() {
    for (const auto& family : installed_font_families()) {
        if (family == "Carlito") return true;
    }
    return false;
}

TEST(FontDatabase, FamiliesAreSortedAndUnique) {
    const auto families = installed_font_families();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // Comparing neighbours finds every duplicate only because the list is sorted.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
}

TEST(FontDatabase, FaceQueriesTreatAnotherFamilyAsNotFound) {
    if (!carlito_installed()) GTEST_SKIP() << "Carlito is not installed";
    auto bold = find_installed_face("carlito", true, false);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->file.find("Carlito-Bold"), std::string::npos) << bold->file;
    auto italic = find_installed_face("Carlito", false, true);
    ASSERT_TRUE(italic);
    EXPECT_NE(italic->file.find("Carlito-Italic"), std::string::npos) << italic->file;
    // fontconfig's own aliases answer Calibri with Carlito; a report must not take that as Calibri.
    bool calibri_installed = false;
    // One match sets the flag for good. The check below runs only where Calibri is truly absent,
    // since a real Calibri would rightly be found.
    for (const auto& family : installed_font_families()) calibri_installed |= family == "Calibri";
    if (!calibri_installed) {
        EXPECT_FALSE(find_installed_face("Calibri", false, false));
    }
    EXPECT_FALSE(find_installed_face("No Such Family Anywhere", false, false));
}

TEST(FontDatabase, InstalledFacesAreLoadedOnceAndFallBackToBuiltins) {
    if (!carlito_installed()) GTEST_SKIP() << "Carlito is not installed";
    ReportFonts fonts = fresh_builtin_fonts();
    const std::uint16_t regular = report_face_for(fonts, "Carlito", false, false);
    EXPECT_EQ(regular, 3);
    EXPECT_EQ(report_face_for(fonts, "CARLITO", false, false), 3);
    EXPECT_EQ(report_face_for(fonts, "Carlito", true, false), 4);
    EXPECT_EQ(fonts.faces.size(), 5u);
    // Bold wins over italic when both are asked for, as there is no built-in face that is both.
    EXPECT_EQ(report_face_for(fonts, "No Such Family", true, true), kBuiltinBold);
    EXPECT_EQ(report_face_for(fonts, "No Such Family", false, true), kBuiltinItalic);
    EXPECT_EQ(report_face_for(fonts, "No Such Family", false, false), kBuiltinRegular);

    // Every report shares the one mapping of a file, whichever thread loads it.
    const auto face = find_installed_face("Carlito", false, false);
    ASSERT_TRUE(face);
    // Sized before the threads start, so each writes its own element and the vector never
    // reallocates under them.
    std::vector<const FontData*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            ReportFonts own = fresh_builtin_fonts();
            report_face_for(own, "Carlito", false, false);
            auto data = installed_face_data(*face);
            seen[i] = data ? data->get() : nullptr;
        });
    }
    for (auto& t : threads) t.join();
    // The face at position 3 has held its data since before the threads started, so equal pointers
    // mean that they got that very object and not an equal copy.
    for (const auto* data : seen) EXPECT_EQ(data, fonts.faces[3].data.get());
}

// Bold text in a family without a bold face, as the installed CJK faces
// are, is drawn emboldened, wider by what the emboldening adds; the regular
// face stays as it is.
TEST(FontDatabase, BoldTextOfAFamilyWithoutABoldFaceIsEmboldened) {
    if (test::fallback_faces_missing()) GTEST_SKIP() << "fonts-wqy-zenhei is not installed";
    ReportFonts fonts = fresh_builtin_fonts();
    const char32_t ideograph = U'\u696D';  // 業
    // An ideograph in bold Carlito comes from the covering face, emboldened.
    const DrawnGlyph bold = drawn_glyph(fonts, kBuiltinBold, ideograph);
    // bold.face is still read after this second lookup, so a face pointer handed out must stay
    // valid when later lookups bring in further faces.
    const DrawnGlyph regular = drawn_glyph(fonts, kBuiltinRegular, ideograph);
    ASSERT_NE(bold.face, nullptr);
    ASSERT_NE(regular.face, nullptr);
    EXPECT_NE(bold.face, regular.face);
    EXPECT_TRUE(bold.face->synthetic_bold && bold.face->bold);
    EXPECT_FALSE(regular.face->synthetic_bold || regular.face->bold);
    EXPECT_EQ(bold.glyph.glyph, regular.glyph.glyph);
    // Emboldening adds a 24th of an em to the advance: at size 12, half a unit for each glyph.
    EXPECT_FLOAT_EQ(bold.glyph.advance, regular.glyph.advance + 1.0f / 24);
    // The family asked for by name: its one face, emboldened for bold text.
    const std::uint16_t named_bold = report_face_for(fonts, "WenQuanYi Zen Hei", true, false);
    const std::uint16_t named_regular = report_face_for(fonts, "WenQuanYi Zen Hei", false, false);
    EXPECT_NE(named_bold, named_regular);
    EXPECT_TRUE(fonts.faces[named_bold].synthetic_bold);
    EXPECT_FALSE(fonts.faces[named_regular].synthetic_bold);
    // Carlito has a bold face of its own.
    EXPECT_FALSE(fonts.faces[kBuiltinBold].synthetic_bold);
}

TEST(ReportFonts, LayoutLinesMeasuresInTheFaces) {
    ReportFonts fonts = fresh_builtin_fonts();
    LayoutRun run;
    run.text = "alpha beta";
    run.size = 10;
    const float whole = text_width(fonts, run, "alpha beta");
    auto lines = layout_lines(fonts, {run}, LineWidths{whole, whole, 0, 0});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].width, whole);
    // The text fitted a width exactly its own, so reaching the limit is no overflow. One unit less
    // moves "beta" to a second line, and the space at the break is left out of the first.
    lines = layout_lines(fonts, {run}, LineWidths{whole - 1, whole - 1, 0, 0});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].runs[0].text, "alpha");
}

}  // namespace
}  // namespace vantorel
