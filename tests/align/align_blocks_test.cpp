/*
 * Checks the block aligner on inputs whose similarities are known exactly, so that each expected
 * list of steps follows from the numbers. Small tables cover thresholds, ties and gaps; further
 * tests cover subranges, the cell limit, the similarity functions and alignment between anchors.
 * The comparison is on the whole step list, so the order of unpaired blocks is tested as well as
 * the pairs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "align/step_printer.h"
#include "engine/align/align_blocks.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The aligner over plain indices with a similarity table given row by row,
// so every case states its similarities exactly.
Steps align_table(std::size_t n, std::size_t m, const std::vector<double>& sims, AlignConfig config,
                  bool gap_ok = true) {
    // Each list holds its own indices, so the callbacks receive table coordinates: the similarity
    // of (i, j) is entry i * m + j. With m = 3, the pair (1, 2) reads entry 5. A table that is too
    // short throws from at() and fails the test.
    std::vector<std::size_t> a(n), b(m);
    for (std::size_t i = 0; i < n; ++i) a[i] = i;
    for (std::size_t j = 0; j < m; ++j) b[j] = j;
    Steps out;
    align_blocks(
        a, b, 0, n, 0, m, config, [&](std::size_t i, std::size_t j) { return sims.at(i * m + j); },
        [&](std::size_t, std::size_t) { return gap_ok; }, out);
    return out;
}

}  // namespace

TEST(AlignBlocks, EdgeCases) {
    // Both configurations pair from a similarity of 0.4 upward, with 0.4 itself included. They
    // differ in the second setting: when it is on, a gap with as many blocks on each side is
    // paired by position, provided the gap test agrees.
    const AlignConfig strict{0.4, false};
    const AlignConfig equal_gaps{0.4, true};
    struct Case {
        const char* name;
        std::size_t n, m;
        std::vector<double> sims;
        AlignConfig config;
        bool gap_ok;
        Steps want;
    };
    // In "best total, not greedy" the diagonal gives 0.6 + 0.6 = 1.2 and beats the single best
    // cell of 0.9. The tolerance cases differ by 5e-10 and 2e-9, one on each side of 1e-9. In the
    // uneven case the pair (1, 2) leaves one original against two revised before it, so nothing
    // there pairs by position.
    const std::vector<Case> cases = {
        {"both empty", 0, 0, {}, strict, true, {}},
        {"original empty", 0, 2, {}, strict, true, {R(0), R(1)}},
        {"revised empty", 2, 0, {}, strict, true, {O(0), O(1)}},
        {"threshold exactly met pairs", 1, 1, {0.4}, strict, true, {P(0, 0)}},
        {"just below threshold stays apart", 1, 1, {0.39999999}, strict, true, {R(0), O(0)}},
        {"one of two equal revised: the later pairs", 1, 2, {0.5, 0.5}, strict, true, {R(0), P(0, 1)}},
        {"one of two equal originals: the later pairs", 2, 1, {0.5, 0.5}, strict, true, {O(0), P(1, 0)}},
        // Crossing candidates of equal total: leaving the original unpaired is tried first.
        {"up before left", 2, 2, {0.0, 0.6, 0.6, 0.0}, strict, true, {R(0), P(0, 1), O(1)}},
        {"best total, not greedy", 2, 2, {0.6, 0.9, 0.0, 0.6}, strict, true, {P(0, 0), P(1, 1)}},
        // Sums within 1e-9 count as equal, so the diagonal wins over a hair better path.
        {"within tolerance", 2, 1, {0.5 + 5e-10, 0.5}, strict, true, {O(0), P(1, 0)}},
        {"beyond tolerance", 2, 1, {0.5 + 2e-9, 0.5}, strict, true, {P(0, 0), O(1)}},
        {"equal gap paired by position", 2, 2, {0, 0, 0, 0}, equal_gaps, true, {P(0, 0), P(1, 1)}},
        {"equal gap failing the gap test", 2, 2, {0, 0, 0, 0}, equal_gaps, false, {R(0), R(1), O(0), O(1)}},
        {"unequal gap: inserted before deleted", 1, 2, {0, 0}, equal_gaps, true, {R(0), R(1), O(0)}},
        {"gaps around a pair", 3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, equal_gaps, true, {P(0, 0), P(1, 1), P(2, 2)}},
        {"gaps around a pair, uneven", 2, 3, {0, 0, 0, 0, 0, 1}, equal_gaps, true, {R(0), R(1), O(0), P(1, 2)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(align_table(c.n, c.m, c.sims, c.config, c.gap_ok), c.want) << c.name;
    }
}

TEST(AlignBlocks, IndicesAreThoseOfTheWholeLists) {
    // The ranges cover {1, 2} of a and {7, 2, 9} of b. Only the value 2 matches, at index 2 of
    // both full lists; the sevens outside the ranges must not show up in the steps.
    std::vector<int> a = {7, 1, 2, 7}, b = {7, 7, 2, 9, 7};
    Steps out;
    align_blocks(
        a, b, 1, 3, 1, 4, AlignConfig{0.4, false}, [](int x, int y) { return x == y ? 1.0 : 0.0; },
        [](int, int) { return true; }, out);
    EXPECT_EQ(out, (Steps{R(1), O(1), P(2, 2), R(3)}));
}

// The size limit: 2,000 x 2,000 = 4,000,000 cells still runs the programme,
// one more row or column does not. Revised is original shifted by one, so
// the programme pairs (i, i + 1) while position pairing would give (i, i).
TEST(AlignBlocks, CellLimit) {
    auto ids = [](std::size_t count, int first) {
        std::vector<int> v(count);
        for (std::size_t i = 0; i < count; ++i) v[i] = first + static_cast<int>(i);
        return v;
    };
    auto run = [](const std::vector<int>& a, const std::vector<int>& b, bool gap_ok) {
        Steps out;
        align_blocks(
            a, b, 0, a.size(), 0, b.size(), AlignConfig{0.4, true}, [](int x, int y) { return x == y ? 1.0 : 0.0; },
            [&](int, int) { return gap_ok; }, out);
        return out;
    };
    // The originals are 0 to 1999 and the revised list is -1 followed by 0 to 1998, so the first
    // revised and the last original have no equal.
    std::vector<int> original = ids(2000, 0);
    std::vector<int> revised = ids(1999, 0);
    revised.insert(revised.begin(), -1);
    {
        const Steps steps = run(original, revised, true);
        // 1,999 pairs and one unpaired block at each end.
        ASSERT_EQ(steps.size(), 2001u);
        EXPECT_EQ(steps.front(), R(0));
        for (std::size_t i = 0; i < 1999; ++i) ASSERT_EQ(steps[i + 1], P(i, i + 1));
        EXPECT_EQ(steps.back(), O(1999));
    }
    {
        std::vector<int> wider = ids(2000, 0);
        wider.insert(wider.begin(), -1);  // 2,000 x 2,001
        const Steps steps = run(original, wider, true);
        // Above the limit, with unequal lengths, equal values are no longer looked for: all 2,001
        // revised blocks come first, then all 2,000 originals.
        ASSERT_EQ(steps.size(), 4001u);
        for (std::size_t j = 0; j < 2001; ++j) ASSERT_EQ(steps[j], R(j));
        for (std::size_t i = 0; i < 2000; ++i) ASSERT_EQ(steps[2001 + i], O(i));
    }
    {
        std::vector<int> square = ids(2001, 0);
        std::vector<int> shifted = ids(2000, 0);
        shifted.insert(shifted.begin(), -1);  // 2,001 x 2,001: paired by position
        const Steps steps = run(square, shifted, true);
        ASSERT_EQ(steps.size(), 2001u);
        for (std::size_t i = 0; i < 2001; ++i) ASSERT_EQ(steps[i], P(i, i));
        // With the gap test refusing, position pairing is off as well, which leaves 2,001 + 2,001
        // unpaired blocks.
        const Steps apart = run(square, shifted, false);
        ASSERT_EQ(apart.size(), 4002u);
        EXPECT_EQ(apart[0], R(0));
        EXPECT_EQ(apart[2000], R(2000));
        EXPECT_EQ(apart[2001], O(0));
        EXPECT_EQ(apart[4001], O(2000));
    }
}

TEST(AlignBlocks, Similarity) {
    using Ids = std::vector<std::uint64_t>;
    // Repeated ids count as often as both lists hold them: two 2s and one 3 make three.
    EXPECT_EQ(common_count(Ids{1, 2, 2, 3}, Ids{2, 2, 2, 3, 4}), 3u);
    EXPECT_EQ(common_count(Ids{1, 2}, Ids{}), 0u);
    // Unsigned order: the large id sorts last.
    EXPECT_EQ(common_count(Ids{1, 0xffffffffffffffffULL}, Ids{0xffffffffffffffffULL}), 1u);
    // Two empty lists are defined as equal, where the formula would divide zero by zero.
    EXPECT_EQ(dice_similarity(Ids{}, Ids{}), 1.0);
    EXPECT_EQ(dice_similarity(Ids{1}, Ids{}), 0.0);
    // Twice the common count over the sum of the lengths: 2 * 1 / (2 + 3) = 0.4. In the next line
    // the repeated 1 finds one partner, giving 2 * 1 / 3.
    EXPECT_EQ(dice_similarity(Ids{1, 2}, Ids{1, 3, 4}), 0.4);
    EXPECT_EQ(dice_similarity(Ids{1, 1}, Ids{1}), 2.0 / 3.0);
}

TEST(AlignBlocks, TokenIdInstance) {
    // The overload without callbacks asks no more of an item than a token_ids member.
    struct Item {
        std::vector<std::uint64_t> token_ids;
    };
    const std::vector<Item> a = {{{1, 2, 3}}, {{}}};
    const std::vector<Item> b = {{{}}, {{1, 2, 4}}};
    Steps out;
    align_blocks(a, b, 0, 2, 0, 2, AlignConfig{0.3, false}, out);
    // The two items without ids are fully similar (1.0) and beat the
    // crossing pair of id lists (0.667).
    EXPECT_EQ(out, (Steps{O(0), P(1, 0), R(1)}));
}

TEST(AlignAnchored, RunsOfEqualKeysPairAndGapsAlign) {
    constexpr AnchorTag shared = AnchorTag::Shared;
    // The similarity callback below returns zero throughout, so these pairs can only come from
    // equal shared keys. Key 0 stands on both sides under different tags and must not pair.
    // Between the anchors lie one original and two revised items, an uneven gap that stays
    // unpaired.
    const std::vector<AnchorKey> a = {{10, shared}, {0, AnchorTag::OriginalOnly}, {11, shared}, {12, shared}};
    const std::vector<AnchorKey> b = {
        {10, shared}, {0, AnchorTag::RevisedOnly}, {1, AnchorTag::RevisedOnly}, {11, shared}, {12, shared}};
    std::vector<int> ia(a.size()), ib(b.size());
    Steps out;
    align_anchored(
        ia, ib, a, b, AlignConfig{0.4, true}, [](int, int) { return 0.0; }, [](int, int) { return true; }, out);
    EXPECT_EQ(out, (Steps{P(0, 0), R(1), R(2), O(1), P(2, 3), P(3, 4)}));
}
