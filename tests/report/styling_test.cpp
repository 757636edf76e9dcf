/*
 * These tests feed small hand-made texts and style spans to the report's run styling, and small
 * documents to its font loading, then compare the results with literal values. style_of, span_of
 * and style_text build the input, so a case states just the property it is about. Styling turns a
 * text and its consecutive spans into layout runs that carry colour, decoration, size, rise,
 * highlight, frame, face and picture. Font loading comes first in real use: it picks a family for
 * each document font and fills the face map that styling later looks faces up in. Most cases
 * inject the installed families and the face search to stay independent of the machine;
 * OnThisMachine uses the real fonts.
 */
#include <gtest/gtest.h>

#include "outputs/report/change_excerpts.h"
#include "outputs/report/doc_fonts.h"
#include "outputs/report/fonts.h"

#include "writer_helpers.h"

namespace vantorel {
namespace {

using test::fresh_builtin_fonts;

// The size is in half-points, as Word files store it, so the default of 24 means 12 points and 21
// means 10.5.
RunStyle style_of(std::string font = "Calibri", std::uint16_t size = 24) {
    RunStyle style;
    style.font = std::move(font);
    style.size = size;
    return style;
}

// The length counts bytes of the UTF-8 text, not characters: "é" needs 2. Spans carry no start
// position, so a list of them has to cover the text in order from its first byte.
StyledSpan span_of(const RunStyle& style, std::size_t length, RevisionMark change = RevisionMark::None,
                   bool formatting_changed = false) {
    // StyledSpan is filled by position. The formatting flag goes in fourth and the revision mark
    // last, the reverse of this helper's parameter order, so a swapped edit here needs care.
    return StyledSpan{style, std::nullopt, length, formatting_changed, false, change};
}

// Styles text that holds no pictures: there is no picture lookup, and the picture list is dropped
// with the call. The 400 is the widest a picture may be drawn, in points, and has no bearing on
// the text cases.
std::vector<LayoutRun> style_text(const ReportFonts& faces, std::string_view text, const std::vector<StyledSpan>& spans,
                                  const DocumentFonts& fonts = {}) {
    std::vector<ReportPicture> pictures;
    return style_layout_runs(fonts, faces, text, spans, nullptr, pictures, 400);
}

TEST(CapsAndVerticalAlign, Cases) {
    struct Case {
        char32_t c;
        bool caps, small_caps;
        VerticalAlign align;
        std::string drawn;
        // The size is a multiplier on the run's font size, and the shift is a fraction of that
        // same unreduced size, positive upwards.
        DrawFactors factors;
    };
    // The expected factors are computed in float, like the values they are compared with, since
    // none of these fractions has an exact binary form.
    const float third = 1.0f / 3.0f, two_thirds = 2.0f / 3.0f, seventh = 1.0f / 7.0f;
    // Small caps shrink a character to 0.8 only if upper-casing changes it, so "a" shrinks while
    // "A" and "1" keep full size. With caps set as well, caps win and nothing shrinks. One
    // character may become several, as sharp s gives "SS". The factors multiply: a small-caps
    // subscript "x" is drawn at 2/3 * 0.8, about 0.533 of the size.
    const std::vector<Case> cases = {
        {U'a', false, false, VerticalAlign::Baseline, "a", {1, 0}},
        {U'a', true, false, VerticalAlign::Baseline, "A", {1, 0}},
        {U'A', false, true, VerticalAlign::Baseline, "A", {1, 0}},
        {U'a', false, true, VerticalAlign::Baseline, "A", {0.8f, 0}},
        {U'a', true, true, VerticalAlign::Baseline, "A", {1, 0}},
        {U'\u00DF', true, false, VerticalAlign::Baseline, "SS", {1, 0}},
        {U'\u00DF', false, true, VerticalAlign::Baseline, "SS", {0.8f, 0}},
        {U'\u00E9', true, false, VerticalAlign::Baseline, "\xC3\x89", {1, 0}},
        {U'\u03B1', true, false, VerticalAlign::Baseline, "\xCE\x91", {1, 0}},  // Greek alpha
        {U'\uFB03', true, false, VerticalAlign::Baseline, "FFI", {1, 0}},       // the ffi ligature
        {U'1', true, true, VerticalAlign::Baseline, "1", {1, 0}},
        {U'x', false, false, VerticalAlign::Superscript, "x", {two_thirds, third}},
        {U'x', false, false, VerticalAlign::Subscript, "x", {two_thirds, -seventh}},
        {U'x', false, true, VerticalAlign::Subscript, "X", {two_thirds * 0.8f, -seventh}},
    };
    for (const auto& c : cases) {
        RunStyle style;
        style.caps = c.caps;
        style.small_caps = c.small_caps;
        style.vertical_align = c.align;
        // The output starts out non-empty to prove that the function appends to it; a version that
        // assigned the string would lose the "<".
        std::string out = "<";
        const DrawFactors factors = apply_caps_and_vertical_align(out, c.c, style);
        // The code point is printed as a number, because the character itself would not identify a
        // failed case reliably in the output.
        EXPECT_EQ(out, "<" + c.drawn) << static_cast<std::uint32_t>(c.c);
        EXPECT_FLOAT_EQ(factors.size, c.factors.size) << static_cast<std::uint32_t>(c.c);
        EXPECT_FLOAT_EQ(factors.shift, c.factors.shift) << static_cast<std::uint32_t>(c.c);
    }
}

TEST(StyleLayoutRuns, RevisionColoursAndDecorations) {
    const ReportFonts faces = fresh_builtin_fonts();
    RunStyle struck = style_of();
    struck.strike = true;
    // An absent underline and the value "none" are different inputs, so the underline is optional
    // here; the cases below expect both to draw no underline.
    auto with_underline = [](std::optional<std::string> underline, bool strike, bool double_strike) {
        RunStyle style = style_of();
        style.underline = std::move(underline);
        style.strike = strike;
        style.double_strike = double_strike;
        return style;
    };
    struct Case {
        const char* name;
        RunStyle style;
        RevisionMark change;
        Rgb colour;
        Decoration decoration;
    };
    // A revision mark decides colour and decoration alone, whatever the run's own strike or
    // underline says. Without a mark, a real underline comes first, then either kind of strike,
    // which both give the same single line. The value "none" does not count as an underline, so
    // the double-struck case falls through to StrikeThrough. Both halves of a move share one
    // colour and differ by decoration.
    const std::vector<Case> cases = {
        {"plain", style_of(), RevisionMark::None, rgb(0x1B1B1B), Decoration::None},
        {"inserted beats strike-through", struck, RevisionMark::Inserted, rgb(0x1F4FBF), Decoration::Underline},
        {"deleted", style_of(), RevisionMark::Deleted, rgb(0xB3261E), Decoration::StrikeThrough},
        {"moved from", style_of(), RevisionMark::MovedFrom, rgb(0x2E7D32), Decoration::StrikeThrough},
        {"moved to", struck, RevisionMark::MovedTo, rgb(0x2E7D32), Decoration::DoubleUnderline},
        {"strike", struck, RevisionMark::None, rgb(0x1B1B1B), Decoration::StrikeThrough},
        {"double strike", with_underline("none", false, true), RevisionMark::None, rgb(0x1B1B1B),
         Decoration::StrikeThrough},
        {"underline beats strike", with_underline("single", true, false), RevisionMark::None, rgb(0x1B1B1B),
         Decoration::Underline},
        {"dotted underline", with_underline("dotted", false, false), RevisionMark::None, rgb(0x1B1B1B),
         Decoration::Underline},
        {"double underline", with_underline("double", false, false), RevisionMark::None, rgb(0x1B1B1B),
         Decoration::DoubleUnderline},
        {"underline none", with_underline("none", false, false), RevisionMark::None, rgb(0x1B1B1B), Decoration::None},
    };
    for (const auto& c : cases) {
        // One span covers both letters, so a second run would mean the text was split without a
        // change of style.
        const auto runs = style_text(faces, "ab", {span_of(c.style, 2, c.change)});
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].text, "ab") << c.name;
        EXPECT_EQ(runs[0].colour, c.colour) << c.name;
        EXPECT_EQ(runs[0].decoration, c.decoration) << c.name;
    }

    // Own colours are kept, except white, which would vanish on the page.
    RunStyle coloured = style_of();
    coloured.colour = 0x112233;
    EXPECT_EQ(style_text(faces, "a", {span_of(coloured, 1)})[0].colour, rgb(0x112233));
    coloured.colour = 0xFFFFFF;
    EXPECT_EQ(style_text(faces, "a", {span_of(coloured, 1)})[0].colour, rgb(0x1B1B1B));
    // The colour goes back to one that is kept on unmarked text, so the last check shows the
    // deletion colour replacing a usable colour and not just a rejected white.
    coloured.colour = 0x112233;
    EXPECT_EQ(style_text(faces, "a", {span_of(coloured, 1, RevisionMark::Deleted)})[0].colour, rgb(0xB3261E));
}

TEST(StyleLayoutRuns, Highlights) {
    const ReportFonts faces = fresh_builtin_fonts();
    // The highlight is one of Word's colour names, while the shading is a plain 0xRRGGBB number; a
    // run may have both.
    auto style_with = [](std::optional<std::string> highlight, std::optional<std::uint32_t> shading) {
        RunStyle style = style_of();
        style.highlight = std::move(highlight);
        style.shading = shading;
        return style;
    };
    struct Case {
        const char* name;
        RunStyle style;
        bool formatting_changed;
        std::optional<Rgb> highlight;
    };
    // A known highlight name settles the matter, even white, which then means no highlight at all.
    // An unknown name or "none" passes the choice on to the shading, and white shading again gives
    // nothing. Names are matched by exact case: "yellow" is a colour, but "Yellow" is unknown and
    // yields the shading 0xABCDEF.
    const std::vector<Case> cases = {
        {"none", style_of(), false, std::nullopt},
        // A reformatted run is framed and keeps the document's own highlight.
        {"formatting change keeps the highlight", style_with("yellow", 0x123456), true, rgb(0xFFFF00)},
        {"formatting change keeps the shading", style_with(std::nullopt, 0x00FF00), true, rgb(0x00FF00)},
        {"formatting change alone", style_of(), true, std::nullopt},
        {"named", style_with("darkCyan", 0x123456), false, rgb(0x008080)},
        {"white name: none, shading not used", style_with("white", 0x123456), false, std::nullopt},
        {"unknown name: shading", style_with("Yellow", 0xABCDEF), false, rgb(0xABCDEF)},
        {"\"none\": shading", style_with("none", 0xABCDEF), false, rgb(0xABCDEF)},
        {"shading alone", style_with(std::nullopt, 0x00FF00), false, rgb(0x00FF00)},
        {"white shading", style_with(std::nullopt, 0xFFFFFF), false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto runs = style_text(faces, "a", {span_of(c.style, 1, RevisionMark::None, c.formatting_changed)});
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].highlight, c.highlight) << c.name;
        // The frame depends on the formatting flag alone, independently of the highlight. One
        // branch is spelled as an optional because a colour and std::nullopt have no common type
        // for the conditional operator.
        EXPECT_EQ(runs[0].frame, c.formatting_changed ? std::optional<Rgb>(kReformattedFrame) : std::nullopt) << c.name;
    }
}

TEST(StyleLayoutRuns, SizesCapsAndShifts) {
    const ReportFonts faces = fresh_builtin_fonts();
    // A size of 0 stands for no stated size and gives 11 points, not text of no height.
    EXPECT_FLOAT_EQ(style_text(faces, "a", {span_of(style_of("Calibri", 0), 1)})[0].size, 11);
    EXPECT_FLOAT_EQ(style_text(faces, "a", {span_of(style_of("Calibri", 21), 1)})[0].size, 10.5f);

    // At 24 half-points the full size is 12 points. Superscript draws at 12 * 2/3 = 8 and rises by
    // 12 * 1/3 = 4; taking the third from the reduced size would give 2.67.
    RunStyle super = style_of("Calibri", 24);
    super.vertical_align = VerticalAlign::Superscript;
    const auto raised = style_text(faces, "2", {span_of(super, 1)});
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_FLOAT_EQ(raised[0].size, 8);
    EXPECT_FLOAT_EQ(raised[0].rise, 4);
    // Here the full size is 14 points: the size becomes 14 * 2/3 = 9.33 and the baseline drops by
    // 14 / 7 = 2, hence the negative rise.
    RunStyle sub = style_of("Calibri", 28);
    sub.vertical_align = VerticalAlign::Subscript;
    const auto lowered = style_text(faces, "2", {span_of(sub, 1)});
    EXPECT_FLOAT_EQ(lowered[0].size, 28.0f / 3.0f);
    EXPECT_FLOAT_EQ(lowered[0].rise, -2);

    // Small capitals split one span by size. At 10 points "H" stays at 10, "ello" becomes "ELLO"
    // at 8, the blank returns to 10 and "you" becomes "YOU" at 8, which makes four runs.
    RunStyle small = style_of("Calibri", 20);
    small.small_caps = true;
    const auto word = style_text(faces, "Hello you", {span_of(small, 9)});
    ASSERT_EQ(word.size(), 4u);
    EXPECT_EQ(word[0].text, "H");
    EXPECT_FLOAT_EQ(word[0].size, 10);
    EXPECT_EQ(word[1].text, "ELLO");
    EXPECT_FLOAT_EQ(word[1].size, 8);
    EXPECT_EQ(word[2].text, " ");  // not lowercase: full size
    EXPECT_FLOAT_EQ(word[2].size, 10);
    EXPECT_EQ(word[3].text, "YOU");

    RunStyle caps = style_of();
    caps.caps = true;
    // The literal is cut after \x9F because a hex escape takes in every hex digit that follows,
    // and "e" is one. The 7 in the span counts bytes: five plain letters and two bytes for the
    // sharp s. Full caps leave the size alone, so the word stays in one run.
    const auto street = style_text(faces,
                                   "Stra\xC3\x9F"
                                   "e",
                                   {span_of(caps, 7)});
    ASSERT_EQ(street.size(), 1u);
    EXPECT_EQ(street[0].text, "STRASSE");
}

TEST(StyleLayoutRuns, MergingAndBrokenPieces) {
    const ReportFonts faces = fresh_builtin_fonts();
    // Equal runs in a row become one; a formatting change stays apart by its highlight.
    const auto merged = style_text(faces, "abcdef",
                                   {span_of(style_of(), 2), span_of(style_of(), 0), span_of(style_of(), 2),
                                    span_of(style_of(), 1, RevisionMark::None, true), span_of(style_of(), 1)});
    // The lengths 2, 0, 2, 1 and 1 cover the six letters. The empty span adds no run and does not
    // keep its neighbours from merging. The "f" is styled like "abcd" but cannot join it, because
    // only adjacent runs merge and "e" lies between them.
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].text, "abcd");
    EXPECT_EQ(merged[1].text, "e");
    EXPECT_EQ(merged[2].text, "f");

    // A span ending inside a character ends the conversion with what was built.
    const auto cut = style_text(faces, "ab\xC3\xA9z",
                                {span_of(style_of(), 2), span_of(style_of("Calibri", 30), 1), span_of(style_of(), 2)});
    // The lengths 2, 1 and 2 add up to the five bytes of the text, so the total is right, but the
    // second span ends between the two bytes of "é". Neither that half character nor the "z" after
    // it is drawn; the good part before it is kept.
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text, "ab");
    // Spans reaching past the text end it too.
    EXPECT_EQ(style_text(faces, "ab", {span_of(style_of(), 1), span_of(style_of("X", 30), 5)}).size(), 1u);
}

TEST(StyleLayoutRuns, FacesAndCharacterFallback) {
    const ReportFonts faces = fresh_builtin_fonts();
    // Without document faces: the built-in face of the style.
    auto face_of = [&](bool bold, bool italic, const DocumentFonts& fonts) {
        // The family "Doc" is the name used as key in the face map below, so the same lambda
        // serves for both the mapped and the unmapped cases.
        RunStyle style = style_of("Doc");
        style.bold = bold;
        style.italic = italic;
        return style_text(faces, "a", {span_of(style, 1)}, fonts)[0].font;
    };
    EXPECT_EQ(face_of(false, false, {}), kBuiltinRegular);
    EXPECT_EQ(face_of(false, true, {}), kBuiltinItalic);
    // There is no built-in bold italic face, so bold takes precedence when both are asked for.
    EXPECT_EQ(face_of(true, true, {}), kBuiltinBold);

    // With a face map: its position; a key it lacks or a position beyond the
    // faces gives the built-in face.
    DocumentFonts fonts;
    // A key is the document's family name, then bold, then italic; the value is a position in the
    // report's list of faces. The bold face serves as the mapped one because it differs from what
    // plain text would get without the map.
    fonts.faces[{"Doc", false, false}] = kBuiltinBold;  // stands in for an installed face
    fonts.faces[{"Doc", false, true}] = 99;
    EXPECT_EQ(face_of(false, false, fonts), kBuiltinBold);
    EXPECT_EQ(face_of(false, true, fonts), kBuiltinItalic);
    EXPECT_EQ(face_of(true, false, fonts), kBuiltinBold);

    // A character the run's face lacks is drawn in the fallback face; white
    // space never is, even when the face lacks it (a space it lacks is its
    // own space; a line separator stays the missing glyph).
    ASSERT_EQ(glyph_advance(faces.faces[kBuiltinBold], U'\u4E2D').glyph, 0u) << "Carlito has no CJK";
    // The same kind of precondition for U+2028, the white space in the text below. If the bold
    // face had that character, staying in the bold face would prove nothing about white space.
    const bool ideographic_space_missing = glyph_advance(faces.faces[kBuiltinBold], U'\u2028').glyph == 0;
    const std::string text =
        "ab\xE4\xB8\xAD\xE2\x80\xA8"
        "cd";  // ab, U+4E2D, U+2028, cd
    // One span covers all ten bytes, so the breaks between runs come from the choice of face
    // alone: the ideograph moves to the regular face, and the line separator goes straight back to
    // the bold one.
    const auto runs = style_text(faces, text, {span_of(style_of("Doc"), text.size())}, fonts);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[0].font, kBuiltinBold);
    EXPECT_EQ(runs[1].text, "\xE4\xB8\xAD");
    EXPECT_EQ(runs[1].font, kBuiltinRegular);
    EXPECT_EQ(runs[2].text,
              "\xE2\x80\xA8"
              "cd");
    EXPECT_EQ(runs[2].font, kBuiltinBold);
    EXPECT_TRUE(ideographic_space_missing) << "the white-space case was not exercised";
}

TEST(StyleLayoutRuns, InlinePictures) {
    const ReportFonts faces = fresh_builtin_fonts();
    // The bytes begin like a PNG although the references below say Jpeg, and they hold no real
    // picture. That lets the test show that the format is taken from the reference and not read
    // out of the data.
    auto bytes = std::make_shared<const std::string>("\x89PNG fake");
    ImageRef wide;
    wide.offset = 1;
    // Picture sizes are in EMU, 12,700 to the point: 7,620,000 / 12,700 = 600.
    wide.width = 7'620'000;  // 600 points
    wide.height = 3'810'000;
    wide.data = bytes;
    wide.format = ImageFormat::Jpeg;
    ImageRef small = wide;
    small.offset = 5;
    small.width = 1'270'000;  // 100 points
    small.height = 635'000;
    // A reference without data or format stands for a picture that was found but could not be
    // read.
    ImageRef unreadable = wide;
    unreadable.data = nullptr;
    unreadable.format = std::nullopt;

    const std::string obj = "\xEF\xBF\xBC";
    // The object character takes three bytes, so "a" is at 0, the pictures at 1, 5 and 8, and "c"
    // at 11. The lookup is asked with these byte offsets.
    const std::string text = "a" + obj + "b" + obj + obj + "c";  // pictures at 1, 5 and 8
    auto lookup = [&](std::size_t offset) -> const ImageRef* {
        if (offset == 1) return &wide;
        if (offset == 5) return &small;
        if (offset == 8) return &unreadable;
        return nullptr;
    };
    // The highlight and the superscript are there to be ignored by the pictures, while the text
    // around them does take them.
    RunStyle style = style_of("Calibri", 24);
    style.highlight = "yellow";
    style.vertical_align = VerticalAlign::Superscript;
    std::vector<ReportPicture> pictures(2);  // earlier pictures of the report
    const auto runs = style_layout_runs({}, faces, text, {span_of(style, text.size(), RevisionMark::Inserted)}, lookup,
                                        pictures, 400);

    // The two readable pictures are appended behind the two already in the list, so their
    // positions are 2 and 3; the unreadable one adds no entry.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[2].data, bytes);
    EXPECT_EQ(pictures[2].length, bytes->size());
    EXPECT_EQ(pictures[2].format, ImageFormat::Jpeg);

    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    ASSERT_TRUE(runs[1].image);
    EXPECT_EQ(runs[1].text, obj);
    // The picture is 600 by 300 points and the limit is 400, so both sides shrink by 2/3, to 400
    // by 200. The middle number is the position in the picture list.
    EXPECT_EQ(*runs[1].image, (InlineImage{400, 2, 200}));
    EXPECT_FALSE(runs[1].highlight);
    // A picture run keeps the full 12 points and the baseline where superscript text would get 8
    // points and a rise of 4. The revision's colour and underline still apply, so an inserted
    // picture is marked as such.
    EXPECT_FLOAT_EQ(runs[1].size, 12);
    EXPECT_FLOAT_EQ(runs[1].rise, 0);
    EXPECT_EQ(runs[1].colour, rgb(0x1F4FBF));
    EXPECT_EQ(runs[1].decoration, Decoration::Underline);
    EXPECT_EQ(runs[2].text, "b");
    ASSERT_TRUE(runs[3].image);
    // At 100 by 50 points this picture fits, and it is not enlarged to the limit.
    EXPECT_EQ(*runs[3].image, (InlineImage{100, 3, 50}));
    // An unreadable picture is text; it merges with the text after it.
    EXPECT_FALSE(runs[4].image);
    EXPECT_EQ(runs[4].text, obj + "c");
    EXPECT_TRUE(runs[4].highlight);

    // Without a lookup every object character is text.
    std::vector<ReportPicture> none;
    EXPECT_EQ(style_layout_runs({}, faces, text, {span_of(style, text.size())}, nullptr, none, 400).size(), 1u);
    EXPECT_TRUE(none.empty());
}

TEST(LoadReportFonts, ChoosesFamiliesAndCollectsKeys) {
    auto doc = std::make_shared<DisplayDocument>();
    doc->fonts = {"Calibri", "Zapfino Fancy"};
    doc->even_and_odd_headers = true;
    DisplayParagraph p;
    p.mark_style = style_of("Calibri");
    RunStyle bold = style_of("Calibri");
    bold.bold = true;
    RunStyle fancy = style_of("Zapfino Fancy");
    fancy.italic = true;
    // The plain Calibri span repeats the paragraph mark's style and the last span repeats the
    // first, so two of these four spans must cause no further search.
    p.style_spans = {{bold, 3}, {style_of("Calibri"), 2}, {fancy, 4}, {bold, 1}};
    p.list_label = ListLabel{"1.", std::nullopt, style_of("Wingdings"), LevelSuffix::Tab, 0};
    DisplayTable table;
    table.rows.emplace_back();
    table.rows[0].cells.emplace_back();
    DisplayParagraph in_cell;
    in_cell.mark_style = style_of("Georgia");
    table.rows[0].cells[0].blocks = {in_cell};
    doc->stories = {Story{"Document", StoryKind::Body, {p}}, Story{"Header", StoryKind::Header, {table}}};

    ReportFonts fonts = fresh_builtin_fonts();
    std::vector<std::tuple<std::string, bool, bool>> asked;
    // The installed families are passed in, which fixes the choice of family on any machine. The
    // face search is replaced too: it records what it is asked and returns 11, 12 and so on, so
    // that a returned position tells which question it answered.
    const DocumentFonts result =
        load_report_fonts(doc, fonts, {"Carlito", "DejaVu Sans"},
                          [&](ReportFonts& target, std::string_view family, bool b, bool i) -> std::uint16_t {
                              EXPECT_EQ(&target, &fonts);
                              asked.emplace_back(std::string(family), b, i);
                              return static_cast<std::uint16_t>(10 + asked.size());
                          });

    EXPECT_EQ(result.preview, doc);
    EXPECT_EQ(result.setup.default_font, "Carlito");
    EXPECT_TRUE(result.setup.even_and_odd_headers);
    EXPECT_EQ(font_for_family(result.setup, "Calibri").family, "Carlito");
    EXPECT_EQ(font_for_family(result.setup, "Wingdings").family, "DejaVu Sans");
    // Every distinct key once, in paragraph order: mark, runs, label; then the
    // header's table cell. Each is looked for under the family chosen for it.
    using Asked = std::vector<std::tuple<std::string, bool, bool>>;
    // Plain Carlito appears twice because a key holds the document's family, not the chosen one:
    // Calibri and Georgia are separate keys that both happen to be drawn in Carlito.
    EXPECT_EQ(asked, (Asked{{"Carlito", false, false},
                            {"Carlito", true, false},
                            {"Carlito", false, true},
                            {"DejaVu Sans", false, false},
                            {"Carlito", false, false}}));
    // The map is keyed by the names the document uses, so styling can look up a run's own font
    // without knowing about the substitution.
    const std::map<FaceKey, std::uint16_t> expected = {{{"Calibri", false, false}, 11},
                                                       {{"Calibri", true, false}, 12},
                                                       {{"Zapfino Fancy", false, true}, 13},
                                                       {{"Wingdings", false, false}, 14},
                                                       {{"Georgia", false, false}, 15}};
    EXPECT_EQ(result.faces, expected);

    // No document at all: a default setup and no faces.
    const DocumentFonts empty = load_report_fonts(nullptr, fonts, {}, nullptr);
    EXPECT_EQ(empty.setup.sections.size(), 1u);
    EXPECT_TRUE(empty.faces.empty());
}

// The system's match stands in for a family only when neither it nor a
// metric-compatible substitute is installed, and only with an installed family.
TEST(LoadReportFonts, AMissingFamilyIsDrawnInTheSystemsMatch) {
    auto doc = std::make_shared<DisplayDocument>();
    doc->fonts = {"Calibri", "Georgia", "Segoe UI", "Ghost Family"};
    ReportFonts fonts = fresh_builtin_fonts();
    std::vector<std::string> matched;
    // The document has no stories and therefore needs no faces, so the face search can be left
    // empty; only the choice of families is examined.
    const DocumentFonts result = load_report_fonts(doc, fonts, {"Carlito", "DejaVu Sans", "DejaVu Serif"}, nullptr,
                                                   [&](std::string_view family) -> std::optional<std::string> {
                                                       matched.emplace_back(family);
                                                       if (family == "Georgia") return "DejaVu Serif";
                                                       if (family == "Segoe UI") return "DejaVu Sans";
                                                       return "Not Installed";
                                                   });
    // Calibri is settled by its installed substitute before the system is asked, so its name must
    // be absent from the recorded questions.
    EXPECT_EQ(font_for_family(result.setup, "Calibri").family, "Carlito");  // its substitute
    EXPECT_EQ(font_for_family(result.setup, "Georgia").family, "DejaVu Serif");
    EXPECT_EQ(font_for_family(result.setup, "Segoe UI").family, "DejaVu Sans");
    // The system answers "Not Installed" here, a family outside the given list, so the answer is
    // refused and the default family is used.
    EXPECT_EQ(font_for_family(result.setup, "Ghost Family").family, "Carlito");
    // Sorting makes the check independent of the order in which the families are asked about,
    // while a repeated question would still show as an extra entry.
    std::sort(matched.begin(), matched.end());
    EXPECT_EQ(matched, (std::vector<std::string>{"Georgia", "Ghost Family", "Segoe UI"}));
    // The substitution the cover names is the one drawn.
    const auto georgia = std::find_if(result.setup.substitutions.begin(), result.setup.substitutions.end(),
                                      [](const auto& pair) { return pair.first == "Georgia"; });
    ASSERT_NE(georgia, result.setup.substitutions.end());
    EXPECT_EQ(georgia->second, "DejaVu Serif");
}

TEST(LoadReportFonts, OnThisMachine) {
    auto doc = std::make_shared<DisplayDocument>();
    doc->fonts = {"Calibri", "Ghost Family"};
    DisplayParagraph p;
    p.mark_style = style_of("Calibri");
    RunStyle ghost = style_of("Ghost Family");
    ghost.bold = true;
    ghost.italic = true;
    p.style_spans = {{style_of("Calibri"), 2}, {ghost, 2}};
    doc->stories = {Story{"Document", StoryKind::Body, {p}}};

    ReportFonts fonts = fresh_builtin_fonts();
    // With no further arguments the real fonts of the machine are used, so the expectations below
    // are worked out from the same system queries instead of being fixed names.
    const DocumentFonts result = load_report_fonts(doc, fonts);
    // A family neither installed nor substitutable is drawn in the family
    // the system matches it with, as LibreOffice draws it.
    const std::optional<std::string> matched = matched_font_family("Ghost Family");
    EXPECT_EQ(font_for_family(result.setup, "Ghost Family").family, matched ? *matched : "Carlito");
    const auto installed_carlito = find_installed_face("Carlito", false, false);
    const std::uint16_t calibri = result.faces.at({"Calibri", false, false});
    if (installed_carlito) {
        EXPECT_EQ(font_for_family(result.setup, "Calibri").family, "Carlito");
        // The built-in faces take positions 0 to 2, so a position of 3 or more means that a face
        // was added for the document.
        EXPECT_GE(calibri, 3) << "the installed Carlito is loaded beside the built-in faces";
        EXPECT_LT(calibri, fonts.faces.size());
    } else {
        EXPECT_EQ(calibri, kBuiltinRegular);
    }
    EXPECT_LT(result.faces.at({"Ghost Family", true, true}), fonts.faces.size());

    // The same installed face is added to a report once.
    const std::size_t count = fonts.faces.size();
    // Loading adds to the list of faces it is given. A repeated load for the same report must find
    // the earlier entries, or the list would grow with every call.
    load_report_fonts(doc, fonts);
    EXPECT_EQ(fonts.faces.size(), count);

    // When the family chosen has no face on the machine at all, each style
    // falls back to its built-in face: bold italic to Bold.
    RunStyle ghost_italic = style_of("Ghost Family");
    ghost_italic.italic = true;
    doc->stories[0].blocks[0].paragraph()->style_spans.push_back({ghost_italic, 1});
    // The list claims that Ghost Family is installed, so it is chosen, yet the search for its
    // faces then finds nothing. This is how the last fallback is reached on any machine.
    const DocumentFonts unfound = load_report_fonts(doc, fonts, {"Ghost Family"},
                                                    [](ReportFonts& target, std::string_view family, bool b, bool i) {
                                                        return report_face_for(target, family, b, i);
                                                    });
    EXPECT_EQ(font_for_family(unfound.setup, "Ghost Family").family, "Ghost Family");
    EXPECT_EQ(unfound.faces.at({"Ghost Family", true, true}), kBuiltinBold);
    EXPECT_EQ(unfound.faces.at({"Ghost Family", false, true}), kBuiltinItalic);

    // The skip comes last so that the checks above have run by then; the result only records that
    // the installed-Carlito branch was not reached.
    if (!installed_carlito) GTEST_SKIP() << "Carlito is not installed; only the built-in fallback was checked";
}

}  // namespace
}  // namespace vantorel
