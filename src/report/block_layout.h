#pragma once
// Laying a document's blocks out in its own formatting as bands: unbreakable
// horizontal strips (a paragraph line, the space before or after a
// paragraph, a table row) whose items are placed relative to the band's
// top-left corner. Nothing here starts pages or moves a writer's cursor.
//
// Also the report's view of one Word document (`DocumentFonts`) and the
// conversion of a paragraph's styled text into line layout's runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_layout/runs.h"
#include "preview/model.h"
// The page writer names its own ImageFormat, as the preview model does; its
// items carry the format as a byte, so the writer's enum is renamed here.
#define ImageFormat ReportPageImageFormat
#include "report/page.h"
#undef ImageFormat
#include "report/fonts.h"

namespace vantorel {

// What the report knows of one Word document.
struct DocumentFonts {
    std::vector<SectionLayout> sections;          // never empty
    std::map<std::string, std::string> families;  // document family -> installed family
    std::string default_family = "Carlito";
    std::int32_t default_tab_stop = 720;  // twips
    bool even_and_odd_headers = false;
    std::shared_ptr<const PreviewDocument> preview;
    std::map<FaceKey, std::uint16_t> faces;  // position in ReportFonts
};

// Maps the document's families to installed ones and adds their faces to
// `fonts`. Never fails: what cannot be found draws in the built-in faces.
DocumentFonts load_report_fonts(std::shared_ptr<const PreviewDocument> preview, ReportFonts& fonts);

// The installed family chosen for a document family, or the default family.
const std::string& font_for_family(const DocumentFonts& document, std::string_view family);

struct CapsFactors {
    float size = 1;
    float shift = 0;
};

// Appends the character as drawn (capitals for caps and small caps) and gives
// its size and baseline-shift factors.
CapsFactors apply_caps_and_vertical_align(std::string& out, char32_t c, const RunStyle& style);

// A picture a laid-out paragraph draws.
struct BandPicture {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t length = 0;
    std::uint8_t format = 0;  // the page writer's image format code
};

// The picture an object character (U+FFFC) at a text position stands for.
using PictureLookup = std::function<const ImageRef*(std::size_t position)>;

std::vector<StyledRun> style_layout_runs(const DocumentFonts& document, const ReportFonts& fonts,
                                         std::string_view text, const std::vector<StyledSpan>& spans,
                                         const PictureLookup& lookup, std::vector<BandPicture>& pictures,
                                         float widest_picture);

struct Band {
    float height = 0;
    std::vector<PageItem> items;  // relative to the band's top-left corner
};

struct ParagraphBands {
    std::vector<Band> lines;
    float space_before = 0;
    float space_after = 0;
};

std::vector<Band> lay_out_blocks(const DocumentFonts& document, const ReportFonts& fonts,
                                 const std::vector<PreviewBlock>& blocks, float width);

// Lays out the bytes [start, end) of the paragraph's display text.
ParagraphBands lay_out_paragraph(const DocumentFonts& document, const ReportFonts& fonts,
                                 const PreviewParagraph& paragraph, const StyledText& runs, std::size_t start,
                                 std::size_t end, bool first_piece, bool contextual_before, bool contextual_after,
                                 float width);

// One table row laid out at `width` twips.
Band lay_out_table(const DocumentFonts& document, const ReportFonts& fonts, const PreviewRow& row,
                   std::int32_t width, bool is_last_row);

// Draws one line's runs from x on a baseline, widening each blank from the
// run `first_justified` on by `extra`.
void layout_styled_text(const ReportFonts& fonts, const std::vector<LaidRun>& runs, float x, float baseline,
                        std::size_t first_justified, float extra, const std::vector<BandPicture>& pictures,
                        std::vector<PageItem>& items);

LayoutTabs tab_stops(const std::vector<TabStop>& tabs, std::int32_t default_tab, bool hanging);

// Moves an item's anchor (both ends of a line) by (dx, dy).
void move_page_item(PageItem& item, float dx, float dy);

}  // namespace vantorel
