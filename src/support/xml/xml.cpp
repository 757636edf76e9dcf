#include "support/xml/xml.h"

#include "support/base/utf8.h"
#include "support/xml/walk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>

namespace vantorel {

namespace {

// Budgets of one parsed document besides its elements (xml_element_limit).
// Depth needs none: every walk of the tree is iterative, and the model takes
// what nests too deep whole.
// Real elements carry a few dozen attributes at most (namespace
// declarations on a root).
constexpr std::size_t kXmlAttributeLimit = 4096;

}  // namespace

// ---------------------------------------------------------------------------
// Tree special members: all iterative, so depth costs heap, never stack.

void XmlElement::release_children() noexcept {
    // Shallow subtrees are released by plain recursion, which is fastest; past
    // a fixed depth the rest of the subtree is released iteratively.
    constexpr unsigned k_recursion_limit = 64;
    static thread_local unsigned depth = 0;
    if (depth < k_recursion_limit) {
        ++depth;
        children.clear();
        --depth;
        return;
    }
    // Detach whole child lists onto a work list; each node is then destroyed
    // only after its own children were taken away, so no destructor recurses.
    std::vector<std::vector<XmlNode>> pending;
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        std::vector<XmlNode> list = std::move(pending.back());
        pending.pop_back();
        for (XmlNode& node : list) {
            if (XmlElement* e = node.as_element(); e && !e->children.empty()) {
                pending.push_back(std::move(e->children));
                e->children.clear();
            }
        }
    }
}

XmlElement::XmlElement(const XmlElement& other) : name(other.name), attributes(other.attributes) {
    if (other.children.empty()) return;
    struct Frame {
        const XmlElement* source;
        XmlElement* target;
    };
    // The work list is only filled (and so only allocated) by grandchildren.
    std::vector<Frame> work;
    Frame frame{&other, this};
    for (;;) {
        const auto& from = frame.source->children;
        auto& to = frame.target->children;
        // Reserved up front: pointers into `to` stay valid while queued.
        to.reserve(from.size());
        for (const XmlNode& node : from) {
            if (const XmlElement* e = node.as_element()) {
                XmlElement shallow;
                shallow.name = e->name;
                shallow.attributes = e->attributes;
                to.emplace_back(std::move(shallow));
                if (!e->children.empty()) work.push_back({e, &to.back().element()});
            } else {
                to.emplace_back(node.text());
            }
        }
        if (work.empty()) break;
        frame = work.back();
        work.pop_back();
    }
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        XmlElement copy(other);
        *this = std::move(copy);
    }
    return *this;
}

XmlElement& XmlElement::operator=(XmlElement&& other) noexcept {
    if (this != &other) {
        // `other` may live inside this element's own subtree: take it out
        // first, then release the old contents.
        XmlElement taken(std::move(other));
        std::swap(name, taken.name);
        std::swap(attributes, taken.attributes);
        std::swap(children, taken.children);
    }
    return *this;
}

bool XmlElement::operator==(const XmlElement& other) const {
    if (name != other.name || attributes != other.attributes) return false;
    return children.size() == other.children.size() && nodes_equal(children, other.children);
}

bool XmlNode::operator==(const XmlNode& other) const {
    return nodes_equal(std::span<const XmlNode>(this, 1), std::span<const XmlNode>(&other, 1));
}

bool nodes_equal(std::span<const XmlNode> a, std::span<const XmlNode> b) {
    // Two lists of one size still to compare.
    struct Lists {
        const XmlNode* left;
        const XmlNode* right;
        std::size_t size;
    };
    // The lists still to compare are kept in place (uninitialised) up to a
    // depth that run and paragraph properties stay within, and only past it
    // on the heap, which most comparisons then never ask: about a sixth fewer
    // instructions (bench/NOTES.md, "Node lists compared without the heap").
    constexpr std::size_t k_in_place = 16;
    Lists in_place[k_in_place];
    std::size_t in_place_size = 0;
    std::vector<Lists> more;
    if (a.size() != b.size()) return false;
    Lists lists{a.data(), b.data(), a.size()};
    for (;;) {
        for (std::size_t i = 0; i < lists.size; ++i) {
            const XmlElement* le = lists.left[i].as_element();
            const XmlElement* re = lists.right[i].as_element();
            if (!le || !re) {
                if (le || re) return false;
                if (lists.left[i].text() != lists.right[i].text()) return false;
                continue;
            }
            if (le->name != re->name || le->attributes != re->attributes) return false;
            if (le->children.size() != re->children.size()) return false;
            if (le->children.empty()) continue;
            const Lists below{le->children.data(), re->children.data(), le->children.size()};
            if (in_place_size < k_in_place)
                in_place[in_place_size++] = below;
            else
                more.push_back(below);
        }
        if (!more.empty()) {
            lists = more.back();
            more.pop_back();
        } else if (in_place_size > 0) {
            lists = in_place[--in_place_size];
        } else {
            return true;
        }
    }
}

// ---------------------------------------------------------------------------
// Element operations

XmlElement new_element(std::string_view name) { return XmlElement(std::string(name)); }

std::optional<std::string_view> attr(const XmlElement& element, std::string_view name) {
    for (const XmlAttribute& a : element.attributes)
        if (a.name == name) return std::string_view(a.value);
    return std::nullopt;
}

void set_attr(XmlElement& element, std::string_view name, std::string_view value) {
    for (XmlAttribute& a : element.attributes) {
        if (a.name == name) {
            a.value.assign(value);
            return;
        }
    }
    element.attributes.push_back({std::string(name), std::string(value)});
}

void remove_attr(XmlElement& element, std::string_view name) {
    std::erase_if(element.attributes, [&](const XmlAttribute& a) { return a.name == name; });
}

XmlElement with_attr(XmlElement element, std::string_view name, std::string_view value) {
    set_attr(element, name, value);
    return element;
}

const XmlElement* child(const XmlElement& element, std::string_view name) {
    for (const XmlNode& node : element.children)
        if (const XmlElement* e = node.as_element(); e && e->name == name) return e;
    return nullptr;
}

XmlElement* child(XmlElement& element, std::string_view name) {
    return const_cast<XmlElement*>(child(static_cast<const XmlElement&>(element), name));
}

bool has_child(const XmlElement& element, std::string_view name) { return child(element, name) != nullptr; }

const XmlElement* chosen_alternative(const XmlElement& alternate) {
    if (const XmlElement* choice = child(alternate, "mc:Choice")) return choice;
    return child(alternate, "mc:Fallback");
}

const XmlElement* find_element(const XmlElement& element, std::string_view name) {
    const XmlElement* found = nullptr;
    walk(element, [&](const XmlElement& e) {
        if (e.name != name) return WalkStep::Into;
        found = &e;
        return WalkStep::Stop;
    });
    return found;
}

XmlElement* find_element(XmlElement& element, std::string_view name) {
    return const_cast<XmlElement*>(find_element(static_cast<const XmlElement&>(element), name));
}

void descendants_named(const XmlElement& element, std::string_view name, std::vector<const XmlElement*>& out) {
    walk(element, [&](const XmlElement& e) {
        if (e.name == name) out.push_back(&e);
        return WalkStep::Into;
    });
}

void descendants_named(XmlElement& element, std::string_view name, std::vector<XmlElement*>& out) {
    walk(element, [&](XmlElement& e) {
        if (e.name == name) out.push_back(&e);
        return WalkStep::Into;
    });
}

void walk_elements(XmlElement& element, const std::function<void(XmlElement&)>& visitor) {
    walk(element, [&](XmlElement& e) {
        visitor(e);
        return WalkStep::Into;
    });
}

namespace {

// Appends the text below element in document order, without recursion. An
// element for which own_text(element, out) returns true has written its own
// text and is not walked into.
template <class OwnText>
void append_text_below(const XmlElement& element, std::string& out, OwnText own_text) {
    walk(
        element,
        [&](const XmlElement& e) { return &e == &element || !own_text(e, out) ? WalkStep::Into : WalkStep::Skip; },
        walk_nothing, [&](const std::string& text, const XmlElement&) { out += text; });
}

}  // namespace

void text_content(const XmlElement& element, std::string& out) {
    append_text_below(element, out, [](const XmlElement&, std::string&) { return false; });
}

namespace {

// Without xml:space="preserve" Word drops a text element's leading and
// trailing XML white space (space, tab, CR, LF).
std::string_view shown_edges(const XmlElement& element, std::string_view text) {
    if (attr(element, "xml:space") == "preserve") return text;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    return text;
}

}  // namespace

void shown_text_content(const XmlElement& element, std::string& out) {
    const std::size_t start = out.size();
    text_content(element, out);
    const std::string_view whole = std::string_view(out).substr(start);
    const std::string_view shown = shown_edges(element, whole);
    if (shown.size() == whole.size()) return;
    const std::size_t begin = start + static_cast<std::size_t>(shown.data() - whole.data());
    out.erase(begin + shown.size());
    out.erase(start, begin - start);
}

std::string_view shown_text_view(const XmlElement& element, std::string& scratch) {
    if (element.children.size() == 1) {
        if (const std::string* text = element.children.front().as_text()) return shown_edges(element, *text);
    }
    scratch.clear();
    shown_text_content(element, scratch);
    return scratch;
}

void shown_descendant_text(const XmlElement& element, std::string& out) {
    const auto is_text_element = [](const XmlElement& e) { return e.name == "w:t" || e.name == "w:delText"; };
    if (is_text_element(element)) {
        shown_text_content(element, out);
        return;
    }
    append_text_below(element, out, [&](const XmlElement& e, std::string& text) {
        if (!is_text_element(e)) return false;
        shown_text_content(e, text);
        return true;
    });
}

std::string element_text(const XmlElement& element) {
    std::string out;
    text_content(element, out);
    return out;
}

void push_child(XmlElement& element, XmlElement child_element) {
    element.children.emplace_back(std::move(child_element));
}

void append_text(XmlElement& element, std::string_view text) {
    if (!element.children.empty()) {
        if (std::string* last = element.children.back().as_text()) {
            last->append(text);
            return;
        }
    }
    element.children.emplace_back(std::string(text));
}

XmlElement with_text(XmlElement element, std::string_view text) {
    element.children.emplace_back(std::string(text));
    return element;
}

void map_prefix(const PrefixMap& map, std::string& name) {
    std::size_t colon = name.find(':');
    if (colon == std::string::npos) return;
    std::string_view before(name.data(), colon);
    bool declaration = before == "xmlns";
    std::string_view looked_up = declaration ? std::string_view(name).substr(colon + 1) : before;
    for (const auto& [from, to] : map) {
        if (from != looked_up) continue;
        if (declaration)
            name = "xmlns:" + to;
        else
            name = to + name.substr(colon);
        return;
    }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Escape tables: nullptr means the byte is written as it is.
struct EscapeTable {
    std::array<const char*, 256> replacement{};
};

// Characters XML does not allow are left out of what is written: a part
// holding one opens nowhere. The C0 controls are dropped by the tables;
// U+FFFE and U+FFFF (EF BF BE, EF BF BF) are looked at from their lead byte.
constexpr const char* kDropped = "";
constexpr const char* kLeadOfNonCharacter = "\xEF";

constexpr void drop_controls(EscapeTable& t) {
    for (int c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') t.replacement[static_cast<std::size_t>(c)] = kDropped;
    t.replacement[0xEF] = kLeadOfNonCharacter;
}

constexpr EscapeTable make_attr_table() {
    EscapeTable t;
    drop_controls(t);
    t.replacement['\t'] = "&#x9;";
    t.replacement['\n'] = "&#xA;";
    t.replacement['\r'] = "&#xD;";
    t.replacement['"'] = "&quot;";
    t.replacement['&'] = "&amp;";
    t.replacement['<'] = "&lt;";
    t.replacement['>'] = "&gt;";
    return t;
}

constexpr EscapeTable make_text_table() {
    EscapeTable t;
    drop_controls(t);
    t.replacement['\r'] = "&#xD;";
    t.replacement['&'] = "&amp;";
    t.replacement['<'] = "&lt;";
    t.replacement['>'] = "&gt;";
    return t;
}

constexpr EscapeTable attr_table = make_attr_table();
constexpr EscapeTable text_table = make_text_table();

// Hands put(begin, end) each stretch of `in` that stays as it is and each
// replacement, in order; a non-character (U+FFFE, U+FFFF) is left out.
template <class Put>
void escape_pieces(const EscapeTable& table, std::string_view in, Put&& put) {
    const char* p = in.data();
    const char* end = p + in.size();
    const char* run = p;
    for (; p != end; ++p) {
        const char* r = table.replacement[static_cast<unsigned char>(*p)];
        if (!r) continue;
        if (r == kLeadOfNonCharacter) {
            if (end - p < 3 || static_cast<unsigned char>(p[1]) != 0xBF ||
                (static_cast<unsigned char>(p[2]) != 0xBE && static_cast<unsigned char>(p[2]) != 0xBF))
                continue;
            put(run, p);
            p += 2;
            run = p + 1;
            continue;
        }
        put(run, p);
        put(r, r + std::char_traits<char>::length(r));
        run = p + 1;
    }
    put(run, end);
}

void escape_with(const EscapeTable& table, std::string_view in, std::string& out) {
    escape_pieces(table, in, [&out](const char* begin, const char* end) { out.append(begin, end); });
}

}  // namespace

void escape_attr_value(std::string_view value, std::string& out) { escape_with(attr_table, value, out); }

void escape_text(std::string_view text, std::string& out) { escape_with(text_table, text, out); }

std::string xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = utf8_next(text, pos);
        const std::string_view bytes = text.substr(pos, c.length);
        pos += c.length;
        switch (c.code_point) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\t':
        case '\n':
        case '\r': out += bytes; continue;
        default: break;
        }
        if (c.code_point < 0x20 || c.code_point == 0xFFFE || c.code_point == 0xFFFF) continue;
        // A byte that is not UTF-8 is written as U+FFFD: the part must stay UTF-8 to open.
        if (c.code_point == kReplacementCharacter) {
            append_utf8(out, kReplacementCharacter);
            continue;
        }
        out += bytes;
    }
    return out;
}

namespace {

// The most bytes one input byte can take when escaped ("&quot;").
constexpr std::size_t kMostEscaped = 6;

// The most room taken ahead for one piece: a longer text or tag is appended
// as it is escaped, so that it never asks for six times its size at once.
constexpr std::size_t kMostRoom = 1024 * 1024;

// Writes `in` escaped at `to`, which has room for kMostEscaped bytes per
// byte of it, as escape_with appends it; gives the end of what it wrote.
char* escape_into(const EscapeTable& table, std::string_view in, char* to) {
    escape_pieces(table, in, [&to](const char* begin, const char* end) {
        std::memcpy(to, begin, static_cast<std::size_t>(end - begin));
        to += end - begin;
    });
    return to;
}

// The end of `out` as room written through a cursor: each piece asks for
// the most it can take, and the string grows only when that is more than is
// left (rather than a check and a size per append).
class WriteCursor {
public:
    explicit WriteCursor(std::string& out) : out_(out), at_(out.size()) {}
    ~WriteCursor() { out_.resize(at_); }
    WriteCursor(const WriteCursor&) = delete;
    WriteCursor& operator=(const WriteCursor&) = delete;

    // Room for `bytes` more at the cursor, taken a stretch ahead (the string
    // grows its capacity by doubling).
    char* room(std::size_t bytes) {
        constexpr std::size_t kAhead = 64 * 1024;
        if (out_.size() - at_ < bytes) out_.resize(at_ + std::max(bytes, kAhead));
        return out_.data() + at_;
    }
    void advance_to(const char* end) { at_ = static_cast<std::size_t>(end - out_.data()); }
    // The string cut to what is written, for a piece appended to it directly;
    // the cursor goes on from its end.
    std::string& appended() {
        out_.resize(at_);
        return out_;
    }
    void after_appended() { at_ = out_.size(); }

private:
    std::string& out_;
    std::size_t at_;
};

char* put(char* to, std::string_view bytes) {
    std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
}

}  // namespace

// Written through a cursor rather than by appends, the next sibling asked
// for ahead: about 0.5× the time of bench_xml's BM_write_xml (bench/NOTES.md,
// "Tags written through a cursor").
void write_xml(const XmlElement& element, std::string& out) {
    struct Frame {
        const XmlElement* element;
        std::size_t next;
    };
    std::vector<Frame> stack;
    WriteCursor cursor(out);
    auto open = [&](const XmlElement& e) {
        std::size_t most = e.name.size() + 3;
        for (const XmlAttribute& a : e.attributes) most += a.name.size() + 4 + a.value.size() * kMostEscaped;
        if (most > kMostRoom) {
            std::string& to = cursor.appended();
            to += '<';
            to += e.name;
            for (const XmlAttribute& a : e.attributes) {
                to += ' ';
                to += a.name;
                to += "=\"";
                escape_attr_value(a.value, to);
                to += '"';
            }
            to += e.children.empty() ? "/>" : ">";
            cursor.after_appended();
            return !e.children.empty();
        }
        char* to = cursor.room(most);
        *to++ = '<';
        to = put(to, e.name);
        for (const XmlAttribute& a : e.attributes) {
            *to++ = ' ';
            to = put(to, a.name);
            *to++ = '=';
            *to++ = '"';
            to = escape_into(attr_table, a.value, to);
            *to++ = '"';
        }
        const bool empty = e.children.empty();
        if (empty) *to++ = '/';
        *to++ = '>';
        cursor.advance_to(to);
        return !empty;
    };
    if (!open(element)) return;
    stack.push_back({&element, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& kids = top.element->children;
        if (top.next == kids.size()) {
            const std::string& name = top.element->name;
            char* to = cursor.room(name.size() + 3);
            *to++ = '<';
            *to++ = '/';
            to = put(to, name);
            *to++ = '>';
            cursor.advance_to(to);
            stack.pop_back();
            continue;
        }
        const XmlNode& node = kids[top.next++];
        // The next sibling's attributes and children are separate blocks,
        // asked for from memory while this node is written.
        if (top.next < kids.size())
            if (const XmlElement* after = kids[top.next].as_element()) {
                __builtin_prefetch(after->attributes.data());
                __builtin_prefetch(after->children.data());
            }
        if (const XmlElement* e = node.as_element()) {
            if (open(*e)) stack.push_back({e, 0});
        } else {
            const std::string& text = node.text();
            if (text.size() * kMostEscaped > kMostRoom) {
                escape_text(text, cursor.appended());
                cursor.after_appended();
            } else {
                cursor.advance_to(escape_into(text_table, text, cursor.room(text.size() * kMostEscaped)));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Pull reader

namespace {

enum class EventKind {
    start_tag,
    end_tag,
    empty_tag,
    text,
    cdata,
    reference,
    comment,
    declaration,
    processing_instruction,
    doctype,
    end_of_input,
};

struct Event {
    EventKind kind = EventKind::end_of_input;
    std::string_view name;  // tag name, or the reference between '&' and ';'
    std::string_view body;  // attribute region of a tag, or the characters of text and CDATA
};

// Byte classes for the scanners.
enum : std::uint8_t {
    k_space = 1,        // XML white space
    k_name_stop = 2,    // ends a tag or attribute name
    k_bad_in_name = 4,  // cannot appear in a name
    k_ref_stop = 8,     // ends the name of a reference
};

constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> t{};
    for (char c : {' ', '\t', '\n', '\r'}) t[static_cast<unsigned char>(c)] |= k_space | k_name_stop | k_ref_stop;
    for (char c : {'/', '>', '=', '<', '"', '\'', '&'}) t[static_cast<unsigned char>(c)] |= k_name_stop;
    for (char c : {'<', '"', '\'', '&', '='}) t[static_cast<unsigned char>(c)] |= k_bad_in_name;
    for (char c : {';', '<', '&'}) t[static_cast<unsigned char>(c)] |= k_ref_stop;
    return t;
}

constexpr std::array<std::uint8_t, 256> byte_class = make_classes();

inline bool has_class(char c, std::uint8_t cls) { return (byte_class[static_cast<unsigned char>(c)] & cls) != 0; }

class PullReader {
public:
    explicit PullReader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
        if (text.size() >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    }

    // Fills `event`; false on a syntax error (see error()).
    bool next(Event& event) {
        if (p_ == end_) {
            event.kind = EventKind::end_of_input;
            return true;
        }
        if (*p_ == '<') return markup(event);
        if (*p_ == '&') return reference(event);
        const char* stop = static_cast<const char*>(std::memchr(p_, '<', static_cast<std::size_t>(end_ - p_)));
        if (!stop) stop = end_;
        const char* amp = static_cast<const char*>(std::memchr(p_, '&', static_cast<std::size_t>(stop - p_)));
        if (amp) stop = amp;
        event.kind = EventKind::text;
        event.body = std::string_view(p_, static_cast<std::size_t>(stop - p_));
        p_ = stop;
        return true;
    }

    // Splits the attribute region of a tag into (name, raw value) pairs,
    // refusing duplicates. `emit(name, raw_value)` is called for each and
    // returns false to stop the split.
    template <typename Emit>
    bool split_attributes(std::string_view region, Emit&& emit) {
        const char* p = region.data();
        const char* end = p + region.size();
        names_.clear();
        // A fresh set, not clear(): clearing costs the bucket count, which one
        // huge tag would leave behind for every later tag.
        if (!seen_.empty()) seen_ = {};
        for (;;) {
            while (p != end && has_class(*p, k_space)) ++p;
            if (p == end) return true;
            const char* name_start = p;
            while (p != end && !has_class(*p, k_name_stop)) ++p;
            if (p == name_start) return fail_at(p, fmt::format("unexpected character '{}' in tag", *p));
            std::string_view name(name_start, static_cast<std::size_t>(p - name_start));
            while (p != end && has_class(*p, k_space)) ++p;
            if (p == end || *p != '=') return fail_at(name_start, fmt::format("attribute {} has no value", name));
            ++p;
            while (p != end && has_class(*p, k_space)) ++p;
            if (p == end || (*p != '"' && *p != '\''))
                return fail_at(name_start, fmt::format("value of attribute {} is not quoted", name));
            char quote = *p++;
            const char* close = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
            if (!close) return fail_at(name_start, fmt::format("missing closing quote in attribute {}", name));
            std::string_view value(p, static_cast<std::size_t>(close - p));
            p = close + 1;
            if (p != end && !has_class(*p, k_space))
                return fail_at(p, fmt::format("missing white space after attribute {}", name));
            if (is_duplicate(name)) return fail_at(name_start, fmt::format("duplicate attribute {}", name));
            if (!emit(name, value)) return true;  // the caller stopped on its own error
        }
    }

    const std::string& error() const { return error_; }
    // How many bytes of the text are read.
    std::size_t position() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    bool fail_at(const char* where, std::string what) {
        std::size_t line = 1;
        const char* line_start = begin_;
        for (const char* q = begin_; q < where; ++q) {
            if (*q == '\n') {
                ++line;
                line_start = q + 1;
            }
        }
        error_ = fmt::format("{} at line {}, column {}", what, line, where - line_start + 1);
        return false;
    }

    bool starts_with(const char* p, std::string_view prefix) const {
        return static_cast<std::size_t>(end_ - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
    }

    const char* find(const char* from, std::string_view needle) const {
        std::string_view hay(from, static_cast<std::size_t>(end_ - from));
        std::size_t at = hay.find(needle);
        return at == std::string_view::npos ? nullptr : from + at;
    }

    bool is_duplicate(std::string_view name) {
        // A short list is searched directly; long ones (hostile input) through a set.
        constexpr std::size_t k_linear = 16;
        if (names_.size() < k_linear) {
            if (std::find(names_.begin(), names_.end(), name) != names_.end()) return true;
            names_.push_back(name);
            if (names_.size() == k_linear) seen_.insert(names_.begin(), names_.end());
            return false;
        }
        return !seen_.insert(name).second;
    }

    bool reference(Event& event) {
        const char* start = p_;
        const char* q = p_ + 1;
        while (q != end_ && !has_class(*q, k_ref_stop)) ++q;
        if (q == end_ || *q != ';' || q == start + 1) return fail_at(start, "'&' does not start a reference");
        event.kind = EventKind::reference;
        event.name = std::string_view(start + 1, static_cast<std::size_t>(q - start - 1));
        p_ = q + 1;
        return true;
    }

    bool markup(Event& event) {
        const char* start = p_;
        if (end_ - p_ < 2) return fail_at(start, "unexpected end of input after '<'");
        char c = p_[1];
        if (c == '/') return end_tag(event);
        if (c == '!') {
            if (starts_with(p_, "<!--")) {
                const char* close = find(p_ + 4, "-->");
                if (!close) return fail_at(start, "unterminated comment");
                event.kind = EventKind::comment;
                event.body = std::string_view(p_ + 4, static_cast<std::size_t>(close - p_ - 4));
                p_ = close + 3;
                return true;
            }
            if (starts_with(p_, "<![CDATA[")) {
                const char* close = find(p_ + 9, "]]>");
                if (!close) return fail_at(start, "unterminated CDATA section");
                event.kind = EventKind::cdata;
                event.body = std::string_view(p_ + 9, static_cast<std::size_t>(close - p_ - 9));
                p_ = close + 3;
                return true;
            }
            if (end_ - p_ >= 9 && std::equal(p_ + 2, p_ + 9, "DOCTYPE",
                                             [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; }))
                return doctype(event);
            return fail_at(start, "unknown markup after '<!'");
        }
        if (c == '?') {
            const char* close = find(p_ + 2, "?>");
            if (!close) return fail_at(start, "unterminated processing instruction");
            std::string_view body(p_ + 2, static_cast<std::size_t>(close - p_ - 2));
            std::size_t target_end = 0;
            while (target_end < body.size() && !has_class(body[target_end], k_space)) ++target_end;
            event.kind =
                body.substr(0, target_end) == "xml" ? EventKind::declaration : EventKind::processing_instruction;
            event.body = body;
            p_ = close + 2;
            return true;
        }
        return start_tag(event);
    }

    bool doctype(Event& event) {
        // Up to the '>' that closes the declaration, skipping quoted literals
        // and an internal subset in brackets.
        const char* start = p_;
        const char* q = p_ + 9;
        int brackets = 0;
        char quote = 0;
        for (; q != end_; ++q) {
            char c = *q;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                if (brackets) --brackets;
            } else if (c == '>' && brackets == 0) {
                break;
            }
        }
        if (q == end_) return fail_at(start, "unterminated document type declaration");
        event.kind = EventKind::doctype;
        event.body = std::string_view(start + 9, static_cast<std::size_t>(q - start - 9));
        p_ = q + 1;
        return true;
    }

    bool end_tag(Event& event) {
        const char* start = p_;
        const char* q = p_ + 2;
        const char* name_start = q;
        while (q != end_ && !has_class(*q, k_name_stop)) ++q;
        if (q == name_start) return fail_at(start, "end tag without a name");
        std::string_view name(name_start, static_cast<std::size_t>(q - name_start));
        while (q != end_ && has_class(*q, k_space)) ++q;
        if (q == end_) return fail_at(start, "unterminated end tag");
        if (*q != '>') return fail_at(q, fmt::format("unexpected character '{}' in end tag", *q));
        if (depth_ == 0) return fail_at(start, fmt::format("end tag </{}> closes no element", name));
        --depth_;
        event.kind = EventKind::end_tag;
        event.name = name;
        p_ = q + 1;
        return true;
    }

    bool start_tag(Event& event) {
        const char* start = p_;
        const char* q = p_ + 1;
        const char* name_start = q;
        while (q != end_ && !has_class(*q, k_name_stop)) ++q;
        if (q == name_start) return fail_at(start, "tag without a name");
        if (q != end_ && has_class(*q, k_bad_in_name))
            return fail_at(q, fmt::format("unexpected character '{}' in tag name", *q));
        std::string_view name(name_start, static_cast<std::size_t>(q - name_start));
        const char* region = q;
        char quote = 0;
        for (; q != end_; ++q) {
            char c = *q;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (q == end_) return fail_at(start, fmt::format("unterminated tag <{}", name));
        const char* region_end = q;
        p_ = q + 1;
        event.name = name;
        if (region_end > region && region_end[-1] == '/') {
            event.kind = EventKind::empty_tag;
            --region_end;
        } else {
            event.kind = EventKind::start_tag;
            ++depth_;
        }
        event.body = std::string_view(region, static_cast<std::size_t>(region_end - region));
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::size_t depth_ = 0;
    std::string error_;
    std::vector<std::string_view> names_;
    std::unordered_set<std::string_view> seen_;
};

// ---------------------------------------------------------------------------
// Reference decoding

// Whether XML 1.0 allows the character in a document: not NUL, not the C0
// controls but TAB, LF and CR, not U+FFFE nor U+FFFF (surrogates are no
// characters at all).
constexpr bool is_xml_char(std::uint32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

enum class Reference { decoded, unknown, forbidden };

// Appends what the reference (the text between '&' and ';') stands for;
// unknown when it is no predefined entity or well-formed character
// reference, forbidden when it names a character XML does not allow.
Reference decode_reference(std::string_view name, std::string& out) {
    if (name.size() >= 2 && name[0] == '#') {
        std::string_view digits = name.substr(1);
        unsigned base = 10;
        if (digits[0] == 'x') {
            base = 16;
            digits.remove_prefix(1);
        }
        if (digits.empty()) return Reference::unknown;
        std::uint32_t value = 0;
        for (char d : digits) {
            unsigned v;
            if (d >= '0' && d <= '9')
                v = static_cast<unsigned>(d - '0');
            else if (base == 16 && d >= 'a' && d <= 'f')
                v = static_cast<unsigned>(d - 'a' + 10);
            else if (base == 16 && d >= 'A' && d <= 'F')
                v = static_cast<unsigned>(d - 'A' + 10);
            else
                return Reference::unknown;
            value = value * base + v;
            if (value > 0x10FFFF) return Reference::unknown;
        }
        if (value >= 0xD800 && value <= 0xDFFF) return Reference::unknown;
        if (!is_xml_char(value)) return Reference::forbidden;
        append_utf8(out, value);
        return Reference::decoded;
    }
    char c;
    if (name == "lt")
        c = '<';
    else if (name == "gt")
        c = '>';
    else if (name == "amp")
        c = '&';
    else if (name == "apos")
        c = '\'';
    else if (name == "quot")
        c = '"';
    else
        return Reference::unknown;
    out += c;
    return Reference::decoded;
}

enum : std::uint8_t { k_value_special = 1 };

constexpr std::array<std::uint8_t, 256> make_value_classes() {
    std::array<std::uint8_t, 256> t{};
    for (char c : {'\t', '\n', '\r', '&'}) t[static_cast<unsigned char>(c)] = k_value_special;
    return t;
}

constexpr std::array<std::uint8_t, 256> value_class = make_value_classes();

// Attribute-value normalization: TAB, LF, CR (and CR LF) become one space;
// references are expanded and what they produce is kept as it is.
bool decode_attribute_value(std::string_view raw, std::string& out, std::string& error) {
    std::size_t i = 0;
    std::size_t run = 0;
    const std::size_t n = raw.size();
    while (i < n) {
        char c = raw[i];
        if (!value_class[static_cast<unsigned char>(c)]) {
            ++i;
            continue;
        }
        out.append(raw.data() + run, i - run);
        if (c == '&') {
            std::size_t semi = raw.find(';', i + 1);
            if (semi == std::string_view::npos) {
                error = "'&' without ';' in attribute value";
                return false;
            }
            std::string_view name = raw.substr(i + 1, semi - i - 1);
            const Reference reference = decode_reference(name, out);
            if (reference == Reference::forbidden) {
                error = fmt::format("character reference &{}; names a character XML does not allow", name);
                return false;
            }
            if (reference == Reference::unknown) {
                error = name.starts_with('#') ? fmt::format("invalid character reference &{};", name)
                                              : fmt::format("unknown entity reference &{};", name);
                return false;
            }
            i = semi + 1;
        } else {
            out += ' ';
            if (c == '\r' && i + 1 < n && raw[i + 1] == '\n') ++i;
            ++i;
        }
        run = i;
    }
    out.append(raw.data() + run, n - run);
    return true;
}

Error caused(std::string message, std::string cause) {
    Error e(std::move(cause));
    return std::move(e).context(std::move(message));
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsing

namespace {

// What one parse keeps beside the tree: the children it hands out as they
// are complete, or the root's start tag alone.
struct ParseMode {
    std::string_view streamed;  // element whose children go to `take`; empty for none
    const std::function<void(XmlNode&)>* take = nullptr;
    bool root_only = false;  // stop after the root's start tag
    // With root_only: set to the length of the text read for the root,
    // whose characters the caller checks (forbidden_character); the text
    // is not checked here.
    std::size_t* read_to = nullptr;
};

// The child and attribute lists of the streamed element's children, kept
// when a child has been handed over rather than freed, for the lists of the
// children parsed after it: a body's blocks repeat their shapes, so most
// lists come back at a capacity just freed. Lists are kept by their exact
// capacity, up to a budget of bytes. A comparison of the large pair runs
// about 2% fewer instructions; of the four-times pair, 31% fewer
// allocations (bench/NOTES.md, "Streamed children's lists reused").
class ListPool {
public:
    // Gives the empty list room for `n`.
    void fill(std::vector<XmlNode>& list, std::size_t n) { fill(children_, list, n); }
    void fill(std::vector<XmlAttribute>& list, std::size_t n) { fill(attributes_, list, n); }

    // Takes the lists of the element's tree; the element is left with none.
    // Below a fixed depth the rest is freed as usual, so that no hostile
    // nesting recurses far.
    void take_back(XmlElement& element, unsigned depth = 0) {
        keep(attributes_, element.attributes);
        if (element.children.empty()) return;
        if (depth < k_depth)
            for (XmlNode& node : element.children)
                if (XmlElement* e = node.as_element()) take_back(*e, depth + 1);
        keep(children_, element.children);
    }

private:
    static constexpr std::size_t k_classes = 32;       // capacities 1 to 32
    static constexpr std::size_t k_budget = 1u << 20;  // bytes of lists kept
    static constexpr unsigned k_depth = 64;
    template <class T>
    using Classes = std::array<std::vector<std::vector<T>>, k_classes>;

    template <class T>
    void fill(Classes<T>& classes, std::vector<T>& list, std::size_t n) {
        if (n - 1 < k_classes) {
            if (std::vector<std::vector<T>>& lists = classes[n - 1]; !lists.empty()) {
                list.swap(lists.back());
                lists.pop_back();
                kept_ -= n * sizeof(T);
                return;
            }
        }
        list.reserve(n);
    }

    template <class T>
    void keep(Classes<T>& classes, std::vector<T>& list) {
        const std::size_t n = list.capacity();
        if (n - 1 >= k_classes || kept_ + n * sizeof(T) > k_budget) return;
        list.clear();
        classes[n - 1].push_back(std::move(list));
        kept_ += n * sizeof(T);
    }

    Classes<XmlNode> children_;
    Classes<XmlAttribute> attributes_;
    std::size_t kept_ = 0;
};

// The first raw character XML does not allow (a C0 control but TAB, LF
// and CR, or U+FFFE, U+FFFF), with its place: such a part is no XML, and
// what is read from it must never reach a part we write.
std::optional<std::string> forbidden_character(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Eight bytes at a time, and only a word that holds a control character or
    // the lead byte of U+FFFE and U+FFFF byte by byte (about a quarter of the
    // instructions of a byte at a time; bench/NOTES.md, "Text checked a word at
    // a time").
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const auto suspect = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        const std::uint64_t below_space = (word - ones * 0x20) & ~word & highs;
        const std::uint64_t lead = word ^ (ones * 0xEF);
        return (below_space | ((lead - ones) & ~lead & highs)) != 0;
    };
    std::size_t i = 0;
    for (;;) {
        while (i + 8 <= n && !suspect(i)) i += 8;
        if (i >= n) return std::nullopt;
        const std::size_t end = std::min(n, i + 8);
        for (; i < end; ++i) {
            const unsigned char c = bytes[i];
            std::uint32_t code;
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                code = c;
            else if (c == 0xEF && i + 2 < n && bytes[i + 1] == 0xBF && (bytes[i + 2] == 0xBE || bytes[i + 2] == 0xBF))
                code = bytes[i + 2] == 0xBE ? 0xFFFE : 0xFFFF;
            else
                continue;
            std::size_t line = 1, line_start = 0;
            for (std::size_t q = 0; q < i; ++q)
                if (bytes[q] == '\n') {
                    ++line;
                    line_start = q + 1;
                }
            return fmt::format("character U+{:04X} is not allowed in XML at line {}, column {}", code, line,
                               i - line_start + 1);
        }
    }
}

Result<XmlElement> parse_document(std::string_view text, std::size_t element_limit, const ParseMode& mode) {
    if (!mode.read_to)
        if (std::optional<std::string> forbidden = forbidden_character(text))
            return fail(caused("malformed XML", std::move(*forbidden)));
    PullReader reader(text);
    // The children of every open element gather at the end of one shared
    // list; when the element closes they move into a child list of exactly
    // their number. One allocation per element, no regrowth, and the stack
    // holds positions rather than pointers (the shared list may move).
    constexpr std::size_t k_top = static_cast<std::size_t>(-1);
    constexpr std::size_t k_none = static_cast<std::size_t>(-1);
    struct Open {
        std::size_t node;         // position in `pending`, or k_top for a top-level element
        std::size_t first_child;  // where its children start in `pending`
    };
    std::vector<XmlNode> pending;
    pending.reserve(256);
    std::vector<Open> stack;
    XmlElement root;
    bool root_done = false;
    XmlElement extra_root;  // a second top-level element, kept only to report it
    XmlElement* top_level = &root;
    std::string value_error;
    bool value_failed = false;
    bool too_many_attributes = false;
    std::size_t elements = 0;
    // The streamed element's place on the stack while it is open; whether it was met.
    std::size_t streamed_level = k_none;
    bool streamed_met = mode.streamed.empty();
    ListPool pool;

    auto open_element = [&](const Open& o) -> XmlElement& {
        return o.node == k_top ? *top_level : pending[o.node].element();
    };
    // The text node that new characters go to, made when the last child is
    // no text.
    auto last_text = [&]() -> std::string& {
        if (pending.size() > stack.back().first_child) {
            if (std::string* t = pending.back().as_text()) return *t;
        }
        return pending.emplace_back(std::string()).text();
    };
    // Whether the open element is the streamed one.
    auto streaming = [&] { return streamed_level != k_none && stack.size() == streamed_level + 1; };
    // Hands out the streamed element's children gathered from `first` on:
    // all are complete once one of its element children is, or it closes.
    auto hand_over = [&](std::size_t first) {
        for (std::size_t i = first; i < pending.size(); ++i) {
            (*mode.take)(pending[i]);
            if (XmlElement* e = pending[i].as_element()) pool.take_back(*e);
        }
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    auto build = [&](XmlElement& e, const Event& event) {
        e.name.assign(event.name);
        // '=' signs bound the number of attributes from above.
        // (Signs inside values count too: the reservation stays within budget.)
        std::size_t bound = static_cast<std::size_t>(std::count(event.body.begin(), event.body.end(), '='));
        if (bound) pool.fill(e.attributes, std::min(bound, kXmlAttributeLimit));
        return reader.split_attributes(event.body, [&](std::string_view name, std::string_view raw) {
            if (e.attributes.size() == kXmlAttributeLimit) {
                too_many_attributes = true;
                return false;
            }
            XmlAttribute& a = e.attributes.emplace_back();
            a.name.assign(name);
            if (decode_attribute_value(raw, a.value, value_error)) return true;
            value_failed = true;
            return false;
        });
    };

    Event event;
    for (;;) {
        if (!reader.next(event)) return fail(caused("malformed XML", reader.error()));
        switch (event.kind) {
        case EventKind::start_tag:
        case EventKind::empty_tag: {
            bool is_start = event.kind == EventKind::start_tag;
            if (++elements > element_limit)
                return fail(fmt::format("XML document has more than {} elements", element_limit));
            std::size_t node = k_top;
            XmlElement* e;
            if (!stack.empty()) {
                node = pending.size();
                e = &pending.emplace_back(XmlElement()).element();
            } else if (!root_done) {
                e = &root;
            } else {
                if (!is_start) return fail("XML document has more than one root element");
                top_level = &extra_root;
                e = &extra_root;
            }
            bool split = build(*e, event);
            if (value_failed) return fail(caused("malformed attribute value", value_error));
            if (too_many_attributes)
                return fail(fmt::format("XML element has more than {} attributes", kXmlAttributeLimit));
            if (!split) return fail(caused("malformed XML attribute", reader.error()));
            if (mode.root_only && stack.empty()) {
                if (mode.read_to) *mode.read_to = reader.position();
                return root;
            }
            // The streamed element is a child of the root, the first of its name.
            const bool streamed = !streamed_met && !root_done && stack.size() == 1 && event.name == mode.streamed;
            if (streamed) streamed_met = true;
            if (is_start) {
                if (streamed) streamed_level = stack.size();
                stack.push_back({node, pending.size()});
            } else if (stack.empty()) {
                root_done = true;
            } else if (streaming()) {
                hand_over(stack.back().first_child);
            }
            break;
        }
        case EventKind::end_tag: {
            if (stack.empty()) return fail("unbalanced XML end tag");
            if (streaming()) {
                // The streamed element closes: its last text goes too.
                hand_over(stack.back().first_child);
                streamed_level = k_none;
            }
            Open o = stack.back();
            stack.pop_back();
            XmlElement& e = open_element(o);
            std::size_t count = pending.size() - o.first_child;
            if (count) {
                auto first = pending.begin() + static_cast<std::ptrdiff_t>(o.first_child);
                pool.fill(e.children, count);
                e.children.insert(e.children.end(), std::make_move_iterator(first),
                                  std::make_move_iterator(pending.end()));
                pending.erase(first, pending.end());
            }
            if (stack.empty()) {
                if (&e != &root) return fail("XML document has more than one root element");
                root_done = true;
            } else if (streaming()) {
                hand_over(stack.back().first_child);
            }
            break;
        }
        case EventKind::text:
        case EventKind::cdata:
            if (!stack.empty()) last_text().append(event.body);
            break;
        case EventKind::reference: {
            Reference decoded;
            if (!stack.empty()) {
                decoded = decode_reference(event.name, last_text());
            } else {
                std::string scratch;
                decoded = decode_reference(event.name, scratch);
            }
            if (decoded == Reference::forbidden)
                return fail(
                    fmt::format("XML character reference &{}; names a character XML does not allow", event.name));
            if (decoded == Reference::unknown)
                return fail(fmt::format("unknown XML entity reference &{};", event.name));
            break;
        }
        case EventKind::comment:
        case EventKind::declaration:
        case EventKind::processing_instruction:
        case EventKind::doctype: break;
        case EventKind::end_of_input:
            if (!stack.empty()) return fail("unterminated XML element");
            if (!root_done) return fail("empty XML document");
            return root;
        }
    }
}

}  // namespace

Result<XmlElement> parse_xml(std::string_view text) { return parse_xml(text, xml_element_limit); }

Result<XmlElement> parse_xml(std::string_view text, std::size_t element_limit) {
    return parse_document(text, element_limit, ParseMode{});
}

Result<XmlElement> parse_xml_streaming(std::string_view text, std::size_t element_limit, std::string_view element,
                                       const std::function<void(XmlNode&)>& take) {
    return parse_document(text, element_limit, ParseMode{element, &take, false});
}

Result<XmlElement> parse_xml_root(std::string_view text) {
    // Only the text up to the root's start tag is checked for characters
    // XML does not allow, unless the root cannot be read: a main part's
    // root is read on its own before the part is parsed whole.
    std::size_t read = 0;
    Result<XmlElement> root = parse_document(text, xml_element_limit, ParseMode{{}, nullptr, true, &read});
    if (std::optional<std::string> forbidden = forbidden_character(root ? text.substr(0, read) : text))
        return fail(caused("malformed XML", std::move(*forbidden)));
    return root;
}

}  // namespace vantorel
