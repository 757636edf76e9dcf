#include "sanitize/text.h"

#include <memory>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include "base/utf8.h"

namespace vantorel::sanitize_text {
namespace {

// A byte that is not UTF-8 reads as U+FFFD, which is no space.
bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// Root-locale case mapping of UTF-8 text; bytes that are not UTF-8 become
// U+FFFD first, so ICU always sees well-formed input.
std::string map_case(std::string_view text, bool to_upper) {
    const std::string input = lossy_utf8(text);
    UErrorCode status = U_ZERO_ERROR;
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
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        length = run(out.data(), static_cast<int32_t>(out.size()), status);
    }
    if (U_FAILURE(status)) return input;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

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

std::string trimmed(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const Utf8Char c = utf8_next(text, start);
        if (!is_space(c.code_point)) break;
        start += c.length;
    }
    std::size_t end = start;
    for (std::size_t i = start; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        i += c.length;
        if (!is_space(c.code_point)) end = i;
    }
    return std::string(text.substr(start, end - start));
}

bool blank(std::string_view text) { return trimmed(text).empty(); }

std::string upper(std::string_view text) { return map_case(text, true); }
std::string lower(std::string_view text) { return map_case(text, false); }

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

std::string initials(std::string_view author) {
    std::string out;
    bool at_word_start = true;
    for (std::size_t i = 0; i < author.size();) {
        const Utf8Char c = utf8_next(author, i);
        if (is_space(c.code_point)) {
            at_word_start = true;
        } else if (at_word_start) {
            out += upper(author.substr(i, c.length));
            at_word_start = false;
        }
        i += c.length;
    }
    return out;
}

}  // namespace vantorel::sanitize_text
