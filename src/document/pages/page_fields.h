#pragma once
// Header and footer blocks as they must look on one page: every PAGE,
// NUMPAGES and SECTIONPAGES result replaced by that page's number, with the
// paragraph's runs, style spans and byte offsets kept consistent. The stored
// model is never changed; a copy is made only when something is filled.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/display/display_document.h"

namespace vantorel {

struct PageNumbers {
    std::uint32_t page_number = 0;         // PAGE
    std::uint32_t page_count = 0;          // NUMPAGES
    std::uint32_t section_page_count = 0;  // SECTIONPAGES

    bool operator==(const PageNumbers&) const = default;
};

// The blocks to draw: the caller's own (nothing to fill) or a filled copy.
class PageFieldBlocks {
public:
    static PageFieldBlocks borrow(const std::vector<DisplayBlock>& blocks) {
        PageFieldBlocks result;
        result.borrowed_ = &blocks;
        return result;
    }
    static PageFieldBlocks own(std::vector<DisplayBlock> blocks) {
        PageFieldBlocks result;
        result.owned_ = std::move(blocks);
        return result;
    }

    const std::vector<DisplayBlock>& blocks() const { return borrowed_ ? *borrowed_ : owned_; }
    bool is_copy() const { return borrowed_ == nullptr; }

private:
    const std::vector<DisplayBlock>* borrowed_ = nullptr;
    std::vector<DisplayBlock> owned_;
};

// The blocks must outlive the result when nothing needed filling.
PageFieldBlocks fill_page_fields(const std::vector<DisplayBlock>& blocks, const PageNumbers& numbers);

// A paragraph with page fields, or a table holding one at any depth.
bool block_has_marks(const DisplayBlock& block);

std::vector<DisplayBlock> copy_blocks_with_page_numbers(const std::vector<DisplayBlock>& blocks,
                                                        const PageNumbers& numbers);

DisplayParagraph paragraph_with_page_numbers(const DisplayParagraph& paragraph, const PageNumbers& numbers);

std::string format_page_number(PageNumberFormat format, std::uint32_t number);

// 1 -> A, 26 -> Z, 27 -> AA, 53 -> AAA; 0 -> "".
std::string alphabetic_number(std::uint32_t number);

// Deep copies; picture bytes and part names stay shared.
DisplayParagraph clone_block(const DisplayParagraph& paragraph);
std::vector<DisplayRow> clone_table_rows(const std::vector<DisplayRow>& rows);

// Equality of every field of two run styles.
bool same_run_style(const RunStyle& a, const RunStyle& b);

}  // namespace vantorel
