#include "engine/redline/formatting.h"

#include "office/styles/effective.h"
#include "office/styles/styles.h"

namespace vantorel {
namespace {

void drop_font_hint(XmlElement& properties) {
    if (XmlElement* fonts = child(properties, "w:rFonts")) remove_attr(*fonts, "w:hint");
}

}  // namespace

bool same_effective_run_format(const RedlineWriter& writer, const RunFormat& revised, const RunFormat& original,
                               bool font_hint_matters) {
    if (!writer.original_styles || !writer.revised_styles || writer.conditional_tables > 0) return false;
    const auto properties = [](const RunFormat& format) { return format.properties ? &*format.properties : nullptr; };
    XmlElement before = effective_run_properties(*writer.original_styles, writer.original_table_style,
                                                 writer.original_paragraph_properties, properties(original));
    XmlElement after = effective_run_properties(*writer.revised_styles, writer.revised_table_style,
                                                writer.revised_paragraph_properties, properties(revised));
    if (!font_hint_matters) {
        drop_font_hint(before);
        drop_font_hint(after);
    }
    return run_props_key(&before) == run_props_key(&after);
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
