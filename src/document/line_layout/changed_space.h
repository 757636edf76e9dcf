#pragma once
// White space that is all there is of a change (a deleted trailing space, a
// second space typed between two words) draws nothing and, at the end of a
// line, is dropped by the line layout: such a change would show only its
// change bar. Its pages draw it as a mark of its width in the change's
// colour instead.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "document/line_layout/styled_text.h"

namespace vantorel {

// The narrowest a mark of changed white space is drawn, in ems of its size:
// a hair space, or a space in a small size, still shows.
inline constexpr float kChangedSpaceMinimum = 0.35f;

// The byte ranges [start, end) of the text that draw as marks of changed
// white space: within each stretch of neighbouring spans of one change
// (inserted, deleted, moved) whose text is white space only, each maximal
// run of white space other than tabs and breaks, cut where a span ends.
// `spans` cover `text` from its start, as in a StyledText.
std::vector<std::pair<std::size_t, std::size_t>> changed_space_ranges(std::string_view text,
                                                                      const std::vector<StyledSpan>& spans);

}  // namespace vantorel
