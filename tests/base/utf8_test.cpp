#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "support/base/utf8.h"

using namespace vantorel;

namespace vantorel {
void PrintTo(const Utf8Char& c, std::ostream* out) {
    *out << "{U+" << std::hex << unsigned(c.code_point) << ", " << std::dec << c.length << "}";
}
}  // namespace vantorel

namespace {

// The well-formed sequence that starts the bytes, found the slow way: the
// prefix whose bits name a scalar value that encodes back to exactly it.
Utf8Char reference_char_at(std::string_view bytes) {
    for (std::size_t length = 1; length <= 4 && length <= bytes.size(); ++length) {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) continue;
        std::string encoded;
        append_utf8(encoded, value);
        if (encoded == bytes.substr(0, length)) return {value, length};
    }
    return {kReplacementCharacter, 0};
}

}  // namespace

TEST(Utf8, EveryScalarValueRoundTrips) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string bytes;
        append_utf8(bytes, c);
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        ASSERT_EQ(bytes.size(), length) << std::hex << unsigned(c);
        ASSERT_EQ(utf8_char_at(bytes, 0), (Utf8Char{c, length})) << std::hex << unsigned(c);
        // A cut sequence is never taken.
        if (length > 1) {
            ASSERT_EQ(utf8_char_at(std::string_view(bytes).substr(0, length - 1), 0).length, 0u)
                << std::hex << unsigned(c);
        }
    }
}

// Every lead and second byte (where the overlong, surrogate and range limits
// lie), with the bytes after them just inside and outside the continuation
// range, in texts of one to four bytes.
TEST(Utf8, AgreesWithReferenceOnEveryLeadAndSecondByte) {
    constexpr std::array<unsigned char, 4> tails = {0x7F, 0x80, 0xBF, 0xC0};
    std::string bytes(4, '\0');
    for (int b0 = 0; b0 < 256; ++b0) {
        for (int b1 = 0; b1 < 256; ++b1) {
            for (unsigned char b2 : tails) {
                for (unsigned char b3 : tails) {
                    bytes = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                             static_cast<char>(b3)};
                    for (std::size_t size = 1; size <= 4; ++size) {
                        const std::string_view text = std::string_view(bytes).substr(0, size);
                        const Utf8Char expected = reference_char_at(text);
                        ASSERT_EQ(utf8_char_at(text, 0), expected)
                            << b0 << ' ' << b1 << ' ' << int(b2) << ' ' << int(b3);
                        const Utf8Char next = utf8_next(text, 0);
                        ASSERT_EQ(next, (expected.length == 0 ? Utf8Char{kReplacementCharacter, 1} : expected));
                    }
                }
            }
        }
    }
}

TEST(Utf8, DecodesAtAnOffset) {
    const std::string_view text = "a\xC3\xA9\xF0\x9F\x98\x80\xFF";
    EXPECT_EQ(utf8_char_at(text, 1), (Utf8Char{0xE9, 2}));
    EXPECT_EQ(utf8_char_at(text, 3), (Utf8Char{0x1F600, 4}));
    EXPECT_EQ(utf8_char_at(text, 2), (Utf8Char{kReplacementCharacter, 0}));  // a continuation byte
    EXPECT_EQ(utf8_next(text, 7), (Utf8Char{kReplacementCharacter, 1}));
    // Characters, not bytes; a bad byte is one character.
    EXPECT_EQ(utf8_prefix_bytes(text, 0), 0u);
    EXPECT_EQ(utf8_prefix_bytes(text, 2), 3u);
    EXPECT_EQ(utf8_prefix_bytes(text, 3), 7u);
    EXPECT_EQ(utf8_prefix_bytes(text, 4), 8u);
    EXPECT_EQ(utf8_prefix_bytes(text, 9), 8u);
}

TEST(Utf8, LossyReplacesEachBadByte) {
    struct Case {
        std::string_view bytes;
        std::string_view shown;
    };
    const Case cases[] = {
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"r\xE9sum\xE9", "r\xEF\xBF\xBDsum\xEF\xBF\xBD"},
        // Overlong, surrogate, cut: one replacement per byte.
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"x\xE2\x82", "x\xEF\xBF\xBD\xEF\xBF\xBD"},
        // A replacement character already there stays one.
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.shown) << c.bytes;
}
