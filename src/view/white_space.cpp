/*
 * Decodes UTF-8 by hand, one sequence at a time, and answers false at the first visible character
 * or malformed sequence.
 */
#include "view/white_space.h"

namespace vantorel {

bool is_blank_text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = 0;
        std::size_t length = 0;
        if (byte < 0x80) {
            c = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            length = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // The bytes E2 80 83 build up 0x2, then 0x80, then 0x2003, which counts as white
            // space.
            c = (c << 6) | (next & 0x3F);
        }
        if (!is_unicode_white_space(c)) return false;
        i += length;
    }
    return true;
}

}  // namespace vantorel
