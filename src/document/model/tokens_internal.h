#pragma once
// Helpers shared by the tokenizer and the model reader; not for other modules.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/model/tokens.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

// A token as a slice of the tokenized text, with its length in characters.
struct TokenSpan {
    std::string_view text;
    std::size_t characters = 0;
    TokenKind kind = TokenKind::Word;
};

namespace tokenizer_detail {

struct Range {
    char32_t first;
    char32_t last;
};

template <std::size_t N>
constexpr bool in_ranges(char32_t c, const std::array<Range, N>& ranges) {
    for (const Range& r : ranges) {
        if (c < r.first) return false;  // ranges are sorted
        if (c <= r.last) return true;
    }
    return false;
}

inline constexpr std::array<Range, 25> kPunctuation{{
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A5},
    {0x00A7, 0x00A7}, {0x00A9, 0x00A9}, {0x00AB, 0x00AB}, {0x00AE, 0x00AE}, {0x00B0, 0x00B0},
    {0x00B6, 0x00B7}, {0x00BB, 0x00BB}, {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7},
    {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF}, {0x2190, 0x21FF}, {0x2200, 0x22FF},
    {0x3000, 0x303F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
}};

inline constexpr std::array<Range, 12> kIdeographic{{
    {0x1100, 0x11FF},
    {0x2E80, 0x2FDF},
    {0x3040, 0x30FF},
    {0x3130, 0x318F},
    {0x31F0, 0x31FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA960, 0xA97F},
    {0xAC00, 0xD7FF},
    {0xF900, 0xFAFF},
    {0xFF66, 0xFF9F},
    {0x20000, 0x3134F},
}};

enum class CharClass : std::uint8_t { Word, Space, Punctuation };

constexpr CharClass class_by_rules(char32_t c) {
    if (is_unicode_white_space(c)) return CharClass::Space;
    if (in_ranges(c, kPunctuation)) return CharClass::Punctuation;
    return CharClass::Word;
}

// The classes of the ASCII characters, made from the same rules: most text is
// ASCII (about 6% fewer instructions; bench/NOTES.md, "ASCII character table").
inline constexpr std::array<CharClass, 128> kAsciiClass = [] {
    std::array<CharClass, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = class_by_rules(c);
    return table;
}();

inline CharClass char_class(char32_t c) { return c < 128 ? kAsciiClass[c] : class_by_rules(c); }
inline bool ascii_word_byte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x80 && kAsciiClass[b] == CharClass::Word;
}
inline bool is_ideographic(char32_t c) { return in_ranges(c, kIdeographic); }
inline bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// utf8_next with ASCII read in place: most text is ASCII (with the ASCII word
// loop below, about 3% fewer instructions; bench/NOTES.md, "ASCII read in
// place").
inline Utf8Char next_char(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte < 0x80 ? Utf8Char{byte, 1} : utf8_next(text, at);
}

// Whether a word or white space that ended one text runs on into the
// first token of the next text of the paragraph, as it would in one text:
// an ideographic character on either side is a word of its own.
inline bool runs_on_across_texts(TokenKind kind, char32_t last, char32_t first) {
    return kind == TokenKind::Space || (!is_ideographic(last) && !is_ideographic(first));
}

// Whether a joiner that ended a text (`joiner`, after `before`) joins the
// word before it to the text after it that starts with `after`, as the
// joiner rule would join them in one text: the rule looks for the
// character after the joiner inside the text, so a run boundary right after
// "2," or "Program’" would otherwise split the word.
inline bool joins_across_texts(char32_t before, char32_t joiner, char32_t after) {
    if (is_ideographic(before) || is_ideographic(after)) return false;
    if (joiner == U'\'' || joiner == U'\u2019')
        return char_class(before) == CharClass::Word && char_class(after) == CharClass::Word;
    if (joiner == U',' || joiner == U'.') return is_ascii_digit(before) && is_ascii_digit(after);
    return false;
}

}  // namespace tokenizer_detail

// The tokens of the text in order, each handed to `on_span` as it is cut:
// `context` is the character before the text, for the joiner rule.
template <class OnSpan>
void each_token_span(std::string_view text, std::optional<char32_t> context, OnSpan&& on_span) {
    using namespace tokenizer_detail;
    // A joiner (an apostrophe between word characters, a comma or full stop
    // between digits) continues a word; the character after it must lie
    // inside this text.
    const auto is_joiner = [&text](std::optional<char32_t> before, Utf8Char c, std::size_t at) {
        const bool apostrophe = c.code_point == U'\'' || c.code_point == U'\u2019';
        const bool separator = c.code_point == U',' || c.code_point == U'.';
        if ((!apostrophe && !separator) || !before || at + c.length >= text.size()) return false;
        const char32_t after = next_char(text, at + c.length).code_point;
        if (apostrophe) return char_class(*before) == CharClass::Word && char_class(after) == CharClass::Word;
        return is_ascii_digit(*before) && is_ascii_digit(after);
    };
    // The character before `at`, as the joiner rule sees it.
    std::optional<char32_t> before = context;
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Char c = next_char(text, at);
        std::size_t end = at + c.length;
        std::size_t characters = 1;
        char32_t last = c.code_point;
        TokenKind kind = TokenKind::Punctuation;
        const CharClass first = char_class(c.code_point);
        if (first == CharClass::Space) {
            kind = TokenKind::Space;
            for (Utf8Char d;
                 end < text.size() && char_class((d = next_char(text, end)).code_point) == CharClass::Space;) {
                end += d.length;
                ++characters;
                last = d.code_point;
            }
        } else if (first == CharClass::Word || is_joiner(before, c, at)) {
            kind = TokenKind::Word;
            // An ideographic character is a word of its own.
            const bool alone = is_ideographic(c.code_point);
            while (!alone && end < text.size()) {
                // ASCII word characters continue the word whatever stands
                // around them: taken without the joiner rule, counted and
                // remembered once they end (about 1% fewer instructions;
                // bench/NOTES.md, "ASCII read in place").
                if (const std::size_t from = end; ascii_word_byte(text[end])) {
                    while (++end < text.size() && ascii_word_byte(text[end])) {
                    }
                    characters += end - from;
                    last = static_cast<unsigned char>(text[end - 1]);
                    continue;
                }
                const Utf8Char d = next_char(text, end);
                const bool continues = (char_class(d.code_point) == CharClass::Word && !is_ideographic(d.code_point)) ||
                                       is_joiner(last, d, end);
                if (!continues) break;
                end += d.length;
                ++characters;
                last = d.code_point;
            }
        }
        on_span(TokenSpan{text.substr(at, end - at), characters, kind});
        before = last;
        at = end;
    }
}

// tokenize without allocating a string per token; `tokens` is cleared first. A
// string per token costs about 12% more instructions on the calling thread
// (bench/NOTES.md, "Tokens without strings").
void tokenize_spans(std::string_view text, std::optional<char32_t> context, std::vector<TokenSpan>& tokens);

}  // namespace vantorel
