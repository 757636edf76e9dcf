#include "model/tokens.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/siphash.h"
#include "base/text.h"
#include "base/utf8.h"
#include "model/tokens_internal.h"
#include "xml/walk.h"

namespace vantorel {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

template <std::size_t N>
constexpr bool in_ranges(char32_t c, const std::array<Range, N>& ranges) {
    for (const Range& r : ranges) {
        if (c < r.first) return false;  // ranges are sorted
        if (c <= r.last) return true;
    }
    return false;
}

constexpr std::array<Range, 25> kPunctuation{{
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A5},
    {0x00A7, 0x00A7}, {0x00A9, 0x00A9}, {0x00AB, 0x00AB}, {0x00AE, 0x00AE}, {0x00B0, 0x00B0},
    {0x00B6, 0x00B7}, {0x00BB, 0x00BB}, {0x00BF, 0x00BF}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7},
    {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20CF}, {0x2190, 0x21FF}, {0x2200, 0x22FF},
    {0x3000, 0x303F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
}};

constexpr std::array<Range, 12> kIdeographic{{
    {0x1100, 0x11FF},
    {0x2E80, 0x2FDF},
    {0x3040, 0x30FF},
    {0x3130, 0x318F},
    {0x31F0, 0x31FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA960, 0xA97F},
    {0xAC00, 0xD7FF},
    {0xF900, 0xFAFF},
    {0xFF66, 0xFF9F},
    {0x20000, 0x3134F},
}};

enum class CharClass : std::uint8_t { Word, Space, Punctuation };

constexpr CharClass class_by_rules(char32_t c) {
    if (is_unicode_white_space(c)) return CharClass::Space;
    if (in_ranges(c, kPunctuation)) return CharClass::Punctuation;
    return CharClass::Word;
}

// The classes of the ASCII characters, made from the same rules: most text
// is ASCII. Without the table the large pair's bench_redline
// BM_BuildRedline runs 6% more instructions (691 million against 649).
constexpr std::array<CharClass, 128> kAsciiClass = [] {
    std::array<CharClass, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = class_by_rules(c);
    return table;
}();

CharClass char_class(char32_t c) { return c < 128 ? kAsciiClass[c] : class_by_rules(c); }
bool ascii_word_byte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b < 0x80 && kAsciiClass[b] == CharClass::Word;
}
bool is_ideographic(char32_t c) { return in_ranges(c, kIdeographic); }
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string_view local_name(std::string_view name) {
    std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool canonical_skips_attribute(std::string_view element_name, std::string_view attribute_name) {
    std::string_view local = local_name(attribute_name);
    if (local == "id" || local == "anchorId" || local == "paraId" || local == "textId" || local == "editId" ||
        local.starts_with("rsid"))
        return true;
    if (attribute_name == "o:spid") return true;
    return element_name == "wp:docPr" && local == "name";
}

// A w:t or w:delText holding only text, without xml:space="preserve".
bool is_shown_text_element(const XmlElement& element) {
    if (element.name != "w:t" && element.name != "w:delText") return false;
    if (attr(element, "xml:space") == "preserve") return false;
    return std::none_of(element.children.begin(), element.children.end(),
                        [](const XmlNode& node) { return node.is_element(); });
}

bool keeps_white_space_text(std::string_view element_name) {
    return element_name == "w:t" || element_name == "w:delText" || element_name == "w:instrText" ||
           element_name == "w:delInstrText";
}

}  // namespace

bool is_word_char(char32_t c) { return char_class(c) == CharClass::Word; }

namespace {

// utf8_next with ASCII read in place: most text is ASCII. With it and the
// ASCII word loop below `vantorel compare` on the large pair runs 708
// million instructions against 733, tokenize_spans 43 against 59
// (callgrind).
inline Utf8Char next_char(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte < 0x80 ? Utf8Char{byte, 1} : utf8_next(text, at);
}

}  // namespace

void tokenize_spans(std::string_view text, std::optional<char32_t> context, std::vector<TokenSpan>& tokens) {
    tokens.clear();
    // A joiner (an apostrophe between word characters, a comma or full stop
    // between digits) continues a word; the character after it must lie
    // inside this text.
    const auto is_joiner = [&text](std::optional<char32_t> before, Utf8Char c, std::size_t at) {
        const bool apostrophe = c.code_point == U'\'' || c.code_point == U'\u2019';
        const bool separator = c.code_point == U',' || c.code_point == U'.';
        if ((!apostrophe && !separator) || !before || at + c.length >= text.size()) return false;
        const char32_t after = next_char(text, at + c.length).code_point;
        if (apostrophe) return is_word_char(*before) && is_word_char(after);
        return is_ascii_digit(*before) && is_ascii_digit(after);
    };
    // The character before `at`, as the joiner rule sees it.
    std::optional<char32_t> before = context;
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Char c = next_char(text, at);
        std::size_t end = at + c.length;
        std::size_t characters = 1;
        char32_t last = c.code_point;
        TokenKind kind = TokenKind::Punctuation;
        const CharClass first = char_class(c.code_point);
        if (first == CharClass::Space) {
            kind = TokenKind::Space;
            for (Utf8Char d;
                 end < text.size() && char_class((d = next_char(text, end)).code_point) == CharClass::Space;) {
                end += d.length;
                ++characters;
                last = d.code_point;
            }
        } else if (first == CharClass::Word || is_joiner(before, c, at)) {
            kind = TokenKind::Word;
            // An ideographic character is a word of its own.
            const bool alone = is_ideographic(c.code_point);
            while (!alone && end < text.size()) {
                // ASCII word characters continue the word whatever stands
                // around them: taken without the joiner rule, counted and
                // remembered once they end (`vantorel compare` on the large
                // pair: 524 million instructions against 530 taken one by
                // one, callgrind).
                if (const std::size_t from = end; ascii_word_byte(text[end])) {
                    while (++end < text.size() && ascii_word_byte(text[end])) {
                    }
                    characters += end - from;
                    last = static_cast<unsigned char>(text[end - 1]);
                    continue;
                }
                const Utf8Char d = next_char(text, end);
                const bool continues =
                    (is_word_char(d.code_point) && !is_ideographic(d.code_point)) || is_joiner(last, d, end);
                if (!continues) break;
                end += d.length;
                ++characters;
                last = d.code_point;
            }
        }
        tokens.push_back(TokenSpan{text.substr(at, end - at), characters, kind});
        before = last;
        at = end;
    }
}

std::vector<Token> tokenize(std::string_view text, std::optional<char32_t> context) {
    std::vector<TokenSpan> spans;
    tokenize_spans(text, context, spans);
    std::vector<Token> tokens;
    tokens.reserve(spans.size());
    for (const TokenSpan& span : spans) tokens.push_back(Token{std::string(span.text), span.kind});
    return tokens;
}

std::uint64_t hash_text(std::string_view text) {
    SipHash13 hasher(0, 0);
    hasher.update(text);
    hasher.update_byte(0xFF);
    return hasher.finish();
}

void drop_rsid_attributes(std::vector<XmlAttribute>& attributes) {
    std::erase_if(attributes, [](const XmlAttribute& a) {
        std::string_view name = a.name;
        auto colon = name.rfind(':');
        std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        return local.starts_with("rsid");
    });
}

bool keeps_in_run_key(const XmlNode& node) {
    const XmlElement* e = node.as_element();
    if (!e) return false;
    const std::string& n = e->name;
    return !(n == "w:ins" || n == "w:del" || n == "w:lang" || n == "w:moveTo" || n == "w:noProof" ||
             n == "w:moveFrom" || n == "w:rPrChange");
}

std::string run_props_key(const XmlElement* run_properties) {
    if (!run_properties) return {};
    // Build the reduced copy directly: only kept children are copied.
    XmlElement copy(run_properties->name);
    copy.attributes = run_properties->attributes;
    drop_rsid_attributes(copy.attributes);
    for (const XmlNode& node : run_properties->children) {
        if (keeps_in_run_key(node)) copy.children.push_back(node);
    }
    if (copy.children.empty()) return {};
    std::string key;
    canonical_xml(copy, RelationshipKeys{}, key);
    return key;
}

std::string run_props_key(const std::optional<XmlElement>& run_properties) {
    return run_props_key(run_properties ? &*run_properties : nullptr);
}

XmlElement paragraph_props_without_changes(const XmlElement* paragraph_properties) {
    XmlElement result("w:pPr");
    if (!paragraph_properties) return result;
    for (const XmlNode& node : paragraph_properties->children) {
        const XmlElement* e = node.as_element();
        if (!e) continue;
        if (e->name == "w:pPrChange" || e->name == "w:sectPr" || e->name == "w:rPr") continue;
        result.children.push_back(node);
    }
    return result;
}

XmlElement paragraph_props_without_changes(const std::optional<XmlElement>& paragraph_properties) {
    return paragraph_props_without_changes(paragraph_properties ? &*paragraph_properties : nullptr);
}

std::string paragraph_props_key(const XmlElement* paragraph_properties) {
    std::string key;
    canonical_xml(paragraph_props_without_changes(paragraph_properties), RelationshipKeys{}, key);
    return key;
}

std::string paragraph_props_key(const std::optional<XmlElement>& paragraph_properties) {
    return paragraph_props_key(paragraph_properties ? &*paragraph_properties : nullptr);
}

void canonical_xml(const XmlElement& element, const RelationshipKeys& relationship_keys, std::string& out) {
    auto open = [&](const XmlElement& e) {
        out += '<';
        out += e.name;
        for (const XmlAttribute& a : e.attributes) {
            if (canonical_skips_attribute(e.name, a.name)) continue;
            out += ' ';
            out += a.name;
            out += '=';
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
    // Of alternate content only the branch a reader shows counts: the copy
    // for older readers (mc:Fallback) may differ without the document doing
    // so. The walk goes through mc:AlternateContent without writing it.
    auto alternate = [](const XmlElement& e) { return e.name == "mc:AlternateContent"; };
    const XmlElement* root = alternate(element) ? chosen_alternative(element) : &element;
    if (!root) return;
    walk(
        *root,
        [&](const XmlElement& e, std::span<const XmlElement* const> ancestors) {
            if (alternate(e)) return WalkStep::Into;
            if (!ancestors.empty() && alternate(*ancestors.back()) && &e != chosen_alternative(*ancestors.back()))
                return WalkStep::Skip;
            open(e);
            if (ancestors.empty() || !is_shown_text_element(e)) return WalkStep::Into;
            // Text as Word shows it: edges it drops do not count.
            shown_text_content(e, out);
            out += "</>";
            return WalkStep::Skip;
        },
        [&](const XmlElement& e) {
            if (!alternate(e)) out += "</>";
        },
        [&](const std::string& text, const XmlElement& parent) {
            if (alternate(parent)) return;
            if (keeps_white_space_text(parent.name) || !is_blank_text(text)) out += text;
        });
}

}  // namespace vantorel
