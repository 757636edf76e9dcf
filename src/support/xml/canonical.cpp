#include "support/xml/canonical.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "support/base/siphash.h"
#include "support/base/text_rules.h"
#include "support/xml/namespaces.h"
#include "support/xml/walk.h"

namespace vantorel {

bool word_property_element(std::string_view canonical_name) {
    static constexpr std::string_view names[] = {"w:rPr",  "w:pPr",  "w:tblPr", "w:tblPrEx",
                                                 "w:tcPr", "w:trPr", "w:sectPr"};
    return std::ranges::find(names, canonical_name) != std::end(names);
}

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
    if (!frames_.empty() && frames_.back().unordered) child_starts_.push_back(out_.size());
    frames_.push_back(Frame{bindings_.size(), child_starts_.size(), false});
    for (const XmlAttribute& a : element.attributes) {
        if (!is_declaration(a.name)) continue;
        const std::string_view prefix = a.name.size() == 5 ? std::string_view() : std::string_view(a.name).substr(6);
        bindings_.emplace_back(prefix, a.value);
    }
    out_ += '<';
    const std::size_t name_start = out_.size();
    name(element.name, false);
    if (unordered_) frames_.back().unordered = unordered_(std::string_view(out_).substr(name_start));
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
    const Frame frame = frames_.back();
    if (frame.unordered && child_starts_.size() - frame.first_child > 1) {
        // The children's forms, each up to the next one's start, sorted.
        const std::size_t from = child_starts_[frame.first_child];
        std::vector<std::string> forms;
        for (std::size_t i = frame.first_child; i < child_starts_.size(); ++i) {
            const std::size_t end = i + 1 < child_starts_.size() ? child_starts_[i + 1] : out_.size();
            forms.emplace_back(out_.substr(child_starts_[i], end - child_starts_[i]));
        }
        std::sort(forms.begin(), forms.end());
        out_.resize(from);
        for (const std::string& form : forms) out_ += form;
    }
    child_starts_.resize(frame.first_child);
    out_ += "</>";
    bindings_.resize(frame.bindings);
    frames_.pop_back();
}

void canonical_xml_form(const XmlElement& element, std::string& out, UnorderedChildren unordered) {
    CanonicalWriter writer(out, unordered);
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

bool xml_equal(const XmlElement& a, const XmlElement& b, UnorderedChildren unordered) {
    if (a == b) return true;
    std::string form_a;
    std::string form_b;
    canonical_xml_form(a, form_a, unordered);
    canonical_xml_form(b, form_b, unordered);
    return form_a == form_b;
}

std::uint64_t xml_hash(const XmlElement& element, UnorderedChildren unordered) {
    std::string form;
    canonical_xml_form(element, form, unordered);
    SipHash13 hasher(0, 0);
    hasher.update(form);
    return hasher.finish();
}

}  // namespace vantorel
