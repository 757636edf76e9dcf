#pragma once
// Shortest edit script between two sequences (Myers' O((N+M)D) algorithm in
// its linear-space form: divide and conquer on a middle snake), within a
// bound on its cost: two long sequences with little in common cost
// O(D^2), hours for two paragraphs of 200,000 different words. Past the
// bound, what is left unmatched of each stretch still to split is deleted
// and inserted whole: a longer script, never a wrong one (accepting it
// gives the revised sequence, rejecting it the original), and the script
// says so (DiffScript::shortest). Below the bound the script is a shortest
// one. The result depends only on the inputs, never on time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

namespace vantorel {

enum class DiffOp : std::uint8_t { Equal, Delete, Insert };

// Steps of the search (a diagonal looked along, one per round and diagonal) one
// diff may take before it stops looking for shorter scripts: a few hundred
// milliseconds, and a shortest script for any pair of sequences whose
// edit distance is below about 4,000.
inline constexpr std::size_t kDiffCostBound = std::size_t{32} << 20;

// The bound of diff_keys: a shortest script for two paragraphs of 200,000 words
// with 10,000 of them replaced here and there (an edit distance of 20,000,
// about 200 million steps). bench/bench_word_diff.py times that pair and two
// unrelated texts of 200,000 words, which use the whole bound (bench/NOTES.md,
// "The keyed diff's bound").
inline constexpr std::size_t kKeyedDiffCostBound = std::size_t{256} << 20;

// One run of the script. `original` and `revised` are the positions in the
// two sequences where the run starts: an Equal run pairs original
// [original, original + length) with revised [revised, revised + length); a
// Delete covers original [original, original + length) and stands before
// revised item `revised`; an Insert covers revised [revised, revised + length)
// and stands before original item `original`.
struct DiffRun {
    DiffOp op = DiffOp::Equal;
    std::size_t original = 0;
    std::size_t revised = 0;
    std::size_t length = 0;

    bool operator==(const DiffRun&) const = default;
};

// A script and whether it is a shortest one: false when the bound cut the
// search, so that a caller can tell its user that the result is coarser.
struct DiffScript {
    std::vector<DiffRun> runs;
    bool shortest = true;

    bool operator==(const DiffScript&) const = default;
};

namespace diff_detail {

// A stretch of equal items found by the search: original [a, a + length)
// matches revised [b, b + length).
struct Match {
    std::size_t a;
    std::size_t b;
    std::size_t length;
};

// Turns the ascending matches into runs: between two equal runs the deleted
// items come as one Delete run, then the inserted ones as one Insert run
// (a Delete directly followed by an Insert is a replacement).
std::vector<DiffRun> runs_from_matches(const std::vector<Match>& matches, std::size_t n, std::size_t m);

template <class Equal>
class Myers {
public:
    // Forward and backward furthest-reaching x per diagonal are sized for
    // the whole problem once, at the first split, and reused by every
    // sub-problem; sequences that differ only at their ends never need them.
    Myers(Equal& equal, std::size_t n, std::size_t m, std::size_t bound)
        : equal_(equal), diagonals_(2 * ((n + m + 1) / 2) + 2), budget_(bound) {}

    // Recursion depth is logarithmic in the edit distance: each split at
    // least halves the distance left on either side.
    void run(std::size_t a_lo, std::size_t a_hi, std::size_t b_lo, std::size_t b_hi) {
        std::size_t prefix = 0;
        while (a_lo + prefix < a_hi && b_lo + prefix < b_hi && equal_(a_lo + prefix, b_lo + prefix)) ++prefix;
        if (prefix) add(a_lo, b_lo, prefix);
        a_lo += prefix;
        b_lo += prefix;
        std::size_t suffix = 0;
        while (a_hi - suffix > a_lo && b_hi - suffix > b_lo && equal_(a_hi - suffix - 1, b_hi - suffix - 1)) ++suffix;
        a_hi -= suffix;
        b_hi -= suffix;
        if (a_lo < a_hi && b_lo < b_hi) {
            std::size_t x = 0, y = 0;
            if (split(a_lo, a_hi, b_lo, b_hi, x, y)) {
                run(a_lo, a_lo + x, b_lo, b_lo + y);
                run(a_lo + x, a_hi, b_lo + y, b_hi);
            }
        }
        if (suffix) add(a_hi, b_hi, suffix);
    }

    std::vector<Match> matches;
    // The bound stopped a search: the matches leave some out.
    bool cut = false;

private:
    void add(std::size_t a, std::size_t b, std::size_t length) {
        if (!matches.empty()) {
            Match& last = matches.back();
            if (last.a + last.length == a && last.b + last.length == b) {
                last.length += length;
                return;
            }
        }
        matches.push_back({a, b, length});
    }

    // Finds a point (x, y) on a shortest path through the sub-problem where
    // the forward and backward searches meet. False when the two ranges have
    // nothing in common (then everything is deleted and inserted).
    bool split(std::size_t a_lo, std::size_t a_hi, std::size_t b_lo, std::size_t b_hi, std::size_t& out_x,
               std::size_t& out_y) {
        using I = std::ptrdiff_t;
        const I n = static_cast<I>(a_hi - a_lo);
        const I m = static_cast<I>(b_hi - b_lo);
        const I max_d = (n + m + 1) / 2;
        const I offset = max_d;
        const I length = 2 * max_d;
        if (forward_.empty()) {
            forward_.resize(diagonals_);
            backward_.resize(diagonals_);
        }
        I* v1 = forward_.data();
        I* v2 = backward_.data();
        std::fill(v1, v1 + length + 2, I{-1});
        std::fill(v2, v2 + length + 2, I{-1});
        v1[offset + 1] = 0;
        v2[offset + 1] = 0;
        const I delta = n - m;
        // With an odd delta the paths can first meet while extending forward,
        // with an even delta while extending backward.
        const bool front = (delta % 2) != 0;
        I k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (I d = 0; d < max_d; ++d) {
            // Each round costs about as many steps as it has diagonals.
            const auto round = static_cast<std::size_t>(2 * d + 2);
            if (budget_ < round) {
                budget_ = 0;
                cut = true;
                return false;
            }
            budget_ -= round;
            for (I k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const I k1_offset = offset + k1;
                I x1 = (k1 == -d || (k1 != d && v1[k1_offset - 1] < v1[k1_offset + 1])) ? v1[k1_offset + 1]
                                                                                        : v1[k1_offset - 1] + 1;
                I y1 = x1 - k1;
                while (x1 < n && y1 < m &&
                       equal_(a_lo + static_cast<std::size_t>(x1), b_lo + static_cast<std::size_t>(y1))) {
                    ++x1;
                    ++y1;
                }
                v1[k1_offset] = x1;
                if (x1 > n) {
                    k1end += 2;  // ran off the right edge
                } else if (y1 > m) {
                    k1start += 2;  // ran off the bottom edge
                } else if (front) {
                    const I k2_offset = offset + delta - k1;
                    if (k2_offset >= 0 && k2_offset < length && v2[k2_offset] != -1) {
                        const I x2 = n - v2[k2_offset];
                        if (x1 >= x2) {
                            out_x = static_cast<std::size_t>(x1);
                            out_y = static_cast<std::size_t>(y1);
                            return true;
                        }
                    }
                }
            }
            for (I k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const I k2_offset = offset + k2;
                I x2 = (k2 == -d || (k2 != d && v2[k2_offset - 1] < v2[k2_offset + 1])) ? v2[k2_offset + 1]
                                                                                        : v2[k2_offset - 1] + 1;
                I y2 = x2 - k2;
                while (
                    x2 < n && y2 < m &&
                    equal_(a_lo + static_cast<std::size_t>(n - x2 - 1), b_lo + static_cast<std::size_t>(m - y2 - 1))) {
                    ++x2;
                    ++y2;
                }
                v2[k2_offset] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const I k1_offset = offset + delta - k2;
                    if (k1_offset >= 0 && k1_offset < length && v1[k1_offset] != -1) {
                        const I x1 = v1[k1_offset];
                        const I y1 = offset + x1 - k1_offset;
                        if (x1 >= n - x2) {
                            out_x = static_cast<std::size_t>(x1);
                            out_y = static_cast<std::size_t>(y1);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    Equal& equal_;
    std::size_t diagonals_;
    std::size_t budget_;
    std::vector<std::ptrdiff_t> forward_;
    std::vector<std::ptrdiff_t> backward_;
};

}  // namespace diff_detail

// The edit script turning original [0, n) into revised [0, m), where
// equal(i, j) tells whether original item i equals revised item j. Runs are
// in order; every original and every revised position is covered once.
// A shortest script while the search stays within `bound` steps.
template <class Equal>
DiffScript diff_script(std::size_t n, std::size_t m, Equal&& equal, std::size_t bound = kDiffCostBound) {
    diff_detail::Myers<std::remove_reference_t<Equal>> myers(equal, n, m, bound);
    myers.run(0, n, 0, m);
    return {diff_detail::runs_from_matches(myers.matches, n, m), !myers.cut};
}

template <class Equal>
std::vector<DiffRun> diff_indices(std::size_t n, std::size_t m, Equal&& equal, std::size_t bound = kDiffCostBound) {
    return diff_script(n, m, std::forward<Equal>(equal), bound).runs;
}

// The script between two sequences of keys, where items are equal exactly
// when their keys are. Items whose key the other sequence never holds can
// match nothing: they are set aside before the search, which leaves it the
// same shortest length to find on shorter sequences (two paragraphs with
// no word in common keep only their spaces). Which of several shortest
// scripts it gives may differ from diff_script's.
DiffScript diff_keys(std::span<const std::uint32_t> original, std::span<const std::uint32_t> revised,
                     std::size_t bound = kKeyedDiffCostBound);

// The same over two random-access ranges compared with `eq`.
template <std::ranges::random_access_range A, std::ranges::random_access_range B, class Eq = std::ranges::equal_to>
std::vector<DiffRun> diff_ranges(const A& original, const B& revised, Eq eq = {}) {
    const auto n = static_cast<std::size_t>(std::ranges::size(original));
    const auto m = static_cast<std::size_t>(std::ranges::size(revised));
    auto first_a = std::ranges::begin(original);
    auto first_b = std::ranges::begin(revised);
    auto equal = [&](std::size_t i, std::size_t j) {
        return static_cast<bool>(
            std::invoke(eq, first_a[static_cast<std::ptrdiff_t>(i)], first_b[static_cast<std::ptrdiff_t>(j)]));
    };
    return diff_indices(n, m, equal);
}

}  // namespace vantorel
