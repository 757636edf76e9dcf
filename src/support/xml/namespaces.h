#pragma once
// What Word reads that the tree's prefix-as-written names would miss: a part
// whose namespaces are bound to other prefixes than the usual ones, and a
// part written in UTF-16. Both are brought to the form every reader of the
// tree expects, once, where a part is read.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/base/result.h"
#include "support/xml/xml.h"

namespace vantorel {

// (prefix, local name) of a qualified name; the prefix is empty without ":".
std::pair<std::string_view, std::string_view> split_qualified_name(std::string_view name);

// The prefix Word writes for a namespace of Office Open XML ("w" for the
// main namespace of WordprocessingML, "" for the relationships and the
// content types, which are written as default namespaces), or none for a
// namespace outside the table.
std::optional<std::string_view> usual_prefix(std::string_view namespace_uri);
// The namespace for which `prefix` is the usual one, or none.
std::optional<std::string_view> usual_namespace(std::string_view prefix);

// True when some namespace of the table is declared under another prefix
// than its usual one (a default namespace included), or a usual prefix is
// declared for another namespace, on this element's own declarations.
bool has_unusual_prefixes(const XmlElement& element);

// Renames, through the whole tree, every element and attribute name whose
// prefix (or default namespace) is bound to a namespace of the table to the
// usual prefix, together with the declarations and the prefixes listed in
// markup-compatibility attributes (mc:Ignorable and the like, Requires).
// A usual prefix already bound in scope to another namespace is left as it
// is. `inherited` gives declarations in force above the element (the start
// tag of the part's root, for a subtree read apart from it). Returns
// whether anything changed; a tree whose prefixes are the usual ones is
// left untouched.
bool use_usual_prefixes(XmlElement& element, const XmlElement* inherited = nullptr);

// The declarations of a root's start tag taken in once, for the many subtrees
// of one part read apart from their root (a body read child by child):
// use_usual_prefixes(subtree, scope) does what use_usual_prefixes(subtree,
// &root) does. Taken in for every child instead, they cost about 6% of the
// instructions (bench/NOTES.md, "Root declarations taken in once").
class InheritedNamespaces {
public:
    explicit InheritedNamespaces(const XmlElement& root);
    InheritedNamespaces(const InheritedNamespaces&) = delete;
    InheritedNamespaces& operator=(const InheritedNamespaces&) = delete;
    ~InheritedNamespaces();

    // Whether the root's declarations give any prefix a name other than
    // its own: where they do not and nothing below declares a namespace,
    // use_usual_prefixes changes nothing.
    bool renames() const;

private:
    struct State;
    friend bool use_usual_prefixes(XmlElement& element, InheritedNamespaces& inherited);
    std::unique_ptr<State> state_;
};
bool use_usual_prefixes(XmlElement& element, InheritedNamespaces& inherited);

// The text of an XML part as UTF-8: none when the bytes are not UTF-16
// (so they are read as they are), else the transcoded text, without its
// byte-order mark. UTF-16 is told by a byte-order mark (FF FE, FE FF) or,
// without one, by a declaration's "<?" in either byte order. Error: "invalid
// UTF-16 at byte {}" for a lone surrogate or an odd length.
Result<std::optional<std::string>> utf16_part_as_utf8(std::string_view bytes);

}  // namespace vantorel
