#include "app/compare_run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/apply.h"
#include "app/saving.h"
#include "app/slots.h"
#include "base/text.h"
#include "base/time.h"
#include "comment_view/export.h"
#include "compare/build.h"
#include "entry/entry.h"
#include "pptx/compare.h"
#include "prefs/path_equality.h"
#include "preview/reader.h"
#include "redline/options.h"
#include "redline/state.h"
#include "review/fingerprint.h"
#include "review/reference_only.h"
#include "styles/styles.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

std::string run_started_text(const Services& services) {
    return services.now ? utc_text(services.now()) : now_utc_text();
}

Prefs current_prefs(const Services& services) { return services.prefs ? services.prefs() : default_prefs(); }

CompareCounts counts_of(const RedlineSummary& summary) {
    return {summary.insertions,         summary.deletions,        summary.moves,
            summary.formatting_changes, summary.untracked_blocks, summary.untracked_stories};
}

Result<CompareOutcome> review_alone(const CompareJobInput& input) {
    Result<Package> package = open_package(input.request.original);
    if (!package) return std::unexpected(package.error());
    Result<PreviewDocument> preview = read_preview(*package);
    if (!preview) return std::unexpected(preview.error());
    CompareOutcome outcome;
    outcome.text_comments =
        open_document_comments(input.request.original, input.revised_comments_folder, std::nullopt, nullptr, input.tags);
    // Word comments that cannot be read are left out without a word.
    Result<std::vector<WordComment>> comments = read_word_comments(*package);
    if (comments && !comments->empty()) {
        outcome.word_comments = place_word_comments(*preview, CommentedDocument{*preview, {}},
                                                    CommentedDocument{*preview, *comments});
        drop_echoed_word_comments(outcome.word_comments, outcome.text_comments->store.comments);
    }
    outcome.even_and_odd_headers = read_document_styles(*package).even_and_odd_headers;
    outcome.view = std::make_shared<const PreviewDocument>(std::move(*preview));
    return outcome;
}

Result<CompareOutcome> comparison(const CompareJobInput& input) {
    const CompareRequest& request = input.request;
    CompareOutcome outcome;
    outcome.review_location = comparison_review_location(request.original, request.revised,
                                                         input.project_review_folder, input.data_reviews);
    Result<Package> original = open_package(request.original);
    if (!original) return std::unexpected(original.error());
    Result<Package> revised = open_package(request.revised);
    if (!revised) return std::unexpected(revised.error());
    Result<DocumentKind> kind = package_kind(*original, *revised);
    if (!kind) return std::unexpected(kind.error());
    const CompareOptions options{request.author, request.date, request.track_formatting};

    if (*kind == DocumentKind::PowerPoint) {
        Result<PresentationComparison> slides = compare_presentations(*original, *revised, options);
        if (!slides) return std::unexpected(slides.error());
        outcome.counts = counts_of(slides->summary);
        outcome.fingerprints = change_fingerprints(slides->document);
        outcome.reference_only_changes = reference_only_changes(slides->document);
        outcome.view = std::make_shared<const PreviewDocument>(std::move(slides->document));
        return outcome;
    }

    Result<Redline> redline = build_redline(*original, *revised, options, true);
    if (!redline) return std::unexpected(redline.error());
    outcome.counts = counts_of(redline->summary);
    auto package = std::make_shared<const Package>(std::move(redline->package));
    outcome.redline = package;
    outcome.even_and_odd_headers = read_document_styles(*package).even_and_odd_headers;
    Result<PreviewDocument> preview = read_preview(*package);
    if (!preview) {
        // The redline can still be saved without its view.
        outcome.view = preview.error().to_string();
        return outcome;
    }
    outcome.fingerprints = change_fingerprints(*preview);
    outcome.reference_only_changes = reference_only_changes(*preview);
    outcome.text_comments =
        open_document_comments(request.revised, input.revised_comments_folder,
                               EarlierVersion{request.original, input.original_comments_folder}, &*preview, input.tags);
    // Word comments that cannot be read are left out without a word.
    if (Result<std::vector<PlacedComment>> comments = compared_word_comments(*preview, *original, *revised)) {
        outcome.word_comments = std::move(*comments);
        drop_echoed_word_comments(outcome.word_comments, outcome.text_comments->store.comments);
    }
    outcome.view = std::make_shared<const PreviewDocument>(std::move(*preview));
    return outcome;
}

}  // namespace

void drop_echoed_word_comments(std::vector<PlacedComment>& placed, const std::vector<TextComment>& comments) {
    const auto echoes = [&](const PlacedComment& word) {
        const std::string text = trim_whitespace(word.text);
        return std::any_of(comments.begin(), comments.end(), [&](const TextComment& comment) {
            return comment.author == word.author && trim_whitespace(word_comment_text(comment)) == text;
        });
    };
    // Replies point into the list by index: an echo's replies lose their parent.
    std::vector<std::optional<std::size_t>> moved(placed.size());
    std::vector<PlacedComment> kept;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (echoes(placed[i])) continue;
        moved[i] = kept.size();
        kept.push_back(std::move(placed[i]));
    }
    for (PlacedComment& comment : kept)
        if (comment.reply_to) comment.reply_to = *comment.reply_to < moved.size() ? moved[*comment.reply_to] : std::nullopt;
    placed = std::move(kept);
}

std::string change_author(const Prefs& prefs) {
    std::string author = trim_whitespace(prefs.change_author);
    return author.empty() ? std::string("vantorel") : author;
}

void run_compare(AppView& view, const Services& services) {
    if (view.comparison.running()) return;
    const Prefs prefs = current_prefs(services);
    auto request = comparison_request(view.original_path, view.revised_path, change_author(prefs),
                                      prefs.track_formatting, run_started_text(services));
    if (const SlotRefusal* refusal = std::get_if<SlotRefusal>(&request)) {
        if (services.notify) services.notify({kit::NotificationKind::Warning, slot_validation_message(*refusal)});
        return;
    }
    start_compare(view, services, std::get<CompareRequest>(request));
}

void start_compare(AppView& view, const Services& services, const CompareRequest& request) {
    view.comparison = ComparisonState{ComparisonState::Kind::Running, {}, std::nullopt};
    ++view.review_state.edit_counter;
    save_review_now(view, services);
    view.comments_edit_at_start = view.text_review.edit_counter;
    if (services.redraw) services.redraw();

    const Prefs prefs = current_prefs(services);
    CompareJobInput input;
    input.request = request;
    input.tags = tag_entries_with_colours(prefs.tags, prefs.tag_colours);
    // The open project's reviews folder joins once the project pane is part of the window.
    input.data_reviews = services.data_reviews;
    if (!services.spawn) return;
    services.spawn([input = std::move(input)]() mutable -> ViewTask {
        CompareRequest copy = input.request;
        CompareResult result = compare_job(std::move(input));
        return [copy = std::move(copy), result = std::move(result)](AppView& view, const Services& services) mutable {
            apply_comparison(view, services, copy, std::move(result));
        };
    });
}

CompareResult compare_job(CompareJobInput input) {
    try {
        Result<CompareOutcome> outcome = input.request.review_alone ? review_alone(input) : comparison(input);
        if (!outcome) return outcome.error().to_string();
        return std::move(*outcome);
    } catch (...) {
        return std::string("the comparison panicked");
    }
}

}  // namespace vantorel
