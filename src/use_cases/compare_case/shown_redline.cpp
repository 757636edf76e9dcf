/*
 * Turns the comments on a shown comparison into Word comments placed by paragraph index and byte
 * range, and saves a copy of the redline that carries them. Placement reads only the view: each
 * annotation's change index picks a changed block, whose paragraph is looked up by address among
 * the view's listed paragraphs. Saving takes comments already placed, so it needs no view. It runs
 * the output refusals first, then adds the comments to its own copy, and hands that copy to the
 * same writing step as a fresh comparison.
 */
#include "use_cases/compare_case/shown_redline.h"

#include <unordered_map>

#include "document/display/display_document.h"
#include "document/view/changes.h"
#include "office/package/package.h"
#include "outputs/comment_export/export.h"
#include "records/comment_store/anchoring.h"
#include "records/text_comments/comment_file.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"

namespace vantorel {

namespace {

// The first paragraph of a table row, looking into nested tables.
const DisplayParagraph* first_row_paragraph(const std::vector<DisplayBlock>& blocks);

const DisplayParagraph* first_row_paragraph(const DisplayRow& row) {
    for (const DisplayCell& cell : row.cells)
        if (const DisplayParagraph* found = first_row_paragraph(cell.blocks)) return found;
    return nullptr;
}

// Goes depth first in document order and calls the row overload for nested tables, which calls
// back here for each cell. A table without a paragraph does not end the search; the next block is
// tried. Null means that no paragraph was found at any depth.
const DisplayParagraph* first_row_paragraph(const std::vector<DisplayBlock>& blocks) {
    for (const DisplayBlock& block : blocks) {
        if (const DisplayParagraph* paragraph = block.paragraph()) return paragraph;
        if (const DisplayTable* table = block.table())
            for (const DisplayRow& row : table->rows)
                if (const DisplayParagraph* found = first_row_paragraph(row)) return found;
    }
    return nullptr;
}

// Bytes of the paragraph's text (every run counted) before run `run`.
std::size_t run_text_offset(const DisplayParagraph& paragraph, std::size_t run) {
    // With runs of 3, 4 and 5 bytes, run 2 gives 7. A run index past the last gives the whole
    // length, 12, so an exclusive end may equal the number of runs.
    std::size_t offset = 0;
    for (std::size_t i = 0; i < run && i < paragraph.runs.size(); ++i) offset += paragraph.runs[i].text.size();
    return offset;
}

}  // namespace

std::vector<NewWordComment> annotation_word_comments(const DisplayDocument& view,
                                                     const std::vector<std::pair<std::string, std::size_t>>& pairs,
                                                     const std::string& author) {
    std::vector<NewWordComment> out;
    if (pairs.empty()) return out;
    // The writer counts paragraphs as the view lists them.
    std::unordered_map<const DisplayParagraph*, std::size_t> index;
    // The map's keys are addresses, so a lookup succeeds only because the changes below are taken
    // from this same view.
    const std::vector<const DisplayParagraph*> paragraphs = preview_paragraphs(view);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) index.emplace(paragraphs[i], i);
    const std::vector<BlockChange> changes = changed_blocks(view.stories);
    for (const auto& [text, change] : pairs) {
        // An annotation whose change index is outside the view's changes is dropped, and the
        // others are still placed.
        if (change >= changes.size()) continue;
        const BlockChange& block = changes[change];
        // A target that is not a paragraph is taken to be a table row, and its comment goes on the
        // row's first paragraph, if it has one.
        const DisplayParagraph* paragraph =
            block.target.paragraph() ? block.target.paragraph() : first_row_paragraph(*block.target.row());
        if (!paragraph) continue;
        const auto found = index.find(paragraph);
        if (found == index.end()) continue;
        // The range stays 0 to 0 unless the change is a part of its paragraph, as for a whole
        // paragraph or a row.
        NewWordComment comment{text, author, found->second, 0, 0};
        // One of several changes of a paragraph: its own words only.
        if (block.part && block.target.paragraph()) {
            // The part counts runs while the comment counts bytes: with runs of 3, 4 and 5 bytes,
            // a part from run 1 up to run 3 becomes bytes 3 to 12.
            comment.start = run_text_offset(*paragraph, block.part->start);
            comment.end = run_text_offset(*paragraph, block.part->end);
        }
        out.push_back(std::move(comment));
    }
    return out;
}

RedlineComments redline_comments(const DisplayDocument& view,
                                 const std::vector<std::pair<std::string, std::size_t>>& annotations,
                                 const CommentFile* store, const CommentParagraphs* paragraphs,
                                 const std::string& author) {
    RedlineComments comments;
    comments.annotations = annotation_word_comments(view, annotations, author);
    // Without a store the annotations still go out, and the text comments stay empty.
    if (!store) return comments;
    if (paragraphs) {
        comments.text_comments = comments_for_export(*store, *paragraphs, false);
    } else {
        const CommentParagraphs revised = comment_paragraphs(view, CommentSide::Revised);
        comments.text_comments = comments_for_export(*store, revised, false);
    }
    return comments;
}

Status save_shown_redline(const ShownRedline& save) {
    if (!save.redline) return fail("the comparison has no redline");
    // Checked and written as the command line's redline output is.
    const CompareDocumentsRequest request{.original = save.original,
                                          .revised = save.revised,
                                          .outputs = {save.target, std::nullopt},
                                          .project = save.project ? &*save.project : nullptr};
    VANTOREL_TRY(refuse_output_overwrites(request));
    Comparison saved;
    // The package is shared and const, so the comments are written to this copy and the shown
    // redline keeps its content.
    saved.redline = *save.redline;
    // The second pass writes into the package as the first left it. A failure in either returns
    // before anything reaches the target.
    for (const std::vector<NewWordComment>* comments : {&save.comments.annotations, &save.comments.text_comments}) {
        if (comments->empty()) continue;
        Result<WordCommentsWritten> written = write_word_comments(*saved.redline, *comments, save.author, save.date);
        if (!written) return fail(std::move(written.error()));
    }
    return write_comparison_outputs(request, ComparisonRun{std::move(saved), {}});
}

}  // namespace vantorel
