/*
 * Compares and lower-cases text, by hand for plain ASCII and through ICU, in the
 * locale-independent root locale, for the rest.
 */
#include "project/text.h"

#include <cstdint>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vantorel {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string unicode_lower(std::string_view text) {
    // ICU takes a 32-bit length, so the text must be shorter than 2 GiB.
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::u32string unicode_lower(char32_t c) {
    if (c < 0x80) return std::u32string(1, c >= 'A' && c <= 'Z' ? c + 32 : c);
    icu::UnicodeString u(static_cast<UChar32>(c));
    u.toLower(icu::Locale::getRoot());
    std::u32string out;
    // ICU stores UTF-16, so the index moves by whole code points; stepping by one would split
    // surrogate pairs.
    for (std::int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) out += static_cast<char32_t>(u.char32At(i));
    return out;
}

}  // namespace vantorel
