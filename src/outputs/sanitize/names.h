#pragma once
// Element and attribute names read by the namespace they stand for, not by
// the prefixes a part happens to declare.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/package/package.h"
#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// The namespace declarations in scope at an element, outermost first.
struct NamespaceDeclaration {
    std::string_view prefix;  // empty: the default namespace
    std::string_view uri;
};
using NamespaceScope = std::vector<NamespaceDeclaration>;

// The namespace the prefix stands for where the scope ends; none when unbound.
std::optional<std::string_view> namespace_of(const NamespaceScope& scope, std::string_view prefix);

// Calls the visitor on every element in document order with the
// declarations in scope there, its own included. The scope looks into the
// declarations themselves: the visitor may rename the element and its other
// attributes, but must not add or remove attributes or children.
void walk_in_scope(XmlElement& root, const std::function<void(XmlElement&, const NamespaceScope&)>& visitor);

// The prefix of a qualified name; empty when it has none.
std::string_view prefix_of(std::string_view name);

enum class NameSet { Word, Relationships };

// A part's tree with the names of the namespaces the sanitizer reads written
// under the prefixes it matches ("w:author"; no prefix for relationships),
// whatever prefixes the part itself declares for them; names of other
// namespaces that the part writes with one of those prefixes are set aside
// (they match nothing) until the tree is written back.
struct NamedPart {
    XmlElement root;
    NameSet set = NameSet::Word;
    // Each prefix read, with the namespace it stands for in this part.
    std::vector<std::pair<std::string, std::string>> namespaces{};
    // Why the cleaned tree cannot be written back (two namespaces read as
    // one); empty when it can.
    std::string problem{};
};

NamedPart read_names(XmlElement root, std::string_view part_name, NameSet set);
// Gives a tree read by read_names prefixes of its own back, or fails where a
// name would lose its namespace.
Status restore_names(XmlElement& root, const NamedPart& named);
// read_xml_part, then read_names.
Result<NamedPart> read_named_part(const Package& package, std::string_view part_name, NameSet set);

}  // namespace vantorel
