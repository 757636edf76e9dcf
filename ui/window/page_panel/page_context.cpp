/*
 * Gathers what the page rows draw with into one PageContext, then answers questions about it: the
 * section at an index, its widths, the numbers for its page fields, and the header or footer a
 * page takes. A header or footer is found in steps: the section and page give a kind, the kind
 * gives a story index, and the story's blocks get their page fields filled and are cut to one side
 * if the context has one. The functions keep no state of their own, and those that take a section
 * index clamp it the same way, so their answers for one index agree.
 */
#include "ui/window/page_panel/page_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "document/pages/page_numbers.h"
#include "document/pages/side_pages.h"

namespace vantorel {

namespace {

// Static, so that the reference page_section returns stays valid after the call.
const SectionLayout& letter_section() {
    static const SectionLayout letter;
    return letter;
}

// Reads the setup unchecked, so callers test it first. A missing entry or a 0 counts as page 1.
std::uint32_t first_page_of(const PageContext& context, std::size_t section) {
    const std::vector<std::uint32_t>& firsts = context.setup->section_first_pages;
    return section < firsts.size() && firsts[section] != 0 ? firsts[section] : 1;
}

// Gives 0 also when there are no sections, so the result alone does not prove that an element
// exists to index.
std::size_t clamped_section(const PageContext& context, std::size_t section) {
    const std::size_t count = context.setup ? context.setup->sections.size() : 0;
    return count == 0 ? 0 : std::min(section, count - 1);
}

}  // namespace

kit::Rgba page_desk_colour(bool dark) {
    return dark ? kit::Rgba{0x20, 0x20, 0x20, 255} : kit::Rgba{0xF3, 0xF3, 0xF3, 255};
}

PageContext make_page_context(std::shared_ptr<const DocumentSetup> setup,
                              std::shared_ptr<const std::vector<RowSection>> records,
                              std::shared_ptr<const DisplayDocument> stories_of, float zoom, bool dark,
                              kit::Rgba label_colour) {
    PageContext context;
    // The font is read before the setup is moved into the context below; after the move the
    // pointer would be null.
    context.base_style.font.family = setup ? setup->default_font : std::string();
    context.base_style.colour = context.ink;
    context.setup = std::move(setup);
    context.records = std::move(records);
    // Points at the stories but shares ownership of the whole display document, which therefore
    // lives as long as any copy of the context.
    if (stories_of) context.stories = std::shared_ptr<const std::vector<Story>>(stories_of, &stories_of->stories);
    context.desk = page_desk_colour(dark);
    context.label = label_colour;
    context.zoom = zoom;
    context.dark = dark;
    return context;
}

const SectionLayout& page_section(const PageContext& context, std::size_t index) {
    if (!context.setup || context.setup->sections.empty()) return letter_section();
    return context.setup->sections[clamped_section(context, index)];
}

float page_width_px(const PageContext& context, const SectionLayout& section) {
    return page_px(section.page_width, context.zoom);
}

std::int32_t page_text_width(const SectionLayout& section) {
    // Subtracted in 64 bits so that extreme margins cannot overflow. A page of 12240 with margins
    // of 1440 each and no gutter gives 9360; margins wider than the page give 1.
    const std::int64_t width =
        std::int64_t{section.page_width} - section.margin_left - section.margin_right - section.gutter;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 1, INT32_MAX));
}

PageNumbers page_numbers_for(const PageContext& context, std::uint32_t page, std::size_t section) {
    PageNumbers numbers;
    numbers.page_number = page;
    // Never below the page itself: page 7 of a setup that counts 5 pages gives 7.
    numbers.page_count = std::max(context.setup ? context.setup->page_count : 1u, page);
    const std::size_t s = clamped_section(context, section);
    const std::uint32_t first = context.setup ? first_page_of(context, s) : 1;
    const bool last = !context.setup || s + 1 >= context.setup->sections.size();
    const std::uint32_t next = last ? numbers.page_count + 1 : first_page_of(context, s + 1);
    // With first pages 1 and 4 and 10 pages in all, the sections get 4 - 1 = 3 and 11 - 4 = 7
    // pages. Two sections that start on the same page would give 0, so the first of them is raised
    // to 1.
    numbers.section_page_count = std::max(next, first + 1) - first;
    return numbers;
}

HeaderFooterType header_kind_for(const PageContext& context, std::uint32_t page, std::size_t section) {
    const std::uint32_t first = context.setup ? first_page_of(context, clamped_section(context, section)) : 1;
    return header_footer_kind(page_section(context, section), page == first,
                              context.setup && context.setup->even_and_odd_headers, page);
}

std::optional<std::size_t> header_footer_story(const PageContext& context, std::uint32_t page, std::size_t section,
                                               bool footer) {
    const std::optional<std::size_t> reference =
        header_footer_reference(page_section(context, section), header_kind_for(context, page, section), footer);
    if (!reference || !context.stories || *reference >= context.stories->size()) return std::nullopt;
    const StoryKind story_kind = (*context.stories)[*reference].kind;
    if (story_kind != StoryKind::Header && story_kind != StoryKind::Footer) return std::nullopt;
    return reference;
}

std::optional<std::vector<DisplayBlock>> header_footer_blocks(const PageContext& context, std::uint32_t page,
                                                              std::size_t section, bool footer) {
    const std::optional<std::size_t> index = header_footer_story(context, page, section, footer);
    if (!index) return std::nullopt;
    const Story& story = (*context.stories)[*index];
    const PageFieldBlocks filled = fill_page_fields(story.blocks, page_numbers_for(context, page, section));
    std::vector<DisplayBlock> blocks =
        context.side ? side_page_blocks(filled.blocks(), *context.side) : filled.blocks();
    // The side filter can drop every block, so a returned list is never empty.
    if (blocks.empty()) return std::nullopt;
    return blocks;
}

std::string page_label_text(const PageContext& context, std::uint32_t page) {
    // Tested first, so this wording wins when both flags are set.
    if (context.setup && context.setup->rendered_page_breaks)
        return fmt::format("Page {} · as last laid out by Word in the revised document", page);
    if (context.setup && context.setup->own_pages)
        return fmt::format("Page {} · as the report lays out the revised document", page);
    return "Page break";
}

}  // namespace vantorel
