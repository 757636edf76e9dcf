#pragma once
// Text rules every module shares: Unicode white space, trimming and
// collapsing, ASCII case-blind comparison and Unicode case mapping. Text is
// UTF-8; a byte that starts no well-formed sequence is never white space and
// is kept as it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The Unicode White_Space property.
constexpr bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The Unicode Default_Ignorable_Code_Point property: characters that show
// nothing and take no room wherever they stand (the joiners and
// non-joiners, the marks and controls of direction, the word joiner, the
// soft hyphen where no line breaks at it, variation selectors).
bool is_default_ignorable(char32_t c);

// The length in bytes of the White_Space character at `at`, 0 when there is none.
std::size_t white_space_length(std::string_view text, std::size_t at);

// True when the text is empty or holds only White_Space characters.
bool is_blank_text(std::string_view text);

// How a list of changes names a change of white space alone, which a
// reader cannot see: "space deleted", "tab inserted", "break deleted" (a
// line or page break) and the like, with the verb given. None when the
// text is empty or holds anything but white space.
std::optional<std::string> white_space_change_text(std::string_view text, std::string_view verb);

// White_Space removed from both ends.
std::string_view trim_whitespace_view(std::string_view text);
std::string trim_whitespace(std::string_view text);

// Runs of White_Space become single spaces; both ends trimmed.
std::string collapse_whitespace(std::string_view text);

// The same words: split at runs of White_Space, the same number of words,
// each pair equal after full Unicode lower-casing ("for  Client" is "For
// client"; "For-client" is not). How tag names are matched.
bool same_words_ignore_case(std::string_view a, std::string_view b);
// Equal when the texts differ at most in the case of ASCII letters.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);
// The letter lower-cased when it is an ASCII capital; any other byte as it is.
constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Full Unicode case mapping in the root locale, independent of the user's
// (ß becomes SS upper-cased; İ becomes i̇ lower-cased). Bytes that are not
// UTF-8 read as U+FFFD.
std::string unicode_lower(std::string_view text);
std::string unicode_upper(std::string_view text);

// The lower-case mapping of one code point, which may be several.
std::u32string unicode_lower(char32_t c);

// How a message shows a name or a text the user gave: in double quotes; '"'
// and '\' preceded by '\'; tab, CR, LF and NUL as \t, \r, \n and \0; any
// other character that is not printable as \u{hex}. With `escape_marks`,
// characters that extend the one before them (combining marks) are written
// as \u{hex} too, so that a name cannot hide a mark on the quote before it.
std::string quoted_text(std::string_view text, bool escape_marks = false);

}  // namespace vantorel
