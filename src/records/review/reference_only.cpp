/*
 * Finds the changes that alter nothing but cross-reference numbers, punctuation, white space or
 * letter case. reference_only_changes walks the preview's changes, and is_reference_only_change
 * picks the paragraphs to judge in each. compare_reference_words then pairs neighbouring deleted
 * and inserted text. A pair passes when both sides are equal after normalise_part, or when both
 * are clause numbers and the original text before them leads back to a clause word. One failing
 * pair rejects the whole change.
 */
#include "records/review/reference_only.h"

#include <algorithm>
#include <array>
#include <string>

#include <unicode/uchar.h>

#include "support/base/text_rules.h"
#include "support/base/utf8.h"

namespace vantorel {

namespace {

// The words that introduce a cross-reference, in lower case.
constexpr std::array<std::string_view, 36> clause_words = {
    "section",  "sections",  "clause",   "clauses", "article",  "articles",   "paragraph", "paragraphs", "para",
    "schedule", "schedules", "annex",    "annexes", "appendix", "appendices", "exhibit",   "exhibits",   "chapter",
    "part",     "item",      "recital",  "§",       "§§",       "kohta",      "kohdan",    "kohdassa",   "kohdat",
    "kohtien",  "artikla",   "artiklan", "pykälä",  "pykälän",  "liite",      "liitteen",  "luku",       "luvun"};

// Words that may stand between a clause word and the changed number.
constexpr std::array<std::string_view, 5> connectors = {"or", "to", "and", "ja", "tai"};

// Changes never touch more than four such words between the clause word
// and the number ("clauses 4, 5, 6 and 7").
constexpr std::size_t max_passed_over = 4;

bool is_word_character(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Must count as a word character, or trim_to_word would cut a lone § down to nothing and its
    // entries in clause_words could never match.
    if (c == 0xA7) return true;  // §
    if (c <= 0xA9) return false;
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const auto type = static_cast<UCharCategory>(u_charType(code));
    const bool numeric = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    return numeric && c > 0xB1;
}

// Punctuation that a technical change may add, drop or swap.
bool is_ignored_punctuation(char32_t c) {
    switch (c) {
    case '!':
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
    case '?':
    case '[':
    case ']':
    case '_':
    case '{':
    case '}':
    case 0xAD:
    case 0xB7:
    case 0x2022:
    case 0x2026: return true;
    // The ranges take in typographic dashes and quotation marks, so swapping straight quotes for
    // curly ones leaves the normalised text the same.
    default: return (c >= 0x2010 && c <= 0x2015) || (c >= 0x2018 && c <= 0x201F);
    }
}

// The text without white space and that punctuation, in lower case.
std::string normalise_part(std::string_view text) {
    // White space goes too, so words run together: "Section 4." and "section 4" both become
    // "section4".
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        const std::string_view bytes = text.substr(i, c.length);
        i += c.length;
        if (is_unicode_white_space(c.code_point) || is_ignored_punctuation(c.code_point)) continue;
        if (c.code_point >= 'A' && c.code_point <= 'Z') {
            out += static_cast<char>(c.code_point - 'A' + 'a');
        } else if (c.code_point >= 0xC0) {
            // Lowering one character can give several code points, hence the loop.
            for (char32_t lower : unicode_lower(c.code_point)) append_utf8(out, lower);
        } else {
            out += bytes;
        }
    }
    return out;
}

// The word without characters that are not word characters at either end.
std::string_view trim_to_word(std::string_view word) {
    std::size_t start = 0;
    while (start < word.size()) {
        const Utf8Char c = utf8_next(word, start);
        if (is_word_character(c.code_point)) break;
        start += c.length;
    }
    // Moves past each word character found, so it ends after the last one and punctuation inside
    // stays: "(4.2)," becomes "4.2". A word of punctuation only gives an empty view.
    std::size_t end = start;
    for (std::size_t i = start; i < word.size();) {
        const Utf8Char c = utf8_next(word, i);
        i += c.length;
        if (is_word_character(c.code_point)) end = i;
    }
    return word.substr(start, end - start);
}

// The words of the text, split at white space, last first.
std::vector<std::string_view> words_last_first(std::string_view text) {
    // The words are views into the text, which must outlive them. "see clause 4" gives 4, clause,
    // see.
    std::vector<std::string_view> words;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        if (is_unicode_white_space(c.code_point)) {
            if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += c.length;
    }
    // The last word has no white space behind it to close it in the loop.
    if (start != std::string_view::npos) words.push_back(text.substr(start));
    std::reverse(words.begin(), words.end());
    return words;
}

// Whether a clause word stands before the changed number, with at most four
// connectors or other numbers between them.
bool follows_clause_word(std::string_view context) {
    if (is_blank_text(context)) return false;
    // For "clauses 4, 5, 6 and" the walk passes and, 6, 5 and 4, which makes four, and then meets
    // "clauses". With one more number in between, the fifth word passed ends the search.
    std::size_t passed = 0;
    for (std::string_view raw : words_last_first(context)) {
        const std::string word = unicode_lower(trim_to_word(raw));
        // Punctuation standing alone neither stops the search nor uses up one of the four places.
        if (word.empty()) continue;
        if (std::find(clause_words.begin(), clause_words.end(), word) != clause_words.end()) return true;
        const bool connector = std::find(connectors.begin(), connectors.end(), word) != connectors.end();
        // Ordinary words end the search, so a clause word earlier in the sentence does not count
        // for a number further on.
        if (!connector && !trim_reference_token(word)) return false;
        if (++passed > max_passed_over) return false;
    }
    return false;
}

bool is_moved(RevisionMark mark) { return mark == RevisionMark::MovedFrom || mark == RevisionMark::MovedTo; }

bool is_roman_letter(char c) {
    switch (c) {
    case 'c':
    case 'i':
    case 'l':
    case 'v':
    case 'x':
    case 'C':
    case 'I':
    case 'L':
    case 'V':
    case 'X': return true;
    default: return false;
    }
}

// One part of a number between dots: digits only, a single letter, or Roman numeral letters only.
// The order of Roman letters is not checked, and mixed pieces such as "4a" are refused.
bool is_clause_piece(std::string_view piece) {
    // Needed first, because std::all_of holds for an empty range and "4..2" would otherwise pass.
    if (piece.empty()) return false;
    const auto all = [&](auto test) { return std::all_of(piece.begin(), piece.end(), test); };
    if (all([](char c) { return c >= '0' && c <= '9'; })) return true;
    if (piece.size() == 1 && ((piece[0] >= 'a' && piece[0] <= 'z') || (piece[0] >= 'A' && piece[0] <= 'Z')))
        return true;
    return all(is_roman_letter);
}

}  // namespace

// Tells whether the text is a clause number once outer white space, brackets, dots and colons are
// gone. "(4.2.)" is cut to "4.2" and its pieces 4 and 2 pass; "4.2(a)" fails, as the bracket
// inside stays in the piece "2(a".
bool trim_reference_token(std::string_view text) {
    const std::string trimmed = trim_whitespace(text);
    // A view into the trimmed copy, which therefore has to stay alive until the return.
    std::string_view rest = trimmed;
    constexpr std::string_view brackets = "().:[]";
    while (!rest.empty() && brackets.find(rest.front()) != std::string_view::npos) rest.remove_prefix(1);
    while (!rest.empty() && brackets.find(rest.back()) != std::string_view::npos) rest.remove_suffix(1);
    // The limit is in bytes and applies after the trimming. Refusing empty text also means that a
    // number merely added or removed, with nothing on the other side, is no reference change.
    if (rest.empty() || rest.size() > 12) return false;
    for (std::size_t start = 0;;) {
        const std::size_t dot = rest.find('.', start);
        if (!is_clause_piece(rest.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool compare_reference_words(const DisplayParagraph& paragraph) {
    // Moved text is refused at once. The loop below relies on this, as it takes each marked run
    // that is not inserted for deleted.
    if (is_moved(paragraph.mark) ||
        std::any_of(paragraph.runs.begin(), paragraph.runs.end(), [](const DisplayRun& r) { return is_moved(r.mark); }))
        return false;
    if (paragraph.mark == RevisionMark::Inserted || paragraph.mark == RevisionMark::Deleted) {
        // Also true without runs; an added or removed paragraph that is blank goes on and passes.
        // The check is needed for one holding only punctuation, whose two sides would both
        // normalise to nothing and count as equal.
        const bool whole = std::all_of(paragraph.runs.begin(), paragraph.runs.end(),
                                       [&](const DisplayRun& r) { return r.mark == paragraph.mark; });
        if (whole) {
            std::string text;
            for (const DisplayRun& run : paragraph.runs) text += run.text;
            if (!is_blank_text(text)) return false;
        }
    }
    // The paragraph before the current point as the original reads it.
    std::string context;
    const std::vector<DisplayRun>& runs = paragraph.runs;
    for (std::size_t i = 0; i < runs.size();) {
        if (runs[i].mark == RevisionMark::None) {
            context += runs[i++].text;
            continue;
        }
        std::string inserted;
        std::string deleted;
        // Gathers neighbouring marked runs whatever their order, so a replacement split over
        // several runs is compared as one pair.
        for (; i < runs.size() && runs[i].mark != RevisionMark::None; ++i)
            (runs[i].mark == RevisionMark::Inserted ? inserted : deleted) += runs[i].text;
        // For "see clause 4" changed to "see clause 5", 4 and 5 differ, both are clause numbers
        // and the context ends in "clause", so the pair passes. Sides that normalise alike pass
        // wherever they stand.
        if (normalise_part(inserted) != normalise_part(deleted)) {
            if (!trim_reference_token(inserted) || !trim_reference_token(deleted)) return false;
            if (!follows_clause_word(context)) return false;
        }
        // Only the deleted side joins the context. When "clauses 4 and 6" becomes "clauses 5 and
        // 7", the second pair is judged after "clauses 4 and ".
        context += deleted;
    }
    return true;
}

bool is_reference_only_change(const BlockChange& change) {
    if (const DisplayRow* row = change.target.row()) {
        const auto added_or_removed = [](RevisionMark mark) {
            return mark == RevisionMark::Inserted || mark == RevisionMark::Deleted;
        };
        // A row or cell that was added or removed is a change of the table itself, whatever its
        // text says.
        if (added_or_removed(row->mark)) return false;
        std::vector<const DisplayParagraph*> paragraphs;
        for (const DisplayCell& cell : row->cells) {
            if (added_or_removed(cell.mark)) return false;
            paragraph_blocks(cell.blocks, paragraphs);
        }
        return std::all_of(paragraphs.begin(), paragraphs.end(), [](const DisplayParagraph* p) {
            // Unchanged paragraphs of the row pass without a comparison; one changed paragraph
            // that fails rejects the row.
            return !is_changed_paragraph(*p) || compare_reference_words(*p);
        });
    }
    // The excerpt goes before the whole paragraph, and the search for a clause word then sees only
    // the excerpt's text.
    if (change.excerpt) return compare_reference_words(*change.excerpt);
    const DisplayParagraph* paragraph = change.target.paragraph();
    return paragraph && compare_reference_words(*paragraph);
}

std::vector<std::size_t> reference_only_changes(const DisplayDocument& preview) {
    std::vector<std::size_t> out;
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    // The indices count from 0 in the order of changed_blocks, the same numbering by which the
    // Markdown brief looks up its changes.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (is_reference_only_change(changes[i])) out.push_back(i);
    return out;
}

}  // namespace vantorel
