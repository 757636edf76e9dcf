/*
 * Opens report pages in the size and margins of the current document section, fits each page's
 * header and footer into them and divides the remaining text area into columns.
 * start_document_page records the page first, because the choice and the width of its header and
 * footer are read from that record, then narrows the writer's top and bottom and hands over to
 * begin_columns. next_column later moves the writer on within the page, so it relies on the shared
 * edges and the top that begin_columns stored in the state.
 */
#include "outputs/report/document_pages.h"

#include <algorithm>
#include <cstdlib>

#include "document/pages/columns.h"
#include "document/pages/page_numbers.h"

namespace vantorel {

namespace {

// A twip is a twentieth of a point. The sign is dropped, so -1440 and 1440 both give 72 points.
float pt_abs(std::int32_t twips) { return std::abs(static_cast<float>(twips)) / 20.0f; }

const SectionLayout& fallback_section() {
    static const SectionLayout letter;
    return letter;
}

// The state's document, or a letter page of one section for a state without one.
const DocumentFonts& document_of(const DocumentPages& state) {
    static const DocumentFonts no_document = [] {
        DocumentFonts fonts;
        fonts.setup.sections.emplace_back();
        return fonts;
    }();
    return state.document ? *state.document : no_document;
}

}  // namespace

const SectionLayout& section_for_page(const DocumentFonts& document, std::size_t section) {
    // The fonts always carry a section; an empty list is met only in a
    // hand-built value, which then draws on the default letter page.
    if (document.setup.sections.empty()) return fallback_section();
    // The early return above keeps size() - 1 from wrapping round at zero. With two sections, a
    // section number of 5 gives the second.
    return document.setup.sections[std::min(section, document.setup.sections.size() - 1)];
}

void DocumentPages::start_page(ReportWriter& writer) { start_document_page(*this, writer); }

namespace {

// The writer's edges for the state's column of the current section.
void place_column(const DocumentPages& state, const SectionLayout& s, ReportWriter& writer) {
    // The place is relative to the text area, so it is added to text_left and not to the writer's
    // edges, which may still be those of the column before.
    const ColumnPlace place = column_place(s, state.column, state.text_right - state.text_left);
    writer.left = state.text_left + place.left;
    writer.right = writer.left + place.width;
}

}  // namespace

void begin_columns(DocumentPages& state, ReportWriter& writer, float left, float right) {
    state.column = 0;
    state.text_left = left;
    state.text_right = right;
    state.columns_top = writer.y;
    state.columns_bottom = writer.y;
    place_column(state, section_for_page(document_of(state), state.section), writer);
}

bool DocumentPages::next_column(ReportWriter& writer) {
    const SectionLayout& s = section_for_page(document_of(*this), section);
    // Columns count from 0: with two columns, column 0 moves on to 1, and column 1 answers false
    // with the state and the writer unchanged.
    if (column + 1 >= s.columns) return false;
    // The depth reached must be noted before the cursor goes back to the top, or the height of the
    // filled column would be lost.
    columns_bottom = std::max(columns_bottom, writer.y);
    ++column;
    place_column(*this, s, writer);
    writer.y = columns_top;
    return true;
}

void start_document_page(DocumentPages& state, ReportWriter& writer) {
    const DocumentFonts& document = document_of(state);
    const SectionLayout& s = section_for_page(document, state.section);

    // A page of zero or negative size from a document would leave nothing to
    // draw on and could never fit a band; it is given the smallest content
    // area the margins rules allow instead (72 points each way), so every page
    // has a positive size and layouts always progress.
    const float page_width = std::max(pt(s.page_width), 0.0f);
    const float page_height = std::max(pt(s.page_height), 0.0f);
    writer.pages.emplace_back();
    writer.page_formats.push_back(PageFormat{page_width, page_height, true});

    writer.left = pt(s.margin_left) + pt(s.gutter);
    // Only the vertical margins lose their sign; the side margins keep theirs.
    writer.top = pt_abs(s.margin_top);
    writer.right = std::max(page_width - pt(s.margin_right), writer.left + 72);
    writer.bottom = std::max(page_height - pt_abs(s.margin_bottom), writer.top + 72);

    state.page_count += 1;
    // The flag holds for one page: it is read and cleared here, so the next page continues the
    // section unless the flag is set again.
    const bool starts_section = state.next_page_starts_section;
    state.next_page_starts_section = false;
    std::uint64_t ordinal = 0;
    // The first page has ordinal 0 even when it starts a section. Pages that start, continue and
    // start again get 0, 0 and 1.
    if (!state.pages.empty()) ordinal = state.pages.back().section_ordinal + (starts_section ? 1 : 0);
    state.pages.push_back(DocumentPage{writer.pages.size() - 1, state.section, ordinal, state.page_count,
                                       writer.right - writer.left, starts_section});
    const DocumentPage& page = state.pages.back();

    // Only pages opened so far can be counted, this one included, so the header and footer are
    // measured here with the totals reached at this point.
    std::uint32_t section_pages = 0;
    for (const auto& other : state.pages)
        if (other.section_ordinal == ordinal) ++section_pages;
    const PageNumbers numbers{state.page_count, state.page_count, section_pages};

    if (writer.fonts) {
        // Only the height is used here; the laid-out bands are dropped. With a top margin of 72, a
        // header distance of 36 and a height of 50, the text starts at 36 + 50 + 4 = 90.
        if (const auto header = lay_out_header_footer(document, *writer.fonts, page, false, numbers))
            writer.top = std::max(writer.top, pt(s.header_distance) + header->height + 4);
        if (const auto footer = lay_out_header_footer(document, *writer.fonts, page, true, numbers))
            writer.bottom = std::min(writer.bottom, page_height - pt(s.footer_distance) - footer->height - 4);
    }
    // A tall header and footer can meet or cross; the bottom edge then moves down so that 72
    // points remain for text.
    if (writer.bottom - writer.top < 72) writer.bottom = writer.top + 72;
    writer.y = writer.top;
    begin_columns(state, writer, writer.left, writer.right);
}

std::optional<std::size_t> header_footer_story(const DocumentFonts& document, const DocumentPage& page, bool footer) {
    const SectionLayout& s = section_for_page(document, page.section);
    return header_footer_reference(
        s, header_footer_kind(s, page.starts_section, document.setup.even_and_odd_headers, page.number), footer);
}

std::optional<LaidOutStory> lay_out_header_footer(const DocumentFonts& document, const ReportFonts& fonts,
                                                  const DocumentPage& page, bool footer, const PageNumbers& numbers) {
    const std::optional<std::size_t> reference = header_footer_story(document, page, footer);
    if (!reference) return std::nullopt;

    // A story index past the list, or a story that is neither header nor footer, leaves the empty
    // list in place and so ends as no story at all.
    static const std::vector<DisplayBlock> no_blocks;
    const std::vector<DisplayBlock>* blocks = &no_blocks;
    if (document.preview && *reference < document.preview->stories.size()) {
        const Story& story = document.preview->stories[*reference];
        if (story.kind == StoryKind::Header || story.kind == StoryKind::Footer) blocks = &story.blocks;
    }
    const PageFieldBlocks filled = fill_page_fields(*blocks, numbers);
    if (filled.blocks().empty()) return std::nullopt;
    LaidOutStory laid;
    laid.bands = lay_out_blocks(document, fonts, filled.blocks(), page.content_width);
    for (const Band& band : laid.bands) laid.height += band.height;
    return laid;
}

}  // namespace vantorel
