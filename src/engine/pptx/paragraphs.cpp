// Word-level comparison of paired slide text.

#include <utility>

#include "engine/align/align_blocks.h"
#include "engine/pptx/slide_blocks.h"
#include "engine/pptx/slide_comparison.h"
#include "support/diff/diff.h"

namespace vantorel {

namespace {

constexpr AlignConfig k_paragraph_alignment{0.4, true};

// Both lists hold indices into the token vectors of the two paragraphs, not text. When an equal
// hunk is absorbed into a change, its tokens go into both lists, so they are written once as
// inserted and once as deleted.
struct Hunk {
    bool equal = false;
    // Equal: pairs of the same length; Change: either list may be empty.
    std::vector<std::size_t> original;
    std::vector<std::size_t> revised;
};

// A paragraph of three or more tokens is keyed by its text hash under the shared tag, so the same
// text gives the same key on both sides. A shorter one is keyed by its own index under the tag of
// its side, a key no other paragraph in either list has, so brief repeated lines such as a lone
// number cannot anchor to each other.
std::vector<AnchorKey> paragraph_keys(const std::vector<SlideParagraph>& paragraphs, AnchorTag tag) {
    std::vector<AnchorKey> keys;
    keys.reserve(paragraphs.size());
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (paragraphs[i].token_count >= 3)
            keys.push_back({paragraphs[i].text_hash, AnchorTag::Shared});
        else
            keys.push_back({i, tag});
    }
    return keys;
}

bool absorbable(SlideTokenKind kind) {
    return kind == SlideTokenKind::Space || kind == SlideTokenKind::Punctuation || kind == SlideTokenKind::Tab;
}

}  // namespace

// Diffs the tokens, groups the result into hunks, joins neighbouring changes and then writes the
// runs. Tokens match on compare_text, while the text written out for a match is the revised
// token's.
DisplayParagraph compare_paragraph_pair(bool track_formatting, const SlideParagraph& original,
                                        const SlideParagraph& revised) {
    const auto& a = original.tokens;
    const auto& b = revised.tokens;
    const auto runs = diff_indices(
        a.size(), b.size(), [&](std::size_t i, std::size_t j) { return a[i].compare_text == b[j].compare_text; });

    std::vector<Hunk> hunks;
    for (const DiffRun& run : runs) {
        Hunk hunk;
        hunk.equal = run.op == DiffOp::Equal;
        for (std::size_t k = 0; k < run.length; ++k) {
            // An insertion has no original tokens and a deletion no revised ones, so only an equal
            // run fills both lists, in step.
            if (run.op != DiffOp::Insert) hunk.original.push_back(run.original + k);
            if (run.op != DiffOp::Delete) hunk.revised.push_back(run.revised + k);
        }
        hunks.push_back(std::move(hunk));
    }

    // Space, punctuation and tabs standing alone between two changes join them.
    std::vector<Hunk> merged;
    for (std::size_t k = 0; k < hunks.size(); ++k) {
        Hunk& hunk = hunks[k];
        const bool after_change = !merged.empty() && !merged.back().equal;
        // A deletion next to an insertion becomes one change. This branch also takes in the change
        // that follows an absorbed separator, since the last merged hunk is then still a change.
        if (after_change && !hunk.equal) {
            merged.back().original.insert(merged.back().original.end(), hunk.original.begin(), hunk.original.end());
            merged.back().revised.insert(merged.back().revised.end(), hunk.revised.begin(), hunk.revised.end());
            continue;
        }
        // An equal hunk at the very start or end stays equal, having a change on one side at most.
        // With "red, big" turned into "blue, small", the comma and space between the two changed
        // words are absorbed, giving one insertion "blue, small" and one deletion "red, big"
        // instead of two of each.
        if (after_change && hunk.equal && k + 1 < hunks.size()) {
            bool all = true;
            for (std::size_t i : hunk.original) all = all && absorbable(a[i].kind);
            if (all) {
                merged.back().original.insert(merged.back().original.end(), hunk.original.begin(), hunk.original.end());
                merged.back().revised.insert(merged.back().revised.end(), hunk.revised.begin(), hunk.revised.end());
                continue;
            }
        }
        merged.push_back(std::move(hunk));
    }

    DisplayParagraph block = slide_paragraph_format(revised.is_title, revised.bulleted);
    block.properties_changed = track_formatting && original.properties_key != revised.properties_key;
    for (const Hunk& hunk : merged) {
        if (hunk.equal) {
            for (std::size_t k = 0; k < hunk.revised.size(); ++k) {
                const SlideToken& x = a[hunk.original[k]];
                const SlideToken& y = b[hunk.revised[k]];
                // A style change on a space is not flagged. Two restyled words therefore give two
                // flagged runs with an unflagged space between them.
                const bool changed = track_formatting && x.style != y.style && y.kind != SlideTokenKind::Space;
                add_run_text(block.runs, y.text, RevisionMark::None, changed);
            }
        } else {
            // The whole inserted text comes before the whole deleted text, and add_run_text joins
            // each into a single run.
            for (std::size_t j : hunk.revised) add_run_text(block.runs, b[j].text, RevisionMark::Inserted, false);
            for (std::size_t i : hunk.original) add_run_text(block.runs, a[i].text, RevisionMark::Deleted, false);
        }
    }
    return block;
}

// Appends to out in the order of the alignment steps and leaves what is already there. Paired
// paragraphs get the word diff, and unpaired ones are shown whole as deleted or inserted.
void compare_paragraphs(bool track_formatting, const std::vector<SlideParagraph>& original,
                        const std::vector<SlideParagraph>& revised, std::vector<DisplayBlock>& out) {
    const std::vector<AnchorKey> original_keys = paragraph_keys(original, AnchorTag::OriginalOnly);
    const std::vector<AnchorKey> revised_keys = paragraph_keys(revised, AnchorTag::RevisedOnly);
    std::vector<AlignStep> steps;
    // Similarity is measured on token_ids, and the last predicate accepts every pair.
    align_anchored(
        original, revised, original_keys, revised_keys, k_paragraph_alignment,
        [](const SlideParagraph& p, const SlideParagraph& q) { return dice_similarity(p.token_ids, q.token_ids); },
        [](const SlideParagraph&, const SlideParagraph&) { return true; }, steps);
    for (const AlignStep& step : steps) {
        switch (step.tag) {
        case AlignTag::OriginalOnly:
            out.emplace_back(paragraph_preview_block(original[step.original], RevisionMark::Deleted));
            break;
        case AlignTag::RevisedOnly:
            out.emplace_back(paragraph_preview_block(revised[step.revised], RevisionMark::Inserted));
            break;
        case AlignTag::Paired:
            out.emplace_back(compare_paragraph_pair(track_formatting, original[step.original], revised[step.revised]));
            break;
        }
    }
}

}  // namespace vantorel
