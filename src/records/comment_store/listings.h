#pragma once
// The stored comments of a document as a person or an assistant reads them:
// a JSON listing, the JSON of one comment, the Markdown brief that asks for
// the changes the comments want, and the counts of a carry. Nothing here
// changes the comments.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/comment_store/anchoring.h"
#include "records/comment_store/store.h"
#include "records/text_comments/comment_file.h"

namespace vantorel {

// The counts of a carry to a later version; carried is the sum of the rest.
struct CarryReport {
    std::uint64_t carried = 0;
    std::uint64_t not_changed = 0;
    std::uint64_t changed = 0;
    std::uint64_t deleted = 0;

    bool operator==(const CarryReport&) const = default;
};

// The comments by their anchor's paragraph number, then by id; the open
// ones only unless `all`.
std::vector<const TextComment*> listed_comments(const CommentFile& file, bool all);

// {"document", "comments_file", "open", "total", "comments"}: the counts over
// the whole file, the comments listed as `listed_comments` gives them.
nlohmann::ordered_json comments_json(const DocumentComments& store, bool all);

// One comment; with paragraphs, also whether its words were found and the
// text of the paragraph they were found in (or the nearest one).
nlohmann::ordered_json comment_json(const TextComment& comment, const CommentParagraphs* paragraphs);

// What became of a carried comment's words: "Not changed", "Text changed"
// or "Text deleted".
std::string_view carried_state_words(CarriedState state);

// The Markdown brief: "# Comments on {document}", a count line, and a
// section per listed comment with its clause, quote, tags, text, carry
// note, replies and resolution.
std::string format_comment_list(const CommentFile& file, std::string_view document_name, bool all);

// {"carried", "not_changed", "changed", "deleted"}.
nlohmann::ordered_json carry_report_json(const CarryReport& report);

}  // namespace vantorel
