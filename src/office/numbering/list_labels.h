#pragma once
// List labels ("1.", "a)", "2.1.3", "iv", a bullet) of numbered paragraphs,
// computed the way a word processor shows them. One ListCounters serves one
// walk over a document's paragraphs in document order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "office/numbering/numbering.h"
#include "support/base/string_hash.h"

namespace vantorel {

struct LevelCounter {
    bool started = false;
    std::int32_t value = 0;
};

using LevelCounters = std::array<LevelCounter, numbering_level_count>;

struct ListCounters {
    // By abstract numbering id: every instance of one abstract numbering
    // continues the same counters.
    std::unordered_map<std::string, LevelCounters, TransparentStringHash, std::equal_to<>> lists;
    // Num ids that have labelled a paragraph already.
    std::unordered_set<std::string, TransparentStringHash, std::equal_to<>> seen;
};

// The label of the next numbered paragraph of the walk, which refers to
// num_id at `level` (0 to 8; callers clamp deeper levels to 8). None, with
// the counters untouched, when num_id has no resolved numbering.
std::optional<std::string> list_label(ListCounters& counters, const Numbering& numbering, std::string_view num_id,
                                      std::uint8_t level);

// The number written in the format.
std::string format_list_number(NumberFormat format, std::int32_t number);

// The level text with symbol-font bullet characters mapped to ordinary ones,
// by what they are in the level's font family when that is a symbol font
// (Wingdings U+F075 is ◆), else as the common bullets are (any other
// private-use character of the symbol fonts is •).
std::string bullet_text(std::string_view text, std::string_view family = {});

}  // namespace vantorel
