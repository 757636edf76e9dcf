/*
 * Works out the page a change stands on by counting page breaks forward from the page its
 * paragraph begins on. Breaks become a sorted list of page starts, the first changed run gives a
 * text position, and the last start at or before that position gives the page. Rows ask their cell
 * paragraphs in turn, and a block change picks the row, excerpt or paragraph to ask. Page 0 stands
 * for unknown inside and becomes an empty optional at the outer functions.
 */
#include "pages/page_numbers.h"

#include <algorithm>

namespace vantorel {

std::vector<PageStart> paragraph_page_starts(const PreviewParagraph& paragraph) {
    std::vector<PageStart> starts;
    std::uint32_t page = paragraph.page;
    // Where the last start made by an explicit page break lies, while no
    // rendered break has come after it; kNone when there is none. (A plain
    // index rather than std::optional: g++ 12 warns falsely that the
    // optional's value may be used uninitialized.)
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t after_page_break = kNone;

    // Whether any text that is not removed lies in [from, to).
    auto kept_text_between = [&](std::size_t from, std::size_t to) {
        std::size_t b = 0;
        for (const auto& run : paragraph.runs) {
            const std::size_t e = b + run.text.size();
            // Half-open ranges overlap when the larger start is below the smaller end, so an empty
            // range or an empty run never counts as text.
            if (!is_removed(run.mark) && std::max(from, b) < std::min(to, e)) return true;
            b = e;
        }
        return false;
    };

    for (const auto& mark : paragraph.breaks) {
        if (!mark.revised) continue;
        if (mark.kind == BreakKind::Page) {
            ++page;
            starts.emplace_back(mark.offset + 1, page);
            after_page_break = mark.offset + 1;
        } else if (mark.kind == BreakKind::RenderedPage) {
            // A rendered break at the very start begins no further page, since paragraph.page is
            // already the page the text starts on.
            if (mark.offset == 0) continue;
            // A rendered break with no kept text since the explicit one is the same page turn seen
            // twice. From page 3, a page break at 10 gives (11, 4); a rendered break at 11 is then
            // dropped, and one at 25 gives (25, 5).
            if (after_page_break != kNone && !kept_text_between(after_page_break, mark.offset)) {
                after_page_break = kNone;
                continue;
            }
            ++page;
            starts.emplace_back(mark.offset, page);
            after_page_break = kNone;
        }
    }
    return starts;
}

std::uint32_t first_change_page(const PreviewParagraph& paragraph) {
    // Without a known first page the starts would count up from 0 and yield numbers that look
    // real.
    if (paragraph.page == 0) return 0;
    std::optional<std::size_t> position;
    std::size_t b = 0;
    for (const auto& run : paragraph.runs) {
        if (is_changed_run(run)) {
            // Leading newlines are passed over so that the position is that of the change's first
            // other character: a run "\n\nnew" beginning at 10 gives 12.
            std::size_t skip = 0;
            while (skip < run.text.size() && run.text[skip] == '\n') ++skip;
            position = b + skip;
            break;
        }
        b += run.text.size();
    }
    if (!position) return paragraph.page;
    const auto starts = paragraph_page_starts(paragraph);
    if (starts.empty() || *position < starts.front().first) return paragraph.page;
    std::uint32_t page = paragraph.page;
    for (const auto& [offset, number] : starts) {
        // A start equal to the position already counts, as that byte is the first on the new page.
        if (offset > *position) break;
        page = number;
    }
    return page;
}

std::optional<std::uint32_t> change_page(const PreviewRow& row) {
    std::vector<const PreviewParagraph*> paragraphs;
    for (const auto& cell : row.cells) paragraph_blocks(cell.blocks, paragraphs);
    for (const PreviewParagraph* p : paragraphs) {
        if (!is_changed_paragraph(*p)) continue;
        if (const std::uint32_t page = first_change_page(*p); page != 0) return page;
    }
    // No changed paragraph has a known page, so unchanged ones in the row may answer too.
    for (const PreviewParagraph* p : paragraphs)
        if (p->page != 0) return p->page;
    return std::nullopt;
}

std::optional<std::uint32_t> change_page(const PreviewParagraph& paragraph) {
    const std::uint32_t page = first_change_page(paragraph);
    if (page == 0) return std::nullopt;
    return page;
}

std::optional<std::uint32_t> change_page(const BlockChange& change) {
    // A row's answer is final even when it is empty; the excerpt is not tried after it.
    if (const PreviewRow* row = change.target.row()) return change_page(*row);
    if (change.excerpt) return change_page(*change.excerpt);
    if (const PreviewParagraph* paragraph = change.target.paragraph()) return change_page(*paragraph);
    return std::nullopt;
}

}  // namespace vantorel
