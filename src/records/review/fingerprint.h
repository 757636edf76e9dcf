#pragma once
// Change fingerprints. A fingerprint identifies a change
// by its story and the content and marks of its block, so that review
// entries and issue links find their change again when the numbering moves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/display/display_document.h"
#include "document/view/changes.h"
#include "support/base/content_hash.h"

namespace vantorel {

// The fingerprint of a paragraph change of story `story`; `part` is the
// change's position among the separately listed changes of that paragraph
// (from 0), none when the paragraph is one change.
std::string change_fingerprint(std::size_t story, const DisplayParagraph& paragraph, std::optional<std::size_t> part);
// The fingerprint of a changed table row of story `story`.
std::string change_fingerprint(std::size_t story, const DisplayRow& row);
std::string change_fingerprint(const BlockChange& change);

// The fingerprints of a document's changes, in change order.
std::vector<std::string> change_fingerprints(const DisplayDocument& preview);

}  // namespace vantorel
