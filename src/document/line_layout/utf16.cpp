/*
 * Decodes each UTF-8 text in turn and appends its characters as UTF-16, pushing to both output
 * vectors in step so that a unit's index also finds its origin.
 */
#include "document/line_layout/utf16.h"

#include <unicode/utf16.h>

#include <cstdint>

#include "support/base/utf8.h"

namespace vantorel {

JoinedUtf16 joined_utf16(std::span<const std::string_view> texts) {
    JoinedUtf16 out;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string_view text = texts[t];
        for (std::size_t pos = 0; pos < text.size();) {
            const auto [c, length] = utf8_next(text, pos);
            UChar units[2];
            int32_t count = 0;
            UBool error = false;
            U16_APPEND(units, count, 2, static_cast<UChar32>(c), error);
            // A character above U+FFFF gives two units, as U+1F600 gives D83D DE00, and both
            // repeat the same origin; one that U16_APPEND rejects adds neither unit nor origin.
            for (int32_t k = 0; k < count && !error; ++k) {
                out.units.push_back(static_cast<char16_t>(units[k]));
                out.origins.push_back({t, pos, c});
            }
            pos += length;
        }
    }
    return out;
}

}  // namespace vantorel
