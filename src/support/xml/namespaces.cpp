/*
 * Rewrites an XML tree in place so that names bound to known namespaces carry their usual
 * prefixes, and turns UTF-16 parts into UTF-8. The renaming is one walk: entering an element takes
 * its declarations into a Scope, then its name, attributes and prefix lists are rewritten against
 * that Scope, and leaving it drops them again. Scope looks bindings up by the prefix as declared,
 * because names further down still carry it. A Scope can begin with the declarations of a root
 * that is not part of the tree, taken in once and shared by many walks. The UTF-16 conversion
 * stands apart and uses none of this.
 */
#include "support/xml/namespaces.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/base/utf8.h"
#include "support/xml/walk.h"

namespace vantorel {

namespace {

struct UsualNamespace {
    std::string_view prefix;
    std::string_view uri;
};

// The namespaces whose elements the program looks for by name, with the
// prefixes Word writes for them.
constexpr std::array<UsualNamespace, 29> kUsual{{
    {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"a", "http://schemas.openxmlformats.org/drawingml/2006/main"},
    {"pic", "http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {"c", "http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {"mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"v", "urn:schemas-microsoft-com:vml"},
    {"o", "urn:schemas-microsoft-com:office:office"},
    {"w10", "urn:schemas-microsoft-com:office:word"},
    {"w14", "http://schemas.microsoft.com/office/word/2010/wordml"},
    {"w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
    {"wp14", "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"},
    {"wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
    {"wpg", "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"},
    {"wpc", "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"},
    {"wpi", "http://schemas.microsoft.com/office/word/2010/wordprocessingInk"},
    {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
    {"w16se", "http://schemas.microsoft.com/office/word/2015/wordml/symex"},
    {"w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
    // Pictures' extensions, which a drawing's content compares by.
    {"a14", "http://schemas.microsoft.com/office/drawing/2010/main"},
    {"asvg", "http://schemas.microsoft.com/office/drawing/2016/SVG/main"},
    {"dcterms", "http://purl.org/dc/terms/"},
    {"p", "http://schemas.openxmlformats.org/presentationml/2006/main"},
    {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"", "http://schemas.openxmlformats.org/package/2006/relationships"},
    {"", "http://schemas.openxmlformats.org/package/2006/content-types"},
}};

// The prefix a declaration attribute declares ("" for "xmlns"), or none
// when the attribute declares nothing.
std::optional<std::string_view> declared_prefix(std::string_view attribute) {
    // The empty prefix and no prefix are different answers: "xmlns" declares the default
    // namespace, while a name such as "xmlnsfoo" declares nothing.
    if (attribute == "xmlns") return std::string_view();
    if (attribute.starts_with("xmlns:")) return attribute.substr(6);
    return std::nullopt;
}

}  // namespace

// The scope of namespace declarations in force during a walk; named
// outside this file too, as what an InheritedNamespaces holds.
namespace prefix_scope {

// The strings are copies, not views: rename_element rewrites the attributes they come from while
// the binding is still needed for the elements below.
struct Binding {
    std::string prefix;   // as declared
    std::string renamed;  // the prefix it is written with from now on
    std::string uri;
};

// A stack of bindings with one frame per open element. Each close must match an earlier open,
// innermost first. A binding whose prefix and renamed are equal keeps its name, and renamed_
// counts the others, so zero means that no name in scope can change.
class Scope {
public:
    // The binding in force for a prefix, innermost first; null when none.
    const Binding* find(std::string_view prefix) const {
        for (std::size_t i = bindings_.size(); i-- > 0;)
            if (bindings_[i].prefix == prefix) return &bindings_[i];
        return nullptr;
    }
    std::size_t renamed_count() const { return renamed_; }

    // Takes the element's declarations into scope, each under its usual
    // prefix where that is free.
    void open(const XmlElement& element) {
        // Pushed before the early return, so that an element without declarations still has a
        // frame for close to pop.
        frames_.push_back(bindings_.size());
        if (!declares(element)) return;
        // Two passes: all of the element's declarations are in bindings_ before the first is
        // judged, so that one can clash with another written after it.
        const std::size_t first = bindings_.size();
        for (const XmlAttribute& a : element.attributes)
            if (auto prefix = declared_prefix(a.name); prefix && *prefix != "xml")
                bindings_.push_back(Binding{std::string(*prefix), std::string(*prefix), a.value});
        for (std::size_t i = first; i < bindings_.size(); ++i) {
            Binding& b = bindings_[i];
            const std::optional<std::string_view> usual = usual_prefix(b.uri);
            // A namespace outside the table, or one already under its usual prefix, keeps the name
            // it was declared with.
            if (!usual || *usual == b.prefix) continue;
            // Free when no binding in force writes that prefix for another
            // namespace, this element's own declarations included.
            bool free = true;
            // Goes from the innermost binding outwards and lets the first one that uses the wanted
            // prefix decide, since it hides those further out. For this element's own declarations
            // the prefix as declared counts too, even if that binding has been renamed.
            for (std::size_t j = bindings_.size(); j-- > 0;) {
                if (j == i) continue;
                if (bindings_[j].renamed == *usual || (j >= first && bindings_[j].prefix == *usual)) {
                    // The same namespace under the wanted prefix is no clash. With x and w both
                    // declared for the main namespace, x becomes w. With w declared for some other
                    // namespace on the same element, x stays x.
                    free = bindings_[j].uri == b.uri;
                    break;
                }
            }
            if (!free) continue;
            b.renamed = std::string(*usual);
            ++renamed_;
        }
    }
    void close() {
        const std::size_t size = frames_.back();
        frames_.pop_back();
        // Must come before the resize, which discards the bindings this count is taken from.
        for (std::size_t i = size; i < bindings_.size(); ++i)
            if (bindings_[i].renamed != bindings_[i].prefix) --renamed_;
        bindings_.resize(size);
    }

private:
    // A quick test that spares most of open's work on an element without declarations. It may let
    // through a name that only begins with "xmlns"; declared_prefix then filters that out.
    static bool declares(const XmlElement& element) {
        for (const XmlAttribute& a : element.attributes)
            if (a.name.starts_with("xmlns")) return true;
        return false;
    }

    std::vector<Binding> bindings_;
    std::vector<std::size_t> frames_;
    std::size_t renamed_ = 0;
};

}  // namespace prefix_scope

namespace {

using prefix_scope::Binding;
using prefix_scope::Scope;

// The name with its prefix renamed as the scope says; false when it stays.
bool rename(const Scope& scope, std::string& name, bool attribute) {
    const auto [prefix, local] = split_qualified_name(name);
    if (attribute && prefix.empty()) return false;  // unprefixed attributes are in no namespace
    if (prefix == "xml" || prefix == "xmlns") return false;
    const Binding* binding = scope.find(prefix);
    if (!binding || binding->renamed == binding->prefix) return false;
    // Built as a separate string because local is a view into name, which the next line
    // overwrites. An empty usual prefix gives the bare local name, without a colon.
    std::string renamed = binding->renamed.empty() ? std::string(local) : binding->renamed + ":" + std::string(local);
    name = std::move(renamed);
    return true;
}

// Markup-compatibility attributes whose values list prefixes.
bool lists_prefixes(std::string_view element, std::string_view attribute) {
    // Both names are compared as already renamed, so callers must rename the element and the
    // attribute first.
    if (attribute == "Requires") return element == "mc:Choice";
    return attribute == "mc:Ignorable" || attribute == "mc:ProcessContent" || attribute == "mc:PreserveElements" ||
           attribute == "mc:PreserveAttributes" || attribute == "mc:MustUnderstand";
}

// Cuts the value at single spaces and writes each one back, so that runs of spaces and a trailing
// space survive. The value is replaced only when some token was renamed.
bool rename_listed(const Scope& scope, std::string& value) {
    std::string out;
    bool changed = false;
    std::size_t pos = 0;
    while (pos <= value.size()) {
        std::size_t end = value.find(' ', pos);
        if (end == std::string::npos) end = value.size();
        std::string token = value.substr(pos, end - pos);
        if (!token.empty()) {
            // A bare prefix, or a qualified name ("w14:*").
            std::string name = token.find(':') == std::string::npos ? token + ":" : token;
            if (rename(scope, name, true)) {
                if (token.find(':') == std::string::npos) name.pop_back();
                token = std::move(name);
                changed = true;
            }
        }
        out += token;
        if (end < value.size()) out += ' ';
        pos = end + 1;
    }
    if (changed) value = std::move(out);
    return changed;
}

// The scope must already hold the element's own declarations, since they apply to its own name as
// well. The flag is only ever set, never cleared, so one flag serves a whole walk.
void rename_element(const Scope& scope, XmlElement& element, bool& changed) {
    changed |= rename(scope, element.name, false);
    bool declarations_renamed = false;
    for (XmlAttribute& a : element.attributes) {
        if (auto prefix = declared_prefix(a.name)) {
            const Binding* binding = scope.find(*prefix);
            if (binding && binding->renamed != binding->prefix) {
                // The declaration follows the names that use it: if x is now written w, "xmlns:x"
                // becomes "xmlns:w" and its value stays.
                a.name = binding->renamed.empty() ? std::string("xmlns") : "xmlns:" + binding->renamed;
                declarations_renamed = true;
            }
            continue;
        }
        changed |= rename(scope, a.name, true);
        // Comes after both renames, so that a compatibility attribute is recognised even if its
        // namespace was declared under another prefix than mc.
        if (lists_prefixes(element.name, a.name)) changed |= rename_listed(scope, a.value);
    }
    if (!declarations_renamed) return;
    changed = true;
    // Two declarations of one element that now say the same are one.
    std::vector<XmlAttribute> kept;
    kept.reserve(element.attributes.size());
    // Comparing names is enough: Scope::open gives two declarations of one element the same prefix
    // only when their namespaces are equal, so dropping the later one loses nothing.
    for (XmlAttribute& a : element.attributes) {
        bool twice = false;
        for (const XmlAttribute& k : kept) twice |= k.name == a.name;
        if (!twice) kept.push_back(std::move(a));
    }
    element.attributes = std::move(kept);
}

}  // namespace

// Splits at the first colon: "a:b:c" gives "a" and "b:c". Both parts are views into the argument
// and are valid only as long as its text is.
std::pair<std::string_view, std::string_view> split_qualified_name(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {std::string_view(), name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

// Compares the whole URI exactly. The view returned points into the constant table, so it outlives
// the argument.
std::optional<std::string_view> usual_prefix(std::string_view namespace_uri) {
    for (const UsualNamespace& n : kUsual)
        if (n.uri == namespace_uri) return n.prefix;
    return std::nullopt;
}

std::optional<std::string_view> usual_namespace(std::string_view prefix) {
    if (prefix.empty()) return std::nullopt;  // the default namespace is whatever a part declares
    for (const UsualNamespace& n : kUsual)
        if (n.prefix == prefix) return n.uri;
    return std::nullopt;
}

// Either test can tell: the main namespace declared as "xmlns" fails the first, because its usual
// prefix is "w"; "xmlns:w" with an unknown URI passes the first and fails the second. An unknown
// default namespace counts as usual.
bool has_unusual_prefixes(const XmlElement& element) {
    for (const XmlAttribute& a : element.attributes) {
        const std::optional<std::string_view> prefix = declared_prefix(a.name);
        if (!prefix || *prefix == "xml") continue;
        const std::optional<std::string_view> usual = usual_prefix(a.value);
        if (usual && *usual != *prefix) return true;
        const std::optional<std::string_view> uri = usual_namespace(*prefix);
        if (uri && *uri != a.value) return true;
    }
    return false;
}

namespace {

bool rename_in_scope(XmlElement& element, Scope& scope) {
    bool changed = false;
    walk(
        element,
        [&](XmlElement& e) {
            scope.open(e);
            // Runs after open, so that the count includes this element's declarations. With
            // nothing renamed in scope the element is not touched at all.
            if (scope.renamed_count() != 0) rename_element(scope, e, changed);
            // The walk calls its leave step only for elements it went into; any other answer here
            // would leave a frame in the scope that no close removes.
            return WalkStep::Into;
        },
        [&](XmlElement&) { scope.close(); });
    return changed;
}

}  // namespace

bool use_usual_prefixes(XmlElement& element, const XmlElement* inherited) {
    Scope scope;
    // This frame is never closed; it lies beneath the walk's frames and goes away with the local
    // scope.
    if (inherited) scope.open(*inherited);
    return rename_in_scope(element, scope);
}

struct InheritedNamespaces::State {
    Scope scope;
};

InheritedNamespaces::InheritedNamespaces(const XmlElement& root) : state_(std::make_unique<State>()) {
    state_->scope.open(root);
}

// Defaulted here and not in the header, because unique_ptr needs the complete State to delete it.
InheritedNamespaces::~InheritedNamespaces() = default;

bool InheritedNamespaces::renames() const { return state_->scope.renamed_count() != 0; }

// The walk changes the shared scope while it runs, so two calls with the same InheritedNamespaces
// must not overlap.
bool use_usual_prefixes(XmlElement& element, InheritedNamespaces& inherited) {
    // The walk closes every element it opens: the root's declarations are
    // all that stay in scope from one subtree to the next.
    return rename_in_scope(element, inherited.state_->scope);
}

Result<std::optional<std::string>> utf16_part_as_utf8(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool little = false;
    std::size_t start = 0;
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        little = true;
        start = 2;
    } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        start = 2;
    } else if (bytes.size() >= 4 && byte(0) == '<' && byte(1) == 0 && byte(2) == '?' && byte(3) == 0) {
        // Without a mark the text starts at byte 0, as these bytes belong to the declaration
        // itself. The big-endian case below needs no statement, since its values are the defaults.
        little = true;
    } else if (bytes.size() >= 4 && byte(0) == 0 && byte(1) == '<' && byte(2) == 0 && byte(3) == '?') {
    } else {
        return std::optional<std::string>();
    }
    // An even length is what lets unit read byte i + 1 without a check. Positions in errors count
    // from the start of the input, the mark included.
    if ((bytes.size() - start) % 2 != 0) return fail(fmt::format("invalid UTF-16 at byte {}", bytes.size() - 1));
    const auto unit = [&](std::size_t i) -> std::uint16_t {
        return little ? static_cast<std::uint16_t>(byte(i) | (byte(i + 1) << 8))
                      : static_cast<std::uint16_t>((byte(i) << 8) | byte(i + 1));
    };
    std::string out;
    out.reserve((bytes.size() - start) / 2);
    for (std::size_t i = start; i < bytes.size(); i += 2) {
        const std::uint16_t u = unit(i);
        char32_t c = u;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The low half takes bytes i + 2 and i + 3, so a high surrogate in the last unit has
            // no partner to read.
            if (i + 3 >= bytes.size()) return fail(fmt::format("invalid UTF-16 at byte {}", i));
            const std::uint16_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return fail(fmt::format("invalid UTF-16 at byte {}", i));
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return fail(fmt::format("invalid UTF-16 at byte {}", i));
        }
        append_utf8(out, c);
    }
    // A part holding just a byte-order mark gives an empty string here, which is not the same as
    // the empty optional for bytes that are not UTF-16.
    return std::optional<std::string>(std::move(out));
}

}  // namespace vantorel
