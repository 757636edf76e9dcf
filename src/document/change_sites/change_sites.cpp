#include "document/change_sites/change_sites.h"

#include <fmt/format.h>

#include "document/view/change_text.h"
#include "support/base/decimal.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"

namespace vantorel {

namespace {

std::string lowered_collapsed(std::string_view text) { return unicode_lower(collapse_whitespace(text)); }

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
        for (const DisplayCell& cell : target.row()->cells) paragraph_blocks(cell.blocks, paragraphs);
    }
    return paragraphs;
}

std::string change_paragraph_text(const ChangeTarget& target) {
    const std::vector<const DisplayParagraph*> paragraphs = change_paragraphs(target);
    std::string text = runs_text(paragraphs, TextSide::Revised);
    if (is_blank_text(text)) text = runs_text(paragraphs, TextSide::Original);
    return text;
}

std::string change_side_text(const DisplayDocument& preview, std::size_t index, TextSide side) {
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
            if (!target_paragraph && holds_row(*table, change->target.row())) break;
            continue;
        }
        const DisplayParagraph& paragraph = *block.paragraph();
        track_clause(paragraph, clause);
        if (&paragraph == target_paragraph) break;
    }
    site.clause = clause_label(clause);
    return site;
}

std::vector<std::size_t> find_change(const DisplayDocument& preview, std::string_view text) {
    std::vector<std::size_t> found;
    const std::string needle = lowered_collapsed(text);
    if (needle.empty()) return found;
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    // The texts as shown, the words a change deletes apart from those it
    // inserts: quoted text never matches across the two.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (lowered_collapsed(shown_change_text(changes[i])).find(needle) != std::string::npos) found.push_back(i);
    if (!found.empty()) return found;
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (lowered_collapsed(shown_text_with_tab(changes[i].target)).find(needle) != std::string::npos)
            found.push_back(i);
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
    if (const std::optional<std::uint64_t> number = parse_decimal<std::uint64_t>(number_text)) {
        const std::size_t count = changed_blocks(preview.stories).size();
        if (*number >= 1 && *number <= count) return static_cast<std::size_t>(*number - 1);
        return fail(fmt::format("change {} is not in the comparison ({} changes)", *number, count));
    }
    const std::vector<std::size_t> found = find_change(preview, trimmed);
    if (found.size() == 1) return found.front();
    if (found.empty()) return fail(fmt::format("no change contains {}", quoted_text(trimmed)));
    return fail(fmt::format("{} changes contain {} (changes {}); quote more of the text or give the number",
                            found.size(), quoted_text(trimmed),
                            fmt::join(change_number_texts(found, listed_numbers), ", ")));
}

}  // namespace vantorel
