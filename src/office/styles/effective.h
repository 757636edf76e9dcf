#pragma once
// The run and paragraph properties in force once the style chain is read
// (document defaults, the paragraph style and its bases, the character style
// and its bases, then direct formatting), as one property element with one
// child per property. Two runs whose elements compare equal look the same,
// however each document wrote its formatting: bold set directly where the
// style already gives it, a style renamed with the same properties, a size
// equal to the document default.

#include <optional>
#include <string_view>

#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {

// The w:rPr in force for a run with properties `run_properties` (may be
// null) in a paragraph with properties `paragraph_properties` (may be
// null). Its children stand in name order; w:rStyle and revision marks are
// left out, and a switch that is off (w:b w:val="0") is left out, as a
// switch never set. Toggle switches of the character style on those of the
// paragraph style turn them off, as Word reads them.
// `table_style`: the table style the paragraph sits in (see
// table_style_in_force), a layer below the paragraph style.
XmlElement effective_run_properties(const StyleSheet& sheet, std::optional<std::string_view> table_style,
                                    const XmlElement* paragraph_properties, const XmlElement* run_properties);

// The paragraph style whose run properties effective_run_properties reads
// for a paragraph with these properties (may be null): the one its w:pStyle
// names when the sheet defines it, else the sheet's default paragraph
// style; none without either. The view is of the sheet's own id or of the
// properties' value.
std::optional<std::string_view> paragraph_style_in_force(const StyleSheet& sheet,
                                                         const XmlElement* paragraph_properties);

// The w:pPr in force for a paragraph with these properties (may be null),
// without w:pStyle, the paragraph mark's w:rPr, w:sectPr and w:pPrChange.
XmlElement effective_paragraph_properties(const StyleSheet& sheet, std::optional<std::string_view> table_style,
                                          const XmlElement* paragraph_properties);

// The table style that formats the paragraphs of a table with these
// properties (w:tblPr, may be null): the one it names when the sheet
// defines it, else the sheet's default table style; none without either.
// The view is of the sheet's own id.
std::optional<std::string_view> table_style_in_force(const StyleSheet& sheet, const XmlElement* table_properties);

// The style formats some rows or cells on their own (w:tblStylePr, the
// first row bold and the like): what a paragraph in it shows depends on its
// place, which these functions do not take in.
bool table_style_is_conditional(const StyleSheet& sheet, std::string_view table_style);

}  // namespace vantorel
