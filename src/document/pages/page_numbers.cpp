/*
 * Works out page numbers from the page recorded on each paragraph and the breaks inside it.
 * paragraph_page_starts turns breaks into pairs of offset and page, page_at looks an offset up in
 * them, and the change and note lookups rest on page_at. A page of 0 means unknown, which the
 * lookups returning an optional turn into none. The header and footer lookup goes the other way:
 * it takes each section's page range from the body's paragraphs and tries its first pages until
 * one shows the story.
 */
#include "document/pages/page_numbers.h"

#include <algorithm>

namespace vantorel {

std::vector<PageStart> paragraph_page_starts(const DisplayParagraph& paragraph) {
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
            if (!is_removed(run.mark) && std::max(from, b) < std::min(to, e)) return true;
            b = e;
        }
        return false;
    };

    for (const auto& mark : paragraph.breaks) {
        if (!mark.revised) continue;
        if (mark.kind == BreakKind::Page) {
            ++page;
            // The new page begins after the break's own byte: a break at offset 10 on page 3 gives
            // (11, 4).
            starts.emplace_back(mark.offset + 1, page);
            after_page_break = mark.offset + 1;
        } else if (mark.kind == BreakKind::RenderedPage) {
            // paragraph.page already stands for offset 0, so a rendered break there must not count
            // again.
            if (mark.offset == 0) continue;
            // A rendered break with no kept text since the explicit page break is the same page
            // turn: after (11, 4), one at 11 adds nothing, but one at 40 with kept text before it
            // gives (40, 5). after_page_break is cleared either way, so an explicit break absorbs
            // at most one rendered break.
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

std::uint32_t page_at(const DisplayParagraph& paragraph, std::size_t offset) {
    if (paragraph.page == 0) return 0;
    std::uint32_t page = paragraph.page;
    for (const auto& [start, number] : paragraph_page_starts(paragraph)) {
        // A start belongs to the new page: with (11, 4) in a paragraph of page 3, offset 10 is on
        // page 3 and 11 on page 4. The early exit relies on starts in rising order.
        if (start > offset) break;
        page = number;
    }
    return page;
}

std::uint32_t first_change_page(const DisplayParagraph& paragraph) {
    if (paragraph.page == 0) return 0;
    std::optional<std::size_t> position;
    std::size_t b = 0;
    for (const auto& run : paragraph.runs) {
        if (is_changed_run(run)) {
            // Leading line feeds are passed over, so the lookup is for the text behind them: a
            // changed run "\nNew" at offset 10 is looked up at 11, which may already be on the
            // next page.
            std::size_t skip = 0;
            while (skip < run.text.size() && run.text[skip] == '\n') ++skip;
            position = b + skip;
            break;
        }
        b += run.text.size();
    }
    if (!position) return paragraph.page;
    return page_at(paragraph, *position);
}

std::optional<std::uint32_t> change_page(const DisplayRow& row) {
    std::vector<const DisplayParagraph*> paragraphs;
    for (const auto& cell : row.cells) paragraph_blocks(cell.blocks, paragraphs);
    for (const DisplayParagraph* p : paragraphs) {
        if (!is_changed_paragraph(*p)) continue;
        // A page of 0 is unknown, so the search goes on to the next changed paragraph.
        if (const std::uint32_t page = first_change_page(*p); page != 0) return page;
    }
    for (const DisplayParagraph* p : paragraphs)
        if (p->page != 0) return p->page;
    return std::nullopt;
}

std::optional<std::uint32_t> change_page(const DisplayParagraph& paragraph) {
    const std::uint32_t page = first_change_page(paragraph);
    if (page == 0) return std::nullopt;
    return page;
}

std::optional<std::uint32_t> change_page(const BlockChange& change) {
    // The row is asked first, so an excerpt counts only for a change that is not a row's.
    if (const DisplayRow* row = change.target.row()) return change_page(*row);
    if (change.excerpt) return change_page(*change.excerpt);
    if (const DisplayParagraph* paragraph = change.target.paragraph()) return change_page(*paragraph);
    return std::nullopt;
}

std::optional<NoteKey> change_note(const std::vector<Story>& stories, const BlockChange& change) {
    if (change.story >= stories.size()) return std::nullopt;
    const StoryKind kind = stories[change.story].kind;
    if (kind != StoryKind::Footnotes && kind != StoryKind::Endnotes) return std::nullopt;
    const DisplayParagraph* paragraph = change.excerpt ? change.excerpt.get() : change.target.paragraph();
    std::vector<const DisplayParagraph*> cells;
    if (const DisplayRow* row = change.target.row()) {
        for (const auto& cell : row->cells) paragraph_blocks(cell.blocks, cells);
        // For a row, the first paragraph of its cells decides, in place of the excerpt or target.
        if (!cells.empty()) paragraph = cells.front();
    }
    if (!paragraph || !paragraph->note_id) return std::nullopt;
    return NoteKey{*paragraph->note_id, kind == StoryKind::Endnotes};
}

bool refers_to(const NoteReference& reference, const NoteKey& note) {
    return reference.endnote == note.endnote && reference.id == note.id;
}

std::optional<std::uint32_t> note_reference_page(const std::vector<Story>& stories, const NoteKey& note) {
    const auto body =
        std::find_if(stories.begin(), stories.end(), [](const Story& story) { return story.kind == StoryKind::Body; });
    if (body == stories.end()) return std::nullopt;
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(body->blocks, paragraphs);
    for (const DisplayParagraph* paragraph : paragraphs) {
        for (const NoteReference& reference : paragraph->note_references) {
            if (!refers_to(reference, note)) continue;
            const std::uint32_t page = page_at(*paragraph, reference.offset);
            // The first reference decides even when its page is unknown; later ones are not tried.
            if (page == 0) return std::nullopt;
            return page;
        }
    }
    return std::nullopt;
}

HeaderFooterType header_footer_kind(const SectionLayout& section, bool starts_section, bool even_and_odd_headers,
                                    std::uint32_t page) {
    // The title page comes before the even test, so a section with one that starts on page 2 gets
    // First there, not Even.
    if (section.title_page && starts_section) return HeaderFooterType::First;
    if (even_and_odd_headers && page % 2 == 0) return HeaderFooterType::Even;
    return HeaderFooterType::Default;
}

std::optional<std::size_t> header_footer_reference(const SectionLayout& section, HeaderFooterType kind, bool footer) {
    const auto& references = footer ? section.footers : section.headers;
    const auto found =
        std::find_if(references.begin(), references.end(), [&](const auto& entry) { return entry.first == kind; });
    if (found == references.end()) return std::nullopt;
    return found->second;
}

std::optional<std::uint32_t> first_page_serving(std::size_t story, const SectionLayout& section, std::uint32_t first,
                                                std::uint32_t end, bool even_and_odd_headers) {
    // The kinds repeat from the third page of a section on: the first page,
    // then an even and an odd one, hold every kind a section can show.
    for (std::uint32_t page = first; page < end && page - first < 3; ++page) {
        // In a section that starts on page 4 with a title page, in a document with even and odd
        // headers, page 4 is First, 5 Default and 6 Even.
        const HeaderFooterType kind = header_footer_kind(section, page == first, even_and_odd_headers, page);
        for (const bool footer : {false, true})
            if (header_footer_reference(section, kind, footer) == story) return page;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> header_footer_page(const DisplayDocument& document, std::size_t story) {
    std::vector<const DisplayParagraph*> body;
    const auto body_story = std::find_if(document.stories.begin(), document.stories.end(),
                                         [](const Story& s) { return s.kind == StoryKind::Body; });
    if (body_story != document.stories.end()) paragraph_blocks(body_story->blocks, body);
    const std::vector<std::uint32_t> firsts = section_first_pages(document.sections, body);
    // One past the last page; a page_count of 0 is taken as one page and gives 2.
    const std::uint32_t past_last = std::max<std::uint32_t>(document.page_count, 1) + 1;
    for (std::size_t i = 0; i < document.sections.size(); ++i) {
        const std::uint32_t first = firsts[i];
        // A section that shares its first page with the next still has that page.
        const std::uint32_t end = std::max(i + 1 < firsts.size() ? firsts[i + 1] : past_last, first + 1);
        if (const auto page =
                first_page_serving(story, document.sections[i], first, end, document.even_and_odd_headers))
            return page;
    }
    return std::nullopt;
}

}  // namespace vantorel
