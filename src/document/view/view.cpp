#include "document/view/view.h"

#include <algorithm>
#include <unordered_set>

namespace vantorel {

namespace {

bool block_carries_change(const DisplayBlock& block) {
    if (const DisplayParagraph* paragraph = block.paragraph()) return is_changed_paragraph(*paragraph);
    for (const DisplayRow& row : block.table()->rows)
        if (block_has_changes(row)) return true;
    return false;
}

std::size_t block_paragraph_count(const DisplayBlock& block) {
    if (block.paragraph()) return 1;
    std::size_t count = 0;
    for (const DisplayRow& row : block.table()->rows)
        for (const DisplayCell& cell : row.cells) count += cell_paragraph_count(cell);
    return count;
}

std::optional<RevisionMark> paragraph_change_kind(const DisplayParagraph& paragraph) {
    for (const DisplayRun& run : paragraph.runs)
        if (run.mark != RevisionMark::None) return run.mark;
    if (paragraph.mark != RevisionMark::None) return paragraph.mark;
    if (paragraph.properties_changed) return RevisionMark::None;
    for (const DisplayRun& run : paragraph.runs)
        if (run.formatting_changed) return RevisionMark::None;
    return std::nullopt;
}

// A row's own mark, else its cells in order: the cell's mark, else the
// cell's blocks in reading order. Tables nested in the cells are examined at
// their place, so that a row whose only change lies in a nested table still
// gets a kind for its change bar.
std::optional<RevisionMark> row_change_kind(const DisplayRow& row) {
    struct Frame {
        const DisplayRow* row;
        std::size_t cell = 0;
        std::size_t block = 0;
        bool started = false;
        bool cell_checked = false;
    };
    std::vector<Frame> stack{{&row}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.started) {
            frame.started = true;
            if (frame.row->mark != RevisionMark::None) return frame.row->mark;
        }
        if (frame.cell >= frame.row->cells.size()) {
            stack.pop_back();
            continue;
        }
        const DisplayCell& cell = frame.row->cells[frame.cell];
        if (!frame.cell_checked) {
            frame.cell_checked = true;
            if (cell.mark != RevisionMark::None) return cell.mark;
        }
        if (frame.block >= cell.blocks.size()) {
            ++frame.cell;
            frame.block = 0;
            frame.cell_checked = false;
            continue;
        }
        const DisplayBlock& block = cell.blocks[frame.block++];
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            if (auto kind = paragraph_change_kind(*paragraph)) return kind;
            continue;
        }
        const DisplayTable& table = *block.table();
        for (auto inner = table.rows.rbegin(); inner != table.rows.rend(); ++inner) stack.push_back({&*inner});
    }
    return std::nullopt;
}

}  // namespace

std::size_t cell_paragraph_count(const DisplayCell& cell) {
    std::size_t count = 0;
    std::vector<const DisplayCell*> pending{&cell};
    while (!pending.empty()) {
        const DisplayCell* current = pending.back();
        pending.pop_back();
        for (const DisplayBlock& block : current->blocks) {
            if (block.paragraph()) {
                ++count;
                continue;
            }
            for (const DisplayRow& row : block.table()->rows)
                for (const DisplayCell& inner : row.cells) pending.push_back(&inner);
        }
    }
    return count;
}

std::vector<std::optional<std::size_t>> match_comment_anchors(const std::vector<PlacedComment>& comments,
                                                              const StoryParagraphRows& story_paragraph_rows) {
    std::vector<std::optional<std::size_t>> rows;
    rows.reserve(comments.size());
    for (const PlacedComment& comment : comments) {
        std::optional<std::size_t> row;
        if (comment.anchor) {
            auto found = story_paragraph_rows.find({comment.anchor->story, comment.anchor->paragraph});
            if (found != story_paragraph_rows.end()) row = found->second;
        }
        rows.push_back(row);
    }
    return rows;
}

std::optional<std::size_t> first_story_change(const ComparisonView& view, const std::vector<Story>& stories,
                                              std::size_t story, const std::vector<bool>& passed_over) {
    if (story >= stories.size()) return std::nullopt;
    std::size_t first = 0;
    for (std::size_t i = 0; i < story; ++i)
        for (const DisplayBlock& block : stories[i].blocks) first += block_paragraph_count(block);
    std::size_t end = first;
    for (const DisplayBlock& block : stories[story].blocks) end += block_paragraph_count(block);
    std::optional<std::size_t> change;
    for (std::size_t paragraph = first; paragraph < end && paragraph < view.paragraph_rows.size(); ++paragraph) {
        if (!view.paragraph_rows[paragraph]) continue;
        const std::size_t row = view.paragraph_rows[paragraph]->row;
        const auto [lower, upper] = std::equal_range(view.change_rows.begin(), view.change_rows.end(), row);
        for (auto at = lower; at != upper; ++at) {
            const auto number = static_cast<std::size_t>(at - view.change_rows.begin());
            if (number < passed_over.size() && passed_over[number]) continue;
            change = change ? std::min(*change, number) : number;
            break;
        }
    }
    return change;
}

std::optional<std::size_t> story_of_row(const ComparisonView& view, const std::vector<Story>& stories,
                                        std::size_t row) {
    const auto found = view.row_first_paragraph.find(row);
    if (found == view.row_first_paragraph.end()) return std::nullopt;
    std::size_t end = 0;
    for (std::size_t story = 0; story < stories.size(); ++story) {
        for (const DisplayBlock& block : stories[story].blocks) end += block_paragraph_count(block);
        if (found->second < end) return story;
    }
    return std::nullopt;
}

std::optional<RevisionMark> block_change_kind(const ViewRow& row) {
    if (const auto* paragraph = row.as_paragraph()) return paragraph_change_kind(paragraph->paragraph);
    if (const auto* table_row = row.as_table_row()) return row_change_kind(table_row->row);
    return std::nullopt;
}

namespace {

// Which stories hold the anchor of a comment.
std::vector<bool> commented_stories(std::size_t story_count, const std::vector<PlacedComment>& comments) {
    std::vector<bool> commented(story_count, false);
    for (const PlacedComment& comment : comments)
        if (comment.anchor && comment.anchor->story < story_count) commented[comment.anchor->story] = true;
    return commented;
}

// The body and slides are always shown; another story when it holds a
// comment's anchor or a change.
bool story_is_shown(const Story& story, bool commented, bool all_notes) {
    if (story.kind == StoryKind::Body || story.kind == StoryKind::Slide || commented) return true;
    if (all_notes && (story.kind == StoryKind::Footnotes || story.kind == StoryKind::Endnotes)) return true;
    return std::any_of(story.blocks.begin(), story.blocks.end(), block_carries_change);
}

// A story not shown still counts its paragraphs, with no row.
void skip_story_rows(ComparisonView& view, const Story& story) {
    for (const DisplayBlock& block : story.blocks)
        view.paragraph_rows.insert(view.paragraph_rows.end(), block_paragraph_count(block), std::nullopt);
}

// One row per paragraph and per table row of a shown story, behind a title
// row for any story but the body; every paragraph of the story (those in
// table cells included) is mapped to its row.
void add_story_rows(ComparisonView& view, const Story& story, std::size_t story_index,
                    StoryParagraphRows& story_paragraph_rows, std::unordered_set<std::size_t>& carried_rows) {
    if (story.kind != StoryKind::Body) view.rows.push_back(ViewRow{ViewRow::Title{story.name}});
    std::size_t paragraph_index = 0;  // within the story
    const std::vector<MarkCarry> carried = carried_marks(story);
    for (std::size_t b = 0; b < story.blocks.size(); ++b) {
        const DisplayBlock& block = story.blocks[b];
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            const std::size_t row_index = view.rows.size();
            if (carried[b] != MarkCarry::None) carried_rows.insert(row_index);
            story_paragraph_rows[{story_index, paragraph_index}] = row_index;
            view.row_first_paragraph[row_index] = view.paragraph_rows.size();
            view.paragraph_rows.push_back(ParagraphRow{row_index, 0});
            view.rows.push_back(ViewRow{ViewRow::Paragraph{*paragraph}});
            ++paragraph_index;
            continue;
        }
        for (const DisplayRow& row : block.table()->rows) {
            const std::size_t row_index = view.rows.size();
            view.row_first_paragraph[row_index] = view.paragraph_rows.size();
            std::size_t cell_paragraphs = 0;
            for (const DisplayCell& cell : row.cells) cell_paragraphs += cell_paragraph_count(cell);
            for (std::size_t position = 0; position < cell_paragraphs; ++position) {
                story_paragraph_rows[{story_index, paragraph_index}] = row_index;
                view.paragraph_rows.push_back(ParagraphRow{row_index, position});
                ++paragraph_index;
            }
            view.rows.push_back(ViewRow{ViewRow::TableRow{row}});
        }
    }
}

// The row of every change, in change-number order: a paragraph whose
// changes fall into several parts has one change per part; a paragraph
// mark carried for the paragraphs after it has none.
void number_changes(ComparisonView& view, const std::unordered_set<std::size_t>& carried_rows) {
    for (std::size_t row_index = 0; row_index < view.rows.size(); ++row_index) {
        const ViewRow& row = view.rows[row_index];
        if (const auto* paragraph = row.as_paragraph()) {
            if (!is_changed_paragraph(paragraph->paragraph) || carried_rows.contains(row_index)) continue;
            std::vector<ChangePart> parts = changed_run_ranges(paragraph->paragraph);
            if (parts.size() >= 2) {
                for (const ChangePart& part : parts) {
                    view.change_rows.push_back(row_index);
                    view.change_parts.emplace_back(part);
                }
            } else {
                view.change_rows.push_back(row_index);
                view.change_parts.emplace_back(std::nullopt);
            }
        } else if (const auto* table_row = row.as_table_row()) {
            if (!block_has_changes(table_row->row)) continue;
            view.change_rows.push_back(row_index);
            view.change_parts.emplace_back(std::nullopt);
        }
    }
}

std::optional<std::size_t> parent_of(const std::vector<PlacedComment>& comments, std::size_t comment) {
    const auto parent = comments[comment].reply_to;
    if (parent && *parent < comments.size()) return parent;
    return std::nullopt;
}

// The row each comment is shown at: its anchor's; for a reply, its parent's
// row when the parent has one; else the closing title row, which is added
// only when some comment needs it.
std::vector<std::size_t> comment_rows(ComparisonView& view, const std::vector<PlacedComment>& comments,
                                      const StoryParagraphRows& story_paragraph_rows) {
    std::vector<std::optional<std::size_t>> anchored = match_comment_anchors(comments, story_paragraph_rows);
    for (std::size_t comment = 0; comment < comments.size(); ++comment) {
        const auto parent = parent_of(comments, comment);
        if (parent && anchored[*parent]) anchored[comment] = anchored[*parent];
    }
    std::vector<std::size_t> rows;
    rows.reserve(anchored.size());
    std::optional<std::size_t> title;
    for (const auto& row : anchored) {
        if (!row && !title) {
            title = view.rows.size();
            // Made in place: moving a temporary row in here makes g++ 12 warn
            // falsely of uninitialized members of the other alternatives.
            view.rows.emplace_back().value = ViewRow::Title{std::string(comments_not_found_title)};
        }
        rows.push_back(row ? *row : *title);
    }
    return rows;
}

// The replies of each comment, in list order.
std::vector<std::vector<std::size_t>> reply_lists(const std::vector<PlacedComment>& comments) {
    std::vector<std::vector<std::size_t>> replies(comments.size());
    for (std::size_t comment = 0; comment < comments.size(); ++comment) {
        const auto parent = parent_of(comments, comment);
        if (parent && *parent != comment) replies[*parent].push_back(comment);
    }
    return replies;
}

// Lists a comment at its row, then depth first the replies shown at the same
// row and not listed yet. Each frame of the explicit stack (deep threads
// cannot exhaust the call stack) is a comment and the position of its next
// reply to look at.
void list_thread(std::vector<RowComment>& list, std::size_t first, const std::vector<std::size_t>& rows,
                 const std::vector<std::vector<std::size_t>>& replies, std::vector<bool>& listed) {
    const std::size_t row = rows[first];
    list.push_back(RowComment{first, false});
    listed[first] = true;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{first, 0}};
    while (!stack.empty()) {
        auto& [comment, next] = stack.back();
        if (next >= replies[comment].size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t reply = replies[comment][next++];
        if (rows[reply] != row || listed[reply]) continue;
        list.push_back(RowComment{reply, true});
        listed[reply] = true;
        stack.emplace_back(reply, 0);
    }
}

// Threads the comments onto their rows: each comment whose parent is not
// shown at the same row starts a thread of its replies there; a comment
// left over (a cycle of replies) is listed on its own.
void thread_comments(ComparisonView& view, const std::vector<PlacedComment>& comments,
                     const std::vector<std::size_t>& rows) {
    const std::vector<std::vector<std::size_t>> replies = reply_lists(comments);
    std::vector<bool> listed(comments.size(), false);
    for (std::size_t comment = 0; comment < comments.size(); ++comment) {
        const auto parent = parent_of(comments, comment);
        if (parent && rows[*parent] == rows[comment]) continue;
        if (listed[comment]) continue;
        list_thread(view.row_comments[rows[comment]], comment, rows, replies, listed);
    }
    for (std::size_t comment = 0; comment < comments.size(); ++comment) {
        if (listed[comment]) continue;
        view.row_comments[rows[comment]].push_back(RowComment{comment, false});
        listed[comment] = true;
    }
}

}  // namespace

ComparisonView build_view_model(const DisplayDocument& preview, std::vector<PlacedComment> comments, bool all_notes) {
    ComparisonView view;
    StoryParagraphRows story_paragraph_rows;
    const std::vector<bool> commented = commented_stories(preview.stories.size(), comments);
    std::vector<bool> shown(preview.stories.size());
    // Sized up front: grown one row at a time, the rows (784 bytes each) were
    // moved into ever new buffers (about 0.7× the time; bench/NOTES.md, "View
    // rows sized up front").
    std::size_t rows = 0, shown_paragraphs = 0, paragraphs = 0;
    for (std::size_t story_index = 0; story_index < preview.stories.size(); ++story_index) {
        const Story& story = preview.stories[story_index];
        shown[story_index] = story_is_shown(story, commented[story_index], all_notes);
        for (const DisplayBlock& block : story.blocks) {
            const std::size_t count = block_paragraph_count(block);
            paragraphs += count;
            if (!shown[story_index]) continue;
            shown_paragraphs += count;
            rows += block.paragraph() ? 1 : block.table()->rows.size();
        }
        if (shown[story_index] && story.kind != StoryKind::Body) ++rows;
    }
    view.rows.reserve(rows);
    view.paragraph_rows.reserve(paragraphs);
    view.row_first_paragraph.reserve(rows);
    story_paragraph_rows.reserve(shown_paragraphs);
    std::unordered_set<std::size_t> carried_rows;
    for (std::size_t story_index = 0; story_index < preview.stories.size(); ++story_index) {
        const Story& story = preview.stories[story_index];
        if (shown[story_index])
            add_story_rows(view, story, story_index, story_paragraph_rows, carried_rows);
        else
            skip_story_rows(view, story);
    }
    number_changes(view, carried_rows);
    thread_comments(view, comments, comment_rows(view, comments, story_paragraph_rows));
    view.comments = std::move(comments);
    return view;
}

ComparisonView view_model_from(ComparisonView whole, const DisplayDocument& preview,
                               std::vector<PlacedComment> comments) {
    const std::vector<bool> commented = commented_stories(preview.stories.size(), comments);
    for (std::size_t story = 0; story < preview.stories.size(); ++story)
        if (story_is_shown(preview.stories[story], commented[story], false) !=
            story_is_shown(preview.stories[story], false, true))
            return build_view_model(preview, std::move(comments));
    if (!comments.empty()) {
        // Each paragraph of a shown story mapped to its row, as the rows were added.
        StoryParagraphRows story_paragraph_rows;
        std::size_t paragraph = 0;
        for (std::size_t story = 0; story < preview.stories.size(); ++story) {
            std::size_t count = 0;
            for (const DisplayBlock& block : preview.stories[story].blocks) count += block_paragraph_count(block);
            for (std::size_t p = 0; p < count && paragraph + p < whole.paragraph_rows.size(); ++p)
                if (const std::optional<ParagraphRow>& row = whole.paragraph_rows[paragraph + p])
                    story_paragraph_rows[{story, p}] = row->row;
            paragraph += count;
        }
        thread_comments(whole, comments, comment_rows(whole, comments, story_paragraph_rows));
    }
    whole.comments = std::move(comments);
    return whole;
}

}  // namespace vantorel
