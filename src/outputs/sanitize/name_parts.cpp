/*
 * Two stateless text helpers: one returns a view into its argument, the other builds a new string.
 */
#include "outputs/sanitize/name_parts.h"

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel::sanitize_text {

std::string_view local_name(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string initials(std::string_view author) {
    std::string out;
    // Starts true so that a first word without leading white space counts; blank input gives an
    // empty string.
    bool at_word_start = true;
    for (std::size_t i = 0; i < author.size();) {
        const Utf8Char c = utf8_next(author, i);
        if (is_unicode_white_space(c.code_point)) {
            at_word_start = true;
        } else if (at_word_start) {
            out += unicode_upper(author.substr(i, c.length));
            at_word_start = false;
        }
        // Advances by the character's length in bytes, so a multi-byte letter is read once.
        i += c.length;
    }
    return out;
}

}  // namespace vantorel::sanitize_text
