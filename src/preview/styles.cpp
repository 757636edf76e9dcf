/*
 * Copies the id and first paragraph properties of each style under the root into the sheet,
 * looking at direct children only.
 */
#include "preview/styles.h"

namespace vantorel {

void resolve_styles(StyleSheet& sheet, const XmlElement& root) {
    for (const XmlNode& node : root.children) {
        const XmlElement* style = node.as_element();
        if (!style || style->name != "w:style") continue;
        std::optional<std::string_view> id = attr(*style, "w:styleId");
        if (!id) continue;
        // Ids from an earlier call on the same sheet also win.
        if (sheet.styles.find(*id) != sheet.styles.end()) continue;
        StyleDefinition definition;
        definition.id = std::string(*id);
        if (const XmlElement* ppr = child(*style, "w:pPr")) definition.ppr = *ppr;
        sheet.styles.emplace(definition.id, std::move(definition));
    }
}

}  // namespace vantorel
