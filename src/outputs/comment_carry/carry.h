#pragma once
// Carrying a document's open comments to its later version. The two versions
// are compared as a redline; each comment's words are found on the
// redline's original side, the tracked changes around them are looked at,
// and the comment is anchored again on the revised side with what became of
// its words: not changed, changed or deleted. The earlier comment file is
// never changed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "comment_store/listings.h"
#include "preview/model.h"
#include "text_comments/comment_file.h"

namespace vantorel {

// None when the earlier document has no comment file or no open comment;
// otherwise the counts, and the later comment file written when anything
// was carried. Errors: the system's error for an unreadable document (no
// path added), those of reading either comment file, of reading the
// packages, of the comparison and of writing the later file.
Result<std::optional<CarryReport>> carry_comments(const std::filesystem::path& earlier,
                                                  const std::filesystem::path& later,
                                                  const std::filesystem::path& earlier_folder,
                                                  const std::filesystem::path& later_folder);

// Moves the earlier file's open comments that the later file does not hold
// yet (by uid) onto the redline's revised side, appending them to the later
// file with new ids and their carry marks.
CarryReport carry_open_comments(const CommentFile& earlier, std::string_view earlier_hash,
                                std::string_view earlier_name, CommentFile& later, const PreviewDocument& redline);

// The content hash of the bytes: 16 lowercase hexadecimal digits of their
// 64-bit FNV-1a hash, as names their comment file.
std::string content_hash_text(std::string_view bytes);

}  // namespace vantorel
