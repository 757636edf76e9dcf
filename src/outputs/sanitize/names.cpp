// Names are matched as Word writes them ("w:author", "Relationship"). A
// valid part may bind those namespaces to other prefixes (converters write
// "ns0:"), make one the default namespace, or use one of Word's prefixes
// for a namespace of its own; its names are read here under the prefixes
// the sanitizer matches, names of other namespaces under those prefixes are
// set aside so that nothing matches them, and a part that was cleaned gets
// prefixes back that stand for the same namespaces where each name stands.

#include "outputs/sanitize/names.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "support/base/text_rules.h"
#include "support/xml/walk.h"

namespace vantorel {
namespace {

struct Binding {
    std::string_view uri;
    std::string_view prefix;  // the one the sanitizer reads; empty: no prefix
};

constexpr std::array<Binding, 19> kWordBindings = {{
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.microsoft.com/office/word/2010/wordml", "w14"},
    {"http://schemas.microsoft.com/office/word/2012/wordml", "w15"},
    {"http://schemas.microsoft.com/office/word/2016/wordml/cid", "w16cid"},
    {"http://schemas.microsoft.com/office/word/2018/wordml/cex", "w16cex"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing", "wp14"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "c"},
    {"http://purl.oclc.org/ooxml/drawingml/chart", "c"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"urn:schemas-microsoft-com:vml", "v"},
    {"urn:schemas-microsoft-com:office:office", "o"},
    {"http://schemas.microsoft.com/office/webextensions/webextension/2010/11", "we"},
    {"http://schemas.microsoft.com/office/word/2018/wordml", "w16"},
}};

constexpr std::array<Binding, 1> kRelationshipBindings = {{
    {"http://schemas.openxmlformats.org/package/2006/relationships", ""},
}};

// Leads a name of another namespace written with one of the prefixes read:
// no name the sanitizer matches begins with it, and no XML name can.
constexpr char kSetAside = '\x01';

std::span<const Binding> bindings_of(NameSet set) {
    return set == NameSet::Word ? std::span<const Binding>(kWordBindings)
                                : std::span<const Binding>(kRelationshipBindings);
}

std::string_view local_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string with_prefix(std::string_view prefix, std::string_view name) {
    return prefix.empty() ? std::string(local_of(name)) : fmt::format("{}:{}", prefix, local_of(name));
}

bool is_read_prefix(std::span<const Binding> bindings, std::string_view prefix) {
    return std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.prefix == prefix; });
}

bool skipped_attribute(std::string_view name) {
    const std::string_view prefix = prefix_of(name);
    return prefix.empty() || prefix == "xmlns" || prefix == "xml" || name == "xmlns";
}

}  // namespace

std::optional<std::string_view> namespace_of(const NamespaceScope& scope, std::string_view prefix) {
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->prefix == prefix) return it->uri;
    return std::nullopt;
}

void walk_in_scope(XmlElement& root, const std::function<void(XmlElement&, const NamespaceScope&)>& visitor) {
    NamespaceScope scope;
    std::vector<std::size_t> before;  // the scope's size outside each element gone into
    walk(
        root,
        [&](XmlElement& element) {
            before.push_back(scope.size());
            for (const XmlAttribute& attribute : element.attributes) {
                if (attribute.name == "xmlns")
                    scope.push_back({{}, attribute.value});
                else if (attribute.name.starts_with("xmlns:"))
                    scope.push_back({std::string_view(attribute.name).substr(6), attribute.value});
            }
            visitor(element, scope);
            return WalkStep::Into;
        },
        [&](XmlElement&) {
            scope.resize(before.back());
            before.pop_back();
        });
}

std::string_view prefix_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

NamedPart read_names(XmlElement root, std::string_view part_name, NameSet set) {
    const std::span<const Binding> bindings = bindings_of(set);
    // Relationship attributes are never qualified; Word's attributes are.
    const bool attributes = set == NameSet::Word;
    NamedPart out;
    out.set = set;
    const auto rename = [&](std::string& name, const NamespaceScope& scope) {
        const std::string_view prefix = prefix_of(name);
        // A prefix bound nowhere is read as written.
        const std::optional<std::string_view> uri = namespace_of(scope, prefix);
        if (!uri) return;
        const auto binding =
            std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.uri == *uri; });
        if (binding == bindings.end()) {
            if (!is_read_prefix(bindings, prefix)) return;
            name.insert(name.begin(), kSetAside);
            return;
        }
        const auto known = std::find_if(out.namespaces.begin(), out.namespaces.end(),
                                        [&](const auto& entry) { return entry.first == binding->prefix; });
        if (known == out.namespaces.end())
            out.namespaces.emplace_back(std::string(binding->prefix), std::string(*uri));
        else if (known->second != *uri && out.problem.empty())
            out.problem = fmt::format(
                "{} writes names of both {} and {}, which the sanitizer reads as one, so it cannot clean this "
                "document",
                part_name, known->second, *uri);
        if (binding->prefix != prefix) name = with_prefix(binding->prefix, name);
    };
    walk_in_scope(root, [&](XmlElement& element, const NamespaceScope& scope) {
        rename(element.name, scope);
        if (!attributes) return;
        for (XmlAttribute& attribute : element.attributes)
            if (!skipped_attribute(attribute.name)) rename(attribute.name, scope);
    });
    out.root = std::move(root);
    return out;
}

Status restore_names(XmlElement& root, const NamedPart& named) {
    if (!named.problem.empty()) return fail(named.problem);
    const bool attributes = named.set == NameSet::Word;
    Status status;
    // A name read under a prefix of the sanitizer's gets a prefix that
    // stands for its namespace where it stands: that prefix itself when it
    // does, else the innermost other one that does. When the prefix means
    // another namespace there and none stands for its own, it would be lost.
    const auto restore = [&](std::string& name, bool attribute, const NamespaceScope& scope) {
        if (!name.empty() && name.front() == kSetAside) {
            name.erase(name.begin());
            return;
        }
        const std::string_view prefix = prefix_of(name);
        const auto known = std::find_if(named.namespaces.begin(), named.namespaces.end(),
                                        [&](const auto& entry) { return entry.first == prefix; });
        if (known == named.namespaces.end()) return;
        const std::string_view uri = known->second;
        if (namespace_of(scope, prefix) == uri && !(attribute && prefix.empty())) return;
        for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
            if (it->uri != uri || (attribute && it->prefix.empty())) continue;
            // Shadowed by an inner declaration of the same prefix.
            if (namespace_of(scope, it->prefix) != uri) continue;
            name = with_prefix(it->prefix, name);
            return;
        }
        if (status)
            status = fail(fmt::format("the sanitizer cannot write {} back: no prefix stands for its namespace {} there",
                                      name, uri));
    };
    walk_in_scope(root, [&](XmlElement& element, const NamespaceScope& scope) {
        restore(element.name, false, scope);
        if (!attributes) return;
        for (XmlAttribute& attribute : element.attributes)
            if (!skipped_attribute(attribute.name)) restore(attribute.name, true, scope);
    });
    return status;
}

Result<NamedPart> read_named_part(const Package& package, std::string_view part_name, NameSet set) {
    VANTOREL_ASSIGN_OR_RETURN(auto root, read_xml_part_as_written(package, part_name));
    return read_names(std::move(root), part_name, set);
}

}  // namespace vantorel
