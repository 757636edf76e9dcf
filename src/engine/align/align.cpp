#include "engine/align/align.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "document/model/tokens.h"
#include "support/base/siphash.h"

namespace vantorel {

namespace {

constexpr std::uint64_t kind_multiplier = 0x9e3779b97f4a7c15ULL;

bool is_other(const Block& block) { return std::holds_alternative<XmlElement>(block.value); }

// The token ids of a block as one value: a short paragraph's text hash
// does not tell its objects apart.
std::uint64_t ids_hash(std::span<const std::uint64_t> ids) {
    SipHash13 hash(0, 0);
    for (const std::uint64_t id : ids) hash.update_word(id);
    return hash.finish();
}

// Substantial blocks (three words and objects or more) anchor on their
// text, Other blocks on their element hash. A short paragraph with a word
// or an object (a heading, a closing line, a caption with its picture)
// anchors on its text and ids: without it, a paragraph moved past such
// neighbours could take their place in the anchors and leave them
// deleted on one side and inserted on the other. An empty paragraph never
// anchors.
std::vector<AnchorKey> block_anchor_keys(std::span<const Block> blocks, AnchorTag unique_tag) {
    std::vector<AnchorKey> keys;
    keys.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        const auto kind = static_cast<std::uint64_t>(block_kind(block));
        if (is_other(block) || block.word_count >= 3) {
            keys.push_back({block.text_hash ^ (kind * kind_multiplier), AnchorTag::Shared});
        } else if (block.as_paragraph() && block.word_count > 0) {
            keys.push_back(
                {block.text_hash ^ (kind * kind_multiplier) ^ ids_hash(block.token_ids()), AnchorTag::Shared});
        } else {
            keys.push_back({static_cast<std::uint64_t>(i), unique_tag});
        }
    }
    return keys;
}

std::vector<AnchorKey> row_anchor_keys(std::span<const Row> rows, AnchorTag unique_tag) {
    std::vector<AnchorKey> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].word_count >= 3) {
            keys.push_back({hash_text(rows[i].text), AnchorTag::Shared});
        } else {
            keys.push_back({static_cast<std::uint64_t>(i), unique_tag});
        }
    }
    return keys;
}

bool is_substantial(const Block& block) { return block.word_count >= 3 && !is_other(block); }

using Anchors = std::vector<std::pair<std::size_t, std::size_t>>;  // (original, revised), ascending on both

Anchors anchor_pairs(std::span<const DiffRun> runs) {
    Anchors anchors;
    for (const DiffRun& run : runs)
        if (run.op == DiffOp::Equal)
            for (std::size_t k = 0; k < run.length; ++k) anchors.emplace_back(run.original + k, run.revised + k);
    return anchors;
}

std::vector<DiffRun> anchor_runs(const Anchors& anchors) {
    std::vector<DiffRun> out;
    for (const auto& [i, j] : anchors) {
        if (!out.empty() && out.back().original + out.back().length == i && out.back().revised + out.back().length == j)
            ++out.back().length;
        else
            out.push_back({DiffOp::Equal, i, j, 1});
    }
    return out;
}

// The one anchor that (i, j) crosses, when it crosses exactly one: the
// anchors are in order on both lists, so those before i on the original and
// those before j on the revised are prefixes, and the anchors between the
// two prefixes' ends cross (i, j). Put in its place, (i, j) lies between the
// anchors on either side of it.
std::optional<std::size_t> single_crossing(const Anchors& anchors, std::size_t i, std::size_t j) {
    const auto before_i = static_cast<std::size_t>(
        std::ranges::lower_bound(anchors, i, {}, [](const auto& anchor) { return anchor.first; }) - anchors.begin());
    const auto before_j = static_cast<std::size_t>(
        std::ranges::lower_bound(anchors, j, {}, [](const auto& anchor) { return anchor.second; }) - anchors.begin());
    if (before_i != before_j + 1 && before_j != before_i + 1) return std::nullopt;
    return std::min(before_i, before_j);
}

// Only substantial blocks can be found as moves. Where the anchors leave a
// short paragraph unmatched on both sides and moving one substantial
// anchor out of its way would let it match, that anchor gives way: it is
// then a block that moved, and the short paragraph stays where it was
// (Myers' choice between the two is blind to it). Gives the runs of the
// anchors.
std::vector<DiffRun> prefer_short_anchors(std::span<const Block> original, std::span<const Block> revised,
                                          std::span<const AnchorKey> original_keys,
                                          std::span<const AnchorKey> revised_keys, std::vector<DiffRun> runs) {
    Anchors anchors = anchor_pairs(runs);
    std::vector<bool> original_matched(original.size(), false);
    std::vector<bool> revised_matched(revised.size(), false);
    for (const auto& [i, j] : anchors) {
        original_matched[i] = true;
        revised_matched[j] = true;
    }
    const auto short_left = [](std::span<const Block> blocks, std::span<const AnchorKey> keys,
                               const std::vector<bool>& matched, std::size_t k) {
        return !matched[k] && keys[k].tag == AnchorTag::Shared && !is_substantial(blocks[k]);
    };
    // The revised short paragraphs left, by key, in order; only the first
    // of each key not yet matched is tried.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> revised_left;
    for (std::size_t j = 0; j < revised.size(); ++j)
        if (short_left(revised, revised_keys, revised_matched, j)) revised_left[revised_keys[j].value].push_back(j);
    std::unordered_map<std::uint64_t, std::size_t> tried;  // key -> entries of revised_left used
    bool changed = false;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (!short_left(original, original_keys, original_matched, i)) continue;
        const auto found = revised_left.find(original_keys[i].value);
        if (found == revised_left.end()) continue;
        std::size_t& used = tried[found->first];
        if (used == found->second.size()) continue;
        const std::size_t j = found->second[used];
        const std::optional<std::size_t> in_the_way = single_crossing(anchors, i, j);
        if (!in_the_way || !is_substantial(original[anchors[*in_the_way].first])) continue;
        original_matched[anchors[*in_the_way].first] = false;
        revised_matched[anchors[*in_the_way].second] = false;
        anchors[*in_the_way] = {i, j};
        original_matched[i] = true;
        revised_matched[j] = true;
        ++used;
        changed = true;
    }
    if (!changed) return runs;
    return anchor_runs(anchors);
}

// Above this many blocks on the other side of a block's gap its best
// partner there is not sought.
constexpr std::size_t gap_partner_limit = 256;

// The positions [from, to) of the other side between the anchors around a
// block at `position` of one side, that no anchor holds.
std::pair<std::size_t, std::size_t> gap_around(const Anchors& anchors, std::size_t position, bool from_original,
                                               std::size_t other_size) {
    const auto after = std::ranges::upper_bound(
        anchors, position, {}, [&](const auto& anchor) { return from_original ? anchor.first : anchor.second; });
    const std::size_t to = after == anchors.end() ? other_size : (from_original ? after->second : after->first);
    if (after == anchors.begin()) return {0, to};
    const auto& before = *std::prev(after);
    return {(from_original ? before.second : before.first) + 1, to};
}

// Keeps `count` of the positions: those whose best similarity with a
// block left in their gap on the other side is lowest (ties: document
// order).
void keep_best_placed(std::vector<std::size_t>& positions, std::size_t count, std::span<const Block> side,
                      std::span<const Block> other, const Anchors& anchors, const std::vector<bool>& other_matched,
                      bool from_original) {
    std::vector<std::pair<double, std::size_t>> ranked;
    for (std::size_t p : positions) {
        const auto [from, to] = gap_around(anchors, p, from_original, other.size());
        double best = 0.0;
        if (to > from && to - from <= gap_partner_limit)
            for (std::size_t q = from; q < to; ++q)
                if (!other_matched[q] && block_gap_test(side[p], other[q]))
                    best = std::max(best, from_original ? block_similarity(side[p], other[q])
                                                        : block_similarity(other[q], side[p]));
        ranked.emplace_back(best, p);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    positions.clear();
    for (std::size_t k = 0; k < count; ++k) positions.push_back(ranked[k].second);
    std::sort(positions.begin(), positions.end());
}

// Which substantial blocks of each list hold an anchor key that the anchor
// diff left unmatched on both sides.
struct MovedKeys {
    std::vector<bool> original;
    std::vector<bool> revised;
};

MovedKeys moved_keys(std::span<const Block> original, std::span<const Block> revised,
                     std::span<const AnchorKey> original_keys, std::span<const AnchorKey> revised_keys,
                     std::span<const DiffRun> runs) {
    std::vector<bool> original_matched(original_keys.size(), false);
    std::vector<bool> revised_matched(revised_keys.size(), false);
    for (const DiffRun& run : runs) {
        if (run.op != DiffOp::Equal) continue;
        for (std::size_t k = 0; k < run.length; ++k) {
            original_matched[run.original + k] = true;
            revised_matched[run.revised + k] = true;
        }
    }
    const auto left = [](std::span<const Block> blocks, std::span<const AnchorKey> keys,
                         const std::vector<bool>& matched, std::size_t i) {
        return !matched[i] && keys[i].tag == AnchorTag::Shared && is_substantial(blocks[i]);
    };
    std::unordered_set<std::uint64_t> original_values;
    std::unordered_set<std::uint64_t> revised_values;
    for (std::size_t i = 0; i < original_keys.size(); ++i)
        if (left(original, original_keys, original_matched, i)) original_values.insert(original_keys[i].value);
    for (std::size_t j = 0; j < revised_keys.size(); ++j)
        if (left(revised, revised_keys, revised_matched, j)) revised_values.insert(revised_keys[j].value);
    MovedKeys moved{std::vector<bool>(original_keys.size(), false), std::vector<bool>(revised_keys.size(), false)};
    if (original_values.empty() || revised_values.empty()) return moved;
    // Per key: the blocks left with it on each side.
    std::unordered_map<std::uint64_t, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> left_by_key;
    for (std::size_t i = 0; i < original_keys.size(); ++i)
        if (left(original, original_keys, original_matched, i) && revised_values.contains(original_keys[i].value))
            left_by_key[original_keys[i].value].first.push_back(i);
    for (std::size_t j = 0; j < revised_keys.size(); ++j)
        if (left(revised, revised_keys, revised_matched, j) && original_values.contains(revised_keys[j].value))
            left_by_key[revised_keys[j].value].second.push_back(j);
    const Anchors anchors = anchor_pairs(runs);
    for (auto& [value, sides] : left_by_key) {
        auto& [from_original, from_revised] = sides;
        // More copies left on one side than on the other: only as many as
        // the other side has moved, and of them those that have no similar
        // block beside them (a copy with a sentence appended where it stands
        // is that copy edited, not moved).
        if (from_original.size() > from_revised.size())
            keep_best_placed(from_original, from_revised.size(), original, revised, anchors, revised_matched, true);
        else if (from_revised.size() > from_original.size())
            keep_best_placed(from_revised, from_original.size(), revised, original, anchors, original_matched, false);
        for (std::size_t i : from_original) moved.original[i] = true;
        for (std::size_t j : from_revised) moved.revised[j] = true;
    }
    return moved;
}

// The total similarity of the pairs that the alignment of one stretch of
// the two lists makes; a block marked moving pairs with nothing.
double paired_similarity(std::span<const Block> original, std::span<const Block> revised, std::size_t o_from,
                         std::size_t o_to, std::size_t r_from, std::size_t r_to, const MovedKeys& moving) {
    const auto is_moving = [&](const Block& o, const Block& r) {
        return moving.original[static_cast<std::size_t>(&o - original.data())] ||
               moving.revised[static_cast<std::size_t>(&r - revised.data())];
    };
    std::vector<AlignStep> steps;
    align_blocks(
        original, revised, o_from, o_to, r_from, r_to, block_list_config,
        [&](const Block& o, const Block& r) { return is_moving(o, r) ? 0.0 : block_similarity(o, r); },
        [&](const Block& o, const Block& r) { return !is_moving(o, r) && block_gap_test(o, r); }, steps);
    double total = 0.0;
    for (const AlignStep& step : steps)
        if (step.tag == AlignTag::Paired) total += block_similarity(original[step.original], revised[step.revised]);
    return total;
}

// Where the anchors leave a substantial block unmatched on both sides and
// it crosses exactly one substantial anchor, either of the two can be the
// block that moved, and Myers' choice between them is blind to the blocks
// around them that anchor on nothing, such as a table whose cells changed.
// The anchor gives way when the blocks between its neighbours then pair
// better: a paragraph moved up past a changed table is the move, and the
// table stays paired, instead of the table and the paragraphs after it
// moving down. Gives the runs of the anchors.
std::vector<DiffRun> prefer_pairing_anchors(std::span<const Block> original, std::span<const Block> revised,
                                            std::span<const AnchorKey> original_keys,
                                            std::span<const AnchorKey> revised_keys, std::vector<DiffRun> runs) {
    MovedKeys moving = moved_keys(original, revised, original_keys, revised_keys, runs);
    // The revised blocks that moved, by key, in order; only the first of
    // each key not yet anchored is tried.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> revised_moved;
    for (std::size_t j = 0; j < revised.size(); ++j)
        if (moving.revised[j]) revised_moved[revised_keys[j].value].push_back(j);
    if (revised_moved.empty()) return runs;
    std::unordered_map<std::uint64_t, std::size_t> tried;  // key -> entries of revised_moved used
    Anchors anchors = anchor_pairs(runs);
    bool changed = false;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (!moving.original[i]) continue;
        const auto found = revised_moved.find(original_keys[i].value);
        if (found == revised_moved.end()) continue;
        std::size_t& used = tried[found->first];
        if (used == found->second.size()) continue;
        const std::size_t j = found->second[used];
        const std::optional<std::size_t> crossed = single_crossing(anchors, i, j);
        if (!crossed) continue;
        const auto [a, b] = anchors[*crossed];
        if (!is_substantial(original[a])) continue;
        // The stretch between the neighbours of the crossed anchor, aligned
        // around it as it stands and around (i, j) in its place.
        const std::size_t o_from = *crossed > 0 ? anchors[*crossed - 1].first + 1 : 0;
        const std::size_t r_from = *crossed > 0 ? anchors[*crossed - 1].second + 1 : 0;
        const std::size_t o_to = *crossed + 1 < anchors.size() ? anchors[*crossed + 1].first : original.size();
        const std::size_t r_to = *crossed + 1 < anchors.size() ? anchors[*crossed + 1].second : revised.size();
        const double kept = paired_similarity(original, revised, o_from, a, r_from, b, moving) +
                            paired_similarity(original, revised, a + 1, o_to, b + 1, r_to, moving);
        MovedKeys swapped = moving;
        swapped.original[i] = swapped.revised[j] = false;
        swapped.original[a] = swapped.revised[b] = true;
        const double given_way = paired_similarity(original, revised, o_from, i, r_from, j, swapped) +
                                 paired_similarity(original, revised, i + 1, o_to, j + 1, r_to, swapped);
        if (given_way <= kept + align_tolerance) continue;
        anchors[*crossed] = {i, j};
        moving = std::move(swapped);
        ++used;
        changed = true;
    }
    if (!changed) return runs;
    return anchor_runs(anchors);
}

// How much better the blocks around a lone anchor must pair without it, its
// own pair's worth counted, for it to give way: about two more pairs of
// edited paragraphs.
constexpr double lone_anchor_margin = 0.5;

// An anchor with no anchor next to it on either side, between blocks that
// would pair across it were it not there, is the block that moved: "T C B"
// against "B T' C'" anchors B and leaves T and C deleted and T' and C'
// inserted, where B moved up past two edited paragraphs. The anchor of a
// paragraph that could be found as a move gives way when the blocks
// between its neighbours then pair better than with it, by the margin
// above. Gives the runs of the anchors; the anchors given up are added to
// `given_way_anchors`.
std::vector<DiffRun> let_lone_anchors_move(std::span<const Block> original, std::span<const Block> revised,
                                           std::span<const AnchorKey> original_keys,
                                           std::span<const AnchorKey> revised_keys, std::vector<DiffRun> runs,
                                           Anchors& given_way_anchors) {
    Anchors anchors = anchor_pairs(runs);
    if (anchors.empty()) return runs;
    MovedKeys moving = moved_keys(original, revised, original_keys, revised_keys, runs);
    bool changed = false;
    for (std::size_t k = 0; k < anchors.size();) {
        const auto [a, b] = anchors[k];
        const bool joined_before = k > 0 && anchors[k - 1].first + 1 == a && anchors[k - 1].second + 1 == b;
        const bool joined_after =
            k + 1 < anchors.size() && anchors[k + 1].first == a + 1 && anchors[k + 1].second == b + 1;
        const std::size_t o_from = k > 0 ? anchors[k - 1].first + 1 : 0;
        const std::size_t r_from = k > 0 ? anchors[k - 1].second + 1 : 0;
        const std::size_t o_to = k + 1 < anchors.size() ? anchors[k + 1].first : original.size();
        const std::size_t r_to = k + 1 < anchors.size() ? anchors[k + 1].second : revised.size();
        // Blocks before it on one side and after it on the other.
        const bool across = (a > o_from && r_to > b + 1) || (b > r_from && o_to > a + 1);
        if (joined_before || joined_after || !across || !is_substantial(original[a]) || !original[a].as_paragraph() ||
            align_detail::exceeds_cell_limit(o_to - o_from, r_to - r_from)) {
            ++k;
            continue;
        }
        const double kept = 1.0 + paired_similarity(original, revised, o_from, a, r_from, b, moving) +
                            paired_similarity(original, revised, a + 1, o_to, b + 1, r_to, moving);
        MovedKeys given = moving;
        given.original[a] = given.revised[b] = true;
        const double given_way = paired_similarity(original, revised, o_from, o_to, r_from, r_to, given);
        if (given_way <= kept + lone_anchor_margin + align_tolerance) {
            ++k;
            continue;
        }
        given_way_anchors.push_back(anchors[k]);
        anchors.erase(anchors.begin() + static_cast<std::ptrdiff_t>(k));
        moving = std::move(given);
        changed = true;
    }
    if (!changed) return runs;
    return anchor_runs(anchors);
}

// What keeping their properties adds to the similarity of two blocks in a
// gap: it decides only between pairings that are otherwise as good.
constexpr double properties_tie = 1e-6;

// Above this many cells (the blocks between two sure anchors, original by
// revised) the anchors the diff chose there stay as they are.
constexpr std::size_t settle_cell_limit = 250'000;

// Two anchored blocks that keep their properties: paragraphs with the same
// paragraph properties, or any other blocks.
bool keeps_properties(const Block& original, const Block& revised) {
    const Paragraph* o = original.as_paragraph();
    const Paragraph* r = revised.as_paragraph();
    return !o || !r || same_paragraph_properties(*o, *r);
}

// The pairing of one stretch of the two lists for the choice of its
// anchors: a pair of equal keys weighs more than all other pairs of the
// stretch together (one more when the two keep their properties), any
// other pair that may pair in a gap its similarity.
struct StretchWeights {
    std::size_t o_from = 0;
    std::size_t r_from = 0;
    std::size_t n = 0;
    std::size_t m = 0;
    double anchor = 0.0;  // the least weight of a pair of equal keys
    std::vector<double> table;

    double at(std::size_t i, std::size_t j) const { return table[(i - o_from) * m + (j - r_from)]; }

    // The largest total weight of the pairs that are no anchors within
    // [i0, i1) x [j0, j1).
    double gap_total(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) const {
        const std::size_t rows = i1 - i0;
        const std::size_t columns = j1 - j0;
        if (rows == 0 || columns == 0) return 0.0;
        std::vector<double> gap(rows * columns);
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < columns; ++j) {
                const double w = at(i0 + i, j0 + j);
                gap[i * columns + j] = w >= anchor ? 0.0 : w;
            }
        double total = 0.0;
        for (const auto& [i, j] : align_detail::best_pairs(rows, columns, gap, block_list_config.threshold))
            total += gap[i * columns + j];
        return total;
    }
};

StretchWeights stretch_weights(std::span<const Block> original, std::span<const Block> revised,
                               std::span<const AnchorKey> original_keys, std::span<const AnchorKey> revised_keys,
                               std::size_t o_from, std::size_t o_to, std::size_t r_from, std::size_t r_to) {
    StretchWeights weights{o_from, r_from, o_to - o_from, r_to - r_from, 0.0, {}};
    weights.anchor = 2.0 * static_cast<double>(std::min(weights.n, weights.m) + 1);
    weights.table.assign(weights.n * weights.m, 0.0);
    for (std::size_t i = o_from; i < o_to; ++i) {
        for (std::size_t j = r_from; j < r_to; ++j) {
            double& w = weights.table[(i - o_from) * weights.m + (j - r_from)];
            if (original_keys[i].tag == AnchorTag::Shared && original_keys[i] == revised_keys[j]) {
                w = weights.anchor + (keeps_properties(original[i], revised[j]) ? 1.0 : 0.0);
            } else if (block_gap_test(original[i], revised[j])) {
                const double s = block_similarity(original[i], revised[j]);
                w = s >= block_list_config.threshold ? s : 0.0;
            }
        }
    }
    return weights;
}

// Where keys stand more than once on a side, the diff's choice of anchors
// among them is blind to the blocks it leaves between them: of "A A B"
// against "A A' B" it may anchor the second A on the first, leaving an A
// deleted and A' inserted where an A was edited. Between two anchors whose
// keys stand once on each side (or an end of the lists), the anchors of
// repeated keys are chosen again when another choice of as many, in order,
// leaves blocks beside them that pair better, or keeps more paragraphs
// with their own properties (of paragraphs that read the same, the one of
// the same properties is the one that stayed). Gives the runs of the
// anchors.
std::vector<DiffRun> settle_repeated_anchors(std::span<const Block> original, std::span<const Block> revised,
                                             std::span<const AnchorKey> original_keys,
                                             std::span<const AnchorKey> revised_keys, std::vector<DiffRun> runs) {
    const Anchors anchors = anchor_pairs(runs);
    if (anchors.empty()) return runs;
    std::unordered_map<std::uint64_t, std::pair<std::size_t, std::size_t>> counts;
    for (const AnchorKey& key : original_keys)
        if (key.tag == AnchorTag::Shared) ++counts[key.value].first;
    for (const AnchorKey& key : revised_keys)
        if (key.tag == AnchorTag::Shared) ++counts[key.value].second;
    const auto sure = [&](const std::pair<std::size_t, std::size_t>& anchor) {
        const auto& [in_original, in_revised] = counts[original_keys[anchor.first].value];
        return in_original == 1 && in_revised == 1;
    };
    Anchors settled;
    bool changed = false;
    for (std::size_t k = 0; k < anchors.size();) {
        if (sure(anchors[k])) {
            settled.push_back(anchors[k++]);
            continue;
        }
        std::size_t end = k;
        while (end < anchors.size() && !sure(anchors[end])) ++end;
        const std::size_t o_from = settled.empty() ? 0 : settled.back().first + 1;
        const std::size_t r_from = settled.empty() ? 0 : settled.back().second + 1;
        const std::size_t o_to = end < anchors.size() ? anchors[end].first : original.size();
        const std::size_t r_to = end < anchors.size() ? anchors[end].second : revised.size();
        const std::size_t found = end - k;
        const std::size_t n = o_to - o_from;
        const std::size_t m = r_to - r_from;
        bool replaced = false;
        if ((n > found || m > found) && n * m <= settle_cell_limit) {
            const StretchWeights weights =
                stretch_weights(original, revised, original_keys, revised_keys, o_from, o_to, r_from, r_to);
            // The diff's choice: its anchors and the best pairing of the gaps between them.
            double kept = 0.0;
            std::size_t i0 = o_from;
            std::size_t j0 = r_from;
            for (std::size_t a = k; a < end; ++a) {
                const auto [i, j] = anchors[a];
                kept += weights.at(i, j) + weights.gap_total(i0, i, j0, j);
                i0 = i + 1;
                j0 = j + 1;
            }
            kept += weights.gap_total(i0, o_to, j0, r_to);
            const std::vector<std::pair<std::size_t, std::size_t>> pairs =
                align_detail::best_pairs(n, m, weights.table, block_list_config.threshold);
            double best = 0.0;
            Anchors chosen;
            for (const auto& [i, j] : pairs) {
                best += weights.table[i * m + j];
                if (weights.table[i * m + j] >= weights.anchor) chosen.emplace_back(o_from + i, r_from + j);
            }
            if (chosen.size() >= found && best > kept + align_tolerance) {
                settled.insert(settled.end(), chosen.begin(), chosen.end());
                replaced = changed = true;
            }
        }
        if (!replaced)
            settled.insert(settled.end(), anchors.begin() + static_cast<std::ptrdiff_t>(k),
                           anchors.begin() + static_cast<std::ptrdiff_t>(end));
        k = end;
    }
    if (!changed) return runs;
    return anchor_runs(settled);
}

// The final paragraphs of two lists pair when both are left over after the
// last pair, however different they are.
void apply_last_paragraph_rule(std::span<const Block> original, std::span<const Block> revised,
                               std::vector<AlignStep>& steps) {
    if (original.empty() || revised.empty()) return;
    const std::size_t last_o = original.size() - 1;
    const std::size_t last_r = revised.size() - 1;
    if (!original[last_o].as_paragraph() || !revised[last_r].as_paragraph()) return;
    std::size_t from = 0;
    for (std::size_t k = steps.size(); k-- > 0;) {
        if (steps[k].tag == AlignTag::Paired) {
            from = k + 1;
            break;
        }
    }
    std::size_t o_pos = steps.size(), r_pos = steps.size();
    for (std::size_t k = from; k < steps.size(); ++k) {
        if (steps[k] == AlignStep::original_only(last_o)) o_pos = k;
        if (steps[k] == AlignStep::revised_only(last_r)) r_pos = k;
    }
    if (o_pos == steps.size() || r_pos == steps.size()) return;
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(std::max(o_pos, r_pos)));
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(std::min(o_pos, r_pos)));
    steps.push_back(AlignStep::paired(last_o, last_r));
}

template <class T>
AlignMemoKey memo_key(Aligner aligner, std::span<const T> original, std::span<const T> revised) {
    return {aligner, original.data(), original.size(), revised.data(), revised.size()};
}

// One pending unit of the pairing walk, kept on an explicit stack so that
// deeply nested tables cannot exhaust the call stack.
struct Work {
    enum Kind : std::uint8_t { PairLists, CollectOriginal, CollectRevised, RowOriginal, RowRevised };
    Kind kind = PairLists;
    std::span<const Block> original;
    std::span<const Block> revised;
    const Block* block = nullptr;
    const Row* row = nullptr;

    static Work pair(std::span<const Block> original, std::span<const Block> revised) {
        Work work;
        work.original = original;
        work.revised = revised;
        return work;
    }
    static Work collect(bool original_side, const Block& block) {
        Work work;
        work.kind = original_side ? CollectOriginal : CollectRevised;
        work.block = &block;
        return work;
    }
    static Work add_row(bool original_side, const Row& row) {
        Work work;
        work.kind = original_side ? RowOriginal : RowRevised;
        work.row = &row;
        return work;
    }
};

void push_reversed(std::vector<Work>& stack, std::vector<Work>& items) {
    for (std::size_t k = items.size(); k-- > 0;) stack.push_back(items[k]);
    items.clear();
}

// The work that collecting one block stands for, in order.
void expand_collect(const Block& block, bool original_side, std::vector<Work>& out) {
    if (const Table* table = block.as_table()) {
        for (const Row& row : table->rows) {
            out.push_back(Work::add_row(original_side, row));
            for (const Cell& cell : row.cells)
                for (const Block& inner : cell.blocks) out.push_back(Work::collect(original_side, inner));
        }
    } else if (const Container* container = block.as_container()) {
        for (const Block& inner : container->blocks) out.push_back(Work::collect(original_side, inner));
    }
}

// `memo` may be null when the stack holds no pairing work.
void run_work(AlignmentMemo* memo, std::vector<Work>& stack, UnpairedBlocks& unpaired_original,
              UnpairedBlocks& unpaired_revised) {
    std::vector<Work> items;
    while (!stack.empty()) {
        const Work work = stack.back();
        stack.pop_back();
        switch (work.kind) {
        case Work::RowOriginal: unpaired_original.rows.push_back(work.row); break;
        case Work::RowRevised: unpaired_revised.rows.push_back(work.row); break;
        case Work::CollectOriginal:
        case Work::CollectRevised: {
            UnpairedBlocks& side = work.kind == Work::CollectOriginal ? unpaired_original : unpaired_revised;
            if (work.block->as_paragraph()) {
                side.paragraphs.push_back(work.block);
            } else {
                expand_collect(*work.block, work.kind == Work::CollectOriginal, items);
                push_reversed(stack, items);
            }
            break;
        }
        case Work::PairLists: {
            for (const AlignStep& step : align_block_lists(*memo, work.original, work.revised)) {
                if (step.tag == AlignTag::OriginalOnly) {
                    items.push_back(Work::collect(true, work.original[step.original]));
                    continue;
                }
                if (step.tag == AlignTag::RevisedOnly) {
                    items.push_back(Work::collect(false, work.revised[step.revised]));
                    continue;
                }
                const Block& o = work.original[step.original];
                const Block& r = work.revised[step.revised];
                const Container* oc = o.as_container();
                const Container* rc = r.as_container();
                if (oc && rc) {
                    items.push_back(Work::pair(oc->blocks, rc->blocks));
                    continue;
                }
                const Table* ot = o.as_table();
                const Table* rt = r.as_table();
                if (!ot || !rt) continue;
                for (const AlignStep& row_step : align_item_lists(*memo, ot->rows, rt->rows)) {
                    if (row_step.tag == AlignTag::Paired) {
                        const Row& orow = ot->rows[row_step.original];
                        const Row& rrow = rt->rows[row_step.revised];
                        const std::size_t cells = std::max(orow.cells.size(), rrow.cells.size());
                        // Cells pair by position, never by alignment.
                        for (std::size_t k = 0; k < cells; ++k) {
                            if (k < orow.cells.size() && k < rrow.cells.size()) {
                                items.push_back(Work::pair(orow.cells[k].blocks, rrow.cells[k].blocks));
                            } else if (k < orow.cells.size()) {
                                for (const Block& b : orow.cells[k].blocks) items.push_back(Work::collect(true, b));
                            } else {
                                for (const Block& b : rrow.cells[k].blocks) items.push_back(Work::collect(false, b));
                            }
                        }
                    } else {
                        const bool original_side = row_step.tag == AlignTag::OriginalOnly;
                        const Row& row = original_side ? ot->rows[row_step.original] : rt->rows[row_step.revised];
                        items.push_back(Work::add_row(original_side, row));
                        for (const Cell& cell : row.cells)
                            for (const Block& b : cell.blocks) items.push_back(Work::collect(original_side, b));
                    }
                }
            }
            push_reversed(stack, items);
            break;
        }
        }
    }
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank_byte(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_byte(text.back())) text.remove_suffix(1);
    return text;
}

bool is_ascii_alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Text added to or taken from one end of a paragraph: the shorter's text
// stands whole, at a word's edge, at the start or the end of the longer's.
bool extended_at_one_end(const Block& a, const Block& b) {
    const bool a_shorter = a.text().size() <= b.text().size();
    const Block& shorter = a_shorter ? a : b;
    const std::string_view part = trim_blanks(shorter.text());
    const std::string_view whole = trim_blanks((a_shorter ? b : a).text());
    if (shorter.word_count == 0 || part.empty() || part.size() >= whole.size()) return false;
    if (whole.starts_with(part) && !(is_ascii_alphanumeric(part.back()) && is_ascii_alphanumeric(whole[part.size()])))
        return true;
    return whole.ends_with(part) &&
           !(is_ascii_alphanumeric(part.front()) && is_ascii_alphanumeric(whole[whole.size() - part.size() - 1]));
}

// The same number of rows, and of cells in each.
bool same_shape(const Table& a, const Table& b) {
    return a.rows.size() == b.rows.size() && std::ranges::equal(a.rows, b.rows, [](const Row& x, const Row& y) {
               return x.cells.size() == y.cells.size();
           });
}

}  // namespace

BlockKind block_kind(const Block& block) {
    if (block.as_paragraph()) return BlockKind::Paragraph;
    if (block.as_table()) return BlockKind::Table;
    if (const Container* container = block.as_container())
        return container->content_control ? BlockKind::ContentControl : BlockKind::CustomXml;
    return BlockKind::Other;
}

bool holds_words_only(const Block& block) {
    const Paragraph* paragraph = block.as_paragraph();
    return paragraph && block.word_count > 0 && std::ranges::none_of(paragraph->content(), [](const ContentItem& item) {
               return item.kind == TokenKind::Object;
           });
}

double block_similarity(const Block& original, const Block& revised) {
    if (is_other(original) || is_other(revised)) return 0.0;
    if (block_kind(original) != block_kind(revised)) return 0.0;
    const double dice = dice_similarity(original.token_ids(), revised.token_ids());
    if (dice >= extended_similarity) return dice;
    if (original.as_paragraph() && extended_at_one_end(original, revised)) return extended_similarity;
    if (const Table* table = original.as_table(); table && same_shape(*table, *revised.as_table()))
        return std::max(dice, block_list_config.threshold);
    return dice;
}

bool block_gap_test(const Block& original, const Block& revised) {
    return !is_other(original) && !is_other(revised) && block_kind(original) == block_kind(revised);
}

double row_similarity(const Row& original, const Row& revised) {
    return dice_similarity(original.token_ids, revised.token_ids);
}

AlignMemoKeyHash::AlignMemoKeyHash() {
    const HashKeys keys = random_hash_keys();
    k0 = keys.k0;
    k1 = keys.k1;
}

std::size_t AlignMemoKeyHash::operator()(const AlignMemoKey& key) const {
    SipHash13 hash(k0, k1);
    auto add = [&](std::uint64_t value) { hash.update_word(value); };
    hash.update_byte(static_cast<std::uint8_t>(key.aligner));
    add(reinterpret_cast<std::uintptr_t>(key.original));
    add(key.original_size);
    add(reinterpret_cast<std::uintptr_t>(key.revised));
    add(key.revised_size);
    return static_cast<std::size_t>(hash.finish());
}

std::vector<AlignStep> align_block_lists(AlignmentMemo& memo, std::span<const Block> original,
                                         std::span<const Block> revised) {
    const AlignMemoKey key = memo_key<Block>(Aligner::BlockLists, original, revised);
    if (auto found = memo.find(key); found != memo.end()) return found->second;
    const std::vector<AnchorKey> original_keys = block_anchor_keys(original, AnchorTag::OriginalOnly);
    const std::vector<AnchorKey> revised_keys = block_anchor_keys(revised, AnchorTag::RevisedOnly);
    Anchors given_way;
    std::vector<DiffRun> runs = let_lone_anchors_move(
        original, revised, original_keys, revised_keys,
        prefer_pairing_anchors(
            original, revised, original_keys, revised_keys,
            prefer_short_anchors(original, revised, original_keys, revised_keys,
                                 settle_repeated_anchors(original, revised, original_keys, revised_keys,
                                                         diff_ranges(original_keys, revised_keys)))),
        given_way);
    if (!given_way.empty()) {
        // The anchors of repeated keys around an anchor that gave way are
        // chosen again without it: the moved block anchors nothing.
        std::vector<AnchorKey> settle_original(original_keys);
        std::vector<AnchorKey> settle_revised(revised_keys);
        for (const auto& [i, j] : given_way) {
            settle_original[i] = {static_cast<std::uint64_t>(i), AnchorTag::OriginalOnly};
            settle_revised[j] = {static_cast<std::uint64_t>(j), AnchorTag::RevisedOnly};
        }
        runs = settle_repeated_anchors(original, revised, settle_original, settle_revised, std::move(runs));
    }
    // A block whose text stands unanchored on both sides moved: it pairs
    // with nothing where it stands (not with a similar neighbour there), so
    // that the story writer finds its move.
    const MovedKeys moved = moved_keys(original, revised, original_keys, revised_keys, runs);
    const auto moving = [&](const Block& o, const Block& r) {
        return moved.original[static_cast<std::size_t>(&o - original.data())] ||
               moved.revised[static_cast<std::size_t>(&r - revised.data())];
    };
    // Of two pairings alike but for which paragraph keeps its properties,
    // the one that keeps them: of three paragraphs that read the same, the
    // one deleted is the one whose properties no other has.
    const auto similarity = [&](const Block& o, const Block& r) {
        if (moving(o, r)) return 0.0;
        const double s = block_similarity(o, r);
        return s > 0.0 && keeps_properties(o, r) ? s + properties_tie : s;
    };
    const auto gap_test = [&](const Block& o, const Block& r) { return !moving(o, r) && block_gap_test(o, r); };
    std::vector<AlignStep> steps;
    align_anchored_runs(original, revised, runs, original.size(), revised.size(), block_list_config, similarity,
                        gap_test, steps);
    // A last paragraph that moved is written as a move, not paired.
    if (original.empty() || revised.empty() || (!moved.original.back() && !moved.revised.back()))
        apply_last_paragraph_rule(original, revised, steps);
    memo.insert_or_assign(key, steps);
    return steps;
}

std::vector<AlignStep> align_item_lists(AlignmentMemo& memo, std::span<const Row> original,
                                        std::span<const Row> revised) {
    const AlignMemoKey key = memo_key<Row>(Aligner::RowLists, original, revised);
    if (auto found = memo.find(key); found != memo.end()) return found->second;
    const std::vector<AnchorKey> original_keys = row_anchor_keys(original, AnchorTag::OriginalOnly);
    const std::vector<AnchorKey> revised_keys = row_anchor_keys(revised, AnchorTag::RevisedOnly);
    std::vector<AlignStep> steps;
    align_anchored(
        original, revised, original_keys, revised_keys, row_list_config, row_similarity,
        [](const Row&, const Row&) { return true; }, steps);
    memo.insert_or_assign(key, steps);
    return steps;
}

void pair_blocks(AlignmentMemo& memo, std::span<const Block> original, std::span<const Block> revised,
                 UnpairedBlocks& unpaired_original, UnpairedBlocks& unpaired_revised) {
    std::vector<Work> stack{Work::pair(original, revised)};
    run_work(&memo, stack, unpaired_original, unpaired_revised);
}

void collect_unpaired(UnpairedBlocks& collection, const Block& block) {
    // Only one side is filled; the other collection is a scratch.
    UnpairedBlocks unused;
    std::vector<Work> stack{Work::collect(true, block)};
    run_work(nullptr, stack, collection, unused);
}

}  // namespace vantorel
