#pragma once
// A copy of a document with its stored text comments written in as Word
// comments, each on its words, with its tags, text and replies as the Word
// comment's text. The document and its comment file are not changed.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/comment_export/word_writer.h"
#include "records/comment_store/anchoring.h"
#include "records/comment_store/store.h"
#include "records/text_comments/comment_file.h"
#include "support/base/result.h"

namespace vantorel {

// The refusal of a copy that would replace the document itself.
inline constexpr std::string_view kCopyOverDocumentRefusal = "output is the document itself; choose another file";

// Writes the copy to `output` with the open comments (every comment with
// `all`), the default author standing for those without one; gives the
// number of comments written. Errors: "output is the document itself;
// choose another file", those of the writer, "{comments} could not be
// placed in the document; nothing was written" when a comment's paragraph
// is not in the document, and "cannot write {output}" above the package
// writer's error. Nothing is written on any error.
Result<std::size_t> export_word_comments(const DocumentComments& store, const std::filesystem::path& output,
                                         std::string_view default_author, bool all);

// The comments in listing order, each located among the paragraphs and
// turned into a Word comment on the same words of the paragraph's full text.
// A comment whose words are gone covers its nearest paragraph.
std::vector<NewWordComment> comments_for_export(const CommentFile& file, const CommentParagraphs& paragraphs, bool all);

// "[tags] text", or "Highlighted" when both are empty, then one line per
// reply: "{author}: {text}", or the text alone.
std::string word_comment_text(const TextComment& comment);

}  // namespace vantorel
