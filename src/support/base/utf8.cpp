/*
 * Walks and builds UTF-8 on top of the decoder in the header, which decides what is well-formed.
 * Each walk moves on by at least one byte per character, so malformed input cannot stall it: it
 * either ends the walk or counts as one character.
 */
#include "support/base/utf8.h"

#include <cstdint>
#include <cstring>

namespace vantorel {

std::size_t valid_utf8_prefix(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Stretches of ASCII, the bulk of any XML part, are checked eight bytes at a time.
        while (bytes.size() - i >= 8) {
            std::uint64_t block;
            // memcpy reads the eight bytes at any alignment; the mask then finds a top bit set in
            // any of them.
            std::memcpy(&block, bytes.data() + i, 8);
            if (block & 0x8080808080808080ull) break;
            i += 8;
        }
        // The ASCII loop can end exactly at the end, where utf8_char_at must not be called.
        if (i == bytes.size()) break;
        const std::size_t length = utf8_char_at(bytes, i).length;
        if (length == 0) return i;
        i += length;
    }
    return i;
}

std::size_t utf8_prefix_bytes(std::string_view bytes, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < count && pos < bytes.size(); ++taken) pos += utf8_next(bytes, pos).length;
    return pos;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8_char_at(bytes, i).length;
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace vantorel
