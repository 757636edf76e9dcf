// Placing the Word comments of both documents of a comparison on the
// redline's paragraphs.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "document/comments/word_comments.h"
#include "document/display/reader.h"
#include "support/base/text_rules.h"

namespace vantorel {

bool in_original_text(RevisionMark mark) { return on_original_side(mark); }
bool in_revised_text(RevisionMark mark) { return on_revised_side(mark); }

namespace {

// Pushes exactly one entry per call, on the side or not, so that entries keep the numbering of
// paragraph_blocks and an anchor's paragraph number can index them. On-side paragraphs are joined
// into one side paragraph until one whose own mark passes the filter closes it.
void add_paragraph(const DisplayParagraph& paragraph, bool belongs, SideFilter filter, SideText& side) {
    if (!belongs) {
        side.entries.push_back(std::nullopt);
        return;
    }
    std::string added;
    for (const auto& run : paragraph.runs)
        if (filter(run.mark)) added += run.text;
    std::size_t index = side.entries.size();
    if (!side.building) {
        side.paragraphs.push_back({std::string(), index, !added.empty()});
        side.building = true;
    } else if (!side.paragraphs.back().has_text) {
        // Moves forward until a paragraph brings text on this side, so that an anchor does not
        // land on one that reads as empty there. On the original side, a side paragraph opened by
        // wholly inserted paragraph 3 and continued by plain paragraph 4 "Fee" gets the text "Fee"
        // and first_paragraph 4, while entries 3 and 4 both point to it.
        side.paragraphs.back().first_paragraph = index;
        side.paragraphs.back().has_text = !added.empty();
    }
    side.entries.push_back(side.paragraphs.size() - 1);
    side.paragraphs.back().text += added;
    if (filter(paragraph.mark)) side.building = false;
}

}  // namespace

// Clearing the flag is enough: the text is already stored, and the next on-side paragraph then
// opens a new side paragraph.
void finish_side_text(SideText& side) { side.building = false; }

void side_paragraphs(const std::vector<DisplayBlock>& blocks, bool belongs, SideFilter filter, SideText& side) {
    // An explicit stack of block lists, so that nested tables need no recursion.
    struct Frame {
        const std::vector<DisplayBlock>* blocks;
        std::size_t next;
        bool belongs;
    };
    std::vector<Frame> stack{{&blocks, 0, belongs}};
    // Cells still to walk for each table being walked, pushed in reverse.
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.blocks->size()) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before the block is handled, so once a table's cells have been
        // walked and popped, this list resumes at the block after the table.
        const DisplayBlock& block = (*frame.blocks)[frame.next++];
        bool list_belongs = frame.belongs;
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            add_paragraph(*paragraph, list_belongs, filter, side);
            continue;
        }
        const DisplayTable& table = *block.table();
        // Without this, a paragraph before the table whose mark is off the side would run on into
        // the first cell.
        finish_side_text(side);
        // The table's cells in reverse, so that the first cell is walked first.
        std::vector<Frame> cells;
        for (const auto& row : table.rows) {
            bool row_belongs = list_belongs && filter(row.mark);
            // A cell is on the side only if its list, its row and its own mark all are. Cells off
            // the side are walked too, because their paragraphs need empty entries to keep the
            // later numbers in step.
            for (const auto& cell : row.cells) cells.push_back({&cell.blocks, 0, row_belongs && filter(cell.mark)});
        }
        // Pushing can move the stack's storage, so the frame reference must not be used after
        // this.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) stack.push_back(*it);
    }
}

std::vector<SideText> story_side_texts(std::span<const Story> stories, SideFilter filter) {
    std::vector<SideText> sides;
    sides.reserve(stories.size());
    for (const auto& story : stories) {
        // Each story starts from an empty record, so an unfinished paragraph cannot run on into
        // the next story.
        SideText side;
        side_paragraphs(story.blocks, true, filter, side);
        finish_side_text(side);
        sides.push_back(std::move(side));
    }
    return sides;
}

std::vector<SideText> document_side_texts(const DisplayDocument& document) {
    return story_side_texts(document.stories, in_revised_text);
}

// Pairs by position when both sides have the same number of paragraphs. Otherwise only paragraphs
// with an equal match key compete, and the one nearest to the proportional position wins; with no
// equal key there is no match.
std::optional<std::size_t> match_side_paragraph(const SideText& document, std::size_t k, const SideText& redline) {
    std::size_t n = document.paragraphs.size();
    std::size_t m = redline.paragraphs.size();
    // Equal counts are taken as one to one without comparing the texts, so reworded paragraphs
    // still pair up. The range check comes later, so k must already be a valid index, as the
    // values stored in entries are.
    if (n == m) return k;
    if (k >= n) return std::nullopt;
    std::string key = paragraph_match_key(document.paragraphs[k].text);
    // Scales k to the length of the redline: paragraph 2 of 4 against a redline of 6 gives 2 * 6 /
    // 4 = 3.0. The checks above leave n at least 1, so the division is defined.
    double target = static_cast<double>(k) * static_cast<double>(m) / static_cast<double>(n);
    std::optional<std::size_t> best;
    double best_distance = 0;
    for (std::size_t j = 0; j < m; ++j) {
        if (paragraph_match_key(redline.paragraphs[j].text) != key) continue;
        double distance = std::fabs(static_cast<double>(j) - target);
        // The strict comparison keeps the earlier candidate on a tie: with target 3.0 and equal
        // keys at 2 and 4, paragraph 2 is chosen.
        if (!best || distance < best_distance) {
            best = j;
            best_distance = distance;
        }
    }
    return best;
}

namespace {

// The position stays empty for an id that was met only in an end anchor.
struct CommentRange {
    std::optional<PlacedAnchor> position;
    std::string text;
};

using RangeMap = std::unordered_map<std::string, CommentRange>;

// The commented words of every comment id met in the document's anchors,
// and the paragraph each range starts in.
RangeMap collect_ranges(const DisplayDocument& document) {
    RangeMap ranges;
    std::vector<std::string> open;  // ids whose range is open, each once
    auto open_it = [&](const std::string& id) { return std::find(open.begin(), open.end(), id); };
    auto append_open = [&](std::string_view text) {
        // Text goes to every open range, so overlapping comments each receive the words they
        // share.
        for (const auto& id : open) ranges[id].text += text;
    };

    std::vector<const DisplayParagraph*> paragraphs;
    for (std::size_t s = 0; s < document.stories.size(); ++s) {
        paragraphs.clear();
        paragraph_blocks(document.stories[s].blocks, paragraphs);
        for (std::size_t p = 0; p < paragraphs.size(); ++p) {
            const DisplayParagraph& paragraph = *paragraphs[p];
            const auto& anchors = paragraph.comment_anchors;
            // This index only moves forward, so the anchors must be in order of offset. Offsets
            // count through the text of all runs of the paragraph, removed ones included.
            std::size_t next_anchor = 0;
            auto handle = [&](const CommentAnchor& anchor) {
                CommentRange& range = ranges[anchor.comment_id];
                switch (anchor.kind) {
                case CommentAnchorKind::Start:
                    // A start overrides a position taken from an earlier reference mark, while a
                    // reference only fills in a missing one. A comment with just a reference mark
                    // thus has a place but no commented words.
                    range.position = PlacedAnchor{s, p};
                    if (open_it(anchor.comment_id) == open.end()) open.push_back(anchor.comment_id);
                    break;
                case CommentAnchorKind::End:
                    if (auto it = open_it(anchor.comment_id); it != open.end()) open.erase(it);
                    break;
                case CommentAnchorKind::Reference:
                    if (!range.position) range.position = PlacedAnchor{s, p};
                    break;
                }
            };
            std::size_t run_start = 0;
            for (const auto& run : paragraph.runs) {
                std::size_t run_end = run_start + run.text.size();
                std::size_t at = run_start;
                // Anchors are handled before any text at or after their offset.
                while (at < run_end) {
                    while (next_anchor < anchors.size() && anchors[next_anchor].offset <= at)
                        handle(anchors[next_anchor++]);
                    // The run is cut at the next anchor inside it. With runs "abc" and "defg" and
                    // a start at offset 5, the second run covers 3 to 7: "de" is added first, then
                    // the start is handled, and "fg" goes to the new range.
                    std::size_t cut = run_end;
                    if (next_anchor < anchors.size() && anchors[next_anchor].offset < cut)
                        cut = anchors[next_anchor].offset;
                    // Removed runs add nothing to the quote, but their length still counts, or the
                    // later anchors would be handled at the wrong place.
                    if (!is_removed(run.mark)) append_open(std::string_view(run.text).substr(at - run_start, cut - at));
                    at = cut;
                }
                run_start = run_end;
            }
            while (next_anchor < anchors.size()) handle(anchors[next_anchor++]);
            // Stands for the paragraph break, so that words of neighbouring paragraphs do not
            // fuse. It comes after the remaining anchors, so a range ending with the paragraph
            // does not get it.
            append_open(" ");
        }
        // A range that never ends stops with its story instead of taking in the text of the next
        // ones.
        open.clear();
    }
    return ranges;
}

}  // namespace

// Goes from the document paragraph where the range starts to its side paragraph, from there to the
// matching redline side paragraph, and on to that one's first_paragraph. A comment that fails at
// any step still gets a result without an anchor, because place_word_comments pairs results and
// comments by index.
std::vector<LocatedComment> locate_word_comments(std::span<const Story> redline_stories,
                                                 const CommentedDocument& document, SideFilter filter) {
    RangeMap ranges = collect_ranges(document.preview);

    std::vector<SideText> redline_sides = story_side_texts(redline_stories, filter);
    std::unordered_map<std::string_view, std::size_t> redline_by_name;
    // Stories are paired by name, so their order may differ between document and redline. The keys
    // are views of names held by redline_stories; if a name occurs twice, the last story wins.
    for (std::size_t i = 0; i < redline_stories.size(); ++i) redline_by_name[redline_stories[i].name] = i;

    // The filter parameter applies to the redline alone. The marks in the preview are the
    // document's own tracked changes, so the original document is read through the revised filter
    // too.
    std::vector<SideText> own_sides = document_side_texts(document.preview);

    std::vector<LocatedComment> located;
    located.reserve(document.comments.size());
    for (const auto& comment : document.comments) {
        LocatedComment result;
        auto range = ranges.find(comment.id);
        if (range != ranges.end()) {
            result.quote = collapse_whitespace(range->second.text);
            if (const auto& position = range->second.position) {
                const SideText& own = own_sides[position->story];
                auto redline_story = redline_by_name.find(document.preview.stories[position->story].name);
                if (position->paragraph < own.entries.size() && own.entries[position->paragraph] &&
                    redline_story != redline_by_name.end()) {
                    const SideText& redline = redline_sides[redline_story->second];
                    if (auto j = match_side_paragraph(own, *own.entries[position->paragraph], redline))
                        result.anchor = PlacedAnchor{redline_story->second, redline.paragraphs[*j].first_paragraph};
                }
            }
        }
        located.push_back(std::move(result));
    }
    return located;
}

namespace {

// Leaves reply_to unset, because the parent may not have an item yet; link_replies fills it in
// once the list is complete.
PlacedComment placed_from(const WordComment& comment, LocatedComment located, CommentVersion version) {
    PlacedComment item;
    item.anchor = located.anchor;
    item.author = comment.author;
    item.initials = comment.initials;
    item.text = comment.text;
    item.quote = std::move(located.quote);
    item.date = comment.date;
    item.done = comment.done;
    item.version = version;
    return item;
}

using Lookup = std::unordered_map<std::string, std::size_t>;

// Turns parent ids into list indexes. Ids count only within their own document, so each document
// comes with its own lookup.
void link_replies(std::span<const WordComment> comments, const Lookup& lookup, std::vector<PlacedComment>& items) {
    for (const auto& comment : comments) {
        if (!comment.parent) continue;
        auto own = lookup.find(comment.id);
        if (own == lookup.end()) continue;
        PlacedComment& item = items[own->second];
        // The revised comments are linked first, so a merged item keeps the revised document's
        // parent and the original's link only fills a gap.
        if (item.reply_to) continue;
        auto parent = lookup.find(*comment.parent);
        if (parent == lookup.end() || parent->second == own->second) continue;
        item.reply_to = parent->second;
    }
}

// Reply links read from a file can form a loop (a answers b, b answers a);
// whoever walks a thread up or down would never stop, so the link that
// closes each loop is dropped.
void break_reply_loops(std::vector<PlacedComment>& items) {
    enum : std::uint8_t { unseen, on_path, settled };
    std::vector<std::uint8_t> state(items.size(), unseen);
    std::vector<std::size_t> path;
    for (std::size_t start = 0; start < items.size(); ++start) {
        path.clear();
        std::size_t at = start;
        while (state[at] == unseen) {
            // Follows the links upward from each item not yet seen. Meeting a settled item ends
            // the walk, since its chain is known to end; meeting one on the current path means a
            // loop. With 0 answering 1 and 1 answering 0, the walk from 0 reaches 1, finds 0 on
            // the path and clears the link of 1, so 0 still answers 1.
            state[at] = on_path;
            path.push_back(at);
            if (!items[at].reply_to) break;
            std::size_t parent = *items[at].reply_to;
            if (state[parent] == on_path) {
                items[at].reply_to.reset();
                break;
            }
            at = parent;
        }
        for (std::size_t i : path) state[i] = settled;
    }
}

}  // namespace

std::vector<PlacedComment> place_word_comments(const DisplayDocument& redline, const CommentedDocument& original,
                                               const CommentedDocument& revised) {
    std::vector<LocatedComment> original_located = locate_word_comments(redline.stories, original, in_original_text);
    std::vector<LocatedComment> revised_located = locate_word_comments(redline.stories, revised, in_revised_text);

    std::vector<PlacedComment> items;
    items.reserve(revised.comments.size() + original.comments.size());
    Lookup revised_lookup;
    for (std::size_t i = 0; i < revised.comments.size(); ++i) {
        // Item i is revised comment i here, which lets the merge below use a revised index as an
        // item index.
        revised_lookup[revised.comments[i].id] = items.size();
        items.push_back(placed_from(revised.comments[i], std::move(revised_located[i]), CommentVersion::Revised));
    }
    std::vector<bool> matched(items.size(), false);

    Lookup original_lookup;
    for (std::size_t i = 0; i < original.comments.size(); ++i) {
        const WordComment& comment = original.comments[i];
        std::optional<std::size_t> same;
        for (std::size_t r = 0; r < revised.comments.size(); ++r) {
            const WordComment& other = revised.comments[r];
            if (other.author == comment.author && other.date == comment.date && other.text == comment.text) {
                same = r;
                break;
            }
        }
        // Revised items are the first ones, in revised order.
        if (same && !matched[*same]) {
            matched[*same] = true;
            PlacedComment& item = items[*same];
            item.version = CommentVersion::Both;
            // Anchor and quote are taken over together, so the quote shown belongs to the document
            // that supplied the place. Otherwise the revised document's quote stays.
            if (!item.anchor) {
                item.anchor = original_located[i].anchor;
                item.quote = std::move(original_located[i].quote);
            }
            // Points the original's id at the merged item, so original replies to this comment
            // attach there.
            original_lookup[comment.id] = *same;
        } else {
            original_lookup[comment.id] = items.size();
            items.push_back(placed_from(comment, std::move(original_located[i]), CommentVersion::Original));
        }
    }

    link_replies(revised.comments, revised_lookup, items);
    link_replies(original.comments, original_lookup, items);
    break_reply_loops(items);
    return items;
}

Result<std::vector<PlacedComment>> compared_word_comments(const DisplayDocument& redline, const Package& original,
                                                          const Package& revised) {
    auto original_comments = read_word_comments(original);
    if (!original_comments) return std::unexpected(std::move(original_comments.error()));
    auto revised_comments = read_word_comments(revised);
    if (!revised_comments) return std::unexpected(std::move(revised_comments.error()));
    // Returns before the previews are read, so without comments an unreadable preview cannot cause
    // an error here.
    if (original_comments->empty() && revised_comments->empty()) return std::vector<PlacedComment>();

    auto original_preview = read_preview(original);
    if (!original_preview) return std::unexpected(std::move(original_preview.error()));
    auto revised_preview = read_preview(revised);
    if (!revised_preview) return std::unexpected(std::move(revised_preview.error()));

    // The records only refer to the previews and comments, which live in this function until the
    // call returns.
    return place_word_comments(redline, {*original_preview, *original_comments}, {*revised_preview, *revised_comments});
}

std::string_view comment_version_label(CommentVersion version) {
    switch (version) {
    case CommentVersion::Original: return "Original";
    case CommentVersion::Revised: return "Revised";
    case CommentVersion::Both: return "Both versions";
    }
    // Reached only by a value outside the three enumerators, which the fixed underlying type can
    // hold.
    return "Revised";
}

}  // namespace vantorel
