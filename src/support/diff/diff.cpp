#include "support/diff/diff.h"

namespace vantorel::diff_detail {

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

}  // namespace vantorel::diff_detail
