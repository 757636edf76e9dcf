#include "outputs/report/joining.h"

#include <unicode/uchar.h>
#include <unicode/ushape.h>

#include <string>

#include "support/base/utf8.h"

namespace vantorel {

namespace {

constexpr char32_t kLam = 0x0644;
constexpr char32_t kFirstLamAlef = 0xFEF5;  // lam with alef madda, isolated
constexpr char32_t kLastLamAlef = 0xFEFC;   // lam with alef, final

bool is_alef(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

bool is_lam_alef(char32_t c) { return c >= kFirstLamAlef && c <= kLastLamAlef; }

bool is_presentation_form(char32_t c) { return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF); }

// Marks and invisible format characters neither join nor part letters.
bool is_transparent(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE) == U_JT_TRANSPARENT;
}

}  // namespace

bool has_joining_letters(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)) return true;
        pos += length;
    }
    return false;
}

std::vector<char32_t> joined_forms(std::string_view text, TextOrder order) {
    std::vector<char32_t> characters;
    characters.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [c, length] = utf8_next(text, pos);
        characters.push_back(c);
        pos += length;
    }
    // What the shaper is given: the characters that take part in joining,
    // each one UTF-16 unit (a character beyond the BMP joins nothing).
    std::u16string input;
    std::vector<std::size_t> index;
    for (std::size_t k = 0; k < characters.size(); ++k) {
        const char32_t c = characters[k];
        if (is_transparent(c)) continue;
        input.push_back(c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF) ? static_cast<char16_t>(c) : u'\uFFFD');
        index.push_back(k);
    }
    if (input.empty() || input.size() > static_cast<std::size_t>(INT32_MAX)) return characters;
    std::u16string output(input.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::uint32_t direction =
        order == TextOrder::Drawn ? U_SHAPE_TEXT_DIRECTION_VISUAL_LTR : U_SHAPE_TEXT_DIRECTION_LOGICAL;
    // Ligatures shorten the text; the output never grows.
    const int32_t length =
        u_shapeArabic(reinterpret_cast<const UChar*>(input.data()), static_cast<int32_t>(input.size()),
                      reinterpret_cast<UChar*>(output.data()), static_cast<int32_t>(output.size()),
                      U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_GROW_SHRINK | direction, &status);
    if (U_FAILURE(status) || length < 0 || static_cast<std::size_t>(length) > input.size()) return characters;

    // Each unit of the output stands for one of the input, a lam-alef
    // ligature for two; a text that does not line up so is drawn unjoined.
    std::vector<char32_t> forms = characters;
    std::size_t i = 0;
    for (int32_t j = 0; j < length; ++j, ++i) {
        if (i >= input.size()) return characters;
        const char32_t shaped = output[static_cast<std::size_t>(j)];
        if (is_lam_alef(shaped) && !is_lam_alef(input[i])) {
            if (i + 1 >= input.size()) return characters;
            const char32_t first = input[i];
            const char32_t second = input[i + 1];
            const bool reading = order == TextOrder::Reading;
            if (!(reading ? first == kLam && is_alef(second) : is_alef(first) && second == kLam)) return characters;
            if (index[i + 1] == index[i] + 1) {
                forms[index[i]] = shaped;
                forms[index[i + 1]] = kInLigature;
            } else {
                // A mark between them: the two letters drawn apart, joined.
                const auto [lam, alef] = *lam_alef_parts(shaped);
                forms[index[i]] = reading ? lam : alef;
                forms[index[i + 1]] = reading ? alef : lam;
            }
            ++i;
            continue;
        }
        if (is_presentation_form(shaped)) forms[index[i]] = shaped;
    }
    if (i != input.size()) return characters;
    return forms;
}

std::optional<std::pair<char32_t, char32_t>> lam_alef_parts(char32_t ligature) {
    if (!is_lam_alef(ligature)) return std::nullopt;
    const char32_t offset = ligature - kFirstLamAlef;
    // The ligatures come in pairs, isolated then final, for alef with madda,
    // with hamza above, with hamza below and plain alef; the alef is always
    // final, the lam initial in an isolated ligature and medial in a final one.
    static constexpr char32_t kAlefFinal[] = {0xFE82, 0xFE84, 0xFE88, 0xFE8E};
    const char32_t lam = offset % 2 == 0 ? 0xFEDF : 0xFEE0;
    return std::pair{lam, kAlefFinal[offset / 2]};
}

}  // namespace vantorel
