#pragma once
// Helpers shared by the tokenizer and the model reader; not for other modules.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/tokens.h"

namespace vantorel {

// A token as a slice of the tokenized text, with its length in characters.
struct TokenSpan {
    std::string_view text;
    std::size_t characters = 0;
    TokenKind kind = TokenKind::Word;
};

// tokenize without allocating a string per token; `tokens` is cleared first.
// A string per token costs bench_redline BM_BuildRedline 12% more
// instructions on the calling thread (475 million against 425).
void tokenize_spans(std::string_view text, std::optional<char32_t> context, std::vector<TokenSpan>& tokens);

}  // namespace vantorel
