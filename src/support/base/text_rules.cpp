/*
 * Holds the text rules for white space, letter case and quoting, over UTF-8 text. The white space
 * functions walk a text by the byte length of each character, most of them through
 * white_space_length, and the views they give point into the caller's text. Case mapping of whole
 * texts goes through map_case and ICU's root locale, so the user's language settings do not change
 * a result. same_words_ignore_case joins both halves: it splits into words, then compares their
 * lower-cased forms.
 */
#include "support/base/text_rules.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "support/base/utf8.h"

namespace vantorel {

// The result doubles as the step to the next character. Zero means no white space starts here, so
// a loop must stop or advance by itself on zero, or it would never end.
std::size_t white_space_length(std::string_view text, std::size_t at) {
    const Utf8Char c = utf8_char_at(text, at);
    return c.length != 0 && is_unicode_white_space(c.code_point) ? c.length : 0;
}

namespace {

// Printable as a message shows it: not a control, format, surrogate,
// private-use or unassigned character, and no separator but the space.
bool printable(char32_t c) {
    // The space belongs to U_SPACE_SEPARATOR, which the switch refuses, so it has to be let
    // through first.
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR: return false;
    default: return true;
    }
}

// ICU allocates the map, so it must be released by ICU's own close function and not by delete.
struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Invalid bytes are replaced before mapping, so even when ICU fails the caller gets valid UTF-8,
// only with its case unchanged.
std::string map_case(std::string_view text, bool to_upper) {
    const std::string input = lossy_utf8(text);
    UErrorCode status = U_ZERO_ERROR;
    // An empty locale name selects the root locale; a null one would take the system's default,
    // where Turkish, for instance, maps "i" differently.
    std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) return input;
    const auto run = [&](char* out, int capacity, UErrorCode& code) {
        return to_upper ? ucasemap_utf8ToUpper(map.get(), out, capacity, input.data(),
                                               static_cast<int32_t>(input.size()), &code)
                        : ucasemap_utf8ToLower(map.get(), out, capacity, input.data(),
                                               static_cast<int32_t>(input.size()), &code);
    };
    // Full mappings can grow a text (ß to SS); three times covers every one.
    std::string out(input.size() * 3 + 4, '\0');
    status = U_ZERO_ERROR;
    int32_t length = run(out.data(), static_cast<int32_t>(out.size()), status);
    // On overflow ICU still reports the full length needed, so a second run fits. The status must
    // be reset first, because ICU functions do nothing when handed a failure code.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        length = run(out.data(), static_cast<int32_t>(out.size()), status);
    }
    // A result that fills the buffer exactly leaves only a "not terminated" warning, which
    // U_FAILURE does not count; the length is still right.
    if (U_FAILURE(status)) return input;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

bool is_default_ignorable(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

bool is_blank_text(std::string_view text) {
    // The first character that is no white space answers: the rest is not
    // read (trimming reads the whole text).
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = white_space_length(text, i);
        if (!length) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> white_space_change_text(std::string_view text, std::string_view verb) {
    // Empty text counts as blank, so it is refused separately; otherwise all_tabs would stay true
    // and report a "tab".
    if (text.empty() || !is_blank_text(text)) return std::nullopt;
    bool all_tabs = true;
    bool has_break = false;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_next(text, at);
        at += c.length;
        all_tabs = all_tabs && c.code_point == U'\t';
        // Covers U+000A to U+000D (line feed, vertical tab, form feed, carriage return), next
        // line, and the line and paragraph separators.
        has_break = has_break || (c.code_point >= 0x0A && c.code_point <= 0x0D) || c.code_point == 0x85 ||
                    c.code_point == 0x2028 || c.code_point == 0x2029;
    }
    // Tabs alone give "tab"; one break anywhere outranks spaces and tabs. With the verb "added", a
    // tab and a line feed give "break added", a tab and a space "space added".
    const std::string_view kind = all_tabs ? "tab" : has_break ? "break" : "space";
    return fmt::format("{} {}", kind, verb);
}

std::string_view trim_whitespace_view(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t length = white_space_length(text, start);
        if (!length) break;
        start += length;
    }
    // The end of the last character that is not white space.
    std::size_t end = start;
    // The end moves only past characters that are not white space, so inner runs stay and the
    // trailing one is left out: " a b " has start 1 and end 4, giving "a b". For blank text, end
    // stays at start and the view is empty.
    for (std::size_t i = start; i < text.size();) {
        if (const std::size_t length = white_space_length(text, i)) {
            i += length;
        } else {
            end = ++i;
        }
    }
    return text.substr(start, end - start);
}

std::string trim_whitespace(std::string_view text) { return std::string(trim_whitespace_view(text)); }

std::string collapse_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t length = white_space_length(text, i)) {
            // A run is only noted here and written once more text follows, so leading and trailing
            // runs vanish: " a \t b " becomes "a b".
            pending_space = !out.empty();
            i += length;
            continue;
        }
        if (pending_space) out += ' ';
        pending_space = false;
        out += text[i++];
    }
    return out;
}

namespace {

// The words of a text: the stretches between runs of White_Space.
std::vector<std::string_view> white_space_words(std::string_view text) {
    std::vector<std::string_view> words;
    // npos means no word is open, so further white space in the same run adds no empty word.
    std::size_t start = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = utf8_next(text, pos);
        if (is_unicode_white_space(c.code_point)) {
            if (start != std::string_view::npos) words.push_back(text.substr(start, pos - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = pos;
        }
        pos += c.length;
    }
    // A word that reaches the end of the text has no white space after it to close it.
    if (start != std::string_view::npos) words.push_back(text.substr(start));
    return words;
}

}  // namespace

bool same_words_ignore_case(std::string_view a, std::string_view b) {
    const auto left = white_space_words(a);
    const auto right = white_space_words(b);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Equal bytes settle most words without the cost of two ICU mappings. "Net  Price" matches
        // "net price", but "netprice" already fails on the word count.
        if (left[i] != right[i] && unicode_lower(left[i]) != unicode_lower(right[i])) return false;
    }
    return true;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only A to Z are folded ('A' 65 becomes 97), so "É" and "é" remain different here, unlike in
    // unicode_lower.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string unicode_lower(std::string_view text) { return map_case(text, false); }
std::string unicode_upper(std::string_view text) { return map_case(text, true); }

// Gives a string because one character can lower-case to several: U+0130 becomes "i" followed by
// U+0307.
std::u32string unicode_lower(char32_t c) {
    if (c < 0x80) return std::u32string(1, c >= 'A' && c <= 'Z' ? c + 32 : c);
    icu::UnicodeString u(static_cast<UChar32>(c));
    u.toLower(icu::Locale::getRoot());
    std::u32string out;
    // ICU stores UTF-16, so the index moves by whole code points; a step of one unit would count a
    // surrogate pair twice.
    for (std::int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) out += static_cast<char32_t>(u.char32At(i));
    return out;
}

std::string quoted_text(std::string_view text, bool escape_marks) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        switch (c.code_point) {
        case U'"': out += "\\\""; break;
        // The backslash is doubled so that a literal "\t" in the text cannot be mistaken for an
        // escaped tab.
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

}  // namespace vantorel
