/*
 * Turns a document's run styles into text a layout engine can place: which face draws each
 * character, at what size, rise, colour and decoration. Loading comes first: it gathers the
 * distinct font, bold and italic combinations of all stories and maps each to a position in the
 * ReportFonts it is given. style_layout_runs then looks those positions up while it walks the text
 * and its spans together, so it needs the same ReportFonts the loading used. On the way each
 * character may be replaced by a symbol's standard counterpart, upper-cased, scaled or shifted.
 * Neighbours that end up with equal style are joined into one run.
 */
#include "report/doc_fonts.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <span>

#include "base/text.h"
#include "base/utf8.h"
#include "line_layout/font_choice.h"

namespace vantorel {

namespace {

constexpr std::string_view kDefaultFamily = "Carlito";
constexpr char32_t kObjectReplacement = 0xFFFC;
// An inch is 914400 EMU and 72 points, so a point is 914400 / 72 = 12700 EMU.
constexpr float kEmuPerPoint = 12700;

// ASCII letters are settled by the range test; the rest go by ICU's Lowercase property, which also
// holds for some characters that have no upper-case form. append_upper passes those through
// unchanged.
bool is_lowercase(char32_t c) {
    return (c >= U'a' && c <= U'z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

// Appends the full upper-case mapping (ß gives SS); the character itself when
// ICU has no mapping for it.
void append_upper(std::string& out, char32_t c) {
    // Two UTF-16 units hold any code point; for a value outside the Unicode range U16_APPEND sets
    // the error flag instead of writing.
    UChar source[2];
    int32_t source_length = 0;
    UBool error_in_append = false;
    U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error_in_append);
    // A full upper-case mapping gives at most three characters, so eight units leave room; an
    // overflow would come back as a failure status and keep the original character.
    UChar upper[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToUpper(upper, 8, source, source_length, "", &status);
    if (error_in_append || U_FAILURE(status) || length <= 0 || length > 8) {
        append_utf8(out, c);
        return;
    }
    // U16_NEXT advances i itself, by two units for a surrogate pair, hence the loop has no
    // increment.
    for (int32_t i = 0; i < length;) {
        UChar32 mapped = 0;
        U16_NEXT(upper, i, length, mapped);
        append_utf8(out, static_cast<char32_t>(mapped));
    }
}

// A run carries one decoration, so an underline wins over a strike: a wavy underline with a strike
// gives a plain Underline. The value "none" counts as no underline and lets the strike through.
Decoration decoration_of(const RunStyle& style) {
    if (!style.underline || *style.underline == "none") {
        return style.strike || style.double_strike ? Decoration::StrikeThrough : Decoration::None;
    }
    return *style.underline == "double" ? Decoration::DoubleUnderline : Decoration::Underline;
}

// Keeps the keys unique in order of first use, so the caller resolves each combination once
// however many runs share it.
void add_key(std::vector<FaceKey>& keys, const RunStyle& style) {
    FaceKey key{style.font, style.bold, style.italic};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

// Symbol and Wingdings put their glyphs at U+F020 to U+F0FF, the byte of the
// old code page plus F000. The characters with a standard counterpart that
// documents use as bullets, check boxes and marks.
struct SymbolCharacter {
    std::uint8_t code;
    char32_t standard;
};

constexpr SymbolCharacter kSymbolFont[] = {
    {0x20, U' '},      {0x22, U'\u2200'}, {0x24, U'\u2203'}, {0x28, U'('},      {0x29, U')'},      {0x2B, U'+'},
    {0x2C, U','},      {0x2D, U'\u2212'}, {0x2E, U'.'},      {0x2F, U'/'},      {0x3A, U':'},      {0x3B, U';'},
    {0x3C, U'<'},      {0x3D, U'='},      {0x3E, U'>'},      {0x3F, U'?'},      {0x40, U'\u2245'}, {0x41, U'\u0391'},
    {0x42, U'\u0392'}, {0x43, U'\u03A7'}, {0x44, U'\u0394'}, {0x45, U'\u0395'}, {0x46, U'\u03A6'}, {0x47, U'\u0393'},
    {0x48, U'\u0397'}, {0x49, U'\u0399'}, {0x4B, U'\u039A'}, {0x4C, U'\u039B'}, {0x4D, U'\u039C'}, {0x4E, U'\u039D'},
    {0x4F, U'\u039F'}, {0x50, U'\u03A0'}, {0x51, U'\u0398'}, {0x52, U'\u03A1'}, {0x53, U'\u03A3'}, {0x54, U'\u03A4'},
    {0x55, U'\u03A5'}, {0x57, U'\u03A9'}, {0x58, U'\u039E'}, {0x59, U'\u03A8'}, {0x5A, U'\u0396'}, {0x61, U'\u03B1'},
    {0x62, U'\u03B2'}, {0x63, U'\u03C7'}, {0x64, U'\u03B4'}, {0x65, U'\u03B5'}, {0x66, U'\u03C6'}, {0x67, U'\u03B3'},
    {0x68, U'\u03B7'}, {0x69, U'\u03B9'}, {0x6B, U'\u03BA'}, {0x6C, U'\u03BB'}, {0x6D, U'\u03BC'}, {0x6E, U'\u03BD'},
    {0x6F, U'\u03BF'}, {0x70, U'\u03C0'}, {0x71, U'\u03B8'}, {0x72, U'\u03C1'}, {0x73, U'\u03C3'}, {0x74, U'\u03C4'},
    {0x75, U'\u03C5'}, {0x77, U'\u03C9'}, {0x78, U'\u03BE'}, {0x79, U'\u03C8'}, {0x7A, U'\u03B6'}, {0xA3, U'\u2264'},
    {0xA5, U'\u221E'}, {0xA7, U'\u2663'}, {0xA8, U'\u2666'}, {0xA9, U'\u2665'}, {0xAA, U'\u2660'}, {0xAB, U'\u2194'},
    {0xAC, U'\u2190'}, {0xAD, U'\u2191'}, {0xAE, U'\u2192'}, {0xAF, U'\u2193'}, {0xB0, U'\u00B0'}, {0xB1, U'\u00B1'},
    {0xB3, U'\u2265'}, {0xB4, U'\u00D7'}, {0xB7, U'\u2022'}, {0xB8, U'\u00F7'}, {0xB9, U'\u2260'}, {0xBA, U'\u2261'},
    {0xBB, U'\u2248'}, {0xD6, U'\u221A'}, {0xE0, U'\u25CA'},
};

constexpr SymbolCharacter kWingdings[] = {
    {0x20, U' '},      {0x6C, U'\u25CF'}, {0x6D, U'\u274D'}, {0x6E, U'\u25A0'}, {0x6F, U'\u25A1'},
    {0x71, U'\u2751'}, {0x72, U'\u2752'}, {0x75, U'\u25C6'}, {0x76, U'\u2756'}, {0x77, U'\u2B25'},
    {0x78, U'\u2327'}, {0xA1, U'\u25CB'}, {0xA7, U'\u25AA'}, {0xA8, U'\u25FB'}, {0xD8, U'\u27A2'},
    {0xE8, U'\u2794'}, {0xFB, U'\u2717'}, {0xFC, U'\u2713'}, {0xFD, U'\u2612'}, {0xFE, U'\u2611'},
};

}  // namespace

// The family decides the table because the same code means different marks: U+F0A7 has code A7, a
// club (U+2663) in Symbol but a small square (U+25AA) in Wingdings. Characters outside the range,
// other families and codes without an entry come back unchanged.
char32_t symbol_font_character(std::string_view family, char32_t c) {
    if (c < 0xF020 || c > 0xF0FF) return c;
    std::span<const SymbolCharacter> table;
    if (same_family_name(family, "Symbol")) {
        table = kSymbolFont;
    } else if (same_family_name(family, "Wingdings")) {
        table = kWingdings;
    } else {
        return c;
    }
    const auto code = static_cast<std::uint8_t>(c - 0xF000);
    for (const SymbolCharacter& entry : table)
        if (entry.code == code) return entry.standard;
    return c;
}

DocumentFonts load_report_fonts(std::shared_ptr<const PreviewDocument> document, ReportFonts& fonts,
                                const std::vector<std::string>& installed_families, const ReportFaceLoader& load_face) {
    DocumentFonts result;
    // A null document is read as an empty one; it is static so that the reference taken below
    // stays valid.
    static const PreviewDocument empty;
    const PreviewDocument& doc = document ? *document : empty;
    result.setup = document_setup(doc, installed_families, kDefaultFamily, doc.even_and_odd_headers);
    // Moving the pointer does not move the document: doc still refers to it, now kept alive by
    // result.preview.
    result.preview = std::move(document);

    std::vector<FaceKey> wanted;
    for (const auto& story : doc.stories) {
        std::vector<const PreviewParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const PreviewParagraph* paragraph : paragraphs) {
            // Paragraph marks and list labels have styles of their own, which may use a face that
            // no span of the text uses.
            add_key(wanted, paragraph->mark_style);
            for (const auto& span : paragraph->style_spans) add_key(wanted, span.style);
            if (paragraph->list_label) add_key(wanted, paragraph->list_label->style);
        }
    }
    for (const auto& key : wanted) {
        const FontChoice choice = font_for_family(result.setup, key.family);
        std::uint16_t position = builtin_face_for(key.bold, key.italic);
        if (load_face) position = load_face(fonts, choice.family, key.bold, key.italic);
        // The key holds the family the document names, not the one chosen for it, because
        // style_layout_runs looks faces up by the run's own font.
        result.faces.emplace(key, position);
    }
    return result;
}

DocumentFonts load_report_fonts(std::shared_ptr<const PreviewDocument> document, ReportFonts& fonts) {
    return load_report_fonts(std::move(document), fonts, installed_font_families(),
                             [](ReportFonts& target, std::string_view family, bool bold, bool italic) {
                                 return report_face_for(target, family, bold, italic);
                             });
}

// Both factors are relative to the run's full size: a 12-point superscript is drawn at 8 points
// and raised by 4.
DrawFactors apply_caps_and_vertical_align(std::string& out, char32_t c, const RunStyle& style) {
    DrawFactors factors;
    switch (style.vertical_align) {
    case VerticalAlign::Baseline: break;
    case VerticalAlign::Superscript: factors = {2.0f / 3.0f, 1.0f / 3.0f}; break;
    case VerticalAlign::Subscript: factors = {2.0f / 3.0f, -1.0f / 7.0f}; break;
    }
    if ((!style.caps && !style.small_caps) || !is_lowercase(c)) {
        append_utf8(out, c);
        return factors;
    }
    append_upper(out, c);
    // Caps wins when both are set and keeps the full size. The factor multiplies, so a lower-case
    // letter in 12-point superscript small caps comes to 12 × 2/3 × 0.8 = 6.4 points; letters
    // already upper-case returned above without it.
    if (style.small_caps && !style.caps) factors.size *= 0.8f;
    return factors;
}

// Span lengths count bytes of the UTF-8 text and the spans follow one another from offset 0.
// Pictures are appended to the caller's list, and a run refers to its picture by index, so one
// list can serve several calls.
std::vector<LayoutRun> style_layout_runs(const DocumentFonts& fonts, const ReportFonts& faces, std::string_view text,
                                         const std::vector<StyledSpan>& runs, const PictureLookup& lookup,
                                         std::vector<ReportPicture>& pictures, float max_picture_width) {
    std::vector<LayoutRun> out;
    // A byte of the form 10xxxxxx continues a character, so an offset there would cut it in two;
    // offsets past the end fail as well.
    auto on_boundary = [&](std::size_t offset) {
        return offset == text.size() ||
               (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
    };
    auto push_char = [&](const LayoutStyle& style, std::string_view drawn) {
        // Compares the style part alone, leaving the text out. A picture's run is never extended,
        // so text after it starts a new run.
        if (!out.empty() && !out.back().image && static_cast<const LayoutStyle&>(out.back()) == style) {
            out.back().text += drawn;
            return;
        }
        LayoutRun run;
        static_cast<LayoutStyle&>(run) = style;
        run.text = std::string(drawn);
        out.push_back(std::move(run));
    };

    std::size_t start = 0;
    for (const StyledSpan& span : runs) {
        if (span.length == 0) continue;
        const std::size_t end = start + span.length;
        // The first test catches a length that wraps around. A span that does not fit the text
        // ends the walk, and the runs built so far are returned.
        if (end < start || !on_boundary(start) || !on_boundary(end)) break;
        const RunStyle& rs = span.style;

        LayoutStyle base;
        base.decoration = decoration_of(rs);
        // A missing colour and white both become the near-black default; a revision mark below
        // replaces either.
        base.colour = (!rs.colour || *rs.colour == 0xFFFFFF) ? rgb(0x1B1B1B) : rgb(*rs.colour);
        // A revision replaces the run's own colour and decoration together. Both ends of a move
        // share one green and differ by decoration: struck through at the source, double underline
        // at the target.
        switch (span.change) {
        case RevisionMark::None: break;
        case RevisionMark::Inserted:
            base.colour = rgb(0x1F4FBF);
            base.decoration = Decoration::Underline;
            break;
        case RevisionMark::Deleted:
            base.colour = rgb(0xB3261E);
            base.decoration = Decoration::StrikeThrough;
            break;
        case RevisionMark::MovedFrom:
            base.colour = rgb(0x2E7D32);
            base.decoration = Decoration::StrikeThrough;
            break;
        case RevisionMark::MovedTo:
            base.colour = rgb(0x2E7D32);
            base.decoration = Decoration::DoubleUnderline;
            break;
        }
        std::optional<std::uint32_t> highlight;
        if (span.formatting_changed) {
            highlight = 0xFCEFB6;
        } else if (rs.highlight) {
            highlight = highlight_colour_rgb(*rs.highlight);
        }
        // Shading is the last choice, after a formatting change and a highlight that yields a
        // colour. White is then dropped, so no background is set for it.
        if (!highlight && !span.formatting_changed) highlight = rs.shading;
        if (highlight && *highlight != 0xFFFFFF) base.highlight = rgb(*highlight);
        // Sizes are in half-points, so 23 gives 11.5 points; 0 means no size was given and is read
        // as 11 points.
        const float size = rs.size == 0 ? 11.0f : static_cast<float>(rs.size) / 2.0f;
        const std::uint16_t fallback = builtin_face_for(rs.bold, rs.italic);
        std::uint16_t face = fallback;
        if (auto found = fonts.faces.find(FaceKey{rs.font, rs.bold, rs.italic}); found != fonts.faces.end()) {
            face = found->second;
        }
        // A position beyond the loaded faces would index out of bounds in the glyph test below.
        if (face >= faces.faces.size()) face = fallback;
        base.size = size;
        base.font = face;

        for (std::size_t pos = start; pos < end;) {
            const auto [c, length] = utf8_next(text, pos);
            // The lookup goes by the byte offset where the character starts, so it is kept before
            // pos moves on.
            const std::size_t at = pos;
            pos += length;
            if (c == kObjectReplacement && lookup) {
                const ImageRef* image = lookup(at);
                // The index is stored in 16 bits, so 65535 is the last one usable; beyond it the
                // cast would wrap to 0 and show the first picture. A character without a usable
                // picture is handled as text.
                if (image && image->data && image->format && pictures.size() <= 0xFFFF) {
                    // The picture's index is the list's size before the push_back below. A width
                    // of 914400 EMU gives 72 points, before fitting to the maximum width.
                    const InlineImage natural{static_cast<float>(image->width) / kEmuPerPoint,
                                              static_cast<std::uint16_t>(pictures.size()),
                                              static_cast<float>(image->height) / kEmuPerPoint};
                    LayoutRun run;
                    run.image = fitted_to_width(natural, max_picture_width);
                    run.size = size;
                    run.rise = 0;
                    run.font = face;
                    run.decoration = base.decoration;
                    run.colour = base.colour;
                    append_utf8(run.text, c);
                    pictures.push_back({image->data, image->data->size(), *image->format});
                    out.push_back(std::move(run));
                    continue;
                }
            }
            std::string drawn;
            // The symbol is replaced before the case is changed, so U+F061 in Symbol becomes α
            // and, under caps, Α.
            const DrawFactors factors = apply_caps_and_vertical_align(drawn, symbol_font_character(rs.font, c), rs);
            LayoutStyle style = base;
            style.size = size * factors.size;
            style.rise = size * factors.shift;
            // One source character may draw several, as ß gives SS, and each is tested for a glyph
            // on its own.
            for (std::size_t d = 0; d < drawn.size();) {
                const auto [dc, dlength] = utf8_next(drawn, d);
                const std::string_view bytes = std::string_view(drawn).substr(d, dlength);
                d += dlength;
                style.font = face;
                // Glyph 0 is the font's missing-glyph box, so such a character takes the built-in
                // face of the same weight and slant, which splits the run around it. White space
                // is exempt, so a blank the face lacks does not break a run.
                if (face != fallback && !is_unicode_white_space(dc) &&
                    glyph_advance(faces.faces[face], dc).glyph == 0) {
                    style.font = fallback;
                }
                push_char(style, bytes);
            }
        }
        start = end;
    }
    return out;
}

}  // namespace vantorel
