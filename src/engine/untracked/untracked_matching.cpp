/*
 * Sets the changes of a shown redline beside those of a second comparison, the one that leaves
 * only untracked edits, and flags the changes both have. changed_paragraphs flattens each display
 * document into paragraphs with a change number and a shared index, which counts the earlier
 * paragraphs of the story whose marks stand on the side the two comparisons have in common. That
 * index pairs paragraphs across the documents; text decides for paragraphs absent from the common
 * side and for the parts within one paragraph. complete_listed_changes uses the same numbers to
 * fold, reword and add listed changes. The numbers have to follow the order of changed_blocks, and
 * both documents must stay in place while pointers into them are held.
 */
#include "engine/untracked/untracked_matching.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "document/view/change_text.h"
#include "engine/untracked/untracked.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// The text of a listed change of a paragraph mark alone (mark_change_text).
bool reads_as_mark_change(std::string_view text) {
    // These wordings have to stay in step with those mark_change_text builds, or a listed mark
    // change is no longer recognised. The leading digit keeps ordinary words out: "3 empty
    // paragraphs inserted" passes, "the empty paragraphs below" does not.
    return text == kParagraphMarkText || text == "Paragraph split" || text == "Paragraphs joined" ||
           text.starts_with("Section break ") || text.starts_with("Empty paragraph ") ||
           (text.find(" empty paragraphs ") != std::string_view::npos && !text.empty() && text.front() >= '0' &&
            text.front() <= '9');
}

// Whether something with this mark is present on the side the two comparisons have in common. Both
// the shared index and shared_text rest on this answer.
bool exists_on(SharedSide side, RevisionMark mark) {
    return side == SharedSide::Original ? on_original_side(mark) : on_revised_side(mark);
}

bool has_changed_run(const DisplayParagraph& paragraph) {
    for (const DisplayRun& run : paragraph.runs)
        if (is_changed_run(run)) return true;
    return false;
}

// The listed-change kind a run shows; none for an unchanged run.
std::optional<ChangeKind> run_kind(const DisplayRun& run) {
    // The mark wins over formatting: an inserted run whose formatting also changed counts as an
    // insertion alone. Both ends of a move give the same kind.
    switch (run.mark) {
    case RevisionMark::Inserted: return ChangeKind::Insertion;
    case RevisionMark::Deleted: return ChangeKind::Deletion;
    case RevisionMark::MovedFrom:
    case RevisionMark::MovedTo: return ChangeKind::Move;
    case RevisionMark::None: break;
    }
    if (run.formatting_changed) return ChangeKind::Formatting;
    return std::nullopt;
}

// Each maximal stretch of consecutive runs of the kind, its text collapsed.
std::vector<std::string> changed_pieces(const DisplayParagraph& paragraph, ChangeKind kind) {
    // Runs are joined before the whitespace is collapsed, so a word split over two runs stays
    // whole. For insertions, the runs inserted "ab", inserted "c", unchanged "d", inserted "e"
    // give "abc" and "e". A run of another kind ends a stretch just as an unchanged one does.
    std::vector<std::string> pieces;
    std::string current;
    bool open = false;
    for (const DisplayRun& run : paragraph.runs) {
        if (run_kind(run) == kind) {
            current += run.text;
            open = true;
        } else if (open) {
            pieces.push_back(collapse_whitespace(current));
            current.clear();
            open = false;
        }
    }
    // A stretch that reaches the end of the paragraph has no later run to close it.
    if (open) pieces.push_back(collapse_whitespace(current));
    return pieces;
}

// Containment counts in either direction because the two comparisons may cut the same change into
// longer or shorter runs. An empty piece is refused, since it would be found in every text; an
// empty text, on the other hand, overlaps any piece that has words.
bool overlaps(std::string_view piece, std::string_view text) {
    return !piece.empty() && (piece.find(text) != std::string_view::npos || text.find(piece) != std::string_view::npos);
}

bool any_overlaps(const std::vector<std::string>& pieces, std::string_view text) {
    for (const std::string& piece : pieces)
        if (overlaps(piece, text)) return true;
    return false;
}

bool any_properties_changed(const std::vector<const DisplayParagraph*>& paragraphs) {
    for (const DisplayParagraph* paragraph : paragraphs)
        if (paragraph->properties_changed) return true;
    return false;
}

bool any_mark_changed(const std::vector<const DisplayParagraph*>& paragraphs) {
    for (const DisplayParagraph* paragraph : paragraphs)
        if (paragraph->mark != RevisionMark::None) return true;
    return false;
}

// Distinct words with their case kept. The split is at single spaces, which is why the text is
// collapsed first: "the cat the" gives "cat" and "the".
std::set<std::string> word_set(std::string_view text) {
    std::set<std::string> words;
    const std::string collapsed = collapse_whitespace(text);
    std::size_t start = 0;
    while (start < collapsed.size()) {
        std::size_t end = collapsed.find(' ', start);
        if (end == std::string::npos) end = collapsed.size();
        words.emplace(collapsed.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Walks the paragraphs of a table row in reading order, each with the mark
// of the innermost marked cell or row around it. Iterative for nested tables.
template <typename Visit>
void row_paragraphs(const DisplayRow& row, Visit visit) {
    // One cell still being read: its blocks, the next one to visit, and the mark that holds for
    // its paragraphs unless a nested row or cell has its own.
    struct Frame {
        const std::vector<DisplayBlock>* blocks;
        std::size_t next;
        RevisionMark holder;
    };
    std::vector<Frame> stack;
    auto push_row = [&](const DisplayRow& r, RevisionMark outer) {
        // The nearest mark wins: a deleted cell in an inserted row hands its paragraphs Deleted,
        // an unmarked cell there hands them Inserted, and a nested table starts from the mark of
        // the cell it sits in.
        const RevisionMark row_holder = r.mark != RevisionMark::None ? r.mark : outer;
        // Pushed last cell first, so that the first cell ends on top of the stack and is read
        // first.
        for (auto cell = r.cells.rbegin(); cell != r.cells.rend(); ++cell)
            stack.push_back({&cell->blocks, 0, cell->mark != RevisionMark::None ? cell->mark : row_holder});
    };
    push_row(row, RevisionMark::None);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.blocks->size()) {
            stack.pop_back();
            continue;
        }
        const DisplayBlock& block = (*frame.blocks)[frame.next++];
        // Copied out because push_row below may grow the stack and move its frames, after which
        // the frame reference must not be used. The step to the next block is likewise already
        // taken; the block itself lives in the document and stays put.
        const RevisionMark holder = frame.holder;
        if (const DisplayParagraph* paragraph = block.paragraph()) {
            visit(*paragraph, holder);
            continue;
        }
        const DisplayTable& table = *block.table();
        // The rows go on in reverse for the same reason as the cells. The nested table is read to
        // its end before the outer cell goes on with its next block.
        for (auto inner = table.rows.rbegin(); inner != table.rows.rend(); ++inner) push_row(*inner, holder);
    }
}

// Unlike run_kind this always has an answer: no mark falls back to Formatting.
ChangeKind mark_kind(RevisionMark mark) {
    switch (mark) {
    case RevisionMark::Inserted: return ChangeKind::Insertion;
    case RevisionMark::Deleted: return ChangeKind::Deletion;
    case RevisionMark::MovedFrom:
    case RevisionMark::MovedTo: return ChangeKind::Move;
    case RevisionMark::None: break;
    }
    return ChangeKind::Formatting;
}

// What one numbered change of a paragraph covers: its runs, and its
// paragraph's mark and property changes when they belong to it.
struct ChangeScope {
    // Run indexes, with end one past the last run; equal values mean that no run belongs to the
    // change.
    std::size_t start = 0;
    std::size_t end = 0;
    bool mark = false;
    bool properties = false;
};

ChangeScope scope_of(const DisplayParagraph& paragraph, const std::optional<ChangePart>& part) {
    // Without a part the change is the whole paragraph. With one, the run range is cut to the runs
    // that exist, and the mark or the properties count only if the part claims them and the
    // paragraph really changed them.
    if (!part) return {0, paragraph.runs.size(), paragraph.mark != RevisionMark::None, paragraph.properties_changed};
    return {std::min(part->start, paragraph.runs.size()), std::min(part->end, paragraph.runs.size()),
            part->includes_mark && paragraph.mark != RevisionMark::None,
            part->includes_properties && paragraph.properties_changed};
}

// The first changed run decides for a mixed scope: unchanged, deleted, inserted gives Deletion.
// Callers also use the empty answer as the test that no run in the scope changed.
std::optional<ChangeKind> first_run_kind(const DisplayParagraph& paragraph, const ChangeScope& scope) {
    for (std::size_t i = scope.start; i < scope.end; ++i)
        if (std::optional<ChangeKind> kind = run_kind(paragraph.runs[i])) return kind;
    return std::nullopt;
}

// Only the paragraph mark changed within the scope.
bool mark_only(const DisplayParagraph& paragraph, const ChangeScope& scope) {
    return scope.mark && !scope.properties && !first_run_kind(paragraph, scope);
}

// The scope holds only the paragraph's property change, and the paragraph
// was replaced whole: every run of text inserted or deleted, some of each.
// Its properties change with the replacement, which says as much.
bool properties_of_replacement(const DisplayParagraph& paragraph, const ChangeScope& scope) {
    // A scope with a changed mark or changed words has something of its own to say and is not
    // passed over as part of the replacement.
    if (!scope.properties || scope.mark || first_run_kind(paragraph, scope)) return false;
    bool inserted = false;
    bool deleted = false;
    // The whole paragraph is read, not the scope, because the replaced words lie in its other
    // parts. One unchanged or moved run with text is enough to answer no, and so is text that was
    // only inserted or only deleted.
    for (const DisplayRun& run : paragraph.runs) {
        if (run.text.empty()) continue;
        if (run.mark == RevisionMark::Inserted) {
            inserted = true;
        } else if (run.mark == RevisionMark::Deleted) {
            deleted = true;
        } else {
            return false;
        }
    }
    return inserted && deleted;
}

// Everything changed within the scope is the copy a moved paragraph left;
// the properties of a paragraph whose text all moved away go with it.
bool moved_from_only(const DisplayParagraph& paragraph, const ChangeScope& scope) {
    // A mark that was inserted or deleted in its own right is not part of the move.
    if (scope.mark && paragraph.mark != RevisionMark::MovedFrom) return false;
    if (scope.properties && !std::ranges::all_of(paragraph.runs, [](const DisplayRun& run) {
            return run.mark == RevisionMark::MovedFrom || run.text.empty();
        }))
        return false;
    // Something must really have moved: a moved mark is enough by itself, otherwise a moved run
    // has to turn up below. A scope without either answers no.
    bool any = scope.mark;
    for (std::size_t i = scope.start; i < scope.end; ++i) {
        const DisplayRun& run = paragraph.runs[i];
        if (!is_changed_run(run)) continue;
        // A moved run whose formatting also changed carries a second change, so the scope is more
        // than the copy left behind.
        if (run.mark != RevisionMark::MovedFrom || run.formatting_changed) return false;
        any = true;
    }
    return any;
}

// The row moved away whole: what it held is moved from, the row itself
// (the place it left) marked deleted or not at all.
bool row_moved_from_only(const DisplayRow& row) {
    // Two flags are needed: a deleted row whose paragraphs hold no move meets nothing that clears
    // the second, and only the first keeps it from being taken for a row that moved away.
    bool any = false;
    bool only = true;
    row_paragraphs(row, [&](const DisplayParagraph& paragraph, RevisionMark holder) {
        if (holder != RevisionMark::None && holder != RevisionMark::Deleted) only = false;
        if (!is_changed_paragraph(paragraph)) return;
        if (moved_from_only(paragraph, scope_of(paragraph, std::nullopt)))
            any = true;
        else
            only = false;
    });
    return any && only;
}

// The row was moved whole (what it holds moved to it, the row itself marked
// inserted or not at all), or inserted or deleted whole: the kind of the one
// change it is.
std::optional<ChangeKind> whole_row_kind(const DisplayRow& row) {
    bool moved = false;
    bool whole = true;
    row_paragraphs(row, [&](const DisplayParagraph& paragraph, RevisionMark holder) {
        // One paragraph under another mark, or with changed properties, means the row did more
        // than move.
        if ((holder != RevisionMark::None && holder != RevisionMark::Inserted) || paragraph.properties_changed)
            whole = false;
        for (const DisplayRun& run : paragraph.runs) {
            // Every run with visible text must have moved here with its formatting untouched.
            // Unchanged runs of blanks alone are let through.
            if (run.mark == RevisionMark::MovedTo && !run.formatting_changed)
                moved = true;
            else if (is_changed_run(run) || !collapse_whitespace(run.text).empty())
                whole = false;
        }
    });
    // The move is tested before the row's own mark, because a row that moved here may be marked
    // inserted and would otherwise read as a plain insertion.
    if (moved && whole) return ChangeKind::Move;
    if (row.mark == RevisionMark::Inserted) return ChangeKind::Insertion;
    if (row.mark == RevisionMark::Deleted) return ChangeKind::Deletion;
    return std::nullopt;
}

// The kind a numbered change shows that the writer listed nothing for: that
// of its first changed run, else of its mark, for a row of its row's or
// cell's mark or first changed paragraph mark inside.
ChangeKind unlisted_change_kind(const BlockChange& change) {
    if (const DisplayParagraph* paragraph = change.target.paragraph()) {
        // The scope keeps a part of a long paragraph from taking its kind from a changed run in
        // another part.
        const ChangeScope scope = scope_of(*paragraph, change.part);
        if (std::optional<ChangeKind> kind = first_run_kind(*paragraph, scope)) return *kind;
        return scope.mark ? mark_kind(paragraph->mark) : ChangeKind::Formatting;
    }
    const DisplayRow& row = *change.target.row();
    if (row.mark != RevisionMark::None) return mark_kind(row.mark);
    for (const DisplayCell& cell : row.cells) {
        if (cell.mark != RevisionMark::None) return mark_kind(cell.mark);
        for (const DisplayBlock& block : cell.blocks)
            if (const DisplayParagraph* paragraph = block.paragraph();
                paragraph && paragraph->mark != RevisionMark::None)
                return mark_kind(paragraph->mark);
    }
    return ChangeKind::Formatting;
}

// The ids come in reading order, for a row across its cells and nested tables; the first one
// becomes the id of an added change.
std::vector<std::uint32_t> block_revision_ids(const ChangeTarget& target) {
    if (const DisplayParagraph* paragraph = target.paragraph()) return paragraph->revision_ids;
    std::vector<std::uint32_t> ids;
    row_paragraphs(*target.row(), [&](const DisplayParagraph& paragraph, RevisionMark) {
        ids.insert(ids.end(), paragraph.revision_ids.begin(), paragraph.revision_ids.end());
    });
    return ids;
}

using IndexKey = std::pair<StoryKey, std::size_t>;

// The paragraph is borrowed from the display document. Its text on the side not in common is
// worked out once here, as several paragraphs may be tried against it.
struct UnsharedParagraph {
    const DisplayParagraph* paragraph;
    std::string text;
};

// The untracked comparison's changed paragraphs, by story and shared index.
struct MatchIndex {
    // One key can hold several paragraphs. With the original side in common, unchanged text before
    // an inserted mark and the paragraph after it both get index 0, since the inserted mark does
    // not advance the count.
    std::map<IndexKey, std::vector<const DisplayParagraph*>> with_shared_text;
    std::map<IndexKey, std::vector<UnsharedParagraph>> without_shared_text;
};

// Unchanged paragraphs are left out, so finding a key at all already means that something there
// was changed without tracking.
MatchIndex build_index(const std::vector<ChangedParagraph>& paragraphs, SharedSide side) {
    MatchIndex index;
    for (const ChangedParagraph& p : paragraphs) {
        if (!p.has_changes) continue;
        IndexKey key{p.story, p.shared_index};
        if (p.shared_text)
            index.with_shared_text[key].push_back(p.paragraph);
        else
            index.without_shared_text[key].push_back({p.paragraph, paragraph_side_text(*p.paragraph, side)});
    }
    return index;
}

// A paragraph on the common side is paired by position alone, since that side reads the same in
// both comparisons; its changed words may differ. One that is not on it can only be found among
// the others standing at the same index, by its text.
std::vector<const DisplayParagraph*> match_paragraphs(const ChangedParagraph& p, const MatchIndex& index,
                                                      SharedSide side) {
    if (!p.has_changes) return {};
    const IndexKey key{p.story, p.shared_index};
    if (p.shared_text) {
        auto found = index.with_shared_text.find(key);
        return found == index.with_shared_text.end() ? std::vector<const DisplayParagraph*>{} : found->second;
    }
    auto found = index.without_shared_text.find(key);
    if (found == index.without_shared_text.end()) return {};
    const std::string text = paragraph_side_text(*p.paragraph, side);
    // An exact match settles it and is returned alone, so that a merely similar neighbour cannot
    // add its changes.
    for (const UnsharedParagraph& candidate : found->second)
        if (candidate.text == text) return {candidate.paragraph};
    // Without an exact match all the similar ones are kept, since a tracked change to a paragraph
    // added without tracking makes its text differ between the two.
    std::vector<const DisplayParagraph*> similar;
    for (const UnsharedParagraph& candidate : found->second)
        if (similar_words(candidate.text, text)) similar.push_back(candidate.paragraph);
    return similar;
}

}  // namespace

// True when a listed text describes a change instead of quoting changed words. "[a] [b]" passes;
// "[a] b", an unclosed bracket and an empty text do not.
bool names_the_change(std::string_view text) {
    if (reads_as_mark_change(text) || text == "Empty row inserted" || text == "Empty row deleted") return true;
    // Object names alone, each in brackets.
    std::size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        if (text[at] != '[') return false;
        const std::size_t close = text.find(']', at);
        if (close == std::string_view::npos) return false;
        at = close + 1;
        any = true;
    }
    return any;
}

std::size_t count_flags(const std::vector<bool>& flags) {
    std::size_t count = 0;
    for (bool flag : flags) count += flag ? 1 : 0;
    return count;
}

// Gives an entry for every paragraph, changed or not, those in table rows included, because the
// unchanged ones also advance the shared index. The change numbers run on through all stories, and
// the side has no effect on them.
std::vector<ChangedParagraph> changed_paragraphs(const DisplayDocument& preview, SharedSide side) {
    std::vector<ChangedParagraph> out;
    std::size_t counter = 0;
    // Tells stories with the same name and kind apart by their order of appearance: the first gets
    // 0, the second 1.
    std::map<std::pair<std::string, StoryKind>, std::size_t> seen;
    for (const Story& story : preview.stories) {
        const StoryKey key{story.name, story.kind, seen[{story.name, story.kind}]++};
        // The index starts again in each story, so an added paragraph in one story cannot shift
        // the pairing in the next.
        std::size_t shared_count = 0;
        // A mark of the row or cell around the paragraph stands for it; None when there is none.
        auto add = [&](const DisplayParagraph& paragraph, RevisionMark holder, bool counted, std::size_t first,
                       std::size_t changes) {
            ChangedParagraph entry;
            entry.counted = counted;
            entry.first_change = first;
            entry.story = key;
            entry.paragraph = &paragraph;
            // Taken before this paragraph is counted, so it is the number of paragraphs before it
            // on the common side.
            entry.shared_index = shared_count;
            entry.changes = changes;
            const bool held = holder != RevisionMark::None;
            // A marked row or cell decides for all it holds, whatever the runs say. A paragraph
            // without runs has only its mark to go by; otherwise one run on the common side is
            // enough.
            if (held) {
                entry.shared_text = exists_on(side, holder);
            } else if (paragraph.runs.empty()) {
                entry.shared_text = exists_on(side, paragraph.mark);
            } else {
                for (const DisplayRun& run : paragraph.runs)
                    if (exists_on(side, run.mark)) entry.shared_text = true;
            }
            // A paragraph in a marked row or cell counts as changed even when nothing in it is
            // marked; otherwise the text of an inserted row would never be matched.
            entry.has_changes = held || paragraph.mark != RevisionMark::None || paragraph.properties_changed ||
                                has_changed_run(paragraph);
            // The mark advances the index, not the text: a paragraph with an inserted mark and the
            // one after it get the same index when the original side is in common.
            if (held ? exists_on(side, holder) : exists_on(side, paragraph.mark)) ++shared_count;
            out.push_back(entry);
        };
        const std::vector<MarkCarry> carried = carried_marks(story);
        for (std::size_t b = 0; b < story.blocks.size(); ++b) {
            const DisplayBlock& block = story.blocks[b];
            if (const DisplayParagraph* paragraph = block.paragraph()) {
                // A paragraph whose mark is carried by a neighbour's change gets no number of its
                // own, yet is still added so that the index and its revision ids are not lost.
                if (is_changed_paragraph(*paragraph) && carried[b] == MarkCarry::None) {
                    // A changed paragraph takes one number for each of its parts and at least one.
                    // With the counter at 4 and three parts it holds 4, 5 and 6, and the next
                    // change is 7.
                    const std::size_t changes = std::max<std::size_t>(1, changed_run_ranges(*paragraph).size());
                    add(*paragraph, RevisionMark::None, true, counter, changes);
                    counter += changes;
                } else {
                    add(*paragraph, RevisionMark::None, false, 0, 1);
                }
                continue;
            }
            for (const DisplayRow& row : block.table()->rows) {
                // A changed row is one change however much it holds, so all its paragraphs share
                // one number, nested ones included.
                const bool changed = block_has_changes(row);
                const std::size_t first = counter;
                if (changed) ++counter;
                row_paragraphs(row, [&](const DisplayParagraph& paragraph, RevisionMark holder) {
                    add(paragraph, holder, changed, changed ? first : 0, 1);
                });
            }
        }
    }
    return out;
}

// With the original side in common this is the revised reading, and the other way round. It is the
// side on which two comparisons can differ, and the one where a paragraph missing from the common
// side has its words.
std::string paragraph_side_text(const DisplayParagraph& paragraph, SharedSide side) {
    // The side that is not shared.
    return collapse_whitespace(
        side_text(paragraph, side == SharedSide::Revised ? TextSide::Original : TextSide::Revised));
}

// The shared words are measured against the smaller set, so a short text inside a long one still
// matches. "the fee is due" and "the fee was paid today" share 2 words of the smaller 4, which is
// 0.5 and just enough. Two empty texts are similar; one empty text is similar to nothing else.
bool similar_words(std::string_view a, std::string_view b) {
    const std::set<std::string> first = word_set(a);
    const std::set<std::string> second = word_set(b);
    if (first.empty() || second.empty()) return first.empty() && second.empty();
    std::size_t shared = 0;
    for (const std::string& word : first) shared += second.contains(word) ? 1 : 0;
    const float smaller = static_cast<float>(std::min(first.size(), second.size()));
    return static_cast<float>(shared) / smaller >= 0.5f;
}

bool matches_any_paragraph(const RedlineChange& change, const DisplayParagraph& paragraph,
                           const std::vector<const DisplayParagraph*>& matches) {
    if (matches.empty()) return false;
    // A property change may have no changed words to compare, so a changed property in any matched
    // paragraph is enough.
    if (change.kind == ChangeKind::Formatting && any_properties_changed(matches)) return true;
    const std::string text = collapse_whitespace(change.text);
    // With nothing to compare, the pairing of the paragraphs decides by itself.
    if (text.empty()) return true;
    // A change whose text its own paragraph cannot place is taken as shown.
    if (!any_overlaps(changed_pieces(paragraph, change.kind), text)) return true;
    for (const DisplayParagraph* match : matches) {
        std::vector<std::string> pieces = changed_pieces(*match, change.kind);
        // Such a paragraph counts as changed only through its row or cell or its properties. It
        // has no changed pieces to offer, so its whole text stands in for them.
        if (!has_changed_run(*match) && match->mark == RevisionMark::None) {
            std::string whole;
            for (const DisplayRun& run : match->runs) whole += run.text;
            pieces.push_back(collapse_whitespace(whole));
        }
        if (any_overlaps(pieces, text)) return true;
    }
    return false;
}

// Answers for one part of a paragraph, where matches_any_paragraph answers for a listed change.
// The mark and the properties are tried first, then each changed run with text against the pieces
// of its own kind.
bool range_made_without_tracking(const DisplayParagraph& paragraph, const ChangePart& range,
                                 const std::vector<const DisplayParagraph*>& matches) {
    if (range.includes_properties && any_properties_changed(matches)) return true;
    if (range.includes_mark && any_mark_changed(matches)) return true;
    bool any_run = false;
    const std::size_t end = std::min(range.end, paragraph.runs.size());
    for (std::size_t i = range.start; i < end; ++i) {
        const DisplayRun& run = paragraph.runs[i];
        const std::optional<ChangeKind> kind = run_kind(run);
        if (!kind) continue;
        const std::string text = collapse_whitespace(run.text);
        // Runs of blanks prove nothing either way, and do not count as words that went unmatched.
        if (text.empty()) continue;
        any_run = true;
        for (const DisplayParagraph* match : matches)
            if (any_overlaps(changed_pieces(*match, *kind), text)) return true;
    }
    // The part has words to compare and none were found in the matched paragraphs, so the change
    // was tracked.
    if (any_run) return false;
    // A part with neither words, mark nor properties to compare is taken as made without tracking,
    // because its paragraph was matched.
    if (!range.includes_mark && !range.includes_properties) return true;
    // For a part without words, either kind of change to the paragraph will do: a changed mark
    // here also matches changed properties there.
    return any_mark_changed(matches) || any_properties_changed(matches);
}

std::vector<std::optional<std::size_t>> listed_change_numbers(const DisplayDocument& preview,
                                                              const std::vector<RedlineChange>& changes) {
    // Only the change numbers are used here, and they do not depend on the side, so either side
    // would do.
    const std::vector<ChangedParagraph> paragraphs = changed_paragraphs(preview, SharedSide::Original);
    std::unordered_map<std::uint32_t, std::size_t> holder_of_id;
    // The first paragraph in reading order keeps an id that occurs more than once.
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        for (std::uint32_t id : paragraphs[i].paragraph->revision_ids) holder_of_id.try_emplace(id, i);
    std::vector<std::optional<std::size_t>> numbers(changes.size());
    // The paragraphs whose property change was found: the writer lists it
    // before the changes of the paragraph's runs, with the text the
    // paragraph reads after the change.
    std::vector<bool> properties_found(paragraphs.size(), false);
    // The parts of each paragraph, found once: found again for each of its
    // listed changes, they took 2 of the 4.8 seconds of a paragraph of
    // 200,000 words with 10,000 changes.
    std::vector<std::optional<std::vector<ChangePart>>> parts_of(paragraphs.size());
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const RedlineChange& change = changes[c];
        auto found = holder_of_id.find(change.id);
        // A change whose id no paragraph has, or whose paragraph has no number, stays without one.
        if (found == holder_of_id.end() || !paragraphs[found->second].counted) continue;
        const ChangedParagraph& holder = paragraphs[found->second];
        // The first part is the fallback: a listed change that none of the parts below can place
        // keeps this number.
        numbers[c] = holder.first_change;
        if (holder.changes == 1) continue;
        // One of several parts: the one whose changed words of the change's kind hold its text.
        const std::string text = collapse_whitespace(change.text);
        std::optional<std::vector<ChangePart>>& found_parts = parts_of[found->second];
        if (!found_parts) found_parts = changed_run_ranges(*holder.paragraph);
        const std::vector<ChangePart>& parts = *found_parts;
        // Only one listed change for each paragraph can be its property change. Once that is
        // found, a later formatting change is placed by the words of its runs.
        const bool property_change =
            change.kind == ChangeKind::Formatting && !properties_found[found->second] &&
            holder.paragraph->properties_changed &&
            (text.empty() || text == paragraph_side_text(*holder.paragraph, SharedSide::Original));
        // The first part that fits wins. With a first change of 4, text found in the third part
        // gives number 6.
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const ChangePart& part = parts[k];
            // A paragraph mark's own change (complete_listed_changes).
            if (reads_as_mark_change(text) && part.includes_mark) {
                numbers[c] = holder.first_change + k;
                break;
            }
            if (property_change && part.includes_properties) {
                numbers[c] = holder.first_change + k;
                properties_found[found->second] = true;
                break;
            }
            std::string words;
            const std::size_t end = std::min(part.end, holder.paragraph->runs.size());
            for (std::size_t r = part.start; r < end; ++r)
                if (run_kind(holder.paragraph->runs[r]) == change.kind) words += holder.paragraph->runs[r].text;
            // The part's words of this kind are joined without regard to what stands between them.
            // An empty text fits the first part that has such words.
            if (overlaps(collapse_whitespace(words), text)) {
                numbers[c] = holder.first_change + k;
                break;
            }
        }
    }
    return numbers;
}

namespace {

// Also true of a paragraph with no runs at all. A run holding one blank counts as text here.
bool paragraph_without_text(const DisplayParagraph& paragraph) {
    return std::ranges::all_of(paragraph.runs, [](const DisplayRun& run) { return run.text.empty(); });
}

// What a change of a paragraph mark alone reads as (blocks: a story's or a
// cell's, null for a table): an empty paragraph (or section break)
// inserted or deleted, with the empty paragraphs after it carried with it
// ("3 empty paragraphs inserted"), or for a paragraph with text a split (a
// mark inserted) or a join (deleted).
std::string mark_change_text(std::span<const DisplayParagraph* const> blocks, std::size_t at) {
    const DisplayParagraph& paragraph = *blocks[at];
    // Two words cover all marks: one present only on the revised side reads as inserted, whatever
    // is left as deleted.
    const bool inserted = on_revised_side(paragraph.mark) && !on_original_side(paragraph.mark);
    const std::string_view done = inserted ? "inserted" : "deleted";
    if (!paragraph_without_text(paragraph)) {
        // An empty last paragraph added or taken away: the story keeps its
        // final mark, and the mark before it is the change.
        const DisplayParagraph* last = at + 2 == blocks.size() ? blocks[at + 1] : nullptr;
        // The last paragraph must itself be unchanged; otherwise it has a change of its own to
        // tell, and this mark is an ordinary split or join.
        if (last && paragraph_without_text(*last) && !is_changed_paragraph(*last))
            return fmt::format("Empty paragraph {}", done);
        return inserted ? "Paragraph split" : "Paragraphs joined";
    }
    // Checked before counting, so a section break is never folded into a number of empty
    // paragraphs.
    if (paragraph.ends_section) return fmt::format("Section break {}", done);
    // The count includes this paragraph: an inserted one followed by two empty inserted ones
    // carried with it reads "3 empty paragraphs inserted". The first block not carried ends it.
    std::size_t count = 1;
    const std::vector<MarkCarry> carried = carried_marks(blocks);
    for (std::size_t k = at + 1; k < blocks.size() && carried[k] == MarkCarry::WithPrevious; ++k)
        if (blocks[k] && paragraph_without_text(*blocks[k]) && blocks[k]->mark == paragraph.mark) ++count;
    if (count == 1) return fmt::format("Empty paragraph {}", done);
    return fmt::format("{} empty paragraphs {}", count, done);
}

// A table leaves a null in its place, so that indexes here stay those of the blocks; callers have
// to test for it.
std::vector<const DisplayParagraph*> block_paragraphs(const std::vector<DisplayBlock>& blocks) {
    std::vector<const DisplayParagraph*> paragraphs;
    paragraphs.reserve(blocks.size());
    for (const DisplayBlock& block : blocks) paragraphs.push_back(block.paragraph());
    return paragraphs;
}

// The paragraph is found by its address, so it must be the very object in the story. One inside a
// table, or a copy, is not found and gets the general mark text.
std::string mark_change_text(const Story& story, const DisplayParagraph& paragraph) {
    const std::vector<const DisplayParagraph*> blocks = block_paragraphs(story.blocks);
    const auto at = static_cast<std::size_t>(std::ranges::find(blocks, &paragraph) - blocks.begin());
    return at < blocks.size() ? mark_change_text(blocks, at) : std::string(kParagraphMarkText);
}

// What a changed row that is not inserted, deleted or moved whole lists
// where the writer listed nothing: the changed words of its paragraphs, or
// the changes of their marks, in order; never the words of its cells that
// stayed.
std::string changed_row_text(const DisplayRow& row) {
    std::string text;
    const auto add = [&](std::string piece) {
        if (piece.empty()) return;
        if (!text.empty()) text += ' ';
        text += piece;
    };
    for (const DisplayCell& cell : row.cells) {
        const std::vector<const DisplayParagraph*> blocks = block_paragraphs(cell.blocks);
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const DisplayParagraph* paragraph = blocks[k];
            if (!paragraph || !is_changed_paragraph(*paragraph)) continue;
            std::string words;
            for (const DisplayRun& run : paragraph->runs)
                if (is_changed_run(run)) words += run.text;
            words = collapse_whitespace(words);
            // The mark speaks only where no changed words do. The position passed on is that of
            // the block in its cell, which mark_change_text needs to look at what follows.
            if (words.empty() && paragraph->mark != RevisionMark::None) words = mark_change_text(blocks, k);
            add(std::move(words));
        }
    }
    return text;
}

// A row whose cells hold nothing a reader sees: "Empty row inserted".
std::optional<std::string> empty_row_text(const DisplayRow& row, ChangeKind kind) {
    // Only inserted and deleted rows have a wording for being empty; a moved or reformatted row
    // gets none even when it shows nothing.
    if (!collapse_whitespace(change_text_with_tab(ChangeTarget{&row})).empty()) return std::nullopt;
    if (kind == ChangeKind::Insertion) return "Empty row inserted";
    if (kind == ChangeKind::Deletion) return "Empty row deleted";
    return std::nullopt;
}

}  // namespace

// Pairs the numbered changes with the listed ones, then folds several entries for one whole row
// into one, and adds an entry for a numbered change that has none unless another change already
// tells it.
void complete_listed_changes(RedlineSummary& summary, const DisplayDocument& redline) {
    const std::vector<BlockChange> blocks = changed_blocks(redline.stories);
    const std::vector<std::optional<std::size_t>> numbers = listed_change_numbers(redline, summary.changes);
    // Per numbered change: its listed changes, in listed order.
    std::vector<std::vector<std::size_t>> held(blocks.size());
    // A listed change without a number belongs to no block and is kept as it is.
    for (std::size_t c = 0; c < numbers.size(); ++c)
        if (numbers[c] && *numbers[c] < held.size()) held[*numbers[c]].push_back(c);

    // Removals and additions are only noted during the walk. The positions held above refer to the
    // list as it came, and changing it now would shift them.
    std::vector<bool> dropped(summary.changes.size(), false);
    std::vector<std::pair<std::size_t, RedlineChange>> added;  // listed position to go before, change
    std::size_t next = 0;  // past the last listed change of the numbered changes so far
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        const BlockChange& change = blocks[n];
        if (!held[n].empty()) {
            // Never moves back, even when the changes are listed in another order than they are
            // numbered, so an added change goes after everything listed for the changes before it.
            next = std::max(next, held[n].back() + 1);
            const DisplayRow* row = change.target.row();
            const std::optional<ChangeKind> whole = row ? whole_row_kind(*row) : std::nullopt;
            const bool one_kind = std::all_of(held[n].begin(), held[n].end(),
                                              [&](std::size_t c) { return summary.changes[c].kind == whole; });
            // An inserted row of three cells listed as three insertions becomes one: the first
            // takes the text of the whole row and the other two are dropped. One entry of another
            // kind keeps them all, since it tells something more.
            if (whole && one_kind && held[n].size() > 1) {
                RedlineChange& first = summary.changes[held[n].front()];
                first.text = change_text(change);
                for (std::size_t k = 1; k < held[n].size(); ++k) dropped[held[n][k]] = true;
            }
            if (whole)
                for (std::size_t c : held[n])
                    if (std::optional<std::string> empty = empty_row_text(*row, summary.changes[c].kind))
                        summary.changes[c].text = std::move(*empty);
            // The marks of a changed row's cells that no listed change holds
            // and no change beside them carries are changes of their own.
            if (row && !whole) {
                // Where each revision of the row stands (its cell and
                // paragraph): an added change goes before the listed ones
                // that come after it in the row.
                std::map<std::uint32_t, std::pair<std::size_t, std::size_t>> place_of_id;
                for (std::size_t c = 0; c < row->cells.size(); ++c)
                    for (std::size_t k = 0; k < row->cells[c].blocks.size(); ++k)
                        if (const DisplayParagraph* paragraph = row->cells[c].blocks[k].paragraph())
                            for (std::uint32_t id : paragraph->revision_ids) place_of_id.try_emplace(id, c, k);
                std::set<std::uint32_t> listed_ids;
                for (std::size_t c : held[n]) listed_ids.insert(summary.changes[c].id);
                for (std::size_t c = 0; c < row->cells.size(); ++c) {
                    const std::vector<const DisplayParagraph*> cell_blocks = block_paragraphs(row->cells[c].blocks);
                    const std::vector<MarkCarry> carried = carried_marks(cell_blocks);
                    for (std::size_t k = 0; k < cell_blocks.size(); ++k) {
                        const DisplayParagraph* paragraph = cell_blocks[k];
                        // Passed over are the marks something else already tells: those carried by
                        // a neighbour, those of paragraphs with changed words or properties, and
                        // those whose id is listed. A paragraph without an id is passed over too,
                        // as the new entry takes its first one.
                        if (!paragraph || paragraph->mark == RevisionMark::None || carried[k] != MarkCarry::None ||
                            first_run_kind(*paragraph, scope_of(*paragraph, std::nullopt)) ||
                            paragraph->properties_changed || paragraph->revision_ids.empty() ||
                            std::ranges::any_of(paragraph->revision_ids,
                                                [&](std::uint32_t id) { return listed_ids.contains(id); }))
                            continue;
                        // After the row's last listed change, unless one stands later in the row.
                        // Cell comes before paragraph in the comparison: a mark at cell 0,
                        // paragraph 2 goes before a listed change at cell 1, paragraph 0.
                        std::size_t position = next;
                        for (std::size_t listed : held[n]) {
                            const auto found = place_of_id.find(summary.changes[listed].id);
                            if (found != place_of_id.end() && found->second > std::pair{c, k}) {
                                position = listed;
                                break;
                            }
                        }
                        added.emplace_back(
                            position, RedlineChange{mark_change_text(cell_blocks, k), paragraph->revision_ids.front(),
                                                    mark_kind(paragraph->mark)});
                    }
                }
            }
            continue;
        }
        // A companion is a change that another entry already tells; it gets none of its own, so
        // that one edit is not listed twice.
        bool companion = false;
        bool only_mark = false;
        if (const DisplayParagraph* paragraph = change.target.paragraph()) {
            const ChangeScope scope = scope_of(*paragraph, change.part);
            only_mark = mark_only(*paragraph, scope);
            // Changed words of a paragraph whose other part lists them: the
            // writer listed every changed run, only not where this reads them.
            bool listed_nearby = false;
            if (change.part && first_run_kind(*paragraph, scope)) {
                // The part's own index leads back to the paragraph's first number: change 6 with
                // index 2 of 3 parts makes the parts 4 to 6. An entry held by any of them is
                // enough.
                const std::size_t first = n - change.part->index;
                for (std::size_t k = first; k < first + change.part->count && k < held.size(); ++k)
                    listed_nearby = listed_nearby || !held[k].empty();
            }
            companion =
                moved_from_only(*paragraph, scope) || listed_nearby || properties_of_replacement(*paragraph, scope);
        } else {
            companion = row_moved_from_only(*change.target.row());
        }
        if (companion) continue;
        const ChangeKind kind = unlisted_change_kind(change);
        const DisplayParagraph* paragraph = change.target.paragraph();
        std::string text;
        const DisplayRow* row = change.target.row();
        // A mark change is worded by what it did, a partly changed row by its changed words alone,
        // and anything else by its own text. A paragraph without text goes by its mark even when
        // other things about it changed.
        if (only_mark || (paragraph && paragraph_without_text(*paragraph) && paragraph->mark != RevisionMark::None))
            text = mark_change_text(redline.stories[change.story], *paragraph);
        else if (row && !whole_row_kind(*row))
            text = changed_row_text(*row);
        else
            text = collapse_whitespace(change_text(change));
        // An added entry never has an empty text: a row tries the wording for empty rows, and the
        // general mark text is the last resort.
        if (text.empty() && change.target.row()) text = empty_row_text(*change.target.row(), kind).value_or("");
        if (text.empty()) text = kParagraphMarkText;
        const std::vector<std::uint32_t> ids = block_revision_ids(change.target);
        // The id is 0 when the block has no revision id.
        added.emplace_back(next, RedlineChange{std::move(text), ids.empty() ? 0 : ids.front(), kind});
    }
    // Nothing to add or drop leaves the order and totals as they are. Texts reworded above were
    // changed in place and affect neither.
    if (added.empty() && std::none_of(dropped.begin(), dropped.end(), [](bool d) { return d; })) return;
    // Marks of a row can be noted with an earlier position than changes added before them. The
    // sort is stable so that additions for the same position keep their document order.
    std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RedlineChange> changes = std::move(summary.changes);
    summary.changes.clear();
    // The totals start from zero because each kept and added change is recorded again below.
    summary.insertions = summary.deletions = summary.formatting_changes = summary.moves = 0;
    std::size_t a = 0;
    // Runs one step past the end, for additions that follow the last listed change. Additions go
    // in before their position even when the change listed there is dropped.
    for (std::size_t i = 0; i <= changes.size(); ++i) {
        for (; a < added.size() && added[a].first == i; ++a) record_change(summary, std::move(added[a].second));
        if (i < changes.size() && !dropped[i]) record_change(summary, std::move(changes[i]));
    }
}

// The two documents must have the given side in common, as the pairing by index rests on it. The
// flags come out twice: by change number for what is shown, and by position for what is listed.
UntrackedMarks mark_untracked_changes(const DisplayDocument& preview, const std::vector<RedlineChange>& changes,
                                      const DisplayDocument& other, SharedSide side) {
    const std::vector<ChangedParagraph> theirs = changed_paragraphs(other, side);
    const std::vector<ChangedParagraph> mine = changed_paragraphs(preview, side);
    const MatchIndex index = build_index(theirs, side);

    UntrackedMarks marks;
    marks.rows.assign(changed_blocks(preview.stories).size(), false);
    marks.changes.assign(changes.size(), false);
    auto flag = [&](std::size_t number) {
        if (number < marks.rows.size()) marks.rows[number] = true;
    };

    // Kept for each paragraph because the listed changes are judged afterwards, by the paragraph
    // that holds their id.
    std::vector<std::vector<const DisplayParagraph*>> matched(mine.size());
    std::unordered_map<std::uint32_t, std::size_t> holder_of_id;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const ChangedParagraph& p = mine[i];
        matched[i] = match_paragraphs(p, index, side);
        for (std::uint32_t id : p.paragraph->revision_ids) holder_of_id.try_emplace(id, i);
        // A paragraph without a number flags nothing itself, but its matches stay on record for
        // the listed changes that point to it.
        if (!p.counted || matched[i].empty()) continue;
        if (p.changes == 1) {
            flag(p.first_change);
            continue;
        }
        const std::vector<ChangePart> ranges = changed_run_ranges(*p.paragraph);
        bool any = false;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            if (range_made_without_tracking(*p.paragraph, ranges[k], matched[i])) {
                flag(p.first_change + k);
                any = true;
            }
        }
        // The paragraph was matched but no part could be singled out, so all its parts are
        // flagged; an untracked change is shown too widely and not lost.
        if (!any)
            for (std::size_t k = 0; k < p.changes; ++k) flag(p.first_change + k);
    }
    marks.paragraphs = changed_block_count(preview.stories, marks.rows);
    for (std::size_t c = 0; c < changes.size(); ++c) {
        auto found = holder_of_id.find(changes[c].id);
        // A listed change whose id is unknown here, or whose paragraph has no counterpart in the
        // other comparison, stays unflagged.
        if (found == holder_of_id.end() || matched[found->second].empty()) continue;
        marks.changes[c] = matches_any_paragraph(changes[c], *mine[found->second].paragraph, matched[found->second]);
    }
    return marks;
}

// An error of the check is returned before anything is marked. The original side is the one in
// common because the check's redline starts from the sent draft, so the preview passed in has to
// start from it as well.
Result<UntrackedFindings> compare_with_untracked(const Package& sent, const Package& received,
                                                 const DisplayDocument& preview,
                                                 const std::vector<RedlineChange>& changes,
                                                 const CompareOptions& options) {
    VANTOREL_ASSIGN_OR_RETURN(auto report, untracked_redline(sent, received, options));
    UntrackedFindings findings;
    findings.marks = mark_untracked_changes(preview, changes, report.preview, SharedSide::Original);
    findings.summary = std::move(report.summary);
    findings.tracked_by = std::move(report.tracked_by);
    findings.tracked_changes = report.tracked_changes;
    findings.our_open_changes = report.our_open_changes;
    findings.sides_uncertain = report.sides_uncertain;
    return findings;
}

}  // namespace vantorel
