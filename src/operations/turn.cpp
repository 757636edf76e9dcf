/*
 * Compares a draft the other side returned with the version it answers, settles which changes are
 * declined, and either lists the changes or writes the working copy. Loose files go through all of
 * this in one call, run_file_turn. A project turn is taken in steps: it is opened, its decisions
 * are resolved against it, and only then is it written, so that the same turn can be listed
 * without writing. The JSON and text functions come last and must get the request or turn their
 * result was made from; for a project, a null `written` selects the list.
 */
#include "operations/turn.h"

#include <utility>

#include <fmt/format.h>

#include "base/file.h"
#include "base/time.h"
#include "operations/issues.h"
#include "operations/output_guard.h"
#include "pipeline/pipeline.h"
#include "project/versions.h"
#include "redline/options.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Changes are indexed from zero in the set and numbered from one for readers, so a set holding 0
// and 4 gives 1 and 5. Starting from Json::array() makes an empty set come out as [] and not as
// null.
Json declined_numbers(const DeclinedSet& declined) {
    Json numbers = Json::array();
    for (std::size_t index : declined) numbers.push_back(index + 1);
    return numbers;
}

}  // namespace

// Both lists are resolved before either takes effect, so a bad accept reference fails the call
// even when every decline was found, and no half-made set comes out. `review` may be null, as it
// is for loose files.
Result<DeclinedSet> resolve_turn_decisions(const TurnComparison& turn, const Review* review,
                                           const TurnChoices& choices) {
    auto declines = resolve_change_references(turn, choices.decline);
    if (!declines) return fail(std::move(declines.error()));
    auto accepts = resolve_change_references(turn, choices.accept);
    if (!accepts) return fail(std::move(accepts.error()));
    return declined_change_set(turn, review, *declines, *accepts, choices.decline_all);
}

// The order of steps matters: the output path is checked before the comparison, the decisions are
// resolved before the list branch, so that a bad reference fails a listing too, and the file is
// saved last, once nothing else can fail.
Result<FileTurnResult> run_file_turn(const FileTurnRequest& request) {
    // With no output asked for, only the file name of the received path is replaced, so the copy
    // lands in the draft's own folder.
    std::filesystem::path output = request.output ? *request.output : request.received;
    if (!request.output) output.replace_filename(working_copy_name(request.received));
    // Declared outside the branch so that what guard_outputs returned lives until the function
    // ends, past the save. Declared inside, it would be destroyed before anything is written.
    KeptOutputs kept;
    // A listing writes nothing, so its output path is not checked and cannot fail the call.
    if (!request.list) {
        OperationFiles files{{{request.sent, "the document sent"}, {request.received, "the draft received"}},
                             {{output, "the working copy"}}};
        for (const std::filesystem::path& read : {request.sent, request.received})
            files.worded.push_back({output, read, "the working copy would overwrite one of the two documents"});
        auto guarded = guard_outputs(std::move(files));
        if (!guarded) return fail(std::move(guarded.error()));
        kept = std::move(*guarded);
    }
    const CompareOptions options{"vantorel", now_utc_text(), request.track_formatting};
    auto turn = compare_for_turn(request.sent, request.received, options);
    if (!turn) return fail(std::move(turn.error()));
    auto declined = resolve_turn_decisions(*turn, nullptr, request.choices);
    if (!declined) return fail(std::move(declined.error()));
    FileTurnResult result;
    result.declined = std::move(*declined);
    if (request.list) {
        // Two sets of rows that differ only in the last argument: file_turn_json gives out the
        // first, file_turn_text the second. The output stays unset and both counts stay zero for a
        // listing.
        result.rows = turn_change_rows(turn->preview, nullptr, result.declined, turn->linked);
        result.shown_rows = turn_change_rows(turn->preview, nullptr, result.declined, turn->linked, true);
        return result;
    }
    auto copy = resolve_tracked_changes(turn->redline, result.declined);
    if (!copy) return fail(std::move(copy.error()));
    if (Status saved = save_package(copy->package, output); !saved) return fail(std::move(saved.error()));
    // Set only after the save succeeded, so a result that names an output names a file that was
    // written.
    result.output = std::move(output);
    result.total = copy->total;
    result.declined_count = copy->declined;
    return result;
}

// The request's list flag picks the shape, and without it the output is dereferenced, which is set
// only when a copy was written; a result from a listing must not come here with a request that
// asked for a copy. "changes" is an array of rows in one shape and a count in the other. With 12
// changes and 3 declined, "accepted" is 9.
Json file_turn_json(const FileTurnRequest& request, const FileTurnResult& result) {
    Json json;
    if (request.list) {
        json["changes"] = result.rows;
        return json;
    }
    json["output"] = display_path(*result.output);
    json["changes"] = result.total;
    json["declined"] = result.declined_count;
    json["accepted"] = result.total - result.declined_count;
    json["declined_changes"] = declined_numbers(result.declined);
    return json;
}

std::string file_turn_text(const FileTurnRequest& request, const FileTurnResult& result) {
    if (request.list) return turn_rows_text(result.shown_rows);
    return fmt::format("Wrote {} ({})\n", display_path(*result.output),
                       decline_summary(result.total, result.declined_count));
}

// A name that does not resolve is an error; it does not fall back to the newest draft.
Result<std::size_t> turn_draft(const Project& project, std::size_t document, const std::optional<std::string>& to) {
    return to ? resolve_version_name(project, document, *to) : latest_from_other_side(project, document);
}

Result<ProjectTurn> open_project_turn(const Project& project, std::size_t document, std::size_t draft,
                                      std::optional<std::string_view> from) {
    auto sent = resolve_sent_version(project, document, from, draft);
    if (!sent) return fail(std::move(sent.error()));
    auto turn = compare_versions_for_turn(project, document, *sent, draft);
    if (!turn) return fail(std::move(turn.error()));
    return ProjectTurn{document, *sent, draft, std::move(*turn)};
}

// The pointer leads into `turn` itself, so it is valid only while that object lives and keeps its
// review.
const Review* turn_review(const ProjectTurn& turn) { return turn.turn.review ? &*turn.turn.review : nullptr; }

// A failed preparation returns before the issues are loaded. After it the call succeeds even if
// the issues' check did not: that error travels inside the result, so a caller has to look at
// `issues` as well.
Result<ProjectTurnCopy> write_project_turn(Project& project, const ProjectTurn& turn, const DeclinedSet& declined) {
    auto prepared = prepare_working_copy(project, turn.document, turn.draft, turn.turn.redline, declined);
    if (!prepared) return fail(std::move(prepared.error()));
    // The issues follow their clauses into the working copy; the copy is
    // written and recorded whatever becomes of them.
    return ProjectTurnCopy{std::move(*prepared), load_checked_issues(project)};
}

// The command line gets the short shape and returns early; the other front end also gets titles,
// the review flag and the counts, whether or not a copy was written. The key "changes" differs
// between them: for a command line listing it holds the rows, while the other shape keeps it a
// count and puts the rows under "change_list".
Json project_turn_json(const Project& project, const ProjectTurn& turn, const DeclinedSet& declined,
                       const ProjectTurnCopy* written, FrontEnd front) {
    const std::size_t d = turn.document;
    const Review* review = turn_review(turn);
    Json json = Json::object();
    json["document"] = project.documents.at(d).name;
    json["sent_version"] = turn.sent + 1;
    if (front == FrontEnd::CommandLine) {
        json["received_version"] = turn.draft + 1;
        if (!written) {
            json["changes"] = turn_change_rows(turn.turn.preview, review, declined, turn.turn.linked);
            return json;
        }
        const PreparedWorkingCopy& prepared = written->prepared;
        json["version"] = prepared.version + 1;
        json["output"] = display_path(prepared.path);
        json["changes"] = prepared.total;
        json["declined"] = prepared.declined;
        json["accepted"] = prepared.total - prepared.declined;
        json["declined_changes"] = declined_numbers(declined);
        return json;
    }
    // Counted from the comparison, so it is there before any copy is written. The subtraction
    // below is unsigned: `declined` must hold only changes of this turn, or "accepted" would wrap
    // to a huge number.
    const std::size_t changes = turn_change_count(turn.turn);
    json["sent_title"] = version_display_name(project, d, turn.sent);
    json["received_version"] = turn.draft + 1;
    json["received_title"] = version_display_name(project, d, turn.draft);
    json["has_review"] = review != nullptr;
    json["changes"] = changes;
    json["declined"] = declined.size();
    json["accepted"] = changes - declined.size();
    json["declined_changes"] = declined_numbers(declined);
    if (!written) {
        json["change_list"] = turn_change_rows(turn.turn.preview, review, declined, turn.turn.linked);
        json["written"] = false;
        return json;
    }
    const PreparedWorkingCopy& prepared = written->prepared;
    json["written"] = true;
    json["version"] = prepared.version + 1;
    // The new version's name is looked up in `project`, so this must be the project that
    // write_project_turn was given, with the version already recorded.
    json["version_title"] = version_display_name(project, d, prepared.version);
    json["output"] = display_path(prepared.path);
    json["summary"] = decline_summary(prepared.total, prepared.declined);
    return json;
}

Printout project_turn_text(const Project& project, const ProjectTurn& turn, const DeclinedSet& declined,
                           const ProjectTurnCopy* written) {
    const std::size_t d = turn.document;
    const std::string draft_name = version_display_name(project, d, turn.draft);
    const std::string sent_name = version_display_name(project, d, turn.sent);
    Printout printed;
    if (!written) {
        const Json rows = turn_change_rows(turn.turn.preview, turn_review(turn), declined, turn.turn.linked, true);
        printed.out = fmt::format("{} read against {}\n", draft_name, sent_name) + turn_rows_text(rows);
        return printed;
    }
    const PreparedWorkingCopy& prepared = written->prepared;
    printed.out = fmt::format("Added {} as {}\n", display_path(prepared.path),
                              version_display_name(project, d, prepared.version));
    printed.out += fmt::format("{} read against {}: {}\n", draft_name, sent_name,
                               decline_summary(prepared.total, prepared.declined));
    if (project.our_party.empty())
        printed.err =
            "note: the project does not say which party we act for, so the working copy has no party; set it with "
            "`vantorel project set --our-party`\n";
    // Appended and not assigned, so that the note about our party stays in front of what the check
    // reports.
    const Printout issues = issue_check_text(written->issues);
    printed.out += issues.out;
    printed.err += issues.err;
    return printed;
}

// A row with a missing or null field still gives a line: the number falls back to 0, and the
// decision and words to blanks that keep the columns aligned. Change 3, declined, with the text
// "Fee" and decided with 4 and 5, gives "   3  declined  Fee  (decided with 4, 5)".
std::string turn_rows_text(const Json& rows) {
    std::string text;
    for (const auto& row : rows) {
        std::string decision;
        const auto found = row.find("decision");
        if (found != row.end() && found->is_string()) {
            if (*found == "accept") decision = "accepted";
            if (*found == "decline") decision = "declined";
        }
        std::string words;
        if (const auto t = row.find("text"); t != row.end() && t->is_string()) words = t->get<std::string>();
        std::string with;
        if (const auto w = row.find("decided_with"); w != row.end() && w->is_array()) {
            std::string numbers;
            for (std::size_t i = 0; i < w->size(); ++i) numbers += (i ? ", " : "") + (*w)[i].dump();
            with = fmt::format("  (decided with {})", numbers);
        }
        text += fmt::format("{:>4}  {:<8}  {}{}\n", row.value("change", std::uint64_t{0}), decision, words, with);
    }
    return text;
}

}  // namespace vantorel
