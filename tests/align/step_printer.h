#pragma once
// Readable failure output for alignment steps.

#include <ostream>

#include "align/align_blocks.h"

namespace vantorel {
inline void PrintTo(const AlignStep& step, std::ostream* os) {
    switch (step.tag) {
    case AlignTag::Paired: *os << "P(" << step.original << "," << step.revised << ")"; break;
    case AlignTag::OriginalOnly: *os << "O(" << step.original << ")"; break;
    case AlignTag::RevisedOnly: *os << "R(" << step.revised << ")"; break;
    }
}
}  // namespace vantorel
