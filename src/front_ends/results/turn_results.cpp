/*
 * Shows the outcome of a turn, in which each change is accepted or declined, for two loose files
 * or for a project's document. Every function first decides between listing the changes and
 * reporting a written copy. Listings go through turn_change_rows, and the text form lays those
 * same rows out with turn_rows_text, so JSON and text agree. Change and version indexes count from
 * zero inside and from one when shown.
 */
#include "front_ends/results/turn_results.h"

#include <fmt/format.h>

#include "front_ends/results/issue_results.h"
#include "records/project/versions.h"
#include "support/base/file.h"

namespace vantorel {
namespace {

using Json = nlohmann::ordered_json;

// Indexes 0 and 4 become [1, 5], in the set's own order; an empty set gives an empty array, not
// null.
Json declined_numbers(const DeclinedSet& declined) {
    Json numbers = Json::array();
    for (std::size_t index : declined) numbers.push_back(index + 1);
    return numbers;
}

}  // namespace

Json file_turn_json(const FileTurnRequest& request, const FileTurnResult& result) {
    Json json;
    // The request decides which optional is read: "listed" must be filled for a listing and
    // "output" otherwise, as neither is tested before it is dereferenced.
    if (request.list) {
        // A run on files passes no review, hence the null pointer.
        json["changes"] = turn_change_rows(result.listed->preview, nullptr, result.declined, result.listed->linked);
        return json;
    }
    json["output"] = display_path(*result.output);
    json["changes"] = result.total;
    json["declined"] = result.declined_count;
    // The count is unsigned, so it relies on declined never exceeding the total: 10 changes with 3
    // declined give 7 accepted.
    json["accepted"] = result.total - result.declined_count;
    json["declined_changes"] = declined_numbers(result.declined);
    return json;
}

std::string file_turn_text(const FileTurnRequest& request, const FileTurnResult& result) {
    if (request.list)
        return turn_rows_text(
            turn_change_rows(result.listed->preview, nullptr, result.declined, result.listed->linked));
    return fmt::format("Wrote {} ({})\n", display_path(*result.output),
                       decline_summary(result.total, result.declined_count));
}

Json project_turn_json(const Project& project, const ProjectTurn& turn, const ProjectTurnResult& result) {
    const DeclinedSet& declined = result.declined;
    // Null means the changes were only listed. The pointer looks into the result and is valid only
    // as long as that is.
    const ProjectTurnCopy* written = result.written ? &*result.written : nullptr;
    const std::size_t d = turn.document;
    const Review* review = turn_review(turn);
    Json json = Json::object();
    json["document"] = project.documents.at(d).name;
    json["sent_version"] = turn.sent + 1;
    json["received_version"] = turn.draft + 1;
    // A listing ends here, with "changes" as an array of rows; after a written copy the same key
    // holds a number.
    if (!written) {
        json["changes"] = turn_change_rows(turn.turn.preview, review, declined, turn.turn.linked);
        return json;
    }
    const PreparedWorkingCopy& prepared = written->prepared;
    json["version"] = prepared.version + 1;
    json["output"] = display_path(prepared.path);
    json["changes"] = prepared.total;
    // These counts come from the prepared copy, while the list of numbers comes from the result's
    // declined set.
    json["declined"] = prepared.declined;
    json["accepted"] = prepared.total - prepared.declined;
    json["declined_changes"] = declined_numbers(declined);
    return json;
}

Json project_turn_account_json(const Project& project, const ProjectTurn& turn, const ProjectTurnResult& result) {
    const DeclinedSet& declined = result.declined;
    const ProjectTurnCopy* written = result.written ? &*result.written : nullptr;
    const std::size_t d = turn.document;
    const Review* review = turn_review(turn);
    Json json = Json::object();
    json["document"] = project.documents.at(d).name;
    json["sent_version"] = turn.sent + 1;
    // Counted from the turn itself, so the totals are available before a copy has been written.
    const std::size_t changes = turn_change_count(turn.turn);
    json["sent_title"] = version_display_name(project, d, turn.sent);
    json["received_version"] = turn.draft + 1;
    json["received_title"] = version_display_name(project, d, turn.draft);
    json["has_review"] = review != nullptr;
    json["changes"] = changes;
    json["declined"] = declined.size();
    // Needs every declined index to belong to this turn, or the unsigned subtraction would wrap
    // round.
    json["accepted"] = changes - declined.size();
    json["declined_changes"] = declined_numbers(declined);
    if (!written) {
        json["change_list"] = turn_change_rows(turn.turn.preview, review, declined, turn.turn.linked);
        // Unlike project_turn_json, "changes" stays a number in both cases; the rows have their
        // own key and "written" tells the cases apart.
        json["written"] = false;
        return json;
    }
    const PreparedWorkingCopy& prepared = written->prepared;
    json["written"] = true;
    json["version"] = prepared.version + 1;
    json["version_title"] = version_display_name(project, d, prepared.version);
    json["output"] = display_path(prepared.path);
    json["summary"] = decline_summary(prepared.total, prepared.declined);
    return json;
}

Printout project_turn_text(const Project& project, const ProjectTurn& turn, const ProjectTurnResult& result) {
    const DeclinedSet& declined = result.declined;
    const ProjectTurnCopy* written = result.written ? &*result.written : nullptr;
    const std::size_t d = turn.document;
    const std::string draft_name = version_display_name(project, d, turn.draft);
    const std::string sent_name = version_display_name(project, d, turn.sent);
    Printout printed;
    if (!written) {
        const Json rows = turn_change_rows(turn.turn.preview, turn_review(turn), declined, turn.turn.linked);
        printed.out = fmt::format("{} read against {}\n", draft_name, sent_name) + turn_rows_text(rows);
        return printed;
    }
    const PreparedWorkingCopy& prepared = written->prepared;
    printed.out = fmt::format("Added {} as {}\n", display_path(prepared.path),
                              version_display_name(project, d, prepared.version));
    printed.out += fmt::format("{} read against {}: {}\n", draft_name, sent_name,
                               decline_summary(prepared.total, prepared.declined));
    // The copy is still written without a party; this is a note beside the normal output.
    if (project.our_party.empty())
        printed.err =
            "note: the project does not say which party we act for, so the working copy has no party; set it with "
            "`vantorel project set --our-party`\n";
    // Appended rather than assigned, so the issue warnings follow the party note instead of
    // replacing it.
    const Printout issues = issue_check_text(written->issues);
    printed.out += issues.out;
    printed.err += issues.err;
    return printed;
}

std::string turn_rows_text(const Json& rows) {
    std::string text;
    for (const auto& row : rows) {
        std::string decision;
        const auto found = row.find("decision");
        // A decision that is absent, null or another word leaves the column blank.
        if (found != row.end() && found->is_string()) {
            if (*found == "accept") decision = "accepted";
            if (*found == "decline") decision = "declined";
        }
        std::string words;
        if (const auto t = row.find("text"); t != row.end() && t->is_string()) words = t->get<std::string>();
        std::string with;
        // Changes decided together are listed by number: [2, 3] gives "(decided with 2, 3)".
        if (const auto w = row.find("decided_with"); w != row.end() && w->is_array()) {
            std::string numbers;
            for (std::size_t i = 0; i < w->size(); ++i) numbers += (i ? ", " : "") + (*w)[i].dump();
            with = fmt::format("  (decided with {})", numbers);
        }
        // The number is right-aligned to four places and the decision padded to eight, the length
        // of both "accepted" and "declined", so the texts line up even for undecided rows. A row
        // without "change" shows 0.
        text += fmt::format("{:>4}  {:<8}  {}{}\n", row.value("change", std::uint64_t{0}), decision, words, with);
    }
    return text;
}

}  // namespace vantorel
