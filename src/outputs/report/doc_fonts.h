#pragma once
// The faces one Word document needs in a report, and the turning of its
// paragraphs' styled spans into the runs line layout takes: change colours and
// decorations, highlights, capitals, small capitals, super- and subscript,
// inline pictures, and per-character fallback to the built-in faces.
//
// (report/page.h is not included: it declares its own ImageFormat.)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/line_layout/characters.h"
#include "document/line_layout/line_layout.h"
#include "document/line_layout/setup.h"
#include "document/line_layout/styled_text.h"
#include "outputs/report/fonts.h"

namespace vantorel {

struct DocumentFonts {
    DocumentSetup setup;  // sections and font choices; default family "Carlito"
    std::shared_ptr<const DisplayDocument> preview;
    std::map<FaceKey, std::uint16_t> faces;  // position in ReportFonts::faces
};

// Chooses the families to draw in and loads a face for every (family, bold,
// italic) the document uses. Never fails: what is not found falls back to the
// built-in faces.
DocumentFonts load_report_fonts(std::shared_ptr<const DisplayDocument> document, ReportFonts& fonts);

// The same with the installed families and the face loading given, so that
// the choice is independent of the machine. `load_face` is given the family
// chosen for drawing and answers a position in `fonts`.
// `match_family`, when given, names the installed family the system draws a
// family in that is installed neither itself nor by a metric-compatible
// substitute (as LibreOffice draws it, so that its pages are laid out alike);
// without it, or when it names none, the default family draws it.
using ReportFaceLoader =
    std::function<std::uint16_t(ReportFonts& fonts, std::string_view family, bool bold, bool italic)>;
using FamilyMatcher = std::function<std::optional<std::string>(std::string_view family)>;
DocumentFonts load_report_fonts(std::shared_ptr<const DisplayDocument> document, ReportFonts& fonts,
                                const std::vector<std::string>& installed_families, const ReportFaceLoader& load_face,
                                const FamilyMatcher& match_family = nullptr);

// The image index of a run of fixed measure that is no picture: the mark of
// changed white space (changed_space.h), which its U+FFFC draws at its
// width, or the white space after the mark, which measures nothing and
// keeps the break the white space gave.
inline constexpr std::uint16_t kChangedSpaceMark = 0xFFFF;

// A picture drawn inline, in the order of the runs' image indexes.
struct ReportPicture {
    std::shared_ptr<const std::string> data;
    std::size_t length = 0;
    ImageFormat format = ImageFormat::Png;
    ImageCrop crop;
    // An anchored picture takes no room in its line: the paragraph places it
    // (at its drawn size here) and wraps its text round it.
    PictureWrap wrap = PictureWrap::Inline;
    bool at_right = false;
    float width = 0;
    float height = 0;
};

// The picture the U+FFFC at a byte offset of the paragraph text stands for, or null.
using PictureLookup = std::function<const ImageRef*(std::size_t offset)>;

// `runs` are the spans of `text` as layout_paragraph_runs made them. Styles
// without an entry in `fonts.faces` (an empty DocumentFonts for text that is
// not a document's) draw in the built-in faces. Pictures wider than
// `max_picture_width` are scaled down to it.
std::vector<LayoutRun> style_layout_runs(const DocumentFonts& fonts, const ReportFonts& faces, std::string_view text,
                                         const std::vector<StyledSpan>& runs, const PictureLookup& lookup,
                                         std::vector<ReportPicture>& pictures, float max_picture_width);

}  // namespace vantorel
