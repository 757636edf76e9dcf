/*
 * Writes a copy of a document in which its stored comments have become Word comments.
 * export_word_comments has comments_for_export locate and word the comments, lets
 * write_word_comments put them into a copy of the package, and saves that copy only when each
 * comment found its place. The listing order ties the steps together: the writer reports failures
 * as positions in the list it was given, and these are turned back into comment ids through the
 * same listing.
 */
#include "outputs/comment_export/export.h"

#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "records/comment_store/listings.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// `missing` holds positions in `listed`, so `listed` must come from the same file and the same
// `all` flag as the exported comments.
std::string not_placed_error(const std::vector<const TextComment*>& listed, const std::vector<std::size_t>& missing) {
    std::string ids;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        if (i) ids += ", ";
        ids += fmt::format("{}", listed[missing[i]]->id);
    }
    return fmt::format("{} {} could not be placed in the document; nothing was written",
                       missing.size() == 1 ? "comment" : "comments", ids);
}

}  // namespace

// Tags "fee" and "risk" with the text "check" give "[fee, risk] check". Text of whitespace alone
// counts as empty.
std::string word_comment_text(const TextComment& comment) {
    std::string out;
    if (!comment.tags.empty()) {
        out += '[';
        for (std::size_t i = 0; i < comment.tags.size(); ++i) {
            if (i) out += ", ";
            out += comment.tags[i];
        }
        out += ']';
    }
    if (const std::string text = trim_whitespace(comment.text); !text.empty()) {
        if (!out.empty()) out += ' ';
        out += text;
    }
    if (out.empty()) out = "Highlighted";
    for (const Reply& reply : comment.replies) {
        const std::string text = trim_whitespace(reply.text);
        // The writer turns each line break into a new paragraph of the Word comment, so a reply
        // starts its own.
        out += '\n';
        out += reply.author.empty() ? text : fmt::format("{}: {}", reply.author, text);
    }
    return out;
}

// Adds one item per listed comment, even for one without a usable paragraph, so that positions in
// the result match those of the listing.
std::vector<NewWordComment> comments_for_export(const CommentFile& file, const CommentParagraphs& paragraphs,
                                                bool all) {
    std::vector<NewWordComment> out;
    for (const TextComment* comment : listed_comments(file, all)) {
        const AnchorMatch match = locate_anchor(paragraphs, comment->anchor);
        NewWordComment item{word_comment_text(*comment), comment->author, match.paragraph, 0, 0};
        // Past the end of the list the range stays 0 to 0, and the paragraph number is left for
        // the writer to report as not placed.
        if (match.paragraph < paragraphs.paragraphs.size())
            std::tie(item.start, item.end) =
                full_text_range(paragraphs.paragraphs[match.paragraph], match.start, match.end);
        out.push_back(std::move(item));
    }
    return out;
}

Result<std::size_t> export_word_comments(const DocumentComments& store, const fs::path& output,
                                         std::string_view default_author, bool all) {
    // The copy must never replace the document: its bytes name its comments.
    if (same_file(output, store.path)) return fail(std::string(kCopyOverDocumentRefusal));
    // The writer changes the package it is given, so it works on a copy and the store keeps the
    // document as read.
    Package copy = store.package;
    const std::vector<NewWordComment> comments = comments_for_export(store.file, store.paragraphs, all);
    Result<WordCommentsWritten> written = write_word_comments(copy, comments, default_author, now_utc_text());
    if (!written) return fail(std::move(written.error()));
    if (!written->not_placed.empty())
        return fail(not_placed_error(listed_comments(store.file, all), written->not_placed));
    if (Status saved = save_package(copy, output); !saved) {
        // save_package names the output itself when the write fails.
        const std::string context = fmt::format("cannot write {}", display_path(output));
        // Adding the context to a message that already equals it would say the same thing twice.
        if (saved.error().message() == context) return fail(std::move(saved.error()));
        return fail(std::move(saved.error()).context(context));
    }
    return written->count;
}

}  // namespace vantorel
