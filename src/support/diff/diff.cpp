#include "support/diff/diff.h"

namespace vantorel {

namespace diff_detail {

std::vector<DiffRun> runs_from_matches(const std::vector<Match>& matches, std::size_t n, std::size_t m) {
    std::vector<DiffRun> runs;
    runs.reserve(matches.size() * 3 + 2);
    std::size_t a = 0, b = 0;
    auto gap = [&](std::size_t a_end, std::size_t b_end) {
        if (a_end > a) runs.push_back({DiffOp::Delete, a, b, a_end - a});
        if (b_end > b) runs.push_back({DiffOp::Insert, a_end, b, b_end - b});
    };
    for (const Match& match : matches) {
        gap(match.a, match.b);
        runs.push_back({DiffOp::Equal, match.a, match.b, match.length});
        a = match.a + match.length;
        b = match.b + match.length;
    }
    gap(n, m);
    return runs;
}

}  // namespace diff_detail

namespace {

// The positions of the items whose key the other side holds too, in order.
std::vector<std::size_t> matchable(std::span<const std::uint32_t> keys, std::span<const std::uint32_t> other) {
    std::vector<std::uint32_t> held(other.begin(), other.end());
    std::ranges::sort(held);
    held.erase(std::unique(held.begin(), held.end()), held.end());
    std::vector<std::size_t> kept;
    kept.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (std::ranges::binary_search(held, keys[i])) kept.push_back(i);
    return kept;
}

}  // namespace

DiffScript diff_keys(std::span<const std::uint32_t> original, std::span<const std::uint32_t> revised,
                     std::size_t bound) {
    const std::vector<std::size_t> a = matchable(original, revised);
    const std::vector<std::size_t> b = matchable(revised, original);
    // The kept keys side by side: read through the positions, the search of
    // the 200,000-word pair takes a third longer.
    std::vector<std::uint32_t> a_keys(a.size()), b_keys(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) a_keys[i] = original[a[i]];
    for (std::size_t j = 0; j < b.size(); ++j) b_keys[j] = revised[b[j]];
    auto equal = [&](std::size_t i, std::size_t j) { return a_keys[i] == b_keys[j]; };
    diff_detail::Myers<decltype(equal)> myers(equal, a.size(), b.size(), bound);
    myers.run(0, a.size(), 0, b.size());
    // Matches of the kept items, back at their places: a stretch parts where
    // set-aside items stood between its items on either side.
    std::vector<diff_detail::Match> matches;
    for (const diff_detail::Match& match : myers.matches) {
        for (std::size_t k = 0; k < match.length; ++k) {
            const std::size_t i = a[match.a + k];
            const std::size_t j = b[match.b + k];
            if (!matches.empty()) {
                diff_detail::Match& last = matches.back();
                if (last.a + last.length == i && last.b + last.length == j) {
                    ++last.length;
                    continue;
                }
            }
            matches.push_back({i, j, 1});
        }
    }
    return {diff_detail::runs_from_matches(matches, original.size(), revised.size()), !myers.cut};
}

}  // namespace vantorel
