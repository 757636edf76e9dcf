/*
 * Turns a character written in a symbol font into its standard Unicode counterpart. The font
 * family picks one of two constant tables, the character is reduced to a one-byte code, and the
 * table is searched for that code. Whatever falls out at any of these steps comes back unchanged,
 * so callers can pass ordinary text through as well.
 */
#include "office/styles/symbol_fonts.h"

#include <cstdint>
#include <span>

#include "support/base/text_rules.h"

namespace vantorel {

namespace {

// Symbol and Wingdings put their glyphs at U+F020 to U+F0FF, the byte of the
// old code page plus F000 (older documents write the byte itself). The
// characters with a standard counterpart that documents use as bullets,
// check boxes and marks, by that byte.
struct SymbolCharacter {
    std::uint8_t code;
    char32_t standard;
};

// The search takes the first entry with a matching code, so a code should stand here once; the
// order of entries doesn't matter. A code left out, such as 0x4A, is returned as it came.
constexpr SymbolCharacter kSymbolFont[] = {
    {0x20, U' '},      {0x22, U'\u2200'}, {0x24, U'\u2203'}, {0x28, U'('},      {0x29, U')'},      {0x2B, U'+'},
    {0x2C, U','},      {0x2D, U'\u2212'}, {0x2E, U'.'},      {0x2F, U'/'},      {0x3A, U':'},      {0x3B, U';'},
    {0x3C, U'<'},      {0x3D, U'='},      {0x3E, U'>'},      {0x3F, U'?'},      {0x40, U'\u2245'}, {0x41, U'\u0391'},
    {0x42, U'\u0392'}, {0x43, U'\u03A7'}, {0x44, U'\u0394'}, {0x45, U'\u0395'}, {0x46, U'\u03A6'}, {0x47, U'\u0393'},
    {0x48, U'\u0397'}, {0x49, U'\u0399'}, {0x4B, U'\u039A'}, {0x4C, U'\u039B'}, {0x4D, U'\u039C'}, {0x4E, U'\u039D'},
    {0x4F, U'\u039F'}, {0x50, U'\u03A0'}, {0x51, U'\u0398'}, {0x52, U'\u03A1'}, {0x53, U'\u03A3'}, {0x54, U'\u03A4'},
    {0x55, U'\u03A5'}, {0x57, U'\u03A9'}, {0x58, U'\u039E'}, {0x59, U'\u03A8'}, {0x5A, U'\u0396'}, {0x61, U'\u03B1'},
    {0x62, U'\u03B2'}, {0x63, U'\u03C7'}, {0x64, U'\u03B4'}, {0x65, U'\u03B5'}, {0x66, U'\u03C6'}, {0x67, U'\u03B3'},
    {0x68, U'\u03B7'}, {0x69, U'\u03B9'}, {0x6B, U'\u03BA'}, {0x6C, U'\u03BB'}, {0x6D, U'\u03BC'}, {0x6E, U'\u03BD'},
    {0x6F, U'\u03BF'}, {0x70, U'\u03C0'}, {0x71, U'\u03B8'}, {0x72, U'\u03C1'}, {0x73, U'\u03C3'}, {0x74, U'\u03C4'},
    {0x75, U'\u03C5'}, {0x77, U'\u03C9'}, {0x78, U'\u03BE'}, {0x79, U'\u03C8'}, {0x7A, U'\u03B6'}, {0xA3, U'\u2264'},
    {0xA5, U'\u221E'}, {0xA7, U'\u2663'}, {0xA8, U'\u2666'}, {0xA9, U'\u2665'}, {0xAA, U'\u2660'}, {0xAB, U'\u2194'},
    {0xAC, U'\u2190'}, {0xAD, U'\u2191'}, {0xAE, U'\u2192'}, {0xAF, U'\u2193'}, {0xB0, U'\u00B0'}, {0xB1, U'\u00B1'},
    {0xB3, U'\u2265'}, {0xB4, U'\u00D7'}, {0xB7, U'\u2022'}, {0xB8, U'\u00F7'}, {0xB9, U'\u2260'}, {0xBA, U'\u2261'},
    {0xBB, U'\u2248'}, {0xD6, U'\u221A'}, {0xE0, U'\u25CA'},
};

// The codes overlap with Symbol's but mean other characters: 0x6C is a filled circle here and a
// lambda there, so the tables can't be merged.
constexpr SymbolCharacter kWingdings[] = {
    {0x20, U' '},      {0x6C, U'\u25CF'}, {0x6D, U'\u274D'}, {0x6E, U'\u25A0'}, {0x6F, U'\u25A1'},
    {0x71, U'\u2751'}, {0x72, U'\u2752'}, {0x75, U'\u25C6'}, {0x76, U'\u2756'}, {0x77, U'\u2B25'},
    {0x78, U'\u2327'}, {0xA1, U'\u25CB'}, {0xA7, U'\u25AA'}, {0xA8, U'\u25FB'}, {0xD8, U'\u27A2'},
    {0xE8, U'\u2794'}, {0xFB, U'\u2717'}, {0xFC, U'\u2713'}, {0xFD, U'\u2612'}, {0xFE, U'\u2611'},
};

}  // namespace

char32_t symbol_font_character(std::string_view family, char32_t c) {
    std::span<const SymbolCharacter> table;
    if (equal_ignoring_ascii_case(family, "Symbol")) {
        table = kSymbolFont;
    } else if (equal_ignoring_ascii_case(family, "Wingdings")) {
        table = kWingdings;
    } else {
        // Needed because letters of ordinary fonts share these codes; without it an "a" in a text
        // font would become an alpha.
        return c;
    }
    std::uint8_t code = 0;
    if (c >= 0xF020 && c <= 0xF0FF) {
        // The range ends at U+F0FF, so the difference fits in a byte: U+F0FC gives 0xFC, which
        // Wingdings maps to the check mark U+2713.
        code = static_cast<std::uint8_t>(c - 0xF000);
    } else if (c >= 0x20 && c <= 0xFF) {
        code = static_cast<std::uint8_t>(c);
    } else {
        // Control characters below 0x20 and characters already in standard form, such as U+2022,
        // end here.
        return c;
    }
    for (const SymbolCharacter& entry : table)
        if (entry.code == code) return entry.standard;
    // Returns the character as written, not the reduced code, so an unmapped U+F04A stays U+F04A.
    return c;
}

}  // namespace vantorel
