/*
 * Turns the difference between two sets of formatting into short English phrases such as "Bold
 * added" or "Size 11 → 12 pt". There are two ways in: fully resolved formats are compared value by
 * value, while raw w:rPr or w:pPr elements are first read by direct_run or direct_paragraph, which
 * also record in Unknown what a side did not write. Both ways end in run_words or paragraph_words,
 * which append phrases in a fixed order. Drawings take a separate path that collects size and
 * place from the XML and compares those. change_word_property maps a phrase back to its property,
 * so its name table has to keep up with the names used in the phrases.
 */
#include "office/styles/format_words.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "office/styles/styles.h"
#include "support/base/decimal.h"

namespace vantorel {

namespace {

// Which values a side leaves to its styles (direct properties only): they are
// named from the other side alone.
struct Unknown {
    // Filled by direct_run. The default false means the value is known, so an empty Unknown makes
    // each value count in the comparison. Switches such as bold have no flag: when unwritten they
    // count as off.
    bool font = false, size = false, underline = false, colour = false, highlight = false, shading = false,
         character_style = false;
    // Filled by direct_paragraph; the run flags above stay false there, and these stay false in
    // direct_run.
    bool style = false, alignment = false, indent_left = false, indent_right = false, first_line = false,
         space_before = false, space_after = false, line = false;
};

std::string points(double value) {
    const double rounded = std::round(value * 10) / 10;
    return rounded == std::floor(rounded) ? fmt::format("{}", static_cast<long long>(rounded))
                                          : fmt::format("{:.1f}", rounded);
}

// A size of 21 half-points reads "10.5".
std::string half_points(std::uint16_t size) { return points(size / 2.0); }
// Twenty twips make a point, so 720 reads "36".
std::string twips(std::int32_t value) { return points(value / 20.0); }

// Pads to six digits, so 0xFF reads "#0000FF".
std::string colour_name(const std::optional<std::uint32_t>& colour) {
    return colour ? fmt::format("#{:06X}", *colour) : std::string("automatic");
}

bool black(const std::optional<std::uint32_t>& colour) { return !colour || *colour == 0; }

// "Bold added" / "Bold removed".
void switch_words(std::vector<std::string>& out, std::string_view name, bool before, bool after) {
    if (before != after) out.push_back(fmt::format("{} {}", name, after ? "added" : "removed"));
}

// "Size 11 → 12 pt", "Size 12 pt" (before left to the style), "Size 11 pt removed".
void value_words(std::vector<std::string>& out, std::string_view name, const std::string& before,
                 const std::string& after, bool before_unknown, bool after_unknown, std::string_view unit = "") {
    // The space belongs to the suffix, so values without a unit do not end in a blank.
    const std::string suffix = unit.empty() ? std::string() : fmt::format(" {}", unit);
    // Neither side wrote the value, so there is nothing to say about it.
    if (before_unknown && after_unknown) return;
    // An unknown side holds only the built-in default, such as size 10 pt. Printing it would claim
    // a value the document never set, so just the known side is named.
    if (before_unknown) {
        out.push_back(fmt::format("{} {}{}", name, after, suffix));
    } else if (after_unknown) {
        out.push_back(fmt::format("{} {}{} removed", name, before, suffix));
    } else if (before != after) {
        // The comparison is on the formatted text, so the phrase never shows the same value on
        // both sides of the arrow.
        out.push_back(fmt::format("{} {} → {}{}", name, before, after, suffix));
    }
}

// "Highlight yellow added", "Underline double → single".
void optional_words(std::vector<std::string>& out, std::string_view name, const std::optional<std::string>& before,
                    const std::optional<std::string>& after, bool before_unknown, bool after_unknown) {
    if (before_unknown && after_unknown) return;
    // The known side may itself hold nothing, for instance after a written highlight "none". Then
    // no phrase is added, since no name could be given.
    if (before_unknown || after_unknown) {
        const std::optional<std::string>& known = before_unknown ? after : before;
        if (known) out.push_back(fmt::format("{} {} {}", name, *known, before_unknown ? "added" : "removed"));
        return;
    }
    if (before == after) return;
    // From here both sides are known and differ, so at most one of them is empty and the
    // dereferences below hold.
    if (!before)
        out.push_back(fmt::format("{} {} added", name, *after));
    else if (!after)
        out.push_back(fmt::format("{} {} removed", name, *before));
    else
        out.push_back(fmt::format("{} {} → {}", name, *before, *after));
}

std::string_view vertical_name(VerticalAlign align) {
    switch (align) {
    case VerticalAlign::Superscript: return "Superscript";
    case VerticalAlign::Subscript: return "Subscript";
    case VerticalAlign::Baseline: break;
    }
    return "Baseline";
}

// Compares two run styles property by property; the order of the calls is the order in which a
// reader sees the phrases. ub and ua tell which values of before and after are unknown.
std::vector<std::string> run_words(const RunStyle& before, const RunStyle& after, const Unknown& ub,
                                   const Unknown& ua) {
    std::vector<std::string> out;
    optional_words(out, "Character style", before.character_style, after.character_style, ub.character_style,
                   ua.character_style);
    value_words(out, "Font", before.font, after.font, ub.font, ua.font);
    value_words(out, "Size", half_points(before.size), half_points(after.size), ub.size, ua.size, "pt");
    switch_words(out, "Bold", before.bold, after.bold);
    switch_words(out, "Italic", before.italic, after.italic);
    // The kinds are named only when both sides know an underline and the kinds differ. Otherwise
    // an unknown side counts as not underlined: with before unknown and after "single" the phrase
    // is "Underline added", without the kind.
    if (!(ub.underline || ua.underline) && before.underline && after.underline && *before.underline != *after.underline)
        out.push_back(fmt::format("Underline {} → {}", *before.underline, *after.underline));
    else if (!ub.underline || !ua.underline)
        switch_words(out, "Underline", !ub.underline && before.underline.has_value(),
                     !ua.underline && after.underline.has_value());
    switch_words(out, "Strike-through", before.strike, after.strike);
    switch_words(out, "Double strike-through", before.double_strike, after.double_strike);
    switch_words(out, "Capitals", before.caps, after.caps);
    switch_words(out, "Small capitals", before.small_caps, after.small_caps);
    switch_words(out, "Hidden", before.hidden, after.hidden);
    // One phrase covers the change: going from superscript to subscript reads "Subscript added",
    // and only a return to the baseline reads "removed".
    if (before.vertical_align != after.vertical_align) {
        if (after.vertical_align == VerticalAlign::Baseline)
            out.push_back(fmt::format("{} removed", vertical_name(before.vertical_align)));
        else
            out.push_back(fmt::format("{} added", vertical_name(after.vertical_align)));
    }
    // Automatic text is black on the page: black and automatic read the same.
    if (!(black(before.colour) && black(after.colour) && !ub.colour && !ua.colour))
        value_words(out, "Colour", colour_name(before.colour), colour_name(after.colour), ub.colour, ua.colour);
    optional_words(out, "Highlight", before.highlight, after.highlight, ub.highlight, ua.highlight);
    // Formats the fill first so that optional_words, which works on text, can be shared with
    // highlight.
    auto shading = [](const std::optional<std::uint32_t>& fill) {
        return fill ? std::optional<std::string>(fmt::format("#{:06X}", *fill)) : std::nullopt;
    };
    optional_words(out, "Shading", shading(before.shading), shading(after.shading), ub.shading, ua.shading);
    if (before.spacing != after.spacing) {
        // Zero is worded as "normal", and the unit sits inside the text because "normal" takes
        // none: 0 to 20 twips reads "Character spacing normal → 1 pt".
        const auto spacing = [](std::int32_t twips_value) {
            return twips_value == 0 ? std::string("normal") : fmt::format("{} pt", twips(twips_value));
        };
        out.push_back(fmt::format("Character spacing {} → {}", spacing(before.spacing), spacing(after.spacing)));
    }
    if (before.scale != after.scale) out.push_back(fmt::format("Scale {} → {}%", before.scale, after.scale));
    if (before.position != after.position) {
        // The sign goes into the word and the amount is shown without it: 6 half-points read
        // "raised 3 pt" and -6 "lowered 3 pt".
        const auto position = [](std::int32_t half) {
            return half == 0  ? std::string("none")
                   : half > 0 ? fmt::format("raised {} pt", half_points(static_cast<std::uint16_t>(half)))
                              : fmt::format("lowered {} pt", half_points(static_cast<std::uint16_t>(-half)));
        };
        out.push_back(fmt::format("Position {} → {}", position(before.position), position(after.position)));
    }
    switch_words(out, "Border", before.border, after.border);
    switch_words(out, "Shadow", before.shadow, after.shadow);
    switch_words(out, "Outline", before.outline, after.outline);
    switch_words(out, "Emboss", before.emboss, after.emboss);
    switch_words(out, "Engrave", before.imprint, after.imprint);
    switch_words(out, "Emphasis mark", before.emphasis, after.emphasis);
    return out;
}

std::string_view alignment_name(ParagraphAlignment alignment) {
    switch (alignment) {
    case ParagraphAlignment::Left: return "left";
    case ParagraphAlignment::Center: return "centred";
    case ParagraphAlignment::Right: return "right";
    case ParagraphAlignment::Justify: return "justified";
    case ParagraphAlignment::Distribute: return "distributed";
    }
    return "left";
}

// The rule decides the unit of the line value. 240 reads "exactly 12 pt" under Exact but "single"
// under Auto, where 360 reads "1.5 lines".
std::string line_name(const ParagraphFormat& format) {
    switch (format.line_rule) {
    case LineRule::Exact: return fmt::format("exactly {} pt", twips(format.line));
    case LineRule::AtLeast: return fmt::format("at least {} pt", twips(format.line));
    case LineRule::Auto: break;
    }
    if (format.line == 240) return "single";
    if (format.line == 480) return "double";
    return fmt::format("{} lines", points(format.line / 240.0));
}

// The paragraph counterpart of run_words. Lengths go through twips before the comparison, so they
// are compared as rounded points.
std::vector<std::string> paragraph_words(const ParagraphFormat& before, const ParagraphFormat& after, const Unknown& ub,
                                         const Unknown& ua) {
    std::vector<std::string> out;
    // Word keeps its built-in names in lower case ("heading 1") and shows them capitalised.
    auto style = [](const std::optional<std::string>& name) {
        // A paragraph without a style name is shown as "Normal". The check for an empty name must
        // come before shown[0] is read, and only a plain letter a to z is changed.
        std::string shown = name.value_or("Normal");
        if (!shown.empty() && shown[0] >= 'a' && shown[0] <= 'z') shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
        return shown;
    };
    value_words(out, "Style", style(before.style_name), style(after.style_name), ub.style, ua.style);
    value_words(out, "Alignment", std::string(alignment_name(before.alignment)),
                std::string(alignment_name(after.alignment)), ub.alignment, ua.alignment);
    value_words(out, "Left indent", twips(before.indent_left), twips(after.indent_left), ub.indent_left, ua.indent_left,
                "pt");
    value_words(out, "Right indent", twips(before.indent_right), twips(after.indent_right), ub.indent_right,
                ua.indent_right, "pt");
    value_words(out, "First-line indent", twips(before.first_line), twips(after.first_line), ub.first_line,
                ua.first_line, "pt");
    value_words(out, "Space before", twips(before.space_before), twips(after.space_before), ub.space_before,
                ua.space_before, "pt");
    value_words(out, "Space after", twips(before.space_after), twips(after.space_after), ub.space_after, ua.space_after,
                "pt");
    // The rule and the value are compared together as one text, so a change of rule alone shows as
    // well, such as "at least 12 pt → exactly 12 pt".
    value_words(out, "Line spacing", line_name(before), line_name(after), ub.line, ua.line);
    switch_words(out, "Keep with next", before.keep_next, after.keep_next);
    switch_words(out, "Keep lines together", before.keep_lines, after.keep_lines);
    switch_words(out, "Widow control", before.widow_control, after.widow_control);
    switch_words(out, "Page break before", before.page_break_before, after.page_break_before);
    // Only the presence of a frame is compared; a frame that moves from left to right adds no
    // phrase.
    switch_words(out, "Frame", before.frame.has_value(), after.frame.has_value());
    switch_words(out, "Right-to-left", before.bidi, after.bidi);
    if (before.outline_level != after.outline_level) {
        auto level = [](const std::optional<std::uint8_t>& l) {
            // Stored levels start at 0 and shown ones at 1, so a stored 0 reads "1".
            return l ? fmt::format("{}", *l + 1) : std::string("body text");
        };
        out.push_back(fmt::format("Outline level {} → {}", level(before.outline_level), level(after.outline_level)));
    }
    // The lists are compared in order, which relies on read_tabs keeping them sorted by position.
    if (before.tab_stops != after.tab_stops) out.push_back("Tab stops changed");
    return out;
}

// A side's direct run properties, and which of its values it leaves to the
// styles: read twice over two bases that differ in every value, a value that
// follows the base was not written.
std::pair<RunStyle, Unknown> direct_run(const StyleSheet& sheet, const XmlElement* rpr) {
    // Starts from the built-in defaults and is the copy returned, so an unwritten value holds its
    // default and must be read together with its flag.
    RunStyle a;
    RunStyle b;
    // These values only have to differ from the defaults in a. A property that is written
    // overwrites both copies and makes them equal, even when it clears the value: w:u="none"
    // empties both underlines and so counts as known.
    b.font = "\x01";
    b.size = 1;
    b.underline = "\x01";
    b.colour = 0x1000000;
    b.highlight = "\x01";
    b.shading = 0x1000000;
    b.character_style = "\x01";
    // Without an element both copies stay as they are, so each flagged value ends up unknown.
    if (rpr) {
        read_run_properties(sheet, a, *rpr);
        read_run_properties(sheet, b, *rpr);
    }
    Unknown unknown;
    // A w:rFonts that yields no usable name changes neither copy, so the font still counts as
    // unknown.
    unknown.font = a.font != b.font;
    unknown.size = a.size != b.size;
    unknown.underline = a.underline != b.underline;
    unknown.colour = a.colour != b.colour;
    unknown.highlight = a.highlight != b.highlight;
    unknown.shading = a.shading != b.shading;
    unknown.character_style = a.character_style != b.character_style;
    return {std::move(a), unknown};
}

// Works like direct_run, with two differently filled formats, but takes the style from w:pStyle
// itself.
std::pair<ParagraphFormat, Unknown> direct_paragraph(const XmlElement* ppr) {
    ParagraphFormat a;
    ParagraphFormat b;
    b.alignment = ParagraphAlignment::Distribute;
    // Each of these defaults to zero in a, so any other number would do. With only w:left="720"
    // written, both left indents become 720 and are known, while the right ones stay 0 and -999999
    // and are unknown.
    b.indent_left = b.indent_right = b.first_line = b.space_before = b.space_after = -999999;
    b.line = -999999;
    if (ppr) {
        read_paragraph_properties(a, *ppr);
        read_paragraph_properties(b, *ppr);
        // read_paragraph_properties does not look at w:pStyle, so it is read here. What goes into
        // style_name is the id as written, not a display name.
        if (const XmlElement* style = child(*ppr, "w:pStyle"))
            if (auto value = attr(*style, "w:val")) a.style_name = std::string(*value);
    }
    Unknown unknown;
    // The style needs no second copy, since an absent name already means that none was written.
    unknown.style = !a.style_name;
    unknown.alignment = a.alignment != b.alignment;
    unknown.indent_left = a.indent_left != b.indent_left;
    unknown.indent_right = a.indent_right != b.indent_right;
    unknown.first_line = a.first_line != b.first_line;
    unknown.space_before = a.space_before != b.space_before;
    unknown.space_after = a.space_after != b.space_after;
    unknown.line = a.line != b.line || a.line_rule != b.line_rule;
    return {std::move(a), unknown};
}

}  // namespace

// Both sides are resolved formatting, so nothing is unknown and the empty flags let each
// difference through.
std::vector<std::string> run_change_words(const RunStyle& before, const RunStyle& after) {
    return run_words(before, after, {}, {});
}

std::vector<std::string> paragraph_change_words(const ParagraphFormat& before, const ParagraphFormat& after) {
    return paragraph_words(before, after, {}, {});
}

// Either pointer may be null, which stands for a side without direct properties. A null before
// against a bold after gives "Bold added".
std::vector<std::string> direct_run_change_words(const XmlElement* before, const XmlElement* after) {
    // Both sides are read against the same sheet, so a theme font reference resolves alike on
    // each.
    const StyleSheet sheet = empty_style_sheet();
    const auto [old_style, old_unknown] = direct_run(sheet, before);
    const auto [new_style, new_unknown] = direct_run(sheet, after);
    return run_words(old_style, new_style, old_unknown, new_unknown);
}

std::vector<std::string> direct_paragraph_change_words(const XmlElement* before, const XmlElement* after) {
    const auto [old_format, old_unknown] = direct_paragraph(before);
    const auto [new_format, new_unknown] = direct_paragraph(after);
    std::vector<std::string> words = paragraph_words(old_format, new_format, old_unknown, new_unknown);
    // Numbering is not part of ParagraphFormat, so it is compared from the XML; its phrase comes
    // after the formatting ones.
    numbering_change_words(before, after, words);
    return words;
}

// "Numbering added", "Numbering removed", "List level 1 → 2", "Numbering
// changed": what a paragraph's own w:numPr did, which its formatting does
// not tell.
void numbering_change_words(const XmlElement* before, const XmlElement* after, std::vector<std::string>& words) {
    // A missing properties element and one without w:numPr are treated alike, as no numbering.
    const XmlElement* old_numbering = before ? child(*before, "w:numPr") : nullptr;
    const XmlElement* new_numbering = after ? child(*after, "w:numPr") : nullptr;
    if (!old_numbering && !new_numbering) return;
    if (!old_numbering || !new_numbering) {
        words.push_back(new_numbering ? "Numbering added" : "Numbering removed");
        return;
    }
    // An absent element or value becomes empty text, so two sides that both lack w:numId count as
    // the same list.
    const auto value = [](const XmlElement& numbering, std::string_view name) -> std::string {
        const XmlElement* element = child(numbering, name);
        const std::optional<std::string_view> val = element ? attr(*element, "w:val") : std::nullopt;
        return std::string(val.value_or(""));
    };
    // A change of list ends the comparison: a level in another list is not set against the old
    // one, so no level phrase follows.
    if (value(*old_numbering, "w:numId") != value(*new_numbering, "w:numId")) {
        words.push_back("Numbering changed");
        return;
    }
    const auto level = [&](const XmlElement& numbering) {
        // A missing or unparseable level counts as 0, the first, which is shown as 1. Writing
        // w:ilvl="0" where there was none therefore adds no phrase.
        const std::optional<std::uint8_t> ilvl = parse_decimal<std::uint8_t>(value(numbering, "w:ilvl"));
        return ilvl.value_or(0) + 1;
    };
    if (level(*old_numbering) != level(*new_numbering))
        words.push_back(fmt::format("List level {} → {}", level(*old_numbering), level(*new_numbering)));
}

// Gives the property a phrase is about, so that phrases on the same property can be matched: "Size
// 11 → 12 pt" and "Size 12 pt" both give "Size". A property name newly used in run_words or
// paragraph_words needs an entry here, or its phrases come back whole.
std::string_view change_word_property(std::string_view word) {
    // Longest names first, so that "Double strike-through" is not taken for "Strike-through".
    static constexpr std::string_view kNames[] = {"Double strike-through",
                                                  "Keep lines together",
                                                  "First-line indent",
                                                  "Character spacing",
                                                  "Page break before",
                                                  "Character style",
                                                  "Small capitals",
                                                  "Strike-through",
                                                  "Keep with next",
                                                  "Widow control",
                                                  "Emphasis mark",
                                                  "Outline level",
                                                  "Right-to-left",
                                                  "Right indent",
                                                  "Line spacing",
                                                  "Space before",
                                                  "Left indent",
                                                  "Space after",
                                                  "Superscript",
                                                  "Alignment",
                                                  "Highlight",
                                                  "Subscript",
                                                  "Underline",
                                                  "Tab stops",
                                                  "Numbering",
                                                  "List level",
                                                  "Capitals",
                                                  "Position",
                                                  "Baseline",
                                                  "Shading",
                                                  "Engrave",
                                                  "Outline",
                                                  "Shadow",
                                                  "Border",
                                                  "Colour",
                                                  "Emboss",
                                                  "Hidden",
                                                  "Italic",
                                                  "Frame",
                                                  "Scale",
                                                  "Style",
                                                  "Bold",
                                                  "Font",
                                                  "Size"};
    for (const std::string_view name : kNames) {
        // The name must end the phrase or be followed by a space, so a longer word with the same
        // start does not match. That alone cannot tell "Outline level 1 → 2" from "Outline", which
        // is why the longer name has to come first.
        if (!word.starts_with(name) || (word.size() > name.size() && word[name.size()] != ' ')) continue;
        // A run is raised or lowered one way at a time.
        if (name == "Superscript" || name == "Subscript" || name == "Baseline") return "Superscript";
        return name;
    }
    // A phrase with no listed name, such as "Width 72 → 144 pt", is its own property. This view
    // points into the caller's text and lives only as long as that does, unlike the table names
    // above.
    return word;
}

namespace {

// What a drawing's size and place read as: width and height in points,
// and the text of its place.
struct DrawingGeometry {
    // Empty until a readable size is found; add_geometry also uses an empty width as the sign that
    // it should still look for one.
    std::optional<double> width;
    std::optional<double> height;
    // Serves only for comparison and is never shown: the pieces are joined in document order, each
    // closed by a semicolon.
    std::string place;
};

// A decimal number as written, whatever the locale.
std::optional<double> decimal_number(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up, so "12x" and an empty text give no number instead of a
    // partial one.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Converts a length from a VML style to points: "1.5in" gives 108 and "2.54cm" gives 72.
std::optional<double> vml_length(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    std::size_t end = 0;
    while (end < value.size() && ((value[end] >= '0' && value[end] <= '9') || value[end] == '.' || value[end] == '-'))
        ++end;
    // Words such as "auto" have no leading number and give no length.
    if (end == 0) return std::nullopt;
    const std::optional<double> parsed = decimal_number(value.substr(0, end));
    if (!parsed) return std::nullopt;
    const double number = *parsed;
    // The unit must follow the number directly: "12 pt" leaves " pt", which matches no unit and
    // gives no length.
    const std::string_view unit = value.substr(end);
    if (unit == "pt") return number;
    if (unit == "in") return number * 72;
    if (unit == "cm") return number * 72 / 2.54;
    if (unit == "mm") return number * 72 / 25.4;
    if (unit == "pc") return number * 12;
    // A bare number counts as pixels, at 96 to the inch against 72 points, so "96" gives 72.
    if (unit.empty() || unit == "px") return number * 0.75;
    return std::nullopt;
}

// Walks the tree depth first and gathers into one geometry. Once a width is set, later sizes are
// ignored, while the place goes on collecting from the elements that carry one.
void add_geometry(const XmlElement& element, DrawingGeometry& geometry) {
    for (const XmlNode& node : element.children) {
        const XmlElement* inner = node.as_element();
        if (!inner) continue;
        // An alternate-content block holds several renderings of the same drawing. Walking just
        // the chosen one keeps its size and place from being mixed with those of the others.
        if (inner->name == "mc:AlternateContent") {
            if (const XmlElement* chosen = chosen_alternative(*inner)) add_geometry(*chosen, geometry);
            continue;
        }
        if (inner->name == "mc:Fallback") continue;
        // The check on the width keeps the first extent, so a drawing nested deeper does not
        // replace the outer size.
        if (inner->name == "wp:extent" && !geometry.width) {
            const auto emu = [&](std::string_view name) -> std::optional<double> {
                const std::optional<std::string_view> value = attr(*inner, name);
                const std::optional<double> number = value ? decimal_number(*value) : std::nullopt;
                if (!number) return std::nullopt;
                // There are 12700 EMU to a point, so 914400 gives 72.
                return *number / 12700.0;
            };
            geometry.width = emu("cx");
            geometry.height = emu("cy");
        } else if (inner->name == "wp:posOffset" || inner->name == "wp:align") {
            text_content(*inner, geometry.place);
            // The closing semicolon keeps neighbouring values apart, so that "1;23;" and "12;3;"
            // stay different places.
            geometry.place += ';';
        } else if (inner->name == "wp:simplePos") {
            geometry.place += fmt::format("{},{};", attr(*inner, "x").value_or(""), attr(*inner, "y").value_or(""));
        } else if (inner->name.starts_with("v:") && !geometry.width) {
            if (const std::optional<std::string_view> style = attr(*inner, "style")) {
                std::string_view rest = *style;
                while (!rest.empty()) {
                    // The last declaration may lack a semicolon; the minimum then takes the rest
                    // of the text. For "width:72pt;height:36pt" the first stop is 10 and the
                    // second round takes everything left.
                    const std::size_t stop = std::min(rest.find(';'), rest.size());
                    const std::string_view declaration = rest.substr(0, stop);
                    // Moves on before the declaration is examined, because the continue below
                    // would otherwise loop forever on one without a colon, such as the gap in
                    // ";;".
                    rest.remove_prefix(std::min(stop + 1, rest.size()));
                    const std::size_t colon = declaration.find(':');
                    if (colon == std::string_view::npos) continue;
                    std::string_view name = declaration.substr(0, colon);
                    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
                    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
                    // The value keeps its blanks: vml_length trims them for sizes, while for the
                    // place the text is compared as written.
                    const std::string_view value = declaration.substr(colon + 1);
                    if (name == "width")
                        geometry.width = vml_length(value);
                    else if (name == "height")
                        geometry.height = vml_length(value);
                    else if (name == "margin-left" || name == "margin-top" || name == "left" || name == "top")
                        geometry.place += fmt::format("{}:{};", name, value);
                }
                continue;  // the shapes inside a group are placed within it
            }
        }
        // Reached also by elements already handled above, except those that continued, so sizes
        // and offsets nested in wrappers are found at any depth.
        add_geometry(*inner, geometry);
    }
}

}  // namespace

// Both drawings are walked in full before anything is compared, and the place is told only as
// changed, without its old and new values.
std::vector<std::string> drawing_change_words(const XmlElement& before, const XmlElement& after) {
    DrawingGeometry old_geometry;
    DrawingGeometry new_geometry;
    add_geometry(before, old_geometry);
    add_geometry(after, new_geometry);
    std::vector<std::string> words;
    const auto size_words = [&](std::string_view name, const std::optional<double>& was,
                                const std::optional<double>& is) {
        // A size that is missing on either side gives no phrase. Comparing the rounded text also
        // hides tiny shifts: 100.01 and 100.04 both read "100".
        if (!was || !is || points(*was) == points(*is)) return;
        words.push_back(fmt::format("{} {} → {} pt", name, points(*was), points(*is)));
    };
    size_words("Width", old_geometry.width, new_geometry.width);
    size_words("Height", old_geometry.height, new_geometry.height);
    if (old_geometry.place != new_geometry.place) words.emplace_back("Position changed");
    return words;
}

// Two phrases become "Bold added; Size 11 → 12 pt", and an empty list becomes an empty string.
std::string join_change_words(const std::vector<std::string>& words) {
    return fmt::format("{}", fmt::join(words, "; "));
}

}  // namespace vantorel
