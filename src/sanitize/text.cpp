/*
 * Walks UTF-8 text one character at a time to quote it for messages or to take initials, and cuts
 * the prefix off qualified names. Both loops advance by the byte length utf8_next reports, so that
 * length must never be zero. No state is kept between calls.
 */
#include "sanitize/text.h"

#include <memory>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"

namespace vantorel::sanitize_text {
namespace {

;

// Printable as a message shows it: not a control, format, surrogate,
// private-use or unassigned character, and no separator but the space.
bool printable(char32_t c) {
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

}  // namespace

std::string quote_text(std::string_view text, bool escape_marks) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        switch (c.code_point) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\t': out += "\\t"; break;
            case U'\r': out += "\\r"; break;
            case U'\n': out += "\\n"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (!printable(c.code_point) ||
                    (escape_marks && u_hasBinaryProperty(static_cast<UChar32>(c.code_point), UCHAR_GRAPHEME_EXTEND)))
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c.code_point));
                else
                    append_utf8(out, c.code_point);
        }
        i += c.length;
    }
    out += '"';
    return out;
}

std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Only white space starts a new word, so "Anne-Marie Roe" gives "AR"; empty or blank input gives
// an empty string.
std::string initials(std::string_view author) {
    std::string out;
    bool at_word_start = true;
    for (std::size_t i = 0; i < author.size();) {
        const Utf8Char c = utf8_next(author, i);
        if (is_unicode_white_space(c.code_point)) {
            at_word_start = true;
        } else if (at_word_start) {
            // Passes all the character's bytes, so a multi-byte letter is not split.
            out += unicode_upper(author.substr(i, c.length));
            at_word_start = false;
        }
        i += c.length;
    }
    return out;
}

}  // namespace vantorel::sanitize_text
