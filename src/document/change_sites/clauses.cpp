#include "change_sites/clauses.h"

#include <cstdint>

#include <unicode/uchar.h>

#include "base/text.h"
#include "base/utf8.h"

namespace vantorel {

namespace {

bool is_letter_or_digit(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    if (u_isUAlphabetic(u)) return true;
    const std::int8_t type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool holds_letter_or_digit(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        if (is_letter_or_digit(c.code_point)) return true;
        i += c.length;
    }
    return false;
}

std::optional<std::string> label_number(const PreviewParagraph& paragraph) {
    if (!paragraph.list_label) return std::nullopt;
    std::string number = trim_whitespace(paragraph.list_label->text);
    while (!number.empty() && number.back() == '.') number.pop_back();
    if (number.empty() || !holds_letter_or_digit(number)) return std::nullopt;
    return number;
}

}  // namespace

std::string excerpt(std::string_view text, std::size_t limit) {
    std::string collapsed = collapse_whitespace(text);
    const std::size_t head = utf8_prefix_bytes(collapsed, limit);
    if (head >= collapsed.size()) return collapsed;
    collapsed.resize(head);
    // The last blank, when it stands past the middle counted in characters.
    std::size_t blank = std::string::npos;
    std::size_t blank_character = 0;
    for (std::size_t i = 0, n = 0; i < collapsed.size(); i += utf8_next(collapsed, i).length, ++n) {
        if (collapsed[i] == ' ') {
            blank = i;
            blank_character = n;
        }
    }
    if (blank != std::string::npos && blank_character > limit / 2) collapsed.resize(blank);
    while (!collapsed.empty() &&
           (collapsed.back() == ' ' || collapsed.back() == ',' || collapsed.back() == ':' || collapsed.back() == ';'))
        collapsed.pop_back();
    return collapsed + "…";
}

void track_clause(const PreviewParagraph& paragraph, std::optional<std::string>& number,
                  std::optional<std::string>& heading) {
    std::optional<std::string> candidate = label_number(paragraph);
    std::string text;
    if (is_heading_style(paragraph) || paragraph.format.outline_level.has_value()) {
        // The heading as it reads now; a heading deleted whole by its words.
        text = excerpt(side_text(paragraph, TextSide::Revised), 60);
        if (text.empty()) text = excerpt(side_text(paragraph, TextSide::Original), 60);
    }
    if (text.empty()) {
        // Not a heading, or a heading without words: only its number counts.
        if (candidate) number = std::move(candidate);
        return;
    }
    heading = candidate ? *candidate + " " + text : text;
    number = std::move(candidate);
}

std::string clause_label(const std::optional<std::string>& number, const std::optional<std::string>& heading) {
    if (number && heading) {
        if (heading->starts_with(*number)) return *heading;
        return *number + " (" + *heading + ")";
    }
    if (heading) return *heading;
    if (number) return *number;
    return {};
}

}  // namespace vantorel
