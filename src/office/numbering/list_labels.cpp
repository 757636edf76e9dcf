/*
 * Works out the label shown before a numbered paragraph and keeps the running counts it depends
 * on. list_label looks up the numbering, updates the counters shared by all lists of one abstract
 * numbering, then either maps a bullet or fills the level's text with numbers from
 * format_list_number. Since each successful call advances a counter, it has to be called once per
 * numbered paragraph, in document order. Calling it again just to read a label would shift the
 * labels that follow.
 */
#include "office/numbering/list_labels.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "office/styles/symbol_fonts.h"
#include "support/base/utf8.h"

namespace vantorel {
namespace {

// A letter label repeats its letter once per 26 numbers; beyond this many
// repetitions the number is written in decimal, so that a huge start value
// cannot make a label of millions of characters.
constexpr std::int32_t max_letter_repeats = 1024;

// n must be at least 1. 26 gives z, 27 gives aa and 28 gives bb: for 28, 27 / 26 + 1 is 2 repeats
// and 27 % 26 is 1, the second letter. 26624 is the last number written in letters.
std::string letters(std::int32_t n, char first) {
    const std::int32_t repeats = (n - 1) / 26 + 1;
    if (repeats > max_letter_repeats) return fmt::format("{}", n);
    return std::string(static_cast<std::size_t>(repeats), static_cast<char>(first + (n - 1) % 26));
}

// Takes the largest value that still fits, again and again, so the pairs must stay in descending
// order with 900, 400 and the like among them. 1994 splits into 1000, 900, 90 and 4, giving
// mcmxciv. The caller limits n, since each further thousand would add another m.
std::string roman(std::int32_t n, bool upper) {
    static constexpr std::pair<std::int32_t, std::string_view> pairs[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::string out;
    for (const auto& [value, digits] : pairs) {
        for (; n >= value; n -= value) out += digits;
    }
    if (upper) {
        for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string_view ordinal_suffix(std::int32_t n) {
    const std::int32_t hundreds = n % 100;
    // 11, 12 and 13 are tested on the last two digits before the last digit decides, so 111 takes
    // th while 121 takes st.
    if (hundreds == 11 || hundreds == 12 || hundreds == 13) return "th";
    switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

char32_t map_bullet(char32_t c, std::string_view family) {
    // The level's own symbol font says what its character is; only a
    // character it does not know is taken as the common bullets are.
    if (const char32_t standard = symbol_font_character(family, c); standard != c) return standard;
    switch (c) {
    case 0xF076: return 0x2756;
    case 0xF0A7: return 0x25AA;
    case 0xF0A8:
    case 0xF06F:
    // A plain letter o is a common hollow bullet, so it is mapped although it is not a private-use
    // character. This suits bullet levels only; in ordinary text it would replace letters.
    case U'o': return 0x25E6;
    case 0xF0B7: return 0x2022;
    case 0xF0BE:
    case 0xF02D: return 0x2013;
    case 0xF0D8: return 0x27A2;
    case 0xF0FC: return 0x2713;
    case 0xF06E: return 0x25A0;
    default: break;
    }
    if (c >= 0xF000 && c <= 0xF0FF) return 0x2022;
    return c;
}

// The family a level's w:rPr draws its text in, as a run's fonts are read:
// w:ascii, else w:hAnsi; empty when it names none.
std::string_view level_font(const NumberingLevel& level) {
    if (!level.run_properties) return {};
    const XmlElement* fonts = child(*level.run_properties, "w:rFonts");
    if (!fonts) return {};
    std::optional<std::string_view> family = attr(*fonts, "w:ascii");
    if (!family) family = attr(*fonts, "w:hAnsi");
    return family.value_or(std::string_view{});
}

// The number shown for level i: its counter when started, else its start.
std::int32_t level_number(const LevelCounters& counters, const ResolvedNumbering& resolved, std::size_t i) {
    // Reading a level that has not started leaves it unstarted. If a list opens on its second
    // level with text %1.%2 and starts of 1, the label is 1.1, and the next first-level paragraph
    // is still 1.
    return counters[i].started ? counters[i].value : resolved.levels[i].start;
}

}  // namespace

// A number the format cannot express leaves the switch and is written in plain decimal: 0 as a
// letter gives 0, 4000 in Roman gives 4000. DecimalZero pads one digit only, so 7 becomes 07 and
// 10 stays 10.
std::string format_list_number(NumberFormat format, std::int32_t n) {
    switch (format) {
    case NumberFormat::LowerLetter:
        if (n >= 1) return letters(n, 'a');
        break;
    case NumberFormat::UpperLetter:
        if (n >= 1) return letters(n, 'A');
        break;
    case NumberFormat::LowerRoman:
        if (n >= 1 && n <= 3999) return roman(n, false);
        break;
    case NumberFormat::UpperRoman:
        if (n >= 1 && n <= 3999) return roman(n, true);
        break;
    case NumberFormat::DecimalZero:
        if (n >= 0 && n <= 9) return fmt::format("0{}", n);
        break;
    case NumberFormat::Ordinal: return fmt::format("{}{}", n, ordinal_suffix(n));
    case NumberFormat::None: return {};
    case NumberFormat::Decimal:
    case NumberFormat::Bullet:
    case NumberFormat::Other: break;
    }
    return fmt::format("{}", n);
}

std::string bullet_text(std::string_view text, std::string_view family) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A length of 0 marks a byte that cannot start a sequence, such as a lone continuation
        // byte.
        std::size_t length = lead < 0x80    ? 1
                             : lead >= 0xF8 ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
        char32_t c = lead;
        if (length > 1 && i + length <= text.size()) {
            // The mask keeps the lead byte's payload bits, and each further byte adds six. EF 82
            // B7 goes from 0xF to 0x3C2 to 0xF0B7, which becomes U+2022 unless the font maps it
            // otherwise.
            c = lead & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) {
                    length = 0;
                    break;
                }
                c = (c << 6) | (next & 0x3F);
            }
        } else if (length != 1) {
            // A sequence cut off by the end of the text lands here and is kept byte by byte.
            length = 0;
        }
        if (length == 0) {
            // Not UTF-8: the byte is kept as it is.
            out += text[i++];
            continue;
        }
        append_utf8(out, map_bullet(c, family));
        i += length;
    }
    return out;
}

std::optional<std::string> list_label(ListCounters& counters, const Numbering& numbering, std::string_view num_id,
                                      std::uint8_t level) {
    auto found = numbering.resolved_numberings.find(num_id);
    if (found == numbering.resolved_numberings.end()) return std::nullopt;
    const ResolvedNumbering& resolved = found->second;
    const std::size_t m = std::min<std::size_t>(level, numbering_level_count - 1);

    auto list = counters.lists.find(resolved.abstract_id);
    if (list == counters.lists.end()) list = counters.lists.emplace(resolved.abstract_id, LevelCounters{}).first;
    LevelCounters& c = list->second;

    // A start override takes effect once, at the first paragraph of its num id. Clearing started
    // makes the level take its start value again; without an override, a second num id of the same
    // abstract numbering simply counts on.
    if (counters.seen.find(num_id) == counters.seen.end()) {
        counters.seen.emplace(num_id);
        for (std::uint8_t index : resolved.start_overridden) c[index].started = false;
    }
    // A paragraph resets the levels below it. Without a restart value any shallower level does so;
    // with restart 1 only the first level does, since m is 0 there, and with restart 0 none does.
    for (std::size_t j = m + 1; j < numbering_level_count; ++j) {
        const std::optional<std::uint8_t>& restart = resolved.levels[j].restart;
        if (restart && m >= *restart) continue;
        c[j].started = false;
    }
    if (c[m].started) {
        // A counter at the top of its range stays there rather than overflow.
        if (c[m].value < std::numeric_limits<std::int32_t>::max()) ++c[m].value;
    } else {
        // The first paragraph of a level shows the start value itself; only later ones add 1. With
        // starts of 1, paragraphs at levels 0, 1, 1, 0, 1 count 1, 1.1, 1.2, 2, 2.1.
        c[m].value = resolved.levels[m].start;
        c[m].started = true;
    }

    const NumberingLevel& shown = resolved.levels[m];
    // Bullets return only after the counters have moved, so a bullet paragraph also counts and
    // resets deeper levels.
    if (shown.format == NumberFormat::Bullet) return bullet_text(shown.text, level_font(shown));
    std::string label;
    label.reserve(shown.text.size());
    const std::string& text = shown.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only % followed by 1 to 9 is a placeholder, and it takes a single digit: %10 is the
        // first level's number and then a 0. Other percent signs are copied as text.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto referred = static_cast<std::size_t>(text[i + 1] - '1');
            NumberFormat format = resolved.levels[referred].format;
            // A legal level shows the numbers it refers to in decimal, so II.3 becomes 2.3. A
            // level with format None still adds nothing.
            if (shown.legal && format != NumberFormat::None) format = NumberFormat::Decimal;
            label += format_list_number(format, level_number(c, resolved, referred));
            ++i;
        } else {
            label += text[i];
        }
    }
    return label;
}

}  // namespace vantorel
