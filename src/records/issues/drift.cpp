/*
 * Follows issues from the document version they are tied to into the newest one and records
 * whether their words still stand. issue_checks groups issues by pair of versions, so that one
 * comparison can serve a whole group; follow_clause looks for an issue's words in a comparison;
 * apply_clause_checks writes the outcomes to the issue file and the report. Checks hold indexes
 * into the Project, so its documents and versions must keep their order between these steps. When
 * the words changed, an issue with a closing status gains a drift note, while another takes on the
 * new wording.
 */
#include "records/issues/drift.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "document/change_sites/change_sites.h"
#include "document/change_sites/clauses.h"
#include "document/display/display_document.h"
#include "records/issues/issue_edits.h"
#include "records/issues/issue_json.h"
#include "records/project/versions.h"
#include "support/base/file.h"
#include "support/base/text_rules.h"
#include "support/base/time.h"
#include "support/json/arrays.h"

namespace vantorel {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view ellipsis = "\u2026";

// One paragraph or table row of a comparison, as the carry-over looks for it.
struct Candidate {
    std::string label;
    std::string original;  // white space collapsed
    std::string revised;
};

std::string row_text(const DisplayRow& row, TextSide side) {
    std::vector<const DisplayParagraph*> paragraphs;
    for (const DisplayCell& cell : row.cells) paragraph_blocks(cell.blocks, paragraphs);
    return collapse_whitespace(runs_text(paragraphs, side));
}

std::vector<Candidate> candidates_of(const DisplayDocument& preview) {
    std::vector<Candidate> out;
    for (const Story& story : preview.stories) {
        const bool body = story.kind == StoryKind::Body;
        ClauseTrack clause;
        for (const DisplayBlock& block : story.blocks) {
            if (const DisplayParagraph* paragraph = block.paragraph()) {
                // Must run before the label is taken below, so that the label takes this paragraph
                // into account.
                if (body) track_clause(*paragraph, clause);
                out.push_back({body ? clause_label(clause) : story.name,
                               collapse_whitespace(side_text(*paragraph, TextSide::Original)),
                               collapse_whitespace(side_text(*paragraph, TextSide::Revised))});
                continue;
            }
            // A row is one candidate, its cells joined into one text. In the body it carries the
            // clause reached by the last paragraph before the table.
            for (const DisplayRow& row : block.table()->rows)
                out.push_back({body ? clause_label(clause) : story.name, row_text(row, TextSide::Original),
                               row_text(row, TextSide::Revised)});
        }
    }
    return out;
}

// The first run of characters that are not white space; empty when there is none.
std::string first_word(std::string_view text) {
    const std::string collapsed = collapse_whitespace(text);
    return collapsed.substr(0, collapsed.find(' '));
}

// A pure insertion: nothing before, something now. A paragraph blank on both sides does not count.
bool is_rewritten_half(const Candidate& candidate) { return candidate.original.empty() && !candidate.revised.empty(); }

using GroupKey = std::tuple<std::size_t, std::size_t, std::size_t>;  // document, anchored, newest

std::optional<std::size_t> newest_existing_version(const Project& project, std::size_t document) {
    // Testing before lowering lets the unsigned index stop at zero: with 3 versions the loop sees
    // 2, 1, 0. A version whose file is missing is passed over.
    for (std::size_t v = project.documents[document].versions.size(); v-- > 0;)
        if (version_file_exists(project, document, v)) return v;
    return std::nullopt;
}

std::optional<std::size_t> anchored_version(const Document& document, const Issue& issue) {
    auto by_file = [&](std::string_view file) -> std::optional<std::size_t> {
        for (std::size_t v = 0; v < document.versions.size(); ++v)
            if (document.versions[v].file == file) return v;
        return std::nullopt;
    };
    // An anchor that names no listed version falls through to the links, just as an empty one
    // does; there the highest version index wins, whatever the order of the links.
    if (!issue.anchored_in.empty())
        if (std::optional<std::size_t> anchored = by_file(issue.anchored_in)) return anchored;
    std::optional<std::size_t> newest;
    for (const Link& link : issue.links)
        if (std::optional<std::size_t> linked = by_file(link.revised); linked && (!newest || *linked > *newest))
            newest = linked;
    return newest;
}

std::map<GroupKey, std::vector<std::uint32_t>> checked_groups(const Project& project, const IssueList& list) {
    std::map<GroupKey, std::vector<std::uint32_t>> groups;
    for (const Issue& issue : list.issues) {
        if (issue.context.empty() || project.documents.empty()) continue;
        auto document = std::find_if(project.documents.begin(), project.documents.end(),
                                     [&](const Document& d) { return d.folder == issue.document; });
        if (document == project.documents.end()) continue;
        const auto d = static_cast<std::size_t>(document - project.documents.begin());
        const std::optional<std::size_t> newest = newest_existing_version(project, d);
        if (!newest) continue;
        const std::optional<std::size_t> anchored = anchored_version(*document, issue);
        // There is something to compare only when the anchor is older than the newest version and
        // both files exist. Anchor 1 with newest 3 gives the key {d, 1, 3}; anchor 3 is skipped.
        if (!anchored || *anchored >= *newest || !version_file_exists(project, d, *anchored)) continue;
        groups[{d, *anchored, *newest}].push_back(issue.id);
    }
    return groups;
}

// Puts one outcome into the fresh list; the report names the issue where it went.
void apply_outcome(const Project& project, IssueList& list, const ClauseCheck& check, CheckReport& report) {
    auto found = find_issue(list, check.issue);
    if (!found) return;  // removed since the comparisons started
    Issue& issue = **found;
    const std::string& newest = project.documents[check.document].versions[check.newest].file;
    switch (check.outcome.kind) {
    // The issue is left untouched, so its anchor still names the old version and a later check
    // starts from there again.
    case ClauseOutcome::Kind::NotFound: report.lost.push_back(issue.id); return;
    case ClauseOutcome::Kind::ReadsSame:
        issue.anchored_in = newest;
        // A drift goes once the text reads as agreed again, for example when a later version
        // undoes the change.
        if (issue.drift) {
            issue.drift.reset();
            report.cleared.push_back(issue.id);
        } else {
            report.carried.push_back(issue.id);
        }
        return;
    case ClauseOutcome::Kind::Changed: break;
    }
    // Without a closing status the issue moves along with the text. If the words were taken out,
    // the new text is empty and the last known wording stays as the context.
    if (!status_closes(list, issue.status)) {
        issue.anchored_in = newest;
        issue.drift.reset();
        if (!check.outcome.text.empty()) issue.context = check.outcome.text;
        report.followed.push_back(issue.id);
        return;
    }
    // An agreed issue keeps its anchor and wording, so that every later
    // check compares from the version that was agreed.
    if (issue.drift && issue.drift->version == newest && issue.drift->text == check.outcome.text) return;
    // Reached for a first drift, a newer version or a different text. A repeat of the same finding
    // has returned above, so the note keeps its date and the issue is not flagged again.
    issue.drift = Drift{newest, check.outcome.clause, check.outcome.text, issue.context, today_utc_text()};
    report.flagged.push_back(issue.id);
}

}  // namespace

ClauseOutcome follow_clause(const VersionComparison& comparison, std::string_view context, std::string_view clause) {
    // Must be read before the ellipsis is stripped: a shortened context matches the start of a
    // paragraph, a complete one must equal all of it. "The fee is…" finds "The fee is 100"; "The
    // fee is" does not.
    const bool prefix = context.ends_with(ellipsis);
    while (context.ends_with(ellipsis)) context.remove_suffix(ellipsis.size());
    const std::string wanted = collapse_whitespace(context);
    // Without this, a context of nothing but an ellipsis would match every candidate as a prefix.
    if (wanted.empty()) return {};

    const std::vector<Candidate> candidates = candidates_of(comparison.preview);
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& original = candidates[i].original;
        if (prefix ? original.starts_with(wanted) : original == wanted) matches.push_back(i);
    }
    if (matches.empty()) return {};

    // Several candidates may hold the same words. An equal label wins, then an equal first word,
    // then document order: for the clause "4.2 Fees", a match labelled "4.2 Charges" beats an
    // earlier one labelled "3.1 Term".
    std::size_t chosen = matches.front();
    if (!clause.empty()) {
        auto exact =
            std::find_if(matches.begin(), matches.end(), [&](std::size_t i) { return candidates[i].label == clause; });
        auto same_number = std::find_if(matches.begin(), matches.end(), [&](std::size_t i) {
            return first_word(candidates[i].label) == first_word(clause);
        });
        if (exact != matches.end()) {
            chosen = *exact;
        } else if (same_number != matches.end()) {
            chosen = *same_number;
        }
    }
    const Candidate& found = candidates[chosen];
    // Compares the whole paragraph even when only its start was matched, so a change beyond the
    // shortened context counts too.
    if (found.revised == found.original) return {ClauseOutcome::Kind::ReadsSame, {}, {}};
    // A paragraph that moved unchanged reads the same elsewhere.
    if (std::any_of(candidates.begin(), candidates.end(),
                    [&](const Candidate& c) { return c.revised == found.original; }))
        return {ClauseOutcome::Kind::ReadsSame, {}, {}};
    const Candidate* now = &found;
    // Rewritten as a deletion and an insertion beside it.
    if (found.revised.empty()) {
        // The following candidate is tried before the preceding one, and the index tests keep both
        // inside the list. With neither, `now` stays on the emptied paragraph and the outcome
        // carries empty text, which describe_drift words as "taken out".
        if (chosen + 1 < candidates.size() && is_rewritten_half(candidates[chosen + 1])) {
            now = &candidates[chosen + 1];
        } else if (chosen > 0 && is_rewritten_half(candidates[chosen - 1])) {
            now = &candidates[chosen - 1];
        }
    }
    return {ClauseOutcome::Kind::Changed, now->label, excerpt(now->revised, site_excerpt_limit)};
}

std::vector<IssueCheck> issue_checks(const Project& project, const IssueList& list) {
    std::vector<IssueCheck> out;
    for (auto& [key, numbers] : checked_groups(project, list)) {
        const auto& [document, anchored, newest] = key;
        out.push_back({document, anchored, newest, std::move(numbers)});
    }
    return out;
}

Status apply_clause_checks(const Project& project, IssueList& list, std::span<const ClauseCheck> checks,
                           CheckReport& report) {
    // The file, not the list passed in, is what the outcomes are applied to,
    // under its lock as every edit of it.
    auto lock = lock_file(list.path);
    if (!lock) return std::unexpected(std::move(lock.error()));
    auto fresh = load_issues(list.path);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    for (const ClauseCheck& check : checks) apply_outcome(project, *fresh, check, report);
    if (Status saved = save_issues(*fresh); !saved) return std::unexpected(std::move(saved.error()));
    // Replaced only after the save, so a failed lock, load or save leaves the caller's list as it
    // was. The lock is held until the function returns.
    list = std::move(*fresh);
    return {};
}

std::string describe_drift(const Drift& drift, std::string_view clause) {
    std::string text =
        fmt::format("{} in {} since it was agreed", drift.text.empty() ? "taken out" : "changed", drift.version);
    // The new place is named only when it differs: a drift clause "5" against the clause "4" adds
    // " (now 5)".
    if (!drift.clause.empty() && drift.clause != clause) text += fmt::format(" (now {})", drift.clause);
    return text;
}

Json check_report_json(const CheckReport& report, const IssueList& list, const Project& project) {
    auto numbers = [](const std::vector<std::uint32_t>& ids) {
        return json::json_value_array(ids, [](std::uint32_t id) { return Json(id); });
    };
    // Takes in issues that an earlier check flagged as well, whereas the number lists below come
    // from this report alone.
    std::vector<const Issue*> drifted;
    for (const Issue& issue : list.issues)
        if (issue.drift) drifted.push_back(&issue);
    Json out = Json::object();
    out["checked_against"] = json::json_value_array(report.checked_against, [](const CheckedVersion& checked) {
        Json entry = Json::object();
        entry["document"] = checked.document;
        entry["version"] = checked.version;
        return entry;
    });
    out["carried"] = numbers(report.carried);
    out["followed"] = numbers(report.followed);
    out["flagged"] = numbers(report.flagged);
    out["cleared"] = numbers(report.cleared);
    out["lost"] = numbers(report.lost);
    out["errors"] = json::json_string_array(report.errors);
    out["drifted_issues"] =
        json::json_value_array(drifted, [&](const Issue* issue) { return issue_json(list, *issue, &project); });
    return out;
}

}  // namespace vantorel
