// The `project` branches that compare versions the project names: compare,
// report, check and turn. They resolve the document and its versions and
// hand the work to the file runners, adding the versions' numbers to their JSON.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/file.h"
#include "comment_view/carry.h"
#include "entry/entry.h"
#include "issues/issue_json.h"
#include "main/compare_runner.h"
#include "main/project_runner.h"
#include "main/turn_runner.h"
#include "main/untracked_runner.h"
#include "project/edits.h"
#include "project/storage.h"
#include "project/versions.h"
#include "rounds/rounds.h"
#include "turn/turn.h"
#include "turn/working_copy.h"
#include "untracked/marks.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The project as loaded, with the files saved into its folders picked up.
Result<Project> open_project(const fs::path& path, std::optional<FolderChanges>* changes = nullptr) {
    auto project = load_project(path);
    if (!project) return project;
    auto picked = pick_up_folder_changes(*project);
    if (!picked) return fail(std::move(picked.error()));
    if (changes) *changes = std::move(*picked);
    return project;
}

}  // namespace

Result<std::uint32_t> run_project_compare(ProjectCompareArgs args, Console& console) {
    auto project = open_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto chosen = resolve_compared_versions(*project, args.document, args.from, args.to);
    if (!chosen) return fail(std::move(chosen.error()));
    const auto [d, original, revised] = *chosen;

    Json extra = Json::object();
    extra["document"] = project->documents[d].name;
    extra["original_version"] = original + 1;
    extra["revised_version"] = revised + 1;
    CompareOutput& output = args.compare_output;
    if (!output.json)
        write_out(console, fmt::format("Comparing {} with {}\n", version_display_name(*project, d, original),
                                       version_display_name(*project, d, revised)));
    const fs::path original_path = version_path(*project, d, original);
    const fs::path revised_path = version_path(*project, d, revised);
    const std::optional<std::size_t> sent = last_sent_before(*project, d, revised);
    const bool mark_untracked = is_from_other_side(*project, d, revised) && sent == original;
    const fs::path reviews = reviews_dir(*project);

    if (output.against.empty()) {
        // A failure to carry the comments must not stop the comparison.
        auto carried = carry_comments(original_path, revised_path, reviews, reviews);
        if (carried && *carried && !output.json && (*carried)->carried > 0) {
            const CarryReport& report = **carried;
            write_out(console, fmt::format("Carried {} comments to {}: {} on text not changed, {} on changed text, {} "
                                           "on deleted text.\n",
                                           report.carried, version_display_name(*project, d, revised),
                                           report.not_changed, report.changed, report.deleted));
        }
        return run_compare(original_path, revised_path, std::move(output), extra, mark_untracked, console);
    }

    std::vector<std::size_t> earlier{original};
    for (const std::string& text : output.against) {
        std::size_t version = 0;
        if (is_base_word(text)) {
            const std::optional<std::size_t> answered = answered_version(*project, d, revised);
            if (!answered)
                return fail(fmt::format("{} has no base version", version_display_name(*project, d, revised)));
            version = *answered;
        } else {
            auto named = resolve_version_name(*project, d, text);
            if (!named) return fail(std::move(named.error()));
            version = *named;
        }
        if (version == revised)
            return fail(fmt::format("{} is the version compared; name an earlier one",
                                    version_display_name(*project, d, revised)));
        if (std::find(earlier.begin(), earlier.end(), version) == earlier.end()) earlier.push_back(version);
    }
    std::sort(earlier.begin(), earlier.end(), std::greater<>());
    std::vector<EarlierVersion> entries;
    std::vector<std::uint64_t> numbers;
    for (std::size_t version : earlier) {
        entries.push_back(earlier_version_entry(*project, d, revised, version));
        numbers.push_back(version + 1);
    }
    extra["original_version"] = numbers.front();
    return run_compare_with_earlier(revised_path, entries, std::move(output), extra, reviews, numbers, console);
}

Result<std::uint32_t> run_project_report(ProjectReportArgs args, Console& console) {
    auto project = open_project(args.project);
    if (!project) return fail(std::move(project.error()));
    std::vector<std::size_t> chosen;
    for (const std::string& reference : args.documents) {
        auto document = resolve_document(*project, reference);
        if (!document) return fail(std::move(document.error()));
        chosen.push_back(*document);
    }
    const DefaultComparisons comparisons = default_comparisons(*project, chosen);
    if (comparisons.pairs.empty()) {
        std::string reasons;
        for (const LeftOut& left : comparisons.left_out)
            reasons += fmt::format("{}{}: {}", reasons.empty() ? "" : "; ", project->documents.at(left.document).name,
                                   left.reason);
        return fail(fmt::format("no document has two versions to compare{}",
                                reasons.empty() ? std::string() : " (" + reasons + ")"));
    }
    for (const DocumentPair& pair : comparisons.pairs)
        if (same_path(args.pdf, pair.pair.original) || same_path(args.pdf, pair.pair.revised))
            return fail(
                fmt::format("the report would overwrite a version of {}; choose another file", pair.pair.document));

    auto options = comparison_options(args.author, args.date, args.ignore_formatting);
    if (!options) return fail(std::move(options.error()));
    const ReportOptions report_options{.changes_only = args.pdf_changes_only, .word_comments = !args.pdf_no_comments};
    const std::string title = args.title ? *args.title : project->name;
    std::vector<VersionPair> pairs;
    for (const DocumentPair& pair : comparisons.pairs) pairs.push_back(pair.pair);
    auto summaries = compare_project_documents(title, pairs, args.pdf, *options, report_options, reviews_dir(*project));
    if (!summaries) return fail(std::move(summaries.error()));
    const std::size_t compared = std::min(summaries->size(), pairs.size());

    if (args.json) {
        Json json = Json::object();
        json["pdf"] = display_path(args.pdf);
        json["title"] = title;
        Json documents = Json::array();
        for (std::size_t i = 0; i < compared; ++i) {
            const DocumentPair& pair = comparisons.pairs[i];
            documents.push_back(project_report_row(pair.document, pair.pair.document, pair.pair.original_caption,
                                                   pair.pair.revised_caption, (*summaries)[i]));
        }
        json["documents"] = std::move(documents);
        Json skipped = Json::array();
        for (const LeftOut& left : comparisons.left_out)
            skipped.push_back(skipped_document_row(*project, left.document, left.reason));
        json["skipped"] = std::move(skipped);
        print_json(console, json);
        return 0;
    }

    std::string text = fmt::format("Wrote {} ({} in the report)\n", display_path(args.pdf),
                                   compared == 1 ? std::string("1 document") : fmt::format("{} documents", compared));
    for (std::size_t i = 0; i < compared; ++i) {
        const VersionPair& pair = comparisons.pairs[i].pair;
        const ComparisonSummary& comparison = (*summaries)[i];
        const RedlineSummary& summary = comparison.summary;
        const std::string versions = fmt::format("{} with {}", pair.revised_caption, pair.original_caption);
        if (summary.insertions + summary.deletions + summary.moves + summary.formatting_changes == 0) {
            text += fmt::format("  {} ({}): no changes\n", pair.document, versions);
            continue;
        }
        text += fmt::format("  {} ({}): {}", pair.document, versions, counts_text(summary));
        if (comparison.untracked)
            if (const std::size_t untracked = count_flags(comparison.untracked->marks.changes); untracked > 0)
                text += fmt::format("; {} made without tracking", untracked);
        text += "\n";
    }
    for (const LeftOut& left : comparisons.left_out)
        text += fmt::format("  left out {}: {}\n", project->documents.at(left.document).name, left.reason);
    write_out(console, text);
    return 0;
}

Result<std::uint32_t> run_project_check(ProjectCheckArgs args, Console& console) {
    std::optional<FolderChanges> changes;
    auto project = open_project(args.project, &changes);
    if (!project) return fail(std::move(project.error()));
    if (picked_up_new_files(changes)) check_issues_silently(*project);
    auto document = resolve_document(*project, args.document);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;
    auto received = resolve_version_name(*project, d, args.version);
    if (!received) return fail(std::move(received.error()));
    std::size_t sent = 0;
    if (args.against) {
        auto named = resolve_version_name(*project, d, *args.against);
        if (!named) return fail(std::move(named.error()));
        sent = *named;
    } else {
        if (project->our_party.empty())
            return fail(
                "the project does not say which party we act for; set it with `vantorel project set "
                "--our-party`, or name the version to check against with --against");
        const std::optional<std::size_t> ours = last_sent_before(*project, d, *received);
        if (!ours)
            return fail(fmt::format("no version from {} comes before {}", project->our_party,
                                    version_display_name(*project, d, *received)));
        sent = *ours;
    }
    if (sent == *received) return fail("choose two different versions");

    auto issues = load_project_issues(project->path);
    if (!issues) return fail(std::move(issues.error()));
    std::vector<const Issue*> drifted;
    for (const Issue& issue : issues->issues)
        if (issue.document == project->documents[d].folder && issue.drift) drifted.push_back(&issue);

    Json extra = Json::object();
    extra["document"] = project->documents[d].name;
    extra["sent_version"] = sent + 1;
    extra["received_version"] = *received + 1;
    Json drifted_json = Json::array();
    for (const Issue* issue : drifted) drifted_json.push_back(issue_json(*issues, *issue, &*project));
    extra["drifted_issues"] = std::move(drifted_json);

    const bool json = args.untracked_output.json;
    if (!json)
        write_out(console, fmt::format("Checking {} against {}\n", version_display_name(*project, d, *received),
                                       version_display_name(*project, d, sent)));
    auto status = run_untracked(version_path(*project, d, sent), version_path(*project, d, *received),
                                std::move(args.untracked_output), extra, console);
    if (!status) return fail(std::move(status.error()));
    if (!json && !drifted.empty()) {
        write_out(console, "Agreed issues whose clause changed since:\n");
        for (const Issue* issue : drifted) print_drift_line(*issue, console);
    }
    return *status;
}

Result<std::uint32_t> run_project_turn(ProjectTurnArgs args, Console& console) {
    auto project = open_project(args.project);
    if (!project) return fail(std::move(project.error()));
    auto document = resolve_document(*project, args.document);
    if (!document) return fail(std::move(document.error()));
    const std::size_t d = *document;
    auto draft = args.to ? resolve_version_name(*project, d, *args.to) : latest_from_other_side(*project, d);
    if (!draft) return fail(std::move(draft.error()));
    auto sent_found = resolve_sent_version(*project, d, args.from, *draft);
    if (!sent_found) return fail(std::move(sent_found.error()));
    const std::size_t sent = *sent_found;
    auto turn = compare_versions_for_turn(*project, d, sent, *draft);
    if (!turn) return fail(std::move(turn.error()));
    if (args.no_review) turn->review.reset();
    const Review* review = turn->review ? &*turn->review : nullptr;
    const TurnDecisions& decisions = args.turn_decisions;
    auto declined = resolve_turn_decisions(*turn, review, decisions);
    if (!declined) return fail(std::move(declined.error()));
    const Json rows = turn_change_rows(turn->preview, review, *declined, turn->linked);
    const std::string draft_name = version_display_name(*project, d, *draft);
    const std::string sent_name = version_display_name(*project, d, sent);

    if (decisions.list) {
        if (decisions.json) {
            Json json = Json::object();
            json["document"] = project->documents[d].name;
            json["sent_version"] = sent + 1;
            json["received_version"] = *draft + 1;
            json["changes"] = rows;
            print_json(console, json);
        } else {
            write_out(console, fmt::format("{} read against {}\n", draft_name, sent_name));
            print_turn_rows(rows, console);
        }
        return 0;
    }

    auto prepared = prepare_working_copy(*project, d, *draft, turn->redline, *declined);
    if (!prepared) return fail(std::move(prepared.error()));
    if (decisions.json) {
        Json json = Json::object();
        json["document"] = project->documents[d].name;
        json["sent_version"] = sent + 1;
        json["received_version"] = *draft + 1;
        json["version"] = prepared->version + 1;
        json["output"] = display_path(prepared->path);
        json["changes"] = prepared->total;
        json["declined"] = prepared->declined;
        json["accepted"] = prepared->total - prepared->declined;
        Json numbers = Json::array();
        for (std::size_t index : *declined) numbers.push_back(index + 1);
        json["declined_changes"] = std::move(numbers);
        print_json(console, json);
        check_issues_silently(*project);
        return 0;
    }
    write_out(console, fmt::format("Added {} as {}\n", display_path(prepared->path),
                                   version_display_name(*project, d, prepared->version)));
    write_out(console, fmt::format("{} read against {}: {}\n", draft_name, sent_name,
                                   decline_summary(prepared->total, prepared->declined)));
    if (project->our_party.empty())
        write_err(console,
                  "note: the project does not say which party we act for, so the working copy has no party; set it "
                  "with `vantorel project set --our-party`\n");
    check_issues_and_warn(*project, console);
    return 0;
}

}  // namespace vantorel
