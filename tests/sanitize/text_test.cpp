// How messages quote names.

#include <gtest/gtest.h>

#include "sanitize/text.h"

namespace vantorel::sanitize_text {
namespace {

TEST(Initials, AndLocalNames) {
    EXPECT_EQ(initials("ßeta  team\u2003x"), "SSTX");
    EXPECT_EQ(initials(" Author "), "A");
    EXPECT_EQ(local_name("dc:creator"), "creator");
    EXPECT_EQ(local_name("a:b:c"), "c");
    EXPECT_EQ(local_name("Override"), "Override");
}

TEST(Quoted, EscapesWhatCannotBeSeen) {
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "\"Ann\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\t\r\n\0", 4), "\"\\t\\r\\n\\0\""},
        {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
        {"a\u00a0b\u200bc\u2028", "\"a\\u{a0}b\\u{200b}c\\u{2028}\""},
        {"Zoë \u00e9", "\"Zoë \u00e9\""},
        {"e\u0301", "\"e\u0301\""},  // a combining mark is printable
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(quote_text(text), expected);
    EXPECT_EQ(quote_text("e\u0301", true), "\"e\\u{301}\"");
}

}  // namespace
}  // namespace vantorel::sanitize_text
