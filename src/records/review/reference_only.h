#pragma once
// Technical changes: those that only touch formatting, punctuation,
// capitalisation, spacing, or the number of a cross-reference (a clause
// renumbered and the references to it changed), in English and Finnish
// clause words. The window offers to tag them all at once.

#include <cstddef>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/changes.h"

namespace vantorel {

// The indices (from 0, ascending) of the preview's technical changes.
std::vector<std::size_t> reference_only_changes(const DisplayDocument& preview);

// A paragraph change (a separate part of a paragraph is read as its
// excerpt), or a table row whose cells keep their place and whose changed
// paragraphs are all technical.
bool is_reference_only_change(const BlockChange& change);

// Whether every change of the paragraph is technical. Moves and whole
// paragraphs added or removed with their text are not.
bool compare_reference_words(const DisplayParagraph& paragraph);

// Whether the text is a clause number: "12", "12.3", "(a)", "iv", "3.b.ii".
bool trim_reference_token(std::string_view text);

}  // namespace vantorel
