#include "app/compare_run.h"

#include <exception>
#include <utility>

#include "app/saving.h"
#include "app/slots.h"
#include "base/text.h"
#include "base/time.h"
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

std::string now_text(const Services& services) {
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
    outcome.view = std::make_shared<const PreviewDocument>(std::move(*preview));
    return outcome;
}

// The slots still hold the documents the request compared.
bool slots_match(const AppView& view, const CompareRequest& request) {
    const auto holds = [](const std::optional<fs::path>& slot, const fs::path& path) {
        return slot && same_path_text(*slot, path);
    };
    if (request.review_alone) return holds(view.original_path, request.original) && !view.revised_path;
    return holds(view.original_path, request.original) && holds(view.revised_path, request.revised);
}

}  // namespace

std::string change_author(const Prefs& prefs) {
    std::string author = trim_whitespace(prefs.change_author);
    return author.empty() ? std::string("vantorel") : author;
}

void run_compare(AppView& view, const Services& services) {
    if (view.comparison.running()) return;
    const Prefs prefs = current_prefs(services);
    auto request = comparison_request(view.original_path, view.revised_path, change_author(prefs),
                                      prefs.track_formatting, now_text(services));
    if (const SlotRefusal* refusal = std::get_if<SlotRefusal>(&request)) {
        if (services.notify) services.notify({kit::NotificationKind::Warning, slot_validation_message(*refusal)});
        return;
    }
    start_compare(view, services, std::get<CompareRequest>(request));
}

void start_compare(AppView& view, const Services& services, const CompareRequest& request) {
    view.comparison = ComparisonState{ComparisonState::Kind::Running, {}, nullptr, std::nullopt};
    ReviewState& review = view.review_state;
    ++review.edit_counter;
    view.review_save_pending = false;
    if (review.location) {
        if (Status saved = save_review(*review.location, review.review, review.fingerprints); !saved && services.warn)
            services.warn("warning: could not save the review: " + saved.error().to_string());
    }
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

void apply_comparison(AppView& view, const Services& services, const CompareRequest& request, CompareResult result) {
    // Edits made while the run was under way would be lost with the review
    // that is replaced below.
    save_pending_review(view, services);
    if (!slots_match(view, request)) {
        view.comparison = ComparisonState{};
        compare_when_ready(view, services);
        if (services.redraw) services.redraw();
        return;
    }
    if (std::string* message = std::get_if<std::string>(&result)) {
        view.comparison = ComparisonState{ComparisonState::Kind::Failed, std::move(*message), nullptr, std::nullopt};
        if (services.redraw) services.redraw();
        return;
    }
    auto outcome = std::make_shared<const CompareOutcome>(std::move(std::get<CompareOutcome>(result)));
    const Prefs prefs = current_prefs(services);
    start_review(view.review_state, outcome->review_location, outcome->fingerprints, {},
                 tag_entries_with_colours(prefs.tags, prefs.tag_colours));
    if (const auto* preview = std::get_if<std::shared_ptr<const PreviewDocument>>(&outcome->view))
        view.preview = *preview;
    else
        view.preview.reset();
    view.even_and_odd_headers = outcome->even_and_odd_headers;
    view.current_change.reset();
    view.comparison = ComparisonState{ComparisonState::Kind::Done, {}, std::move(outcome), request};
    if (services.redraw) services.redraw();
}

}  // namespace vantorel
