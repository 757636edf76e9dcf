/*
 * Turns the XML of a numbering part into lookup tables, then flattens each instance into nine
 * ready-to-use levels. document_numbering finds and parses the part, and read_numbering files its
 * children into two maps, one of abstract numberings and one of instances. Only when both maps are
 * filled does resolve_num combine them, because an instance names its abstract numbering by id and
 * style links lead through further instances. The small parsers return none for text they can't
 * use, and their callers then skip the entry or fall back to a default.
 */
#include "office/numbering/numbering.h"

#include <algorithm>
#include <limits>

#include "office/rels/rels.h"

namespace vantorel {
namespace {

constexpr std::string_view numbering_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
constexpr std::string_view default_numbering_part = "word/numbering.xml";
// Numbering-style links are followed at most this many times, so that a
// chain of styles pointing at each other ends.
constexpr int max_style_link_steps = 4;

// The "w:val" of the first child named `name`.
std::optional<std::string_view> child_value(std::span<const XmlNode> children, std::string_view name) {
    for (const XmlNode& node : children) {
        const XmlElement* element = node.as_element();
        // The first element of that name settles the answer: if it has no "w:val" the result is
        // none, even when a later sibling has one.
        if (element && element->name == name) return attr(*element, "w:val");
    }
    return std::nullopt;
}

// The pointer leads into `children`, so it is valid only as long as that tree; null when no child
// has the name.
const XmlElement* first_child(std::span<const XmlNode> children, std::string_view name) {
    for (const XmlNode& node : children) {
        const XmlElement* element = node.as_element();
        if (element && element->name == name) return element;
    }
    return nullptr;
}

// Decimal digits only; none on an empty text, another character or overflow.
std::optional<std::uint64_t> parse_digits(std::string_view text, std::uint64_t limit) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps `value` at or below `limit` before the next
        // multiplication, so the 64-bit sum can't wrap for the limits used here, the largest being
        // 2147483648.
        if (value > limit) return std::nullopt;
    }
    return value;
}

// Unsigned decimal with an optional leading "+", at most `limit`.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t limit) {
    // One sign at most is removed: "+" alone leaves an empty text and "++1" a stray sign, and
    // parse_digits rejects both.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return parse_digits(text, limit);
}

// Accepts 0 to 8, so a result can index NumberingLevels without another check; "9" gives none.
std::optional<std::uint8_t> parse_level_index(std::string_view text) {
    auto value = parse_unsigned(text, numbering_level_count - 1);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // One more than the largest int32, since the negative range reaches one further: "-2147483648"
    // is accepted, while "2147483648" passes parse_digits and is turned down below. The negation
    // is done in 64 bits because that magnitude doesn't fit a positive int32.
    constexpr std::uint64_t max_magnitude = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    auto magnitude = parse_digits(text, max_magnitude);
    if (!magnitude) return std::nullopt;
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(*magnitude));
    if (*magnitude == max_magnitude) return std::nullopt;
    return static_cast<std::int32_t>(*magnitude);
}

// An absent value means on, so a bare element switches its property on. The comparison is exact:
// "0", "false" and also "True" all count as off.
bool on_off_value(std::optional<std::string_view> value) {
    return !value || *value == "1" || *value == "on" || *value == "true";
}

NumberFormat number_format_from(std::string_view value) {
    if (value == "decimal") return NumberFormat::Decimal;
    if (value == "lowerLetter") return NumberFormat::LowerLetter;
    if (value == "upperLetter") return NumberFormat::UpperLetter;
    if (value == "lowerRoman") return NumberFormat::LowerRoman;
    if (value == "upperRoman") return NumberFormat::UpperRoman;
    if (value == "bullet") return NumberFormat::Bullet;
    if (value == "decimalZero") return NumberFormat::DecimalZero;
    if (value == "ordinal") return NumberFormat::Ordinal;
    if (value == "none") return NumberFormat::None;
    return NumberFormat::Other;
}

// The "w:numFmt" value, looking into the fallback branch of alternate
// content when the level has no plain one.
std::optional<std::string_view> number_format_value(std::span<const XmlNode> children) {
    // A plain "w:numFmt" without "w:val" gives none here too, so the search goes on into the
    // alternate content.
    if (auto value = child_value(children, "w:numFmt")) return value;
    for (const XmlNode& node : children) {
        const XmlElement* alternate = node.as_element();
        if (!alternate || alternate->name != "mc:AlternateContent") continue;
        const XmlElement* fallback = child(*alternate, "mc:Fallback");
        if (!fallback) continue;
        const XmlElement* format = child(*fallback, "w:numFmt");
        if (!format) continue;
        // A fallback without a usable format doesn't end the search; a later alternate content
        // block may still supply one.
        if (auto value = attr(*format, "w:val")) return value;
    }
    return std::nullopt;
}

NumberingLevels default_levels() { return NumberingLevels{}; }

void read_abstract_numbering(Numbering& numbering, const XmlElement& element) {
    std::optional<std::string_view> id = attr(element, "w:abstractNumId");
    if (!id) return;
    AbstractNumbering definition{.levels = default_levels(), .num_style_link = {}, .style_link = {}};
    for (const XmlNode& node : element.children) {
        const XmlElement* level = node.as_element();
        if (!level || level->name != "w:lvl") continue;
        std::optional<std::string_view> ilvl = attr(*level, "w:ilvl");
        std::optional<std::uint8_t> index = ilvl ? parse_level_index(*ilvl) : std::nullopt;
        if (!index) continue;
        // Levels the definition doesn't mention keep the default value, and of two "w:lvl" with
        // the same index the later one stands.
        definition.levels[*index] = numbering_level_from_xml(level->children);
    }
    if (auto link = child_value(element.children, "w:numStyleLink")) definition.num_style_link = std::string(*link);
    if (auto link = child_value(element.children, "w:styleLink")) definition.style_link = std::string(*link);
    // try_emplace leaves an existing entry alone, so the first definition of an id wins, also over
    // several read_numbering calls on one Numbering.
    numbering.abstract_numberings.try_emplace(std::string(*id), std::move(definition));
}

void read_numbering_instance(Numbering& numbering, const XmlElement& element) {
    std::optional<std::string_view> id = attr(element, "w:numId");
    if (!id) return;
    std::optional<std::string_view> abstract_id = child_value(element.children, "w:abstractNumId");
    if (!abstract_id) return;
    // Whether this abstract numbering exists isn't checked here, as it may come later in the part;
    // resolve_num looks it up.
    NumberingInstance instance{.abstract_id = std::string(*abstract_id), .overrides = {}};
    for (const XmlNode& node : element.children) {
        const XmlElement* override_element = node.as_element();
        if (!override_element || override_element->name != "w:lvlOverride") continue;
        std::optional<std::string_view> ilvl = attr(*override_element, "w:ilvl");
        std::optional<std::uint8_t> index = ilvl ? parse_level_index(*ilvl) : std::nullopt;
        if (!index) continue;
        LevelOverride level_override;
        if (auto start = child_value(override_element->children, "w:startOverride")) {
            // Unreadable text leaves `start` empty, which resolve_num treats as no start override
            // at all.
            level_override.start = parse_i32(*start);
        }
        if (const XmlElement* level = child(*override_element, "w:lvl")) {
            level_override.level = numbering_level_from_xml(level->children);
        }
        // A repeated "w:lvlOverride" for one index replaces the earlier one whole. The two aren't
        // merged, so a start given only by the first is lost.
        instance.overrides[*index] = std::move(level_override);
    }
    numbering.numbering_instances.try_emplace(std::string(*id), std::move(instance));
}

}  // namespace

// Each property is read on its own, so one that is missing or unrecognised keeps its default
// without affecting the others. Strings and property elements are copied, which lets the level
// outlive the XML tree.
NumberingLevel numbering_level_from_xml(std::span<const XmlNode> children) {
    NumberingLevel level;
    if (auto value = number_format_value(children)) level.format = number_format_from(*value);
    if (auto value = child_value(children, "w:start")) level.start = parse_i32(*value).value_or(0);
    if (auto value = child_value(children, "w:lvlText")) level.text = std::string(*value);
    if (auto value = child_value(children, "w:lvlJc")) {
        if (*value == "center")
            level.justification = LevelJustification::Center;
        else if (*value == "right" || *value == "end")
            level.justification = LevelJustification::Right;
    }
    if (auto value = child_value(children, "w:suff")) {
        if (*value == "space")
            level.suffix = LevelSuffix::Space;
        else if (*value == "nothing")
            level.suffix = LevelSuffix::Nothing;
    }
    if (auto value = child_value(children, "w:pStyle")) level.style = std::string(*value);
    // Looks for the element itself rather than using child_value, which gives none both for a
    // missing element and for one without "w:val"; here the first means off and the second on.
    if (const XmlElement* legal = first_child(children, "w:isLgl")) level.legal = on_off_value(attr(*legal, "w:val"));
    if (auto value = child_value(children, "w:lvlRestart")) {
        // A value of 0 is stored and stays distinct from none; above 255 or unreadable, `restart`
        // stays empty.
        if (auto restart = parse_unsigned(*value, 255)) level.restart = static_cast<std::uint8_t>(*restart);
    }
    if (const XmlElement* ppr = first_child(children, "w:pPr")) level.paragraph_properties = *ppr;
    if (const XmlElement* rpr = first_child(children, "w:rPr")) level.run_properties = *rpr;
    return level;
}

std::optional<ResolvedNumbering> resolve_num(const Numbering& numbering, std::string_view num_id,
                                             const StyleSheet& styles) {
    auto instance = numbering.numbering_instances.find(num_id);
    if (instance == numbering.numbering_instances.end()) return std::nullopt;
    auto abstract = numbering.abstract_numberings.find(instance->second.abstract_id);
    if (abstract == numbering.abstract_numberings.end()) return std::nullopt;

    // A link goes from the abstract numbering to a style, to the "w:numId" in that style's
    // paragraph properties, to that instance's abstract numbering. Where a piece is missing, the
    // loop stops and the last abstract numbering reached is used, so a broken link is no failure.
    // If A and B link to each other, starting at A, the four steps visit B, A, B, A and end on A.
    for (int step = 0; step < max_style_link_steps; ++step) {
        const AbstractNumbering& current = abstract->second;
        if (!current.num_style_link || styles.styles.empty()) break;
        auto style = styles.styles.find(*current.num_style_link);
        if (style == styles.styles.end() || !style->second.ppr) break;
        const XmlElement* num_pr = child(*style->second.ppr, "w:numPr");
        const XmlElement* linked_num = num_pr ? child(*num_pr, "w:numId") : nullptr;
        std::optional<std::string_view> linked_id = linked_num ? attr(*linked_num, "w:val") : std::nullopt;
        if (!linked_id) break;
        auto linked = numbering.numbering_instances.find(*linked_id);
        if (linked == numbering.numbering_instances.end()) break;
        // A link that leads back to the same abstract numbering would change nothing in further
        // steps.
        if (linked->second.abstract_id == abstract->first) break;
        auto next = numbering.abstract_numberings.find(linked->second.abstract_id);
        if (next == numbering.abstract_numberings.end()) break;
        abstract = next;
    }

    ResolvedNumbering resolved{
        .abstract_id = abstract->first, .levels = abstract->second.levels, .start_overridden = {}};
    // The levels above are a copy, so overrides don't reach other instances that share the
    // abstract numbering. Overrides come from the requested instance alone; those of instances
    // passed on the way through links aren't applied.
    for (const auto& [index, level_override] : instance->second.overrides) {
        // The whole level must be replaced before the start is set, or its own start would
        // overwrite the override. With a "w:lvl" starting at 3 and a "w:startOverride" of 5, the
        // level starts at 5 and is listed in start_overridden; with the "w:lvl" alone it starts at
        // 3 and isn't listed.
        if (level_override.level) resolved.levels[index] = *level_override.level;
        if (level_override.start) {
            resolved.levels[index].start = *level_override.start;
            resolved.start_overridden.push_back(index);
        }
    }
    std::sort(resolved.start_overridden.begin(), resolved.start_overridden.end());
    return resolved;
}

void read_numbering(Numbering& numbering, const XmlElement& root, const StyleSheet& styles) {
    for (const XmlNode& node : root.children) {
        const XmlElement* element = node.as_element();
        if (!element) continue;
        if (element->name == "w:abstractNum")
            read_abstract_numbering(numbering, *element);
        else if (element->name == "w:num")
            read_numbering_instance(numbering, *element);
    }
    // Results of an earlier call are dropped because new definitions can change what an instance
    // resolves to, and emplace below wouldn't replace an old entry.
    numbering.resolved_numberings.clear();
    for (const auto& [num_id, instance] : numbering.numbering_instances) {
        // An instance whose abstract numbering is missing stays in numbering_instances but gets no
        // resolved entry.
        if (auto resolved = resolve_num(numbering, num_id, styles)) {
            numbering.resolved_numberings.emplace(num_id, std::move(*resolved));
        }
    }
}

Numbering document_numbering(const Package& package, const StyleSheet& styles) {
    return document_numbering(package, lenient_package_info(package), styles);
}

Numbering document_numbering(const Package& package, const PackageInfo& info, const StyleSheet& styles) {
    Numbering numbering;
    // read_xml_part maps the document's namespace prefixes to the usual ones, which the literal
    // "w:" and "mc:" names in this code depend on. Its error is dropped, leaving the result empty.
    if (auto root =
            read_xml_part(package, related_part_name(info, numbering_relationship_type, default_numbering_part)))
        read_numbering(numbering, *root, styles);
    return numbering;
}

}  // namespace vantorel
