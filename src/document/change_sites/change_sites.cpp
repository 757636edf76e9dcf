/*
 * Finds a change of a compared document by number or by words, reads out its text on either side
 * and names the clause it sits in. Changes are addressed by position from 0 in the preview's
 * stories, so an index holds only for the preview it came from; users see it plus 1.
 * resolve_change_in turns what a user typed into such an index, going through find_change unless
 * it is a number, and locate_change and change_side_text take the index. The paragraph pointers
 * handed between the helpers point into the document, which must outlive them.
 */
#include "document/change_sites/change_sites.h"

#include <fmt/format.h>

#include "document/view/change_text.h"
#include "support/base/decimal.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// Applied to the sought words and the searched text alike; a search that skipped it on one side
// would miss matches that differ only in case or spacing.
std::string lowered_collapsed(std::string_view text) { return unicode_lower(collapse_whitespace(text)); }

// Compares addresses, not contents: two rows with equal text stay distinct, so the row must come
// from the same preview as the table.
bool holds_row(const DisplayTable& table, const DisplayRow* row) {
    for (const DisplayRow& candidate : table.rows)
        if (&candidate == row) return true;
    return false;
}

}  // namespace

std::string runs_text(std::span<const DisplayParagraph* const> paragraphs, TextSide side) {
    std::string joined;
    for (const DisplayParagraph* paragraph : paragraphs) {
        std::string text = side_text(*paragraph, side);
        // Skipped before the joining blank is added, so a paragraph with no words on this side
        // leaves no double blank.
        if (is_blank_text(text)) continue;
        if (!joined.empty()) joined += ' ';
        joined += text;
    }
    return joined;
}

std::vector<const DisplayParagraph*> change_paragraphs(const ChangeTarget& target) {
    std::vector<const DisplayParagraph*> paragraphs;
    if (const DisplayParagraph* paragraph = target.paragraph()) {
        paragraphs.push_back(paragraph);
    } else {
        // A target without a paragraph is taken to have a row, which is dereferenced unchecked.
        for (const DisplayCell& cell : target.row()->cells) paragraph_blocks(cell.blocks, paragraphs);
    }
    return paragraphs;
}

std::string change_paragraph_text(const ChangeTarget& target) {
    const std::vector<const DisplayParagraph*> paragraphs = change_paragraphs(target);
    std::string text = runs_text(paragraphs, TextSide::Revised);
    // A paragraph deleted whole has no revised words, so it is quoted as it read before.
    if (is_blank_text(text)) text = runs_text(paragraphs, TextSide::Original);
    return text;
}

std::string change_sentence(const BlockChange& change) {
    const DisplayParagraph* paragraph = change.target.paragraph();
    if (!paragraph || !change.part) return change_paragraph_text(change.target);
    // The part is a half-open range of runs, clamped so that a range past the last run cannot
    // index outside them.
    const std::size_t start = std::min(change.part->start, paragraph->runs.size());
    const std::size_t end = std::min(change.part->end, paragraph->runs.size());
    // The sentence as it reads now, or as it read when the change only took words away.
    bool adds = false;
    // One run of the part on the revised side is enough to choose the revised reading.
    for (std::size_t r = start; r < end; ++r) adds = adds || on_revised_side(paragraph->runs[r].mark);
    const TextSide side = adds ? TextSide::Revised : TextSide::Original;
    const auto on_side = [&](const DisplayRun& run) {
        return side == TextSide::Revised ? on_revised_side(run.mark) : on_original_side(run.mark);
    };
    // Only the chosen side's runs are joined, and from and to become byte offsets into that text.
    // With "Pay in ", deleted "30", inserted "45" and " days.", a part of runs 1 to 3 gives "Pay
    // in 45 days.", from 7 and to 9.
    std::string text;
    std::size_t from = 0;
    std::size_t to = 0;
    for (std::size_t r = 0; r < paragraph->runs.size(); ++r) {
        if (r == start) from = text.size();
        if (on_side(paragraph->runs[r])) text += paragraph->runs[r].text;
        if (r + 1 == end) to = text.size();
    }
    // An empty part is treated as a single point, whatever the loop left in to.
    if (end <= start) to = from;
    // Out to the stops that end the sentences on either side.
    const auto ends_sentence = [&](std::size_t at) {
        // A stop counts only before white space or at the end of the text, so "1.4" does not split
        // a sentence.
        return (text[at] == '.' || text[at] == '!' || text[at] == '?' || text[at] == ';') &&
               (at + 1 >= text.size() || text[at + 1] == ' ' || text[at + 1] == '\n' || text[at + 1] == '\t');
    };
    std::size_t first = from;
    while (first > 0 && !ends_sentence(first - 1)) --first;
    std::size_t last = std::max(to, from);
    while (last < text.size() && !ends_sentence(last)) ++last;
    // Takes in the closing stop. In "A. Pay in 45 days. B." with "45" at 10 to 12, first stops at
    // 2 and last becomes 18, which trims to "Pay in 45 days."
    if (last < text.size()) ++last;
    std::string sentence = trim_whitespace(std::string_view(text).substr(first, last - first));
    if (is_blank_text(sentence)) return change_paragraph_text(change.target);
    return sentence;
}

std::string change_side_text(const DisplayDocument& preview, std::size_t index, TextSide side) {
    // An index past the end gives the same empty text as a change with no words on this side, such
    // as an inserted paragraph read as the original.
    const std::optional<BlockChange> change = change_at(preview.stories, index);
    if (!change) return {};
    std::vector<const DisplayParagraph*> paragraphs;
    if (change->excerpt)
        paragraphs.push_back(change->excerpt.get());
    else if (const DisplayParagraph* paragraph = change->target.paragraph())
        paragraphs.push_back(paragraph);
    else
        for (const DisplayCell& cell : change->target.row()->cells) paragraph_blocks(cell.blocks, paragraphs);
    std::string joined;
    for (const DisplayParagraph* paragraph : paragraphs) {
        const std::string text = collapse_whitespace(side_text(*paragraph, side));
        if (text.empty()) continue;
        if (!joined.empty()) joined += '\n';
        joined += text;
    }
    return joined;
}

std::optional<ChangeSite> locate_change(const DisplayDocument& preview, std::size_t index) {
    const std::optional<BlockChange> change = change_at(preview.stories, index);
    if (!change) return std::nullopt;
    ChangeSite site;
    site.excerpt = excerpt(change_paragraph_text(change->target), site_excerpt_limit);
    const Story& story = preview.stories[change->story];
    if (story.kind != StoryKind::Body) {
        site.clause = story.name;
        return site;
    }
    ClauseTrack clause;
    const DisplayParagraph* target_paragraph = change->target.paragraph();
    for (const DisplayBlock& block : story.blocks) {
        if (const DisplayTable* table = block.table()) {
            // A changed row takes the clause reached just before its table; paragraphs inside
            // tables do not move the running clause.
            if (!target_paragraph && holds_row(*table, change->target.row())) break;
            continue;
        }
        const DisplayParagraph& paragraph = *block.paragraph();
        // Tracked before the loop may stop, so the changed paragraph's own number or heading
        // counts.
        track_clause(paragraph, clause);
        if (&paragraph == target_paragraph) break;
    }
    site.clause = clause_label(clause);
    return site;
}

std::vector<std::size_t> find_change(const DisplayDocument& preview, std::string_view text) {
    std::vector<std::size_t> found;
    const std::string needle = lowered_collapsed(text);
    // An empty needle would be found in every text and so match all changes.
    if (needle.empty()) return found;
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    // The texts as shown, the words a change deletes apart from those it
    // inserts: quoted text never matches across the two.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (lowered_collapsed(shown_change_text(changes[i])).find(needle) != std::string::npos) found.push_back(i);
    // The wider search runs only when no change's own words match, so a change merely standing
    // near the words never competes with one that holds them.
    if (!found.empty()) return found;
    // Else the paragraph or row a change stands in, as it reads now, as it
    // read before, or with both sides' words, kept apart as shown: the text
    // the list shows round the change, whichever way the reader copied it.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::vector<const DisplayParagraph*> paragraphs = change_paragraphs(changes[i].target);
        for (const std::string& text :
             {shown_text_with_tab(changes[i].target), runs_text(paragraphs, TextSide::Revised),
              runs_text(paragraphs, TextSide::Original)}) {
            if (lowered_collapsed(text).find(needle) == std::string::npos) continue;
            found.push_back(i);
            // One matching reading is enough; going on could list the same change up to three
            // times.
            break;
        }
    }
    return found;
}

std::vector<std::string> change_number_texts(std::span<const std::size_t> indices, std::size_t limit) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < indices.size() && k < limit; ++k) texts.push_back(std::to_string(indices[k] + 1));
    return texts;
}

Result<std::size_t> resolve_change_in(const DisplayDocument& preview, std::string_view reference) {
    // At most this many matching change numbers are listed in the message.
    constexpr std::size_t listed_numbers = 10;
    const std::string trimmed = trim_whitespace(reference);
    std::string_view number_text = trimmed;
    while (number_text.starts_with('#')) number_text.remove_prefix(1);
    // Text that parses as a number is never searched as words: "30" in a comparison of 12 changes
    // is an error, even if some change contains "30".
    if (const std::optional<std::uint64_t> number = parse_decimal<std::uint64_t>(number_text)) {
        const std::size_t count = changed_blocks(preview.stories).size();
        // Refusing 0 keeps the subtraction from wrapping round to a huge index.
        if (*number >= 1 && *number <= count) return static_cast<std::size_t>(*number - 1);
        return fail(fmt::format("change {} is not in the comparison ({} changes)", *number, count));
    }
    // Searches the trimmed text with any leading "#" still on it, since the marks were dropped
    // only for the number test.
    const std::vector<std::size_t> found = find_change(preview, trimmed);
    if (found.size() == 1) return found.front();
    if (found.empty()) return fail(fmt::format("no change contains {}", quoted_text(trimmed)));
    // The count is the full one while the numbers stop at ten: 14 matches are reported as 14, with
    // the first ten listed.
    return fail(fmt::format("{} changes contain {} (changes {}); quote more of the text or give the number",
                            found.size(), quoted_text(trimmed),
                            fmt::join(change_number_texts(found, listed_numbers), ", ")));
}

}  // namespace vantorel
