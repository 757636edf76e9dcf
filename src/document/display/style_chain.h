#pragma once
// Effective formatting of paragraphs and runs: built-in defaults, document
// defaults, table style chain, paragraph style chain, numbering level and
// direct properties, in that order.

#include <optional>
#include <string_view>

#include "office/styles/format.h"
#include "office/styles/styles.h"
#include "support/xml/xml.h"

namespace vantorel {

// The paragraph's formatting and the run formatting its runs start from.
// `ppr` is the paragraph's own w:pPr, `table_style` the style id of the table
// holding it, `numbering_ppr` the w:pPr of its numbering level (each may be
// absent). The style layers are cached in the sheet per (table style,
// paragraph style); direct formatting never reaches the cache. The w:rPr
// inside `ppr` (the paragraph mark's) is not applied.
ResolvedParagraphStyle effective_paragraph_style(const StyleSheet& sheet, const XmlElement* ppr,
                                                 std::optional<std::string_view> table_style,
                                                 const XmlElement* numbering_ppr);

// The formatting of a run (or paragraph mark) with properties `rpr` (may be
// absent) over the paragraph's base run formatting: character style chain,
// then the run's own properties. `character_style` is the w:rStyle as written.
RunStyle effective_run_style(const StyleSheet& sheet, const RunStyle& base, const XmlElement* rpr);

}  // namespace vantorel
