#pragma once
// Equality of XML as a reader sees it, not as it was written: names compare
// by namespace, not by prefix; attributes compare as a set; namespace
// declarations, white space between elements and the two forms of an empty
// element make no difference. Two tools that save the same content (Word,
// and a library that re-serialises a part) then give equal forms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/xml/xml.h"

namespace vantorel {

// Whether the children of the element with this canonical name (the usual
// prefix of its namespace, see namespaces.h) form a set: their order then
// makes no difference to the canonical form.
using UnorderedChildren = bool (*)(std::string_view canonical_name);

// WordprocessingML's property elements (w:rPr, w:pPr, w:tblPr, w:tblPrEx,
// w:tcPr, w:trPr, w:sectPr): each child sets one property, and editors
// write them in orders of their own.
bool word_property_element(std::string_view canonical_name);

// One attribute a canonical form keeps, with the value it writes for it.
struct CanonicalAttribute {
    const XmlAttribute* attribute = nullptr;
    std::string_view value;
};

// Writes canonical forms to one text, element by element, keeping the
// namespace declarations in force. Names are written with the usual prefix
// of their namespace (namespaces.h), "{uri}" for a namespace outside the
// table, or the prefix as written when nothing declares it; attributes in
// the order of those names. The children of an element `unordered` names
// are written in the order of their forms. The form is never parsed back: it
// is only equal for equal content.
class CanonicalWriter {
public:
    explicit CanonicalWriter(std::string& out, UnorderedChildren unordered = nullptr)
        : out_(out), unordered_(unordered) {}

    // "<", the element's name, each attribute `value_of(element, attribute)`
    // keeps (an optional value to write; none leaves it out) as " name=value"
    // with no quotes or escaping, then ">". Namespace declarations are never
    // written. Every open is followed by one close.
    template <typename ValueOf>
    void open(const XmlElement& element, ValueOf&& value_of) {
        std::array<CanonicalAttribute, 8> in_place;
        std::vector<CanonicalAttribute> more;
        std::size_t count = 0;
        for (const XmlAttribute& a : element.attributes) {
            if (is_declaration(a.name)) continue;
            const std::optional<std::string_view> value = value_of(element, a);
            if (!value) continue;
            if (count < in_place.size()) {
                in_place[count] = CanonicalAttribute{&a, *value};
            } else {
                if (more.empty()) more.assign(in_place.begin(), in_place.end());
                more.push_back(CanonicalAttribute{&a, *value});
            }
            ++count;
        }
        open_with(element, more.empty() ? std::span<CanonicalAttribute>(in_place.data(), count)
                                        : std::span<CanonicalAttribute>(more));
    }
    // Every attribute kept with its value.
    void open(const XmlElement& element);
    // "</>": the name is not repeated.
    void close();
    // Text as it is, no escaping.
    void text(std::string_view text) { out_ += text; }

    static bool is_declaration(std::string_view attribute) {
        return attribute.starts_with("xmlns") && (attribute.size() == 5 || attribute[5] == ':');
    }

private:
    void open_with(const XmlElement& element, std::span<CanonicalAttribute> attributes);
    void name(std::string_view qualified, bool attribute);
    std::string_view namespace_of(std::string_view prefix, bool& found) const;

    struct Frame {
        std::size_t bindings = 0;     // bindings_ in force outside the element
        std::size_t first_child = 0;  // its first entry in child_starts_, when its children form a set
        bool unordered = false;
    };

    std::string& out_;
    UnorderedChildren unordered_ = nullptr;
    // (prefix, namespace) declared by the open elements, innermost last.
    std::vector<std::pair<std::string_view, std::string_view>> bindings_;
    std::vector<Frame> frames_;
    // Where each child of an open unordered element starts in out_.
    std::vector<std::size_t> child_starts_;
};

// The canonical form of an element: every attribute kept, text kept except
// white space standing between elements (text of an element that also holds
// elements, made only of white space); with `unordered`, the children of the
// elements it names as a set.
void canonical_xml_form(const XmlElement& element, std::string& out, UnorderedChildren unordered = nullptr);

// Equal as XML: equal canonical forms.
bool xml_equal(const XmlElement& a, const XmlElement& b, UnorderedChildren unordered = nullptr);

// A hash of the canonical form: elements equal as XML hash equal.
std::uint64_t xml_hash(const XmlElement& element, UnorderedChildren unordered = nullptr);

}  // namespace vantorel
