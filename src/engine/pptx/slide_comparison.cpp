// Slide alignment, moves and the comparison entry.

#include "engine/pptx/slide_comparison.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "engine/align/align_blocks.h"
#include "engine/pptx/slide_blocks.h"

namespace vantorel {

namespace {

constexpr AlignConfig k_slide_alignment{0.3, true};
// Above this many candidate pairs the similar-move search is skipped.
constexpr std::size_t k_similar_move_limit = 250'000;
// The lowest Jaccard score at which a deleted and an inserted slide count as one moved slide. With
// 8 ids in common out of a total of 10 the score is 0.8, which just reaches it.
constexpr double k_similar_move_threshold = 0.8;

// Slides with at least 3 tokens are keyed by their text hash under the shared tag, so equal text
// on both sides gives equal keys. A shorter slide is keyed by its own index under the tag of its
// side, so that two blank or nearly blank slides are not taken for the same slide merely because
// they hold the same little text.
std::vector<AnchorKey> slide_keys(const std::vector<Slide>& slides, AnchorTag tag) {
    std::vector<AnchorKey> keys;
    keys.reserve(slides.size());
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (slides[i].token_count >= 3)
            keys.push_back({slides[i].text_hash, AnchorTag::Shared});
        else
            keys.push_back({i, tag});
    }
    return keys;
}

// Shared ids divided by the ids of both lists, with the shared ones counted once. Lists of 4 and 5
// ids with 3 in common give 3 / (4 + 5 - 3) = 0.5.
double jaccard(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b) {
    const std::size_t common = common_count(a, b);
    const std::size_t total = a.size() + b.size() - common;
    // Two empty lists count as equal, which also avoids dividing zero by zero.
    return total == 0 ? 1.0 : static_cast<double>(common) / static_cast<double>(total);
}

// (original index, revised index) pairs: identical moves, then similar ones.
std::vector<std::pair<std::size_t, std::size_t>> find_moves(const std::vector<Slide>& original,
                                                            const std::vector<Slide>& revised,
                                                            const std::vector<AlignStep>& steps) {
    // Candidates are the slides the alignment left without a partner. Those with fewer than 3
    // tokens are left out, so a blank slide that went from one place to another stays a deletion
    // and an insertion.
    std::vector<std::size_t> deleted, inserted;
    for (const AlignStep& step : steps) {
        if (step.tag == AlignTag::OriginalOnly && original[step.original].token_count >= 3)
            deleted.push_back(step.original);
        if (step.tag == AlignTag::RevisedOnly && revised[step.revised].token_count >= 3)
            inserted.push_back(step.revised);
    }

    std::vector<std::pair<std::size_t, std::size_t>> moves;
    // The queues hold revised indices in step order and hand out each index once. If deleted
    // slides 2 and 5 and inserted slides 7 and 9 share one text, the moves are 2 to 7 and 5 to 9.
    std::unordered_map<std::uint64_t, std::deque<std::size_t>> by_hash;
    for (std::size_t j : inserted) by_hash[revised[j].text_hash].push_back(j);
    std::unordered_set<std::size_t> moved_revised;
    std::vector<std::size_t> deleted_left;
    for (std::size_t i : deleted) {
        auto found = by_hash.find(original[i].text_hash);
        if (found != by_hash.end() && !found->second.empty()) {
            const std::size_t j = found->second.front();
            found->second.pop_front();
            moves.emplace_back(i, j);
            moved_revised.insert(j);
        } else {
            deleted_left.push_back(i);
        }
    }
    std::vector<std::size_t> inserted_left;
    for (std::size_t j : inserted)
        if (!moved_revised.contains(j)) inserted_left.push_back(j);

    // The product is the number of Jaccard scores the loops below would compute: 500 by 500 slides
    // are still searched, 501 by 500 are not. The identical moves found so far are returned either
    // way.
    if (deleted_left.size() * inserted_left.size() > k_similar_move_limit) return moves;
    std::vector<std::tuple<double, std::size_t, std::size_t>> candidates;
    for (std::size_t i : deleted_left)
        for (std::size_t j : inserted_left) {
            const double score = jaccard(original[i].token_ids, revised[j].token_ids);
            if (score >= k_similar_move_threshold) candidates.emplace_back(score, i, j);
        }
    // Best score first. Ties fall back to the original and then the revised index, so the order is
    // total and the same input gives the same moves.
    std::sort(candidates.begin(), candidates.end(), [](const auto& x, const auto& y) {
        if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) > std::get<0>(y);
        if (std::get<1>(x) != std::get<1>(y)) return std::get<1>(x) < std::get<1>(y);
        return std::get<2>(x) < std::get<2>(y);
    });
    // Greedy choice in sorted order: a slide takes part in one move at most. From 0.95 for (1, 4),
    // 0.9 for (1, 6) and 0.85 for (2, 4) just the first is kept, because each of the others needs
    // a slide it has used.
    std::unordered_set<std::size_t> taken_original, taken_revised;
    for (const auto& [score, i, j] : candidates) {
        if (taken_original.contains(i) || taken_revised.contains(j)) continue;
        taken_original.insert(i);
        taken_revised.insert(j);
        moves.emplace_back(i, j);
    }
    return moves;
}

// A move whose text also changed is compared with the slide it came from:
// what both copies share becomes moved-to text, and the words that differ
// keep their insertion and deletion marks inside the move.
void mark_kept_text_moved(std::vector<Story>& stories, std::size_t first_story) {
    // Changes nothing but unmarked text, so insertions and deletions found by the comparison
    // survive.
    auto moved = [](RevisionMark& mark) {
        if (mark == RevisionMark::None) mark = RevisionMark::MovedTo;
    };
    // A work list instead of recursion, since table cells hold blocks that may be tables again.
    // The pointers stay valid because the loop changes marks and never adds or removes blocks.
    std::vector<DisplayBlock*> pending;
    for (std::size_t s = first_story; s < stories.size(); ++s)
        for (DisplayBlock& block : stories[s].blocks) pending.push_back(&block);
    while (!pending.empty()) {
        DisplayBlock* block = pending.back();
        pending.pop_back();
        if (DisplayParagraph* paragraph = block->paragraph()) {
            for (DisplayRun& run : paragraph->runs) moved(run.mark);
            // A paragraph kept whole moved whole; one with changed words
            // keeps its mark, so that no pilcrow speaks of a split.
            const bool whole = std::all_of(paragraph->runs.begin(), paragraph->runs.end(),
                                           [](const DisplayRun& run) { return run.mark == RevisionMark::MovedTo; });
            // all_of is true for a paragraph without runs, so an empty paragraph with no mark
            // becomes moved-to as well.
            if (whole) moved(paragraph->mark);
        } else if (DisplayTable* table = block->table()) {
            for (DisplayRow& row : table->rows) {
                moved(row.mark);
                for (DisplayCell& cell : row.cells)
                    for (DisplayBlock& inner : cell.blocks) pending.push_back(&inner);
            }
        }
    }
}

}  // namespace

// Aligns the slides, looks for moves among the unpaired ones, then writes stories in step order. A
// moved slide shows up twice: at its old place as moved-from and at its new place as moved-to.
DisplayDocument compare_slides(const std::vector<Slide>& original, const std::vector<Slide>& revised,
                               bool track_formatting) {
    const std::vector<AnchorKey> original_keys = slide_keys(original, AnchorTag::OriginalOnly);
    const std::vector<AnchorKey> revised_keys = slide_keys(revised, AnchorTag::RevisedOnly);
    std::vector<AlignStep> steps;
    align_anchored(
        original, revised, original_keys, revised_keys, k_slide_alignment,
        [](const Slide& a, const Slide& b) { return dice_similarity(a.token_ids, b.token_ids); },
        [](const Slide&, const Slide&) { return true; }, steps);

    // Both directions are kept because an OriginalOnly step knows just the original index and a
    // RevisedOnly step just the revised one. find_moves uses an index once per side, so no entry
    // overwrites another.
    std::unordered_map<std::size_t, std::size_t> moved_to, moved_from;
    for (const auto& [i, j] : find_moves(original, revised, steps)) {
        moved_to[i] = j;
        moved_from[j] = i;
    }

    DisplayDocument document;
    for (const AlignStep& step : steps) {
        switch (step.tag) {
        case AlignTag::Paired: {
            const Slide& slide = revised[step.revised];
            // Step indices count from 0, slide numbers in story names from 1.
            const std::string name = slide_story_name(slide, fmt::format("Slide {}", step.revised + 1), "");
            compare_slide_pair(original[step.original], slide, name, track_formatting, document.stories);
            break;
        }
        case AlignTag::OriginalOnly: {
            const Slide& slide = original[step.original];
            const std::string lead = fmt::format("Original slide {}", step.original + 1);
            auto found = moved_to.find(step.original);
            if (found != moved_to.end()) {
                // The old place shows the original slide whole. Changes made to a moved slide
                // appear at its new place.
                push_whole_slide_stories(
                    document.stories, slide,
                    slide_story_name(slide, lead, fmt::format(" (moved to slide {})", found->second + 1)),
                    RevisionMark::MovedFrom);
            } else {
                push_whole_slide_stories(document.stories, slide, slide_story_name(slide, lead, " (deleted)"),
                                         RevisionMark::Deleted);
            }
            break;
        }
        case AlignTag::RevisedOnly: {
            const Slide& slide = revised[step.revised];
            const std::string lead = fmt::format("Slide {}", step.revised + 1);
            auto found = moved_from.find(step.revised);
            if (found != moved_from.end()) {
                const Slide& source = original[found->second];
                std::string name =
                    slide_story_name(slide, lead, fmt::format(" (moved from slide {})", found->second + 1));
                // The text hash leaves formatting out, so a moved slide that differs in formatting
                // alone is also shown whole.
                if (source.text_hash == slide.text_hash) {
                    push_whole_slide_stories(document.stories, slide, std::move(name), RevisionMark::MovedTo);
                } else {
                    // Taken before the call, because compare_slide_pair appends one story or, with
                    // notes, two, and just these may be re-marked.
                    const std::size_t first_story = document.stories.size();
                    compare_slide_pair(source, slide, name, track_formatting, document.stories);
                    mark_kept_text_moved(document.stories, first_story);
                }
            } else {
                push_whole_slide_stories(document.stories, slide, slide_story_name(slide, lead, " (inserted)"),
                                         RevisionMark::Inserted);
            }
            break;
        }
        }
    }
    return document;
}

Result<PresentationComparison> compare_presentations(const Package& original, const Package& revised,
                                                     const CompareOptions& options) {
    // The original is read first, so if both presentations fail to read, its error is the one
    // returned.
    auto original_slides = with_context(read_presentation(original), "reading the original presentation");
    if (!original_slides) return std::unexpected(std::move(original_slides.error()));
    auto revised_slides = with_context(read_presentation(revised), "reading the revised presentation");
    if (!revised_slides) return std::unexpected(std::move(revised_slides.error()));
    PresentationComparison result;
    result.document = compare_slides(*original_slides, *revised_slides, options.track_formatting);
    // Counts marks in the finished stories and therefore has to follow compare_slides.
    result.summary = presentation_summary(result.document.stories);
    return result;
}

}  // namespace vantorel
