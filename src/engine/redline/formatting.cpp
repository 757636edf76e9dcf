#include "engine/redline/formatting.h"

#include "office/styles/effective.h"
#include "office/styles/styles.h"

namespace vantorel {
namespace {

void drop_font_hint(XmlElement& properties) {
    if (XmlElement* fonts = child(properties, "w:rFonts")) remove_attr(*fonts, "w:hint");
}

std::string effective_run_key(const StyleSheet& sheet, std::optional<std::string_view> table_style,
                              const XmlElement* paragraph_properties, const RunFormat& format, bool font_hint_matters) {
    XmlElement properties = effective_run_properties(sheet, table_style, paragraph_properties,
                                                     format.properties ? &*format.properties : nullptr);
    if (!font_hint_matters) drop_font_hint(properties);
    return run_props_key(&properties);
}

// effective_run_key, made once per reading when the writer keeps a memo.
std::string effective_run_key(const RedlineWriter& writer, bool revised, const RunFormat& format,
                              bool font_hint_matters) {
    const StyleSheet& sheet = revised ? *writer.revised_styles : *writer.original_styles;
    const std::optional<std::string_view> table_style =
        revised ? writer.revised_table_style : writer.original_table_style;
    const XmlElement* paragraph_properties =
        revised ? writer.revised_paragraph_properties : writer.original_paragraph_properties;
    if (!writer.effective_formats)
        return effective_run_key(sheet, table_style, paragraph_properties, format, font_hint_matters);
    // Only the paragraph's style is read from its properties.
    const std::optional<std::string_view> paragraph_style = paragraph_style_in_force(sheet, paragraph_properties);
    std::string place;
    place += table_style ? "t" : "-";
    place += table_style.value_or("");
    place += '\0';
    place += paragraph_style ? "p" : "-";
    place += paragraph_style.value_or("");
    place += '\0';
    place += font_hint_matters ? '1' : '0';
    place += format.key;
    std::vector<EffectiveFormatMemo::Reading>& readings = writer.effective_formats->sides[revised ? 1 : 0][place];
    for (const EffectiveFormatMemo::Reading& reading : readings)
        if (reading.run_properties == format.properties) return reading.key;
    std::string key = effective_run_key(sheet, table_style, paragraph_properties, format, font_hint_matters);
    readings.push_back({format.properties, key});
    return key;
}

}  // namespace

bool same_effective_run_format(const RedlineWriter& writer, const RunFormat& revised, const RunFormat& original,
                               bool font_hint_matters) {
    if (!writer.original_styles || !writer.revised_styles || writer.conditional_tables > 0) return false;
    return effective_run_key(writer, false, original, font_hint_matters) ==
           effective_run_key(writer, true, revised, font_hint_matters);
}

bool same_effective_paragraph_format(const RedlineWriter& writer, const Paragraph& original, const Paragraph& revised) {
    if (!writer.original_styles || !writer.revised_styles || writer.conditional_tables > 0) return false;
    const XmlElement before =
        effective_paragraph_properties(*writer.original_styles, writer.original_table_style, original.properties);
    const XmlElement after =
        effective_paragraph_properties(*writer.revised_styles, writer.revised_table_style, revised.properties);
    if (paragraph_props_key(&before) != paragraph_props_key(&after)) return false;
    const XmlElement runs_before =
        effective_run_properties(*writer.original_styles, writer.original_table_style, original.properties, nullptr);
    const XmlElement runs_after =
        effective_run_properties(*writer.revised_styles, writer.revised_table_style, revised.properties, nullptr);
    return run_props_key(&runs_before) == run_props_key(&runs_after);
}

ParagraphPairScope::ParagraphPairScope(RedlineWriter& writer, const Paragraph& original, const Paragraph& revised)
    : writer_(writer), original_(writer.original_paragraph_properties), revised_(writer.revised_paragraph_properties) {
    writer.original_paragraph_properties = original.properties;
    writer.revised_paragraph_properties = revised.properties;
}

ParagraphPairScope::~ParagraphPairScope() {
    writer_.original_paragraph_properties = original_;
    writer_.revised_paragraph_properties = revised_;
}

TableStyleScope::TableStyleScope(RedlineWriter& writer, const Table& original, const Table& revised)
    : writer_(writer), original_(writer.original_table_style), revised_(writer.revised_table_style) {
    writer.original_table_style.reset();
    writer.revised_table_style.reset();
    const auto in_force = [](const StyleSheet* sheet, const Table& table) -> std::optional<std::string_view> {
        if (!sheet) return std::nullopt;
        return table_style_in_force(*sheet, child(table.shell, "w:tblPr"));
    };
    writer.original_table_style = in_force(writer.original_styles, original);
    writer.revised_table_style = in_force(writer.revised_styles, revised);
    conditional_ =
        (writer.original_table_style &&
         table_style_is_conditional(*writer.original_styles, *writer.original_table_style)) ||
        (writer.revised_table_style && table_style_is_conditional(*writer.revised_styles, *writer.revised_table_style));
    if (conditional_) ++writer.conditional_tables;
}

TableStyleScope::~TableStyleScope() {
    writer_.original_table_style = original_;
    writer_.revised_table_style = revised_;
    if (conditional_) --writer_.conditional_tables;
}

}  // namespace vantorel
