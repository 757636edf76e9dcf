/*
 * Compares the version sent with the draft received, turns the user's choices into a set of
 * declined changes, and writes the draft with those undone. Loose files, a comparison decided
 * earlier and a project's document each have their own entry point, and all three compare through
 * compare_for_turn. The project path takes two steps: open_project_turn picks and compares the
 * versions, then run_project_turn decides and writes, sharing the ProjectTurn between them.
 * Listing stops after the decisions, before anything is written.
 */
#include "use_cases/turn_case/turn_case.h"

#include <system_error>
#include <utility>

#include "comparison/pipeline/pipeline.h"
#include "engine/redline/options.h"
#include "records/issues/issue_edits.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "records/review/fingerprint.h"
#include "records/review/review.h"
#include "use_cases/issues_case/carry_over.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
namespace {

// The working copy of the redline with the declined changes undone, saved.
Result<WrittenTurn> write_working_copy(const Package& redline, const DeclinedSet& declined,
                                       const std::filesystem::path& output) {
    // Resolving yields a separate package, so the redline passed in stays unchanged. The counts
    // returned come from that resolution, not from the size of the declined set.
    VANTOREL_ASSIGN_OR_RETURN(auto copy, resolve_tracked_changes(redline, declined));
    VANTOREL_TRY(save_package(copy.package, output));
    return WrittenTurn{copy.total, copy.declined};
}

}  // namespace

Result<TurnComparison> compare_versions_for_turn(const Project& project, std::size_t document, std::size_t from,
                                                 std::size_t to) {
    // Tested before any path is built, so a version compared with itself costs no file reading.
    if (from == to) return fail("choose two different versions");
    const std::filesystem::path original = version_path(project, document, from);
    const std::filesystem::path revised = version_path(project, document, to);
    auto turn = compare_for_turn(original, revised, default_compare_options());
    if (!turn) return turn;
    // The stored review is looked up with the preview as well as the two paths, so this has to
    // follow the comparison.
    turn->review = load_comparison_review(reviews_dir(project), original, revised, turn->preview);
    return turn;
}

Result<TurnComparison> compare_for_turn(const std::filesystem::path& original, const std::filesystem::path& revised,
                                        const CompareOptions& options) {
    // The kinds are not told apart: the redline builder refuses a presentation.
    const PairPlan plan =
        word_pair_plan(original, revised, {.preview = true, .merge_comments = false, .open_errors = OpenErrors::Named});
    auto compared = compare_planned(plan, options);
    if (!compared) return fail(std::move(compared.error()));
    // Reads the redline while `compared` still owns it; the return below moves the redline and the
    // preview out.
    VANTOREL_ASSIGN_OR_RETURN(auto linked, linked_changes(*compared->redline));
    return TurnComparison{std::move(*compared->redline), std::move(*compared->preview), std::move(linked),
                          std::nullopt};
}

Result<DeclinedSet> resolve_turn_decisions(const TurnComparison& turn, const Review* review,
                                           const TurnChoices& choices) {
    // Both lists are resolved before any decision is combined, so one bad reference fails the
    // whole call and no partial set is returned.
    VANTOREL_ASSIGN_OR_RETURN(auto declines, resolve_change_references(turn, choices.decline));
    VANTOREL_ASSIGN_OR_RETURN(auto accepts, resolve_change_references(turn, choices.accept));
    return declined_change_set(turn, review, declines, accepts, choices.decline_all);
}

Result<FileTurnResult> run_file_turn(const FileTurnRequest& request) {
    std::filesystem::path output = request.output ? *request.output : request.received;
    // Only the file name is replaced, so the copy lands beside the draft: /in/draft.docx gives
    // "/in/draft - working copy.docx".
    if (!request.output) output.replace_filename(working_copy_name(request.received));
    // Declared outside the block so that what the guard returns lasts until the copy has been
    // written. For a list it stays default-constructed, since there is no output to guard.
    KeptOutputs kept;
    if (!request.list) {
        OperationFiles files{{{request.sent, "the document sent"}, {request.received, "the draft received"}},
                             {{output, "the working copy", {OutputKind::WordDocument}}}};
        for (const std::filesystem::path& read : {request.sent, request.received})
            files.worded.push_back({output, read, "the working copy would overwrite one of the two documents"});
        VANTOREL_ASSIGN_OR_RETURN(auto guarded, guard_outputs(std::move(files)));
        kept = std::move(guarded);
    }
    const CompareOptions options = compare_options_now(std::nullopt, request.track_formatting);
    VANTOREL_ASSIGN_OR_RETURN(auto turn, compare_for_turn(request.sent, request.received, options));
    // Loose files have no stored review, so the null pointer leaves the request's own choices as
    // the sole source of decisions.
    auto declined = resolve_turn_decisions(turn, nullptr, request.choices);
    if (!declined) return fail(std::move(declined.error()));
    FileTurnResult result;
    result.declined = std::move(*declined);
    // A list hands the whole comparison to the caller and leaves `output` empty and both counts at
    // 0, which is how the result differs from a written turn.
    if (request.list) {
        result.listed = std::move(turn);
        return result;
    }
    VANTOREL_ASSIGN_OR_RETURN(auto written, write_working_copy(turn.redline, result.declined, output));
    // The path is moved into the result after the write, because write_working_copy still reads it
    // by reference.
    result.output = std::move(output);
    result.total = written.total;
    result.declined_count = written.declined;
    return result;
}

Result<WrittenTurn> run_decided_turn(const DecidedTurnRequest& request) {
    VANTOREL_ASSIGN_OR_RETURN(auto turn, compare_for_turn(request.sent, request.received, request.options));
    // The declined set was made for the changes of an earlier comparison, so it applies only if
    // this one finds the same changes in the same order. Three fingerprints against four changes
    // now, or two of them swapped, is refused. The test precedes the folder creation, so a refused
    // turn leaves no new folders behind.
    if (change_fingerprints(turn.preview) != request.fingerprints)
        return fail("the documents have changed since they were compared; compare them again");
    // A bare file name has no parent folder, and creating an empty path would be an error, so that
    // case is skipped. Folders that already exist are no error.
    if (const std::filesystem::path folder = request.output.parent_path(); !folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return fail(error.message());
    }
    return write_working_copy(turn.redline, request.declined, request.output);
}

Result<ProjectTurn> open_project_turn(const Project& project, const ProjectTurnRequest& request) {
    const std::size_t d = request.document;
    // The draft is settled first because the version sent is resolved relative to it.
    VANTOREL_ASSIGN_OR_RETURN(
        auto draft, request.to ? resolve_version_name(project, d, *request.to) : latest_from_other_side(project, d));
    // The view points into the request's own string, which outlives the call below.
    std::optional<std::string_view> from;
    if (request.from) from = *request.from;
    VANTOREL_ASSIGN_OR_RETURN(auto sent, resolve_sent_version(project, d, from, draft));
    VANTOREL_ASSIGN_OR_RETURN(auto turn, compare_versions_for_turn(project, d, sent, draft));
    ProjectTurn opened{d, sent, draft, std::move(turn), {}};
    // The two flags are true for a side that was left out or given by a keyword such as "base",
    // and false for a side named as one particular version.
    opened.passed_over = passed_over_in_choice(project, d, sent, draft, !request.from || is_base_word(*request.from),
                                               !request.to || is_version_keyword(*request.to));
    return opened;
}

// The pointer refers into `turn` itself, so it is valid only while that turn lives and its review
// is not reset.
const Review* turn_review(const ProjectTurn& turn) { return turn.turn.review ? &*turn.turn.review : nullptr; }

Result<ProjectTurnResult> run_project_turn(Project& project, ProjectTurn& turn, const ProjectTurnChoices& choices) {
    // This drops the review from the caller's own turn, not from a copy, so a later call on the
    // same turn starts without it too. It has to come before turn_review is asked below.
    if (!choices.use_review) turn.turn.review.reset();
    auto declined = resolve_turn_decisions(turn.turn, turn_review(turn), choices.choices);
    if (!declined) return fail(std::move(declined.error()));
    ProjectTurnResult result{std::move(*declined), std::nullopt};
    if (choices.list) return result;
    // Writing and recording come before the issues are loaded. A failure here ends the call, while
    // a failure in the issues travels inside the result, so the caller still learns of the new
    // copy.
    VANTOREL_ASSIGN_OR_RETURN(
        auto prepared, prepare_working_copy(project, turn.document, turn.draft, turn.turn.redline, result.declined));
    // The issues follow their clauses into the working copy; the copy is
    // written and recorded whatever becomes of them.
    result.written = ProjectTurnCopy{std::move(prepared), load_checked_issues(project)};
    return result;
}

}  // namespace vantorel
