/*
 * Checks which installed font stands in for a requested family, which other names are kept beside
 * it, and the table of substitutes behind that choice.
 */
#include "document/line_layout/font_choice.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using Names = std::vector<std::string>;

TEST(FontChoice, Candidates) {
    struct Case {
        const char* family;
        Names installed;
        FontChoice expected;
    };
    // The names are tried in order: the family, its substitutes, then the fallback Carlito. The
    // first installed one wins and is taken out of the list wherever it occurs; other repeats
    // stay, as the two Carlitos after Calibri show. With nothing installed the fallback is chosen.
    const std::vector<Case> cases = {
        {"Calibri", {"Calibri", "Carlito"}, {"Calibri", {"Carlito", "Carlito"}}},
        {"calibri", {"Carlito", "DejaVu Sans"}, {"Carlito", {"calibri"}}},
        {"Times New Roman", {"Tinos"}, {"Tinos", {"Times New Roman", "Liberation Serif", "Carlito"}}},
        {"Zapfino Fancy", {"Carlito"}, {"Carlito", {"Zapfino Fancy"}}},
        {"", {"Carlito"}, {"Carlito", {""}}},
        {"ARIAL", {"arimo", "Liberation Sans"}, {"Liberation Sans", {"ARIAL", "Arimo", "Carlito"}}},
        {"Cambria", {}, {"Carlito", {"Cambria", "Caladea"}}},
        {"Carlito", {"Carlito"}, {"Carlito", {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(font_candidates(c.family, c.installed, "Carlito"), c.expected) << c.family;
    }
}

// Case is ignored but the whole name must match, so "Calibri Lightish" finds nothing.
TEST(FontChoice, SubstitutesTable) {
    EXPECT_EQ(font_substitutes("times new roman"), (Names{"Liberation Serif", "Tinos"}));
    EXPECT_EQ(font_substitutes("Calibri Light"), (Names{"Carlito"}));
    EXPECT_EQ(font_substitutes("Wingdings"), (Names{"DejaVu Sans"}));
    EXPECT_EQ(font_substitutes("Calibri Lightish"), Names{});
    EXPECT_EQ(font_substitutes("Courier"), Names{});
}

}  // namespace
}  // namespace vantorel
