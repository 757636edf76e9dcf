/*
 * Answers questions about a preview's blocks and paragraphs: their reading order, the page each
 * section starts on, their heading level and their text on one side of a comparison. The functions
 * keep no state between calls. The flat paragraph order made here is also the one that comment
 * anchors count in, so a change to the walk must be matched in side_paragraphs.
 */
#include "document/display/display_document.h"

#include <algorithm>
#include <limits>

#include "office/styles/styles.h"

namespace vantorel {
namespace {

// One template serves the const and the mutable overload, so both give the same order. Paragraphs
// are appended to the output, which is not cleared first, and the pointers hold only as long as
// the block lists are not changed.
template <typename Blocks, typename Paragraph>
void walk_paragraphs(Blocks& blocks, std::vector<Paragraph*>& out) {
    // Explicit stack of block lists still being walked, so deeply nested
    // tables cannot exhaust the call stack.
    struct Frame {
        Blocks* blocks;
        std::size_t next;
    };
    std::vector<Frame> stack{{&blocks, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.blocks->size()) {
            stack.pop_back();
            continue;
        }
        // Advanced before the cells are pushed, because pushing can move the stack and leave the
        // frame reference invalid.
        auto& block = (*frame.blocks)[frame.next++];
        if (auto* paragraph = block.paragraph()) {
            out.push_back(paragraph);
            continue;
        }
        auto* table = block.table();
        // Marks where this table's cells begin, so that only they are reversed: A, B, C pushed in
        // order become C, B, A with A on top.
        std::size_t first = stack.size();
        for (auto& row : table->rows)
            for (auto& cell : row.cells) stack.push_back({&cell.blocks, 0});
        // The first cell must be walked first: it has to be on top.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    }
}

}  // namespace

void paragraph_blocks(const std::vector<DisplayBlock>& blocks, std::vector<const DisplayParagraph*>& out) {
    walk_paragraphs<const std::vector<DisplayBlock>, const DisplayParagraph>(blocks, out);
}

void paragraph_blocks(std::vector<DisplayBlock>& blocks, std::vector<DisplayParagraph*>& out) {
    walk_paragraphs<std::vector<DisplayBlock>, DisplayParagraph>(blocks, out);
}

// A section starts at the paragraph after the last one of the section before it. With pages 1, 1,
// 3 and a first section ending at paragraph 1, the second starts at paragraph 2 and the result is
// 1, 3. A start past the end of the body, or a page of 0, counts as page 1.
std::vector<std::uint32_t> section_first_pages(const std::vector<SectionLayout>& sections,
                                               const std::vector<const DisplayParagraph*>& body) {
    std::vector<std::uint32_t> pages;
    std::size_t index = 0;
    for (const auto& section : sections) {
        const std::uint32_t page = index < body.size() ? body[index]->page : 0;
        pages.push_back(page == 0 ? 1 : page);
        if (section.last_paragraph) {
            const std::size_t last = *section.last_paragraph;
            // Adding one to the largest value would wrap to 0 and give the next section the first
            // paragraph's page.
            index = last == std::numeric_limits<std::size_t>::max() ? last : last + 1;
        }
    }
    return pages;
}

bool is_heading_style(const DisplayParagraph& paragraph) {
    if (!paragraph.style_id) return false;
    return is_heading_style_id(std::string_view(*paragraph.style_id));
}

std::optional<std::uint8_t> heading_level(const DisplayParagraph& paragraph) {
    if (!paragraph.style_id) return std::nullopt;
    return heading_style_level(std::string_view(*paragraph.style_id));
}

// Looks at the marks of the runs only, not at the paragraph's own mark, so it does not join
// paragraphs as SideText does.
std::string side_text(const DisplayParagraph& paragraph, TextSide side) {
    std::string text;
    for (const DisplayRun& run : paragraph.runs)
        if (side == TextSide::Revised ? on_revised_side(run.mark) : on_original_side(run.mark)) text += run.text;
    return text;
}

}  // namespace vantorel
