#pragma once
// Restyling a byte range of a styled text: a background colour (the anchors
// of text comments, the current selection) or the marked flag (the current
// change), by cutting its spans at the range's ends. A marked or highlighted
// span is never merged with its neighbour afterwards.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/line_layout/styled_text.h"

namespace vantorel {

// A position of the paragraph's own text in the styled text's display text,
// saturating at both ends instead of wrapping.
std::size_t display_offset(const std::vector<TextShift>& shifts, std::size_t position);

// [start, end) are offsets into the paragraph's own text; the styled text's
// shifts carry them into its display text. The spans inside the range get
// `colour` (RGBA) as their overlay, so where two calls overlap the later one
// wins. An empty range, or one past every span, changes nothing.
void highlight_run_range(StyledText& styled, std::size_t start, std::size_t end, std::uint32_t colour);

// The same cut, setting the overlay flag (the span is marked) inside the
// range; spans that were marked stay marked, overlays are kept.
void mark_run_range(StyledText& styled, std::size_t start, std::size_t end);

}  // namespace vantorel
