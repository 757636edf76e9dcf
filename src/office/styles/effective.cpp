/*
 * Flattens formatting layers into a single w:rPr or w:pPr element, so that two results can be
 * compared child by child. Each layer is poured by apply into a PropertySet, where merge_property
 * decides whether a later value replaces or combines with the one below, so layers must be applied
 * from the weakest to the strongest. Run switches listed in toggles take a separate path, because
 * styles combine them by parity instead of overriding. Once all layers are in, switches are
 * brought to one spelling and as_element empties the set into the result. The small lookups at the
 * end tell callers which style applies.
 */
#include "office/styles/effective.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {
namespace {

// Property name -> the property in force, merged over the layers so far.
using PropertySet = std::map<std::string, XmlElement, std::less<>>;

bool among(std::span<const std::string_view> names, std::string_view name) {
    return std::ranges::find(names, name) != names.end();
}

// w:rStyle is followed by defined_style and adds its properties as a layer; keeping the reference
// too would make runs differ by style id alone. The revision marks say nothing about looks.
constexpr std::string_view run_skipped[] = {"w:rStyle", "w:rPrChange", "w:ins", "w:del", "w:moveFrom", "w:moveTo"};
constexpr std::string_view paragraph_skipped[] = {"w:pStyle", "w:rPr", "w:sectPr", "w:pPrChange"};

// Switches that a character style toggles over the paragraph style.
constexpr std::string_view toggles[] = {"w:b",         "w:bCs",     "w:i",       "w:iCs",     "w:caps",
                                        "w:smallCaps", "w:strike",  "w:dstrike", "w:outline", "w:shadow",
                                        "w:emboss",    "w:imprint", "w:vanish"};
// Other switches that are off where nothing sets them.
constexpr std::string_view run_switches[] = {"w:webHidden", "w:specVanish", "w:rtl", "w:cs"};
constexpr std::string_view paragraph_switches[] = {"w:keepNext",
                                                   "w:keepLines",
                                                   "w:pageBreakBefore",
                                                   "w:widowControl",
                                                   "w:contextualSpacing",
                                                   "w:suppressLineNumbers",
                                                   "w:suppressAutoHyphens",
                                                   "w:mirrorIndents",
                                                   "w:bidi"};

// Attributes of one property that stand for one setting: a layer that
// writes one of them replaces all of them from the layers below (a theme
// font replaces a named one, a hanging indent a first-line one).
constexpr std::string_view font_groups[][2] = {
    {"w:ascii", "w:asciiTheme"}, {"w:hAnsi", "w:hAnsiTheme"}, {"w:eastAsia", "w:eastAsiaTheme"}, {"w:cs", "w:cstheme"}};
constexpr std::string_view spacing_groups[][2] = {
    {"w:before", "w:beforeLines"}, {"w:after", "w:afterLines"}, {"w:line", "w:lineRule"}};
constexpr std::string_view indent_groups[][4] = {{"w:left", "w:start", "w:leftChars", "w:startChars"},
                                                 {"w:right", "w:end", "w:rightChars", "w:endChars"},
                                                 {"w:firstLine", "w:hanging", "w:firstLineChars", "w:hangingChars"}};

// Gives an empty span for an attribute in no group, such as the w:val of a run's w:spacing; the
// caller then has nothing extra to remove and replaces just that attribute.
template <std::size_t N, std::size_t M>
std::span<const std::string_view> group_in(const std::string_view (&groups)[N][M], std::string_view attribute) {
    for (const auto& group : groups)
        if (among(group, attribute)) return group;
    return {};
}

// Properties whose attributes each set something of their own.
bool merges_attributes(std::string_view name) {
    return name == "w:rFonts" || name == "w:spacing" || name == "w:ind" || name == "w:lang";
}

// w:lang has no groups, so its attributes are each replaced on their own.
std::span<const std::string_view> attribute_group(std::string_view property, std::string_view attribute) {
    if (property == "w:rFonts") return group_in(font_groups, attribute);
    if (property == "w:spacing") return group_in(spacing_groups, attribute);
    if (property == "w:ind") return group_in(indent_groups, attribute);
    return {};
}

// Properties whose children each set something of their own (one border
// per side, the list and its level).
bool merges_children(std::string_view name) { return name == "w:pBdr" || name == "w:numPr"; }

// The whole value must be a decimal integer: trailing characters, an empty value or one out of
// range give nullopt, which merge_tabs sorts as 0.
std::optional<long long> tab_position(const XmlElement& tab) {
    const std::optional<std::string_view> position = attr(tab, "w:pos");
    if (!position) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(position->data(), position->data() + position->size(), value);
    if (error != std::errc() || end != position->data() + position->size()) return std::nullopt;
    return value;
}

// Tab stops add to those below; a "clear" stop takes away the one below it.
void merge_tabs(XmlElement& lower, const XmlElement& upper) {
    // The stops in lower are changed one upper stop at a time. Positions are matched as attribute
    // text, not as numbers, and two stops that both lack w:pos match each other.
    for (const XmlNode& node : upper.children) {
        const XmlElement* tab = node.as_element();
        if (!tab || tab->name != "w:tab") continue;
        const std::optional<std::string_view> position = attr(*tab, "w:pos");
        // Removing before adding lets a stop at the same position replace the old one instead of
        // doubling it. With stops at 720 and 1440 below, a clear at 720 leaves just 1440.
        std::erase_if(lower.children, [&](const XmlNode& kept) {
            const XmlElement* element = kept.as_element();
            return !element || attr(*element, "w:pos") == position;
        });
        // A clear stop is never stored, so one that matches nothing below leaves no trace.
        if (attr(*tab, "w:val") != "clear") lower.children.emplace_back(*tab);
    }
    // Compares numbers, since as text 1440 would come before 720. The comparison calls element()
    // on each node, so lower must hold elements only.
    std::ranges::stable_sort(lower.children, [](const XmlNode& a, const XmlNode& b) {
        return tab_position(a.element()).value_or(0) < tab_position(b.element()).value_or(0);
    });
}

// Makes the order of borders or list parts independent of how the source wrote them, and drops
// text between them. The drop must come first because the sort reads each node as an element.
void sort_children_by_name(XmlElement& element) {
    std::erase_if(element.children, [](const XmlNode& node) { return !node.is_element(); });
    std::ranges::stable_sort(element.children,
                             [](const XmlNode& a, const XmlNode& b) { return a.element().name < b.element().name; });
}

// Puts one property on top of what the set already holds under that name; upper itself is left
// unchanged.
void merge_property(PropertySet& set, const XmlElement& upper) {
    auto found = set.find(upper.name);
    if (found == set.end()) {
        // The first tab list is merged into an empty one instead of copied, so that its clear
        // stops vanish and the rest are sorted as in any later merge.
        if (upper.name == "w:tabs") {
            XmlElement none(upper.name);
            merge_tabs(none, upper);
            set.emplace(upper.name, std::move(none));
        } else {
            found = set.emplace(upper.name, upper).first;
            if (merges_children(upper.name)) sort_children_by_name(found->second);
        }
        return;
    }
    XmlElement& lower = found->second;
    if (merges_attributes(upper.name)) {
        for (const XmlAttribute& a : upper.attributes) {
            for (const std::string_view name : attribute_group(upper.name, a.name)) remove_attr(lower, name);
            set_attr(lower, a.name, a.value);
        }
    } else if (merges_children(upper.name)) {
        for (const XmlNode& node : upper.children) {
            const XmlElement* part = node.as_element();
            if (!part) continue;
            // A part is replaced whole, without mixing attributes, while parts that upper does not
            // name stay. With w:ilvl 1 and w:numId 3 below, an upper w:numPr holding just w:numId
            // 5 gives level 1 of list 5.
            if (XmlElement* kept = child(lower, part->name))
                *kept = *part;
            else
                lower.children.emplace_back(*part);
        }
        sort_children_by_name(lower);
    } else if (upper.name == "w:tabs") {
        merge_tabs(lower, upper);
    } else {
        // Any other property is a single setting, so the upper one wins with all its attributes
        // and children.
        lower = upper;
    }
}

// Later calls override earlier ones, which makes the order of calls the order of precedence.
void apply(PropertySet& set, const XmlElement& properties, std::span<const std::string_view> skipped) {
    for (const XmlNode& node : properties.children) {
        const XmlElement* property = node.as_element();
        if (property && !among(skipped, property->name)) merge_property(set, *property);
    }
}

// A switch element without w:val has to read as on here, since that is the form in which this code
// writes one.
bool is_on(const XmlElement& property) { return switch_value(attr(property, "w:val")); }

// A switch that is on written one way, one that is off left out.
void normalise_switches(PropertySet& set, std::span<const std::string_view> switches) {
    for (const std::string_view name : switches) {
        const auto found = set.find(name);
        if (found == set.end()) continue;
        if (is_on(found->second))
            found->second = XmlElement(std::string(name));
        else
            set.erase(found);
    }
}

// The map is ordered by name, which gives the children their fixed order. The properties are moved
// out, so the set is spent afterwards and this must be the last use of it.
XmlElement as_element(std::string_view name, PropertySet& set) {
    XmlElement properties{std::string(name)};
    properties.children.reserve(set.size());
    for (auto& [_, property] : set) properties.children.emplace_back(std::move(property));
    return properties;
}

// The id named by the first `name` child's w:val when the sheet defines it,
// else the sheet's default of that kind.
std::optional<std::string_view> defined_style(const StyleSheet& sheet, const XmlElement* properties,
                                              std::string_view name, const std::optional<std::string>& fallback) {
    // A missing reference, one without w:val and one to an undefined style all fall through to the
    // default. The id returned from here views the attribute's text, so it lasts no longer than
    // the properties.
    if (properties)
        if (const XmlElement* reference = child(*properties, name))
            if (const auto id = attr(*reference, "w:val"); id && sheet.styles.find(*id) != sheet.styles.end())
                return id;
    // The default is not looked up in the sheet, so a caller that needs a defined style has to
    // check it.
    if (fallback) return std::string_view(*fallback);
    return std::nullopt;
}

}  // namespace

XmlElement effective_run_properties(const StyleSheet& sheet, std::optional<std::string_view> table_style,
                                    const XmlElement* paragraph_properties, const XmlElement* run_properties) {
    PropertySet set;
    if (sheet.doc_defaults_rpr) apply(set, *sheet.doc_defaults_rpr, run_skipped);
    // Table, paragraph and character styles are gathered in sets of their own. Inside one chain a
    // derived style simply overrides its base, which relies on style_chain listing bases first;
    // the parity of toggles is taken between the three finished sets.
    PropertySet table;
    if (table_style)
        for (const StyleDefinition* definition : style_chain(sheet, *table_style))
            if (definition->rpr) apply(table, *definition->rpr, run_skipped);
    PropertySet paragraph_style;
    if (const auto id = defined_style(sheet, paragraph_properties, "w:pStyle", sheet.default_paragraph_style))
        for (const StyleDefinition* definition : style_chain(sheet, *id))
            if (definition->rpr) apply(paragraph_style, *definition->rpr, run_skipped);
    PropertySet character_style;
    if (const auto id = defined_style(sheet, run_properties, "w:rStyle", sheet.default_character_style))
        for (const StyleDefinition* definition : style_chain(sheet, *id))
            if (definition->rpr) apply(character_style, *definition->rpr, run_skipped);

    const PropertySet* layers[] = {&table, &paragraph_style, &character_style};
    for (const PropertySet* layer : layers)
        for (const auto& [name, property] : *layer)
            if (!among(toggles, name)) merge_property(set, property);
    // Each style that sets a toggle turns it over.
    for (const std::string_view name : toggles) {
        // Counts by parity: bold in both the paragraph and the character style gives off, and bold
        // in the table style as well gives on again. A style that sets the toggle to off leaves
        // the parity alone but still counts as setting it.
        bool set_by_a_style = false;
        bool on = false;
        for (const PropertySet* layer : layers) {
            const auto found = layer->find(name);
            if (found == layer->end()) continue;
            set_by_a_style = true;
            on = on != is_on(found->second);
        }
        // With no style involved, the value from the document defaults stays in force.
        if (!set_by_a_style) continue;
        XmlElement toggle{std::string(name)};
        if (!on) toggle.attributes.push_back({"w:val", "0"});
        // Replaces the document default instead of toggling it. Off is written out here so that it
        // can override a default that is on.
        set.insert_or_assign(std::string(name), std::move(toggle));
    }
    // Direct formatting comes after the parity step and overrides: bold set directly on a run that
    // is already bold by style stays bold.
    if (run_properties) apply(set, *run_properties, run_skipped);
    // Has to wait until every layer is in. Dropping an off switch earlier would lose its power to
    // cancel an on from a lower layer.
    normalise_switches(set, toggles);
    normalise_switches(set, run_switches);
    return as_element("w:rPr", set);
}

XmlElement effective_paragraph_properties(const StyleSheet& sheet, std::optional<std::string_view> table_style,
                                          const XmlElement* paragraph_properties) {
    // Paragraph properties have no toggles, so all layers go straight into one set, from document
    // defaults to direct formatting.
    PropertySet set;
    if (sheet.doc_defaults_ppr) apply(set, *sheet.doc_defaults_ppr, paragraph_skipped);
    if (table_style)
        for (const StyleDefinition* definition : style_chain(sheet, *table_style))
            if (definition->ppr) apply(set, *definition->ppr, paragraph_skipped);
    if (const auto id = defined_style(sheet, paragraph_properties, "w:pStyle", sheet.default_paragraph_style))
        for (const StyleDefinition* definition : style_chain(sheet, *id))
            if (definition->ppr) apply(set, *definition->ppr, paragraph_skipped);
    if (paragraph_properties) apply(set, *paragraph_properties, paragraph_skipped);
    normalise_switches(set, paragraph_switches);
    return as_element("w:pPr", set);
}

std::optional<std::string_view> paragraph_style_in_force(const StyleSheet& sheet,
                                                         const XmlElement* paragraph_properties) {
    // Uses the same lookup as the paragraph style layer of both functions above, so the answer
    // cannot drift from the style they read.
    return defined_style(sheet, paragraph_properties, "w:pStyle", sheet.default_paragraph_style);
}

std::optional<std::string_view> table_style_in_force(const StyleSheet& sheet, const XmlElement* table_properties) {
    const std::optional<std::string_view> id =
        defined_style(sheet, table_properties, "w:tblStyle", sheet.default_table_style);
    if (!id) return std::nullopt;
    // A view of the sheet's own id, which lives as long as the sheet.
    const auto found = sheet.styles.find(*id);
    // Reached when the sheet names a default table style that it does not define; the result is
    // then none.
    if (found == sheet.styles.end()) return std::nullopt;
    return std::string_view(found->first);
}

bool table_style_is_conditional(const StyleSheet& sheet, std::string_view table_style) {
    // Looks through the whole chain, since conditional formatting may be inherited from a base
    // style.
    const std::vector<const StyleDefinition*> chain = style_chain(sheet, table_style);
    return std::ranges::any_of(chain, [](const StyleDefinition* definition) { return definition->conditional; });
}

}  // namespace vantorel
