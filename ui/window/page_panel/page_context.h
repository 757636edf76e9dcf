#pragma once
// What every page row of a frame draws with: the document's page setup (its
// sections, the first page of each, the page count, the font table), the
// page records of the shown rows, the redline's stories (headers and footers
// are taken from them by index), the colours of paper, ink, desk and page
// labels, the zoom, and a side filter for the side-by-side pages. The large
// parts are shared; a copy is cheap. Also the page geometry: twips drawn at
// twips / 15 × zoom px.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/display/display_document.h"
#include "document/line_layout/setup.h"
#include "document/pages/page_fields.h"
#include "document/pages/row_sections.h"
#include "document/view/sides.h"
#include "ui/kit/toolkit/theme.h"
#include "ui/window/page_text/page_text.h"

namespace vantorel {

struct PageContext {
    // The ground of every run: the default family, upright, regular, in ink.
    PageRunStyle base_style;
    std::shared_ptr<const DocumentSetup> setup;  // never null in a built context
    std::shared_ptr<const std::vector<RowSection>> records;
    std::shared_ptr<const std::vector<Story>> stories;
    kit::Rgba paper{255, 255, 255, 255};
    kit::Rgba ink{0x1A, 0x1A, 0x1A, 255};
    kit::Rgba desk{0xF3, 0xF3, 0xF3, 255};
    kit::Rgba label{0x5F, 0x5F, 0x5F, 255};
    float zoom = 1;
    bool dark = false;
    // Set on the two sides of the side-by-side pages: headers and footers
    // show that side only.
    std::optional<Side> side;

    // The shared parts compare by identity.
    bool operator==(const PageContext& other) const {
        return base_style == other.base_style && setup == other.setup && records == other.records &&
               stories == other.stories && paper == other.paper && ink == other.ink && desk == other.desk &&
               label == other.label && zoom == other.zoom && dark == other.dark && side == other.side;
    }
};

// A document's 0xRRGGBB colour, opaque.
constexpr kit::Rgba opaque_rgb(std::uint32_t rgb) {
    return kit::Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb), 255};
}

// The desk behind the pages.
kit::Rgba page_desk_colour(bool dark);

// The context of a frame: paper #FFFFFF, ink #1A1A1A, the desk of the
// theme's mode, no side filter; the stories are the preview's, shared with it.
PageContext make_page_context(std::shared_ptr<const DocumentSetup> setup,
                              std::shared_ptr<const std::vector<RowSection>> records,
                              std::shared_ptr<const DisplayDocument> stories_of, float zoom, bool dark,
                              kit::Rgba label_colour);

// A length of the document in pixels at the zoom.
inline float page_px(std::int32_t twips, float zoom) { return static_cast<float>(twips) / 15.0f * zoom; }

// The section at the index, or the last one past the end.
const SectionLayout& page_section(const PageContext& context, std::size_t index);

// The page width of the section in pixels.
float page_width_px(const PageContext& context, const SectionLayout& section);

// The width text may take between the section's margins, in twips, 1 at least.
std::int32_t page_text_width(const SectionLayout& section);

// PAGE, NUMPAGES and SECTIONPAGES for page `page` of section `section`.
PageNumbers page_numbers_for(const PageContext& context, std::uint32_t page, std::size_t section);

// Which header or footer a page takes: the first-page one on the section's
// first page when it has a title page; else the even one on an even page
// when the document asks for them; else the default one.
HeaderFooterType header_kind_for(const PageContext& context, std::uint32_t page, std::size_t section);

// The index among the context's stories of the section's header (or footer)
// for the page; none when the section has no story of the kind the page
// takes (no other is tried) or the story is no header or footer.
std::optional<std::size_t> header_footer_story(const PageContext& context, std::uint32_t page, std::size_t section,
                                               bool footer);

// The blocks of the section's header (or footer) for the page, with their
// page fields filled and reduced to the context's side; none when the
// section has no story of the kind the page takes (no other is tried), the
// story is no header or footer, or nothing is left.
std::optional<std::vector<DisplayBlock>> header_footer_blocks(const PageContext& context, std::uint32_t page,
                                                              std::size_t section, bool footer);

// "Page {} · as last laid out by Word in the revised document" when the page
// numbers are Word's own, "Page {} · as the report lays out the revised
// document" when they are the report's layout's, else "Page break".
std::string page_label_text(const PageContext& context, std::uint32_t page);

}  // namespace vantorel
