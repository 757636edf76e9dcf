// Where a section's columns stand within its text area.

#include "document/pages/columns.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Space is given in twips, 20 to the point, so 720 puts 36 points between columns.
SectionLayout columns_of(std::uint8_t count, std::int32_t space) {
    SectionLayout section;
    section.columns = count;
    section.column_space = space;
    return section;
}

TEST(ColumnPlace, EqualColumnsShareTheWidthWithTheSpaceBetween) {
    struct Case {
        const char* name;
        SectionLayout section;
        std::size_t column;
        float text_width;
        float points;
        ColumnPlace place;
    };
    // The width is what the gaps leave, divided by the count: (468 - 36) / 2 = 216, so the second
    // column starts at 216 + 36 = 252. In the narrow case (100 - 3 * 36) / 4 is negative, the
    // width is held at 36, and column 3 starts at 3 * (36 + 36) = 216.
    const Case cases[] = {
        {"one column: the whole width", columns_of(1, 720), 0, 468, 1, {0, 468}},
        {"the first of two, 36 points between", columns_of(2, 720), 0, 468, 1, {0, 216}},
        {"the second of two", columns_of(2, 720), 1, 468, 1, {252, 216}},
        {"the third of three, no space", columns_of(3, 0), 2, 300, 1, {200, 100}},
        {"a column past the last is the last", columns_of(2, 720), 5, 468, 1, {252, 216}},
        {"a negative space is none", columns_of(2, -200), 1, 400, 1, {200, 200}},
        {"too narrow: 36 points each, past the margin", columns_of(4, 720), 3, 100, 1, {216, 36}},
        {"in twips, 20 to the point", columns_of(2, 720), 1, 9360, 20, {5040, 4320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column_place(c.section, c.column, c.text_width, c.points), c.place);
    }
}

}  // namespace
}  // namespace vantorel
