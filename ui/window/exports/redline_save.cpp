#include "ui/window/exports/redline_save.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "document/view/changes.h"
#include "office/package/package.h"
#include "outputs/comment_export/export.h"
#include "records/comment_store/anchoring.h"
#include "records/project/documents.h"
#include "support/base/file.h"
#include "support/base/time.h"
#include "support/base/utf8.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/compare_window/services.h"
#include "ui/window/compare_window/window_state.h"
#include "ui/window/exports/annotations.h"
#include "ui/window/exports/comparison_exports.h"
#include "use_cases/compare_case/compare.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Prefs current_prefs(const Services& services) { return services.prefs ? services.prefs() : default_prefs(); }

AppliedComparison* done_of(WindowState& view) {
    return view.comparison.kind == ComparisonState::Kind::Done && view.comparison.done ? &*view.comparison.done
                                                                                       : nullptr;
}

// The dialog asks where to write, starting from the default target.
void ask_for_target(WindowState& view, const Services& services) {
    if (!services.save_file) return;
    const fs::path target = default_redline_target(view, current_prefs(services).redline_suffix);
    fs::path folder = target.parent_path();
    if (folder.empty()) {
        std::error_code error;
        folder = fs::current_path(error);
        if (error) folder = ".";
    }
    const std::string name = target.has_filename() ? display_path(target.filename()) : std::string("redline.docx");
    services.save_file(folder, name, kWordFilter,
                       [](WindowState& view, const Services& services, std::optional<fs::path> chosen) {
                           if (chosen) save_redline_to(view, services, *chosen);
                       });
}

// The first paragraph of a table row, looking into nested tables.
const DisplayParagraph* first_paragraph(const std::vector<DisplayBlock>& blocks);

const DisplayParagraph* first_paragraph(const DisplayRow& row) {
    for (const DisplayCell& cell : row.cells)
        if (const DisplayParagraph* found = first_paragraph(cell.blocks)) return found;
    return nullptr;
}

const DisplayParagraph* first_paragraph(const std::vector<DisplayBlock>& blocks) {
    for (const DisplayBlock& block : blocks) {
        if (const DisplayParagraph* paragraph = block.paragraph()) return paragraph;
        if (const DisplayTable* table = block.table())
            for (const DisplayRow& row : table->rows)
                if (const DisplayParagraph* found = first_paragraph(row)) return found;
    }
    return nullptr;
}

// Bytes of the paragraph's text (every run counted) before run `run`.
std::size_t text_offset(const DisplayParagraph& paragraph, std::size_t run) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < run && i < paragraph.runs.size(); ++i) offset += paragraph.runs[i].text.size();
    return offset;
}

}  // namespace

fs::path default_redline_target(const WindowState& view, const std::string& suffix) {
    const AppliedComparison& done = *view.comparison.done;
    if (done.redline_save.kind == RedlineSave::Kind::Saved) return done.redline_save.path;
    return redline_path_for(done.request.revised, file_name_safe(suffix));
}

void save_command(WindowState& view, const Services& services) {
    const AppliedComparison* done = done_of(view);
    if (!done) return;
    if (done->request.review_alone) {
        save_copy_with_comments(view, services);
        return;
    }
    if (!done->redline) {
        export_comparison_report(view, services);
        return;
    }
    if (done->redline_save.kind == RedlineSave::Kind::Saving) return;
    ask_for_target(view, services);
}

void save_redline(WindowState& view, const Services& services) {
    const AppliedComparison* done = done_of(view);
    if (!done || !done->redline || done->redline_save.kind == RedlineSave::Kind::Saving) return;
    ask_for_target(view, services);
}

void save_redline_to(WindowState& view, const Services& services, const fs::path& target) {
    AppliedComparison* done = done_of(view);
    if (!done || !done->redline) return;
    if (const std::optional<SlotRefusal> refusal = check_save_target(done->request, target)) {
        notify(services, kit::NotificationKind::Warning, slot_validation_message(*refusal));
        return;
    }
    done->redline_save = RedlineSave{RedlineSave::Kind::Saving, {}, true, {}};
    redraw(services);

    const Prefs prefs = current_prefs(services);
    SaveRedlineJob job;
    job.author = reviewer_name(prefs);
    if (view.preview) {
        job.annotation_comments = annotation_word_comments(
            *view.preview, annotation_pairs(review_annotation_comments(view.review_state.review.entries)), job.author);
        if (const std::optional<CommentFile>& store = view.text_review.store) {
            const std::shared_ptr<const CommentParagraphs> paragraphs =
                view.text_review.paragraphs ? view.text_review.paragraphs
                                            : std::make_shared<const CommentParagraphs>(
                                                  comment_paragraphs(*view.preview, CommentSide::Revised));
            job.text_comments = comments_for_export(*store, *paragraphs, false);
        }
    }
    job.target = target;
    job.date = services.now ? utc_text(services.now()) : now_utc_text();
    job.redline = done->redline;
    job.generation = done->generation;
    if (!services.spawn) return;
    services.spawn([job = std::move(job)]() -> ViewTask {
        std::optional<std::string> error = write_redline_copy(job);
        return [generation = job.generation, target = job.target, error = std::move(error)](WindowState& view,
                                                                                            const Services& services) {
            redline_saved(view, services, generation, target, error);
        };
    });
}

std::optional<std::string> write_redline_copy(const SaveRedlineJob& job) {
    try {
        if (!job.redline) return std::string("the comparison has no redline");
        // The comparison's package stays as it is: the comments go into a copy.
        Comparison saved;
        saved.redline = *job.redline;
        for (const std::vector<NewWordComment>* comments : {&job.annotation_comments, &job.text_comments}) {
            if (comments->empty()) continue;
            Result<WordCommentsWritten> written = write_word_comments(*saved.redline, *comments, job.author, job.date);
            if (!written) return written.error().to_string();
        }
        // Written as every comparison's redline is.
        const ComparisonRequest request{.outputs = {job.target, std::nullopt}};
        if (Status written = write_comparison_outputs(request, ComparisonRun{std::move(saved), {}}); !written)
            return written.error().to_string();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

void redline_saved(WindowState& view, const Services& services, std::uint64_t generation, const fs::path& target,
                   const std::optional<std::string>& error) {
    AppliedComparison* done = done_of(view);
    // A comparison replaced or discarded meanwhile, or another outcome
    // already recorded: the file is written, the window says nothing.
    if (!done || done->generation != generation || done->redline_save.kind != RedlineSave::Kind::Saving) return;
    if (error) {
        done->redline_save = RedlineSave{RedlineSave::Kind::SaveFailed, {}, true, *error};
        redraw(services);
        return;
    }
    done->redline_save = RedlineSave{RedlineSave::Kind::Saved, target, is_valid_utf8(target.native()), {}};
    const std::string name = target.has_filename() ? display_path(target.filename()) : display_path(target);
    notify(services, kit::NotificationKind::Success, fmt::format("Redline saved as {}", name));
    refresh_folder_after_write(view.folder_browser, target);
    redraw(services);
}

std::vector<NewWordComment> annotation_word_comments(const DisplayDocument& preview,
                                                     const std::vector<std::pair<std::string, std::size_t>>& pairs,
                                                     const std::string& author) {
    std::vector<NewWordComment> out;
    if (pairs.empty()) return out;
    // The writer counts paragraphs as the preview lists them.
    std::unordered_map<const DisplayParagraph*, std::size_t> index;
    const std::vector<const DisplayParagraph*> paragraphs = preview_paragraphs(preview);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) index.emplace(paragraphs[i], i);
    const std::vector<BlockChange> changes = changed_blocks(preview.stories);
    for (const auto& [text, change] : pairs) {
        if (change >= changes.size()) continue;
        const BlockChange& block = changes[change];
        const DisplayParagraph* paragraph =
            block.target.paragraph() ? block.target.paragraph() : first_paragraph(*block.target.row());
        if (!paragraph) continue;
        const auto found = index.find(paragraph);
        if (found == index.end()) continue;
        NewWordComment comment{text, author, found->second, 0, 0};
        // One of several changes of a paragraph: its own words only.
        if (block.part && block.target.paragraph()) {
            comment.start = text_offset(*paragraph, block.part->start);
            comment.end = text_offset(*paragraph, block.part->end);
        }
        out.push_back(std::move(comment));
    }
    return out;
}

}  // namespace vantorel
