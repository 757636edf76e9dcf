/*
 * Decides which changes of one redline preview also appear in a second comparison, and so count as
 * made without tracking. The two previews have one side in common: changed_paragraphs flattens
 * each into a list whose entries carry a position counted on that shared side, and build_index and
 * match_paragraphs pair entries by it. mark_untracked_changes then flags change numbers and listed
 * changes by comparing their words with those of the paired paragraphs. Entries and index point
 * into the previews, which must outlive them.
 */
#include "untracked/marks.h"

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/text.h"
#include "preview/reader.h"
#include "untracked/untracked.h"

namespace vantorel {

namespace {

bool exists_on(SharedSide side, RevisionMark mark) {
    return side == SharedSide::Original ? on_original_side(mark) : on_revised_side(mark);
}

bool has_changed_run(const PreviewParagraph& paragraph) {
    for (const PreviewRun& run : paragraph.runs)
        if (is_changed_run(run)) return true;
    return false;
}

// The listed-change kind a run shows; none for an unchanged run.
std::optional<ChangeKind> run_kind(const PreviewRun& run) {
    // The mark is tested before the formatting flag, so an inserted run whose formatting also
    // changed counts as an insertion only. Both halves of a move give the same kind.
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
std::vector<std::string> changed_pieces(const PreviewParagraph& paragraph, ChangeKind kind) {
    // Runs are joined before white space is collapsed, so a word split over two runs stays whole.
    // Deleted runs "pay" and " now", an unchanged run and a deleted "later" give the pieces "pay
    // now" and "later".
    std::vector<std::string> pieces;
    std::string current;
    bool open = false;
    for (const PreviewRun& run : paragraph.runs) {
        if (run_kind(run) == kind) {
            current += run.text;
            open = true;
        } else if (open) {
            pieces.push_back(collapse_whitespace(current));
            current.clear();
            open = false;
        }
    }
    // A stretch that reaches the end of the paragraph has no following run to close it.
    if (open) pieces.push_back(collapse_whitespace(current));
    return pieces;
}

// Containment either way is enough, since two comparisons may cut the same edit at different
// places. An empty piece matches nothing, while an empty text is found in any piece that is not
// empty.
bool overlaps(std::string_view piece, std::string_view text) {
    return !piece.empty() && (piece.find(text) != std::string_view::npos || text.find(piece) != std::string_view::npos);
}

bool any_overlaps(const std::vector<std::string>& pieces, std::string_view text) {
    for (const std::string& piece : pieces)
        if (overlaps(piece, text)) return true;
    return false;
}

bool any_properties_changed(const std::vector<const PreviewParagraph*>& paragraphs) {
    for (const PreviewParagraph* paragraph : paragraphs)
        if (paragraph->properties_changed) return true;
    return false;
}

bool any_mark_changed(const std::vector<const PreviewParagraph*>& paragraphs) {
    for (const PreviewParagraph* paragraph : paragraphs)
        if (paragraph->mark != RevisionMark::None) return true;
    return false;
}

// A repeated word counts once. Splitting at single spaces relies on collapse_whitespace having
// reduced longer gaps first.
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
void row_paragraphs(const PreviewRow& row, Visit visit) {
    // One cell still being read: its blocks, the index of the next one, and the mark that applies
    // to the paragraphs in it.
    struct Frame {
        const std::vector<PreviewBlock>* blocks;
        std::size_t next;
        RevisionMark holder;
    };
    std::vector<Frame> stack;
    auto push_row = [&](const PreviewRow& r, RevisionMark outer) {
        const RevisionMark row_holder = r.mark != RevisionMark::None ? r.mark : outer;
        // Pushed last to first, so that the first cell ends up on top of the stack and is read
        // first. A cell's own mark beats the row's, which beats the one handed in from outside.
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
        const PreviewBlock& block = (*frame.blocks)[frame.next++];
        // Copied out because push_row grows the stack, which may reallocate it and leave `frame`
        // dangling.
        const RevisionMark holder = frame.holder;
        if (const PreviewParagraph* paragraph = block.paragraph()) {
            visit(*paragraph, holder);
            continue;
        }
        const PreviewTable& table = *block.table();
        // The frame of the enclosing cell stays below the pushed ones with its index already
        // advanced, so reading resumes just after the nested table.
        for (auto inner = table.rows.rbegin(); inner != table.rows.rend(); ++inner) push_row(*inner, holder);
    }
}

using IndexKey = std::pair<StoryKey, std::size_t>;

// A changed paragraph without text on the shared side, kept with its text from the other side,
// which tells it from others at the same index.
struct UnsharedParagraph {
    const PreviewParagraph* paragraph;
    std::string text;
};

// The untracked comparison's changed paragraphs, by story and shared index.
struct MatchIndex {
    // One key can hold several paragraphs, as the shared index moves on only after a paragraph
    // that exists on the shared side.
    std::map<IndexKey, std::vector<const PreviewParagraph*>> with_shared_text;
    std::map<IndexKey, std::vector<UnsharedParagraph>> without_shared_text;
};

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

// With shared text the position alone decides. Without it, the first candidate of equal text is
// returned alone, and only when there is none are all candidates with similar words returned. An
// empty result means that the paragraph has no counterpart.
std::vector<const PreviewParagraph*> match_paragraphs(const ChangedParagraph& p, const MatchIndex& index,
                                                      SharedSide side) {
    if (!p.has_changes) return {};
    const IndexKey key{p.story, p.shared_index};
    if (p.shared_text) {
        auto found = index.with_shared_text.find(key);
        return found == index.with_shared_text.end() ? std::vector<const PreviewParagraph*>{} : found->second;
    }
    auto found = index.without_shared_text.find(key);
    if (found == index.without_shared_text.end()) return {};
    const std::string text = paragraph_side_text(*p.paragraph, side);
    for (const UnsharedParagraph& candidate : found->second)
        if (candidate.text == text) return {candidate.paragraph};
    std::vector<const PreviewParagraph*> similar;
    for (const UnsharedParagraph& candidate : found->second)
        if (similar_words(candidate.text, text)) similar.push_back(candidate.paragraph);
    return similar;
}

}  // namespace

std::size_t count_flags(const std::vector<bool>& flags) {
    std::size_t count = 0;
    for (bool flag : flags) count += flag ? 1 : 0;
    return count;
}

// Unchanged paragraphs are listed too, because they also move the shared index. If A and B exist
// on the shared side and X between them does not, their indexes are 0, 1 for X and 1 for B, so B
// keeps its index in a comparison that has no X.
std::vector<ChangedParagraph> changed_paragraphs(const PreviewDocument& preview, SharedSide side) {
    std::vector<ChangedParagraph> out;
    std::size_t counter = 0;
    std::map<std::pair<std::string, StoryKind>, std::size_t> seen;
    for (const Story& story : preview.stories) {
        // Stories of the same name and kind are told apart by occurrence: the first gets 0, the
        // second 1.
        const StoryKey key{story.name, story.kind, seen[{story.name, story.kind}]++};
        std::size_t shared_count = 0;
        // A mark of the row or cell around the paragraph stands for it; None when there is none.
        auto add = [&](const PreviewParagraph& paragraph, RevisionMark holder, bool counted, std::size_t first,
                       std::size_t changes) {
            ChangedParagraph entry;
            entry.counted = counted;
            entry.first_change = first;
            entry.story = key;
            entry.paragraph = &paragraph;
            entry.shared_index = shared_count;
            entry.changes = changes;
            const bool held = holder != RevisionMark::None;
            // A marked row or cell decides for the whole paragraph, whatever its runs say. A
            // paragraph without runs falls back on its own mark; otherwise one run present on the
            // shared side is enough.
            if (held) {
                entry.shared_text = exists_on(side, holder);
            } else if (paragraph.runs.empty()) {
                entry.shared_text = exists_on(side, paragraph.mark);
            } else {
                for (const PreviewRun& run : paragraph.runs)
                    if (exists_on(side, run.mark)) entry.shared_text = true;
            }
            entry.has_changes = held || paragraph.mark != RevisionMark::None || paragraph.properties_changed ||
                                has_changed_run(paragraph);
            // Advanced after the entry has taken its index, which is therefore the number of
            // shared paragraphs before it in the story.
            if (held ? exists_on(side, holder) : exists_on(side, paragraph.mark)) ++shared_count;
            out.push_back(entry);
        };
        for (const PreviewBlock& block : story.blocks) {
            if (const PreviewParagraph* paragraph = block.paragraph()) {
                if (is_changed_paragraph(*paragraph)) {
                    // Takes one number for each changed range, and one when there is no range.
                    // With the counter at 4 and three ranges, the paragraph holds 4, 5 and 6 and
                    // the next change starts at 7.
                    const std::size_t changes = std::max<std::size_t>(1, changed_run_ranges(*paragraph).size());
                    add(*paragraph, RevisionMark::None, true, counter, changes);
                    counter += changes;
                } else {
                    add(*paragraph, RevisionMark::None, false, 0, 1);
                }
                continue;
            }
            for (const PreviewRow& row : block.table()->rows) {
                // All paragraphs of a changed row, nested tables included, share its single
                // number, even those without a change of their own; has_changes tells these apart.
                const bool changed = block_has_changes(row);
                const std::size_t first = counter;
                if (changed) ++counter;
                row_paragraphs(row, [&](const PreviewParagraph& paragraph, RevisionMark holder) {
                    add(paragraph, holder, changed, changed ? first : 0, 1);
                });
            }
        }
    }
    return out;
}

std::string paragraph_side_text(const PreviewParagraph& paragraph, SharedSide side) {
    // The side that is not shared.
    return collapse_whitespace(
        side_text(paragraph, side == SharedSide::Revised ? TextSide::Original : TextSide::Revised));
}

// At least half of the distinct words of the text with fewer of them must occur in the other. "the
// quick fox" and "the slow fox ran" share 2 of 3, about 0.67, and are similar.
bool similar_words(std::string_view a, std::string_view b) {
    const std::set<std::string> first = word_set(a);
    const std::set<std::string> second = word_set(b);
    // Two texts without words are similar, one without words is not similar to one with words.
    // Returning here also keeps the divisor below above zero.
    if (first.empty() || second.empty()) return first.empty() && second.empty();
    std::size_t shared = 0;
    for (const std::string& word : first) shared += second.contains(word) ? 1 : 0;
    const float smaller = static_cast<float>(std::min(first.size(), second.size()));
    return static_cast<float>(shared) / smaller >= 0.5f;
}

// Tells whether a listed change shows up in the matched paragraphs. Without matches the answer is
// no; with them, a change that has no text to compare is accepted.
bool matches_any_paragraph(const RedlineChange& change, const PreviewParagraph& paragraph,
                           const std::vector<const PreviewParagraph*>& matches) {
    if (matches.empty()) return false;
    if (change.kind == ChangeKind::Formatting && any_properties_changed(matches)) return true;
    const std::string text = collapse_whitespace(change.text);
    if (text.empty()) return true;
    // A change whose text its own paragraph cannot place is taken as shown.
    if (!any_overlaps(changed_pieces(paragraph, change.kind), text)) return true;
    for (const PreviewParagraph* match : matches) {
        std::vector<std::string> pieces = changed_pieces(*match, change.kind);
        // Such a match was listed for its row, its cell or its properties, so no run carries the
        // change. Its whole text then stands as one piece, whatever the kind of the change.
        if (!has_changed_run(*match) && match->mark == RevisionMark::None) {
            std::string whole;
            for (const PreviewRun& run : match->runs) whole += run.text;
            pieces.push_back(collapse_whitespace(whole));
        }
        if (any_overlaps(pieces, text)) return true;
    }
    return false;
}

// Judges one changed range of a paragraph: properties and paragraph mark first, then the words of
// its changed runs, each against pieces of the same kind.
bool range_made_without_tracking(const PreviewParagraph& paragraph, const ChangePart& range,
                                 const std::vector<const PreviewParagraph*>& matches) {
    if (range.includes_properties && any_properties_changed(matches)) return true;
    if (range.includes_mark && any_mark_changed(matches)) return true;
    bool any_run = false;
    // The range is half open; capping its end keeps the index within the runs.
    const std::size_t end = std::min(range.end, paragraph.runs.size());
    for (std::size_t i = range.start; i < end; ++i) {
        const PreviewRun& run = paragraph.runs[i];
        const std::optional<ChangeKind> kind = run_kind(run);
        if (!kind) continue;
        const std::string text = collapse_whitespace(run.text);
        if (text.empty()) continue;
        any_run = true;
        for (const PreviewParagraph* match : matches)
            if (any_overlaps(changed_pieces(*match, *kind), text)) return true;
    }
    // There were words to compare and none was found, which outweighs the weaker tests below.
    if (any_run) return false;
    // Only blank changed runs are left here, with nothing to compare, so the range follows its
    // paragraph, which the caller has already matched.
    if (!range.includes_mark && !range.includes_properties) return true;
    // Accepts either sign for the other: a range with only a changed mark also passes when a match
    // has changed properties.
    return any_mark_changed(matches) || any_properties_changed(matches);
}

// A change gets no number when its id is on no paragraph or on one that takes no number. The side
// passed below has no effect, since only counted, first_change and changes are used and none of
// them depends on it.
std::vector<std::optional<std::size_t>> listed_change_numbers(const PreviewDocument& preview,
                                                              const std::vector<RedlineChange>& changes) {
    const std::vector<ChangedParagraph> paragraphs = changed_paragraphs(preview, SharedSide::Original);
    std::unordered_map<std::uint32_t, std::size_t> holder_of_id;
    // try_emplace keeps the first paragraph for an id that occurs on several.
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        for (std::uint32_t id : paragraphs[i].paragraph->revision_ids) holder_of_id.try_emplace(id, i);
    std::vector<std::optional<std::size_t>> numbers(changes.size());
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const RedlineChange& change = changes[c];
        auto found = holder_of_id.find(change.id);
        if (found == holder_of_id.end() || !paragraphs[found->second].counted) continue;
        const ChangedParagraph& holder = paragraphs[found->second];
        // Stands as the answer when no part below fits. With first_change 4, a fit in the third
        // part (k = 2) gives 6 instead.
        numbers[c] = holder.first_change;
        if (holder.changes == 1) continue;
        // One of several parts: the one whose changed words of the change's kind hold its text.
        const std::string text = collapse_whitespace(change.text);
        const std::vector<ChangePart> parts = changed_run_ranges(*holder.paragraph);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const ChangePart& part = parts[k];
            if (change.kind == ChangeKind::Formatting && part.includes_properties && text.empty()) {
                numbers[c] = holder.first_change + k;
                break;
            }
            std::string words;
            const std::size_t end = std::min(part.end, holder.paragraph->runs.size());
            for (std::size_t r = part.start; r < end; ++r)
                if (run_kind(holder.paragraph->runs[r]) == change.kind) words += holder.paragraph->runs[r].text;
            // An empty text fits the first part that has words of the change's kind.
            if (overlaps(collapse_whitespace(words), text)) {
                numbers[c] = holder.first_change + k;
                break;
            }
        }
    }
    return numbers;
}

// `changes` must belong to `preview`, as their ids are looked up on its paragraphs. The first pass
// matches paragraphs and flags numbers, the second reuses those matches for the listed changes.
UntrackedMarks mark_untracked_changes(const PreviewDocument& preview, const std::vector<RedlineChange>& changes,
                                      const PreviewDocument& other, SharedSide side) {
    const std::vector<ChangedParagraph> theirs = changed_paragraphs(other, side);
    const std::vector<ChangedParagraph> mine = changed_paragraphs(preview, side);
    const MatchIndex index = build_index(theirs, side);

    UntrackedMarks marks;
    // One flag for each change number, so the numbers given out by changed_paragraphs must follow
    // the order of changed_blocks. `flag` ignores a number past the end.
    marks.rows.assign(changed_blocks(preview.stories).size(), false);
    marks.changes.assign(changes.size(), false);
    auto flag = [&](std::size_t number) {
        if (number < marks.rows.size()) marks.rows[number] = true;
    };

    std::vector<std::vector<const PreviewParagraph*>> matched(mine.size());
    std::unordered_map<std::uint32_t, std::size_t> holder_of_id;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const ChangedParagraph& p = mine[i];
        matched[i] = match_paragraphs(p, index, side);
        for (std::uint32_t id : p.paragraph->revision_ids) holder_of_id.try_emplace(id, i);
        // Comes after the ids are recorded, so that a listed change can still be judged when its
        // paragraph takes no number.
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
        // The paragraph has a counterpart but no single range could be tied to it, so all its
        // numbers are flagged rather than none.
        if (!any)
            for (std::size_t k = 0; k < p.changes; ++k) flag(p.first_change + k);
    }
    // Reads the flags, so it has to come after the loop that sets them.
    marks.paragraphs = changed_block_count(preview.stories, marks.rows);
    for (std::size_t c = 0; c < changes.size(); ++c) {
        auto found = holder_of_id.find(changes[c].id);
        if (found == holder_of_id.end() || matched[found->second].empty()) continue;
        marks.changes[c] = matches_any_paragraph(changes[c], *mine[found->second].paragraph, matched[found->second]);
    }
    return marks;
}

Result<UntrackedFindings> compare_with_untracked(const Package& sent, const Package& received,
                                                 const PreviewDocument& preview,
                                                 const std::vector<RedlineChange>& changes,
                                                 const CompareOptions& options) {
    auto report = untracked_redline(sent, received, options);
    if (!report) return fail(std::move(report.error()));
    UntrackedFindings findings;
    // The two previews are aligned on their original side, so positions agree only if both were
    // made from the same original.
    findings.marks = mark_untracked_changes(preview, changes, report->preview, SharedSide::Original);
    findings.summary = std::move(report->summary);
    findings.tracked_by = std::move(report->tracked_by);
    findings.tracked_changes = report->tracked_changes;
    findings.our_open_changes = report->our_open_changes;
    findings.sides_uncertain = report->sides_uncertain;
    return findings;
}

}  // namespace vantorel
