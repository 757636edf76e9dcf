#pragma once
// A change quoted the way a memo quotes it: the changed words with their
// marks, a little unchanged context on each side cut at word boundaries,
// and ellipses where text was left out.

#include <cstddef>
#include <string>
#include <vector>

#include "document/display/display_document.h"

namespace vantorel {

// Adjacent kept characters with the same mark form one piece.
struct ExcerptPiece {
    std::string text;
    RevisionMark mark = RevisionMark::None;
    bool operator==(const ExcerptPiece&) const = default;
};

struct MarkedExcerpt {
    std::vector<ExcerptPiece> pieces;
    // The change's paragraph changed only in formatting.
    bool formatting_only = false;
    bool operator==(const MarkedExcerpt&) const = default;
};

// The excerpt of change `index` (from 0); empty past the last change.
MarkedExcerpt marked_excerpt(const DisplayDocument& preview, std::size_t index);

}  // namespace vantorel
