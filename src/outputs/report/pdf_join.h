#pragma once
// One PDF of the pages of several, each written by the report's PDF writer
// (cairo) for a stretch of one report's pages, in order: the pages of all
// in one page tree, their structure trees under one root, their named
// destinations in one name tree (a link or outline entry of one part may
// name a destination on a page of another), and the first part's outline
// and document information. The fonts and pictures of each part stay its
// own.
//
// It reads only what that writer makes: one cross-reference table, a
// catalog holding the page tree, the structure tree, the name tree of the
// destinations and the outline, and nothing else it would have to merge.
// Anything else is refused, so that a caller can write the pages as one
// part instead.

#include <cstdint>
#include <span>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

// Errors: "part {}: {}" with what could not be read or joined.
Result<std::vector<std::uint8_t>> join_pdf_parts(std::span<const std::vector<std::uint8_t>> parts);

}  // namespace vantorel
