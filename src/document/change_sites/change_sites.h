#pragma once
// Where a change of a comparison sits, said the way a lawyer says it: the
// clause (list number and heading before it, or the story's name outside the
// body) and a short quotation of the changed paragraph; the text of a change
// as each side reads it; and a change found by its number or its words. The
// clause and excerpt rules (clauses.h) are the comment store's too.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/change_sites/clauses.h"
#include "document/display/display_document.h"
#include "document/view/changes.h"
#include "support/base/result.h"

namespace vantorel {

inline constexpr std::size_t site_excerpt_limit = 200;

struct ChangeSite {
    std::string clause;   // clause label, the story's name outside the body, or empty
    std::string excerpt;  // at most 200 characters and the mark

    bool operator==(const ChangeSite&) const = default;
};

// The side texts of the paragraphs that are not blank, joined by one blank.
std::string runs_text(std::span<const DisplayParagraph* const> paragraphs, TextSide side);

// The changed paragraph, or every paragraph of the changed row in reading order.
std::vector<const DisplayParagraph*> change_paragraphs(const ChangeTarget& target);

// The changed paragraph's (or row's) revised text, else its original text.
std::string change_paragraph_text(const ChangeTarget& target);

// The sentence a change stands in, as the paragraph reads now (as it read
// before, for a change that only took words away), out to the full stops
// on either side; for a change that stands for its whole paragraph or row,
// that paragraph's or row's text.
std::string change_sentence(const BlockChange& change);

// The change at the index (from 0) as one side reads it: its paragraph (for
// one of several changes of a paragraph, the paragraph with only that
// change marked) or each paragraph of its table row, white space collapsed,
// blank ones left out, joined by line feeds; empty past the last change.
std::string change_side_text(const DisplayDocument& preview, std::size_t index, TextSide side);

// The clause and excerpt of the change at the index (from 0); none past the last.
std::optional<ChangeSite> locate_change(const DisplayDocument& preview, std::size_t index);

// The indexes of the changes whose text as shown (shown_change_text, the
// words deleted apart from those inserted) holds the words (case and white
// space ignored); when none does, of those whose whole block holds them as
// it reads now, as it read before, or with both sides' words kept apart as
// shown (shown_text_with_tab).
std::vector<std::size_t> find_change(const DisplayDocument& preview, std::string_view text);

// The change a user named: "3", "#3" or "+3" is change 3 (index 2); any
// other text must be held by exactly one change (find_change). Errors:
// "change {n} is not in the comparison ({count} changes)", "no change
// contains {text}", "{n} changes contain {text} (changes {numbers}); quote
// more of the text or give the number", the text quoted.
Result<std::size_t> resolve_change_in(const DisplayDocument& preview, std::string_view reference);

// The first `limit` indices as change numbers in decimal.
std::vector<std::string> change_number_texts(std::span<const std::size_t> indices, std::size_t limit);

}  // namespace vantorel
