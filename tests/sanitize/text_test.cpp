// Local names and initials.

#include <gtest/gtest.h>

#include "outputs/sanitize/name_parts.h"

namespace vantorel::sanitize_text {
namespace {

TEST(Initials, AndLocalNames) {
    // The sharp s uppercases to two letters, the doubled space adds no initial, and the em space
    // U+2003 separates words as a blank does.
    EXPECT_EQ(initials("ßeta  team\u2003x"), "SSTX");
    EXPECT_EQ(initials(" Author "), "A");
    EXPECT_EQ(local_name("dc:creator"), "creator");
    EXPECT_EQ(local_name("a:b:c"), "c");
    EXPECT_EQ(local_name("Override"), "Override");
}

}  // namespace
}  // namespace vantorel::sanitize_text
