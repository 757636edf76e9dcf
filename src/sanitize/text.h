#pragma once
// Text rules of the sanitizer: the quoted form in which messages show an
// author or a title, local names and initials.

#include <string>
#include <string_view>

namespace vantorel::sanitize_text {

// In double quotes; '"' and '\' preceded by '\'; tab, CR, LF and NUL as \t,
// \r, \n and \0; any other character that is not printable as \u{hex}. With
// `escape_marks`, characters that extend the one before them (combining
// marks) are written as \u{hex} too, so that a name cannot hide a mark on
// the quote before it.
std::string quote_text(std::string_view text, bool escape_marks = false);

// The part of a qualified name after its last ':', or the whole name.
std::string_view local_name(std::string_view name);

// The first character of every white-space-separated word, upper-cased,
// joined: "legal team" gives "LT".
std::string initials(std::string_view author);

}  // namespace vantorel::sanitize_text
