#include "use_cases/comments_case/shown_comments.h"

#include <utility>

#include "outputs/comment_carry/carry.h"
#include "outputs/comment_export/export.h"
#include "records/comment_store/store.h"
#include "support/base/content_hash.h"
#include "support/base/operation_files.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {

std::optional<CarryReport> carry_into_shown(std::string_view earlier_bytes, std::string_view earlier_name,
                                            const std::filesystem::path& earlier_folder, CommentFile& later,
                                            const DisplayDocument& comparison) {
    Result<std::optional<CommentFile>> earlier = read_comment_file(earlier_folder, earlier_bytes);
    if (!earlier || !*earlier) return std::nullopt;
    return carry_open_comments(**earlier, content_hash(earlier_bytes), earlier_name, later, comparison);
}

Result<std::size_t> save_comments_copy(const CommentsCopy& copy) {
    OperationFiles files;
    files.inputs.push_back({copy.document, "the document"});
    files.outputs.push_back({copy.target, "the copy with comments"});
    Result<DocumentComments> opened = open_comment_store(copy.document, copy.comments_folder);
    if (!opened) return fail(std::move(opened.error()));
    // The names kept out of scans are held until the copy is written.
    Result<KeptOutputs> kept = keep_outputs_out_of_scans(files, copy.project);
    if (!kept) return fail(std::move(kept.error()));
    opened->file = copy.comments.value_or(new_comment_file());
    return export_word_comments(*opened, copy.target, copy.author, false);
}

}  // namespace vantorel
