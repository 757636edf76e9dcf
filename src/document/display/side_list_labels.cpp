/*
 * Finds the list and level a paragraph belongs to and the label it shows on each side of the
 * comparison. paragraph_numbering lines up the w:numPr elements, nearest first, and
 * style_property_value takes list and level from them separately. The resulting ListRef then
 * selects a level definition in numbering_instance and the counters in paragraph_list_label. Those
 * counters live in the caller's ListNumbering and move with each call, so paragraphs have to be
 * labelled once each and in document order.
 */
#include "document/display/side_list_labels.h"

#include <algorithm>

#include "support/base/decimal.h"

namespace vantorel {
namespace {

// Empty text counts as blank.
bool is_blank(std::string_view text) {
    // White space as list texts hold it: ASCII blanks and the no-break space.
    std::size_t i = 0;
    // Near the end of the text substr returns a shorter view, so a cut-off sequence matches no
    // space and makes the text non-blank.
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (text.substr(i, 2) == "\xC2\xA0" || text.substr(i, 2) == "\xC2\x85") {
            i += 2;
        } else if (text.substr(i, 3) == "\xE3\x80\x80" || text.substr(i, 3) == "\xE2\x80\xA8" ||
                   text.substr(i, 3) == "\xE2\x80\xA9" || text.substr(i, 3) == "\xE2\x80\xAF" ||
                   text.substr(i, 3) == "\xE2\x81\x9F" || text.substr(i, 3) == "\xE1\x9A\x80") {
            i += 3;
        } else if (text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 2]) >= 0x80 && static_cast<unsigned char>(text[i + 2]) <= 0x8A) {
            i += 3;  // U+2000 to U+200A
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// The pointers borrow from the styles' XML and are valid only as long as it is.
std::vector<const XmlElement*> numbering_of_paragraph(const std::vector<const StyleDefinition*>& chain) {
    std::vector<const XmlElement*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->ppr) continue;
        if (const XmlElement* num_pr = child(*(*it)->ppr, "w:numPr")) out.push_back(num_pr);
    }
    return out;
}

std::optional<std::string_view> style_property_value(const std::vector<const XmlElement*>& num_prs,
                                                     std::string_view name) {
    for (const XmlElement* num_pr : num_prs) {
        const XmlElement* found = child(*num_pr, name);
        if (!found) continue;
        if (auto value = attr(*found, "w:val")) return value;
    }
    return std::nullopt;
}

std::optional<ListRef> paragraph_numbering(const Numbering& numbering, const XmlElement* ppr, const StyleSheet& sheet) {
    std::vector<const XmlElement*> sequence;
    if (ppr) {
        if (const XmlElement* own = child(*ppr, "w:numPr")) sequence.push_back(own);
    }
    std::optional<std::string> style;
    if (ppr) {
        if (const XmlElement* p_style = child(*ppr, "w:pStyle")) {
            // A w:pStyle the sheet does not define is treated as absent, which leads to the
            // default paragraph style below.
            if (auto id = attr(*p_style, "w:val"); id && sheet.styles.find(*id) != sheet.styles.end())
                style = std::string(*id);
        }
    }
    if (!style) style = sheet.default_paragraph_style;
    if (style) {
        auto from_styles = numbering_of_paragraph(style_chain(sheet, *style));
        sequence.insert(sequence.end(), from_styles.begin(), from_styles.end());
    }
    // List and level may come from different elements: a paragraph whose own w:numPr has only
    // w:ilvl 2, over a style with w:numId 5, gives list "5" at level 2.
    auto num_id = style_property_value(sequence, "w:numId");
    // The paragraph's own w:numPr comes first, so a w:numId of 0 there hides the style's list and
    // switches numbering off.
    if (!num_id || *num_id == "0") return std::nullopt;
    if (numbering.numbering_instances.empty()) return std::nullopt;
    if (numbering.numbering_instances.find(*num_id) == numbering.numbering_instances.end()) return std::nullopt;

    std::optional<std::uint64_t> level;
    if (auto ilvl = style_property_value(sequence, "w:ilvl")) level = parse_decimal<std::uint64_t>(*ilvl);
    // Without a readable w:ilvl, the first level linked to the paragraph's style is used, or 0
    // when no level is linked to it.
    if (!level) {
        level = 0;
        auto resolved = numbering.resolved_numberings.find(*num_id);
        if (style && resolved != numbering.resolved_numberings.end()) {
            const auto& levels = resolved->second.levels;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                if (levels[i].style == style) {
                    level = i;
                    break;
                }
            }
        }
    }
    // Capped before the cast to eight bits, so 300 becomes 8 and not 44.
    return ListRef{std::string(*num_id), static_cast<std::uint8_t>(std::min<std::uint64_t>(*level, 8))};
}

// The result points into `numbering`. It is also null when the level lies beyond the list's
// resolved levels.
const NumberingLevel* numbering_instance(const Numbering& numbering, const ListRef& ref) {
    auto found = numbering.resolved_numberings.find(ref.num_id);
    if (found == numbering.resolved_numberings.end() || ref.level >= found->second.levels.size()) return nullptr;
    return &found->second.levels[ref.level];
}

std::optional<ParagraphLabelText> paragraph_list_label(ListNumbering& state, const Numbering& numbering,
                                                       const ListRef& ref, bool on_original, bool on_revised) {
    std::optional<std::string> original;
    std::optional<std::string> revised;
    // Counting comes before any text is dropped, because later numbers depend on this paragraph
    // even when its own label turns out blank.
    if (on_original) original = list_label(state.original, numbering, ref.num_id, ref.level);
    if (on_revised) revised = list_label(state.revised, numbering, ref.num_id, ref.level);

    std::optional<std::string> text;
    std::optional<std::string> original_text;
    if (on_revised) {
        if (revised) {
            text = std::move(revised);
            // Kept only when the sides differ: original "3." and revised "2." give text "2." with
            // original_text "3.", while two equal labels give text alone.
            if (original && *original != *text) original_text = std::move(original);
        } else {
            text = std::move(original);
        }
    } else {
        text = std::move(original);
    }
    if (!text) return std::nullopt;
    if (!is_blank(*text)) return ParagraphLabelText{std::move(*text), std::move(original_text)};
    // A blank revised label is still returned when the original one was visible, so that the
    // difference is not lost.
    if (original_text && !is_blank(*original_text))
        return ParagraphLabelText{std::move(*text), std::move(original_text)};
    return std::nullopt;
}

}  // namespace vantorel
