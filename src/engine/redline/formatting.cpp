/*
 * Decides whether two formats that are written differently still look the same. Both are resolved
 * through the style sheet of their own document, stripped of what the text at hand cannot show,
 * and turned into key strings that are compared. The run comparison takes the table styles and
 * paragraph properties from the RedlineWriter, where TableStyleScope and ParagraphPairScope put
 * them, so both scopes must be alive while the runs of a pair are compared. Run keys are kept in
 * the writer's memo when it has one.
 */
#include "engine/redline/formatting.h"

#include "office/styles/effective.h"
#include "office/styles/styles.h"
#include "support/base/utf8.h"

namespace vantorel {
namespace {

// May leave a w:rFonts with no attributes behind; drop_unseen, which runs after it, removes that
// shell.
void drop_font_hint(XmlElement& properties) {
    if (XmlElement* fonts = child(properties, "w:rFonts")) remove_attr(*fonts, "w:hint");
}

// A missing w:val is not off: a bare w:b switches bold on, so it has to stay in the key.
bool is_off(std::optional<std::string_view> val) { return val == "0" || val == "false" || val == "off"; }

// Leaves out of effective run properties what draws the same whichever way
// it is written: what only proofing and layout grids read, black written as
// a colour or as automatic, a switch written off, white or no shading, and
// the complex-script and East Asian settings where the text holds no such
// characters (Latin text is drawn in the ASCII and high-ANSI fonts, at the
// plain size, bold and italic).
void drop_unseen(XmlElement& properties, const TextScripts& scripts) {
    // What is erased here counts as equal to what was never written, so a property may go only
    // when its absence draws the same.
    std::erase_if(properties.children, [&](const XmlNode& node) {
        const XmlElement* e = node.as_element();
        if (!e) return false;
        const std::string& n = e->name;
        const std::optional<std::string_view> val = attr(*e, "w:val");
        if (n == "w:kern" || n == "w:webHidden" || n == "w:specVanish" || n == "w:snapToGrid" || n == "w:noProof" ||
            n == "w:lang")
            return true;
        if (!scripts.complex && (n == "w:szCs" || n == "w:bCs" || n == "w:iCs" || n == "w:cs")) return true;
        if (!scripts.east_asian && n == "w:eastAsianLayout") return true;
        // "000000", "auto" and no value all go, so black compares equal to no colour at all. A
        // theme colour stays even beside such a value, as the theme then decides what is drawn.
        if (n == "w:color")
            return (!val || *val == "auto" || *val == "000000") && !attr(*e, "w:themeColor").has_value();
        if (n == "w:highlight") return val == "none";
        // Both the fill and the pattern must show nothing: a pattern such as pct10 draws over a
        // white fill, so it stays.
        if (n == "w:shd") {
            const std::optional<std::string_view> fill = attr(*e, "w:fill");
            return (!fill || *fill == "auto" || *fill == "FFFFFF") && (!val || *val == "clear" || *val == "nil");
        }
        // The styles are already resolved at this point, so an off switch overrides nothing any
        // more and equals a missing one.
        return (n == "w:b" || n == "w:i" || n == "w:strike" || n == "w:dstrike" || n == "w:caps" ||
                n == "w:smallCaps" || n == "w:vanish" || n == "w:shadow" || n == "w:outline" || n == "w:emboss" ||
                n == "w:imprint") &&
               is_off(val);
    });
    // The w:ascii font is kept whatever the text holds; the other slots go when no character of
    // the text would use them.
    if (XmlElement* fonts = child(properties, "w:rFonts")) {
        std::erase_if(fonts->attributes, [&](const XmlAttribute& a) {
            if (!scripts.complex && (a.name == "w:cs" || a.name == "w:cstheme")) return true;
            if (!scripts.east_asian && (a.name == "w:eastAsia" || a.name == "w:eastAsiaTheme")) return true;
            return !scripts.beyond_ascii && (a.name == "w:hAnsi" || a.name == "w:hAnsiTheme");
        });
        // An emptied w:rFonts would still make the key differ from that of a side which names no
        // fonts.
        if (fonts->attributes.empty() && fonts->children.empty())
            std::erase_if(properties.children, [](const XmlNode& node) {
                const XmlElement* e = node.as_element();
                return e && e->name == "w:rFonts";
            });
    }
}

// Leaves out of effective paragraph properties what only East Asian line
// breaking, layout grids and proofing read.
void drop_unseen_paragraph(XmlElement& properties) {
    std::erase_if(properties.children, [](const XmlNode& node) {
        const XmlElement* e = node.as_element();
        if (!e) return false;
        const std::string& n = e->name;
        return n == "w:snapToGrid" || n == "w:autoSpaceDE" || n == "w:autoSpaceDN" || n == "w:adjustRightInd" ||
               n == "w:kinsoku" || n == "w:wordWrap" || n == "w:overflowPunct" || n == "w:topLinePunct" ||
               n == "w:suppressLineNumbers";
    });
}

}  // namespace

// The flags are independent and add up: "é" (U+00E9) sets beyond_ascii alone, U+4E2D also sets
// east_asian, and U+FE30 lies in ranges of both kinds and sets all three. Empty text sets none, so
// the most properties are dropped for it.
TextScripts text_scripts(std::string_view text) {
    TextScripts scripts;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = utf8_next(text, at);
        at += length;
        if (c >= 0x80) scripts.beyond_ascii = true;
        if ((c >= 0x0590 && c <= 0x0EFF) || (c >= 0x1000 && c <= 0x109F) || (c >= 0x1780 && c <= 0x17FF) ||
            (c >= 0xFB1D && c <= 0xFEFC))
            scripts.complex = true;
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
            (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF))
            scripts.east_asian = true;
    }
    return scripts;
}

namespace {

std::string effective_run_key(const StyleSheet& sheet, std::optional<std::string_view> table_style,
                              const XmlElement* paragraph_properties, const RunFormat& format, bool font_hint_matters,
                              const TextScripts& scripts) {
    // A run without properties of its own passes null and is still resolved, since the styles
    // alone may format it. The result is a separate element, so the stripping below leaves the
    // style sheet and the run untouched.
    XmlElement properties = effective_run_properties(sheet, table_style, paragraph_properties,
                                                     format.properties ? &*format.properties : nullptr);
    if (!font_hint_matters) drop_font_hint(properties);
    drop_unseen(properties, scripts);
    return run_props_key(&properties);
}

// effective_run_key, made once per reading when the writer keeps a memo.
std::string effective_run_key(const RedlineWriter& writer, bool revised, const RunFormat& format,
                              bool font_hint_matters, const TextScripts& scripts) {
    const StyleSheet& sheet = revised ? *writer.revised_styles : *writer.original_styles;
    const std::optional<std::string_view> table_style =
        revised ? writer.revised_table_style : writer.original_table_style;
    const XmlElement* paragraph_properties =
        revised ? writer.revised_paragraph_properties : writer.original_paragraph_properties;
    // Without a memo the key is the same, just worked out anew.
    if (!writer.effective_formats)
        return effective_run_key(sheet, table_style, paragraph_properties, format, font_hint_matters, scripts);
    // Only the paragraph's style is read from its properties.
    const std::optional<std::string_view> paragraph_style = paragraph_style_in_force(sheet, paragraph_properties);
    // The memo key must not confuse two places. "t" and "p" tell a style from none ("-"), and the
    // zero byte ends each name, so "ab" with "c" differs from "a" with "bc". With no table style,
    // paragraph style Body, no hint and ASCII text it is "-", zero byte, "pBody", zero byte,
    // "0000", then the run's key, which comes last and so needs no end mark. A new input to
    // effective_run_key has to be added here too, or stale keys are returned.
    std::string place;
    place += table_style ? "t" : "-";
    place += table_style.value_or("");
    place += '\0';
    place += paragraph_style ? "p" : "-";
    place += paragraph_style.value_or("");
    place += '\0';
    place += font_hint_matters ? '1' : '0';
    place += scripts.beyond_ascii ? '1' : '0';
    place += scripts.complex ? '1' : '0';
    place += scripts.east_asian ? '1' : '0';
    place += format.key;
    std::vector<EffectiveFormatMemo::Reading>& readings = writer.effective_formats->sides[revised ? 1 : 0][place];
    for (const EffectiveFormatMemo::Reading& reading : readings)
        if (reading.run_properties == format.properties) return reading.key;
    std::string key = effective_run_key(sheet, table_style, paragraph_properties, format, font_hint_matters, scripts);
    readings.push_back({format.properties, key});
    return key;
}

}  // namespace

// Takes the revised format first, while same_effective_paragraph_format takes the original first;
// swapped arguments compile and resolve each format through the wrong document's styles.
bool same_effective_run_format(const RedlineWriter& writer, const RunFormat& revised, const RunFormat& original,
                               bool font_hint_matters, const TextScripts& scripts) {
    // False here means "cannot tell": the caller then records the difference as written.
    if (!writer.original_styles || !writer.revised_styles || writer.conditional_tables > 0) return false;
    return effective_run_key(writer, false, original, font_hint_matters, scripts) ==
           effective_run_key(writer, true, revised, font_hint_matters, scripts);
}

// Resolves the properties of the paragraphs passed in, not those the writer holds, so it does not
// depend on a ParagraphPairScope.
bool same_effective_paragraph_format(const RedlineWriter& writer, const Paragraph& original, const Paragraph& revised) {
    if (!writer.original_styles || !writer.revised_styles || writer.conditional_tables > 0) return false;
    XmlElement before =
        effective_paragraph_properties(*writer.original_styles, writer.original_table_style, original.properties);
    XmlElement after =
        effective_paragraph_properties(*writer.revised_styles, writer.revised_table_style, revised.properties);
    drop_unseen_paragraph(before);
    drop_unseen_paragraph(after);
    if (paragraph_props_key(&before) != paragraph_props_key(&after)) return false;
    // With no run given, this is the formatting the paragraph hands to its runs. It catches a
    // style that kept its indents and spacing but turned bold, which the paragraph keys above do
    // not show.
    XmlElement runs_before =
        effective_run_properties(*writer.original_styles, writer.original_table_style, original.properties, nullptr);
    XmlElement runs_after =
        effective_run_properties(*writer.revised_styles, writer.revised_table_style, revised.properties, nullptr);
    // The paragraph's text may hold any script.
    const TextScripts any{true, true, true};
    drop_unseen(runs_before, any);
    drop_unseen(runs_after, any);
    return run_props_key(&runs_before) == run_props_key(&runs_after);
}

// Saves the writer's pointers before overwriting them. Pointers alone are kept, so both paragraphs
// must outlive the scope.
ParagraphPairScope::ParagraphPairScope(RedlineWriter& writer, const Paragraph& original, const Paragraph& revised)
    : writer_(writer), original_(writer.original_paragraph_properties), revised_(writer.revised_paragraph_properties) {
    writer.original_paragraph_properties = original.properties;
    writer.revised_paragraph_properties = revised.properties;
}

// Nested scopes have to end in reverse order, as local variables do, or an outer pair is put back
// too early.
ParagraphPairScope::~ParagraphPairScope() {
    writer_.original_paragraph_properties = original_;
    writer_.revised_paragraph_properties = revised_;
}

TableStyleScope::TableStyleScope(RedlineWriter& writer, const Table& original, const Table& revised)
    : writer_(writer), original_(writer.original_table_style), revised_(writer.revised_table_style) {
    writer.original_table_style.reset();
    writer.revised_table_style.reset();
    // No style sheet gives no table style, which is what makes the dereferences in the conditional
    // check below valid.
    const auto in_force = [](const StyleSheet* sheet, const Table& table) -> std::optional<std::string_view> {
        if (!sheet) return std::nullopt;
        return table_style_in_force(*sheet, child(table.shell, "w:tblPr"));
    };
    writer.original_table_style = in_force(writer.original_styles, original);
    writer.revised_table_style = in_force(writer.revised_styles, revised);
    // One side with a conditional style is enough, because the comparison needs both sides
    // resolved.
    conditional_ =
        (writer.original_table_style &&
         table_style_is_conditional(*writer.original_styles, *writer.original_table_style)) ||
        (writer.revised_table_style && table_style_is_conditional(*writer.revised_styles, *writer.revised_table_style));
    // A count rather than a flag: a plain table inside a conditional one leaves it at 1, so
    // comparison stays off there, and a conditional one raises it to 2 and back to 1.
    if (conditional_) ++writer.conditional_tables;
}

TableStyleScope::~TableStyleScope() {
    writer_.original_table_style = original_;
    writer_.revised_table_style = revised_;
    if (conditional_) --writer_.conditional_tables;
}

}  // namespace vantorel
