/*
 * Turns a comparison of the sent and received drafts into either a listing or a saved working
 * copy. The comparison runs first, because the references in the decisions can only be resolved
 * against its changes; the resulting set of declined indexes then feeds both branches. Listing
 * returns before an output path is worked out, so it never reaches the save. The other branch
 * resolves the redline in memory, saves the copy and only then reports it, as text or JSON. The
 * first failing step ends the run and hands its error to the caller.
 */
#include "main/turn_runner.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
#include "base/time.h"
#include "entry/entry.h"
#include "package/package.h"
#include "redline/options.h"
#include "turn/working_copy.h"

namespace vantorel {

// Both lists are resolved against the same comparison, and only when both succeed are they
// combined with `decline_all` into one set. `review` may be null, as it is when `run_turn` calls.
Result<DeclinedSet> resolve_turn_decisions(const TurnComparison& turn, const Review* review,
                                           const TurnDecisions& decisions) {
    auto declines = resolve_change_references(turn, decisions.decline);
    if (!declines) return fail(std::move(declines.error()));
    auto accepts = resolve_change_references(turn, decisions.accept);
    if (!accepts) return fail(std::move(accepts.error()));
    return declined_change_set(turn, review, *declines, *accepts, decisions.decline_all);
}

void print_turn_rows(const nlohmann::ordered_json& rows, Console& console) {
    std::string text;
    for (const auto& row : rows) {
        std::string decision;
        const auto found = row.find("decision");
        // A row with no decision, or with a value other than these two, keeps the column blank.
        if (found != row.end() && found->is_string()) {
            if (*found == "accept") decision = "accepted";
            if (*found == "decline") decision = "declined";
        }
        std::string words;
        if (const auto t = row.find("text"); t != row.end() && t->is_string()) words = t->get<std::string>();
        std::string with;
        if (const auto w = row.find("decided_with"); w != row.end() && w->is_array()) {
            std::string numbers;
            // The separator goes before each item but the first, so 2 and 5 become "2, 5".
            for (std::size_t i = 0; i < w->size(); ++i) numbers += (i ? ", " : "") + (*w)[i].dump();
            with = fmt::format("  (decided with {})", numbers);
        }
        text += fmt::format("{:>4}  {:<8}  {}{}\n", row.value("change", std::uint64_t{0}), decision, words, with);
    }
    write_out(console, text);
}

Result<std::uint32_t> run_turn(TurnArgs args, Console& console) {
    const CompareOptions options{"vantorel", now_utc_text(), !args.ignore_formatting};
    auto turn = compare_for_turn(args.sent, args.received, options);
    if (!turn) return fail(std::move(turn.error()));
    const TurnDecisions& decisions = args.turn_decisions;
    auto declined = resolve_turn_decisions(*turn, nullptr, decisions);
    if (!declined) return fail(std::move(declined.error()));

    if (decisions.list) {
        const nlohmann::ordered_json rows = turn_change_rows(turn->preview, nullptr, *declined, turn->linked);
        if (decisions.json) {
            nlohmann::ordered_json json;
            json["changes"] = rows;
            print_json(console, json);
        } else {
            print_turn_rows(rows, console);
        }
        return 0;
    }

    std::filesystem::path output = args.output ? *args.output : args.received;
    if (!args.output) output.replace_filename(working_copy_name(args.received));
    // Tested for the default path and a given one alike, and before the save, which would
    // otherwise replace an input.
    if (same_file(output, args.sent) || same_file(output, args.received))
        return fail("the working copy would overwrite one of the two documents");
    auto copy = resolve_tracked_changes(turn->redline, *declined);
    if (!copy) return fail(std::move(copy.error()));
    if (Status saved = save_package(copy->package, output); !saved) return fail(std::move(saved.error()));

    if (decisions.json) {
        nlohmann::ordered_json json;
        json["output"] = display_path(output);
        json["changes"] = copy->total;
        json["declined"] = copy->declined;
        // What is not declined counts as accepted: 7 changes with 2 declined give 5.
        json["accepted"] = copy->total - copy->declined;
        nlohmann::ordered_json numbers = nlohmann::ordered_json::array();
        // The set holds indexes from 0, while users see change numbers from 1: index 4 is reported
        // as 5.
        for (std::size_t index : *declined) numbers.push_back(index + 1);
        json["declined_changes"] = std::move(numbers);
        print_json(console, json);
        return 0;
    }
    write_out(console,
              fmt::format("Wrote {} ({})\n", display_path(output), decline_summary(copy->total, copy->declined)));
    return 0;
}

}  // namespace vantorel
