#pragma once
// Unicode White_Space tests over UTF-8 text, for telling blank runs apart.

#include <cstddef>
#include <string_view>

namespace vantorel {

constexpr bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// True when the text is empty or holds only White_Space characters. A byte
// that does not start a valid UTF-8 sequence counts as other text.
bool is_blank_text(std::string_view text);

}  // namespace vantorel
