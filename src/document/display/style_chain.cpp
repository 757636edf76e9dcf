/*
 * Builds effective formatting by reading one layer of properties after another into the same
 * value, so that a later layer overwrites an earlier one. effective_paragraph_style takes the
 * style layers from the sheet's cache, or builds and stores them, and then adds the numbering and
 * direct properties. The run_style it returns is the base that effective_run_style continues from.
 * The cache is shared state inside a const sheet, and its mutex guards both lookup and insertion.
 */
#include "document/display/style_chain.h"

#include <system_error>

namespace vantorel {
namespace {

// The id named by the first `name` child's w:val when the sheet defines it,
// else the sheet's default of that kind.
std::optional<std::string> defined_style(const StyleSheet& sheet, const XmlElement* properties, std::string_view name,
                                         const std::optional<std::string>& fallback) {
    if (properties) {
        if (const XmlElement* reference = child(*properties, name)) {
            if (auto id = attr(*reference, "w:val"); id && sheet.styles.find(*id) != sheet.styles.end())
                return std::string(*id);
        }
    }
    return fallback;
}

// The chain comes root first, so a derived style overrides the styles it is based on.
void apply_chain(const StyleSheet& sheet, std::string_view id, ResolvedParagraphStyle& out) {
    for (const StyleDefinition* definition : style_chain(sheet, id)) {
        if (definition->ppr) read_paragraph_properties(out.format, *definition->ppr);
        if (definition->rpr) read_run_properties(sheet, out.run_style, *definition->rpr);
    }
}

ResolvedParagraphStyle style_layers(const StyleSheet& sheet, const ResolvedStyleKey& key) {
    ResolvedParagraphStyle out;
    // Weakest layer first; moving the table style after the paragraph style would let it win
    // wherever both set a property.
    if (sheet.doc_defaults_ppr) read_paragraph_properties(out.format, *sheet.doc_defaults_ppr);
    if (sheet.doc_defaults_rpr) read_run_properties(sheet, out.run_style, *sheet.doc_defaults_rpr);
    if (key.table_style) apply_chain(sheet, *key.table_style, out);
    if (key.paragraph_style) {
        apply_chain(sheet, *key.paragraph_style, out);
        auto found = sheet.styles.find(*key.paragraph_style);
        // A style without a name is shown by its id.
        if (found != sheet.styles.end()) out.format.style_name = found->second.name.value_or(found->second.id);
    }
    // A w:rStyle in style or default run properties names no run's own style.
    out.run_style.character_style.reset();
    return out;
}

std::optional<ResolvedParagraphStyle> cached(const StyleSheet& sheet, const ResolvedStyleKey& key) {
    try {
        std::lock_guard lock(sheet.resolved.mutex);
        auto found = sheet.resolved.entries.find(key);
        // The entry is copied while the lock is held, so a concurrent insert cannot change it
        // halfway through.
        if (found != sheet.resolved.entries.end()) return found->second;
    } catch (const std::system_error&) {
        // An unusable lock bypasses the cache; the result is the same.
    }
    return std::nullopt;
}

// The lock is not held while layers are built, so two threads may both store the same key; the
// later one replaces an equal value. A failed lock only means the layers are built again next
// time.
void remember(const StyleSheet& sheet, const ResolvedStyleKey& key, const ResolvedParagraphStyle& value) {
    try {
        std::lock_guard lock(sheet.resolved.mutex);
        sheet.resolved.entries.insert_or_assign(key, value);
    } catch (const std::system_error&) {
    }
}

}  // namespace

ResolvedParagraphStyle effective_paragraph_style(const StyleSheet& sheet, const XmlElement* ppr,
                                                 std::optional<std::string_view> table_style,
                                                 const XmlElement* numbering_ppr) {
    ResolvedStyleKey key;
    if (table_style) key.table_style = std::string(*table_style);
    // The key holds the style after fallback, so paragraphs with no w:pStyle or an undefined one
    // share the default style's entry.
    key.paragraph_style = defined_style(sheet, ppr, "w:pStyle", sheet.default_paragraph_style);

    std::optional<ResolvedParagraphStyle> layers = cached(sheet, key);
    if (!layers) {
        layers = style_layers(sheet, key);
        remember(sheet, key, *layers);
    }
    // Direct formatting goes on the copy only, never into the cache.
    if (numbering_ppr) read_paragraph_properties(layers->format, *numbering_ppr);
    // Read last, so the paragraph's own properties beat those of its numbering level.
    if (ppr) read_paragraph_properties(layers->format, *ppr);
    return std::move(*layers);
}

RunStyle effective_run_style(const StyleSheet& sheet, const RunStyle& base, const XmlElement* rpr) {
    RunStyle style = base;
    if (auto character_style = defined_style(sheet, rpr, "w:rStyle", sheet.default_character_style)) {
        for (const StyleDefinition* definition : style_chain(sheet, *character_style))
            if (definition->rpr) read_run_properties(sheet, style, *definition->rpr);
    }
    if (rpr) read_run_properties(sheet, style, *rpr);
    // Drops whatever the base or the layers left here, then records the run's own w:rStyle. The id
    // is kept even if the sheet does not define it, although the formatting then came from the
    // default character style.
    style.character_style.reset();
    if (rpr) {
        if (const XmlElement* reference = child(*rpr, "w:rStyle"))
            if (auto id = attr(*reference, "w:val")) style.character_style = std::string(*id);
    }
    return style;
}

}  // namespace vantorel
