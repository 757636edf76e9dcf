/*
 * Gathers a document's styles, theme fonts and settings into one StyleSheet that formatting code
 * later reads. read_document_styles starts from an empty sheet, finds the three parts through
 * find_document_part and lets each one fill its own fields, so a part that can't be read simply
 * leaves its defaults. Styles are stored flat by id with their parent's id beside them, and
 * style_chain follows those ids only when asked. The cache inside the sheet depends on the styles,
 * so resolve_styles clears it after loading them.
 */
#include "office/styles/styles.h"

#include <functional>
#include <unordered_set>

#include "support/base/decimal.h"

namespace vantorel {
namespace {

constexpr std::string_view relationship_type_prefix =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A missing child and a child without w:val both give none, while an empty w:val gives an empty
// string.
std::optional<std::string> child_val(const XmlElement& element, std::string_view name) {
    const XmlElement* found = child(element, name);
    if (!found) return std::nullopt;
    std::optional<std::string_view> value = attr(*found, "w:val");
    if (!value) return std::nullopt;
    return std::string(*value);
}

// An absent optional equals none of these strings, so a style without w:type becomes a paragraph
// style, as does one with an unknown type.
StyleKind style_kind(std::optional<std::string_view> type) {
    if (type == "character") return StyleKind::CharacterStyle;
    if (type == "table") return StyleKind::TableStyle;
    if (type == "numbering") return StyleKind::NumberingStyle;
    return StyleKind::ParagraphStyle;
}

// The elements are copied because the sheet outlives the parsed tree, which read_document_styles
// drops as soon as the part is read.
void read_doc_defaults(StyleSheet& sheet, const XmlElement& defaults) {
    if (const XmlElement* ppr_default = child(defaults, "w:pPrDefault"))
        if (const XmlElement* ppr = child(*ppr_default, "w:pPr")) sheet.doc_defaults_ppr = *ppr;
    if (const XmlElement* rpr_default = child(defaults, "w:rPrDefault"))
        if (const XmlElement* rpr = child(*rpr_default, "w:rPr")) sheet.doc_defaults_rpr = *rpr;
}

void read_settings(StyleSheet& sheet, const XmlElement& settings) {
    if (const XmlElement* tab = child(settings, "w:defaultTabStop")) {
        if (auto value = attr(*tab, "w:val")) {
            // Zero, negative or unparsable widths are passed over, so the value set by the caller
            // (720) stays.
            if (auto twips = parse_i32(*value); twips && *twips > 0) sheet.default_tab_stop = *twips;
        }
    }
    // An absent element leaves the field at false; for a present one switch_value decides, and it
    // also gets the case of a missing w:val.
    if (const XmlElement* even_odd = child(settings, "w:evenAndOddHeaders"))
        sheet.even_and_odd_headers = switch_value(attr(*even_odd, "w:val"));
    if (const XmlElement* compat = child(settings, "w:compat")) {
        if (const XmlElement* added = child(*compat, "w:doNotUseHTMLParagraphAutoSpacing"))
            sheet.paragraph_spaces_added = switch_value(attr(*added, "w:val"));
        if (const XmlElement* leading = child(*compat, "w:noLeading"))
            sheet.no_leading = switch_value(attr(*leading, "w:val"));
    }
    // Each element name is paired with the address of the field it fills, so one body serves both
    // kinds of note. A missing or empty w:numFmt value leaves "decimal" for footnotes and
    // "lowerRoman" for endnotes.
    for (const auto& [name, format] :
         {std::pair{"w:footnotePr", &sheet.footnote_format}, std::pair{"w:endnotePr", &sheet.endnote_format}}) {
        const XmlElement* properties = child(settings, name);
        const XmlElement* number_format = properties ? child(*properties, "w:numFmt") : nullptr;
        if (auto value = number_format ? attr(*number_format, "w:val") : std::nullopt; value && !value->empty())
            *format = std::string(*value);
    }
}

}  // namespace

// Equal keys must hash alike, and differing keys may collide, since operator== settles those. An
// absent id counts as 0, and the table part alone is multiplied, so that swapping the two ids
// normally gives another hash.
std::size_t ResolvedStyleKeyHash::operator()(const ResolvedStyleKey& key) const {
    auto part = [](const std::optional<std::string>& id) {
        return id ? std::hash<std::string_view>{}(*id) * 31 + 1 : 0;
    };
    return part(key.table_style) * 1000003u ^ part(key.paragraph_style);
}

// A mutex can't be copied, so the new cache gets its own and only the entries are taken, under the
// source's lock because another reader may be filling them.
ResolvedStyleCache::ResolvedStyleCache(const ResolvedStyleCache& other) {
    std::lock_guard lock(other.mutex);
    entries = other.entries;
}

ResolvedStyleCache& ResolvedStyleCache::operator=(const ResolvedStyleCache& other) {
    // Without this check a self-assignment would try to lock the same mutex twice.
    if (this == &other) return *this;
    // scoped_lock takes both mutexes without deadlock, even when two threads assign a to b and b
    // to a at once.
    std::scoped_lock lock(mutex, other.mutex);
    entries = other.entries;
    return *this;
}

StyleSheet empty_style_sheet() { return StyleSheet{}; }

// Goes once through the root's direct children in document order. A parent is kept as an id and
// not looked up here, so a style may be based on one that comes later in the part.
void resolve_styles(StyleSheet& sheet, const XmlElement& root) {
    bool defaults_seen = false;
    for (const XmlNode& node : root.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "w:docDefaults") {
            if (!defaults_seen) read_doc_defaults(sheet, *element);
            defaults_seen = true;
            continue;
        }
        if (element->name != "w:style") continue;
        std::optional<std::string_view> id = attr(*element, "w:styleId");
        if (!id) continue;
        StyleKind kind = style_kind(attr(*element, "w:type"));
        // A default marks its kind even when a duplicate id drops the style itself.
        if (auto is_default = attr(*element, "w:default");
            is_default && (*is_default == "1" || *is_default == "on" || *is_default == "true")) {
            // The slot stays null for a numbering style, for which the sheet keeps no default. The
            // first style marked as default of its kind keeps the slot.
            std::optional<std::string>* slot = nullptr;
            if (kind == StyleKind::ParagraphStyle) slot = &sheet.default_paragraph_style;
            if (kind == StyleKind::CharacterStyle) slot = &sheet.default_character_style;
            if (kind == StyleKind::TableStyle) slot = &sheet.default_table_style;
            if (slot && !*slot) *slot = std::string(*id);
        }
        // This test follows the default handling on purpose, and comes before the property
        // subtrees are copied.
        if (sheet.styles.find(*id) != sheet.styles.end()) continue;
        StyleDefinition definition;
        definition.id = std::string(*id);
        definition.kind = kind;
        definition.name = child_val(*element, "w:name");
        definition.based_on = child_val(*element, "w:basedOn");
        if (const XmlElement* ppr = child(*element, "w:pPr")) definition.ppr = *ppr;
        if (const XmlElement* rpr = child(*element, "w:rPr")) definition.rpr = *rpr;
        if (const XmlElement* tblpr = child(*element, "w:tblPr")) definition.tblpr = *tblpr;
        definition.conditional = has_child(*element, "w:tblStylePr");
        // The key is copied from definition.id before the definition is moved, since a pair builds
        // its first member first.
        sheet.styles.emplace(definition.id, std::move(definition));
    }
    try {
        std::lock_guard lock(sheet.resolved.mutex);
        sheet.resolved.entries.clear();
    } catch (const std::system_error&) {
        // A lock that cannot be taken leaves the cache as it is; it is not
        // consulted when its lock fails either.
    }
}

// The relationship type is the common prefix plus `kind`, so "theme" gives the address ending in
// "/theme". The read error is dropped here, which is what lets the callers treat a broken part
// like a missing one.
std::optional<XmlElement> find_document_part(const Package& package, const PackageInfo& info, std::string_view kind,
                                             std::string_view default_name) {
    Result<XmlElement> root = read_xml_part(
        package, related_part_name(info, std::string(relationship_type_prefix) + std::string(kind), default_name));
    if (!root) return std::nullopt;
    return std::move(*root);
}

std::optional<std::string> theme_typeface(const XmlElement& theme_root, std::string_view font_element) {
    const XmlElement* font = find_element(theme_root, font_element);
    if (!font) return std::nullopt;
    const XmlElement* latin = child(*font, "a:latin");
    if (!latin) return std::nullopt;
    std::optional<std::string_view> typeface = attr(*latin, "typeface");
    if (!typeface || typeface->empty()) return std::nullopt;
    return std::string(*typeface);
}

StyleSheet read_document_styles(const Package& package) {
    return read_document_styles(package, lenient_package_info(package));
}

StyleSheet read_document_styles(const Package& package, const PackageInfo& info) {
    StyleSheet sheet = empty_style_sheet();
    // 720 twips are 36 points, half an inch. It must be set before read_settings, which replaces
    // it only with a positive value.
    sheet.default_tab_stop = 720;
    if (auto styles = find_document_part(package, info, "styles", "word/styles.xml")) resolve_styles(sheet, *styles);
    if (auto theme = find_document_part(package, info, "theme", "word/theme/theme1.xml")) {
        sheet.major_font = theme_typeface(*theme, "a:majorFont");
        sheet.minor_font = theme_typeface(*theme, "a:minorFont");
    }
    if (auto settings = find_document_part(package, info, "settings", "word/settings.xml"))
        read_settings(sheet, *settings);
    return sheet;
}

StyleSheet read_document_settings(const Package& package, const PackageInfo& info) {
    StyleSheet sheet = empty_style_sheet();
    // The same starting value as in read_document_styles, so both ways of reading agree on the tab
    // stop.
    sheet.default_tab_stop = 720;
    if (auto settings = find_document_part(package, info, "settings", "word/settings.xml"))
        read_settings(sheet, *settings);
    return sheet;
}

// Walks from the style up to its root and reverses the result, so a caller applying the layers in
// order lets the nearer style win. If C is based on B and B on A, asking for C gives A, B, C.
std::vector<const StyleDefinition*> style_chain(const StyleSheet& sheet, std::string_view id) {
    std::vector<const StyleDefinition*> chain;
    // The views point at `id` and at based_on strings inside the sheet, so the sheet must not
    // change during the walk.
    std::unordered_set<std::string_view> visited;
    std::string_view current = id;
    // The insert fails on an id already seen, which ends a cycle: with A based on B and B on A,
    // asking for A gives B, A.
    while (visited.insert(current).second) {
        if (sheet.styles.empty()) break;
        auto found = sheet.styles.find(current);
        if (found == sheet.styles.end()) break;
        chain.push_back(&found->second);
        if (!found->second.based_on) break;
        current = *found->second.based_on;
    }
    return {chain.rbegin(), chain.rend()};
}

std::optional<std::uint8_t> heading_style_level(std::optional<std::string_view> style_id) {
    if (!style_id) return std::nullopt;
    std::string_view id = *style_id;
    if (id.size() == 5) {
        constexpr std::string_view title = "title";
        bool equal = true;
        for (std::size_t i = 0; i < 5; ++i) {
            char c = id[i];
            // Folds ASCII capitals only, without regard to the locale.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            equal = equal && c == title[i];
        }
        if (equal) return 0;
    }
    // Seven letters and at least one more character are required, so `rest` is never empty when
    // its front is read. Only these two spellings count: "HEADING1" gives none.
    if (id.size() < 8 || !(id.starts_with("Heading") || id.starts_with("heading"))) return std::nullopt;
    std::string_view rest = id.substr(7);
    if (rest.front() == '-') return std::nullopt;
    std::optional<std::uint8_t> level = parse_decimal<std::uint8_t>(rest);
    // "Heading2" gives 2 and "Heading10" none. Zero is refused because level 0 is kept for titles.
    if (!level || *level < 1 || *level > 9) return std::nullopt;
    return level;
}

// Tests for presence, not for the number, because a title's level is 0.
bool is_heading_style_id(std::optional<std::string_view> style_id) { return heading_style_level(style_id).has_value(); }

}  // namespace vantorel
