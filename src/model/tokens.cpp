/*
 * Splits text into word, space and punctuation tokens, and turns XML elements into strings that
 * can be compared as keys. tokenize copies the slices that tokenize_spans finds, and
 * tokenize_spans runs one shared loop either over the raw bytes or over decoded code points. For
 * the keys, run and paragraph properties are first reduced to the children that matter, then
 * canonical_xml appends them to a string in document order. A change to what canonical_xml skips
 * or to either reduction therefore changes which properties compare equal. Some working buffers
 * are thread_local, so they keep their capacity from call to call.
 */
#include "model/tokens.h"

#include <array>
#include <cstddef>

#include "base/siphash.h"
#include "base/utf8.h"
#include "model/tokens_internal.h"

namespace vantorel {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

template <std::size_t N>
constexpr bool in_ranges(char32_t c, const std::array<Range, N>& ranges) {
    // The early exit needs ranges that ascend and do not overlap; an entry out of order would hide
    // characters that it covers.
    for (const Range& r : ranges) {
        if (c < r.first) return false;  // ranges are sorted
        if (c <= r.last) return true;
    }
    return false;
}

// The Unicode White_Space property.
constexpr std::array<Range, 10> kWhiteSpace{{
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
}};

// U+3000 is in this table and also in kWhiteSpace, so callers must test for white space first. The
// underscore falls inside 0x5B to 0x60, which makes foo_bar three tokens.
constexpr std::array<Range, 25> kPunctuation{{
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E},
    {0x00A1, 0x00A5}, {0x00A7, 0x00A7}, {0x00A9, 0x00A9}, {0x00AB, 0x00AB},
    {0x00AE, 0x00AE}, {0x00B0, 0x00B0}, {0x00B6, 0x00B7}, {0x00BB, 0x00BB},
    {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7},
    {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF}, {0x2190, 0x21FF}, {0x2200, 0x22FF},
    {0x3000, 0x303F},
    {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
}};

// These characters become one token each instead of joining into words. Besides Han, the ranges
// take in kana and Hangul.
constexpr std::array<Range, 12> kIdeographic{{
    {0x1100, 0x11FF}, {0x2E80, 0x2FDF}, {0x3040, 0x30FF}, {0x3130, 0x318F},
    {0x31F0, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA960, 0xA97F},
    {0xAC00, 0xD7FF}, {0xF900, 0xFAFF}, {0xFF66, 0xFF9F}, {0x20000, 0x3134F},
}};

// ASCII classes by table; most text is ASCII.
enum : unsigned char { kAsciiWord = 0, kAsciiSpace = 1, kAsciiPunct = 2 };
// Entries start at zero, which is kAsciiWord, so whatever the two tables leave out is a word
// character: letters and digits, but also control characters such as 0x00 and 0x7F.
constexpr std::array<unsigned char, 128> kAsciiClass = [] {
    std::array<unsigned char, 128> table{};
    for (char32_t c = 0; c < 128; ++c) {
        if (in_ranges(c, kWhiteSpace)) table[c] = kAsciiSpace;
        else if (in_ranges(c, kPunctuation)) table[c] = kAsciiPunct;
    }
    return table;
}();

bool is_white_space(char32_t c) {
    if (c < 128) return kAsciiClass[c] == kAsciiSpace;
    // 0x3000 is the last entry of kWhiteSpace; this shortcut has to move if a higher range is
    // added.
    if (c > 0x3000) return false;
    return in_ranges(c, kWhiteSpace);
}
bool is_punctuation(char32_t c) {
    if (c < 128) return kAsciiClass[c] == kAsciiPunct;
    return in_ranges(c, kPunctuation);
}
bool is_ideographic(char32_t c) {
    // 0x1100 is the start of the first range, so Latin, Greek and Cyrillic text skips the table.
    if (c < 0x1100) return false;
    return in_ranges(c, kIdeographic);
}
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// One decoded character and where its bytes start in the input.
struct CodePoint {
    char32_t c;
    std::size_t offset;
};

// Decodes UTF-8; a byte that does not start a well-formed sequence stands for
// itself as U+FFFD, so tokens still slice the input exactly.
void decode_utf8(std::string_view text, std::vector<CodePoint>& out) {
    out.clear();
    // A character takes at least one byte, so the byte count is an upper bound and the vector does
    // not grow inside the loop.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_next(text, i);
        out.push_back({c.code_point, i});
        i += c.length;
    }
}

// True when every character is Unicode White_Space (an empty text counts);
// bytes that are not UTF-8 are not white space.
bool only_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8_char_at(text, i);
        // The zero length has to be caught before i advances, or the loop would stay on the same
        // byte forever.
        if (c.length == 0 || !is_white_space(c.code_point)) return false;
        i += c.length;
    }
    return true;
}

std::string_view local_name(std::string_view name) {
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Lists the attributes that canonical_xml leaves out, so that two elements differing only in them
// get the same string. Most are matched by local name under any prefix, while name is dropped only
// on wp:docPr, because elsewhere it can carry meaning.
bool canonical_skips_attribute(std::string_view element_name, std::string_view attribute_name) {
    std::string_view local = local_name(attribute_name);
    if (local == "id" || local == "anchorId" || local == "paraId" || local == "textId" || local == "editId" ||
        local.starts_with("rsid"))
        return true;
    if (attribute_name == "o:spid") return true;
    return element_name == "wp:docPr" && local == "name";
}

bool keeps_white_space_text(std::string_view element_name) {
    return element_name == "w:t" || element_name == "w:delText" || element_name == "w:instrText" ||
           element_name == "w:delInstrText";
}

}  // namespace

// Whatever is neither space nor punctuation counts as a word character. That includes U+FFFD, so a
// stray byte between two letters stays inside their word.
bool is_word_char(char32_t c) {
    if (c < 128) return kAsciiClass[c] == kAsciiWord;
    return !is_white_space(c) && !is_punctuation(c);
}

XmlNode copy_node(const XmlNode& node) {
    const XmlElement* e = node.as_element();
    if (!e) return node;
    return XmlNode(copy_element(*e));
}

namespace {
// A few levels by plain recursion (run and paragraph properties, markers,
// run children are shallow); anything deeper goes to the tree's own
// iterative copy.
XmlElement copy_bounded(const XmlElement& element, int depth) {
    XmlElement copy(element.name);
    copy.attributes = element.attributes;
    // Reserving the full child count first avoids moving already copied subtrees when the vector
    // grows.
    copy.children.reserve(element.children.size());
    for (const XmlNode& node : element.children) {
        if (const XmlElement* e = node.as_element()) {
            // The root has depth 0, so elements down to depth 4 are copied by this function, and
            // the child elements of a depth 4 element go to the copy constructor. That bounds the
            // recursion here however deep the tree is.
            if (depth < 4) copy.children.emplace_back(copy_bounded(*e, depth + 1));
            else copy.children.emplace_back(*e);
        } else {
            copy.children.emplace_back(node.text());
        }
    }
    return copy;
}
}  // namespace

XmlElement copy_element(const XmlElement& element) { return copy_bounded(element, 0); }

namespace {

// The tokenizer proper over n characters: at(i) is the i-th character and
// offset(i) where its bytes start (offset(n) is the text's size).
template <typename At, typename Offset>
void tokenize_characters(std::string_view text, std::size_t n, At at, Offset offset, std::optional<char32_t> context,
                         std::vector<TokenSpan>& tokens) {
    // Decides whether an apostrophe, comma or full stop belongs to a word. An apostrophe needs
    // word characters on both sides, a comma or full stop needs ASCII digits, so don't and 1,000.5
    // are one token each while a.b is three.
    auto is_joiner = [&](std::size_t j) {
        char32_t c = at(j);
        bool apostrophe = c == U'\'' || c == U'\u2019';
        bool separator = c == U',' || c == U'.';
        if (!apostrophe && !separator) return false;
        if (j + 1 >= n) return false;  // the character after must lie inside this text
        // The context stands in for the character before the text. With context 3, the text ",5"
        // is a single word token; without context, the comma is punctuation and 5 a word.
        std::optional<char32_t> before = j == 0 ? context : std::optional<char32_t>(at(j - 1));
        if (!before) return false;
        char32_t after = at(j + 1);
        if (apostrophe) return is_word_char(*before) && is_word_char(after);
        return is_ascii_digit(*before) && is_ascii_digit(after);
    };
    // Takes character indices, end exclusive, and converts them to byte offsets for the slice. The
    // difference of the indices is the length in characters, which can be less than the slice's
    // bytes.
    auto emit = [&](std::size_t from, std::size_t to, TokenKind kind) {
        std::size_t b = offset(from);
        tokens.push_back(TokenSpan{text.substr(b, offset(to) - b), to - from, kind});
    };

    std::size_t i = 0;
    while (i < n) {
        char32_t c = at(i);
        // White space is tested first because U+3000 would also pass as punctuation. A whole run
        // of it becomes one token.
        if (is_white_space(c)) {
            std::size_t j = i + 1;
            while (j < n && is_white_space(at(j))) ++j;
            emit(i, j, TokenKind::Space);
            i = j;
        } else if (is_word_char(c) || is_joiner(i)) {
            // An ideographic character is also a word character, so it must be split off before
            // the loop below can extend it.
            if (is_ideographic(c)) {
                emit(i, i + 1, TokenKind::Word);
                i += 1;
                continue;
            }
            std::size_t j = i + 1;
            while (j < n) {
                char32_t d = at(j);
                // A word stops before an ideographic character, so abc followed by two Han
                // characters gives three tokens.
                bool continues = (is_word_char(d) && !is_ideographic(d)) || is_joiner(j);
                if (!continues) break;
                ++j;
            }
            emit(i, j, TokenKind::Word);
            i = j;
        } else {
            // Punctuation is not grouped: three full stops in a row give three tokens.
            emit(i, i + 1, TokenKind::Punctuation);
            i += 1;
        }
    }
}

}  // namespace

// The spans point into text and are valid only as long as its storage is. Together they cover it
// without gaps or overlaps.
void tokenize_spans(std::string_view text, std::optional<char32_t> context, std::vector<TokenSpan>& tokens) {
    tokens.clear();
    if (text.empty()) return;
    bool ascii = true;
    for (char ch : text) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative and the text
        // would pass as ASCII.
        if (static_cast<unsigned char>(ch) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Characters are the bytes themselves.
        tokenize_characters(
            text, text.size(), [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); },
            [](std::size_t i) { return i; }, context, tokens);
        return;
    }
    thread_local std::vector<CodePoint> cps;
    decode_utf8(text, cps);
    // cps has no entry for the end of the text, so the offset function below answers text.size()
    // for index n, which emit asks for when the last token closes.
    const std::size_t n = cps.size();
    tokenize_characters(
        text, n, [&](std::size_t i) { return cps[i].c; },
        [&](std::size_t i) { return i < n ? cps[i].offset : text.size(); }, context, tokens);
}

std::vector<Token> tokenize(std::string_view text, std::optional<char32_t> context) {
    thread_local std::vector<TokenSpan> spans;
    tokenize_spans(text, context, spans);
    std::vector<Token> tokens;
    tokens.reserve(spans.size());
    // The text is copied into each token, so unlike spans the result does not depend on the input
    // staying alive.
    for (const TokenSpan& span : spans) tokens.push_back(Token{std::string(span.text), span.kind});
    return tokens;
}

std::uint64_t hash_text(std::string_view text) {
    SipHash13 hasher(0, 0);
    hasher.update(text);
    // 0xFF does not occur in well-formed UTF-8, so it marks the end of the text. It is part of the
    // hash, and other code that needs equal values must add it too.
    hasher.update_byte(0xFF);
    return hasher.finish();
}

void drop_rsid_attributes(std::vector<XmlAttribute>& attributes) {
    // The prefix is ignored and the attributes that remain keep their order, which matters because
    // canonical_xml writes them in that order.
    std::erase_if(attributes, [](const XmlAttribute& a) {
        std::string_view name = a.name;
        auto colon = name.rfind(':');
        std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        return local.starts_with("rsid");
    });
}

// Revision marks, language and proofing settings do not separate one run's formatting from
// another's. Text nodes are dropped as well.
bool keeps_in_run_key(const XmlNode& node) {
    const XmlElement* e = node.as_element();
    if (!e) return false;
    const std::string& n = e->name;
    return !(n == "w:ins" || n == "w:del" || n == "w:lang" || n == "w:moveTo" || n == "w:noProof" ||
             n == "w:moveFrom" || n == "w:rPrChange");
}

// Gives equal strings for runs with the same kept properties in the same order; the same
// properties in another order give a different key.
std::string run_props_key(const XmlElement* run_properties) {
    if (!run_properties) return {};
    // Build the reduced copy directly: only kept children are copied.
    XmlElement copy(run_properties->name);
    copy.attributes = run_properties->attributes;
    drop_rsid_attributes(copy.attributes);
    for (const XmlNode& node : run_properties->children) {
        if (keeps_in_run_key(node)) copy.children.push_back(copy_node(node));
    }
    // Properties with nothing left, such as only a w:lang, get the same empty key as a run without
    // properties, even if the element itself has attributes.
    if (copy.children.empty()) return {};
    std::string key;
    canonical_xml(copy, RelationshipKeys{}, key);
    return key;
}

// Must select children and attributes exactly as run_props_key does, so that keys from the two
// functions can be compared.
std::string run_props_key_in_place(XmlElement& run_properties) {
    // The kept children are moved into the reduced element for writing its
    // canonical form, then moved back: no copy of the properties is made.
    XmlElement reduced(run_properties.name);
    reduced.attributes = run_properties.attributes;
    drop_rsid_attributes(reduced.attributes);
    thread_local std::vector<std::size_t> positions;
    positions.clear();
    for (std::size_t i = 0; i < run_properties.children.size(); ++i) {
        if (!keeps_in_run_key(run_properties.children[i])) continue;
        positions.push_back(i);
        reduced.children.push_back(std::move(run_properties.children[i]));
    }
    // Nothing has been moved yet at this point, so there is nothing to put back.
    if (positions.empty()) return {};
    static const RelationshipKeys no_keys;
    std::string key;
    canonical_xml(reduced, no_keys, key);
    // positions and reduced.children were filled in step, so entry j of one belongs to entry j of
    // the other. For w:b, w:lang, w:i the positions are 0 and 2, and the second moved child
    // returns to index 2. Leaving this out would hand the caller an element with hollowed-out
    // children.
    for (std::size_t j = 0; j < positions.size(); ++j) {
        run_properties.children[positions[j]] = std::move(reduced.children[j]);
    }
    return key;
}

std::string run_props_key(const std::optional<XmlElement>& run_properties) {
    return run_props_key(run_properties ? &*run_properties : nullptr);
}

// Builds a fresh w:pPr from the child elements that describe the paragraph itself. The change
// record, the section properties and the paragraph mark's run properties are left out, as are text
// nodes and the attributes of the original w:pPr.
XmlElement paragraph_props_without_changes(const XmlElement* paragraph_properties) {
    XmlElement result("w:pPr");
    if (!paragraph_properties) return result;
    for (const XmlNode& node : paragraph_properties->children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        if (e->name == "w:pPrChange" || e->name == "w:sectPr" || e->name == "w:rPr") continue;
        result.children.push_back(copy_node(node));
    }
    return result;
}

XmlElement paragraph_props_without_changes(const std::optional<XmlElement>& paragraph_properties) {
    return paragraph_props_without_changes(paragraph_properties ? &*paragraph_properties : nullptr);
}

// A missing w:pPr gives the string of an empty w:pPr element, so it compares equal to one that
// holds only skipped children. Unlike a run key, this key is never an empty string.
std::string paragraph_props_key(const XmlElement* paragraph_properties) {
    std::string key;
    canonical_xml(paragraph_props_without_changes(paragraph_properties), RelationshipKeys{}, key);
    return key;
}

std::string paragraph_props_key(const std::optional<XmlElement>& paragraph_properties) {
    return paragraph_props_key(paragraph_properties ? &*paragraph_properties : nullptr);
}

// Appends to out without clearing it. The result is for comparing, not for parsing: values are
// unquoted and closing marks carry no name.
void canonical_xml(const XmlElement& element, const RelationshipKeys& relationship_keys, std::string& out) {
    auto open = [&](const XmlElement& e) {
        out += '<';
        out += e.name;
        for (const XmlAttribute& a : e.attributes) {
            if (canonical_skips_attribute(e.name, a.name)) continue;
            out += ' ';
            out += a.name;
            out += '=';
            // Relationship ids are local to one part of a package, so the same target can have
            // different ids in two documents. Writing the mapped key makes such references compare
            // equal; an id that is not in the map is written as it stands.
            if (a.name.starts_with("r:")) {
                if (auto it = relationship_keys.find(std::string_view(a.value)); it != relationship_keys.end()) {
                    out += it->second;
                    continue;
                }
            }
            out += a.value;
        }
        out += '>';
    };
    struct Frame {
        const XmlElement* element;
        std::size_t next;
    };
    // An explicit stack takes the place of recursion, so deeply nested input cannot exhaust the
    // call stack.
    std::vector<Frame> stack;
    open(element);
    stack.push_back({&element, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        const XmlElement* parent = top.element;
        if (top.next == parent->children.size()) {
            out += "</>";
            stack.pop_back();
            continue;
        }
        // next is advanced before a child is pushed, because push_back may reallocate the stack
        // and leave top dangling. For the same reason, nothing after the push uses top.
        const XmlNode& node = parent->children[top.next++];
        if (const XmlElement* e = node.as_element()) {
            open(*e);
            stack.push_back({e, 0});
        } else if (keeps_white_space_text(parent->name) || !only_white_space(node.text())) {
            // Indentation between elements is not written and so does not affect the result, while
            // a w:t holding one space stays distinct from an empty one.
            out += node.text();
        }
    }
}

}  // namespace vantorel
