#pragma once
// Alignment steps for the tests: short names and readable failure output.

#include <ostream>
#include <vector>

#include "engine/align/align_blocks.h"

namespace vantorel {
inline void PrintTo(const AlignStep& step, std::ostream* os) {
    switch (step.tag) {
    case AlignTag::Paired: *os << "P(" << step.original << "," << step.revised << ")"; break;
    case AlignTag::OriginalOnly: *os << "O(" << step.original << ")"; break;
    case AlignTag::RevisedOnly: *os << "R(" << step.revised << ")"; break;
    }
}
}  // namespace vantorel

namespace vantorel::test {
using Steps = std::vector<AlignStep>;
inline constexpr auto P = AlignStep::paired;
inline constexpr auto O = AlignStep::original_only;
inline constexpr auto R = AlignStep::revised_only;
}  // namespace vantorel::test
