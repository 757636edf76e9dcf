/*
 * Flattens a preview document into one list of rows (titles, paragraphs, table rows) and hangs the
 * changes and comments on those rows by index. build_view_model works in passes that depend on
 * their order: rows first, then the changes found in them, then the comments, which may add a last
 * title row. change_rows and change_parts grow together, one entry each per change. paragraph_rows
 * gets an entry for every paragraph of the preview, including those of stories that are not shown.
 */
#include "view/view.h"

#include <cassert>

namespace vantorel {

namespace {

bool block_carries_change(const PreviewBlock& block) {
    if (const PreviewParagraph* paragraph = block.paragraph()) return is_changed_paragraph(*paragraph);
    for (const PreviewRow& row : block.table()->rows)
        if (block_has_changes(row)) return true;
    return false;
}

std::size_t block_paragraph_count(const PreviewBlock& block) {
    if (block.paragraph()) return 1;
    std::size_t count = 0;
    for (const PreviewRow& row : block.table()->rows)
        for (const PreviewCell& cell : row.cells) count += cell_paragraph_count(cell);
    return count;
}

// Text changes win over formatting: the first marked run, then the paragraph mark, then
// formatting. RevisionMark::None inside the optional means that only formatting changed, while
// nullopt means no change at all, so callers must test the optional and not just the mark.
std::optional<RevisionMark> paragraph_change_kind(const PreviewParagraph& paragraph) {
    for (const PreviewRun& run : paragraph.runs)
        if (run.mark != RevisionMark::None) return run.mark;
    if (paragraph.mark != RevisionMark::None) return paragraph.mark;
    if (paragraph.properties_changed) return RevisionMark::None;
    for (const PreviewRun& run : paragraph.runs)
        if (run.formatting_changed) return RevisionMark::None;
    return std::nullopt;
}

// A row's own mark, else its cells in order: the cell's mark, else the
// cell's blocks in reading order. Tables nested in the cells are examined at
// their place, so that a row whose only change lies in a nested table still
// gets a kind for its change bar.
std::optional<RevisionMark> row_change_kind(const PreviewRow& row) {
    // A frame is a resumable position in one row. started and cell_checked make sure that the
    // row's and the cell's own marks are tested once, although the frame is visited again for each
    // block.
    struct Frame {
        const PreviewRow* row;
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
        const PreviewCell& cell = frame.row->cells[frame.cell];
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
        // The position moves on before any nested row is pushed, because push_back can move the
        // frames and leave the frame reference dangling. On return the outer row continues after
        // the nested table.
        const PreviewBlock& block = cell.blocks[frame.block++];
        if (const PreviewParagraph* paragraph = block.paragraph()) {
            if (auto kind = paragraph_change_kind(*paragraph)) return kind;
            continue;
        }
        const PreviewTable& table = *block.table();
        // Pushed in reverse so that the first nested row is on top of the stack and is examined
        // first.
        for (auto inner = table.rows.rbegin(); inner != table.rows.rend(); ++inner) stack.push_back({&*inner});
    }
    return std::nullopt;
}

}  // namespace

// Cells are visited in stack order, not reading order, which is enough for a count. Paragraphs of
// nested tables are included.
std::size_t cell_paragraph_count(const PreviewCell& cell) {
    std::size_t count = 0;
    std::vector<const PreviewCell*> pending{&cell};
    while (!pending.empty()) {
        const PreviewCell* current = pending.back();
        pending.pop_back();
        for (const PreviewBlock& block : current->blocks) {
            if (block.paragraph()) {
                ++count;
                continue;
            }
            for (const PreviewRow& row : block.table()->rows)
                for (const PreviewCell& inner : row.cells) pending.push_back(&inner);
        }
    }
    return count;
}

// The result has one entry per comment, in the same order. An entry is empty when the comment has
// no anchor or its anchored paragraph got no row, as in a story that is left out.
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

std::optional<RevisionMark> block_change_kind(const ViewRow& row) {
    if (const auto* paragraph = row.as_paragraph()) return paragraph_change_kind(paragraph->paragraph);
    if (const auto* table_row = row.as_table_row()) return row_change_kind(table_row->row);
    return std::nullopt;
}

ComparisonView build_view_model(const PreviewDocument& preview, std::vector<PlacedComment> comments) {
    ComparisonView view;
    StoryParagraphRows story_paragraph_rows;

    // A story that holds an anchored comment must be shown even when nothing in it changed.
    // Anchors naming a story beyond the list are ignored here and find no row later.
    std::vector<bool> commented_story(preview.stories.size(), false);
    for (const PlacedComment& comment : comments)
        if (comment.anchor && comment.anchor->story < commented_story.size()) commented_story[comment.anchor->story] = true;

    for (std::size_t s = 0; s < preview.stories.size(); ++s) {
        const Story& story = preview.stories[s];
        if (story.kind != StoryKind::Body) {
            bool shown = story.kind == StoryKind::Slide || commented_story[s];
            for (std::size_t b = 0; !shown && b < story.blocks.size(); ++b) shown = block_carries_change(story.blocks[b]);
            if (!shown) {
                // Paragraphs of a hidden story still take up empty entries, so that positions in
                // paragraph_rows keep counting through the whole preview.
                for (const PreviewBlock& block : story.blocks)
                    view.paragraph_rows.insert(view.paragraph_rows.end(), block_paragraph_count(block), std::nullopt);
                continue;
            }
            view.rows.push_back(ViewRow{ViewRow::Title{story.name}});
        }
        // Counts the paragraphs of this story alone, through table cells as well, and so matches
        // the paragraph number of a comment anchor.
        std::size_t p = 0;
        for (const PreviewBlock& block : story.blocks) {
            if (const PreviewParagraph* paragraph = block.paragraph()) {
                // Read before the row is pushed, this is the index the new row is about to get.
                const std::size_t r = view.rows.size();
                story_paragraph_rows[{s, p}] = r;
                view.row_first_paragraph[r] = view.paragraph_rows.size();
                view.paragraph_rows.push_back(ParagraphRow{r, 0});
                view.rows.push_back(ViewRow{ViewRow::Paragraph{*paragraph}});
                ++p;
                continue;
            }
            for (const PreviewRow& row : block.table()->rows) {
                const std::size_t r = view.rows.size();
                view.row_first_paragraph[r] = view.paragraph_rows.size();
                std::size_t n = 0;
                for (const PreviewCell& cell : row.cells) n += cell_paragraph_count(cell);
                // A row whose cells hold two paragraphs and one gives {r, 0}, {r, 1} and {r, 2},
                // and p advances by three.
                for (std::size_t k = 0; k < n; ++k) {
                    story_paragraph_rows[{s, p}] = r;
                    view.paragraph_rows.push_back(ParagraphRow{r, k});
                    ++p;
                }
                view.rows.push_back(ViewRow{ViewRow::TableRow{row}});
            }
        }
    }

    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        const ViewRow& row = view.rows[r];
        if (const auto* paragraph = row.as_paragraph()) {
            if (!is_changed_paragraph(paragraph->paragraph)) continue;
            std::vector<ChangePart> parts = changed_run_ranges(paragraph->paragraph);
            // Only two or more parts become separate changes. With one part or none, as may happen
            // when only formatting changed, the paragraph counts as a single change without a
            // part.
            if (parts.size() >= 2) {
                for (const ChangePart& part : parts) {
                    view.change_rows.push_back(r);
                    view.change_parts.emplace_back(part);
                }
            } else {
                view.change_rows.push_back(r);
                view.change_parts.emplace_back(std::nullopt);
            }
        } else if (const auto* table_row = row.as_table_row()) {
            if (!block_has_changes(table_row->row)) continue;
            view.change_rows.push_back(r);
            view.change_parts.emplace_back(std::nullopt);
        }
    }

    std::vector<std::optional<std::size_t>> comment_rows = match_comment_anchors(comments, story_paragraph_rows);
    // A reply moves to its parent's row when the parent has one. Rows are updated in list order,
    // so a chain of replies follows its first comment as long as parents stand before their
    // replies.
    for (std::size_t c = 0; c < comments.size(); ++c) {
        const auto parent = comments[c].reply_to;
        if (parent && *parent < comments.size() && comment_rows[*parent]) comment_rows[c] = comment_rows[*parent];
    }
    bool unplaced = false;
    for (const auto& row : comment_rows) unplaced = unplaced || !row;
    if (unplaced) {
        // The title goes in after every other row, so the row indexes stored so far stay valid.
        const std::size_t title = view.rows.size();
        view.rows.push_back(ViewRow{ViewRow::Title{std::string(comments_not_found_title)}});
        for (auto& row : comment_rows)
            if (!row) row = title;
    }

    // Replies of each comment in list order, for the depth-first threading.
    std::vector<std::vector<std::size_t>> replies(comments.size());
    for (std::size_t c = 0; c < comments.size(); ++c) {
        const auto parent = comments[c].reply_to;
        if (parent && *parent < comments.size() && *parent != c) replies[*parent].push_back(c);
    }
    std::vector<bool> listed(comments.size(), false);
    for (std::size_t c = 0; c < comments.size(); ++c) {
        assert(comment_rows[c] && "every comment has an item");
        const std::size_t row = *comment_rows[c];
        const auto parent = comments[c].reply_to;
        // A reply on its parent's row is reached through the parent below. One on a different row
        // starts a thread of its own there.
        if (parent && *parent < comments.size() && comment_rows[*parent] == row) continue;
        if (listed[c]) continue;
        auto& list = view.row_comments[row];
        list.push_back(RowComment{c, false});
        listed[c] = true;
        // Depth first without recursion: each frame is a comment and the
        // position of the next reply to look at.
        std::vector<std::pair<std::size_t, std::size_t>> stack{{c, 0}};
        while (!stack.empty()) {
            auto& [comment, next] = stack.back();
            if (next >= replies[comment].size()) {
                stack.pop_back();
                continue;
            }
            const std::size_t reply = replies[comment][next++];
            // The listed test also ends the walk if replies refer to each other in a circle.
            if (comment_rows[reply] != row || listed[reply]) continue;
            list.push_back(RowComment{reply, true});
            listed[reply] = true;
            // This may move the stack's elements, so comment and next must not be used after it.
            stack.emplace_back(reply, 0);
        }
    }
    // Picks up comments that no thread start leads to, such as 0 replying to 1 and 1 to 0, or a
    // comment replying to itself.
    for (std::size_t c = 0; c < comments.size(); ++c) {
        if (listed[c]) continue;
        view.row_comments[*comment_rows[c]].push_back(RowComment{c, false});
        listed[c] = true;
    }

    // Moved last, since the passes above still read the list; the RowComment indexes refer to it.
    view.comments = std::move(comments);
    return view;
}

}  // namespace vantorel
