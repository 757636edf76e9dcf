#include "base/small_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

// Lengths around the 15 bytes held in place, built each way the model builds them.
TEST(SmallString, KeepsEveryLengthAcrossThePlaceBoundary) {
    for (std::size_t length : {0u, 1u, 14u, 15u, 16u, 17u, 31u, 32u, 100u, 5000u}) {
        SCOPED_TRACE(length);
        std::string expected;
        for (std::size_t k = 0; k < length; ++k) expected += static_cast<char>('a' + k % 26);
        const SmallString direct(expected);
        EXPECT_EQ(std::string_view(direct), expected);
        EXPECT_EQ(direct.size(), length);
        EXPECT_EQ(direct.empty(), length == 0);

        SmallString appended;  // one byte at a time, as words merged across runs
        for (char c : expected) appended.append(std::string_view(&c, 1));
        EXPECT_EQ(appended, expected);

        SmallString copy = direct;
        SmallString moved = std::move(copy);
        EXPECT_EQ(moved, direct);
        EXPECT_TRUE(copy.empty());
        copy = moved;
        EXPECT_EQ(copy, expected);
        copy = "x";
        EXPECT_EQ(copy, "x");

        EXPECT_EQ(SmallString(length, ' '), std::string(length, ' '));
    }
}

TEST(SmallString, AppendsAndAssignsItsOwnText) {
    for (std::string start : {std::string("abcdefgh"), std::string(40, 'q')}) {
        SmallString text(start);
        text.append(text);  // the text grows while it is being read
        EXPECT_EQ(text, start + start);
        text.assign(std::string_view(text).substr(3, 9));
        EXPECT_EQ(text, (start + start).substr(3, 9));
    }
    SmallString spaces(10, ' ');
    spaces.append(10, ' ');
    spaces += "end";
    EXPECT_EQ(spaces, std::string(20, ' ') + "end");

    std::vector<SmallString> many(300, SmallString(std::string(20, 'z')));
    many.resize(1000);  // moves the strings held on the heap
    EXPECT_EQ(many[299], std::string(20, 'z'));
    EXPECT_TRUE(many[999].empty());
}

TEST(OptionalSmallString, HoldsNoneOrAStringOfAnyLength) {
    OptionalSmallString none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, OptionalSmallString());
    EXPECT_FALSE(none == "");  // no text is not the empty text
    for (const std::string& text : {std::string(), std::string("word"), std::string(40, 'w')}) {
        SCOPED_TRACE(text.size());
        OptionalSmallString some;
        some = text;
        ASSERT_TRUE(some);
        EXPECT_EQ(some, text);
        EXPECT_EQ(some->size(), text.size());
        EXPECT_FALSE(some == none);
        OptionalSmallString copy = some;
        OptionalSmallString moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved, some);
        moved.emplace(3, ' ');
        EXPECT_EQ(moved, "   ");
        moved->append(text);
        EXPECT_EQ(*moved, "   " + text);
        some.reset();  // frees a text held on the heap
        EXPECT_FALSE(some);
        some = moved;
        EXPECT_EQ(some, "   " + text);
        some = std::nullopt;
        EXPECT_FALSE(some);
    }
}

}  // namespace
}  // namespace vantorel
