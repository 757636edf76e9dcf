/*
 * Opens font faces from bytes built into the program or from installed files, and measures and
 * picks the glyphs that draw a text. Fontconfig names a file, installed_face_data maps it,
 * parse_report_font turns the bytes into a face for measuring and one for the PDF writer, and
 * add_face gives that face its position in the report. Measuring and drawing both go through
 * drawn_glyph, so a character takes the width of the face that shows it. The fontconfig database
 * and the mapped files are shared by the whole process, each behind its own mutex.
 */
#include "outputs/report/fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

#include <unicode/uchar.h>

#include "document/line_layout/font_choice.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace builtin_fonts {
extern const unsigned char carlito_regular[];
extern const std::size_t carlito_regular_size;
extern const unsigned char carlito_bold[];
extern const std::size_t carlito_bold_size;
extern const unsigned char carlito_italic[];
extern const std::size_t carlito_italic_size;
}  // namespace builtin_fonts

// Owns one FreeType face together with its library and the bytes it reads. The face has to be
// released before the library, and the bytes, as a member, outlive both because members are
// destroyed after the destructor's body. Copying is ruled out because two owners would release the
// same handles twice.
struct FreeTypeFace {
    // Each face has its own library, since FreeType does not let two threads create or release
    // faces of one library at the same time.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    SharedFontData data;  // FreeType reads the bytes in place

    FreeTypeFace() = default;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

std::string freetype_message(FT_Error error) {
    // FreeType answers null here when it was built without its error texts, so the number stands
    // in for the message.
    const char* text = FT_Error_String(error);
    return text ? std::string(text) : fmt::format("FreeType error {}", static_cast<int>(error));
}

Result<std::shared_ptr<FreeTypeFace>> open_freetype_face(const SharedFontData& data, int face_number) {
    auto holder = std::make_shared<FreeTypeFace>();
    holder->data = data;
    if (FT_Error error = FT_Init_FreeType(&holder->library)) return fail(freetype_message(error));
    if (FT_Error error = FT_New_Memory_Face(holder->library, data->bytes.data(),
                                            static_cast<FT_Long>(data->bytes.size()), face_number, &holder->face)) {
        // The pointer is cleared so that the destructor does not try to release a face that was
        // never opened.
        holder->face = nullptr;
        return fail(freetype_message(error));
    }
    // Advances are later divided by units_per_EM, so a face without a usable value is refused
    // along with pure bitmap fonts.
    if (!FT_IS_SCALABLE(holder->face) || holder->face->units_per_EM == 0) return fail("not a scalable font");
    return holder;
}

// Cairo tells user data apart by the address of the key, so the key's content does not matter but
// it must be one object that stays in place.
const cairo_user_data_key_t kFaceHolderKey{};

// Drops cairo's share of the face; the face itself goes once no other shared pointer holds it.
void release_face_holder(void* holder) { delete static_cast<std::shared_ptr<FreeTypeFace>*>(holder); }

// --- fontconfig ---

struct FontDatabase {
    // This is null when fontconfig cannot load, and each query checks for that before using it.
    FcConfig* config = FcInitLoadConfigAndFonts();  // loaded once, then only read
    std::mutex mutex;                               // queries are serialised
    FontDatabase() = default;
    FontDatabase(const FontDatabase&) = delete;
    FontDatabase& operator=(const FontDatabase&) = delete;
    ~FontDatabase() {
        if (config) FcConfigDestroy(config);
    }
};

FontDatabase& font_database() {
    static FontDatabase database;
    return database;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct CharSetDeleter {
    void operator()(FcCharSet* s) const { FcCharSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;

// One installed outline face with what it covers.
struct CoveringFace {
    // The path and the coverage are held by this struct itself, because the fontconfig patterns
    // they come from are freed after the list is built.
    std::string file;
    int index = 0;
    CharSetPtr coverage;
};

// The installed faces in the database's order of preference for sans-serif
// text of one style, and for each range of 256 characters those of them
// that cover any character of it.
struct CoverageList {
    std::vector<CoveringFace> faces;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> ranges;
};

// Style index: bold * 2 + italic.
std::array<std::optional<CoverageList>, 4>& coverage_lists() {
    static std::array<std::optional<CoverageList>, 4> lists;  // guarded by the database's mutex
    return lists;
}

// Asks fontconfig for the faces nearest to a sans-serif of the style, best first. Weight goes
// through FcWeightFromOpenType because fontconfig's scale differs from the usual 400 and 700. An
// empty list is a valid answer and simply covers nothing.
CoverageList sorted_coverage(FcConfig* config, bool bold, bool italic) {
    CoverageList list;
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(bold ? 700 : 400));
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig expects both substitutions to be applied to a pattern before it is sorted or
    // matched; they bring in the configured aliases and fill in what the pattern leaves open.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so a face stays in the list even when the faces before it cover
    // all its characters.
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
    if (!set) return list;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcBool outline = FcFalse;
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        FcCharSet* coverage = nullptr;
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &coverage) != FcResultMatch) continue;
        // Faces the PDF writer can embed as subsets.
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
            // A face whose format is not recorded skips this test and stays in the list.
            const std::string_view kind(reinterpret_cast<const char*>(format));
            if (kind != "TrueType" && kind != "CFF") continue;
        }
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        // The coverage belongs to the pattern, which is freed with the set on return;
        // FcCharSetCopy takes a reference that keeps it alive for the list.
        list.faces.push_back({reinterpret_cast<const char*>(file), index, CharSetPtr(FcCharSetCopy(coverage))});
    }
    return list;
}

// --- memory-mapped font files ---

struct MappedFile {
    // MAP_FAILED rather than null marks the state without a mapping, since that is what mmap
    // answers on failure.
    void* address = MAP_FAILED;
    std::size_t length = 0;
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (address != MAP_FAILED) munmap(address, length);
    }
};

// Closes the file on every way out of map_font_file. A mapping stays valid after its descriptor is
// closed, so nothing needs to keep the file open.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) close(fd);
    }
};

Result<SharedFontData> map_font_file(const std::string& path) {
    FileDescriptor file;
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0) return fail(fmt::format("cannot open {}", path));
    struct stat info {};
    // An empty file is refused here because mmap does not accept a length of zero.
    if (fstat(file.fd, &info) != 0 || info.st_size <= 0) return fail(fmt::format("cannot read {}", path));
    auto mapping = std::make_shared<MappedFile>();
    mapping->length = static_cast<std::size_t>(info.st_size);
    mapping->address = mmap(nullptr, mapping->length, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapping->address == MAP_FAILED) return fail(fmt::format("cannot map {}", path));
    auto data = std::make_shared<FontData>();
    data->bytes = {static_cast<const unsigned char*>(mapping->address), mapping->length};
    // The bytes are only a view into the mapping; the owner keeps it mapped for as long as anyone
    // holds the data.
    data->owner = mapping;
    return SharedFontData(std::move(data));
}

// Maps a file and face number to its bytes. Since entries stay, a repeated request gives the same
// FontData address, which add_face and fallback_face use to recognise a face they already have.
struct FaceDataCache {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, SharedFontData> entries;  // never emptied
};

FaceDataCache& face_data_cache() {
    // The cache is allocated and never deleted, so it is still there for code that runs while the
    // process shuts down.
    static FaceDataCache* cache = new FaceDataCache;
    return *cache;
}

SharedFontData make_static_data(const unsigned char* bytes, std::size_t size) {
    // No owner is set, because the built-in arrays last as long as the program.
    auto data = std::make_shared<FontData>();
    data->bytes = {bytes, size};
    return data;
}

}  // namespace

std::uint16_t builtin_face_for(bool bold, bool italic) {
    // Bold is tested first, so bold italic text gets the upright bold face: the built-in set has
    // no bold italic.
    if (bold) return kBuiltinBold;
    if (italic) return kBuiltinItalic;
    return kBuiltinRegular;
}

SharedFontData builtin_font_data(std::uint16_t which) {
    using namespace builtin_fonts;
    static const SharedFontData regular = make_static_data(carlito_regular, carlito_regular_size);
    static const SharedFontData bold = make_static_data(carlito_bold, carlito_bold_size);
    static const SharedFontData italic = make_static_data(carlito_italic, carlito_italic_size);
    switch (which) {
    case kBuiltinBold: return bold;
    case kBuiltinItalic: return italic;
    default: return regular;
    }
}

// Opens the bytes twice, once for cairo and once for measuring, so the two uses share no FreeType
// state. `bold` says that bold is wanted, not that the face is bold; nothing similar is done for
// italic, so an upright face stays upright.
Result<ReportFace> parse_report_font(SharedFontData data, int face_number, bool bold) {
    if (!data || data->bytes.empty()) return fail("the report font is broken");
    // The PDF writer's font object: cairo over its own FreeType face. The face
    // is released when cairo drops its last reference, whichever thread that is.
    auto pdf_face = open_freetype_face(data, face_number);
    if (!pdf_face) return fail("the report font is broken");
    cairo_font_face_t* cairo_face =
        cairo_ft_font_face_create_for_ft_face((*pdf_face)->face, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // Ownership is taken before the status check, so the early returns below release the cairo
    // face too. Cairo reports failure through an error object rather than null.
    std::shared_ptr<_cairo_font_face> pdf_font(cairo_face, cairo_font_face_destroy);
    if (cairo_font_face_status(cairo_face) != CAIRO_STATUS_SUCCESS) return fail("the report font is broken");
    // Cairo stores a plain pointer, so it gets a shared pointer on the heap that
    // release_face_holder deletes. If attaching it fails, cairo has not taken it and it must be
    // deleted here.
    auto* holder = new std::shared_ptr<FreeTypeFace>(*pdf_face);
    if (cairo_font_face_set_user_data(cairo_face, &kFaceHolderKey, holder, release_face_holder) !=
        CAIRO_STATUS_SUCCESS) {
        delete holder;
        return fail("the report font is broken");
    }

    auto parsed = open_freetype_face(data, face_number);
    if (!parsed) return fail(fmt::format("the report font is broken: {}", parsed.error().message()));

    ReportFace face;
    face.units_per_em = static_cast<float>((*parsed)->face->units_per_EM);
    // The flags come from the font itself, and drawn_glyph later uses them to choose the style of
    // a substitute face.
    face.bold = ((*parsed)->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    face.italic = ((*parsed)->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (bold && !face.bold) {
        // The cairo face is this face's own (its own FreeType face), so the
        // emboldening reaches no other text in the family.
        cairo_ft_font_face_set_synthesize(cairo_face, CAIRO_FT_SYNTHESIZE_BOLD);
        face.bold = true;
        face.synthetic_bold = true;
    }
    face.face = std::move(*parsed);
    face.pdf_font = std::move(pdf_font);
    face.data = std::move(data);
    return face;
}

Result<ReportFonts> load_builtin_fonts() {
    ReportFonts fonts;
    // The order matters: drawn_glyph uses these constants directly as positions in `faces`.
    for (std::uint16_t which : {kBuiltinRegular, kBuiltinBold, kBuiltinItalic}) {
        auto face = parse_report_font(builtin_font_data(which), 0);
        if (!face) return fail(face.error());
        fonts.faces.push_back(std::move(*face));
    }
    return fonts;
}

Result<std::uint16_t> add_face(ReportFonts& fonts, SharedFontData data, int face_number, bool bold) {
    if (!data) return fail("the report font is broken");
    // Bold is part of the key because the same bytes asked for as bold may be emboldened, which
    // makes them a different face. The key is taken before `data` is moved away below.
    const auto key = std::make_tuple(data.get(), face_number, bold);
    if (auto found = fonts.face_positions.find(key); found != fonts.face_positions.end()) return found->second;
    // Positions must fit 16 bits: with 65535 faces the next one still gets position 65535, and
    // with 65536 it is refused.
    if (fonts.faces.size() > 0xFFFF) return fail("too many report fonts");
    auto face = parse_report_font(std::move(data), face_number, bold);
    if (!face) return fail(face.error());
    const auto position = static_cast<std::uint16_t>(fonts.faces.size());
    fonts.faces.push_back(std::move(*face));
    fonts.face_positions.emplace(key, position);
    return position;
}

// Parses each face anew over the same shared bytes, so the copy has its own FreeType and cairo
// faces and its own glyph caches. Positions are kept, so runs that name a face by number can be
// drawn with either set.
Result<ReportFonts> copy_report_fonts(const ReportFonts& fonts) {
    auto copy = load_builtin_fonts();
    if (!copy) return fail(std::move(copy.error()));
    if (copy->faces.size() > fonts.faces.size()) return fail("the report fonts have no built-in faces");
    // The added places hold empty faces until the loop below fills them; `made` records which were
    // filled, so that none is handed out empty.
    copy->faces.resize(fonts.faces.size());
    // Every face past the built-in ones came in through add_face, which keeps its key.
    std::vector<bool> made(fonts.faces.size(), false);
    for (std::size_t k = 0; k < kBuiltinItalic + 1u && k < made.size(); ++k) made[k] = true;
    for (const auto& [key, position] : fonts.face_positions) {
        auto face = parse_report_font(fonts.faces.at(position).data, std::get<1>(key), std::get<2>(key));
        if (!face) return fail(std::move(face.error()));
        copy->faces[position] = std::move(*face);
        made[position] = true;
    }
    if (std::find(made.begin(), made.end(), false) != made.end()) return fail("a report face has no key");
    copy->face_positions = fonts.face_positions;
    return copy;
}

// Gives the glyph and its advance in ems, remembering the answer. The cache is filled through a
// const reference and without a lock here, so a face should serve one thread at a time.
// Default-ignorable characters get glyph 0 and no width.
GlyphAdvance glyph_advance(const ReportFace& face, char32_t c) {
    if (auto hit = face.glyph_cache.find(c); hit != face.glyph_cache.end()) return hit->second;
    GlyphAdvance result;
    if (face.face && face.face->face && !is_default_ignorable(c)) {
        result.glyph = FT_Get_Char_Index(face.face->face, c);
        // A space the face lacks (Carlito has no U+00A0) is a space of the
        // face, not the missing-glyph box with its own, wider advance.
        const bool borrowed_space =
            result.glyph == 0 && c != U' ' && u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
        if (borrowed_space) result.glyph = FT_Get_Char_Index(face.face->face, U' ');
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face.face->face, result.glyph, FT_LOAD_NO_SCALE, &advance) == 0 && face.units_per_em > 0) {
            // FT_LOAD_NO_SCALE gives font units: 1024 in a face of 2048 units is 0.5 em, or about
            // 0.542 with the emboldening added.
            result.advance = static_cast<float>(advance) / face.units_per_em;
            // FreeType's emboldening widens each glyph by 1/24 em and moves the next on by as much.
            if (face.synthetic_bold) result.advance += 1.0f / 24;
        }
        // The ideographic space is as wide as an ideograph, a whole em:
        // Japanese text indents with it.
        if (borrowed_space && c == 0x3000) result.advance = 1;
    }
    face.glyph_cache.emplace(c, result);
    return result;
}

namespace {

// The installed face that covers the character, added to the report's
// fallback faces on first use; null when there is none.
const ReportFace* fallback_face(const ReportFonts& fonts, char32_t c, bool bold, bool italic) {
    FallbackFaces& fallback = fonts.fallback;
    // The two low bits hold the style and the character sits above them: U+4E2D in bold gives
    // 0x4E2D * 4 + 2 = 0x138B6.
    const std::uint64_t key = (static_cast<std::uint64_t>(c) << 2) | (bold ? 2u : 0u) | (italic ? 1u : 0u);
    if (auto hit = fallback.chosen.find(key); hit != fallback.chosen.end()) {
        return hit->second < 0 ? nullptr : &fallback.faces[static_cast<std::size_t>(hit->second)];
    }
    // A result of -1 is remembered as well, so a character no face covers is searched for only
    // once per style.
    std::int32_t position = -1;
    if (auto found = find_covering_face(c, bold, italic)) {
        if (auto data = installed_face_data(*found)) {
            const auto data_key = std::make_tuple(data->get(), found->index, bold);
            if (auto known = fallback.positions.find(data_key); known != fallback.positions.end()) {
                // Another character has already brought this face in, so it is reused with its
                // glyph cache.
                position = static_cast<std::int32_t>(known->second);
            } else if (auto face = parse_report_font(*data, found->index, bold)) {
                position = static_cast<std::int32_t>(fallback.faces.size());
                fallback.faces.push_back(std::move(*face));
                fallback.positions.emplace(data_key, fallback.faces.size() - 1);
            }
        }
    }
    // A face that does not map the character after all is no help.
    if (position >= 0 && glyph_advance(fallback.faces[static_cast<std::size_t>(position)], c).glyph == 0) position = -1;
    fallback.chosen.emplace(key, position);
    // Glyphs keep this pointer while later characters may add more faces, so stored faces must not
    // change address.
    return position < 0 ? nullptr : &fallback.faces[static_cast<std::size_t>(position)];
}

}  // namespace

// Tries the run's own face, then the built-in face of the same style, then an installed face that
// covers the character. White space, control characters and default-ignorable ones stay in their
// own face, as no other face would show them better.
DrawnGlyph drawn_glyph(const ReportFonts& fonts, std::uint16_t font, char32_t c) {
    const ReportFace& face = fonts.faces.at(font);
    const GlyphAdvance own = glyph_advance(face, c);
    if (own.glyph != 0 || is_unicode_white_space(c) || c < 0x20 || is_default_ignorable(c)) return {&face, own};
    const std::uint16_t builtin = builtin_face_for(face.bold, face.italic);
    if (builtin != font && builtin < fonts.faces.size()) {
        const GlyphAdvance other = glyph_advance(fonts.faces[builtin], c);
        if (other.glyph != 0) return {&fonts.faces[builtin], other};
    }
    if (const ReportFace* covering = fallback_face(fonts, c, face.bold, face.italic)) {
        return {covering, glyph_advance(*covering, c)};
    }
    // No face has the character, so the run's face draws its missing-glyph box with that box's
    // advance.
    return {&face, own};
}

// Gives the line height in ems. An ascender of 1900, a descender of -500 and a height of 2600 in a
// face of 2000 units give 2600 / 2000 = 1.3, or 2400 / 2000 = 1.2 without leading. A face that is
// not loaded gives 0.
float face_line_height(const ReportFace& face, bool no_leading) {
    if (!face.face || !face.face->face || face.units_per_em <= 0) return 0;
    const FT_Face ft = face.face->face;
    const float extent = static_cast<float>(ft->ascender) - static_cast<float>(ft->descender);
    const float gap = std::max(static_cast<float>(ft->height) - extent, 0.0f);
    return std::max(extent + (no_leading ? 0 : gap), 0.0f) / face.units_per_em;
}

namespace {

// The glyphs of a text, each character drawn as `drawn` gives it for its
// place among the text's characters; none: its bytes join the glyph before.
template <typename Drawn>
std::vector<TextGlyph> text_glyphs(std::string_view text, Drawn drawn) {
    std::vector<TextGlyph> glyphs;
    // Counts characters, hidden ones included, since the joining forms are looked up by this
    // number while `pos` counts bytes.
    std::size_t k = 0;
    for (std::size_t pos = 0; pos < text.size(); ++k) {
        const auto [c, length] = utf8_next(text, pos);
        const std::optional<DrawnGlyph> shown =
            is_default_ignorable(c) ? std::nullopt : std::optional<DrawnGlyph>(drawn(k, c));
        if (!shown) {
            // Joining the bytes to the glyph before keeps the glyphs' byte ranges without gaps.
            if (!glyphs.empty()) glyphs.back().byte_length += length;
            pos += length;
            continue;
        }
        auto [face, g] = *shown;
        // Other white space the face lacks (a control character) would show the
        // missing-glyph box; draw it as a space, keeping its measured advance.
        // Spaces proper are measured as spaces already (glyph_advance).
        if (g.glyph == 0 && c != U' ' && is_unicode_white_space(c)) g.glyph = glyph_advance(*face, U' ').glyph;
        // The first glyph takes the hidden characters before it.
        const std::size_t start = glyphs.empty() ? 0 : pos;
        // With a hidden character of three bytes before an "a", the first glyph starts at 0 and is
        // 3 + 1 = 4 bytes long. A text of hidden characters alone gives no glyphs.
        glyphs.push_back(TextGlyph{start, pos + length - start, g.glyph, g.advance, 0, 0, face});
        pos += length;
    }
    return glyphs;
}

// The glyph of a letter's joining form, or of the letter itself when no face has the form.
DrawnGlyph form_or_letter(const ReportFonts& fonts, std::uint16_t font, char32_t form, char32_t letter) {
    if (form != letter) {
        const DrawnGlyph shaped = drawn_glyph(fonts, font, form);
        if (shaped.glyph.glyph != 0) return shaped;
    }
    return drawn_glyph(fonts, font, letter);
}

}  // namespace

// Measures in the one face given, with no substitute faces and no joining of letters.
std::vector<TextGlyph> collect_text_glyphs(std::string_view text, const ReportFace& face) {
    return text_glyphs(text, [&](std::size_t, char32_t c) { return DrawnGlyph{&face, glyph_advance(face, c)}; });
}

std::vector<TextGlyph> collect_text_glyphs(std::string_view text, const ReportFonts& fonts, std::uint16_t font,
                                           TextOrder order) {
    if (!has_joining_letters(text))
        return text_glyphs(text, [&](std::size_t, char32_t c) { return drawn_glyph(fonts, font, c); });
    const std::vector<char32_t> forms = joined_forms(text, order);
    // The second letter's part of a ligature no face draws whole.
    std::optional<char32_t> second_part;
    // This function carries second_part from one call to the next, so it depends on text_glyphs
    // calling it once per visible character in text order.
    return text_glyphs(text, [&](std::size_t k, char32_t c) -> std::optional<DrawnGlyph> {
        char32_t form = k < forms.size() ? forms[k] : c;
        if (form == kInLigature) {
            // The ligature was drawn whole by the letter before, so this letter has no glyph of
            // its own and its bytes join that one.
            if (!second_part) return std::nullopt;
            form = *second_part;
            second_part.reset();
            return form_or_letter(fonts, font, form, c);
        }
        if (const auto parts = lam_alef_parts(form)) {
            const DrawnGlyph whole = drawn_glyph(fonts, font, form);
            if (whole.glyph.glyph != 0) return whole;
            const bool reading = order == TextOrder::Reading;
            // The part not drawn now waits for the next character. In reading order the first part
            // is drawn now; in the other order the text meets the second part first, so the two
            // change places.
            second_part = reading ? parts->second : parts->first;
            return form_or_letter(fonts, font, reading ? parts->first : parts->second, c);
        }
        return form_or_letter(fonts, font, form, c);
    });
}

// Gives the width in the units of the style's size: advances of 0.5 and 0.25 em at size 12 make 9.
// Runs with an image have a fixed measure and do not touch the fonts.
float text_width(const ReportFonts& fonts, const LayoutStyle& style, std::string_view text, TextOrder order) {
    if (text.empty()) return 0;
    if (style.image) return fixed_measure_width(*style.image, text);
    float em = 0;
    // A joined letter's width depends on its neighbours, so such text is measured through the same
    // glyphs that draw it; other text can be added up one character at a time.
    if (has_joining_letters(text)) {
        for (const TextGlyph& glyph : collect_text_glyphs(text, fonts, style.font, order)) em += glyph.advance;
        return style.size * em;
    }
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        pos += length;
        em += drawn_glyph(fonts, style.font, c).glyph.advance;
    }
    return style.size * em;
}

std::vector<LaidLine> layout_lines(const ReportFonts& fonts, const std::vector<LayoutRun>& runs,
                                   const LineWidths& widths, const std::optional<LayoutTabs>& tabs) {
    // The fonts are captured by reference, which is enough because the measure is used during this
    // call.
    const LayoutMeasure measure = [&fonts](const LayoutStyle& style, std::string_view text) {
        return text_width(fonts, style, text);
    };
    return layout_lines(measure, runs, widths, tabs);
}

// Makes the static database load now, so that a later query does not have to wait for it.
void prepare_font_database() { font_database(); }

std::vector<std::string> installed_font_families() {
    FontDatabase& db = font_database();
    std::vector<std::string> families;
    {
        // The lock covers the fontconfig calls alone; sorting works on copied names and needs
        // none.
        std::lock_guard lock(db.mutex);
        if (!db.config) return families;
        PatternPtr pattern(FcPatternCreate());
        std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
        std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(db.config, pattern.get(), objects.get()));
        if (!set) return families;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            // One face can carry several family names, for example in different languages, and
            // each of them is listed.
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
                families.emplace_back(reinterpret_cast<const char*>(name));
            }
        }
    }
    std::sort(families.begin(), families.end());
    // unique removes only neighbouring duplicates, which is why the names are sorted first.
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

// Names the family fontconfig would draw `family` in, which may be quite another one. Unlike
// find_installed_face, it does not ask for the names to agree.
std::optional<std::string> matched_font_family(std::string_view family) {
    FontDatabase& db = font_database();
    std::lock_guard lock(db.mutex);
    if (!db.config) return std::nullopt;
    // A string_view need not end in a null character, and fontconfig reads a C string.
    const std::string wanted(family);
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcConfigSubstitute(db.config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(db.config, pattern.get(), &result));
    FcChar8* name = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(name));
}

// Finds the file of the family's face nearest to the style. The style is a wish, not a condition:
// a family without a bold face still answers, and parse_report_font then emboldens it.
std::optional<InstalledFace> find_installed_face(std::string_view family, bool bold, bool italic) {
    FontDatabase& db = font_database();
    std::lock_guard lock(db.mutex);
    if (!db.config) return std::nullopt;
    const std::string wanted(family);
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(bold ? 700 : 400));
    FcPatternAddInteger(pattern.get(), FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(db.config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(db.config, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    // FcFontMatch always answers with something; only a face of the family asked for counts.
    bool same_family = false;
    FcChar8* name = nullptr;
    for (int n = 0; !same_family && FcPatternGetString(match.get(), FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        same_family = same_family_name(reinterpret_cast<const char*>(name), family);
    }
    if (!same_family) return std::nullopt;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    // The path is copied into the result because fontconfig's string goes away with the match.
    return InstalledFace{reinterpret_cast<const char*>(file), index};
}

// Finds the preferred installed face that has the character. Testing every face for every
// character would be slow, so faces are first narrowed to those covering something in the
// character's block of 256, and that narrowed list is kept for the next character of the block.
std::optional<InstalledFace> find_covering_face(char32_t c, bool bold, bool italic) {
    FontDatabase& db = font_database();
    std::lock_guard lock(db.mutex);
    if (!db.config || c > 0x10FFFF) return std::nullopt;
    // Each style has its own list, built on first use under the lock: regular is 0, italic 1, bold
    // 2 and bold italic 3.
    std::optional<CoverageList>& list = coverage_lists()[(bold ? 2 : 0) + (italic ? 1 : 0)];
    if (!list) list = sorted_coverage(db.config, bold, italic);
    const std::uint32_t range = static_cast<std::uint32_t>(c) >> 8;
    auto cached = list->ranges.find(range);
    if (cached == list->ranges.end()) {
        CharSetPtr characters(FcCharSetCreate());
        // For U+4E2D the range is 0x4E, so the set holds U+4E00 to U+4EFF.
        for (FcChar32 k = range << 8; k < ((range + 1) << 8); ++k) FcCharSetAddChar(characters.get(), k);
        std::vector<std::size_t> covering;
        for (std::size_t i = 0; i < list->faces.size(); ++i) {
            if (FcCharSetIntersectCount(list->faces[i].coverage.get(), characters.get()) > 0) covering.push_back(i);
        }
        cached = list->ranges.emplace(range, std::move(covering)).first;
    }
    // The positions were added in ascending order, so the first face that has the character is
    // also the most preferred one.
    for (std::size_t i : cached->second) {
        const CoveringFace& face = list->faces[i];
        if (FcCharSetHasChar(face.coverage.get(), static_cast<FcChar32>(c)))
            return InstalledFace{face.file, face.index};
    }
    return std::nullopt;
}

// Gives the bytes of an installed face, mapping its file at most once while that succeeds. The
// lock is held during the mapping, so two threads cannot map the same file side by side. A failure
// is not remembered, and the next request tries again.
Result<SharedFontData> installed_face_data(const InstalledFace& face) {
    FaceDataCache& cache = face_data_cache();
    std::lock_guard lock(cache.mutex);
    const auto key = std::make_pair(face.file, face.index);
    if (auto hit = cache.entries.find(key); hit != cache.entries.end()) return hit->second;
    // Faces of one file share one mapping.
    for (const auto& [other, shared] : cache.entries) {
        // A collection holds several faces in one file; the bytes are the same and only the face
        // number tells them apart.
        if (other.first == face.file) {
            SharedFontData same = shared;
            cache.entries.emplace(key, same);
            return same;
        }
    }
    auto data = map_font_file(face.file);
    if (!data) return data;
    cache.entries.emplace(key, *data);
    return data;
}

// Each step that fails, from finding the family to opening its face, ends in the built-in face of
// the style, so the caller gets a position in any case.
std::uint16_t report_face_for(ReportFonts& fonts, std::string_view family, bool bold, bool italic) {
    const std::uint16_t fallback = builtin_face_for(bold, italic);
    auto found = find_installed_face(family, bold, italic);
    if (!found) return fallback;
    auto data = installed_face_data(*found);
    if (!data) return fallback;
    auto position = add_face(fonts, *data, found->index, bold);
    return position ? *position : fallback;
}

}  // namespace vantorel
