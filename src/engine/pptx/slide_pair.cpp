// Shape pairing within a pair of slides, and table rows and cells.

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "document/model/tokens.h"
#include "engine/align/align_blocks.h"
#include "engine/pptx/slide_blocks.h"
#include "engine/pptx/slide_comparison.h"

namespace vantorel {

namespace {

constexpr AlignConfig k_shape_alignment{0.3, false};
constexpr AlignConfig k_row_alignment{0.3, true};

using IndexQueues = std::unordered_map<std::string, std::deque<std::size_t>>;

// Shared by the pairing passes of compare_slide_pair. partner[j] is set exactly when
// revised_used[j] is true, and the original shape it names is then marked used, so a shape has one
// partner at most.
struct PairingState {
    std::vector<bool> original_used;
    std::vector<bool> revised_used;
    std::vector<std::optional<std::size_t>> partner;  // revised index -> original index
};

// Pairs shapes whose keys match, first come first served; a taken revised
// shape of the other content kind is not offered again.
template <class KeyOf>
void pair_by_key(const Slide& original, const Slide& revised, PairingState& state, bool placeholders_only,
                 KeyOf&& key_of) {
    // Indices are queued in shape order, so shapes with the same key pair in that order: the first
    // original with the first revised, the second with the second.
    IndexQueues queues;
    for (std::size_t j = 0; j < revised.shapes.size(); ++j) {
        // The placeholder test has to come before key_of, because the key of the placeholder pass
        // dereferences shape.placeholder.
        if (state.revised_used[j] || (placeholders_only && !revised.shapes[j].placeholder)) continue;
        queues[key_of(revised.shapes[j])].push_back(j);
    }
    for (std::size_t i = 0; i < original.shapes.size(); ++i) {
        if (state.original_used[i] || (placeholders_only && !original.shapes[i].placeholder)) continue;
        auto found = queues.find(key_of(original.shapes[i]));
        if (found == queues.end() || found->second.empty()) continue;
        const std::size_t j = found->second.front();
        found->second.pop_front();
        if (original.shapes[i].content.is_table() != revised.shapes[j].content.is_table()) continue;
        state.original_used[i] = true;
        state.revised_used[j] = true;
        state.partner[j] = i;
    }
}

// A table becomes a single block, a text shape one block per paragraph.
void emit_whole_shape(const SlideShape& shape, RevisionMark mark, std::vector<DisplayBlock>& blocks) {
    if (const auto* rows = shape.content.table()) {
        blocks.emplace_back(slide_table_block(marked_rows(*rows, mark)));
    } else if (const auto* paragraphs = shape.content.paragraphs()) {
        for (const SlideParagraph& paragraph : *paragraphs)
            blocks.emplace_back(paragraph_preview_block(paragraph, mark));
    }
}

// Same rule as for slides: rows under 3 tokens get a key that matches nothing on the other side.
// The hashed text has a tab between cells, so the same words divided differently over the cells
// give another key.
std::vector<AnchorKey> row_keys(const std::vector<SlideTableRow>& rows, AnchorTag tag) {
    std::vector<AnchorKey> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].token_count >= 3)
            keys.push_back({hash_text(rows[i].text), AnchorTag::Shared});
        else
            keys.push_back({i, tag});
    }
    return keys;
}

}  // namespace

// Pairs shapes in three passes, from the surest sign to the weakest: placeholder type and idx,
// then key and name, then similar text among what is left. The blocks follow the revised shape
// order, with removed shapes put in between.
void compare_slide_pair(const Slide& original, const Slide& revised, const std::string& name, bool track_formatting,
                        std::vector<Story>& stories) {
    const std::size_t n = original.shapes.size();
    const std::size_t m = revised.shapes.size();
    PairingState state{std::vector<bool>(n), std::vector<bool>(m), std::vector<std::optional<std::size_t>>(m)};

    // Gives keys such as "body/1". Placeholders that find no partner here are tried again in the
    // next pass.
    pair_by_key(original, revised, state, true,
                [](const SlideShape& shape) { return shape.placeholder->type + "/" + shape.placeholder->idx; });
    // The zero character keeps id and name apart: without it "1" with "2x" and "12" with "x" would
    // both read "12x". It is built with a count because a "\0" literal would be added as an empty
    // string.
    pair_by_key(original, revised, state, false,
                [](const SlideShape& shape) { return shape.key + std::string(1, '\0') + shape.name; });

    // The aligner sees the unpaired shapes as lists without gaps. The index lists lead from a
    // position there back to the position on the slide.
    std::vector<const SlideShape*> left_original, left_revised;
    std::vector<std::size_t> left_original_index, left_revised_index;
    for (std::size_t i = 0; i < n; ++i)
        if (!state.original_used[i]) {
            left_original.push_back(&original.shapes[i]);
            left_original_index.push_back(i);
        }
    for (std::size_t j = 0; j < m; ++j)
        if (!state.revised_used[j]) {
            left_revised.push_back(&revised.shapes[j]);
            left_revised_index.push_back(j);
        }
    if (!left_original.empty() && !left_revised.empty()) {
        std::vector<AlignStep> steps;
        align_blocks(
            left_original, left_revised, 0, left_original.size(), 0, left_revised.size(), k_shape_alignment,
            [](const SlideShape* a, const SlideShape* b) {
                // Mixed kinds score 0.0, because the output below reads both shapes of a pair as
                // the kind of the revised one.
                if (a->content.is_table() != b->content.is_table()) return 0.0;
                return dice_similarity(a->token_ids, b->token_ids);
            },
            [](const SlideShape*, const SlideShape*) { return true; }, steps);
        for (const AlignStep& step : steps) {
            if (step.tag != AlignTag::Paired) continue;
            const std::size_t i = left_original_index[step.original];
            const std::size_t j = left_revised_index[step.revised];
            state.original_used[i] = true;
            state.revised_used[j] = true;
            state.partner[j] = i;
        }
    }

    // Removed shapes stand after the revised partner of the original shape
    // that preceded them; key m stands for "before any paired shape".
    std::vector<std::size_t> original_partner(n, m);
    // Turns partner round. m is no valid revised index, so it can stand for "no partner".
    for (std::size_t j = 0; j < m; ++j)
        if (state.partner[j]) original_partner[*state.partner[j]] = j;
    // Suppose A, B and C are the original shapes and just B has a partner, revised shape 2. A is
    // then filed under m and C under 2.
    std::unordered_map<std::size_t, std::vector<std::size_t>> placement;
    std::size_t anchor = m;
    for (std::size_t i = 0; i < n; ++i) {
        if (original_partner[i] != m)
            anchor = original_partner[i];
        else
            placement[anchor].push_back(i);
    }

    std::vector<DisplayBlock> blocks;
    auto emit_placed = [&](std::size_t at) {
        auto found = placement.find(at);
        if (found == placement.end()) return;
        for (std::size_t i : found->second) emit_whole_shape(original.shapes[i], RevisionMark::Deleted, blocks);
    };
    // The last paired revised shape written so far. Removed shapes filed under it are held back
    // until the next paired shape, so new shapes come before them: paired 0, inserted 1 and paired
    // 2, with one shape removed after 0, give 0, 1, the removed shape, 2.
    std::size_t current = m;
    for (std::size_t j = 0; j < m; ++j) {
        const SlideShape& shape = revised.shapes[j];
        if (!state.partner[j]) {
            emit_whole_shape(shape, RevisionMark::Inserted, blocks);
            continue;
        }
        emit_placed(current);
        const SlideShape& before = original.shapes[*state.partner[j]];
        // The dereferences below rely on both shapes of a pair being of the same kind.
        if (const auto* rows = shape.content.table()) {
            blocks.emplace_back(
                slide_table_block(compare_table_rows(*before.content.table(), *rows, track_formatting)));
        } else {
            compare_paragraphs(track_formatting, *before.content.paragraphs(), *shape.content.paragraphs(), blocks);
        }
        current = j;
    }
    // Writes what was removed after the last paired shape. If no shape was paired, current is
    // still m and all removed shapes follow the inserted ones.
    emit_placed(current);

    // The slide story is added even without blocks; the notes story is left out when there are
    // none.
    stories.push_back({name, StoryKind::Slide, std::move(blocks)});
    std::vector<DisplayBlock> notes;
    compare_paragraphs(track_formatting, original.notes, revised.notes, notes);
    push_notes_story(stories, name, std::move(notes));
}

// Rows are aligned by key and similarity. A paired row gets no mark of its own, since its changes
// are marked inside its cells; a row on one side is shown whole as deleted or inserted.
std::vector<DisplayRow> compare_table_rows(const std::vector<SlideTableRow>& original,
                                           const std::vector<SlideTableRow>& revised, bool track_formatting) {
    const std::vector<AnchorKey> original_keys = row_keys(original, AnchorTag::OriginalOnly);
    const std::vector<AnchorKey> revised_keys = row_keys(revised, AnchorTag::RevisedOnly);
    std::vector<AlignStep> steps;
    align_anchored(
        original, revised, original_keys, revised_keys, k_row_alignment,
        [](const SlideTableRow& a, const SlideTableRow& b) { return dice_similarity(a.token_ids, b.token_ids); },
        [](const SlideTableRow&, const SlideTableRow&) { return true; }, steps);
    std::vector<DisplayRow> rows;
    rows.reserve(steps.size());
    for (const AlignStep& step : steps) {
        switch (step.tag) {
        case AlignTag::Paired: {
            DisplayRow row;
            row.cells = compare_row_cells(original[step.original], revised[step.revised], track_formatting);
            rows.push_back(std::move(row));
            break;
        }
        case AlignTag::OriginalOnly:
            rows.push_back(slide_row_preview(original[step.original], RevisionMark::Deleted));
            break;
        case AlignTag::RevisedOnly:
            rows.push_back(slide_row_preview(revised[step.revised], RevisionMark::Inserted));
            break;
        }
    }
    return rows;
}

std::vector<DisplayCell> compare_row_cells(const SlideTableRow& original, const SlideTableRow& revised,
                                           bool track_formatting) {
    // Cells pair by position. With 2 original and 3 revised cells, cells 0 and 1 are compared and
    // cell 2 is marked inserted.
    const std::size_t count = std::max(original.cells.size(), revised.cells.size());
    std::vector<DisplayCell> cells(count);
    for (std::size_t k = 0; k < count; ++k) {
        DisplayCell& cell = cells[k];
        if (k < original.cells.size() && k < revised.cells.size()) {
            compare_paragraphs(track_formatting, original.cells[k], revised.cells[k], cell.blocks);
        } else if (k < original.cells.size()) {
            cell.blocks = deleted_blocks(original.cells[k]);
            cell.mark = RevisionMark::Deleted;
        } else {
            cell.blocks = inserted_blocks(revised.cells[k]);
            cell.mark = RevisionMark::Inserted;
        }
    }
    return cells;
}

}  // namespace vantorel
