#include "document/view/changes.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "document/view/change_text.h"
#include "office/styles/format_words.h"
#include "support/base/text_rules.h"

namespace vantorel {

bool is_changed_paragraph(const DisplayParagraph& paragraph) {
    if (paragraph.mark != RevisionMark::None || paragraph.properties_changed) return true;
    for (const DisplayRun& run : paragraph.runs)
        if (is_changed_run(run)) return true;
    return false;
}

bool block_has_changes(const DisplayRow& row) {
    // Rows of nested tables are examined from a work list, so that deep
    // nesting cannot exhaust the stack.
    std::vector<const DisplayRow*> pending{&row};
    while (!pending.empty()) {
        const DisplayRow* current = pending.back();
        pending.pop_back();
        if (current->mark != RevisionMark::None) return true;
        for (const DisplayCell& cell : current->cells)
            if (cell.mark != RevisionMark::None) return true;
        std::vector<const DisplayRow*> nested;
        for (const DisplayCell& cell : current->cells) {
            for (const DisplayBlock& block : cell.blocks) {
                if (const DisplayTable* table = block.table()) {
                    for (const DisplayRow& inner : table->rows) nested.push_back(&inner);
                } else if (is_changed_paragraph(*block.paragraph())) {
                    return true;
                }
            }
        }
        pending.insert(pending.end(), nested.rbegin(), nested.rend());
    }
    return false;
}

namespace {

enum class EndSide : std::uint8_t { None, Inserted, Deleted };

EndSide side_of(RevisionMark mark) {
    if (mark == RevisionMark::Inserted || mark == RevisionMark::MovedTo) return EndSide::Inserted;
    if (mark == RevisionMark::Deleted || mark == RevisionMark::MovedFrom) return EndSide::Deleted;
    return EndSide::None;
}

// The side of the paragraph's content when all of it was inserted or all deleted.
EndSide content_side(const DisplayParagraph& paragraph) {
    if (paragraph.runs.empty()) return EndSide::None;
    const EndSide side = side_of(paragraph.runs.front().mark);
    for (const DisplayRun& run : paragraph.runs)
        if (side_of(run.mark) != side) return EndSide::None;
    return side;
}

// Some text of the paragraph stays as it was.
bool has_unchanged_text(const DisplayParagraph& paragraph) {
    return std::ranges::any_of(paragraph.runs,
                               [](const DisplayRun& run) { return !is_changed_run(run) && !is_blank_text(run.text); });
}

bool mark_only(const DisplayParagraph& paragraph) {
    if (paragraph.properties_changed) return false;
    for (const DisplayRun& run : paragraph.runs)
        if (is_changed_run(run)) return false;
    return true;
}

}  // namespace

std::vector<ChangePart> changed_run_ranges(const DisplayParagraph& paragraph) {
    const std::size_t run_count = paragraph.runs.size();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < run_count; ++i) {
        if (!is_changed_run(paragraph.runs[i])) continue;
        if (ranges.empty()) {
            ranges.emplace_back(i, i + 1);
            continue;
        }
        bool blank_between = true;
        for (std::size_t k = ranges.back().second; k < i; ++k) {
            if (!is_blank_text(paragraph.runs[k].text)) {
                blank_between = false;
                break;
            }
        }
        if (blank_between)
            ranges.back().second = i + 1;
        else
            ranges.emplace_back(i, i + 1);
    }

    const bool mark_changed = paragraph.mark != RevisionMark::None;
    std::vector<ChangePart> parts;
    // A change of the properties of a paragraph whose text stays is a part
    // of its own beside changed runs, as a reader sees two edits (a word
    // replaced and the paragraph centred), each accepted or declined alone.
    // Those of a paragraph whose text all changed (inserted, deleted,
    // moved) come and go with it.
    const bool properties_apart = paragraph.properties_changed && !ranges.empty() && has_unchanged_text(paragraph);
    if (ranges.size() >= 2 || properties_apart) {
        if (paragraph.properties_changed) parts.push_back({0, 0, 0, 0, false, true});
        for (const auto& [start, end] : ranges) parts.push_back({0, 0, start, end, false, false});
        if (mark_changed) {
            if (parts.back().end == run_count)
                parts.back().includes_mark = true;
            else
                parts.push_back({0, 0, run_count, run_count, true, false});
        }
        for (std::size_t k = 0; k < parts.size(); ++k) {
            parts[k].index = k;
            parts[k].count = parts.size();
        }
        return parts;
    }
    if (mark_changed || !ranges.empty() || paragraph.properties_changed)
        parts.push_back({0, 1, 0, run_count, mark_changed, paragraph.properties_changed});
    return parts;
}

namespace {

// A changed paragraph whose one change is its mark.
bool mark_only_change(const DisplayParagraph* paragraph) {
    return paragraph && paragraph->mark != RevisionMark::None && mark_only(*paragraph);
}

// A paragraph with no text at all.
bool without_text(const DisplayParagraph& paragraph) {
    return std::ranges::all_of(paragraph.runs, [](const DisplayRun& run) { return run.text.empty(); });
}

// A changed paragraph that is more than its mark.
bool fuller_change(const DisplayParagraph* paragraph) {
    return paragraph && is_changed_paragraph(*paragraph) && !mark_only(*paragraph);
}

}  // namespace

std::vector<MarkCarry> carried_marks(std::span<const DisplayParagraph* const> blocks) {
    std::vector<MarkCarry> carried(blocks.size(), MarkCarry::None);
    if (blocks.empty()) return carried;
    // The story's last mark: the paragraphs that end the story, the last
    // of which (whose content is all of one side) keeps the story's own
    // mark, and before it those whose content and mark are both of that
    // side; the mark before them carries the change for the last.
    if (blocks.back()) {
        const EndSide side = content_side(*blocks.back());
        if (side != EndSide::None && side_of(blocks.back()->mark) != side) {
            std::size_t k = blocks.size() - 1;
            while (k > 0 && blocks[k - 1] && content_side(*blocks[k - 1]) == side &&
                   side_of(blocks[k - 1]->mark) == side)
                --k;
            if (k > 0 && blocks[k - 1] && side_of(blocks[k - 1]->mark) == side && mark_only(*blocks[k - 1]))
                carried[k - 1] = MarkCarry::WithNext;
        }
    }
    // The mark of a paragraph with text ahead of a paragraph whose content
    // is all of the mark's side, or of an empty one whose mark is, or of a
    // table (the writer marks the mark before a table only for its rows
    // inserted or deleted after it): a new paragraph begun (or one taken
    // away) at its end.
    for (std::size_t k = 0; k + 1 < blocks.size(); ++k) {
        if (carried[k] != MarkCarry::None || !mark_only_change(blocks[k]) || without_text(*blocks[k])) continue;
        const EndSide side = side_of(blocks[k]->mark);
        const DisplayParagraph* next = blocks[k + 1];
        if (side != EndSide::None &&
            (!next || content_side(*next) == side || (without_text(*next) && side_of(next->mark) == side)))
            carried[k] = MarkCarry::WithNext;
    }
    // The white space put in place of a paragraph mark deleted (two joined)
    // or taken out at a mark inserted (one split), all that changed of the
    // paragraph after it, at its start: part of the join or the split.
    for (std::size_t k = 0; k + 1 < blocks.size(); ++k) {
        if (!mark_only_change(blocks[k]) || without_text(*blocks[k]) || !blocks[k + 1]) continue;
        const EndSide side = side_of(blocks[k]->mark);
        if (side == EndSide::None) continue;
        const DisplayParagraph& next = *blocks[k + 1];
        if (next.mark != RevisionMark::None || next.properties_changed) continue;
        std::size_t first = 0;
        while (first < next.runs.size() && next.runs[first].text.empty()) ++first;
        if (first == next.runs.size()) continue;
        const DisplayRun& space = next.runs[first];
        const EndSide opposite = side == EndSide::Inserted ? EndSide::Deleted : EndSide::Inserted;
        const bool only =
            std::ranges::none_of(next.runs.begin() + static_cast<std::ptrdiff_t>(first) + 1, next.runs.end(),
                                 [](const DisplayRun& run) { return is_changed_run(run); });
        if (only && !space.formatting_changed && side_of(space.mark) == opposite && is_blank_text(space.text))
            carried[k + 1] = MarkCarry::WithPrevious;
    }
    // Empty paragraphs whose mark alone changed, each run of them beside a
    // fuller change: part of it, the one before them first; a run beside
    // none is one change, of its first paragraph.
    for (std::size_t k = 0; k < blocks.size();) {
        if (carried[k] != MarkCarry::None || !mark_only_change(blocks[k]) || !without_text(*blocks[k])) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < blocks.size() && carried[end] == MarkCarry::None && mark_only_change(blocks[end]) &&
               without_text(*blocks[end]))
            ++end;
        const bool after_change = k > 0 && carried[k - 1] == MarkCarry::None && fuller_change(blocks[k - 1]);
        const bool before_change = end < blocks.size() && fuller_change(blocks[end]);
        for (std::size_t i = k; i < end; ++i) {
            if (after_change)
                carried[i] = MarkCarry::WithPrevious;
            else if (before_change)
                carried[i] = MarkCarry::WithNext;
            else if (i > k)
                carried[i] = MarkCarry::WithPrevious;
        }
        k = end;
    }
    return carried;
}

std::vector<MarkCarry> carried_marks(const Story& story) {
    std::vector<const DisplayParagraph*> blocks;
    blocks.reserve(story.blocks.size());
    for (const DisplayBlock& block : story.blocks) blocks.push_back(block.paragraph());
    return carried_marks(blocks);
}

namespace {

// Walks the changes in order; `take` receives each change (the excerpt not
// yet built for multi-part paragraphs) and returns false to stop.
template <typename Take>
void walk_changes(const std::vector<Story>& stories, Take take) {
    for (std::size_t s = 0; s < stories.size(); ++s) {
        const std::vector<MarkCarry> carried = carried_marks(stories[s]);
        for (std::size_t b = 0; b < stories[s].blocks.size(); ++b) {
            const DisplayBlock& block = stories[s].blocks[b];
            if (const DisplayTable* table = block.table()) {
                for (const DisplayRow& row : table->rows) {
                    if (!block_has_changes(row)) continue;
                    if (!take(BlockChange{ChangeTarget{&row}, std::nullopt, s})) return;
                }
                continue;
            }
            const DisplayParagraph& paragraph = *block.paragraph();
            if (!is_changed_paragraph(paragraph) || carried[b] != MarkCarry::None) continue;
            std::vector<ChangePart> parts = changed_run_ranges(paragraph);
            if (parts.size() >= 2) {
                for (const ChangePart& part : parts)
                    if (!take(BlockChange{ChangeTarget{&paragraph}, part, s})) return;
            } else {
                if (!take(BlockChange{ChangeTarget{&paragraph}, std::nullopt, s})) return;
            }
        }
    }
}

void attach_excerpt(BlockChange& change) {
    if (change.part) change.excerpt = ChangeExcerpt(*change.target.paragraph(), *change.part);
}

}  // namespace

struct ChangeExcerpt::Cell {
    const DisplayParagraph* paragraph;
    ChangePart part;
    // Copies of a change may be read on more than one thread.
    std::once_flag built;
    std::optional<DisplayParagraph> excerpt;
};

ChangeExcerpt::ChangeExcerpt(const DisplayParagraph& paragraph, const ChangePart& part)
    : cell_(std::make_shared<Cell>(&paragraph, part)) {}

const DisplayParagraph* ChangeExcerpt::get() const {
    if (!cell_) return nullptr;
    std::call_once(cell_->built, [&] { cell_->excerpt = change_excerpt(*cell_->paragraph, cell_->part); });
    return &*cell_->excerpt;
}

std::vector<BlockChange> changed_blocks(const std::vector<Story>& stories) {
    std::vector<BlockChange> changes;
    walk_changes(stories, [&](BlockChange change) {
        attach_excerpt(change);
        changes.push_back(std::move(change));
        return true;
    });
    return changes;
}

std::size_t changed_block_count(const std::vector<Story>& stories) {
    std::size_t count = 0;
    std::optional<ChangeTarget> last;
    walk_changes(stories, [&](BlockChange change) {
        // The parts of one paragraph come one after the other.
        if (last != change.target) ++count;
        last = change.target;
        return true;
    });
    return count;
}

std::size_t changed_block_count(const std::vector<Story>& stories, const std::vector<bool>& flags) {
    std::size_t count = 0;
    std::size_t number = 0;
    std::optional<ChangeTarget> last;
    walk_changes(stories, [&](BlockChange change) {
        const bool flagged = number < flags.size() && flags[number];
        ++number;
        // The parts of one paragraph come one after the other.
        if (flagged && last != change.target) {
            ++count;
            last = change.target;
        }
        return number < flags.size();
    });
    return count;
}

std::optional<BlockChange> change_at(const std::vector<Story>& stories, std::size_t position) {
    std::optional<BlockChange> found;
    std::size_t seen = 0;
    walk_changes(stories, [&](BlockChange change) {
        if (seen++ < position) return true;
        attach_excerpt(change);
        found = std::move(change);
        return false;
    });
    return found;
}

std::vector<std::string> change_format_words(const BlockChange& change) {
    std::vector<const DisplayParagraph*> paragraphs;
    if (change.excerpt)
        paragraphs.push_back(change.excerpt.get());
    else if (const DisplayParagraph* paragraph = change.target.paragraph())
        paragraphs.push_back(paragraph);
    else if (const DisplayRow* row = change.target.row())
        for (const DisplayCell& cell : row->cells) paragraph_blocks(cell.blocks, paragraphs);
    std::vector<std::string> words;
    // Each property once, as the first of its runs tells it: two runs that
    // went from 14 pt to 20 pt and to 16 pt read as one size change.
    auto add = [&](const std::vector<std::string>& more) {
        for (const std::string& word : more) {
            const std::string_view property = change_word_property(word);
            if (std::none_of(words.begin(), words.end(),
                             [&](const std::string& kept) { return change_word_property(kept) == property; }))
                words.push_back(word);
        }
    };
    for (const DisplayParagraph* paragraph : paragraphs) {
        if (paragraph->properties_changed) add(paragraph->property_words);
        for (const DisplayRun& run : paragraph->runs)
            if (run.formatting_changed) add(run.format_words);
    }
    return words;
}

}  // namespace vantorel
