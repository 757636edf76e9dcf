#pragma once
// Generic alignment of two item lists: which items correspond and which
// stand on one side only. Pairs are chosen by dynamic programming over a
// similarity measure (largest total similarity of non-crossing pairs that
// each reach a threshold), with fixed tie-breaks so that equal inputs always
// give equal alignments. Used for block lists, table rows and, with other
// item types, the presentation comparison.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "support/diff/diff.h"

namespace vantorel {

enum class AlignTag : std::uint8_t { Paired = 0, OriginalOnly = 1, RevisedOnly = 2 };

// One entry of an alignment. Indices are positions in the whole lists handed
// to the aligner. The index a tag does not use is 0.
struct AlignStep {
    AlignTag tag = AlignTag::Paired;
    std::size_t original = 0;
    std::size_t revised = 0;

    static constexpr AlignStep paired(std::size_t original, std::size_t revised) {
        return {AlignTag::Paired, original, revised};
    }
    static constexpr AlignStep original_only(std::size_t original) { return {AlignTag::OriginalOnly, original, 0}; }
    static constexpr AlignStep revised_only(std::size_t revised) { return {AlignTag::RevisedOnly, 0, revised}; }

    bool operator==(const AlignStep&) const = default;
};

// The constant settings of one aligner instance.
struct AlignConfig {
    double threshold = 0.4;       // a pair must reach at least this similarity
    bool pair_equal_gaps = true;  // pair a gap position by position when both sides hold as many items
};

// Above this many similarity cells (n x m) a gap is not paired by similarity;
// it bounds the two tables of one gap to about 64 MB.
inline constexpr std::size_t align_cell_limit = 4'000'000;
// Sums of similarities that differ by less than this count as equal.
inline constexpr double align_tolerance = 1e-9;

// Size of the multiset intersection of two ascending id lists.
std::size_t common_count(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b);
// 2 x common / (|a| + |b|); 1.0 when both are empty, 0.0 when one is.
double dice_similarity(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b);

namespace align_detail {

bool exceeds_cell_limit(std::size_t n, std::size_t m);

// The chosen pairs (local indices, ascending) for an n x m table of
// similarities stored row by row; n x m must be within the cell limit.
std::vector<std::pair<std::size_t, std::size_t>> best_pairs(std::size_t n, std::size_t m,
                                                            const std::vector<double>& similarity, double threshold);

}  // namespace align_detail

// Writes one gap: the pending originals [o_from, o_to) and pending revised
// [r_from, r_to). Paired position by position when the configuration allows
// it, both sides are equally long and every position passes the gap test;
// otherwise every revised item as inserted, then every original as deleted.
template <class OList, class RList, class GapTest>
void flush_gap(const AlignConfig& config, const OList& original, const RList& revised, GapTest&& gap_test,
               std::size_t o_from, std::size_t o_to, std::size_t r_from, std::size_t r_to,
               std::vector<AlignStep>& out) {
    const std::size_t n = o_to - o_from;
    const std::size_t m = r_to - r_from;
    bool pair_them = config.pair_equal_gaps && n == m;
    for (std::size_t k = 0; pair_them && k < n; ++k)
        pair_them = static_cast<bool>(gap_test(original[o_from + k], revised[r_from + k]));
    if (pair_them) {
        for (std::size_t k = 0; k < n; ++k) out.push_back(AlignStep::paired(o_from + k, r_from + k));
        return;
    }
    for (std::size_t j = r_from; j < r_to; ++j) out.push_back(AlignStep::revised_only(j));
    for (std::size_t i = o_from; i < o_to; ++i) out.push_back(AlignStep::original_only(i));
}

// Appends to `out` the alignment of original [o_start, o_end) against
// revised [r_start, r_end). similarity(o, r) gives a value in [0, 1];
// gap_test(o, r) tells whether two leftover items may be paired by position.
template <class OList, class RList, class Similarity, class GapTest>
void align_blocks(const OList& original, const RList& revised, std::size_t o_start, std::size_t o_end,
                  std::size_t r_start, std::size_t r_end, const AlignConfig& config, Similarity&& similarity,
                  GapTest&& gap_test, std::vector<AlignStep>& out) {
    const std::size_t n = o_end - o_start;
    const std::size_t m = r_end - r_start;
    if (n == 0) {
        for (std::size_t j = r_start; j < r_end; ++j) out.push_back(AlignStep::revised_only(j));
        return;
    }
    if (m == 0) {
        for (std::size_t i = o_start; i < o_end; ++i) out.push_back(AlignStep::original_only(i));
        return;
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (!align_detail::exceeds_cell_limit(n, m)) {
        std::vector<double> table(n * m);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < m; ++j)
                table[i * m + j] = static_cast<double>(similarity(original[o_start + i], revised[r_start + j]));
        pairs = align_detail::best_pairs(n, m, table, config.threshold);
    }
    std::size_t p = 0, q = 0;
    for (const auto& [i, j] : pairs) {
        flush_gap(config, original, revised, gap_test, o_start + p, o_start + i, r_start + q, r_start + j, out);
        out.push_back(AlignStep::paired(o_start + i, r_start + j));
        p = i + 1;
        q = j + 1;
    }
    flush_gap(config, original, revised, gap_test, o_start + p, o_end, r_start + q, r_end, out);
}

// The common instance: items offer ascending `token_ids`, compared by the
// Dice similarity, and any two leftover items may be paired by position.
template <class OList, class RList>
void align_blocks(const OList& original, const RList& revised, std::size_t o_start, std::size_t o_end,
                  std::size_t r_start, std::size_t r_end, const AlignConfig& config, std::vector<AlignStep>& out) {
    align_blocks(
        original, revised, o_start, o_end, r_start, r_end, config,
        [](const auto& a, const auto& b) { return dice_similarity(a.token_ids, b.token_ids); },
        [](const auto&, const auto&) { return true; }, out);
}

// Whether an anchor key can match: shared keys match equal shared keys; a key
// unique to one position of the original or of the revised list (its value
// is the position) matches nothing.
enum class AnchorTag : std::uint8_t { Shared, OriginalOnly, RevisedOnly };

// Key of an item for anchoring: items whose keys are equal (value and tag)
// may anchor each other.
struct AnchorKey {
    std::uint64_t value = 0;
    AnchorTag tag = AnchorTag::Shared;

    bool operator==(const AnchorKey&) const = default;
};

// The two-stage alignment of two whole lists: a Myers diff of the anchor
// keys pairs the runs of equal keys; every gap between them goes through
// align_blocks. The key lists are as long as their item lists.
// The same with the diff of the anchor keys already made: `runs` over
// lists of `original_size` and `revised_size` items.
template <class OList, class RList, class Similarity, class GapTest>
void align_anchored_runs(const OList& original, const RList& revised, std::span<const DiffRun> runs,
                         std::size_t original_size, std::size_t revised_size, const AlignConfig& config,
                         Similarity&& similarity, GapTest&& gap_test, std::vector<AlignStep>& out) {
    std::size_t o = 0, r = 0;
    for (const DiffRun& run : runs) {
        if (run.op != DiffOp::Equal) continue;
        align_blocks(original, revised, o, run.original, r, run.revised, config, similarity, gap_test, out);
        for (std::size_t k = 0; k < run.length; ++k)
            out.push_back(AlignStep::paired(run.original + k, run.revised + k));
        o = run.original + run.length;
        r = run.revised + run.length;
    }
    align_blocks(original, revised, o, original_size, r, revised_size, config, similarity, gap_test, out);
}

template <class OList, class RList, class Similarity, class GapTest>
void align_anchored(const OList& original, const RList& revised, std::span<const AnchorKey> original_keys,
                    std::span<const AnchorKey> revised_keys, const AlignConfig& config, Similarity&& similarity,
                    GapTest&& gap_test, std::vector<AlignStep>& out) {
    align_anchored_runs(original, revised, diff_ranges(original_keys, revised_keys), original_keys.size(),
                        revised_keys.size(), config, similarity, gap_test, out);
}

}  // namespace vantorel
