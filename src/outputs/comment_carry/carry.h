#pragma once
// Carrying a document's open comments to its later version, given the
// redline of the two versions: each comment's words are found on the
// redline's original side, the tracked changes around them are looked at,
// and the comment is anchored again on the revised side with what became of
// its words: not changed, changed or deleted.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "document/display/display_document.h"
#include "records/comment_store/listings.h"
#include "records/text_comments/comment_file.h"
#include "support/base/result.h"

namespace vantorel {

// Moves the earlier file's open comments that the later file does not hold
// yet (by uid) onto the redline's revised side, appending them to the later
// file with new ids and their carry marks.
CarryReport carry_open_comments(const CommentFile& earlier, std::string_view earlier_hash,
                                std::string_view earlier_name, CommentFile& later, const DisplayDocument& redline);

// The content hash of the bytes: 16 lowercase hexadecimal digits of their
// 64-bit FNV-1a hash, as names their comment file.
std::string content_hash_text(std::string_view bytes);

}  // namespace vantorel
