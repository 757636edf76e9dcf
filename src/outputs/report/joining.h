#pragma once
// Arabic letters (and the Persian ones among them) in the forms that join
// them to their neighbours. The report places one glyph per character with
// no shaping library, so a letter is drawn as the presentation form
// (U+FB50 to U+FEFC) that its neighbours call for: initial, medial, final
// or isolated, and a lam before an alef as their ligature. ICU's
// u_shapeArabic chooses the forms.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vantorel {

// The order of a text's characters: as it is read, or from left to right as
// it is drawn (a right-to-left stretch reversed, as the page items hold it).
enum class TextOrder : std::uint8_t { Reading, Drawn };

// Whether the text holds a character of the Arabic blocks; no other
// character ever takes another form.
bool has_joining_letters(std::string_view text);

// The place of the second letter of a ligature: the ligature, held by the
// character before it in the text's order, draws it.
inline constexpr char32_t kInLigature = 0xFFFFFFFF;

// One entry per character of the text (each scalar value, an invalid byte
// one U+FFFD, as utf8_next reads them): the character it is drawn as. An
// Arabic letter is its presentation form among its neighbours in the text;
// a lam and the alef after it are their ligature, held by the first of the
// two in the text's order, the second getting kInLigature; anything else is
// itself. A zero-width non-joiner (U+200C) breaks a join, a joiner (U+200D)
// makes one, and marks and the other invisible characters (vowel marks,
// marks of direction, soft hyphens) stand between two letters without
// parting them.
std::vector<char32_t> joined_forms(std::string_view text, TextOrder order);

// The forms a lam-alef ligature is made of, lam first, for a face that has
// no glyph for the ligature; none for any other character.
std::optional<std::pair<char32_t, char32_t>> lam_alef_parts(char32_t ligature);

}  // namespace vantorel
