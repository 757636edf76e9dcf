/*
 * Checks the text rules on white space, letter case and quoting, with inputs chosen where ASCII
 * and Unicode part ways or where bytes are not valid UTF-8. Each test stands alone and compares a
 * returned value with a literal.
 */
#include "support/base/text_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace vantorel {
namespace {

TEST(Text, WhiteSpaceIsUnicodes) {
    EXPECT_EQ(trim_whitespace("\u3000\t a b \u2029\n"), "a b");
    EXPECT_EQ(collapse_whitespace("  one\u00a0\u00a0two \n three\u2003"), "one two three");
    EXPECT_TRUE(is_blank_text(""));
    EXPECT_TRUE(is_blank_text(" \u00a0\u2003\u205f"));
    // A zero-width space is no White_Space; a byte that is not UTF-8 is text.
    EXPECT_FALSE(is_blank_text("\u200b"));
    // A lone 0xA0 byte is not the no-break space, which UTF-8 writes as C2 A0, so it counts as
    // text.
    EXPECT_FALSE(is_blank_text(" \xA0 "));
    EXPECT_EQ(trim_whitespace(" \xC2 "), "\xC2");
}

TEST(Text, WhiteSpaceChangeNamesItsKind) {
    // The first character picks the word: a space then a tab reads as a space. Empty text, or text
    // with anything but white space, gives no value.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {" ", "space deleted"},  {"\u00a0 ", "space deleted"}, {"\t\t", "tab deleted"}, {" \t", "space deleted"},
        {"\n", "break deleted"}, {"", std::nullopt},           {" a ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(white_space_change_text(text, "deleted"), expected) << text;
}

TEST(Text, CaseRules) {
    EXPECT_TRUE(equal_ignoring_ascii_case("Word/Media/IMAGE1.PNG", "word/media/image1.png"));
    EXPECT_FALSE(equal_ignoring_ascii_case("\u00c9", "\u00e9"));
    EXPECT_FALSE(equal_ignoring_ascii_case("ab", "abc"));
    EXPECT_EQ(unicode_upper("straße"), "STRASSE");
    EXPECT_EQ(unicode_lower("IMG.JPG\u0130"), "img.jpgi\u0307");
    // One code point can lower to two, so this overload returns a string.
    EXPECT_EQ(unicode_lower(U'\u0130'), U"i\u0307");
    EXPECT_EQ(unicode_lower("\xFF"), "\uFFFD");
}

TEST(Quoted, EscapesWhatCannotBeSeen) {
    // The length 4 keeps the NUL, which a plain C string would end at.
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "\"Ann\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\t\r\n\0", 4), "\"\\t\\r\\n\\0\""},
        {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
        {"a\u00a0b\u200bc\u2028", "\"a\\u{a0}b\\u{200b}c\\u{2028}\""},
        {"Zoë \u00e9", "\"Zoë \u00e9\""},
        {"e\u0301", "\"e\u0301\""},  // a combining mark is printable
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(quoted_text(text), expected);
    // With the flag set, combining marks are escaped as well.
    EXPECT_EQ(quoted_text("e\u0301", true), "\"e\\u{301}\"");
}

}  // namespace
}  // namespace vantorel
