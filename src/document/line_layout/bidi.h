#pragma once
// The order in which the pieces of a laid-out line stand from left to right
// when it holds right-to-left text (Arabic, Hebrew) or belongs to a
// right-to-left paragraph: the Unicode bidirectional algorithm over the
// line, shared by everything that draws lines (the report, the window's
// pages), so that both put a line's words in the same places.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/line_layout/line_layout.h"

namespace vantorel {

// The direction a line is ordered in: a paragraph's own (left to right, or
// right to left for w:bidi), or, for texts of no paragraph, the direction of
// their first strong character.
enum class BaseDirection : std::uint8_t { LeftToRight, RightToLeft, FirstStrong };

// A stretch of one laid run at one embedding level.
struct VisualPiece {
    std::size_t run = 0;    // into the line's runs
    std::size_t start = 0;  // bytes of that run's text
    std::size_t end = 0;
    bool right_to_left = false;  // its characters stand in reverse order, mirrored
    bool operator==(const VisualPiece&) const = default;
};

// The line's runs cut into stretches of one direction and put in the order
// they stand from left to right. A tab and a picture are pieces like any
// other (a tab takes the paragraph's direction, as the algorithm has it).
// With nothing to reorder, one piece per run in text order.
std::vector<VisualPiece> visual_pieces(const std::vector<LaidRun>& runs, BaseDirection base);

// The characters of a right-to-left piece as they are drawn from left to
// right: in reverse order, each with a mirrored form (brackets) mirrored.
std::string reversed_mirrored(std::string_view text);

}  // namespace vantorel
