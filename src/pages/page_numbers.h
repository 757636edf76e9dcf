#pragma once
// The document's own page numbering of text: where pages begin inside a
// paragraph (its page breaks and the breaks Word rendered when it last laid
// the document out), and on which page a change stands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "preview/model.h"
#include "view/changes.h"

namespace vantorel {

// (byte offset into the paragraph's text, page number).
using PageStart = std::pair<std::size_t, std::uint32_t>;

// The pages that begin inside the paragraph, in text order.
std::vector<PageStart> paragraph_page_starts(const PreviewParagraph& paragraph);

// The page of the paragraph's first changed text; 0 when it cannot be told.
std::uint32_t first_change_page(const PreviewParagraph& paragraph);

// The page of a row change: the first changed cell paragraph with a known
// page, else the first known page of its paragraphs.
std::optional<std::uint32_t> change_page(const PreviewRow& row);
// The page of a paragraph change (pass the excerpt for one of several parts).
std::optional<std::uint32_t> change_page(const PreviewParagraph& paragraph);
// Either of the above, as the change's target says (its excerpt when it has one).
std::optional<std::uint32_t> change_page(const BlockChange& change);

}  // namespace vantorel
