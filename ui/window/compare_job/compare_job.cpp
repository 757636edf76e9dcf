#include "ui/window/compare_job/compare_job.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "office/package/package.h"
#include "records/project/storage.h"
#include "support/base/run_beside.h"
#include "ui/kit/prefs/data_folder.h"
#include "ui/window/compare_job/later_pages.h"
#include "use_cases/comments_case/copied_comments.h"
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/shown_report.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

Result<CompareOutcome> review_alone(const CompareJobInput& input) {
    Result<DocumentAlone> alone = open_document_alone(input.request.original);
    if (!alone) return std::unexpected(alone.error());
    DisplayDocument& preview = alone->view;
    CompareOutcome outcome;
    outcome.kind = alone->kind;
    outcome.text_comments = open_document_comments(input.request.original, input.project.revised_comments_folder,
                                                   std::nullopt, nullptr, input.tags);
    if (!alone->word_comments.empty())
        outcome.word_comments =
            drop_copied_word_comments(std::move(alone->word_comments), outcome.text_comments->store.comments);
    outcome.even_and_odd_headers = preview.even_and_odd_headers;
    std::optional<ComparisonView> laid_out = lay_out_report_pages_keeping_view(preview, kFirstScreenPages);
    if (outcome.kind == DocumentKind::Word)
        outcome.comment_paragraphs = view_parts(preview, ViewPartsFor::DocumentAlone).comment_paragraphs;
    outcome.full_view = build_full_view(preview, std::move(outcome.word_comments), std::move(laid_out));
    outcome.view = std::make_shared<const DisplayDocument>(std::move(preview));
    return outcome;
}

Result<CompareOutcome> comparison(const CompareJobInput& input) {
    const CompareRequest& request = input.request;
    CompareOutcome outcome;
    // The font database the own pages read is set up beside the comparison
    // rather than after it (the own pages about 0.86× the time, the launch
    // 0.95×; bench/NOTES.md, "Font database set up beside the comparison").
    auto font_database = run_beside([] { prepare_report_faces(); });
    // The comparison reads the documents within the package budget, refusing
    // a larger file from its size; the review's location, which reads both
    // whole, comes after it.
    // Nothing is written: no output is named.
    Result<CompareDocumentsResult> ran = compare_documents(CompareDocumentsRequest{
        .original = request.original,
        .revised = request.revised,
        .options = {request.author, request.date, request.track_formatting},
        .untracked = input.project.untracked_check ? UntrackedChanges::Marked : UntrackedChanges::Unmarked,
        .use = ComparisonUse::Shown,
    });
    if (!ran) return std::unexpected(ran.error());
    Comparison* compared = &ran->comparison;
    outcome.review_location = comparison_review_location(request.original, request.revised,
                                                         input.project.project_review_folder, input.data_reviews);
    outcome.counts = count_changes(compared->summary);
    outcome.kind = compared->kind;

    if (compared->kind == DocumentKind::PowerPoint) {
        ViewParts parts = view_parts(*compared->preview, ViewPartsFor::Slides);
        outcome.fingerprints = std::move(parts.fingerprints);
        outcome.reference_only_changes = std::move(parts.reference_only_changes);
        outcome.full_view = build_full_view(*compared->preview, {});
        outcome.view = std::make_shared<const DisplayDocument>(std::move(*compared->preview));
        return outcome;
    }

    outcome.changes = std::make_shared<const std::vector<RedlineChange>>(std::move(compared->summary.changes));
    outcome.redline = std::make_shared<const Package>(std::move(*compared->redline));
    if (!compared->preview) {
        // The redline can still be saved without its view.
        outcome.view = compared->preview_error ? compared->preview_error->to_string() : std::string();
        return outcome;
    }
    DisplayDocument& preview = *compared->preview;
    // Only the pages drawn from the view need it.
    outcome.even_and_odd_headers = preview.even_and_odd_headers;
    // What needs only the read-back redline goes on beside the first pages,
    // the comments and the view (the comparison applied sooner, the job's
    // tail after the comparison 0.9×; bench/NOTES.md, "Read-back work beside
    // the comments", "Read-back work beside the first pages"). It reads none
    // of what the layout writes: the paragraphs' pages, columns and page
    // breaks, the document's page count.
    auto beside = run_beside([&outcome, &preview = std::as_const(preview)] {
        ViewParts parts = view_parts(preview, ViewPartsFor::WordDocument);
        outcome.fingerprints = std::move(parts.fingerprints);
        outcome.reference_only_changes = std::move(parts.reference_only_changes);
        outcome.comment_paragraphs = std::move(parts.comment_paragraphs);
    });
    if (input.first_paragraphs)
        input.first_paragraphs(std::make_shared<const DisplayDocument>(
            first_body_paragraphs(std::as_const(preview), kFirstParagraphsText)));
    std::optional<ComparisonView> laid_out = lay_out_report_pages_keeping_view(preview, kFirstScreenPages);
    outcome.text_comments = open_document_comments(
        request.revised, input.project.revised_comments_folder,
        CarrySource{request.original, input.project.original_comments_folder}, &preview, input.tags);
    outcome.word_comments =
        drop_copied_word_comments(std::move(compared->word_comments), outcome.text_comments->store.comments);
    outcome.full_view = build_full_view(preview, std::move(outcome.word_comments), std::move(laid_out));
    beside.get();
    // A check that fails leaves the comparison unmarked, without a word.
    if (compared->untracked) outcome.untracked = std::move(compared->untracked->marks.rows);
    outcome.view = std::make_shared<const DisplayDocument>(std::move(preview));
    return outcome;
}

}  // namespace

DisplayDocument first_body_paragraphs(const DisplayDocument& document, std::size_t text_bytes) {
    DisplayDocument first;
    first.fonts = document.fonts;
    first.sections = document.sections;
    first.default_tab_stop = document.default_tab_stop;
    first.page_count = document.page_count;
    const auto body = std::find_if(document.stories.begin(), document.stories.end(),
                                   [](const Story& story) { return story.kind == StoryKind::Body; });
    if (body == document.stories.end()) return first;
    std::vector<const DisplayParagraph*> paragraphs;
    paragraph_blocks(body->blocks, paragraphs);
    Story& story = first.stories.emplace_back();
    story.name = body->name;
    std::size_t text = 0;
    for (const DisplayParagraph* paragraph : paragraphs) {
        if (text >= text_bytes) break;
        for (const DisplayRun& run : paragraph->runs) text += run.text.size();
        story.blocks.emplace_back(*paragraph);
    }
    return first;
}

std::optional<fs::path> application_reviews_folder() { return data_item_path("reviews"); }

std::string change_author(const Prefs& prefs) { return author_or_default(author_setting(prefs.change_author)); }

CompareJobInput compare_job_input(const CompareRequest& request, const Prefs& prefs, DataReviewsFolder data_reviews,
                                  const Project* open_project) {
    CompareJobInput input;
    input.request = request;
    input.tags = tag_entries_with_colours(prefs.tags, prefs.tag_colours);
    if (open_project) {
        input.project = run_project_folders(*open_project, request);
        if (input.project.holds_a_version()) input.open_project = *open_project;
    }
    input.find_project = !open_project || !holds_request(*open_project, request);
    input.data_reviews = std::move(data_reviews);
    return input;
}

std::optional<CompareRequest> launch_compare_request(const std::vector<fs::path>& documents,
                                                     const std::optional<fs::path>& review, const Prefs& prefs,
                                                     const std::string& now) {
    const auto [original, revised] = launch_slot_paths(documents, review);
    if (review) return lone_document(original, revised, now);
    auto request = comparison_request(original, revised, change_author(prefs), prefs.track_formatting, now);
    if (CompareRequest* accepted = std::get_if<CompareRequest>(&request)) return std::move(*accepted);
    return std::nullopt;
}

CompareResult compare_job(CompareJobInput input) {
    try {
        // Read before the comparison: whether the changes made without
        // tracking are marked depends on it. It lists the folders above the
        // documents and reads the project files it finds there.
        std::optional<fs::path> found_file;
        std::optional<Project> found;
        if (input.find_project)
            if ((found = project_of_request(input.request))) {
                input.project = run_project_folders(*found, input.request);
                found_file = found->path;
            }
        if (const std::optional<Project>& holder = found ? found : input.open_project)
            if (Status believed = check_request_folders(*holder, input.request); !believed)
                return believed.error().to_string();
        Result<CompareOutcome> outcome = input.request.review_alone ? review_alone(input) : comparison(input);
        if (!outcome) return outcome.error().to_string();
        outcome->project_file = std::move(found_file);
        return std::move(*outcome);
    } catch (...) {
        return std::string("the comparison panicked");
    }
}

}  // namespace vantorel
