#pragma once
// Alignment of two Word block lists (a story body, the blocks of two paired
// cells or containers) and of two table row lists: identical substantial
// blocks anchor the alignment, the gaps between anchors are paired by
// similarity, and the final paragraphs of two lists always pair when both
// are left over. Results are memoised per pair of lists for one story.

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "document/model/document_model.h"
#include "engine/align/align_blocks.h"

namespace vantorel {

inline constexpr AlignConfig block_list_config{0.4, true};
inline constexpr AlignConfig row_list_config{0.3, true};
// Two paragraphs with words that share less than this (Dice of their token
// ids) are unrelated: paired for their place in a gap, or to keep a story's
// last mark, they are written as a deletion and an insertion, not as a word
// diff of two different sentences. Two sentences sharing "of the" are
// unrelated; "Payment in cash." and "Payment by card." (a third in common)
// are one edited.
inline constexpr double unrelated_below = 0.3;

// Two paragraphs of which one holds the other's text whole at its start or
// its end (a sentence appended to a short line) are at least this similar,
// however few words they share: the one is the other edited, never
// unrelated, and pairs in a gap.
inline constexpr double extended_similarity = 0.5;

// A paragraph with words and no object (a drawing, a text box, a field):
// the only kind whose similarity tells an edit from an unrelated paragraph,
// since an object's id changes with anything inside it.
bool holds_words_only(const Block& block);

// The kinds of block that alignment tells apart; a container is a content
// control or custom XML. The value is mixed into a block's anchor key.
enum class BlockKind : std::uint8_t { Paragraph, Table, ContentControl, CustomXml, Other };

BlockKind block_kind(const Block& block);
// 0.0 for Other blocks or different kinds, else the Dice similarity of the
// ids, raised to extended_similarity for two paragraphs of which one holds
// the other's text at one end, and to the block threshold for two tables of
// the same shape (rows, and cells in each), whose words may all have changed.
double block_similarity(const Block& original, const Block& revised);
// Two leftover blocks may pair by position: same kind, neither is Other.
bool block_gap_test(const Block& original, const Block& revised);
double row_similarity(const Row& original, const Row& revised);

// The two aligners whose results the memo keeps.
enum class Aligner : std::uint8_t { BlockLists, RowLists };

// Which aligner and the identity of both lists (where each starts in memory
// and its length).
struct AlignMemoKey {
    Aligner aligner = Aligner::BlockLists;
    const void* original = nullptr;
    std::size_t original_size = 0;
    const void* revised = nullptr;
    std::size_t revised_size = 0;

    bool operator==(const AlignMemoKey&) const = default;
};

// SipHash-1-3 under keys of its own for each map (random_hash_keys).
struct AlignMemoKeyHash {
    AlignMemoKeyHash();
    std::size_t operator()(const AlignMemoKey& key) const;
    std::uint64_t k0;
    std::uint64_t k1;
};

// Keyed by list identity: the lists must stay alive and unmoved while the
// memo holds entries for them.
using AlignmentMemo = std::unordered_map<AlignMemoKey, std::vector<AlignStep>, AlignMemoKeyHash>;

// The alignment of two whole block lists; a second request for the same two
// lists is answered from the memo.
std::vector<AlignStep> align_block_lists(AlignmentMemo& memo, std::span<const Block> original,
                                         std::span<const Block> revised);
// The same for two table row lists (no last-paragraph rule).
std::vector<AlignStep> align_item_lists(AlignmentMemo& memo, std::span<const Row> original,
                                        std::span<const Row> revised);

// What pairing leaves without a partner on one side, in collection order.
// The pointers refer into the compared models and are compared by identity.
struct UnpairedBlocks {
    std::vector<const Block*> paragraphs;
    std::vector<const Row*> rows;
};

// Walks the alignment of the two lists through paired tables (rows, then
// cells by position) and paired containers, collecting every paragraph and
// row left unpaired on each side.
void pair_blocks(AlignmentMemo& memo, std::span<const Block> original, std::span<const Block> revised,
                 UnpairedBlocks& unpaired_original, UnpairedBlocks& unpaired_revised);
// Appends one block of one side with everything inside it.
void collect_unpaired(UnpairedBlocks& collection, const Block& block);

}  // namespace vantorel
