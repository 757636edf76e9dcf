/*
 * Checks how the runs of a line are cut into pieces of one direction and put in the order they are
 * seen, and how the text of a right-to-left piece is turned round for drawing. The table cases go
 * through describe(), which flattens the pieces into short strings, so that a whole line compares
 * as one list. The reversal is checked on its own, on plain strings.
 */
#include "document/line_layout/bidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

// Sets just the text and the tab flag; style and width stay at their defaults.
LaidRun piece(std::string text, bool tab = false) {
    LaidRun run;
    run.text = std::move(text);
    run.is_tab = tab;
    return run;
}

// Each piece as "run:text", its text as it stands in the run, "<" after a
// right-to-left one; left to right.
std::vector<std::string> describe(const std::vector<LaidRun>& runs, BaseDirection base) {
    std::vector<std::string> out;
    // The offsets are bytes within the piece's own run, and one run can yield several pieces, so
    // the run number may repeat in the output.
    for (const VisualPiece& p : visual_pieces(runs, base))
        out.push_back(std::to_string(p.run) + ":" + runs[p.run].text.substr(p.start, p.end - p.start) +
                      (p.right_to_left ? "<" : ""));
    return out;
}

using Pieces = std::vector<std::string>;

TEST(VisualPieces, Cases) {
    // The letters stand in reading order, first letter first, whatever order an editor shows them
    // in.
    const std::string pays = "\u064A\u062F\u0641\u0639";    // يدفع
    const std::string to = "\u0625\u0644\u0649";            // إلى
    const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";  // שלום
    struct Case {
        const char* name;
        std::vector<LaidRun> runs;
        BaseDirection base;
        Pieces expected;
    };
    // In the third case the digits read left to right and so split run 0 in three. The blank after
    // them goes with the second Arabic word. The trailing blank stands between Arabic and Latin
    // and takes the paragraph's direction: it joins the Arabic word in a right-to-left paragraph,
    // but becomes a piece of its own, "0: ", in the left-to-right one below.
    const Case cases[] = {
        {"Latin in a left-to-right paragraph",
         {piece("Pay "), piece("now")},
         BaseDirection::LeftToRight,
         {"0:Pay ", "1:now"}},
        {"Arabic after Latin in a left-to-right paragraph",
         {piece("Pay "), piece(pays)},
         BaseDirection::LeftToRight,
         {"0:Pay ", "1:" + pays + "<"}},
        {"a Latin name inserted after Arabic text and digits ends the right-to-left line at its left",
         {piece(pays + " 1500 " + to + " "), piece("John Smith")},
         BaseDirection::RightToLeft,
         {"1:John Smith", "0: " + to + " <", "0:1500", "0:" + pays + " <"}},
        {"the same text in a left-to-right paragraph keeps the name last",
         {piece(pays + " 1500 " + to + " "), piece("John Smith")},
         BaseDirection::LeftToRight,
         {"0: " + to + "<", "0:1500", "0:" + pays + " <", "0: ", "1:John Smith"}},
        {"Latin alone in a right-to-left paragraph reads left to right between its tabs",
         {piece("Name"), piece("\t", true), piece("Value")},
         BaseDirection::RightToLeft,
         {"2:Value", "1:\t<", "0:Name"}},
        {"Hebrew takes the direction of its first strong character",
         {piece(shalom + " "), piece("ok")},
         BaseDirection::FirstStrong,
         {"1:ok", "0:" + shalom + " <"}},
        {"Latin first keeps a text of no paragraph left to right",
         {piece("ok "), piece(shalom)},
         BaseDirection::FirstStrong,
         {"0:ok ", "1:" + shalom + "<"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(c.runs, c.base), c.expected);
    }
}

TEST(VisualPieces, ARightToLeftPieceIsDrawnReversedWithItsBracketsMirrored) {
    // Reversal alone would leave the brackets facing outwards; swapping each for its partner makes
    // them enclose the letter again. The order turns by character, so two-byte letters stay whole.
    EXPECT_EQ(reversed_mirrored("\u0627(\u0628)"), "(\u0628)\u0627");
    EXPECT_EQ(reversed_mirrored("\u05E9\u05DC [1]"), "[1] \u05DC\u05E9");
    EXPECT_EQ(reversed_mirrored(""), "");
}

}  // namespace
}  // namespace vantorel
