#pragma once
// The page writer's document-page mode: while a compared document is drawn
// page by page, each page opens in the geometry of the document's current
// section, its content area shrunk to leave room for that page's header and
// footer; and the rule of which header or footer story serves a page.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/pages/page_fields.h"
#include "outputs/report/block_layout.h"

namespace vantorel {

struct DocumentPage {
    std::uint64_t report_page = 0;      // index into the writer's pages
    std::size_t section = 0;            // as set when the page started, not clamped
    std::uint64_t section_ordinal = 0;  // counts section starts from the first page
    std::uint32_t number = 0;           // from 1 over the whole document
    float content_width = 0;
    bool starts_section = false;

    bool operator==(const DocumentPage&) const = default;
};

struct DocumentPages final : DocumentPageMode {
    std::vector<DocumentPage> pages;
    std::shared_ptr<const DocumentFonts> document;
    std::size_t section = 0;
    std::uint32_t page_count = 0;
    bool next_page_starts_section = false;
    // The columns of the section on the current page: the one being filled,
    // the edges of the text area they share, where they begin (the page's
    // top, or below the section before on a page two sections share) and
    // the lowest point a filled column reached.
    std::uint8_t column = 0;
    float text_left = 0;
    float text_right = 0;
    float columns_top = 0;
    float columns_bottom = 0;

    explicit DocumentPages(std::shared_ptr<const DocumentFonts> document_fonts) : document(std::move(document_fonts)) {}

    void start_page(ReportWriter& writer) override;
    bool next_column(ReportWriter& writer) override;
};

// Starts the columns of the current section at the writer's cursor, between
// `left` and `right`: the writer's edges become those of the first column.
void begin_columns(DocumentPages& state, ReportWriter& writer, float left, float right);

// A header or footer story laid out for one page.
struct LaidOutStory {
    std::vector<Band> bands;
    float height = 0;
};

// Opens a page in the document's own size and margins for the current section.
void start_document_page(DocumentPages& state, ReportWriter& writer);

// The index of the header (or footer) story that serves the page among the
// document's stories; none when its section has no story of the kind the
// page takes.
std::optional<std::size_t> header_footer_story(const DocumentFonts& document, const DocumentPage& page, bool footer);

// The header (or footer) that serves the page, its page fields filled with
// `numbers`; none when the page has no story of the wanted kind.
std::optional<LaidOutStory> lay_out_header_footer(const DocumentFonts& document, const ReportFonts& fonts,
                                                  const DocumentPage& page, bool footer, const PageNumbers& numbers);

// The section a page uses: the one given, or the last when it is past the list.
const SectionLayout& section_for_page(const DocumentFonts& document, std::size_t section);

}  // namespace vantorel
