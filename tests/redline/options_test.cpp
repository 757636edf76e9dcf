#include <gtest/gtest.h>

#include "engine/redline/options.h"

using namespace vantorel;

TEST(CompareOptions, Defaults) {
    // Two calls in one second give equal options; retry across a second boundary.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CompareOptions a = default_compare_options();
        const CompareOptions b = default_compare_options();
        EXPECT_EQ(a.author, "vantorel");
        EXPECT_TRUE(a.track_formatting);
        if (a.date == b.date) {
            EXPECT_EQ(b.author, a.author);
            EXPECT_EQ(b.track_formatting, a.track_formatting);
            return;
        }
    }
    ADD_FAILURE() << "dates of two immediate calls kept differing";
}
