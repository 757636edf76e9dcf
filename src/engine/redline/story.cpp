#include "engine/redline/story.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <optional>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "engine/align/align.h"
#include "engine/redline/blocks.h"
#include "engine/redline/pair.h"
#include "engine/redline/paragraph_marks.h"
#include "engine/redline/written_runs.h"
#include "support/base/run_beside.h"

namespace vantorel {

namespace {

// Above this many (original x revised) candidates no similar move is sought.
constexpr std::size_t similar_move_limit = 250'000;
constexpr double similar_move_threshold = 0.8;
constexpr std::size_t move_min_words = 3;

using KeyQueues = std::unordered_map<std::string, std::deque<std::size_t>, WriterMapHash, std::equal_to<>>;
using PositionMap = std::unordered_map<const Block*, std::size_t, WriterMapHash>;
using PositionPairs = std::vector<std::pair<std::size_t, std::size_t>>;

template <class T>
std::vector<std::size_t> move_eligible_positions(std::span<const T* const> list) {
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k]->word_count >= move_min_words) positions.push_back(k);
    return positions;
}

PositionMap position_map(std::span<const Block* const> list) {
    PositionMap map;
    for (std::size_t k = 0; k < list.size(); ++k) map.emplace(list[k], k);
    return map;
}

std::vector<std::size_t> unmatched_positions(const std::vector<bool>& used) {
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < used.size(); ++k)
        if (!used[k]) positions.push_back(k);
    return positions;
}

std::vector<const Block*> blocks_at(const std::vector<std::size_t>& positions, std::span<const Block* const> list) {
    std::vector<const Block*> blocks;
    blocks.reserve(positions.size());
    for (std::size_t p : positions) blocks.push_back(list[p]);
    return blocks;
}

void remove_positions(std::vector<std::size_t>& eligible, const std::vector<bool>& taken) {
    std::erase_if(eligible, [&](std::size_t p) { return taken[p]; });
}

std::span<const std::uint64_t> token_ids_of(const Block& block) { return block.token_ids(); }
std::span<const std::uint64_t> token_ids_of(const Row& row) { return row.token_ids; }
std::string_view text_of(const Block& block) { return block.text(); }
std::string_view text_of(const Row& row) { return row.text; }

// Identical text keys: each original takes the first revised position in its
// queue that `fits` (rows: the same number of cells). Pairs go to `out`; the
// paired positions leave both eligible lists.
template <class T, class Fits>
void pair_identical_block(std::span<const T* const> original, std::span<const T* const> revised,
                          std::vector<std::size_t>& eligible_original, std::vector<std::size_t>& eligible_revised,
                          Fits&& fits, PositionPairs& out) {
    KeyQueues queues;
    for (std::size_t r : eligible_revised) queues[move_text_key(text_of(*revised[r]))].push_back(r);
    std::vector<bool> original_taken(original.size(), false);
    std::vector<bool> revised_taken(revised.size(), false);
    for (std::size_t o : eligible_original) {
        const auto found = queues.find(move_text_key(text_of(*original[o])));
        if (found == queues.end()) continue;
        std::deque<std::size_t>& queue = found->second;
        for (auto it = queue.begin(); it != queue.end(); ++it) {
            if (!fits(*original[o], *revised[*it])) continue;
            out.emplace_back(o, *it);
            original_taken[o] = true;
            revised_taken[*it] = true;
            queue.erase(it);
            break;
        }
    }
    remove_positions(eligible_original, original_taken);
    remove_positions(eligible_revised, revised_taken);
}

// Nearly identical content: every remaining pair that `fits` and reaches the
// threshold, best first, each position used once.
template <class T, class Fits>
void pair_similar(std::span<const T* const> original, std::span<const T* const> revised,
                  const std::vector<std::size_t>& eligible_original, const std::vector<std::size_t>& eligible_revised,
                  Fits&& fits, PositionPairs& out) {
    if (eligible_original.empty() || eligible_revised.empty()) return;
    if (eligible_original.size() > similar_move_limit / eligible_revised.size()) return;
    std::vector<MoveCandidate> candidates;
    for (std::size_t o : eligible_original) {
        const std::size_t original_ids = token_ids_of(*original[o]).size();
        for (std::size_t r : eligible_revised) {
            // The score is at most the smaller id count over the larger:
            // pairs of too different sizes are skipped without counting.
            const std::size_t revised_ids = token_ids_of(*revised[r]).size();
            if (original_ids != 0 && revised_ids != 0 &&
                static_cast<double>(std::min(original_ids, revised_ids)) /
                        static_cast<double>(std::max(original_ids, revised_ids)) <
                    similar_move_threshold)
                continue;
            if (!fits(*original[o], *revised[r])) continue;
            const double score = jaccard_similarity(token_ids_of(*original[o]), token_ids_of(*revised[r]));
            if (score >= similar_move_threshold) candidates.push_back({score, o, r});
        }
    }
    if (candidates.size() >= 2) sort_move_candidates(candidates);
    std::vector<bool> original_taken(original.size(), false);
    std::vector<bool> revised_taken(revised.size(), false);
    for (const MoveCandidate& candidate : candidates) {
        if (original_taken[candidate.original] || revised_taken[candidate.revised]) continue;
        original_taken[candidate.original] = true;
        revised_taken[candidate.revised] = true;
        out.emplace_back(candidate.original, candidate.revised);
    }
}

bool same_cell_count(const Row& a, const Row& b) { return a.cells.size() == b.cells.size(); }

// The paragraph positions of the moved rows' cells, cell by cell and block
// by block, where both cells hold as many blocks.
void moved_row_paragraphs(const PositionPairs& row_pairs, const UnpairedBlocks& original, const UnpairedBlocks& revised,
                          const PositionMap& original_positions, const PositionMap& revised_positions,
                          PositionPairs& moves) {
    for (const auto& [o, r] : row_pairs) {
        const Row& old_row = *original.rows[o];
        const Row& new_row = *revised.rows[r];
        const std::size_t cells = std::min(old_row.cells.size(), new_row.cells.size());
        for (std::size_t k = 0; k < cells; ++k) {
            const Cell& a = old_row.cells[k];
            const Cell& b = new_row.cells[k];
            if (a.blocks.size() != b.blocks.size()) continue;
            for (std::size_t q = 0; q < a.blocks.size(); ++q) {
                const Paragraph* pa = a.blocks[q].as_paragraph();
                const Paragraph* pb = b.blocks[q].as_paragraph();
                if (!pa || !pb || pa->content().empty() || pb->content().empty()) continue;
                const auto found_a = original_positions.find(&a.blocks[q]);
                const auto found_b = revised_positions.find(&b.blocks[q]);
                if (found_a == original_positions.end() || found_b == revised_positions.end()) continue;
                moves.emplace_back(found_a->second, found_b->second);
            }
        }
    }
}

PositionPairs find_row_moves(const UnpairedBlocks& original, const UnpairedBlocks& revised) {
    PositionPairs row_pairs;
    std::span<const Row* const> old_rows = original.rows;
    std::span<const Row* const> new_rows = revised.rows;
    std::vector<std::size_t> eligible_original = move_eligible_positions(old_rows);
    std::vector<std::size_t> eligible_revised = move_eligible_positions(new_rows);
    if (eligible_original.empty() || eligible_revised.empty()) return row_pairs;
    pair_identical_block(old_rows, new_rows, eligible_original, eligible_revised, same_cell_count, row_pairs);
    pair_similar(old_rows, new_rows, eligible_original, eligible_revised, same_cell_count, row_pairs);
    return row_pairs;
}

// A short paragraph (a heading of a word or two) deleted at one place and
// inserted at another is a move when its text stands once among the
// paragraphs left on each side: a heading moved past a few paragraphs is
// then listed once, as a move, while a repeated short line ("Signed:") is
// never taken for one.
void pair_unique_short(std::span<const Block* const> original, std::span<const Block* const> revised,
                       PositionPairs& found) {
    const auto is_short = [](const Block& block) {
        return block.word_count < move_min_words && holds_words_only(block);
    };
    std::vector<bool> taken_original(original.size(), false);
    std::vector<bool> taken_revised(revised.size(), false);
    for (const auto& [o, r] : found) {
        taken_original[o] = true;
        taken_revised[r] = true;
    }
    // Text key -> (count, last position) of the paragraphs left on a side.
    using Counts = std::unordered_map<std::string, std::pair<std::size_t, std::size_t>, WriterMapHash, std::equal_to<>>;
    const auto count = [&](std::span<const Block* const> list, const std::vector<bool>& taken) {
        Counts counts;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (taken[k] || list[k]->word_count == 0) continue;
            auto& entry = counts[move_text_key(text_of(*list[k]))];
            ++entry.first;
            entry.second = k;
        }
        return counts;
    };
    const Counts original_counts = count(original, taken_original);
    const Counts revised_counts = count(revised, taken_revised);
    for (std::size_t o = 0; o < original.size(); ++o) {
        if (taken_original[o] || !is_short(*original[o])) continue;
        const std::string key = move_text_key(text_of(*original[o]));
        const auto mine = original_counts.find(key);
        const auto theirs = revised_counts.find(key);
        if (mine == original_counts.end() || theirs == revised_counts.end() || mine->second.first != 1 ||
            theirs->second.first != 1 || !is_short(*revised[theirs->second.second]))
            continue;
        found.emplace_back(o, theirs->second.second);
    }
}

void find_paragraph_moves(const UnpairedBlocks& original, const UnpairedBlocks& revised, PositionPairs& moves) {
    std::vector<bool> used_original(original.paragraphs.size(), false);
    std::vector<bool> used_revised(revised.paragraphs.size(), false);
    for (const auto& [o, r] : moves) {
        used_original[o] = true;
        used_revised[r] = true;
    }
    const std::vector<std::size_t> original_left = unmatched_positions(used_original);
    const std::vector<std::size_t> revised_left = unmatched_positions(used_revised);
    const std::vector<const Block*> old_blocks = blocks_at(original_left, original.paragraphs);
    const std::vector<const Block*> new_blocks = blocks_at(revised_left, revised.paragraphs);
    std::span<const Block* const> old_span = old_blocks;
    std::span<const Block* const> new_span = new_blocks;
    std::vector<std::size_t> eligible_original = move_eligible_positions(old_span);
    std::vector<std::size_t> eligible_revised = move_eligible_positions(new_span);
    PositionPairs found;
    if (!eligible_original.empty() && !eligible_revised.empty()) {
        const auto always = [](const Block&, const Block&) { return true; };
        pair_identical_block(old_span, new_span, eligible_original, eligible_revised, always, found);
        pair_similar(old_span, new_span, eligible_original, eligible_revised, always, found);
    }
    pair_unique_short(old_span, new_span, found);
    for (const auto& [o, r] : found) moves.emplace_back(original_left[o], revised_left[r]);
}

}  // namespace

void sort_move_candidates(std::vector<MoveCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const MoveCandidate& a, const MoveCandidate& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.original != b.original) return a.original < b.original;
        return a.revised < b.revised;
    });
}

std::string move_text_key(std::string_view text) {
    std::string key;
    bool pending_space = false;
    std::size_t at = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (at < text.size()) {
        const std::size_t start = at;
        auto i = static_cast<std::int32_t>(at);
        UChar32 c = 0;
        U8_NEXT(text.data(), i, length, c);
        at = static_cast<std::size_t>(i);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            pending_space = !key.empty();
            continue;
        }
        if (pending_space) key.push_back(' ');
        pending_space = false;
        key.append(text.substr(start, at - start));
    }
    return key;
}

double jaccard_similarity(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;
    const auto common = static_cast<double>(common_count(a, b));
    return common / (static_cast<double>(a.size() + b.size()) - common);
}

namespace {

// Two paragraphs with words paired though they share too little to be one
// paragraph edited: the alignment pairs such for their place in a gap or to
// keep a story's last mark, which keeps every paragraph mark where accepting
// and rejecting need it (a mark deleted before a table would leave an empty
// paragraph). A story of one paragraph on each side is that paragraph edited.
// Objects (a drawing, a text box) change their ids with anything inside
// them, so two paragraphs that both hold some are never told unrelated by
// their ids; where only one side holds objects, nothing of them can pair.
bool unrelated_pair(std::span<const Block> original, std::span<const Block> revised, const Block& o, const Block& r) {
    const auto with_words = [](const Block& block) { return block.as_paragraph() && block.word_count > 0; };
    return (original.size() > 1 || revised.size() > 1) && with_words(o) && with_words(r) &&
           (holds_words_only(o) || holds_words_only(r)) && block_similarity(o, r) < unrelated_below;
}

// Finds the moves of a whole story and names them in the writer ("move" and
// the revision id, which each name uses up), in order of the original's
// then the revised paragraph's position.
void detect_moves(RedlineWriter& writer, std::span<const Block> original, std::span<const Block> revised) {
    UnpairedBlocks unpaired_original, unpaired_revised;
    pair_blocks(writer, original, revised, unpaired_original, unpaired_revised);
    if (unpaired_original.paragraphs.empty() || unpaired_revised.paragraphs.empty()) return;
    const PositionMap original_positions = position_map(unpaired_original.paragraphs);
    const PositionMap revised_positions = position_map(unpaired_revised.paragraphs);

    PositionPairs moves;
    const PositionPairs row_pairs = find_row_moves(unpaired_original, unpaired_revised);
    moved_row_paragraphs(row_pairs, unpaired_original, unpaired_revised, original_positions, revised_positions, moves);
    find_paragraph_moves(unpaired_original, unpaired_revised, moves);
    std::sort(moves.begin(), moves.end());

    for (const auto& [o, r] : moves) {
        std::string name = "move" + std::to_string(writer.next_revision_id);
        ++writer.next_revision_id;
        const Block* from = unpaired_original.paragraphs[o];
        const Block* to = unpaired_revised.paragraphs[r];
        writer.moved_from.insert_or_assign(from, name);
        writer.moved_to.insert_or_assign(to, std::move(name));
        writer.move_partners.insert_or_assign(from, to);
        writer.move_partners.insert_or_assign(to, from);
    }
}

// The outermost story's plain pairs (is_plain_pair), written by a second thread
// while this one writes the other steps. Each paragraph is written by the
// thread that claims its number (an atomic counter) into its own slot of
// `written_`, from the models (read-only) and the options; this thread leaves a
// placeholder in the story for each plain pair, and when it needs them (before
// anything reads back what the story holds, the mark of its last paragraph, and
// at the end) it writes the paragraphs not yet claimed itself, waits for the
// second thread (join) and puts them in. A plain paragraph is the same
// whichever thread writes it. On two cores about 0.9× the wall time
// (bench/NOTES.md, "Plain pairs written on a second thread").
class PlainParagraphs {
public:
    // Below this many plain pairs the second thread does not pay for itself.
    static constexpr std::size_t min_pairs = 64;

    PlainParagraphs(const CompareOptions& options, std::span<const Block> original, std::span<const Block> revised,
                    std::span<const AlignStep> steps)
        : options_(options) {
        std::vector<std::size_t> plain_steps;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const AlignStep& step = steps[k];
            if (step.tag == AlignTag::Paired && is_plain_pair(options, original[step.original], revised[step.revised]))
                plain_steps.push_back(k);
        }
        if (plain_steps.size() < min_pairs) return;
        slot_of_step_.assign(steps.size(), no_slot);
        for (std::size_t k : plain_steps) {
            slot_of_step_[k] = paragraphs_.size();
            paragraphs_.push_back(revised[steps[k].revised].as_paragraph());
        }
        written_.resize(paragraphs_.size());
        writing_ = run_beside([this] { write_unclaimed(); });
    }

    // The second thread holds this object: it stays where it was made.
    PlainParagraphs(const PlainParagraphs&) = delete;
    PlainParagraphs& operator=(const PlainParagraphs&) = delete;

    // Appends the paragraph of a plain pair's step to `out`, or its
    // placeholder while the second thread writes; false for any other step.
    bool put(std::size_t step, std::vector<XmlNode>& out) {
        if (slot_of_step_.empty() || slot_of_step_[step] == no_slot) return false;
        if (writing_.valid()) {
            placeholders_.emplace_back(out.size(), slot_of_step_[step]);
            out.emplace_back();
        } else {
            out.push_back(std::move(written_[slot_of_step_[step]]));
        }
        return true;
    }

    // Waits for the second thread and puts its paragraphs in place of their
    // placeholders in `out`.
    void fill(std::vector<XmlNode>& out) {
        if (!writing_.valid()) return;
        write_unclaimed();
        writing_.get();
        for (const auto& [position, slot] : placeholders_) out[position] = std::move(written_[slot]);
        placeholders_.clear();
    }

private:
    static constexpr std::size_t no_slot = static_cast<std::size_t>(-1);

    // Writes the paragraphs no thread has claimed yet.
    void write_unclaimed() {
        UnchangedParagraphWriter writer(options_);
        for (std::size_t p = next_.fetch_add(1); p < paragraphs_.size(); p = next_.fetch_add(1))
            written_[p] = writer.write(*paragraphs_[p]);
    }

    const CompareOptions& options_;
    std::vector<std::size_t> slot_of_step_;  // empty when nothing is written beside
    std::vector<const Paragraph*> paragraphs_;
    std::vector<XmlNode> written_;
    std::vector<std::pair<std::size_t, std::size_t>> placeholders_;  // (position in the story, slot)
    std::atomic<std::size_t> next_{0};                               // the first paragraph not yet claimed
    std::future<void> writing_;  // last: destroyed first, it waits for the second thread
};

// One story being written: the two block lists, their alignment and the
// nodes written so far.
struct StoryWrite {
    RedlineWriter& writer;
    std::span<const Block> original;
    std::span<const Block> revised;
    const std::vector<AlignStep>& steps;
    std::vector<XmlNode>& out;
};

// The comment range markers before the original's block, carried when
// comments are.
void carry_comment_ranges(StoryWrite& story, const Block& block) {
    if (story.writer.comment_ids.empty()) return;
    for (XmlNode& node : comment_range_markers(story.writer, block.leading_markers))
        story.out.push_back(std::move(node));
}

void put_leading_markers(StoryWrite& story, const Block& block) {
    story.out.insert(story.out.end(), block.leading_markers.begin(), block.leading_markers.end());
}

std::optional<std::string_view> move_name(const MoveNames& names, const Block& block) {
    const auto found = names.find(&block);
    if (found == names.end()) return std::nullopt;
    return std::string_view(found->second);
}

// The other copy of a moved paragraph, against which its words are marked.
const Paragraph* move_partner(const RedlineWriter& writer, const Block& block) {
    const auto found = writer.move_partners.find(&block);
    return found == writer.move_partners.end() ? nullptr : found->second->as_paragraph();
}

// The step after which no paragraph of this story is written (the number
// of steps when none is): a paragraph written there keeps the story's final
// mark when changes are resolved, so its mark revision goes to the
// paragraph before it.
std::size_t last_paragraph_step(const StoryWrite& story) {
    const auto writes_paragraph = [&](const AlignStep& step) {
        switch (step.tag) {
        case AlignTag::Paired:
        case AlignTag::RevisedOnly: return story.revised[step.revised].as_paragraph() != nullptr;
        case AlignTag::OriginalOnly: return story.original[step.original].as_paragraph() != nullptr;
        }
        return false;
    };
    for (std::size_t k = story.steps.size(); k-- > 0;)
        if (writes_paragraph(story.steps[k])) return k;
    return story.steps.size();
}

// The steps (earlier, later) of the last paragraphs of both lists when both
// are left over after the last pair, one of them moved (otherwise the
// alignment pairs them): written as one paragraph at the later step, so
// that the story keeps one final mark.
using LastPair = std::optional<std::pair<std::size_t, std::size_t>>;

LastPair last_leftover_pair(const StoryWrite& story) {
    const std::span<const Block> original = story.original;
    const std::span<const Block> revised = story.revised;
    const std::vector<AlignStep>& steps = story.steps;
    if (original.empty() || revised.empty() || !original.back().as_paragraph() || !revised.back().as_paragraph())
        return std::nullopt;
    std::optional<std::size_t> deleted, inserted;
    for (std::size_t k = steps.size(); k-- > 0 && steps[k].tag != AlignTag::Paired;) {
        if (steps[k] == AlignStep::original_only(original.size() - 1)) deleted = k;
        if (steps[k] == AlignStep::revised_only(revised.size() - 1)) inserted = k;
    }
    if (deleted && inserted) return std::minmax(*deleted, *inserted);
    return std::nullopt;
}

bool in_last_pair(const LastPair& last_pair, std::size_t k) {
    return last_pair && (k == last_pair->first || k == last_pair->second);
}

void write_last_pair(StoryWrite& story) {
    RedlineWriter& writer = story.writer;
    const Block& old_block = story.original.back();
    const Block& new_block = story.revised.back();
    carry_comment_ranges(story, old_block);
    put_leading_markers(story, new_block);
    const auto old_move = move_name(writer.moved_from, old_block);
    const auto new_move = move_name(writer.moved_to, new_block);
    if (!old_move && !new_move) {
        // Neither found as a move after all: the pair the alignment would have made.
        story.out.push_back(redline_paragraph_blocks(
            writer, old_block, new_block, unrelated_pair(story.original, story.revised, old_block, new_block)));
        return;
    }
    write_last_paragraphs(writer, story.out,
                          {*old_block.as_paragraph(), old_move, old_move ? move_partner(writer, old_block) : nullptr},
                          {*new_block.as_paragraph(), new_move, new_move ? move_partner(writer, new_block) : nullptr});
}

// Two paragraphs joined into one, or one split in two: the alignment
// pairs the one with one of the two and leaves the other beside the
// pair. Written word by word, a paragraph mark deleted or inserted
// between them, instead of the other's words deleted and inserted.
struct Rejoined {
    bool split = false;
    std::size_t one = 0;    // the paragraph of the side that has one
    std::size_t first = 0;  // the two of the other side
    std::size_t point = 0;  // where the second's words begin in the one
};

// The paragraphs joined or split, by the step of their pair, and the steps
// that plan takes (the pair's and the other paragraph's).
struct RejoinPlan {
    std::vector<std::optional<Rejoined>> rejoined;
    std::vector<bool> taken;
};

RejoinPlan plan_rejoined(const StoryWrite& story, const LastPair& last_pair) {
    const RedlineWriter& writer = story.writer;
    const std::span<const Block> original = story.original;
    const std::span<const Block> revised = story.revised;
    const std::vector<AlignStep>& steps = story.steps;
    RejoinPlan plan{std::vector<std::optional<Rejoined>>(steps.size()), std::vector<bool>(steps.size(), false)};
    const bool in_cell = writer.cell_depth > 0;
    std::vector<bool>& taken = plan.taken;
    const auto free_paragraph = [&](std::size_t k, AlignTag tag, std::size_t index) {
        if (k >= steps.size() || taken[k] || steps[k].tag != tag) return false;
        if (in_last_pair(last_pair, k)) return false;
        const bool from_original = tag == AlignTag::OriginalOnly;
        const Block& block = from_original ? original[steps[k].original] : revised[steps[k].revised];
        if ((from_original ? steps[k].original : steps[k].revised) != index || !block.as_paragraph()) return false;
        return !move_name(from_original ? writer.moved_from : writer.moved_to, block);
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].tag != AlignTag::Paired || taken[k]) continue;
        if (in_last_pair(last_pair, k)) continue;
        const std::size_t i = steps[k].original;
        const std::size_t j = steps[k].revised;
        const Paragraph* o = original[i].as_paragraph();
        const Paragraph* r = revised[j].as_paragraph();
        if (!o || !r || move_name(writer.moved_from, original[i]) || move_name(writer.moved_to, revised[j])) continue;
        // The step after the pair, whose paragraph would be the second of
        // the two, then the one before it, whose paragraph would be the first.
        const std::pair<std::size_t, bool> beside[] = {{k + 1, true}, {k - 1, false}};
        for (const auto& [other, pair_first] : beside) {
            if (other >= steps.size()) continue;
            std::optional<Rejoined> found;
            if (const std::size_t o2 = pair_first ? i + 1 : i - 1;
                (pair_first || i > 0) && free_paragraph(other, AlignTag::OriginalOnly, o2)) {
                const Paragraph& a = *original[pair_first ? i : o2].as_paragraph();
                const Paragraph& b = *original[pair_first ? o2 : i].as_paragraph();
                if (auto point = paragraph_join_point(a.content(), b.content(), r->content(), in_cell))
                    found = Rejoined{false, j, pair_first ? i : o2, *point};
            } else if (const std::size_t r2 = pair_first ? j + 1 : j - 1;
                       (pair_first || j > 0) && free_paragraph(other, AlignTag::RevisedOnly, r2)) {
                const Paragraph& a = *revised[pair_first ? j : r2].as_paragraph();
                const Paragraph& b = *revised[pair_first ? r2 : j].as_paragraph();
                if (auto point = paragraph_join_point(a.content(), b.content(), o->content(), in_cell))
                    found = Rejoined{true, i, pair_first ? j : r2, *point};
            }
            if (!found) continue;
            plan.rejoined[k] = found;
            taken[k] = taken[other] = true;
            break;
        }
    }
    return plan;
}

void write_rejoined(StoryWrite& story, const Rejoined& plan) {
    if (plan.split) {
        const Block& whole = story.original[plan.one];
        const Block& first = story.revised[plan.first];
        const Block& second = story.revised[plan.first + 1];
        carry_comment_ranges(story, whole);
        put_leading_markers(story, first);
        write_split_paragraph(story.writer, story.out, *whole.as_paragraph(), *first.as_paragraph(),
                              *second.as_paragraph(), plan.point, second.leading_markers);
        return;
    }
    const Block& first = story.original[plan.first];
    const Block& second = story.original[plan.first + 1];
    const Block& joined = story.revised[plan.one];
    carry_comment_ranges(story, first);
    carry_comment_ranges(story, second);
    put_leading_markers(story, joined);
    write_joined_paragraphs(story.writer, story.out, *first.as_paragraph(), *second.as_paragraph(),
                            *joined.as_paragraph(), plan.point);
}

void write_paired(StoryWrite& story, std::size_t k, std::optional<PlainParagraphs>& plain) {
    const AlignStep& step = story.steps[k];
    const Block& old_block = story.original[step.original];
    const Block& new_block = story.revised[step.revised];
    carry_comment_ranges(story, old_block);
    put_leading_markers(story, new_block);
    if (!plain || !plain->put(k, story.out))
        story.out.push_back(redline_paragraph_blocks(
            story.writer, old_block, new_block, unrelated_pair(story.original, story.revised, old_block, new_block)));
}

// A block of the original alone, deleted; `last` when it is the story's
// last paragraph.
void write_original_only(StoryWrite& story, const Block& block, bool last, std::optional<PlainParagraphs>& plain) {
    RedlineWriter& writer = story.writer;
    carry_comment_ranges(story, block);
    if (const Paragraph* paragraph = block.as_paragraph()) {
        // The last paragraph's mark may go to the paragraph before it.
        if (last && plain) plain->fill(story.out);
        const auto name = move_name(writer.moved_from, block);
        delete_paragraph_mark(writer, story.out, *paragraph, last,
                              name ? RevisionState::MovedFrom : RevisionState::Deleted, name,
                              name ? move_partner(writer, block) : nullptr);
    } else if (const Table* table = block.as_table()) {
        story.out.emplace_back(mark_table_whole(writer, *table, RevisionState::Deleted));
    } else if (const Container* container = block.as_container()) {
        story.out.emplace_back(mark_container_whole(writer, *container, RevisionState::Deleted));
    } else {
        ++writer.summary.untracked_blocks;
    }
}

// A block of the revised version alone, inserted; `last` when it is the
// story's last paragraph.
void write_revised_only(StoryWrite& story, const Block& block, bool last, std::optional<PlainParagraphs>& plain) {
    RedlineWriter& writer = story.writer;
    put_leading_markers(story, block);
    if (const Paragraph* paragraph = block.as_paragraph()) {
        if (last && plain) plain->fill(story.out);
        const auto name = move_name(writer.moved_to, block);
        insert_paragraph_mark(writer, story.out, *paragraph, last,
                              name ? RevisionState::MovedTo : RevisionState::Inserted, name,
                              name ? move_partner(writer, block) : nullptr);
    } else if (const Table* table = block.as_table()) {
        story.out.emplace_back(mark_table_whole(writer, *table, RevisionState::Inserted));
    } else if (const Container* container = block.as_container()) {
        story.out.emplace_back(mark_container_whole(writer, *container, RevisionState::Inserted));
    } else {
        story.out.emplace_back(*block.as_other());
        ++writer.summary.untracked_blocks;
    }
}

// What the outermost story found for all of them is dropped once it ends.
void end_outermost_story(RedlineWriter& writer) {
    writer.moved_from = MoveNames{};
    writer.moved_to = MoveNames{};
    writer.move_partners = MovePartners{};
    writer.alignment_memo.clear();
    writer.text_box_stories.clear();
}

}  // namespace

// The recursion through paired tables and containers is bounded by the
// model, which reads nesting beyond a fixed depth as one whole element.
std::vector<XmlNode> redline_story(RedlineWriter& writer, std::span<const Block> original,
                                   std::span<const Block> revised) {
    if (writer.story_depth == 0) detect_moves(writer, original, revised);
    ++writer.story_depth;

    std::vector<XmlNode> out;
    const std::vector<AlignStep> steps = align_block_lists(writer, original, revised);
    StoryWrite story{writer, original, revised, steps, out};
    const std::size_t last_paragraph = last_paragraph_step(story);
    const LastPair last_pair = last_leftover_pair(story);
    const RejoinPlan rejoin = plan_rejoined(story, last_pair);

    std::optional<PlainParagraphs> plain;
    if (writer.story_depth == 1) plain.emplace(writer.options, original, revised, steps);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const AlignStep& step = steps[k];
        const bool last = k == last_paragraph;
        if (last_pair && k == last_pair->first) continue;
        if (last_pair && k == last_pair->second) {
            write_last_pair(story);
            continue;
        }
        if (rejoin.rejoined[k]) {
            write_rejoined(story, *rejoin.rejoined[k]);
            continue;
        }
        if (rejoin.taken[k]) continue;
        switch (step.tag) {
        case AlignTag::Paired: write_paired(story, k, plain); break;
        case AlignTag::OriginalOnly: write_original_only(story, original[step.original], last, plain); break;
        case AlignTag::RevisedOnly: write_revised_only(story, revised[step.revised], last, plain); break;
        }
    }

    if (plain) plain->fill(out);
    --writer.story_depth;
    if (writer.story_depth == 0) end_outermost_story(writer);
    return out;
}

}  // namespace vantorel
