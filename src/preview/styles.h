#pragma once
// The styles of a Word document (word/styles.xml), keyed by style id.
// Property elements are kept as copied XML subtrees and interpreted only by
// the code that needs them.

#include <optional>
#include <string>
#include <unordered_map>

#include "xml/xml.h"

namespace vantorel {

// One "w:style" element.
struct StyleDefinition {
    std::string id;                  // "w:styleId"
    std::optional<XmlElement> ppr;   // copy of the first "w:pPr" child
};

struct StyleSheet {
    // Every style of styles.xml; ids compare exactly (case-sensitive).
    std::unordered_map<std::string, StyleDefinition, TransparentStringHash, std::equal_to<>> styles;
};

// Reads the "w:style" children of the styles root into the sheet. A style
// without "w:styleId" is skipped; of several styles with one id the first wins.
void resolve_styles(StyleSheet& sheet, const XmlElement& root);

}  // namespace vantorel
