#pragma once
// Clause labels and short excerpts: how a paragraph is named the way a
// lawyer names it ("5.1 (5 Payment)") and how a long text is cut short.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/display/display_document.h"

namespace vantorel {

// The text with its white space collapsed; when it has more than `limit`
// characters, its first `limit` cut back to the last blank when that blank
// stands past the middle (counted in characters), trailing blanks, commas,
// colons and semicolons dropped, and "…" appended.
std::string excerpt(std::string_view text, std::size_t limit);

// The running clause of a walk through a story's paragraphs.
struct ClauseTrack {
    std::optional<std::string> number;
    std::optional<std::string> heading;
    // The full number last given at each list level, so that a sub-paragraph
    // labelled "(c)" under "2.1" reads "2.1(c)", as the document numbers it.
    std::array<std::optional<std::string>, 9> levels;
};

// Updates the running clause number and heading with one paragraph: its list
// label (trimmed, trailing dots removed, holding a letter or digit) is its
// number, written in full when it is a sub-paragraph label ("(c)", "c)", "iv")
// under a number of a lower level ("2.1" gives "2.1(c)"); a heading paragraph
// (heading style or outline level) with text becomes the heading, its number
// in front, and its number (or none) the running number; any other paragraph
// only sets the number when it has one.
void track_clause(const DisplayParagraph& paragraph, ClauseTrack& track);

// "{number} ({heading})"; the heading alone when it starts with the number;
// whichever one is present; the empty text when neither is.
std::string clause_label(const std::optional<std::string>& number, const std::optional<std::string>& heading);
std::string clause_label(const ClauseTrack& track);

}  // namespace vantorel
