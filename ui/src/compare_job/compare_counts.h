#pragma once
// The six counts of a comparison's summary, as the window keeps them.

#include <cstdint>

namespace vantorel {

struct CompareCounts {
    std::uint64_t insertions = 0;
    std::uint64_t deletions = 0;
    std::uint64_t moves = 0;
    std::uint64_t formatting_changes = 0;
    std::uint64_t untracked_blocks = 0;
    std::uint64_t untracked_stories = 0;

    bool operator==(const CompareCounts&) const = default;
};

}  // namespace vantorel
