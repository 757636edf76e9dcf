// Names are matched as Word writes them ("w:author", "Relationship"), not
// by namespace. A valid part that binds one of those namespaces to another
// prefix, or makes it the default namespace, would hide its names from
// every step and from the final check, so such a part is refused.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/text.h"
#include "sanitize/steps.h"

namespace vantorel {
namespace {

// Pairs a namespace with the one prefix accepted for it. Several namespaces may share a prefix, as
// the transitional and strict forms of the same vocabulary do.
struct Binding {
    std::string_view uri;
    std::string_view prefix;  // the one the sanitizer reads; empty: no prefix
};

// A step that matches names under a further prefix needs that prefix's namespaces here; otherwise
// a part that binds them differently would pass the check and hide those names.
constexpr std::array<Binding, 12> kWordBindings = {{
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    {"http://schemas.microsoft.com/office/word/2012/wordml", "w15"},
    {"http://schemas.microsoft.com/office/word/2016/wordml/cid", "w16cid"},
    {"http://schemas.microsoft.com/office/word/2018/wordml/cex", "w16cex"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
}};

constexpr std::array<Binding, 1> kRelationshipBindings = {{
    {"http://schemas.openxmlformats.org/package/2006/relationships", ""},
}};

// Both views point into the attributes of the tree being checked, so the tree must not change
// during the walk.
struct Declaration {
    std::string_view prefix;  // empty: the default namespace
    std::string_view uri;
};

// Gives "w" for "w:author" and an empty view for "Relationship".
std::string_view prefix_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// The namespace bound to the prefix where the scope ends; none when unbound.
std::optional<std::string_view> resolve(const std::vector<Declaration>& scope, std::string_view prefix) {
    // Searches from the newest declaration back, so an inner one hides an outer one with the same
    // prefix.
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->prefix == prefix) return it->uri;
    return std::nullopt;
}

Status check(std::span<const Binding> bindings, std::string_view part_name, std::string_view uri,
             std::string_view prefix) {
    // Fails only when a listed namespace is used under a prefix other than its own; namespaces
    // outside the table pass. With the main Word namespace bound to "x", the name "x:p" is
    // refused.
    for (const Binding& binding : bindings) {
        if (binding.uri != uri || binding.prefix == prefix) continue;
        const std::string found = prefix.empty() ? std::string("without a prefix (as the default namespace)")
                                                 : fmt::format("with the prefix {}", quoted_text(prefix));
        const std::string expected = binding.prefix.empty()
                                         ? std::string("only without a prefix")
                                         : fmt::format("only with the prefix {}", quoted_text(binding.prefix));
        return fail(
            fmt::format("{} writes names of the namespace {} {}; the sanitizer recognises them {}, as Word "
                        "writes them, so it cannot clean this document",
                        part_name, uri, found, expected));
    }
    return {};
}

// Judges the names in use, not the declarations, so an unwanted binding that no element or
// attribute uses does no harm. The walk keeps its own stack, on which each element appears twice:
// once to be checked and once to end its scope.
Status check_tree(const XmlElement& root, std::string_view part_name, std::span<const Binding> bindings) {
    struct Frame {
        const XmlElement* element;
        // Read only from leaving frames; frames that enter an element carry 0 here.
        std::size_t scope_size;  // the scope before the element's own declarations
        bool leaving;
    };
    std::vector<Declaration> scope;
    std::vector<Frame> pending{{&root, 0, false}};
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        // Drops what the element declared. If the scope held 2 entries before it and it added 1,
        // its children saw 3 and its siblings see 2 again.
        if (frame.leaving) {
            scope.resize(frame.scope_size);
            continue;
        }
        const XmlElement& element = *frame.element;
        const std::size_t before = scope.size();
        // Declarations are gathered before any name is resolved, because they also apply to the
        // element that carries them and to its attributes, whatever their order.
        for (const XmlAttribute& attribute : element.attributes) {
            const std::string_view name = attribute.name;
            if (name == "xmlns")
                scope.push_back({{}, attribute.value});
            else if (name.starts_with("xmlns:"))
                scope.push_back({name.substr(6), attribute.value});
        }
        const std::string_view element_prefix = prefix_of(element.name);
        // An unbound prefix resolves to nothing and is passed over.
        if (auto uri = resolve(scope, element_prefix))
            if (auto s = check(bindings, part_name, *uri, element_prefix); !s) return s;
        for (const XmlAttribute& attribute : element.attributes) {
            const std::string_view prefix = prefix_of(attribute.name);
            // Unprefixed attributes are in no namespace.
            if (prefix.empty() || prefix == "xmlns" || prefix == "xml") continue;
            if (auto uri = resolve(scope, prefix))
                if (auto s = check(bindings, part_name, *uri, prefix); !s) return s;
        }
        // Pushed before the children, so it comes off the stack only after all of them are done
        // and their scope stays in place until then.
        pending.push_back({&element, before, true});
        // Pushed in reverse so that they are visited in document order, which makes the reported
        // failure the first one in the part.
        for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
            if (const XmlElement* e = it->as_element()) pending.push_back({e, 0, false});
    }
    return {};
}

}  // namespace

// Has to run on a part before its names are matched; clean_part calls it before its first edit.
Status require_word_prefixes(const XmlElement& root, std::string_view part_name) {
    return check_tree(root, part_name, kWordBindings);
}

// scan_links calls this before it looks for relationships by their unprefixed name.
Status require_relationship_prefixes(const XmlElement& root, std::string_view part_name) {
    return check_tree(root, part_name, kRelationshipBindings);
}

}  // namespace vantorel
