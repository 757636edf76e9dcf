/*
 * Produces the values by which content is compared: tokens and ids for text, and string keys for
 * field instructions, run and paragraph properties and whole XML elements. The property keys first
 * build a reduced copy of their element and then send it through canonical_xml, which walks the
 * tree, asks the small predicates above it what to leave out and streams the rest to a
 * CanonicalWriter. The functions share no mutable state. Loosening or tightening one of the
 * predicates changes the keys of everything that passes through canonical_xml, so keys made under
 * different rules cannot be compared.
 */
#include "document/model/tokens.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "document/model/tokens_internal.h"
#include "support/base/siphash.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "support/xml/canonical.h"
#include "support/xml/walk.h"

namespace vantorel {

using namespace tokenizer_detail;

namespace {

// The part after the last colon, or the whole name if there is none: "w:rsidR" gives "rsidR". The
// result is a view into the argument and lives no longer than it.
std::string_view local_name(std::string_view name) {
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Where a drawing stands and how large it is, and its distances from the
// text around it: what a re-save or a nudge changes without changing what
// the drawing is.
bool is_drawing_geometry(std::string_view element_name, std::string_view attribute_name) {
    // On these two elements only the listed attributes are geometry; others, such as behindDoc,
    // still count. For the elements in the next return every attribute is left out.
    if (element_name == "wp:anchor" || element_name == "wp:inline")
        return attribute_name == "distT" || attribute_name == "distB" || attribute_name == "distL" ||
               attribute_name == "distR" || attribute_name == "relativeHeight";
    return element_name == "wp:effectExtent" || element_name == "wp:extent" || element_name == "wp:simplePos" ||
           element_name == "a:ext" || element_name == "a:off" || element_name == "a:chOff" || element_name == "a:chExt";
}

// Elements whose text is a drawing's place or size.
bool is_geometry_text(std::string_view element_name) {
    // Only the text is dropped in canonical_xml. The element itself is still written, so a drawing
    // placed by an offset differs from one that has no such element.
    return element_name == "wp:posOffset" || element_name == "wp14:pctWidth" || element_name == "wp14:pctHeight" ||
           element_name == "wp14:pctPosHOffset" || element_name == "wp14:pctPosVOffset";
}

// A VML shape's style without its place, size, stacking and distances from
// the text.
std::string vml_style_without_geometry(std::string_view style) {
    static constexpr std::string_view geometry[] = {
        "width", "height", "left", "top", "margin-left", "margin-top", "margin-right", "margin-bottom", "z-index"};
    std::string kept;
    while (!style.empty()) {
        // The last declaration may have no semicolon: find then gives npos and the minimum makes
        // it the rest of the style. In "width:10pt;rotation:90" the first stop is 10, the second
        // 11, the full length of what is left, and "rotation:90" is the result.
        const std::size_t stop = std::min(style.find(';'), style.size());
        std::string_view declaration = style.substr(0, stop);
        style.remove_prefix(std::min(stop + 1, style.size()));
        const std::size_t colon = declaration.find(':');
        // Without a colon the whole declaration is taken as the name. Spaces are trimmed from the
        // name for the comparison only; a kept declaration is appended as written.
        std::string_view name = declaration.substr(0, colon);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // An empty name covers the gap left by a doubled semicolon. The prefixes are narrow on
        // purpose of the match: "mso-width-percent" goes, while "mso-position-horizontal" stays.
        if (name.empty() || std::ranges::find(geometry, name) != std::end(geometry) ||
            name.starts_with("mso-wrap-distance-") || name.starts_with("mso-width-") ||
            name.starts_with("mso-height-") || name.starts_with("mso-left-") || name.starts_with("mso-top-"))
            continue;
        if (!kept.empty()) kept += ';';
        kept += declaration;
    }
    return kept;
}

bool canonical_skips_attribute(std::string_view element_name, std::string_view attribute_name) {
    std::string_view local = local_name(attribute_name);
    // Compared by local name, so the prefix does not matter: "w14:paraId" and "paraId" are both
    // left out.
    if (local == "id" || local == "anchorId" || local == "paraId" || local == "textId" || local == "editId" ||
        local.starts_with("rsid"))
        return true;
    if (attribute_name == "o:spid") return true;
    const std::string_view element = local_name(element_name);
    // A name is ignored only on these two drawing elements; on any other element it is content and
    // counts.
    if (local == "name" && (element == "docPr" || element == "cNvPr")) return true;
    return is_drawing_geometry(element_name, attribute_name);
}

// A w:t or w:delText holding only text, without xml:space="preserve".
bool is_shown_text_element(const XmlElement& element) {
    if (element.name != "w:t" && element.name != "w:delText") return false;
    if (attr(element, "xml:space") == "preserve") return false;
    // An element without children passes too. Child elements rule it out because canonical_xml
    // does not walk into an element accepted here and would leave them out of the key.
    return std::none_of(element.children.begin(), element.children.end(),
                        [](const XmlNode& node) { return node.is_element(); });
}

// In these elements a lone space is content, as between two words split over runs. Elsewhere white
// space alone is taken for layout of the XML and dropped.
bool keeps_white_space_text(std::string_view element_name) {
    return element_name == "w:t" || element_name == "w:delText" || element_name == "w:instrText" ||
           element_name == "w:delInstrText";
}

}  // namespace

bool is_word_char(char32_t c) { return char_class(c) == CharClass::Word; }

// The spans are views into `text`, which must outlive them. The context decides how a leading
// joiner is cut: ",000" after '2' is one word, but with no context it is a punctuation token and
// the word "000".
void tokenize_spans(std::string_view text, std::optional<char32_t> context, std::vector<TokenSpan>& tokens) {
    tokens.clear();
    each_token_span(text, context, [&tokens](const TokenSpan& span) { tokens.push_back(span); });
}

// Copies each span into its own string, so the result does not depend on `text` staying alive.
std::vector<Token> tokenize(std::string_view text, std::optional<char32_t> context) {
    std::vector<TokenSpan> spans;
    tokenize_spans(text, context, spans);
    std::vector<Token> tokens;
    tokens.reserve(spans.size());
    for (const TokenSpan& span : spans) tokens.push_back(Token{std::string(span.text), span.kind});
    return tokens;
}

std::uint64_t hash_text(std::string_view text) {
    SipHash13 hasher(0, 0);
    hasher.update(text);
    // 0xFF occurs in no valid UTF-8, so the end mark cannot be confused with a byte of the text.
    hasher.update_byte(0xFF);
    return hasher.finish();
}

void drop_rsid_attributes(std::vector<XmlAttribute>& attributes) {
    std::erase_if(attributes, [](const XmlAttribute& a) {
        std::string_view name = a.name;
        auto colon = name.rfind(':');
        std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        return local.starts_with("rsid");
    });
}

// Works by exclusion: a property not listed here counts as formatting, so an unfamiliar one makes
// two runs differ instead of passing unnoticed.
bool keeps_in_run_key(const XmlNode& node) {
    const XmlElement* e = node.as_element();
    if (!e) return false;
    const std::string& n = e->name;
    return !(n == "w:ins" || n == "w:del" || n == "w:lang" || n == "w:moveTo" || n == "w:noProof" ||
             n == "w:moveFrom" || n == "w:rPrChange");
}

namespace {

// Looks at single bytes and knows ASCII blanks only, so a multi-byte character is never split and
// a no-break space is part of a word.
bool is_instruction_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A hidden bookmark name Word generates: _Toc, _Ref or _Hlk, then digits.
bool is_generated_bookmark(std::string_view word) {
    for (std::string_view prefix : {"_Toc", "_Ref", "_Hlk"}) {
        // At least one digit must follow: "_Toc" alone and "_Toc12a" are not taken for generated
        // names.
        if (!word.starts_with(prefix) || word.size() == prefix.size()) continue;
        const std::string_view digits = word.substr(prefix.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
    }
    return false;
}

}  // namespace

// Each round starts at a blank, a quote or the first character of a bare word and moves at least
// one byte on, so the loop ends for any input. For example, PAGEREF  _Toc123 \h becomes PAGEREF
// _Toc \h.
std::string field_instruction_key(std::string_view instruction) {
    std::string key;
    std::size_t at = 0;
    while (at < instruction.size()) {
        if (is_instruction_blank(instruction[at])) {
            ++at;
            continue;
        }
        std::string word;
        bool quoted = false;
        if (instruction[at] == '"') {
            quoted = true;
            for (++at; at < instruction.size() && instruction[at] != '"'; ++at) {
                // Steps over the backslash and takes the next character as it is, so an escaped
                // quote does not end the argument. A backslash as the very last character has
                // nothing to escape and is kept.
                if (instruction[at] == '\\' && at + 1 < instruction.size()) ++at;
                word += instruction[at];
            }
            if (at < instruction.size()) ++at;  // the closing quote
        } else {
            // A quote also ends a bare word, so a switch and a quoted argument written without a
            // space between them give the same key as with one.
            for (; at < instruction.size() && !is_instruction_blank(instruction[at]) && instruction[at] != '"'; ++at)
                word += instruction[at];
        }
        // All the prefixes are four characters long, so this cuts off just the digits. A prefix of
        // another length would need its own cut here.
        if (is_generated_bookmark(word)) word.resize(4);
        // "\* MERGEFORMAT" keeps a result's formatting when the field is
        // updated: the same result either way.
        if (!quoted && word == "MERGEFORMAT" && key.ends_with("\\*")) {
            // The switch was already appended as a word of its own, so it is taken back together
            // with the space before it: "PAGE \*" shrinks to "PAGE ", then to "PAGE".
            key.resize(key.size() - 2);
            while (key.ends_with(' ')) key.pop_back();
            continue;
        }
        if (!key.empty()) key += ' ';
        // An empty quoted argument keeps its quotes, since without them it would leave no visible
        // word in the key.
        const bool needs_quotes =
            quoted && (word.empty() || std::any_of(word.begin(), word.end(), is_instruction_blank));
        if (needs_quotes) key += '"';
        key += word;
        if (needs_quotes) key += '"';
    }
    return key;
}

std::string run_props_key(const XmlElement* run_properties) {
    if (!run_properties) return {};
    // Build the reduced copy directly: only kept children are copied.
    XmlElement copy(run_properties->name);
    copy.attributes = run_properties->attributes;
    drop_rsid_attributes(copy.attributes);
    for (const XmlNode& node : run_properties->children) {
        if (keeps_in_run_key(node)) copy.children.push_back(node);
    }
    // Attributes alone do not make a key: a w:rPr holding nothing but w:lang, say, equals a
    // missing one.
    if (copy.children.empty()) return {};
    std::string key;
    canonical_xml(copy, RelationshipKeys{}, key);
    return key;
}

std::string run_props_key(const std::optional<XmlElement>& run_properties) {
    return run_props_key(run_properties ? &*run_properties : nullptr);
}

// Null gives an empty w:pPr, the same as properties of which nothing is kept. paragraph_props_key
// therefore treats the two alike, and has no shortcut to an empty string as run_props_key does.
XmlElement paragraph_props_without_changes(const XmlElement* paragraph_properties) {
    XmlElement result("w:pPr");
    if (!paragraph_properties) return result;
    for (const XmlNode& node : paragraph_properties->children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        if (e->name == "w:pPrChange" || e->name == "w:sectPr" || e->name == "w:rPr") continue;
        result.children.push_back(node);
    }
    return result;
}

XmlElement paragraph_props_without_changes(const std::optional<XmlElement>& paragraph_properties) {
    return paragraph_props_without_changes(paragraph_properties ? &*paragraph_properties : nullptr);
}

std::string paragraph_props_key(const XmlElement* paragraph_properties) {
    std::string key;
    canonical_xml(paragraph_props_without_changes(paragraph_properties), RelationshipKeys{}, key);
    return key;
}

std::string paragraph_props_key(const std::optional<XmlElement>& paragraph_properties) {
    return paragraph_props_key(paragraph_properties ? &*paragraph_properties : nullptr);
}

// Appends to `out` without clearing it, so a caller can build one key from several elements.
void canonical_xml(const XmlElement& element, const RelationshipKeys& relationship_keys, std::string& out) {
    // Names by namespace and attributes as a set (the XML layer's canonical
    // writer), so that a part saved again by another tool, with its
    // attributes in another order or its namespaces declared elsewhere,
    // keys as it did; the children of property elements in any order.
    CanonicalWriter writer(out, word_property_element);
    // The attribute callback returns a view of this string, so it has to live outside the
    // callback; a local there would be gone before the writer reads the view.
    std::string style;  // a VML style without its geometry, while its element is written
    auto open = [&](const XmlElement& e) {
        writer.open(e, [&](const XmlElement& owner, const XmlAttribute& a) -> std::optional<std::string_view> {
            if (canonical_skips_attribute(owner.name, a.name)) return std::nullopt;
            if (a.name == "style" && owner.name.starts_with("v:")) {
                style = vml_style_without_geometry(a.value);
                return std::string_view(style);
            }
            if (a.name.starts_with("r:")) {
                // The same target under different ids in two documents thus gives the same value.
                // An id missing from the map falls through and counts as written, as do all of
                // them when the map is empty.
                if (auto it = relationship_keys.find(std::string_view(a.value)); it != relationship_keys.end())
                    return std::string_view(it->second);
            }
            return std::string_view(a.value);
        });
    };
    // Of alternate content only the branch a reader shows counts: the copy
    // for older readers (mc:Fallback) may differ without the document doing
    // so. The walk goes through mc:AlternateContent without writing it.
    auto alternate = [](const XmlElement& e) { return e.name == "mc:AlternateContent"; };
    // If the element is itself alternate content, the walk starts at its chosen branch; with no
    // branch to choose, nothing is appended.
    const XmlElement* root = alternate(element) ? chosen_alternative(element) : &element;
    if (!root) return;
    walk(
        *root,
        [&](const XmlElement& e, std::span<const XmlElement* const> ancestors) {
            if (alternate(e)) return WalkStep::Into;
            // Compared by address, not by name, because several branches can share the name
            // mc:Choice.
            if (!ancestors.empty() && alternate(*ancestors.back()) && &e != chosen_alternative(*ancestors.back()))
                return WalkStep::Skip;
            open(e);
            // A text element passed in as the root takes the plain way, so its text goes into the
            // key with its edges.
            if (ancestors.empty() || !is_shown_text_element(e)) return WalkStep::Into;
            // Text as Word shows it: edges it drops do not count.
            std::string shown;
            shown_text_content(e, shown);
            writer.text(shown);
            // The walk is told to skip the children, so the element opened above is closed here.
            writer.close();
            return WalkStep::Skip;
        },
        [&](const XmlElement& e) {
            // Mirrors the enter step, which opens nothing for mc:AlternateContent; closing it here
            // would unbalance the writer.
            if (!alternate(e)) writer.close();
        },
        [&](const std::string& text, const XmlElement& parent) {
            if (alternate(parent) || is_geometry_text(parent.name)) return;
            if (keeps_white_space_text(parent.name) || !is_blank_text(text)) writer.text(text);
        });
}

}  // namespace vantorel
