#pragma once
// Readable failure messages for excerpt pieces.

#include <ostream>

#include "outputs/key_changes/excerpt.h"

namespace vantorel {

inline void PrintTo(const ExcerptPiece& piece, std::ostream* os) {
    static constexpr const char* marks[] = {"none", "inserted", "deleted", "moved from", "moved to"};
    *os << "{\"" << piece.text << "\", " << marks[static_cast<int>(piece.mark)] << "}";
}

}  // namespace vantorel
