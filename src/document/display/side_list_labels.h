#pragma once
// List labels of preview paragraphs. A redline holds both documents, so a
// list is counted twice: once as the original numbers it (paragraphs on the
// original side) and once as the revised document does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/numbering/list_labels.h"
#include "office/numbering/numbering.h"
#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {

// A paragraph's place in a list.
struct ListRef {
    std::string num_id;      // w:numId as written, never "0"
    std::uint8_t level = 0;  // 0 to 8

    bool operator==(const ListRef&) const = default;
};

// The list counters of one story, both sides.
struct ListNumbering {
    ListCounters original;
    ListCounters revised;
};

struct ParagraphLabelText {
    std::string text;
    std::optional<std::string> original_text;

    bool operator==(const ParagraphLabelText&) const = default;
};

// The list and level of a paragraph with properties `ppr` (may be absent),
// from its own w:numPr and those of its style chain; none when unnumbered.
std::optional<ListRef> paragraph_numbering(const Numbering& numbering, const XmlElement* ppr, const StyleSheet& sheet);

// The effective level definition of the list and level; null when the
// numbering has no such resolved list.
const NumberingLevel* numbering_instance(const Numbering& numbering, const ListRef& ref);

// The label texts of one paragraph, advancing the counters of each side the
// paragraph exists on. None for an empty label.
std::optional<ParagraphLabelText> paragraph_list_label(ListNumbering& state, const Numbering& numbering,
                                                       const ListRef& ref, bool on_original, bool on_revised);

// The w:numPr of the w:pPr of every style of the chain (root first), nearest
// style first; styles without one are passed over.
std::vector<const XmlElement*> numbering_of_paragraph(const std::vector<const StyleDefinition*>& chain);

// The w:val of the first `name` child, searched through the w:numPr elements
// in order; elements whose child lacks a w:val are passed over.
std::optional<std::string_view> style_property_value(const std::vector<const XmlElement*>& num_prs,
                                                     std::string_view name);

}  // namespace vantorel
