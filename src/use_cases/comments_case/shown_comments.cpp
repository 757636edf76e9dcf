/*
 * Carries comments from an earlier document into the one being shown, and writes the shown
 * comments out as a Word copy or a Markdown brief. Both writers pass their target through
 * guard_outputs first and hold the result until they return.
 */
#include "use_cases/comments_case/shown_comments.h"

#include <utility>

#include "outputs/comment_carry/carry.h"
#include "outputs/comment_export/export.h"
#include "records/comment_store/store.h"
#include "support/base/content_hash.h"
#include "support/base/file.h"
#include "use_cases/comments_case/comments_case.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

std::optional<CarryReport> carry_into_shown(std::string_view earlier_bytes, std::string_view earlier_name,
                                            const std::filesystem::path& earlier_folder, CommentFile& later,
                                            const DisplayDocument& comparison) {
    Result<std::optional<CommentFile>> earlier = read_comment_file(earlier_folder, earlier_bytes);
    // A failed read and a missing comment file end alike: no report, and later is left as it was.
    if (!earlier || !*earlier) return std::nullopt;
    return carry_open_comments(**earlier, content_hash(earlier_bytes), earlier_name, later, comparison);
}

Result<std::size_t> save_comments_copy(const CommentsCopy& copy) {
    // The names kept out of scans are held until the copy is written.
    VANTOREL_ASSIGN_OR_RETURN(
        const KeptOutputs kept,
        guard_outputs(comments_export_files(copy.document, copy.target, std::nullopt), copy.project));
    VANTOREL_ASSIGN_OR_RETURN(DocumentComments opened, open_comment_store(copy.document, copy.comments_folder));
    // The comments passed in replace those read from the folder, so the copy shows what the caller
    // holds; without them it starts from a new comment file. The change is to this local store,
    // and no save follows.
    opened.file = copy.comments.value_or(new_comment_file());
    // The final false leaves resolved comments out.
    return export_word_comments(opened, copy.target, copy.author, false);
}

Status save_comments_brief(const std::filesystem::path& document, std::string_view text,
                           const std::filesystem::path& target, const Project* project) {
    VANTOREL_ASSIGN_OR_RETURN(const KeptOutputs kept,
                              guard_outputs(comments_export_files(document, std::nullopt, target), project));
    // The text is written as given; no brief is built from the store here.
    return write_file_atomically(target, std::string(text));
}

}  // namespace vantorel
