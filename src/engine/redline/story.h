#pragma once
// One story of the redline (the body, a note, a header or footer, or the
// blocks of a paired cell or container): the blocks of the two versions
// aligned and written in alignment order as unchanged and changed pairs,
// inserted and deleted blocks, and moves. The outermost call first finds the
// moves: paragraphs (also inside tables and containers, and the paragraphs of
// moved rows) left without a partner whose text reappears, identical or
// nearly so, on the other side.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/document_model.h"
#include "engine/redline/state.h"
#include "support/xml/xml.h"

namespace vantorel {

// The child nodes of the redline story. The blocks must stay in place until
// the call returns (the writer keys them by identity). Nested calls (made
// while the outermost one writes) find no moves of their own and use the
// outermost call's.
std::vector<XmlNode> redline_story(RedlineWriter& writer, std::span<const Block> original,
                                   std::span<const Block> revised);

// A candidate for a similar move.
struct MoveCandidate {
    double score = 0.0;  // Jaccard similarity, never NaN
    std::size_t original = 0;
    std::size_t revised = 0;

    bool operator==(const MoveCandidate&) const = default;
};

// Stable: score descending, then original ascending, then revised ascending.
void sort_move_candidates(std::vector<MoveCandidate>& candidates);

// The text cut at every run of Unicode white space, empty pieces dropped,
// joined by single spaces.
std::string move_text_key(std::string_view text);

// common / (|a| + |b| - common) of two ascending id lists; 1.0 when both
// are empty, 0.0 when one is.
double jaccard_similarity(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b);

}  // namespace vantorel
