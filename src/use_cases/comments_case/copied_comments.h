#pragma once
// The Word comments of a document that repeat its stored text comments: a
// copy with comments writes each text comment as a Word comment, and when
// that copy is compared again, those Word comments, with their replies, are
// not shown a second time beside the text comments they came from.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/comments/word_comments.h"
#include "records/text_comments/comment_file.h"

namespace vantorel {

// A text comment as a copy with comments writes it: (author, Word-comment text).
using CommentSignature = std::pair<std::string, std::string>;

// The placed comments less those matching a text comment (the same author,
// byte for byte, and the same text once both are trimmed of white space)
// and the direct replies of those; the rest keep their order and their
// replies point at their parents' new positions. Unchanged without text
// comments or without any match.
std::vector<PlacedComment> drop_copied_word_comments(std::vector<PlacedComment> placed,
                                                     const std::vector<TextComment>& comments);

// The signature of each text comment, in order.
std::vector<CommentSignature> text_comment_signatures(const std::vector<TextComment>& comments);

// One flag per placed comment: kept unless it matches a signature or its
// direct parent does.
std::vector<bool> flag_unmatched_comments(const std::vector<PlacedComment>& placed,
                                          const std::vector<CommentSignature>& signatures);

// Numbers the kept comments from 0 in order and keeps only them.
void drop_matched_comments(std::vector<PlacedComment>& placed, const std::vector<bool>& kept);

// Keeps the comments that have a new position, in order; a reply's parent
// becomes its parent's new position, or none when the parent went.
void keep_flagged_comments(std::vector<PlacedComment>& placed,
                           const std::vector<std::optional<std::size_t>>& positions);

}  // namespace vantorel
