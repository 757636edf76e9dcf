// Which white space of a styled text draws as a mark of changed white space.

#include "document/line_layout/changed_space.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

using Mark = RevisionMark;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// Lengths are in bytes. The size matters where two neighbours share a change but must differ in
// format.
StyledSpan span(std::size_t length, Mark change = Mark::None, std::uint16_t size = 22) {
    StyledSpan s;
    s.style.size = size;
    s.length = length;
    s.change = change;
    return s;
}

// A blank is marked when its stretch of one change holds no visible text: the space of the
// inserted "new " stays unmarked because the word already shows the change.
TEST(ChangedSpaceRanges, OnlyWhiteSpaceThatIsAllOfItsChangeIsMarked) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<StyledSpan> spans;
        // Start and end byte offsets, the end not included.
        Ranges marked;
    };
    // One change over two formats still gives two ranges, {1, 3} and {3, 4}, cut where the size
    // goes from 22 to 28. The no-break space takes two bytes, hence {2, 4}. A line break is left
    // out of the range of the space before it, and a span of 5 that overruns the text is cut at
    // its end, 2.
    const Case cases[] = {
        {"a deleted trailing space", "month. ", {span(6), span(1, Mark::Deleted)}, {{6, 7}}},
        {"a second space typed between words",
         "the  building",
         {span(3), span(1), span(1, Mark::Inserted), span(8)},
         {{4, 5}}},
        {"an unchanged trailing space", "month. ", {span(7)}, {}},
        {"an inserted word with its space", "the new building", {span(4), span(4, Mark::Inserted), span(8)}, {}},
        {"a stretch of one change over two formats",
         "a   b",
         {span(1), span(2, Mark::Deleted, 22), span(1, Mark::Deleted, 28), span(1)},
         {{1, 3}, {3, 4}}},
        {"deleted and inserted blanks side by side",
         "a \u00A0b",
         {span(1), span(1, Mark::Deleted), span(2, Mark::Inserted), span(1)},
         {{1, 2}, {2, 4}}},
        {"a changed tab draws its own width", "a\tb", {span(1), span(1, Mark::Deleted), span(1)}, {}},
        {"a deleted line break and the space before it", "a \nb", {span(1), span(2, Mark::Deleted), span(1)}, {{1, 2}}},
        {"moved white space", "a b", {span(1), span(1, Mark::MovedTo), span(1)}, {{1, 2}}},
        {"spans past the text's end", "a ", {span(1), span(5, Mark::Deleted)}, {{1, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(changed_space_ranges(c.text, c.spans), c.marked) << c.what;
}

}  // namespace
}  // namespace vantorel
