#include "xml/canonical.h"

#include <algorithm>
#include <utility>

#include "base/siphash.h"
#include "base/text.h"
#include "xml/namespaces.h"
#include "xml/walk.h"

namespace vantorel {

std::string_view CanonicalWriter::namespace_of(std::string_view prefix, bool& found) const {
    for (std::size_t i = bindings_.size(); i-- > 0;)
        if (bindings_[i].first == prefix) {
            found = true;
            return bindings_[i].second;
        }
    // A prefix declared above the element compared (at the part's root, as
    // Word declares them) stands for its usual namespace: the part's
    // reader has given every namespace of the table its usual prefix.
    if (const std::optional<std::string_view> uri = usual_namespace(prefix)) {
        found = true;
        return *uri;
    }
    found = false;
    return {};
}

void CanonicalWriter::name(std::string_view qualified, bool attribute) {
    const auto [prefix, local] = split_qualified_name(qualified);
    if (prefix == "xml" || (attribute && prefix.empty())) {
        out_ += qualified;
        return;
    }
    bool found = false;
    const std::string_view uri = namespace_of(prefix, found);
    if (!found) {
        out_ += qualified;  // an undeclared prefix (or no namespace) as written
        return;
    }
    if (const std::optional<std::string_view> usual = usual_prefix(uri); usual && !usual->empty()) {
        out_ += *usual;
        out_ += ':';
    } else if (!uri.empty()) {
        out_ += '{';
        out_ += uri;
        out_ += '}';
    }
    out_ += local;
}

void CanonicalWriter::open(const XmlElement& element) {
    open(element, [](const XmlElement&, const XmlAttribute& a) { return std::optional<std::string_view>(a.value); });
}

void CanonicalWriter::open_with(const XmlElement& element, std::span<CanonicalAttribute> attributes) {
    frames_.push_back(bindings_.size());
    for (const XmlAttribute& a : element.attributes) {
        if (!is_declaration(a.name)) continue;
        const std::string_view prefix = a.name.size() == 5 ? std::string_view() : std::string_view(a.name).substr(6);
        bindings_.emplace_back(prefix, a.value);
    }
    out_ += '<';
    name(element.name, false);
    if (attributes.size() <= 1) {
        for (const CanonicalAttribute& a : attributes) {
            out_ += ' ';
            name(a.attribute->name, true);
            out_ += '=';
            out_ += a.value;
        }
        out_ += '>';
        return;
    }
    // Written by their canonical names, so that the order they came in makes
    // no difference.
    std::vector<std::pair<std::string, std::string_view>> named;
    named.reserve(attributes.size());
    for (const CanonicalAttribute& a : attributes) {
        const std::size_t start = out_.size();
        name(a.attribute->name, true);
        named.emplace_back(out_.substr(start), a.value);
        out_.resize(start);
    }
    std::sort(named.begin(), named.end());
    for (const auto& [n, value] : named) {
        out_ += ' ';
        out_ += n;
        out_ += '=';
        out_ += value;
    }
    out_ += '>';
}

void CanonicalWriter::close() {
    out_ += "</>";
    bindings_.resize(frames_.back());
    frames_.pop_back();
}

void canonical_xml_form(const XmlElement& element, std::string& out) {
    CanonicalWriter writer(out);
    walk(
        element,
        [&](const XmlElement& e) {
            writer.open(e);
            return WalkStep::Into;
        },
        [&](const XmlElement&) { writer.close(); },
        [&](const std::string& text, const XmlElement& parent) {
            const bool between_elements = std::any_of(parent.children.begin(), parent.children.end(),
                                                      [](const XmlNode& node) { return node.is_element(); });
            if (!between_elements || !is_blank_text(text)) writer.text(text);
        });
}

bool xml_equal(const XmlElement& a, const XmlElement& b) {
    if (a == b) return true;
    std::string form_a;
    std::string form_b;
    canonical_xml_form(a, form_a);
    canonical_xml_form(b, form_b);
    return form_a == form_b;
}

std::uint64_t xml_hash(const XmlElement& element) {
    std::string form;
    canonical_xml_form(element, form);
    SipHash13 hasher(0, 0);
    hasher.update(form);
    return hasher.finish();
}

}  // namespace vantorel
