#pragma once
// Where a change of a comparison sits, said the way a lawyer says it: the
// clause (list number and heading before it, or the story's name outside the
// body) and a short quotation of the changed paragraph. Also the search for
// a change by its words and the comparison of two versions of a project
// document that issues, links and memos open. The clause and excerpt rules
// themselves are the comment store's (comment_view/clauses.h), shared.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "comment_view/clauses.h"
#include "preview/model.h"
#include "project/project.h"
#include "review/review.h"
#include "view/changes.h"

namespace vantorel {

inline constexpr std::size_t site_excerpt_limit = 200;

struct ChangeSite {
    std::string clause;   // clause label, the story's name outside the body, or empty
    std::string excerpt;  // at most 200 characters and the mark

    bool operator==(const ChangeSite&) const = default;
};

// The current UTC date, "%Y-%m-%d".
std::string today_utc_text();

// The side texts of the paragraphs that are not blank, joined by one blank.
std::string runs_text(std::span<const PreviewParagraph* const> paragraphs, TextSide side);

// The changed paragraph, or every paragraph of the changed row in reading order.
std::vector<const PreviewParagraph*> change_paragraphs(const ChangeTarget& target);

// The changed paragraph's (or row's) revised text, else its original text.
std::string change_paragraph_text(const ChangeTarget& target);

// The change at the index (from 0) as one side reads it: its paragraph (for
// one of several changes of a paragraph, the paragraph with only that
// change marked) or each paragraph of its table row, white space collapsed,
// blank ones left out, joined by line feeds; empty past the last change.
std::string change_side_text(const PreviewDocument& preview, std::size_t index, TextSide side);

// The clause and excerpt of the change at the index (from 0); none past the last.
std::optional<ChangeSite> locate_change(const PreviewDocument& preview, std::size_t index);

// The indexes of the changes whose text holds the words (case and white
// space ignored); when none does, of those whose whole block holds them.
std::vector<std::size_t> find_change(const PreviewDocument& preview, std::string_view text);

// The change a user named: "3", "#3" or "+3" is change 3 (index 2); any
// other text must be held by exactly one change (find_change). Errors:
// "change {n} is not in the comparison ({count} changes)", "no change
// contains {text}", "{n} changes contain {text} (changes {numbers}); quote
// more of the text or give the number", the text quoted.
Result<std::size_t> resolve_change_in(const PreviewDocument& preview, std::string_view reference);

// The first `limit` indices as change numbers in decimal.
std::vector<std::string> change_number_texts(std::span<const std::size_t> indices, std::size_t limit);

// The opened comparison of two versions of one project document.
struct VersionComparison {
    std::string original;  // the versions' file names
    std::string revised;
    PreviewDocument preview;
    std::vector<std::string> fingerprints;  // one per change, in change order
    std::optional<Review> review;
    std::size_t document = 0;
    std::size_t from = 0;
    std::size_t to = 0;
};

// Compares version `from` with version `to` of the document (author
// "vantorel", now, formatting tracked) and finds its stored review. Errors:
// "could not open {path}" above the package error, those of telling the
// kinds apart, of the comparison and of reading the redline back.
Result<VersionComparison> open_comparison(const Project& project, std::size_t document, std::size_t from,
                                          std::size_t to);

}  // namespace vantorel
