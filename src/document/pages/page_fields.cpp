/*
 * Fills page-number fields in header and footer blocks, copying only when there is something to
 * fill. fill_page_fields looks for a field at any table depth; finding one, it copies the whole
 * list, going down into table cells, and otherwise lends the caller's blocks. Within a copied
 * paragraph the number is formatted, then put into the runs and the style spans by the same
 * placing rule, then the offsets behind it are moved. Runs, spans and offsets count the same
 * bytes, so these steps must go together.
 */
#include "document/pages/page_fields.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

namespace vantorel {

namespace {

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Greedy: takes the largest value that still fits, with the subtractive pairs listed as values of
// their own, so 1994 gives M, CM, XC, IV. The table must stay in falling order. 0 gives an empty
// string, and 4000 gives MMMM.
std::string upper_roman(std::uint32_t number) {
    static constexpr std::pair<std::uint32_t, const char*> pairs[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto& [value, text] : pairs) {
        while (number >= value) {
            out += text;
            number -= value;
        }
    }
    return out;
}

std::uint32_t field_value(PageFieldKind kind, const PageNumbers& numbers) {
    switch (kind) {
    case PageFieldKind::Page: return numbers.page_number;
    case PageFieldKind::NumPages: return numbers.page_count;
    case PageFieldKind::SectionPages: return numbers.section_page_count;
    }
    return numbers.page_number;
}

// Replaces the bytes [start, end) of the runs by `text` as the field rules
// say: at the place of the run holding `start` (or the run ending there),
// taking the bytes out of every run it overlaps. The number carries the
// field's own mark: where the target run has another (a stored result that
// was itself replaced), the run is split around the number.
void replace_in_runs(std::vector<DisplayRun>& runs, std::size_t start, std::size_t end, const std::string& text,
                     RevisionMark mark) {
    // The run holding start wins over one that ends there: with runs "Page " and "3" and start 5,
    // the second is the target. The run ending there serves when start is the end of the text.
    std::optional<std::size_t> target;
    {
        std::size_t b = 0;
        std::optional<std::size_t> ending_here;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::size_t e = b + runs[i].text.size();
            if (b <= start && start < e) {
                target = i;
                break;
            }
            if (e == start) ending_here = i;
            b = e;
        }
        if (!target) target = ending_here;
    }
    // Cut from the last run backwards, so that earlier ranges stay valid.
    std::vector<std::size_t> begins(runs.size());
    {
        std::size_t b = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            begins[i] = b;
            b += runs[i].text.size();
        }
    }
    std::size_t cut_at = 0;  // where the number goes within the target run
    for (std::size_t k = runs.size(); k-- > 0;) {
        const std::size_t b = begins[k];
        const std::size_t e = b + runs[k].text.size();
        if (target && *target == k) {
            // For a target that only ends at start, from and to both come out as the run's length,
            // so nothing is erased and the number is appended.
            const std::size_t from = std::max(start, b) - b;
            const std::size_t to = std::max(std::min(e, end), std::max(start, b)) - b;
            runs[k].text.erase(from, to - from);
            cut_at = from;
        } else if (b < end && start < e) {
            const std::size_t from = std::max(start, b) - b;
            const std::size_t to = std::min(e, end) - b;
            runs[k].text.erase(from, to - from);
        }
    }
    if (!target) {
        runs.push_back(DisplayRun{text, false, mark});
    } else if (runs[*target].mark == mark) {
        runs[*target].text.insert(cut_at, text);
    } else {
        // The tail is copied before the host is cut, and host is not used after the insert, which
        // may move the runs. With "ab" cut at 1, the result is "a", the number, "b"; an empty
        // piece on either side is dropped below.
        DisplayRun& host = runs[*target];
        DisplayRun after{host.text.substr(cut_at), host.formatting_changed, host.mark};
        DisplayRun number{text, host.formatting_changed, mark};
        host.text.erase(cut_at);
        const auto at = runs.begin() + static_cast<std::ptrdiff_t>(*target) + 1;
        runs.insert(runs.insert(at, std::move(number)) + 1, std::move(after));
    }
    std::erase_if(runs, [](const DisplayRun& run) { return run.text.empty(); });
}

// Keeps the span lengths in step with the text after replace_in_runs, choosing the target by the
// same rule. For lengths 5, 1, 4 and the range [5, 6) filled with two bytes, they become 5, 2, 4,
// so the number takes the style of the text it replaces.
void replace_in_spans(std::vector<StyleSpan>& spans, std::size_t start, std::size_t end, std::size_t width,
                      const RunStyle& mark_style) {
    std::optional<std::size_t> target;
    std::optional<std::size_t> ending_here;
    std::size_t b = 0;
    std::vector<std::size_t> begins(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        begins[i] = b;
        const std::size_t e = b + spans[i].length;
        if (!target && b <= start && start < e) target = i;
        if (e == start) ending_here = i;
        b = e;
    }
    if (!target) target = ending_here;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // begins holds the places from before any cut, so shortening one span does not disturb the
        // overlap of the next.
        const std::size_t sb = begins[i];
        const std::size_t se = sb + spans[i].length;
        if (sb < end && start < se) spans[i].length -= std::min(se, end) - std::max(sb, start);
    }
    if (target) {
        spans[*target].length += width;
    } else {
        spans.push_back(StyleSpan{mark_style, width});
    }
    std::erase_if(spans, [](const StyleSpan& span) { return span.length == 0; });
}

}  // namespace

std::string alphabetic_number(std::uint32_t number) {
    // The letter comes from the remainder and the repeat count from the quotient: 28 gives B
    // twice. Zero leaves early because number - 1 would wrap.
    if (number == 0) return {};
    const char letter = static_cast<char>('A' + (number - 1) % 26);
    return std::string(static_cast<std::size_t>((number - 1) / 26 + 1), letter);
}

std::string format_page_number(PageNumberFormat format, std::uint32_t number) {
    switch (format) {
    case PageNumberFormat::Decimal: return std::to_string(number);
    case PageNumberFormat::UpperRoman: return upper_roman(number);
    case PageNumberFormat::LowerRoman: return lower_ascii(upper_roman(number));
    case PageNumberFormat::UpperLetter: return alphabetic_number(number);
    case PageNumberFormat::LowerLetter: return lower_ascii(alphabetic_number(number));
    }
    return std::to_string(number);
}

// A field added to RunStyle counts only once it is listed here.
bool same_run_style(const RunStyle& a, const RunStyle& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike && a.double_strike == b.double_strike &&
           a.caps == b.caps && a.small_caps == b.small_caps && a.hidden == b.hidden &&
           a.vertical_align == b.vertical_align && a.colour == b.colour && a.highlight == b.highlight &&
           a.shading == b.shading && a.character_style == b.character_style;
}

DisplayParagraph clone_block(const DisplayParagraph& paragraph) {
    // Every member is a value, except the shared picture bytes and part names
    // of images, which a copy shares by design.
    return paragraph;
}

std::vector<DisplayRow> clone_table_rows(const std::vector<DisplayRow>& rows) { return rows; }

bool block_has_marks(const DisplayBlock& block) {
    // Work list instead of recursion over nested tables.
    std::vector<const DisplayBlock*> pending{&block};
    while (!pending.empty()) {
        const DisplayBlock* current = pending.back();
        pending.pop_back();
        if (const auto* paragraph = current->paragraph()) {
            if (!paragraph->page_fields.empty()) return true;
        } else if (const auto* table = current->table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    for (const auto& inner : cell.blocks) pending.push_back(&inner);
        }
    }
    return false;
}

DisplayParagraph paragraph_with_page_numbers(const DisplayParagraph& paragraph, const PageNumbers& numbers) {
    DisplayParagraph copy = clone_block(paragraph);
    // Fields are filled from the highest start down, so a fill does not move the ones still to
    // come. Sorting indices leaves page_fields in its own order.
    std::vector<std::size_t> order(copy.page_fields.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return copy.page_fields[a].start > copy.page_fields[b].start;
    });
    for (const std::size_t position : order) {
        const PageFieldMark mark = copy.page_fields[position];
        const std::string text = format_page_number(mark.format, field_value(mark.kind, numbers));
        const std::size_t w = text.size();
        const std::size_t l = mark.start;
        std::size_t text_length = 0;
        for (const auto& run : copy.runs) text_length += run.text.size();
        // Skips a field that reaches past the text. Comparing with text_length - mark.length
        // rather than adding avoids overflow; the length is summed anew because earlier fills
        // change it.
        if (mark.length > text_length || l > text_length - mark.length) continue;
        const std::size_t n = l + mark.length;

        replace_in_runs(copy.runs, l, n, text, mark.mark);
        replace_in_spans(copy.style_spans, l, n, w, copy.mark_style);

        // Offsets at or after the field's end move with the new text;
        // offsets inside it or at its start stay.
        auto shift = [&](std::size_t& offset) {
            // A field [5, 6) filled with "12" moves offset 6 to 7 and leaves 5. The test offset >
            // l matters for an empty field, where n equals l and offsets at its start would
            // otherwise move, the field's own start among them.
            if (offset >= n && offset > l) offset = offset - mark.length + w;
        };
        for (auto& anchor : copy.comment_anchors) shift(anchor.offset);
        for (auto& mark_break : copy.breaks) shift(mark_break.offset);
        for (auto& image : copy.images) shift(image.offset);
        for (auto& field : copy.page_fields) shift(field.start);
        copy.page_fields[position].length = w;
    }
    return copy;
}

std::vector<DisplayBlock> copy_blocks_with_page_numbers(const std::vector<DisplayBlock>& blocks,
                                                        const PageNumbers& numbers) {
    std::vector<DisplayBlock> out;
    out.reserve(blocks.size());
    for (const auto& block : blocks) {
        if (const auto* paragraph = block.paragraph()) {
            out.emplace_back(paragraph->page_fields.empty() ? clone_block(*paragraph)
                                                            : paragraph_with_page_numbers(*paragraph, numbers));
            continue;
        }
        const DisplayTable& table = *block.table();
        DisplayTable copy = table_without_rows(table);
        // The cloned rows bring their cells' other properties; the blocks of each cell are then
        // replaced by filled copies.
        copy.rows = clone_table_rows(table.rows);
        // Nesting is bounded by the reader's depth limit on tables.
        for (auto& row : copy.rows)
            for (auto& cell : row.cells) cell.blocks = copy_blocks_with_page_numbers(cell.blocks, numbers);
        out.emplace_back(std::move(copy));
    }
    return out;
}

PageFieldBlocks fill_page_fields(const std::vector<DisplayBlock>& blocks, const PageNumbers& numbers) {
    // One field anywhere makes the whole list a copy, so the result is never a mix of lent and
    // copied blocks.
    for (const auto& block : blocks)
        if (block_has_marks(block)) return PageFieldBlocks::own(copy_blocks_with_page_numbers(blocks, numbers));
    return PageFieldBlocks::borrow(blocks);
}

}  // namespace vantorel
