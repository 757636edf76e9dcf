/*
 * Scores how alike two id lists are and picks the best set of non-crossing pairs from a similarity
 * table. align_blocks checks exceeds_cell_limit, fills the table, then turns the local indices
 * from best_pairs into list positions. No state is kept between calls.
 */
#include "engine/align/align_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel {

// Merge walk that relies on both lists ascending; repeats match one for one, so {1,1,2} and
// {1,2,2} share 2.
std::size_t common_count(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
    std::size_t i = 0, j = 0, common = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++common;
            ++i;
            ++j;
        } else if (a[i] < b[j]) {
            ++i;
        } else {
            ++j;
        }
    }
    return common;
}

double dice_similarity(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    return 2.0 * static_cast<double>(common_count(a, b)) /
           (static_cast<double>(a.size()) + static_cast<double>(b.size()));
}

namespace align_detail {

// Dividing avoids overflow in n * m: for m = 3 the quotient is 1333333, so n = 1333334 exceeds.
bool exceeds_cell_limit(std::size_t n, std::size_t m) { return m != 0 && n > align_cell_limit / m; }

std::vector<std::pair<std::size_t, std::size_t>> best_pairs(std::size_t n, std::size_t m,
                                                            const std::vector<double>& similarity, double threshold) {
    const std::size_t width = m + 1;
    // Cell (i, j) holds the best total for the first i originals and first j revised items; row
    // and column 0 stay 0.
    std::vector<double> best((n + 1) * width, 0.0);
    auto at = [&](std::size_t i, std::size_t j) -> double& { return best[i * width + j]; };
    constexpr double minus_infinity = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            const double s = similarity[i * m + j];
            const double diagonal = s >= threshold ? at(i, j) + s : minus_infinity;
            at(i + 1, j + 1) = std::max({at(i, j + 1), at(i + 1, j), diagonal});
        }
    }
    auto same = [](double x, double y) { return std::fabs(x - y) < align_tolerance; };
    // Ties: a pair first, then leaving the original item unpaired.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::size_t i = n, j = m;
    while (i > 0 && j > 0) {
        const double s = similarity[(i - 1) * m + (j - 1)];
        // The threshold is tested again because the totals alone don't show whether a pair was
        // allowed.
        if (s >= threshold && same(at(i - 1, j - 1) + s, at(i, j))) {
            pairs.emplace_back(i - 1, j - 1);
            --i;
            --j;
        } else if (same(at(i - 1, j), at(i, j))) {
            --i;
        } else {
            --j;
        }
    }
    // The walk back finds the last pair first, but align_blocks needs ascending pairs to delimit
    // gaps.
    std::reverse(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace align_detail
}  // namespace vantorel
