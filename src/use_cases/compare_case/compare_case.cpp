/*
 * Takes a comparison from request to written outputs. A request becomes a plan, the plan is run
 * into a ComparisonRun, and a step of its own writes the redline and the PDF; compare_documents
 * chains the three and carries comments last. An empty list of earlier versions selects the
 * two-file path; otherwise each earlier version is compared with a revised package opened once,
 * and comparisons, names and rounds travel in vectors matched by index. Outputs are refused before
 * the comparing starts and kept out of project scans before the writing. Around this stand the
 * requests built from project versions, the report led by a shown comparison, the reading of a
 * document alone and the carrying of open comments.
 */
#include "use_cases/compare_case/compare_case.h"
#include "use_cases/compare_case/comparison_steps.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "document/view/changes.h"
#include "office/package/package.h"
#include "outputs/comment_carry/carry.h"
#include "outputs/report/fonts.h"
#include "outputs/report/own_pages.h"
#include "outputs/report/several_reports.h"
#include "outputs/report/written_comparison.h"
#include "records/comment_store/store.h"
#include "records/project/storage.h"
#include "records/project/versions.h"
#include "records/review/fingerprint.h"
#include "records/review/reference_only.h"
#include "support/base/defaults.h"
#include "support/base/file.h"
#include "support/base/paths.h"
#include "support/base/text_rules.h"
#include "support/base/utf8.h"
#include "use_cases/output_guard/output_guard.h"

namespace vantorel {
namespace {

// A formatting stretch is told in the words of the change of the list it
// belongs to: what the report, the window and the JSON say of it is one text.
void use_listed_words(Comparison& comparison) {
    // The preview must be present, since it is dereferenced unchecked; compare_two_files tests it
    // first. The numbers in change_numbers are used as indexes from 0 into this list.
    const std::vector<BlockChange> listed = changed_blocks(comparison.preview->stories);
    // One slot for each listed change, filled on first need: no value means not worked out yet, an
    // empty vector means worked out with no words to tell. With change_numbers 0, 0, 2 on three
    // formatting stretches, slot 0 is computed once and serves the first two, slot 2 serves the
    // third and slot 1 stays unset.
    std::vector<std::optional<std::vector<std::string>>> words(listed.size());
    // Bounded by both lists, so changes beyond the end of change_numbers keep their own words.
    for (std::size_t c = 0; c < comparison.summary.changes.size() && c < comparison.change_numbers.size(); ++c) {
        RedlineChange& change = comparison.summary.changes[c];
        const std::optional<std::size_t> number = comparison.change_numbers[c];
        // Changes of other kinds, without a number or numbered past the list keep the words they
        // have.
        if (change.kind != ChangeKind::Formatting || !number || *number >= listed.size()) continue;
        if (!words[*number]) words[*number] = change_format_words(listed[*number]);
        // Empty words do not replace what the change already says.
        if (!words[*number]->empty()) change.format_words = *words[*number];
    }
}

// Two files, as planned.
Result<ComparisonRun> compare_two_files(const ComparisonPlan& plan) {
    const CompareDocumentsRequest& request = plan.request;
    auto compared = compare_planned(plan.pair, request.options);
    if (!compared) return fail(std::move(compared.error()));
    // Numbers are given only when asked for, and only for a Word comparison that kept its view:
    // both calls below read the preview.
    if (request.numbering == ChangeNumbering::Numbered && compared->kind == DocumentKind::Word && compared->preview) {
        // The numbers have to be set before use_listed_words, which finds each change's listed
        // words through them.
        compared->change_numbers = listed_change_numbers(*compared->preview, compared->summary.changes);
        use_listed_words(*compared);
    }
    // No report entries are made here: for two files write_comparison_outputs builds the single
    // entry itself when it writes.
    return ComparisonRun{std::move(*compared), {}};
}

bool writes_anything(const ComparisonOutputs& outputs) { return outputs.redline || outputs.pdf; }

// The refusals of a comparison's outputs in the words its users are told,
// in the order they are tried: the two outputs as one file, either over the
// original and then the revised document, the report over an earlier version.
std::vector<WordedRefusal> worded_refusals(const CompareDocumentsRequest& request) {
    const ComparisonOutputs& outputs = request.outputs;
    std::vector<WordedRefusal> worded;
    if (outputs.redline && outputs.pdf)
        worded.push_back({*outputs.redline, *outputs.pdf, "the PDF report and the redline cannot be the same file"});
    // With earlier versions, the first of the list stands as the original, and request.original is
    // not looked at.
    const std::filesystem::path& original = request.earlier.empty() ? request.original : request.earlier.front().path;
    // The pairs hold pointers, so the paths are not copied; the order gives the original's
    // refusals before the revised document's.
    for (const auto& [document, which] : {std::pair{&original, "original"}, std::pair{&request.revised, "revised"}}) {
        if (outputs.redline)
            worded.push_back({*outputs.redline, *document,
                              fmt::format("the output {} would overwrite the {} document; choose another output path",
                                          display_path(*outputs.redline), which)});
        if (outputs.pdf)
            worded.push_back({*outputs.pdf, *document,
                              fmt::format("the PDF report {} would overwrite the {} document; choose another path",
                                          display_path(*outputs.pdf), which)});
    }
    // The first earlier version comes up again here, but its refusal as "the original" stands
    // earlier in the list, so that wording is met first.
    if (outputs.pdf)
        for (const EarlierVersion& version : request.earlier)
            worded.push_back(
                {*outputs.pdf, version.path,
                 fmt::format("the PDF report {} would overwrite the earlier version {}; choose another path",
                             display_path(*outputs.pdf), display_path(version.path))});
    return worded;
}

}  // namespace

// Gives one set of files for each comparison, all sharing the same outputs: one set for two files,
// three sets for three earlier versions. The result is never empty, because an empty earlier list
// takes the first branch and a filled one adds a set for each version; taking front() below
// depends on that. Both the refusals and the keeping out of scans go through these sets.
std::vector<OperationFiles> operation_files(const CompareDocumentsRequest& request) {
    const ComparisonOutputs& outputs = request.outputs;
    std::vector<OperationFiles> files;
    if (request.earlier.empty())
        files.push_back(comparison_files(request.original, request.revised, outputs.redline, outputs.pdf));
    for (const EarlierVersion& version : request.earlier) {
        files.push_back(comparison_files(version.path, request.revised, outputs.redline, outputs.pdf));
        // From the second set on, the first input is told as an earlier version; the first set
        // keeps the role comparison_files gave it.
        if (files.size() > 1) files.back().inputs.front().role = "the earlier version";
    }
    // All in the first set, tried before any of the guard's own checks.
    files.front().worded = worded_refusals(request);
    return files;
}

// Checks each set in turn and stops at the first refusal. A request without outputs passes at
// once, since nothing can be overwritten. The worded refusals sit in the first set, so they are
// met before the later sets are looked at.
Status refuse_output_overwrites(const CompareDocumentsRequest& request) {
    if (!writes_anything(request.outputs)) return {};
    for (OperationFiles& files : operation_files(request))
        VANTOREL_TRY(refuse_version_overwrites(std::move(files), request.project));
    return {};
}

// Refuses the outputs before any comparing, so a bad output path costs no comparison and leaves
// nothing written. The request read here is the plan's, whose outputs may have been named by the
// planning.
Result<ComparisonRun> run_comparison(const ComparisonPlan& plan) {
    const CompareDocumentsRequest& request = plan.request;
    VANTOREL_TRY(refuse_output_overwrites(request));
    if (request.earlier.empty()) return compare_two_files(plan);
    // The revised document is passed as the plan holds it, while the earlier versions come from
    // the request with their own settings for untracked changes.
    return compare_with_earlier_versions(plan.pair.revised, request.earlier, request.options,
                                         request.report.word_comments, request.reviews);
}

// Plans first and then runs the overload above, for callers that have only a request; no output is
// written on this path.
Result<ComparisonRun> run_comparison(const CompareDocumentsRequest& request) {
    VANTOREL_ASSIGN_OR_RETURN(auto plan, plan_comparison(request));
    return run_comparison(plan);
}

// Each step returns its error at once, so nothing is written when planning or running fails, and
// no comment is carried when the writing fails.
Result<CompareDocumentsResult> compare_documents(const CompareDocumentsRequest& request) {
    VANTOREL_ASSIGN_OR_RETURN(auto plan, plan_comparison(request));
    VANTOREL_ASSIGN_OR_RETURN(auto run, run_comparison(plan));
    VANTOREL_TRY(write_comparison_outputs(plan.request, run));
    // The planned request is moved into the result, so the writing above must come first. The
    // carry below reads the caller's request, which the move does not touch.
    CompareDocumentsResult outcome{std::move(plan.request), std::move(run.comparison), {}};
    // Carried once the outputs are known not to replace an input, since it
    // writes; a failure to carry the comments does not fail the comparison.
    if (const std::optional<CommentCarry>& carry = request.carry)
        outcome.carried = carry_comments_quietly(outcome.comparison.kind, carry->original, carry->revised,
                                                 carry->original_folder, carry->revised_folder);
    return outcome;
}

// Writes what the request names from a comparison already run. When request.earlier is not empty,
// outputs.pdf must be set: the last step dereferences it without a check, so a redline alone is
// not enough there.
Status write_comparison_outputs(const CompareDocumentsRequest& request, const ComparisonRun& run) {
    const ComparisonOutputs& outputs = request.outputs;
    const Comparison& comparison = run.comparison;
    if (!writes_anything(outputs)) return {};
    // Outputs that land in a project's document folder, a project's own
    // exports or a plain comparison's, join that document's ignored files
    // for as long as they are being written, so no scan takes one up as a
    // version.
    KeptOutputs kept;
    // The entries gathered here belong to a local of the whole function, not of this loop, so they
    // last through the writes below.
    for (const OperationFiles& files : operation_files(request)) {
        VANTOREL_ASSIGN_OR_RETURN(auto added, keep_outputs_out_of_scans(files, request.project));
        kept.add(std::move(added));
    }
    // The plan refused a redline for presentations, whose comparison has none.
    if (outputs.redline && !comparison.redline) return fail("the comparison has no redline to write");
    // For two files the entry stays at its defaults when no PDF is asked for, and a missing view
    // is then no error. With a PDF it is one, told by the error kept from the comparison, or by a
    // general message when none was kept.
    if (request.earlier.empty()) {
        ReportComparison entry;
        if (outputs.pdf) {
            if (!comparison.preview)
                return fail(comparison.preview_error.value_or(Error("the comparison has no view to report")));
            entry = new_report_comparison(request.original, request.revised, request.options.date);
            if (comparison.untracked) entry.untracked = comparison.untracked->marks.rows;
        }
        return write_redline_and_report(comparison, outputs, entry, request.report);
    }
    // The report is rendered in memory before the redline is saved, so a failed rendering leaves
    // neither output behind.
    VANTOREL_ASSIGN_OR_RETURN(auto bytes, earlier_versions_report(run.report_entries, request.report));
    if (outputs.redline) {
        VANTOREL_TRY(save_package(*comparison.redline, *outputs.redline));
    }
    return write_pdf(*outputs.pdf, bytes);
}

// Builds a report whose first entry is a comparison already made. That comparison takes slot 0 of
// the comparisons and names so that the rounds are worked out over the whole list, and the earlier
// versions follow in their given order. With two earlier versions, comparisons, names and rounds
// hold three items each, while the list of earlier versions holds two.
Result<ShownReportGaps> write_shown_comparison_report(ShownComparisonReport request) {
    auto revised = open_document(request.revised, OpenErrors::Named);
    if (!revised) return fail(std::move(revised.error()));
    std::vector<ComparisonForReport> comparisons(1);
    // Lent to slot 0 for the marking of rounds and moved back into the entry below; in between,
    // request.shown has no usable view.
    comparisons.front().preview = std::move(request.shown.preview);
    // The caption names the shown original when there is one, its own text otherwise.
    std::vector<std::string> names{request.shown.original_caption.value_or(request.shown.original)};
    std::vector<EarlierVersion> earlier;
    ShownReportGaps gaps;
    for (const ShownReportVersion& entry : request.earlier) {
        const EarlierVersion& version = entry.version;
        // A comparison whose comments or marks fail goes without them, which the gaps tell.
        auto compared = compare_for_report(version.path, PlannedInput{request.revised}, *revised, version.untracked,
                                           request.options, request.report.word_comments, entry.reviews,
                                           FailurePolicy::UntrackedOptional);
        if (!compared) return fail(std::move(compared.error()));
        // This report writes no redline, so each one is dropped before the next version is
        // compared.
        compared->redline.reset();
        const std::string label = earlier_version_label(version);
        if (compared->comments_error) gaps.without_comments.push_back(label);
        if (compared->untracked_error) gaps.without_marks.push_back(label);
        comparisons.push_back(std::move(*compared));
        names.push_back(label);
        earlier.push_back(version);
    }
    // Needs names and comparisons in the same order and of the same length, the shown comparison
    // included at index 0.
    std::vector<std::optional<RoundMarks>> rounds = round_changes(comparisons, names);

    std::vector<ReportComparison> entries;
    entries.push_back(std::move(request.shown));
    // Gives the shown entry its view back; it must follow the marking of rounds, which reads the
    // view from slot 0.
    entries.front().preview = std::move(comparisons.front().preview);
    // Slot 0 is left out of both copies so that index j means the same version in earlier, older
    // and older_rounds. For three comparisons, older takes indexes 1 and 2 and matches the two
    // earlier versions.
    std::vector<ComparisonForReport> older(std::make_move_iterator(comparisons.begin() + 1),
                                           std::make_move_iterator(comparisons.end()));
    const std::vector<std::optional<RoundMarks>> older_rounds(rounds.begin() + 1, rounds.end());
    // Only the entries get this date; the comparisons above ran with the options as given.
    CompareOptions dated = request.options;
    dated.date = request.date;
    for (ReportComparison& entry : earlier_version_entries(request.revised, earlier, older, older_rounds, dated))
        entries.push_back(std::move(entry));

    VANTOREL_ASSIGN_OR_RETURN(auto bytes, build_report(entries, std::nullopt, request.report));
    VANTOREL_TRY(write_pdf(request.pdf, bytes));
    return gaps;
}

// Works with version indexes from 0. With original 1, revised 4 and names standing for 3 and 1,
// the list grows from {1} to {1, 3}, the repeat is skipped, and the sort gives {3, 1}.
Result<std::vector<std::size_t>> earlier_project_versions(const Project& project, std::size_t document,
                                                          std::size_t original, std::size_t revised,
                                                          const std::vector<std::string>& names) {
    std::vector<std::size_t> versions{original};
    for (const std::string& name : names) {
        std::size_t version = 0;
        // The base word is not looked up as a name: it stands for the version the revised one
        // answers, which may not exist.
        if (is_base_word(name)) {
            const std::optional<std::size_t> answered = answered_version(project, document, revised);
            if (!answered)
                return fail(fmt::format("{} has no base version", version_display_name(project, document, revised)));
            version = *answered;
        } else {
            VANTOREL_ASSIGN_OR_RETURN(auto named, resolve_version_name(project, document, name));
            version = named;
        }
        // Tested after both ways of finding the version, so a base or a name that leads to the
        // revised version is refused alike.
        if (version == revised)
            return fail(fmt::format("{} is the version compared; name an earlier one",
                                    version_display_name(project, document, revised)));
        if (std::find(versions.begin(), versions.end(), version) == versions.end()) versions.push_back(version);
    }
    // A higher index is a later version, so descending order puts the newest first, as the earlier
    // list of a request requires.
    std::sort(versions.begin(), versions.end(), std::greater<>());
    return versions;
}

// Leaves the two-file form when versions.earlier is empty, since an empty request.earlier is what
// selects that path later on. The project is kept by address, not copied.
CompareDocumentsRequest project_comparison_request(const Project& project, const ProjectVersions& versions) {
    const std::size_t d = versions.document;
    CompareDocumentsRequest request;
    request.project = &project;
    request.original = version_path(project, d, versions.original);
    request.revised = version_path(project, d, versions.revised);
    // A draft from the other side read against the last version we sent.
    if (marks_untracked(project, d, versions.original, versions.revised)) request.untracked = UntrackedChanges::Marked;
    if (!versions.earlier.empty()) {
        for (std::size_t version : versions.earlier) {
            request.earlier.push_back(earlier_version_entry(project, d, versions.revised, version));
            // Versions are indexed from 0 and numbered from 1: index 2 is recorded as 3. The
            // numbers stay in step with request.earlier because both grow in the same pass.
            request.earlier_numbers.push_back(version + 1);
        }
        request.reviews = reviews_dir(project);
    }
    return request;
}

// Tries the cheap ways out first: the earlier comment file is read before either package is parsed
// and before the later document is read at all. Both documents are read once, and the same bytes
// serve to find the comment file, to parse the package and, for the earlier one, to make the hash.
Result<std::optional<CarryReport>> carry_comments(const std::filesystem::path& earlier,
                                                  const std::filesystem::path& later,
                                                  const std::filesystem::path& earlier_folder,
                                                  const std::filesystem::path& later_folder) {
    Result<std::string> earlier_bytes = read_file(earlier);
    if (!earlier_bytes) return fail(std::move(earlier_bytes.error()));
    Result<std::optional<CommentFile>> earlier_file = read_comment_file(earlier_folder, *earlier_bytes);
    if (!earlier_file) return fail(std::move(earlier_file.error()));
    const auto is_open = [](const TextComment& comment) { return !comment.resolved; };
    // A comment file whose comments are all resolved counts as having nothing to carry, the same
    // as no file.
    if (!*earlier_file || std::none_of((*earlier_file)->comments.begin(), (*earlier_file)->comments.end(), is_open))
        return std::optional<CarryReport>();

    Result<std::string> later_bytes = read_file(later);
    if (!later_bytes) return fail(std::move(later_bytes.error()));
    Result<std::optional<CommentFile>> later_file = read_comment_file(later_folder, *later_bytes);
    if (!later_file) return fail(std::move(later_file.error()));
    // Carried comments are added to the later file's own when it has one. A new file takes over
    // the earlier file's tags in their order and numbers its comments from 1.
    CommentFile target;
    if (*later_file) {
        target = std::move(**later_file);
    } else {
        for (const std::string& tag : (*earlier_file)->tags) intern_tag(target.tags, tag);
        target.next_id = 1;
    }

    Result<Package> earlier_package = read_package(*earlier_bytes);
    if (!earlier_package) return fail(std::move(earlier_package.error()));
    Result<Package> later_package = read_package(*later_bytes);
    if (!later_package) return fail(std::move(later_package.error()));
    // Only the view is asked for, since the comments are carried through it, and the default
    // options are used whatever the options of any comparison the user made.
    auto compared = compare_opened(word_pair_plan(earlier, later, ComparisonSteps{.preview = true}), *earlier_package,
                                   *later_package, default_compare_options());
    if (!compared) return fail(std::move(compared.error()));
    const DisplayDocument& preview = *compared->preview;

    const CarryReport report = carry_open_comments(**earlier_file, content_hash_text(*earlier_bytes),
                                                   path_file_name(earlier), target, preview);
    // When nothing could be carried the counts are still returned, but no comment file is written,
    // so a later document without one does not gain an empty one.
    if (report.carried == 0) return std::optional<CarryReport>(report);
    VANTOREL_TRY(write_comment_file(later_folder, *later_bytes, path_file_name(later), target));
    return std::optional<CarryReport>(report);
}

// Slides get fingerprints and reference-only changes, a document alone gets only its comment
// paragraphs, and a Word comparison gets both groups. Parts not asked for stay empty, and the
// paragraphs' pointer stays null.
ViewParts view_parts(const DisplayDocument& view, ViewPartsFor use) {
    ViewParts parts;
    if (use != ViewPartsFor::DocumentAlone) {
        parts.fingerprints = change_fingerprints(view);
        parts.reference_only_changes = reference_only_changes(view);
    }
    if (use != ViewPartsFor::Slides)
        parts.comment_paragraphs =
            std::make_shared<const CommentParagraphs>(comment_paragraphs(view, CommentSide::Revised));
    return parts;
}

// Fonts that fail to load are no error to the caller: the call returns without touching the view.
void lay_out_report_pages(DisplayDocument& view, std::uint32_t first_pages) {
    if (Result<ReportFonts> fonts = load_builtin_fonts()) lay_out_own_pages(view, std::move(*fonts), first_pages);
}

std::optional<ComparisonView> lay_out_report_pages_keeping_view(DisplayDocument& view, std::uint32_t first_pages) {
    if (Result<ReportFonts> fonts = load_builtin_fonts())
        return lay_out_own_pages_keeping_view(view, std::move(*fonts), first_pages);
    return std::nullopt;
}

// A failure to open the package or read its view ends the call, while unreadable Word comments
// only leave word_comments empty. The kind stays Word when the package tells no main part.
Result<DocumentAlone> open_document_alone(const std::filesystem::path& path) {
    VANTOREL_ASSIGN_OR_RETURN(auto opened, open_told_document(path, OpenErrors::Plain));
    const Package& package = opened.package;
    Result<DisplayDocument> view = read_preview(package);
    if (!view) return fail(std::move(view.error()));
    DocumentAlone alone;
    if (opened.main) alone.kind = opened.main->kind;
    // Word comments that cannot be read are left out without a word.
    Result<std::vector<WordComment>> comments = read_word_comments(package);
    // There is no comparison here, so the one view stands for both sides. The first side is given
    // no comments, so each comment is placed once, from the second.
    if (comments && !comments->empty())
        alone.word_comments =
            place_word_comments(*view, CommentedDocument{*view, {}}, CommentedDocument{*view, *comments});
    // The view is moved out last, because the placing of the comments above still reads it.
    alone.view = std::move(*view);
    return alone;
}

// Says nothing when no comment moved or when both folders are the same path. The data folder is
// named only when it is known and is the very folder the comments went to.
std::optional<std::string> carried_elsewhere_note(const CarryReport& report, const std::filesystem::path& earlier,
                                                  const std::filesystem::path& later,
                                                  const std::filesystem::path& earlier_folder,
                                                  const std::filesystem::path& later_folder) {
    if (report.carried == 0 || same_path_text(earlier_folder, later_folder)) return std::nullopt;
    const std::optional<std::filesystem::path> application = default_reviews_dir();
    const bool in_application = application && same_path_text(*application, later_folder);
    return fmt::format("warning: the {} comment(s) carried from {} to {} are kept in {}{} apart from {}",
                       report.carried, display_path(earlier), display_path(later), display_path(later_folder),
                       in_application ? ", the application's data folder," : "", display_path(earlier_folder));
}

// Folds three cases into none: a presentation, a failed carry and nothing to carry. A carry that
// ran but placed no comment still gives its report, with a count of 0.
std::optional<CarryReport> carry_comments_quietly(DocumentKind kind, const std::filesystem::path& original,
                                                  const std::filesystem::path& revised,
                                                  const std::filesystem::path& original_folder,
                                                  const std::filesystem::path& revised_folder) {
    if (kind != DocumentKind::Word) return std::nullopt;
    auto report = carry_comments(original, revised, original_folder, revised_folder);
    // Two layers are tested in order: first whether the carry succeeded, then whether it had
    // anything to tell.
    if (!report || !*report) return std::nullopt;
    return **report;
}

namespace {

std::string earlier_name(const EarlierVersion& version) {
    return version.caption ? *version.caption : file_name_text(version.path);
}

// Copies from the comparison instead of moving, because the report entries are built from the same
// comparison afterwards. The count is that of the changes listed in the view, which can differ
// from the number of redline changes.
ComparisonSummary summary_of(const ComparisonForReport& comparison, std::optional<RoundMarks> rounds) {
    return ComparisonSummary{comparison.summary, comparison.untracked, std::move(rounds),
                             changed_blocks(comparison.preview.stories).size(), comparison.comments_error.has_value()};
}

}  // namespace

// Opens the earlier document itself but takes the revised package already opened, so a caller with
// several versions opens the revised one once. Failures to read comments or to check untracked
// changes are handed on as errors kept in the result, where the failure policy lets the comparison
// go on without them.
Result<ComparisonForReport> compare_for_report(const std::filesystem::path& earlier, const PlannedInput& revised,
                                               const Package& revised_package, UntrackedChanges untracked,
                                               const CompareOptions& options, bool with_comments,
                                               const std::optional<std::filesystem::path>& reviews,
                                               FailurePolicy failures) {
    VANTOREL_ASSIGN_OR_RETURN(auto earlier_package, open_document(earlier, OpenErrors::Named));
    PairPlan plan{{earlier, std::nullopt}, revised, KindRule::Told, {}};
    ComparisonSteps& steps = plan.steps;
    steps = {.preview = true, .word_comments = with_comments, .untracked = untracked};
    // A report needs the view: a lenient comparison could leave it out.
    steps.failures = failures == FailurePolicy::Lenient ? FailurePolicy::UntrackedOptional : failures;
    // Without a reviews folder no stored review is looked up. With one, the lookup is for this
    // pair of documents.
    if (reviews) steps.review = ReviewLookup{*reviews, earlier, revised.path};
    auto compared = compare_opened(plan, earlier_package, revised_package, options);
    if (!compared) return fail(std::move(compared.error()));

    ComparisonForReport comparison;
    comparison.preview = std::move(*compared->preview);
    comparison.summary = std::move(compared->summary);
    comparison.comments = std::move(compared->word_comments);
    comparison.untracked = std::move(compared->untracked);
    comparison.review = std::move(compared->review);
    comparison.redline = std::move(compared->redline);
    comparison.presentation = compared->kind == DocumentKind::PowerPoint;
    comparison.comments_error = std::move(compared->word_comments_error);
    comparison.untracked_error = std::move(compared->untracked_error);
    return comparison;
}

// Expects the versions newest first: the first one supplies the summary and the redline of the
// whole run. A failure in one version fails the run, so the report never lacks a version silently.
Result<ComparisonRun> compare_with_earlier_versions(const PlannedInput& revised,
                                                    const std::vector<EarlierVersion>& earlier,
                                                    const CompareOptions& options, bool with_comments,
                                                    const std::optional<std::filesystem::path>& reviews) {
    // The calls to front() below need at least one comparison.
    if (earlier.empty()) return fail("there is no earlier version to compare with");
    VANTOREL_ASSIGN_OR_RETURN(auto revised_package, open_document(revised.path, OpenErrors::Named));

    std::vector<ComparisonForReport> comparisons;
    for (const EarlierVersion& version : earlier) {
        auto comparison = compare_for_report(version.path, revised, revised_package, version.untracked, options,
                                             with_comments, reviews);
        if (!comparison) return fail(std::move(comparison.error()));
        // Comparing each kind with the one before is enough: if neighbours agree, the whole list
        // does.
        if (!comparisons.empty() && comparisons.back().presentation != comparison->presentation)
            return fail("a document and a presentation cannot be compared with each other");
        if (!comparisons.empty()) comparison->redline.reset();  // only the newest one's redline is written
        comparisons.push_back(std::move(*comparison));
    }
    const bool presentations = comparisons.front().presentation;

    std::vector<std::string> names;
    for (const EarlierVersion& version : earlier) names.push_back(earlier_name(version));
    // Comparisons and names were filled from the same list in the same order, so rounds[j] belongs
    // to earlier[j].
    std::vector<std::optional<RoundMarks>> rounds = round_changes(comparisons, names);

    ComparisonRun run;
    Comparison& result = run.comparison;
    result.kind = presentations ? DocumentKind::PowerPoint : DocumentKind::Word;
    // The summaries are copied out before the redline is moved and the entries are built, and they
    // keep the order of the versions.
    for (std::size_t j = 0; j < comparisons.size(); ++j)
        result.comparisons.push_back(summary_of(comparisons[j], rounds[j]));
    // The newest version speaks for the run as a whole. Its view is not put in the result: for
    // several versions the writing step uses report_entries.
    result.summary = result.comparisons.front().summary;
    result.redline = std::move(comparisons.front().redline);
    run.report_entries = earlier_version_entries(revised.path, earlier, comparisons, rounds, options);
    return run;
}

}  // namespace vantorel
