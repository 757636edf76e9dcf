#pragma once
// The exact rules of sameness: how text is cut into tokens, how a text becomes
// a 64-bit id, and which run and paragraph properties count as formatting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/base/string_hash.h"
#include "support/xml/xml.h"

namespace vantorel {

// Shared by tokens and by the content items of the document model.
enum class TokenKind : std::uint8_t {
    Word = 0,
    Space = 1,
    Punctuation = 2,
    Tab = 3,     // only from w:tab
    Break = 4,   // only from w:br, w:cr
    Object = 5,  // everything else a run or paragraph holds
};

struct Token {
    std::string text;  // non-empty, the input's bytes exactly as written
    TokenKind kind = TokenKind::Word;
    bool operator==(const Token&) const = default;
};

// Cuts the text into words, white-space runs and single punctuation
// characters. `context` is the character that stood just before the text
// (none at the start of a paragraph); it lets a text starting with a joiner
// (’t, ,000) continue the previous word. Joining the tokens' texts gives the
// input back byte for byte (bytes that are not valid UTF-8 count as word
// characters).
std::vector<Token> tokenize(std::string_view text, std::optional<char32_t> context = std::nullopt);

// Neither white space nor in the punctuation set.
bool is_word_char(char32_t c);

// SipHash-1-3, zero keys, over the UTF-8 bytes followed by one 0xFF byte.
std::uint64_t hash_text(std::string_view text);

// A field instruction as two fields are compared: fields whose instructions
// give the same result read the same. Its words (the field's name, its
// switches and arguments) in order with one space between them; quotes
// kept only around an argument that holds white space; a backslash that
// escapes a character inside quotes taken out ("M\/d" is "M/d"); and the
// generated names of hidden bookmarks (_Toc, _Ref or _Hlk and digits), which
// change whenever a table of contents or a cross-reference is rebuilt,
// without their digits; "\* MERGEFORMAT", which only keeps a result's
// formatting through an update, left out.
std::string field_instruction_key(std::string_view instruction);

// The run formatting key of a w:rPr (null or none: no formatting, empty key).
// Revision marks, w:lang, w:noProof and rsid attributes do not count.
std::string run_props_key(const XmlElement* run_properties);
std::string run_props_key(const std::optional<XmlElement>& run_properties);

// A new w:pPr without attributes holding the given w:pPr's child elements
// except w:pPrChange, w:sectPr and w:rPr.
XmlElement paragraph_props_without_changes(const XmlElement* paragraph_properties);
XmlElement paragraph_props_without_changes(const std::optional<XmlElement>& paragraph_properties);

// canonical_xml of paragraph_props_without_changes, no relationship keys.
std::string paragraph_props_key(const XmlElement* paragraph_properties);
std::string paragraph_props_key(const std::optional<XmlElement>& paragraph_properties);

// Relationship id -> content key of its target, used by canonical_xml.
using RelationshipKeys = std::unordered_map<std::string, std::string, TransparentStringHash, std::equal_to<>>;

// Appends the comparison-key form of the element (never parsed back): ids,
// rsids and shape names left out, and so are a drawing's place, size and
// distances from the text (a drawing resized is the same drawing), relationship ids replaced by the keys of
// their targets, white-space-only text dropped outside text elements.
void canonical_xml(const XmlElement& element, const RelationshipKeys& relationship_keys, std::string& out);

// Removes, keeping order, every attribute whose local name begins with "rsid".
void drop_rsid_attributes(std::vector<XmlAttribute>& attributes);

// False for text nodes and for w:ins, w:del, w:lang, w:moveTo, w:noProof,
// w:moveFrom and w:rPrChange; true for every other element.
bool keeps_in_run_key(const XmlNode& node);

}  // namespace vantorel
