#pragma once
// Helpers shared by the tokenizer and the model reader; not for other modules.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/tokens.h"
#include "xml/xml.h"

namespace vantorel {

// A token as a slice of the tokenized text, with its length in characters.
struct TokenSpan {
    std::string_view text;
    std::size_t characters = 0;
    TokenKind kind = TokenKind::Word;
};

// tokenize without allocating a string per token; `tokens` is cleared first.
void tokenize_spans(std::string_view text, std::optional<char32_t> context, std::vector<TokenSpan>& tokens);

// run_props_key of an element the caller owns, computed without copying it;
// the element is unchanged afterwards.
std::string run_props_key_in_place(XmlElement& run_properties);

// Copies that avoid the general deep copy's bookkeeping for the many
// elements that hold no child elements (w:b, w:tab, markers, ...).
XmlElement copy_element(const XmlElement& element);
XmlNode copy_node(const XmlNode& node);

}  // namespace vantorel
