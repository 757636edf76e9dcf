// White space as Unicode defines it (the White_Space property), and the key
// by which a paragraph is found again on the redline.

#include <cstdint>
#include <string>

#include "comments/word_comments.h"

namespace vantorel {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The length of the white-space character at `at`, or 0 when there is none
// there. Malformed UTF-8 is never white space.
std::size_t white_space_length(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at);
    if (lead < 0x80) return is_white_space(lead) ? 1 : 0;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return is_white_space(c) ? length : 0;
}

}  // namespace

std::string collapse_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::size_t length = white_space_length(text, i)) {
            pending_space = !out.empty();
            i += length;
            continue;
        }
        if (pending_space) out += ' ';
        pending_space = false;
        out += text[i++];
    }
    return out;
}

std::string trim_whitespace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t length = white_space_length(text, start);
        if (!length) break;
        start += length;
    }
    // The end of the last non-space character.
    std::size_t end = start;
    std::size_t i = start;
    while (i < text.size()) {
        if (std::size_t length = white_space_length(text, i)) {
            i += length;
        } else {
            end = ++i;
        }
    }
    return std::string(text.substr(start, end - start));
}

std::string paragraph_match_key(std::string_view text) {
    // Note marks such as "[12]" appear on one side only; they must not keep a
    // paragraph from being found.
    std::string kept;
    kept.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            if (j > i + 1 && j < text.size() && text[j] == ']') {
                i = j + 1;
                continue;
            }
        }
        kept += text[i++];
    }
    return collapse_whitespace(kept);
}

}  // namespace vantorel
