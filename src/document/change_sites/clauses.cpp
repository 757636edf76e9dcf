#include "document/change_sites/clauses.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <unicode/uchar.h>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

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

std::optional<std::string> label_number(const DisplayParagraph& paragraph) {
    if (!paragraph.list_label) return std::nullopt;
    std::string number = trim_whitespace(paragraph.list_label->text);
    while (!number.empty() && number.back() == '.') number.pop_back();
    if (number.empty() || !holds_letter_or_digit(number)) return std::nullopt;
    return number;
}

bool is_ascii_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A clause number typed at the start of the paragraph's text rather than
// given by its list: "1.4" of "1.4 “Covered Employees” means…", "12" of
// "12. Notices", "(b)" of "(b) the Supplier"; none for text that starts
// otherwise (a year, an amount, a number without a dot) or a number not
// followed by a blank.
std::optional<std::string> typed_number(const DisplayParagraph& paragraph) {
    std::string text = side_text(paragraph, TextSide::Revised);
    if (is_blank_text(text)) text = side_text(paragraph, TextSide::Original);
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    std::size_t end = 0;
    if (rest.starts_with('(')) {
        end = rest.find(')');
        if (end == std::string_view::npos || end < 2 || end > 5) return std::nullopt;
        const std::string_view inner = rest.substr(1, end - 1);
        if (!std::all_of(inner.begin(), inner.end(), [](char c) { return is_ascii_alnum(c); })) return std::nullopt;
        ++end;
    } else {
        // Digits in groups of at most three, joined by dots: "1", "1.4", "2.3.1".
        std::size_t group = 0;
        while (end < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[end])) || rest[end] == '.')) {
            group = rest[end] == '.' ? 0 : group + 1;
            if (group > 3 || (rest[end] == '.' && (end == 0 || rest[end - 1] == '.'))) return std::nullopt;
            ++end;
        }
        // A bare number ("100 employees") is no clause number; "12." and "1.4" are.
        if (end == 0 || !std::isdigit(static_cast<unsigned char>(rest[0])) ||
            rest.substr(0, end).find('.') == std::string_view::npos)
            return std::nullopt;
    }
    if (end >= rest.size() || (rest[end] != ' ' && rest[end] != '\t')) return std::nullopt;
    std::string number(rest.substr(0, end));
    while (!number.empty() && number.back() == '.') number.pop_back();
    return number;
}

// The inside of a sub-paragraph label: "c" of "(c)" or "c)", or a bare label
// of letters ("c", "iv"); none for any other label ("2.1", "1", "Article 2").
std::optional<std::string> sub_label(std::string_view label) {
    std::string_view inner = label;
    const bool closed = inner.ends_with(')');
    if (closed) inner.remove_suffix(1);
    if (inner.starts_with('(')) {
        if (!closed) return std::nullopt;
        inner.remove_prefix(1);
    }
    if (inner.empty() || inner.size() > 6) return std::nullopt;
    const bool letters = std::all_of(inner.begin(), inner.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    const bool digits = std::all_of(inner.begin(), inner.end(),
                                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    // A bare number ("1") restarts a numbering of its own; "(1)" is a sub-paragraph.
    if (!letters && !(digits && closed)) return std::nullopt;
    return std::string(inner);
}

// The label written as the document numbers it: a sub-paragraph label after
// the full number of the nearest lower level that has one.
std::string full_number(const std::string& label, std::uint8_t level, const ClauseTrack& track) {
    const std::optional<std::string> inner = sub_label(label);
    if (!inner) return label;
    for (std::size_t l = std::min<std::size_t>(level, track.levels.size()); l-- > 0;) {
        const std::optional<std::string>& parent = track.levels[l];
        if (!parent) continue;
        if (parent->empty() || !(is_ascii_alnum(parent->back()) || parent->back() == ')')) return label;
        return *parent + "(" + *inner + ")";
    }
    return label;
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

void track_clause(const DisplayParagraph& paragraph, ClauseTrack& track) {
    std::optional<std::string> candidate = label_number(paragraph);
    const std::optional<std::string> typed = candidate ? std::nullopt : typed_number(paragraph);
    if (candidate) {
        const std::uint8_t level = std::min<std::uint8_t>(paragraph.list_label->level, 8);
        candidate = full_number(*candidate, level, track);
        track.levels[level] = candidate;
        for (std::size_t l = level + 1u; l < track.levels.size(); ++l) track.levels[l].reset();
    }
    std::optional<std::string>& number = track.number;
    std::optional<std::string>& heading = track.heading;
    std::string text;
    if (is_heading_style(paragraph) || paragraph.format.outline_level.has_value()) {
        // The heading as it reads now; a heading deleted whole by its words.
        text = excerpt(side_text(paragraph, TextSide::Revised), 60);
        if (text.empty()) text = excerpt(side_text(paragraph, TextSide::Original), 60);
    }
    if (!candidate) candidate = typed;
    if (text.empty()) {
        // Not a heading, or a heading without words: only its number counts.
        if (candidate) number = std::move(candidate);
        return;
    }
    // An unnumbered heading opens a part of its own: no earlier number goes
    // in front of the sub-paragraphs under it.
    if (!candidate) track.levels = {};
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

std::string clause_label(const ClauseTrack& track) { return clause_label(track.number, track.heading); }

}  // namespace vantorel
