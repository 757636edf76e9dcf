#pragma once
// The faces of a report and the measuring of report text. Positions 0, 1 and 2
// of every ReportFonts are the built-in Carlito Regular, Bold and Italic; the
// installed faces a document needs are appended after them.
//
// Threads: the system font database is set up once for the process and the
// bytes of installed font files are cached process-wide behind a lock. A
// ReportFonts belongs to one report on one thread: its glyph caches are filled
// while text is measured and take no lock.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/line_layout/line_layout.h"
#include "outputs/report/joining.h"
#include "support/base/result.h"

struct _cairo_font_face;

namespace vantorel {

// The bytes of one font file, shared by every face made from it and by the PDF
// writer; `owner` keeps the memory (a file mapping) alive.
struct FontData {
    std::span<const unsigned char> bytes;
    std::shared_ptr<const void> owner;
};
using SharedFontData = std::shared_ptr<const FontData>;

struct GlyphAdvance {
    std::uint32_t glyph = 0;  // 0 when the face does not map the character
    float advance = 0;        // in em
    bool operator==(const GlyphAdvance&) const = default;
};

// A parsed FreeType face with the FreeType library it was made in (one each, so
// that faces of reports on different threads never share library state).
struct FreeTypeFace;

struct ReportFace {
    mutable std::unordered_map<char32_t, GlyphAdvance> glyph_cache;
    std::shared_ptr<_cairo_font_face> pdf_font;
    SharedFontData data;
    std::shared_ptr<FreeTypeFace> face;
    float units_per_em = 0;
    bool bold = false;  // the face's own style, as its file declares it, or synthesised
    bool italic = false;
    // Drawn emboldened by the PDF writer, for bold text in a family without a
    // bold face (the installed CJK faces have none): its advances are those
    // of the emboldened glyphs, 1/24 em wider.
    bool synthetic_bold = false;
};

// Installed faces that draw the characters no face of a report maps (another
// script, check boxes, symbols), found by their coverage when first needed.
struct FallbackFaces {
    std::deque<ReportFace> faces;  // a face stays where it is while the report is drawn
    std::map<std::tuple<const FontData*, int, bool>, std::size_t> positions;
    // (character, bold, italic) -> position in `faces`; -1 when no installed face has it.
    std::unordered_map<std::uint64_t, std::int32_t> chosen;
};

struct ReportFonts {
    std::vector<ReportFace> faces;
    // (font data, face number in the file, emboldened) -> position in `faces`, so a face is added once.
    std::map<std::tuple<const FontData*, int, bool>, std::uint16_t> face_positions;
    // Filled while text is measured and drawn, like the faces' glyph caches.
    mutable FallbackFaces fallback;
};

struct FaceKey {
    std::string family;
    bool bold = false;
    bool italic = false;
    auto operator<=>(const FaceKey&) const = default;
};

inline constexpr std::uint16_t kBuiltinRegular = 0;
inline constexpr std::uint16_t kBuiltinBold = 1;
inline constexpr std::uint16_t kBuiltinItalic = 2;

// The built-in face of a style: Bold for bold (bold italic too), else Italic, else Regular.
std::uint16_t builtin_face_for(bool bold, bool italic);

// The compiled-in TrueType files, in the order Regular, Bold, Italic.
SharedFontData builtin_font_data(std::uint16_t which);

Result<ReportFonts> load_builtin_fonts();

// "the report font is broken" when no PDF font can be made of the data, "the
// report font is broken: {}" when FreeType cannot parse the face. With
// `bold`, a face that is not bold itself is drawn emboldened.
Result<ReportFace> parse_report_font(SharedFontData data, int face_number, bool bold = false);

// The face's position, the existing one when the same data, face number and
// boldness were added before.
Result<std::uint16_t> add_face(ReportFonts& fonts, SharedFontData data, int face_number, bool bold = false);

// The same faces at the same positions, each parsed anew from its bytes, so
// that text is measured on another thread exactly as in `fonts` (a face
// position in what is laid out with the copy names the same face in
// `fonts`); nothing is cached in it yet.
Result<ReportFonts> copy_report_fonts(const ReportFonts& fonts);

// The face's glyph for the character and its advance in em, cached; glyph 0
// when the face lacks it, except that a space character the face lacks
// (U+00A0 and the other space separators) takes the face's own space, of
// its own advance (of one em for the ideographic space U+3000). A
// character that shows nothing (a joiner, a mark of direction, a soft
// hyphen) is glyph 0 of no advance in every face: it is not drawn.
GlyphAdvance glyph_advance(const ReportFace& face, char32_t c);

// The face a character is drawn in and its glyph there: the face at `font`
// when it maps the character (white space and characters that show nothing
// always stay there), else the
// built-in face of the same style, else an installed face that covers it;
// glyph 0 of the face at `font` only when none does.
struct DrawnGlyph {
    const ReportFace* face = nullptr;
    GlyphAdvance glyph;
};
DrawnGlyph drawn_glyph(const ReportFonts& fonts, std::uint16_t font, char32_t c);

// A single line's height in ems of the face as its file gives it: ascent,
// descent and, unless `no_leading`, the line gap; 0 when the file says none.
float face_line_height(const ReportFace& face, bool no_leading);

struct TextGlyph {
    std::size_t byte_start = 0;
    std::size_t byte_length = 0;
    std::uint32_t glyph = 0;
    float advance = 0;  // em
    float x_offset = 0, y_offset = 0;
    const ReportFace* face = nullptr;  // the face the glyph is drawn in
};

// One glyph per scalar value of the text, in order, except for characters
// that show nothing (default-ignorable ones): they have no glyph, and their
// bytes join the glyph before them (the one after them at the text's start),
// so that the text keeps them. Invalid UTF-8 bytes count as one U+FFFD each.
std::vector<TextGlyph> collect_text_glyphs(std::string_view text, const ReportFace& face);
// The same, each character in the face drawn_glyph gives it, and an Arabic
// letter in the form that joins it to its neighbours (joined_forms, in the
// text's order): the form's glyph in the face drawn_glyph gives the form,
// the letter's own glyph when no face has the form. The glyph of a
// lam-alef ligature takes the bytes of both letters; without a glyph for
// the ligature, each letter is drawn in its part of it.
std::vector<TextGlyph> collect_text_glyphs(std::string_view text, const ReportFonts& fonts, std::uint16_t font,
                                           TextOrder order = TextOrder::Reading);

// Width in points: a picture's width times its characters, else the size times
// the sum of the advances of the glyphs collect_text_glyphs draws the text
// with, in its order (a word of joined Arabic letters is as wide as drawn).
// No kerning.
float text_width(const ReportFonts& fonts, const LayoutStyle& style, std::string_view text,
                 TextOrder order = TextOrder::Reading);

// Line layout measured in the report's faces.
std::vector<LaidLine> layout_lines(const ReportFonts& fonts, const std::vector<LayoutRun>& runs,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs = std::nullopt);

// --- The system font database (fontconfig) ---

// Sets the system font database up now (it is set up once for the process,
// when first asked), for a caller with a thread to spare before its reports
// look fonts up.
void prepare_font_database();

// Every family name of every installed face, sorted by bytes, without duplicates.
std::vector<std::string> installed_font_families();

// The family the system's font database draws `family` in (itself when
// installed); none without a database.
std::optional<std::string> matched_font_family(std::string_view family);

struct InstalledFace {
    std::string file;
    int index = 0;  // face number within the file
};

// One face of exactly that family (ignoring ASCII case) in weight 700 or 400
// and italic or upright, as the database's matching picks it; none when the
// database's best match is of another family.
std::optional<InstalledFace> find_installed_face(std::string_view family, bool bold, bool italic);

// An installed face that maps the character, in the style or the nearest the
// database has, as the database ranks its faces for sans-serif text; none
// when no installed outline face covers it. What each face covers is looked
// at once per range of 256 characters.
std::optional<InstalledFace> find_covering_face(char32_t c, bool bold, bool italic);

// The bytes of an installed face's file, memory-mapped once per process.
Result<SharedFontData> installed_face_data(const InstalledFace& face);

// The position of the installed face of `family` (a family already chosen for
// drawing) in the style, added to `fonts` when needed; the built-in face of the
// style when the face cannot be found, loaded or parsed.
std::uint16_t report_face_for(ReportFonts& fonts, std::string_view family, bool bold, bool italic);

}  // namespace vantorel
