#pragma once
// The edits a reviewer makes to the stored comments of one document: a new
// comment on quoted words, a reply, a resolution and its undoing. They
// change memory only; the caller saves the store when something changed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/comment_store/store.h"
#include "records/text_comments/comment_file.h"
#include "support/base/result.h"

namespace vantorel {

// The comment with the id; none when the file has no such comment. The id
// is as wide as a caller may read it, so that no id is cut to fit.
const TextComment* find_comment(const CommentFile& file, std::uint64_t id);
TextComment* find_comment(CommentFile& file, std::uint64_t id);

// The anchor of the one place where the quote stands in the revised text,
// among the paragraphs that hold the near text when one is given. Errors:
// "the quote is empty: name the words to comment on", "{quote} occurs {n}
// times; quote more of the text, or name other words of its paragraph as
// near", "{quote} is not in the document", "{quote} is not in a paragraph
// that holds {near}".
Result<TextAnchor> add_text_comment(const DocumentComments& store, std::string_view quote,
                                    std::optional<std::string_view> near);

// Appends a new comment with the next id, a fresh uid and the current time;
// its text trimmed, its tags interned in the file's tag list. Gives its id.
std::uint32_t append_comment(CommentFile& file, const TextAnchor& anchor, std::string_view text,
                             std::span<const std::string> tags, std::string_view author);

// False for a blank text or an unknown id.
bool add_reply(CommentFile& file, std::uint32_t id, std::string_view author, std::string_view text);

// Resolved by the name now, or open again without one; an unknown id
// changes nothing.
void set_comment_resolved(CommentFile& file, std::uint32_t id, const std::optional<std::string>& name);

// Puts the tag on the comment (once, as the file's tag list spells it) or
// takes every copy of it off. Only a tag of that list, compared byte for
// byte, and a known id change anything.
void toggle_comment_tag(CommentFile& file, std::uint32_t id, std::string_view tag, bool on);

}  // namespace vantorel
