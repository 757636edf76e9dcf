#pragma once
// UTF-8 decoding and encoding shared by every module that walks text byte by
// byte. Well-formed means: no overlong form, no surrogate, nothing past
// U+10FFFF and no sequence cut off by the end of the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// True for a byte that continues a UTF-8 sequence (10xxxxxx), never the
// first byte of a character: where a walk backs up to a character's start.
constexpr bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// One decoded scalar value and the number of bytes it took.
struct Utf8Char {
    char32_t code_point = 0;
    std::size_t length = 0;

    friend bool operator==(const Utf8Char&, const Utf8Char&) = default;
};

// The well-formed sequence that starts at bytes[pos] (pos < size); {U+FFFD, 0}
// when none starts there, for callers that refuse or replace bad bytes.
// Defined here because package validation and tokenizing call it per byte.
constexpr Utf8Char utf8_char_at(std::string_view bytes, std::size_t pos) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(pos);
    if (lead < 0x80) return {lead, 1};
    constexpr Utf8Char invalid{kReplacementCharacter, 0};
    std::size_t length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return invalid;
    }
    if (bytes.size() - pos < length) return invalid;
    if (at(pos + 1) < low || at(pos + 1) > high) return invalid;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = at(pos + k);
        if (next < 0x80 || next > 0xBF) return invalid;
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// As utf8_char_at, but a byte that starts no well-formed sequence reads as
// U+FFFD one byte long, so that a walk takes every byte exactly once.
constexpr Utf8Char utf8_next(std::string_view bytes, std::size_t pos) {
    const Utf8Char c = utf8_char_at(bytes, pos);
    return c.length == 0 ? Utf8Char{kReplacementCharacter, 1} : c;
}

// The length of the longest prefix of the bytes that is well-formed UTF-8;
// the whole size when the bytes are valid.
std::size_t valid_utf8_prefix(std::string_view bytes);

// True when the whole text is well-formed UTF-8.
inline bool is_valid_utf8(std::string_view bytes) { return valid_utf8_prefix(bytes) == bytes.size(); }

// The byte length of the first `count` characters of the text (scalar
// values, each malformed byte counting as one); the whole size when the
// text has no more than `count`.
std::size_t utf8_prefix_bytes(std::string_view bytes, std::size_t count);

// Appends the scalar value as UTF-8 (one to four bytes).
void append_utf8(std::string& out, char32_t c);

// The bytes with each byte that starts no well-formed sequence replaced by
// U+FFFD: how a name or path that may not be UTF-8 is shown to a user.
std::string lossy_utf8(std::string_view bytes);

}  // namespace vantorel
