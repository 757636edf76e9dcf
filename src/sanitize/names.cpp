// Names are matched as Word writes them ("w:author", "Relationship"). A
// valid part may bind those namespaces to other prefixes (converters write
// "ns0:") or make one the default namespace; its names are read here under
// the prefixes the sanitizer matches, and a part that was cleaned gets its
// own prefixes back, so that every other byte stays as the part wrote it.

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/text.h"
#include "sanitize/steps.h"

namespace vantorel {
namespace {

struct Binding {
    std::string_view uri;
    std::string_view prefix;  // the one the sanitizer reads; empty: no prefix
};

constexpr std::array<Binding, 16> kWordBindings = {{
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
    {"urn:schemas-microsoft-com:vml", "v"},
    {"urn:schemas-microsoft-com:office:office", "o"},
    {"http://schemas.microsoft.com/office/webextensions/webextension/2010/11", "we"},
    {"http://schemas.microsoft.com/office/word/2018/wordml", "w16"},
}};

constexpr std::array<Binding, 1> kRelationshipBindings = {{
    {"http://schemas.openxmlformats.org/package/2006/relationships", ""},
}};

struct Declaration {
    std::string prefix;  // empty: the default namespace
    std::string uri;
};

std::string_view prefix_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view local_of(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string with_prefix(std::string_view prefix, std::string_view name) {
    return prefix.empty() ? std::string(local_of(name)) : fmt::format("{}:{}", prefix, local_of(name));
}

// The namespace bound to the prefix where the scope ends; none when unbound.
const std::string* resolve(const std::vector<Declaration>& scope, std::string_view prefix) {
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->prefix == prefix) return &it->uri;
    return nullptr;
}

std::string prefix_list(const std::set<std::string>& prefixes) {
    std::string out;
    for (const std::string& prefix : prefixes) {
        if (!out.empty()) out += " and ";
        out += prefix.empty() ? std::string("none (the default namespace)") : quoted_text(prefix);
    }
    return out;
}

}  // namespace

NamedPart read_names(XmlElement root, std::string_view part_name, NameSet set) {
    const std::span<const Binding> bindings = set == NameSet::Word ? std::span<const Binding>(kWordBindings)
                                                                   : std::span<const Binding>(kRelationshipBindings);
    // Relationship attributes are never qualified; Word's attributes are.
    const bool attributes = set == NameSet::Word;
    NamedPart out;
    // Per namespace read: the prefixes the part writes its names with.
    std::map<std::string_view, std::set<std::string>> written;
    std::map<std::string_view, std::string_view> uri_of;  // canonical prefix -> a namespace it stands for
    std::set<std::string> other_prefixes;                 // of names left as they are

    struct Frame {
        XmlElement* element;
        std::size_t scope_size;
        bool leaving;
    };
    std::vector<Declaration> scope;
    std::vector<Frame> pending{{&root, 0, false}};
    const auto rename = [&](std::string& name, bool attribute) {
        const std::string_view prefix = prefix_of(name);
        if (attribute && (prefix.empty() || prefix == "xmlns" || prefix == "xml")) return;
        const std::string* uri = resolve(scope, prefix);
        const auto binding = uri == nullptr ? bindings.end()
                                            : std::find_if(bindings.begin(), bindings.end(),
                                                           [&](const Binding& b) { return b.uri == *uri; });
        if (binding == bindings.end()) {
            other_prefixes.emplace(prefix);
            return;
        }
        written[binding->prefix].emplace(prefix);
        uri_of.emplace(binding->prefix, binding->uri);
        if (binding->prefix == prefix) return;
        name = with_prefix(binding->prefix, name);
        out.renamed = true;
    };
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        if (frame.leaving) {
            scope.resize(frame.scope_size);
            continue;
        }
        XmlElement& element = *frame.element;
        const std::size_t before = scope.size();
        for (const XmlAttribute& attribute : element.attributes) {
            if (attribute.name == "xmlns")
                scope.push_back({{}, attribute.value});
            else if (attribute.name.starts_with("xmlns:"))
                scope.push_back({attribute.name.substr(6), attribute.value});
        }
        rename(element.name, false);
        if (attributes)
            for (XmlAttribute& attribute : element.attributes) rename(attribute.name, true);
        pending.push_back({&element, before, true});
        for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
            if (XmlElement* e = it->as_element()) pending.push_back({e, 0, false});
    }

    // The way back: each renamed namespace must have been written with one
    // prefix only, declared on the root (where new elements may land), and
    // the canonical prefix must mean nothing else in the part.
    for (const auto& [canonical, prefixes] : written) {
        if (prefixes.size() == 1 && *prefixes.begin() == canonical) continue;
        const std::string& own = *prefixes.begin();
        const std::string declaration = own.empty() ? std::string("xmlns") : "xmlns:" + own;
        const bool declared_on_root = attr(root, declaration) == uri_of[canonical];
        if (prefixes.size() == 1 && declared_on_root && !other_prefixes.contains(std::string(canonical))) {
            out.restore.emplace_back(std::string(canonical), own);
            continue;
        }
        if (out.problem.empty())
            out.problem = fmt::format(
                "{} writes names of the namespace {} with the prefix(es) {}; the sanitizer cannot write the cleaned "
                "part back with them, so it cannot clean this document",
                part_name, uri_of[canonical], prefix_list(prefixes));
    }
    out.root = std::move(root);
    return out;
}

Status restore_names(XmlElement& root, const NamedPart& named) {
    if (!named.problem.empty()) return fail(named.problem);
    if (named.restore.empty()) return {};
    const auto own_prefix = [&](std::string_view name) -> const std::string* {
        const std::string_view prefix = prefix_of(name);
        for (const auto& [canonical, own] : named.restore)
            if (canonical == prefix) return &own;
        return nullptr;
    };
    Status status;
    walk_elements(root, [&](XmlElement& element) {
        if (const std::string* own = own_prefix(element.name)) element.name = with_prefix(*own, element.name);
        for (XmlAttribute& attribute : element.attributes) {
            if (prefix_of(attribute.name).empty()) continue;
            const std::string* own = own_prefix(attribute.name);
            if (!own) continue;
            // An attribute cannot be in the default namespace.
            if (own->empty()) {
                if (status)
                    status = fail(
                        fmt::format("the sanitizer cannot write the attribute {} without a prefix", attribute.name));
                continue;
            }
            attribute.name = with_prefix(*own, attribute.name);
        }
    });
    return status;
}

Result<NamedPart> read_named_part(const Package& package, std::string_view part_name, NameSet set) {
    auto root = read_xml_part(package, part_name);
    if (!root) return fail(std::move(root.error()));
    return read_names(std::move(*root), part_name, set);
}

}  // namespace vantorel
