/*
 * Places the open comments of an earlier version into the later version's comment file, working
 * from one redline that holds both versions. carry_open_comments selects the comments, derives the
 * original side, the revised side and the display paragraphs from that redline, and asks
 * place_on_later for a new anchor and state per comment. One paragraph index is used for all three
 * lists, so they must run in parallel. Offsets come in two kinds: those of one side's text, used
 * by anchors, and those of the full text with both sides' words, used by the run intervals; mixing
 * them up would shift the anchors.
 */
#include "outputs/comment_carry/carry.h"

#include <algorithm>
#include <set>
#include <vector>

#include "records/comment_store/anchoring.h"
#include "records/comment_store/store.h"
#include "support/base/content_hash.h"

namespace vantorel {

namespace {

// The half-open byte range [start, end) of one display run within the paragraph's full text.
struct RunInterval {
    std::size_t start = 0;
    std::size_t end = 0;
    bool changed = false;
    RevisionMark mark = RevisionMark::None;
};

// The ranges follow each other without gaps: runs of 3 and 2 bytes give [0, 3) and [3, 5). A run
// with only its formatting changed counts as changed although its mark stays None.
std::vector<RunInterval> run_intervals(const DisplayParagraph& paragraph) {
    std::vector<RunInterval> intervals;
    std::size_t at = 0;
    for (const DisplayRun& run : paragraph.runs) {
        intervals.push_back(
            {at, at + run.text.size(), run.mark != RevisionMark::None || run.formatting_changed, run.mark});
        at += run.text.size();
    }
    return intervals;
}

// A range must truly overlap a changed run, while an empty range (p == v) also counts when it
// stands at the run's edge. With a changed run [3, 5), the range [0, 3) is untouched, [0, 4) is
// touched, and the point 3 is touched.
bool touches_change(const std::vector<RunInterval>& runs, std::size_t p, std::size_t v) {
    for (const RunInterval& run : runs) {
        if (!run.changed) continue;
        if (p < v ? run.start < v && run.end > p : run.start <= p && p <= run.end) return true;
    }
    return false;
}

// Words that left one place and arrived whole at another keep their state:
// the runs they stand in were not inserted, deleted or moved away.
bool untouched_where_found(const std::vector<RunInterval>& runs, std::size_t p, std::size_t v) {
    for (const RunInterval& run : runs) {
        if (!(run.start < v && run.end > p)) continue;
        // Other marks and mere formatting changes pass, since the words themselves still arrived
        // whole.
        if (run.mark == RevisionMark::Inserted || run.mark == RevisionMark::Deleted ||
            run.mark == RevisionMark::MovedFrom)
            return false;
    }
    return true;
}

// Widens [p, v) over the changed runs it touches or borders, until it stops growing.
void grow_over_changes(const std::vector<RunInterval>& runs, std::size_t& p, std::size_t& v) {
    // One pass is not enough, because a widened edge can border a run already looked at. With
    // changed runs [2, 4) and [4, 7) and the range [5, 6), the first pass gives [4, 7), the second
    // reaches back to [2, 7), and the third finds nothing more.
    for (bool grown = true; grown;) {
        grown = false;
        for (const RunInterval& run : runs) {
            if (!run.changed) continue;
            // The test against run.start, like the one against run.end below, ignores a run that
            // would not move the edge; without it an empty changed run at the edge would keep the
            // loop going forever.
            if (((run.start < p && run.end > p) || run.end == p) && run.start != p) {
                p = run.start;
                grown = true;
            }
            if ((run.start == v || (run.start < v && run.end > v)) && run.end != v) {
                v = run.end;
                grown = true;
            }
        }
    }
}

struct NewPlace {
    TextAnchor anchor;
    CarriedState state = CarriedState::Changed;
};

// Tries the outcomes from best to worst: words no change touches, words found whole in another
// paragraph, what remains of the changed words in their own paragraph, and last a neighbouring
// paragraph when their own is gone.
NewPlace place_on_later(const TextComment& comment, const CommentParagraphs& original, const CommentParagraphs& revised,
                        const std::vector<const DisplayParagraph*>& paragraphs) {
    const AnchorMatch found = locate_anchor(original, comment.anchor);
    // A comment that cannot be located keeps its old anchor and is reported as changed, so it is
    // still carried.
    if (!found.found || found.paragraph >= paragraphs.size()) return {comment.anchor, CarriedState::Changed};
    const std::size_t i = found.paragraph;
    // Moves from the original side's offsets to full text offsets, the only ones that compare with
    // the run intervals.
    auto [p, v] = full_text_range(original.paragraphs[i], found.start, found.end);
    const std::vector<RunInterval> runs = run_intervals(*paragraphs[i]);

    if (!touches_change(runs, p, v)) {
        const CommentParagraph& later = revised.paragraphs[i];
        return {make_anchor(revised, i, side_text_offset(later, p), side_text_offset(later, v)),
                CarriedState::NotChanged};
    }

    // Without a quote there are no words to look for elsewhere.
    if (!comment.anchor.quote.empty()) {
        const AnchorMatch moved = locate_anchor(revised, comment.anchor);
        if (moved.found && moved.paragraph != i && moved.paragraph < paragraphs.size()) {
            const auto [before, after] =
                context_agreement(revised.paragraphs[moved.paragraph].text, moved.start, moved.end, comment.anchor);
            const auto [p2, v2] = full_text_range(revised.paragraphs[moved.paragraph], moved.start, moved.end);
            // The whole stored context has to agree, so that a common phrase repeated elsewhere is
            // not taken for the moved words: with a prefix and a suffix of 10 characters each,
            // before + after must be 20.
            if (untouched_where_found(run_intervals(*paragraphs[moved.paragraph]), p2, v2) &&
                before + after == character_count(comment.anchor.prefix) + character_count(comment.anchor.suffix))
                return {make_anchor(revised, moved.paragraph, moved.start, moved.end), CarriedState::NotChanged};
        }
    }

    // Widening takes in the replacement beside deleted words. If "thirty" at [0, 6) is deleted and
    // "sixty" at [6, 11) inserted, a comment on "thirty" grows to [0, 11) and lands on "sixty" as
    // changed. With nothing inserted, r equals f and the state is deleted.
    grow_over_changes(runs, p, v);
    if (revised.paragraphs[i].side_index) {
        const CommentParagraph& later = revised.paragraphs[i];
        const std::size_t r = later.runs.empty() ? 0 : side_text_offset(later, p);
        const std::size_t f = later.runs.empty() ? 0 : side_text_offset(later, v);
        return {make_anchor(revised, i, r, f), r < f ? CarriedState::Changed : CarriedState::Deleted};
    }
    // The paragraph is gone: the comment waits at the start of the next one
    // that remains, else of the nearest earlier one.
    std::optional<std::size_t> nearest;
    for (std::size_t k = i + 1; k < revised.paragraphs.size() && !nearest; ++k)
        if (revised.paragraphs[k].side_index) nearest = k;
    // Counts down from i - 1 to 0 without wrapping the unsigned index; for i = 0 the body does not
    // run.
    for (std::size_t k = i; k-- > 0 && !nearest;)
        if (revised.paragraphs[k].side_index) nearest = k;
    if (nearest) return {make_anchor(revised, *nearest, 0, 0), CarriedState::Deleted};
    // No paragraph remains on the revised side, so only the clause is kept to tell where the
    // comment stood.
    TextAnchor empty;
    empty.clause = comment.anchor.clause;
    return {std::move(empty), CarriedState::Deleted};
}

}  // namespace

std::string content_hash_text(std::string_view bytes) { return content_hash(bytes); }

CarryReport carry_open_comments(const CommentFile& earlier, std::string_view earlier_hash,
                                std::string_view earlier_name, CommentFile& later, const DisplayDocument& redline) {
    CarryReport report;
    std::set<std::string, std::less<>> later_uids;
    for (const TextComment& comment : later.comments) later_uids.insert(comment.uid);
    // The pointers refer into the earlier file, which stays unchanged while the later file's list
    // grows.
    std::vector<const TextComment*> to_carry;
    for (const TextComment& comment : earlier.comments)
        if (!comment.resolved && !later_uids.contains(comment.uid)) to_carry.push_back(&comment);
    if (to_carry.empty()) return report;

    const CommentParagraphs original = comment_paragraphs(redline, CommentSide::Original);
    const CommentParagraphs revised = comment_paragraphs(redline, CommentSide::Revised);
    const std::vector<const DisplayParagraph*> paragraphs = preview_paragraphs(redline);

    for (const TextComment* comment : to_carry) {
        NewPlace place = place_on_later(*comment, original, revised, paragraphs);
        TextComment carried;
        // The id is new within the later file, but the uid is kept: it is what stops a second
        // carry from adding the same comment again.
        carried.id = later.next_id++;
        carried.uid = comment->uid;
        carried.anchor = std::move(place.anchor);
        carried.text = comment->text;
        carried.author = comment->author;
        carried.created = comment->created;
        carried.replies = comment->replies;
        carried.carried = Carried{std::string(earlier_hash), std::string(earlier_name), place.state};
        for (const std::string& tag : comment->tags) {
            std::optional<std::string> interned = intern_tag(later.tags, tag);
            // A tag that cannot be interned is dropped; its comment is carried all the same.
            if (!interned) continue;
            const auto colour = earlier.tag_colours.find(tag);
            // The colour is looked up under the earlier file's tag and stored under the interned
            // one, and a colour the later file already has wins.
            if (colour != earlier.tag_colours.end() && !later.tag_colours.contains(*interned))
                set_tag_colour(later, *interned, parse_tag_colour(colour->second));
            carried.tags.push_back(std::move(*interned));
        }
        later.comments.push_back(std::move(carried));
        ++report.carried;
        switch (place.state) {
        case CarriedState::NotChanged: ++report.not_changed; break;
        case CarriedState::Changed: ++report.changed; break;
        case CarriedState::Deleted: ++report.deleted; break;
        }
    }
    return report;
}

}  // namespace vantorel
