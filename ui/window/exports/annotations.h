#pragma once
// The review's tags and notes as Word comments of a saved redline: the text
// of one change's comment, the comments a review yields in change order,
// and the same pairs text first, as the redline save takes them.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/review/review_file.h"

namespace vantorel {

// "[tag, tag] note", the tags alone in brackets, or the note alone (trimmed);
// none when the entry has neither. Groups, reviewed marks and decisions make
// no comment.
std::optional<std::string> annotation_comment_text(const ChangeEntry& entry);

// (change index, text) for each entry that yields a text, ascending by index.
std::vector<std::pair<std::size_t, std::string>> review_annotation_comments(
    const std::map<std::size_t, ChangeEntry>& entries);

// The same pairs as (text, change index), in the same order.
std::vector<std::pair<std::string, std::size_t>> annotation_pairs(
    std::vector<std::pair<std::size_t, std::string>> comments);

}  // namespace vantorel
