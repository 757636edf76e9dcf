/*
 * Overlays one layer of Word formatting on a struct the caller has already filled, so a caller
 * builds effective formatting by running the readers over its layers from lowest to highest. Both
 * public readers walk the children of a properties element once and branch on the element name,
 * handing fonts, indents, spacing and tabs to the helpers above them. A missing or unparseable
 * number leaves the inherited value in place, while some text values such as "none" clear it on
 * purpose. Names that match no branch are skipped. No state is kept between calls.
 */
#include "office/styles/format.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "office/styles/styles.h"
#include "support/base/decimal.h"

namespace vantorel {
namespace {

// Exactly six hexadecimal digits, as Word writes colours ("FF0000").
std::optional<std::uint32_t> parse_colour(std::optional<std::string_view> value) {
    // A value such as "auto" has four characters and so yields no colour. Callers store this
    // result directly, which turns an inherited colour back to automatic.
    if (!value || value->size() != 6) return std::nullopt;
    std::uint32_t colour = 0;
    for (char c : *value) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "FF0000" reaches 255 after two digits
        // and 0xFF0000 after six. Six digits end at 0xFFFFFF at most, so 32 bits cannot overflow.
        colour = colour * 16 + digit;
    }
    return colour;
}

// Picks one font name: a theme font first, then w:ascii, then w:hAnsi. When none gives a name, the
// inherited font stays.
void read_fonts(const StyleSheet& sheet, RunStyle& style, const XmlElement& fonts) {
    std::optional<std::string_view> candidate;
    std::optional<std::string_view> theme = attr(fonts, "w:asciiTheme");
    if (!theme) theme = attr(fonts, "w:hAnsiTheme");
    // The prefix alone decides, so "majorHAnsi" and "majorAscii" give the same font. If the sheet
    // has no such theme font, candidate stays empty and the plain names below are tried.
    if (theme && theme->size() >= 5) {
        if (theme->starts_with("major") && sheet.major_font)
            candidate = *sheet.major_font;
        else if (theme->starts_with("minor") && sheet.minor_font)
            candidate = *sheet.minor_font;
    }
    if (!candidate) {
        candidate = attr(fonts, "w:ascii");
        if (!candidate) candidate = attr(fonts, "w:hAnsi");
    }
    // The candidate is a view into the sheet or the XML, so the style takes its own copy. An empty
    // w:ascii ends here too: w:hAnsi is not tried and the font is kept.
    if (candidate && !candidate->empty()) style.font = std::string(*candidate);
}

// The first of the attributes that is present and parses.
std::optional<std::int32_t> first_number(const XmlElement& element, std::string_view name, std::string_view fallback) {
    // A value that is present but does not parse falls through to the fallback attribute instead
    // of ending the search.
    if (auto value = attr(element, name))
        if (auto number = parse_i32(*value)) return number;
    if (auto value = attr(element, fallback))
        if (auto number = parse_i32(*value)) return number;
    return std::nullopt;
}

// Leaves the field untouched when the attribute is absent or no number, which is how inherited
// lengths survive a partial element.
void set_number(std::int32_t& field, const XmlElement& element, std::string_view name) {
    if (auto value = attr(element, name))
        if (auto number = parse_i32(*value)) field = *number;
}

// Each side is set on its own: an element with only w:left="720" changes the left indent and keeps
// the inherited right one.
void read_indent(ParagraphFormat& format, const XmlElement& ind) {
    if (auto left = first_number(ind, "w:left", "w:start")) format.indent_left = *left;
    if (auto right = first_number(ind, "w:right", "w:end")) format.indent_right = *right;
    std::optional<std::int32_t> hanging;
    if (auto value = attr(ind, "w:hanging")) hanging = parse_i32(*value);
    // Hanging and first-line indents share one signed field, and hanging wins when both are
    // written: w:hanging="360" stores -360. A hanging value that does not parse counts as absent,
    // so w:firstLine is read instead.
    if (hanging) {
        // Negating the most negative value would overflow; Word never writes it.
        format.first_line =
            *hanging == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -*hanging;
    } else {
        set_number(format.first_line, ind, "w:firstLine");
    }
}

void read_spacing(ParagraphFormat& format, const XmlElement& spacing) {
    set_number(format.space_before, spacing, "w:before");
    set_number(format.space_after, spacing, "w:after");
    set_number(format.line, spacing, "w:line");
    // Without the attribute the inherited rule stays, even if w:line has just changed. A rule
    // other than "exact" or "atLeast" becomes Auto, which also changes the unit in which the line
    // value is read.
    if (auto rule = attr(spacing, "w:lineRule")) {
        format.line_rule = *rule == "exact" ? LineRule::Exact : *rule == "atLeast" ? LineRule::AtLeast : LineRule::Auto;
    }
    // The check for presence matters: an absent attribute must not overwrite the inherited
    // setting.
    if (auto value = attr(spacing, "w:beforeAutospacing")) format.before_autospacing = switch_value(value);
    if (auto value = attr(spacing, "w:afterAutospacing")) format.after_autospacing = switch_value(value);
}

// Merges the listed stops into the inherited ones instead of replacing the list, and leaves it
// sorted with distinct positions, as ParagraphFormat promises.
void read_tabs(ParagraphFormat& format, const XmlElement& tabs) {
    for (const XmlNode& node : tabs.children) {
        const XmlElement* tab = node.as_element();
        if (!tab || tab->name != "w:tab") continue;
        std::optional<std::string_view> pos = attr(*tab, "w:pos");
        std::optional<std::int32_t> position = pos ? parse_i32(*pos) : std::nullopt;
        if (!position) continue;
        // Dropping the stop at the same position first serves two ends: a redefined stop replaces
        // the old one, and "clear" needs no more work. With inherited stops at 720 and 1440, a
        // clear at 720 leaves only 1440. The position must match exactly.
        std::erase_if(format.tab_stops, [&](const TabStop& stop) { return stop.position == *position; });
        std::optional<std::string_view> val = attr(*tab, "w:val");
        if (val == "clear") continue;
        TabStop stop;
        stop.position = *position;
        // A missing or unlisted w:val keeps the default, a left stop.
        if (val == "center")
            stop.kind = TabKind::Center;
        else if (val == "right" || val == "end")
            stop.kind = TabKind::Right;
        else if (val == "decimal")
            stop.kind = TabKind::Decimal;
        else if (val == "bar")
            stop.kind = TabKind::Bar;
        // A leader not listed here, or none at all, leaves the stop without a fill. "heavy" is
        // drawn with the same character as "underscore".
        std::optional<std::string_view> leader = attr(*tab, "w:leader");
        if (leader == "dot")
            stop.leader = U'.';
        else if (leader == "hyphen")
            stop.leader = U'-';
        else if (leader == "underscore" || leader == "heavy")
            stop.leader = U'_';
        else if (leader == "middleDot")
            stop.leader = U'\u00B7';
        format.tab_stops.push_back(stop);
    }
    // Formats are compared element by element, so two paragraphs with the same stops written in
    // different orders are equal only because of this sort.
    std::stable_sort(format.tab_stops.begin(), format.tab_stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
}

}  // namespace

// When an element name occurs twice, the later one acts on the result of the earlier one.
void read_run_properties(const StyleSheet& sheet, RunStyle& style, const XmlElement& rpr) {
    for (const XmlNode& node : rpr.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string& name = element->name;
        // An absent w:val compares unequal to any text. So w:bdr without a value turns the border
        // on, while w:em, which tests for presence first, turns the emphasis off.
        std::optional<std::string_view> val = attr(*element, "w:val");
        if (name == "w:b")
            style.bold = switch_value(val);
        else if (name == "w:i")
            style.italic = switch_value(val);
        else if (name == "w:strike")
            style.strike = switch_value(val);
        else if (name == "w:dstrike")
            style.double_strike = switch_value(val);
        else if (name == "w:caps")
            style.caps = switch_value(val);
        else if (name == "w:smallCaps")
            style.small_caps = switch_value(val);
        else if (name == "w:vanish")
            style.hidden = switch_value(val);
        else if (name == "w:spacing") {
            // Text that is no number keeps the inherited spacing; the same holds for scale,
            // position and size below.
            if (auto twips = val ? parse_decimal<std::int32_t>(*val) : std::nullopt) style.spacing = *twips;
        } else if (name == "w:w") {
            if (auto percent = val ? parse_decimal<std::uint16_t>(*val) : std::nullopt) style.scale = *percent;
        } else if (name == "w:position") {
            if (auto half_points = val ? parse_decimal<std::int32_t>(*val) : std::nullopt)
                style.position = *half_points;
        } else if (name == "w:bdr")
            style.border = val != "none" && val != "nil";
        else if (name == "w:shadow")
            style.shadow = switch_value(val);
        else if (name == "w:outline")
            style.outline = switch_value(val);
        else if (name == "w:emboss")
            style.emboss = switch_value(val);
        else if (name == "w:imprint")
            style.imprint = switch_value(val);
        else if (name == "w:em")
            style.emphasis = val && *val != "none";
        else if (name == "w:u") {
            // A bare w:u counts as a single underline. "none" removes an inherited underline, so
            // it is never stored as a kind.
            std::string_view kind = val.value_or("single");
            if (kind == "none")
                style.underline.reset();
            else
                style.underline = std::string(kind);
        } else if (name == "w:sz") {
            if (val)
                if (auto size = parse_decimal<std::uint16_t>(*val)) style.size = *size;
        } else if (name == "w:color") {
            // "auto" does not parse as six digits and therefore clears the inherited colour;
            // without w:val the inherited colour stays.
            if (val) style.colour = parse_colour(val);
        } else if (name == "w:shd") {
            // Unlike w:color, a w:shd with no w:fill clears the shading, just as an unreadable
            // fill does.
            style.shading = parse_colour(attr(*element, "w:fill"));
        } else if (name == "w:highlight") {
            if (val) {
                if (*val == "none")
                    style.highlight.reset();
                else
                    style.highlight = std::string(*val);
            }
        } else if (name == "w:vertAlign") {
            // A value other than the two named ones, or none, puts the text back on the baseline.
            style.vertical_align = val == "superscript" ? VerticalAlign::Superscript
                                   : val == "subscript" ? VerticalAlign::Subscript
                                                        : VerticalAlign::Baseline;
        } else if (name == "w:rStyle") {
            // Only the id is recorded here; the formatting of the named style is not applied.
            if (val)
                style.character_style = std::string(*val);
            else
                style.character_style.reset();
        } else if (name == "w:rFonts") {
            read_fonts(sheet, style, *element);
        }
    }
}

// Does not read w:pStyle or w:numPr: style_name is left as it was, and numbering has to be handled
// by the caller.
void read_paragraph_properties(ParagraphFormat& format, const XmlElement& ppr) {
    for (const XmlNode& node : ppr.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        const std::string& name = element->name;
        std::optional<std::string_view> val = attr(*element, "w:val");
        if (name == "w:jc") {
            // Without a value the inherited alignment stays, whereas an unlisted value sets Left.
            if (!val) continue;
            if (*val == "center")
                format.alignment = ParagraphAlignment::Center;
            else if (*val == "right" || *val == "end")
                format.alignment = ParagraphAlignment::Right;
            else if (*val == "both" || *val == "lowKashida" || *val == "mediumKashida" || *val == "highKashida")
                format.alignment = ParagraphAlignment::Justify;
            else if (*val == "distribute" || *val == "thaiDistribute")
                format.alignment = ParagraphAlignment::Distribute;
            else
                format.alignment = ParagraphAlignment::Left;
        } else if (name == "w:ind") {
            if (!element->attributes.empty()) read_indent(format, *element);
        } else if (name == "w:spacing") {
            if (!element->attributes.empty()) read_spacing(format, *element);
        } else if (name == "w:keepNext")
            format.keep_next = switch_value(val);
        else if (name == "w:keepLines")
            format.keep_lines = switch_value(val);
        else if (name == "w:widowControl")
            format.widow_control = switch_value(val);
        else if (name == "w:pageBreakBefore")
            format.page_break_before = switch_value(val);
        else if (name == "w:contextualSpacing")
            format.contextual_spacing = switch_value(val);
        else if (name == "w:snapToGrid")
            format.snap_to_grid = switch_value(val);
        else if (name == "w:framePr") {
            // The element's presence alone makes a frame, so the side always gets a value.
            // "outside" counts as right; an absent or other side counts as left.
            const std::optional<std::string_view> side = attr(*element, "w:xAlign");
            format.frame = side == "right" || side == "outside" ? ParagraphAlignment::Right
                           : side == "center"                   ? ParagraphAlignment::Center
                                                                : ParagraphAlignment::Left;
        } else if (name == "w:bidi")
            format.bidi = switch_value(val);
        else if (name == "w:outlineLvl") {
            // Levels are stored from 0, so "0" is the topmost. "9", a missing value and an
            // unparseable one all clear an inherited level, which makes the paragraph body text.
            std::optional<std::uint8_t> level = val ? parse_decimal<std::uint8_t>(*val) : std::nullopt;
            if (level && *level < 9)
                format.outline_level = *level;
            else
                format.outline_level.reset();
        } else if (name == "w:tabs") {
            read_tabs(format, *element);
        }
    }
}

}  // namespace vantorel
