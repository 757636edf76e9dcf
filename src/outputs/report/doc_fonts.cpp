/*
 * Picks the faces a document's text is drawn in and turns styled text into runs for line layout.
 * Loading comes first: it gathers the distinct combinations of family, bold and italic, and stores
 * for each the position of its face in a ReportFonts. style_layout_runs looks up the same
 * combinations later, so it must be given the set the faces were loaded into. Whatever has no
 * entry or no glyph falls back to a built-in face.
 */
#include "outputs/report/doc_fonts.h"

#include <algorithm>
#include <limits>
#include <span>

#include "document/line_layout/changed_space.h"
#include "document/line_layout/font_choice.h"
#include "office/styles/symbol_fonts.h"
#include "outputs/report/change_excerpts.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// The character that stands for a picture in the text.
constexpr char32_t kObjectReplacement = 0xFFFC;
// An inch is 914,400 EMU and 72 points, hence 12,700.
constexpr float kEmuPerPoint = 12700;

// An underline wins over a strike, since a run has a single decoration. Kinds of underline other
// than "double" become a plain one.
Decoration decoration_of(const RunStyle& style) {
    if (!style.underline || *style.underline == "none") {
        return style.strike || style.double_strike ? Decoration::StrikeThrough : Decoration::None;
    }
    return *style.underline == "double" ? Decoration::DoubleUnderline : Decoration::Underline;
}

// Keeps the list free of duplicates, so a face is requested once however many spans use it.
void add_key(std::vector<FaceKey>& keys, const RunStyle& style) {
    FaceKey key{style.font, style.bold, style.italic};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

bool installed(const std::vector<std::string>& families, std::string_view family) {
    return std::any_of(families.begin(), families.end(),
                       [&](const std::string& name) { return same_family_name(name, family); });
}

// A family missing with its substitutes is drawn in the family the system
// matches it with rather than the default: LibreOffice draws it so, and a
// family drawn in the narrow default puts a long document's changes pages
// early. Measured on bench/make_long_document.py's document in Georgia on a
// machine without it (LibreOffice: DejaVu Serif, 394 pages): listed pages
// within one of LibreOffice's went from 6 of 214 (49 pages off at most) to
// 67 (4 at most).
void use_system_matches(DocumentSetup& setup, const std::vector<std::string>& installed_families,
                        const FamilyMatcher& match_family) {
    for (auto& [family, choice] : setup.font_choices) {
        // The system's match is a last resort: a family that is installed, or has an installed
        // substitute, keeps the choice already made.
        if (installed(installed_families, family)) continue;
        const std::vector<std::string> substitutes = font_substitutes(family);
        if (std::any_of(substitutes.begin(), substitutes.end(),
                        [&](const std::string& name) { return installed(installed_families, name); }))
            continue;
        const std::optional<std::string> matched = match_family(family);
        if (!matched || !installed(installed_families, *matched) || same_family_name(*matched, choice.family)) continue;
        // The earlier choice becomes the first fallback, and has to be saved before the next line
        // overwrites it.
        choice.fallbacks.insert(choice.fallbacks.begin(), choice.family);
        choice.family = *matched;
        // The list of substitutions must name the family now in use.
        for (auto& substitution : setup.substitutions)
            if (substitution.first == family) substitution.second = *matched;
    }
}

}  // namespace

DocumentFonts load_report_fonts(std::shared_ptr<const DisplayDocument> document, ReportFonts& fonts,
                                const std::vector<std::string>& installed_families, const ReportFaceLoader& load_face,
                                const FamilyMatcher& match_family) {
    DocumentFonts result;
    // Stands in for a null document. It is static because `doc` refers to it for the rest of the
    // call.
    static const DisplayDocument empty;
    const DisplayDocument& doc = document ? *document : empty;
    result.setup = document_setup(doc, installed_families, kDefaultDocumentFamily, doc.even_and_odd_headers);
    if (match_family) use_system_matches(result.setup, installed_families, match_family);
    // `doc` stays valid after this move: the pointer changes hands, the document itself does not.
    result.preview = std::move(document);

    std::vector<FaceKey> wanted;
    for (const auto& story : doc.stories) {
        std::vector<const DisplayParagraph*> paragraphs;
        paragraph_blocks(story.blocks, paragraphs);
        for (const DisplayParagraph* paragraph : paragraphs) {
            // Paragraph marks and list labels have styles of their own, so their faces are
            // gathered even if no text span uses them.
            add_key(wanted, paragraph->mark_style);
            for (const auto& span : paragraph->style_spans) add_key(wanted, span.style);
            if (paragraph->list_label) add_key(wanted, paragraph->list_label->style);
        }
    }
    for (const auto& key : wanted) {
        const FontChoice choice = font_for_family(result.setup, key.family);
        // Used as it is when no loader is given, which leaves the text in the built-in faces.
        std::uint16_t position = builtin_face_for(key.bold, key.italic);
        if (load_face) position = load_face(fonts, choice.family, key.bold, key.italic);
        result.faces.emplace(key, position);
    }
    return result;
}

DocumentFonts load_report_fonts(std::shared_ptr<const DisplayDocument> document, ReportFonts& fonts) {
    return load_report_fonts(
        std::move(document), fonts, installed_font_families(),
        [](ReportFonts& target, std::string_view family, bool bold, bool italic) {
            return report_face_for(target, family, bold, italic);
        },
        matched_font_family);
}

// Walks the spans, which cover the text one after another by byte length. Changed blanks become a
// mark plus their text, pictures become image runs and are appended to `pictures`, and other
// characters are gathered into runs of equal style.
std::vector<LayoutRun> style_layout_runs(const DocumentFonts& fonts, const ReportFonts& faces, std::string_view text,
                                         const std::vector<StyledSpan>& runs, const PictureLookup& lookup,
                                         std::vector<ReportPicture>& pictures, float max_picture_width) {
    std::vector<LayoutRun> out;
    // True at the end of the text and at the first byte of a character; false inside a UTF-8
    // sequence or past the end.
    auto on_boundary = [&](std::size_t offset) {
        return offset == text.size() ||
               (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
    };
    // Extends the last run while the style stays the same and starts a new one otherwise. An image
    // run is not extended, as its text belongs to the image.
    auto push_char = [&](const LayoutStyle& style, std::string_view drawn) {
        if (!out.empty() && !out.back().image && static_cast<const LayoutStyle&>(out.back()) == style) {
            out.back().text += drawn;
            return;
        }
        LayoutRun run;
        static_cast<LayoutStyle&>(run) = style;
        run.text = std::string(drawn);
        out.push_back(std::move(run));
    };

    const std::vector<std::pair<std::size_t, std::size_t>> marks = changed_space_ranges(text, runs);
    auto mark = marks.begin();
    std::size_t start = 0;
    for (const StyledSpan& span : runs) {
        if (span.length == 0) continue;
        const std::size_t end = start + span.length;
        // `end < start` catches a length that overflows. Spans that do not fit the text end the
        // walk, and the runs made so far are returned.
        if (end < start || !on_boundary(start) || !on_boundary(end)) break;
        const RunStyle& rs = span.style;

        LayoutStyle base;
        base.decoration = decoration_of(rs);
        // White text would not show on a white page, so it is drawn in the same near-black as text
        // without a colour.
        base.colour = (!rs.colour || *rs.colour == 0xFFFFFF) ? rgb(0x1B1B1B) : rgb(*rs.colour);
        // A revision replaces the document's own colour and decoration, so a deleted underlined
        // run is struck through in red.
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
        // The document's own highlight (or shading) is drawn as it is; a
        // reformatted run is framed beside it.
        std::optional<std::uint32_t> highlight;
        if (rs.highlight) highlight = highlight_colour_rgb(*rs.highlight);
        // Shading is used when there is no highlight or its name has no colour; white is ignored
        // below, as it equals the page.
        if (!highlight) highlight = rs.shading;
        if (highlight && *highlight != 0xFFFFFF) base.highlight = rgb(*highlight);
        if (span.formatting_changed) base.frame = kReformattedFrame;
        // Sizes are in half points: 21 is 10.5 pt, and 0, meaning unset, becomes 11 pt.
        const float size = rs.size == 0 ? 11.0f : static_cast<float>(rs.size) / 2.0f;
        const std::uint16_t fallback = builtin_face_for(rs.bold, rs.italic);
        std::uint16_t face = fallback;
        if (auto found = fonts.faces.find(FaceKey{rs.font, rs.bold, rs.italic}); found != fonts.faces.end()) {
            face = found->second;
        }
        // Guards the later index into `faces.faces` against a position from a different or smaller
        // set.
        if (face >= faces.faces.size()) face = fallback;
        base.size = size;
        base.font = face;

        for (std::size_t pos = start; pos < end;) {
            while (mark != marks.end() && mark->first < pos) ++mark;
            if (mark != marks.end() && mark->first == pos) {
                const std::string_view blanks = text.substr(mark->first, mark->second - mark->first);
                LayoutRun drawn;
                static_cast<LayoutStyle&>(drawn) = base;
                // Changed blanks become two runs. The first is an image at least
                // kChangedSpaceMinimum × size wide, so a narrow space stays visible; the second
                // holds the real blanks at zero width, keeping the text without taking the room
                // twice.
                drawn.image = InlineImage{std::max(text_width(faces, base, blanks), kChangedSpaceMinimum * size),
                                          kChangedSpaceMark, 0};
                append_utf8(drawn.text, kObjectReplacement);
                out.push_back(drawn);
                drawn.image->width = 0;
                drawn.text = std::string(blanks);
                out.push_back(std::move(drawn));
                pos = mark->second;
                ++mark;
                continue;
            }
            const auto [c, length] = utf8_next(text, pos);
            const std::size_t at = pos;
            pos += length;
            if (c == kObjectReplacement && lookup) {
                const ImageRef* image = lookup(at);
                // Picture positions stay below kChangedSpaceMark, which is reserved for blanks. A
                // picture without data or format is treated as an ordinary character.
                if (image && image->data && image->format && pictures.size() < kChangedSpaceMark) {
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
                    pictures.push_back({image->data, image->data->size(), *image->format, image->crop, image->wrap,
                                        image->at_right, run.image->width, run.image->height});
                    // A picture that text wraps around takes no room in the line. Its fitted size
                    // was stored in `pictures` just before and is kept there.
                    if (image->wrap != PictureWrap::Inline) run.image->width = run.image->height = 0;
                    out.push_back(std::move(run));
                    continue;
                }
            }
            std::string drawn;
            // One character can become several here, which is why the result is walked again
            // below.
            const DrawFactors factors = apply_caps_and_vertical_align(drawn, symbol_font_character(rs.font, c), rs);
            LayoutStyle style = base;
            style.size = size * factors.size;
            style.rise = size * factors.shift;
            for (std::size_t d = 0; d < drawn.size();) {
                const auto [dc, dlength] = utf8_next(drawn, d);
                const std::string_view bytes = std::string_view(drawn).substr(d, dlength);
                d += dlength;
                style.font = face;
                // Glyph 0 is the missing glyph, so that one character is drawn in the built-in
                // face and the next returns to the document's. White space is exempt, as it shows
                // no missing glyph.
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
