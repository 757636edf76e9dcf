#pragma once
// The review of a comparison as a Markdown brief: the summary, the groups
// with their changes and rationale, the changes by tag with their notes,
// then the annotated changes without a tag. Each change is quoted with its
// paragraphs, insertions in bold and deletions struck through.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/display/display_document.h"
#include "records/review/review.h"

namespace vantorel {

// The whole brief. The changes are those of the redline preview in change
// order; entries past the last change are counted but never quoted.
std::string review_markdown(const Review& review, const DisplayDocument& preview, std::string_view original_name,
                            std::string_view revised_name, std::string_view date);

// Appends one change: its heading with the story, the other tags than the
// section's, the reviewed mark and the decision, its quoted paragraphs and
// its note. Nothing for an index past the last change.
void markdown_change_item(std::string& out, const DisplayDocument& preview, std::size_t index, const ChangeEntry& entry,
                          const std::optional<std::string>& section_tag);

// One paragraph as one line: inserted and moved-in words in bold, deleted
// and moved-out words struck through, a changed paragraph mark as a pilcrow;
// "(empty paragraph)" when nothing is written. The document's own Markdown
// characters are escaped, so that its words never turn into formatting.
std::string markdown_paragraph_text(const DisplayParagraph& paragraph);

}  // namespace vantorel
