#pragma once
// The styles of a Word document (word/styles.xml), its theme fonts and the
// two settings pagination needs. Property elements are kept as copied XML
// subtrees and interpreted only when formatting is resolved. Reading never
// fails: a missing or unreadable part leaves its defaults.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/package/package.h"
#include "office/rels/rels.h"
#include "office/styles/format.h"
#include "support/base/string_hash.h"
#include "support/xml/xml.h"

namespace vantorel {

enum class StyleKind : std::uint8_t { ParagraphStyle, CharacterStyle, TableStyle, NumberingStyle };

// One "w:style" element.
struct StyleDefinition {
    std::string id;                       // "w:styleId"
    std::optional<std::string> name;      // w:name/@w:val
    std::optional<std::string> based_on;  // w:basedOn/@w:val
    std::optional<XmlElement> ppr;        // copy of the first "w:pPr" child
    std::optional<XmlElement> rpr;        // copy of the first "w:rPr" child
    std::optional<XmlElement> tblpr;      // copy of the first "w:tblPr" child
    StyleKind kind = StyleKind::ParagraphStyle;
    bool conditional = false;  // has "w:tblStylePr" children (formatting of a table's first row and the like)
};

// Key of the cache of style layers: (table style id, paragraph style id).
struct ResolvedStyleKey {
    std::optional<std::string> table_style;
    std::optional<std::string> paragraph_style;
    bool operator==(const ResolvedStyleKey&) const = default;
};

struct ResolvedStyleKeyHash {
    std::size_t operator()(const ResolvedStyleKey& key) const;
};

// The paragraph formatting of each (table style, paragraph style) pair after
// the style layers, before direct formatting. Shared by every reader of one
// document, so guarded by a lock; copying a sheet copies the entries.
struct ResolvedStyleCache {
    mutable std::mutex mutex;
    std::unordered_map<ResolvedStyleKey, ResolvedParagraphStyle, ResolvedStyleKeyHash> entries;

    ResolvedStyleCache() = default;
    ResolvedStyleCache(const ResolvedStyleCache& other);
    ResolvedStyleCache& operator=(const ResolvedStyleCache& other);
};

using StyleMap = std::unordered_map<std::string, StyleDefinition, TransparentStringHash, std::equal_to<>>;

// The style sheet of one document. A default-constructed sheet is the empty
// sheet (default_tab_stop 0); read_document_styles starts from 720.
struct StyleSheet {
    std::optional<XmlElement> doc_defaults_ppr;  // w:docDefaults/w:pPrDefault/w:pPr
    std::optional<XmlElement> doc_defaults_rpr;  // w:docDefaults/w:rPrDefault/w:rPr
    std::optional<std::string> default_paragraph_style;
    std::optional<std::string> default_character_style;
    std::optional<std::string> default_table_style;
    std::optional<std::string> major_font;  // theme headings typeface (Latin)
    std::optional<std::string> minor_font;  // theme body typeface (Latin)
    // Every style of styles.xml; ids compare exactly (case-sensitive).
    StyleMap styles;
    // Filled and read by effective_paragraph_style; mutable because the sheet
    // is otherwise shared read-only.
    mutable ResolvedStyleCache resolved;
    std::int32_t default_tab_stop = 0;  // twips
    bool even_and_odd_headers = false;
    // w:compat w:doNotUseHTMLParagraphAutoSpacing: the space between two
    // paragraphs is the sum of the first's space after and the second's
    // space before, not the larger of the two.
    bool paragraph_spaces_added = false;
    // w:compat w:noLeading: a line is as tall as its font's ascent and
    // descent, without the font's line gap.
    bool no_leading = false;
    // How the document numbers its notes (w:footnotePr and w:endnotePr w:numFmt, as written).
    std::string footnote_format = "decimal";
    std::string endnote_format = "lowerRoman";
};

// The document's styles, theme fonts and settings; never fails.
StyleSheet read_document_styles(const Package& package);
// The same with the package's main part and relationships already read.
StyleSheet read_document_styles(const Package& package, const PackageInfo& info);
// As read_document_styles, the settings alone: no styles and no theme fonts.
StyleSheet read_document_settings(const Package& package, const PackageInfo& info);

// A sheet with nothing in it and a default tab stop of 0.
StyleSheet empty_style_sheet();

// Reads the docDefaults and the "w:style" children of the styles root into
// the sheet, and empties the cache of resolved formatting. A style without
// "w:styleId" is skipped; of several styles with one id the first wins.
void resolve_styles(StyleSheet& sheet, const XmlElement& root);

// The parsed root of the part that the main part relates to with the
// standard relationship type of `kind` ("styles", "theme", "settings"), else
// of `default_name`; none when that part is missing or unreadable.
std::optional<XmlElement> find_document_part(const Package& package, const PackageInfo& info, std::string_view kind,
                                             std::string_view default_name);

// The Latin typeface of the named theme font element ("a:majorFont",
// "a:minorFont"); none when missing or empty.
std::optional<std::string> theme_typeface(const XmlElement& theme_root, std::string_view font_element);

// The style and its w:basedOn ancestors, root ancestor first, each at most
// once (a cycle ends at the first repeated id). Empty for an undefined id.
// The pointers point into sheet.styles.
std::vector<const StyleDefinition*> style_chain(const StyleSheet& sheet, std::string_view id);

// Whether a paragraph style id names a title ("title" in any ASCII case) or
// a heading ("Heading" or "heading" followed by a number from 1 to 9).
bool is_heading_style_id(std::optional<std::string_view> style_id);

// The level such an id names: 0 for a title, 1 to 9 for a heading; none for
// any other id.
std::optional<std::uint8_t> heading_style_level(std::optional<std::string_view> style_id);

}  // namespace vantorel
