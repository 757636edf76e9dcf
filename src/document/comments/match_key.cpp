// The key by which a paragraph is found again on the redline.

#include <cstdint>
#include <string>

#include "document/comments/word_comments.h"
#include "support/base/text_rules.h"

namespace vantorel {

std::string paragraph_match_key(std::string_view text) {
    // Note marks such as "[12]" appear on one side only; they must not keep a
    // paragraph from being found.
    std::string kept;
    kept.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '[') {
            std::size_t j = i + 1;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            if (j > i + 1 && j < text.size() && text[j] == ']') {
                i = j + 1;
                continue;
            }
        }
        kept += text[i++];
    }
    return collapse_whitespace(kept);
}

}  // namespace vantorel
