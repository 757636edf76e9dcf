#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/diff/diff.h"

using namespace vantorel;

namespace {

// Checks that the runs tile both sequences in order, that equal runs really
// are equal, and that applying the script to `a` gives `b`. Returns the
// number of deleted plus inserted items.
template <class T>
std::size_t check_script(const std::vector<T>& a, const std::vector<T>& b, const std::vector<DiffRun>& runs) {
    std::size_t i = 0, j = 0, edits = 0;
    std::vector<T> applied;
    DiffOp previous = DiffOp::Equal;
    bool first = true;
    for (const DiffRun& run : runs) {
        EXPECT_GT(run.length, 0u);
        EXPECT_EQ(run.original, i);
        EXPECT_EQ(run.revised, j);
        if (!first) {
            // Runs are maximal: no two equal runs touch, and a gap holds at
            // most one Delete followed by at most one Insert.
            EXPECT_FALSE(previous == run.op);
            EXPECT_FALSE(previous == DiffOp::Insert && run.op == DiffOp::Delete);
        }
        switch (run.op) {
        case DiffOp::Equal:
            for (std::size_t k = 0; k < run.length; ++k) {
                EXPECT_EQ(a.at(i + k), b.at(j + k));
                applied.push_back(a.at(i + k));
            }
            i += run.length;
            j += run.length;
            break;
        case DiffOp::Delete:
            i += run.length;
            edits += run.length;
            break;
        case DiffOp::Insert:
            for (std::size_t k = 0; k < run.length; ++k) applied.push_back(b.at(j + k));
            j += run.length;
            edits += run.length;
            break;
        }
        previous = run.op;
        first = false;
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    EXPECT_EQ(applied, b);
    return edits;
}

// Independent reference: quadratic longest common subsequence.
template <class T>
std::size_t lcs_length(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

std::vector<int> random_sequence(std::mt19937& rng, std::size_t max_len, int alphabet) {
    std::uniform_int_distribution<std::size_t> len(0, max_len);
    std::uniform_int_distribution<int> item(0, alphabet - 1);
    std::vector<int> out(len(rng));
    for (int& x : out) x = item(rng);
    return out;
}

// b derived from a by a few random edits, as real revisions are.
std::vector<int> mutate(std::mt19937& rng, std::vector<int> a, int alphabet) {
    std::uniform_int_distribution<int> edits(0, 6), item(0, alphabet - 1);
    for (int e = edits(rng); e > 0; --e) {
        std::uniform_int_distribution<std::size_t> pos(0, a.size());
        const std::size_t p = pos(rng);
        switch (item(rng) % 3) {
        case 0: a.insert(a.begin() + static_cast<std::ptrdiff_t>(p), item(rng)); break;
        case 1:
            if (p < a.size()) a.erase(a.begin() + static_cast<std::ptrdiff_t>(p));
            break;
        default:
            if (p < a.size()) a[p] = item(rng);
        }
    }
    return a;
}

}  // namespace

TEST(Diff, SmallCases) {
    struct Case {
        std::string a, b;
        std::vector<DiffRun> runs;
    };
    const std::vector<Case> cases = {
        {"", "", {}},
        {"abc", "", {{DiffOp::Delete, 0, 0, 3}}},
        {"", "abc", {{DiffOp::Insert, 0, 0, 3}}},
        {"abc", "abc", {{DiffOp::Equal, 0, 0, 3}}},
        {"abc", "xyz", {{DiffOp::Delete, 0, 0, 3}, {DiffOp::Insert, 3, 0, 3}}},
        {"abc", "abxc", {{DiffOp::Equal, 0, 0, 2}, {DiffOp::Insert, 2, 2, 1}, {DiffOp::Equal, 2, 3, 1}}},
        {"abxc", "abc", {{DiffOp::Equal, 0, 0, 2}, {DiffOp::Delete, 2, 2, 1}, {DiffOp::Equal, 3, 2, 1}}},
        {"abc",
         "aXc",
         {{DiffOp::Equal, 0, 0, 1}, {DiffOp::Delete, 1, 1, 1}, {DiffOp::Insert, 2, 1, 1}, {DiffOp::Equal, 2, 2, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diff_ranges(c.a, c.b), c.runs) << c.a << " -> " << c.b;
    }
}

TEST(Diff, RandomScriptsAreValidAndShortest) {
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        std::mt19937 rng(seed);
        const int alphabet = 2 + static_cast<int>(seed % 7);
        const std::vector<int> a = random_sequence(rng, 40, alphabet);
        const std::vector<int> b = seed % 2 ? random_sequence(rng, 40, alphabet) : mutate(rng, a, alphabet);
        const std::vector<DiffRun> runs = diff_ranges(a, b);
        const std::size_t edits = check_script(a, b, runs);
        ASSERT_EQ(edits, a.size() + b.size() - 2 * lcs_length(a, b)) << "seed " << seed;
    }
}

TEST(Diff, LongerRandomScriptsAreShortest) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed * 7919u);
        const std::vector<int> a = random_sequence(rng, 400, 4 + static_cast<int>(seed % 20));
        const std::vector<int> b = mutate(rng, a, 30);
        const std::size_t edits = check_script(a, b, diff_ranges(a, b));
        ASSERT_EQ(edits, a.size() + b.size() - 2 * lcs_length(a, b)) << "seed " << seed;
    }
}

TEST(Diff, SameInputsGiveSameScript) {
    std::mt19937 rng(42);
    const std::vector<int> a = random_sequence(rng, 300, 3);
    const std::vector<int> b = random_sequence(rng, 300, 3);
    EXPECT_EQ(diff_ranges(a, b), diff_ranges(a, b));
}

TEST(Diff, ComparatorAndIndexForms) {
    // Case-insensitive comparison through a custom predicate.
    const std::vector<std::string> a = {"The", "quick", "fox"};
    const std::vector<std::string> b = {"the", "QUICK", "brown", "fox"};
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const auto runs =
        diff_ranges(a, b, [&](const std::string& x, const std::string& y) { return lower(x) == lower(y); });
    const std::vector<DiffRun> want = {{DiffOp::Equal, 0, 0, 2}, {DiffOp::Insert, 2, 2, 1}, {DiffOp::Equal, 2, 3, 1}};
    EXPECT_EQ(runs, want);
    EXPECT_EQ(
        diff_indices(a.size(), b.size(), [&](std::size_t i, std::size_t j) { return lower(a[i]) == lower(b[j]); }),
        want);
}

// Past the cost bound the search stops looking for shorter scripts: what
// is left unmatched is deleted and inserted whole, so the script is longer
// but still turns one sequence into the other, and the prefix and suffix
// in common, found before any search, stay matched.
TEST(Diff, PastTheCostBoundTheScriptIsCoarserButRight) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed * 104729u);
        const std::vector<int> a = random_sequence(rng, 300, 3 + static_cast<int>(seed % 9));
        const std::vector<int> b = seed % 2 ? random_sequence(rng, 300, 6) : mutate(rng, a, 12);
        const std::size_t bound = seed % 5 == 0 ? 0 : seed * 7;
        const auto equal = [&](std::size_t i, std::size_t j) { return a[i] == b[j]; };
        const std::size_t edits = check_script(a, b, diff_indices(a.size(), b.size(), equal, bound));
        EXPECT_GE(edits, a.size() + b.size() - 2 * lcs_length(a, b)) << "seed " << seed;
        EXPECT_EQ(diff_indices(a.size(), b.size(), equal, bound), diff_indices(a.size(), b.size(), equal, bound));
    }
    const std::vector<int> a{1, 2, 3, 4, 5, 9}, b{1, 2, 5, 4, 3, 9};
    const auto equal = [&](std::size_t i, std::size_t j) { return a[i] == b[j]; };
    const std::vector<DiffRun> coarse = {
        {DiffOp::Equal, 0, 0, 2}, {DiffOp::Delete, 2, 2, 3}, {DiffOp::Insert, 5, 2, 3}, {DiffOp::Equal, 5, 5, 1}};
    EXPECT_EQ(diff_indices(a.size(), b.size(), equal, 0), coarse);
    EXPECT_LT(check_script(a, b, diff_indices(a.size(), b.size(), equal)), 6u);
}

TEST(Diff, LargeUnrelatedInputsComplete) {
    // Nothing in common: the search must still end with one Delete and one Insert.
    std::vector<int> a(3000), b(3000);
    for (int i = 0; i < 3000; ++i) {
        a[static_cast<std::size_t>(i)] = i;
        b[static_cast<std::size_t>(i)] = -1 - i;
    }
    const std::vector<DiffRun> want = {{DiffOp::Delete, 0, 0, 3000}, {DiffOp::Insert, 3000, 0, 3000}};
    EXPECT_EQ(diff_ranges(a, b), want);
}

// The keyed search sets aside the items the other side never holds: its
// scripts stay shortest, also where most items are set aside, and turn one
// sequence into the other.
TEST(Diff, KeyedScriptsAreShortest) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        std::mt19937 rng(seed * 31u);
        const int alphabet = 2 + static_cast<int>(seed % 11);
        std::vector<int> a = random_sequence(rng, 60, alphabet);
        std::vector<int> b = seed % 3 ? mutate(rng, a, alphabet) : random_sequence(rng, 60, alphabet);
        // Items of one side alone: new words, or words taken out.
        std::uniform_int_distribution<int> coin(0, 3);
        for (int& x : a)
            if (coin(rng) == 0) x = 100 + x;
        for (int& x : b)
            if (coin(rng) == 0) x = 200 + x;
        const std::vector<std::uint32_t> ka(a.begin(), a.end()), kb(b.begin(), b.end());
        const DiffScript script = diff_keys(ka, kb);
        EXPECT_TRUE(script.shortest);
        ASSERT_EQ(check_script(a, b, script.runs), a.size() + b.size() - 2 * lcs_length(a, b)) << "seed " << seed;
    }
    // Nothing in common at all: everything set aside, one deletion and one insertion.
    const std::vector<std::uint32_t> a{1, 2, 3}, b{4, 5};
    EXPECT_EQ(diff_keys(a, b).runs, (std::vector<DiffRun>{{DiffOp::Delete, 0, 0, 3}, {DiffOp::Insert, 3, 0, 2}}));
    EXPECT_EQ(diff_keys({}, {}).runs, std::vector<DiffRun>{});
}

// A script tells whether it is a shortest one: only a search that its
// bound stopped gives a coarser one.
TEST(Diff, TheScriptSaysWhenTheBoundCutIt) {
    struct Case {
        const char* what;
        std::vector<int> a, b;
        std::size_t bound;
        bool shortest;
    };
    const std::vector<Case> cases{
        {"searched within the bound", {1, 2, 3, 4, 5, 9}, {1, 2, 5, 4, 3, 9}, kDiffCostBound, true},
        {"a search the bound stops", {1, 2, 3, 4, 5, 9}, {1, 2, 5, 4, 3, 9}, 0, false},
        // Common ends and one side empty between them need no search.
        {"an insertion between common ends", {1, 2, 9}, {1, 2, 7, 8, 9}, 0, true},
        {"nothing left on one side", {1, 2, 3}, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto equal = [&](std::size_t i, std::size_t j) { return c.a[i] == c.b[j]; };
        const DiffScript script = diff_script(c.a.size(), c.b.size(), equal, c.bound);
        EXPECT_EQ(script.shortest, c.shortest);
        EXPECT_EQ(script.runs, diff_indices(c.a.size(), c.b.size(), equal, c.bound));
        check_script(c.a, c.b, script.runs);
        const std::vector<std::uint32_t> ka(c.a.begin(), c.a.end()), kb(c.b.begin(), c.b.end());
        const DiffScript keyed = diff_keys(ka, kb, c.bound);
        EXPECT_EQ(keyed.shortest, c.shortest);
        check_script(c.a, c.b, keyed.runs);
    }
}
