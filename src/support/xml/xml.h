#pragma once
// The one XML tree through which every part is read, edited and written.
// Names are qualified names exactly as written (no namespace resolution);
// attribute order and white-space text are kept. Every operation over the
// tree (copy, destruction, comparison, writing, searching) is iterative, so
// arbitrarily deep documents cannot overflow the stack.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "support/base/result.h"

namespace vantorel {

struct XmlNode;

struct XmlAttribute {
    std::string name;   // qualified, as written ("w:val", "xmlns:w")
    std::string value;  // references already decoded
    bool operator==(const XmlAttribute&) const = default;
};

struct XmlElement {
    std::string name;                      // qualified, as written ("w:p")
    std::vector<XmlAttribute> attributes;  // source (or insertion) order
    std::vector<XmlNode> children;

    // Constructors are defined below XmlNode, which must be complete first.
    XmlElement();
    explicit XmlElement(std::string element_name);
    // Deep copy, destruction and comparison walk the tree without recursion.
    XmlElement(const XmlElement& other);
    XmlElement(XmlElement&& other) noexcept;
    XmlElement& operator=(const XmlElement& other);
    XmlElement& operator=(XmlElement&& other) noexcept;
    ~XmlElement();

    // Same name, same attributes pairwise in order, children equal by nodes_equal.
    bool operator==(const XmlElement& other) const;

private:
    void release_children() noexcept;
};

// One node of the tree: an element or a text (references already decoded).
struct XmlNode {
    std::variant<XmlElement, std::string> value;

    XmlNode() = default;
    XmlNode(XmlElement element) : value(std::move(element)) {}
    XmlNode(std::string text) : value(std::in_place_type<std::string>, std::move(text)) {}

    bool is_element() const { return value.index() == 0; }
    bool is_text() const { return value.index() == 1; }
    // Only valid when the node holds that kind.
    XmlElement& element() { return *std::get_if<XmlElement>(&value); }
    const XmlElement& element() const { return *std::get_if<XmlElement>(&value); }
    std::string& text() { return *std::get_if<std::string>(&value); }
    const std::string& text() const { return *std::get_if<std::string>(&value); }
    // The element, or null for a text node.
    XmlElement* as_element() { return std::get_if<XmlElement>(&value); }
    const XmlElement* as_element() const { return std::get_if<XmlElement>(&value); }
    // The text, or null for an element node.
    std::string* as_text() { return std::get_if<std::string>(&value); }
    const std::string* as_text() const { return std::get_if<std::string>(&value); }

    bool operator==(const XmlNode& other) const;
};

inline XmlElement::XmlElement() = default;
inline XmlElement::XmlElement(std::string element_name) : name(std::move(element_name)) {}
inline XmlElement::XmlElement(XmlElement&& other) noexcept = default;
// Most elements have no children: only those with some take the walk.
inline XmlElement::~XmlElement() {
    if (!children.empty()) release_children();
}

// (old prefix, new prefix) pairs for map_prefix; the first matching pair wins.
using PrefixMap = std::vector<std::pair<std::string, std::string>>;

// ---- Reading and writing ----

// The root element of an XML document. Errors: "malformed XML" (cause: the
// reader's error), "malformed XML attribute", "malformed attribute value",
// "unknown XML entity reference &{};", "unbalanced XML end tag",
// "XML document has more than one root element", "unterminated XML element",
// "empty XML document", "XML document has more than {limit} elements",
// "XML element has more than {} attributes".
Result<XmlElement> parse_xml(std::string_view text);

// The elements a document read from a file may hold: far above what real
// parts hold, so that a small hostile part cannot make a tree that costs
// gigabytes. The body of a 1,000-page contract holds a few hundred thousand
// elements; each costs a few hundred bytes once parsed and read into a model.
inline constexpr std::size_t xml_element_limit = 1'000'000;

// The same with a budget of elements of the caller's choosing.
Result<XmlElement> parse_xml(std::string_view text, std::size_t element_limit);

// parse_xml, but the child nodes of the root's first child element named
// `element` (a document's w:body, say) are not kept: each is handed to
// `take`, which may change it, as soon as it is complete, in document
// order, and that element is left without children. A document's body is
// then never held whole. When parsing fails, the nodes handed out so far
// belong to a document that does not parse.
Result<XmlElement> parse_xml_streaming(std::string_view text, std::size_t element_limit, std::string_view element,
                                       const std::function<void(XmlNode&)>& take);

// The root element's name and attributes without its children: the text is
// read up to the end of the root's start tag. Errors: those of parse_xml on
// the text up to there ("empty XML document" when it holds no element).
Result<XmlElement> parse_xml_root(std::string_view text);

// Appends the XML form of the element, with no white space added.
void write_xml(const XmlElement& element, std::string& out);

// TAB, LF, CR, '"', '&', '<', '>' escaped; apostrophes kept.
void escape_attr_value(std::string_view value, std::string& out);
// CR, '&', '<', '>' escaped.
void escape_text(std::string_view text, std::string& out);

// User text for the parts that exports build as text, fit both for
// character data and for a double-quoted attribute: '&', '<', '>' and '"'
// escaped, apostrophes kept; tab, line feed and carriage return kept as
// they are; every other control character and U+FFFE, U+FFFF dropped,
// since XML 1.0 cannot hold them and the file would not open.
std::string xml_text(std::string_view text);

// Structural equality of two node lists; lists of different lengths are unequal.
bool nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b);

// ---- Element operations (names compared byte-exactly) ----

XmlElement new_element(std::string_view name);

// The value of the first attribute with this name.
std::optional<std::string_view> attr(const XmlElement& element, std::string_view name);

// An on/off switch of WordprocessingML (the w:val of w:b, w:titlePg and the
// like): on when there is no value or the value is exactly "1", "on" or
// "true"; every other value is off.
inline bool switch_value(std::optional<std::string_view> value) {
    return !value || *value == "1" || *value == "on" || *value == "true";
}

// Replaces the first attribute with this name where it stands, else appends.
void set_attr(XmlElement& element, std::string_view name, std::string_view value);
// Removes every attribute with this name.
void remove_attr(XmlElement& element, std::string_view name);
// set_attr, builder form.
XmlElement with_attr(XmlElement element, std::string_view name, std::string_view value);

// The first direct child element with this name, or null.
const XmlElement* child(const XmlElement& element, std::string_view name);
XmlElement* child(XmlElement& element, std::string_view name);
bool has_child(const XmlElement& element, std::string_view name);
// The branch of an mc:AlternateContent that readers take: its first
// mc:Choice, else its first mc:Fallback; null when it has neither.
const XmlElement* chosen_alternative(const XmlElement& alternate);

// The first element with this name in depth-first pre-order, the element itself included.
const XmlElement* find_element(const XmlElement& element, std::string_view name);
XmlElement* find_element(XmlElement& element, std::string_view name);
// Appends every element with this name in depth-first pre-order, the element itself included.
void descendants_named(const XmlElement& element, std::string_view name, std::vector<const XmlElement*>& out);
void descendants_named(XmlElement& element, std::string_view name, std::vector<XmlElement*>& out);

// Calls the visitor on the element and then on every descendant element in
// pre-order. The visitor may change the name and attributes of the element it
// is given.
void walk_elements(XmlElement& element, const std::function<void(XmlElement&)>& visitor);

// Appends the texts of all text nodes below the element in document order.
void text_content(const XmlElement& element, std::string& out);
std::string element_text(const XmlElement& element);
// The text of a text element (w:t, w:delText) as Word and LibreOffice read
// it: without xml:space="preserve" on the element, its leading and trailing
// XML white space (space, tab, CR, LF) is dropped. Appends to `out`.
void shown_text_content(const XmlElement& element, std::string& out);
// The same text as a view: of the element's only child where that is a text
// node (no copy), otherwise of `scratch`, which is filled.
std::string_view shown_text_view(const XmlElement& element, std::string& scratch);
// text_content with every w:t and w:delText inside read as
// shown_text_content reads it. Appends to `out`.
void shown_descendant_text(const XmlElement& element, std::string& out);

void push_child(XmlElement& element, XmlElement child_element);
// Merges into the last child when it is a text node, else adds a text node
// (also for an empty text).
void append_text(XmlElement& element, std::string_view text);
// Always adds a new text node, builder form.
XmlElement with_text(XmlElement element, std::string_view text);

// Renames the prefix of a qualified name (or the declared prefix of an
// "xmlns:p" declaration) by the first matching pair of the map.
void map_prefix(const PrefixMap& map, std::string& name);

}  // namespace vantorel
