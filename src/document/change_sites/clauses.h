#pragma once
// Clause labels and short excerpts: how a paragraph is named the way a
// lawyer names it ("5.1 (5 Payment)") and how a long text is cut short.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "preview/model.h"

namespace vantorel {

// The text with its white space collapsed; when it has more than `limit`
// characters, its first `limit` cut back to the last blank when that blank
// stands past the middle (counted in characters), trailing blanks, commas,
// colons and semicolons dropped, and "…" appended.
std::string excerpt(std::string_view text, std::size_t limit);

// Updates the running clause number and heading with one paragraph: its list
// label (trimmed, trailing dots removed, holding a letter or digit) is its
// number; a heading paragraph (heading style or outline level) with text
// becomes the heading, its number in front, and its number (or none) the
// running number; any other paragraph only sets the number when it has one.
void track_clause(const PreviewParagraph& paragraph, std::optional<std::string>& number,
                  std::optional<std::string>& heading);

// "{number} ({heading})"; the heading alone when it starts with the number;
// whichever one is present; the empty text when neither is.
std::string clause_label(const std::optional<std::string>& number, const std::optional<std::string>& heading);

}  // namespace vantorel
