/*
 * Registers one empty test, which passes as long as the binary builds.
 */
#include <gtest/gtest.h>
TEST(Entry, Placeholder) {}
