/*
 * Turns one character of a run into the UTF-8 text to draw and the factors for its size and
 * baseline. The vertical alignment sets the factors first; then a lower-case character under caps
 * or small caps is replaced by its capitals, and others are appended unchanged.
 */
#include "document/line_layout/characters.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "support/base/utf8.h"

namespace vantorel {

namespace {

bool is_lowercase(char32_t c) {
    return (c >= U'a' && c <= U'z') || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

// Appends the full upper-case mapping (ß gives SS); the character itself when
// ICU has no mapping for it.
void append_upper(std::string& out, char32_t c) {
    UChar source[2];
    int32_t source_length = 0;
    // Set when the value is no valid code point; the character is then appended as it came.
    UBool error_in_append = false;
    U16_APPEND(source, source_length, 2, static_cast<UChar32>(c), error_in_append);
    UChar upper[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToUpper(upper, 8, source, source_length, "", &status);
    // A mapping of more than 8 units counts as an ICU failure too, so no cut-off text is appended.
    if (error_in_append || U_FAILURE(status) || length <= 0 || length > 8) {
        append_utf8(out, c);
        return;
    }
    for (int32_t i = 0; i < length;) {
        UChar32 mapped = 0;
        U16_NEXT(upper, i, length, mapped);
        append_utf8(out, static_cast<char32_t>(mapped));
    }
}

}  // namespace

DrawFactors apply_caps_and_vertical_align(std::string& out, char32_t c, const RunStyle& style) {
    DrawFactors factors;
    switch (style.vertical_align) {
    case VerticalAlign::Baseline: break;
    case VerticalAlign::Superscript: factors = {2.0f / 3.0f, 1.0f / 3.0f}; break;
    case VerticalAlign::Subscript: factors = {2.0f / 3.0f, -1.0f / 7.0f}; break;
    }
    if ((!style.caps && !style.small_caps) || !is_lowercase(c)) {
        append_utf8(out, c);
        return factors;
    }
    append_upper(out, c);
    // Caps wins over small caps. The reduction multiplies the script's factor: a small-caps
    // superscript gets 2/3 × 0.8, about 0.53 of the run size.
    if (style.small_caps && !style.caps) factors.size *= 0.8f;
    return factors;
}

}  // namespace vantorel
