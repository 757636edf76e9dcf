/*
 * Ties comments to words in a document and finds those words again later. The preview is first
 * flattened into one list of paragraphs holding a side's text, with spans that map it back to the
 * full text. Anchors are cut from that list as a quote with its context, and the search scores
 * each occurrence of the quote by how much of the context still surrounds it. Offsets are in bytes
 * while context is counted in characters, so every step along the context moves by whole
 * characters.
 */
#include "records/comment_store/anchoring.h"

#include <algorithm>

#include "document/change_sites/clauses.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// The start of the character that ends at `at` (at > 0).
std::size_t previous_character(std::string_view text, std::size_t at) {
    // Steps back over at most four bytes, the longest UTF-8 character, so a long row of stray
    // continuation bytes is not taken as one.
    std::size_t k = at - 1;
    while (k > 0 && at - k < 4 && is_utf8_continuation(text[k])) --k;
    return k;
}

bool on_side(CommentSide side, RevisionMark mark) {
    return side == CommentSide::Original ? on_original_side(mark) : on_revised_side(mark);
}

// Subtracts the smaller from the larger, since an unsigned difference would wrap.
std::uint64_t distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8_next(text, i).length) ++count;
    return count;
}

// The pointers lead into the preview, which must outlive them.
std::vector<const DisplayParagraph*> preview_paragraphs(const DisplayDocument& preview) {
    std::vector<const DisplayParagraph*> out;
    for (const Story& story : preview.stories) paragraph_blocks(story.blocks, out);
    return out;
}

CommentParagraphs comment_paragraphs(const DisplayDocument& preview, CommentSide side) {
    CommentParagraphs out;
    out.side = side;
    // The clause runs on across stories: notes and headers after the body
    // take the body's last clause until they name one of their own.
    ClauseTrack clause;
    std::size_t present = 0;
    for (const DisplayParagraph* paragraph : preview_paragraphs(preview)) {
        // Runs for paragraphs absent from the side too, and before the label is read, so a
        // paragraph that opens a clause carries its own label.
        track_clause(*paragraph, clause);
        CommentParagraph& item = out.paragraphs.emplace_back();
        item.clause = excerpt(clause_label(clause), 60);
        bool has_side_run = false;
        std::size_t full = 0;
        for (const DisplayRun& run : paragraph->runs) {
            if (on_side(side, run.mark)) {
                has_side_run = true;
                if (!run.text.empty()) {
                    // Must come before the append, while the text size is still this run's start.
                    // For runs "ab", "XY" and "cd" with "XY" inserted, the original side gets the
                    // spans {0, 0, 2} and {2, 4, 2} and a full length of 6.
                    item.runs.push_back(RunSpan{item.text.size(), full, run.text.size()});
                    item.text += run.text;
                }
            }
            full += run.text.size();
        }
        item.full_length = full;
        // A paragraph without runs is judged by its own mark. Otherwise one run on the side is
        // enough, even an empty one.
        const bool is_present = paragraph->runs.empty() ? on_side(side, paragraph->mark) : has_side_run;
        // Absent paragraphs stay in the list without a number, so list positions keep matching
        // preview_paragraphs.
        if (is_present) item.side_index = present++;
    }
    return out;
}

TextAnchor make_anchor(const CommentParagraphs& paragraphs, std::size_t index, std::size_t start, std::size_t end) {
    if (index >= paragraphs.paragraphs.size()) return {};
    const CommentParagraph& paragraph = paragraphs.paragraphs[index];
    const std::string_view text = paragraph.text;
    std::size_t s = std::min(start, text.size());
    while (s > 0 && s < text.size() && is_utf8_continuation(text[s])) --s;
    // The lower bound s turns a reversed range into an empty one, and s never exceeds the size, as
    // clamp requires.
    std::size_t e = std::clamp(end, s, text.size());
    while (e < text.size() && is_utf8_continuation(text[e])) ++e;

    std::size_t before = s;
    for (std::size_t n = 0; n < anchor_context_characters && before > 0; ++n) before = previous_character(text, before);
    std::size_t after = e;
    for (std::size_t n = 0; n < anchor_context_characters && after < text.size(); ++n)
        after += utf8_next(text, after).length;

    TextAnchor anchor;
    anchor.quote = std::string(text.substr(s, e - s));
    anchor.prefix = std::string(text.substr(before, s - before));
    anchor.suffix = std::string(text.substr(e, after - e));
    anchor.clause = paragraph.clause;
    // A paragraph absent from the side has no number there, so its list position stands in.
    anchor.paragraph = paragraph.side_index.value_or(index);
    return anchor;
}

std::pair<std::size_t, std::size_t> context_agreement(std::string_view text, std::size_t start, std::size_t end,
                                                      const TextAnchor& anchor) {
    const std::string_view prefix = anchor.prefix;
    std::size_t before = 0;
    // Walks both texts backwards and stops at the first difference; the break skips the increment,
    // so only agreeing characters count. Before offset 8 of "the old tax", the prefix "an old "
    // agrees on 5 characters.
    for (std::size_t i = std::min(start, text.size()), j = prefix.size(); i > 0 && j > 0; ++before) {
        const std::size_t a = previous_character(text, i);
        const std::size_t b = previous_character(prefix, j);
        if (text.substr(a, i - a) != prefix.substr(b, j - b)) break;
        i = a;
        j = b;
    }
    const std::string_view suffix = anchor.suffix;
    std::size_t after = 0;
    for (std::size_t i = std::min(end, text.size()), j = 0; i < text.size() && j < suffix.size(); ++after) {
        const std::size_t a = utf8_next(text, i).length;
        const std::size_t b = utf8_next(suffix, j).length;
        if (text.substr(i, a) != suffix.substr(j, b)) break;
        i += a;
        j += b;
    }
    return {before, after};
}

AnchorMatch locate_anchor(const CommentParagraphs& paragraphs, const TextAnchor& anchor) {
    struct Best {
        std::size_t score = 0;
        std::uint64_t distance = 0;
        AnchorMatch match;
    };
    std::optional<Best> best;
    // An empty quote marks a point between two characters, so the joined context is searched and
    // the shift leads to the seam: prefix "ab" and suffix "cd" found at 10 give the range 12 to
    // 12.
    const std::string joined = anchor.prefix + anchor.suffix;
    const std::string_view pattern = anchor.quote.empty() ? std::string_view(joined) : std::string_view(anchor.quote);
    const std::size_t shift = anchor.quote.empty() ? anchor.prefix.size() : 0;
    const std::size_t quote_length = anchor.quote.size();

    // An empty pattern must skip the search: it would match everywhere and advance by zero, so the
    // inner loop would not end.
    for (std::size_t i = 0; i < paragraphs.paragraphs.size() && !pattern.empty(); ++i) {
        const CommentParagraph& paragraph = paragraphs.paragraphs[i];
        if (!paragraph.side_index) continue;
        const std::uint64_t d = distance(*paragraph.side_index, anchor.paragraph);
        // The search resumes after the whole match, so overlapping occurrences are not tried: "aa"
        // in "aaa" is found only at 0.
        for (std::size_t at = paragraph.text.find(pattern); at != std::string::npos;
             at = paragraph.text.find(pattern, at + pattern.size())) {
            const std::size_t start = at + shift;
            const std::size_t end = start + quote_length;
            const auto [before, after] = context_agreement(paragraph.text, start, end, anchor);
            const std::size_t score = before + after;
            // Context outweighs nearness: a score of 12 at distance 9 beats 11 at distance 0. The
            // strict comparisons leave a full tie with the earlier occurrence.
            if (!best || score > best->score || (score == best->score && d < best->distance))
                best = Best{score, d, AnchorMatch{i, start, end, true}};
        }
    }
    if (best) return best->match;

    AnchorMatch nearest;
    std::optional<std::uint64_t> nearest_distance;
    for (std::size_t i = 0; i < paragraphs.paragraphs.size(); ++i) {
        const CommentParagraph& paragraph = paragraphs.paragraphs[i];
        if (!paragraph.side_index) continue;
        const std::uint64_t d = distance(*paragraph.side_index, anchor.paragraph);
        if (!nearest_distance || d < *nearest_distance) {
            nearest_distance = d;
            nearest.paragraph = i;
        }
    }
    // With no paragraph present on the side this is index 0, which need not exist in the list.
    return nearest;
}

std::pair<std::size_t, std::size_t> full_text_range(const CommentParagraph& paragraph, std::size_t start,
                                                    std::size_t end) {
    using Range = std::pair<std::size_t, std::size_t>;
    if (paragraph.runs.empty()) return start < end ? Range{0, 1} : Range{0, 0};
    // An offset on the border of two spans belongs to the later one; an offset at or past the end
    // of the text goes to the end of the last span.
    const auto map = [&](std::size_t x) {
        for (const RunSpan& span : paragraph.runs)
            if (x >= span.text_start && x < span.text_start + span.length)
                return span.full_start + (x - span.text_start);
        const RunSpan& last = paragraph.runs.back();
        return last.full_start + last.length;
    };
    const std::size_t p = map(start);
    if (start >= end) return {p, p};
    // Mapping the last byte and adding one keeps the range from stretching over text of the other
    // side. With the spans {0, 0, 2} and {2, 4, 2}, the range 0 to 2 stays 0 to 2, whereas mapping
    // its end directly would give 4.
    return {p, std::max(map(end - 1) + 1, p)};
}

std::size_t side_text_offset(const CommentParagraph& paragraph, std::size_t full_offset) {
    for (const RunSpan& span : paragraph.runs) {
        // Relies on spans being in text order: the first span at or after the offset also catches
        // offsets in the gap before it. With the same two spans, 3 gives 2, and 5 lies inside the
        // second and gives 3.
        if (span.full_start >= full_offset) return span.text_start;
        if (full_offset < span.full_start + span.length) return full_offset - span.full_start + span.text_start;
    }
    if (paragraph.runs.empty()) return 0;
    return paragraph.runs.back().text_start + paragraph.runs.back().length;
}

}  // namespace vantorel
